/*
 * Checks the node tree, the ticking of timers and actions, and the stage's scaling and life cycle.
 * Tree tests use loose nodes and need no stage; a probe node logs its name when drawn, which turns
 * drawing order into a list to compare. Ticking tests run a scene on a headless stage and step
 * frames by hand, so call counts are exact. Several of them drop their own references on purpose,
 * leaving the scene as sole owner, to show that callbacks may destroy nodes in the middle of a
 * frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Stage.h"
#include "engine/Ticker.h"
#include "platform/headless/Headless.h"

namespace {

using eng::Node;
using eng::Ref;

// Records the order nodes draw in.
class Probe : public Node {
public:
    // The probes of one test share the log through a plain pointer, so the vector must outlive
    // every visit.
    Probe(std::string name, std::vector<std::string>* log) : mName(std::move(name)), mLog(log) {}
    void draw(eng::RenderList&, const eng::Affine&, float) override { mLog->push_back(mName); }

private:
    std::string mName;
    std::vector<std::string>* mLog;
};

// Finishes after a set number of steps; may run a callback on its last step.
class CountdownAction : public eng::Action {
public:
    explicit CountdownAction(int steps, std::function<void(Node*)> onDone = nullptr)
        : mLeft(steps), mOnDone(std::move(onDone)) {}
    void step(float) override {
        // Testing for exactly zero makes the callback run once: a further step would take the
        // count to -1. With 2 steps it runs on the second. The callback may remove the target from
        // the tree, so nothing here touches the node afterwards.
        if (--mLeft == 0 && mOnDone) mOnDone(target());
    }
    bool isDone() const override { return mLeft <= 0; }
    void stop() override {
        // Counted before the base class does its own stopping, so tests can tell one stop from
        // two.
        ++stops;
        Action::stop();
    }
    int stops = 0;

private:
    int mLeft;
    std::function<void(Node*)> mOnDone;
};

// The tolerance absorbs float rounding, since the sine and cosine of 90 degrees do not come out
// exact.
void expectNear(eng::Vec2 a, eng::Vec2 b) {
    EXPECT_NEAR(a.x, b.x, 1e-3);
    EXPECT_NEAR(a.y, b.y, 1e-3);
}

TEST(Node, DrawsNegativeChildrenThenItselfThenOthersByZAndArrival) {
    std::vector<std::string> log;
    auto root = eng::make<Probe>("root", &log);
    root->addChild(eng::make<Probe>("b1", &log), 1);
    root->addChild(eng::make<Probe>("neg", &log), -1);
    root->addChild(eng::make<Probe>("a", &log), 0);
    root->addChild(eng::make<Probe>("b2", &log), 1);
    auto late = eng::make<Probe>("late", &log);
    root->addChild(late, 5);
    root->reorderChild(late.get(), 0);  // moves behind z 1, after "a" (arrived later)
    eng::RenderList list;
    root->visit(list, eng::Affine::identity(), 1);
    // "neg" has z -1 and precedes its parent. At z 0 "a" comes before "late", and at z 1 "b1"
    // before "b2", both by arrival.
    EXPECT_EQ(log, (std::vector<std::string>{"neg", "root", "a", "late", "b1", "b2"}));
}

TEST(Node, InvisibleSubtreeIsNotDrawn) {
    std::vector<std::string> log;
    auto root = eng::make<Probe>("root", &log);
    auto hidden = eng::make<Probe>("hidden", &log);
    hidden->addChild(eng::make<Probe>("child", &log));
    // Only the parent is hidden; the child's own flag stays on. It is skipped because the walk
    // never goes below a hidden node.
    hidden->setVisible(false);
    root->addChild(hidden);
    eng::RenderList list;
    root->visit(list, eng::Affine::identity(), 1);
    EXPECT_EQ(log, std::vector<std::string>{"root"});
}

TEST(Node, ParentHoldsTheOnlyLastingReference) {
    auto parent = Node::create();
    Node* raw = nullptr;
    {
        auto child = Node::create();
        raw = child.get();
        parent->addChild(child);
        // One reference is the local variable and one the parent's. Leaving the block drops the
        // first, and the raw pointer stays valid through the second.
        EXPECT_EQ(child->refCount(), 2);
    }
    EXPECT_EQ(raw->refCount(), 1);
    EXPECT_EQ(raw->parent(), parent.get());
    // Taken before the removal, which would otherwise drop the last reference and destroy the node
    // before it can be checked.
    Ref<Node> keep(raw);
    parent->removeChild(raw);
    EXPECT_EQ(keep->refCount(), 1);
    EXPECT_EQ(keep->parent(), nullptr);
    EXPECT_EQ(parent->childCount(), 0u);
}

TEST(Node, RejectsSecondParentAndSelf) {
    auto a = Node::create(), b = Node::create(), c = Node::create();
    a->addChild(c);
    b->addChild(c);
    // A node that held itself would never be freed, and visiting it would never end. The refused
    // calls change nothing: a still has just c.
    a->addChild(a);
    EXPECT_EQ(c->parent(), a.get());
    EXPECT_EQ(b->childCount(), 0u);
    EXPECT_EQ(a->childCount(), 1u);
}

TEST(Node, TransformsFollowAnchorScaleAndRotation) {
    auto parent = Node::create();
    parent->setPosition(100, 50);
    auto n = Node::create();
    n->setContentSize({40, 20});
    n->setAnchor({0.5f, 0.5f});
    n->setPosition(10, 10);
    n->setScale(2);
    parent->addChild(n);

    const eng::Rect box = n->boundingBox();
    // The box is in the parent's space, so the parent's (100, 50) is left out. Scaled by 2 the
    // node is 80 × 40 around (10, 10), giving a left edge of 10 - 40 = -30 and a bottom of 10 - 20
    // = -10.
    EXPECT_NEAR(box.minX(), -30, 1e-4);
    EXPECT_NEAR(box.minY(), -10, 1e-4);
    EXPECT_NEAR(box.size.width, 80, 1e-4);
    EXPECT_NEAR(box.size.height, 40, 1e-4);

    // The anchor point (centre) sits at the position, in world space offset by the parent.
    expectNear(n->convertToWorldSpace({20, 10}), {110, 60});
    expectNear(n->convertToNodeSpace({110, 60}), {20, 10});

    // 90 degrees clockwise: the node's +x axis points down on screen.
    n->setRotation(90);
    // The point is 10 right of the anchor, or 20 after scaling. Turned clockwise that points down,
    // so y goes from 60 to 40 and x stays at 110.
    expectNear(n->convertToWorldSpace({30, 10}), {110, 40});
    const eng::Vec2 p{7, 3};
    // Going out and back must return the same point, so the two conversions have to undo each
    // other under rotation, scale and offset together.
    expectNear(n->convertToNodeSpace(n->convertToWorldSpace(p)), p);
}

TEST(Node, DisplayedOpacityCascades) {
    auto a = Node::create();
    auto b = Node::create();
    a->addChild(b);
    a->setOpacity(128);
    b->setOpacity(128);
    // The node's own share is multiplied by its parent's: about 0.502 × 0.502 = 0.252.
    EXPECT_NEAR(b->displayedOpacity(), (128 / 255.0) * (128 / 255.0), 1e-6);
}

class TickingTest : public ::testing::Test {
protected:
    eng::headless::Headless headless;
    // Declared after the headless platform, so that the platform exists before the scene is
    // created.
    Ref<eng::Scene> scene = eng::Scene::create();
    void SetUp() override { eng::Stage::get().runScene(scene); }
};

TEST_F(TickingTest, OnlyNodesOnStageTick) {
    auto n = Node::create();
    int calls = 0;
    // An interval of 0 fires on each frame, so calls equal the frames spent on stage. Scheduling
    // off stage is allowed and simply waits.
    n->schedule("k", 0, [&](float) { ++calls; });
    headless.frames(3);
    EXPECT_EQ(calls, 0);
    scene->addChild(n);
    headless.frames(3);
    EXPECT_EQ(calls, 3);
    n->removeFromParent(false);
    headless.frames(3);
    EXPECT_EQ(calls, 3);
    scene->addChild(n);  // kept its schedule: no clean-up
    headless.frames(1);
    EXPECT_EQ(calls, 4);
    // Passing true wipes the schedule, so adding the node again brings no more calls. Passing
    // false, as above, only suspends it.
    n->removeFromParent(true);
    scene->addChild(n);
    headless.frames(2);
    EXPECT_EQ(calls, 4);
}

TEST_F(TickingTest, TimersFireByIntervalAndOnce) {
    auto n = Node::create();
    scene->addChild(n);
    int every = 0, once = 0;
    n->schedule("every", 0.5f, [&](float) { ++every; });
    n->scheduleOnce("once", 0.25f, [&](float) { ++once; });
    // Two seconds hold four intervals of 0.5. The one-off timer fires at 0.25 and then removes
    // itself, so it no longer counts as scheduled.
    headless.advance(2.0);
    EXPECT_EQ(every, 4);
    EXPECT_EQ(once, 1);
    EXPECT_FALSE(n->isScheduled("once"));
    n->unschedule("every");
    headless.advance(1.0);
    EXPECT_EQ(every, 4);
}

TEST_F(TickingTest, TickerRegistrationDoesNotChangeReferenceCounts) {
    auto n = Node::create();
    scene->addChild(n);
    const int before = n->refCount();
    n->runAction(eng::make<CountdownAction>(100));
    n->scheduleUpdate();
    EXPECT_TRUE(eng::ticker().contains(n.get()));
    // Neither the action nor the update registration adds a reference, so ticking does not keep a
    // node alive; only its owners do.
    EXPECT_EQ(n->refCount(), before);
}

TEST_F(TickingTest, ActionCallbackMayDestroyItsOwnNode) {
    Node* raw = nullptr;
    Ref<CountdownAction> action;
    {
        auto n = Node::create();
        raw = n.get();
        scene->addChild(n);
        // The node goes away during the second step, while its own action is running. The action
        // is also held outside the block, so its counters can be read after the node is gone.
        action = eng::make<CountdownAction>(2, [](Node* t) { t->removeFromParent(); });
        n->runAction(action);
    }
    EXPECT_EQ(raw->refCount(), 1);
    headless.frames(3);
    EXPECT_EQ(scene->childCount(), 0u);
    EXPECT_EQ(action->stops, 1);  // clean-up and completion stop it once, not twice
    EXPECT_EQ(action->target(), nullptr);
}

TEST_F(TickingTest, CallbackMayRemoveAnotherTickingNode) {
    auto a = Node::create();
    auto b = Node::create();
    scene->addChild(a);
    scene->addChild(b);
    int bCalls = 0;
    Node* bRaw = b.get();
    // Nodes tick in the order they started ticking: a runs first and removes b.
    a->schedule("a", 0, [bRaw, a = a.get()](float) {
        bRaw->removeFromParent();
        // Needed because the second frame would otherwise use bRaw after b has been destroyed.
        a->unschedule("a");
    });
    b->schedule("b", 0, [&](float) { ++bCalls; });
    b.reset();  // only the scene keeps b
    headless.frames(2);
    EXPECT_EQ(scene->childCount(), 1u);
    // Both timers were due in the first frame, so removal must take effect within the frame, not
    // just from the next one.
    EXPECT_EQ(bCalls, 0);
}

TEST_F(TickingTest, PausedNodeKeepsButDoesNotAdvanceActions) {
    auto n = Node::create();
    scene->addChild(n);
    auto action = eng::make<CountdownAction>(3);
    n->runAction(action);
    n->setPaused(true);
    // Five frames would have finished a three-step action. After resuming it needs all three
    // steps, so none was used up while paused.
    headless.frames(5);
    EXPECT_EQ(n->runningActionCount(), 1u);
    n->setPaused(false);
    headless.frames(3);
    EXPECT_EQ(n->runningActionCount(), 0u);
    EXPECT_EQ(action->stops, 1);
}

TEST_F(TickingTest, ActionsFoundAndStoppedByTag) {
    auto n = Node::create();
    scene->addChild(n);
    auto a = eng::make<CountdownAction>(100);
    a->setTag(10001);
    auto b = eng::make<CountdownAction>(100);
    b->setTag(10002);
    n->runAction(a);
    n->runAction(b);
    EXPECT_EQ(n->getActionByTag(10002), b.get());
    n->stopActionByTag(10002);
    EXPECT_EQ(n->getActionByTag(10002), nullptr);
    EXPECT_EQ(b->stops, 1);
    EXPECT_EQ(n->runningActionCount(), 1u);
}

struct FitCase {
    eng::Fit fit;
    eng::Size frame, design;
    float sx, sy;
    eng::Size visible;
};

std::string fitName(const ::testing::TestParamInfo<FitCase>& info) {
    static const char* const kNames[] = {"Exact", "ShowAll", "NoBorder", "Resize"};
    // Indexed by the enum's value, so the names must keep the order of the enum, and a new fit
    // needs a new name here.
    return kNames[static_cast<int>(info.param.fit)];
}

class StageFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(StageFit, ScalesAndVisibleSize) {
    // The platform must exist before the stage is used, and a new one for each case keeps settings
    // from carrying over.
    eng::headless::Headless headless;
    const FitCase& c = GetParam();
    auto& stage = eng::Stage::get();
    stage.setFrameSize(c.frame);
    stage.setDesignSize(c.design, c.fit);
    EXPECT_FLOAT_EQ(stage.scaleX(), c.sx);
    EXPECT_FLOAT_EQ(stage.scaleY(), c.sy);
    EXPECT_FLOAT_EQ(stage.visibleSize().width, c.visible.width);
    EXPECT_FLOAT_EQ(stage.visibleSize().height, c.visible.height);
}

// The ratios are 960 / 480 = 2 and 1600 / 640 = 2.5. Exact uses both, ShowAll takes the smaller
// and NoBorder the larger, which leaves 960 / 2.5 = 384 of the width visible. Resize ignores the 1
// × 1 design size and works in frame units.
INSTANTIATE_TEST_SUITE_P(
    Fits, StageFit,
    ::testing::Values(FitCase{eng::Fit::Exact, {960, 1600}, {480, 640}, 2, 2.5f, {480, 640}},
                      FitCase{eng::Fit::ShowAll, {960, 1600}, {480, 640}, 2, 2, {480, 640}},
                      FitCase{eng::Fit::NoBorder, {960, 1600}, {480, 640}, 2.5f, 2.5f, {384, 640}},
                      FitCase{eng::Fit::Resize, {960, 1600}, {1, 1}, 1, 1, {960, 1600}}),
    fitName);

TEST(StageTest, ResizeKeepsSceneSizedToTheVisibleArea) {
    eng::headless::Headless headless({640, 960});
    auto scene = eng::Scene::create();
    eng::Stage::get().runScene(scene);
    EXPECT_EQ(scene->contentSize(), (eng::Size{640, 960}));
    int resizes = 0;
    // Set after the scene is running, so only the later resize is counted, not the initial sizing.
    eng::Stage::get().setResizeListener([&] { ++resizes; });
    headless.resize({960, 640});
    EXPECT_EQ(scene->contentSize(), (eng::Size{960, 640}));
    EXPECT_EQ(resizes, 1);
}

TEST(StageTest, BackgroundStopsDrawingButNotTime) {
    struct Hooks : eng::AppHooks {
        bool didFinishLaunching() override { return true; }
        void didEnterBackground() override { ++bg; }
        void willEnterForeground() override { ++fg; }
        int bg = 0, fg = 0;
    } hooks;
    // Declared after the hooks, so it is destroyed first and the hooks outlive it.
    eng::headless::Headless headless;
    // Stops the test on failure, as the later counts mean nothing without a launched application.
    ASSERT_TRUE(headless.launch(hooks));
    headless.background();
    headless.background();  // repeated reports count once
    headless.frames(10);
    headless.foreground();
    EXPECT_EQ(hooks.bg, 1);
    EXPECT_EQ(hooks.fg, 1);
    // All ten frames ran in the background, so the frame count keeps rising there.
    EXPECT_EQ(eng::Stage::get().frameCount(), 10u);
}

}  // namespace
