/*
 * Turns level text into a board and checks the state the level holds before a move is played. The
 * first tests call the map decoder and the easing table directly. The later ones pass whole level
 * XML through a session, either the fixture's own or a fresh one per case, and then read the
 * level's fields, cells, views and log. Boards are written as rows of tokens, where 0 asks for a
 * random character and # is a hole. Tests that involve random cells check properties such as the
 * absence of a ready-made line, not exact ids.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Host.h"
#include "engine/Sprite.h"
#include "game/ZuJellyLevelTestSupport.h"
#include "game/ZuJellyLevelVC.h"
#include "ui/ZuTrack.h"

namespace {

using leveltest::LevelTest;
using leveltest::levelXml;

// One map text with its expected result. The sizes are compared only when ok is true, and why only
// when it is false, so the unused side of a row is filled with zeros or an empty string.
struct MapCase {
    const char* what;
    const char* text;
    bool ok;
    int columns, rows;
    const char* why;  // part of the reason when refused
};

// A cell is a bracket of five values, a row is a bracket of cells, and the first row sets the
// width the others must match. A blank value is accepted, while a short row is refused with a
// reason that counts rows from 1.
TEST(ZuJellyLevelMap, DecodesRowsAndColumnsAndRefusesMalformedText) {
    const MapCase cases[] = {
        {"one row of two", "[[[1,0,1,0,0],[1,1,0,0,2]]]", true, 2, 1, ""},
        {"two rows of three",
         "[[[1,0,1,0,0],[1,0,2,0,0],[1,0,3,0,0]],[[1,0,4,0,0],[1,0,5,0,0],[1,0,6,0,0]]]", true, 3,
         2, ""},
        {"white space and empty values", "[[ [1, ,2,0,0] , [1,0,3,,1] ]]", true, 2, 1, ""},
        {"no closing pair", "[1,0,1,0,0]", false, 0, 0, "no row"},
        {"empty text", "", false, 0, 0, "no row"},
        {"rows without cells", "[[]]", false, 0, 0, "no cell"},
        {"second row short", "[[[1,0,1,0,0],[1,0,2,0,0]],[[1,0,3,0,0]]]", false, 0, 0,
         "row 2 has 1 cell, row 1 has 2"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        ZuJellyLevelMap map;
        std::string why;
        EXPECT_EQ(ZuJellyLevelDecodeMap(k.text, map, &why), k.ok);
        if (!k.ok) {
            EXPECT_NE(why.find(k.why), std::string::npos) << why;
            // A refused text must not leave half a board behind, so a caller never finds the rows
            // that were read before the bad one.
            EXPECT_TRUE(map.cells.empty());
            continue;
        }
        EXPECT_EQ(map.columns, k.columns);
        EXPECT_EQ(map.rows, k.rows);
        EXPECT_EQ(map.cells.size(), static_cast<size_t>(k.columns * k.rows));
    }
}

// The five values of a cell are active, jelly level, id, locked and links, in that order. Cells
// lie at row * columns + column, so on this board of two columns index 1 is column 1 of row 0 and
// index 2 is column 0 of row 1.
TEST(ZuJellyLevelMap, FillsEveryFieldInRowMajorOrder) {
    ZuJellyLevelMap map;
    ASSERT_TRUE(ZuJellyLevelDecodeMap("[[[1,0,1,0,0],[0,2,5,1,3]],[[1,1,23,0,2],[1, ,0,0,1]]]", map,
                                      nullptr));
    const ZuJellyCell& b = map.cells[1];
    EXPECT_EQ(b.gridPosition, (eng::Vec2{1, 0}));
    EXPECT_FALSE(b.active);
    EXPECT_EQ(b.jellyLevel, 2);
    EXPECT_EQ(b.id, 5);
    EXPECT_EQ(b.locked, 1);
    EXPECT_EQ(b.links, 3);
    EXPECT_EQ(map.cells[2].gridPosition, (eng::Vec2{0, 1}));
    EXPECT_EQ(map.cells[2].id, 23);
    EXPECT_EQ(map.cells[3].jellyLevel, 0);  // an empty value reads 0
    EXPECT_EQ(map.cells[3].links, 1);
}

// Only the losses beyond maxLose count. The chance steps up when that excess reaches 2, 6, 10, 15,
// 20 and 30: 8 losses with a limit of 3 are 5 over and give 50, while 9 are 6 over and give 65.
// The pairs sit on both sides of each step. Zero or negative losses give 0.
TEST(ZuJellyLevelHappyChance, RisesWithTheLossesAboveTheLevelsMaxLose) {
    const struct {
        long losses, maxLose, chance;
    } cases[] = {
        {4, 3, 0},    {5, 3, 50},  {8, 3, 50},  {9, 3, 65},   {12, 3, 65}, {13, 3, 80},
        {17, 3, 80},  {18, 3, 85}, {22, 3, 85}, {23, 3, 90},  {32, 3, 90}, {33, 3, 95},
        {500, 3, 95}, {0, 12, 0},  {-3, 12, 0}, {14, 12, 50}, {2, 0, 50},  {1, 0, 0},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(ZuJellyLevelHappyChance(k.losses, k.maxLose), k.chance)
            << "losses " << k.losses << " max_lose " << k.maxLose;
    }
}

using LevelLoad = LevelTest;

// Covers one level with attributes, missions and tips together. The second item has no value and
// the second tip has no trigger, to pin what absent parts read as. The mission of type other must
// not stop the load.
TEST_F(LevelLoad, ReadsTheLevelAttributesAndLists) {
    const std::string extra =
        "<missions><mission type=\"receipe\"><item param=\"2\" value=\"5\"/>"
        "<item param=\"23\"/></mission><mission type=\"jelly\"/><mission type=\"other\"/>"
        "</missions>"
        "<tips><tip id=\"3\" delay=\"5000\" target=\"cell\"><title tid=\"t1\"/>"
        "<description tid=\"d1\"/><trigger type=\"moves\" data=\"2\"/></tip>"
        "<tip id=\"4\"><title tid=\"t2\"/><description tid=\"d2\"/></tip></tips>";
    ASSERT_TRUE(load(levelXml({"1 2 1", "2 1 3"},
                              "version=\"7\" cachingLog=\"1\" nbStrokes=\"12\" helpDelay=\"4\" "
                              "bonus=\"1\" time=\"60\"",
                              "2,2,5", extra)));
    EXPECT_EQ(level().levelVersion, 7);
    EXPECT_EQ(level().movesLeft, 12);
    EXPECT_EQ(level().remainingStrokes, 12);
    EXPECT_EQ(level().movesPlayed, 0);
    EXPECT_EQ(level().populateFree, 1);
    EXPECT_EQ(level().helpDelay, 4);
    EXPECT_TRUE(level().bonusEnabled);
    EXPECT_EQ(level().timeLimit, 60);
    EXPECT_TRUE(level().jellyGoal);
    EXPECT_EQ(level().patterns, (std::vector<int32_t>{2, 2, 5}));
    EXPECT_EQ(level().cartonRange, (std::vector<int32_t>{1, 1, 1}));
    // Both entries come from the one receipe mission, an entry for each item in file order. The
    // missing value of the second reads 0.
    ASSERT_EQ(level().receipes.size(), 2u);
    EXPECT_EQ(level().receipes[0].param, 2);
    EXPECT_EQ(level().receipes[0].value, 5);
    EXPECT_EQ(level().receipes[1].param, 23);
    EXPECT_EQ(level().receipes[1].value, 0);
    ASSERT_EQ(level().tips.size(), 2u);
    EXPECT_EQ(level().tips[0].tipId, 3);
    EXPECT_EQ(level().tips[0].delay, 100);  // whatever the file says
    EXPECT_EQ(level().tips[0].target, "cell");
    EXPECT_EQ(level().tips[0].titleTid, "t1");
    EXPECT_EQ(level().tips[0].descriptionTid, "d1");
    EXPECT_EQ(level().tips[0].triggerType, "moves");
    EXPECT_EQ(level().tips[0].triggerData, 2);
    EXPECT_EQ(level().tips[1].triggerType, "");
    EXPECT_FALSE(level().tips[1].shown);
    EXPECT_TRUE(level().running);
    EXPECT_FALSE(level().paused);
}

// The XML is written out by hand here, so that the symbols element can have an empty patterns
// attribute in one case and no attribute at all in the other. Both must give the same list.
TEST(ZuJellyLevelLoad, EmptyOrMissingPatternsGiveAllSixCharacters) {
    for (const char* symbols : {"<symbols patterns=\"\"/>", "<symbols/>"}) {
        // A new session for each text, so the second case cannot pass on a pattern list left over
        // from the first.
        sim::Session fresh;
        std::string error;
        sim::LevelConfig config;
        config.seeded = true;
        const std::string xml = "<level nbStrokes=\"3\">" + std::string(symbols) + "<map data=\"" +
                                leveltest::mapData({"1 2"}) + "\"/></level>";
        ASSERT_TRUE(fresh.loadText(xml, config, error)) << error;
        EXPECT_EQ(fresh.level().patterns, (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
        // Neither text gives a carton range, so this is the default.
        EXPECT_EQ(fresh.level().cartonRange, (std::vector<int32_t>{1, 1, 1}));
    }
}

// A missing title costs only a log line. The tip stays in the list with an empty title id, and the
// description that is present is still read.
TEST_F(LevelLoad, ATipWithoutTitleOrDescriptionKeepsEmptyTextIds) {
    ASSERT_TRUE(load(levelXml({"1 2 1", "2 1 3"}, "nbStrokes=\"10\"", "1,2,3",
                              "<tips><tip id=\"2\"><description tid=\"d\"/></tip></tips>")));
    ASSERT_EQ(level().tips.size(), 1u);
    EXPECT_EQ(level().tips[0].titleTid, "");
    EXPECT_EQ(level().tips[0].descriptionTid, "d");
    EXPECT_TRUE(logged("a tip without title or description"));
}

TEST_F(LevelLoad, ALevelWithoutSymbolsStillRefillsFromAllSixCharacters) {
    ASSERT_TRUE(load(levelXml({"0 0 0"}, "nbStrokes=\"3\"", "none")));
    EXPECT_EQ(level().patterns, (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(logged("has no symbols"));
    // The three 0 tokens ask for random characters, so this also shows that the fallback list is
    // in place before the board is filled.
    for (const auto& cell : level().cells) EXPECT_TRUE(cell.isCharacter());
}

// The same two malformed shapes as in the decoder test, now seen from the session: loading fails,
// and the error carries both the refusal and the level number, which is 1 with a default config.
TEST(ZuJellyLevelLoad, MapsThatAreNotWholeRowsAreRefusedWithAClearLine) {
    for (const char* data : {"[1,0,1,0,0]", "[[[1,0,1,0,0],[1,0,2,0,0]],[[1,0,3,0,0]]]"}) {
        sim::Session fresh;
        std::string error;
        const std::string xml =
            "<level nbStrokes=\"3\"><symbols/><map data=\"" + std::string(data) + "\"/></level>";
        EXPECT_FALSE(fresh.loadText(xml, {}, error));
        EXPECT_NE(error.find("refused"), std::string::npos) << error;
        EXPECT_NE(error.find("Error loading level 1:"), std::string::npos) << error;
    }
}

TEST_F(LevelLoad, TopRowIsTheFirstRowWithAnActiveCellAndTheBoardCentresOnIt) {
    ASSERT_TRUE(load(levelXml({"# # #", "1 2 3"})));
    EXPECT_EQ(level().topRow, 1);
    // A hole gets no tile, so code that walks the cells has to test the pointer before using it.
    EXPECT_EQ(cell(0, 0)->tile, nullptr);
    // The active cells' box is centred on the board area's centre.
    const eng::Vec2 left = level().getCell(0, 1)->getPosition();
    // Only row 1 has active cells, so the midpoint of its outer cells is the centre of the whole
    // active box. Had the empty top row counted, the row would sit about half a pitch too low.
    const eng::Vec2 right = level().getCell(2, 1)->getPosition();
    const eng::Vec2 centre = level().boardAreaCentre();
    EXPECT_NEAR((left.x + right.x) / 2, centre.x, 1.0);
    EXPECT_NEAR(left.y, centre.y, 1.0);
}

TEST_F(LevelLoad, CellSizeAndSpacingFollowTheBoardAreaAndTheRowCount) {
    ASSERT_TRUE(load(levelXml({"1 2 3", "4 5 6", "1 2 3"})));
    // A 640 × 960 screen leaves 670 points between the display's bands: with a quarter
    // cell free on each side that is 670 / 3.5 = 191 points a row, but three columns must
    // also fit the 640 points across: 182 points a column, so cells of 166 with a spacing
    // of 16 (the power of two not below 182 * 4 / 70 = 10).
    EXPECT_EQ(level().cellSpacing, 16);
    EXPECT_EQ(level().cellSize, 166);
    const float pitch =
        level().getCell(1, 0)->getPosition().x - level().getCell(0, 0)->getPosition().x;
    EXPECT_FLOAT_EQ(pitch, 182.0f);
    // The y axis points up, so row 0 has the larger y, and the lower row is subtracted from the
    // upper one to get a positive distance.
    const float down =
        level().getCell(0, 0)->getPosition().y - level().getCell(0, 1)->getPosition().y;
    EXPECT_FLOAT_EQ(down, 182.0f);
}

// The given ones form two pairs, across the top and down the left side. A random 1 at column 2 of
// row 0, or at column 0 of row 2, would complete a line, so the filling has to take the fixed
// cells into account as well as its own.
TEST_F(LevelLoad, RandomCellsAvoidReadyMadeLinesAndExplicitCellsKeepTheirIds) {
    ASSERT_TRUE(load(levelXml(
        {"1 1 0 0 0 0", "1 0 0 0 0 0", "0 0 0 0 0 0", "0 0 0 0 0 0", "0 0 0 0 0 0", "0 0 0 0 0 0"},
        "nbStrokes=\"5\"", "1,2,3")));
    EXPECT_EQ(cell(0, 0)->id, 1);
    EXPECT_EQ(cell(1, 0)->id, 1);
    // A dry run returns true when a line stands on the board, so false means the filling left
    // none.
    EXPECT_FALSE(level().resolve(true)) << testing::PrintToString(leveltest::gridOf(level()));
    for (const auto& c : level().cells) {
        EXPECT_NE(c.viewId, nullptr);
        EXPECT_TRUE(c.isCharacter());
    }
}

// The products owned before the level starts, the board, and the bonus ids expected on it.
// Positions are random and are not part of the expectation.
struct StartBonusCase {
    const char* what;
    std::vector<long> products;
    std::vector<std::string> grid;
    std::vector<int32_t> bonuses;  // the bonus ids found on the board, sorted
};

// Product 12 gives the colour bomb, id 10. The board with three 0 tokens has one of them locked,
// and only two bonuses land there: the colour bomb is the one left out, although its product is
// not last in the list.
TEST(ZuJellyLevelStartBonuses, OwnedProductsPlaceBonusesOnRandomCells) {
    const StartBonusCase cases[] = {
        {"none owned", {}, {"0 0 0", "0 0 0"}, {}},
        {"all owned", {16, 9, 12}, {"0 0 0", "0 0 0"}, {10, 11, 12}},
        {"all owned, two random cells", {9, 12, 16}, {"0 0 1", "2L 0L 3"}, {11, 12}},
        {"colour bomb only", {12}, {"0 0 0", "0 0 0"}, {10}},
        {"products that place nothing", {1, 2, 46}, {"0 0 0", "0 0 0"}, {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        sim::Session session;
        sim::LevelConfig config;
        config.seeded = true;
        config.seed = 99;
        config.products = k.products;
        std::string error;
        ASSERT_TRUE(session.loadText(levelXml(k.grid), config, error)) << error;
        std::vector<int32_t> found;
        for (const auto& cell : session.level().cells) {
            if (cell.isBonus()) found.push_back(cell.id);
        }
        // Bonuses are found in cell order, which depends on the random placing, so they are sorted
        // before the comparison.
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, k.bonuses);
    }
}

// A negative nbWinLose is a number of net losses. Here -5 with a limit of 3 is 2 over it, the
// first step of the easing table, so the chance is 50.
TEST_F(LevelLoad, NetLossesOfTheLevelTurnTheHappyChanceOn) {
    sim::LevelConfig config;
    config.nbWinLose = -5;
    config.maxLose = 3;
    ASSERT_TRUE(load(levelXml({"1 2 3"}), config));
    EXPECT_EQ(level().happyChance, 50);
    EXPECT_EQ(level().luckyChances, (std::vector<long>{100, 65, 30, 20, 0}));
}

// Listens on the host's tracking method and checks the event sent when a level is eased. The
// excess over 3 losses is 1, 2 and 37 in the first three cases, giving no event, then 50, then 95.
// Net wins give no event either.
TEST_F(LevelLoad, AnEasedLevelIsReportedWithItsNumberAndChance) {
    std::vector<std::string> tracked;
    eng::Host::get().reset();
    eng::Host::get().registerMethod(
        ZuGetJNIBaseUrl(), "trackJNI", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
        [&tracked](const eng::HostArgs& a) {
            std::string line;
            // Joins the arguments with single spaces, so the call becomes one comparable line such
            // as PopulateHappy 7 50.
            for (const auto& v : a) line += (line.empty() ? "" : " ") + eng::hostString(v);
            tracked.push_back(line);
            return eng::HostValue{};
        });
    const struct {
        long nbWinLose;
        std::vector<std::string> events;
    } cases[] = {
        {-4, {}},  // one loss short of the easing
        {-5, {"PopulateHappy 7 50"}},
        {-40, {"PopulateHappy 7 95"}},
        {3, {}},
    };
    for (const auto& k : cases) {
        tracked.clear();
        sim::LevelConfig config;
        config.levelId = 7;
        config.nbWinLose = k.nbWinLose;
        config.maxLose = 3;
        ASSERT_TRUE(load(levelXml({"1 2 3"}), config));
        std::vector<std::string> happy;
        for (const auto& line : tracked) {
            // Loading may track other events too, so only lines that begin with the wanted name
            // are kept.
            if (line.rfind("PopulateHappy", 0) == 0) happy.push_back(line);
        }
        EXPECT_EQ(happy, k.events) << "nbWinLose " << k.nbWinLose;
    }
    // The registered handler refers to the local vector, so the host is reset before that vector
    // goes out of scope.
    eng::Host::get().reset();
}

// The count is of cells, not of layers: 1j, 2jj and 5j make 3, although the middle one is written
// with two layers.
TEST_F(LevelLoad, JellyCellsAreCountedAsTheirViewsAreMade) {
    sim::LevelConfig config;
    config.gameMode = 2;
    ASSERT_TRUE(load(levelXml({"1j 2jj 3", "4 5j 6"}), config));
    EXPECT_EQ(level().jellyCount, 3);
    EXPECT_EQ(level().jellyTotal, 3);
    EXPECT_NE(cell(1, 0)->viewJelly, nullptr);
    EXPECT_EQ(cell(2, 0)->viewJelly, nullptr);
}

TEST_F(LevelLoad, TheBackgroundShapeIsDrawnBehindTheTiles) {
    ASSERT_TRUE(load(levelXml({"1 2 3", "4 # 6"})));
    ASSERT_NE(level().bgShape.sprite, nullptr);
    EXPECT_EQ(level().bgShape.sprite->parent(), level().mLevelBackground);
    // The picture spans three cells plus the gaps between them and its own margin, so it must be
    // wider than the cells alone.
    EXPECT_GT(level().bgShape.width, 3 * level().cellSize);
    EXPECT_TRUE(level().bgShape.pixels.empty());  // handed to the texture
}

// A step is queued first, so that the unload has something to cancel. If it stayed in the service
// list, it would later run against a level without cells.
TEST_F(LevelLoad, UnloadingEmptiesTheBoardAndEndsWaitingSteps) {
    ASSERT_TRUE(load(levelXml({"1 2 3"})));
    level().queueStep(ZuServiceIdJellyCheckGameWon);
    level().levelViewUnload();
    EXPECT_TRUE(level().cells.empty());
    EXPECT_TRUE(level().pieces.empty());
    EXPECT_FALSE(level().running);
    EXPECT_EQ(level().selectedCell, nullptr);
    EXPECT_TRUE(session.app().getServiceList().empty());
}

}  // namespace
