/*
 * Checks the easing curves on their own and then as they drive actions on a node. A table of
 * points pins each listed curve's shape, and loops over all the kinds check the ends and which
 * curves leave the range 0 to 1. The action tests step a node by hand and compare its position or
 * rotation with the curve's value at that moment.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Actions.h"
#include "engine/Ease.h"
#include "engine/Node.h"

namespace {

using eng::EaseKind;
using eng::Ref;

// One sample of a curve. A `param` of 0 asks for the curve's default, as the InOut row with rate 2
// shows: (2 × 0.25)² / 2 = 0.125.
struct CurvePoint {
    EaseKind kind;
    float param;
    float t;
    double expected;  // from the textbook closed form, computed independently
};

// Values worked out from the published formulas (Penner's curves; back overshoot
// 1.70158 and ×1.525 for in-out; elastic period 0.3; bounce 7.5625 / 2.75).
const CurvePoint kPoints[] = {
    {EaseKind::In, 3, 0.25f, 0.015625},
    {EaseKind::In, 3, 0.9f, 0.729},
    {EaseKind::Out, 3, 0.25f, 0.629961},
    {EaseKind::Out, 3, 0.5f, 0.793701},
    {EaseKind::InOut, 3, 0.25f, 0.0625},
    {EaseKind::InOut, 3, 0.75f, 0.9375},
    {EaseKind::InOut, 1, 0.1f, 0.1},     // rate 1 moves at constant speed
    {EaseKind::InOut, 0, 0.25f, 0.125},  // default rate 2
    {EaseKind::InSine, 0, 0.25f, 0.076120},
    {EaseKind::OutSine, 0, 0.25f, 0.382683},
    {EaseKind::InOutSine, 0, 0.75f, 0.853553},
    {EaseKind::InExpo, 0, 0.5f, 0.03125},
    {EaseKind::InExpo, 0, 0.9f, 0.5},
    {EaseKind::OutExpo, 0, 0.1f, 0.5},
    {EaseKind::InOutExpo, 0, 0.25f, 0.015625},
    {EaseKind::InOutExpo, 0, 0.75f, 0.984375},
    {EaseKind::InBack, 0, 0.5f, -0.087698},
    {EaseKind::InBack, 0, 0.9f, 0.591172},
    {EaseKind::OutBack, 0, 0.5f, 1.087697},
    {EaseKind::InOutBack, 0, 0.25f, -0.099682},
    {EaseKind::InOutBack, 0, 0.75f, 1.099682},
    {EaseKind::OutBounce, 0, 0.1f, 0.075625},
    {EaseKind::OutBounce, 0, 0.5f, 0.765625},
    {EaseKind::OutBounce, 0, 0.75f, 0.972656},
    {EaseKind::OutBounce, 0, 0.9f, 0.988125},
    {EaseKind::InBounce, 0, 0.5f, 0.234375},
    {EaseKind::InOutBounce, 0, 0.25f, 0.117188},
    {EaseKind::InOutBounce, 0, 0.75f, 0.882812},
    {EaseKind::OutElastic, 0, 0.1f, 1.25},
    {EaseKind::OutElastic, 0, 0.25f, 0.911612},
    {EaseKind::OutElastic, 0, 0.5f, 1.015625},
    {EaseKind::OutElastic, 0.45f, 0.25f, 1.166116},
    {EaseKind::InElastic, 0, 0.75f, 0.088388},
    {EaseKind::InElastic, 0, 0.9f, -0.25},
    {EaseKind::InOutElastic, 0, 0.25f, -0.007813},
    {EaseKind::InOutElastic, 0, 0.9f, 1.000977},
    {EaseKind::Bounce, 0, 0.3f, 0.3},
    {EaseKind::Elastic, 0, 0.7f, 0.7},
    {EaseKind::Linear, 0, 0.42f, 0.42},
};

TEST(EaseCurve, MatchesTheTextbookCurves) {
    for (const auto& p : kPoints) {
        // The table's values are rounded to at most six decimals, so the match is within a small
        // tolerance. As an example, Out with rate 3 takes the cube root: 0.25 gives 0.629961.
        EXPECT_NEAR(eng::ease(p.kind, p.t, p.param), p.expected, 2e-5)
            << eng::easeName(p.kind) << " param " << p.param << " at t=" << p.t;
    }
}

TEST(EaseCurve, EveryCurveStartsAtZeroAndEndsExactlyAtOne) {
    for (int i = 0; i < eng::kEaseKindCount; ++i) {
        // The cast relies on the kinds being numbered from 0 up to the count without gaps.
        const auto kind = static_cast<EaseKind>(i);
        EXPECT_EQ(eng::ease(kind, 0.0f), 0.0f) << eng::easeName(kind);
        // The comparison is exact on purpose. A curve ending a hair off 1 would leave a tween
        // beside its target.
        EXPECT_EQ(eng::ease(kind, 1.0f), 1.0f) << eng::easeName(kind);
        // Progress past the ends (never produced by a timed action) stays pinned.
        EXPECT_EQ(eng::ease(kind, 1.5f), 1.0f) << eng::easeName(kind);
        EXPECT_EQ(eng::ease(kind, -0.5f), 0.0f) << eng::easeName(kind);
        // A kind whose name comes back as "?" fails here, which catches one added without a name.
        EXPECT_STRNE(eng::easeName(kind), "?");
    }
}

TEST(EaseCurve, BackAndElasticLeaveTheUnitRangeOthersDoNot) {
    for (int i = 0; i < eng::kEaseKindCount; ++i) {
        const auto kind = static_cast<EaseKind>(i);
        // These start at the curve's own end values, so only a sample outside 0 to 1 can push them
        // past.
        float lo = 0, hi = 1;
        // The samples run from 1/200 to 199/200. The ends are left out because they are pinned to
        // 0 and 1 anyway.
        for (int s = 1; s < 200; ++s) {
            const float v = eng::ease(kind, s / 200.0f);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        const bool overshoots = kind == EaseKind::InBack || kind == EaseKind::OutBack ||
                                kind == EaseKind::InOutBack || kind == EaseKind::InElastic ||
                                kind == EaseKind::OutElastic || kind == EaseKind::InOutElastic;
        // The check works both ways: a listed curve must overshoot and the others must not. A new
        // overshooting kind has to be added to the list above.
        EXPECT_EQ(lo < 0 || hi > 1, overshoots) << eng::easeName(kind);
    }
}

TEST(EasedAction, RunsTheWrappedTweenAlongTheCurveAndEndsOnItsEnd) {
    Ref<eng::Node> node = eng::Node::create();
    node->setPosition(0, 0);
    node->runAction(eng::act::eased(eng::act::moveTo(1.0f, {100, 0}), EaseKind::OutBack));
    // Halfway through, OutBack gives 1.087697, and 100 times that is 108.7697.
    node->stepActions(0.5f);
    EXPECT_NEAR(node->position().x, 108.7697f, 1e-3f);  // past the target, on its way back
    node->stepActions(0.5f);
    // Exact equality, because the curve ends at exactly 1 and the wrapped move must land on its
    // target.
    EXPECT_EQ(node->position(), eng::Vec2(100, 0));
    EXPECT_EQ(node->runningActionCount(), 0u);
}

TEST(EasedAction, KeepsTheDurationAndTheParameter) {
    auto eased = eng::act::eased(eng::act::rotateTo(0.8f, 90), EaseKind::In, 3);
    EXPECT_FLOAT_EQ(eased->duration(), 0.8f);
    Ref<eng::Node> node = eng::Node::create();
    node->runAction(eased);
    node->stepActions(0.4f);
    // Rate 3 at half of the 0.8 s gives 0.5³ = 0.125, so the node has turned 11.25 of 90 degrees.
    // Losing the parameter would give a different angle.
    EXPECT_NEAR(node->rotation(), 90 * 0.125f, 1e-4f);
}

TEST(EasedAction, StoppedMidwayLeavesTheNodeWhereItWas) {
    Ref<eng::Node> node = eng::Node::create();
    // Rate 1 makes the motion even, so 0.3 s of a 10-point move is 3 points. The returned pointer
    // serves as the handle for stopping the action.
    auto* a = node->runAction(eng::act::eased(eng::act::moveBy(1.0f, {10, 0}), EaseKind::InOut, 1));
    node->stepActions(0.3f);
    node->stopAction(a);
    // A whole second more would finish the move if the action were still running.
    node->stepActions(1.0f);
    EXPECT_NEAR(node->position().x, 3.0f, 1e-4f);
}

}  // namespace
