// The server program over loopback HTTP: the requests exactly as the game writes them
// (parameters unencoded, each followed by '&'), the one log line per request that never
// shows a key or a code, and the start-up rules of its command line.
#include <httplib.h>

#include <gtest/gtest.h>

#include "ServerTestSupport.h"
#include "ZuServerVouchers.h"

namespace {

// Starts the real server program as a separate process and talks to it through an HTTP client, so
// that argument parsing, URL decoding, status codes and logging are exercised together. The
// fixture gives each test its own folder, database and log file, and connects to the port the
// process reports. Tests then compare the answers with the log and with what the admin command
// counts in the same database. The tests without the fixture start the program themselves, to
// check its defaults and its exit codes.
class ServerHttp : public ::testing::Test {
protected:
    void SetUp() override {
        server = std::make_unique<ServerProcess>(
            std::vector<std::string>{"--db", "sqlite:" + dir.file("s.sqlite"), "--content",
                                     std::string(MORSELMAW_SOURCE_DIR) + "/data"},
            dir.file("log.txt"));
        // Must come before the client is made, because the port is taken from the running process.
        // The log is printed on failure, as it is where the program says why it did not start.
        ASSERT_TRUE(server->started()) << server->log();
        client = std::make_unique<httplib::Client>("127.0.0.1", server->port());
        client->set_read_timeout(30, 0);
    }
    ZuXmlNode get(const std::string& target, int expectStatus = 200) {
        auto r = client->Get(target.c_str());
        if (!r) {
            // A fatal ASSERT cannot be used in a function that returns a value, so the failure is
            // recorded and an empty node returned. Callers' later checks then fail too instead of
            // crashing.
            ADD_FAILURE() << "no answer to " << target;
            return ZuXmlNode();
        }
        EXPECT_EQ(r->status, expectStatus) << target;
        return ServerTestRoot(ZuServerAnswer{r->status, "", r->body});
    }
    // Declared first and so destroyed last: the client and the server process go before the folder
    // that holds their database and log.
    TempDir dir;
    std::unique_ptr<ServerProcess> server;
    std::unique_ptr<httplib::Client> client;
};

TEST_F(ServerHttp, GameRequestsOverLoopback) {
    ZuXmlNode open = get("/m/app_open.php?device_id=dev-1&os=android&version=1.21&push_token=&type=1&");
    std::string id = open.getChildValueByType("id_inscri"), key = open.getChildValueByType("zu_key");
    ASSERT_FALSE(id.empty());
    ASSERT_EQ(key.size(), 32u);
    // Ends with '&', so that it can be put in front of further parameters or stand last.
    std::string auth = "zu_auth_id_inscri=" + id + "&zu_auth_key=" + key + "&";
    ZuXmlNode again = get("/m/app_open.php?" + auth + "device_id=dev-1&os=android&version=1.21&push_token=&type=3&");
    EXPECT_EQ(again.getChildValueByType("id_inscri"), id);

    // The flush body as the game posts it: a form whose one field is the URL-safe JSON.
    ZuXmlNode data("flush_data");
    ServerTestAddGameEnd(data, 0, 1, true, 600);
    std::string body = ServerWorld::flushBody("dev-1", data);
    // Pins the start of the body byte for byte: braces, quotes and colons percent-encoded, and
    // config_data as the first key.
    ASSERT_EQ(body.rfind("data=%7B%22config_data%22%3A%7B%22call_locale_date%22%3A", 0), 0u) << body;
    auto r = client->Post(("/m/flush.php?" + auth + "os=android&version=1.21&").c_str(), body,
                          "application/x-www-form-urlencoded");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    ZuXmlNode flushed = ServerTestRoot(ZuServerAnswer{r->status, "", r->body});
    const ZuXmlNode* results = flushed.getChildByType("flush_results");
    ASSERT_NE(results, nullptr) << r->body;
    ASSERT_EQ(results->children.size(), 1u);
    EXPECT_EQ(results->children[0].getAttrValue("success", std::string()), "1");
    ASSERT_NE(flushed.getChildByType("player"), nullptr);
    // The starting 1000 coins plus 25 for the first win on level 1.
    EXPECT_EQ(flushed.getChildByType("player")->getAttrValue("virtualCurrency", 0L), 1025);

    // The language answer links a file on this very server.
    ZuXmlNode langs = get("/m/seed/langues.php?code_langue=fr&os=android&");
    const ZuXmlNode* l = langs.getChildByType("languages");
    ASSERT_TRUE(l && !l->children.empty());
    std::string file = l->children[0].getChildValueByType("file");
    // The link must carry the port this process really listens on, so the prefix is built at run
    // time.
    std::string prefix = "http://127.0.0.1:" + std::to_string(server->port());
    ASSERT_EQ(file.rfind(prefix, 0), 0u) << file;
    EXPECT_NE(get(file.substr(prefix.size())).getChildByType("texts"), nullptr);

    // An unknown voucher is an ordinary answer with status 200 and an errors block, which is why
    // the log below shows 200 for it.
    ZuXmlNode wrong = get("/m/voucher.php?voucher=SECRET-CODE-42&" + auth + "device_id=dev-1&os=android&version=1.21&");
    EXPECT_NE(wrong.getChildByType("errors"), nullptr);
    get("/m/nothing.php?zu_auth_key=" + key + "&", 404);

    // One line per request; no key, no code, no query, no body.
    std::string log = server->log();
    // The last two entries are parameter names, one from a query and one from the flush body.
    // Finding either would mean that a whole query or body had been logged.
    for (const std::string& secret : {key, std::string("SECRET-CODE-42"), std::string("push_token"),
                                      std::string("config_data")})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in\n" << log;
    for (const char* line : {"GET /m/app_open.php 200", "POST /m/flush.php 200", "GET /m/seed/langues.php 200",
                             "GET /m/voucher.php 200", "GET /m/nothing.php 404"})
        EXPECT_NE(log.find(line), std::string::npos) << line << " not in\n" << log;
}

TEST_F(ServerHttp, OversizedAndMalformedRequestsGetErrorAnswers) {
    // Two mebibytes of data, which must be refused as too large with 413.
    std::string big(2 * 1024 * 1024, 'a');
    auto r = client->Post("/m/errorlog.php?device_id=d&", "data=" + big, "application/x-www-form-urlencoded");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 413);
    get("/m/app_open.php?device_id=%zz&", 400);
    get("/m/seed/levels.php?id_levels=1,two&", 400);
    auto wrongMethod = client->Get("/m/flush.php?");
    ASSERT_TRUE(wrongMethod);
    EXPECT_EQ(wrongMethod->status, 405);
    // Still serving, and nothing was stored by the refused requests.
    get("/m/app_open.php?device_id=dev-2&os=android&version=1.21&push_token=&type=1&");
    std::string out;
    // The admin command runs as a second process on the database the server still has open. It
    // must count one player, dev-2 from the request just above, and no crash report from the
    // oversized upload.
    EXPECT_EQ(ServerTestRunProgram({"admin", "--db", "sqlite:" + dir.file("s.sqlite"), "counts"}, out), 0) << out;
    EXPECT_NE(out.find("players 1"), std::string::npos) << out;
    EXPECT_NE(out.find("crash reports 0"), std::string::npos) << out;
}

TEST(ServerProgram, StartsWithNoArgumentsOnLoopbackWithSqliteInTheDataFolder) {
    TempDir home;
    // Its own port: the default one may be taken by another run on this machine.
    ServerProcess p({"--listen", "127.0.0.1:0"}, home.file("log.txt"), {"XDG_DATA_HOME=" + home.path() + "xdg"});
    ASSERT_TRUE(p.started()) << p.log();
    httplib::Client c("127.0.0.1", p.port());
    auto r = c.Get("/m/app_open.php?device_id=dev&os=android&version=1.21&push_token=&type=1&");
    ASSERT_TRUE(r);
    EXPECT_NE(r->body.find("<id_inscri>"), std::string::npos);
    // The program must create the morselmaw folder itself, since nothing in the test does.
    EXPECT_TRUE(home.exists("xdg/morselmaw/server.sqlite"));
}

TEST(ServerProgram, CommandLineRules) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string says;
    };
    const Case cases[] = {
        {{"--help"}, 0, "--listen ADDRESS:PORT"},
        {{"--help"}, 0, "voucher-add"},
        {{"--listen", "0.0.0.0:0"}, 2, "--insecure-http"},
        {{"--listen", "nonsense"}, 2, "ADDRESS:PORT"},
        {{"--db", "mysql://x"}, 2, "sqlite:"},
        {{"--bogus"}, 2, "unknown option"},
        {{"--tls-cert", "/nonexistent.pem", "--tls-key", "/nonexistent.key"}, 2, "certificate"},
    };
    for (const Case& c : cases) {
        std::string out;
        std::vector<std::string> args = c.args;
        TempDir tmp;
        // The other cases get a temporary database, so that a program which starts despite its bad
        // option does not open the default one. The --db case is left alone because its own value
        // is what is being tested.
        if (c.args[0] != "--help" && c.args[0] != "--db") {
            args.push_back("--db");
            args.push_back("sqlite:" + tmp.file("x.sqlite"));
        }
        EXPECT_EQ(ServerTestRunProgram(args, out), c.status) << c.args[0] << ": " << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << c.args[0] << ": " << out;
    }
}

}  // namespace
