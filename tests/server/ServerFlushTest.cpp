// Results upload: each record is answered by its flush id and applied once, a replay is
// answered the same and changes nothing, a payload that is not the game's JSON changes
// nothing, and one installation's records never touch another's player.
#include <gtest/gtest.h>

#include <functional>

#include "ServerTestSupport.h"

namespace {

// Uploads level results and purchases as flush records and checks both halves of the answer: the
// result of each record and the player as it stands afterwards. SetUp registers one installation,
// the tests fill a flush_data node through the ServerTestAdd helpers, and world->flush sends it.
// resultsOf then indexes the answer by flush id, while playerAttr and itemOf read the player
// block. Result fields stay as text, so a missing attribute reads as empty and cannot pass for
// "0". The flush id decides whether a record is new or a replay, so tests choose their ids with
// care.
struct Result {
    std::string success, needRetry, error;
};

// flush id -> result, read the way the game reads "flush_results".
std::map<long, Result> resultsOf(const ZuXmlNode& root) {
    std::map<long, Result> out;
    const ZuXmlNode* results = root.getChildByType("flush_results");
    // An answer without results gives an empty map, so callers check size() before trusting single
    // entries.
    if (!results) return out;
    for (const auto& r : results->children) {
        if (r.type != "result") continue;
        // Assignment keeps the last result if a flush id occurs twice, so the map's size counts
        // distinct ids. A result without an id lands under -1.
        out[r.getAttrValue("flush_id", -1L)] = {r.getAttrValue("success", std::string()),
                                                r.getAttrValue("need_retry", std::string()),
                                                r.getChildValueByType("error_msg")};
    }
    return out;
}

// Gives -1 both when there is no player and when the attribute is missing; no test expects that
// value.
long playerAttr(const ZuXmlNode& root, const char* name) {
    const ZuXmlNode* p = root.getChildByType("player");
    return p ? p->getAttrValue(name, -1L) : -1;
}

// Returns 0 for an item that is listed with none left, and -1 when the item, the list or the
// player is missing, so the two situations stay distinct.
long itemOf(const ZuXmlNode& root, long kind) {
    const ZuXmlNode* p = root.getChildByType("player");
    const ZuXmlNode* items = p ? p->getChildByType("items") : nullptr;
    if (!items) return -1;
    for (const auto& i : items->children)
        if (i.getAttrValue("id", 0L) == kind) return i.getAttrValue("quantity", -1L);
    return -1;
}

class ServerFlush : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        world = std::make_unique<ServerWorld>(GetParam());
        if (GetParam() == "postgresql" && ServerTestSkipPostgres()) GTEST_SKIP() << "PostgreSQL skipped";
        ASSERT_TRUE(world->ready()) << GetParam() << " storage could not be opened";
        who = world->registerDevice("dev-a");
    }
    // Reads the player back through a separate app_open, so a check does not depend on what the
    // flush answer claimed.
    ZuXmlNode playerNow(const ServerWorld::Installation& w) {
        return ServerTestRoot(world->send(world->get("/m/app_open.php", w.auth())));
    }
    std::unique_ptr<ServerWorld> world;
    ServerWorld::Installation who;
};

TEST_P(ServerFlush, WonLevelPaysItsFirstWinOnceAndUnlocksTheNext) {
    ZuXmlNode data("flush_data");
    ServerTestAddGameEnd(data, 0, 1, true, 1600);  // two stars on level 1 (550, 1550, 2400)
    ZuXmlNode root = ServerTestRoot(world->flush(who, data));
    auto results = resultsOf(root);
    ASSERT_EQ(results.size(), 1u);
    // The index is the flush id, not a position. A missing id would make the map create an empty
    // Result, whose success is not "1", so the check still fails.
    EXPECT_EQ(results[0].success, "1");
    EXPECT_EQ(playerAttr(root, "virtualCurrency"), 1000 + 25);
    EXPECT_EQ(playerAttr(root, "levelId"), 2);
    EXPECT_EQ(playerAttr(root, "nbStars"), 2);

    // Won again with a better score: no second reward, the stars rise to three.
    ZuXmlNode again("flush_data");
    // A new flush id makes this a second win and not a replay of the first. The score of 2500
    // passes the third threshold of 2400.
    ServerTestAddGameEnd(again, 1, 1, true, 2500);
    root = ServerTestRoot(world->flush(who, again));
    EXPECT_EQ(resultsOf(root)[1].success, "1");
    EXPECT_EQ(playerAttr(root, "virtualCurrency"), 1025);
    // Stars are the best result for the level and not a sum: two, then three, gives 3 and not 5.
    EXPECT_EQ(playerAttr(root, "nbStars"), 3);
    EXPECT_EQ(playerAttr(root, "levelId"), 2);
}

TEST_P(ServerFlush, ARecordSentTwiceIsAppliedOnce) {
    ZuXmlNode data("flush_data");
    ServerTestAddGameEnd(data, 7, 1, true, 600);
    // The signature covers the product id and the device id, so it has to be made for the device
    // that sends the flush.
    ServerTestAddBuy(data, 8, "1", ServerTestSignature("1", "dev-a"));
    for (int round = 0; round < 3; ++round) {
        ZuXmlNode root = ServerTestRoot(world->flush(who, data));
        auto results = resultsOf(root);
        ASSERT_EQ(results.size(), 2u) << round;
        EXPECT_EQ(results[7].success, "1") << round;
        EXPECT_EQ(results[8].success, "1") << round;
        // Every round must show 1000 + 25 - 90 = 935. Applying the records again would give 870 in
        // the second round.
        EXPECT_EQ(playerAttr(root, "virtualCurrency"), 1000 + 25 - 90) << round;
        EXPECT_EQ(itemOf(root, 1), 1) << round;
    }
    auto n = world->storage->counts();
    ASSERT_TRUE(n);
    // Three uploads of the same two records leave two stored, not six.
    EXPECT_EQ(n->results, 2);
    EXPECT_EQ(n->flushes, 2);
}

TEST_P(ServerFlush, BoostersUsedInALevelAreTakenFromThePlayer) {
    ZuXmlNode buys("flush_data");
    ServerTestAddBuy(buys, 0, "2", ServerTestSignature("2", "dev-a"));
    ServerTestAddBuy(buys, 1, "2", ServerTestSignature("2", "dev-a"));
    ZuXmlNode root = ServerTestRoot(world->flush(who, buys));
    EXPECT_EQ(itemOf(root, 2), 2);
    // Two boosters at 120 coins each bring the balance to 760.
    EXPECT_EQ(playerAttr(root, "virtualCurrency"), 1000 - 240);
    ZuXmlNode level("flush_data");
    // Three uses of a booster held twice: the count stops at zero.
    ServerTestAddGameEnd(level, 2, 1, false, 100, {{2, 1700000010}, {2, 1700000020}, {2, 1700000030}});
    root = ServerTestRoot(world->flush(who, level));
    // Using more boosters than the server knows of does not refuse the record; only the count is
    // held at zero.
    EXPECT_EQ(resultsOf(root)[2].success, "1");
    EXPECT_EQ(itemOf(root, 2), 0);
    EXPECT_EQ(playerAttr(root, "levelId"), 1);  // a lost level unlocks nothing
}

TEST_P(ServerFlush, RecordsTheServerCannotTakeAreRefusedWithoutRetry) {
    struct Case {
        std::string what;
        // Each case adds its bad record under flush id 1, because the checks below look for the
        // refusal there.
        std::function<void(ZuXmlNode&)> add;
    };
    const Case cases[] = {
        {"unknown level", [](ZuXmlNode& d) { ServerTestAddGameEnd(d, 1, 99999, true, 100); }},
        {"bad signature", [](ZuXmlNode& d) { ServerTestAddBuy(d, 1, "1", ServerTestSignature("1", "dev-b")); }},
        {"unknown product", [](ZuXmlNode& d) { ServerTestAddBuy(d, 1, "999", ServerTestSignature("999", "dev-a")); }},
        {"unknown type", [](ZuXmlNode& d) {
             // Built by hand, since the helpers used here make only level ends and purchases. The
             // record is well formed apart from its unknown type.
             ZuXmlNode* r = d.appendArrayItem();
             r->appendChild("flush_id")->setValue(1L);
             r->appendChild("type")->setValue("teleport");
         }},
    };
    for (const Case& c : cases) {
        ZuXmlNode data("flush_data");
        // A lost level pays nothing, so the balance must stay at exactly 1000 and any change would
        // come from the bad record.
        ServerTestAddGameEnd(data, 0, 1, false, 10);  // a good record beside the bad one
        c.add(data);
        ZuXmlNode root = ServerTestRoot(world->flush(who, data));
        auto results = resultsOf(root);
        ASSERT_EQ(results.size(), 2u) << c.what;
        EXPECT_EQ(results[0].success, "1") << c.what;
        EXPECT_EQ(results[1].success, "0") << c.what;
        // A refusal is final: need_retry must be an explicit "0", not a missing attribute.
        EXPECT_EQ(results[1].needRetry, "0") << c.what;
        EXPECT_FALSE(results[1].error.empty()) << c.what;
        EXPECT_EQ(playerAttr(root, "virtualCurrency"), 1000) << c.what;
        EXPECT_EQ(itemOf(root, 1), 0) << c.what;
    }
}

TEST_P(ServerFlush, APurchaseBeyondTheBalanceIsRefusedAndStaysRefused) {
    // Twelve 90-coin boosters on 1000 coins: the twelfth finds too few.
    ZuXmlNode data("flush_data");
    for (long i = 0; i < 12; ++i) ServerTestAddBuy(data, i, "1", ServerTestSignature("1", "dev-a"));
    ZuXmlNode root = ServerTestRoot(world->flush(who, data));
    auto results = resultsOf(root);
    long bought = 0, refused = 0;
    for (const auto& r : results) (r.second.success == "1" ? bought : refused) += 1;
    // Integer division gives 11 purchases costing 990, which leaves 10 coins, too few for another
    // at 90. One record is therefore refused.
    EXPECT_EQ(bought, 1000 / 90);
    EXPECT_EQ(refused, 12 - 1000 / 90);
    // Flush id 11 is the last one added, so its refusal shows that the records are applied in the
    // order sent.
    EXPECT_EQ(results[11].success, "0");
    EXPECT_EQ(results[11].needRetry, "0");
    EXPECT_EQ(playerAttr(root, "virtualCurrency"), 1000 - 90 * (1000 / 90));
    EXPECT_EQ(itemOf(root, 1), 1000 / 90);
    // Sent again, it is answered as before, not bought now.
    root = ServerTestRoot(world->flush(who, data));
    EXPECT_EQ(resultsOf(root)[11].success, "0");
    EXPECT_EQ(itemOf(root, 1), 1000 / 90);
}

TEST_P(ServerFlush, PayloadsThatAreNotTheGamesJsonChangeNothing) {
    ZuXmlNode good("flush_data");
    ServerTestAddGameEnd(good, 0, 1, true, 600);
    // A valid body, used below only to be cut in half, so that case fails through truncation
    // alone.
    std::string body = ServerWorld::flushBody("dev-a", good);
    // Covers a missing or empty field, text that is not JSON, JSON of the wrong shape, and records
    // whose flush_id is missing or not a number.
    const std::string bodies[] = {
        "",
        "other=1&",
        "data=&",
        "data=not json&",
        "data=" + ServerTestUrlJson(R"({"flush_data":{}})") + "&",
        "data=" + ServerTestUrlJson(R"([1,2])") + "&",
        "data=" + ServerTestUrlJson(R"({"flush_data":[{"type":"game_end"}]})") + "&",
        "data=" + ServerTestUrlJson(R"({"flush_data":[{"flush_id":"x","type":"game_end"}]})") + "&",
        body.substr(0, body.size() / 2),  // cut off on the way
        "data=%7B%2&",                    // a broken escape
    };
    for (const std::string& b : bodies) {
        // The credentials are valid, so the 400 comes from the body and not from a failed login.
        auto a = world->send(world->post("/m/flush.php", who.auth(), b));
        EXPECT_EQ(a.status, 400) << b;
        ZuXmlNode root = ServerTestRoot(a);
        EXPECT_EQ(root.getChildByType("flush_results"), nullptr) << b;
        ASSERT_NE(root.getChildByType("errors"), nullptr) << b;
    }
    auto n = world->storage->counts();
    ASSERT_TRUE(n);
    EXPECT_EQ(n->results, 0);
    EXPECT_EQ(n->flushes, 0);
    EXPECT_EQ(playerAttr(playerNow(who), "virtualCurrency"), 1000);
}

TEST_P(ServerFlush, InstallationsNeverSeeOrChangeEachOthersData) {
    auto other = world->registerDevice("dev-b");
    ZuXmlNode data("flush_data");
    ServerTestAddGameEnd(data, 0, 1, true, 600);
    ServerTestAddGameEnd(data, 1, 2, true, 600);
    EXPECT_EQ(resultsOf(ServerTestRoot(world->flush(who, data))).size(), 2u);
    // The same flush ids from another installation are its own records, applied to it.
    ZuXmlNode root = ServerTestRoot(world->flush(other, data));
    EXPECT_EQ(resultsOf(root)[1].success, "1");
    EXPECT_EQ(playerAttr(root, "id"), other.id);
    // First wins on levels 1 and 2 pay 25 each: 1000 + 50.
    EXPECT_EQ(playerAttr(root, "virtualCurrency"), 1050);
    EXPECT_EQ(playerAttr(playerNow(who), "virtualCurrency"), 1050);

    // A flush naming one installation with the other's key is refused whole.
    auto forged = who;
    forged.key = other.key;
    ZuXmlNode more("flush_data");
    ServerTestAddGameEnd(more, 5, 3, true, 600);
    auto a = world->flush(forged, more);
    EXPECT_EQ(a.status, 401);
    ZuXmlNode refused = ServerTestRoot(a);
    EXPECT_EQ(refused.getChildByType("player"), nullptr);
    EXPECT_EQ(refused.getChildByType("flush_results"), nullptr);
    // Levels 1 and 2 were won, so level 3 is the highest unlocked. Had the refused win on level 3
    // been applied, to either player, this would read 4.
    EXPECT_EQ(playerAttr(playerNow(who), "levelId"), 3);
    EXPECT_EQ(playerAttr(playerNow(other), "levelId"), 3);
}

INSTANTIATE_TEST_SUITE_P(Db, ServerFlush, ::testing::Values(std::string("sqlite"), std::string("postgresql")), ServerTestDatabaseName);

}  // namespace
