// The start-up progress count: its total, its 2 % steps, when it goes, and the views held
// back until then.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "support/LoopbackHttpServer.h"
#include "ui/ZuAppTestSupport.h"

namespace {

using apptest::AppTest;
using apptest::ProbeApp;

enum class Mode { Xml, Fail, Silent };

class Progress : public AppTest {
protected:
    Progress() {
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
    // The application's own start, talking to the loopback server.
    ProbeApp* start() {
        auto app = eng::make<ProbeApp>();
        app->setServerHost("127.0.0.1:" + std::to_string(server.port()));
        EXPECT_TRUE(app->init());
        eng::Stage::get().runScene(ZuApp::scene(app));
        return app.get();
    }
    void frameAndDeliver() {
        headless.frame();
        eng::Http::get().poll();
    }
    // A frame, then every answer to what it sent: the loopback server answers in real time,
    // which must not race the virtual frames (a fast build would run them all first).
    void frameAndAwaitAnswers() {
        headless.frame();
        EXPECT_TRUE(deliverAnswers());
    }

    std::atomic<Mode> mode{Mode::Xml};
    test::LoopbackHttpServer server;
};

TEST_F(Progress, FullAndGoneOnlyOnceEveryStartUpServiceCompletedOrWasParked) {
    const Mode modes[] = {Mode::Xml, Mode::Fail};
    for (Mode m : modes) {
        SCOPED_TRACE(m == Mode::Xml ? "answered" : "failing");
        mode = m;
        ProbeApp* app = start();
        // The bar's own step plus the eight start-up services.
        EXPECT_EQ(app->getProgressTotal(), 9);
        EXPECT_EQ(app->getProgressDone(), 0);
        EXPECT_EQ(app->getProgressLabelText(), "0%");
        int frames = 0;
        int steps = 0;  // steps added or done, each of which moved the bar too
        while (app->isProgressActive() && frames < 3000) {
            // The bar moves 2 % each time it is updated: once a frame and once for every step
            // added or done, so a frame may add more than 2 %, never less, and never jumps.
            const double before = app->getProgressShown();
            const int done = app->getProgressDone();
            const int total = app->getProgressTotal();
            frameAndAwaitAnswers();
            ++frames;
            const int stepUpdates =
                (app->getProgressDone() - done) + (app->getProgressTotal() - total);
            steps += stepUpdates;
            if (app->isProgressActive()) {
                const int updates = 1 + stepUpdates;
                EXPECT_GE(app->getProgressShown(), before);
                EXPECT_LE(app->getProgressShown() - before, 0.02 * updates + 1e-9);
            }
        }
        EXPECT_FALSE(app->isProgressActive());
        EXPECT_FALSE(app->removedWithWorkLeft);
        EXPECT_EQ(app->getProgressDone(), app->getProgressTotal());
        EXPECT_DOUBLE_EQ(app->getProgressShown(), 1.0);
        EXPECT_EQ(app->getProgressLabelText(), "100%");
        // Fifty updates of 2 %, the last frame's included: it fills, it does not jump. A failed
        // service is tried again, which adds and completes steps of its own.
        EXPECT_GE(frames + steps, 50);
        eng::Http::get().shutdown();
        eng::Stage::get().reset();
    }
}

TEST_F(Progress, StaysWhileTheFirstAnswerIsOutstanding) {
    mode = Mode::Silent;
    ProbeApp* app = start();
    for (int i = 0; i < 300; ++i) frameAndDeliver();
    EXPECT_TRUE(app->isProgressActive());
    EXPECT_EQ(app->getProgressDone(), 0);
    EXPECT_EQ(app->getProgressLabelText(), "0%");
    EXPECT_EQ(app->getFrontWebService(), ZuService(ServiceWebDownloadLanguageVersion));
}

TEST_F(Progress, CountsInsertionsAndCompletionsOnly) {
    auto app = mount(eng::make<ProbeApp>());
    app->hold = {1, 2, 3};
    app->progressActivate();
    EXPECT_EQ(app->getProgressTotal(), 1);
    app->queueCustomService(1);
    app->queueCustomService(2);
    app->queueCustomService(2);  // a waiting duplicate adds no step
    app->queueCustomService(3);
    EXPECT_EQ(app->getProgressTotal(), 4);
    headless.frame();
    app->finishCustom(1);
    app->finishCustom(9);  // not running: no step
    EXPECT_EQ(app->getProgressDone(), 1);
    // The shown share creeps towards done / total by 2 % per update.
    for (int i = 0; i < 100; ++i) headless.frame();
    EXPECT_DOUBLE_EQ(app->getProgressShown(), 0.25);
    EXPECT_EQ(app->getProgressLabelText(), "25%");
    app->finishCustom(2);
    headless.frame();
    app->finishCustom(3);
    app->progressValidateStep();  // the bar's own step
    app->progressValidateStep();  // capped at the total
    EXPECT_EQ(app->getProgressDone(), 4);
    for (int i = 0; i < 100 && app->isProgressActive(); ++i) headless.frame();
    EXPECT_FALSE(app->isProgressActive());
    // Without a bar nothing is counted any more.
    app->queueCustomService(5);
    EXPECT_EQ(app->getProgressTotal(), 4);
}

TEST_F(Progress, ViewsHeldBackUntilTheBarGoes) {
    auto app = mount(eng::make<ProbeApp>());
    app->progressActivate();
    auto early = eng::Node::create();
    app->progressAddPopupNode(early);
    EXPECT_FALSE(early->visible());
    app->progressValidateStep();
    for (int i = 0; i < 60 && app->isProgressActive(); ++i) headless.frame();
    ASSERT_FALSE(app->isProgressActive());
    EXPECT_TRUE(early->visible());
    auto late = eng::Node::create();
    late->setVisible(false);
    app->progressAddPopupNode(late);
    EXPECT_TRUE(late->visible());
    EXPECT_EQ(std::count(app->calls.begin(), app->calls.end(), "progressViewRemove"), 1);
}

}  // namespace
