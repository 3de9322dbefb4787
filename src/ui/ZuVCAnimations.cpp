// The animation helpers and their fixed timings: fades, moves, scale and rotation, the
// zoom with its flash, pop-ups staggered 0.15 s apart, and breathing in step with the wall
// clock. Callbacks inside these actions never point back at the controller, so a view may
// outlive the controller that animated it.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Ease.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "ui/ZuShaders.h"
#include "ui/ZuVC.h"
#include "utils/ZuTime.h"

namespace {

// A pop-up starts turned by 10 and unwinds to 0 over 2 s while its scale grows for 1.5 s, so the
// swing outlasts the growth by half a second.
constexpr float kPopupRotation = 10;
constexpr float kPopupRotationSeconds = 2;
constexpr float kPopupScaleSeconds = 1.5f;
constexpr float kZoomFactor = 1.3f;
constexpr float kBreatheStepSeconds = 0.5f;
// Share of the controller's shorter side by which a breathing node swells: a 1000 by 600
// controller gives 600 * 0.003 = 1.8 units.
constexpr double kBreatheShare = 0.003;

// The drawables: only they carry an opacity of their own. Containers stay at full opacity,
// since the engine multiplies a node's opacity by its ancestors' and fading both would fade
// twice.
bool hasOpacity(eng::Node* node) {
    return dynamic_cast<eng::Shaded*>(node) != nullptr;
}

// Clamping comes first because converting a float outside the byte's range is undefined in C++.
// The cast truncates, so 0.5 becomes 127.5 and then 127.
uint8_t opacityByte(float alpha) {
    return static_cast<uint8_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f);
}

// Settles the node's action under this tag and tells whether a callback run by that took away the
// last outside reference. On true the node has already gone when this returns, so the caller must
// leave at once without touching the pointer.
bool releasedByCompleting(eng::Node* node, int tag) {
    // A node with a count of zero has just been created and not yet attached. A temporary Ref
    // would raise the count to one and drop it to zero again, which would destroy the node under
    // its creator.
    if (node->refCount() <= 0) {  // nobody owns it: nothing a callback could release
        ZuNodeResumeAnimations(node, tag);
        return false;
    }
    eng::Ref<eng::Node> keep(node);
    // The count already includes keep. A node held only by its parent reads 2 here; if the
    // callback removes it, the count afterwards is 1, which is keep alone, and the result is true.
    // With another holder left it stays above 1 and the result is false.
    const int before = node->refCount();
    ZuNodeResumeAnimations(node, tag);
    const int after = node->refCount();
    // Dropping the reference here destroys a node that nobody else holds, so the counts have to be
    // read before this line.
    keep.reset();
    return after == 1 && after < before;
}

// A zero or negative delay adds no step, so the chain begins with the animation itself.
void addDelay(std::vector<eng::Ref<eng::Action>>& parts, float delay) {
    if (delay > 0) parts.push_back(eng::act::wait(delay));
}

// The tag sits on the scaling part of a pop-up, not on its rotation, so this turns false after the
// growth ends even if the node is still swinging.
bool popupRunning(const eng::Node* node) {
    return node->getActionByTag(kZuNodeTagPopup) != nullptr;
}

// ---- the helpers themselves, free of the controller ----

void setAlphaTree(eng::Node* node, float alpha) {
    // The old fade is settled before the new value is written; left running, it would go on
    // overwriting that value.
    if (releasedByCompleting(node, kZuNodeTagOpacity)) return;
    if (hasOpacity(node)) node->setOpacity(opacityByte(alpha));
    // A copy that holds references, because settling a child's fade can run a callback that
    // removes the child from the live list.
    const std::vector<eng::Ref<eng::Node>> children = node->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        // A hidden child is skipped together with its subtree and keeps the opacity it had.
        if ((*it)->visible()) setAlphaTree(it->get(), alpha);
    }
}

// Fades a subtree by giving each visible drawable its own chain, while the callback hangs on the
// top node alone. The starting opacity is written at once, so during a delay the tree already
// shows the from value.
void fadeTree(eng::Node* node, float from, float to, float duration,
              const eng::Ref<eng::Action>& callback, float delay) {
    if (!node) return;
    // A fade towards zero leaves visibility alone; hiding or destroying the node afterwards is the
    // callback's job.
    if (to > 0) node->setVisible(true);
    const bool owned = node->refCount() > 0;
    // Keeps an owned node alive while old callbacks run inside setAlphaTree. With this reference
    // held, releasedByCompleting sees one holder more and reports false, which is why the count is
    // checked again below.
    const eng::Ref<eng::Node> keep(owned ? node : nullptr);
    // This has to precede runAction, since it settles whatever runs under the opacity tag and
    // would otherwise finish the new chain straight away.
    setAlphaTree(node, from);
    if (owned && node->refCount() == 1) return;  // completing its old fade took it away
    std::vector<eng::Ref<eng::Action>> parts;
    if (hasOpacity(node)) {
        addDelay(parts, delay);
        parts.push_back(eng::act::fadeTo(duration, opacityByte(to)));
        if (callback) parts.push_back(callback);
    } else if (callback) {
        // A container has no opacity to fade, so it waits as long as its children take and then
        // runs the callback: a delay of 0.2 and a duration of 0.3 make 0.5 s. A negative delay
        // counts as zero, as it does in addDelay.
        parts.push_back(eng::act::wait(std::max(0.0f, delay) + duration));
        parts.push_back(callback);
    }
    // A container without a callback has nothing to run, so it gets no chain.
    if (!parts.empty()) {
        eng::Ref<eng::Chain> chain = eng::act::chain(std::move(parts));
        chain->setTag(kZuNodeTagOpacity);
        node->runAction(chain);
    }
    const std::vector<eng::Ref<eng::Node>> children = node->children();
    for (const auto& child : children) {
        // Hidden children are left out, because the recursive call would make them visible when
        // fading in. Passing no callback keeps it from firing once per descendant.
        if (child->visible()) fadeTree(child.get(), from, to, duration, nullptr, delay);
    }
}

// The fade starts at full opacity whatever the node shows now, so a half-transparent node first
// jumps to opaque.
void fadeOut(eng::Node* node, const eng::Ref<eng::Action>& then) {
    fadeTree(node, 1, 0, ZuVC::kFadeSeconds, then, 0);
}

void destroyNode(eng::Node* node) {
    ZuNodeDestroy(node);
}

// Grows the node from nothing to its resting scale while it swings upright. The resting scale is
// kept in the node's user data, where breathe and a second pop-up find it.
void popup(eng::Node* node) {
    node->setVisible(true);
    node->setRotation(kPopupRotation);
    node->runAction(
        eng::act::eased(eng::act::rotateTo(kPopupRotationSeconds, 0), eng::EaseKind::OutElastic));
    ZuNodeUserData data = ZuNodeGetUserData(node);
    // A pop-up interrupting another grows back to the scale the first one was heading for.
    if (popupRunning(node)) {
        // Stopped at scale 0.3 on its way to 0.8, the node keeps the stored 0.8 as its target;
        // reading the scale here would shrink it for good.
        node->stopActionByTag(kZuNodeTagPopup);
    } else {
        data.baseScale = {node->scaleX(), node->scaleY()};
    }
    const eng::Vec2 target = data.baseScale;
    // The target is stored before the scale drops to zero. In the other order a fresh pop-up would
    // record 0 as its resting scale and grow to nothing.
    ZuNodeSetUserData(node, data);
    node->setScale(0);
    eng::Ref<eng::Eased> grow = eng::act::eased(
        eng::act::scaleTo(kPopupScaleSeconds, target.x, target.y), eng::EaseKind::OutElastic);
    // The tag goes on the eased wrapper, since that is the action the node runs and popupRunning
    // looks up.
    grow->setTag(kZuNodeTagPopup);
    node->runAction(grow);
}

void breatheNow(eng::Node* node, float amplitude, bool inverted);

// Waits for the next half-second mark of the clock and then starts the loop, so nodes started at
// different moments move in phase. If the clock gives 300 ms, a is 0.7: inverted, with a wait of
// 0.2 s. At 700 ms, a is 0.3: not inverted, with a wait of 0.3 s. Either way the wide step falls
// in the first half of a second and the tall one in the second half.
void breathe(eng::Node* node, float amplitude) {
    ZuNodeUserData data = ZuNodeGetUserData(node);
    // During a pop-up the scale is on its way; the pop-up already noted where it ends.
    if (!popupRunning(node)) {
        data.baseScale = {node->scaleX(), node->scaleY()};
        ZuNodeSetUserData(node, data);
    }
    const double a = (1000 - ZuTimeGetMilliseconds()) / 1000.0;
    const bool inverted = a >= 0.5;
    const float wait = static_cast<float>(inverted ? a - 0.5 : a);
    // Amplitude and phase are captured by value, so nothing is read from the controller when the
    // wait ends.
    node->runAction(eng::act::chain(
        {eng::act::wait(wait), eng::act::callWithNode([amplitude, inverted](eng::Node* n) {
             breatheNow(n, amplitude, inverted);
         })}));
}

// Starts the endless swell around the stored base scale without recording a new one.
void breatheNow(eng::Node* node, float amplitude, bool inverted) {
    // The pop-up lasts 1.5 s and the wait at most half a second, so a pop-up started together with
    // breathing is still growing here. Going back through breathe picks a new mark and tries again
    // until the growth is over; two scale actions at once would fight.
    if (popupRunning(node)) {
        breathe(node, amplitude);
        return;
    }
    const eng::Vec2 base = ZuNodeGetUserData(node).baseScale;
    const eng::Size s = node->contentSize();
    // Turns a distance into a share of the node's own size: an amplitude of 2 on a width of 100
    // gives 0.02. A node without width or height gets no change on that axis instead of a division
    // by zero.
    const float dx = s.width > 0 ? amplitude / s.width : 0;
    const float dy = s.height > 0 ? amplitude / s.height : 0;
    // Two steps of 0.5 s make a loop of one second, which keeps the phase chosen by breathe.
    auto step = [](float sx, float sy) -> eng::Ref<eng::Action> {
        return eng::act::eased(eng::act::scaleTo(kBreatheStepSeconds, sx, sy), eng::EaseKind::InOut,
                               1);
    };
    // Both targets are computed from the base scale, not from the current one, so repeating the
    // loop does not let the size drift. One axis grows while the other shrinks.
    eng::Ref<eng::Action> wide = step(base.x * (1 + dx), base.y * (1 - dy));
    eng::Ref<eng::Action> tall = step(base.x * (1 - dx), base.y * (1 + dy));
    node->runAction(eng::act::loopForever(inverted ? eng::act::chain({tall, wide})
                                                   : eng::act::chain({wide, tall})));
}

// The order matters: popup has stored the resting scale and tagged its action before breathe
// looks, so breathe does not record the zero scale as the base.
void popupAndBreathe(eng::Node* node, float amplitude) {
    popup(node);
    breathe(node, amplitude);
}

}  // namespace

// Measured on the controller, not on the animated node, so large and small nodes of one controller
// swell by the same distance before their own scale applies.
float ZuVC::breatheAmplitude() const {
    const eng::Size s = contentSize();
    return static_cast<float>(std::min(s.width, s.height) * kBreatheShare);
}

// ---- fades ----

void ZuVC::setAlpha(eng::Node* node, float alpha) {
    if (node) setAlphaTree(node, alpha);
}

void ZuVC::animateAlpha(eng::Node* node, float from, float to, float duration,
                        const eng::Ref<eng::Action>& callback, float delay) {
    fadeTree(node, from, to, duration, callback, delay);
}

// The factor stretches the standard fade time: 2 takes twice kFadeSeconds.
void ZuVC::nodeFadeIn(eng::Node* node, float factor) {
    fadeTree(node, 0, 1, factor * kFadeSeconds, nullptr, 0);
}

void ZuVC::nodeFadeOut(eng::Node* node) {
    fadeOut(node, nullptr);
}

// Once hidden, the node is also passed over when a fade runs on one of its ancestors.
void ZuVC::nodeFadeOutAndHide(eng::Node* node) {
    fadeOut(node, eng::act::hide());
}

void ZuVC::nodeFadeOutAndDestroy(eng::Node* node) {
    fadeOut(node, eng::act::callWithNode(&destroyNode));
}

// The fade in takes half of the duration and the fade out that follows takes kFadeSeconds: a
// duration of 1 gives 0.5 s in and then the standard time out. With destroy set, the node is
// destroyed when the fade out ends.
void ZuVC::animateFadeInOut(eng::Node* node, float duration, float delay, bool destroy) {
    eng::Ref<eng::Action> then = eng::act::callWithNode([destroy](eng::Node* n) {
        fadeOut(n, destroy ? eng::act::callWithNode(&destroyNode) : nullptr);
    });
    fadeTree(node, 0, 1, duration * 0.5f, then, delay);
}

// ---- movement ----

void ZuVC::animateScale(eng::Node* node, eng::Vec2 from, eng::Vec2 to, float duration,
                        const eng::Ref<eng::Action>& callback, float delay, int easing) {
    if (!node) return;
    // The starting scale applies at once, before any delay. The chain carries no tag, so an
    // earlier scale action is not settled first as it is for positions.
    node->setScaleX(from.x);
    node->setScaleY(from.y);
    std::vector<eng::Ref<eng::Action>> parts;
    addDelay(parts, delay);
    parts.push_back(easeAction(eng::act::scaleTo(duration, to.x, to.y), easing));
    if (callback) parts.push_back(callback);
    node->runAction(eng::act::chain(std::move(parts)));
}

void ZuVC::animateScale(eng::Node* node, float from, float to, float duration,
                        const eng::Ref<eng::Action>& callback, float delay, int easing) {
    animateScale(node, {from, from}, {to, to}, duration, callback, delay, easing);
}

void ZuVC::animateRotation(eng::Node* node, float from, float to, float duration,
                           const eng::Ref<eng::Action>& callback, float delay, int easing) {
    if (!node) return;
    node->setRotation(from);
    std::vector<eng::Ref<eng::Action>> parts;
    addDelay(parts, delay);
    parts.push_back(easeAction(eng::act::rotateTo(duration, to), easing));
    if (callback) parts.push_back(callback);
    node->runAction(eng::act::chain(std::move(parts)));
}

void ZuVC::animatePosition(eng::Node* node, eng::Vec2 from, eng::Vec2 to, float duration,
                           const eng::Ref<eng::Action>& callback, float delay, int easing) {
    if (!node) return;
    // An earlier move may end in a callback that destroys the node. In that case nothing is
    // animated and the new callback does not run.
    if (releasedByCompleting(node, kZuNodeTagPosition)) return;
    // The start is written after the old move has been settled, which could otherwise put the node
    // somewhere else.
    node->setPosition(from);
    std::vector<eng::Ref<eng::Action>> parts;
    addDelay(parts, delay);
    parts.push_back(easeAction(eng::act::moveTo(duration, to), easing));
    if (callback) parts.push_back(callback);
    eng::Ref<eng::Chain> chain = eng::act::chain(std::move(parts));
    chain->setTag(kZuNodeTagPosition);
    node->runAction(chain);
}

// There is no starting point to pass: the curve begins wherever the node stands once an earlier
// move has been settled.
void ZuVC::animatePosition(eng::Node* node, const eng::Bezier& bezier, float duration,
                           const eng::Ref<eng::Action>& callback, float delay, int easing) {
    if (!node) return;
    if (releasedByCompleting(node, kZuNodeTagPosition)) return;
    std::vector<eng::Ref<eng::Action>> parts;
    addDelay(parts, delay);
    parts.push_back(easeAction(eng::act::curveTo(duration, bezier), easing));
    if (callback) parts.push_back(callback);
    eng::Ref<eng::Chain> chain = eng::act::chain(std::move(parts));
    chain->setTag(kZuNodeTagPosition);
    node->runAction(chain);
}

void ZuVC::animateZoomInOut(eng::Node* node, float duration, const eng::Ref<eng::Action>& callback,
                            float delay, bool flash) {
    if (!node) return;
    // The current scale is taken as the resting one, to be multiplied by 1.3 in the first half and
    // restored in the second.
    const float sx = node->scaleX(), sy = node->scaleY();
    const float half = duration * 0.5f;
    std::vector<eng::Ref<eng::Action>> parts;
    addDelay(parts, delay);
    parts.push_back(eng::act::eased(eng::act::scaleTo(half, sx * kZoomFactor, sy * kZoomFactor),
                                    eng::EaseKind::InOut, 1));
    parts.push_back(eng::act::eased(eng::act::scaleTo(half, sx, sy), eng::EaseKind::InOut, 1));
    if (callback) parts.push_back(callback);
    node->runAction(eng::act::chain(std::move(parts)));
    if (!flash || !ZuNodeButtonSprite(node)) return;
    // The flash is a second copy of the node's own picture, added as its child, so it follows the
    // zoom.
    eng::MenuItem* image = createImage(node, ZuNodeGetUserData(node).imageName);
    if (eng::Sprite* sprite = ZuNodeButtonSprite(image)) {
        sprite->setProgram(ZuGetShader(ZuShaderTypeColorInverted));
    }
    // Fading in takes half of the duration after the same delay, so the inverted picture is
    // strongest when the zoom peaks. It is destroyed after fading out.
    if (image) animateFadeInOut(image, duration, delay, true);
}

// ---- pop-ups and breathing ----

void ZuVC::animatePopup(eng::Node* node) {
    if (node) popup(node);
}

void ZuVC::animatePopupandBreathe(eng::Node* node) {
    if (node) popupAndBreathe(node, breatheAmplitude());
}

void ZuVC::animatePopupDelay(double x) {
    // Moves the recorded time of the last pop-up to x seconds from now, so the next staggered one
    // follows after that: x = 2 gives the next call a delay of 2.15 s.
    gLastPopupAnimation = ZuTimeGetSeconds() + x;
}

// Reserves the next start time and returns how long to wait for it. After a long pause the delay
// is 0.15; a second call at the same instant finds the last start 0.15 ahead and gets 0.30, a
// third 0.45. The extra x is stored as well, so later pop-ups shift with it.
double ZuVC::animatePopupIncrementDelay(double x) {
    const double now = ZuTimeGetSeconds();
    const double a = std::max(kPopupSpacing, kPopupSpacing - (now - gLastPopupAnimation));
    const double delay = x + a;
    gLastPopupAnimation = now + delay;
    return delay;
}

void ZuVC::animatePopupWithDelay(eng::Node* node, double extra) {
    if (!node) return;
    // Hidden while it waits; popup makes the node visible again when its turn comes.
    if (node->visible()) node->setVisible(false);
    const float delay = static_cast<float>(animatePopupIncrementDelay(extra));
    node->runAction(eng::act::chain({eng::act::wait(delay), eng::act::callWithNode(&popup)}));
}

void ZuVC::animatePopupandBreatheWithDelay(eng::Node* node, double extra) {
    if (!node) return;
    const float delay = static_cast<float>(animatePopupIncrementDelay(extra));
    // Read now and captured by value, because the controller may be gone when the wait ends.
    const float amplitude = breatheAmplitude();
    // A node that is already hidden is not popped up. It stays hidden and gets the breathing
    // alone.
    if (!node->visible()) {
        breathe(node, amplitude);
        return;
    }
    node->setVisible(false);
    node->runAction(eng::act::chain(
        {eng::act::wait(delay),
         eng::act::callWithNode([amplitude](eng::Node* n) { popupAndBreathe(n, amplitude); })}));
}

void ZuVC::animateBreathe(eng::Node* node) {
    if (node) breathe(node, breatheAmplitude());
}

void ZuVC::animateBreatheNow(eng::Node* node) {
    // Starts without waiting for the clock and swells around whatever base scale the node's data
    // holds, since nothing is recorded on this path.
    if (node) breatheNow(node, breatheAmplitude(), false);
}

void ZuVC::animateBreatheNowInverted(eng::Node* node) {
    if (node) breatheNow(node, breatheAmplitude(), true);
}

// ---- easings ----

eng::Ref<eng::TimedAction> ZuVC::easeAction(const eng::Ref<eng::TimedAction>& action, int easing) {
    using eng::EaseKind;
    struct Curve {
        EaseKind kind;
        float param;
    };
    // The easing number is an index into this table, so the order is part of the interface: 0 is
    // InBack, 14 is In with rate 3, and 19 is OutSine. Inserting a row in the middle would change
    // the curve for callers that pass later numbers.
    static const Curve kCurves[] = {
        {EaseKind::InBack, 0},       {EaseKind::InOutBack, 0},  {EaseKind::OutBack, 0},
        {EaseKind::Bounce, 0},       {EaseKind::InBounce, 0},   {EaseKind::InOutBounce, 0},
        {EaseKind::OutBounce, 0},    {EaseKind::Elastic, 0},    {EaseKind::InElastic, 0},
        {EaseKind::InOutElastic, 0}, {EaseKind::OutElastic, 0}, {EaseKind::InExpo, 0},
        {EaseKind::InOutExpo, 0},    {EaseKind::OutExpo, 0},    {EaseKind::In, 3},
        {EaseKind::InOut, 3},        {EaseKind::Out, 3},        {EaseKind::InSine, 0},
        {EaseKind::InOutSine, 0},    {EaseKind::OutSine, 0},
    };
    constexpr int kCount = static_cast<int>(sizeof(kCurves) / sizeof(kCurves[0]));
    // A number outside the table, such as -1, returns the action unchanged, which is how a caller
    // asks for no easing.
    if (!action || easing < 0 || easing >= kCount) return action;
    return eng::act::eased(action, kCurves[easing].kind, kCurves[easing].param);
}
