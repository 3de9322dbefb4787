// Web services as the queue handles them, against a real HTTP server on 127.0.0.1 that
// answers, fails, drops the connection or stays silent.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "support/LoopbackHttpServer.h"
#include "ui/ZuAppTestSupport.h"
#include "utils/ZuTime.h"
#include "utils/ZuXml.h"

namespace {

using apptest::AppTest;
using apptest::names;
using apptest::ProbeApp;

// Steps a mounted ProbeApp frame by frame while a loopback HTTP server answers in the way the
// shared mode dictates. A typical test sets the mode, queues services, runs frames until a web
// service is in progress and waits until the server has recorded the request. It then has
// deliverAnswers hand the outcome to the application and reads the service list, the parked
// services and the retry delay. The mode has to be set before the request goes out, because the
// handler looks at it when a request arrives.
enum class Mode { Xml, NotXml, Empty, Error500, ErrorWithXml, Drop, Silent };

constexpr const char* kXmlAnswer = "<root><ok>1</ok></root>";

class Web : public AppTest {
protected:
    Web() {
        // The handler reads the mode anew for each request, so a test changes the server's
        // behaviour by assigning the field and needs no second handler.
        server.setHandler([this](const test::HttpExchange&) {
            switch (mode.load()) {
                case Mode::Xml:
                    return test::HttpReply::ok(kXmlAnswer);
                case Mode::NotXml:
                    return test::HttpReply::ok("Fatal error in flush.php");
                case Mode::Empty:
                    return test::HttpReply::ok("");
                case Mode::Error500:
                    return test::HttpReply::withStatus(500, "oops");
                case Mode::ErrorWithXml:
                    return test::HttpReply::withStatus(503, kXmlAnswer);
                case Mode::Drop:
                    return test::HttpReply::drop();
                case Mode::Silent:
                    return test::HttpReply::silent();
            }
            // The switch covers the seven modes; this return gives the lambda a result for a value
            // outside them.
            return test::HttpReply::ok();
        });
        app = mount(eng::make<ProbeApp>());
        // The port is known only once the server exists, so the host string is put together here
        // rather than being a constant.
        app->setServerHost("127.0.0.1:" + std::to_string(server.port()));
    }

    // Runs frames until a web service has been started; false when none starts.
    bool frameUntilWebStarted(int maxFrames) {
        // Both conditions are needed: a web service may sit at the front of the list without
        // having started, and a running service may be a local one. Just the front entry is
        // examined, so a web service running behind a local one goes unnoticed.
        for (int i = 0; i < maxFrames; ++i) {
            headless.frame();
            if (app->getServicesInProgress() > 0 &&
                app->isWebService(app->getServiceList().front())) {
                return true;
            }
        }
        return false;
    }
    std::vector<std::string> paths() const {
        std::vector<std::string> out;
        for (const auto& r : server.requests()) out.push_back(r.path);
        return out;
    }
    // Gives ServiceWebFlush something to send. Without an entry in "flush_data" the service
    // completes without a request, and a test waiting for one would fail.
    void addPendingRecord() {
        app->getOrCreateConfigParam("flush_data")
            ->appendArrayItem()
            ->appendChild("flush_id")
            ->setValue(1L);
        app->writeConfig();
    }

    // Declared before the server on purpose: members are destroyed in reverse order, so the server
    // goes first, while the mode its handler reads still exists.
    std::atomic<Mode> mode{Mode::Xml};
    test::LoopbackHttpServer server;
    ProbeApp* app = nullptr;
};

TEST_F(Web, AnswersDecideSuccessOrParking) {
    struct Case {
        const char* name;
        Mode mode;
        bool succeeds;
    };
    const Case cases[] = {
        {"xml", Mode::Xml, true},
        {"not xml", Mode::NotXml, false},
        {"empty body", Mode::Empty, false},
        {"server error", Mode::Error500, false},
        {"server error page in xml", Mode::ErrorWithXml, false},
        {"connection dropped", Mode::Drop, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new application with nothing parked and no delay. A service parked by
        // the previous case would otherwise show up in the lists checked below.
        app = mount(eng::make<ProbeApp>());
        app->setServerHost("127.0.0.1:" + std::to_string(server.port()));
        mode = c.mode;
        // The server outlives the cases and keeps counting, so the wait below is relative: with
        // two requests recorded so far it waits for the third.
        const size_t before = server.requestCount();
        app->queueService(ServiceWebAppOpen);
        ASSERT_TRUE(frameUntilWebStarted(1));
        // The request travels asynchronously. Without this wait back() could show the previous
        // case's request, or be called on an empty list in the first case.
        ASSERT_TRUE(server.waitForRequests(before + 1, 5));
        EXPECT_EQ(server.requests().back().path, "/m/app_open.php");
        EXPECT_EQ(server.requests().back().method, "GET");
        ASSERT_TRUE(deliverAnswers());
        EXPECT_EQ(app->getServicesInProgress(), 0);
        EXPECT_TRUE(app->getServiceList().empty());
        if (c.succeeds) {
            EXPECT_TRUE(app->getParkedWebServices().empty());
            EXPECT_EQ(app->getWebRetryDelay(), 0);
        } else {
            EXPECT_EQ(names(app->getParkedWebServices()),
                      (std::vector<std::string>{"ServiceWebAppOpen"}));
            // A first failure sets the shortest delay; the doubling after further failures has its
            // own test.
            EXPECT_DOUBLE_EQ(app->getWebRetryDelay(), 0.1);
        }
    }
}

TEST_F(Web, OneRequestAtATimeAndOnlyMoreUrgentLocalWorkOvertakes) {
    // With no answer coming, the web service stays outstanding for the whole test, and everything
    // queued later is judged against it.
    mode = Mode::Silent;
    // A held custom step stays in progress until finishCustom is called for it.
    app->hold = {3};
    app->queueService(ServiceWebAppOpen);  // 1012
    ASSERT_TRUE(frameUntilWebStarted(1));
    app->queueService(ServiceLoadLanguage);     // 1004: more urgent, local
    app->queueService(ServiceWebDownloadShop);  // web: waits for the outstanding one
    app->queueService(ServiceNone);             // 1021: local but less urgent
    app->queueCustomService(3);                 // the game's steps always overtake
    // Three of the four new services could be considered in this frame, yet just C3 may start.
    // ServiceLoadLanguage is urgent enough (1004 is below 1012) but has to wait until the held
    // step is finished.
    headless.frame();
    EXPECT_EQ(apptest::startedFromTrace(), (std::vector<std::string>{"ServiceWebAppOpen", "C3"}));
    // The held step keeps two services running; nothing else may start beside them.
    EXPECT_EQ(app->getServicesInProgress(), 2);
    app->finishCustom(3);
    headless.frame();
    EXPECT_EQ(apptest::startedFromTrace(),
              (std::vector<std::string>{"ServiceWebAppOpen", "C3", "ServiceLoadLanguage"}));
    // Further frames must change nothing: the shop needs the outstanding request to end, and 1021
    // is less urgent than 1012. ServiceLoadLanguage has left the list because it completed.
    headless.frames(5);
    EXPECT_EQ(
        names(app->getServiceList()),
        (std::vector<std::string>{"ServiceWebAppOpen", "ServiceWebDownloadShop", "ServiceNone"}));
    EXPECT_TRUE(server.waitForRequests(1, 5));
    // Waiting for the first request before counting matters; a count taken too early could be 0
    // and would say nothing about a second request.
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(Web, ALocalServiceBehindTheOutstandingKindWaitsForItsAnswer) {
    mode = Mode::Xml;
    // The lower number is the more urgent one, so the local service 1005 may not overtake 1002
    // even though it needs no network.
    app->queueService(ServiceWebDownloadLanguageVersion);  // 1002
    ASSERT_TRUE(frameUntilWebStarted(1));
    app->queueService(ServiceInitAndShowViews);  // 1005
    ASSERT_TRUE(server.waitForRequests(1, 5));
    // The answer is there but not handled until the frame loop delivers it.
    headless.clock().advance(0);
    // Updates the queue directly instead of running a frame, so the answer already received stays
    // undelivered and the local service must still be waiting.
    app->update(0);
    EXPECT_EQ(
        names(app->getServiceList()),
        (std::vector<std::string>{"ServiceWebDownloadLanguageVersion", "ServiceInitAndShowViews"}));
    ASSERT_TRUE(deliverAnswers());
    headless.frame();
    EXPECT_EQ(
        apptest::startedFromTrace(),
        (std::vector<std::string>{"ServiceWebDownloadLanguageVersion", "ServiceInitAndShowViews"}));
    EXPECT_TRUE(app->getServiceList().empty());
}

TEST_F(Web, AnUploadIsQueuedOnceWhileWaitingAndAgainWhileOutstanding) {
    addPendingRecord();
    app->queueService(ServiceWebFlush);
    // Merges with the waiting entry. Once that entry is running, the same call below adds a second
    // one, because a running upload does not count as a duplicate.
    app->queueService(ServiceWebFlush);
    EXPECT_EQ(names(app->getServiceList()), (std::vector<std::string>{"ServiceWebFlush"}));
    ASSERT_TRUE(frameUntilWebStarted(1));
    app->queueService(ServiceWebFlush);
    EXPECT_EQ(names(app->getServiceList()),
              (std::vector<std::string>{"ServiceWebFlush", "ServiceWebFlush"}));
    ASSERT_TRUE(server.waitForRequests(1, 5));
    ASSERT_TRUE(deliverAnswers());
    // The answer removes the running entry and leaves the waiting one, which then sends its own
    // request.
    EXPECT_EQ(names(app->getServiceList()), (std::vector<std::string>{"ServiceWebFlush"}));
    ASSERT_TRUE(frameUntilWebStarted(1));
    ASSERT_TRUE(server.waitForRequests(2, 5));
    EXPECT_EQ(paths(), (std::vector<std::string>{"/m/flush.php", "/m/flush.php"}));
}

TEST_F(Web, BackOffDoublesToItsCeilingAndOneSuccessResetsIt) {
    mode = Mode::Error500;
    app->queueService(ServiceWebAppOpen);
    app->queueService(ServiceWebDownloadShop);
    // The delay after failure i is 0.1 * 2^i: 0.1 for i = 0, 102.4 for i = 10. The twelfth failure
    // would give 204.8 and shows the ceiling instead.
    const double expected[] = {0.1, 0.2, 0.4, 0.8, 1.6, 3.2, 6.4, 12.8, 25.6, 51.2, 102.4, 102.4};
    ASSERT_TRUE(frameUntilWebStarted(1));
    // Every pass begins with a request outstanding, started either just above or by the retry at
    // the end of the previous pass.
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(deliverAnswers());
        EXPECT_NEAR(app->getWebRetryDelay(), expected[i], 1e-9);
        // One failed answer parks the waiting shop service along with the one that was sent. The
        // list stays at two entries although the shop is queued again in each pass, so parked
        // services absorb duplicates too.
        EXPECT_EQ(names(app->getParkedWebServices()),
                  (std::vector<std::string>{"ServiceWebAppOpen", "ServiceWebDownloadShop"}));
        EXPECT_TRUE(app->getServiceList().empty());
        // Web work queued meanwhile waits with the parked services.
        app->queueService(ServiceWebDownloadShop);
        EXPECT_TRUE(app->getServiceList().empty());

        // The server recovers in time for the last retry.
        if (i + 1 == std::size(expected)) mode = Mode::Xml;
        // Taken before the frames run, as the retry is measured from the failure that was just
        // delivered.
        const double failedAt = app->getWebLastFailureTime();
        double previousFrame = headless.clock().now();
        // The frame limit has to cover the longest wait, 102.4, or the last passes would end
        // before the retry.
        ASSERT_TRUE(frameUntilWebStarted(7000));
        // Stepping back one interval gives the time of the frame before the retry. That frame must
        // not lie past the delay, which rules out a retry sent a frame late; the 1e-6 absorbs
        // rounding.
        previousFrame = headless.clock().now() - eng::Stage::get().frameInterval();
        // Re-sent on the first frame past the delay.
        EXPECT_GT(app->getLastServiceTime(), failedAt + expected[i]);
        EXPECT_LE(previousFrame, failedAt + expected[i] + 1e-6);
    }
    EXPECT_TRUE(server.waitForRequests(13, 5));
    // Twelve failures and the final success make thirteen requests, so the retries sent one
    // request at a time and never the shop.
    EXPECT_EQ(server.requestCount(), 13u);

    ASSERT_TRUE(deliverAnswers());
    // After the success the shop is back in the queue. Its own failure then starts again at 0.1
    // instead of continuing from 102.4.
    EXPECT_EQ(app->getWebRetryDelay(), 0);
    EXPECT_TRUE(app->getParkedWebServices().empty());
    mode = Mode::Drop;
    ASSERT_TRUE(frameUntilWebStarted(1));  // the shop follows at once, and fails
    ASSERT_TRUE(deliverAnswers());
    EXPECT_NEAR(app->getWebRetryDelay(), 0.1, 1e-9);
    EXPECT_EQ(paths().back(), "/m/shop.php");
}

TEST_F(Web, LocalWorkKeepsRunningWhileWebWorkIsParked) {
    mode = Mode::Error500;
    app->progressActivate();
    app->queueService(ServiceWebAppOpen);
    app->queueService(ServiceWebDownloadWorld);
    ASSERT_TRUE(frameUntilWebStarted(1));
    // Read while the request is outstanding, so the difference below comes from parking alone: one
    // for the failed service and one for the service that was still waiting.
    const int doneBefore = app->getProgressDone();
    ASSERT_TRUE(deliverAnswers());
    // Each parked service counts as a finished step of the start-up.
    EXPECT_EQ(app->getProgressDone(), doneBefore + 2);
    app->queueService(ServiceLoadLanguage);
    app->queueCustomService(4);
    // One frame is enough for both, since neither step is held; the custom step goes first
    // although it was queued last.
    headless.frame();
    EXPECT_EQ(apptest::startedFromTrace(),
              (std::vector<std::string>{"ServiceWebAppOpen", "C4", "ServiceLoadLanguage"}));
    EXPECT_EQ(app->getParkedWebServices().size(), 2u);
}

TEST_F(Web, ASilentServerRunsIntoTheClientTimeoutAndIsParked) {
    mode = Mode::Silent;
    // Shortens the wait on the client side, since this server never ends the request itself. The
    // timeout is then treated like any other failed answer.
    eng::Http::get().setTimeout(0.3);
    app->queueService(ServiceWebDownloadWorld);
    ASSERT_TRUE(frameUntilWebStarted(1));
    ASSERT_TRUE(deliverAnswers());
    EXPECT_EQ(names(app->getParkedWebServices()),
              (std::vector<std::string>{"ServiceWebDownloadWorld"}));
}

TEST_F(Web, KindsWithNothingToSendCompleteInTheSameFrame) {
    struct Case {
        Service kind;
        bool linkedPlayer;
        const char* path;  // nullptr: no request
    };
    const Case cases[] = {
        {ServiceWebFlush, false, nullptr},  // no pending records
        {ServiceWebRanking, false, nullptr},
        {ServiceWebRequests, false, nullptr},
        {ServiceWebRequests, true, "/m/requests.php"},
        {ServiceWebRanking, true, "/m/friends_top_ranking.php"},
        {ServiceWebInnerBox, true, nullptr},
        {ServiceWebDownloadAsset, true, nullptr},
        {ServiceWebDownloadLevels, true, nullptr},
        {ServiceWebDownloadLanguageContent, true, nullptr},
        {ServiceWebRequestsClick, true, nullptr},
        {ServiceWebDownloadShop, false, "/m/shop.php"},
        {ServiceWebDownloadLanguageVersion, false, "/m/seed/langues.php"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ZuServiceKindName(c.kind));
        // The parameter has the opposite sense of the table's column: a linked player is stored as
        // 0, an unlinked one as 1.
        app->setConfigParam(ConfigParam::isVirtualUser, c.linkedPlayer ? 0L : 1L);
        const size_t before = server.requestCount();
        app->queueService(c.kind);
        headless.frame();
        if (!c.path) {
            // An empty list after a single frame means the service was started and completed
            // within it, without waiting for an answer.
            EXPECT_TRUE(app->getServiceList().empty());
            continue;
        }
        ASSERT_EQ(app->getServicesInProgress(), 1);
        ASSERT_TRUE(server.waitForRequests(before + 1, 5));
        EXPECT_EQ(server.requests().back().path, c.path);
        ASSERT_TRUE(deliverAnswers());
        EXPECT_TRUE(app->getServiceList().empty());
    }
    // Four rows name a path. The total also catches a request sent by a row that expects none,
    // which the loop itself does not check.
    EXPECT_EQ(server.requestCount(), 4u);
}

TEST_F(Web, RequestsAreTracedWithoutTheirQuery) {
    app->invokeWebService(server.url("/m/shop.php?device_id=x&"), "");
    app->invokeWebService(server.url("/m/flush.php?a=1&"), "data=abc&");
    ASSERT_TRUE(server.waitForRequests(2, 5));
    // The traced number matches the length of the body: 0 for the empty one, 9 for "data=abc&".
    // The address is traced up to the question mark.
    const std::string history = ZuUtilsTraceHistoryGetAsString();
    EXPECT_NE(history.find("/ZuApp.invokeWebService.0." + server.url("/m/shop.php") + "<br>"),
              std::string::npos);
    EXPECT_NE(history.find("/ZuApp.invokeWebService.9." + server.url("/m/flush.php") + "<br>"),
              std::string::npos);
    const auto requests = server.requests();
    // The two requests may reach the server in either order, so the one with the body is found by
    // its method.
    const auto& post = requests[0].method == "POST" ? requests[0] : requests[1];
    EXPECT_EQ(post.body, "data=abc&");
}

TEST_F(Web, AnAnswerThatMatchesNoRunningWebServiceIsIgnored) {
    app->hold = {1};
    app->queueCustomService(1);
    app->queueService(ServiceWebDownloadShop);  // waiting behind the held step
    headless.frame();
    // A failing answer is the stricter check: if it were credited to the queue, it would park the
    // shop service and raise the delay.
    mode = Mode::Error500;
    app->invokeWebService(server.url("/m/invitations.php?"), "");  // sent outside the queue
    ASSERT_TRUE(deliverAnswers());
    EXPECT_TRUE(log.contains("matches no running web service"));
    // The one in progress is still the held step; the stray answer has neither ended it nor
    // started the shop.
    EXPECT_EQ(app->getServicesInProgress(), 1);
    EXPECT_TRUE(app->getParkedWebServices().empty());
    EXPECT_EQ(app->getWebRetryDelay(), 0);
}

TEST_F(Web, AnAnswerArrivingAfterTheApplicationWentIsDropped) {
    mode = Mode::Xml;
    app->queueService(ServiceWebDownloadShop);
    ASSERT_TRUE(frameUntilWebStarted(1));
    ASSERT_TRUE(server.waitForRequests(1, 5));
    eng::Stage::get().reset();  // the application is destroyed with its scene
    // The pointer does not own the application and would dangle after the reset.
    app = nullptr;
    ASSERT_TRUE(deliverAnswers());
    EXPECT_TRUE(log.contains("arrived after the application went"));
}

}  // namespace
