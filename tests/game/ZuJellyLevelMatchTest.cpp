/*
 * Checks how the board finds lines, clears them, and makes and merges bonuses. The fixture loads a
 * playable board, and tests then write their own contents into its cells and call one step of the
 * level directly, such as countRuns, resolve or mergeBonuses. Ids, locks, run counters, score and
 * the queued services are read afterwards. Because only the contents are overwritten, the views
 * still belong to the loaded board, so tests check views for presence or for being unchanged, not
 * for matching the new ids.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "game/ZuJellyLevelTestSupport.h"
#include "game/ZuJellyLevelVC.h"

namespace {

using leveltest::LevelTest;
using leveltest::levelXml;

// A 5 x 5 board with a move on it, to be overwritten by the tests.
const std::vector<std::string> kPlayable = {
    "1 2 1 4 5", "2 1 3 5 4", "3 4 5 1 2", "4 5 2 3 1", "5 3 4 2 3",
};

// Loads the playable board before each test, with the bonus attribute on. Without that attribute
// matches leave no bonus behind, and the bonus tests here would fail.
class Match : public LevelTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(load(levelXml(kPlayable, "nbStrokes=\"10\" bonus=\"1\"")));
    }

    // Writes ids, locks, holes and links straight into the cells (tokens as in the level
    // files); views are left as they are.
    void setContents(const std::vector<std::string>& grid) {
        for (int r = 0; r < static_cast<int>(grid.size()); ++r) {
            std::istringstream tokens(grid[static_cast<size_t>(r)]);
            std::string token;
            for (int c = 0; tokens >> token; ++c) {
                ZuJellyCell* e = cell(c, r);
                // A fatal assertion leaves only this helper, not the test that called it. It also
                // needs a function that returns void.
                ASSERT_NE(e, nullptr);
                // A hole keeps the id written beside it. The token #2 is an inactive cell that
                // still holds 2, which shows that runs are broken by the active flag and not by a
                // missing id.
                e->active = token.find('#') == std::string::npos;
                e->locked = token.find('L') != std::string::npos ? 1 : 0;
                // Links are two bits that can be combined: | sets 1 and _ sets 2.
                e->links = (token.find('|') != std::string::npos ? 1 : 0) |
                           (token.find('_') != std::string::npos ? 2 : 0);
                std::string id;
                // Keeps the digits and the dot and drops the marks, so 23L gives 23. Each token
                // needs a digit or a single dot, because std::stoi throws on an empty string.
                for (char ch : token) {
                    if ((ch >= '0' && ch <= '9') || ch == '.') id += ch;
                }
                e->id = id == "." ? kZuCellEmpty : std::stoi(id);
            }
        }
    }
    // The run counters as "hv" per cell.
    std::vector<std::string> runs() {
        // A corner shared by a horizontal and a vertical run of three reads 33. One digit for each
        // direction is enough, since a run on this board is at most 5 long.
        std::vector<std::string> out;
        for (int r = 0; r < level().rows; ++r) {
            std::string line;
            for (int c = 0; c < level().columns; ++c) {
                if (c > 0) line += ' ';
                line += std::to_string(cell(c, r)->horizontalRun) +
                        std::to_string(cell(c, r)->verticalRun);
            }
            out.push_back(line);
        }
        return out;
    }
    // Sorted, so a test can compare the kinds of bonus without depending on where they landed.
    std::vector<int32_t> bonusIds() {
        std::vector<int32_t> out;
        for (const auto& e : level().cells) {
            if (e.isBonus()) out.push_back(e.id);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
};

// A board and the counters expected for it, with both grids written row by row from the top.
struct RunCase {
    const char* what;
    std::vector<std::string> grid;
    std::vector<std::string> runs;
};

// Each cell of a run holds the length of the whole run, and a cell without an equal neighbour
// holds 1. In the row 2 #2 2 2 5 the hole splits what would be a run of four, so its horizontal
// counts are 1 1 2 2 1.
TEST_F(Match, RunCountersOfLinesCrossesAndBreaks) {
    const RunCase cases[] = {
        {"an L: the corner counts both ways",
         {"3 3 3 1 2", "3 2 4 5 6", "3 4 2 6 5", "1 2 4 5 6", "2 1 5 6 4"},
         {"33 31 31 11 11", "13 11 11 11 11", "13 11 11 11 11", "11 11 11 11 11",
          "11 11 11 11 11"}},
        {"a T and a run of five",
         {"1 3 1 2 4", "3 3 3 4 2", "2 3 5 1 4", "6 6 6 6 6", "1 2 1 2 1"},
         {"11 13 11 11 11", "31 33 31 11 11", "11 13 11 11 11", "51 51 51 51 51",
          "11 11 11 11 11"}},
        {"a locked piece takes part, links do not break a run",
         {"4 4L 4| 1 2", "1 2 3 5 6", "2 1 4 6 5", "1 2 1 2 1", "3 4 3 4 3"},
         {"31 31 31 11 11", "11 11 11 11 11", "11 11 11 11 11", "11 11 11 11 11",
          "11 11 11 11 11"}},
        {"holes, empty cells and bonuses break runs",
         {"2 #2 2 2 5", "6 . 6 6 1", "3 11 3 3 4", "1 2 1 2 1", "4 5 4 5 4"},
         {"11 11 21 21 11", "11 11 21 21 11", "11 11 21 21 11", "11 11 11 11 11",
          "11 11 11 11 11"}},
        {"locked obstacles of one kind count, other obstacles do not",
         {"23L 23L 23L 1 2", "20 20 20 5 6", "1 2 1 2 1", "3 4 3 4 3", "5 6 5 6 5"},
         {"31 31 31 11 11", "11 11 11 11 11", "11 11 11 11 11", "11 11 11 11 11",
          "11 11 11 11 11"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        setContents(k.grid);
        // The counters of the previous case are still in the cells, because setContents does not
        // touch them, so counting has to start afresh.
        level().countRuns();
        EXPECT_EQ(runs(), k.runs);
    }
}

TEST_F(Match, ADryRunChangesNothingButTheCounters) {
    setContents({"3 3 3 1 2", "1 2 4 5 6", "2 1 5 6 4", "4 5 6 1 2", "5 6 1 2 3"});
    // A copy of the cells, including their view pointers, so a view that was replaced would show
    // up as well as a changed id.
    std::vector<ZuJellyCell> before = level().cells;
    const int32_t score = level().score;
    const size_t queued = session.app().getServiceList().size();
    EXPECT_TRUE(level().resolve(true));
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(level().cells[i].id, before[i].id);
        EXPECT_EQ(level().cells[i].viewId, before[i].viewId);
        EXPECT_EQ(level().cells[i].locked, before[i].locked);
    }
    EXPECT_EQ(level().score, score);
    EXPECT_EQ(session.app().getServiceList().size(), queued);
    // The same board with the middle 3 of the top row replaced, which leaves no line, so the dry
    // run has to answer false.
    setContents({"3 1 3 1 2", "1 2 4 5 6", "2 1 5 6 4", "4 5 6 1 2", "5 6 1 2 3"});
    EXPECT_FALSE(level().resolve(true));
}

// The dry run looks for lines without counting: it must answer what the counters say, that a
// character stands in a run of three or more, on boards of every mix of contents.
TEST_F(Match, ADryRunFindsALineExactlyWhenTheCountersShowACharacterRun) {
    // Mixes plain and locked characters, holes, an empty cell, a bonus and obstacles. Few
    // different characters are used, so that runs of three turn up often on random boards.
    const char* const kContents[] = {"1", "2", "3", "1L", "2L", "1#", "2#", ".", "11", "20", "23L"};
    // A fixed seed repeats the same boards on each run, so a failure can be reproduced.
    std::mt19937 random(20261230);
    std::uniform_int_distribution<size_t> pick(0, std::size(kContents) - 1);
    int withRun = 0, withoutRun = 0;
    for (int board = 0; board < 600; ++board) {
        std::vector<std::string> grid;
        for (int r = 0; r < 5; ++r) {
            std::string line;
            for (int c = 0; c < 5; ++c) line += std::string(c ? " " : "") + kContents[pick(random)];
            grid.push_back(line);
        }
        setContents(grid);
        level().countRuns();
        bool counted = false;
        for (const auto& e : level().cells) {
            // The counters alone are not enough: three 23L in a row also count 3, but they are not
            // characters and make no line to resolve.
            counted = counted || (e.isCharacter() && (e.horizontalRun > 2 || e.verticalRun > 2));
        }
        (counted ? withRun : withoutRun)++;
        ASSERT_EQ(level().resolve(true), counted) << ::testing::PrintToString(grid);
    }
    // Both answers were put to the test.
    EXPECT_GT(withRun, 50);
    EXPECT_GT(withoutRun, 50);
}

// Three 3s stand in the top row with the middle one locked. The outer two are cleared, while the
// middle one keeps its id and its view and can be matched again later.
TEST_F(Match, ALockedPieceCompletesALineAndOnlyLosesItsLock) {
    setContents({"3 3L 3 1 2", "1 2 4 5 6", "2 1 5 6 4", "4 5 6 1 2", "5 6 1 2 3"});
    // Sets its own points, so the sum does not depend on the loaded rules: 7 for the lock and 10
    // for each of the two cleared pieces, 27 in all.
    level().scoreRules.lock = 7;
    level().scoreRules.explosionDefault = 10;
    const int32_t score = level().score;
    EXPECT_TRUE(level().resolve(false));
    EXPECT_EQ(cell(0, 0)->id, kZuCellEmpty);
    EXPECT_EQ(cell(2, 0)->id, kZuCellEmpty);
    EXPECT_EQ(cell(1, 0)->id, 3);
    EXPECT_EQ(cell(1, 0)->locked, 0);
    EXPECT_NE(cell(1, 0)->viewId, nullptr);
    EXPECT_EQ(level().score, score + 7 + 2 * 10);
    // The refill and the goal test follow.
    const auto& queue = session.app().getServiceList();
    for (int id :
         {ZuServiceIdJellyPopulate, ZuServiceIdJellyMergeBonuses, ZuServiceIdJellyCheckGameWon}) {
        EXPECT_NE(std::find(queue.begin(), queue.end(), ZuService(ServiceCustom, id)), queue.end())
            << id;
    }
}

// A board, the bonus ids it should leave, and the cell of the first one. A column of -1 means that
// no bonus is expected and the position is not checked.
struct BonusCase {
    const char* what;
    std::vector<std::string> grid;
    std::vector<int32_t> bonuses;
    int column, row;  // where the first bonus lands
};

// Each board holds one group of matching pieces. The run of five also contains a run of four, and
// the L two runs of three, so the expected single id shows that only the bonus of the largest or
// crossing shape is made.
TEST_F(Match, LongAndCrossingRunsLeaveOneBonusEach) {
    const BonusCase cases[] = {
        {"a run of three makes nothing",
         {"4 4 4 1 2", "1 2 5 6 3", "2 1 6 5 1", "5 6 1 2 3", "6 5 2 1 4"},
         {},
         -1,
         -1},
        {"a run of four makes a line bomb at its left end",
         {"1 4 4 4 4", "2 1 5 6 3", "1 2 6 5 1", "5 6 1 2 3", "6 5 2 1 4"},
         {11},
         1,
         0},
        {"a run of five makes a colour bomb and no line bomb",
         {"6 6 6 6 6", "2 1 5 1 3", "1 2 4 5 1", "5 4 1 2 3", "4 5 2 1 4"},
         {10},
         0,
         0},
        {"a vertical run of four makes a line bomb at its top",
         {"1 2 3 4 5", "2 3 4 5 6", "1 3 5 6 1", "2 3 6 1 2", "1 3 1 2 3"},
         {11},
         1,
         1},
        {"an L makes a cross bomb on the corner",
         {"5 5 5 1 2", "5 2 4 3 6", "5 4 2 6 3", "1 2 1 2 1", "3 4 3 4 3"},
         {12},
         0,
         0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        setContents(k.grid);
        // With no moved cells the bonus goes to its default place, the left or top end of the run
        // or the corner. Cells left from a move would draw it to themselves.
        level().swappedCells.clear();
        EXPECT_TRUE(level().resolve(false));
        EXPECT_EQ(bonusIds(), k.bonuses);
        if (k.column >= 0) {
            EXPECT_TRUE(cell(k.column, k.row)->isBonus());
            EXPECT_NE(cell(k.column, k.row)->viewId, nullptr);
        }
    }
}

TEST_F(Match, ABonusOfThePlayersMoveLandsOnTheMovedCell) {
    setContents({"6 6 6 6 6", "2 1 5 1 3", "1 2 4 5 1", "5 4 1 2 3", "4 5 2 1 4"});
    // The move is given as its two cells. Only the one in row 0 belongs to the run of five, so the
    // colour bomb lands at column 2 and not at the left end, which is emptied like the rest.
    level().swappedCells = {cell(2, 0), cell(2, 1)};
    EXPECT_TRUE(level().resolve(false));
    EXPECT_EQ(cell(2, 0)->id, kZuCellBonusColour);
    EXPECT_EQ(cell(0, 0)->id, kZuCellEmpty);
    // The moved cells are used up by this resolve, so later matches of the same cascade fall back
    // to the default place.
    EXPECT_TRUE(level().swappedCells.empty());
}

// Uses a session of its own, because the fixture turns bonuses on. Row 3 is filled with five 6s,
// which would leave a colour bomb if the attribute were set.
TEST(ZuJellyLevelMatch, WithoutTheBonusAttributeMatchesMakeNoBonus) {
    sim::Session plain;
    sim::LevelConfig config;
    config.seeded = true;
    std::string error;
    ASSERT_TRUE(plain.loadText(levelXml(kPlayable), config, error)) << error;
    ZuJellyLevelVC& board = plain.level();
    for (int c = 0; c < 5; ++c) board.getCell(c, 3)->id = 6;
    EXPECT_TRUE(board.resolve(false));
    for (const auto& e : board.cells) EXPECT_FALSE(e.isBonus());
}

// Two touching bombs become one in the left or upper cell, and the other cell is emptied. Both 11
// with 12 and 12 with 12 give 13 here, so the two need not be equal.
TEST_F(Match, NeighbouringBombsMergeIntoTheNextRank) {
    setContents({"11 12 1 2 3", "2 3 4 5 6", "13 14 5 12 1", "4 5 6 12 2", "1 2 3 4 5"});
    level().mergeBonuses();
    EXPECT_EQ(cell(0, 0)->id, 13);
    EXPECT_EQ(cell(1, 0)->id, kZuCellEmpty);
    // A 14 never merges, and a 13 beside it stays as it is.
    EXPECT_EQ(cell(0, 2)->id, 13);
    EXPECT_EQ(cell(1, 2)->id, 14);
    // One above the other.
    EXPECT_EQ(cell(3, 2)->id, 13);
    EXPECT_EQ(cell(3, 3)->id, kZuCellEmpty);
    // A merge leaves an empty cell, so a refill has to be queued.
    const auto& queue = session.app().getServiceList();
    EXPECT_NE(
        std::find(queue.begin(), queue.end(), ZuService(ServiceCustom, ZuServiceIdJellyPopulate)),
        queue.end());
}

TEST_F(Match, TheSwapTestLeavesContentsAndViewsAsTheyWere) {
    setContents({"1 2 1 4 5", "2 1 3 5 4", "3 4 5 1 2", "4 5 2 3 1", "5 3 4 2 3"});
    std::vector<ZuJellyCell> before = level().cells;
    std::vector<eng::Vec2> positions;
    for (const auto& e : level().cells) positions.push_back(e.viewId->position());
    // Swapping the 2 with the 1 below it makes the top row start 1 1 1. The next swap, 4 with 5,
    // brings at most two equal pieces together and is refused.
    EXPECT_TRUE(level().cellSwapMatchTest(cell(1, 0), cell(1, 1)));
    EXPECT_FALSE(level().cellSwapMatchTest(cell(3, 0), cell(4, 0)));
    EXPECT_FALSE(level().cellSwapMatchTest(cell(0, 0), cell(1, 1)));  // diagonal
    // A bomb makes a swap valid by itself: moving this 11 to the left completes no line, yet the
    // answer is true.
    cell(4, 4)->id = 11;
    EXPECT_TRUE(level().cellSwapMatchTest(cell(4, 4), cell(3, 4)));
    // Undoes the test's own change before the comparison. Index 24 is row 4 * 5 columns + column
    // 4.
    cell(4, 4)->id = before[24].id;
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(level().cells[i].id, before[i].id);
        EXPECT_EQ(level().cells[i].viewId, before[i].viewId);
        EXPECT_EQ(level().cells[i].viewId->position(), positions[i]);
    }
}

}  // namespace
