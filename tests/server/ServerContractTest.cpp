// The answers of each endpoint, read back with the game's own XML reader, hold what the
// game reads from them; bad requests get an error answer and change nothing.
#include <gtest/gtest.h>

#include <regex>

#include "ServerTestSupport.h"
#include "ZuServerAuth.h"

namespace {

// Runs every test of the suite once per storage, the storage name coming in as the test parameter,
// against a world built anew in SetUp, so expected ids, coins and row counts assume an empty
// storage. A test builds a request with world->get or world->post, passes it to world->send, and
// walks the node tree that ServerTestRoot makes of the answer. Where an installation is needed,
// registerDevice comes first and auth() supplies its credentials, which a test then alters one
// parameter at a time. Refusals are checked twice, in the answer and in the stored counts.
class ServerContract : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        world = std::make_unique<ServerWorld>(GetParam());
        // A skip raised in SetUp also keeps the test body from running, so the ready() check below
        // is not reached for a PostgreSQL run that is to be skipped.
        if (GetParam() == "postgresql" && ServerTestSkipPostgres()) GTEST_SKIP() << "PostgreSQL skipped";
        // A fatal failure in SetUp stops the test before its body, which is why the tests use
        // world->storage and world->ctx without checking them.
        ASSERT_TRUE(world->ready()) << GetParam() << " storage could not be opened";
    }
    std::unique_ptr<ServerWorld> world;

    long coinsOf(const ZuXmlNode& root) {
        const ZuXmlNode* p = root.getChildByType("player");
        return p ? p->getAttrValue("virtualCurrency", -1L) : -1;
    }
    // Takes a pointer to member so that the caller names the count it wants, as in
    // counts(&ZuServerCounts::players). If the storage yields no counts the result is -1, which
    // matches no expected number, so the test fails on a comparison instead of reading an empty
    // optional.
    long counts(long ZuServerCounts::*field) {
        auto n = world->storage->counts();
        return n ? (*n).*field : -1;
    }
};

TEST_P(ServerContract, FirstAppOpenRegistersWithFreshIdAndKey) {
    // No zu_auth_ parameters are sent, and their absence makes this open a registration.
    auto a = world->send(world->get("/m/app_open.php", {{"device_id", "dev-a"}, {"os", "android"},
                                                         {"version", "1.21"}, {"push_token", ""},
                                                         {"type", "1"}}));
    EXPECT_EQ(a.status, 200);
    ZuXmlNode root = ServerTestRoot(a);
    ASSERT_EQ(root.type, "root");
    std::string id = root.getChildValueByType("id_inscri");
    std::string key = root.getChildValueByType("zu_key");
    // regex_match must cover the whole text, so an empty id, "0" or "012" fails here. The id is
    // turned into a number by std::stol further down, which would throw on text without digits.
    EXPECT_TRUE(std::regex_match(id, std::regex("[1-9][0-9]*"))) << id;
    EXPECT_TRUE(std::regex_match(key, std::regex("[0-9a-f]{32}"))) << key;
    const ZuXmlNode* player = root.getChildByType("player");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->getAttrValue("id", std::string()), id);
    // The default of -1 differs from each expected value, so a missing attribute fails the check
    // just as a wrong one does.
    EXPECT_EQ(player->getAttrValue("virtualCurrency", -1L), 1000);
    EXPECT_EQ(player->getAttrValue("levelId", -1L), 1);
    EXPECT_EQ(player->getAttrValue("isVirtualUser", -1L), 1);
    const ZuXmlNode* items = player->getChildByType("items");
    ASSERT_NE(items, nullptr);
    // The item list must be there even though the player owns nothing yet: each item kind appears
    // with quantity 0 instead of being left out.
    EXPECT_FALSE(items->children.empty());
    for (const auto& item : items->children) {
        EXPECT_EQ(item.type, "item");
        // The default here is 0, which is not greater than 0, so an item without an id fails.
        EXPECT_GT(item.getAttrValue("id", 0L), 0);
        EXPECT_EQ(item.getAttrValue("quantity", -1L), 0);
    }
    const ZuXmlNode* version = root.getChildByType("version");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->getAttrValue("last_version", std::string()), "1.21");
    EXPECT_EQ(version->getAttrValue("update_available", -1L), 0);
    EXPECT_EQ(version->getAttrValue("update_mandatory", -1L), 0);
    EXPECT_NE(root.getChildByType("checkApp"), nullptr);
    const ZuXmlNode* errors = root.getChildByType("errors");
    ASSERT_NE(errors, nullptr);
    // The errors block is present but empty on success. Later tests tell success from refusal by
    // its children, not by whether it exists.
    EXPECT_TRUE(errors->children.empty());

    // Only the key's digest is stored.
    bool failed = true;
    // The flag starts as true, so keyHash has to clear it itself for the check below to pass. It
    // tells a storage failure apart from an id that has no key.
    auto stored = world->storage->keyHash(std::stol(id), failed);
    EXPECT_FALSE(failed);
    ASSERT_TRUE(stored.has_value());
    EXPECT_NE(*stored, key);
    // Hashing the key from the answer must give the stored value, which is how a later request can
    // be checked without the key itself being kept.
    EXPECT_EQ(*stored, ZuServerAuthHash(key));
}

TEST_P(ServerContract, TwoInstallationsGetDistinctIdsAndKeys) {
    auto a = world->registerDevice("dev-a");
    auto b = world->registerDevice("dev-a");  // the same device registering again
    // A device id does not identify an installation: two registrations with the same one give two
    // separate players.
    EXPECT_NE(a.id, b.id);
    EXPECT_NE(a.key, b.key);
}

TEST_P(ServerContract, LaterAppOpenKeepsTheInstallation) {
    auto who = world->registerDevice("dev-a");
    auto q = who.auth();
    q["type"] = "3";
    q["push_token"] = "";
    ZuXmlNode root = ServerTestRoot(world->send(world->get("/m/app_open.php", q)));
    EXPECT_EQ(root.getChildValueByType("id_inscri"), std::to_string(who.id));
    // Storage holds a digest and not the key, so the key in this answer cannot have been read back
    // from there.
    EXPECT_EQ(root.getChildValueByType("zu_key"), who.key);
    ASSERT_NE(root.getChildByType("player"), nullptr);
    // Still one player: an open with valid credentials must find the existing installation and not
    // register a second one.
    EXPECT_EQ(world->storage->counts()->players, 1);
}

TEST_P(ServerContract, VersionBlockAnnouncesUpdates) {
    struct Case {
        std::string mine, last, min;
        long available, mandatory;
    };
    // Columns are the game's version, the latest, the minimum, then the two expected flags. "1.9"
    // against "1.10" compares 9 with 10 and is older, although as text it would sort after. "1.21"
    // lies below both "1.30" and "1.25", so its update is also mandatory. An empty minimum makes
    // nothing mandatory.
    const Case cases[] = {
        {"1.21", "1.21", "", 0, 0},
        {"1.9", "1.10", "", 1, 0},  // numbers compared, not texts
        {"1.21", "1.30", "1.25", 1, 1},
        {"1.30", "1.30", "1.25", 0, 0},
    };
    for (const Case& c : cases) {
        // The settings are changed on the running world, so the version block must be worked out
        // from them at each request and not once at start-up.
        world->ctx->settings.lastVersion = c.last;
        world->ctx->settings.minVersion = c.min;
        ZuXmlNode root = ServerTestRoot(world->send(world->get(
            "/m/app_open.php", {{"device_id", "dev"}, {"os", "android"}, {"version", c.mine}})));
        const ZuXmlNode* v = root.getChildByType("version");
        ASSERT_NE(v, nullptr) << c.mine;
        EXPECT_EQ(v->getAttrValue("last_version", std::string()), c.last) << c.mine;
        EXPECT_EQ(v->getAttrValue("update_available", -1L), c.available) << c.mine << " vs " << c.last;
        EXPECT_EQ(v->getAttrValue("update_mandatory", -1L), c.mandatory) << c.mine << " vs " << c.min;
    }
}

TEST_P(ServerContract, WrongOrMalformedCredentialsNeverGetAPlayer) {
    auto a = world->registerDevice("dev-a");
    auto b = world->registerDevice("dev-b");
    struct Case {
        std::string id, key;
    };
    const Case cases[] = {
        {std::to_string(a.id), b.key},               // another installation's key
        {std::to_string(a.id), ""},                  // no key
        {std::to_string(a.id), a.key.substr(0, 31)}, // a prefix of the right key
        {"999999", a.key},                           // unknown installation
        {"1x", a.key},                               // not a number
        {"-1", a.key},
    };
    for (const Case& c : cases) {
        for (const char* path : {"/m/app_open.php", "/m/shop.php", "/m/voucher.php"}) {
            // Starts from a complete, valid set of parameters and replaces just the id and key, so
            // a refusal can be put down to the credentials.
            auto q = a.auth();
            q["zu_auth_id_inscri"] = c.id;
            q["zu_auth_key"] = c.key;
            // Sent to all three paths for simplicity; it lets the voucher request carry a code, so
            // that a missing one is not what gets it refused.
            q["voucher"] = "ANY";
            ZuXmlNode root = ServerTestRoot(world->send(world->get(path, q)));
            EXPECT_EQ(root.getChildByType("player"), nullptr) << path << " id " << c.id;
            EXPECT_EQ(root.getChildByType("id_inscri"), nullptr) << path << " id " << c.id;
            const ZuXmlNode* errors = root.getChildByType("errors");
            ASSERT_NE(errors, nullptr) << path << " id " << c.id;
            EXPECT_FALSE(errors->children.empty()) << path << " id " << c.id;
        }
    }
    // Eighteen refused requests, six cases on three paths, leave the two players registered above.
    // In particular app_open must not treat bad credentials as absent ones and register a new
    // installation.
    EXPECT_EQ(counts(&ZuServerCounts::players), 2);
}

TEST_P(ServerContract, WrongKeyOnAppOpenAsksTheGameToReassociate) {
    auto a = world->registerDevice("dev-a");
    auto q = a.auth();
    q["zu_auth_key"] = std::string(32, '0');
    ZuXmlNode root = ServerTestRoot(world->send(world->get("/m/app_open.php", q)));
    const ZuXmlNode* errors = root.getChildByType("errors");
    ASSERT_NE(errors, nullptr);
    // Fatal, because the next line indexes the first child and would read past the end of an empty
    // list.
    ASSERT_EQ(errors->children.size(), 1u);
    EXPECT_EQ(errors->children[0].getChildValueByType("error_code"), "1");
}

TEST_P(ServerContract, LinkedPlayerWithoutItsTokenIsAskedToLogIn) {
    world->ctx->settings.passwordRounds = 1000;
    // Logs in under a name and returns the token from the answer. Nothing in this test creates the
    // accounts beforehand, so the login request is relied on to do so.
    auto token = [&](const std::string& name) {
        return ServerTestRoot(world->send(world->post("/m/login.php", {}, "name=" + name + "&password=correct-horse&")))
            .getChildValueByType("access_token");
    };
    std::string mine = token("Ann"), other = token("Bob");
    auto a = world->registerDevice("dev-a");
    auto q = a.auth();
    q["access_token"] = mine;
    // Links the installation to Ann's account. This must succeed before the cases run, because an
    // unlinked player is not asked for a token and the cases would prove nothing.
    ASSERT_EQ(world->send(world->get("/m/fb_connect.php", q)).status, 200);
    struct Case {
        std::string token;
        bool asked;
    };
    const Case cases[] = {
        {"", true},
        {"tok", true},             // not one the server gave
        {other, true},             // another account's
        {std::string(64, 'a'), true},
        {mine, false},
    };
    for (const Case& c : cases) {
        auto open = a.auth();
        // The empty case leaves the parameter out altogether instead of sending it with no value.
        if (!c.token.empty()) open["access_token"] = c.token;
        ZuXmlNode root = ServerTestRoot(world->send(world->get("/m/app_open.php", open)));
        const ZuXmlNode* errors = root.getChildByType("errors");
        ASSERT_NE(errors, nullptr);
        if (c.asked) {
            ASSERT_EQ(errors->children.size(), 1u) << c.token;
            // Code 4 asks for a login, while a wrong installation key is answered with code 1. The
            // game has to be able to tell the two apart.
            EXPECT_EQ(errors->children[0].getChildValueByType("error_code"), "4") << c.token;
        } else {
            EXPECT_TRUE(errors->children.empty()) << root.serialize();
        }
        // Holds for the asked cases too: the installation's own key was right, so its id is still
        // returned beside the login error.
        EXPECT_NE(root.getChildByType("id_inscri"), nullptr);
    }
    // Not linked, a token (or none) is nobody's business.
    auto b = world->registerDevice("dev-b");
    auto open = b.auth();
    open["access_token"] = "tok";
    EXPECT_TRUE(ServerTestRoot(world->send(world->get("/m/app_open.php", open))).getChildByType("errors")->children.empty());
}

TEST_P(ServerContract, ReassociateGivesANewInstallationNotTheOldOne) {
    auto a = world->registerDevice("dev-a");
    // Only the device id is sent, without id or key. That alone must not bring back the earlier
    // player, so the answer is a new installation with its own key.
    ZuXmlNode root = ServerTestRoot(world->send(world->get(
        "/m/app_reassociate.php", {{"device_id", "dev-a"}, {"os", "android"}, {"version", "1.21"}})));
    std::string id = root.getChildValueByType("id_inscri");
    ASSERT_FALSE(id.empty());
    EXPECT_NE(id, std::to_string(a.id));
    EXPECT_NE(root.getChildValueByType("zu_key"), a.key);
    EXPECT_NE(root.getChildByType("player"), nullptr);
}

TEST_P(ServerContract, RegistrationRefusesBadDeviceIds) {
    // One device id for each kind of refusal: empty, too long at 65 characters, containing a
    // space, and containing quotes and semicolons.
    for (const std::string& device : {std::string(), std::string(65, 'a'), std::string("a b"),
                                      std::string("x';DROP TABLE players;--")}) {
        auto a = world->send(world->get("/m/app_open.php", {{"device_id", device}, {"os", "android"}}));
        EXPECT_EQ(a.status, 400) << device;
        EXPECT_EQ(ServerTestRoot(a).getChildByType("id_inscri"), nullptr) << device;
    }
    // A refused registration must leave no player row behind, whichever of the ids was sent.
    EXPECT_EQ(counts(&ZuServerCounts::players), 0);
}

TEST_P(ServerContract, UnknownPathsAndWrongMethodsAreRefused) {
    struct Case {
        std::string method, path;
        int status;
    };
    // A path the server does not know gives 404, and so does a text file with a malformed or
    // unknown number. A known path called with the wrong method gives 405, even for DELETE.
    const Case cases[] = {
        {"GET", "/m/nothing.php", 404},
        {"GET", "/", 404},
        {"GET", "/m/seed/textes_x.xml", 404},
        {"GET", "/m/seed/textes_99.xml", 404},
        {"POST", "/m/app_open.php", 405},
        {"GET", "/m/flush.php", 405},
        {"DELETE", "/m/shop.php", 405},
    };
    for (const Case& c : cases) {
        // world->get fills in a complete request, and then only its method is replaced.
        ZuServerRequest r = world->get(c.path, {});
        r.method = c.method;
        auto a = world->send(r);
        EXPECT_EQ(a.status, c.status) << c.method << " " << c.path;
        ZuXmlNode root = ServerTestRoot(a);
        const ZuXmlNode* errors = root.getChildByType("errors");
        ASSERT_NE(errors, nullptr) << c.path;
        EXPECT_EQ(errors->children.size(), 1u) << c.path;
    }
}

TEST_P(ServerContract, ShopAnswerIsTheShopFileWithThePlayer) {
    auto who = world->registerDevice("dev-a");
    // A request with no credentials at all still gets the shop, just without a player. This
    // differs from wrong credentials, which are answered with errors.
    ZuXmlNode anonymous = ServerTestRoot(world->send(world->get(
        "/m/shop.php", {{"device_id", "dev-a"}, {"os", "android"}, {"version", "1.21"}})));
    ASSERT_NE(anonymous.getChildByType("products"), nullptr);
    EXPECT_FALSE(anonymous.getChildByType("products")->children.empty());
    EXPECT_NE(anonymous.getChildByType("categories"), nullptr);
    EXPECT_EQ(anonymous.getChildByType("player"), nullptr);
    ZuXmlNode mine = ServerTestRoot(world->send(world->get("/m/shop.php", who.auth())));
    ASSERT_NE(mine.getChildByType("player"), nullptr);
    EXPECT_EQ(mine.getChildByType("player")->getAttrValue("id", 0L), who.id);
}

TEST_P(ServerContract, WorldAnswerIsTheWorldFile) {
    ZuXmlNode root = ServerTestRoot(world->send(world->get("/m/world.php", {{"device_id", "d"}})));
    ZuXml file;
    ASSERT_TRUE(file.read(std::string(MORSELMAW_SOURCE_DIR) + "/data/world.xml", true));
    // The reader's root node is a holder above the document element, so the file's "root" has to
    // be fetched one step down before it can be compared with the answer.
    const ZuXmlNode* fileRoot = file.getRootNode()->getChildByType("root");
    ASSERT_NE(fileRoot, nullptr);
    // Fatal, because the loop below indexes both lists with one counter. It compares element types
    // and their order, not attributes or deeper content.
    ASSERT_EQ(root.children.size(), fileRoot->children.size());
    for (size_t i = 0; i < root.children.size(); ++i) EXPECT_EQ(root.children[i].type, fileRoot->children[i].type);
}

TEST_P(ServerContract, LevelsAnswerHoldsTheAskedLevelsOnce) {
    struct Case {
        std::string ids;
        std::vector<long> expected;
        int status;
    };
    // The answer follows the order asked, not the numeric order: "3,3,1" gives 3 then 1, the
    // repeat dropped. An unknown level such as 99999 is left out silently, but one malformed entry
    // refuses the whole list.
    const Case cases[] = {
        {"1,2", {1, 2}, 200},
        {"3,3,1", {3, 1}, 200},
        {"1,99999", {1}, 200},
        {"", {}, 200},
        {"1,x", {}, 400},
        {"1;2", {}, 400},
    };
    for (const Case& c : cases) {
        auto a = world->send(world->get("/m/seed/levels.php", {{"device_id", "d"}, {"id_levels", c.ids}}));
        EXPECT_EQ(a.status, c.status) << c.ids;
        // A refused list has no levels block to read, so those cases end with the status check.
        if (c.status != 200) continue;
        ZuXmlNode root = ServerTestRoot(a);
        const ZuXmlNode* levels = root.getChildByType("levels");
        ASSERT_NE(levels, nullptr) << c.ids;
        std::vector<long> got;
        for (const auto& l : levels->children) {
            EXPECT_EQ(l.type, "level");
            EXPECT_NE(l.getChildByType("map"), nullptr);
            got.push_back(l.getAttrValue("id", 0L));
        }
        // Comparing the whole vectors checks order, repeats and omissions together.
        EXPECT_EQ(got, c.expected) << c.ids;
    }
}

TEST_P(ServerContract, LanguageVersionLinksAFileWithItsChecksum) {
    // "xx" stands for a language without texts of its own; the answer is then expected to offer
    // English.
    for (const std::string& code : {std::string("fr"), std::string("en"), std::string("xx")}) {
        ZuXmlNode root = ServerTestRoot(world->send(world->get(
            "/m/seed/langues.php", {{"code_langue", code}, {"os", "android"}})));
        const ZuXmlNode* languages = root.getChildByType("languages");
        ASSERT_NE(languages, nullptr) << code;
        ASSERT_FALSE(languages->children.empty()) << code;
        const ZuXmlNode& first = languages->children[0];
        std::string file = first.getChildValueByType("file");
        std::string prefix = "http://127.0.0.1:8480";
        // rfind with position 0 matches only at the very start. The prefix must be there before it
        // is cut off below, where the rest of the link is used as the path of a second request.
        ASSERT_EQ(file.rfind(prefix, 0), 0u) << file;
        auto body = world->send(world->get(file.substr(prefix.size()), {}));
        EXPECT_EQ(body.status, 200) << file;
        // The game compares the announced checksum with the one the file it loaded carries.
        ZuXmlNode served = ServerTestRoot(body);
        const ZuXmlNode* texts = served.getChildByType("texts");
        ASSERT_NE(texts, nullptr) << file;
        // Without this check two missing checksums would both read as empty text and compare as
        // equal on the next line.
        EXPECT_FALSE(texts->getAttrValue("md5", std::string()).empty());
        EXPECT_EQ(first.getAttrValue("md5", std::string()), texts->getAttrValue("md5", std::string())) << code;
        std::string expectedCode = code == "xx" ? "en" : code;
        EXPECT_EQ(first.getChildValueByType("code"), expectedCode);
    }
}

INSTANTIATE_TEST_SUITE_P(Db, ServerContract, ::testing::Values(std::string("sqlite"), std::string("postgresql")),
                         ServerTestDatabaseName);

}  // namespace
