// The server killed at random moments during results uploads, as a phone's network or a
// crashed host would leave it: the game sends again every record it holds no answer for, and
// after hundreds of kills every accepted record is stored exactly once.
#include <httplib.h>

#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "ServerTestSupport.h"

namespace {

struct Flushed {
    bool answered = false;
    std::vector<std::string> successes;  // "success" of each result, in order
};

Flushed postFlush(int port, const std::string& target, const std::string& body) {
    Flushed f;
    httplib::Client c("127.0.0.1", port);
    c.set_connection_timeout(5, 0);
    c.set_read_timeout(30, 0);
    auto r = c.Post(target.c_str(), body, "application/x-www-form-urlencoded");
    if (!r || r->status != 200) return f;
    ZuXmlNode root = ServerTestRoot(ZuServerAnswer{r->status, "", r->body});
    const ZuXmlNode* results = root.getChildByType("flush_results");
    if (!results) return f;
    f.answered = true;
    for (const auto& res : results->children) f.successes.push_back(res.getAttrValue("success"));
    return f;
}

TEST(ServerKill, KilledDuringFlushesNeverLosesNorRepeatsAResult) {
    TempDir dir;
    const std::string db = "sqlite:" + dir.file("kill.sqlite");
    const std::vector<std::string> args = {"--db", db, "--quiet", "--content",
                                           std::string(MORSELMAW_SOURCE_DIR) + "/data"};
    auto server = std::make_unique<ServerProcess>(args, dir.file("log.txt"));
    ASSERT_TRUE(server->started()) << server->log();

    httplib::Client first("127.0.0.1", server->port());
    auto reg = first.Get("/m/app_open.php?device_id=dev-k&os=android&version=1.21&push_token=&type=1&");
    ASSERT_TRUE(reg);
    ZuXmlNode root = ServerTestRoot(ZuServerAnswer{reg->status, "", reg->body});
    const std::string id = root.getChildValueByType("id_inscri"), key = root.getChildValueByType("zu_key");
    ASSERT_FALSE(id.empty());
    const std::string target = "/m/flush.php?zu_auth_id_inscri=" + id + "&zu_auth_key=" + key +
                               "&os=android&version=1.21&";

    // Each record of a flush is its own transaction: with twenty records per flush, a kill
    // during the upload often falls between two commits. The kills are spread over the time
    // an upload takes on this build, measured first, so a fast build is hit as often.
    const long kPerFlush = 20;
    long nextFlushId = 0;
    auto makeBody = [&](int round) {
        ZuXmlNode data("flush_data");
        // Lost level-1 results: each one applied adds one play and nothing else.
        for (long k = 0; k < kPerFlush; ++k) ServerTestAddGameEnd(data, nextFlushId + k, 1, false, 10 + round);
        nextFlushId += kPerFlush;
        return ServerWorld::flushBody("dev-k", data);
    };
    auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(postFlush(server->port(), target, makeBody(-1)).answered);
    long uploadUs = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count();
    std::mt19937 random(20261230);
    std::uniform_int_distribution<long> delayUs(0, std::max(2000L, uploadUs * 3 / 2));
    const int kKills = 200;
    int killedBeforeAnswer = 0, committedUnanswered = 0;
    for (int round = 0; round < kKills; ++round) {
        const long before = nextFlushId;
        const std::string body = makeBody(round);

        Flushed sent;
        std::thread sender([&] { sent = postFlush(server->port(), target, body); });
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        server->kill(SIGKILL);
        sender.join();
        server->wait();
        if (!sent.answered) {
            ++killedBeforeAnswer;
            // Whether the kill fell after a commit: records are stored, the game never heard
            // so and will send them again.
            std::string error;
            auto look = ZuServerStorage::open(db, error);
            ASSERT_TRUE(look) << error;
            auto n = look->counts();
            ASSERT_TRUE(n);
            if (n->flushes > before) ++committedUnanswered;
        }

        server = std::make_unique<ServerProcess>(args, dir.file("log.txt"));
        ASSERT_TRUE(server->started()) << "restart " << round << ": " << server->log();
        // Sent again until answered, as the game's queue does: every record must come back
        // as taken, whether it was applied before the kill or now.
        Flushed again;
        for (int attempt = 0; attempt < 5 && !again.answered; ++attempt) again = postFlush(server->port(), target, body);
        ASSERT_TRUE(again.answered) << "round " << round;
        EXPECT_EQ(again.successes, std::vector<std::string>(kPerFlush, "1")) << "round " << round;
    }
    server.reset();

    std::string error;
    auto storage = ZuServerStorage::open(db, error);
    ASSERT_TRUE(storage) << error;
    auto n = storage->counts();
    ASSERT_TRUE(n);
    EXPECT_EQ(n->flushes, nextFlushId);
    EXPECT_EQ(n->results, nextFlushId);
    // The kills must have hit requests in flight, some after their commit, or this proved
    // nothing.
    EXPECT_GT(killedBeforeAnswer, kKills / 10);
    EXPECT_GT(committedUnanswered, 0);
    RecordProperty("killed_before_answer", killedBeforeAnswer);
    RecordProperty("committed_unanswered", committedUnanswered);
}

}  // namespace
