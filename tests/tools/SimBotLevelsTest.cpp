// The packaged levels: every one of them comes out of the game's own catalogue (world file,
// shop, levels file split into level files) and loads into a playable board; the tutorial
// levels make the moves their scripted hints and swap tutorials point at.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "SimBot.h"
#include "SimSession.h"
#include "engine/Files.h"
#include "engine/Stage.h"
#include "game/ZuJellyLevelVC.h"
#include "game/ZuJellyRules.h"
#include "ui/ZuApp.h"
#include "utils/ZuXml.h"

namespace {

constexpr long kLevels = 230;

struct CatalogueEntry {
    long id = 0;
    std::string xml;
    sim::LevelConfig config;
};

int validMoveCount(ZuJellyLevelVC& level) {
    int count = 0;
    for (int r = 0; r < level.rows; ++r) {
        for (int c = 0; c < level.columns; ++c) {
            ZuJellyCell* cell = level.getCell(c, r);
            if (level.cellSwapMatchTest(cell, level.getCell(c + 1, r))) ++count;
            if (level.cellSwapMatchTest(cell, level.getCell(c, r + 1))) ++count;
        }
    }
    return count;
}

// Reads the whole catalogue the way the game does: shop and world file from the packaged
// data, each level's definition through levelGetXml (which splits the packaged levels file
// into level files in the writable directory).
std::vector<CatalogueEntry> readGameCatalogue() {
    std::map<long, sim::CatalogueLevel> bootstrap;
    std::string error;
    EXPECT_TRUE(sim::readCatalogue(sim::packagedDataFile("world.xml"),
                                   sim::packagedDataFile("levels.xml"), bootstrap, error))
        << error;
    std::vector<CatalogueEntry> out;
    if (bootstrap.empty()) return out;
    // Any level gives the session its application; the catalogue is then read afresh.
    sim::Session session;
    EXPECT_TRUE(session.loadText(bootstrap.begin()->second.levelXml, sim::LevelConfig{}, error))
        << error;
    ZuApp& app = session.app();
    eng::Files::get().setSearchPaths({MORSELMAW_DATA_DIR});
    app.loadShop();
    app.loadWorld();
    for (long n = 1; n <= kLevels; ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        ZuLevelInfo* info = app.getLevelInfo(n);
        if (!info) {
            ADD_FAILURE() << "no record";
            continue;
        }
        EXPECT_TRUE(info->declared) << "not in the world file";
        EXPECT_EQ(info->id, n);
        EXPECT_GE(info->gameMode, 1);
        EXPECT_LE(info->gameMode, 4);
        EXPECT_GT(info->maxLose, 0);
        EXPECT_FALSE(info->goalTid.empty());
        EXPECT_EQ(info->paliers.size(), 3u);
        if (info->paliers.size() == 3) {
            EXPECT_GT(info->paliers[0], 0);
            EXPECT_LT(info->paliers[0], info->paliers[1]);
            EXPECT_LT(info->paliers[1], info->paliers[2]);
        }
        // Only boosters the shop sells are offered.
        for (int32_t item : info->itemsAllowed) {
            EXPECT_NE(app.getProductId(kZuProductCategoryBooster, item), -1) << item;
        }
        if (info->shopElementId != -1) {
            EXPECT_NE(app.getProduct(info->shopElementId), nullptr);
        }
        std::unique_ptr<ZuXml> document = app.levelGetXml(n);
        if (!document) {
            ADD_FAILURE() << "no level file";
            continue;
        }
        const ZuXmlNode* level = document->getRootNode()->getChildByType("level");
        if (!level) {
            ADD_FAILURE() << "no level element";
            continue;
        }
        EXPECT_EQ(level->getAttrValue("id", -1L), n);
        CatalogueEntry entry;
        entry.id = n;
        entry.xml = level->serialize();
        entry.config.levelId = n;
        entry.config.gameMode = info->gameMode;
        entry.config.paliers = {info->paliers.begin(), info->paliers.end()};
        entry.config.maxLose = info->maxLose;
        entry.config.world = (n - 1) / 10 + 1;
        entry.config.seeded = true;
        entry.config.seed = n;
        entry.config.scoresFile = sim::packagedDataFile("world.xml");
        out.push_back(std::move(entry));
    }
    return out;
}

TEST(SimBotLevels, EveryLevelComesFromTheCatalogueAndStartsPlayable) {
    const std::vector<CatalogueEntry> catalogue = readGameCatalogue();
    ASSERT_EQ(catalogue.size(), static_cast<size_t>(kLevels));
    std::set<long> modes;
    for (const auto& entry : catalogue) {
        SCOPED_TRACE("level " + std::to_string(entry.id));
        sim::Session session;
        std::string error;
        ASSERT_TRUE(session.loadText(entry.xml, entry.config, error)) << error;
        for (const auto& line : session.logLines()) {
            EXPECT_EQ(line.find("invalid"), std::string::npos) << line;
            EXPECT_EQ(line.find("Error"), std::string::npos) << line;
        }
        ZuJellyLevelVC& level = session.level();
        modes.insert(level.levelInfo.gameMode);
        EXPECT_TRUE(level.running);
        EXPECT_GT(level.movesLeft, 0);
        if (level.levelInfo.gameMode == 3) {
            EXPECT_GT(level.timeLimit, 0);
        }
        if (level.levelInfo.gameMode == 2) {
            EXPECT_GT(level.jellyCount, 0);
        }
        if (level.levelInfo.gameMode == 4) {
            EXPECT_FALSE(level.receipes.empty());
        }
        for (const auto& cell : level.cells) {
            if (!cell.active) continue;
            EXPECT_TRUE(ZuJellyIsKnownCellId(cell.id)) << cell.id;
        }
        EXPECT_GT(validMoveCount(level), 0) << "no move at the start";
        // New pieces avoid completing a line by drawing again; with three different
        // colours to draw from there is always one that completes none.
        std::set<int32_t> colours(level.patterns.begin(), level.patterns.end());
        EXPECT_GE(colours.size(), 3u);
        for (int32_t id : colours) {
            EXPECT_GE(id, kZuCellCharacterFirst);
            EXPECT_LE(id, kZuCellCharacterLast);
        }
    }
    EXPECT_EQ(modes, (std::set<long>{1, 2, 3, 4}));
}

// The first two moves of each tutorial, as its scripted hints give them.
struct TutorialStep {
    int movesLeft;
    int ax, ay, bx, by;
    int32_t bonusAtA;  // the id the first cell holds before this move (0: any)
    long tipId;        // the swap tutorial pointing at this pair
};

const std::vector<std::pair<long, std::vector<TutorialStep>>> kTutorials = {
    {1, {{5, 5, 5, 5, 6, 0, 100}}},
    {2, {{5, 4, 5, 4, 6, 0, 102}, {4, 4, 5, 3, 5, kZuCellBomb11, 103}}},
    {3, {{5, 5, 4, 5, 5, 0, 104}, {4, 5, 5, 4, 5, kZuCellBomb12, 105}}},
    {4, {{5, 4, 4, 4, 5, 0, 106}, {4, 4, 5, 5, 5, kZuCellBonusColour, 107}}},
};

TEST(SimBotLevels, TheTutorialsScriptedHintsAndSwapTutorialsPointAtTheMovesTheyTeach) {
    std::map<long, sim::CatalogueLevel> catalogue;
    std::string error;
    ASSERT_TRUE(sim::readCatalogue(sim::packagedDataFile("world.xml"),
                                   sim::packagedDataFile("levels.xml"), catalogue, error))
        << error;
    for (const auto& [id, steps] : kTutorials) {
        for (long seed : {1, 2, 3}) {
            SCOPED_TRACE("level " + std::to_string(id) + " seed " + std::to_string(seed));
            sim::LevelConfig config;
            config.levelId = id;
            config.gameMode = catalogue[id].gameMode;
            config.paliers = catalogue[id].paliers;
            config.seeded = true;
            config.seed = seed;
            sim::Session session;
            ASSERT_TRUE(session.loadText(catalogue[id].levelXml, config, error)) << error;
            ZuJellyLevelVC& level = session.level();
            for (const auto& step : steps) {
                ASSERT_EQ(level.movesLeft, step.movesLeft);
                ZuJellyCell* a = level.getCell(step.ax, step.ay);
                ZuJellyCell* b = level.getCell(step.bx, step.by);
                if (step.bonusAtA != 0) {
                    ASSERT_EQ(a->id, step.bonusAtA);
                }
                // The hint the level found is the scripted pair, so the swap tutorial's
                // condition holds: it is in the level, armed now, pointing at this pair.
                EXPECT_EQ(level.hintCellA, a);
                EXPECT_EQ(level.hintCellB, b);
                const auto tip =
                    std::find_if(level.tips.begin(), level.tips.end(),
                                 [&](const ZuJellyLevelTip& t) { return t.tipId == step.tipId; });
                ASSERT_NE(tip, level.tips.end()) << "tip " << step.tipId;
                const bool armed =
                    tip->triggerType.empty() ||
                    (tip->triggerType == "remainingStrokes" && level.movesLeft <= tip->triggerData);
                EXPECT_TRUE(armed) << "tip " << step.tipId;
                // A frame for the tip step to show it.
                session.step(eng::Stage::get().frameInterval());
                EXPECT_TRUE(tip->shown) << "tip " << step.tipId << " did not show";
                EXPECT_FALSE(tip->titleTid.empty());
                EXPECT_FALSE(tip->descriptionTid.empty());
                sim::Move move;
                move.fromColumn = step.ax;
                move.fromRow = step.ay;
                move.toColumn = step.bx;
                move.toRow = step.by;
                bool accepted = false;
                ASSERT_TRUE(session.play(move, accepted, error)) << error;
                EXPECT_TRUE(accepted);
            }
        }
    }
}

}  // namespace
