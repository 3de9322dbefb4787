#include "engine/Touch.h"

#include <algorithm>

#include "engine/Node.h"
#include "engine/Stage.h"

namespace eng {
namespace {

// Priority first; among equals the later registration comes first.
template <typename E>
bool askedBefore(const E& a, const E& b) {
    if (a.priority != b.priority) return a.priority < b.priority;
    return a.order > b.order;
}

// Something the player cannot see cannot be touched.
bool eligible(const Node* node) {
    if (!node) return true;
    if (!node->isRunning()) return false;
    for (const Node* n = node; n; n = n->parent()) {
        if (!n->visible()) return false;
    }
    return true;
}

// A handler may drop the last reference to its own node from inside a callback; the
// reference taken here keeps the node alive until the callback has returned. A node
// nobody holds yet (count 0) is left alone: taking and dropping a reference would free it.
Ref<Node> hold(Node* node) {
    if (!node || node->refCount() <= 0) return nullptr;
    return Ref<Node>(node);
}

}  // namespace

TouchHandler::~TouchHandler() {
    touchRouter().remove(this);
}

BackKeyHandler::~BackKeyHandler() {
    touchRouter().removeBackKeyHandler(this);
}

TouchRouter& touchRouter() {
    static TouchRouter router;
    return router;
}

// ---- handlers ----

TouchRouter::Entry* TouchRouter::find(const TouchHandler* handler) {
    if (!handler) return nullptr;
    for (auto& e : mEntries) {
        if (e.handler == handler) return &e;
    }
    return nullptr;
}

const TouchRouter::Entry* TouchRouter::find(const TouchHandler* handler) const {
    return const_cast<TouchRouter*>(this)->find(handler);
}

void TouchRouter::add(TouchHandler* handler, int priority, bool swallows) {
    if (!handler) return;
    if (Entry* e = find(handler)) {
        e->swallows = swallows;
        setPriority(handler, priority);
        return;
    }
    Entry entry;
    entry.handler = handler;
    entry.node = handler->touchNode();
    entry.priority = priority;
    entry.order = mNextOrder++;
    entry.swallows = swallows;
    if (mWalking > 0) {
        // A walk in progress indexes the list; the newcomer waits at the end, outside the
        // walk's range, and takes its place when the walk is over.
        mEntries.push_back(entry);
        mDirty = true;
        return;
    }
    auto at = std::upper_bound(mEntries.begin(), mEntries.end(), entry, askedBefore<Entry>);
    mEntries.insert(at, entry);
}

void TouchRouter::remove(TouchHandler* handler) {
    Entry* e = find(handler);
    if (!e) return;
    if (mWalking > 0) {
        e->handler = nullptr;
        e->node = nullptr;
        e->claimed = false;
        mDirty = true;
        return;
    }
    mEntries.erase(mEntries.begin() + (e - mEntries.data()));
}

bool TouchRouter::contains(const TouchHandler* handler) const {
    return find(handler) != nullptr;
}

void TouchRouter::setPriority(TouchHandler* handler, int priority) {
    Entry* e = find(handler);
    if (!e || e->priority == priority) return;
    e->priority = priority;
    if (mWalking > 0) {
        mDirty = true;
        return;
    }
    std::sort(mEntries.begin(), mEntries.end(), askedBefore<Entry>);
}

int TouchRouter::priorityOf(const TouchHandler* handler) const {
    const Entry* e = find(handler);
    return e ? e->priority : 0;
}

size_t TouchRouter::handlerCount() const {
    return static_cast<size_t>(
        std::count_if(mEntries.begin(), mEntries.end(), [](const Entry& e) { return e.handler; }));
}

bool TouchRouter::hasClaim(const TouchHandler* handler) const {
    const Entry* e = find(handler);
    return e && e->claimed;
}

void TouchRouter::endWalk() {
    if (--mWalking == 0 && mDirty) tidy();
}

void TouchRouter::tidy() {
    mEntries.erase(
        std::remove_if(mEntries.begin(), mEntries.end(), [](const Entry& e) { return !e.handler; }),
        mEntries.end());
    std::sort(mEntries.begin(), mEntries.end(), askedBefore<Entry>);
    mDirty = false;
}

// ---- dispatch ----

void TouchRouter::deliverBegan() {
    const int id = mActiveId;
    beginWalk();
    const size_t count = mEntries.size();  // handlers added from here on wait for the next touch
    for (size_t i = 0; i < count; ++i) {
        TouchHandler* handler = mEntries[i].handler;
        if (!handler || !eligible(mEntries[i].node)) continue;
        const Ref<Node> keep = hold(mEntries[i].node);
        const bool claimed = handler->touchBegan(mTouch);
        // The callback may have grown the list (new storage) or removed this handler.
        Entry& e = mEntries[i];
        if (mActiveId != id) break;  // the touch was cancelled from inside the callback
        if (!e.handler || !claimed) continue;
        e.claimed = true;
        if (e.swallows) break;
    }
    endWalk();
}

void TouchRouter::deliver(Phase phase) {
    const int id = mActiveId;
    beginWalk();
    const size_t count = mEntries.size();
    for (size_t i = 0; i < count && mActiveId == id; ++i) {
        TouchHandler* handler = mEntries[i].handler;
        if (!handler || !mEntries[i].claimed) continue;
        const Ref<Node> keep = hold(mEntries[i].node);
        if (phase != Phase::Moved || !eligible(mEntries[i].node)) {
            // The claim ends here. A claimer whose node went away or was hidden is told
            // the touch is cancelled rather than moved or ended: a button hidden under
            // the finger must not fire.
            mEntries[i].claimed = false;
            if (phase == Phase::Ended && eligible(mEntries[i].node)) {
                handler->touchEnded(mTouch);
            } else {
                handler->touchCancelled(mTouch);
            }
            continue;
        }
        handler->touchMoved(mTouch);
    }
    endWalk();
}

void TouchRouter::finishTouch() {
    for (auto& e : mEntries) e.claimed = false;
    mActiveId = -1;
}

void TouchRouter::touchDown(int id, Vec2 point) {
    if (id < 0 || mActiveId >= 0) return;  // one finger at a time
    mActiveId = id;
    mTouch.id = id;
    mTouch.location = mTouch.previous = mTouch.start = point;
    deliverBegan();
}

void TouchRouter::touchMove(int id, Vec2 point) {
    if (id < 0 || id != mActiveId) return;
    mTouch.previous = mTouch.location;
    mTouch.location = point;
    deliver(Phase::Moved);
}

void TouchRouter::touchUp(int id, Vec2 point) {
    if (id < 0 || id != mActiveId) return;
    mTouch.previous = mTouch.location;
    mTouch.location = point;
    deliver(Phase::Ended);
    // A callback may already have ended this touch and begun another.
    if (mActiveId == id) finishTouch();
}

void TouchRouter::touchCancel(int id) {
    if (id < 0 || id != mActiveId) return;
    deliver(Phase::Cancelled);
    if (mActiveId == id) finishTouch();
}

void TouchRouter::cancelTouch() {
    if (mActiveId >= 0) touchCancel(mActiveId);
}

void TouchRouter::resetTouch() {
    finishTouch();
}

Vec2 TouchRouter::sceneFromWindow(Vec2 pixels) {
    // The same mapping the renderer draws with, so a touch lands on what is under it,
    // letterbox bars and cropped edges included.
    const Stage& stage = Stage::get();
    return stage.sceneFromFrame({pixels.x, stage.frameSize().height - pixels.y});
}

// ---- back key ----

void TouchRouter::addBackKeyHandler(BackKeyHandler* handler) {
    if (!handler) return;
    removeBackKeyHandler(handler);
    mKeys.push_back({handler, handler->keyNode()});
}

void TouchRouter::removeBackKeyHandler(BackKeyHandler* handler) {
    mKeys.erase(std::remove_if(mKeys.begin(), mKeys.end(),
                               [&](const KeyEntry& k) { return k.handler == handler; }),
                mKeys.end());
}

bool TouchRouter::backKey() {
    for (size_t i = mKeys.size(); i-- > 0;) {
        const KeyEntry k = mKeys[i];
        if (k.node && !k.node->isRunning()) continue;
        const Ref<Node> keep = hold(k.node);
        // Only one handler hears the key, so the list may change freely inside the call.
        k.handler->keyBackClicked();
        return true;
    }
    return false;
}

// ---- keyboard ----

TextReceiver::~TextReceiver() {
    keyboard().clearFocus(this);
}

Keyboard& keyboard() {
    static Keyboard k;
    return k;
}

void Keyboard::insertText(const std::string& utf8) {
    if (mFocused) mFocused->insertText(utf8);
}

void Keyboard::deleteBackward() {
    if (mFocused) mFocused->deleteBackward();
}

void Keyboard::setFocus(TextReceiver* receiver) {
    if (receiver == mFocused) return;
    const bool wasVisible = visible();
    mFocused = receiver;
    if (wasVisible != visible() && mOnVisibility) mOnVisibility(visible());
}

void Keyboard::clearFocus(const TextReceiver* receiver) {
    if (receiver && receiver == mFocused) setFocus(nullptr);
}

// ---- registration helper ----

TouchRegistration::~TouchRegistration() {
    if (mHandler) touchRouter().remove(mHandler);
}

bool TouchRegistration::registered() const {
    return touchRouter().contains(mHandler);
}

void TouchRegistration::update() {
    const bool want = mEnabled && mOnStage;
    if (want == registered()) return;
    if (want) {
        touchRouter().add(mHandler, mPriority, mSwallows);
    } else {
        touchRouter().remove(mHandler);
    }
}

void TouchRegistration::setOnStage(bool onStage) {
    mOnStage = onStage;
    update();
}

void TouchRegistration::setEnabled(bool enabled) {
    mEnabled = enabled;
    update();
}

void TouchRegistration::setPriority(int priority) {
    mPriority = priority;
    touchRouter().setPriority(mHandler, priority);
}

void TouchRegistration::setSwallows(bool swallows) {
    mSwallows = swallows;
    if (registered()) touchRouter().add(mHandler, mPriority, mSwallows);
}

}  // namespace eng
