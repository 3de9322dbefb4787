#pragma once
// The action library: what moves, fades and sequences the game's views. Everything here
// runs on the main thread, stepped by Node::stepActions (through the ticker) or by
// finishNow. A node owns the actions it runs; a composed action owns its parts.
//
// Timing rules every action here keeps:
// - A timed action never runs past its end: a step larger than what remains lands
//   exactly on the end state, and a zero-duration one ends on its first step.
// - A chain hands the time a part did not use to the next part, so a chain of parts
//   ends exactly when the sum of their durations has passed, whatever the frame rate.
// - Parts may be any Action honouring the contract in Action.h: duration() truthful,
//   isDone() once that much time has been stepped, and start() resetting progress so
//   that a loop can run the part again.
//
// Callbacks inside actions may stop their own action, stop everything on the node,
// remove the node from its parent or drop the last reference to it: composed actions
// notice that they were stopped and return without touching their parts again.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/Action.h"
#include "engine/Geometry.h"
#include "engine/Object.h"

namespace eng {

// Steps this close to the end count as reaching it: frame times summed in floating point
// must not leave an action one frame short.
constexpr double kActionTimeSlack = 1e-5;

// ---- timed actions ----

// An action that runs over a fixed time and shows progress t, 0 at the start and 1 at
// the end. Eased wrappers call update with values outside [0, 1] for curves that
// overshoot (back, elastic), so update extrapolates.
class TimedAction : public Action {
public:
    explicit TimedAction(float duration);

    void start(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return mDone; }
    float duration() const override { return mDuration; }
    // Seconds stepped so far, never more than the duration.
    float elapsed() const { return static_cast<float>(mElapsed); }

    // Applies the look at progress t to the target (nothing when there is none).
    virtual void update(float t) = 0;

protected:
    // Reads the target's start state; called by start once the target is bound.
    virtual void begin() {}

private:
    float mDuration = 0;
    double mElapsed = 0;
    bool mDone = false;
};

// Does nothing for its duration; a chain's pause.
class Wait : public TimedAction {
public:
    explicit Wait(float duration) : TimedAction(duration) {}
    void update(float) override {}
};

// Whether a tween's end is given as an absolute value or relative to the start.
enum class TweenMode : uint8_t { To, By };

class MoveTween : public TimedAction {
public:
    MoveTween(float duration, TweenMode mode, Vec2 value);
    void update(float t) override;

protected:
    void begin() override;

private:
    TweenMode mMode;
    Vec2 mValue, mFrom, mTo;
};

// Per-axis scale; By multiplies the start scale.
class ScaleTween : public TimedAction {
public:
    ScaleTween(float duration, TweenMode mode, float sx, float sy);
    void update(float t) override;

protected:
    void begin() override;

private:
    TweenMode mMode;
    float mSx, mSy;
    Vec2 mFrom, mTo;
};

// Degrees, clockwise. To turns by the plain difference (no shortest-way wrapping), so
// rotating from 105 to 0 swings back through 50, not forward through 300.
class RotateTween : public TimedAction {
public:
    RotateTween(float duration, TweenMode mode, float degrees);
    void update(float t) override;

protected:
    void begin() override;

private:
    TweenMode mMode;
    float mDegrees, mFrom = 0, mTo = 0;
};

// Opacity 0..255 from the node's opacity at start to `opacity`.
class FadeTween : public TimedAction {
public:
    FadeTween(float duration, uint8_t opacity);
    void update(float t) override;

protected:
    void begin() override;

private:
    float mFrom = 0, mTo;
};

// Colour; By adds signed amounts per channel. Channels are clamped to 0..255.
class TintTween : public TimedAction {
public:
    TintTween(float duration, Color3 to);
    TintTween(float duration, int dr, int dg, int db);
    void update(float t) override;

protected:
    void begin() override;

private:
    TweenMode mMode;
    int mArgs[3];
    float mFrom[3] = {0, 0, 0}, mTo[3] = {0, 0, 0};
};

// A cubic Bezier path: start (the node's position), two control points, end.
struct Bezier {
    Vec2 control1, control2, end;
};

// By takes the control points and the end relative to the start position.
class CurveTween : public TimedAction {
public:
    CurveTween(float duration, TweenMode mode, Bezier curve);
    void update(float t) override;

protected:
    void begin() override;

private:
    TweenMode mMode;
    Bezier mCurve;
    Vec2 mP0, mP1, mP2, mP3;
};

// Hands the progress to a function each step: counters, custom paths, anything that
// must follow time rather than frames.
class FunctionTween : public TimedAction {
public:
    using Fn = std::function<void(Node& target, float t)>;
    FunctionTween(float duration, Fn fn);
    void update(float t) override;

private:
    Fn mFn;
};

// ---- instant actions ----

// Does its work once, on its first step, and is done.
class InstantAction : public Action {
public:
    void start(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return mDone; }

protected:
    virtual void fire(Node& target) = 0;

private:
    bool mDone = false;
};

class Call : public InstantAction {
public:
    explicit Call(std::function<void()> fn) : mFn(std::move(fn)) {}

protected:
    void fire(Node& target) override;

private:
    std::function<void()> mFn;
};

class CallWithNode : public InstantAction {
public:
    explicit CallWithNode(std::function<void(Node*)> fn) : mFn(std::move(fn)) {}

protected:
    void fire(Node& target) override;

private:
    std::function<void(Node*)> mFn;
};

class SetVisible : public InstantAction {
public:
    explicit SetVisible(bool visible) : mVisible(visible) {}

protected:
    void fire(Node& target) override;

private:
    bool mVisible;
};

// Takes the node out of its parent; with clean-up its actions (this one's chain
// included) and schedules stop.
class Detach : public InstantAction {
public:
    explicit Detach(bool cleanup) : mCleanup(cleanup) {}

protected:
    void fire(Node& target) override;

private:
    bool mCleanup;
};

class SetPosition : public InstantAction {
public:
    explicit SetPosition(Vec2 position) : mPosition(position) {}

protected:
    void fire(Node& target) override;

private:
    Vec2 mPosition;
};

// ---- composition ----

// Runs its parts one after another. Each part starts when the previous one ends (so a
// tween reads its start state then), in the same step, with the time left over.
class Chain : public Action {
public:
    explicit Chain(std::vector<Ref<Action>> parts);

    void start(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    void stop() override;
    // The sum of the parts; negative when one of them never ends.
    float duration() const override;

    // Seconds stepped so far (not counting time past the end).
    float elapsed() const { return static_cast<float>(mElapsed); }
    // True once the chain has been stepped for its whole duration (or has ended). The
    // game's "complete a pending animation" only acts on chains for which this is false,
    // which also keeps a chain's own callbacks from finishing it again.
    bool hasRunWholeDuration() const;
    size_t partCount() const { return mParts.size(); }
    // Index of the part now running (partCount() once done).
    size_t currentPart() const { return mIndex; }

private:
    void addElapsed(double seconds);

    std::vector<Ref<Action>> mParts;
    double mElapsed = 0;
    bool mStepped = false;
    size_t mIndex = 0;
    bool mPartStarted = false;
    double mPartTime = 0;
    uint32_t mRun = 0;  // changes on start and stop, so a step notices a callback did either
    bool mStepping = false;
    double mPending = 0;  // time given by a step made from inside a step
};

// Runs its parts at once; ends when the longest has.
class Together : public Action {
public:
    explicit Together(std::vector<Ref<Action>> parts);

    void start(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    void stop() override;
    // The longest part; negative when one of them never ends.
    float duration() const override;

private:
    struct Part {
        Ref<Action> action;
        bool running = false;
    };
    std::vector<Part> mParts;
    bool mStarted = false;
    uint32_t mRun = 0;
    bool mStepping = false;
    double mPending = 0;
};

// Runs an action `times` times, restarting it each time with the time left over; a
// negative count repeats for ever (negative duration, never done).
class Loop : public Action {
public:
    static constexpr int kForever = -1;
    Loop(Ref<Action> action, int times);

    void start(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    void stop() override;
    float duration() const override;

    int completedCycles() const { return mCycles; }
    bool forever() const { return mTimes < 0; }

private:
    Ref<Action> mAction;
    int mTimes;
    int mCycles = 0;
    bool mInnerStarted = false;
    double mInnerTime = 0;
    uint32_t mRun = 0;
    bool mStepping = false;
    double mPending = 0;
};

// Runs an action `rate` times faster (0.5 = half speed).
class Warp : public Action {
public:
    Warp(Ref<Action> action, float rate);

    void start(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    void stop() override;
    float duration() const override;
    void setRate(float rate);
    float rate() const { return mRate; }

private:
    Ref<Action> mAction;
    float mRate = 1;
};

// ---- finishing at once ----

// Advances an action of `node` by its whole duration in one step, so it lands on its
// end state and every callback inside it runs now, in order; then the node lets go of
// it. Holds references to both for the length of the call, so callbacks may drop the
// node. Does nothing (false) for an action that never ends or is not running on `node`.
// Returns true when the action is over afterwards. Called from inside one of the
// action's own callbacks, the rest of it completes as soon as that callback returns.
bool finishNow(Node* node, Action* action);

// The pending-animation rule of the view toolkit: when `node` runs an action tagged
// `tag` that is a Chain which has not yet run for its whole duration, finish it now.
// Returns whether one was finished.
bool finishChainByTag(Node* node, int tag);

// ---- building actions ----
// Short names for the game code: act::chain({act::moveTo(0.5f, p), act::call(fn)}).
namespace act {

Ref<TimedAction> wait(float seconds);
Ref<TimedAction> moveTo(float seconds, Vec2 position);
Ref<TimedAction> moveBy(float seconds, Vec2 delta);
Ref<TimedAction> scaleTo(float seconds, float scale);
Ref<TimedAction> scaleTo(float seconds, float sx, float sy);
Ref<TimedAction> scaleBy(float seconds, float factor);
Ref<TimedAction> scaleBy(float seconds, float fx, float fy);
Ref<TimedAction> rotateTo(float seconds, float degrees);
Ref<TimedAction> rotateBy(float seconds, float degrees);
Ref<TimedAction> fadeTo(float seconds, uint8_t opacity);
Ref<TimedAction> fadeIn(float seconds);   // to 255 from the current opacity
Ref<TimedAction> fadeOut(float seconds);  // to 0 from the current opacity
Ref<TimedAction> tintTo(float seconds, Color3 colour);
Ref<TimedAction> tintBy(float seconds, int dr, int dg, int db);
Ref<TimedAction> curveTo(float seconds, const Bezier& curve);
Ref<TimedAction> curveBy(float seconds, const Bezier& curve);
Ref<TimedAction> follow(float seconds, FunctionTween::Fn fn);

Ref<Action> call(std::function<void()> fn);
Ref<Action> callWithNode(std::function<void(Node*)> fn);
Ref<Action> show();
Ref<Action> hide();
Ref<Action> detach(bool cleanup = true);
Ref<Action> setPosition(Vec2 position);

// Null parts are skipped.
Ref<Chain> chain(std::vector<Ref<Action>> parts);
Ref<Together> together(std::vector<Ref<Action>> parts);
Ref<Loop> loop(Ref<Action> action, int times);
Ref<Loop> loopForever(Ref<Action> action);
Ref<Warp> warp(Ref<Action> action, float rate);

}  // namespace act

}  // namespace eng
