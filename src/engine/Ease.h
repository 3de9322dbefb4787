#pragma once
// Easing curves: how a timed action's progress t (0..1) maps to the progress it shows.
// `ease` is a pure function; `Eased` wraps a timed action so that it runs along a curve.
// Every curve gives 0 at t = 0 and exactly 1 at t = 1, so an eased action still ends on
// its end state; back and elastic curves leave [0, 1] in between (the tween
// extrapolates, which is the overshoot).
#include <cstdint>

#include "engine/Actions.h"

namespace eng {

// `param` of `ease` per family; 0 (or anything not above 0) takes the default:
// - In, Out, InOut: the rate (default 2). In is t^rate, Out its inverse t^(1/rate),
//   InOut runs In over the first half and its mirror over the second; rate 1 is linear.
// - InBack, OutBack, InOutBack: the overshoot (default 1.70158; InOut uses it × 1.525).
// - InElastic, OutElastic, InOutElastic: the period (default 0.3).
// - Bounce and Elastic are the bare family shapes: they pass time through unchanged.
// The sine, exponential and bounce curves take no parameter.
enum class EaseKind : uint8_t {
    Linear,
    In,
    Out,
    InOut,
    InSine,
    OutSine,
    InOutSine,
    InExpo,
    OutExpo,
    InOutExpo,
    InBack,
    OutBack,
    InOutBack,
    Bounce,
    InBounce,
    OutBounce,
    InOutBounce,
    Elastic,
    InElastic,
    OutElastic,
    InOutElastic,
};
constexpr int kEaseKindCount = static_cast<int>(EaseKind::InOutElastic) + 1;

float ease(EaseKind kind, float t, float param = 0);
// The parameter `ease` uses when given 0 (0 for the families that take none).
float easeDefaultParam(EaseKind kind);
// A short lower-case name ("out-elastic") for logs and test output.
const char* easeName(EaseKind kind);

// Runs a timed action along a curve. The wrapped action is driven only through
// start, update and stop; it must not run on a node by itself at the same time.
class Eased : public TimedAction {
public:
    Eased(Ref<TimedAction> action, EaseKind kind, float param);

    void start(Node* target) override;
    void stop() override;
    void update(float t) override;

    EaseKind kind() const { return mKind; }
    TimedAction* inner() const { return mAction.get(); }

private:
    Ref<TimedAction> mAction;
    EaseKind mKind;
    float mParam;
};

namespace act {
Ref<Eased> eased(Ref<TimedAction> action, EaseKind kind, float param = 0);
}  // namespace act

}  // namespace eng
