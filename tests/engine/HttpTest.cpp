// The HTTP client against a real server on 127.0.0.1: what reaches the server, when and
// where completions run, how failures arrive, who holds the request, and shutdown.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/Http.h"
#include "platform/headless/Headless.h"
#include "support/LoopbackHttpServer.h"

namespace {

using eng::Http;
using eng::HttpRequest;
using eng::HttpResponse;
using eng::Ref;
using test::HttpExchange;
using test::HttpReply;
using Clock = std::chrono::steady_clock;

// Copies by range and not as a C string, so a zero byte in the body would not cut the text short.
std::string text(const std::vector<char>& body) {
    return std::string(body.begin(), body.end());
}

// The client is shared by the whole program, while the server and the frame loop are new for each
// test. The client must be shut down in TearDown, before the members are destroyed, so that no
// transfer is still talking to a server that is going away.
class HttpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
        // against a server that did not start.
        ASSERT_TRUE(server.running());
        // These settings live in the shared client and some tests change them, so each test starts
        // by setting them again.
        Http::get().setConnectTimeout(0);
        Http::get().setTimeout(10);
        Http::get().setMaxResponseSize(Http::kDefaultMaxResponse);
    }
    void TearDown() override {
        Http::get().shutdown();
        Http::get().setTimeout(Http::kDefaultTimeout);
    }

    // Runs frames (virtual time) while real time passes, until `done` or the deadline.
    template <typename Pred>
    bool framesUntil(Pred done, double realSeconds = 10) {
        // The deadline is in real time because the network is: virtual time advances with the
        // frames and says nothing about how long the server has had to answer.
        const auto deadline = Clock::now() + std::chrono::duration<double>(realSeconds);
        // The condition is tested before the first frame, so if it already holds no frame is run.
        while (!done()) {
            if (Clock::now() > deadline) return false;
            headless.frame();
            // Gives the transfer and the server time to work. Without the pause the loop would
            // spin through a great number of frames while waiting.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // A request whose completion stores its response and counts its runs.
    struct Probe {
        // The probe shares ownership of the request, so tests can still question it after the
        // client has let go.
        Ref<HttpRequest> request;
        HttpResponse response;
        int runs = 0;
    };
    // The completion keeps a reference to p, so the probe must stay where it is until the
    // completion has run or the client has been shut down.
    void watch(Probe& p) {
        p.request->setCompletion([&p](HttpRequest&, const HttpResponse& r) {
            p.response = r;
            ++p.runs;
        });
    }

    eng::headless::Headless headless;
    test::LoopbackHttpServer server;
};

TEST_F(HttpTest, GetReachesTheServerWithPathQueryAndHeaders) {
    // The reply repeats the request target, which lets the test compare what was asked for from
    // both ends.
    server.setHandler([](const HttpExchange& r) {
        return HttpReply::ok("answer to " + r.target).header("X-Server", "loopback");
    });
    Probe p;
    // The query contains the escape %2E. It must arrive as written, neither decoded to a dot nor
    // escaped a second time.
    p.request = HttpRequest::create(HttpRequest::Method::Get,
                                    server.url("/m/app_open.php?os=android&v=1%2E6"), "app_open");
    p.request->addHeader("X-Zu-Test: 42");
    watch(p);
    Http::get().send(p.request);
    ASSERT_TRUE(framesUntil([&] { return p.runs > 0; }));

    EXPECT_TRUE(p.response.succeeded) << p.response.error;
    EXPECT_EQ(p.response.status, 200);
    EXPECT_EQ(text(p.response.body), "answer to /m/app_open.php?os=android&v=1%2E6");
    EXPECT_EQ(p.request->tag(), "app_open");
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].path, "/m/app_open.php");
    EXPECT_EQ(seen[0].query, "os=android&v=1%2E6");
    // Added as X-Zu-Test and looked up in lower case: header names are compared without regard to
    // case.
    EXPECT_EQ(seen[0].header("x-zu-test"), "42");
    EXPECT_TRUE(seen[0].body.empty());
}

TEST_F(HttpTest, PostSendsTheBodyAsIsAndAnyStatusCountsAsCompleted) {
    // A 404 is still a complete answer. The flag succeeded tells whether the exchange worked, and
    // judging the status is left to the caller.
    server.setHandler([](const HttpExchange&) { return HttpReply::withStatus(404, "nope"); });
    // Larger than curl's threshold for waiting on "100 Continue", with bytes a careless
    // client would re-encode.
    std::string body = "content=<br>SIGNAL.SIGSEGV&x=%26+\xC3\xA9";
    // The first part is 35 bytes long, so the body has 70035 bytes in total.
    body += std::string(70000, 'z');
    Probe p;
    p.request = HttpRequest::create(HttpRequest::Method::Post, server.url("/m/errorlog.php?"));
    p.request->setBody(body);
    p.request->addHeader("Content-Type: application/x-www-form-urlencoded");
    watch(p);
    Http::get().send(p.request);
    ASSERT_TRUE(framesUntil([&] { return p.runs > 0; }));

    EXPECT_TRUE(p.response.succeeded) << p.response.error;
    EXPECT_EQ(p.response.status, 404);
    EXPECT_EQ(text(p.response.body), "nope");
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    // The question mark with nothing after it must survive as part of the target.
    EXPECT_EQ(seen[0].target, "/m/errorlog.php?");
    EXPECT_EQ(seen[0].body, body);
    EXPECT_EQ(seen[0].header("Content-Type"), "application/x-www-form-urlencoded");
    // The length counts bytes, not characters: the accented letter at the end of the first part
    // counts as two.
    EXPECT_EQ(seen[0].header("Content-Length"), std::to_string(body.size()));
}

TEST_F(HttpTest, CompletionRunsOnTheMainThreadInALaterFrameNeverInsideSend) {
    const auto mainThread = std::this_thread::get_id();
    bool insideSend = false;
    bool ranInsideSend = false;
    std::thread::id ranOn;
    uint64_t frameOfCompletion = 0;
    int runs = 0;
    auto request = HttpRequest::create(HttpRequest::Method::Get, server.url("/quick"));
    // Only takes notes. The checks follow in the test body, once the frame loop has returned.
    request->setCompletion([&](HttpRequest&, const HttpResponse&) {
        ranInsideSend = insideSend;
        ranOn = std::this_thread::get_id();
        frameOfCompletion = headless.stage().frameCount();
        ++runs;
    });
    headless.frames(3);
    // The send happens between frames. The completion reads the same counter, and a greater value
    // there proves that a later frame delivered it.
    const uint64_t frameOfSend = headless.stage().frameCount();
    insideSend = true;
    Http::get().send(request);
    insideSend = false;

    // No frame has run since the send, so even a very fast answer must not have been delivered
    // yet.
    EXPECT_EQ(runs, 0);

    ASSERT_TRUE(framesUntil([&] { return runs > 0; }));
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(ranInsideSend);
    EXPECT_EQ(ranOn, mainThread);
    EXPECT_GT(frameOfCompletion, frameOfSend);
}

TEST_F(HttpTest, FinishedTransfersWaitForTheFrameLoop) {
    int runs = 0;
    auto request = HttpRequest::create(HttpRequest::Method::Get, server.url("/wait"));
    request->setCompletion([&](HttpRequest&, const HttpResponse&) { ++runs; });
    Http::get().send(request);
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    // Polls without running a frame, which shows that the transfer makes progress without the
    // frame loop. The deadline turns a stuck transfer into a failed assertion instead of an
    // endless loop.
    while (!request->transferDone() && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(request->transferDone());
    // Leaves time for a completion wrongly started from outside the frame loop to show itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(runs, 0);  // nothing ran without a frame
    // The transfer is over, but the request counts as in flight until its completion has been
    // delivered.
    EXPECT_EQ(Http::get().inFlight(), 1u);
    // A single frame is enough to deliver a transfer that has already finished.
    headless.frame();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(Http::get().inFlight(), 0u);
}

TEST_F(HttpTest, TheClientHoldsTheRequestUntilItsCompletionHasRun) {
    auto request = HttpRequest::create(HttpRequest::Method::Get, server.url("/ref"));
    int32_t countInside = 0;
    // A live request has a count of at least 1, so countInside can use 0 to mean that the
    // completion has not run.
    request->setCompletion(
        [&](HttpRequest& r, const HttpResponse&) { countInside = r.refCount(); });
    ASSERT_EQ(request->refCount(), 1);
    Http::get().send(request);
    // One reference belongs to this test and one to the client. The count goes 1, 2 after the
    // send, 2 inside the completion, and 1 again afterwards.
    EXPECT_EQ(request->refCount(), 2);
    EXPECT_TRUE(request->inFlight());
    EXPECT_EQ(Http::get().inFlight(), 1u);
    ASSERT_TRUE(framesUntil([&] { return countInside != 0; }));
    EXPECT_EQ(countInside, 2);  // still held while the completion runs
    // The wait above ends right after the frame that ran the completion, so the client must have
    // dropped its reference within that same frame.
    EXPECT_EQ(request->refCount(), 1);
    EXPECT_FALSE(request->inFlight());
    EXPECT_TRUE(request->transferDone());
    EXPECT_EQ(Http::get().inFlight(), 0u);
}

TEST_F(HttpTest, ARequestWhoseOnlyOwnerIsTheClientIsFreedAfterItsCompletion) {
    bool ran = false;
    // The completion owns a token; the token dies exactly when the request does.
    auto token = std::make_shared<int>(0);
    // Watches the token without keeping it alive, so it can report when the last owner is gone.
    const std::weak_ptr<int> alive = token;
    {
        auto request =
            HttpRequest::create(HttpRequest::Method::Get, server.url("/fire-and-forget"));
        // The copy of the token lives in the completion, and the completion lives in the request.
        // When the inner scope ends, the client is the request's last owner.
        request->setCompletion([&ran, token](HttpRequest&, const HttpResponse&) { ran = true; });
        Http::get().send(request);
    }
    // Drops the test's own copy. With it still held, the token would outlive the request and the
    // final check would fail.
    token.reset();
    EXPECT_FALSE(alive.expired());
    ASSERT_TRUE(framesUntil([&] { return ran; }));
    EXPECT_TRUE(alive.expired());
}

TEST_F(HttpTest, TransportFailuresArriveAsUnsuccessfulCompletions) {
    struct Case {
        const char* name;
        std::string url;
        HttpReply reply;
    };
    // A port number of 0 means that no closed port was found, and the refused case could not be
    // tried.
    const uint16_t closed = test::closedLoopbackPort();
    ASSERT_NE(closed, 0);
    // The ftp case uses the server's open port, so a closed port cannot be what makes it fail. The
    // redirect case starts as ordinary http, which shows that the limit on schemes also applies to
    // the target of a redirect.
    const std::vector<Case> cases = {
        {"refused", "http://127.0.0.1:" + std::to_string(closed) + "/m/x.php", HttpReply::ok()},
        {"dropped", server.url("/drop"), HttpReply::drop()},
        {"redirect to file", server.url("/to-file"), HttpReply::redirect("file:///etc/passwd")},
        {"not http", "ftp://127.0.0.1:" + std::to_string(server.port()) + "/x", HttpReply::ok()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reply is copied into the handler because the server is a fixture member and keeps
        // the handler after the table of cases is gone.
        server.setHandler([reply = c.reply](const HttpExchange&) { return reply; });
        Probe p;
        p.request = HttpRequest::create(HttpRequest::Method::Get, c.url);
        watch(p);
        Http::get().send(p.request);
        ASSERT_TRUE(framesUntil([&] { return p.runs > 0; }));
        EXPECT_EQ(p.runs, 1);
        EXPECT_FALSE(p.response.succeeded);
        EXPECT_FALSE(p.response.error.empty());
        // Also holds for the redirect: nothing read from the file may reach the caller.
        EXPECT_TRUE(p.response.body.empty());
    }
}

TEST_F(HttpTest, RedirectsWithinHttpAreFollowed) {
    server.setHandler([](const HttpExchange& r) {
        // The target is given without a host, so the client has to complete it from the address it
        // asked first.
        if (r.path == "/old") return HttpReply::redirect("/new?k=v");
        return HttpReply::ok("moved to " + r.target);
    });
    Probe p;
    p.request = HttpRequest::create(HttpRequest::Method::Get, server.url("/old"));
    watch(p);
    Http::get().send(p.request);
    ASSERT_TRUE(framesUntil([&] { return p.runs > 0; }));
    EXPECT_TRUE(p.response.succeeded) << p.response.error;
    // The caller sees the final answer alone, with the query of the redirect target intact.
    EXPECT_EQ(text(p.response.body), "moved to /new?k=v");
}

TEST_F(HttpTest, ASilentServerRunsIntoTheTimeout) {
    // Half a second is far below the ten seconds framesUntil waits, so it is the client that gives
    // up and not the test.
    Http::get().setTimeout(0.5);
    server.setHandler([](const HttpExchange&) { return HttpReply::silent(); });
    Probe p;
    p.request = HttpRequest::create(HttpRequest::Method::Post, server.url("/m/flush.php"));
    p.request->setBody("records");
    watch(p);
    Http::get().send(p.request);
    ASSERT_TRUE(framesUntil([&] { return p.runs > 0; }, 10));
    EXPECT_FALSE(p.response.succeeded);
    // Status 0 means that no status was received.
    EXPECT_EQ(p.response.status, 0);
    EXPECT_NE(p.response.error.find("timed out"), std::string::npos) << p.response.error;
    // A request that timed out is not sent again by the client. The server may already have acted
    // on it.
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(HttpTest, OversizedAnswersFail) {
    Http::get().setMaxResponseSize(1000);
    // 5000 bytes against a limit of 1000. The bytes received before the limit was hit are not
    // handed over, and the error text names the limit.
    server.setHandler([](const HttpExchange&) { return HttpReply::ok(std::string(5000, 'x')); });
    Probe p;
    p.request = HttpRequest::create(HttpRequest::Method::Get, server.url("/big"));
    watch(p);
    Http::get().send(p.request);
    ASSERT_TRUE(framesUntil([&] { return p.runs > 0; }));
    EXPECT_FALSE(p.response.succeeded);
    EXPECT_NE(p.response.error.find("1000"), std::string::npos) << p.response.error;
    EXPECT_TRUE(p.response.body.empty());
}

TEST_F(HttpTest, HeaderLinesCannotSmuggleMoreHeaders) {
    auto request = HttpRequest::create(HttpRequest::Method::Get, server.url("/h"));
    // The whole line is refused, not cut at the line break: cutting would have left X-One in the
    // list.
    request->addHeader("X-One: 1\r\nX-Two: 2");
    request->addHeader("X-Three: 3");
    EXPECT_EQ(request->headers(), std::vector<std::string>{"X-Three: 3"});
    bool ran = false;
    request->setCompletion([&](HttpRequest&, const HttpResponse&) { ran = true; });
    Http::get().send(request);
    ASSERT_TRUE(framesUntil([&] { return ran; }));
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    // Checks the bytes that reached the server as well, since the list alone does not show what
    // was sent.
    EXPECT_FALSE(seen[0].hasHeader("X-One"));
    EXPECT_FALSE(seen[0].hasHeader("X-Two"));
    EXPECT_EQ(seen[0].header("X-Three"), "3");
}

TEST_F(HttpTest, ManyConcurrentRequestsEachCompleteExactlyOnce) {
    constexpr int kCount = 60;
    server.setHandler([](const HttpExchange& r) { return HttpReply::ok(r.path); });
    // Both vectors get their full size at once, because the completions write to them by index.
    std::vector<int> runs(kCount, 0);
    std::vector<std::string> bodies(kCount);
    std::vector<Ref<HttpRequest>> requests;
    for (int i = 0; i < kCount; ++i) {
        // Odd numbers are posted and even ones fetched, so both methods overlap. Request 7, for
        // example, is a POST to /n/7 with tag 7 and body n=7.
        auto r = HttpRequest::create(i % 2 ? HttpRequest::Method::Post : HttpRequest::Method::Get,
                                     server.url("/n/" + std::to_string(i)), std::to_string(i));
        if (i % 2) r->setBody("n=" + std::to_string(i));
        // The index is captured by value: a reference to the loop variable would be dangling by
        // the time the completions run.
        r->setCompletion([&runs, &bodies, i](HttpRequest& req, const HttpResponse& resp) {
            EXPECT_EQ(req.tag(), std::to_string(i));
            bodies[i] = text(resp.body);
            ++runs[i];
        });
        requests.push_back(r);
        Http::get().send(r);
    }
    // Exactly 60, however fast the server is, because requests leave the count when a frame
    // delivers them and no frame has run yet.
    EXPECT_EQ(Http::get().inFlight(), static_cast<size_t>(kCount));
    ASSERT_TRUE(framesUntil([&] { return Http::get().inFlight() == 0; }, 20));
    headless.frames(5);  // nothing more may arrive
    for (int i = 0; i < kCount; ++i) {
        EXPECT_EQ(runs[i], 1) << i;
        // Each body must match its own index, which would show answers delivered to the wrong
        // request.
        EXPECT_EQ(bodies[i], "/n/" + std::to_string(i));
        EXPECT_EQ(requests[i]->refCount(), 1);
    }
    EXPECT_EQ(server.requestCount(), static_cast<size_t>(kCount));
}

TEST_F(HttpTest, ACompletionMaySendItsRequestAgain) {
    int runs = 0;
    uint64_t firstFrame = 0, secondFrame = 0;
    auto request = HttpRequest::create(HttpRequest::Method::Get, server.url("/retry"));
    request->setCompletion([&](HttpRequest& r, const HttpResponse&) {
        ++runs;
        if (runs == 1) {
            firstFrame = headless.stage().frameCount();
            // The count is kept in the request itself, so a new Ref can be made from its address.
            // The send is accepted here although sending a request in flight has no effect, so the
            // request must be free again before its completion is called.
            Http::get().send(Ref<HttpRequest>(&r));
        } else {
            secondFrame = headless.stage().frameCount();
        }
    });
    Http::get().send(request);
    ASSERT_TRUE(framesUntil([&] { return runs == 2; }));
    // The second completion comes in a later frame and not nested inside the first.
    EXPECT_GT(secondFrame, firstFrame);
    EXPECT_EQ(server.requestCount(), 2u);
    // Both rounds have given back their reference, and the test's own is left.
    EXPECT_EQ(request->refCount(), 1);
}

TEST_F(HttpTest, ShutdownAbortsTransfersInFlightAndTheClientStartsAgain) {
    server.setHandler([](const HttpExchange&) { return HttpReply::silent(); });
    Http::get().setTimeout(0);  // nothing but shutdown can end these transfers
    std::vector<Ref<HttpRequest>> requests;
    int runs = 0;
    for (int i = 0; i < 5; ++i) {
        auto r =
            HttpRequest::create(HttpRequest::Method::Get, server.url("/hang/" + std::to_string(i)));
        r->setCompletion([&](HttpRequest&, const HttpResponse&) { ++runs; });
        Http::get().send(r);
        requests.push_back(r);
    }
    // Waits until the server has read all five requests. Otherwise shutdown might come before the
    // connections exist and would have nothing to abort.
    ASSERT_TRUE(server.waitForRequests(5, 10));
    EXPECT_EQ(server.openConnections(), 5u);
    Http::get().shutdown();
    EXPECT_EQ(Http::get().inFlight(), 0u);
    for (const auto& r : requests) {
        // Shutdown gives back the client's references before it returns, without running the
        // completions.
        EXPECT_EQ(r->refCount(), 1);
        EXPECT_FALSE(r->inFlight());
    }
    // Runs a few frames so that a completion still queued would be noticed.
    headless.frames(3);
    EXPECT_EQ(runs, 0);
    // The aborted transfers really let go of their connections.
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    // The server learns of a closed connection in its own time, so the count is polled.
    while (server.openConnections() > 0 && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(server.openConnections(), 0u);

    server.setHandler([](const HttpExchange&) { return HttpReply::ok("back"); });
    Http::get().setTimeout(10);
    Probe p;
    p.request = HttpRequest::create(HttpRequest::Method::Get, server.url("/after"));
    watch(p);
    // No separate start call is needed: sending after a shutdown brings the client back to work.
    Http::get().send(p.request);
    ASSERT_TRUE(framesUntil([&] { return p.runs > 0; }));
    EXPECT_TRUE(p.response.succeeded) << p.response.error;
    EXPECT_EQ(text(p.response.body), "back");
}

TEST_F(HttpTest, ARequestInFlightIsNotSentTwice) {
    server.setHandler([](const HttpExchange&) { return HttpReply::ok(); });
    int runs = 0;
    auto request = HttpRequest::create(HttpRequest::Method::Get, server.url("/once"));
    request->setCompletion([&](HttpRequest&, const HttpResponse&) { ++runs; });
    Http::get().send(request);
    // The second send must change nothing: one entry in flight, one completion, one request at the
    // server.
    Http::get().send(request);
    EXPECT_EQ(Http::get().inFlight(), 1u);
    ASSERT_TRUE(framesUntil([&] { return runs > 0; }));
    // Extra frames after the first completion, so that a late duplicate would be counted.
    headless.frames(5);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(server.requestCount(), 1u);
}

}  // namespace
