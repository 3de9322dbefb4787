/*
 * Bends linear progress with one small closed-form function per curve; ease() pins the ends, fills
 * in the default parameter and picks the function. An Eased action forwards start and stop to the
 * action it wraps and sends each update through ease(), so the inner action sees curved progress.
 * The curve functions rely on ease() for a t strictly between 0 and 1.
 */
#include "engine/Ease.h"

#include <cmath>

namespace eng {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kBackOvershoot = 1.70158f;
constexpr float kBackInOutFactor = 1.525f;
constexpr float kElasticPeriod = 0.3f;
constexpr float kPowerRate = 2.0f;

float paramOr(float param, float fallback) {
    // NaN fails this comparison as well and takes the fallback.
    return param > 0 ? param : fallback;
}

float powerIn(float t, float rate) {
    return std::pow(t, rate);
}
float powerOut(float t, float rate) {
    return std::pow(t, 1.0f / rate);
}
float powerInOut(float t, float rate) {
    // Doubling t splits the curve at the midpoint, and 2 - t mirrors the second half: at rate 2, t
    // = 0.25 gives 0.125 and t = 0.75 gives 0.875.
    t *= 2;
    if (t < 1) return 0.5f * std::pow(t, rate);
    return 1.0f - 0.5f * std::pow(2.0f - t, rate);
}

float sineIn(float t) {
    return 1.0f - std::cos(t * kPi * 0.5f);
}
float sineOut(float t) {
    return std::sin(t * kPi * 0.5f);
}
float sineInOut(float t) {
    return -0.5f * (std::cos(kPi * t) - 1.0f);
}

float expoIn(float t) {
    return std::pow(2.0f, 10.0f * (t - 1.0f));
}
float expoOut(float t) {
    return 1.0f - std::pow(2.0f, -10.0f * t);
}
float expoInOut(float t) {
    t *= 2;
    if (t < 1) return 0.5f * std::pow(2.0f, 10.0f * (t - 1.0f));
    return 0.5f * (2.0f - std::pow(2.0f, -10.0f * (t - 1.0f)));
}

float backIn(float t, float s) {
    // Negative while t is below s / (s + 1), about 0.63 for the default, which is the pull back
    // before the start.
    return t * t * ((s + 1) * t - s);
}
float backOut(float t, float s) {
    // Shifting t to -1..0 mirrors backIn around the end, so the curve passes 1 and returns: t =
    // 0.5 gives about 1.088 with the default.
    t -= 1;
    return t * t * ((s + 1) * t + s) + 1;
}
float backInOut(float t, float s) {
    s *= kBackInOutFactor;
    t *= 2;
    if (t < 1) return 0.5f * (t * t * ((s + 1) * t - s));
    t -= 2;
    return 0.5f * (t * t * ((s + 1) * t + s) + 2);
}

float bounceOut(float t) {
    // k is d squared, so the first parabola reaches 1 exactly at t = 1/d. Each later branch
    // centres a shallower arc between its limits and adds the height of its lowest point; at 2/d
    // the second arc gives 0.25 + 0.75 = 1, so the pieces join.
    constexpr float k = 7.5625f, d = 2.75f;
    if (t < 1 / d) return k * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return k * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return k * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return k * t * t + 0.984375f;
}
float bounceIn(float t) {
    // Reverses bounceOut in both time and value: t = 0.2 gives 1 - bounceOut(0.8).
    return 1.0f - bounceOut(1.0f - t);
}
float bounceInOut(float t) {
    if (t < 0.5f) return 0.5f * bounceIn(t * 2);
    return 0.5f * bounceOut(t * 2 - 1) + 0.5f;
}

float elasticIn(float t, float p) {
    // With t now running from -1 to 0, the power grows from 2^-10 to 1. The quarter-period shift
    // puts the sine at -1 when t reaches 0, so the negated product ends on 1.
    t -= 1;
    return -std::pow(2.0f, 10.0f * t) * std::sin((t - p / 4) * 2 * kPi / p);
}
float elasticOut(float t, float p) {
    // The same shift makes the sine -1 at t = 0, which cancels the added 1; the swing then decays
    // around 1.
    return std::pow(2.0f, -10.0f * t) * std::sin((t - p / 4) * 2 * kPi / p) + 1;
}
float elasticInOut(float t, float p) {
    // Maps progress to -1..1 so both halves share one wave. At the middle the wave is -1 and both
    // formulas give 0.5, so there is no jump.
    t = t * 2 - 1;
    const float wave = std::sin((t - p / 4) * 2 * kPi / p);
    if (t < 0) return -0.5f * std::pow(2.0f, 10.0f * t) * wave;
    return 0.5f * std::pow(2.0f, -10.0f * t) * wave + 1;
}

}  // namespace

float easeDefaultParam(EaseKind kind) {
    switch (kind) {
        case EaseKind::In:
        case EaseKind::Out:
        case EaseKind::InOut:
            return kPowerRate;
        case EaseKind::InBack:
        case EaseKind::OutBack:
        case EaseKind::InOutBack:
            return kBackOvershoot;
        case EaseKind::InElastic:
        case EaseKind::OutElastic:
        case EaseKind::InOutElastic:
            return kElasticPeriod;
        default:
            return 0;
    }
}

float ease(EaseKind kind, float t, float param) {
    // The ends are pinned: an eased action lands exactly on its end state, and the
    // closed forms (2^(10(t-1)), cos) are a hair off 0 and 1 there.
    if (!(t > 0)) return 0;
    if (t >= 1) return 1;
    // Resolved before the switch, so the curves that divide by their parameter get a value above
    // 0.
    const float p = paramOr(param, easeDefaultParam(kind));
    switch (kind) {
        case EaseKind::Linear:
        case EaseKind::Bounce:
        case EaseKind::Elastic:
            return t;
        case EaseKind::In:
            return powerIn(t, p);
        case EaseKind::Out:
            return powerOut(t, p);
        case EaseKind::InOut:
            return powerInOut(t, p);
        case EaseKind::InSine:
            return sineIn(t);
        case EaseKind::OutSine:
            return sineOut(t);
        case EaseKind::InOutSine:
            return sineInOut(t);
        case EaseKind::InExpo:
            return expoIn(t);
        case EaseKind::OutExpo:
            return expoOut(t);
        case EaseKind::InOutExpo:
            return expoInOut(t);
        case EaseKind::InBack:
            return backIn(t, p);
        case EaseKind::OutBack:
            return backOut(t, p);
        case EaseKind::InOutBack:
            return backInOut(t, p);
        case EaseKind::InBounce:
            return bounceIn(t);
        case EaseKind::OutBounce:
            return bounceOut(t);
        case EaseKind::InOutBounce:
            return bounceInOut(t);
        case EaseKind::InElastic:
            return elasticIn(t, p);
        case EaseKind::OutElastic:
            return elasticOut(t, p);
        case EaseKind::InOutElastic:
            return elasticInOut(t, p);
    }
    // Reached only by a value outside the enum, which leaves progress unchanged.
    return t;
}

const char* easeName(EaseKind kind) {
    // Indexed by the enum value, so the order must follow EaseKind; a new kind needs its name at
    // the same position.
    static const char* const kNames[kEaseKindCount] = {
        "linear",      "in",          "out",           "in-out",      "in-sine",       "out-sine",
        "in-out-sine", "in-expo",     "out-expo",      "in-out-expo", "in-back",       "out-back",
        "in-out-back", "bounce",      "in-bounce",     "out-bounce",  "in-out-bounce", "elastic",
        "in-elastic",  "out-elastic", "in-out-elastic"};
    const int i = static_cast<int>(kind);
    return i >= 0 && i < kEaseKindCount ? kNames[i] : "?";
}

// ---- Eased ----

Eased::Eased(Ref<TimedAction> action, EaseKind kind, float param)
    : TimedAction(action ? action->duration() : 0),
      mAction(std::move(action)),
      mKind(kind),
      mParam(param) {}

void Eased::start(Node* target) {
    TimedAction::start(target);
    if (mAction) mAction->start(target);
}

void Eased::stop() {
    // Stops in the reverse order of start(): the inner action first, then the wrapper.
    if (mAction) mAction->stop();
    TimedAction::stop();
}

void Eased::update(float t) {
    // An inner action that has no target is not updated.
    if (!mAction || !mAction->target()) return;
    mAction->update(ease(mKind, t, mParam));
}

namespace act {

Ref<Eased> eased(Ref<TimedAction> action, EaseKind kind, float param) {
    return make<Eased>(std::move(action), kind, param);
}

}  // namespace act

}  // namespace eng
