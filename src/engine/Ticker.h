#pragma once
// Advances time for the scene graph: every frame it steps the actions, per-frame
// updates and timers of the running nodes that have any, and runs the engine's own
// per-frame systems (HTTP completions, audio) registered with addSystem.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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

    void update(float dt);

private:
    void compact();

    struct System {
        std::string key;
        std::function<void(float)> fn;
    };
    std::vector<Node*> mNodes;
    std::vector<System> mSystems;
    float mTimeScale = 1;
};

Ticker& ticker();

}  // namespace eng
