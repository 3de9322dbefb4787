/*
 * Runs actions whose callbacks stop the action, remove the node or drop the last reference to it
 * while the step is still on the call stack. Most tests step a node directly and look at flags set
 * by a destructor, at counters and at target(); the last two go through a headless stage, where
 * the ticker must let go of the nodes as well. The rule they share is that cleanup or a stop ends
 * the remaining parts, while merely losing a reference does not, and the node lives until the
 * running step or finish is over.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Actions.h"
#include "engine/Node.h"
#include "engine/Stage.h"
#include "engine/Ticker.h"
#include "platform/headless/Headless.h"

// Callbacks inside actions that tear down what is running them. The checks here are
// the visible outcome; the sanitizers check that nothing touched freed memory.

namespace {

using eng::Node;
using eng::Ref;
using eng::Vec2;
namespace act = eng::act;

// Reports its own destruction.
class Mortal : public Node {
public:
    // The flag belongs to the test and must outlive the node, since the destructor writes through
    // this pointer.
    explicit Mortal(bool* destroyed) : mDestroyed(destroyed) {}
    ~Mortal() override { *mDestroyed = true; }

private:
    bool* mDestroyed;
};

constexpr int kTag = 7;

TEST(ActionCallbackSafety, ACallbackStopsItsOwnChain) {
    Ref<Node> node = Node::create();
    int later = 0;
    auto chain = act::chain({act::call([&] { node->stopActionByTag(kTag); }),
                             act::moveBy(1, {10, 0}), act::call([&] { ++later; })});
    chain->setTag(kTag);
    node->runAction(chain);
    // Five seconds would be plenty for the move and the last call, so leftover time passed on
    // after the stop would be seen.
    node->stepActions(5);
    EXPECT_EQ(node->runningActionCount(), 0u);
    EXPECT_EQ(chain->target(), nullptr);
    EXPECT_EQ(node->position(), Vec2(0, 0));
    node->stepActions(5);
    EXPECT_EQ(later, 0);
}

TEST(ActionCallbackSafety, ACallbackDeepInsideStopsEveryActionOfTheNode) {
    Ref<Node> node = Node::create();
    int after = 0;
    // The stop comes from a callback inside a chain, inside a loop, inside a together, so each
    // level has to notice it on the way back up.
    auto inner = act::chain(
        {act::wait(0.1f), act::call([&] { node->stopAllActions(); }), act::call([&] { ++after; })});
    auto outer = act::together({act::loop(inner, 3), act::moveBy(1, {10, 0})});
    auto sibling = act::moveBy(1, {0, 10});
    node->runAction(outer);
    node->runAction(sibling);
    // Half a second has room for all three loop cycles of 0.1 s, so a loop that went on after the
    // stop would raise the counter.
    node->stepActions(0.5f);
    EXPECT_EQ(node->runningActionCount(), 0u);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(inner->target(), nullptr);
    EXPECT_EQ(sibling->target(), nullptr);
    // Stopped before its turn in this step, the sibling never moved.
    EXPECT_EQ(node->position().y, 0);
    node->stepActions(1);
    EXPECT_EQ(after, 0);
}

TEST(ActionCallbackSafety, ACallbackRemovesTheNodeFromItsParentWithCleanup) {
    bool destroyed = false;
    Ref<Node> parent = Node::create();
    Node* node = nullptr;
    {
        // The inner block drops this reference on leaving, so the parent becomes the sole owner
        // and the raw pointer is all the test keeps.
        Ref<Node> made(new Mortal(&destroyed));
        node = made.get();
        parent->addChild(made);
    }
    int after = 0;
    // Removal with cleanup stops the chain and gives up the last reference from inside the node's
    // own step. The pointer must not be used after that step.
    node->runAction(act::chain(
        {act::call([&] { node->removeFromParent(true); }), act::call([&] { ++after; })}));
    node->stepActions(0);  // the parent held the only reference
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(parent->childCount(), 0u);
}

TEST(ActionCallbackSafety, ADetachPartEndsItsChainWhenItCleansUp) {
    bool destroyed = false;
    Ref<Node> parent = Node::create();
    Node* node = new Mortal(&destroyed);
    parent->addChild(Ref<Node>(node));
    int after = 0;
    node->runAction(
        act::chain({act::fadeOut(0.1f), act::detach(true), act::call([&] { ++after; })}));
    // The step is far longer than the fade, so the detach and the time left after it fall into one
    // call.
    node->stepActions(1);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(after, 0);
}

TEST(ActionCallbackSafety, ADetachPartWithoutCleanupLetsTheChainGoOn) {
    Ref<Node> parent = Node::create();
    Ref<Node> node = Node::create();
    parent->addChild(node);
    int after = 0;
    // Without cleanup the actions stay on the node, and the local reference keeps it alive, so the
    // call after the detach still runs.
    node->runAction(act::chain({act::detach(false), act::call([&] { ++after; })}));
    node->stepActions(0);
    EXPECT_EQ(node->parent(), nullptr);
    EXPECT_EQ(after, 1);
}

TEST(ActionCallbackSafety, ACallbackReleasesTheLastReferenceToTheNode) {
    bool destroyed = false;
    Ref<Node> holder(new Mortal(&destroyed));
    Node* node = holder.get();
    std::string log;
    node->runAction(act::chain({act::call([&] {
                                    log += "a";
                                    // This drops the only outside reference. The step in progress
                                    // must hold one of its own, or the log would show "!".
                                    holder.reset();
                                    log += destroyed ? "!" : "b";
                                }),
                                act::moveBy(0.5f, {1, 0})}));
    // A second action makes the node go on through its list after the reference is gone.
    node->runAction(act::moveBy(1, {1, 0}));
    // The call goes through the raw pointer because the holder becomes empty halfway through it.
    node->stepActions(0.25f);
    EXPECT_EQ(log, "ab");  // alive until the step is over
    EXPECT_TRUE(destroyed);
}

TEST(ActionCallbackSafety, FinishingAtOnceSurvivesACallbackThatDropsTheNode) {
    bool destroyed = false;
    Ref<Node> holder(new Mortal(&destroyed));
    Node* node = holder.get();
    int after = 0;
    auto chain = act::chain({act::moveTo(1, {5, 0}), act::call([&] { holder.reset(); }),
                             act::fadeOut(1), act::call([&] { ++after; })});
    chain->setTag(10002);
    node->runAction(chain);
    node->stepActions(0.1f);
    EXPECT_TRUE(eng::finishChainByTag(node, 10002));
    // Dropping a reference is not a cleanup, so the chain still runs to its end. Only then is the
    // node destroyed.
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(destroyed);
}

TEST(ActionCallbackSafety, FinishingAtOnceFromACallbackThatRemovesTheNodeStopsThere) {
    bool destroyed = false;
    Ref<Node> parent = Node::create();
    Node* node = new Mortal(&destroyed);
    parent->addChild(Ref<Node>(node));
    int after = 0;
    auto chain = act::chain({act::moveTo(1, {5, 0}), act::call([&] { node->removeFromParent(); }),
                             act::call([&] { ++after; })});
    node->runAction(chain);
    // The local reference keeps the chain itself valid after the node is gone. False reports that
    // the end was not reached, and the last call is skipped.
    EXPECT_FALSE(eng::finishNow(node, chain.get()));  // cleaned up before its end
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(after, 0);
}

TEST(ActionCallbackSafety, ACallbackThatRunsItsOwnChainAgainRestartsIt) {
    Ref<Node> node = Node::create();
    int runs = 0;
    // Declared before it is built because the callback refers to it. Capturing it by reference
    // also keeps the chain from owning itself.
    Ref<eng::Chain> chain;
    chain = act::chain({act::moveBy(0.5f, {1, 0}), act::call([&] {
                            if (++runs < 3) {
                                // The chain is still running when its last callback is called, so
                                // it is stopped first and then started afresh.
                                node->stopAction(chain.get());
                                node->runAction(chain);
                            }
                        })});
    node->runAction(chain);
    // Three runs of 0.5 s take six of these steps. The two extra ones would show a fourth run.
    for (int i = 0; i < 8; ++i) node->stepActions(0.25f);
    EXPECT_EQ(runs, 3);
    EXPECT_NEAR(node->position().x, 3, 1e-4f);
    EXPECT_EQ(node->runningActionCount(), 0u);
}

// ---- on the running stage, through the ticker ----

TEST(ActionCallbackSafety, OnStageACallbackDestroysItsNodeAndAnotherOne) {
    eng::headless::Headless headless;
    auto scene = eng::Scene::create();
    headless.stage().runScene(scene);
    bool firstGone = false, secondGone = false;
    Node* first = new Mortal(&firstGone);
    Node* second = new Mortal(&secondGone);
    scene->addChild(Ref<Node>(first));
    scene->addChild(Ref<Node>(second));
    int secondMoves = 0;
    first->runAction(act::chain({act::wait(0.1f), act::call([&] {
                                     // The other node goes first and the callback's own node last,
                                     // both while the ticker is going through its nodes.
                                     scene->removeChild(second);
                                     scene->removeChild(first);
                                 })}));
    second->runAction(act::loopForever(act::follow(0.05f, [&](Node&, float) { ++secondMoves; })));
    headless.advance(0.5);
    EXPECT_TRUE(firstGone);
    EXPECT_TRUE(secondGone);
    EXPECT_EQ(scene->childCount(), 0u);
    // Neither destroyed node may stay registered, or the next frame would step freed memory.
    EXPECT_EQ(eng::ticker().nodeCount(), 0u);
    const int moves = secondMoves;
    // The loop had no end of its own, so a steady counter over ten more frames shows that removal
    // stopped it.
    headless.frames(10);
    EXPECT_EQ(secondMoves, moves);
}

TEST(ActionCallbackSafety, OnStageAFollowFunctionStopsItself) {
    eng::headless::Headless headless;
    auto scene = eng::Scene::create();
    headless.stage().runScene(scene);
    Ref<Node> node = Node::create();
    scene->addChild(node);
    int calls = 0;
    auto tween = act::follow(1, [&](Node& n, float) {
        // The third call stops the tween from inside its own function, long before the second is
        // over.
        if (++calls == 3) n.stopAllActions();
    });
    node->runAction(tween);
    headless.advance(1.0);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(node->runningActionCount(), 0u);
    // A node with no actions left also leaves the ticker, though it is still in the scene.
    EXPECT_FALSE(eng::ticker().contains(node.get()));
}

}  // namespace
