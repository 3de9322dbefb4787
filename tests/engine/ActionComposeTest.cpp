/*
 * Checks how composite actions (chain, together, loop and warp) share out step time among their
 * parts, and what completing one at once leaves behind. Each test builds a tree of parts, hands it
 * to a node with runAction and drives it by hand through stepActions, so the length of every step
 * is chosen and no stage is set up. Counters and logs filled by callbacks show which parts ran and
 * in what order, while position, scale and opacity show how far the tweens got. The node's running
 * action count then tells whether the composite was dropped once it ended.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Actions.h"
#include "engine/Ease.h"
#include "engine/Node.h"

namespace {

using eng::Node;
using eng::Ref;
using eng::Vec2;
namespace act = eng::act;

// A part written straight against the Action contract, as the frame animation is: it
// counts the time it was given and ends once that reaches its duration.
class Stopwatch : public eng::Action {
public:
    explicit Stopwatch(float seconds) : mSeconds(seconds) {}
    void start(Node* target) override {
        // The base call records the target and Action::stop() clears it again; later checks that
        // target() is null after a stop depend on both overrides calling the base.
        Action::start(target);
        // A loop starts the same object again for each cycle, so the time must begin at zero each
        // time. The two counters are not reset: they add up over all runs.
        given = 0;
        ++starts;
    }
    void step(float dt) override { given += dt; }
    // The steps are floats, so their sum can fall a hair short of the duration. The slack keeps
    // such a rounding error from asking for one more step.
    bool isDone() const override { return given >= mSeconds - 1e-6; }
    void stop() override {
        ++stops;
        Action::stop();
    }
    float duration() const override { return mSeconds; }

    double given = 0;
    int starts = 0, stops = 0;

private:
    float mSeconds;
};

TEST(ActionCompose, ChainDurationIsTheSumAndNeverEndingPartsMakeItNegative) {
    // The call in the middle has no length, so the sum is 0.5 + 0 + 0.25.
    EXPECT_FLOAT_EQ(act::chain({act::wait(0.5f), act::call([] {}), act::wait(0.25f)})->duration(),
                    0.75f);
    // A negative duration is the mark for "never ends". It must win over the 1 s of the first part
    // and not simply be added to it.
    EXPECT_LT(act::chain({act::wait(1), act::loopForever(act::wait(1))})->duration(), 0);
    EXPECT_FLOAT_EQ(act::together({act::wait(0.5f), act::wait(2)})->duration(), 2.0f);
    EXPECT_FLOAT_EQ(act::loop(act::wait(0.5f), 3)->duration(), 1.5f);
    EXPECT_LT(act::loopForever(act::wait(0.5f))->duration(), 0);
    // A rate of 4 plays 1 s of inner time in a quarter of a second.
    EXPECT_FLOAT_EQ(act::warp(act::wait(1), 4)->duration(), 0.25f);
    // A part's duration may change after the chain is built.
    auto warp = act::warp(act::wait(1), 1);
    // The chain shares this warp with the test, so the later setRate reaches it. The sum must be
    // worked out when asked for: 1 + 1/4 = 1.25, where a sum stored at building time would still
    // say 2.
    auto chain = act::chain({act::wait(1), warp});
    warp->setRate(4);
    EXPECT_FLOAT_EQ(chain->duration(), 1.25f);
}

TEST(ActionCompose, ChainGivesLeftOverTimeToPartsOfAnyKind) {
    Ref<Node> node = Node::create();
    auto watch = eng::make<Stopwatch>(0.3f);
    // The parts last 0.2 + 0.3 + 0.5 = 1 s, exactly the total of the three steps below, so any
    // time lost at a boundary would leave the chain unfinished.
    node->runAction(act::chain({act::moveBy(0.2f, {10, 0}), watch, act::moveBy(0.5f, {0, 10})}));
    node->stepActions(0.25f);  // the move ends 0.05 s into this step
    EXPECT_EQ(watch->starts, 1);
    EXPECT_NEAR(watch->given, 0.05, 1e-6);
    node->stepActions(0.5f);  // the watch needs 0.25 of it, the last move gets 0.25
    EXPECT_EQ(watch->stops, 1);
    // A quarter second is half of the last move, hence 5 of its 10 units.
    EXPECT_NEAR(node->position().y, 5.0f, 1e-4f);
    node->stepActions(0.25f);
    EXPECT_EQ(node->position(), Vec2(10, 10));
    EXPECT_EQ(node->runningActionCount(), 0u);
}

TEST(ActionCompose, EmptyChainAndTogetherEndOnTheFirstStep) {
    Ref<Node> node = Node::create();
    node->runAction(act::chain({}));
    // A null part is accepted and skipped, which leaves a together with nothing in it.
    node->runAction(act::together({nullptr}));
    // Even a step of no length must be enough, or an empty composite would stay on the node.
    node->stepActions(0);
    EXPECT_EQ(node->runningActionCount(), 0u);
}

TEST(ActionCompose, TogetherRunsPartsAtOnceAndEndsWithTheLongest) {
    Ref<Node> node = Node::create();
    int calls = 0;
    auto both = act::together({act::moveTo(1, {10, 0}), act::fadeOut(0.5f),
                               act::chain({act::wait(0.25f), act::call([&] { ++calls; })})});
    node->runAction(both);
    // This step ends the fade exactly, passes the call at 0.25 s and brings the move halfway, so
    // the composite has to go on for the move alone.
    node->stepActions(0.5f);
    EXPECT_EQ(node->opacity(), 0);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(both->isDone());
    node->stepActions(0.5f);
    EXPECT_TRUE(both->isDone());
    EXPECT_EQ(node->position(), Vec2(10, 0));
    // Parts that ended early are not run again while the longest one continues.
    EXPECT_EQ(calls, 1);
}

// One row gives the step length and count, then the cycles and position expected after them. For
// {0.25, 1, 2, 2.5}, one step of 0.25 s covers two cycles of 0.1 s and half of the third, so x is
// 2.5. In {5, 1, 3, 3} the time beyond the third cycle is dropped.
struct LoopCase {
    float dt;
    int steps;
    int cycles;
    float x;
};

TEST(ActionCompose, LoopCountsCyclesAndCarriesTimeAcrossThem) {
    // Three cycles of 0.1 s moving 1 each, stepped at different rates.
    const LoopCase cases[] = {
        {0.05f, 5, 2, 2.5f}, {0.05f, 6, 3, 3}, {0.25f, 1, 2, 2.5f}, {0.25f, 2, 3, 3}, {5, 1, 3, 3},
    };
    for (const auto& c : cases) {
        Ref<Node> node = Node::create();
        int calls = 0;
        auto loop =
            act::loop(act::chain({act::moveBy(0.1f, {1, 0}), act::call([&] { ++calls; })}), 3);
        node->runAction(loop);
        for (int i = 0; i < c.steps; ++i) node->stepActions(c.dt);
        EXPECT_EQ(calls, c.cycles) << c.dt << " x" << c.steps;
        EXPECT_EQ(loop->completedCycles(), c.cycles);
        EXPECT_NEAR(node->position().x, c.x, 1e-4f) << c.dt << " x" << c.steps;
        EXPECT_EQ(loop->isDone(), c.cycles == 3);
    }
}

TEST(ActionCompose, LoopOfZeroTimesEndsWithoutRunningItsAction) {
    Ref<Node> node = Node::create();
    int calls = 0;
    node->runAction(act::loop(act::call([&] { ++calls; }), 0));
    // A whole second is offered, so a loop that started its part before looking at the count would
    // show up as a call.
    node->stepActions(1);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(node->runningActionCount(), 0u);
}

TEST(ActionCompose, LoopOfInstantsRunsThemAllInOneStep) {
    Ref<Node> node = Node::create();
    int calls = 0;
    node->runAction(act::loop(act::call([&] { ++calls; }), 4));
    // No time passes, yet a finite loop must not wait for the next step between cycles whose part
    // takes none.
    node->stepActions(0);
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(node->runningActionCount(), 0u);
}

TEST(ActionCompose, ForeverLoopNeverEndsAndKeepsExactCycles) {
    Ref<Node> node = Node::create();
    int calls = 0;
    auto loop = act::loopForever(
        act::chain({act::scaleTo(0.5f, 2), act::scaleTo(0.5f, 1), act::call([&] { ++calls; })}));
    node->runAction(loop);
    // 1/60 has no exact float value. The 600 rounding errors must not add up so far that a cycle
    // of 60 frames ends one frame late, which would leave the count at 9.
    const float dt = static_cast<float>(1.0 / 60.0);
    for (int i = 0; i < 600; ++i) node->stepActions(dt);  // 10 s
    EXPECT_EQ(calls, 10);
    EXPECT_EQ(loop->completedCycles(), 10);
    EXPECT_FALSE(loop->isDone());
    EXPECT_EQ(node->runningActionCount(), 1u);
    // The tenth cycle has just brought the scale back to 1. The wider tolerance leaves room for a
    // sliver of the next cycle, begun with time carried over.
    EXPECT_NEAR(node->scale(), 1.0f, 1e-3f);
}

TEST(ActionCompose, ForeverLoopOfAnInstantTakesOneCyclePerStep) {
    Ref<Node> node = Node::create();
    int calls = 0;
    // An instant uses up no time, so a loop that ran on until the step was spent would never
    // return. One cycle per step is the rule that prevents this.
    node->runAction(act::loopForever(act::call([&] { ++calls; })));
    for (int i = 0; i < 5; ++i) node->stepActions(1);
    EXPECT_EQ(calls, 5);
}

TEST(ActionCompose, ForeverLoopSurvivesAHugeStep) {
    Ref<Node> node = Node::create();
    int calls = 0;
    node->runAction(act::loopForever(act::chain({act::wait(1e-4f), act::call([&] { ++calls; })})));
    // This step is worth 1e6 / 1e-4 = 1e10 cycles. The loop has to give up after a bounded number,
    // at most 1000 here, and still count as running.
    node->stepActions(1e6f);
    EXPECT_GT(calls, 0);
    EXPECT_LE(calls, 1000);
    EXPECT_EQ(node->runningActionCount(), 1u);
}

TEST(ActionCompose, WarpChangesTheSpeed) {
    Ref<Node> node = Node::create();
    auto fast = act::warp(act::moveTo(1, {10, 0}), 2);
    node->runAction(fast);
    // At rate 2 this is 0.5 s of the move, half the way to 10.
    node->stepActions(0.25f);
    EXPECT_NEAR(node->position().x, 5, 1e-4f);
    fast->setRate(0);
    // At rate 0 no inner time passes: the move is held where it is, not ended.
    node->stepActions(10);
    EXPECT_NEAR(node->position().x, 5, 1e-4f);
    fast->setRate(0.5f);
    // One second at rate 0.5 gives the move the 0.5 s it still needs.
    node->stepActions(1.0f);
    EXPECT_EQ(node->position(), Vec2(10, 0));
    EXPECT_EQ(node->runningActionCount(), 0u);
}

TEST(ActionCompose, StoppingACompositeStopsThePartThatRuns) {
    Ref<Node> node = Node::create();
    auto a = eng::make<Stopwatch>(1);
    auto b = eng::make<Stopwatch>(1);
    auto c = eng::make<Stopwatch>(1);
    auto all = act::together({act::chain({a, b}), act::loopForever(c)});
    node->runAction(all);
    // After 1.5 s the first part is over and the second is halfway, while the loop is halfway
    // through its second cycle.
    node->stepActions(1.5f);
    EXPECT_EQ(a->stops, 1);
    EXPECT_EQ(b->starts, 1);
    node->stopAction(all.get());
    EXPECT_EQ(b->stops, 1);
    // However many cycles the loop has begun, each start must be matched by one stop, including
    // the cycle that is cut off.
    EXPECT_EQ(c->stops, c->starts);
    EXPECT_EQ(b->target(), nullptr);
    EXPECT_EQ(c->target(), nullptr);
}

TEST(ActionCompose, ComposedActionsRunAgainFromTheStart) {
    Ref<Node> node = Node::create();
    int calls = 0;
    auto chain = act::chain({act::moveBy(0.5f, {1, 0}), act::call([&] { ++calls; })});
    for (int run = 0; run < 3; ++run) {
        node->runAction(chain);
        // Two steps of 0.3 s pass the 0.5 s move, so the chain has ended before it is run again.
        // Each run moves by 1 from where the last one left the node, which gives 3.
        node->stepActions(0.3f);
        node->stepActions(0.3f);
    }
    EXPECT_EQ(calls, 3);
    EXPECT_NEAR(node->position().x, 3, 1e-4f);
}

// ---- finishing at once ----

TEST(ActionFinish, FinishingAChainRunsItsCallbacksInOrderAndLeavesTheEndState) {
    Ref<Node> node = Node::create();
    std::string log;
    // The elastic ease overshoots on its way, so this also checks that finishing lands on the
    // plain end value of 2.
    auto chain = act::chain({act::moveTo(1, {100, 0}), act::call([&] { log += "a"; }),
                             act::fadeTo(0.5f, 0), act::call([&] { log += "b"; }),
                             act::eased(act::scaleTo(0.25f, 2), eng::EaseKind::OutElastic),
                             act::call([&] { log += "c"; })});
    chain->setTag(10001);
    node->runAction(chain);
    // The chain lasts 1.75 s, so 0.3 s leaves it inside its first move with all three callbacks
    // still to run.
    node->stepActions(0.3f);
    EXPECT_FALSE(chain->hasRunWholeDuration());
    EXPECT_TRUE(eng::finishNow(node.get(), chain.get()));
    EXPECT_EQ(log, "abc");
    EXPECT_EQ(node->position(), Vec2(100, 0));
    EXPECT_EQ(node->opacity(), 0);
    EXPECT_EQ(node->scale(), 2.0f);
    EXPECT_EQ(node->runningActionCount(), 0u);
    EXPECT_EQ(chain->target(), nullptr);
    // The finished chain must be gone from the node, or this step would run callbacks a second
    // time.
    node->stepActions(1);
    EXPECT_EQ(log, "abc");
}

TEST(ActionFinish, ByTagFinishesOnlyAChainThatStillHasTimeToRun) {
    Ref<Node> node = Node::create();
    int calls = 0;
    auto move = act::moveTo(1, {5, 0});
    move->setTag(1);
    node->runAction(move);
    // The outer action is a chain, but its endless part makes its duration negative. There is no
    // end state to jump to, so it must be refused and left running.
    auto forever = act::chain({act::loopForever(act::wait(1))});
    forever->setTag(2);
    node->runAction(forever);
    auto callsOnly = act::chain({act::call([&] { ++calls; })});
    callsOnly->setTag(3);
    node->runAction(callsOnly);

    EXPECT_FALSE(eng::finishChainByTag(node.get(), 1));  // not a chain
    EXPECT_FALSE(eng::finishChainByTag(node.get(), 2));  // never ends
    EXPECT_FALSE(eng::finishChainByTag(node.get(), 9));  // nothing with that tag
    EXPECT_EQ(node->runningActionCount(), 3u);
    // A chain of instants has not run yet, so it has not run its whole duration.
    EXPECT_TRUE(eng::finishChainByTag(node.get(), 3));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node->runningActionCount(), 2u);
    // The refused move was neither stepped nor finished, so the node is still at its origin.
    EXPECT_EQ(node->position(), Vec2(0, 0));
}

TEST(ActionFinish, RefusesActionsTheNodeDoesNotRun) {
    Ref<Node> node = Node::create();
    Ref<Node> other = Node::create();
    auto move = act::moveTo(1, {5, 0});
    other->runAction(move);
    // The action is running, but on another node. It must be refused without being changed, as the
    // position check below confirms.
    EXPECT_FALSE(eng::finishNow(node.get(), move.get()));
    EXPECT_FALSE(eng::finishNow(node.get(), nullptr));
    EXPECT_EQ(other->position(), Vec2(0, 0));
}

TEST(ActionFinish, AChainFinishedFromItsOwnCallbackCompletesRightAfterIt) {
    Ref<Node> node = Node::create();
    std::string log;
    auto chain = act::chain({act::call([&] {
                                 log += "a";
                                 // The chain is in the middle of this callback, so the request can
                                 // only be noted here and carried out once it returns. That is why
                                 // "b" is logged before "c", and why a 0.01 s step completes a 1 s
                                 // move.
                                 eng::finishChainByTag(node.get(), 10001);
                                 log += "b";
                             }),
                             act::moveTo(1, {10, 0}), act::call([&] { log += "c"; })});
    chain->setTag(10001);
    node->runAction(chain);
    node->stepActions(0.01f);
    EXPECT_EQ(log, "abc");
    EXPECT_EQ(node->position(), Vec2(10, 0));
    EXPECT_EQ(node->runningActionCount(), 0u);
}

TEST(ActionFinish, ACallbackAtTheEndMayStartTheNextAnimationUnderTheSameTag) {
    // The toolkit's move helper first completes whatever runs under its tag. Called from
    // the last callback of the previous move, that is the chain now ending: it has run
    // its whole duration, so it is left alone, and the new chain starts cleanly.
    Ref<Node> node = Node::create();
    int ends = 0;
    // A std::function captured by reference lets the helper call itself from a callback. It lives
    // until the test ends, so it is still there when the later moves finish.
    std::function<void(Vec2, int)> moveTo = [&](Vec2 p, int more) {
        eng::finishChainByTag(node.get(), 10001);
        // The target and the count are captured by value because the helper has returned long
        // before the callback runs.
        auto chain = act::chain({act::moveTo(0.5f, p), act::call([&, p, more] {
                                     ++ends;
                                     if (more > 0) moveTo(p + Vec2(10, 0), more - 1);
                                 })});
        chain->setTag(10001);
        node->runAction(chain);
    };
    // The count goes 2, 1, 0, so the targets are 10, 20 and 30 and three callbacks run. They take
    // 1.5 s, and the four steps leave one to spare.
    moveTo({10, 0}, 2);
    for (int i = 0; i < 4; ++i) node->stepActions(0.5f);
    EXPECT_EQ(ends, 3);
    EXPECT_EQ(node->position(), Vec2(30, 0));
    EXPECT_EQ(node->runningActionCount(), 0u);
}

}  // namespace
