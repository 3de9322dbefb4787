/*
 * Changes a node's position, scale, rotation, opacity or colour over a fixed time, or hands the
 * progress to a function. TimedAction runs the clock: start() calls begin(), where a tween reads
 * its starting values from the node, and each step() turns elapsed time into a fraction for
 * update(). The final update gets exactly 1, which the tweens rely on to land on their end value.
 * Since starting values are read at start and not at construction, a tween waiting in a chain
 * picks up where the previous part left the node.
 */
#include <algorithm>
#include <cmath>

#include "engine/Actions.h"
#include "engine/Node.h"

namespace eng {

namespace {

// Lands exactly on `to` at the end, whatever rounding the difference had.
float lerp(float from, float to, float t) {
    // The exact comparison works because step() passes the literal 1.0f at the end.
    return t == 1.0f ? to : from + (to - from) * t;
}

Vec2 lerp(Vec2 from, Vec2 to, float t) {
    return {lerp(from.x, to.x, t), lerp(from.y, to.y, t)};
}

uint8_t toChannel(float v) {
    // Rounded, then clamped before the cast, which would otherwise wrap: 300 gives 255 and -3
    // gives 0.
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

}  // namespace

// ---- TimedAction ----

TimedAction::TimedAction(float duration) : mDuration(std::max(0.0f, duration)) {}

void TimedAction::start(Node* target) {
    Action::start(target);
    mElapsed = 0;
    mDone = false;
    // The begin() methods use target() without checking it, so they must not run without a node.
    if (target) begin();
}

void TimedAction::step(float dt) {
    if (mDone || !target()) return;
    // A negative step counts as 0, so progress never runs backwards.
    mElapsed += std::max(0.0f, dt);
    // The first test makes an action without length finish on its first step and keeps the
    // division below from dividing by zero. The slack accepts a sum of frame times that falls a
    // rounding error short.
    if (mDuration <= 0 || mElapsed >= mDuration - kActionTimeSlack) {
        mElapsed = mDuration;
        // Set before the last update, so a step arriving from inside it returns at the top and the
        // end is not applied twice.
        mDone = true;
        update(1.0f);
        return;
    }
    // 0.5 s into a 2 s action passes 0.25.
    update(static_cast<float>(mElapsed / mDuration));
}

// ---- MoveTween ----

MoveTween::MoveTween(float duration, TweenMode mode, Vec2 value)
    : TimedAction(duration), mMode(mode), mValue(value) {}

void MoveTween::begin() {
    mFrom = target()->position();
    // A relative move becomes an absolute end point here: from x 10 by 5 ends at 15. Starting the
    // same action again adds another 5 to wherever the node then is.
    mTo = mMode == TweenMode::To ? mValue : mFrom + mValue;
}

void MoveTween::update(float t) {
    if (Node* n = target()) n->setPosition(lerp(mFrom, mTo, t));
}

// ---- ScaleTween ----

ScaleTween::ScaleTween(float duration, TweenMode mode, float sx, float sy)
    : TimedAction(duration), mMode(mode), mSx(sx), mSy(sy) {}

void ScaleTween::begin() {
    mFrom = {target()->scaleX(), target()->scaleY()};
    // By multiplies the current scale: 2 by a factor of 1.5 ends at 3, and an axis at 0 stays at
    // 0.
    mTo = mMode == TweenMode::To ? Vec2{mSx, mSy} : Vec2{mFrom.x * mSx, mFrom.y * mSy};
}

void ScaleTween::update(float t) {
    Node* n = target();
    if (!n) return;
    const Vec2 s = lerp(mFrom, mTo, t);
    n->setScaleX(s.x);
    n->setScaleY(s.y);
}

// ---- RotateTween ----

RotateTween::RotateTween(float duration, TweenMode mode, float degrees)
    : TimedAction(duration), mMode(mode), mDegrees(degrees) {}

void RotateTween::begin() {
    mFrom = target()->rotation();
    // The angles are plain numbers with no search for the shorter way round: from 350 to 10 turns
    // back through 340 degrees.
    mTo = mMode == TweenMode::To ? mDegrees : mFrom + mDegrees;
}

void RotateTween::update(float t) {
    if (Node* n = target()) n->setRotation(lerp(mFrom, mTo, t));
}

// ---- FadeTween ----

FadeTween::FadeTween(float duration, uint8_t opacity) : TimedAction(duration), mTo(opacity) {}

// Only the start is read, as the end opacity is fixed at construction. A fade that starts partway
// still takes its full duration.
void FadeTween::begin() {
    mFrom = target()->opacity();
}

void FadeTween::update(float t) {
    // Halfway from 0 to 255 is 127.5, which rounds to 128.
    if (Node* n = target()) n->setOpacity(toChannel(lerp(mFrom, mTo, t)));
}

// ---- TintTween ----

TintTween::TintTween(float duration, Color3 to)
    : TimedAction(duration), mMode(TweenMode::To), mArgs{to.r, to.g, to.b} {}

TintTween::TintTween(float duration, int dr, int dg, int db)
    : TimedAction(duration), mMode(TweenMode::By), mArgs{dr, dg, db} {}

void TintTween::begin() {
    const Color3 c = target()->color();
    const float from[3] = {static_cast<float>(c.r), static_cast<float>(c.g),
                           static_cast<float>(c.b)};
    for (int i = 0; i < 3; ++i) {
        mFrom[i] = from[i];
        // A relative end may lie outside 0 to 255 and is kept that way; update() clamps each
        // channel. A channel at 200 tinted by 100 heads for 300, so it reaches 255 a little past
        // halfway and stays there.
        mTo[i] = static_cast<float>(mMode == TweenMode::To ? mArgs[i] : from[i] + mArgs[i]);
    }
}

void TintTween::update(float t) {
    Node* n = target();
    if (!n) return;
    n->setColor({toChannel(lerp(mFrom[0], mTo[0], t)), toChannel(lerp(mFrom[1], mTo[1], t)),
                 toChannel(lerp(mFrom[2], mTo[2], t))});
}

// ---- CurveTween ----

CurveTween::CurveTween(float duration, TweenMode mode, Bezier curve)
    : TimedAction(duration), mMode(mode), mCurve(curve) {}

void CurveTween::begin() {
    mP0 = target()->position();
    // By takes the control points as offsets from the node's position, To as absolute positions.
    // Either way the curve begins where the node is.
    const Vec2 base = mMode == TweenMode::By ? mP0 : Vec2{};
    mP1 = base + mCurve.control1;
    mP2 = base + mCurve.control2;
    mP3 = base + mCurve.end;
}

void CurveTween::update(float t) {
    Node* n = target();
    if (!n) return;
    // Sets the end point itself, free of the rounding in the weighted sum below.
    if (t == 1.0f) {
        n->setPosition(mP3);
        return;
    }
    const float u = 1 - t;
    // Cubic Bezier weights, which add up to 1; at t = 0.5 they are 0.125, 0.375, 0.375 and 0.125.
    const float a = u * u * u, b = 3 * t * u * u, c = 3 * t * t * u, d = t * t * t;
    n->setPosition(mP0 * a + mP1 * b + mP2 * c + mP3 * d);
}

// ---- FunctionTween ----

FunctionTween::FunctionTween(float duration, Fn fn) : TimedAction(duration), mFn(std::move(fn)) {}

void FunctionTween::update(float t) {
    Node* n = target();
    // Without a function the action still runs its time in step() and so acts as a plain wait.
    if (!n || !mFn) return;
    // The function may stop this action (and drop the last reference to it).
    Ref<Action> self(this);
    mFn(*n, t);
}

// ---- builders ----

namespace act {

Ref<TimedAction> wait(float seconds) {
    return make<Wait>(seconds);
}
Ref<TimedAction> moveTo(float seconds, Vec2 position) {
    return make<MoveTween>(seconds, TweenMode::To, position);
}
Ref<TimedAction> moveBy(float seconds, Vec2 delta) {
    return make<MoveTween>(seconds, TweenMode::By, delta);
}
Ref<TimedAction> scaleTo(float seconds, float scale) {
    return make<ScaleTween>(seconds, TweenMode::To, scale, scale);
}
Ref<TimedAction> scaleTo(float seconds, float sx, float sy) {
    return make<ScaleTween>(seconds, TweenMode::To, sx, sy);
}
Ref<TimedAction> scaleBy(float seconds, float factor) {
    return make<ScaleTween>(seconds, TweenMode::By, factor, factor);
}
Ref<TimedAction> scaleBy(float seconds, float fx, float fy) {
    return make<ScaleTween>(seconds, TweenMode::By, fx, fy);
}
Ref<TimedAction> rotateTo(float seconds, float degrees) {
    return make<RotateTween>(seconds, TweenMode::To, degrees);
}
Ref<TimedAction> rotateBy(float seconds, float degrees) {
    return make<RotateTween>(seconds, TweenMode::By, degrees);
}
Ref<TimedAction> fadeTo(float seconds, uint8_t opacity) {
    return make<FadeTween>(seconds, opacity);
}
// Starts from the node's current opacity, not from 0, so a node that is already opaque shows no
// change.
Ref<TimedAction> fadeIn(float seconds) {
    return make<FadeTween>(seconds, uint8_t{255});
}
// Only the opacity is animated; the node is not detached at the end.
Ref<TimedAction> fadeOut(float seconds) {
    return make<FadeTween>(seconds, uint8_t{0});
}
Ref<TimedAction> tintTo(float seconds, Color3 colour) {
    return make<TintTween>(seconds, colour);
}
Ref<TimedAction> tintBy(float seconds, int dr, int dg, int db) {
    return make<TintTween>(seconds, dr, dg, db);
}
Ref<TimedAction> curveTo(float seconds, const Bezier& curve) {
    return make<CurveTween>(seconds, TweenMode::To, curve);
}
Ref<TimedAction> curveBy(float seconds, const Bezier& curve) {
    return make<CurveTween>(seconds, TweenMode::By, curve);
}
// The function gets the node and the fraction on each step, the last time with exactly 1.
Ref<TimedAction> follow(float seconds, FunctionTween::Fn fn) {
    return make<FunctionTween>(seconds, std::move(fn));
}

}  // namespace act

}  // namespace eng
