/*
 * Moves a container node behind a view-sized window, following drags, flicks and offsets set by
 * code. Touch moves shift the container and measure a velocity; when the finger lifts, a scheduled
 * glide takes that velocity over and lets it decay. Drags, glides, animations and direct offsets
 * all go through moveTo, which tells the listener only when the position really changes. Starting
 * a touch or setting an offset first cancels both the glide and the animation. Drags and glides
 * are clamped to the content's edges, while offsets set by code are not.
 */
#include "engine/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/Stage.h"

namespace eng {
namespace {

const char* const kGlideKey = "scrollview.glide";
const char* const kAnimateKey = "scrollview.animate";

// A glide loses about 5% of its speed per 1/60 s frame.
constexpr float kGlideFriction = 3.0f;
// Below this speed (points per second) a glide stops, and a release starts none.
constexpr float kMinGlideSpeed = 20.0f;
// A finger that rested this long before lifting leaves the content where it is.
constexpr double kRestSeconds = 0.1;
// Lets an animation that has run its time land exactly, despite float sums of dt.
constexpr float kTimeSlack = 1e-4f;

}  // namespace

Ref<ScrollView> ScrollView::create(Size viewSize, const Ref<Node>& container) {
    auto view = make<ScrollView>();
    view->setViewSize(viewSize);
    if (container) view->setContainer(container);
    return view;
}

// mContainer is non-null from here on, as setContainer also puts a fresh node in place of null;
// the other methods dereference it without a check.
ScrollView::ScrollView() {
    mContainer = Node::create();
    addChild(mContainer);
}

ScrollView::~ScrollView() = default;

// ---- geometry ----

void ScrollView::setContentSize(Size size) {
    Node::setContentSize(size);
    mContainer->setContentSize(size);
}

// The offset is read before the swap and given to the new container, overwriting that node's own
// position. The base class's setContentSize is called because the size comes from the container
// and need not be written back to it. The listener is not told.
void ScrollView::setContainer(const Ref<Node>& container) {
    const Vec2 offset = contentOffset();
    removeChild(mContainer.get(), true);
    mContainer = container ? container : Node::create();
    mContainer->removeFromParent(false);
    mContainer->setPosition(offset);
    Node::setContentSize(mContainer->contentSize());
    addChild(mContainer);
}

bool ScrollView::viewContains(Vec2 scenePoint) const {
    return Rect(0, 0, mViewSize.width, mViewSize.height).contains(toViewSpace(scenePoint));
}

// ---- offset ----

Vec2 ScrollView::contentOffset() const {
    return mContainer->position();
}

Size ScrollView::scrollExtent() const {
    const Size content = contentSize();
    return {mScrollExtent.width > 0 ? mScrollExtent.width : content.width,
            mScrollExtent.height > 0 ? mScrollExtent.height : content.height};
}

// The lowest y offset puts the content's top against the view's top. A view of 100 by 200 over
// content of 300 by 500 gives (-200, -300), and the offset may then range up to (0, 0). With
// content 150 tall both y bounds are 50.
Vec2 ScrollView::minContainerOffset() const {
    const Size content = scrollExtent();
    return {std::min(0.0f, mViewSize.width - content.width), mViewSize.height - content.height};
}

Vec2 ScrollView::maxContainerOffset() const {
    const Size content = scrollExtent();
    // Short content has a single place: its top against the view's top.
    return {0.0f, std::max(0.0f, mViewSize.height - content.height)};
}

// std::clamp needs lo <= hi, which the two bounds keep even for content smaller than the view.
Vec2 ScrollView::clampOffset(Vec2 offset) const {
    const Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
    return {std::clamp(offset.x, lo.x, hi.x), std::clamp(offset.y, lo.y, hi.y)};
}

Vec2 ScrollView::allowedDelta(Vec2 delta) const {
    if (mDirection == ScrollDirection::Horizontal) delta.y = 0;
    if (mDirection == ScrollDirection::Vertical) delta.x = 0;
    return delta;
}

void ScrollView::moveTo(Vec2 offset) {
    if (offset == mContainer->position()) return;
    mContainer->setPosition(offset);
    notifyScrolled();
}

void ScrollView::notifyScrolled() {
    if (mListener) mListener->scrollViewDidScroll(this);
}

void ScrollView::setContentOffset(Vec2 offset, bool animated) {
    if (animated) {
        setContentOffsetInDuration(offset, kAnimatedOffsetSeconds);
        return;
    }
    stopMotion();
    moveTo(offset);
}

// The target is not clamped. A duration of zero or less jumps at once, which also keeps
// animateStep from dividing by zero.
void ScrollView::setContentOffsetInDuration(Vec2 offset, float seconds) {
    stopMotion();
    if (seconds <= 0) {
        moveTo(offset);
        return;
    }
    mAnimFrom = contentOffset();
    mAnimTo = offset;
    mAnimElapsed = 0;
    mAnimDuration = seconds;
    schedule(kAnimateKey, 0, [this](float dt) { animateStep(dt); });
}

void ScrollView::animateStep(float dt) {
    mAnimElapsed += dt;
    if (mAnimElapsed >= mAnimDuration - kTimeSlack) {
        // Unscheduled before the last move, because moveTo calls the listener: an animation
        // started from that callback uses the same key and would otherwise be cancelled here.
        unschedule(kAnimateKey);
        moveTo(mAnimTo);
        return;
    }
    // Eases out: quick start, gentle arrival.
    const float t = mAnimElapsed / mAnimDuration;
    // Halfway through the time, t = 0.5 gives 1 - 0.25 = 0.75 of the distance.
    const float eased = 1 - (1 - t) * (1 - t);
    moveTo(mAnimFrom + (mAnimTo - mAnimFrom) * eased);
}

void ScrollView::glide(float dt) {
    const Vec2 next = contentOffset() + mVelocity * dt;
    const Vec2 clamped = clampOffset(next);
    // The content stops dead at an edge on that axis.
    if (clamped.x != next.x) mVelocity.x = 0;
    if (clamped.y != next.y) mVelocity.y = 0;
    // The exponential makes the decay depend on elapsed time and not on the frame rate: two steps
    // of 1/60 s slow the glide as much as one of 1/30 s. At 600 points per second a 1/60 s step
    // travels 10 points and leaves about 571.
    mVelocity = mVelocity * std::exp(-kGlideFriction * dt);
    if (mVelocity.length() < kMinGlideSpeed) {
        mVelocity = {};
        unschedule(kGlideKey);
    }
    moveTo(clamped);
}

void ScrollView::stopMotion() {
    unschedule(kGlideKey);
    unschedule(kAnimateKey);
    mVelocity = {};
}

// With mDragging off, touchMoved and touchEnded return early for the rest of the touch.
void ScrollView::stop() {
    stopMotion();
    mDragging = false;
}

bool ScrollView::isMoving() const {
    return isScheduled(kGlideKey) || isScheduled(kAnimateKey);
}

// ---- touches ----

void ScrollView::setTouchEnabled(bool enabled) {
    // Only a drag is dropped; a glide or animation already running goes on.
    if (!enabled) mDragging = false;
    mTouch.setEnabled(enabled);
}

bool ScrollView::touchBegan(const Touch& touch) {
    if (!viewContains(touch.location)) return false;
    // Also zeroes the velocity, so a tap that never moves starts no glide on release.
    stopMotion();
    mDragging = true;
    mTouchStart = mLastTouch = toViewSpace(touch.location);
    mLastMoveTime = Stage::get().time();
    return true;
}

void ScrollView::touchMoved(const Touch& touch) {
    if (!mDragging) return;
    const Vec2 p = toViewSpace(touch.location);
    const Vec2 delta = allowedDelta(p - mLastTouch);
    // Advances even while an edge holds the content, so a finger that turns back moves the content
    // at once instead of first making up the distance it overshot.
    mLastTouch = p;
    const Vec2 before = contentOffset();
    const Vec2 after = clampOffset(before + delta);
    // Several moves may arrive within one frame; each then counts as a frame's travel.
    const double now = Stage::get().time();
    double dt = now - mLastMoveTime;
    if (dt <= 0) dt = Stage::get().frameInterval();
    // Measured from the clamped travel, so pushing against an edge yields no speed. A second move
    // of 8 points in the same frame, with a 1/60 s frame interval, counts as 480 points per
    // second.
    mVelocity = (after - before) / static_cast<float>(dt);
    mLastMoveTime = now;
    moveTo(after);
}

void ScrollView::touchEnded(const Touch& touch) {
    (void)touch;
    if (!mDragging) return;
    mDragging = false;
    // A resting finger sends no moves, so the velocity would still be that of the last one.
    if (Stage::get().time() - mLastMoveTime > kRestSeconds) mVelocity = {};
    if (mVelocity.length() < kMinGlideSpeed) {
        mVelocity = {};
        return;
    }
    schedule(kGlideKey, 0, [this](float dt) { glide(dt); });
}

void ScrollView::touchCancelled(const Touch& touch) {
    (void)touch;
    mDragging = false;
    mVelocity = {};
}

// ---- stage and drawing ----

void ScrollView::onEnter() {
    // Registered before the content enters, so the buttons inside are asked first.
    mTouch.setOnStage(true);
    Node::onEnter();
}

void ScrollView::onExit() {
    mDragging = false;
    mTouch.setOnStage(false);
    Node::onExit();
}

// The corners go through the world transform, so the mask turns and scales with the view.
void ScrollView::emitClipMask(RenderList& out, const Affine& world) const {
    const float w = mViewSize.width, h = mViewSize.height;
    const Vec2 corners[4] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
    Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = world.apply(corners[i]);
        v[i].x = p.x;
        v[i].y = p.y;
    }
    out.quad(nullptr, nullptr, Blend::Opaque, v);
}

Rect ScrollView::sceneRect(const Affine& world) const {
    const Vec2 corners[4] = {{0, 0},
                             {mViewSize.width, 0},
                             {0, mViewSize.height},
                             {mViewSize.width, mViewSize.height}};
    Vec2 lo = world.apply(corners[0]), hi = lo;
    // All four corners are tested, since under rotation any of them can be the extreme one: a 100
    // by 50 view turned by 90° has a box 50 wide and 100 tall.
    for (const Vec2& c : corners) {
        const Vec2 p = world.apply(c);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    return Rect(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
}

void ScrollView::visit(RenderList& out, const Affine& parentWorld, float parentOpacity) {
    if (!visible()) return;
    if (!mClips || mViewSize.width <= 0 || mViewSize.height <= 0) {
        Node::visit(out, parentWorld, parentOpacity);
        return;
    }
    // Needed only for the mask and the cull rectangle; Node::visit gets the parent's transform in
    // both branches. The calls below must stay nested: the mask is drawn between clipBegin and
    // clipMask, and the cull rectangle is popped before the clip ends.
    const Affine world = parentWorld * nodeToParent();
    out.clipBegin(false, 1.0f);
    emitClipMask(out, world);
    out.clipMask();
    out.pushCull(sceneRect(world));
    Node::visit(out, parentWorld, parentOpacity);
    out.popCull();
    out.clipEnd();
}

// The search starts at the parent, so a scroll view passed in does not find itself. A null node
// gives nullptr.
ScrollView* ScrollView::enclosing(const Node* node) {
    for (Node* n = node ? node->parent() : nullptr; n; n = n->parent()) {
        if (auto* view = dynamic_cast<ScrollView*>(n)) return view;
    }
    return nullptr;
}

}  // namespace eng
