/*
 * Builds actions out of other actions: one after another, side by side, repeated, or with their
 * time scaled, and can complete a running action in a single step. start() binds the target and
 * clears progress, step() feeds time down to the inner parts, and time a finished part did not
 * need goes on to whatever follows it. Chain, Together and Loop keep a run counter that start()
 * and stop() raise; a step that finds it changed returns at once, because a part's callback has
 * restarted or stopped the action under it.
 */
#include <algorithm>
#include <climits>
#include <utility>

#include "engine/Actions.h"
#include "engine/Node.h"

namespace eng {

namespace {

// A forever loop whose cycles are tiny cannot spin through a long step without end;
// past this many cycles in one step the rest of the step is dropped.
constexpr int kMaxCyclesPerStep = 1000;

// Finishing at once steps a little past the end, so parts that sum frame times in
// single precision are not left a rounding error short. Everything clamps at its end.
constexpr float kFinishSlack = 1e-3f;

// Marks an action as inside its own step for the length of a scope. A step that
// arrives meanwhile (a callback finishing the action it sits in) is banked instead of
// re-entering, and the outer step spends it as soon as the callback returns.
class SteppingScope {
public:
    explicit SteppingScope(bool& flag) : mFlag(flag) { mFlag = true; }
    ~SteppingScope() { mFlag = false; }
    SteppingScope(const SteppingScope&) = delete;
    SteppingScope& operator=(const SteppingScope&) = delete;

private:
    bool& mFlag;
};

// NaN fails the comparison too, so it becomes 0 like a negative step and cannot spoil the running
// sums.
double clampStep(float dt) {
    return dt > 0 ? dt : 0.0;
}

// The part of the last step given to a part that it did not need: it carries on to
// whatever comes next. A part that never ends keeps it all.
double leftover(const Action& part, double partTime, double lastFed) {
    const double d = part.duration();
    if (d < 0) return 0;
    // A 0.5 s part that had run 0.4 s and is then fed 0.2 s has a partTime of 0.6, so 0.1 s is
    // left. The lastFed bound matters when a duration shrinks while the part runs: it never hands
    // back more than this step gave it.
    return std::clamp(partTime - d, 0.0, lastFed);
}

// Keeps the order of the remaining parts, so the loops over them can call through each reference
// without a null check.
std::vector<Ref<Action>> withoutNulls(std::vector<Ref<Action>> parts) {
    parts.erase(std::remove_if(parts.begin(), parts.end(), [](const Ref<Action>& a) { return !a; }),
                parts.end());
    return parts;
}

}  // namespace

// ---- Chain ----

Chain::Chain(std::vector<Ref<Action>> parts) : mParts(withoutNulls(std::move(parts))) {}

// Summed when asked: a part's duration may change while it waits (a warp's rate).
float Chain::duration() const {
    float total = 0;
    for (const auto& p : mParts) {
        const float d = p->duration();
        // One endless part makes the whole chain endless; an empty chain lasts 0.
        if (d < 0) return -1;
        total += d;
    }
    return total;
}

void Chain::start(Node* target) {
    // mIndex and mPartStarted still describe the previous run here, so its unfinished part has to
    // be stopped before they are reset. The first part of the new run is started by step(), not
    // here.
    if (mPartStarted && mIndex < mParts.size()) mParts[mIndex]->stop();
    ++mRun;
    Action::start(target);
    mIndex = 0;
    mPartStarted = false;
    mPartTime = 0;
    mElapsed = 0;
    mPending = 0;
    mStepped = false;
}

bool Chain::isDone() const {
    return mIndex >= mParts.size();
}

bool Chain::hasRunWholeDuration() const {
    if (isDone()) return true;
    const float d = duration();
    // mStepped keeps a chain of zero length from counting as run before its first step, when 0
    // elapsed would already satisfy the comparison.
    return mStepped && d >= 0 && mElapsed >= d - kActionTimeSlack;
}

void Chain::addElapsed(double seconds) {
    mElapsed += seconds;
    const float d = duration();
    // Overshoot is not credited: 2.9 s elapsed plus 0.5 s in a 3 s chain gives 3. An endless chain
    // has no cap.
    if (d >= 0) mElapsed = std::min(mElapsed, static_cast<double>(d));
}

void Chain::step(float dt) {
    if (!target() || isDone()) return;
    if (mStepping) {
        mPending += clampStep(dt);
        return;
    }
    // A callback may drop the last reference to this chain. Declared before the scope so that it
    // is released after it, since the scope's destructor still writes to a member.
    Ref<Action> self(this);
    const uint32_t run = mRun;
    SteppingScope scope(mStepping);
    mStepped = true;
    double budget = clampStep(dt) + std::exchange(mPending, 0.0);
    addElapsed(budget);
    // Parts of 0.3 s and 0.5 s stepped by 0.4 s: the first is fed 0.4 and leaves 0.1, which the
    // second gets in the same call. With nothing left the next part is still started and stepped
    // by 0, so instant parts run together with the end of the part before them.
    while (mIndex < mParts.size()) {
        Ref<Action> part = mParts[mIndex];
        if (!mPartStarted) {
            // Set before start() runs, so that a stop() called from inside it finds the part and
            // stops it.
            mPartStarted = true;
            mPartTime = 0;
            part->start(target());
            if (mRun != run) return;
        }
        const double fed = budget;
        budget = 0;
        part->step(static_cast<float>(fed));
        mPartTime += fed;
        if (mRun != run) return;  // a callback stopped or restarted the chain
        // Time banked while the part was stepping goes back to the same part if it is still
        // running, otherwise to the next one.
        const double banked = std::exchange(mPending, 0.0);
        addElapsed(banked);
        budget += banked;
        if (!part->isDone()) {
            if (budget > 0) continue;
            return;
        }
        budget += leftover(*part, mPartTime, fed);
        // The chain moves on before stopping the part, so a stop() or start() triggered from there
        // does not stop the same part again.
        mPartStarted = false;
        ++mIndex;
        part->stop();
        if (mRun != run) return;
    }
}

void Chain::stop() {
    ++mRun;
    if (mPartStarted && mIndex < mParts.size()) {
        // Cleared first, so a nested stop() finds nothing left to stop. mIndex stays, so a chain
        // stopped halfway does not report itself done.
        mPartStarted = false;
        Ref<Action> part = mParts[mIndex];
        part->stop();
    }
    Action::stop();
}

// ---- Together ----

Together::Together(std::vector<Ref<Action>> parts) {
    for (auto& p : withoutNulls(std::move(parts))) mParts.push_back({std::move(p), false});
}

float Together::duration() const {
    float longest = 0;
    for (const auto& p : mParts) {
        const float d = p.action->duration();
        if (d < 0) return -1;
        longest = std::max(longest, d);
    }
    return longest;
}

void Together::start(Node* target) {
    for (auto& p : mParts) {
        // Parts still running from an earlier run are stopped before they are started again.
        if (p.running) p.action->stop();
        p.running = false;
    }
    ++mRun;
    const uint32_t run = mRun;
    Action::start(target);
    mStarted = true;
    mPending = 0;
    for (size_t i = 0; i < mParts.size(); ++i) {
        // All parts start here rather than in step(). The flag goes up first so that a stop() from
        // inside start() reaches this part.
        mParts[i].running = true;
        mParts[i].action->start(target);
        if (mRun != run) return;
    }
}

bool Together::isDone() const {
    // Before the first start no part is running, which would otherwise look like having finished.
    // With no parts it is done as soon as it is started.
    if (!mStarted) return false;
    return std::none_of(mParts.begin(), mParts.end(), [](const Part& p) { return p.running; });
}

void Together::step(float dt) {
    if (!target() || isDone()) return;
    if (mStepping) {
        mPending += clampStep(dt);
        return;
    }
    Ref<Action> self(this);
    const uint32_t run = mRun;
    SteppingScope scope(mStepping);
    double budget = clampStep(dt) + std::exchange(mPending, 0.0);
    for (;;) {
        for (size_t i = 0; i < mParts.size(); ++i) {
            if (!mParts[i].running) continue;
            Ref<Action> part = mParts[i].action;
            // Every running part gets the full time; it is not shared out between them.
            part->step(static_cast<float>(budget));
            if (mRun != run) return;
            if (!part->isDone()) continue;
            mParts[i].running = false;
            part->stop();
            if (mRun != run) return;
        }
        // Banked time makes another pass over the parts still running.
        budget = std::exchange(mPending, 0.0);
        if (budget <= 0 || isDone()) return;
    }
}

void Together::stop() {
    ++mRun;
    for (auto& p : mParts) {
        if (!p.running) continue;
        p.running = false;
        Ref<Action> part = p.action;
        part->stop();
    }
    Action::stop();
}

// ---- Loop ----

Loop::Loop(Ref<Action> action, int times)
    : mAction(std::move(action)), mTimes(times < 0 ? -1 : times) {
    // With zero repeats isDone() holds from the outset, so step() never reaches the null action.
    if (!mAction) mTimes = 0;
}

float Loop::duration() const {
    if (mTimes < 0) return -1;
    if (!mAction) return 0;
    const float d = mAction->duration();
    return d < 0 ? -1 : d * static_cast<float>(mTimes);
}

void Loop::start(Node* target) {
    if (mInnerStarted) mAction->stop();
    ++mRun;
    Action::start(target);
    mCycles = 0;
    mInnerStarted = false;
    mInnerTime = 0;
    mPending = 0;
}

bool Loop::isDone() const {
    return mTimes >= 0 && mCycles >= mTimes;
}

void Loop::step(float dt) {
    if (!target() || isDone()) return;
    if (mStepping) {
        mPending += clampStep(dt);
        return;
    }
    Ref<Action> self(this);
    const uint32_t run = mRun;
    SteppingScope scope(mStepping);
    double budget = clampStep(dt) + std::exchange(mPending, 0.0);
    int cyclesThisStep = 0;
    // Each pass feeds one cycle. Cycles of 0.2 s stepped by 0.5 s run twice and leave the third
    // with 0.1 s behind it.
    for (;;) {
        if (!mInnerStarted) {
            mInnerStarted = true;
            mInnerTime = 0;
            mAction->start(target());
            if (mRun != run) return;
        }
        const double fed = budget;
        budget = 0;
        mAction->step(static_cast<float>(fed));
        mInnerTime += fed;
        if (mRun != run) return;
        budget += std::exchange(mPending, 0.0);
        if (!mAction->isDone()) {
            if (budget > 0) continue;
            return;
        }
        budget += leftover(*mAction, mInnerTime, fed);
        mInnerStarted = false;
        // Stops at the largest int, because a forever loop could otherwise overflow the counter.
        if (mCycles < INT_MAX) ++mCycles;
        mAction->stop();
        if (mRun != run || isDone()) return;
        // A counted loop needs no cap, since mTimes already bounds it.
        if (!forever()) continue;
        // A forever loop of instant cycles takes one cycle per step.
        if (mAction->duration() <= 0 || ++cyclesThisStep >= kMaxCyclesPerStep) return;
    }
}

void Loop::stop() {
    ++mRun;
    if (mInnerStarted) {
        mInnerStarted = false;
        mAction->stop();
    }
    Action::stop();
}

// ---- Warp ----

Warp::Warp(Ref<Action> action, float rate) : mAction(std::move(action)) {
    setRate(rate);
}

void Warp::setRate(float rate) {
    // Zero, negative and NaN rates all freeze the inner action.
    mRate = rate > 0 ? rate : 0;
}

float Warp::duration() const {
    if (!mAction) return 0;
    const float d = mAction->duration();
    // A frozen warp never gets to its end, so it reports itself endless. At rate 4 a 2 s action
    // lasts 0.5 s.
    if (d < 0 || mRate <= 0) return -1;
    return d / mRate;
}

void Warp::start(Node* target) {
    Action::start(target);
    if (mAction) mAction->start(target);
}

void Warp::step(float dt) {
    if (!target() || !mAction) return;
    // A callback inside the action may release this warp, which would drop its reference to
    // mAction in the middle of that step.
    Ref<Action> self(this);
    mAction->step(dt * mRate);
}

bool Warp::isDone() const {
    return !mAction || mAction->isDone();
}

void Warp::stop() {
    if (mAction) mAction->stop();
    Action::stop();
}

// ---- finishing at once ----

bool finishNow(Node* node, Action* action) {
    if (!node || !action || action->target() != node) return false;
    const float d = action->duration();
    if (d < 0) return false;
    Ref<Node> keepNode(node);
    Ref<Action> keepAction(action);
    // Feeds the whole duration however much has already run; the excess clamps at the end.
    action->step(d + kFinishSlack);
    // Still unfinished when called from inside the action's own step: the time was only banked,
    // and the outer step spends it later.
    if (!action->isDone()) return false;
    // A callback may already have stopped the action or started it on another node.
    if (action->target() == node) node->stopAction(action);
    return true;
}

bool finishChainByTag(Node* node, int tag) {
    if (!node) return false;
    auto* chain = dynamic_cast<Chain*>(node->getActionByTag(tag));
    // A missing tag or an action that is not a chain gives null. Chain::step() counts its time
    // before running the parts, so a callback inside a step that already covers the rest gets
    // false here.
    if (!chain || chain->hasRunWholeDuration()) return false;
    return finishNow(node, chain);
}

// ---- builders ----

namespace act {

Ref<Chain> chain(std::vector<Ref<Action>> parts) {
    return make<Chain>(std::move(parts));
}
Ref<Together> together(std::vector<Ref<Action>> parts) {
    return make<Together>(std::move(parts));
}
Ref<Loop> loop(Ref<Action> action, int times) {
    return make<Loop>(std::move(action), times);
}
Ref<Loop> loopForever(Ref<Action> action) {
    return make<Loop>(std::move(action), Loop::kForever);
}
Ref<Warp> warp(Ref<Action> action, float rate) {
    return make<Warp>(std::move(action), rate);
}

}  // namespace act

}  // namespace eng
