// Level content and play that once crashed, hung or was taken silently: each case is a
// small file under fixtures/robustness (the fuzzers start from the same files) or a text
// made here when it is too big to keep.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/ZuJellyLevelTestSupport.h"
#include "game/ZuJellyLevelVC.h"
#include "game/ZuJellyRules.h"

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

namespace {

std::string refusalOf(const std::string& xml) {
    sim::Session session;
    std::string error;
    if (session.loadText(xml, seeded(1), error)) return "<loaded>";
    return error;
}

std::string levelWith(const std::string& patterns, const std::string& map) {
    return "<level version=\"1\" nbStrokes=\"5\"><symbols patterns=\"" + patterns +
           "\"/><map data=\"" + map + "\"/></level>";
}

std::string squareMap(int side) {
    std::string map = "[";
    for (int r = 0; r < side; ++r) {
        map += r ? ",[" : "[";
        for (int c = 0; c < side; ++c) map += std::string(c ? "," : "") + "[1,0,0,0,0]";
        map += "]";
    }
    return map + "]";
}

// Level files that are not whole, not rectangular, or hold what no board can show are
// refused with one line that names the level and the reason, before anything else is said.
TEST(ZuJellyRobustness, ALevelThatCannotBePlayedIsRefusedWithItsReasonFirst) {
    struct Case {
        std::string file;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"truncated.xml", "the file is not whole, well-formed XML"},
        {"nul_byte.xml", "the file is not whole, well-formed XML (not well-formed (invalid token)"},
        {"external_entity.xml", "the file is not whole, well-formed XML"},
        {"unequal_rows.xml", "row 2 has 10 cells, row 1 has 8 cells"},
        {"four_values.xml", "row 1, cell 2 has 4 values, not 5"},
    };
    for (const Case& c : cases) {
        sim::Session session;
        std::string error;
        EXPECT_FALSE(session.loadFile(kRobustness + c.file, seeded(1), error)) << c.file;
        EXPECT_EQ(error.rfind("Error loading level 1: " + c.reason, 0), 0u)
            << c.file << ": " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.file << ": " << error;
    }
}

TEST(ZuJellyRobustness, UnknownContentAndColoursAreRefused) {
    const std::string good = "[[[1,0,1,0,0],[1,0,2,0,0],[1,0,3,0,0]]]";
    EXPECT_EQ(refusalOf(levelWith("1,2,3", good)), "<loaded>");
    for (const char* id : {"7", "9", "15", "22", "26", "99", "2147483648", "-2147483649",
                           "-2"}) {
        const std::string map =
            "[[[1,0,1,0,0],[1,0," + std::string(id) + ",0,0],[1,0,3,0,0]]]";
        EXPECT_EQ(refusalOf(levelWith("1,2,3", map))
                      .rfind("Error loading level 1: unknown content id ", 0),
                  0u)
            << id;
    }
    // Held in range, the too large ones are named by the value they were held to.
    EXPECT_NE(refusalOf(levelWith("1,2,3", "[[[1,0,1,0,0],[1,0,2147483648,0,0]]]"))
                  .find("id 2147483647 in row 1, cell 2"),
              std::string::npos);
    for (const char* patterns : {"1,0,3", "1,2,7", "-1,2"}) {
        EXPECT_EQ(refusalOf(levelWith(patterns, good))
                      .rfind("Error loading level 1: patterns value ", 0),
                  0u)
            << patterns;
    }
    EXPECT_EQ(refusalOf(levelWith("4,4,4", good))
                  .rfind("Error loading level 1: patterns name a single colour", 0),
              0u);
}

// A board larger than the screen shows, or a file nested without end, is refused at once
// instead of taking seconds and gigabytes.
TEST(ZuJellyRobustness, HugeBoardsAndDeepFilesAreRefusedUnread) {
    EXPECT_EQ(refusalOf(levelWith("1,2,3", squareMap(kZuMaxBoardSide))), "<loaded>");
    for (int side : {kZuMaxBoardSide + 1, 1000}) {
        EXPECT_EQ(refusalOf(levelWith("1,2,3", squareMap(side)))
                      .rfind("Error loading level 1: the map has more than 16 rows or columns", 0),
                  0u)
            << side;
    }
    std::string deep = "<level nbStrokes=\"5\">";
    for (int i = 0; i < 400000; ++i) deep += "<a>";
    EXPECT_NE(refusalOf(deep).find("nested deeper than 256"), std::string::npos);
}

}  // namespace

namespace {

bool logged(const sim::Session& session, const std::string& part) {
    for (const auto& line : session.logLines()) {
        if (line.find(part) != std::string::npos) return true;
    }
    return false;
}

// A board whose refill only ever draws one colour makes a line of every new piece (a level
// file that asks for it is refused, but nothing else may bring the queue to a stop): the
// move still settles once the cascades reach their bound, and the board can be played on.
TEST(ZuJellyRobustness, AMoveSettlesEvenWhenEveryRefillMakesALine) {
    sim::Session session;
    std::string error;
    ASSERT_TRUE(session.loadText(levelWith("1,2,3", "[[[1,0,1,0,0],[1,0,2,0,0],[1,0,1,0,0]],"
                                                    "[[1,0,2,0,0],[1,0,1,0,0],[1,0,3,0,0]],"
                                                    "[[1,0,3,0,0],[1,0,3,0,0],[1,0,2,0,0]]]"),
                                 seeded(1), error))
        << error;
    session.level().patterns = {1};
    bool accepted = false;
    ASSERT_TRUE(session.play(swapMove(1, 0, 1, 1), accepted, error)) << error;
    EXPECT_TRUE(accepted);
    EXPECT_TRUE(logged(session, "resolutions in a row; the board is left as it is"));
    EXPECT_EQ(session.level().movesLeft, 4);
}

// A jelly level won with its first move and 2,000 moves left: the celebration turns a
// bounded number of them into bombs and the end banner comes.
TEST(ZuJellyRobustness, TheCelebrationOfAWonLevelIsBounded) {
    sim::Session session;
    std::string error;
    const std::string xml =
        "<level version=\"1\" nbStrokes=\"2001\" bonus=\"1\"><missions><mission type=\"jelly\"/>"
        "</missions><symbols patterns=\"1,2,3,4,5,6\"/><map data=\"[[[1,0,1,0,0],[1,0,2,0,0],"
        "[1,1,1,0,0],[1,0,1,0,0]],[[1,0,3,0,0],[1,0,4,0,0],[1,0,5,0,0],[1,0,3,0,0]],"
        "[[1,0,4,0,0],[1,0,5,0,0],[1,0,6,0,0],[1,0,4,0,0]]]\"/></level>";
    ASSERT_TRUE(session.loadText(xml, seeded(2), error)) << error;
    ASSERT_EQ(session.level().jellyCount, 1);
    bool accepted = false;
    ASSERT_TRUE(session.play(swapMove(0, 0, 1, 0), accepted, error)) << error;
    ASSERT_TRUE(accepted);
    ASSERT_TRUE(session.settleEnd(&error)) << error;
    EXPECT_TRUE(session.level().won);
    // The round that reaches the bound finishes: at most three bombs of three moves.
    const long celebrated = session.level().movesCelebrated;
    EXPECT_GE(celebrated, kZuMaxCelebratedMoves);
    EXPECT_LE(celebrated, kZuMaxCelebratedMoves + 8);
    EXPECT_EQ(session.level().movesLeft, 2000 - celebrated);
}

}  // namespace
