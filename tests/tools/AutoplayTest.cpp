// The desktop program's autoplay on packaged levels: it plays every move the level allows,
// also after the board had no move left and was reshuffled.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "SimBot.h"
#include "SimSession.h"
#include "game/ZuJellyLevelScreenLaunch.h"
#include "game/ZuJellyLevelVC.h"

namespace {

class Autoplay : public ::testing::Test {
protected:
    void TearDown() override { ZuJellyAppAutoplay(false); }
};

// Level 22 with seed 1: the board left by the first move has no valid move and is
// reshuffled, which sets no hint until a move is made. The autoplay used to wait for a
// hint for ever; it now finds the move itself and plays the level to its end.
TEST_F(Autoplay, PlaysOnAfterAReshuffleThatLeftNoHint) {
    std::map<long, sim::CatalogueLevel> catalogue;
    std::string error;
    ASSERT_TRUE(sim::readCatalogue(sim::packagedDataFile("world.xml"),
                                   sim::packagedDataFile("levels.xml"), catalogue, error))
        << error;
    const sim::CatalogueLevel& entry = catalogue.at(22);
    sim::LevelConfig config;
    config.levelId = 22;
    config.gameMode = entry.gameMode;
    config.paliers = entry.paliers;
    config.maxLose = entry.maxLose;
    config.world = 3;
    config.seeded = true;
    config.seed = 1;
    config.scoresFile = sim::packagedDataFile("world.xml");
    sim::Session session;
    ASSERT_TRUE(session.loadText(entry.levelXml, config, error)) << error;
    ZuJellyLevelVC& level = session.level();
    const long moves = level.movesLeft;
    ASSERT_GT(moves, 1);

    ZuJellyAppAutoplay(true);
    bool reshuffledWithoutHint = false;
    for (int frame = 0; frame < 60 * 60 && level.running; ++frame) {
        session.step(1.0 / 60);
        if (level.movesPlayed > 0 && level.canAnimate() && !level.hintCellA) {
            reshuffledWithoutHint = true;
        }
    }
    EXPECT_TRUE(reshuffledWithoutHint) << "the case this test is about did not happen";
    EXPECT_FALSE(level.running);
    EXPECT_TRUE(level.won || level.movesPlayed == moves)
        << level.movesPlayed << " of " << moves << " moves played";
}

}  // namespace
