// Playing catalogue levels through the game's application on the headless backend: the
// start dialog, Play and its life, the staged loading and the goal dialog, touches on the
// board, the end banner or lose dialog, the end dialog's buttons, quitting with the back
// key, and the reward product announced at the next start.
#include <gtest/gtest.h>

#include "engine/Menu.h"
#include "game/ZuJellyApp.h"
#include "game/ZuJellyLevelVC.h"
#include "platform/headless/HeadlessInput.h"
#include "ui/ZuAppWorldTestSupport.h"

namespace {

class PlayApp : public ZuJellyApp {
public:
    std::vector<long> music;

    PlayApp() { setServerHost("127.0.0.1:" + std::to_string(test::closedLoopbackPort())); }
    void updateBgMusic(long kind) override { music.push_back(kind); }

protected:
    // The game server is the web tests' subject. Here its refusals would arrive in real
    // time while the level runs on virtual time, so results would follow the machine's load.
    bool webServiceBuildRequest(const ZuService&, ZuWebRequest&) override { return false; }
};

class ZuAppLevelPlay : public econtest::EconomyTest {
protected:
    ZuAppLevelPlay() {
        package("world.xml");
        package("levels.xml");
        package("shop.xml");
        auto made = eng::make<PlayApp>();
        EXPECT_TRUE(made->init());
        eng::Stage::get().runScene(ZuApp::scene(made));
        game = made.get();
        headless.advance(3);  // start-up: the catalogue is read, the progress bar goes
        tracked.clear();
    }

    ZuJellyLevelVC* level() const { return game->levelVC; }
    ZuDialog* top() const { return game->topDialog(); }
    long stored(const std::string& name) { return game->getConfigParamAsLong(name); }
    long stored(ConfigParam p) { return game->getConfigParamAsLong(p); }
    int records() {
        const ZuXmlNode* r = game->getConfigParam("flush_data");
        return r ? r->getChildCount() : 0;
    }
    std::string recordValue(int i, const std::string& name) {
        const ZuXmlNode* r = game->getConfigParam("flush_data")->getChildByIndex(i);
        if (const ZuXmlNode* data = r->getChildByType("data")) {
            if (data->getChildByType(name)) return data->getChildValueByType(name);
        }
        return r->getChildValueByType(name);
    }

    void pressMain() {
        ASSERT_NE(top(), nullptr);
        ASSERT_NE(top()->mainButton, nullptr);
        top()->mainButton->activate();
    }
    void pressNamed(const std::string& name) {
        eng::MenuItem* item = ZuNodeAsMenuItem(ZuNodeGetByName(name));
        ASSERT_NE(item, nullptr) << name;
        item->activate();
    }
    // The start dialog of level n, then Play, the loading and the goal dialog's button.
    void openAndPlay(long n) {
        game->levelStart(n);
        headless.advance(1);
        pressMain();
        headless.advance(4);
        ASSERT_NE(top(), nullptr);
        EXPECT_EQ(top()->title, "gameMode1");
        pressMain();
        headless.advance(1);
        ASSERT_NE(level(), nullptr);
        EXPECT_FALSE(level()->paused);
    }
    void tapCell(int column, int row) {
        ZuJellyCell* cell = level()->getCell(column, row);
        ASSERT_NE(cell, nullptr);
        hands.tap(level()->convertToWorldSpace(cell->getPosition()));
    }
    // The winning swap of the fixture board.
    void swapTopRight() {
        tapCell(2, 0);
        tapCell(3, 0);
        headless.advance(8);
    }

    PlayApp* game = nullptr;
    eng::headless::HeadlessInput hands{headless};
};

TEST_F(ZuAppLevelPlay, WinningTheFirstLevel) {
    openAndPlay(1);
    EXPECT_EQ(stored(ConfigParam::levelId), 1);
    EXPECT_EQ(game->mScreenState, 3);
    EXPECT_FALSE(game->levelTransition);
    swapTopRight();

    EXPECT_TRUE(level()->won);
    ASSERT_EQ(records(), 1);
    EXPECT_EQ(recordValue(0, "type"), "game_end");
    EXPECT_EQ(recordValue(0, "id_level"), "1");
    EXPECT_EQ(recordValue(0, "id_version"), "3");
    EXPECT_EQ(recordValue(0, "win"), "1");
    EXPECT_EQ(recordValue(0, "type_life"), "0");
    EXPECT_EQ(recordValue(0, "score_infos_total"), std::to_string(level()->score));
    EXPECT_EQ(stored(ZuApp::getLevelConfigParamName(1, "nbWinLose")), 1);
    const long stars = level()->score >= 400 ? 3 : level()->score >= 200 ? 2 : 1;
    EXPECT_EQ(stored(ZuApp::getLevelConfigParamName(1, "nbStars")), stars);
    EXPECT_EQ(stored(ConfigParam::virtualCurrency), 1100);
    EXPECT_EQ(stored(ConfigParam::localLives), 5);  // taken by the move, given back
    EXPECT_EQ(game->getMaxLevel(), 2);
    EXPECT_EQ(game->pendingRewardProduct, 13);
    // The end dialog of a won level is open.
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(top()->title, "youWin");
    EXPECT_EQ(tracked, (std::vector<std::string>{"levelStart 1 0", "levelActionPlay  0",
                                                 "levelEnd  0", "levelWon 1 0"}));
    // The start screen's music from the first views, the level's, then the end dialog's.
    EXPECT_EQ(game->music, (std::vector<long>{1, 2, 3}));

    // Next: the level closes and level 2's start dialog opens with the reward announced.
    pressMain();
    headless.advance(2);
    ASSERT_NE(level(), nullptr);
    EXPECT_EQ(level()->levelInfo.levelId, 2);
    EXPECT_EQ(game->currentLevelId, 2);
    EXPECT_EQ(game->mScreenState, 2);
    ASSERT_EQ(game->dialogs.size(), 2u);
    EXPECT_EQ(top()->title, "bonus_unlock_title");
    EXPECT_TRUE(game->isProductPurchased(13));
    EXPECT_TRUE(game->getProduct(13)->unlocked);
    EXPECT_EQ(game->pendingRewardProduct, -1);
    EXPECT_EQ(game->music, (std::vector<long>{1, 2, 3, 1}));
}

TEST_F(ZuAppLevelPlay, ARewardOutlivesTheApplication) {
    openAndPlay(1);
    swapTopRight();
    ASSERT_EQ(game->pendingRewardProduct, 13);
    // What a restart would leave: nothing in memory, the file as written.
    game->pendingRewardProduct = -1;
    pressMain();
    headless.advance(2);
    EXPECT_EQ(top()->title, "bonus_unlock_title");
    EXPECT_TRUE(game->isProductPurchased(13));
    EXPECT_EQ(game->getConfigParamAsString(std::string(ZuApp::kPendingRewardParam)), "");
    // Granted once: the next start announces nothing.
    game->closeDialogView();
    top()->closeButton->activate();
    headless.advance(2);
    game->levelStart(2);
    headless.advance(1);
    EXPECT_EQ(game->dialogs.size(), 1u);
}

// A first win's reward on the largest balance, and a win or loss counted on the largest
// win-loss records, stay defined (UBSan stops the test otherwise) and stay at the top.
TEST_F(ZuAppLevelPlay, ExtremeStoredNumbersSettleWithoutOverflow) {
    game->setConfigParam(ConfigParam::virtualCurrency, "9223372036854775807");
    game->setConfigParam(ZuApp::getLevelConfigParamName(1, "nbWinLose"), "9223372036854775807");
    openAndPlay(1);
    swapTopRight();
    ASSERT_TRUE(level()->won);
    EXPECT_EQ(stored(ConfigParam::virtualCurrency), 1000000000000000L);
    EXPECT_EQ(stored(ZuApp::getLevelConfigParamName(1, "nbWinLose")), 1000000000000000L);
}

TEST_F(ZuAppLevelPlay, ALossOnTheLargestRecordOfLossesSettlesWithoutOverflow) {
    game->setMaxLevel(2);
    game->setConfigParam(ZuApp::getLevelConfigParamName(2, "nbWinLose"), "-9223372036854775808");
    openAndPlay(2);
    swapTopRight();
    ASSERT_FALSE(level()->won);
    pressNamed("level_end_banner_quit");
    headless.advance(2);
    EXPECT_EQ(stored(ZuApp::getLevelConfigParamName(2, "nbWinLose")), -1000000000000000L);
}

TEST_F(ZuAppLevelPlay, LosingLeavesThroughTheLoseDialog) {
    game->setMaxLevel(2);
    openAndPlay(2);
    swapTopRight();
    EXPECT_FALSE(level()->running);
    EXPECT_FALSE(level()->won);
    // Nothing is settled while the offer stands.
    EXPECT_EQ(records(), 0);
    EXPECT_EQ(level()->endOfferProduct, kZuProductSkipLevel);
    pressNamed("level_end_banner_quit");
    headless.advance(2);
    ASSERT_EQ(records(), 1);
    EXPECT_EQ(recordValue(0, "win"), "0");
    EXPECT_EQ(stored(ZuApp::getLevelConfigParamName(2, "nbWinLose")), -1);
    EXPECT_EQ(stored(ConfigParam::localLives), 4);  // a lost level keeps its life
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(top()->title, "youLose");

    // Replay without lives: the start dialog opens, and Play offers lives instead.
    game->setConfigParam(ConfigParam::localLives, 0L);
    pressMain();
    headless.advance(2);
    ASSERT_NE(level(), nullptr);
    EXPECT_EQ(top()->title, "Level 2");
    pressMain();
    headless.advance(1);
    EXPECT_EQ(top()->title, "no_more_lives");
    EXPECT_FALSE(game->levelViewLoaded);
    EXPECT_EQ(tracked.back(), "popupNoMoreLivesDialog  0");
}

TEST_F(ZuAppLevelPlay, BuyingTheOfferPlaysOn) {
    openAndPlay(2);  // not the highest level: the offer is extra moves
    game->setMaxLevel(3);
    swapTopRight();
    ASSERT_EQ(level()->endOfferProduct, kZuProductExtraMoves);
    pressNamed("level_end_banner_buy");
    headless.advance(1);
    pressNamed("shop_bonus_buy");
    headless.advance(1);
    EXPECT_TRUE(level()->running);
    EXPECT_EQ(level()->movesLeft, 10);
    EXPECT_EQ(stored(ConfigParam::virtualCurrency), 910);
    ASSERT_EQ(records(), 1);
    EXPECT_EQ(recordValue(0, "type"), "buy_vc");
    EXPECT_EQ(recordValue(0, "id_produit"), "43");
}

TEST_F(ZuAppLevelPlay, TheBackKeyAfterAMoveRecordsALoss) {
    game->setConfigParam(ZuApp::getPlayerItemConfigParamName(1), 2L);
    openAndPlay(4);
    // Level 4 allows kinds 1 and 12: a slot each, counting what the player has.
    ASSERT_EQ(level()->boosterWidgets.size(), 2u);
    EXPECT_EQ(level()->bonusWidgetGetCount(level()->boosterWidgets[0]), 2);
    EXPECT_EQ(level()->boosterWidgets[1].kind, "12");
    // A line bomb on a piece, then one move.
    eng::MenuItem* button = level()->boosterWidgets[0].button;
    const eng::Size size = button->contentSize();
    hands.tap(button->convertToWorldSpace({size.width / 2, size.height / 2}));
    tapCell(0, 2);
    headless.advance(2);
    ASSERT_EQ(level()->boosterWidgets[0].usedItems.size(), 1u);
    tapCell(2, 0);
    tapCell(3, 0);
    headless.advance(3);
    ASSERT_TRUE(level()->running);
    EXPECT_EQ(level()->movesPlayed, 1);

    EXPECT_TRUE(hands.pressBack());
    headless.advance(2);
    EXPECT_EQ(level(), nullptr);
    EXPECT_EQ(game->mScreenState, 2);
    ASSERT_EQ(records(), 1);
    EXPECT_EQ(recordValue(0, "win"), "0");
    EXPECT_EQ(recordValue(0, "id_version"), "2");
    const ZuXmlNode* used = game->getConfigParam("flush_data")
                                ->getChildByIndex(0)
                                ->getChildByType("data")
                                ->getChildByType("item_used");
    ASSERT_EQ(used->getChildCount(), 1);
    EXPECT_EQ(used->getChildByIndex(0)->getChildValueByType("id"), "1");
    EXPECT_EQ(stored("player_item_1"), 1);
    EXPECT_EQ(stored(ZuApp::getLevelConfigParamName(4, "nbWinLose")), -1);
}

TEST_F(ZuAppLevelPlay, TheBackKeyBeforeAnyMoveRecordsNothing) {
    openAndPlay(4);
    const std::string before = dir.read(ZuApp::kConfigFileName);
    EXPECT_TRUE(hands.pressBack());
    headless.advance(2);
    EXPECT_EQ(level(), nullptr);
    EXPECT_EQ(records(), 0);
    EXPECT_EQ(stored(ZuApp::getLevelConfigParamName(4, "nbWinLose")), 0);
    EXPECT_EQ(stored(ConfigParam::localLives), 5);
}

// A refused level returns to the map at once, with the error dialog over it.
TEST_F(ZuAppLevelPlay, ALevelTheWorldFileDoesNotNameNeverShows) {
    game->levelStart(5);
    headless.advance(1);
    pressMain();
    headless.advance(3);
    EXPECT_TRUE(log.contains("Error loading invalid level (not declared in worlds): 5"));
    EXPECT_FALSE(game->levelTransition);
    EXPECT_EQ(level(), nullptr);
    ASSERT_EQ(game->dialogs.size(), 1u);  // no goal dialog, the error
    EXPECT_EQ(game->topDialog()->title, "key_error");
    pressMain();
    headless.advance(2);
    EXPECT_EQ(game->dialogs.size(), 0u);
    EXPECT_EQ(level(), nullptr);
    EXPECT_EQ(records(), 0);
}

TEST_F(ZuAppLevelPlay, NextAfterTheLastLevelReturnsToTheMap) {
    game->levelStart(229);
    headless.advance(1);
    game->levelActionPlayNext(nullptr);
    headless.advance(2);
    ASSERT_NE(level(), nullptr);
    EXPECT_EQ(level()->levelInfo.levelId, 230);
    game->levelActionPlayNext(nullptr);
    headless.advance(2);
    EXPECT_EQ(level(), nullptr);
    EXPECT_EQ(game->nextLevelId, -1);
    EXPECT_EQ(game->dialogs.size(), 0u);
}

TEST_F(ZuAppLevelPlay, ClosingTheStartDialogDropsTheLevel) {
    game->levelStart(1);
    headless.advance(1);
    ASSERT_NE(level(), nullptr);
    ASSERT_NE(top()->closeButton, nullptr);
    top()->closeButton->activate();
    headless.advance(1);
    EXPECT_EQ(level(), nullptr);
    EXPECT_EQ(game->dialogs.size(), 0u);
    // Numbers that are no level open nothing.
    for (long n : {0L, 231L, -7L}) {
        game->levelStart(n);
        EXPECT_EQ(level(), nullptr) << n;
    }
}

// The dialog's buttons answer real taps: nothing laid over them (the ranking list) takes
// the touch first.
TEST_F(ZuAppLevelPlay, TheStartDialogsButtonsAnswerTaps) {
    auto centreOf = [](eng::Node* item) {
        const eng::Size s = item->contentSize();
        return item->convertToWorldSpace({s.width * 0.5f, s.height * 0.5f});
    };
    game->levelStart(1);
    headless.advance(1);
    ASSERT_NE(top(), nullptr);
    ASSERT_NE(top()->closeButton, nullptr);
    hands.tap(centreOf(top()->closeButton.get()));
    headless.advance(1);
    EXPECT_EQ(level(), nullptr);
    EXPECT_EQ(game->dialogs.size(), 0u);

    game->levelStart(1);
    headless.advance(1);
    ASSERT_NE(top(), nullptr);
    ASSERT_NE(top()->mainButton, nullptr);
    hands.tap(centreOf(top()->mainButton.get()));
    headless.advance(4);
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(top()->title, "gameMode1");  // Play was pressed: the goal dialog is up
}

// The start dialog's booster section: a button per allowed booster the shop sells, a
// purchase with coins from it counted at once, and a purchase the coins cannot pay said so.
TEST_F(ZuAppLevelPlay, TheStartDialogSellsTheLevelsBoosters) {
    // The buttons as their callbacks see them; the window tests click them.
    auto press = [](const ZuBonusWidget& widget) {
        eng::MenuItem* button = ZuNodeAsMenuItem(widget.background.get());
        ASSERT_NE(button, nullptr);
        button->activate();
    };
    game->levelStart(1);
    headless.advance(2);  // the dialog and its boosters have popped in
    ASSERT_NE(level(), nullptr);
    // Level 1 allows kinds 1, 12 and 99; the shop sells no kind 99.
    ASSERT_EQ(level()->startWidgets.size(), 2u);
    EXPECT_EQ(level()->startWidgets[0].kind, 1);
    EXPECT_EQ(level()->startWidgets[1].kind, 12);
    EXPECT_NE(ZuNodeGetByName("level_start_bonus_1"), nullptr);
    EXPECT_EQ(ZuNodeGetByName("level_start_bonus_2"), nullptr);
    EXPECT_TRUE(level()->startWidgets[0].plusImage->visible()) << "none owned yet";

    press(level()->startWidgets[0]);
    headless.advance(1);
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(top()->title, game->getProduct(1)->nameKey);
    pressNamed("shop_bonus_buy");
    headless.advance(1);
    EXPECT_EQ(stored(ConfigParam::virtualCurrency), 900);
    EXPECT_EQ(stored(ZuApp::getPlayerItemConfigParamName(1)), 1);
    EXPECT_EQ(game->getLabelText(level()->startWidgets[0].countLabel.get()), "1");
    EXPECT_FALSE(level()->startWidgets[0].plusImage->visible());
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(top()->title, "Level 1") << "back on the start dialog";

    // Not enough coins for the second: told, nothing bought.
    game->setConfigParam(ConfigParam::virtualCurrency, 100L);
    press(level()->startWidgets[1]);
    headless.advance(1);
    pressNamed("shop_bonus_buy");
    headless.advance(1);
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(top()->title, "jelly_shop");
    EXPECT_EQ(stored(ConfigParam::virtualCurrency), 100);
    EXPECT_EQ(stored(ZuApp::getPlayerItemConfigParamName(12)), 0);
    EXPECT_TRUE(level()->startWidgets[1].plusImage->visible());
}

TEST_F(ZuAppLevelPlay, ALevelWithoutBoostersHasNoBoosterSection) {
    game->setMaxLevel(3);
    game->levelStart(3);
    headless.advance(1);
    ASSERT_NE(level(), nullptr);
    EXPECT_TRUE(level()->startWidgets.empty());
    EXPECT_EQ(ZuNodeGetByName("level_start_bonus_0"), nullptr);
}

// A product won in play is owned after a restart, until a shop file from the server owns
// it itself.
TEST_F(ZuAppLevelPlay, AWonProductStaysOwnedAcrossARestart) {
    openAndPlay(1);
    swapTopRight();
    pressMain();  // Next: level 2's start dialog announces the reward
    headless.advance(2);
    ASSERT_TRUE(game->isProductPurchased(13));
    EXPECT_EQ(game->getConfigParamAsString(std::string(ZuApp::kOwnedProductsParam)), "13");

    // The application ends; another starts on the same folder.
    eng::Stage::get().reset();
    auto again = eng::make<PlayApp>();
    ASSERT_TRUE(again->init());
    eng::Stage::get().runScene(ZuApp::scene(again));
    headless.advance(3);
    EXPECT_TRUE(again->isProductPurchased(13));
    EXPECT_TRUE(again->getProduct(13)->unlocked) << "announced before the restart";
    EXPECT_FALSE(again->isProductPurchased(15)) << "only the product won";

    // The server's shop owns it now: the configuration lets it go.
    ZuXml shop;
    ASSERT_TRUE(shop.read("<root><products><product id=\"13\" categoryId=\"2\" purchased=\"1\"/>"
                          "</products></root>",
                          false));
    again->loadShopXml(shop);
    EXPECT_TRUE(again->isProductPurchased(13));
    EXPECT_EQ(again->getConfigParamAsString(std::string(ZuApp::kOwnedProductsParam)), "");
}

}  // namespace
