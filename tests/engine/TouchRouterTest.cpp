/*
 * Drives the touch router with scripted fingers on a headless stage and compares what the handlers
 * heard with an expected log. A touch begins by asking handlers in order whether they claim it;
 * the claimers then hear its moves and its end or cancellation. Tests disturb this by removing,
 * adding, hiding or destroying handlers in the middle of a touch. The router is global and works
 * with plain pointers to handlers, so handler lifetimes matter throughout. The back key has its
 * own handler list and is tested at the end.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Stage.h"
#include "engine/Touch.h"
#include "platform/headless/Headless.h"
#include "platform/headless/HeadlessInput.h"

namespace {

using eng::Node;
using eng::Ref;
using eng::Touch;
using eng::TouchHandler;
using eng::Vec2;
using Log = std::vector<std::string>;

// Writes every event it hears to a shared log as "name.event".
class Recorder : public TouchHandler {
public:
    // The log is borrowed and must outlive the recorder; claims is the answer touchBegan gives.
    Recorder(std::string name, Log* log, bool claims = true)
        : mName(std::move(name)), mLog(log), mClaims(claims) {}

    bool touchBegan(const Touch&) override {
        mLog->push_back(mName + ".began");
        // The hook runs after the entry is written, so the event is on record even if the hook
        // unregisters this handler. mClaims is read afterwards, so the hook must not destroy the
        // recorder.
        if (onBegan) onBegan();
        return mClaims;
    }
    void touchMoved(const Touch&) override {
        mLog->push_back(mName + ".moved");
        if (onMoved) onMoved();
    }
    void touchEnded(const Touch&) override { mLog->push_back(mName + ".ended"); }
    void touchCancelled(const Touch&) override { mLog->push_back(mName + ".cancelled"); }

    std::function<void()> onBegan, onMoved;

private:
    std::string mName;
    Log* mLog;
    bool mClaims;
};

// A handler that lives on a node, registered by hand like the level controller.
class NodeRecorder : public Node, public TouchHandler {
public:
    NodeRecorder(std::string name, Log* log) : mName(std::move(name)), mLog(log) {}
    bool touchBegan(const Touch&) override {
        mLog->push_back(mName + ".began");
        // Passing itself spares the hook from capturing a reference, which would keep the node
        // alive and defeat the lifetime test.
        if (onBegan) onBegan(this);
        return true;
    }
    void touchEnded(const Touch&) override { mLog->push_back(mName + ".ended"); }
    void touchCancelled(const Touch&) override { mLog->push_back(mName + ".cancelled"); }
    // Ties the handler to a node, which lets the router skip it while the node is hidden or off
    // the stage.
    Node* touchNode() override { return this; }

    std::function<void(NodeRecorder*)> onBegan;

private:
    std::string mName;
    Log* mLog;
};

class TouchRouterTest : public ::testing::Test {
protected:
    TouchRouterTest() : input(headless) {
        // Nodes count as on stage only below the running scene, so it has to be started before a
        // test adds any.
        scene = eng::Scene::create();
        headless.stage().runScene(scene);
    }
    eng::TouchRouter& router() { return eng::touchRouter(); }

    // Declaration order matters: input is constructed from headless, so headless must come first,
    // and it is destroyed after input.
    eng::headless::Headless headless;
    eng::headless::HeadlessInput input;
    Ref<eng::Scene> scene;
    Log log;
};

// A lower priority is asked earlier. A claim stops the asking only if the handler also swallows; a
// handler that declines passes the touch on even with swallows set.
struct HandlerSetup {
    std::string name;
    int priority;
    bool swallows;
    bool claims;
};

struct OrderCase {
    const char* title;
    std::vector<HandlerSetup> handlers;  // in registration order
    Log expected;                        // began, moved and ended of one touch
};

// googletest finds this by argument lookup and shows the title in failures instead of the raw
// bytes of the struct.
void PrintTo(const OrderCase& c, std::ostream* os) {
    *os << c.title;
}

class TouchOrder : public TouchRouterTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(TouchOrder, PriorityAndSwallowingDecideWhoHearsTheTouch) {
    std::vector<std::unique_ptr<Recorder>> handlers;
    for (const HandlerSetup& s : GetParam().handlers) {
        // The router keeps the plain pointer, so each recorder is allocated on its own; growing
        // the vector then moves the owners but not the recorders.
        handlers.push_back(std::make_unique<Recorder>(s.name, &log, s.claims));
        router().add(handlers.back().get(), s.priority, s.swallows);
    }
    input.touchDown({10, 10});
    input.touchMove({12, 10});
    input.touchUp({12, 10});
    EXPECT_EQ(log, GetParam().expected);
    EXPECT_FALSE(router().touchActive());
}

// In the watcher case, the watcher at -2 is asked first and claims without swallowing, so middle
// at 0 is asked too. Middle claims and swallows, so last at 1 is not asked, and moves and the end
// go to the two claimers in the same order.
INSTANTIATE_TEST_SUITE_P(
    Table, TouchOrder,
    ::testing::Values(
        OrderCase{"lower priority first",
                  {{"screen", 0, true, true}, {"dialog", -2, true, true}},
                  {"dialog.began", "dialog.moved", "dialog.ended"}},
        OrderCase{"equal priority: the later registration first",
                  {{"first", 0, true, true}, {"second", 0, true, true}},
                  {"second.began", "second.moved", "second.ended"}},
        OrderCase{"a handler that declines passes the touch on",
                  {{"claimer", 0, true, true}, {"decliner", -1, true, false}},
                  {"decliner.began", "claimer.began", "claimer.moved", "claimer.ended"}},
        OrderCase{
            "a claimer that does not swallow lets later handlers be asked",
            {{"last", 1, true, true}, {"middle", 0, true, true}, {"watcher", -2, false, true}},
            {"watcher.began", "middle.began", "watcher.moved", "middle.moved", "watcher.ended",
             "middle.ended"}},
        OrderCase{"a dialog's button comes before its shade and the level under them",
                  {{"level", 0, true, true}, {"shade", -2, true, true}, {"button", -2, true, true}},
                  {"button.began", "button.moved", "button.ended"}},
        OrderCase{"second dialog above the first",
                  {{"first", -2, true, true}, {"second", -3, true, true}},
                  {"second.began", "second.moved", "second.ended"}},
        OrderCase{"nobody claims: everyone is asked, nobody hears the rest",
                  {{"a", 0, true, false}, {"b", 1, true, false}},
                  {"a.began", "b.began"}}),
    [](const ::testing::TestParamInfo<OrderCase>& info) {
        // Test names may not contain spaces or punctuation, so "lower priority first" becomes
        // "lowerpriorityfirst". Titles must still differ after this, since googletest requires
        // unique names.
        std::string name;
        for (const char* c = info.param.title; *c; ++c) {
            if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
        }
        return name;
    });

TEST_F(TouchRouterTest, ChangingPriorityKeepsThePlaceAmongEquals) {
    Recorder a("a", &log, false), b("b", &log, false), c("c", &log, false);
    router().add(&a, 0, true);
    router().add(&b, 5, true);
    router().add(&c, 0, true);
    // At priority 0 all three are equals and the later registration goes first. b keeps its place
    // between a and c, giving c, b, a; being added anew would have put it ahead of c.
    router().setPriority(&b, 0);
    EXPECT_EQ(router().priorityOf(&b), 0);
    input.tap({1, 1});
    EXPECT_EQ(log, (Log{"c.began", "b.began", "a.began"}));
}

TEST_F(TouchRouterTest, HandlerRemovedDuringBeganIsNotAskedAndLosesItsClaim) {
    Recorder first("first", &log), second("second", &log), third("third", &log);
    router().add(&third, 2, true);
    router().add(&second, 1, true);
    router().add(&first, 0, true);
    // The first handler removes itself (its claim must not count) and the next one.
    first.onBegan = [&] {
        // Both are gone before began returns true. If that answer still counted, first would
        // swallow the touch and third would not be asked.
        router().remove(&first);
        router().remove(&second);
    };
    input.tap({1, 1});
    EXPECT_EQ(log, (Log{"first.began", "third.began", "third.ended"}));
    EXPECT_EQ(router().handlerCount(), 1u);
}

TEST_F(TouchRouterTest, HandlerAddedDuringATouchWaitsForTheNextOne) {
    Recorder host("host", &log, false);
    auto late = std::make_unique<Recorder>("late", &log, true);
    router().add(&host, 0, true);
    // At -10 the new handler sorts ahead of host, and host declines, so nothing but its late
    // arrival keeps it out of this touch. On the second tap it claims and swallows, and host is
    // not asked.
    host.onBegan = [&] { router().add(late.get(), -10, true); };
    input.tap({1, 1});
    EXPECT_EQ(log, (Log{"host.began"}));
    log.clear();
    // Without this the second tap would register the same handler again.
    host.onBegan = nullptr;
    input.tap({1, 1});
    EXPECT_EQ(log, (Log{"late.began", "late.ended"}));
}

TEST_F(TouchRouterTest, ClaimerRemovedDuringAMoveHearsNothingMore) {
    Recorder keeper("keeper", &log), leaver("leaver", &log);
    router().add(&keeper, 1, false);
    router().add(&leaver, 0, false);
    // Removal happens while the router is handing out the first move: keeper must still get that
    // move, and leaver must miss the second.
    leaver.onMoved = [&] { router().remove(&leaver); };
    input.touchDown({1, 1});
    input.touchMove({2, 2});
    input.touchMove({3, 3});
    input.touchUp();
    EXPECT_EQ(log, (Log{"leaver.began", "keeper.began", "leaver.moved", "keeper.moved",
                        "keeper.moved", "keeper.ended"}));
}

TEST_F(TouchRouterTest, ClaimerDestroyedDuringTheTouchIsForgotten) {
    auto doomed = std::make_unique<Recorder>("doomed", &log);
    Recorder killer("killer", &log);
    router().add(&killer, 1, true);
    router().add(doomed.get(), 0, false);
    // The destroyed handler comes earlier in the claimers' order and has already heard this move.
    // The router must drop its pointer before the next one.
    killer.onMoved = [&] { doomed.reset(); };
    input.touchDown({1, 1});
    input.touchMove({2, 2});
    input.touchMove({3, 3});
    input.touchUp();
    EXPECT_EQ(log, (Log{"doomed.began", "killer.began", "doomed.moved", "killer.moved",
                        "killer.moved", "killer.ended"}));
    // Destroying a handler also takes it out of the registration list, with no call to remove.
    EXPECT_EQ(router().handlerCount(), 1u);
}

TEST_F(TouchRouterTest, NodeDroppingItsLastReferenceInsideBeganIsKeptAliveUntilItReturns) {
    auto node = eng::make<NodeRecorder>("node", &log);
    scene->addChild(node);
    router().add(node.get(), 0, true);
    node->onBegan = [](NodeRecorder* self) {
        // Drops the scene's reference, the last one outside the router.
        self->removeFromParent();
        // Still usable here: the router holds it through the call.
        self->setTag(7);
    };
    // Valid only until the tap, which frees the node; nothing may follow this pointer afterwards.
    NodeRecorder* raw = node.get();
    node.reset();  // the scene held the only other reference
    EXPECT_EQ(raw->refCount(), 1);
    input.tap({1, 1});
    EXPECT_EQ(router().handlerCount(), 0u);  // freed, and forgotten by the router
    EXPECT_EQ(log, (Log{"node.began"}));
}

struct VisibilityCase {
    const char* title;
    std::function<void(Node* parent, Node* handler)> arrange;
};

void PrintTo(const VisibilityCase& c, std::ostream* os) {
    *os << c.title;
}

class NodeEligibility : public TouchRouterTest,
                        public ::testing::WithParamInterface<VisibilityCase> {};

TEST_P(NodeEligibility, HiddenOrOffStageNodesGetNothing) {
    auto parent = Node::create();
    auto node = eng::make<NodeRecorder>("node", &log);
    parent->addChild(node);
    scene->addChild(parent);
    // The node claims and swallows at a lower priority, so this recorder hears the touch only if
    // the node is skipped.
    Recorder below("below", &log);
    router().add(&below, 1, true);
    router().add(node.get(), 0, true);
    // Runs after registration, so what counts is the node's state when the touch arrives.
    GetParam().arrange(parent.get(), node.get());
    input.tap({1, 1});
    EXPECT_EQ(log, (Log{"below.began", "below.ended"}));
    router().remove(node.get());
}

// Three of the cases leave the node itself visible and change an ancestor, up to the scene reached
// through p->parent(), so the whole chain above the node matters.
INSTANTIATE_TEST_SUITE_P(
    Table, NodeEligibility,
    ::testing::Values(VisibilityCase{"hidden", [](Node*, Node* n) { n->setVisible(false); }},
                      VisibilityCase{"parent hidden", [](Node* p, Node*) { p->setVisible(false); }},
                      VisibilityCase{"detached", [](Node* p, Node*) { p->removeFromParent(); }},
                      VisibilityCase{"scene hidden",
                                     [](Node* p, Node*) { p->parent()->setVisible(false); }}),
    [](const ::testing::TestParamInfo<VisibilityCase>& info) {
        std::string name;
        for (const char* c = info.param.title; *c; ++c) {
            if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
        }
        return name;
    });

TEST_F(TouchRouterTest, ClaimerHiddenDuringTheTouchIsCancelledInsteadOfEnded) {
    auto node = eng::make<NodeRecorder>("node", &log);
    scene->addChild(node);
    router().add(node.get(), 0, true);
    input.touchDown({1, 1});
    node->setVisible(false);
    input.touchUp();
    EXPECT_EQ(log, (Log{"node.began", "node.cancelled"}));
    router().remove(node.get());
}

TEST_F(TouchRouterTest, OneFingerAtATime) {
    Recorder r("r", &log);
    router().add(&r, 0, true);
    input.touchDown({1, 1});
    input.fingerDown(1, {50, 50});
    input.fingerMove(1, {60, 60});
    input.fingerUp(1, {60, 60});
    EXPECT_TRUE(router().touchActive());
    // The second finger went to (50, 50) and (60, 60) without touching the position of the first.
    EXPECT_EQ(router().currentTouch().location, Vec2(1, 1));
    input.touchUp({3, 4});
    EXPECT_EQ(log, (Log{"r.began", "r.ended"}));
    // Once the first finger is up, another may start a touch.
    input.fingerDown(1, {50, 50});
    input.fingerUp(1, {50, 50});
    // Two entries from each finger's touch, began and ended.
    EXPECT_EQ(log.size(), 4u);
}

TEST_F(TouchRouterTest, TouchKnowsWhereItStartedAndWhereItWas) {
    struct Watcher : TouchHandler {
        Touch last;
        // The comma expression stores the touch and then returns true, which claims it.
        bool touchBegan(const Touch& t) override { return last = t, true; }
        void touchMoved(const Touch& t) override { last = t; }
    } watcher;
    router().add(&watcher, 0, true);
    input.touchDown({1, 2});
    input.touchMove({5, 6});
    input.touchMove({7, 9});
    // The path is (1, 2), (5, 6), (7, 9): start stays at the first point, while previous trails
    // location by one move.
    EXPECT_EQ(watcher.last.start, Vec2(1, 2));
    EXPECT_EQ(watcher.last.previous, Vec2(5, 6));
    EXPECT_EQ(watcher.last.location, Vec2(7, 9));
    input.touchUp();
}

TEST_F(TouchRouterTest, SystemCancelTellsClaimersOnly) {
    Recorder claimer("claimer", &log), other("other", &log, false);
    router().add(&claimer, 1, true);
    router().add(&other, 0, true);
    input.touchDown({1, 1});
    router().cancelTouch();
    input.touchUp({1, 1});  // the finger lifting afterwards belongs to no touch
    EXPECT_EQ(log, (Log{"other.began", "claimer.began", "claimer.cancelled"}));
}

TEST_F(TouchRouterTest, WindowPixelsMapToScenePoints) {
    headless.stage().setContentScale(2);  // 640 × 960 pixels show 320 × 480 points
    // Window y grows downwards from the top and scene y grows upwards from the bottom. Pixel (640,
    // 960) at scale 2 gives x = 640 / 2 = 320 and y = 480 - 960 / 2 = 0.
    const Vec2 topLeft = eng::TouchRouter::sceneFromWindow({0, 0});
    const Vec2 bottomRight = eng::TouchRouter::sceneFromWindow({640, 960});
    EXPECT_EQ(topLeft, Vec2(0, 480));
    EXPECT_EQ(bottomRight, Vec2(320, 0));
}

// ---- back key ----

class BackRecorder : public eng::BackKeyHandler {
public:
    // With the default null node the handler is not tied to the stage and counts as running.
    BackRecorder(std::string name, Log* log, Node* node = nullptr)
        : mName(std::move(name)), mLog(log), mNode(node) {}
    void keyBackClicked() override {
        mLog->push_back(mName);
        if (onKey) onKey();
    }
    Node* keyNode() override { return mNode; }
    std::function<void()> onKey;

private:
    std::string mName;
    Log* mLog;
    Node* mNode;
};

TEST_F(TouchRouterTest, BackKeyGoesToTheLastRegisteredRunningHandlerOnly) {
    auto offStage = Node::create();
    BackRecorder app("app", &log), dialog("dialog", &log), hidden("offstage", &log, offStage.get());
    router().addBackKeyHandler(&app);
    router().addBackKeyHandler(&dialog);
    // Registered last, so it would come first, but its node has no parent and it is passed over in
    // favour of dialog.
    router().addBackKeyHandler(&hidden);
    EXPECT_TRUE(input.pressBack());
    EXPECT_EQ(log, (Log{"dialog"}));
    // A handler that unregisters while handling the key hands it on next time.
    dialog.onKey = [&] { router().removeBackKeyHandler(&dialog); };
    // The first of these presses still reaches dialog, which then unregisters; the second falls to
    // app.
    input.pressBack();
    input.pressBack();
    EXPECT_EQ(log, (Log{"dialog", "dialog", "app"}));
    router().removeBackKeyHandler(&app);
    router().removeBackKeyHandler(&hidden);
    // The only handlers left were removed, and false reports that nobody took the key.
    EXPECT_FALSE(input.pressBack());
}

}  // namespace
