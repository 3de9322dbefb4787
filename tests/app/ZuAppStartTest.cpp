// Start-up through the engine's application delegate on the headless backend, against a
// loopback game server: the scene, the application object, the start-up services in their
// order, the progress count, background and foreground.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "app/ZuAppDelegate.h"
#include "engine/Audio.h"
#include "engine/Touch.h"
#include "game/ZuJellyApp.h"
#include "support/LoopbackHttpServer.h"
#include "ui/ZuAppTestSupport.h"
#include "utils/ZuFile.h"

namespace {

using apptest::AppTest;
using apptest::names;

enum class Mode { Xml, Fail, Silent };

// Fixture with a loopback server that answers according to mode. Tests launch a ZuAppDelegate
// pointed at host() and then step the frames themselves.
class Start : public AppTest {
protected:
    Start() {
        // mode is read for each request, not when the handler is set, so a test can switch the
        // answers before the request goes out.
        server.setHandler([this](const test::HttpExchange&) {
            switch (mode.load()) {
                case Mode::Xml:
                    return test::HttpReply::ok("<root/>");
                case Mode::Fail:
                    return test::HttpReply::withStatus(500);
                case Mode::Silent:
                    return test::HttpReply::silent();
            }
            return test::HttpReply::ok();
        });
    }
    std::string host() const { return "127.0.0.1:" + std::to_string(server.port()); }
    // Frames, letting each answer in as soon as the server has given it.
    void run(int frames) {
        for (int i = 0; i < frames; ++i) {
            headless.frame();
            eng::Http::get().poll();
        }
    }
    std::vector<std::string> paths() const {
        std::vector<std::string> out;
        for (const auto& r : server.requests()) out.push_back(r.path);
        return out;
    }
    // Steps frames until the service list is empty. While a request is in flight it waits for the
    // answers first, so frames are not used up on the network; false means deliverAnswers gave up
    // or maxFrames ran out.
    bool waitUntilIdle(int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (gZuApp->getServiceList().empty()) return true;
            if (eng::Http::get().inFlight() > 0 && !deliverAnswers()) return false;
            headless.frame();
        }
        return gZuApp->getServiceList().empty();
    }

    // Atomic because the server may call the handler on another thread. Declared before server, so
    // it is destroyed after it.
    std::atomic<Mode> mode{Mode::Xml};
    test::LoopbackHttpServer server;
};

TEST_F(Start, LaunchRunsTheGameSceneAndQueuesTheStartUpServicesInOrder) {
    ZuAppDelegate delegate(host());
    ASSERT_TRUE(headless.launch(delegate));
    EXPECT_DOUBLE_EQ(eng::Stage::get().frameInterval(), 1.0 / 60.0);
    ASSERT_NE(gZuApp, nullptr);
    ASSERT_NE(eng::Stage::get().scene(), nullptr);
    EXPECT_EQ(gZuApp->parent(), eng::Stage::get().scene());
    EXPECT_TRUE(gZuApp->isRunning());
    EXPECT_EQ(gZuApp->appName, "morselmaw");
    EXPECT_EQ(gZuApp->appVersion, "1.21");
    EXPECT_EQ(gZuApp->getServiceParam(ServiceParam::version), "1.21");
    // Checked before the test steps a frame: launch alone must queue all eight, in this order.
    EXPECT_EQ(names(gZuApp->getServiceList()),
              (std::vector<std::string>{"ServiceWebDownloadLanguageVersion", "ServiceLoadLanguage",
                                        "ServiceInitAndShowViews", "ServiceWebFlush",
                                        "ServiceWebAppOpen", "ServiceWebDownloadShop",
                                        "ServiceWebDownloadWorld", "ServiceWebRequests"}));
    // The start is on record, and every traced step popped its frame.
    const std::string history = ZuUtilsTraceHistoryGetAsString();
    EXPECT_NE(history.find("/ZuApp.init.0<br>"), std::string::npos);
    EXPECT_NE(history.find("/ZuApp.scene.0<br>"), std::string::npos);
    EXPECT_TRUE(ZuUtilsTraceStack().empty());

    ASSERT_TRUE(waitUntilIdle(100));
    EXPECT_EQ(apptest::startedFromTrace(),
              (std::vector<std::string>{"ServiceWebDownloadLanguageVersion", "ServiceLoadLanguage",
                                        "ServiceInitAndShowViews", "ServiceWebFlush",
                                        "ServiceWebAppOpen", "ServiceWebDownloadShop",
                                        "ServiceWebDownloadWorld", "ServiceWebRequests"}));
    // Nothing to upload and no linked account: two of the five sync services send nothing.
    EXPECT_EQ(paths(), (std::vector<std::string>{"/m/seed/langues.php", "/m/app_open.php",
                                                 "/m/shop.php", "/m/world.php"}));
    EXPECT_EQ(gZuApp->getWebRetryDelay(), 0);
}

TEST_F(Start, AssetSuffixFollowsTheScreenSize) {
    struct Case {
        eng::Size frame;
        const char* suffix;
    };
    // The shorter side decides, with the limit at 480: 480 by 480 still takes the suffix, while
    // 960 by 479 misses it by one despite its width.
    const Case cases[] = {
        {{640, 960}, "-hd"}, {{480, 480}, "-hd"}, {{320, 480}, ""}, {{960, 479}, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame.width);
        headless.resize(c.frame);
        ZuAppDelegate delegate(host());
        ASSERT_TRUE(headless.launch(delegate));
        EXPECT_EQ(gZuAssetFileSuffix, c.suffix);
        // Each round launches a new application, so the requests of the previous one are dropped
        // and its scene removed first.
        eng::Http::get().shutdown();
        eng::Stage::get().reset();
    }
}

TEST_F(Start, ProgressStaysWhileARequestIsOutstanding) {
    mode = Mode::Silent;
    ZuAppDelegate delegate(host());
    ASSERT_TRUE(headless.launch(delegate));
    // 300 frames are five seconds at the 1/60 frame interval, long enough to show that time alone
    // does not finish the progress.
    run(300);
    EXPECT_TRUE(gZuApp->isProgressActive());
    EXPECT_LT(gZuApp->getProgressShown(), 1.0);
    EXPECT_EQ(gZuApp->getProgressLabelText(), "0%");  // nothing done behind the language check
    // The language check heads the queue and holds back the services behind it.
    EXPECT_EQ(gZuApp->getFrontWebService(), ZuService(ServiceWebDownloadLanguageVersion));
}

TEST_F(Start, BackgroundStopsRenderingAndTheReturnSynchronisesAgain) {
    ZuAppDelegate delegate(host());
    ASSERT_TRUE(headless.launch(delegate));
    ASSERT_TRUE(waitUntilIdle(100));
    // Must differ from 1, so that the check for 1 below proves that the return sets it again.
    gZuApp->appOpenType = 3;  // what the first app-open answer leaves
    // Marks where the start-up requests end, so that those made after the return can be told
    // apart.
    const size_t before = server.requestCount();
    eng::Audio::get().reset();
    eng::Audio::get().playMusic("music_main.m4a");

    headless.background();
    EXPECT_FALSE(eng::Stage::get().isRendering());
    EXPECT_TRUE(eng::Audio::get().recorder().musicPaused());
    EXPECT_NE(ZuUtilsTraceHistoryGetAsString().find("/ZuAppDelegate.applicationDidEnterBackground"),
              std::string::npos);
    headless.foreground();
    EXPECT_TRUE(eng::Stage::get().isRendering());
    EXPECT_FALSE(eng::Audio::get().recorder().musicPaused());
    EXPECT_TRUE(eng::Audio::get().isMusicPlaying());
    eng::Audio::get().reset();
    // Coming to the foreground only raises this flag; the next frame clears it and refills the
    // list.
    EXPECT_TRUE(gZuAppDidComeBackFromBackground);
    EXPECT_TRUE(gZuApp->getServiceList().empty());  // the next frame does the work
    EXPECT_NE(
        ZuUtilsTraceHistoryGetAsString().find("/ZuAppDelegate.applicationWillEnterForeground"),
        std::string::npos);

    headless.frame();
    EXPECT_FALSE(gZuAppDidComeBackFromBackground);
    EXPECT_EQ(gZuApp->appOpenType, 1);
    ASSERT_TRUE(waitUntilIdle(100));
    // Three more requests are expected; waiting for them keeps paths() from being read before the
    // server has recorded the last.
    ASSERT_TRUE(server.waitForRequests(before + 3, 5));
    const auto all = paths();
    // Skips the start-up requests. The language check is not among the rest: only the three sync
    // requests are repeated.
    EXPECT_EQ(std::vector<std::string>(all.begin() + before, all.end()),
              (std::vector<std::string>{"/m/app_open.php", "/m/shop.php", "/m/world.php"}));
}

TEST_F(Start, TheBackKeyReachesTheApplication) {
    ZuAppDelegate delegate(host());
    ASSERT_TRUE(headless.launch(delegate));
    headless.frame();
    // True means that a handler took the key; the second call, after the reset, must find none.
    EXPECT_TRUE(eng::touchRouter().backKey());
    eng::Stage::get().reset();  // the application goes, and with it its registration
    EXPECT_FALSE(eng::touchRouter().backKey());
}

TEST_F(Start, ConfigurationSurvivesARestart) {
    {
        ZuAppDelegate delegate(host());
        ASSERT_TRUE(headless.launch(delegate));
        gZuApp->setConfigParam(ConfigParam::virtualCurrency, 345L);
        // Nothing is saved explicitly here: the value has to be stored by setConfigParam or by the
        // teardown. The stage reset destroys the application, which the null pointer check below
        // confirms.
        eng::Http::get().shutdown();
        eng::Stage::get().reset();
    }
    EXPECT_EQ(gZuApp, nullptr);
    ZuAppDelegate delegate(host());
    ASSERT_TRUE(headless.launch(delegate));
    EXPECT_EQ(gZuApp->getConfigParamAsLong(ConfigParam::virtualCurrency), 345);
}

}  // namespace
