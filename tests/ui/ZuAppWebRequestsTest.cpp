// What each web service sends, as a real HTTP server on 127.0.0.1 receives it: paths,
// queries in their order, form bodies, and the address the game talks to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Host.h"
#include "support/LoopbackHttpServer.h"
#include "ui/ZuAppTestSupport.h"
#include "ui/ZuTrack.h"
#include "utils/ZuXml.h"

namespace {

using apptest::AppTest;
using apptest::ProbeApp;

using apptest::percentDecode;

// Runs a mounted ProbeApp against a loopback HTTP server and compares what arrives there, text for
// text, with literal expectations. Each test first puts its state into the app (service
// parameters, configuration, public lists), then mostly goes through sent(), which queues one
// service, runs one frame and hands back the exchange the server recorded. The server and the app
// live as long as one test, while the host is a process-wide object that has to be reset around
// it. The WebAddress tests need no server: they read the base address that an app derives from a
// setting.
class WebRequests : public AppTest {
protected:
    WebRequests() {
        // The default answer is an empty document with status 200, whatever the path; a test that
        // needs a failure replaces the handler.
        server.setHandler([](const test::HttpExchange&) { return test::HttpReply::ok("<root/>"); });
        app = mount(eng::make<ProbeApp>());
        app->appVersion = "1.21";
        // The port is known only once the server member is built, which happens before this body
        // runs. A loopback host also keeps the app on plain http, which this server speaks.
        app->setServerHost("127.0.0.1:" + std::to_string(server.port()));
        app->setServiceParam(ServiceParam::device_id, "a1dev");
        eng::Host::get().reset();
    }
    ~WebRequests() override { eng::Host::get().reset(); }

    // Setting both parameters puts "zu_auth_id_inscri=42&zu_auth_key=k3y&" into the queries;
    // without this call the shop request leaves out both names.
    void registerPlayer() {
        app->setServiceParam(ServiceParam::zu_auth_id_inscri, "42");
        app->setServiceParam(ServiceParam::zu_auth_key, "k3y");
    }
    // The lambda keeps its own copy of the value, because the app asks for it later, when the
    // request is built.
    void hostText(const char* method, const std::string& value) {
        eng::Host::get().registerMethod(ZuGetJNIBaseUrl(), method, "()Ljava/lang/String;",
                                        [value](const eng::HostArgs&) { return value; });
    }
    void addRecord(long flushId, long level) {
        // The array is created by the first record and extended by later ones. The order of the
        // appendChild calls is the order of the keys in the posted JSON.
        ZuXmlNode* r = app->getOrCreateConfigParam("flush_data")->appendArrayItem();
        r->appendChild("flush_id")->setValue(flushId);
        r->appendChild("type")->setValue("game_end");
        r->appendChild("level_id")->setValue(level);
        app->writeConfig();
    }
    // Starts the kind and returns what the server received (the answer is delivered too).
    test::HttpExchange sent(Service kind) {
        // Taken before the service is queued, so that before + 1 means this request even when a
        // test has already sent others.
        const size_t before = server.requestCount();
        app->queueService(kind);
        headless.frame();
        // EXPECT rather than ASSERT, since a function that returns a value cannot use the ASSERT
        // macros.
        EXPECT_TRUE(server.waitForRequests(before + 1, 5));
        EXPECT_TRUE(deliverAnswers());
        // If nothing arrived, back() would return an older exchange or read an empty list; an
        // empty exchange makes the caller's comparisons fail instead.
        if (server.requestCount() <= before) return {};
        return server.requests().back();
    }

    test::LoopbackHttpServer server;
    ProbeApp* app = nullptr;
};

TEST_F(WebRequests, EveryKindSendsItsPathAndQueryInOrder) {
    registerPlayer();
    app->setServiceParam(ServiceParam::access_token, "tok");
    app->setConfigParam(ConfigParam::isVirtualUser, 0L);
    app->currentLevelId = 17;
    app->promoCode = "SPRING24";
    app->levelsToDownload = {3, 12};
    // Each fragment keeps its trailing "&", as the requests do, so the rows can join fragments in
    // any order without separators.
    const std::string ab = "zu_auth_id_inscri=42&zu_auth_key=k3y&";
    const std::string abd = ab + "device_id=a1dev&";
    const std::string ov = "os=android&version=1.21&";
    struct Case {
        Service kind;
        const char* path;
        std::string query;
    };
    // The rows differ in more than the path: the language request has neither device nor version,
    // and the reassociation leaves out the auth pair although the player is registered. The push
    // token is empty because no host method answers here, yet its name is still sent. The two POST
    // services have tests of their own below.
    const Case cases[] = {
        {ServiceWebDownloadLanguageVersion, "/m/seed/langues.php", "code_langue=en&os=android&"},
        {ServiceWebAppReassociate, "/m/app_reassociate.php", "device_id=a1dev&" + ov},
        {ServiceWebVoucher, "/m/voucher.php", "voucher=SPRING24&" + abd + ov},
        {ServiceWebFbDisconnect, "/m/fb_deconnect.php", abd + ov},
        {ServiceWebFbConnect, "/m/fb_connect.php", abd + "access_token=tok&" + ov},
        {ServiceWebRanking, "/m/friends_top_ranking.php", abd + "level_id=17&" + ov},
        {ServiceWebAppOpen, "/m/app_open.php",
         abd + "access_token=tok&" + ov + "push_token=&type=1&"},
        {ServiceWebDownloadShop, "/m/shop.php", abd + ov},
        {ServiceWebDownloadWorld, "/m/world.php", abd + ov},
        {ServiceWebDownloadLevels, "/m/seed/levels.php", abd + ov + "id_levels=3,12&"},
        {ServiceWebCreditsShare, "/m/credits_share.php", abd + ov},
        {ServiceWebCreditsRequest, "/m/credits_request.php", abd + ov},
        {ServiceWebRequests, "/m/requests.php", abd + ov},
    };
    for (const auto& c : cases) {
        // Every row fails on the same source lines, so the trace is what tells which service was
        // wrong.
        SCOPED_TRACE(ZuServiceKindName(c.kind));
        const test::HttpExchange r = sent(c.kind);
        EXPECT_EQ(r.method, "GET");
        EXPECT_EQ(r.path, c.path);
        EXPECT_EQ(r.query, c.query);
        EXPECT_EQ(r.body, "");
    }
}

TEST_F(WebRequests, BeforeRegistrationTheShopRequestCarriesNoAuthParameters) {
    const test::HttpExchange r = sent(ServiceWebDownloadShop);
    // The auth names are absent altogether, not sent with empty values.
    EXPECT_EQ(r.target, "/m/shop.php?device_id=a1dev&os=android&version=1.21&");
}

TEST_F(WebRequests, AppOpenCarriesTheHostsTokenInstalledAppsAndLaunchParameters) {
    registerPlayer();
    hostText("getPushTokenJNI", "pt:1/2+3");
    // Whoever opened the application wrote this text: its values must not add parameters.
    hostText("getUrlSchemeParamsJNI", "ref=mail&promo=a b&zu_auth_key=x&y");
    // Each name is encoded on its own and the names are then joined by a plain comma, giving
    // "app%20one,two".
    app->installedApps = {"app one", "two"};
    app->appOpenType = 3;
    const test::HttpExchange r = sent(ServiceWebAppOpen);
    // The launch text is taken apart at "&" and "=", and its values are encoded again: "promo=a b"
    // becomes "promo=a%20b", and the lone "y" becomes "y=". With no access token set, that
    // parameter is left out.
    EXPECT_EQ(r.query,
              "zu_auth_id_inscri=42&zu_auth_key=k3y&device_id=a1dev&os=android&version=1.21&"
              "push_token=pt%3A1%2F2%2B3&type=3&app_installed=app%20one,two&"
              "ref=mail&promo=a%20b&zu_auth_key=x&y=&");
}

TEST_F(WebRequests, ValuesThatCouldSplitTheQueryAreEncoded) {
    registerPlayer();
    // The last two bytes are one UTF-8 letter, encoded byte by byte as %C3%A9. The space has to
    // become %20, not "+".
    app->promoCode = "A&B=C #\xc3\xa9";
    app->setServiceParam(ServiceParam::access_token, "t&k=1");
    EXPECT_EQ(sent(ServiceWebVoucher).query,
              "voucher=A%26B%3DC%20%23%C3%A9&zu_auth_id_inscri=42&zu_auth_key=k3y&"
              "device_id=a1dev&os=android&version=1.21&");
    EXPECT_EQ(sent(ServiceWebFbConnect).query,
              "zu_auth_id_inscri=42&zu_auth_key=k3y&device_id=a1dev&access_token=t%26k%3D1&"
              "os=android&version=1.21&");
}

TEST_F(WebRequests, TheFlushPostsItsRecordsAsEncodedJson) {
    registerPlayer();
    addRecord(7, 1);
    addRecord(8, 2);
    const test::HttpExchange r = sent(ServiceWebFlush);
    EXPECT_EQ(r.method, "POST");
    // The device id is missing from this query because it travels inside the JSON, under
    // config_data.
    EXPECT_EQ(r.target, "/m/flush.php?zu_auth_id_inscri=42&zu_auth_key=k3y&os=android&version=1.21&");
    const std::string prefix = "data=%7B%22config_data%22%3A%7B%22call_locale_date%22%3A";
    // ASSERT stops the test here, because the substr below relies on the body starting with
    // "data=" and ending with "&".
    ASSERT_EQ(r.body.substr(0, prefix.size()), prefix);
    ASSERT_EQ(r.body.back(), '&');
    // Drops the 5 characters of "data=" and the closing "&", 6 in all, before decoding.
    const std::string json = percentDecode(r.body.substr(5, r.body.size() - 6));
    EXPECT_EQ(json, "{\"config_data\":{\"call_locale_date\":" + std::to_string(long(kEpoch)) +
                        ",\"device_id\":\"a1dev\"},\"flush_data\":["
                        "{\"flush_id\":7,\"type\":\"game_end\",\"level_id\":1},"
                        "{\"flush_id\":8,\"type\":\"game_end\",\"level_id\":2}]}");
}

TEST_F(WebRequests, AcceptingRequestsSendsTheTickedIdsAndGivesEachLifeOnce) {
    registerPlayer();
    app->setConfigParam(ConfigParam::localLives, 2L);
    ZuRequest life;
    life.type = ZuRequest::kTypeLifeSent;
    life.id = "r1";
    life.selected = true;
    // Both copies start out ticked and of the life type. The message changes its type, while the
    // third request keeps it, so that only the missing tick can exclude it.
    ZuRequest message = life;
    message.type = ZuRequest::kTypeMessage;
    message.id = "r2";
    ZuRequest unticked = life;
    unticked.id = "r3";
    unticked.selected = false;
    app->requests = {life, message, unticked};

    // A 500 makes the first attempt fail after the ids have been sent, which is the state a retry
    // starts from.
    server.setHandler([](const test::HttpExchange&) { return test::HttpReply::withStatus(500); });
    const test::HttpExchange first = sent(ServiceWebRequestsClick);
    EXPECT_EQ(first.method, "POST");
    EXPECT_EQ(first.query,
              "zu_auth_id_inscri=42&zu_auth_key=k3y&device_id=a1dev&ids=r1,r2&"
              "os=android&version=1.21&");
    EXPECT_EQ(first.body, "ids=r1,r2&");
    // The friend's life is an extra one, as the server records it.
    EXPECT_EQ(app->getConfigParamAsLong(ConfigParam::creditsBonus), 1);
    EXPECT_EQ(app->getConfigParamAsLong(ConfigParam::localLives), 2);

    // The retry after the failure sends the same ids and gives no second life.
    server.setHandler([](const test::HttpExchange&) { return test::HttpReply::ok("<root/>"); });
    const size_t before = server.requestCount();
    // The retry may take some frames to start. The loop ends as soon as the server has counted one
    // more request, and gives up after 60 frames.
    for (int i = 0; i < 60 && server.requestCount() == before; ++i) {
        headless.frame();
        deliverAnswers();
    }
    ASSERT_EQ(server.requestCount(), before + 1);
    EXPECT_EQ(server.requests().back().body, "ids=r1,r2&");
    EXPECT_EQ(app->getConfigParamAsLong(ConfigParam::creditsBonus), 1);
    // The ids had to survive the failure for the retry; once the answer is good they are gone.
    EXPECT_TRUE(app->requestsClickIds.empty());
}

TEST_F(WebRequests, PicturesAreFetchedFromTheirAddressOneByOne) {
    app->downloadImg(server.url("/img/a.png?size=2"), "a.png");
    app->downloadImg(server.url("/img/b.png"), "b.png");
    EXPECT_EQ(app->pendingAssetNames, (std::vector<std::string>{"a.png", "b.png"}));
    // No answer is delivered in this test, so the first picture is still under way and the second
    // must stay queued: the server sees one request.
    headless.frame();
    ASSERT_TRUE(server.waitForRequests(1, 5));
    EXPECT_EQ(server.requests()[0].target, "/img/a.png?size=2");
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(WebRequests, AShareOfLivesIsRecordedOnceTheHostReportsItDone) {
    registerPlayer();
    app->prepareInvitationRecord(true, {"f1", "f 2"});
    // The request leaves from this call itself, with no service queued and no frame run.
    app->fbShareValidate();
    app->fbShareValidate();  // a second report sends nothing more
    ASSERT_TRUE(server.waitForRequests(1, 5));
    // A share of lives is type 3, the other kind below is type 2. The joined list is encoded as a
    // whole here, so its comma becomes %2C, unlike the commas in id_levels.
    EXPECT_EQ(server.requests()[0].target,
              "/m/invitations.php?zu_auth_id_inscri=42&zu_auth_key=k3y&device_id=a1dev&"
              "os=android&version=1.21&type=3&tos=f1%2Cf%202&");

    app->prepareInvitationRecord(false, {"f1"});
    EXPECT_NE(app->invitationUrl.find("&type=2&tos=f1&"), std::string::npos);
    // Cancelling discards the prepared address, so the validation that follows has nothing to send
    // and the count stays at 1.
    app->fbShareCancel();
    app->fbShareValidate();
    ASSERT_TRUE(deliverAnswers());
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST(WebAddress, PlainHttpOnlyReachesALoopbackServer) {
    struct Case {
        const char* setting;
        bool isUrl;
        const char* base;
    };
    // The scheme follows the host: loopback names may use http, and other hosts get https even
    // when the setting says http. "127.0.0.1.example.org" merely begins like a loopback address,
    // so comparing prefixes would misjudge it. A closing "/" is dropped, a port is kept, and https
    // on loopback is left alone.
    const Case cases[] = {
        {"game.example.org", false, "https://game.example.org"},
        {"127.0.0.1:8080", false, "http://127.0.0.1:8080"},
        {"localhost:9", false, "http://localhost:9"},
        {"[::1]:9", false, "http://[::1]:9"},
        {"127.0.0.1.example.org", false, "https://127.0.0.1.example.org"},
        {"http://game.example.org", true, "https://game.example.org"},
        {"http://127.0.0.1:8080/", true, "http://127.0.0.1:8080"},
        {"https://127.0.0.1:8443", true, "https://127.0.0.1:8443"},
        {"HTTPS://game.example.org:443", true, "https://game.example.org:443"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        ZuApp app;
        if (c.isUrl) {
            EXPECT_TRUE(app.setServerUrl(c.setting));
        } else {
            app.setServerHost(c.setting);
        }
        EXPECT_EQ(app.getWebServiceBaseUrl(), c.base);
    }
}

TEST(WebAddress, AnAddressThatIsNoServerIsRefused) {
    // In turn: a foreign scheme, no scheme, no host, a path, a user part, a query, and a file
    // address. Each must be refused as a whole, not trimmed into something usable.
    const char* refused[] = {"ftp://h", "game.example.org", "https://", "https://h/path",
                             "https://u@h", "https://h?x", "file:///etc"};
    for (const char* url : refused) {
        SCOPED_TRACE(url);
        ZuApp app;
        // A valid address is set first, to show that a refused one leaves the earlier setting in
        // force.
        app.setServerHost("127.0.0.1:1");
        EXPECT_FALSE(app.setServerUrl(url));
        EXPECT_EQ(app.getWebServiceBaseUrl(), "http://127.0.0.1:1");
    }
}

}  // namespace
