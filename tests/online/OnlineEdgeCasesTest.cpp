// The requests' edge cases as the real server receives and answers them. A recording relay
// on loopback passes every request on to the server program unchanged and its answer back,
// so the test sees the exact bytes the server got.
#include "online/OnlineTestSupport.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/LoopbackHttpServer.h"
#include "utils/ZuString.h"
#include "utils/ZuXml.h"

namespace {

using apptest::percentDecode;
using online::adminNumber;
using online::copyRecord;
using online::OnlineTest;

std::string dataFile(const std::string& name) {
    std::ifstream in(std::string(MORSELMAW_SOURCE_DIR) + "/data/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class OnlineEdgeCases : public OnlineTest {
protected:
    OnlineEdgeCases() {
        relay.setHandler([this](const test::HttpExchange& r) { return forward(r); });
    }
    ~OnlineEdgeCases() override { holdVouchers = false; }

    test::HttpReply forward(const test::HttpExchange& r) {
        while (holdVouchers && r.path == "/m/voucher.php") {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        httplib::Client client("127.0.0.1", server.port());
        client.set_read_timeout(10, 0);
        const httplib::Result answer =
            r.method == "POST"
                ? client.Post(r.target.c_str(), r.body, r.header("Content-Type").c_str())
                : client.Get(r.target.c_str());
        // The server is down: the game sees a gateway that cannot reach it.
        if (!answer) return test::HttpReply::withStatus(502);
        return test::HttpReply::withStatus(answer->status, answer->body);
    }
    std::string relayUrl() const {
        const std::string u = relay.url("/");
        return u.substr(0, u.size() - 1);
    }
    std::vector<test::HttpExchange> sentTo(const std::string& path) const {
        std::vector<test::HttpExchange> out;
        for (const auto& r : relay.requests()) {
            if (r.path == path) out.push_back(r);
        }
        return out;
    }
    // Registered through the relay, every start-up download done.
    void openRegistered() {
        ASSERT_TRUE(server.start()) << server.log();
        openGame(relayUrl());
        ASSERT_TRUE(syncUntilIdle()) << server.log();
        ASSERT_FALSE(game->getServiceParam(ServiceParam::zu_auth_id_inscri).empty());
    }

    // While set, a promotion code request waits in the relay before it goes on.
    std::atomic<bool> holdVouchers{false};
    test::LoopbackHttpServer relay;
};

TEST_F(OnlineEdgeCases, BeforeRegistrationTheShopRequestCarriesNoAuthAndIsAnswered) {
    ASSERT_TRUE(server.start()) << server.log();
    openGame(relayUrl());
    // The installation is not registered yet and will not be in this run.
    game->removeService(ServiceWebAppOpen);
    game->queueService(ServiceWebDownloadShop);
    ASSERT_TRUE(runUntil([this] {
        return !sentTo("/m/shop.php").empty() &&
               game->getConfigParamAsString(ConfigParam::shop_xml) == "remote_shop.xml";
    })) << server.log();
    const test::HttpExchange shop = sentTo("/m/shop.php").front();
    EXPECT_EQ(shop.method, "GET");
    EXPECT_EQ(shop.query, "device_id=" + game->getServiceParam(ServiceParam::device_id) +
                              "&os=android&version=" + game->appVersion + "&");
    EXPECT_TRUE(sentTo("/m/app_open.php").empty());
    EXPECT_EQ(adminNumber(server.admin({"counts"}), "players"), 0);
}

TEST_F(OnlineEdgeCases, AppOpenSendsAnEmptyPushTokenAndRegisters) {
    openRegistered();
    const auto opens = sentTo("/m/app_open.php");
    ASSERT_EQ(opens.size(), 1u);
    // No push token from the host: the parameter is there, empty; the first open is type 1.
    EXPECT_NE(opens[0].query.find("&push_token=&type=1&"), std::string::npos) << opens[0].query;
    EXPECT_EQ(opens[0].query.find("zu_auth_id_inscri"), std::string::npos);
    EXPECT_EQ(adminNumber(server.admin({"counts"}), "players"), 1);
}

TEST_F(OnlineEdgeCases, TwoWaitingResultsGoInOneFlushAndBothAreStored) {
    openRegistered();
    const std::string id = game->getServiceParam(ServiceParam::zu_auth_id_inscri);
    server.stop();
    playAndWinLevel1();
    ASSERT_TRUE(runUntil([this] { return !game->getParkedWebServices().empty(); }));
    ASSERT_EQ(pendingRecords(), 1);
    // A second result of its own: the same level, another upload id.
    ZuXmlNode* records = game->getOrCreateConfigParam("flush_data");
    const ZuXmlNode first = *records->getChildByIndex(0);
    const long firstId = ZuStringToLong(first.getChildValueByType("flush_id"));
    ZuXmlNode* second = records->appendArrayItem();
    copyRecord(*second, first);
    second->getChildByType("flush_id")->setValue(firstId + 1);
    game->writeConfig();

    const size_t flushesBefore = sentTo("/m/flush.php").size();
    ASSERT_TRUE(server.start()) << server.log();
    ASSERT_TRUE(syncUntilIdle(60)) << server.log();
    EXPECT_EQ(pendingRecords(), 0);
    const auto flushes = sentTo("/m/flush.php");
    ASSERT_GT(flushes.size(), flushesBefore);
    const std::string body = flushes.back().body;
    EXPECT_EQ(flushes.back().method, "POST");
    const std::string prefix = "data=%7B%22config_data%22%3A%7B%22call_locale_date%22%3A";
    ASSERT_EQ(body.substr(0, prefix.size()), prefix);
    ASSERT_EQ(body.back(), '&');
    const std::string json = percentDecode(body.substr(5, body.size() - 6));
    EXPECT_NE(json.find("{\"flush_id\":" + std::to_string(firstId) + ","), std::string::npos)
        << json;
    EXPECT_NE(json.find("{\"flush_id\":" + std::to_string(firstId + 1) + ","), std::string::npos)
        << json;
    EXPECT_EQ(adminNumber(server.admin({"counts"}), "results"), 2);
    EXPECT_EQ(game->getConfigParamAsLong(ConfigParam::virtualCurrency),
              adminNumber(server.admin({"player", id}), "virtualCurrency"));
}

TEST_F(OnlineEdgeCases, ThePlayerInAnAnswerWaitsWhileAResultIsNotAccepted) {
    openRegistered();
    const std::string id = game->getServiceParam(ServiceParam::zu_auth_id_inscri);
    // A real result of this player, won while the server was away and then uploaded.
    server.stop();
    playAndWinLevel1();
    ASSERT_TRUE(runUntil([this] { return !game->getParkedWebServices().empty(); }));
    const ZuXmlNode won = *game->getConfigParam("flush_data")->getChildByIndex(0);
    ASSERT_TRUE(server.start()) << server.log();
    ASSERT_TRUE(syncUntilIdle(60)) << server.log();
    ASSERT_EQ(pendingRecords(), 0);
    server.admin({"voucher-add", "--code", "GIFT50", "--coins", "50"});
    // A figure of the device's own that the server's copy of the player does not hold.
    game->setConfigParam(ConfigParam::virtualCurrency, 7L);

    const size_t vouchersBefore = sentTo("/m/voucher.php").size();
    game->promoCode = "GIFT50";
    holdVouchers = true;
    game->queueService(ServiceWebVoucher);
    ASSERT_TRUE(runUntil([&] { return sentTo("/m/voucher.php").size() > vouchersBefore; }));
    // While its answer is on the way, another result is won.
    ZuXmlNode* next = game->getOrCreateConfigParam("flush_data")->appendArrayItem();
    copyRecord(*next, won);
    next->getChildByType("flush_id")->setValue(ZuStringToLong(won.getChildValueByType("flush_id")) + 1);
    game->writeConfig();
    holdVouchers = false;
    ASSERT_TRUE(syncUntilIdle()) << server.log();
    const long serverCoins = adminNumber(server.admin({"player", id}), "virtualCurrency");
    ASSERT_GT(serverCoins, 7);  // the code was redeemed on the server
    EXPECT_EQ(game->getConfigParamAsLong(ConfigParam::virtualCurrency), 7);
    EXPECT_EQ(pendingRecords(), 1);

    // Once the result is accepted, the server's player is taken.
    game->queueService(ServiceWebFlush);
    ASSERT_TRUE(syncUntilIdle()) << server.log();
    EXPECT_EQ(pendingRecords(), 0);
    EXPECT_EQ(adminNumber(server.admin({"counts"}), "results"), 2);
    EXPECT_EQ(game->getConfigParamAsLong(ConfigParam::virtualCurrency),
              adminNumber(server.admin({"player", id}), "virtualCurrency"));
}

TEST_F(OnlineEdgeCases, AnAppOpenAnswerWithoutIdInscriChangesNothingButTheOpenType) {
    openRegistered();
    const std::string id = game->getServiceParam(ServiceParam::zu_auth_id_inscri);
    // A key the server does not know: it answers error 1 and no registration block.
    game->setServiceParam(ServiceParam::zu_auth_key, "wrong");
    game->setConfigParam(ConfigParam::isVirtualUser, 0L);
    game->appOpenType = 1;
    const size_t opensBefore = sentTo("/m/app_open.php").size();
    game->queueService(ServiceWebAppOpen);
    ASSERT_TRUE(runUntil([&] { return sentTo("/m/app_open.php").size() > opensBefore &&
                                      game->appOpenType == 3; })) << server.log();
    EXPECT_EQ(game->getServiceParam(ServiceParam::zu_auth_id_inscri), id);
    EXPECT_EQ(game->getServiceParam(ServiceParam::zu_auth_key), "wrong");
    const auto& queued = game->getServiceList();
    EXPECT_TRUE(std::none_of(queued.begin(), queued.end(), [](const ZuService& s) {
        return s.kind == ServiceWebAppReassociate;
    }));
    EXPECT_TRUE(sentTo("/m/app_reassociate.php").empty());
    EXPECT_EQ(adminNumber(server.admin({"counts"}), "players"), 1);
}

TEST_F(OnlineEdgeCases, TheServersLanguageChecksumEqualToOursFetchesNoFile) {
    // The game ships the language files the server serves.
    for (const char* name : {"langues.xml", "textes_1.xml", "textes_2.xml"}) {
        ASSERT_TRUE(bundle.write(name, dataFile(name)));
    }
    openRegistered();
    const std::string installed = game->languageMd5;
    ASSERT_FALSE(installed.empty());
    const auto asked = sentTo("/m/seed/langues.php");
    ASSERT_FALSE(asked.empty());
    std::string text;
    EXPECT_FALSE(eng::Files::get().readText(dir.file("remote_textes_1.xml"), text));

    // Another checksum on the device: the same answer now fetches the file (from the
    // address the server names in it).
    game->languageMd5 = "0";
    game->queueService(ServiceWebDownloadLanguageVersion);
    ASSERT_TRUE(syncUntilIdle()) << server.log();
    ASSERT_TRUE(eng::Files::get().readText(dir.file("remote_textes_1.xml"), text));
    // The server's copy of the same texts (it writes them out anew).
    EXPECT_NE(text.find("<texts md5=\"" + installed + "\">"), std::string::npos);
}

}  // namespace
