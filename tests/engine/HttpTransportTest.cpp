// The HTTP client's queue over a transport the test drives by hand, and the client of a
// program without one: what a transport is handed, in which order completions run, what
// replacing the transport does to requests in flight, and the failure without a network.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Http.h"
#include "engine/Log.h"
#include "platform/curl/CurlNetwork.h"
#include "platform/headless/Headless.h"

namespace {

using eng::Http;
using eng::HttpRequest;
using eng::HttpResponse;
using eng::HttpResult;
using eng::HttpTransfer;
using eng::Ref;

// What the test's transport saw; outlives the transport, which the client destroys.
struct Seen {
    // Transfers stay here after start(), so a test can read their ids and settings and decide
    // when, or whether, each one finishes.
    std::vector<HttpTransfer> started;
    // Results a test places here are handed to the client at its next takeFinished().
    std::vector<HttpResult> toFinish;
    int destroyed = 0;
};

// Does no work of its own: start() stores the transfer, and nothing finishes until the test fills
// toFinish.
class HandTransport : public eng::HttpTransport {
public:
    explicit HandTransport(Seen& seen) : mSeen(seen) {}
    // Counting here shows the moment at which the client lets go of a transport.
    ~HandTransport() override { ++mSeen.destroyed; }
    void start(HttpTransfer transfer) override { mSeen.started.push_back(std::move(transfer)); }
    std::vector<HttpResult> takeFinished() override {
        std::vector<HttpResult> out;
        // The swap leaves toFinish empty, so each result is handed over once.
        out.swap(mSeen.toFinish);
        return out;
    }

private:
    Seen& mSeen;
};

// Builds a response that arrived, whatever its status: a 404 made here still has succeeded set.
// The id ties it to a started transfer.
HttpResult answer(uint64_t id, long status, const std::string& body) {
    HttpResult r;
    r.id = id;
    r.response.succeeded = true;
    r.response.status = status;
    r.response.body.assign(body.begin(), body.end());
    return r;
}

class HttpTransportTest : public ::testing::Test {
protected:
    HttpTransportTest() {
        mPreviousSink = eng::setLogSink([this](const std::string& line) { logged.push_back(line); });
    }
    // Http is shared by the whole program, so each setting a test may have changed is put back.
    // Replacing the transport comes first, while seen and next still exist for its destructor to
    // count in, and the log sink goes last.
    ~HttpTransportTest() override {
        // Back to the network every other test of this program has.
        eng::useCurlNetwork();
        Http::get().setTimeout(Http::kDefaultTimeout);
        Http::get().setConnectTimeout(0);
        Http::get().setCaFile("");
        Http::get().setMaxResponseSize(Http::kDefaultMaxResponse);
        eng::setLogSink(mPreviousSink);
    }
    // Hands over a factory, not a transport; the client runs it at the next send.
    void useHand() {
        Http::get().setTransport([this] { return std::make_unique<HandTransport>(seen); });
    }
    int loggedWith(const std::string& part) const {
        int n = 0;
        // The comparison adds 1 for each line that contains the part and 0 for the others.
        for (const auto& l : logged) n += l.find(part) != std::string::npos;
        return n;
    }

    Seen seen, next;  // before the transports they watch go, in the destructor's body
    std::vector<std::string> logged;
    eng::headless::Headless headless;

private:
    eng::LogSink mPreviousSink;
};

TEST_F(HttpTransportTest, TheTransportGetsACopyOfTheRequestAndTheClientsSettings) {
    useHand();
    Http::get().setConnectTimeout(2.5);
    Http::get().setTimeout(7);
    Http::get().setMaxResponseSize(1234);
    Http::get().setCaFile("/tmp/authorities.pem");
    auto request = HttpRequest::create(HttpRequest::Method::Post, "http://127.0.0.1:9/m/x.php?a=1");
    request->setBody("content=42");
    request->addHeader("X-One: 1");
    Http::get().send(request);

    ASSERT_EQ(seen.started.size(), 1u);
    // A reference into the vector, valid only because nothing else is sent in this test.
    const HttpTransfer& t = seen.started[0];
    EXPECT_EQ(t.method, HttpRequest::Method::Post);
    EXPECT_EQ(t.url, "http://127.0.0.1:9/m/x.php?a=1");
    EXPECT_EQ(t.body, "content=42");
    EXPECT_EQ(t.headers, (std::vector<std::string>{"X-One: 1"}));
    EXPECT_EQ(t.connectTimeout, 2.5);
    EXPECT_EQ(t.timeout, 7);
    EXPECT_EQ(t.maxResponse, 1234u);
    EXPECT_EQ(t.caFile, "/tmp/authorities.pem");
    EXPECT_NE(t.id, 0u);
    // The one thing the transport may touch of the request: the flag it raises at the end.
    ASSERT_NE(t.done, nullptr);
    EXPECT_FALSE(request->transferDone());
    // The transport's side raises the flag, and the request reports it at once, without a frame in
    // between.
    t.done->store(true);
    EXPECT_TRUE(request->transferDone());
}

TEST_F(HttpTransportTest, CompletionsRunInTheOrderTransfersFinishedAndUnknownIdsAreIgnored) {
    useHand();
    std::vector<std::string> ran;
    std::vector<Ref<HttpRequest>> requests;
    for (const char* name : {"a", "b", "c"}) {
        auto r = HttpRequest::create(HttpRequest::Method::Get, std::string("http://h/") + name, name);
        // The third argument of create() comes back as tag(), which is how the completion tells
        // the three requests apart.
        r->setCompletion([&ran](HttpRequest& req, const HttpResponse& resp) {
            ran.push_back(req.tag() + ":" + std::to_string(resp.status) + ":" +
                          std::string(resp.body.begin(), resp.body.end()));
        });
        Http::get().send(r);
        requests.push_back(r);
    }
    ASSERT_EQ(seen.started.size(), 3u);
    // One reference is the test's own, the other the client's for as long as the request is in
    // flight.
    EXPECT_EQ(requests[0]->refCount(), 2);
    // The transfers started as a, b, c. Here c finishes before a, an id that was never started
    // comes between them, and b stays unfinished.
    seen.toFinish.push_back(answer(seen.started[2].id, 200, "C"));
    seen.toFinish.push_back(answer(987654, 200, "stray"));
    seen.toFinish.push_back(answer(seen.started[0].id, 404, "A"));
    headless.frame();
    EXPECT_EQ(ran, (std::vector<std::string>{"c:200:C", "a:404:A"}));
    EXPECT_EQ(Http::get().inFlight(), 1u);
    // After the completion the client has given up its reference, and only the test's is left.
    EXPECT_EQ(requests[0]->refCount(), 1);
    EXPECT_FALSE(requests[0]->inFlight());
    EXPECT_TRUE(requests[1]->inFlight());

    // A result is delivered once, however many frames follow.
    headless.frames(3);
    EXPECT_EQ(ran.size(), 2u);
}

TEST_F(HttpTransportTest, ReplacingTheTransportDropsWhatItCarriedWithoutCompletions) {
    useHand();
    int runs = 0;
    auto request = HttpRequest::create(HttpRequest::Method::Get, "http://h/long");
    request->setCompletion([&runs](HttpRequest&, const HttpResponse&) { ++runs; });
    Http::get().send(request);
    ASSERT_EQ(seen.started.size(), 1u);
    // Kept so that an answer for the dropped transfer can be made later.
    const uint64_t oldId = seen.started[0].id;

    Http::get().setTransport([this] { return std::make_unique<HandTransport>(next); });
    // The old transport is destroyed inside setTransport() itself, not at a later frame.
    EXPECT_EQ(seen.destroyed, 1);
    EXPECT_EQ(Http::get().inFlight(), 0u);
    EXPECT_EQ(request->refCount(), 1);
    EXPECT_FALSE(request->inFlight());
    // The new transport is made at the next send, which the dropped request may be.
    EXPECT_EQ(next.started.size(), 0u);
    Http::get().send(request);
    ASSERT_EQ(next.started.size(), 1u);
    EXPECT_NE(next.started[0].id, oldId);
    // A late answer to the dropped transfer. The resent request has a new id, so this must not
    // complete it; were ids reused, runs would be 1 after this frame.
    next.toFinish.push_back(answer(oldId, 200, "late"));
    headless.frame();
    EXPECT_EQ(runs, 0);
    next.toFinish.push_back(answer(next.started[0].id, 200, "ok"));
    headless.frame();
    // The completion set before the drop is still attached and runs for the second sending.
    EXPECT_EQ(runs, 1);
}

// A client without a network, either with no factory at all or with one whose transport only gives
// a reason. In both cases that reason must reach the response and the log.
struct Missing {
    const char* what;
    bool withFactory;
    std::string reason;
};

TEST_F(HttpTransportTest, WithoutANetworkEveryRequestFailsAtTheNextFrameAndTheReasonIsLoggedOnce) {
    const Missing cases[] = {
        {"no transport at all", false, Http::kNoTransport},
        {"the program's own reason", true, "no network in the simulator"},
    };
    for (const Missing& c : cases) {
        SCOPED_TRACE(c.what);
        // The log is counted separately for each case.
        logged.clear();
        if (c.withFactory) {
            const std::string reason = c.reason;
            // The factory keeps its own copy of the reason, since the client may hold it beyond
            // this pass of the loop.
            Http::get().setTransport(
                [reason] { return std::make_unique<eng::HttpNoTransport>(reason); });
        } else {
            Http::get().setTransport({});
        }
        std::vector<HttpResponse> got;
        std::vector<Ref<HttpRequest>> requests;
        for (int i = 0; i < 3; ++i) {
            auto r = HttpRequest::create(HttpRequest::Method::Get, "http://127.0.0.1:9/m/x.php");
            // Copies each response, because got is examined after the completion has returned.
            r->setCompletion([&got](HttpRequest&, const HttpResponse& resp) { got.push_back(resp); });
            Http::get().send(r);
            requests.push_back(r);
        }
        EXPECT_TRUE(got.empty());  // never inside send()
        headless.frame();
        ASSERT_EQ(got.size(), 3u);
        for (const HttpResponse& r : got) {
            EXPECT_FALSE(r.succeeded);
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.error, c.reason);
        }
        for (const auto& r : requests) {
            // A failed transfer counts as done too, so code waiting on the flag does not wait
            // forever.
            EXPECT_TRUE(r->transferDone());
            EXPECT_EQ(r->refCount(), 1);
        }
        // Retried for a while, as the game does: the reason was said once.
        for (int i = 0; i < 20; ++i) {
            Http::get().send(requests[0]);
            headless.frame();
        }
        // Three first failures and twenty retries: each one ran its completion, yet together they
        // logged the reason once.
        EXPECT_EQ(got.size(), 23u);
        EXPECT_EQ(loggedWith(c.reason), 1);
    }
}

}  // namespace
