/*
 * Checks how the application names, orders and runs the steps of a level. The test application
 * overrides the hook that runs a step, so the ids land in a vector and no real level is needed.
 * Tests queue services, let one headless frame work through them, and then compare the recorded
 * steps, the remaining queue and the log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/ZuJellyApp.h"
#include "support/LoopbackHttpServer.h"
#include "ui/ZuAppTestSupport.h"

namespace {

using apptest::AppTest;
using apptest::names;

// The game's application with a stand-in level that records the steps it is asked to run.
class SteppedApp : public ZuJellyApp {
public:
    // A loopback address with a closed port keeps server requests on this machine.
    SteppedApp() { setServerHost("127.0.0.1:" + std::to_string(test::closedLoopbackPort())); }
    bool haveLevel = true;
    std::vector<int> steps;

protected:
    bool levelRunStep(ZuServiceIdJelly step) override {
        // False tells the application that the step could not run; it logs this and drops the
        // step.
        if (!haveLevel) return false;
        steps.push_back(step);
        // Queues a follow-up while the queue is being worked through, which the ordering test
        // depends on.
        if (step == ZuServiceIdJellyResolve) queueCustomService(ZuServiceIdJellyFallCells);
        return true;
    }
};

using JellyApp = AppTest;

TEST_F(JellyApp, NamesTheLevelStepsAndLeavesBuiltInKindsToTheApplication) {
    // The index is the step's id, so the order matters: FallCells is 2, Resolve 6 and CheckGameWon
    // 9. A new step needs its name here too, as the loop runs up to the enum's count.
    const char* expected[] = {
        "ZuServiceIdJellySwapCells",
        "ZuServiceIdJellyPopulate",
        "ZuServiceIdJellyFallCells",
        "ZuServiceIdJellySlideCells",
        "ZuServiceIdJellyReplaceMovesWithBonuses",
        "ZuServiceIdJellyMergeBonuses",
        "ZuServiceIdJellyResolve",
        "ZuServiceIdJellyValidateTurn",
        "ZuServiceIdJellyExplodeAllBombs",
        "ZuServiceIdJellyCheckGameWon",
        "ZuServiceIdJellyLookForHint",
        "ZuServiceIdJellyEndBanner",
    };
    auto app = eng::make<SteppedApp>();
    for (int id = 0; id < kZuServiceIdJellyCount; ++id) {
        EXPECT_EQ(app->getServiceDescription(ZuService(ServiceCustom, id)), expected[id]);
    }
    // Ids run from 0 to 11, so 12 and -1 lie just outside and get the generic name.
    EXPECT_EQ(app->getServiceDescription(ZuService(ServiceCustom, 12)), "ServiceCustom");
    EXPECT_EQ(app->getServiceDescription(ZuService(ServiceCustom, -1)), "ServiceCustom");
    EXPECT_EQ(app->getServiceDescription(ZuService(ServiceWebFlush)), "ServiceWebFlush");
}

TEST_F(JellyApp, InitNamesTheGameAndItsVersion) {
    auto app = eng::make<SteppedApp>();
    ASSERT_TRUE(app->init());
    EXPECT_EQ(app->appName, "morselmaw");
    EXPECT_EQ(app->appVersion, "1.21");
    EXPECT_EQ(gZuApp, app.get());
    // Gives up the last reference; the global pointer must be cleared with the application.
    app = nullptr;
    EXPECT_EQ(gZuApp, nullptr);
}

TEST_F(JellyApp, StepsRunOnTheLevelInIdOrderAndComplete) {
    auto* app = mount(eng::make<SteppedApp>());
    // Queued in the opposite order to their ids, so the result cannot come from plain first in,
    // first out.
    app->queueCustomService(ZuServiceIdJellyCheckGameWon);
    app->queueCustomService(ZuServiceIdJellyResolve);
    headless.frame();
    // Resolve queues FallCells, which is more urgent than the waiting CheckGameWon.
    EXPECT_EQ(app->steps, (std::vector<int>{6, 2, 9}));
    EXPECT_TRUE(app->getServiceList().empty());
    EXPECT_NE(
        ZuUtilsTraceHistoryGetAsString().find("/ZuApp.invokeService.0.ZuServiceIdJellyResolve<br>"),
        std::string::npos);
}

TEST_F(JellyApp, StepsTheGameCannotRunNeverStallTheQueue) {
    struct Case {
        long id;
        bool haveLevel;
        const char* logged;
    };
    const Case cases[] = {
        {12, true, "custom service 12 is no level step"},
        {-4, true, "custom service -4 is no level step"},
        {ZuServiceIdJellyPopulate, false, "ZuServiceIdJellyPopulate: no level to run it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        auto* app = mount(eng::make<SteppedApp>());
        app->haveLevel = c.haveLevel;
        log.clear();
        app->queueCustomService(c.id);
        // An ordinary service behind the bad step: the empty list below shows that the queue moved
        // on past it.
        app->queueService(ServiceLoadLanguage);
        headless.frame();
        EXPECT_TRUE(log.contains(c.logged));
        EXPECT_TRUE(app->getServiceList().empty());
        EXPECT_TRUE(app->steps.empty());
    }
}

TEST_F(JellyApp, UnloadingTheLevelDropsItsWaitingSteps) {
    auto* app = mount(eng::make<SteppedApp>());
    app->queueCustomService(ZuServiceIdJellyPopulate);
    app->queueCustomService(ZuServiceIdJellyLookForHint);
    app->queueService(ServiceLoadLanguage);
    app->levelViewUnload();
    // No frame has run, so the two steps are missing because of the unloading, and the built-in
    // service has stayed.
    EXPECT_EQ(names(app->getServiceList()), (std::vector<std::string>{"ServiceLoadLanguage"}));
}

}  // namespace
