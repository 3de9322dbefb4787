/*
 * Keeps a tree of nodes, turns their local geometry into world transforms, and drives their
 * actions and timers. Callbacks may change the tree or the lists in the middle of a walk, so walks
 * go over copies or indices, or look their element up again before touching it. Entering and
 * leaving the stage passes down the tree, and changes to what needs stepping go through
 * updateTickerRegistration, so the ticker holds a node only while it has work. A lone action that
 * can follow time is handed over to do so, which spares its node the per-frame steps.
 */
#include "engine/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/Ticker.h"

namespace eng {

// User data is released first, while the node's other members are still intact. Children may
// outlive the node through other references, so their borrowed parent links are cleared.
Node::~Node() {
    if (mUserData && mUserDataRelease) mUserDataRelease(this, mUserData);
    ticker().remove(this);
    for (auto& a : mActions) a->stop();
    for (auto& c : mChildren) c->mParent = nullptr;
}

// ---- tree ----

void Node::addChild(const Ref<Node>& child, int z, int tag) {
    // A child that already has a parent is ignored, not moved; take it out of the old parent
    // first.
    if (!child || child.get() == this || child->mParent) return;
    child->mParent = this;
    child->mZ = z;
    child->mArrival = mNextArrival++;
    if (tag != kNoTag) child->mTag = tag;
    mChildren.push_back(child);
    mChildrenDirty = true;
    if (mRunning) child->onEnter();
}

void Node::detachChild(size_t index, bool cleanup) {
    Ref<Node> child = mChildren[index];  // keeps it alive through onExit
    if (child->mRunning) child->onExit();
    if (cleanup) child->cleanup();
    // onExit may have run callbacks that changed our children: find it again.
    auto it = std::find(mChildren.begin(), mChildren.end(), child);
    // If a callback already removed the child, its parent link must stay as it is: it may belong
    // to a new parent by now.
    if (it == mChildren.end()) return;
    child->mParent = nullptr;
    mChildren.erase(it);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->mParent != this) return;
    for (size_t i = 0; i < mChildren.size(); ++i) {
        if (mChildren[i].get() == child) {
            detachChild(i, cleanup);
            return;
        }
    }
}

void Node::removeFromParent(bool cleanup) {
    if (mParent) mParent->removeChild(this, cleanup);
}

// The size is read afresh on each pass, since an onExit may add or remove siblings.
void Node::removeAllChildren(bool cleanup) {
    while (!mChildren.empty()) detachChild(mChildren.size() - 1, cleanup);
}

void Node::reorderChild(Node* child, int z) {
    if (!child || child->mParent != this) return;
    child->mZ = z;
    // A fresh arrival number puts the child after its equals even when z is unchanged.
    child->mArrival = mNextArrival++;
    mChildrenDirty = true;
}

Node* Node::getChildByTag(int tag) const {
    for (const auto& c : mChildren) {
        if (c->mTag == tag) return c.get();
    }
    return nullptr;
}

// This is the live list, not a copy: adding or removing children while iterating it invalidates
// the iteration.
const std::vector<Ref<Node>>& Node::children() const {
    sortChildren();
    return mChildren;
}

void Node::sortChildren() const {
    if (!mChildrenDirty) return;
    // For example, children with (z, arrival) of (0, 4), (0, 7) and (-1, 9) end up as 9, 4, 7.
    std::stable_sort(mChildren.begin(), mChildren.end(),
                     [](const Ref<Node>& a, const Ref<Node>& b) {
                         if (a->mZ != b->mZ) return a->mZ < b->mZ;
                         return a->mArrival < b->mArrival;
                     });
    mChildrenDirty = false;
}

// ---- geometry ----

Affine Node::nodeToParent() const {
    // The angle is negated because positive degrees turn clockwise while y points up: at 90, sn is
    // -1 and the local x axis points down.
    const double rad = -static_cast<double>(mRotation) * M_PI / 180.0;
    const float cs = static_cast<float>(std::cos(rad));
    const float sn = static_cast<float>(std::sin(rad));
    // With size 100x40, anchor (0.5, 0.5), scale 2, no rotation and position (200, 100), the
    // anchor is (50, 20) and the translation (200 - 100, 100 - 40) = (100, 60).
    const float ax = mAnchor.x * mContentSize.width;
    const float ay = mAnchor.y * mContentSize.height;
    Affine t;
    t.a = cs * mScaleX;
    t.b = sn * mScaleX;
    t.c = -sn * mScaleY;
    t.d = cs * mScaleY;
    // The anchor point lands on `position`.
    t.tx = mPosition.x - (t.a * ax + t.c * ay);
    t.ty = mPosition.y - (t.b * ax + t.d * ay);
    return t;
}

Affine Node::nodeToWorld() const {
    Affine t = nodeToParent();
    // The ancestor goes on the left so that the node's own transform applies first, the same order
    // as in visit.
    for (const Node* p = mParent; p; p = p->mParent) t = p->nodeToParent() * t;
    return t;
}

Rect Node::boundingBox() const {
    return nodeToParent().applyRect({0, 0, mContentSize.width, mContentSize.height});
}

float Node::displayedOpacity() const {
    float o = mOpacity / 255.0f;
    for (const Node* p = mParent; p; p = p->mParent) o *= p->mOpacity / 255.0f;
    return o;
}

// ---- life on stage ----

void Node::onEnter() {
    // Set before the rest because live() and wantsTicks() read it, and so that a child added
    // during the walk below enters through addChild.
    mRunning = true;
    if (mFollowing) mActions.front()->setTimeLive(live());
    updateTickerRegistration();
    // Children may be removed by their own onEnter; walk a copy.
    const auto kids = mChildren;
    for (const auto& c : kids) {
        // Skips a child that an earlier sibling's onEnter removed, or that was removed and added
        // again and so has already entered.
        if (c->mParent == this && !c->mRunning) c->onEnter();
    }
}

void Node::onExit() {
    // Actions and timers stay in their lists and go on after the next onEnter; cleanup is what
    // ends them.
    mRunning = false;
    if (mFollowing) mActions.front()->setTimeLive(false);
    updateTickerRegistration();
    const auto kids = mChildren;
    for (const auto& c : kids) {
        if (c->mRunning) c->onExit();
    }
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAll();
    const auto kids = mChildren;
    for (const auto& c : kids) c->cleanup();
}

void Node::setPaused(bool paused) {
    mPaused = paused;
    if (mFollowing) mActions.front()->setTimeLive(live());
}

// A following action alone needs no ticks. Dead timers still count, so the node stays registered
// until stepSchedules has swept them out.
bool Node::wantsTicks() const {
    return mRunning && ((!mActions.empty() && !mFollowing) || mUpdateScheduled || !mTimers.empty());
}

void Node::updateTickerRegistration() {
    if (wantsTicks()) {
        ticker().add(this);
    } else {
        ticker().remove(this);
    }
}

// ---- actions ----

Action* Node::runAction(const Ref<Action>& action) {
    if (!action) return nullptr;
    // Two actions may both change what the node shows: they go frame by frame, in order.
    stopFollowingTime();
    mActions.push_back(action);
    action->start(this);
    // start may itself have stopped this action or begun another, so the list is checked again
    // before the action is left to follow time.
    if (mActions.size() == 1 && mActions.front() == action && action->canFollowTime()) {
        action->followTime(true, live());
        mFollowing = true;
    }
    updateTickerRegistration();
    return action.get();
}

// Code that sees mFollowing set reads mActions.front() unchecked, so the flag must be cleared
// whenever that action leaves the list or gets company.
void Node::stopFollowingTime() {
    if (!mFollowing) return;
    mFollowing = false;
    mActions.front()->followTime(false, live());
}

void Node::stopAction(Action* action) {
    for (size_t i = 0; i < mActions.size(); ++i) {
        if (mActions[i].get() == action) {
            // Erasing may drop the last reference, so this one keeps the action alive for stop(),
            // which runs once the list no longer holds it.
            Ref<Action> keep = mActions[i];
            if (i == 0) mFollowing = false;
            mActions.erase(mActions.begin() + static_cast<long>(i));
            keep->stop();
            break;
        }
    }
    updateTickerRegistration();
}

void Node::stopActionByTag(int tag) {
    if (Action* a = getActionByTag(tag)) stopAction(a);
}

void Node::stopAllActions() {
    // The list is moved out first, so an action started from a stop() lands in the fresh list and
    // is not stopped with the old ones.
    auto actions = std::move(mActions);
    mActions.clear();
    mFollowing = false;
    for (auto& a : actions) a->stop();
    updateTickerRegistration();
}

Action* Node::getActionByTag(int tag) const {
    for (const auto& a : mActions) {
        if (a->tag() == tag) return a.get();
    }
    return nullptr;
}

void Node::stepActions(float dt) {
    // tickActions returns early for a following action, so it is taken back first; tickActions
    // hands it over again at the end if it still qualifies.
    stopFollowingTime();
    tickActions(dt);
}

void Node::tickActions(float dt) {
    if (mActions.empty() || mFollowing) return;
    Ref<Node> self(this);
    // Callbacks may start or stop actions: only those running as the step began are
    // stepped, each only while it still runs. Most nodes run one or a few actions, so the
    // list is held on the stack; a longer one is copied.
    constexpr size_t kOnStack = 8;
    const size_t count = mActions.size();
    if (count <= kOnStack) {
        Ref<Action> held[kOnStack];
        for (size_t i = 0; i < count; ++i) held[i] = mActions[i];
        for (size_t i = 0; i < count; ++i) stepAction(held[i], dt);
    } else {
        const auto actions = mActions;
        for (const auto& a : actions) stepAction(a, dt);
    }
    // A loop the others have left alone follows time from here; it has had this frame.
    if (mActions.size() == 1 && !mFollowing && mActions.front()->canFollowTime()) {
        mActions.front()->followTime(true, live());
        mFollowing = true;
    }
    updateTickerRegistration();
}

void Node::stepAction(const Ref<Action>& a, float dt) {
    if (std::find(mActions.begin(), mActions.end(), a) == mActions.end()) return;
    // Started following time during this walk (a callback stopped the others).
    if (mFollowing) return;
    a->step(dt);
    if (!a->isDone()) return;
    // The step may have changed the list, so the position is looked up again; an action no longer
    // there was stopped by whatever removed it.
    auto it = std::find(mActions.begin(), mActions.end(), a);
    if (it == mActions.end()) return;
    mActions.erase(it);
    a->stop();
}

// ---- scheduling ----

void Node::scheduleUpdate() {
    mUpdateScheduled = true;
    updateTickerRegistration();
}

void Node::unscheduleUpdate() {
    mUpdateScheduled = false;
    updateTickerRegistration();
}

void Node::schedule(const std::string& key, float interval, std::function<void(float)> fn) {
    for (auto& t : mTimers) {
        // Marked rather than erased, because this may be called from a timer callback while
        // stepSchedules is walking the list by index.
        if (t.key == key && !t.dead) t.dead = true;
    }
    mTimers.push_back({key, interval, 0, false, false, std::move(fn)});
    updateTickerRegistration();
}

void Node::scheduleOnce(const std::string& key, float delay, std::function<void(float)> fn) {
    schedule(key, delay, std::move(fn));
    // Relies on schedule having just appended the new timer at the back.
    mTimers.back().once = true;
}

void Node::unschedule(const std::string& key) {
    for (auto& t : mTimers) {
        if (t.key == key) t.dead = true;
    }
}

bool Node::isScheduled(const std::string& key) const {
    return std::any_of(mTimers.begin(), mTimers.end(),
                       [&](const Timer& t) { return t.key == key && !t.dead; });
}

void Node::unscheduleAll() {
    mUpdateScheduled = false;
    for (auto& t : mTimers) t.dead = true;
    updateTickerRegistration();
}

void Node::stepSchedules(float dt) {
    Ref<Node> self(this);
    if (mUpdateScheduled) update(dt);
    // Timers added while stepping start next frame.
    const size_t count = mTimers.size();
    // Indices survive the reallocation a callback's schedule call can cause; iterators would not.
    for (size_t i = 0; i < count && i < mTimers.size(); ++i) {
        if (mTimers[i].dead) continue;
        mTimers[i].elapsed += dt;
        if (mTimers[i].elapsed < mTimers[i].interval) continue;
        const float elapsed = mTimers[i].elapsed;
        // The remainder carries over: at interval 0.5, an elapsed 1.7 gives one call with 1.7, not
        // three, and leaves 0.2. Interval 0 skips fmod, which would give NaN.
        mTimers[i].elapsed = mTimers[i].interval > 0 ? std::fmod(elapsed, mTimers[i].interval) : 0;
        // Dead before the call, so the callback sees its key as free and can schedule it again
        // without the new timer being lost.
        if (mTimers[i].once) mTimers[i].dead = true;
        auto fn = mTimers[i].fn;  // the callback may replace or cancel its own timer
        fn(elapsed);
    }
    mTimers.erase(
        std::remove_if(mTimers.begin(), mTimers.end(), [](const Timer& t) { return t.dead; }),
        mTimers.end());
    updateTickerRegistration();
}

// ---- drawing ----

void Node::visitChildren(RenderList& out, const Affine& world, float opacity, bool negative) {
    // Walks the live list, so nothing reached from a child's visit may add or remove children of
    // this node.
    for (const auto& c : mChildren) {
        if ((c->mZ < 0) != negative) continue;
        c->visit(out, world, opacity);
    }
}

void Node::visit(RenderList& out, const Affine& parentWorld, float parentOpacity) {
    if (!mVisible) return;
    sortChildren();
    const Affine world = parentWorld * nodeToParent();
    const float opacity = parentOpacity * (mOpacity / 255.0f);
    Ref<Node> self(this);
    // Children with negative z go behind the node's own content, such as a MenuItem's images at
    // -1; those from 0 up go over it.
    visitChildren(out, world, opacity, true);
    draw(out, world, opacity);
    visitChildren(out, world, opacity, false);
}

}  // namespace eng
