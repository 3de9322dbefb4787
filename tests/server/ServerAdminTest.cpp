// Promotion codes made by the administration and redeemed by players, crash reports, player
// look-up, counts, and content published or dropped into the served folder.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <sstream>

#include "ServerTestSupport.h"
#include "ZuServerAdmin.h"
#include "ZuServerAuth.h"
#include "ZuServerVouchers.h"

namespace {

// What one command left behind: its exit status and the text of both streams. The tests read 0 as
// success; a code already taken and an unknown player both give 1.
struct Admin {
    int status;
    std::string out, err;
};

// Runs the command inside the test process on the same storage url as `w`, so a code it adds can
// be redeemed by the next request sent to that world. An empty `content` stands for the source
// tree's data folder.
Admin admin(const ServerWorld& w, std::vector<std::string> args, const std::string& content = "") {
    std::ostringstream out, err;
    int status = ZuServerAdminRun(args, w.url, content.empty() ? std::string(MORSELMAW_SOURCE_DIR) + "/data" : content,
                                  out, err);
    return {status, out.str(), err.str()};
}

// Gives "" both when there is no "errors" element and when it is empty, so comparing with ""
// checks for success. Later errors in the list are ignored.
std::string firstErrorCode(const ZuXmlNode& root) {
    const ZuXmlNode* errors = root.getChildByType("errors");
    if (!errors || errors->children.empty()) return "";
    return errors->children[0].getChildValueByType("error_code");
}

// Every test here runs once per database named in the instantiation below, each time with a new
// world, so nothing may depend on one storage engine unless it checks GetParam() first.
class ServerAdmin : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        world = std::make_unique<ServerWorld>(GetParam());
        // GTEST_SKIP returns from SetUp, so it has to stand before the readiness check: where
        // PostgreSQL is skipped, a storage that can't open must not count as a failure.
        if (GetParam() == "postgresql" && ServerTestSkipPostgres()) GTEST_SKIP() << "PostgreSQL skipped";
        ASSERT_TRUE(world->ready()) << GetParam() << " storage could not be opened";
    }
    // Goes through the served page, not the voucher functions, so the player's authentication and
    // the XML answer are tested as well.
    ZuXmlNode redeem(const ServerWorld::Installation& who, const std::string& code) {
        auto q = who.auth();
        q["voucher"] = code;
        return ServerTestRoot(world->send(world->get("/m/voucher.php", q)));
    }
    std::unique_ptr<ServerWorld> world;
};

TEST_P(ServerAdmin, PromotionCodesGiveOncePerPlayer) {
    Admin made = admin(*world, {"voucher-add", "--code", "spring-2027", "--coins", "150", "--lives", "2",
                                "--booster", "3:4"});
    ASSERT_EQ(made.status, 0) << made.err;
    // The code was given in lower case and is printed in upper case, followed by one line break.
    EXPECT_EQ(made.out, "SPRING-2027\n");
    auto a = world->registerDevice("dev-a");
    auto b = world->registerDevice("dev-b");

    // Typed in lower case with spaces around: the same code.
    ZuXmlNode root = redeem(a, " Spring-2027 ");
    EXPECT_EQ(firstErrorCode(root), "");
    const ZuXmlNode* player = root.getChildByType("player");
    ASSERT_NE(player, nullptr);
    // A new player has 1000 coins, and the code adds 150.
    EXPECT_EQ(player->getAttrValue("virtualCurrency", 0L), 1150);
    EXPECT_EQ(player->getAttrValue("creditsBonus", 0L), 2);
    const ZuXmlNode* items = player->getChildByType("items");
    ASSERT_NE(items, nullptr);
    // Starting at -1 tells an item missing from the list apart from one present with quantity 0.
    // "3:4" on the command line means item 3, four of them.
    long boosters = -1;
    for (const auto& i : items->children)
        if (i.getAttrValue("id", 0L) == 3) boosters = i.getAttrValue("quantity", -1L);
    EXPECT_EQ(boosters, 4);
    // The game shows the message built from "messages".
    const ZuXmlNode* messages = root.getChildByType("messages");
    ASSERT_TRUE(messages && !messages->children.empty());
    EXPECT_FALSE(messages->children[0].getChildValueByType("description").empty());

    // The first redemption was typed differently, so this also shows that the use was recorded for
    // the code itself and not for the text as typed.
    ZuXmlNode twice = redeem(a, "SPRING-2027");
    EXPECT_EQ(firstErrorCode(twice), "11");
    EXPECT_EQ(twice.getChildByType("player"), nullptr);
    ZuXmlNode other = redeem(b, "SPRING-2027");
    EXPECT_EQ(firstErrorCode(other), "");
    EXPECT_EQ(other.getChildByType("player")->getAttrValue("virtualCurrency", 0L), 1150);
    // Reads the balance afresh: had the refused second try still paid out, it would be 1300.
    ZuXmlNode again = ServerTestRoot(world->send(world->get("/m/app_open.php", a.auth())));
    EXPECT_EQ(again.getChildByType("player")->getAttrValue("virtualCurrency", 0L), 1150);
}

TEST_P(ServerAdmin, PromotionCodeRefusalsAreToldPlainly) {
    // A date already past is accepted when the code is made; it counts only on redemption, which
    // then gives error 12.
    ASSERT_EQ(admin(*world, {"voucher-add", "--code", "OLD", "--coins", "10", "--expires", "2023-01-01"}).status, 0);
    ASSERT_EQ(admin(*world, {"voucher-add", "--code", "ONE", "--coins", "10", "--max-uses", "1"}).status, 0);
    auto a = world->registerDevice("dev-a");
    auto b = world->registerDevice("dev-b");
    // Uses up the single use of ONE, so that the other player meets the limit below.
    EXPECT_EQ(firstErrorCode(redeem(a, "ONE")), "");
    struct Case {
        std::string code, errorCode;
    };
    // Unknown, empty and overlong codes all give 10. ONE gives 13 and not 11, because player b
    // never redeemed it: 11 is for the same player trying twice.
    const Case cases[] = {
        {"NOPE", "10"}, {"", "10"}, {std::string(80, 'X'), "10"}, {"OLD", "12"}, {"ONE", "13"},
    };
    for (const Case& c : cases) {
        ZuXmlNode root = redeem(b, c.code);
        EXPECT_EQ(firstErrorCode(root), c.errorCode) << c.code;
        const ZuXmlNode* errors = root.getChildByType("errors");
        ASSERT_TRUE(errors && !errors->children.empty());
        EXPECT_FALSE(errors->children[0].getChildValueByType("error_msg").empty()) << c.code;
        EXPECT_EQ(root.getChildByType("player"), nullptr) << c.code;
    }
    // After five refusals the balance is still the starting 1000.
    ZuXmlNode open = ServerTestRoot(world->send(world->get("/m/app_open.php", b.auth())));
    EXPECT_EQ(open.getChildByType("player")->getAttrValue("virtualCurrency", 0L), 1000);
}

TEST_P(ServerAdmin, CodesAreKeptOnlyAsDigests) {
    Admin made = admin(*world, {"voucher-add", "--coins", "5"});
    ASSERT_EQ(made.status, 0) << made.err;
    // Drops the line break printed after the code, which would otherwise spoil both the pattern
    // match and the search in the files.
    std::string code = made.out.substr(0, made.out.size() - 1);
    EXPECT_TRUE(std::regex_match(code, std::regex("[A-Z2-9]{4}-[A-Z2-9]{4}"))) << code;
    EXPECT_EQ(admin(*world, {"voucher-add", "--code", code, "--coins", "5"}).status, 1);  // taken
    auto a = world->registerDevice("dev-a");
    EXPECT_EQ(firstErrorCode(redeem(a, code)), "");
    // Only the SQLite database is a local file that the test can search.
    if (GetParam() == "sqlite") {
        // The path is what follows the first seven characters of the url. The write-ahead log is
        // read too, since fresh writes may still be there and not yet in the main file.
        std::string file = ServerTestReadFile(world->url.substr(7));
        std::string wal = ServerTestReadFile(world->url.substr(7) + "-wal");
        EXPECT_EQ((file + wal).find(code), std::string::npos);
        EXPECT_EQ((file + wal).find(a.key), std::string::npos);
    }
}

TEST_P(ServerAdmin, BadAdminCommandsChangeNothing) {
    // In order: no command, an unknown one, a voucher giving nothing, an option without its value,
    // a number that isn't one, a booster without a quantity, an unreadable date, and missing or
    // non-numeric arguments.
    const std::vector<std::string> bad[] = {
        {},
        {"frobnicate"},
        {"voucher-add"},
        {"voucher-add", "--coins"},
        {"voucher-add", "--coins", "many"},
        {"voucher-add", "--booster", "3"},
        {"voucher-add", "--coins", "5", "--expires", "tomorrow"},
        {"player"},
        {"player", "abc"},
        {"crashes", "x"},
    };
    for (const auto& args : bad) {
        Admin r = admin(*world, args);
        EXPECT_NE(r.status, 0) << (args.empty() ? "" : args[0]);
        EXPECT_FALSE(r.err.empty()) << (args.empty() ? "" : args[0]);
    }
    // The case with valid coins and a bad date matters most here: all options must be checked
    // before anything is stored.
    EXPECT_EQ(world->storage->counts()->vouchers, 0);
}

TEST_P(ServerAdmin, CrashReportsAreStoredWithTimeAndInstallation) {
    auto a = world->registerDevice("dev-a");
    const std::string report = "Signal: SIGSEGV\nstack: invokeService\n";
    auto stored = world->send(world->post("/m/errorlog.php", a.auth(), report));
    EXPECT_EQ(stored.status, 200);
    // Before registration, and from someone naming an installation with a wrong key.
    EXPECT_EQ(world->send(world->post("/m/errorlog.php", {{"device_id", "dev-x"}}, "early crash")).status, 200);
    // The installation is real and only its key is wrong, so the report must be refused, not filed
    // under that player or as anonymous.
    auto forged = a.auth();
    forged["zu_auth_key"] = std::string(32, 'f');
    EXPECT_EQ(world->send(world->post("/m/errorlog.php", forged, "not mine")).status, 401);
    EXPECT_EQ(world->send(world->post("/m/errorlog.php", a.auth(), "")).status, 400);

    auto reports = world->storage->recentCrashReports(10);
    // Four were sent; the forged and the empty one left nothing. The newest comes first, so the
    // early crash is at index 0, with player 0 because its device was not registered.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].content, "early crash");
    EXPECT_EQ(reports[0].playerId, 0);
    EXPECT_EQ(reports[1].content, report);
    EXPECT_EQ(reports[1].playerId, a.id);
    EXPECT_EQ(reports[1].deviceId, "dev-a");
    // The time comes from the world's own clock, which the tests can move, not from the machine's.
    EXPECT_EQ(reports[1].now, world->now);
    Admin listed = admin(*world, {"crashes"});
    EXPECT_EQ(listed.status, 0);
    EXPECT_NE(listed.out.find("SIGSEGV"), std::string::npos) << listed.out;
}

TEST_P(ServerAdmin, PlayerLookUpAndCounts) {
    auto a = world->registerDevice("dev-a");
    ZuXmlNode data("flush_data");
    ServerTestAddGameEnd(data, 0, 1, true, 600);
    world->flush(a, data);
    Admin p = admin(*world, {"player", std::to_string(a.id)});
    EXPECT_EQ(p.status, 0) << p.err;
    // The flushed game end brings the starting 1000 coins to 1025.
    EXPECT_NE(p.out.find("virtualCurrency=\"1025\""), std::string::npos) << p.out;
    EXPECT_NE(p.out.find("device dev-a"), std::string::npos) << p.out;
    // The look-up names the device but must never print its key.
    EXPECT_EQ(p.out.find(a.key), std::string::npos);
    EXPECT_EQ(admin(*world, {"player", "424242"}).status, 1);
    Admin c = admin(*world, {"counts"});
    EXPECT_EQ(c.status, 0);
    EXPECT_NE(c.out.find("players 1\nresults 1\n"), std::string::npos) << c.out;
}

INSTANTIATE_TEST_SUITE_P(Db, ServerAdmin, ::testing::Values(std::string("sqlite"), std::string("postgresql")),
                         ServerTestDatabaseName);

// Content is not kept in the database: these run once.
class ServerContent : public ::testing::Test {
protected:
    // Works on a copy of the data files, so the tests can overwrite them without touching the
    // source tree.
    void SetUp() override {
        for (const char* f : {"world.xml", "shop.xml", "levels.xml", "langues.xml", "textes_1.xml", "textes_2.xml"})
            ASSERT_TRUE(served.write(f, ServerTestReadFile(std::string(MORSELMAW_SOURCE_DIR) + "/data/" + f)));
        world = std::make_unique<ServerWorld>("sqlite", served.path());
        ASSERT_TRUE(world->ready());
    }
    // The version the world page announces for a level, or -1 if the level or its attribute is
    // missing. Levels may sit at any depth, so the whole tree is walked; the lambda is held in a
    // std::function because it calls itself.
    long announced(long level) {
        ZuXmlNode root = ServerTestRoot(world->send(world->get("/m/world.php", {{"device_id", "d"}})));
        long found = -1;
        std::function<void(const ZuXmlNode&)> walk = [&](const ZuXmlNode& n) {
            if (n.type == "level" && n.getAttrValue("id", 0L) == level) found = n.getAttrValue("last_update_config", -1L);
            for (const auto& c : n.children) walk(c);
        };
        walk(root);
        return found;
    }
    // Declared before `world` so that it is destroyed after it: the server never outlives its
    // folder object.
    TempDir served;
    std::unique_ptr<ServerWorld> world;
};

TEST_F(ServerContent, PublishedLevelChangeIsAnnouncedWithANewVersion) {
    long before = announced(3), untouched = announced(4);
    ASSERT_GT(before, 0);
    TempDir next;
    for (const char* f : {"world.xml", "shop.xml", "langues.xml", "textes_1.xml", "textes_2.xml"})
        ASSERT_TRUE(next.write(f, served.read(f)));
    std::string levels = served.read("levels.xml");
    // Level 3 gets one move more; nothing else changes.
    size_t at = levels.find("<level id=\"3\"");
    ASSERT_NE(at, std::string::npos);
    size_t strokes = levels.find("nbStrokes=\"", at);
    ASSERT_NE(strokes, std::string::npos);
    // Steps over the 11 characters of the attribute name, equals sign and opening quote, leaving
    // `strokes` at the first digit and `end` at the closing quote.
    strokes += 11;
    size_t end = levels.find('"', strokes);
    long n = std::stol(levels.substr(strokes, end - strokes));
    levels.replace(strokes, end - strokes, std::to_string(n + 1));
    ASSERT_TRUE(next.write("levels.xml", levels));

    std::ostringstream out;
    std::string error;
    ASSERT_TRUE(ZuServerPublishContent(next.path(), served.path(), out, error)) << error;
    EXPECT_NE(out.str().find("new versions of levels 3\n"), std::string::npos) << out.str();
    world->now += 2;  // the folder is looked at once a second
    // The edit touched only the move count, so the higher version is the publisher's doing.
    EXPECT_EQ(announced(3), before + 1);
    EXPECT_EQ(announced(4), untouched);
    // The level itself must be served with its new move count, not just announced as changed.
    ZuXmlNode got = ServerTestRoot(world->send(world->get("/m/seed/levels.php", {{"id_levels", "3"}})));
    ASSERT_NE(got.getChildByType("levels"), nullptr);
    ASSERT_EQ(got.getChildByType("levels")->children.size(), 1u);
    EXPECT_EQ(got.getChildByType("levels")->children[0].getAttrValue("nbStrokes", 0L), n + 1);
}

TEST_F(ServerContent, BrokenFilesAreNeitherPublishedNorServed) {
    long before = announced(1);
    TempDir broken;
    for (const char* f : {"world.xml", "shop.xml", "langues.xml", "textes_1.xml", "textes_2.xml"})
        ASSERT_TRUE(broken.write(f, served.read(f)));
    // Well-formed XML, but without a single level. The other five files are good, yet the whole
    // set must be refused.
    ASSERT_TRUE(broken.write("levels.xml", "<root><levels></levels></root>"));
    std::ostringstream out;
    std::string error;
    EXPECT_FALSE(ZuServerPublishContent(broken.path(), served.path(), out, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(served.read("levels.xml"), ServerTestReadFile(std::string(MORSELMAW_SOURCE_DIR) + "/data/levels.xml"));

    // Dropped in by hand: the previous files stay in use.
    ASSERT_TRUE(served.write("world.xml", "<root><worlds>"));
    // Without moving the clock the folder might not be looked at again, and the old answer would
    // prove nothing.
    world->now += 2;
    EXPECT_EQ(announced(1), before);
}

TEST_F(ServerContent, ANewerLevelFileDroppedInRaisesTheWorldsAnnouncement) {
    std::string levels = served.read("levels.xml");
    size_t at = levels.find("<level id=\"5\"");
    ASSERT_NE(at, std::string::npos);
    size_t v = levels.find("last_update_config=\"", at);
    ASSERT_NE(v, std::string::npos);
    // Skips the 20 characters up to the value, as with the move count above.
    v += 20;
    size_t end = levels.find('"', v);
    levels.replace(v, end - v, "77");
    ASSERT_TRUE(served.write("levels.xml", levels));
    world->now += 2;
    // world.xml stays as copied, so 77 can only have come from levels.xml.
    EXPECT_EQ(announced(5), 77);
}

}  // namespace
