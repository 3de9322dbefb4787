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

    // An action whose whole effect is a function of the time its node has run it, that
    // never ends and calls nothing (a looping frame animation), may follow time instead
    // of being stepped: while it is its node's only action the node leaves it out of the
    // frames (Node decides), and it works out where it is when what it shows is read.
    // Walking hundreds of such loops every frame would cost more than all else a frame
    // does while nothing moves.
    virtual bool canFollowTime() const { return false; }
    // Starts following time (`live`: its node runs and is not paused, so time counts) or,
    // with `follow` false, goes back to being stepped from where time has brought it.
    virtual void followTime(bool follow, bool live) { (void)follow, (void)live; }
    // While following: its node started or stopped running (paused, left the stage).
    virtual void setTimeLive(bool live) { (void)live; }

private:
    Node* mTarget = nullptr;
    int mTag = kNoTag;
};

}  // namespace eng
