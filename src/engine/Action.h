#pragma once
// The contract between a node and the actions it runs. The action library (Actions.h,
// Ease.h) builds on this; Node only starts, steps, stops and finds actions.
#include "engine/Object.h"

namespace eng {

class Node;

class Action : public Counted {
public:
    static constexpr int kNoTag = -1;

    int tag() const { return mTag; }
    void setTag(int tag) { mTag = tag; }
    Node* target() const { return mTarget; }

    // Binds the action to a node and resets its progress. Called by Node::runAction.
    virtual void start(Node* target) { mTarget = target; }
    // Advances by dt seconds of the node's time.
    virtual void step(float dt) = 0;
    virtual bool isDone() const = 0;
    // Called once when the action leaves its node (done, stopped, or the node is cleaned up).
    virtual void stop() { mTarget = nullptr; }
    // Total duration in seconds; a negative value means it never ends on its own.
    virtual float duration() const { return 0; }

private:
    Node* mTarget = nullptr;
    int mTag = kNoTag;
};

}  // namespace eng
