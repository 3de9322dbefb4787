// Two server processes on one PostgreSQL database, as behind a load balancer: one player's
// requests go alternately to each, records are sent again to the other one and raced to
// both at once, and the database ends with every record applied exactly once.
#include <httplib.h>

#include <gtest/gtest.h>

#include <thread>

#include "ServerTestSupport.h"

namespace {

ZuXmlNode rootOf(const httplib::Result& r) {
    if (!r) return ZuXmlNode();
    return ServerTestRoot(ZuServerAnswer{r->status, "", r->body});
}

std::vector<std::string> successes(const ZuXmlNode& root) {
    std::vector<std::string> out;
    if (const ZuXmlNode* results = root.getChildByType("flush_results"))
        for (const auto& r : results->children) out.push_back(r.getAttrValue("success"));
    return out;
}

TEST(ServerScale, TwoServersOnOneDatabaseApplyEachRecordOnce) {
    if (!ServerTestNeedPostgres()) return;
    const std::string url = ServerTestPostgresSchemaUrl();
    ASSERT_FALSE(url.empty());
    TempDir dir;
    std::vector<std::unique_ptr<ServerProcess>> servers;
    std::vector<std::unique_ptr<httplib::Client>> clients;
    for (int i = 0; i < 2; ++i) {
        servers.push_back(std::make_unique<ServerProcess>(
            std::vector<std::string>{"--db", url, "--content", std::string(MORSELMAW_SOURCE_DIR) + "/data"},
            dir.file("log" + std::to_string(i) + ".txt")));
        ASSERT_TRUE(servers.back()->started()) << servers.back()->log();
        clients.push_back(std::make_unique<httplib::Client>("127.0.0.1", servers.back()->port()));
        clients.back()->set_read_timeout(30, 0);
    }

    ZuXmlNode reg = rootOf(clients[0]->Get("/m/app_open.php?device_id=dev-s&os=android&version=1.21&push_token=&type=1&"));
    const std::string id = reg.getChildValueByType("id_inscri"), key = reg.getChildValueByType("zu_key");
    ASSERT_FALSE(id.empty());
    const std::string auth = "zu_auth_id_inscri=" + id + "&zu_auth_key=" + key + "&";
    const std::string flushTarget = "/m/flush.php?" + auth + "os=android&version=1.21&";

    // Levels 1..20 won in order, each result sent to one server and then again to the other.
    const long kLevels = 20;
    std::string error;
    auto content = ZuServerContent::load(std::string(MORSELMAW_SOURCE_DIR) + "/data", error);
    ASSERT_TRUE(content) << error;
    long expectedCoins = 1000;
    for (long level = 1; level <= kLevels; ++level) {
        ZuXmlNode data("flush_data");
        ServerTestAddGameEnd(data, level, level, true, 100000);
        const std::string body = ServerWorld::flushBody("dev-s", data);
        auto& to = *clients[level % 2];
        auto& other = *clients[(level + 1) % 2];
        ZuXmlNode a = rootOf(to.Post(flushTarget.c_str(), body, "application/x-www-form-urlencoded"));
        ZuXmlNode b = rootOf(other.Post(flushTarget.c_str(), body, "application/x-www-form-urlencoded"));
        EXPECT_EQ(successes(a), std::vector<std::string>{"1"}) << level;
        EXPECT_EQ(successes(b), std::vector<std::string>{"1"}) << level;
        ASSERT_NE(b.getChildByType("player"), nullptr);
        expectedCoins += content->levelRules.at(level).reward;
        EXPECT_EQ(b.getChildByType("player")->getAttrValue("levelId", 0L), level + 1);
        // The other server sees what the first one stored: no state is kept in a process.
        ZuXmlNode open = rootOf(to.Get(("/m/app_open.php?" + auth + "device_id=dev-s&os=android&version=1.21&push_token=&type=3&").c_str()));
        ASSERT_NE(open.getChildByType("player"), nullptr);
        EXPECT_EQ(open.getChildByType("player")->getAttrValue("levelId", 0L), level + 1);
    }

    // The same records raced to both servers at once, many times over.
    const long kRaced = 40;
    for (long f = 0; f < kRaced; ++f) {
        ZuXmlNode data("flush_data");
        ServerTestAddGameEnd(data, 1000 + f, 1, false, 5);
        ServerTestAddGameEnd(data, 2000 + f, 2, false, 5);
        const std::string body = ServerWorld::flushBody("dev-s", data);
        ZuXmlNode answers[2];
        std::thread t0([&] { answers[0] = rootOf(clients[0]->Post(flushTarget.c_str(), body, "application/x-www-form-urlencoded")); });
        std::thread t1([&] { answers[1] = rootOf(clients[1]->Post(flushTarget.c_str(), body, "application/x-www-form-urlencoded")); });
        t0.join();
        t1.join();
        for (const auto& a : answers) {
            // Either taken, or, when the two transactions collided, asked to be sent again.
            auto s = successes(a);
            ASSERT_EQ(s.size(), 2u) << f;
        }
    }
    // Whatever was asked to be retried is sent once more, as the game would.
    for (long f = 0; f < kRaced; ++f) {
        ZuXmlNode data("flush_data");
        ServerTestAddGameEnd(data, 1000 + f, 1, false, 5);
        ServerTestAddGameEnd(data, 2000 + f, 2, false, 5);
        ZuXmlNode a = rootOf(clients[f % 2]->Post(flushTarget.c_str(), ServerWorld::flushBody("dev-s", data),
                                                  "application/x-www-form-urlencoded"));
        EXPECT_EQ(successes(a), (std::vector<std::string>{"1", "1"})) << f;
    }
    servers.clear();

    auto storage = ZuServerStorage::open(url, error);
    ASSERT_TRUE(storage) << error;
    auto n = storage->counts();
    ASSERT_TRUE(n);
    EXPECT_EQ(n->players, 1);
    EXPECT_EQ(n->flushes, kLevels + 2 * kRaced);
    EXPECT_EQ(n->results, kLevels + 2 * kRaced);
    bool failed = false;
    auto player = storage->loadPlayer(std::stol(id), failed);
    ASSERT_TRUE(player);
    EXPECT_EQ(player->coins, expectedCoins);
    EXPECT_EQ(player->levelId, kLevels + 1);
}

}  // namespace
