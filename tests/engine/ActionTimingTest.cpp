/*
 * Checks the values tweens give halfway and at the end, the exact moment actions end, and how time
 * passes from one part of a chain to the next. A table of cases is run through one test that sets
 * a start look, steps twice and compares every property a tween can change. Single tests then
 * cover rounding, clamping, restarts and instants by stepping a node directly. The last group runs
 * on a headless stage with a fixed frame interval, so results can be tied to frame numbers.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Actions.h"
#include "engine/Ease.h"
#include "engine/Node.h"
#include "engine/Stage.h"
#include "platform/headless/Headless.h"

namespace {

using eng::Color3;
using eng::Node;
using eng::Ref;
using eng::Vec2;
namespace act = eng::act;

// Everything a tween can change, compared at once so a tween that touches the wrong
// property is caught too.
struct Look {
    Vec2 position;
    float scaleX = 1, scaleY = 1, rotation = 0;
    // Wider than the uint8_t that setOpacity takes. The table stays within 0 to 255, so the cast
    // in apply() loses nothing.
    int opacity = 255;
    Color3 color;
};

Look lookOf(const Node& n) {
    return {n.position(), n.scaleX(), n.scaleY(), n.rotation(), n.opacity(), n.color()};
}

// Writes every field, so a case does not depend on the values a new node happens to hold.
void apply(Node& n, const Look& l) {
    n.setPosition(l.position);
    n.setScaleX(l.scaleX);
    n.setScaleY(l.scaleY);
    n.setRotation(l.rotation);
    n.setOpacity(static_cast<uint8_t>(l.opacity));
    n.setColor(l.color);
}

void expectLook(const Node& n, const Look& want, const std::string& what) {
    // Positions, scales and rotation get a small tolerance for float rounding, while opacity and
    // colour are whole numbers and must match exactly. The text names the case, since all of them
    // share these lines.
    const Look got = lookOf(n);
    EXPECT_NEAR(got.position.x, want.position.x, 1e-4f) << what;
    EXPECT_NEAR(got.position.y, want.position.y, 1e-4f) << what;
    EXPECT_NEAR(got.scaleX, want.scaleX, 1e-5f) << what;
    EXPECT_NEAR(got.scaleY, want.scaleY, 1e-5f) << what;
    EXPECT_NEAR(got.rotation, want.rotation, 1e-4f) << what;
    EXPECT_EQ(got.opacity, want.opacity) << what;
    EXPECT_EQ(got.color, want.color) << what;
}

// This and the next four helpers change one property and leave the rest at the defaults, so each
// expected look also states what the tween must not touch.
Look at(Vec2 p) {
    Look l;
    l.position = p;
    return l;
}
Look scaled(float sx, float sy) {
    Look l;
    l.scaleX = sx;
    l.scaleY = sy;
    return l;
}
Look turned(float r) {
    Look l;
    l.rotation = r;
    return l;
}
Look faded(int o) {
    Look l;
    l.opacity = o;
    return l;
}
Look tinted(Color3 c) {
    Look l;
    l.color = c;
    return l;
}

struct TweenCase {
    const char* name;
    // A factory rather than a finished action, so each case gets a fresh one after its node has
    // been set up.
    std::function<Ref<eng::TimedAction>()> make;
    // The looks before the action runs, after 1 s and after 2 s. Each action in the table must
    // therefore last 2 s.
    Look start, half, end;
};

// (1-t)^3 P0 + 3t(1-t)^2 P1 + 3t^2(1-t) P2 + t^3 P3 at t = 1/2.
Vec2 bezierHalf(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3) {
    // The weights at one half are 1/8, 3/8, 3/8 and 1/8. For the curveTo case, x is 1.25 + 0 + 15
    // + 5 = 21.25 and y is 1.25 + 15 + 15 + 0 = 31.25.
    return p0 * 0.125f + p1 * 0.375f + p2 * 0.375f + p3 * 0.125f;
}

// Two control points, then the end point. curveTo takes them as they are, while curveBy adds the
// start: from {10, 10}, the first becomes {10, 50}.
const eng::Bezier kCurve{{0, 40}, {40, 40}, {40, 0}};

std::vector<TweenCase> tweenCases() {
    // Some rows fix a choice. fadeIn is at 127.5 halfway and rounds up to 128. tintBy clamps the
    // result and not the target: red heads from 100 to 300, so it is 200 halfway and stops at 255.
    // rotateBy ends at 370 without wrapping round.
    return {
        {"moveTo",
         [] {
             return act::moveTo(2, {30, 40});
         },
         at({10, 0}), at({20, 20}), at({30, 40})},
        {"moveBy",
         [] {
             return act::moveBy(2, {20, 40});
         },
         at({10, 0}), at({20, 20}), at({30, 40})},
        {"scaleTo", [] { return act::scaleTo(2, 3); }, scaled(1, 1), scaled(2, 2), scaled(3, 3)},
        {"scaleTo per axis", [] { return act::scaleTo(2, 3, 0); }, scaled(1, 1), scaled(2, 0.5f),
         scaled(3, 0)},
        {"scaleBy", [] { return act::scaleBy(2, 2); }, scaled(2, 2), scaled(3, 3), scaled(4, 4)},
        {"scaleBy per axis", [] { return act::scaleBy(2, 0.5f, 3); }, scaled(2, 1), scaled(1.5f, 2),
         scaled(1, 3)},
        {"rotateTo swings back the plain way", [] { return act::rotateTo(2, 0); }, turned(105),
         turned(52.5f), turned(0)},
        {"rotateBy", [] { return act::rotateBy(2, 360); }, turned(10), turned(190), turned(370)},
        {"fadeTo", [] { return act::fadeTo(2, 55); }, faded(255), faded(155), faded(55)},
        {"fadeIn", [] { return act::fadeIn(2); }, faded(0), faded(128), faded(255)},
        {"fadeOut", [] { return act::fadeOut(2); }, faded(200), faded(100), faded(0)},
        {"tintTo",
         [] {
             return act::tintTo(2, {55, 155, 255});
         },
         tinted({255, 255, 255}), tinted({155, 205, 255}), tinted({55, 155, 255})},
        {"tintBy clamps", [] { return act::tintBy(2, 200, -50, 0); }, tinted({100, 100, 100}),
         tinted({200, 75, 100}), tinted({255, 50, 100})},
        {"curveTo", [] { return act::curveTo(2, kCurve); }, at({10, 10}),
         at(bezierHalf({10, 10}, {0, 40}, {40, 40}, {40, 0})), at({40, 0})},
        {"curveBy", [] { return act::curveBy(2, kCurve); }, at({10, 10}),
         at(bezierHalf({10, 10}, {10, 50}, {50, 50}, {50, 10})), at({50, 10})},
        {"wait", [] { return act::wait(2); }, at({5, 5}), at({5, 5}), at({5, 5})},
    };
}

TEST(Tween, ReachesHalfwayAndEndStatesAndTouchesNothingElse) {
    for (const auto& c : tweenCases()) {
        Ref<Node> node = Node::create();
        apply(*node, c.start);
        node->runAction(c.make());
        // Steps of 1.0 are exact in float, so this is progress of exactly one half.
        node->stepActions(1.0f);
        expectLook(*node, c.half, std::string(c.name) + " halfway");
        node->stepActions(1.0f);
        expectLook(*node, c.end, std::string(c.name) + " at the end");
        EXPECT_EQ(node->runningActionCount(), 0u) << c.name;
    }
}

TEST(Tween, ReadsItsStartStateWhenItStartsNotWhenItIsMade) {
    Ref<Node> node = Node::create();
    auto move = act::moveBy(1, {10, 0});
    // Moved after the action was made but before it runs. A start read too early would end at 10
    // instead of 110.
    node->setPosition(100, 0);
    node->runAction(move);
    node->stepActions(1);
    EXPECT_EQ(node->position(), Vec2(110, 0));
}

TEST(Tween, FollowHandsProgressToTheFunction) {
    Ref<Node> node = Node::create();
    std::vector<float> seen;
    node->runAction(act::follow(1, [&](Node& n, float t) {
        EXPECT_EQ(&n, node.get());
        seen.push_back(t);
    }));
    for (int i = 0; i < 4; ++i) node->stepActions(0.25f);
    // An assert, because the lines below index into the vector. Four entries also mean there is no
    // extra call with progress 0 at the start.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_FLOAT_EQ(seen[0], 0.25f);
    EXPECT_FLOAT_EQ(seen[1], 0.5f);
    EXPECT_FLOAT_EQ(seen[3], 1.0f);
}

TEST(TimedAction, AStepPastTheEndLandsExactlyOnTheEnd) {
    Ref<Node> node = Node::create();
    // These targets have no exact float value, so adding the full difference to the start could
    // miss them by a rounding error. The last check allows no tolerance.
    auto move = act::moveTo(1, {0.3f, 0.7f});
    node->setPosition(0.1f, 0.2f);
    node->runAction(move);
    node->stepActions(0.4f);
    EXPECT_FALSE(move->isDone());
    EXPECT_FLOAT_EQ(move->elapsed(), 0.4f);
    node->stepActions(5.0f);
    EXPECT_TRUE(move->isDone());
    EXPECT_EQ(move->elapsed(), 1.0f);  // clamped, never beyond
    EXPECT_EQ(node->position(), Vec2(0.3f, 0.7f));
}

TEST(TimedAction, ZeroOrNegativeDurationEndsOnTheFirstStep) {
    for (float d : {0.0f, -1.0f}) {
        Ref<Node> node = Node::create();
        auto move = act::moveTo(d, {10, 0});
        // A negative duration is raised to zero, so it cannot be taken for the negative mark of an
        // action that never ends.
        EXPECT_EQ(move->duration(), 0.0f);
        node->runAction(move);
        // A step of no length must still jump to the end state, with no progress worked out by
        // dividing by the duration.
        node->stepActions(0);
        EXPECT_TRUE(move->isDone()) << d;
        EXPECT_EQ(node->position(), Vec2(10, 0)) << d;
    }
}

TEST(TimedAction, SixtyFramesOfASixtiethEndAOneSecondAction) {
    // Frame times arrive in single precision; summing them must not leave the action
    // waiting for a 61st frame.
    Ref<Node> node = Node::create();
    auto fade = act::fadeOut(1.0f);
    node->runAction(fade);
    const float dt = static_cast<float>(1.0 / 60.0);
    // After 59 frames about 0.983 s have passed, so ending here would be a frame early.
    for (int i = 0; i < 59; ++i) node->stepActions(dt);
    EXPECT_FALSE(fade->isDone());
    node->stepActions(dt);
    EXPECT_TRUE(fade->isDone());
    EXPECT_EQ(node->opacity(), 0);
}

TEST(TimedAction, RestartingRunsFromTheNewStart) {
    Ref<Node> node = Node::create();
    auto move = act::moveBy(1, {10, 0});
    node->runAction(move);
    node->stepActions(1);
    // The second run reads its start again: it begins at 10 and is halfway after 0.5 s, which
    // gives 15.
    node->runAction(move);
    node->stepActions(0.5f);
    EXPECT_FLOAT_EQ(node->position().x, 15);
}

TEST(InstantAction, EachDoesItsWorkOnceOnItsFirstStep) {
    Ref<Node> parent = Node::create();
    Ref<Node> node = Node::create();
    parent->addChild(node);
    node->runAction(act::chain({act::hide(), act::setPosition({7, 8})}));
    node->stepActions(0);
    EXPECT_FALSE(node->visible());
    EXPECT_EQ(node->position(), Vec2(7, 8));

    Node* seen = nullptr;
    int calls = 0;
    node->runAction(act::chain({act::show(), act::callWithNode([&](Node* n) {
                                    seen = n;
                                    ++calls;
                                })}));
    node->stepActions(0);
    // The chain ended in the step before, so this one must not call the function again.
    node->stepActions(0);
    EXPECT_TRUE(node->visible());
    EXPECT_EQ(seen, node.get());
    EXPECT_EQ(calls, 1);

    node->runAction(act::detach(false));
    node->stepActions(0);
    EXPECT_EQ(node->parent(), nullptr);
    EXPECT_EQ(parent->childCount(), 0u);
}

TEST(InstantAction, DetachWithoutCleanupKeepsTheNodesOtherActions) {
    Ref<Node> parent = Node::create();
    Ref<Node> node = Node::create();
    parent->addChild(node);
    node->runAction(act::moveBy(1, {10, 0}));
    node->runAction(act::detach(false));
    // The node leaves its parent in this step, halfway through the move. One action is left
    // because the detach has ended and the move has not.
    node->stepActions(0.5f);
    EXPECT_EQ(node->parent(), nullptr);
    EXPECT_EQ(node->runningActionCount(), 1u);
    // The move needs no parent to go on and completes on the detached node.
    node->stepActions(0.5f);
    EXPECT_EQ(node->position(), Vec2(10, 0));
}

// ---- on the running stage ----

class ChainTiming : public ::testing::Test {
protected:
    void SetUp() override {
        scene = eng::Scene::create();
        headless.stage().runScene(scene);
        node = Node::create();
        scene->addChild(node);
    }

    // Declared first so that it is destroyed last: the references to the node and the scene are
    // released while the stage still exists.
    eng::headless::Headless headless;
    Ref<eng::Scene> scene;
    Ref<Node> node;
};

TEST_F(ChainTiming, MoveFadeCallEndsOnTheFrameTheDurationsAddUpTo) {
    std::vector<uint64_t> callFrames;
    node->runAction(act::chain({act::moveTo(0.5f, {50, 0}), act::fadeOut(0.25f), act::call([&] {
                                    callFrames.push_back(eng::Stage::get().frameCount());
                                })}));
    // The move takes 30 frames and the fade 15, so after 44 the node has arrived and the fade is
    // one frame short of its end.
    headless.frames(44);  // 0.75 s is 45 frames at 1/60 s
    EXPECT_TRUE(callFrames.empty());
    EXPECT_EQ(node->position(), Vec2(50, 0));
    EXPECT_GT(node->opacity(), 0);
    headless.frames(1);
    ASSERT_EQ(callFrames.size(), 1u);
    // The counter stood at zero when the test began, so its value is the number of frames run. The
    // call falls in the same frame that ends the fade.
    EXPECT_EQ(callFrames[0], 45u);
    EXPECT_EQ(node->opacity(), 0);
    EXPECT_EQ(node->runningActionCount(), 0u);
    // Another second of frames shows that the ended chain does not call again.
    headless.advance(1.0);
    EXPECT_EQ(callFrames.size(), 1u);
}

TEST_F(ChainTiming, TimeLeftOverByOnePartGoesToTheNext) {
    // 25 frames a second: each 0.1 s part ends 0.02 s into a frame. Carrying that on, two
    // parts end after 0.2 s (frame 5); restarting each part on a frame edge would take 6.
    headless.stage().setFrameInterval(0.04);
    int frameOfCall = 0;
    int frame = 0;
    node->runAction(act::chain({act::moveBy(0.1f, {1, 0}), act::moveBy(0.1f, {1, 0}),
                                act::call([&] { frameOfCall = frame; })}));
    // The callback reads the frame variable by reference, so it must hold the number of the frame
    // being run. The loop stops at the first hit and tries at most six frames.
    for (frame = 1; frame <= 6 && frameOfCall == 0; ++frame) headless.frame();
    EXPECT_EQ(frameOfCall, 5);
    EXPECT_EQ(node->position(), Vec2(2, 0));
}

TEST_F(ChainTiming, FrameAfterFrameTheSecondPartShowsTheCarriedTime) {
    headless.stage().setFrameInterval(0.04);
    node->runAction(act::chain({act::moveBy(0.1f, {10, 0}), act::moveBy(1.0f, {100, 0})}));
    headless.frames(3);  // 0.12 s: the second part has run 0.02 s
    // The first part gives 10 and 0.02 s of the second gives 2 of its 100. If the carried time
    // were lost, the node would still be at 10.
    EXPECT_NEAR(node->position().x, 12.0f, 1e-3f);
}

}  // namespace
