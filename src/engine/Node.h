#pragma once
// The scene graph's element. A node owns its children (by reference) and its actions;
// the parent link and the user-data pointer are borrowed. All of it runs on the main
// thread: per-frame updates, actions and their callbacks, touch handlers.
#include <functional>
#include <string>
#include <vector>

#include "engine/Action.h"
#include "engine/Geometry.h"
#include "engine/Object.h"
#include "engine/Render.h"

namespace eng {

class Node : public Counted {
public:
    static constexpr int kNoTag = -1;

    static Ref<Node> create() { return make<Node>(); }
    Node() = default;
    ~Node() override;

    // ---- tree ----
    // Children are drawn by ascending z-order; equal z keeps the order of arrival.
    void addChild(const Ref<Node>& child, int z = 0, int tag = kNoTag);
    // With cleanup the child's actions and schedules (and its subtree's) are stopped.
    void removeChild(Node* child, bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    void reorderChild(Node* child, int z);
    Node* getChildByTag(int tag) const;
    const std::vector<Ref<Node>>& children() const;
    size_t childCount() const { return mChildren.size(); }
    Node* parent() const { return mParent; }
    int zOrder() const { return mZ; }

    // ---- appearance and geometry ----
    Vec2 position() const { return mPosition; }
    void setPosition(Vec2 p) { mPosition = p; }
    void setPosition(float x, float y) { mPosition = {x, y}; }
    Vec2 anchor() const { return mAnchor; }
    void setAnchor(Vec2 a) { mAnchor = a; }
    Size contentSize() const { return mContentSize; }
    virtual void setContentSize(Size s) { mContentSize = s; }
    float scaleX() const { return mScaleX; }
    float scaleY() const { return mScaleY; }
    // The uniform scale; meaningful when both axes agree.
    float scale() const { return mScaleX; }
    void setScale(float s) { mScaleX = mScaleY = s; }
    void setScaleX(float s) { mScaleX = s; }
    void setScaleY(float s) { mScaleY = s; }
    // Degrees, clockwise on screen.
    float rotation() const { return mRotation; }
    void setRotation(float degrees) { mRotation = degrees; }
    bool visible() const { return mVisible; }
    void setVisible(bool v) { mVisible = v; }
    // 0..255; a node's drawn opacity is its own times its ancestors'.
    uint8_t opacity() const { return mOpacity; }
    virtual void setOpacity(uint8_t o) { mOpacity = o; }
    Color3 color() const { return mColor; }
    virtual void setColor(Color3 c) { mColor = c; }
    int tag() const { return mTag; }
    void setTag(int tag) { mTag = tag; }
    void* userData() const { return mUserData; }
    void setUserData(void* data) { mUserData = data; }
    // Called from the destructor while user data is set, so whoever attached the data frees
    // it and forgets the node (the view toolkit's records and its name registry).
    using UserDataRelease = void (*)(Node* node, void* data);
    void setUserDataRelease(UserDataRelease release) { mUserDataRelease = release; }

    // The untransformed content rectangle mapped into the parent's space.
    Rect boundingBox() const;
    Affine nodeToParent() const;
    Affine nodeToWorld() const;
    Affine worldToNode() const { return nodeToWorld().inverse(); }
    Vec2 convertToNodeSpace(Vec2 world) const { return worldToNode().apply(world); }
    Vec2 convertToWorldSpace(Vec2 local) const { return nodeToWorld().apply(local); }
    // Opacity after the ancestors' opacity, 0..1, as drawn last frame or computed now.
    float displayedOpacity() const;

    // ---- life on stage ----
    // True between entering and leaving the running scene; only running nodes tick.
    bool isRunning() const { return mRunning; }
    virtual void onEnter();
    virtual void onExit();
    // Stops all actions and schedules of this node and its subtree.
    virtual void cleanup();
    // Paused nodes keep their actions and schedules but do not advance them.
    void setPaused(bool paused);
    bool paused() const { return mPaused; }

    // ---- actions ----
    // Starts the action on this node and returns it (borrowed).
    Action* runAction(const Ref<Action>& action);
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActions();
    // The first running action with this tag, or nullptr.
    Action* getActionByTag(int tag) const;
    size_t runningActionCount() const { return mActions.size(); }
    // Advances every action by dt; done actions are stopped and removed; callbacks may
    // add, stop or destroy anything, this node included. A loop that follows time is
    // stepped too (by hand, outside the ticker's frames).
    void stepActions(float dt);

    // ---- scheduling ----
    void scheduleUpdate();
    void unscheduleUpdate();
    bool isUpdateScheduled() const { return mUpdateScheduled; }
    virtual void update(float dt) { (void)dt; }
    // Calls fn every `interval` seconds (0 = every frame) under a key; a new schedule
    // with the same key replaces the old one.
    void schedule(const std::string& key, float interval, std::function<void(float)> fn);
    void scheduleOnce(const std::string& key, float delay, std::function<void(float)> fn);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAll();
    // Runs the update and the timers for this frame (ticker only).
    void stepSchedules(float dt);

    // ---- drawing ----
    // Draws this node and its children; not drawn when invisible.
    virtual void visit(RenderList& out, const Affine& parentWorld, float parentOpacity);
    // Draws only this node's own content, with `world` its node-to-world transform.
    virtual void draw(RenderList& out, const Affine& world, float opacity) {
        (void)out, (void)world, (void)opacity;
    }

protected:
    void sortChildren() const;
    void visitChildren(RenderList& out, const Affine& world, float opacity, bool negative);
    bool wantsTicks() const;
    void updateTickerRegistration();

private:
    struct Timer {
        std::string key;
        float interval = 0;
        float elapsed = 0;
        bool once = false;
        bool dead = false;
        std::function<void(float)> fn;
    };

    void detachChild(size_t index, bool cleanup);
    void stepAction(const Ref<Action>& action, float dt);
    // The ticker's frame: a lone action that follows time is left alone; the others are
    // stepped, and a loop left alone by them starts following time.
    void tickActions(float dt);
    // The lone action goes back to being stepped (another one starts beside it).
    void stopFollowingTime();
    bool live() const { return mRunning && !mPaused; }

    mutable std::vector<Ref<Node>> mChildren;
    mutable bool mChildrenDirty = false;
    Node* mParent = nullptr;
    int mZ = 0;
    uint64_t mArrival = 0;
    uint64_t mNextArrival = 0;

    Vec2 mPosition;
    Vec2 mAnchor;
    Size mContentSize;
    float mScaleX = 1, mScaleY = 1;
    float mRotation = 0;
    bool mVisible = true;
    uint8_t mOpacity = 255;
    Color3 mColor;
    int mTag = kNoTag;
    void* mUserData = nullptr;
    UserDataRelease mUserDataRelease = nullptr;

    bool mRunning = false;
    bool mPaused = false;
    int64_t mTickerSlot = -1;  // index in the ticker's list, -1 when not registered
    friend class Ticker;
    std::vector<Ref<Action>> mActions;
    // mActions holds one action, which follows time rather than being stepped.
    bool mFollowing = false;
    bool mUpdateScheduled = false;
    std::vector<Timer> mTimers;
};

// The root of what the stage shows; its content size follows the visible size.
class Scene : public Node {
public:
    static Ref<Scene> create() { return make<Scene>(); }
};

}  // namespace eng
