// The rules of play one piece at a time: carton outcomes, stars and offers, bonus patterns
// called directly on a loaded board, boosters, obstacles between moves, the end of a level
// with its offers, the level dialogs, hints and the reshuffle.
#include <gtest/gtest.h>

#include <set>

#include "engine/Menu.h"
#include "engine/TextLabel.h"
#include "game/ZuJellyLevelTestSupport.h"
#include "game/ZuJellyRules.h"
#include "ui/ZuApp.h"
#include "ui/ZuNode.h"
#include "utils/ZuXml.h"

namespace {

using leveltest::gridOf;
using leveltest::levelXml;

// ---- pure rules ----

TEST(ZuJellyCartonPick, WeightsPickInOrderAndAZeroWeightNeverWins) {
    struct Case {
        std::vector<int32_t> weights;
        double r;
        size_t expected;
    };
    // The first positive weight whose running sum reaches r wins, with the upper edge included.
    // With weights 1, 1, 1 the sums are 1, 2, 3, so r = 1 still gives index 0 and r = 1.001 gives
    // index 1. Weights of zero or less are stepped over even at r = 0, and an empty or all-zero
    // list plays as 1, 1, 1: with no weights, r = 1.5 gives index 1.
    const Case cases[] = {
        {{1, 1, 1}, 0, 0},   {{1, 1, 1}, 1, 0},   {{1, 1, 1}, 1.001, 1}, {{1, 1, 1}, 2, 1},
        {{1, 1, 1}, 2.5, 2}, {{1, 1, 1}, 3, 2},   {{0, 1, 0}, 0, 1},     {{0, 1, 0}, 1, 1},
        {{0, 0, 5}, 0, 2},   {{2, 0, 1}, 2.5, 2}, {{}, 1.5, 1},          {{0, 0, 0}, 0.5, 0},
        {{-3, 1, 0}, 0, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZuJellyCartonPick(c.weights, c.r), c.expected) << "r=" << c.r;
    }
    // The sum is the upper end of the range r is drawn from, so it has to use the same fallback as
    // the pick: an empty or all-zero list sums to 3, as three weights of 1 would.
    EXPECT_EQ(ZuJellyCartonWeightSum({0, 1, 0}), 1);
    EXPECT_EQ(ZuJellyCartonWeightSum({}), 3);
    EXPECT_EQ(ZuJellyCartonWeightSum({0, 0, 0}), 3);
}

TEST(ZuJellyStars, OneBelowTheSecondThresholdThenTwoThenThree) {
    const std::vector<long> paliers{1000, 2000, 3000};
    // The first threshold decides nothing: 950 is under 1000 and still earns a star. The second
    // and third count from their exact value, so 1999 gives one star and 2000 gives two.
    EXPECT_EQ(ZuJellyStarsForScore(950, paliers), 1);
    EXPECT_EQ(ZuJellyStarsForScore(1999, paliers), 1);
    EXPECT_EQ(ZuJellyStarsForScore(2000, paliers), 2);
    EXPECT_EQ(ZuJellyStarsForScore(3000, paliers), 3);
    // Without thresholds no score, however high, gets past one star.
    EXPECT_EQ(ZuJellyStarsForScore(1000000, {}), 1);
}

TEST(ZuJellyEndOffer, SkipOnTheHighestLevelTimeOnATimedOneMovesOtherwise) {
    // The arguments are the level, the highest level reached and the game mode. The level is
    // compared first, so level 6 with a highest of 5 gets the skip even in mode 3; the mode only
    // matters below the highest level.
    EXPECT_EQ(ZuJellyEndOffer(5, 5, 1), kZuProductSkipLevel);
    EXPECT_EQ(ZuJellyEndOffer(6, 5, 3), kZuProductSkipLevel);
    EXPECT_EQ(ZuJellyEndOffer(3, 5, 3), kZuProductExtraTime);
    EXPECT_EQ(ZuJellyEndOffer(3, 5, 1), kZuProductExtraMoves);
    EXPECT_EQ(ZuJellyEndOffer(3, 5, 2), kZuProductExtraMoves);
}

TEST(ZuJellyScoreRules, EveryRuleFromTheWorldFileAndNothingElse) {
    ZuXml world;
    world.read(
        "<scores><score type=\"explosion\" param=\"default\" value=\"10\"/>"
        "<score type=\"explosion\" param=\"bonus13\" value=\"130\"/>"
        "<score type=\"explosion\" param=\"malus23\" value=\"23\"/>"
        "<score type=\"creation\" param=\"bonus10\" value=\"1000\"/>"
        "<score type=\"creation\" param=\"bonus15\" value=\"1\"/>"
        "<score type=\"receipe\" value=\"5\"/><score type=\"jelly\" value=\"6\"/>"
        "<score type=\"lock\"/><score type=\"unknown\" value=\"9\"/>"
        "<score type=\"explosion\" param=\"default\" value=\"11\"/></scores>",
        false);
    ZuJellyScoreRules rules;
    rules.read(*world.getRootNode()->getChildByType("scores"));
    EXPECT_EQ(rules.explosionDefault, 11);  // the later entry wins
    EXPECT_EQ(rules.explosionOf(13), 130);
    // Bonus 11 has no entry in the text above, and a missing entry scores 0 instead of falling
    // back to the default of 11.
    EXPECT_EQ(rules.explosionOf(11), 0);
    EXPECT_EQ(rules.explosionMalus23, 23);
    EXPECT_EQ(rules.creationOf(10), 1000);
    // The text does give 15 a creation value of 1, but that entry is ignored, just as the entry of
    // an unknown type is.
    EXPECT_EQ(rules.creationOf(15), 0);
    EXPECT_EQ(rules.receipe, 5);
    EXPECT_EQ(rules.jelly, 6);
    EXPECT_EQ(rules.lock, 0);  // no value reads 0
}

// ---- on a board ----

// Boards closed by a top row of vortices kept shut by product 50: nothing refills.
class Rules : public leveltest::LevelTest {
protected:
    // The closing row has to be part of the grid; this helper only adds the product that keeps its
    // vortices shut. A test that passes its own product list replaces the default, so it must name
    // 50 again if its vortices are to stay closed.
    bool loadClosed(const std::vector<std::string>& grid, std::vector<long> products = {50},
                    const std::string& attributes = "nbStrokes=\"10\" bonus=\"1\"",
                    const std::string& extra = "") {
        sim::LevelConfig config;
        config.products = std::move(products);
        return load(levelXml(grid, attributes, "1,2,3,4,5", extra), config);
    }
    // Gives the cleared places as (column, row) pairs. Cells outside the playing area are left
    // out, so a "#" in the grid is not mistaken for a cleared cell.
    std::set<std::pair<int, int>> emptyCells() {
        std::set<std::pair<int, int>> out;
        for (const auto& c : level().cells) {
            if (c.active && c.id == kZuCellEmpty) out.insert({c.column(), c.row()});
        }
        return out;
    }
    // ASSERT_TRUE needs a function that returns void, and on failure it leaves only this helper:
    // the calling test goes on with its next line, though it is marked as failed.
    void settle() { ASSERT_TRUE(session.settle()); }
};

TEST_F(Rules, AWideBombClearsTheThreeWideCrossAndNothingElse) {
    std::vector<std::string> grid(7, "1 2 3 4 5 1 2");
    grid[0] = "2 3 4 5 1 2 3";
    grid[2] = "3 4 5 1 2 3 4";
    grid[4] = "4 5 1 2 3 4 5";
    grid[6] = "5 1 2 3 4 5 1";
    grid[3] = "1 2 3 14 5 1 2";
    // This board has no closing row and needs none: the cells are read straight after the
    // explosion, with no settle in between, so nothing has fallen in yet.
    ASSERT_TRUE(loadClosed(grid, {}));
    level().cellExplode(cell(3, 3), true, -1);
    std::set<std::pair<int, int>> expected;
    // Rows 2 to 4 and columns 2 to 4 go in full, the bomb's own cell included: 21 + 21 cells, less
    // the 9 both bands share, makes 33 of the 49.
    for (int i = 0; i < 7; ++i) {
        for (int w = 2; w <= 4; ++w) {
            expected.insert({i, w});
            expected.insert({w, i});
        }
    }
    EXPECT_EQ(emptyCells(), expected);
}

TEST_F(Rules, AStarBombClearsItsLinesAndBothDiagonals) {
    std::vector<std::string> grid = {"1 2 3 4 5", "3 4 5 1 2", "5 1 13 3 4", "2 3 4 5 1",
                                     "4 5 1 2 3"};
    ASSERT_TRUE(loadClosed(grid, {}));
    level().cellExplode(cell(2, 2), false, -1);
    std::set<std::pair<int, int>> expected;
    // The bomb sits in the middle of a 5 by 5 board, so both diagonals run from corner to corner.
    // The four lines hold 20 cells and share the centre, which the set keeps once: 17 are cleared
    // and 8 stay.
    for (int i = 0; i < 5; ++i) {
        expected.insert({i, 2});
        expected.insert({2, i});
        expected.insert({i, i});
        expected.insert({i, 4 - i});
    }
    EXPECT_EQ(emptyCells(), expected);
}

TEST_F(Rules, ATrailPassesHolesAndReturnsTheFarthestActiveCell) {
    ASSERT_TRUE(loadClosed({"24 24 24 24 24", "1 2 # 3 #", "24 24 24 24 24"}));
    const int32_t start = cell(0, 1)->id;
    ZuJellyCell* farthest = level().cellTrailExplode(cell(0, 1), 1, 0, false, 11);
    // Column 2 is a hole and the trail goes on behind it to clear column 3; a trail that stopped
    // there would return column 1. Column 4 is a hole as well, so column 3 is the last active
    // cell.
    EXPECT_EQ(farthest, cell(3, 1));
    EXPECT_EQ(cell(1, 1)->id, kZuCellEmpty);
    EXPECT_EQ(cell(3, 1)->id, kZuCellEmpty);
    EXPECT_EQ(cell(0, 1)->id, start);  // the start itself is not part of its trail
    EXPECT_EQ(level().cellTrailExplode(nullptr, 1, 0, false, 11), nullptr);
    EXPECT_EQ(level().cellTrailExplode(cell(4, 1), 1, 0, false, 11), nullptr);  // off the board
}

TEST_F(Rules, BoostersRefuseCellsTheyCannotChangeAndChargeNothingThen) {
    // Row 1 holds three cells the line bomb must refuse, a locked 3, a 10 and a crate, and then a
    // plain 2 that it can change.
    ASSERT_TRUE(loadClosed({"24 24 24 24", "3L 10 20 2", "24 24 24 24"}));
    const size_t slot = level().addBoosterSlot(kZuProductLineBomb, "1", "", 1, {}, 10);
    // applyBonus uses whichever slot is active, so the index of the new slot has to be set before
    // the first call. The slot has a stock of one, the fourth argument above.
    level().activeBoosterIndex = static_cast<int32_t>(slot);
    for (int c : {0, 1, 2}) {
        const int32_t before = cell(c, 1)->id;
        level().applyBonus(cell(c, 1));
        EXPECT_EQ(cell(c, 1)->id, before) << "column " << c;
    }
    EXPECT_TRUE(level().boosterWidgets[slot].usedItems.empty());
    level().applyBonus(cell(3, 1));
    EXPECT_EQ(cell(3, 1)->id, kZuCellBomb11);
    EXPECT_EQ(level().boosterWidgets[slot].usedItems.size(), 1u);
    // A use is noted in both lists, boosterWidgets and boosterWidgetsArmed, and the two must stay
    // in step.
    EXPECT_EQ(level().boosterWidgetsArmed[slot].usedItems.size(), 1u);
    // Out of stock: nothing more.
    cell(3, 1)->id = 2;
    // The cell holds a plain piece again, just as before the use that worked, so the spent stock
    // is the only thing left that can stop the booster.
    level().applyBonus(cell(3, 1));
    EXPECT_EQ(cell(3, 1)->id, 2);
}

TEST_F(Rules, TheTimeBoosterHandsBackTenSecondsOfPlay) {
    // The two lower rows hold a move: swapping the 2 with the 1 below it makes 1 1 1. That keeps
    // the level running, and several boards further down end in the same pair of rows for this
    // reason.
    ASSERT_TRUE(loadClosed({"24 24 24", "1 1 2", "3 4 1"}));
    ASSERT_TRUE(level().running);
    level().elapsedTime = 25;
    const size_t slot = level().addBoosterSlot(kZuProductMoreTime, "6", "", 2, {}, 10);
    level().activeBoosterIndex = static_cast<int32_t>(slot);
    // This booster works on the clock and not on a cell, so a null cell is accepted here. The
    // clock goes from 25 to 15.
    level().applyBonus(nullptr);
    EXPECT_NEAR(level().elapsedTime, 15, 1e-9);
    // Two were in stock and one is used.
    EXPECT_EQ(level().bonusWidgetGetCount(level().boosterWidgets[slot]), 1);
}

TEST_F(Rules, MovesLeftBecomeBombsCostingTheirRank) {
    // Which bombs appear is drawn at random, so several seeds are tried, each on a fresh session
    // of its own, and either way of spending the moves is accepted.
    for (long seed : {1, 2, 3, 4, 5, 6, 7, 8}) {
        sim::Session local;
        sim::LevelConfig config;
        config.seeded = true;
        config.seed = seed;
        config.products = {50};
        std::string error;
        ASSERT_TRUE(local.loadText(
            levelXml({"24 24 24 24", "1 2 3 4", "3 4 1 2"}, "nbStrokes=\"2\""), config, error))
            << error;
        local.level().replaceMovesWithBonuses();
        // A multiset keeps duplicates; in a plain set two line bombs would look like one.
        std::multiset<int32_t> made;
        for (const auto& c : local.level().cells) {
            if (c.isBonus()) made.insert(c.id);
        }
        // Bomb 11 costs one move and bomb 12 costs two, so the two moves left pay for one 12 or
        // two 11s. Whatever is made, the moves must be used up exactly.
        const bool oneCross = made == std::multiset<int32_t>{12};
        const bool twoLines = made == std::multiset<int32_t>{11, 11};
        EXPECT_TRUE(oneCross || twoLines) << "seed " << seed;
        EXPECT_EQ(local.level().movesLeft, 0);
    }
}

TEST_F(Rules, WithNoBonusAndNoMoveLeftTheEndBannerIsQueuedAtOnce) {
    ASSERT_TRUE(loadClosed({"24 24 24", "1 2 3"}, {50}, "nbStrokes=\"0\""));
    level().running = false;
    level().explodeAllBombs();
    // The queue is read without stepping the session, because a step could already run the
    // banner's entry and take it off the list.
    bool banner = false, more = false;
    for (const auto& s : session.app().getServiceList()) {
        banner |= s.customId == ZuServiceIdJellyEndBanner;
        more |= s.customId == ZuServiceIdJellyReplaceMovesWithBonuses ||
                s.customId == ZuServiceIdJellyExplodeAllBombs;
    }
    EXPECT_TRUE(banner);
    EXPECT_FALSE(more);
}

// ---- obstacles ----

TEST_F(Rules, AWeakRockBreaksAtTheFirstHitAndCountsForItsRecipe) {
    ASSERT_TRUE(
        loadClosed({"24 24 24", "23 1 2"}, {50, kZuProductWeakRock}, "nbStrokes=\"10\"",
                   "<missions><m type=\"receipe\"><i param=\"23\" value=\"2\"/></m></missions>"));
    // The product lowers the rock's strength to 1; the same rock in the next test, loaded without
    // it, starts at 3.
    ASSERT_EQ(cell(0, 1)->strength, 1);
    level().cellPropagateExplosion(cell(0, 1));
    EXPECT_EQ(cell(0, 1)->id, kZuCellEmpty);
    EXPECT_EQ(level().receipes.front().value, 1);
    ASSERT_FALSE(level().respawnIds.empty());
    EXPECT_EQ(level().respawnIds.back(), kZuCellRock);
}

TEST_F(Rules, AStrongRockCountsForItsRecipeOnlyWhenItBreaks) {
    ASSERT_TRUE(
        loadClosed({"24 24 24", "23 1 2"}, {50}, "nbStrokes=\"10\"",
                   "<missions><m type=\"receipe\"><i param=\"23\" value=\"2\"/></m></missions>"));
    ASSERT_EQ(cell(0, 1)->strength, 3);
    level().cellPropagateExplosion(cell(0, 1));
    level().cellExplode(cell(0, 1), true, 11);  // a trail takes one hit too
    // Two hits by two different calls take the rock from 3 to 1, and the recipe still asks for 2.
    // The third hit breaks it, and only then does the recipe drop to 1.
    EXPECT_EQ(cell(0, 1)->strength, 1);
    EXPECT_EQ(level().receipes.front().value, 2);
    level().cellPropagateExplosion(cell(0, 1));
    EXPECT_EQ(cell(0, 1)->id, kZuCellEmpty);
    EXPECT_EQ(level().receipes.front().value, 1);
}

TEST_F(Rules, ADamagedRockKeepsItsHitsWhenItsViewIsDrawnAgain) {
    ASSERT_TRUE(loadClosed({"24 24 24", "23 1 2", "1 1 2", "3 4 1"}));
    ASSERT_TRUE(level().running);
    ZuJellyCell* rock = cell(0, 1);
    level().cellExplodeRock(rock);
    level().cellExplodeRock(rock);
    ASSERT_EQ(rock->strength, 1);
    // The hint shows its zoom over the rock, then a touch withdraws it.
    level().hintCellA = rock;
    // The hint is put together by hand so that it lies on the damaged rock. hintShown is set as
    // well, so that deactivateHint finds a hint to withdraw.
    level().hintCellB = cell(1, 1);
    level().cellZoom(rock);
    level().hintShown = true;
    level().deactivateHint();
    // Drawing the rock again must not put its strength back to the 3 it was loaded with.
    EXPECT_EQ(rock->strength, 1);
    // A lock that breaks draws the content again as well.
    rock->locked = 1;
    // The lock takes this hit in place of the rock, so the strength stays at 1 and the next hit is
    // the one that breaks it.
    level().cellExplode(rock, true, -1);
    EXPECT_EQ(rock->locked, 0);
    EXPECT_EQ(rock->strength, 1);
    level().cellPropagateExplosion(rock);
    EXPECT_EQ(rock->id, kZuCellEmpty);
}

TEST_F(Rules, AVortexOpensOneStepPerMoveAndAHitClosesIt) {
    // Spiders close this board, because product 50 would keep the vortex under test shut as well.
    ASSERT_TRUE(loadClosed({"25 25 25", "24 1 2", "1 1 2", "3 4 1"}, {kZuProductTameSpider}));
    ASSERT_TRUE(level().running);
    ZuJellyCell* vortex = cell(0, 1);
    ASSERT_EQ(vortex->strength, 0);  // open from the start
    level().cellExplodeVortex(vortex);
    EXPECT_EQ(vortex->strength, 4);
    // Strength 0 is fully open and 4 is closed. checkGameWon also gives the obstacles their turn
    // after a move, so turnStarted is set again before each call to stand for a new move. The
    // second 0 shows that an open vortex stays at 0 and does not go below.
    for (int expected : {3, 2, 1, 0, 0}) {
        level().turnStarted = true;
        level().checkGameWon();
        EXPECT_EQ(vortex->strength, expected);
    }
    // Hit while two thirds open it plays the closing; at 3 it closes without a show. The
    // effect seen before is held, so a new one cannot take its freed address and pass for it.
    vortex->strength = 2;
    eng::Ref<eng::Node> before(vortex->viewFx.get());
    level().cellExplodeVortex(vortex);
    ASSERT_NE(vortex->viewFx, nullptr);
    EXPECT_NE(vortex->viewFx, before.get());
    vortex->strength = 3;
    before = vortex->viewFx.get();
    level().cellExplodeVortex(vortex);
    // Closing from 3 leaves the old effect in place, yet the strength still goes to 4: the effect
    // is only for show and the closing does not depend on it.
    EXPECT_EQ(vortex->viewFx, before.get());
    EXPECT_EQ(vortex->strength, 4);
}

TEST_F(Rules, WithItsProductAVortexStaysClosedForEver) {
    ASSERT_TRUE(loadClosed({"24 24 24", "24 1 11"}));
    ASSERT_TRUE(level().running);
    ASSERT_EQ(cell(0, 1)->strength, 4);
    // Without the product four moves are enough to open a closed vortex fully, so six would show
    // any movement.
    for (int i = 0; i < 6; ++i) {
        level().turnStarted = true;
        level().checkGameWon();
    }
    EXPECT_EQ(cell(0, 1)->strength, 4);
    EXPECT_EQ(cell(2, 1)->id, kZuCellBomb11);  // nothing swallowed
}

TEST_F(Rules, ASpiderHitDuringTheMoveDoesNotDescendAndATameOneNeverMoves) {
    ASSERT_TRUE(loadClosed({"24 25 24", "24 1 24", "24 2 24", "1 1 2", "3 4 1"}));
    ASSERT_TRUE(level().running);
    level().cellHit(cell(1, 0));  // never descended: only marked
    EXPECT_EQ(cell(1, 0)->id, kZuCellSpider);
    EXPECT_TRUE(cell(1, 0)->active);
    level().turnStarted = true;
    level().checkGameWon();
    EXPECT_EQ(cell(1, 1)->id, 1);  // it skipped this move's descent
    // No real move is played here, so the marks are cleared by hand: a spider still marked as hit
    // would sit out this descent too.
    for (auto& c : level().cells) c.hitThisTurn = false;
    level().turnStarted = true;
    level().checkGameWon();
    EXPECT_EQ(cell(1, 1)->id, kZuCellSpider);
    EXPECT_EQ(cell(1, 1)->strength, 1);
    EXPECT_FALSE(cell(1, 0)->active);
}

TEST_F(Rules, ATameSpiderNeitherDescendsNorClimbs) {
    ASSERT_TRUE(loadClosed({"24 25 24", "24 1 24", "1 1 2", "3 4 1"}, {50, kZuProductTameSpider}));
    ASSERT_TRUE(level().running);
    // This spider carries no hit mark. In the test before, an unmarked spider took the cell below
    // on such a turn, so here only its product holds it back.
    level().turnStarted = true;
    level().checkGameWon();
    EXPECT_EQ(cell(1, 0)->id, kZuCellSpider);
    EXPECT_EQ(cell(1, 1)->id, 1);
}

TEST_F(Rules, ABlobAmongObstaclesAndEmptyCellsDoesNotSpread) {
    // The blob is the 21, and none of its four neighbours is a plain piece: a vortex above, a
    // crate to the left, an empty cell to the right and a 27 below.
    ASSERT_TRUE(loadClosed({"24 24 24", "20 21 .", "24 27 24", "1 1 2", "4 5 1"}));
    ASSERT_TRUE(level().running);
    // The flag is cleared so that the neighbours alone decide whether the blob spreads.
    level().malus21Destroyed = false;
    level().turnStarted = true;
    level().checkGameWon();
    int blobs = 0;
    for (const auto& c : level().cells) blobs += c.id == kZuCellBlob;
    EXPECT_EQ(blobs, 1);
}

// ---- the end of a level ----

class EndOfLevel : public Rules {
protected:
    void loseWith(long levelId, long maxLevel, long mode) {
        sim::LevelConfig config;
        config.products = {50};
        config.levelId = levelId;
        config.gameMode = mode;
        config.paliers = {1000, 2000, 3000};
        ASSERT_TRUE(load(
            levelXml({"24 24 24 24", "1 2 3 4", "3 4 1 2", "1 2 3 4"}, "nbStrokes=\"0\""), config));
        // The offer depends on how the level compares with the highest one, so the highest level
        // has to be set before loose is called.
        session.app().setMaxLevel(maxLevel);
        level().loose();
        settle();
    }
};

// A board lost because no reshuffle could give it a move: more moves or time would be lost
// at once, so they are not offered; the skip still helps on the highest level.
struct ReshuffleLoss {
    long levelId;
    long maxLevel;
    long mode;
    // The product the lose dialog should offer, or -1 when it should offer nothing.
    long offer;
};

// The base fixture already brings in testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class EndOfLevelByReshuffle : public EndOfLevel,
                              public testing::WithParamInterface<ReshuffleLoss> {};

TEST_P(EndOfLevelByReshuffle, OffersOnlyWhatCanBeUsed) {
    const ReshuffleLoss c = GetParam();
    sim::LevelConfig config;
    config.products = {50};
    config.levelId = c.levelId;
    config.gameMode = c.mode;
    // The board is loaded with a move on it, since swapping the last two pieces makes 1 1 1, so
    // the level starts normally. The crates go in afterwards and leave only a 1 and a 2 that can
    // move.
    ASSERT_TRUE(load(levelXml({"24 24 24 24", "1 1 2 1"}, "nbStrokes=\"10\" bonus=\"1\""),
                     config));
    session.app().setMaxLevel(c.maxLevel);
    // Two plain pieces and a crate between them: no arrangement has a move.
    for (int column : {1, 3}) {
        cell(column, 1)->clearViewId();
        cell(column, 1)->id = kZuCellCrate;
    }
    level().shuffle();
    settle();
    ASSERT_FALSE(level().running);
    ASSERT_TRUE(level().endBannerShown);
    EXPECT_EQ(level().endOfferProduct, c.offer);
    // The cast gives null for a missing node as well as for one that is not a menu item, so one
    // pointer tells whether there is a button to buy with.
    auto* buy = dynamic_cast<eng::MenuItem*>(ZuNodeGetByName("level_end_banner_buy"));
    EXPECT_EQ(buy != nullptr, c.offer != -1);
    if (buy) {
        EXPECT_EQ(buy->tag(), c.offer);
    }
    // The way out must be there whether or not something is offered.
    ASSERT_NE(ZuNodeGetByName("level_end_banner_quit"), nullptr);
    // Nothing on the table: a purchase that arrives anyway hands out nothing.
    if (c.offer == -1) {
        const int32_t moves = level().movesLeft;
        level().endBannerAccept();
        EXPECT_FALSE(level().running);
        EXPECT_EQ(level().movesLeft, moves);
    }
}

// The first two rows use the same levels and modes that bring extra moves and extra time after an
// ordinary loss in the tests below; here they must bring nothing. The last two are on and above
// the highest level, where the skip is offered in either mode.
INSTANTIATE_TEST_SUITE_P(Offers, EndOfLevelByReshuffle,
                         testing::Values(ReshuffleLoss{3, 5, 1, -1}, ReshuffleLoss{2, 9, 3, -1},
                                         ReshuffleLoss{5, 5, 1, kZuProductSkipLevel},
                                         ReshuffleLoss{6, 5, 3, kZuProductSkipLevel}));

TEST_F(EndOfLevel, BuyingExtraMovesGivesExactlyTenAndCountsOneMorePlayed) {
    loseWith(3, 5, 1);
    ASSERT_EQ(level().endOfferProduct, kZuProductExtraMoves);
    eng::Node* buy = ZuNodeGetByName("level_end_banner_buy");
    ASSERT_NE(buy, nullptr);
    EXPECT_EQ(buy->tag(), kZuProductExtraMoves);
    const int32_t played = level().movesPlayed;
    level().endBannerAccept();
    settle();
    // The level was lost with 0 moves, so the purchase alone accounts for the 10.
    EXPECT_EQ(level().movesLeft, 10);
    EXPECT_EQ(level().movesPlayed, played + 1);
    EXPECT_TRUE(level().running);
    // The offer is taken off the table once accepted. With -1 there, a further purchase hands out
    // nothing.
    EXPECT_EQ(level().endOfferProduct, -1);
    EXPECT_TRUE(session.app().dialogs.empty());
}

TEST_F(EndOfLevel, TheHighestLevelOffersTheSkipWhichWinsIt) {
    loseWith(5, 5, 1);
    ASSERT_EQ(level().endOfferProduct, kZuProductSkipLevel);
    // While the offer is open the level is not over yet, so the end dialog must wait for the
    // player's answer.
    EXPECT_FALSE(level().endDialogRequested);
    level().endBannerAccept();
    EXPECT_TRUE(level().won);
    // The count shows that the level was settled exactly once on the way from the loss to the
    // skipped win.
    EXPECT_EQ(level().levelEndCount, 1);
    EXPECT_TRUE(level().endDialogRequested);
}

TEST_F(EndOfLevel, ExtraTimeOnATimedLevelHandsBackThirtySeconds) {
    loseWith(2, 9, 3);
    ASSERT_EQ(level().endOfferProduct, kZuProductExtraTime);
    // The clock is set after the loss, so the 30 expected below is 60 less the 30 seconds bought.
    level().elapsedTime = 60;
    level().endBannerAccept();
    EXPECT_TRUE(level().running);
    EXPECT_NEAR(level().elapsedTime, 30, 1e-9);
}

TEST_F(EndOfLevel, LeavingTheLoseDialogSettlesTheLevelAndAsksForTheEndDialog) {
    loseWith(3, 5, 1);
    auto* quit = dynamic_cast<eng::MenuItem*>(ZuNodeGetByName("level_end_banner_quit"));
    ASSERT_NE(quit, nullptr);
    quit->activate();
    EXPECT_EQ(level().levelEndCount, 1);
    EXPECT_TRUE(level().endDialogRequested);
    EXPECT_FALSE(level().won);
}

TEST_F(EndOfLevel, AWonLevelIsSettledThenShowsItsBannerThenAsksForTheEndDialog) {
    ASSERT_TRUE(loadClosed({"24 24 24 24", "1 2 3 4", "3 4 1 2"}));
    level().running = false;
    level().won = true;
    level().endBannerPopup();
    // The level is settled as soon as the banner goes up, but the end dialog is asked for only
    // once the banner has gone.
    EXPECT_EQ(level().levelEndCount, 1);
    EXPECT_TRUE(level().winBannerUp);
    EXPECT_NE(ZuNodeGetByName("level_banner"), nullptr);
    EXPECT_FALSE(level().endDialogRequested);
    // Two steps of 1.0 leave the banner up and ten more of 0.1 take it down, so it lasts longer
    // than 2 and at most about 3 in step time.
    session.step(1.0);
    session.step(1.0);
    EXPECT_TRUE(level().winBannerUp);
    for (int i = 0; i < 10; ++i) session.step(0.1);
    EXPECT_FALSE(level().winBannerUp);
    EXPECT_EQ(ZuNodeGetByName("level_banner"), nullptr);
    EXPECT_TRUE(level().endDialogRequested);
}

TEST_F(EndOfLevel, ScoreAfterTheLevelStoppedDoesNotCountInGame) {
    ASSERT_TRUE(loadClosed({"24 24 24", "1 1 2", "3 4 1"}));
    ASSERT_TRUE(level().running);
    level().increaseScore(40);
    level().running = false;
    // Both amounts go into the score, 40 + 60 = 100, but inGameScore keeps only the 40 earned
    // while the level was running.
    level().increaseScore(60);
    EXPECT_EQ(level().score, 100);
    EXPECT_EQ(level().inGameScore, 40);
}

TEST_F(EndOfLevel, TheScoreLabelAndTheStarsFollowTheScore) {
    sim::LevelConfig config;
    config.products = {50};
    config.paliers = {100, 200, 300};
    ASSERT_TRUE(load(levelXml({"24 24 24", "1 1 2", "3 4 1"}), config));
    auto label = eng::TextLabel::create("0", eng::Ref<eng::BitmapFont>());
    auto grey = eng::Node::create();
    auto lit = eng::Node::create();
    lit->setVisible(false);
    level().addChild(label);
    level().addChild(grey);
    level().addChild(lit);
    // The level's fields are plain pointers and keep nothing alive; the nodes live on as children
    // of the level and through the local references. Index 1 stands for the second star.
    level().mScoreLabel = label.get();
    level().mStarGrey[1] = grey.get();
    level().mStarLit[1] = lit.get();
    // 150 is past the first threshold of 100 but short of 200, so the second star stays dark. The
    // next 50 reach 200 exactly, which is enough.
    level().increaseScore(150);
    EXPECT_EQ(label->text(), "150");
    EXPECT_FALSE(lit->visible());
    level().increaseScore(50);
    EXPECT_TRUE(lit->visible());
    EXPECT_EQ(level().mStarGrey[1], nullptr);  // the grey star goes
}

TEST_F(EndOfLevel, TheStartDialogLightsTheStarsEarnedBeforeAndItsButtonsHandOver) {
    sim::LevelConfig config;
    config.products = {50};
    config.levelId = 7;
    ASSERT_TRUE(load(levelXml({"24 24 24", "1 2 3"}), config));
    // The earlier result has to be stored before the dialog is opened, because the dialog sets its
    // stars from it.
    session.app().setConfigParam(ZuApp::getLevelConfigParamName(7, "nbStars"), 2L);
    level().dialogPopup(true);
    settle();
    for (int i = 1; i <= 3; ++i) {
        eng::Node* star = ZuNodeGetByName("level_start_star" + std::to_string(i));
        ASSERT_NE(star, nullptr);
        // The third star is there too, only hidden: an unearned star is not left out of the
        // dialog.
        EXPECT_EQ(star->visible(), i <= 2) << "star " << i;
    }
    ZuDialog* dialog = session.app().topDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->mainButton);
    dialog->mainButton->activate();
    EXPECT_TRUE(logged("level dialog: levelActionPlay"));
}

// Whether a node made from that picture is in the subtree.
bool holdsPicture(eng::Node* node, const std::string& picture) {
    if (!node) return false;
    // A picture's node may carry a layout name of its own: the asset it was asked with counts.
    const ZuNodeUserData data = ZuNodeGetUserData(node);
    if (data.name == picture || data.imageName == picture) return true;
    // The search goes down depth first and stops at the first match.
    for (const auto& child : node->children()) {
        if (holdsPicture(child.get(), picture)) return true;
    }
    return false;
}

TEST_F(EndOfLevel, TheEndDialogOfALostLevelReplaysAndItsCloseButtonQuits) {
    ASSERT_TRUE(loadClosed({"24 24 24", "1 1 2", "3 4 1"}));
    level().running = false;
    level().won = false;
    level().dialogPopup(false);
    settle();
    ZuDialog* dialog = session.app().topDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(holdsPicture(dialog->root.get(), "gameend_logo_broken_heart.png"));
    EXPECT_TRUE(holdsPicture(dialog->root.get(), "gameend_perso.png"));
    ASSERT_TRUE(dialog->mainButton && dialog->closeButton);
    dialog->mainButton->activate();
    EXPECT_TRUE(logged("level dialog: levelActionReplay"));
    settle();
    // The same call builds the other version of the dialog once won is set. The new dialog is
    // fetched again from the app, and the old pointer is not used after its button has been
    // pressed.
    level().won = true;
    level().dialogPopup(false);
    settle();
    ZuDialog* won = session.app().topDialog();
    ASSERT_NE(won, nullptr);
    EXPECT_FALSE(holdsPicture(won->root.get(), "gameend_logo_broken_heart.png"));
    EXPECT_TRUE(holdsPicture(won->root.get(), "gameend_perso victoire.png"));
    won->closeButton->activate();
    EXPECT_TRUE(logged("level dialog: levelDialogPopupQuitAction"));
}

// ---- hints and shuffle ----

TEST_F(Rules, AMoveWithABonusIsAValidHintAndNoHintCrossesALink) {
    // The mark after the 1 links columns 0 and 1, which rules out that swap, and vortices surround
    // the rest. Only the bomb and the 2 beside it are left, and they need not form a line, because
    // a bomb makes the move valid.
    ASSERT_TRUE(loadClosed({"24 24 24 24", "1| 11 2 24", "24 24 24 24"}));
    ASSERT_TRUE(level().lookForHint(false));
    // A set is compared because either cell of the pair may come first.
    std::set<ZuJellyCell*> pair{level().hintCellA, level().hintCellB};
    EXPECT_EQ(pair, (std::set<ZuJellyCell*>{cell(1, 1), cell(2, 1)}));
}

TEST_F(Rules, AShuffleKeepsFixedContentsAndNeverLeavesALine) {
    // The fixed contents are a locked 2 at column 1, row 2, a bomb 11 at 2,3, a crate at 3,4 and
    // jelly under the piece at 0,5.
    const std::vector<std::string> grid = {"1 2 3 4 1 2",  "3 4 1 2 3 4",  "1 2L 3 4 1 2",
                                           "3 4 11 2 3 4", "1 2 3 20 1 2", "3j 4 1 2 3 4"};
    for (long seed = 1; seed <= 20; ++seed) {
        sim::Session local;
        sim::LevelConfig config;
        config.seeded = true;
        config.seed = seed;
        std::string error;
        ASSERT_TRUE(local.loadText(levelXml(grid, "nbStrokes=\"5\"", "1,2,3,4"), config, error));
        ZuJellyLevelVC& l = local.level();
        l.shuffle();
        ASSERT_TRUE(l.running) << "seed " << seed;
        // resolve finds no line to clear and lookForHint finds a move, so the new arrangement can
        // be played but does not play itself.
        EXPECT_FALSE(l.resolve(true)) << "seed " << seed;
        EXPECT_TRUE(l.lookForHint(true)) << "seed " << seed;
        EXPECT_EQ(l.getCell(1, 2)->id, 2);
        EXPECT_EQ(l.getCell(1, 2)->locked, 1);
        EXPECT_EQ(l.getCell(2, 3)->id, kZuCellBomb11);
        EXPECT_EQ(l.getCell(3, 4)->id, kZuCellCrate);
        // Only the jelly is checked here and not the piece on it, since a piece over jelly may
        // move while the jelly stays with its cell.
        EXPECT_EQ(l.getCell(0, 5)->jellyLevel, 1);
    }
}

TEST_F(Rules, ABoardThatCannotBeRearrangedIsLostAfterAHundredArrangements) {
    ASSERT_TRUE(loadClosed({"24 24 24 24", "1 1 2 1"}));
    ASSERT_TRUE(level().running);
    // Two plain pieces and a crate between them: no arrangement has a move.
    cell(1, 1)->clearViewId();
    cell(1, 1)->id = kZuCellCrate;
    cell(3, 1)->clearViewId();
    cell(3, 1)->id = kZuCellCrate;
    // No settle follows: by the time shuffle returns it has given up, ended the level as lost and
    // shown the banner.
    level().shuffle();
    EXPECT_FALSE(level().running);
    EXPECT_FALSE(level().won);
    EXPECT_TRUE(level().endBannerShown);
}

}  // namespace
