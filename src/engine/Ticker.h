#pragma once
// Advances time for the scene graph: every frame it steps the actions, per-frame
// updates and timers of the running nodes that have any, and runs the engine's own
// per-frame systems (HTTP completions, audio) registered with addSystem.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Object.h"

namespace eng {

class Node;

class Ticker {
public:
    // Node side: a running node with actions or schedules is registered; the ticker holds
    // no reference, so registration never changes a node's reference count.
    void add(Node* node);
    void remove(Node* node);
    bool contains(const Node* node) const;
    size_t nodeCount() const;

    // Per-frame functions not tied to a node, run before the nodes in the order added.
    // A later addSystem with the same key replaces the function.
    void addSystem(const std::string& key, std::function<void(float)> fn);
    void removeSystem(const std::string& key);

    // Multiplies every dt (slow motion in tools); 1 by default.
    void setTimeScale(float s) { mTimeScale = s; }
    float timeScale() const { return mTimeScale; }

    // Work that must happen once before this frame ends however often it was asked for
    // (saving a file several changes touched). Inside update() the function for `key` runs
    // after every node has stepped, once, and true is returned; outside a frame nothing is
    // kept and false tells the caller to do the work itself now.
    bool atFrameEnd(const std::string& key, std::function<void()> fn);
    // Whether update() is running.
    bool inFrame() const { return mInFrame; }

    void update(float dt);

    // The time every update has given the nodes (scaled dt summed since the process began)
    // and the count of updates, so an action that follows time can tell how much of it
    // passed without being stepped. Both move at the start of update(), before any node.
    double time() const { return mTime; }
    uint64_t frameNumber() const { return mFrames; }

private:
    void compact();
    void runFrameEnd();

    struct System {
        std::string key;
        std::function<void(float)> fn;
    };
    std::vector<Node*> mNodes;
    std::vector<System> mSystems;
    struct FrameEnd {
        std::string key;
        std::function<void()> fn;
    };
    std::vector<FrameEnd> mFrameEnd;
    // Kept between frames so that stepping allocates nothing once it has grown.
    std::vector<Ref<Node>> mSnapshot;
    bool mInFrame = false;
    float mTimeScale = 1;
    double mTime = 0;
    uint64_t mFrames = 0;
};

Ticker& ticker();

}  // namespace eng
