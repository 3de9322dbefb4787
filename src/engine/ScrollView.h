#pragma once
// A scrolling window onto a larger content. The scroll view shows a view-sized rectangle
// (its lower-left corner at its origin) of a container node; the container's position is
// the content offset. A finger dragged inside the view moves the container along the
// allowed directions, never past the content's edges, and a flick keeps it gliding to a
// stop. Offsets can also be set by code, at once or animated over time (driven by the
// frame ticker while the view is on stage). A listener hears every change of offset.
//
// Content shorter than the view stays against the view's top edge, narrower content
// against its left edge.
//
// Drawing is clipped to the view rectangle (a stencil mask in the render list) unless
// clipping is turned off.
#include "engine/Node.h"
#include "engine/Touch.h"

namespace eng {

class ScrollView;

enum class ScrollDirection { Horizontal, Vertical, Both };

// Borrowed by the scroll view; must outlive it or be cleared.
class ScrollViewListener {
public:
    virtual ~ScrollViewListener() = default;
    virtual void scrollViewDidScroll(ScrollView* view) = 0;
    virtual void scrollViewDidZoom(ScrollView* view) { (void)view; }
};

class ScrollView : public Node, public TouchHandler {
public:
    // Seconds an animated setContentOffset takes.
    static constexpr float kAnimatedOffsetSeconds = 0.15f;

    static Ref<ScrollView> create(Size viewSize, const Ref<Node>& container = nullptr);
    ScrollView();
    ~ScrollView() override;

    // ---- geometry ----
    void setViewSize(Size size) { mViewSize = size; }
    Size viewSize() const { return mViewSize; }
    // The content size is the container's size.
    void setContentSize(Size size) override;
    // Replaces the container (a fresh empty node when null); the offset is kept.
    void setContainer(const Ref<Node>& container);
    Node* container() const { return mContainer.get(); }

    // ---- offset ----
    Vec2 contentOffset() const;
    // Code may place the content anywhere, inside the bounds or not.
    void setContentOffset(Vec2 offset, bool animated = false);
    void setContentOffsetInDuration(Vec2 offset, float seconds);
    // The part of the content a drag may bring into view: the rectangle of this size at
    // the content's origin, so content that trails off into empty space (a strip laid
    // out on a grid wider than what it holds) stops where it ends. A zero side, the
    // default, is the content's own.
    void setScrollExtent(Size extent) { mScrollExtent = extent; }
    Size scrollExtent() const;
    // The range a drag may move the offset in.
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const;
    Vec2 clampOffset(Vec2 offset) const;

    void setDirection(ScrollDirection direction) { mDirection = direction; }
    ScrollDirection direction() const { return mDirection; }

    // Stops gliding and any offset animation; a drag in progress is dropped and the rest
    // of its touch ignored.
    void stop();
    bool isDragging() const { return mDragging; }
    // Gliding after a flick or running an offset animation.
    bool isMoving() const;

    void setListener(ScrollViewListener* listener) { mListener = listener; }
    ScrollViewListener* listener() const { return mListener; }
    // Tells the listener the view scrolled (also after a relayout that moved the content).
    void notifyScrolled();

    void setClipsToBounds(bool clips) { mClips = clips; }
    bool clipsToBounds() const { return mClips; }
    // Whether a scene point lies inside the view rectangle.
    bool viewContains(Vec2 scenePoint) const;

    // ---- touch settings ----
    void setTouchEnabled(bool enabled);
    bool touchEnabled() const { return mTouch.enabled(); }
    void setTouchPriority(int priority) { mTouch.setPriority(priority); }
    int touchPriority() const { return mTouch.priority(); }
    void setSwallowsTouches(bool swallows) { mTouch.setSwallows(swallows); }
    bool swallowsTouches() const { return mTouch.swallows(); }

    // ---- touch handling (overridable) ----
    // Claims a touch that begins inside the view; the glide or animation stops.
    bool touchBegan(const Touch& touch) override;
    void touchMoved(const Touch& touch) override;
    // Starts gliding when the finger left the view moving.
    void touchEnded(const Touch& touch) override;
    void touchCancelled(const Touch& touch) override;
    Node* touchNode() override { return this; }
    // Where the current (or last) drag began, in the view's own space.
    Vec2 touchStartInView() const { return mTouchStart; }
    // A scene point in the view's own space.
    Vec2 toViewSpace(Vec2 scenePoint) const { return convertToNodeSpace(scenePoint); }

    void onEnter() override;
    void onExit() override;
    void visit(RenderList& out, const Affine& parentWorld, float parentOpacity) override;

    // The nearest scroll view among a node's ancestors, or nullptr.
    static ScrollView* enclosing(const Node* node);

private:
    void moveTo(Vec2 offset);
    Vec2 allowedDelta(Vec2 delta) const;
    void glide(float dt);
    void animateStep(float dt);
    void stopMotion();
    void emitClipMask(RenderList& out, const Affine& world) const;
    // The view rectangle in scene points (its bounding box when turned).
    Rect sceneRect(const Affine& world) const;

    TouchRegistration mTouch{this};
    Ref<Node> mContainer;
    Size mViewSize;
    Size mScrollExtent;
    ScrollDirection mDirection = ScrollDirection::Both;
    ScrollViewListener* mListener = nullptr;
    bool mClips = true;

    bool mDragging = false;
    Vec2 mTouchStart;
    Vec2 mLastTouch;
    double mLastMoveTime = 0;
    Vec2 mVelocity;  // points per second

    Vec2 mAnimFrom, mAnimTo;
    float mAnimElapsed = 0, mAnimDuration = 0;
};

}  // namespace eng
