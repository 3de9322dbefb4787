// The social network against the real server program on loopback, on both databases:
// accounts and access tokens, friend codes, the social link, the friends' ranking, lives
// sent, asked for and collected, what one account can never do for another, secrets kept
// out of the log, and all of it still there after a restart.
#include <httplib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <regex>
#include <signal.h>
#include <thread>

#include "ServerTestSupport.h"
#include "ZuServerAuth.h"
#include "ZuServerSchema.h"
#include "engine/Image.h"

namespace {

// Gives the code of the first error only. An answer without errors gives an empty string, so a
// comparison with an expected code such as "20" fails when the call went through instead of
// crashing on a null node.
std::string errorCode(const ZuXmlNode& root) {
    const ZuXmlNode* errors = root.getChildByType("errors");
    if (!errors || errors->children.empty()) return "";
    return errors->children[0].getChildValueByType("error_code");
}

// One player of the test: an installation of the game and, once logged in, an account.
struct Player {
    // The first three are filled by install() and identify one installation. The id and key
    // authenticate its calls.
    std::string device, id, key;
    // Empty until connect() runs. Two Player objects may carry the same account with different
    // tokens, as Bob's two devices do.
    std::string name, password, token, account;
    // The standard parameters the game puts before and after each call's own.
    std::string abd() const { return "zu_auth_id_inscri=" + id + "&zu_auth_key=" + key + "&device_id=" + device + "&"; }
    static std::string ov() { return "os=android&version=1.21&"; }
};

// Runs a real server process and talks to it over HTTP. The parameter names the database. Google
// Test builds a new fixture object for each test, so accounts, friendships and log files never
// carry over from one test to the next.
class ServerSocial : public ::testing::TestWithParam<std::string> {
protected:
    // A fatal failure here, also one inside start(), keeps Google Test from running the test body,
    // so the bodies can use server and client without checking them.
    void SetUp() override {
        if (GetParam() == "postgresql") {
            if (!ServerTestNeedPostgres()) return;
            // Kept in db for the whole test, so a later start() opens the same schema with its
            // data still in it.
            db = ServerTestPostgresSchemaUrl();
            ASSERT_FALSE(db.empty());
        } else {
            db = "sqlite:" + dir.file("social.sqlite");
        }
        start();
    }

    // Serves both for the first start and for a restart on the same database. The port, the base
    // address and the client are all set anew, because a new process may listen on another port.
    void start() {
        // The old client holds the old port, so it goes before the server it talks to is replaced.
        client.reset();
        // The new process is built before the assignment destroys the old ServerProcess object. A
        // restart therefore has to stop the old process first, as EverythingSurvivesARestart does
        // with kill() and wait(). The counter gives each start its own log file: log1.txt, then
        // log2.txt.
        server = std::make_unique<ServerProcess>(
            std::vector<std::string>{"--db", db, "--content", std::string(MORSELMAW_SOURCE_DIR) + "/data"},
            dir.file("log" + std::to_string(++starts) + ".txt"));
        ASSERT_TRUE(server->started()) << server->log();
        // Picture addresses in the answers are absolute and hold the port, so the tests build the
        // expected ones from this.
        base = "http://127.0.0.1:" + std::to_string(server->port());
        client = std::make_unique<httplib::Client>("127.0.0.1", server->port());
        client->set_read_timeout(30, 0);
    }

    // Turns a reply into its XML root. It uses EXPECT and ADD_FAILURE because Google Test's ASSERT
    // macros need a function returning void. Without a reply the test is marked failed and goes on
    // with an empty node.
    ZuXmlNode answer(const httplib::Result& r, const std::string& what, int expectStatus) {
        if (!r) {
            ADD_FAILURE() << "no answer to " << what;
            return ZuXmlNode();
        }
        EXPECT_EQ(r->status, expectStatus) << what << ": " << r->body;
        return ServerTestRoot(ZuServerAnswer{r->status, "", r->body});
    }
    // Status 200 doesn't mean the call was granted: a wrong password or an unknown friend code
    // also answers 200, with the refusal in the error code. Tests of a refusal therefore check
    // errorCode() as well as the status.
    ZuXmlNode get(const std::string& target, int expectStatus = 200) {
        return answer(client->Get(target.c_str()), target, expectStatus);
    }
    // The body is sent as given. Callers must percent-encode the values themselves.
    ZuXmlNode post(const std::string& target, const std::string& body, int expectStatus = 200) {
        return answer(client->Post(target.c_str(), body, "application/x-www-form-urlencoded"), target, expectStatus);
    }

    // Opens the game with type=1 and no credentials, to which the server answers with a new id and
    // key. Later openings carry these and use type=3. The player returned is not linked to an
    // account yet.
    Player install(const std::string& device) {
        Player p;
        p.device = device;
        ZuXmlNode r = get("/m/app_open.php?device_id=" + device + "&os=android&version=1.21&push_token=&type=1&");
        p.id = r.getChildValueByType("id_inscri");
        p.key = r.getChildValueByType("zu_key");
        EXPECT_FALSE(p.id.empty()) << device;
        return p;
    }
    // The name goes into the form unescaped, so a blank has to be written as %20, as in
    // "Ann%20Lee".
    ZuXmlNode login(const std::string& name, const std::string& password) {
        return post("/m/login.php?", "name=" + name + "&password=" + password + "&");
    }
    // Logs `p` in (making the account the first time) and links its installation.
    void connect(Player& p, const std::string& name, const std::string& password = "correct-horse") {
        // Each login gives a new token and leaves the earlier ones valid, so connecting a second
        // device to the same name doesn't cut off the first.
        ZuXmlNode r = login(name, password);
        p.name = name;
        p.password = password;
        p.token = r.getChildValueByType("access_token");
        const ZuXmlNode* account = r.getChildByType("account");
        // A failed ASSERT leaves only this helper; the calling test goes on, with the failure
        // recorded.
        ASSERT_NE(account, nullptr) << name;
        p.account = account->getAttrValue("id");
        ZuXmlNode linked = get("/m/fb_connect.php?" + p.abd() + "access_token=" + p.token + "&" + Player::ov());
        ASSERT_NE(linked.getChildByType("player"), nullptr) << name;
        // The default of -1 keeps a missing attribute from passing as 0, the value of a linked
        // installation.
        ASSERT_EQ(linked.getChildByType("player")->getAttrValue("isVirtualUser", -1L), 0) << name;
    }
    Player player(const std::string& device, const std::string& name) {
        Player p = install(device);
        connect(p, name);
        return p;
    }
    // `b` types the code `a` was shown.
    void befriend(const Player& a, const Player& b) {
        // Only the owner of the code is chosen here, by a's token. The friendship that results
        // holds both ways.
        std::string code = get("/m/friend_code.php?access_token=" + a.token + "&")
                               .getChildByType("friend_code")
                               ->getAttrValue("code");
        ZuXmlNode made = get("/m/friend_add.php?access_token=" + b.token + "&code=" + code + "&");
        ASSERT_NE(made.getChildByType("friend"), nullptr) << made.serialize();
    }
    // The flushId must be new for this installation. A record sent again under a used id is
    // answered as taken but not applied twice, so its score would be lost. Different installations
    // can use the same id: Ann, Bob and Cid each start from 1.
    void result(const Player& p, long flushId, long level, long score) {
        ZuXmlNode data("flush_data");
        ServerTestAddGameEnd(data, flushId, level, true, score);
        ZuXmlNode r = post("/m/flush.php?zu_auth_id_inscri=" + p.id + "&zu_auth_key=" + p.key + "&" + Player::ov(),
                           ServerWorld::flushBody(p.device, data));
        ASSERT_NE(r.getChildByType("flush_results"), nullptr);
    }
    ZuXmlNode ranking(const Player& p, long level) {
        return get("/m/friends_top_ranking.php?" + p.abd() + "level_id=" + std::to_string(level) + "&" + Player::ov());
    }
    // "id:score:isPlayer:addLife" per ranking row, in order.
    std::vector<std::string> rows(const ZuXmlNode& ranking) {
        // An answer without a friends element gives an empty list, which then fails the comparison
        // with the expected rows. As an example, "7:700:0:1" is a friend with account 7 and best
        // score 700, to whom a life can be sent.
        std::vector<std::string> out;
        if (const ZuXmlNode* f = ranking.getChildByType("friends"))
            for (const auto& r : f->children)
                out.push_back(r.getAttrValue("id") + ":" + r.getAttrValue("score") + ":" + r.getAttrValue("isPlayer") +
                              ":" + r.getAttrValue("addLife"));
        return out;
    }
    // Type "3" sends a life and type "2" asks for one. Several receivers are joined with %2C, the
    // encoded comma.
    ZuXmlNode invite(const Player& p, const std::string& type, const std::string& tos, int status = 200) {
        return get("/m/invitations.php?" + p.abd() + Player::ov() + "type=" + type + "&tos=" + tos + "&", status);
    }
    // The pointers returned point into holder, which the caller must keep alive. Passing the same
    // holder again replaces the tree and leaves the earlier pointers dangling, so tests copy an id
    // out first or use a second holder.
    std::vector<const ZuXmlNode*> requests(const Player& p, ZuXmlNode& holder) {
        holder = get("/m/requests.php?" + p.abd() + Player::ov());
        std::vector<const ZuXmlNode*> out;
        if (const ZuXmlNode* list = holder.getChildByType("requests"))
            for (const auto& r : list->children) out.push_back(&r);
        return out;
    }
    // The ids go both in the address and in the body. The answer carries the player after
    // collecting, so bonusLives() can read the new count from it directly.
    ZuXmlNode collect(const Player& p, const std::string& ids, int status = 200) {
        return post("/m/requests_clic.php?" + p.abd() + "ids=" + ids + "&" + Player::ov(), "ids=" + ids + "&", status);
    }
    // Gives -1 when the answer has no player or no such attribute, so an error answer can't be
    // taken for a player with 0 bonus lives.
    long bonusLives(const ZuXmlNode& withPlayer) {
        const ZuXmlNode* p = withPlayer.getChildByType("player");
        return p ? p->getAttrValue("creditsBonus", -1L) : -1;
    }
    // Asks the server anew by opening the game, so it shows what is stored and not just what the
    // last answer claimed. The token has to go along: a linked installation opening without one
    // gets error 4 and no player.
    long bonusLives(const Player& p) {
        return bonusLives(get("/m/app_open.php?" + p.abd() + "access_token=" + p.token + "&" + Player::ov() +
                              "push_token=&type=3&"));
    }

    // Declared first so that it is destroyed last: the client goes, then the server, and only then
    // the directory that holds the log files and the SQLite database.
    TempDir dir;
    std::string db, base;
    int starts = 0;
    std::unique_ptr<ServerProcess> server;
    std::unique_ptr<httplib::Client> client;
};

// Follows one name from its first login, which makes the account, through later logins and the
// refusals. "created" tells the two kinds of login apart: 1 for the first, 0 afterwards.
TEST_P(ServerSocial, LoginMakesAnAccountAndThenLogsIntoIt) {
    ZuXmlNode made = login("Ann%20Lee", "correct-horse");
    const ZuXmlNode* account = made.getChildByType("account");
    ASSERT_NE(account, nullptr) << made.serialize();
    std::string id = account->getAttrValue("id"), token = made.getChildValueByType("access_token");
    // A positive decimal number without leading zeros, so it can stand unescaped in picture
    // addresses and in lists of ids.
    EXPECT_TRUE(std::regex_match(id, std::regex("[1-9][0-9]*"))) << id;
    // 64 lowercase hexadecimal digits, enough to write 32 bytes.
    EXPECT_TRUE(std::regex_match(token, std::regex("[0-9a-f]{64}"))) << token;
    EXPECT_EQ(account->getAttrValue("name"), "Ann Lee");
    EXPECT_EQ(account->getAttrValue("created"), "1");
    EXPECT_EQ(account->getAttrValue("img"), base + "/m/picture/" + id + ".png");

    // The same name, told apart without case or repeated blanks, logs into that account.
    ZuXmlNode again = login("ann%20%20LEE", "correct-horse");
    ASSERT_NE(again.getChildByType("account"), nullptr) << again.serialize();
    EXPECT_EQ(again.getChildByType("account")->getAttrValue("id"), id);
    EXPECT_EQ(again.getChildByType("account")->getAttrValue("created"), "0");
    // The spelling given at the first login stays; logging in as "ann  LEE" doesn't rename the
    // account.
    EXPECT_EQ(again.getChildByType("account")->getAttrValue("name"), "Ann Lee");
    std::string second = again.getChildValueByType("access_token");
    // A second login gives a token of its own, and the loop below shows that the first still works
    // beside it.
    EXPECT_NE(second, token);
    for (const std::string& t : {token, second}) {
        ZuXmlNode me = get("/m/account.php?access_token=" + t + "&");
        ASSERT_NE(me.getChildByType("account"), nullptr);
        EXPECT_EQ(me.getChildByType("account")->getAttrValue("id"), id);
    }

    // Holds the raw form body, so that a case can leave out a parameter altogether or carry an
    // escaped control character.
    struct Case {
        std::string body, code;
    };
    // Code 22 is a wrong password for a name that exists. Code 25 covers input that can't be used
    // at all: a name that is empty, blank, too long or has a control character, a password that is
    // too short, or no name parameter.
    const Case refused[] = {
        {"name=Ann%20Lee&password=wrong-horse&", "22"},
        {"name=&password=correct-horse&", "25"},
        {"name=%20%20&password=correct-horse&", "25"},
        {"name=abcdefghijklmnopqrstuvwxy&password=correct-horse&", "25"},  // 25 characters
        {"name=Bob%01&password=correct-horse&", "25"},
        {"name=Bob&password=short&", "25"},
        {"password=correct-horse&", "25"},
    };
    for (const Case& c : refused) {
        // These refusals come with status 200, which post() expects by default.
        ZuXmlNode r = post("/m/login.php?", c.body);
        EXPECT_EQ(errorCode(r), c.code) << c.body;
        EXPECT_TRUE(r.getChildValueByType("access_token").empty()) << c.body;
        EXPECT_EQ(r.getChildByType("account"), nullptr) << c.body;
    }
    // 24 characters, not bytes: "é" is two bytes.
    ZuXmlNode accented = login("%C3%A9bcdefghijklmnopqrstuvwx", "correct-horse");
    // The accented letter and the letters b to x make 24 characters but 25 bytes, so a limit
    // counted in bytes would refuse this name.
    EXPECT_NE(accented.getChildByType("account"), nullptr) << accented.serialize();
    // The password never goes into an address.
    get("/m/login.php?name=Ann&password=correct-horse&", 405);

    // An empty token, one of the wrong length, one of the right shape that was never given out,
    // and a real one with a digit added. The last shows that a matching beginning is not enough.
    // All four get the same answer.
    for (const std::string& t : {std::string(""), std::string("abc"), std::string(64, 'f'), token + "0"}) {
        ZuXmlNode r = get("/m/account.php?access_token=" + t + "&", 401);
        EXPECT_EQ(errorCode(r), "20") << t;
        EXPECT_EQ(r.getChildByType("account"), nullptr) << t;
    }
}

// Takes one installation through refused links, a good link and the unlinking, and reads
// isVirtualUser after each stage: 1 while on its own, 0 while linked.
TEST_P(ServerSocial, FbConnectLinksTheInstallationAndFbDeconnectUnlinksIt) {
    Player p = install("dev-link");
    ZuXmlNode made = login("Cleo", "correct-horse");
    // The token is stored by hand instead of through connect(), so the installation is still
    // unlinked while the bad attempts are made.
    p.token = made.getChildValueByType("access_token");

    // Tokens the server did not give, and a good token with a wrong installation key.
    for (const std::string& t : {std::string(""), std::string("xyz"), std::string(64, '0')}) {
        ZuXmlNode r = get("/m/fb_connect.php?" + p.abd() + "access_token=" + t + "&" + Player::ov(), 401);
        EXPECT_EQ(errorCode(r), "20") << t;
        EXPECT_TRUE(r.getChildValueByType("id_inscri").empty());
    }
    // A copy, so p keeps its good key for the calls below. Error 1 concerns the installation's key
    // and error 20 the token, which tells which of the two credentials was refused.
    Player forged = p;
    forged.key = std::string(32, 'a');
    EXPECT_EQ(errorCode(get("/m/fb_connect.php?" + forged.abd() + "access_token=" + p.token + "&" + Player::ov(), 401)),
              "1");
    // Opening without a token works only while the installation is unlinked. The same call gives
    // error 4 once the link is made, so this also proves that none of the refused attempts linked
    // it.
    ZuXmlNode still = get("/m/app_open.php?" + p.abd() + Player::ov() + "push_token=&type=3&");
    EXPECT_EQ(still.getChildByType("player")->getAttrValue("isVirtualUser", -1L), 1);

    ZuXmlNode linked = get("/m/fb_connect.php?" + p.abd() + "access_token=" + p.token + "&" + Player::ov());
    // Linking keeps the installation's own id and key; the game can go on with the credentials it
    // had.
    EXPECT_EQ(linked.getChildValueByType("id_inscri"), p.id);
    EXPECT_EQ(linked.getChildValueByType("zu_key"), p.key);
    ASSERT_NE(linked.getChildByType("player"), nullptr);
    EXPECT_EQ(linked.getChildByType("player")->getAttrValue("isVirtualUser", -1L), 0);
    // A linked installation coming without its token is asked for a new social login.
    EXPECT_EQ(errorCode(get("/m/app_open.php?" + p.abd() + Player::ov() + "push_token=&type=3&")), "4");

    // Unlinking needs the installation's id and key but no access token.
    ZuXmlNode unlinked = get("/m/fb_deconnect.php?" + p.abd() + Player::ov());
    EXPECT_EQ(unlinked.getChildValueByType("id_inscri"), p.id);
    EXPECT_EQ(unlinked.getChildValueByType("zu_key"), p.key);
    ASSERT_NE(unlinked.getChildByType("player"), nullptr);
    EXPECT_EQ(unlinked.getChildByType("player")->getAttrValue("isVirtualUser", -1L), 1);
    // Unlinked, its social calls act for no account.
    EXPECT_EQ(errorCode(invite(p, "3", "1", 403)), "21");
    // Status 403 with code 21 means that the installation is known but has no account to act for.
    // A bad key or token gives 401 instead.
    EXPECT_EQ(errorCode(collect(p, "1", 403)), "21");
}

TEST_P(ServerSocial, FriendCodesMakeFriendsBothWays) {
    // Ann's code will be used by both Bob and Cid, who never become friends of each other.
    Player a = player("dev-a", "Ann"), b = player("dev-b", "Bob"), c = player("dev-c", "Cid");
    ZuXmlNode shown = get("/m/friend_code.php?access_token=" + a.token + "&");
    const ZuXmlNode* code = shown.getChildByType("friend_code");
    ASSERT_NE(code, nullptr) << shown.serialize();
    std::string text = code->getAttrValue("code");
    ASSERT_TRUE(std::regex_match(text, std::regex("[A-HJ-NP-Z2-9]{4}-[A-HJ-NP-Z2-9]{4}-[A-HJ-NP-Z2-9]{4}"))) << text;
    // Checks that the expiry is a point in time in Unix seconds. A plain duration such as 604800,
    // seven days, would fail.
    EXPECT_GT(code->getAttrValue("expires_at", 0L), 1700000000);

    // Typed without the dash, in lower case, with blanks.
    std::string typed;
    for (char ch : text)
        if (ch != '-') typed += static_cast<char>(std::tolower(ch));
    ZuXmlNode made = get("/m/friend_add.php?access_token=" + b.token + "&code=%20" + typed + "%20&");
    const ZuXmlNode* f = made.getChildByType("friend");
    ASSERT_NE(f, nullptr) << made.serialize();
    // The answer describes the owner of the code, Ann, to Bob who typed it.
    EXPECT_EQ(f->getAttrValue("id"), a.account);
    EXPECT_EQ(f->getAttrValue("name"), "Ann");
    EXPECT_EQ(f->getAttrValue("img"), base + "/m/picture/" + a.account + ".png");
    EXPECT_EQ(f->getAttrValue("already"), "0");
    // The code stays good for others, and again for the same friend.
    EXPECT_EQ(get("/m/friend_add.php?access_token=" + b.token + "&code=" + text + "&")
                  .getChildByType("friend")
                  ->getAttrValue("already"),
              "1");
    EXPECT_EQ(get("/m/friend_add.php?access_token=" + c.token + "&code=" + text + "&")
                  .getChildByType("friend")
                  ->getAttrValue("already"),
              "0");

    struct Case {
        std::string token, code, error;
    };
    // The second code has the right shape but belongs to nobody, and it gets the same error as an
    // empty one. One's own code has an error of its own.
    const Case refused[] = {
        {a.token, text, "24"},         // one's own
        {b.token, "ABCD-EFGH-JKLM", "23"},  // nobody's
        {b.token, "", "23"},
    };
    for (const Case& r : refused)
        EXPECT_EQ(errorCode(get("/m/friend_add.php?access_token=" + r.token + "&code=" + r.code + "&")), r.error)
            << r.code;
    // The code itself is good here, so the refusal can come only from the unknown token.
    EXPECT_EQ(errorCode(get("/m/friend_add.php?access_token=" + std::string(64, '1') + "&code=" + text + "&", 401)),
              "20");

    // Both sides see the friendship: b and c among a's friends, a among b's, not c among b's.
    auto ids = [&](const Player& p) {
        std::vector<std::string> out;
        // The dialog for sending lives lists the player's friends, so it serves here to read the
        // friendships from either side.
        ZuXmlNode r = get("/m/credits_share.php?" + p.abd() + Player::ov());
        for (const auto& n : r.getChildByType("friends")->children) out.push_back(n.getAttrValue("id"));
        return out;
    };
    // The comparison covers the order as well as the members. Bob used the code twice and still
    // appears once.
    EXPECT_EQ(ids(a), (std::vector<std::string>{b.account, c.account}));
    EXPECT_EQ(ids(b), (std::vector<std::string>{a.account}));
}

TEST_P(ServerSocial, RankingShowsTheBestScoreOfEachFriendOnTheLevel) {
    // Scores are kept for each installation but ranked for each account, so the test gives Bob two
    // devices and leaves Cid outside the friendship.
    Player a = player("dev-a", "Ann"), b = player("dev-b", "Bob"), c = player("dev-c", "Cid");
    Player b2 = install("dev-b2");  // Bob's second device
    connect(b2, "Bob");
    befriend(a, b);
    result(a, 1, 3, 600);
    result(b, 1, 3, 500);
    result(b, 2, 3, 700);
    result(b2, 1, 3, 650);
    // The highest score on level 3: if players who aren't friends were shown, this row would come
    // first.
    result(c, 1, 3, 900);  // not a friend of Ann's
    // A result on another level, used further down. It must not change the ranking of level 3.
    result(b, 3, 4, 100);

    ZuXmlNode r = ranking(a, 3);
    // Bob's best on level 3 is the highest of 500, 700 and 650 over his two devices, so 700 stands
    // above Ann's 600. Ann's own row has isPlayer 1 and offers no life.
    EXPECT_EQ(rows(r), (std::vector<std::string>{b.account + ":700:0:1", a.account + ":600:1:0"}));
    const ZuXmlNode* first = r.getChildByType("friends")->getChildByIndex(0);
    EXPECT_EQ(first->getAttrValue("name"), "Bob");
    EXPECT_EQ(first->getAttrValue("img"), base + "/m/picture/" + b.account + ".png");
    const ZuXmlNode* share = r.getChildByType("FBRequestData");
    ASSERT_NE(share, nullptr);
    EXPECT_FALSE(share->getChildValueByType("title").empty());
    EXPECT_FALSE(share->getChildValueByType("message").empty());

    result(b2, 2, 3, 800);  // a better score from the other device counts
    EXPECT_EQ(rows(ranking(a, 3)), (std::vector<std::string>{b.account + ":800:0:1", a.account + ":600:1:0"}));
    // A level the player has not played: the player's row with 0, and the friend who did.
    EXPECT_EQ(rows(ranking(a, 4)), (std::vector<std::string>{b.account + ":100:0:1", a.account + ":0:1:0"}));
    // Neither has played level 5. A friend without a result gets no row, while the player's own
    // row is always in these rankings, here with 0.
    EXPECT_EQ(rows(ranking(a, 5)), (std::vector<std::string>{a.account + ":0:1:0"}));
    // Once a life went to Bob, his row no longer offers one.
    invite(a, "3", b.account);
    // Only addLife changes, from 1 to 0; the scores and the order stay.
    EXPECT_EQ(rows(ranking(a, 3)), (std::vector<std::string>{b.account + ":800:0:0", a.account + ":600:1:0"}));

    // Not linked: the player alone, without an id (which the game does not rank).
    Player solo = install("dev-solo");
    result(solo, 1, 3, 300);
    // The row begins with a colon because the id before it is empty.
    EXPECT_EQ(rows(ranking(solo, 3)), (std::vector<std::string>{":300:1:0"}));
    get("/m/friends_top_ranking.php?" + a.abd() + "level_id=x&" + Player::ov(), 400);
    get("/m/friends_top_ranking.php?" + a.abd() + Player::ov(), 400);
}

// Follows a life and an ask from sending to collecting. Ann is a friend of both others, and Cid
// receives nothing, so he serves as the comparison.
TEST_P(ServerSocial, LivesSentAskedAndCollected) {
    Player a = player("dev-a", "Ann"), b = player("dev-b", "Bob"), c = player("dev-c", "Cid");
    befriend(a, b);
    befriend(a, c);
    // Read before anything is sent. The checks below compare with this count, so they don't depend
    // on how many bonus lives a new player starts with.
    long before = bonusLives(b);

    // Sent to Bob and to someone who is not Ann's friend; the tos list as the game encodes it.
    ZuXmlNode sent = get("/m/invitations.php?" + a.abd() + Player::ov() + "type=3&tos=" + b.account + "%2C424242&");
    ASSERT_NE(sent.getChildByType("invitations"), nullptr);
    EXPECT_EQ(sent.getChildByType("invitations")->getAttrValue("sent"), "1");
    // The id 424242 is no friend of Ann's. It is counted as skipped and doesn't stop the life to
    // Bob in the same call.
    EXPECT_EQ(sent.getChildByType("invitations")->getAttrValue("skipped"), "1");
    // A second life the same day is not sent.
    EXPECT_EQ(invite(a, "3", b.account).getChildByType("invitations")->getAttrValue("sent"), "0");
    // Bob asks Ann for a life.
    EXPECT_EQ(invite(b, "2", a.account).getChildByType("invitations")->getAttrValue("sent"), "1");

    ZuXmlNode holder;
    auto bobs = requests(b, holder);
    ASSERT_EQ(bobs.size(), 1u) << holder.serialize();
    const ZuXmlNode* life = bobs[0];
    // The numbers swap on the way: what is sent with type=3 arrives as type_request 2, a life, and
    // what is sent with type=2 arrives as type_request 3, an ask for one.
    EXPECT_EQ(life->getAttrValue("type_request"), "2");
    // This is the account the request came from, not the one it is addressed to.
    EXPECT_EQ(life->getAttrValue("idFacebook"), a.account);
    EXPECT_EQ(life->getChildValueByType("photo"), base + "/m/picture/" + a.account + ".png");
    EXPECT_EQ(life->getChildValueByType("title"), "Ann");
    EXPECT_FALSE(life->getChildValueByType("description").empty());
    EXPECT_EQ(life->getChildByType("description")->getAttrValue("tid"), "request_life_sent");
    // Copied out because holder is filled again below, which would leave the life pointer
    // dangling.
    std::string lifeId = life->getAttrValue("id");
    // A holder of its own: anns[0] is still read after holder has been filled again for Bob.
    ZuXmlNode annHolder;
    auto anns = requests(a, annHolder);
    ASSERT_EQ(anns.size(), 1u);
    EXPECT_EQ(anns[0]->getAttrValue("type_request"), "3");
    EXPECT_EQ(anns[0]->getAttrValue("idFacebook"), b.account);
    ZuXmlNode cidHolder;
    EXPECT_TRUE(requests(c, cidHolder).empty());

    // The dialogs pre-select those who can be sent (asked) again.
    auto selected = [&](const std::string& path, const Player& p) {
        std::vector<std::string> out;
        ZuXmlNode r = get(path + "?" + p.abd() + Player::ov());
        EXPECT_NE(r.getChildByType("FBRequestData"), nullptr);
        for (const auto& n : r.getChildByType("friends")->children)
            out.push_back(n.getAttrValue("id") + ":" + n.getAttrValue("selected") + ":" + n.getAttrValue("name"));
        return out;
    };
    // Bob shows 0 because Ann sent him a life just now. Cid, who got none, can still be chosen.
    EXPECT_EQ(selected("/m/credits_share.php", a),
              (std::vector<std::string>{b.account + ":0:Bob", c.account + ":1:Cid"}));
    // Ann has asked nobody yet, so both are selected. Having sent Bob a life doesn't count against
    // asking him for one.
    EXPECT_EQ(selected("/m/credits_request.php", a),
              (std::vector<std::string>{b.account + ":1:Bob", c.account + ":1:Cid"}));
    // Bob has already asked Ann, so she is listed but not selected.
    EXPECT_EQ(selected("/m/credits_request.php", b), (std::vector<std::string>{a.account + ":0:Ann"}));

    // Collecting the life adds one bonus life to Bob's player, once.
    ZuXmlNode collected = collect(b, lifeId);
    EXPECT_EQ(collected.getChildValueByType("id_inscri"), b.id);
    EXPECT_EQ(bonusLives(collected), before + 1);
    EXPECT_TRUE(requests(b, holder).empty());
    // Collecting the same id again answers normally and leaves the count as it was, so a repeated
    // call can't add a second life.
    EXPECT_EQ(bonusLives(collect(b, lifeId)), before + 1);
    EXPECT_EQ(bonusLives(b), before + 1);
    // Collecting a message adds nothing.
    long annBefore = bonusLives(a);
    // This request is Bob's ask. Collecting it clears it from the list without giving Ann a life.
    EXPECT_EQ(bonusLives(collect(a, anns[0]->getAttrValue("id"))), annBefore);
    EXPECT_TRUE(requests(a, annHolder).empty());

    // One entry that isn't a number has the whole list refused, although "1" beside it is well
    // formed.
    EXPECT_EQ(errorCode(collect(b, "1,x", 400)), "2");
    // Only types 2 and 3 are used for sending. The case "33" makes sure the value is compared as a
    // whole and not by its first digit.
    for (const std::string& type : {std::string("1"), std::string(""), std::string("33")})
        invite(a, type, c.account, 400);
    // Builds 51 ids, 1000 to 1050. The whole call is refused with 400, whereas a stranger in a
    // short list was just skipped.
    std::string many;
    for (int i = 0; i < 51; ++i) many += std::to_string(1000 + i) + "%2C";
    invite(a, "3", many, 400);
}

TEST_P(ServerSocial, OneAccountCanNeverActForAnother) {
    // Mal is a real, linked player and a friend of Ann's, but not of Bob's. His own credentials
    // are valid throughout, so the refusals below come from what he tries to reach.
    Player a = player("dev-a", "Ann"), b = player("dev-b", "Bob"), m = player("dev-m", "Mal");
    befriend(a, b);
    befriend(a, m);
    invite(a, "3", b.account);
    ZuXmlNode holder;
    auto bobs = requests(b, holder);
    ASSERT_EQ(bobs.size(), 1u);
    std::string lifeId = bobs[0]->getAttrValue("id");

    // Mal collects Bob's life: nothing is collected and Mal gets no life.
    long malBefore = bonusLives(m), bobBefore = bonusLives(b);
    // Another's request id is no error: the call answers 200 and simply collects nothing.
    EXPECT_EQ(bonusLives(collect(m, lifeId)), malBefore);
    EXPECT_EQ(bonusLives(m), malBefore);
    // The life must still be waiting for Bob after Mal's attempt; otherwise Mal could have
    // destroyed it without gaining it.
    ASSERT_EQ(requests(b, holder).size(), 1u);
    // Naming Bob's installation id with Mal's key is refused outright.
    Player forged = b;
    // Mal's key is genuine but belongs to another installation, which tests that the key is
    // checked against the id it comes with.
    forged.key = m.key;
    EXPECT_EQ(errorCode(collect(forged, lifeId, 401)), "1");
    EXPECT_EQ(errorCode(get("/m/requests.php?" + forged.abd() + Player::ov(), 401)), "1");
    // Bob's request still waits for Bob, and only Bob collects it.
    EXPECT_EQ(bonusLives(collect(b, lifeId)), bobBefore + 1);

    // Mal (not Bob's friend) cannot send Bob lives or messages.
    ZuXmlNode spam = invite(m, "3", b.account);
    // Answered like any list with a stranger in it: status 200 and nothing sent.
    EXPECT_EQ(spam.getChildByType("invitations")->getAttrValue("sent"), "0");
    EXPECT_EQ(invite(m, "2", b.account).getChildByType("invitations")->getAttrValue("sent"), "0");
    // Bob has collected Ann's life by now, so an empty list shows that neither of Mal's two calls
    // left anything.
    EXPECT_TRUE(requests(b, holder).empty());
    // Mal's token on Mal's installation reads Mal's account only, whatever else is named.
    ZuXmlNode me = get("/m/account.php?access_token=" + m.token + "&id=" + b.account + "&");
    // The extra id parameter names Bob's account and has no effect; the token alone decides whose
    // account is read.
    EXPECT_EQ(me.getChildByType("account")->getAttrValue("id"), m.account);
    // Mal's token links only the installation whose key comes with it: Bob's installation
    // (named with a wrong key) stays Bob's.
    Player hijack = b;
    hijack.key = std::string(32, '7');
    get("/m/fb_connect.php?" + hijack.abd() + "access_token=" + m.token + "&" + Player::ov(), 401);
    // Nobody has played level 1, so the one row is the player's own with score 0, and its id shows
    // which account the installation is linked to. The colon is part of the comparison so that
    // account 1 can't match account 12.
    EXPECT_EQ(rows(ranking(b, 1)).front().substr(0, b.account.size() + 1), b.account + ":");
}

TEST_P(ServerSocial, RacesCollectALifeOnceAndMakeANameOnce) {
    Player a = player("dev-a", "Ann"), b = player("dev-b", "Bob");
    Player b2 = install("dev-b2");
    connect(b2, "Bob");
    befriend(a, b);
    invite(a, "3", b.account);
    ZuXmlNode holder;
    std::string lifeId = requests(b, holder).at(0)->getAttrValue("id");
    // The life may land on either of Bob's installations, depending on which call comes first.
    // Each has its own count, so only their sum can be foretold.
    long before = bonusLives(b) + bonusLives(b2);

    // Both of Bob's devices collect the same life at the same moment, each on its own
    // connection, over and over: one life in all.
    auto race = [&](const std::vector<std::function<void(httplib::Client&)>>& calls) {
        // Runs the calls in parallel and returns after all have finished, which is what makes it
        // possible for them to capture the test's local variables by reference. Each thread takes
        // its own copy of its call, since the loop variable is gone before the thread may get to
        // run.
        std::vector<std::thread> threads;
        for (const auto& call : calls)
            threads.emplace_back([&, call] {
                // A client for each thread, so the requests really overlap on separate connections
                // instead of taking turns on one.
                httplib::Client c("127.0.0.1", server->port());
                c.set_read_timeout(30, 0);
                call(c);
            });
        for (auto& t : threads) t.join();
    };
    auto collector = [&](const Player& p) {
        // The player is copied into the returned function, which runs only after collector()
        // itself has returned.
        return [&, p](httplib::Client& c) {
            // Four threads with five tries each make twenty calls for one life.
            for (int i = 0; i < 5; ++i) {
                auto r = c.Post(("/m/requests_clic.php?" + p.abd() + "ids=" + lifeId + "&" + Player::ov()).c_str(),
                                "ids=" + lifeId + "&", "application/x-www-form-urlencoded");
                // The calls that come too late must be answered with 200 like the one that got the
                // life.
                EXPECT_TRUE(r && r->status == 200);
            }
        };
    };
    race({collector(b), collector(b2), collector(b), collector(b2)});
    EXPECT_EQ(bonusLives(b) + bonusLives(b2), before + 1);

    // Four devices make the same new name at once: one account, the others log into it.
    std::vector<std::string> ids(4);
    std::vector<std::function<void(httplib::Client&)>> logins;
    for (size_t i = 0; i < ids.size(); ++i)
        logins.push_back([&, i](httplib::Client& c) {
            auto r = c.Post("/m/login.php?", "name=Zoe&password=correct-horse&", "application/x-www-form-urlencoded");
            // A login without a reply, or without an account in it, leaves the element empty,
            // which is caught after the sort.
            ZuXmlNode root = r ? ServerTestRoot(ZuServerAnswer{r->status, "", r->body}) : ZuXmlNode();
            if (const ZuXmlNode* acc = root.getChildByType("account"))
                ids[i] = acc->getAttrValue("id") + ":" + acc->getAttrValue("created");
        });
    race(logins);
    // Sorting makes the result independent of which login won. An empty string sorts first, so
    // looking at ids[0] is enough to find a login that failed.
    std::sort(ids.begin(), ids.end());
    ASSERT_FALSE(ids[0].empty()) << "a login got no account";
    std::string id = ids[0].substr(0, ids[0].find(':'));
    // One of the four reports created=1 and the others 0, all with the same account id. In sorted
    // order the ":1" comes last.
    EXPECT_EQ(ids, (std::vector<std::string>{id + ":0", id + ":0", id + ":0", id + ":1"}));
}

TEST_P(ServerSocial, PicturesAreServedWhereTheAnswersPoint) {
    Player a = player("dev-a", "Ann"), b = player("dev-b", "Bob");
    // Returns the body instead of using ASSERT, which can't leave a function that returns a value;
    // the null reply is therefore handled by hand.
    auto fetch = [&](const std::string& account) {
        auto r = client->Get(("/m/picture/" + account + ".png").c_str());
        EXPECT_TRUE(r);
        if (!r) return std::string();
        EXPECT_EQ(r->status, 200);
        EXPECT_EQ(r->get_header_value("Content-Type"), "image/png");
        return r->body;
    };
    std::string pa = fetch(a.account), pb = fetch(b.account);
    eng::Image image;
    std::string error;
    // Decoding shows that the bytes are a real image, beyond the content type that fetch() checks.
    ASSERT_TRUE(eng::decodeImage(reinterpret_cast<const uint8_t*>(pa.data()), pa.size(), image, &error)) << error;
    EXPECT_EQ(image.width, 96);
    EXPECT_EQ(image.height, 96);
    // Not one flat colour: the pattern is there.
    bool varied = false;
    // Each pixel takes four bytes. Starting from the second one, its first three bytes are
    // compared with those of the first pixel, leaving out alpha, and the loop stops at the first
    // difference.
    for (size_t i = 4; i < image.rgba.size() && !varied; i += 4)
        varied = std::memcmp(&image.rgba[i], &image.rgba[0], 3) != 0;
    EXPECT_TRUE(varied);
    // Two accounts must get different pictures, and the next check makes sure that the difference
    // is not mere chance from one request to the next.
    EXPECT_NE(pa, pb);
    EXPECT_EQ(fetch(a.account), pa);  // the same picture every time
    get("/m/picture/424242.png", 404);
    get("/m/picture/abc.png", 404);
}

// Uses tokens, keys, a password and a friend code in ordinary calls, then looks for each of them
// in what the server wrote.
TEST_P(ServerSocial, SecretsNeverReachTheLog) {
    Player a = player("dev-a", "Ann"), b = player("dev-b", "Bob");
    std::string code = get("/m/friend_code.php?access_token=" + a.token + "&").getChildByType("friend_code")->getAttrValue("code");
    get("/m/friend_add.php?access_token=" + b.token + "&code=" + code + "&");
    invite(a, "3", b.account);
    ZuXmlNode holder;
    requests(b, holder);
    collect(b, "1");
    // A client putting a token where it does not belong: the path is logged, the token is not.
    get("/m/" + a.token + ".php", 404);
    std::string log = server->log();
    // Shows that calls do reach the log, with path and status. Without this, an empty log would
    // pass the search for secrets below.
    EXPECT_NE(log.find("POST /m/login.php 200"), std::string::npos) << log;
    EXPECT_NE(log.find("GET /m/[redacted].php 404"), std::string::npos) << log;
    // Both players log in with the same default password, so a.password stands for both.
    for (const std::string& secret : {a.token, b.token, a.key, b.key, a.password, code})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    // Only SQLite leaves files that the test can read. The write-ahead log is searched too, since
    // recent rows may be there before they reach the main file.
    if (GetParam() == "sqlite") {
        // Neither in the database: tokens, codes and passwords are kept as digests.
        std::string file = ServerTestReadFile(dir.file("social.sqlite")) + ServerTestReadFile(dir.file("social.sqlite-wal"));
        // Guards against passing because nothing was read.
        ASSERT_FALSE(file.empty());
        for (const std::string& secret : {a.token, b.token, a.password, code})
            EXPECT_EQ(file.find(secret), std::string::npos) << secret;
    }
}

TEST_P(ServerSocial, EverythingSurvivesARestart) {
    // Leaves something of each kind behind before the restart: a friendship, a score, a collected
    // life and two pending requests.
    Player a = player("dev-a", "Ann"), b = player("dev-b", "Bob");
    befriend(a, b);
    result(b, 1, 2, 450);
    invite(a, "3", b.account);
    invite(b, "2", a.account);
    ZuXmlNode holder;
    std::string lifeId = requests(b, holder).at(0)->getAttrValue("id");
    long before = bonusLives(b);
    // Collected before the restart, so that afterwards it can be checked that the life stays
    // counted and the request does not come back.
    ASSERT_EQ(bonusLives(collect(b, lifeId)), before + 1);
    invite(b, "3", a.account);  // a life for Ann, left pending

    // SIGTERM asks the process to end. Waiting for it makes sure that the old server is gone
    // before start() brings up the next one on the same database.
    server->kill(SIGTERM);
    server->wait();
    start();

    // The token still works, the link, the friends, the scores and the requests are there.
    EXPECT_EQ(get("/m/account.php?access_token=" + a.token + "&").getChildByType("account")->getAttrValue("name"), "Ann");
    // Bob's row shows that the link, the friendship and the score are still there. Its last 0
    // shows that the life Ann sent him today is remembered as well.
    EXPECT_EQ(rows(ranking(a, 2)), (std::vector<std::string>{b.account + ":450:0:0", a.account + ":0:1:0"}));
    auto anns = requests(a, holder);
    ASSERT_EQ(anns.size(), 2u);
    // Ann was asked for a life first and sent one afterwards. The life, type_request 2, therefore
    // comes before the ask, type_request 3.
    EXPECT_EQ(anns[0]->getAttrValue("type_request"), "2");  // newest first
    EXPECT_EQ(anns[1]->getAttrValue("type_request"), "3");
    EXPECT_TRUE(requests(b, holder).empty());
    EXPECT_EQ(bonusLives(b), before + 1);
    // The password still logs in, to the same account.
    EXPECT_EQ(login("Ann", "correct-horse").getChildByType("account")->getAttrValue("id"), a.account);
}

TEST_P(ServerSocial, AdministrationMakesFriends) {
    Player a = player("dev-a", "Ann"), b = player("dev-b", "Bob");
    std::string out;
    // The admin program works on the database directly while the server is running.
    EXPECT_EQ(ServerTestRunProgram({"admin", "--db", db, "friends-add", a.account, b.account}, out), 0) << out;
    EXPECT_NE(out.find("are friends now"), std::string::npos) << out;
    // Adding an existing friendship is a success too, told apart only by the message, so the
    // command can be repeated.
    EXPECT_EQ(ServerTestRunProgram({"admin", "--db", db, "friends-add", a.account, b.account}, out), 0) << out;
    EXPECT_NE(out.find("were friends already"), std::string::npos) << out;
    // Befriending oneself, an account that doesn't exist, a missing second account and an id that
    // isn't a number must each end with a nonzero exit code.
    for (const auto& bad : std::vector<std::vector<std::string>>{{a.account, a.account}, {a.account, "424242"},
                                                                 {a.account}, {a.account, "x"}}) {
        std::vector<std::string> args = {"admin", "--db", db, "friends-add"};
        args.insert(args.end(), bad.begin(), bad.end());
        EXPECT_NE(ServerTestRunProgram(args, out), 0) << out;
    }
    // The running server shows the new friendship without a restart, and from the side of Bob, who
    // was named second.
    ZuXmlNode r = get("/m/credits_share.php?" + b.abd() + Player::ov());
    ASSERT_EQ(r.getChildByType("friends")->children.size(), 1u);
    EXPECT_EQ(r.getChildByType("friends")->children[0].getAttrValue("id"), a.account);
    EXPECT_EQ(ServerTestRunProgram({"admin", "--db", db, "account", a.account}, out), 0) << out;
    EXPECT_NE(out.find("\"Ann\""), std::string::npos) << out;
    // The count of 1 after two additions shows that the repeated one stored nothing new.
    EXPECT_NE(out.find("1 friends: " + b.account + " \"Bob\""), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(Db, ServerSocial, ::testing::Values(std::string("sqlite"), std::string("postgresql")),
                         ServerTestDatabaseName);

// What depends on time, with the handlers driven directly so the clock is the test's.
class ServerSocialClock : public ::testing::TestWithParam<std::string> {
protected:
    // The world is an in-process server, so there is no port and no second process, and a test
    // moves time by setting world->now.
    void SetUp() override {
        world = std::make_unique<ServerWorld>(GetParam());
        if (GetParam() == "postgresql" && ServerTestSkipPostgres()) GTEST_SKIP() << "PostgreSQL skipped";
        ASSERT_TRUE(world->ready()) << GetParam() << " storage could not be opened";
        // Sets how many rounds a password is hashed with. The lockout test alone makes twenty
        // login attempts, so the cost of one adds up.
        world->ctx->settings.passwordRounds = 1000;
    }
    ZuXmlNode send(const ZuServerRequest& r) { return ServerTestRoot(world->send(r)); }
    ZuXmlNode login(const std::string& name, const std::string& password) {
        return send(world->post("/m/login.php", {}, "name=" + name + "&password=" + password + "&"));
    }
    // An installation together with the account it is linked to, like Player in the tests above,
    // but for requests built by ServerWorld.
    struct Linked {
        ServerWorld::Installation who;
        std::string token, account;
    };
    // Registers a device, logs in and links the two at the current test time, so the token's
    // lifetime starts at the value world->now has here.
    Linked linked(const std::string& name) {
        Linked l;
        l.who = world->registerDevice("dev-" + name);
        ZuXmlNode r = login(name, "correct-horse");
        l.token = r.getChildValueByType("access_token");
        l.account = r.getChildByType("account") ? r.getChildByType("account")->getAttrValue("id") : "";
        auto q = l.who.auth();
        q["access_token"] = l.token;
        EXPECT_EQ(send(world->get("/m/fb_connect.php", q)).getChildByType("player")->getAttrValue("isVirtualUser", -1L),
                  0);
        return l;
    }
    // Each call makes a new code, which the test of the newest five relies on.
    std::string friendCode(const Linked& l) {
        ZuXmlNode r = send(world->get("/m/friend_code.php", {{"access_token", l.token}}));
        return r.getChildByType("friend_code") ? r.getChildByType("friend_code")->getAttrValue("code") : "";
    }
    ZuXmlNode addFriend(const Linked& l, const std::string& code) {
        return send(world->get("/m/friend_add.php", {{"access_token", l.token}, {"code", code}}));
    }
    std::unique_ptr<ServerWorld> world;
};

TEST_P(ServerSocialClock, AccessTokensLastNinetyDays) {
    long start = world->now;
    Linked a = linked("Ann");
    // The token was made at start and lasts 90 x 86400 = 7776000 seconds. It is still good one
    // second before that and refused at exactly that moment.
    world->now = start + 90L * 86400 - 1;
    EXPECT_NE(send(world->get("/m/account.php", {{"access_token", a.token}})).getChildByType("account"), nullptr);
    world->now = start + 90L * 86400;
    auto refused = world->send(world->get("/m/account.php", {{"access_token", a.token}}));
    EXPECT_EQ(refused.status, 401);
    EXPECT_EQ(errorCode(ServerTestRoot(refused)), "20");
    auto q = a.who.auth();
    q["access_token"] = a.token;
    // The same old token gives 401 when linking, but opening the game answers with error 4
    // instead.
    EXPECT_EQ(world->send(world->get("/m/fb_connect.php", q)).status, 401);
    // The game, opening with its old token, is asked for a new social login.
    q["access_token"] = a.token;
    EXPECT_EQ(errorCode(send(world->get("/m/app_open.php", q))), "4");
    // A new login gives a token that works again.
    std::string fresh = login("Ann", "correct-horse").getChildValueByType("access_token");
    EXPECT_NE(send(world->get("/m/account.php", {{"access_token", fresh}})).getChildByType("account"), nullptr);
}

TEST_P(ServerSocialClock, FriendCodesExpireAndOnlyTheNewestFiveStayValid) {
    long start = world->now;
    Linked a = linked("Ann"), b = linked("Bob"), c = linked("Cid");
    std::vector<std::string> codes;
    for (int i = 0; i < 6; ++i) {
        // The codes are made one second apart, so it is clear which five are the newest.
        world->now = start + i;
        codes.push_back(friendCode(a));
    }
    world->now = start + 10;
    EXPECT_EQ(errorCode(addFriend(b, codes[0])), "23");  // the sixth code pushed the first out
    // The second code is now the oldest of the five that are kept, so this checks that just one
    // was dropped.
    EXPECT_NE(addFriend(b, codes[1]).getChildByType("friend"), nullptr);
    // A code lasts seven days from its making.
    world->now = start + 5 + 7L * 86400 - 1;
    // The sixth code was made at start + 5. It is accepted 604799 seconds later and refused one
    // second after that, at the full seven days.
    EXPECT_NE(addFriend(c, codes[5]).getChildByType("friend"), nullptr);
    // Dee is needed because Bob and Cid are Ann's friends already; she tries the code for the
    // first time, after it has expired.
    Linked d = linked("Dee");
    world->now = start + 5 + 7L * 86400;
    EXPECT_EQ(errorCode(addFriend(d, codes[5])), "23");
}

TEST_P(ServerSocialClock, OneLifeAndOneAskPerFriendAndDay) {
    long start = world->now;
    Linked a = linked("Ann"), b = linked("Bob");
    ASSERT_NE(addFriend(b, friendCode(a)).getChildByType("friend"), nullptr);
    // Gives the number of requests sent, as text, or an empty string when the answer has no
    // invitations element.
    auto invite = [&](const std::string& type) {
        auto q = a.who.auth();
        q["type"] = type;
        q["tos"] = b.account;
        ZuXmlNode r = send(world->get("/m/invitations.php", q));
        return r.getChildByType("invitations") ? r.getChildByType("invitations")->getAttrValue("sent") : "";
    };
    // Whether the send-lives dialog offers Bob.
    auto offered = [&]() {
        ZuXmlNode shared = send(world->get("/m/credits_share.php", a.who.auth()));
        EXPECT_EQ(shared.getChildByType("friends")->children.size(), 1u);
        return shared.getChildByType("friends")->children[0].getAttrValue("selected");
    };
    EXPECT_EQ(offered(), "1");
    EXPECT_EQ(invite("3"), "1");
    EXPECT_EQ(invite("2"), "1");  // asking is counted apart from sending
    // The limit is a full 24 hours from the last sending and doesn't follow the calendar: 86399
    // seconds later both are still refused, and at 86400 both are allowed again.
    world->now = start + 86399;
    EXPECT_EQ(offered(), "0");
    EXPECT_EQ(invite("3"), "0");
    EXPECT_EQ(invite("2"), "0");
    world->now = start + 86400;
    EXPECT_EQ(offered(), "1");
    EXPECT_EQ(invite("3"), "1");
    EXPECT_EQ(invite("2"), "1");
    auto q = b.who.auth();
    ZuXmlNode pending = send(world->get("/m/requests.php", q));
    // Two lives and two asks went through. The refused tries in between left no request.
    EXPECT_EQ(pending.getChildByType("requests")->children.size(), 4u);
}

TEST_P(ServerSocialClock, UnknownFriendCodesInARowStopTheTriesForAWhile) {
    long start = world->now;
    Linked a = linked("Ann"), b = linked("Bob"), c = linked("Cid");
    std::string code = friendCode(a);
    // Nine unknown, then a known one (already friends counts): the count starts again.
    ASSERT_NE(addFriend(b, code).getChildByType("friend"), nullptr);
    // Two rounds make 18 failures in all without a lock, which shows that a good code sets the
    // count back to zero.
    for (int round = 0; round < 2; ++round) {
        // The ends run from 2 to 10, so the last of the nine is one character longer than the
        // others. It gets error 23 and counts just the same.
        for (int i = 0; i < 9; ++i) EXPECT_EQ(errorCode(addFriend(b, "ZZZZ-ZZZZ-ZZZ" + std::to_string(2 + i))), "23");
        EXPECT_NE(addFriend(b, code).getChildByType("friend"), nullptr) << round;
    }
    // Ten unknown in a row: even a good code is refused for 15 minutes, for this account only.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(errorCode(addFriend(b, "")), "23");
    ZuXmlNode refused = addFriend(b, code);
    // Code 27 is the lock itself, distinct from 23 for an unknown code.
    EXPECT_EQ(errorCode(refused), "27");
    EXPECT_EQ(refused.getChildByType("friend"), nullptr);
    // The clock stood still during the failures, so the lock runs from start. The refused try at
    // 899 seconds doesn't lengthen it: at 900 the code is accepted again.
    world->now = start + 15 * 60 - 1;
    EXPECT_EQ(errorCode(addFriend(b, code)), "27");
    EXPECT_NE(addFriend(c, code).getChildByType("friend"), nullptr);
    world->now = start + 15 * 60;
    EXPECT_NE(addFriend(b, code).getChildByType("friend"), nullptr);
}

TEST_P(ServerSocialClock, WrongPasswordsInARowLockTheNameForAWhile) {
    // The clock stays at start until the lock is in place, so the 15 minutes can be measured from
    // here.
    long start = world->now;
    ASSERT_NE(login("Ann", "correct-horse").getChildByType("account"), nullptr);
    // Four wrong, one right: the count starts again.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(errorCode(login("Ann", "wrong-horse")), "22");
    EXPECT_NE(login("Ann", "correct-horse").getChildByType("account"), nullptr);
    // Eight wrong passwords have been given by now, but never five in a row, so the name is not
    // locked.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(errorCode(login("Ann", "wrong-horse")), "22");
    EXPECT_NE(login("Ann", "correct-horse").getChildByType("account"), nullptr);
    // Five wrong in a row: even the right password is refused for 15 minutes.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(errorCode(login("Ann", "wrong-horse")), "22");
    ZuXmlNode locked = login("Ann", "correct-horse");
    // Code 26 means locked, where 22 means a wrong password.
    EXPECT_EQ(errorCode(locked), "26");
    EXPECT_TRUE(locked.getChildValueByType("access_token").empty());
    world->now = start + 15 * 60 - 1;
    // Names are compared without case, so writing ANN doesn't get around the lock. This refused
    // try doesn't lengthen it either: one second later the login works.
    EXPECT_EQ(errorCode(login("ANN", "correct-horse")), "26");
    // Another name is not touched.
    EXPECT_NE(login("Bob", "correct-horse").getChildByType("account"), nullptr);
    world->now = start + 15 * 60;
    EXPECT_NE(login("Ann", "correct-horse").getChildByType("account"), nullptr);
}

// A database an older server made (before the social network) is brought up to date at
// start: its players stay, and link to accounts like any other.
TEST_P(ServerSocialClock, AnOlderServersDatabaseGainsTheSocialNetwork) {
    // Uses a database of its own beside the one the fixture opened, because it must begin with the
    // old schema.
    TempDir here;
    std::string url = GetParam() == "postgresql" ? ServerTestPostgresSchemaUrl() : "sqlite:" + here.file("old.sqlite");
    ASSERT_FALSE(url.empty());
    std::string error;
    std::string key = "0123456789abcdef0123456789abcdef";
    {
        // The block closes this connection before the storage is opened on the same database
        // below.
        auto db = ZuServerSqlOpen(url, error);
        ASSERT_TRUE(db) << error;
        auto c = db->connect();
        ASSERT_TRUE(c);
        // Stops at schema version 1, the state before the social network, and the next check makes
        // sure that no further version was recorded.
        ASSERT_TRUE(ZuServerSchemaMigrate(*c, db->dialect(), 1));
        std::vector<ZuServerSqlRow> rows;
        ASSERT_TRUE(c->run("SELECT COUNT(*) FROM schema_version", {}, &rows));
        ASSERT_EQ(rows.at(0).at(0).value_or(""), "1");
        // The key is stored only as its hash, while the requests below send the key itself. The
        // row is the first in a new table, so its id is 1, the number used for the level result
        // and in the requests.
        ASSERT_TRUE(c->run("INSERT INTO players (key_hash, device_id, created_at, last_seen_at, coins) VALUES "
                           "($1, 'dev-old', 1690000000, 1690000000, 1234)",
                           {ZuServerAuthHash(key)}));
        ASSERT_TRUE(c->run("INSERT INTO level_results (player_id, level_id, best_score, stars, wins, plays) "
                           "VALUES (1, 7, 4321, 2, 1, 1)",
                           {}));
    }
    // Opening the storage brings the schema up to date; the test makes no further call for it.
    auto storage = ZuServerStorage::open(url, error);
    ASSERT_TRUE(storage) << error;
    // A context around the upgraded storage. From the fixture's world it borrows only the content
    // and the helpers that build requests.
    ZuServerContext ctx{*storage, *world->content, ZuServerSettings()};
    ctx.settings.passwordRounds = 1000;
    std::map<std::string, std::string> old = {{"zu_auth_id_inscri", "1"}, {"zu_auth_key", key}, {"device_id", "dev-old"}};
    // Goes straight to the handler with this context. Using world->send() would reach the
    // fixture's own database instead.
    auto call = [&](ZuServerRequest r) { return ServerTestRoot(ZuServerHandle(r, ctx)); };
    ZuXmlNode opened = call(world->get("/m/app_open.php", old));
    ASSERT_NE(opened.getChildByType("player"), nullptr) << opened.serialize();
    // The coins written under the old schema are still there, and the player counts as unlinked
    // until the login below.
    EXPECT_EQ(opened.getChildByType("player")->getAttrValue("virtualCurrency", 0L), 1234);
    EXPECT_EQ(opened.getChildByType("player")->getAttrValue("isVirtualUser", -1L), 1);
    auto q = old;
    q["access_token"] = call(world->post("/m/login.php", {}, "name=Old&password=correct-horse&"))
                            .getChildValueByType("access_token");
    EXPECT_EQ(call(world->get("/m/fb_connect.php", q)).getChildByType("player")->getAttrValue("isVirtualUser", -1L), 0);
    q["level_id"] = "7";
    ZuXmlNode ranking = call(world->get("/m/friends_top_ranking.php", q));
    ASSERT_EQ(ranking.getChildByType("friends")->children.size(), 1u);
    // The score from before the upgrade appears under the name of the account that was linked only
    // now.
    EXPECT_EQ(ranking.getChildByType("friends")->children[0].getAttrValue("score"), "4321");
    EXPECT_EQ(ranking.getChildByType("friends")->children[0].getAttrValue("name"), "Old");
}

INSTANTIATE_TEST_SUITE_P(Db, ServerSocialClock, ::testing::Values(std::string("sqlite"), std::string("postgresql")),
                         ServerTestDatabaseName);

}  // namespace
