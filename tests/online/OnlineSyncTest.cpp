// A fresh installation against the real server: it registers, plays and wins a level, and
// the server then holds the result and the coins; a restart sends nothing twice.
#include "online/OnlineTestSupport.h"

namespace {

using online::OnlineTest;

using online::adminNumber;
using online::copyRecord;

TEST_F(OnlineTest, AFreshInstallationRegistersWinsAndTheServerKeepsTheResult) {
    ASSERT_TRUE(server.start()) << server.log();
    openGame();
    ASSERT_TRUE(syncUntilIdle()) << server.log();
    const std::string id = game->getServiceParam(ServiceParam::zu_auth_id_inscri);
    ASSERT_FALSE(id.empty());
    EXPECT_FALSE(game->getServiceParam(ServiceParam::zu_auth_key).empty());
    EXPECT_EQ(game->getConfigParamAsString(ConfigParam::world_xml), "remote_world.xml");
    EXPECT_EQ(game->getConfigParamAsString(ConfigParam::shop_xml), "remote_shop.xml");
    EXPECT_EQ(adminNumber(server.admin({"counts"}), "players"), 1);

    playAndWinLevel1();
    // The upload may already have gone out while the level's end played.
    ASSERT_TRUE(syncUntilIdle()) << server.log();
    EXPECT_EQ(pendingRecords(), 0);

    const std::string counts = server.admin({"counts"});
    EXPECT_EQ(adminNumber(counts, "results"), 1) << counts;
    const std::string player = server.admin({"player", id});
    const long serverCoins = adminNumber(player, "virtualCurrency");
    EXPECT_GT(serverCoins, 0) << player;
    // The device holds what the server holds: its first-win coins came back as balance.
    EXPECT_EQ(game->getConfigParamAsLong(ConfigParam::virtualCurrency), serverCoins);
    EXPECT_EQ(game->getConfigParamAsLong(ConfigParam::localVirtualCurrency), 0);

    // The same configuration after a restart: registered already, nothing sent again.
    openGame();
    ASSERT_TRUE(syncUntilIdle()) << server.log();
    EXPECT_EQ(game->getServiceParam(ServiceParam::zu_auth_id_inscri), id);
    const std::string after = server.admin({"counts"});
    EXPECT_EQ(adminNumber(after, "players"), 1) << after;
    EXPECT_EQ(adminNumber(after, "results"), 1) << after;
    EXPECT_EQ(adminNumber(server.admin({"player", id}), "virtualCurrency"), serverCoins);
}

TEST_F(OnlineTest, ResultsSentWhileTheServerIsDownArriveOnceItIsBack) {
    ASSERT_TRUE(server.start()) << server.log();
    openGame();
    ASSERT_TRUE(syncUntilIdle()) << server.log();
    const std::string id = game->getServiceParam(ServiceParam::zu_auth_id_inscri);

    server.stop();
    playAndWinLevel1();
    // The upload fails and waits; the result stays on the device.
    ASSERT_TRUE(runUntil([this] { return !game->getParkedWebServices().empty(); }));
    EXPECT_EQ(pendingRecords(), 1);
    // A copy of the record, as if the server's answer to it were lost on the way back.
    ZuXmlNode copy = *game->getConfigParam("flush_data")->getChildByIndex(0);

    ASSERT_TRUE(server.start()) << server.log();
    ASSERT_TRUE(syncUntilIdle(60)) << server.log();
    EXPECT_EQ(pendingRecords(), 0);
    EXPECT_EQ(adminNumber(server.admin({"counts"}), "results"), 1);
    const long coins = adminNumber(server.admin({"player", id}), "virtualCurrency");
    EXPECT_GT(coins, 0);

    // Sent again, the same record is answered but not counted twice.
    copyRecord(*game->getOrCreateConfigParam("flush_data")->appendArrayItem(), copy);
    game->writeConfig();
    game->queueService(ServiceWebFlush);
    ASSERT_TRUE(syncUntilIdle()) << server.log();
    EXPECT_EQ(pendingRecords(), 0);
    EXPECT_EQ(adminNumber(server.admin({"counts"}), "results"), 1);
    EXPECT_EQ(adminNumber(server.admin({"player", id}), "virtualCurrency"), coins);
}

}  // namespace
