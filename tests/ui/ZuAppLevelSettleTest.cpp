// Settling a stopped level from what it reports: the result record, booster charging with
// free uses, the win/lose balance, stars that never go down, first-win coins, the life
// given back to its pool, unlocking and the reward product.
#include <gtest/gtest.h>

#include "ui/ZuAppWorldTestSupport.h"

namespace {

using econtest::parse;

// Each test describes a stopped level with stop(), calls levelEnd() and reads back what that
// changed: stored parameters, the record under flush_data, the level info, the pending reward and
// the tracked events. The shop and world fixtures are loaded first because the expected coins,
// stars and reward products come from them. One app lives through a whole test, so balances,
// stars, lives and records carry over from one stop() to the next unless the test sets them again.
class ZuAppLevelSettle : public econtest::EconomyTest {
protected:
    ZuAppLevelSettle() {
        mount(made);
        app->loadShopXml(*parse(econtest::readFixture("shop.xml")));
        app->loadWorldXml(*parse(econtest::readFixture("world.xml")));
    }
    // Level n stopped after `moves` moves with that score.
    void stop(long n, bool won, long score, long moves = 3, bool lifeTaken = true) {
        app->currentLevelId = n;
        app->currentLevelInfo = app->getLevelInfo(n);
        // Clearing this lets one test settle several levels in a row; with it still set, the next
        // levelEnd() would count as a repeat and change nothing.
        app->levelSettled = false;
        app->hasResult = true;
        app->result = ZuLevelResult{};
        app->result.movesPlayed = moves;
        app->result.won = won;
        app->result.score = score;
        // The two scores differ on purpose, so that a record with the fields swapped fails: 15400
        // must give 15395 in game and 15400 in total.
        app->result.inGameScore = score - 5;
        app->result.lifeTaken = lifeTaken;
        // The fraction checks how the start time becomes whole seconds: it is cut off, not rounded
        // up, so date_start is expected 31 seconds before kEpoch, not 30.
        app->result.startTime = kEpoch - 30.75;
        app->result.remainingStrokes = 4;
        app->result.levelVersion = 3;
    }
    long stars(long n) { return config(ZuApp::getLevelConfigParamName(n, "nbStars")); }
    // Wins count +1 and losses -1, so the value can be negative.
    long balance(long n) { return config(ZuApp::getLevelConfigParamName(n, "nbWinLose")); }
    long coins() { return config(ConfigParam::virtualCurrency); }
};

TEST_F(ZuAppLevelSettle, TheResultRecord) {
    // The record must carry the value found here, 3, and the parameter must then move on to 4 for
    // the next record.
    app->setConfigParam(ConfigParam::flush_id, 3L);
    stop(12, true, 15400);
    // Two uses, none and one: the slot without uses must leave no entry, and the slot with two
    // must leave two.
    app->result.boosters = {
        {2, "12", {1700000100, 1700000200}}, {1, "1", {}}, {6, "6", {1700000150}}};
    app->levelEnd();
    ASSERT_EQ(flushRecordCount(), 1);
    const ZuXmlNode* record = flushRecord(0);
    std::vector<std::string> top;
    // Joining type and value into a list checks presence, content and order in one comparison. The
    // "data=" entry has an empty value because its content sits in child nodes.
    for (const auto& c : record->children) top.push_back(c.type + "=" + c.value);
    EXPECT_EQ(top, (std::vector<std::string>{"flush_id=3", "type=game_end", "data="}));
    const ZuXmlNode* data = record->getChildByType("data");
    std::vector<std::string> fields;
    for (const auto& c : data->children) fields.push_back(c.type + "=" + c.value);
    const std::string now = std::to_string(static_cast<long>(kEpoch));
    EXPECT_EQ(fields, (std::vector<std::string>{
                          "id_level=12", "id_version=3", "type_life=0", "id_part=1234",
                          "date_start=" + std::to_string(static_cast<long>(kEpoch) - 31),
                          "date_fin=" + now, "score_infos_in_game=15395", "score_infos_total=15400",
                          "framerate=0", "remaining_strokes=4", "win=1", "item_used="}));
    // One entry per use, slot by slot, each with the slot's kind and the time of use.
    const ZuXmlNode* used = data->getChildByType("item_used");
    std::vector<std::string> uses;
    for (const auto& item : used->children) {
        EXPECT_EQ(item.type, ZuXmlNode::kArrayItem);
        uses.push_back(item.getChildValueByType("id") + "@" + item.getChildValueByType("date"));
    }
    EXPECT_EQ(uses, (std::vector<std::string>{"12@1700000100", "12@1700000200", "6@1700000150"}));
    EXPECT_EQ(config(ConfigParam::flush_id), 4);
    // The record must also have reached the file, not just memory, or it would be lost with the
    // application.
    EXPECT_NE(configFile().find("<type>game_end</type>"), std::string::npos);
    const std::vector<std::string> pending = pendingKinds();
    // Only the presence of these services is checked, not their order or what else is waiting.
    for (const char* kind : {"ServiceWebFlush", "ServiceWebAppOpen", "ServiceWebDownloadWorld"}) {
        EXPECT_NE(std::find(pending.begin(), pending.end(), kind), pending.end()) << kind;
    }
    EXPECT_EQ(tracked, (std::vector<std::string>{"levelEnd  0", "levelWon 12 0"}));
}

TEST_F(ZuAppLevelSettle, ALifeFromTheExtraLivesIsRecordedAsSuch) {
    // The last argument is lifeTaken. False means the life did not come from the regenerating
    // pool, and the record then says type_life 1 instead of 0.
    stop(4, false, 10, 2, false);
    app->levelEnd();
    EXPECT_EQ(flushRecord(0)->getChildByType("data")->getChildValueByType("type_life"), "1");
    EXPECT_EQ(flushRecord(0)->getChildByType("data")->getChildValueByType("win"), "0");
    EXPECT_EQ(tracked, (std::vector<std::string>{"levelEnd  0", "levelLost 4 0"}));
}

TEST_F(ZuAppLevelSettle, ALevelLeftBeforeItsFirstMoveLeavesNoTrace) {
    // Zero moves is what makes the difference here; the same loss with moves played is recorded
    // and tracked. Comparing the whole file also catches a parameter written by mistake.
    stop(2, false, 0, 0);
    const std::string before = configFile();
    app->levelEnd();
    EXPECT_EQ(flushRecordCount(), 0);
    EXPECT_EQ(balance(2), 0);
    EXPECT_EQ(configFile(), before);
    EXPECT_TRUE(tracked.empty());
}

TEST_F(ZuAppLevelSettle, ALevelIsSettledOnce) {
    stop(1, true, 100);
    app->levelEnd();
    // A second pass would add another record and raise the balance to 2.
    app->levelEnd();  // the back key during the win banner
    EXPECT_EQ(flushRecordCount(), 1);
    EXPECT_EQ(balance(1), 1);
    EXPECT_EQ(coins(), 1100);
}

TEST_F(ZuAppLevelSettle, TwoLossesAndAWin) {
    // The balance runs -1, -2, -1, while every settled level adds its own record, giving three.
    for (bool won : {false, false, true}) {
        stop(2, won, 100);
        app->levelEnd();
    }
    EXPECT_EQ(balance(2), -1);
    EXPECT_EQ(flushRecordCount(), 3);
}

TEST_F(ZuAppLevelSettle, StarsRiseAndCoinsArePaidOnce) {
    // Level 1: reward 100, thresholds 60, 200, 400.
    struct Win {
        long score;
        long stars;
        long coins;
    };
    // 70 passes only the first threshold, 450 all three. 250 and 199 would rate 2 and 1 stars, but
    // the stored 3 stays. The reward of 100 lifts the coins from 1000 to 1100 with the first win,
    // and later wins add nothing.
    const Win wins[] = {{70, 1, 1100}, {450, 3, 1100}, {250, 3, 1100}, {199, 3, 1100}};
    for (const auto& w : wins) {
        stop(1, true, w.score);
        app->levelEnd();
        EXPECT_EQ(stars(1), w.stars) << "score " << w.score;
        EXPECT_EQ(app->getLevelInfo(1)->nbStars, w.stars) << "score " << w.score;
        EXPECT_EQ(coins(), w.coins) << "score " << w.score;
    }
    // The coin display is told once for four wins, because only the first one pays.
    EXPECT_EQ(app->coinUpdates, 1);
}

TEST_F(ZuAppLevelSettle, ALossPaysNothingAndUnlocksNothing) {
    // The score is far above the 400 needed for three stars, so the zero stars below can only come
    // from the loss.
    stop(1, false, 5000);
    app->levelEnd();
    EXPECT_EQ(stars(1), 0);
    EXPECT_EQ(coins(), 1000);
    EXPECT_EQ(app->getMaxLevel(), 1);
    EXPECT_EQ(app->pendingRewardProduct, -1);
}

TEST_F(ZuAppLevelSettle, TheRewardComesWithTheFirstUnlockOnly) {
    stop(1, true, 100);  // level 1 names product 13
    app->levelEnd();
    EXPECT_EQ(app->getMaxLevel(), 2);
    EXPECT_TRUE(app->getLevelInfo(2)->unlocked);
    EXPECT_EQ(app->pendingRewardProduct, 13);
    // Kept in the file as well: the unlock that earned it will not happen again.
    EXPECT_EQ(config(ZuApp::kPendingRewardParam), 13);
    // Reset by hand so that a second grant would show; level 2 is already unlocked, so winning
    // level 1 again must leave this at -1.
    app->pendingRewardProduct = -1;
    stop(1, true, 500);
    app->levelEnd();
    EXPECT_EQ(app->pendingRewardProduct, -1);
    // A level whose next one was already unlocked grants nothing either.
    app->setMaxLevel(10);
    stop(3, true, 100);  // level 3 names product 15
    app->levelEnd();
    EXPECT_EQ(app->pendingRewardProduct, -1);
}

TEST_F(ZuAppLevelSettle, TheLastLevels) {
    app->setMaxLevel(229);
    app->getLevelInfo(229)->unlocked = true;
    stop(229, true, 100);  // names product 15
    app->levelEnd();
    EXPECT_EQ(app->getMaxLevel(), 230);
    EXPECT_TRUE(app->getLevelInfo(230)->unlocked);
    EXPECT_EQ(app->pendingRewardProduct, 15);
    app->pendingRewardProduct = -1;
    stop(230, true, 100);  // names product 13, but there is no level after it
    app->levelEnd();
    EXPECT_EQ(app->getMaxLevel(), 230);
    EXPECT_EQ(app->pendingRewardProduct, -1);
    // Winning the last level must not create an entry for a level 231.
    EXPECT_EQ(app->getLevelInfoCount(), 230u);
}

TEST_F(ZuAppLevelSettle, TheLifeGoesBackToItsPool) {
    struct Case {
        bool won;
        bool fromRegenerating;
        long local, bonus;
        long localAfter, bonusAfter;
    };
    // The regenerating pool is capped at 5, so a life given back to a full one disappears. The
    // bonus pool takes its life back even when the regenerating pool is full: 5 and 0 become 5 and
    // 1.
    const Case cases[] = {
        {true, true, 4, 0, 5, 0},  {true, true, 5, 0, 5, 0},  // a full regenerating pool loses it
        {true, false, 0, 1, 0, 2}, {true, false, 5, 0, 5, 1},
        {false, true, 4, 0, 4, 0},  // a lost level keeps the life it took
    };
    for (const auto& c : cases) {
        app->setConfigParam(ConfigParam::localLives, c.local);
        app->setConfigParam(ConfigParam::creditsBonus, c.bonus);
        stop(1, c.won, 100, 1, c.fromRegenerating);
        app->levelEnd();
        EXPECT_EQ(config(ConfigParam::localLives), c.localAfter);
        EXPECT_EQ(config(ConfigParam::creditsBonus), c.bonusAfter);
    }
}

TEST_F(ZuAppLevelSettle, BoostersAreChargedFreeUsesFirst) {
    struct Case {
        const char* name;
        long product;
        const char* kind;
        size_t uses;
        bool owns13, owns15;
        long freeBefore, ownedBefore;
        long freeAfter, ownedAfter;
    };
    // Uses are paid in order by the owned product (13 for product 6, 15 for product 8), which
    // covers three per level, then by the free count, then by owned items. Five uses with 13 and
    // one free: 5 - 3 - 1 leaves one, so owned goes from 4 to 3. Three uses with one free and no
    // such product take two owned items, leaving 0.
    const Case cases[] = {
        {"13 covers two uses", 6, "6", 2, true, false, 0, 4, 0, 4},
        {"13's three, one free, one owned", 6, "6", 5, true, false, 1, 4, 0, 3},
        {"without 13", 6, "6", 2, false, false, 0, 4, 0, 2},
        {"15 is for product 8", 8, "8", 4, true, true, 0, 2, 0, 1},
        {"13 does nothing for 8", 8, "8", 1, true, false, 0, 2, 0, 1},
        {"free count pays first", 2, "12", 3, false, false, 5, 2, 2, 2},
        {"free count runs out", 2, "12", 3, false, false, 1, 2, 0, 0},
        {"no use", 1, "1", 0, false, false, 3, 2, 3, 2},
    };
    for (const auto& c : cases) {
        // Both flags are written for every row, or a purchase from one row would still cover uses
        // in the next.
        app->getProduct(13)->purchased = c.owns13;
        app->getProduct(15)->purchased = c.owns15;
        app->setConfigParam(ZuApp::getPlayerFreeParamName(c.product), c.freeBefore);
        app->setConfigParam(ZuApp::getPlayerItemConfigParamName(c.kind), c.ownedBefore);
        // The level is lost each time: boosters are charged whatever the outcome.
        stop(5, false, 10);
        // All uses share one time, since charging depends on their number alone.
        app->result.boosters = {{c.product, c.kind, std::vector<long>(c.uses, 1700000000L)}};
        app->levelEnd();
        EXPECT_EQ(app->getPlayerFreeParamValue(c.product), c.freeAfter) << c.name;
        EXPECT_EQ(config(ZuApp::getPlayerItemConfigParamName(c.kind)), c.ownedAfter) << c.name;
    }
}

}  // namespace
