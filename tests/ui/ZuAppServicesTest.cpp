// The queue without the network: ordering, duplicates, the started prefix, the lock and
// delays. Web kinds against a real server are in ZuAppWebTest.cpp.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/ZuAppTestSupport.h"
#include "utils/ZuTime.h"

namespace {

using apptest::AppTest;
using apptest::names;
using apptest::ProbeApp;

// Each test mounts a ProbeApp on the headless stage, queues services, steps frames and compares
// what ran with what should have run. started() reads the starts from the trace history, while the
// app's customRuns records custom runs. getServiceList() returns running entries followed by
// waiting ones, and getServicesInProgress() tells how long the running part is. A custom service
// completes at once unless its id is in hold or the test sets onCustom, whose handler must then
// call finish itself. Queueing starts nothing by itself; a frame does.
class Queue : public AppTest {
protected:
    Queue() { app = mount(eng::make<ProbeApp>()); }
    std::vector<std::string> started() const { return apptest::startedFromTrace(); }
    ProbeApp* app = nullptr;
};

TEST_F(Queue, PriorityOrderDuplicatesAndArrival) {
    struct Case {
        const char* name;
        std::vector<ZuService> queued;
        std::vector<std::string> runs;
    };
    // A custom service's priority is its id and a built-in one's is 1000 plus its kind number,
    // lower first. ServiceLoadLanguage is kind 4, so it ties with custom 1004 and the two cases
    // swap their arrival to show that the earlier one wins. Custom 3 still passes both.
    const Case cases[] = {
        {"7-2-7", {{ServiceCustom, 7}, {ServiceCustom, 2}, {ServiceCustom, 7}}, {"C2", "C7"}},
        {"custom before built-in",
         {{ServiceInitAndShowViews},
          {ServiceLoadLanguage},
          {ServiceCustom, 11},
          {ServiceNone},
          {ServiceCustom, 0}},
         {"C0", "C11", "ServiceLoadLanguage", "ServiceInitAndShowViews", "ServiceNone"}},
        {"equal priority keeps arrival",
         {{ServiceLoadLanguage}, {ServiceCustom, 1004}, {ServiceCustom, 3}},
         {"C3", "ServiceLoadLanguage", "C1004"}},
        {"equal priority keeps arrival, other way",
         {{ServiceCustom, 1004}, {ServiceLoadLanguage}},
         {"C1004", "ServiceLoadLanguage"}},
        {"negative ids first", {{ServiceCustom, 5}, {ServiceCustom, -1}}, {"C-1", "C5"}},
        {"built-in duplicate",
         {{ServiceNone}, {ServiceLoadLanguage}, {ServiceNone}},
         {"ServiceLoadLanguage", "ServiceNone"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one app and started() reads the whole trace history, so without this
        // reset the starts of the previous case would count for this one.
        ZuUtilsTraceReset();
        for (const auto& s : c.queued) app->queueService(s);
        headless.frame();
        EXPECT_EQ(started(), c.runs);
        EXPECT_TRUE(app->getServiceList().empty());
        EXPECT_EQ(app->getServicesInProgress(), 0);
    }
}

TEST_F(Queue, ARunningServiceMayBeQueuedAgainButWaitsOnlyOnce) {
    // ProbeApp records a run before it looks at hold, so service 5 appears in customRuns although
    // it stays in progress.
    app->hold = {5};
    app->queueCustomService(5);
    headless.frame();
    ASSERT_EQ(app->getServicesInProgress(), 1);
    app->queueCustomService(5);
    // This call is dropped because a 5 is already waiting. The call before it was accepted because
    // the only other 5 was running, so the list holds one running and one waiting C5.
    app->queueCustomService(5);
    EXPECT_EQ(names(app->getServiceList()), (std::vector<std::string>{"C5", "C5"}));
    headless.frame();
    EXPECT_EQ(app->customRuns.size(), 1u);  // the second waits for the first
    app->finishCustom(5);
    headless.frame();
    EXPECT_EQ(app->customRuns.size(), 2u);
    // Id 5 is still in hold, so the second run stays in progress just as the first did.
    EXPECT_EQ(app->getServicesInProgress(), 1);
}

TEST_F(Queue, AChainOfCustomServicesRunsWithinOneFrame) {
    // Setting onCustom replaces both hold and the automatic completion. Service 1 queues 2 and
    // finishes, 2 queues 3, and so on to 5, where nothing more is queued and the chain ends inside
    // the single frame.
    app->onCustom = [](ProbeApp& a, const ZuService& s) {
        if (s.customId < 5) a.queueCustomService(s.customId + 1);
        a.finish(s);
    };
    app->queueCustomService(1);
    headless.frame();
    EXPECT_EQ(app->customRuns, (std::vector<int32_t>{1, 2, 3, 4, 5}));
}

TEST_F(Queue, AServiceThatRequeuesItselfForEverCannotFreezeTheFrame) {
    app->onCustom = [](ProbeApp& a, const ZuService& s) {
        // The service is still running here, so the copy isn't taken for a duplicate and the queue
        // is never empty when the run finishes.
        a.queueService(s);
        a.finish(s);
    };
    app->queueCustomService(1);
    headless.frame();
    // The frame gives up after 1000 starts and logs it. The entry left waiting isn't lost: the
    // next frame starts counting afresh and adds another 1000.
    EXPECT_EQ(app->customRuns.size(), 1000u);
    EXPECT_TRUE(log.contains("starts in one frame"));
    headless.frame();
    EXPECT_EQ(app->customRuns.size(), 2000u);
}

TEST_F(Queue, TheLockStopsStartsButNotQueueing) {
    app->incServiceLock();
    // The lock is a count, so two takes need two releases before anything starts.
    app->incServiceLock();
    app->queueCustomService(3);
    app->queueService(ServiceLoadLanguage);
    headless.frames(10);
    EXPECT_TRUE(app->customRuns.empty());
    EXPECT_EQ(names(app->getServiceList()),
              (std::vector<std::string>{"C3", "ServiceLoadLanguage"}));
    app->decServiceLock();
    headless.frames(3);
    EXPECT_TRUE(app->customRuns.empty());  // still held once
    app->decServiceLock();
    headless.frame();
    EXPECT_EQ(started(), (std::vector<std::string>{"C3", "ServiceLoadLanguage"}));
    // An unmatched release is refused, so the next take still stops the queue.
    app->decServiceLock();
    EXPECT_TRUE(log.contains("decServiceLock without incServiceLock"));
    app->incServiceLock();
    app->queueCustomService(4);
    headless.frame();
    // The one run is C3, as customRuns doesn't record the language service. Had the extra release
    // taken the count to -1, the next take would have brought it to 0 and C4 would have run too.
    EXPECT_EQ(app->customRuns.size(), 1u);
}

TEST_F(Queue, ALockTakenByARunningServiceStopsTheChainUntilReleased) {
    app->onCustom = [](ProbeApp& a, const ZuService& s) {
        // The lock is taken before finish, so it is in place when the queue looks for its next
        // entry and service 2 can't start in the same frame. It doesn't keep service 1 from
        // completing.
        if (s.customId == 1) a.incServiceLock();  // pieces start moving
        a.finish(s);
    };
    app->queueCustomService(1);
    app->queueCustomService(2);
    headless.frames(5);
    EXPECT_EQ(app->customRuns, (std::vector<int32_t>{1}));
    app->decServiceLock();  // the pieces arrived
    headless.frame();
    EXPECT_EQ(app->customRuns, (std::vector<int32_t>{1, 2}));
}

TEST_F(Queue, HalfASecondDelayStopsTheChainUntilTheFirstFrameThatLate) {
    // At 0.125 the fourth frame falls exactly on the half second and must already start the
    // service. The other steps have no exact binary form, so the test compares clock readings
    // instead of counting frames.
    const double intervals[] = {1.0 / 60, 0.125, 0.1, 1.0 / 30};
    for (double dt : intervals) {
        SCOPED_TRACE(dt);
        eng::Stage::get().setFrameInterval(dt);
        std::vector<double> at;
        double delayedAt = 0;
        app->customRuns.clear();
        app->onCustom = [&](ProbeApp& a, const ZuService& s) {
            at.push_back(ZuTimeGetSeconds());
            if (s.customId == 1) {
                // The delay is set before finish for the same reason as a lock: the chain would
                // otherwise go straight on to service 2.
                a.serviceDelay(0.5);
                delayedAt = ZuTimeGetSeconds();
            }
            a.finish(s);
        };
        app->queueCustomService(1);
        app->queueCustomService(2);
        headless.frame();
        ASSERT_EQ(at.size(), 1u);  // the delay ends the chain within the frame
        const double until = delayedAt + 0.5;
        double previousFrame = headless.clock().now();
        // The bound makes a service that never starts fail the assertion below instead of looping
        // for ever. Even at 1/60 the delay needs only about 30 of the 200 frames.
        for (int i = 0; i < 200 && at.size() < 2; ++i) {
            previousFrame = headless.clock().now();
            headless.frame();
        }
        ASSERT_EQ(at.size(), 2u);
        // Started on the first frame at least half a second later, not one frame after.
        EXPECT_GE(at[1], until);
        EXPECT_LT(previousFrame, until);
        // The handler holds references to at and delayedAt, which end with this pass of the loop,
        // so it must not outlive them.
        app->onCustom = nullptr;
    }
}

TEST_F(Queue, RemovingAndClearingTouchOnlyWaitingEntries) {
    app->hold = {1};
    app->queueCustomService(1);
    headless.frame();
    app->queueCustomService(1);
    app->queueCustomService(4);
    app->queueService(ServiceLoadLanguage);
    app->queueCustomService(2);
    app->removeService(ZuService(ServiceCustom, 1));  // the waiting one, not the running one
    EXPECT_EQ(names(app->getServiceList()),
              (std::vector<std::string>{"C1", "C2", "C4", "ServiceLoadLanguage"}));
    app->removeService(ServiceLoadLanguage);
    app->queueService(ServiceInitAndShowViews);
    // C2 and C4 go. The running C1 stays although it is custom, and so does the waiting built-in
    // service.
    app->clearCustomServices();
    EXPECT_EQ(names(app->getServiceList()),
              (std::vector<std::string>{"C1", "ServiceInitAndShowViews"}));
    EXPECT_EQ(app->getServicesInProgress(), 1);
}

TEST_F(Queue, CompletingAServiceThatIsNotRunningChangesNothing) {
    app->hold = {1};
    app->queueCustomService(1);
    headless.frame();
    app->queueCustomService(3);
    app->finishCustom(3);  // waiting, not running
    EXPECT_EQ(names(app->getServiceList()), (std::vector<std::string>{"C1", "C3"}));
    EXPECT_EQ(app->getServicesInProgress(), 1);
    EXPECT_TRUE(log.contains("is not running"));
    app->finishCustom(1);
    EXPECT_EQ(app->getServicesInProgress(), 0);
    headless.frame();
    // Service 3 still runs once after the early completion, which shows that the refused call
    // didn't take it off the queue.
    EXPECT_EQ(app->customRuns, (std::vector<int32_t>{1, 3}));
}

TEST_F(Queue, SyncQueuesItsFiveWebServicesInPriorityOrder) {
    // No frame follows, so nothing starts and the list shows the pure priority order, with the
    // flush in front.
    app->invokeSync();
    EXPECT_EQ(
        names(app->getServiceList()),
        (std::vector<std::string>{"ServiceWebFlush", "ServiceWebAppOpen", "ServiceWebDownloadShop",
                                  "ServiceWebDownloadWorld", "ServiceWebRequests"}));
    EXPECT_EQ(app->getFrontWebService(), ZuService(ServiceWebFlush));
}

TEST_F(Queue, FrontWebServiceIsNoneWithoutWebWork) {
    app->queueService(ServiceLoadLanguage);
    EXPECT_EQ(app->getFrontWebService(), ZuService(ServiceNone, 0));
}

TEST_F(Queue, WebKindsAndPriorities) {
    for (int k = 0; k < kZuServiceKindCount; ++k) {
        const ZuService s(static_cast<Service>(k));
        // The web kinds are spelled out as numbers, independent of isWebService, so a kind
        // inserted in the middle of the enum makes this fail. Kinds 4 and 5 lie between the two
        // web ranges.
        const bool web = (k >= 1 && k <= 3) || (k >= 6 && k <= 20);
        EXPECT_EQ(app->isWebService(s), web) << k;
        if (k > 0) {
            EXPECT_EQ(app->getServicePriority(s), 1000 + k);
        }
    }
    EXPECT_EQ(app->getServicePriority(ZuService(ServiceCustom, 42)), 42);
    EXPECT_EQ(app->getServiceDescription(ZuService(ServiceWebDownloadAsset)),
              "ServiceWebDownloadAsset");
}

TEST_F(Queue, StartsAreTracedAndTheHistoryKeepsTwenty) {
    for (int i = 0; i < 25; ++i) app->queueCustomService(i);
    headless.frame();
    const auto& history = ZuAppGetServiceHistory();
    ASSERT_EQ(history.size(), 20u);
    // Ids 0 to 24 run in order and the oldest five starts drop out, leaving 5 to 24.
    EXPECT_EQ(history.front().customId, 5);
    EXPECT_EQ(history.back().customId, 24);
    EXPECT_NE(ZuUtilsTraceHistoryGetAsString().find("/ZuApp.invokeService.0.C24<br>"),
              std::string::npos);
    EXPECT_TRUE(ZuUtilsTraceStack().empty());
}

TEST_F(Queue, UpdateRunsItsStepsInOrder) {
    app->endDialogPending = true;
    gZuAppDidComeBackFromBackground = true;
    app->queueService(ServiceLoadLanguage);
    headless.frame();
    const std::vector<std::string> expected = {"viewUpdate", "reloadShaders", "levelEndDialogPopup",
                                               "livesUpdate", "loadLanguage"};
    EXPECT_EQ(app->calls, expected);
    EXPECT_FALSE(app->endDialogPending);
    EXPECT_FALSE(gZuAppDidComeBackFromBackground);
    // Coming back repeats the synchronisation with a fresh app-open: the upload had nothing
    // to send, the app-open request is out.
    EXPECT_EQ(app->appOpenType, 1);
    EXPECT_EQ(app->getFrontWebService(), ZuService(ServiceWebAppOpen));
    EXPECT_EQ(app->getServicesInProgress(), 1);
    // The second frame shows that the flags were used up: the shader reload and the end dialog
    // don't come again, while the view and lives updates do.
    app->calls.clear();
    headless.frame();
    EXPECT_EQ(app->calls, (std::vector<std::string>{"viewUpdate", "livesUpdate"}));
}

}  // namespace
