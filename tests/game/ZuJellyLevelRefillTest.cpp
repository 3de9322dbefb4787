#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Action.h"
#include "game/ZuJellyLevelTestSupport.h"
#include "game/ZuJellyLevelVC.h"
#include "ui/ZuNode.h"
#include "utils/ZuRand.h"

namespace {

using leveltest::LevelTest;
using leveltest::levelXml;

using Refill = LevelTest;

// Where a piece falls to, one column of five cells; tokens as in the level files, "P" for
// the piece that is asked.
struct TargetCase {
    const char* what;
    std::vector<std::string> column;  // top to bottom
    int askRow;
    int expectedRow;  // -1: no target
};

// A bottom link stops a fall, while a hole is passed through but is no place to land. With 1, #,
// ., 4, 5 the piece in row 0 skips the hole in row 1, takes row 2 and is stopped by the full cell
// in row 3.
TEST_F(Refill, FallTargetsThroughHolesAndStoppedByBottomLinks) {
    // The second column only gives the board a move.
    ASSERT_TRUE(load(levelXml({"1 1", "2 1", "3 2", "4 1", "5 3"})));
    const TargetCase cases[] = {
        {"the lowest empty cell below", {"1", ".", ".", ".", "5"}, 0, 3},
        {"nothing below is empty", {"1", "2", "3", "4", "5"}, 0, -1},
        {"the bottom of the board", {"1", "2", "3", "4", "5"}, 4, -1},
        {"its own bottom link holds it", {"1_", ".", ".", "4", "5"}, 0, -1},
        {"the piece below a link still falls", {"1_", "2", ".", ".", "5"}, 1, 3},
        {"a link further down stops it there", {"1", "._", ".", "4", "5"}, 0, 1},
        {"through a hole", {"1", "#", ".", "4", "5"}, 0, 2},
        {"through two holes to the bottom", {"1", "#", "#", ".", "."}, 0, 4},
        {"a hole over a full cell", {"1", "#", "3", "4", "5"}, 0, -1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // Active flag, links and id are rewritten for all five cells, so nothing is left over from
        // the case before. "._" becomes an empty cell with a bottom link. The id is read from one
        // character, so these columns can hold only single-digit ids.
        for (int r = 0; r < 5; ++r) {
            const std::string& token = k.column[static_cast<size_t>(r)];
            ZuJellyCell* e = cell(0, r);
            e->active = token != "#";
            e->links = token.find('_') != std::string::npos ? 2 : 0;
            e->id = token[0] == '.' ? kZuCellEmpty : token[0] == '#' ? 0 : token[0] - '0';
        }
        ZuJellyCell* target = level().cellGetTarget(cell(0, k.askRow));
        if (k.expectedRow < 0) {
            EXPECT_EQ(target, nullptr);
        } else {
            EXPECT_EQ(target, cell(0, k.expectedRow));
        }
    }
}

struct SlideCase {
    const char* what;
    bool toRight;
    // Bit 1 is a link on the right edge, bit 2 one on the bottom edge. A link between two cells is
    // stored on the left or upper one, so the left-hand cases do not mirror the right-hand ones.
    int32_t fromLinks, belowLinks, besideLinks, diagonalLinks;
    bool slides;
};

TEST_F(Refill, SlidePathsGoRoundLinksWhileOneWayIsOpen) {
    // From (1,0) to the right the diagonal is (2,1); to the left it is (0,1).
    ASSERT_TRUE(load(levelXml({"1 2 3", "4 5 6"})));
    // Two ways lead to the diagonal, down then across or across then down, and the slide fails
    // only when both are blocked. To the right, the piece's bottom link or the lower cell's right
    // link closes the first; its own right link or the side cell's bottom link closes the second.
    // To the left, the diagonal's right link stands in for the lower cell's, and any link on the
    // side cell closes the second way.
    const SlideCase cases[] = {
        {"right, no links", true, 0, 0, 0, 0, true},
        {"right, own bottom link: round by the side", true, 2, 0, 0, 0, true},
        {"right, own right link: round by below", true, 1, 0, 0, 0, true},
        {"right, own links both ways", true, 3, 0, 0, 0, false},
        {"right, below has a right link, own right link", true, 1, 1, 0, 0, false},
        {"right, beside has a bottom link, own bottom link", true, 2, 0, 2, 0, false},
        {"right, below's right link and beside's bottom link", true, 0, 1, 2, 0, false},
        {"left, no links", false, 0, 0, 0, 0, true},
        {"left, own bottom link: round by the side", false, 2, 0, 0, 0, true},
        {"left, the diagonal's right link and a side link", false, 0, 0, 1, 1, false},
        {"left, any link on the side cell blocks that way", false, 2, 0, 2, 0, false},
        {"left, the diagonal's right link alone", false, 0, 0, 0, 1, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // The side and diagonal cells change columns with the direction, so links set for the
        // other direction have to go first.
        for (auto& e : level().cells) e.links = 0;
        const int side = k.toRight ? 2 : 0;
        cell(1, 0)->id = 2;
        cell(1, 0)->links = k.fromLinks;
        cell(1, 1)->id = 5;
        cell(1, 1)->links = k.belowLinks;
        cell(side, 0)->id = 3;
        cell(side, 0)->links = k.besideLinks;
        cell(side, 1)->id = kZuCellEmpty;
        cell(side, 1)->links = k.diagonalLinks;
        // A case for the other direction leaves this lower cell empty; filling it makes the wanted
        // diagonal the one empty cell on the board.
        cell(2 - side, 1)->id = 4;
        ZuJellyCell* target = level().cellGetSlideTarget(cell(1, 0), k.toRight);
        EXPECT_EQ(target, k.slides ? cell(side, 1) : nullptr);
    }
}

TEST_F(Refill, APieceKeepsSlidingDiagonally) {
    ASSERT_TRUE(load(levelXml({"1 2 3 4", "5 6 1 2", "3 4 5 6"})));
    cell(1, 1)->id = kZuCellEmpty;
    cell(2, 2)->id = kZuCellEmpty;
    EXPECT_EQ(level().cellGetSlideTarget(cell(0, 0), true), cell(2, 2));
    cell(2, 2)->id = 5;
    EXPECT_EQ(level().cellGetSlideTarget(cell(0, 0), true), cell(1, 1));
}

TEST(ZuJellyLevelRefill, GeneratorsSitUnderHolesOnlyInTheTopRowUnlessPopulateIsFree) {
    for (const char* populateFree : {"0", "1"}) {
        SCOPED_TRACE(std::string("populateFree ") + populateFree);
        sim::Session session;
        sim::LevelConfig config;
        config.seeded = true;
        std::string error;
        const std::string attributes =
            std::string("nbStrokes=\"5\" populateFree=\"") + populateFree + "\"";
        ASSERT_TRUE(session.loadText(
            levelXml({"# 1 2 3", "4 5 6 1", "2 3 4 5", "6 1 2 3"}, attributes), config, error))
            << error;
        ZuJellyLevelVC& level = session.level();
        ASSERT_EQ(level.topRow, 0);
        ZuJellyCell* underHole = level.getCell(0, 1);
        ZuJellyCell* top = level.getCell(2, 0);
        for (ZuJellyCell* e : {underHole, top}) {
            e->clearViewId();
            e->id = kZuCellEmpty;
        }
        // Both cells count as generators whatever populateFree says. The setting shows only in
        // fallCells, which fills the cell under the hole just when it is 1. The cell at (1,1) has
        // an active cell above it and is no generator.
        EXPECT_TRUE(level.cellIsGenerator(underHole));
        EXPECT_TRUE(level.cellIsGenerator(top));
        EXPECT_FALSE(level.cellIsGenerator(level.getCell(1, 1)));
        level.fallCells();
        EXPECT_TRUE(top->isCharacter());
        EXPECT_EQ(underHole->isCharacter(), std::string(populateFree) == "1");
    }
}

TEST_F(Refill, AGeneratorFillsTheCellsBelowItEachPieceStartingHigher) {
    ASSERT_TRUE(load(levelXml({"1 2 3", "4 5 6", "1 2 3", "4 5 6"})));
    for (int r = 0; r < 3; ++r) empty(1, r);
    level().fallCells();
    std::vector<float> durations;
    for (int r = 2; r >= 0; --r) {
        ASSERT_TRUE(cell(1, r)->isCharacter()) << r;
        eng::Action* move = cell(1, r)->viewId->getActionByTag(kZuNodeTagPosition);
        ASSERT_NE(move, nullptr) << r;
        durations.push_back(move->duration());
    }
    // The first piece (offset 1) lands lowest, two cells down plus its entry; the last one
    // (offset 3) stays in the generator.
    const double p = level().cellSize + level().cellSpacing;
    // The distance is the rows fallen times the pitch, plus one cell size for each place the piece
    // starts above the generator. All three reach the 0.3 s limit, so the offset alone sets them
    // apart: 0.36, 0.42 and 0.48 s, the lowest piece landing first.
    const double cs = level().cellSize;
    EXPECT_NEAR(durations[0], std::min(0.2 * (2 * p + cs) / cs, 0.3) * 1.2, 1e-4);
    EXPECT_NEAR(durations[1], std::min(0.2 * (p + 2 * cs) / cs, 0.3) * 1.4, 1e-4);
    EXPECT_NEAR(durations[2], 0.3 * 1.6, 1e-4);
    const auto& queue = session.app().getServiceList();
    EXPECT_NE(
        std::find(queue.begin(), queue.end(), ZuService(ServiceCustom, ZuServiceIdJellyResolve)),
        queue.end());
    // The pieces hold the queue until they have landed.
    EXPECT_EQ(session.app().getServiceLock(), 3);
    ASSERT_TRUE(session.settle());
    EXPECT_EQ(session.app().getServiceLock(), 0);
}

TEST_F(Refill, FallDurations) {
    ASSERT_TRUE(load(levelXml({"1 2 3"})));
    level().cellSize = 60;
    level().cellSpacing = 4;
    // The values follow min(0.2 * |dy| / cellSize, 0.3) * (1 + 0.2 * offset). For dy -248 and
    // offset 2 the distance gives 0.83, cut to 0.3, and 0.3 * 1.4 is 0.42 s.
    const struct {
        double dy, offset, seconds;
    } cases[] = {
        {-64, 0, 0.2 * 64 / 60},  // one cell, about 0.213 s
        {-128, 0, 0.3},           // two cells or more
        {-640, 0, 0.3},
        {-(128 + 120), 2, 0.42},  // entering two cells above and falling two more
        {-60, 1, 0.2 * 1.2},      // a new piece that stays in its generator
    };
    for (const auto& k : cases) {
        EXPECT_NEAR(level().fallDuration(k.dy, k.offset), k.seconds, 1e-9)
            << "dy " << k.dy << " offset " << k.offset;
    }
}

TEST_F(Refill, PopulateKeepsExistingContentsAndMakesOnlyMissingViews) {
    ASSERT_TRUE(load(levelXml({"1 2 3", "4 5 6"})));
    ZuJellyCell* e = cell(1, 0);
    e->id = 3;
    eng::Node* view = e->viewId;
    level().cellPopulate(e, true);
    EXPECT_EQ(e->id, 3);
    EXPECT_EQ(e->viewId, view);
    e->clearViewId();
    level().cellPopulate(e, true);
    EXPECT_EQ(e->id, 3);
    EXPECT_NE(e->viewId, nullptr);
}

TEST_F(Refill, TheRedrawThatAvoidsLinesGivesUpOnADegeneratePatternList) {
    // A level file naming one colour is refused; the refill's own bound still holds when
    // the list is left with one.
    ASSERT_TRUE(load(levelXml({"1 1 2"}, "nbStrokes=\"5\"", "1,2")));
    level().patterns = {1};
    // The only pattern completes the line; the draw stops after its bound and keeps it.
    cell(2, 0)->clearViewId();
    cell(2, 0)->id = 0;
    level().cellPopulate(cell(2, 0), true);
    EXPECT_EQ(cell(2, 0)->id, 1);
}

TEST_F(Refill, AGeneratorStopsWhenThePatternListDrawsNothingThatFills) {
    // A pattern of -1 would leave every new piece empty and the generator would draw for
    // ever; it gives up once the column could have been filled.
    ASSERT_TRUE(load(levelXml({"1 2", ". 3"}, "nbStrokes=\"5\"", "1,2,3")));
    level().patterns = {kZuCellEmpty};  // no level file gets this far with it
    empty(0, 0);
    level().fallCells();
    EXPECT_EQ(cell(0, 0)->id, kZuCellEmpty);
}

TEST_F(Refill, ARespawnedObstacleComesBackOneTimeInTen) {
    ASSERT_TRUE(load(levelXml({"1 2 3", "4 5 6"})));
    int rocks = 0;
    for (int i = 0; i < 400; ++i) {
        // A rock that comes back is taken out of the list, so the list is filled anew for each
        // try; otherwise the first success would end the chances of the rest.
        level().respawnIds.assign({kZuCellRock});
        ZuJellyCell* e = cell(0, 0);
        e->clearViewId();
        e->id = kZuCellGenerate;
        level().cellPopulate(e, false);
        if (e->id == kZuCellRock) {
            ++rocks;
            EXPECT_TRUE(level().respawnIds.empty());
            EXPECT_EQ(e->strength, 3);  // the view table gives a rock its hits
        }
    }
    // At one in ten, 400 tries give 40 rocks on average with a standard deviation of 6, so both
    // bounds lie more than three deviations away.
    EXPECT_GT(rocks, 20);
    EXPECT_LT(rocks, 65);
}

// How often a new piece beside a 1 comes out as a 1.
double copyRate(ZuJellyLevelVC& level, int draws) {
    // Counts every 1, whether copied or drawn by chance from the patterns, so the expected rates
    // have to include the chance share.
    int copies = 0;
    for (int i = 0; i < draws; ++i) {
        ZuJellyCell* e = level.getCell(1, 0);
        e->clearViewId();
        e->id = kZuCellGenerate;
        level.cellPopulate(e, false);
        if (e->id == 1) ++copies;
    }
    return static_cast<double>(copies) / draws;
}

TEST_F(Refill, LuckyRefillsCopyANeighbourAsOftenAsTheHappyChanceSays) {
    // The new piece's only character neighbour is the 1 on its left.
    ASSERT_TRUE(load(levelXml({"1 0 20", "20 20 20"})));
    cell(0, 0)->id = 1;
    level().luckyChances = {100, 65, 30, 20, 0};

    level().happyChance = 0;
    level().updatePopulateLucky(true);
    EXPECT_TRUE(level().lucky);
    EXPECT_NEAR(copyRate(level(), 1200), 1.0 / 6, 0.05);

    level().happyChance = 50;
    level().updatePopulateLucky(true);
    EXPECT_TRUE(level().lucky);  // the first refill of a move always is
    // Half of the pieces copy the 1, and the other half still draw it one time in six: 0.5 + 0.083
    // = 0.583. The deviation over 1200 draws is about 0.014, well inside 0.05.
    EXPECT_NEAR(copyRate(level(), 1200), 0.5 + 0.5 / 6, 0.05);

    // An unlucky refill avoids the neighbours' colours.
    level().lucky = false;
    EXPECT_EQ(copyRate(level(), 300), 0.0);
}

TEST_F(Refill, LuckGoesDownTheChancesOneRefillAfterAnother) {
    ASSERT_TRUE(load(levelXml({"1 2 3"})));
    level().happyChance = 50;
    level().luckyChances = {100, 65, 30, 20, 0};
    int lucky[5] = {0, 0, 0, 0, 0};
    const int moves = 600;
    for (int m = 0; m < moves; ++m) {
        level().updatePopulateLucky(true);
        lucky[0] += level().lucky;
        for (int n = 1; n < 5; ++n) {
            level().updatePopulateLucky(false);
            lucky[n] += level().lucky;
        }
    }
    // The two ends are exact, since a chance of 100 cannot fail and one of 0 cannot succeed. The
    // middle rates get 0.07, more than three deviations at 600 moves.
    EXPECT_EQ(lucky[0], moves);
    EXPECT_NEAR(lucky[1] / double(moves), 0.65, 0.07);
    EXPECT_NEAR(lucky[2] / double(moves), 0.30, 0.07);
    EXPECT_NEAR(lucky[3] / double(moves), 0.20, 0.07);
    EXPECT_EQ(lucky[4], 0);
    // Past the last entry it stays there.
    level().updatePopulateLucky(false);
    // The last move has used all five entries, so a sixth refill that went on counting would need
    // index 5, past the end of the list.
    EXPECT_EQ(level().luckyIndex, 4u);
}

}  // namespace
