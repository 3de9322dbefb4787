// Level content and play that once crashed, hung or was taken silently: each case is a
// small file under fixtures/robustness (the fuzzers start from the same files) or a text
// made here when it is too big to keep.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/ZuJellyLevelTestSupport.h"
#include "game/ZuJellyLevelVC.h"

namespace {

const std::string kRobustness = std::string(MORSELMAW_TEST_FIXTURES) + "/robustness/";

sim::LevelConfig seeded(long gameMode, long seed = 1) {
    sim::LevelConfig config;
    config.gameMode = gameMode;
    config.seeded = true;
    config.seed = seed;
    return config;
}

sim::Move swapMove(int c1, int r1, int c2, int r2) {
    sim::Move move;
    move.fromColumn = c1;
    move.fromRow = r1;
    move.toColumn = c2;
    move.toRow = r2;
    return move;
}

// Every view slot of a cell, for the checks that holes hold none.
std::vector<eng::Node*> viewsOf(const ZuJellyCell& cell) {
    return {cell.viewJelly,  cell.viewJellyFx,        cell.viewId,
            cell.viewIce,    cell.viewChaine,         cell.viewChaineFxRight,
            cell.viewChaineFxBottom, cell.viewSelection, cell.viewFx};
}

// A line bomb's trail runs along a row through a hole that carries links on both edges: the
// links break, and the hole, which has no layer to show anything on, is given no view (it
// used to be handed a picture nothing kept alive, and the next break freed it twice).
TEST(ZuJellyRobustness, ATrailAcrossALinkedHoleBreaksItsLinksAndGivesItNoView) {
    sim::Session session;
    std::string error;
    ASSERT_TRUE(
        session.loadFile(kRobustness + "trail_across_linked_hole.xml", seeded(2), error))
        << error;
    ZuJellyLevelVC& level = session.level();
    const ZuJellyCell* hole = level.getCell(3, 2);
    ASSERT_NE(hole, nullptr);
    ASSERT_FALSE(hole->active);
    ASSERT_EQ(hole->links, 3);
    bool accepted = false;
    ASSERT_TRUE(session.play(swapMove(2, 1, 2, 0), accepted, error)) << error;
    EXPECT_TRUE(accepted);
    EXPECT_EQ(hole->links, 0) << "the trail crossed both of the hole's edges";
    for (eng::Node* view : viewsOf(*hole)) EXPECT_EQ(view, nullptr);
}

}  // namespace

namespace {

// A hole whose map entry says "empty" lies diagonally below two pieces that cannot fall:
// neither slides into it (and vanishes), and nothing new is drawn to replace them.
TEST(ZuJellyRobustness, NoPieceSlidesIntoAHoleThatReadsEmpty) {
    sim::Session session;
    std::string error;
    ASSERT_TRUE(session.loadFile(kRobustness + "slide_towards_empty_hole.xml", seeded(1), error))
        << error;
    EXPECT_EQ(leveltest::gridOf(session.level()),
              (std::vector<std::string>{"5 1 3", "2 # 4", "1 6 1", "3 1 5"}));
    EXPECT_EQ(session.level().getCell(1, 1)->id, kZuCellEmpty);
}

}  // namespace
