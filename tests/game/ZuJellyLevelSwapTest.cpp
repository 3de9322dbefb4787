#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/ZuJellyLevelTestSupport.h"
#include "game/ZuJellyLevelVC.h"
#include "ui/ZuApp.h"

namespace {

using leveltest::gridOf;
using leveltest::LevelTest;
using leveltest::levelXml;

// A move on the top row ((1,0) with (1,1) lines up three 1s) and one that matches nothing
// ((0,0) with (0,1)). New pieces come from 1..3 only, so the seed below refills the top row
// without a second line.
const std::vector<std::string> kBoard = {"1 2 1", "4 1 5", "5 6 4"};
constexpr long kQuietSeed = 4242;

class Swap : public LevelTest {
protected:
    void SetUp() override {
        sim::LevelConfig config;
        config.seeded = true;
        config.seed = kQuietSeed;
        ASSERT_TRUE(load(levelXml(kBoard, "nbStrokes=\"10\"", "1,2,3"), config));
        session.takeStartedSteps();
    }
    bool play(int c0, int r0, int c1, int r1) {
        bool accepted = false;
        std::string error;
        EXPECT_TRUE(session.play({c0, r0, c1, r1}, accepted, error)) << error;
        return accepted;
    }
};

TEST_F(Swap, AnAcceptedMoveRunsTheStepsInPipelineOrder) {
    EXPECT_TRUE(play(1, 0, 1, 1));
    // The swap queues Resolve and ValidateTurn; Resolve the refill, the merge and the goal
    // test; the refill's FallCells another Resolve. The move is counted and the goals are
    // tested only once the cascade has settled, and the hint search comes last.
    const std::vector<int> expected = {
        ZuServiceIdJellyResolve,      ZuServiceIdJellyPopulate,     ZuServiceIdJellyFallCells,
        ZuServiceIdJellySlideCells,   ZuServiceIdJellyMergeBonuses, ZuServiceIdJellyResolve,
        ZuServiceIdJellyValidateTurn, ZuServiceIdJellyCheckGameWon, ZuServiceIdJellyLookForHint,
    };
    EXPECT_EQ(session.takeStartedSteps(), expected);
    EXPECT_EQ(level().movesLeft, 9);
    EXPECT_EQ(level().movesPlayed, 1);
    for (int c = 0; c < 3; ++c) EXPECT_TRUE(cell(c, 0)->isCharacter());
    EXPECT_FALSE(level().resolve(true)) << testing::PrintToString(gridOf(level()));
}

TEST_F(Swap, ARefusedMoveGoesBackAndCountsNothing) {
    const std::vector<std::string> before = gridOf(level());
    eng::Node* viewA = cell(0, 0)->viewId;
    eng::Node* viewB = cell(0, 1)->viewId;
    EXPECT_FALSE(play(0, 0, 0, 1));
    EXPECT_EQ(session.takeStartedSteps(), (std::vector<int>{ZuServiceIdJellySwapCells}));
    EXPECT_EQ(gridOf(level()), before);
    EXPECT_EQ(cell(0, 0)->viewId, viewA);
    EXPECT_EQ(cell(0, 1)->viewId, viewB);
    EXPECT_EQ(viewA->position(), cell(0, 0)->getPosition());
    EXPECT_EQ(viewB->position(), cell(0, 1)->getPosition());
    EXPECT_EQ(level().movesLeft, 10);
    EXPECT_EQ(level().movesPlayed, 0);
    EXPECT_EQ(level().selectedCell, nullptr);
}

TEST_F(Swap, BothPiecesMoveUnderTheLockAndTouchesWaitForThem) {
    session.tap(0, 0);
    EXPECT_EQ(level().selectedCell, cell(0, 0));
    EXPECT_NE(cell(0, 0)->viewSelection, nullptr);
    session.tap(0, 1);
    EXPECT_EQ(level().selectedCell, nullptr);
    // Two pieces on their way.
    EXPECT_EQ(session.app().getServiceLock(), 2);
    EXPECT_FALSE(level().canAnimate());
    session.tap(2, 2);
    EXPECT_EQ(level().selectedCell, nullptr);
    ASSERT_TRUE(session.settle());
    EXPECT_EQ(session.app().getServiceLock(), 0);
    EXPECT_TRUE(level().canAnimate());
}

TEST_F(Swap, TouchingAPieceThenANonNeighbourMovesTheSelection) {
    session.tap(0, 0);
    session.tap(1, 1);
    EXPECT_EQ(level().selectedCell, cell(1, 1));
    EXPECT_EQ(cell(0, 0)->viewSelection, nullptr);
    session.tap(1, 1);
    EXPECT_EQ(level().selectedCell, nullptr);
    EXPECT_TRUE(session.app().getServiceList().empty());
}

TEST_F(Swap, ASwappedBonusIsAlwaysKept) {
    ZuJellyCell* bonus = cell(2, 2);
    bonus->clearViewId();
    bonus->id = kZuCellBomb11;
    level().cellPopulate(bonus, false);
    EXPECT_TRUE(play(2, 2, 2, 1));
    EXPECT_EQ(level().movesPlayed, 1);
}

TEST(ZuJellyLevelSwap, NoSwapAcrossALink) {
    sim::Session session;
    sim::LevelConfig config;
    config.seeded = true;
    std::string error;
    ASSERT_TRUE(session.loadText(levelXml({"2| 1 1", "1 3 4", "5 6 2"}), config, error)) << error;
    session.takeStartedSteps();
    const std::vector<std::string> before = gridOf(session.level());
    bool accepted = true;
    ASSERT_TRUE(session.play({0, 0, 1, 0}, accepted, error)) << error;
    EXPECT_FALSE(accepted);
    EXPECT_TRUE(session.takeStartedSteps().empty());
    EXPECT_EQ(gridOf(session.level()), before);
    // The same pair the other way round is refused too; across the link's edge below, not.
    EXPECT_EQ(session.level().cellSwap(session.level().getCell(1, 0), session.level().getCell(0, 0),
                                       true),
              0);
    ASSERT_TRUE(session.play({0, 0, 0, 1}, accepted, error)) << error;
    EXPECT_TRUE(accepted);
}

}  // namespace
