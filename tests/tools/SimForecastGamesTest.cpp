// The lookahead bot plays the games it played when every forecast ran in a forked copy of
// the process: the table below was recorded from that build (catalogue levels of each goal
// kind, a timed one among them), game by game; only the timed level's rows were taken
// again later, by the in-process build, when the board's cell size changed (see there). A forecast that leaked into the game, or
// forecast a different future, changes a move somewhere and the scores move with it.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "SimBot.h"
#include "SimSession.h"
#include "engine/Random.h"
#include "platform/headless/Headless.h"
#include "game/ZuJellyLevelVC.h"
#include "utils/ZuRand.h"

namespace {

struct RecordedGames {
    long levelId;
    long seed;
    int width;
    std::vector<long> scores;
    std::vector<long> movesUsed;  // LONG_MAX for a lost game
    long settledMoves;
};

const std::vector<RecordedGames>& recorded() {
    static const std::vector<RecordedGames> table = {
        {5, 3, 4, {7610, 13540}, {26, 26}, 276},
        {5, 8, 4, {9870, 9750}, {26, 26}, 276},
        {12, 3, 4, {18340, 14240}, {14, 27}, 211},
        {12, 8, 4, {20320, 16540}, {19, 26}, 231},
        // Timed. Its recorded games came back once a fading tip's OK button stopped
        // swallowing the taps right after it (where the button fell on the board changed
        // the games, not the pieces' fall).
        {17, 3, 4, {11050, 9080}, {35, 36}, 349},
        {17, 8, 4, {12480, 10150}, {30, 34}, 325},
        {30, 3, 4, {8860, 8490}, {8, 8}, 84},
        {30, 8, 4, {9390, 8290}, {LONG_MAX, LONG_MAX}, 146},
        // Level 42 played again since its tip's OK button stopped taking the taps meant
        // for the board while the tip fades out.
        {42, 3, 4, {5690, 6610}, {24, 21}, 204},
        {42, 8, 4, {6610, 5500}, {20, 18}, 180},
    };
    return table;
}

const std::map<long, sim::CatalogueLevel>& catalogue() {
    static const std::map<long, sim::CatalogueLevel> levels = [] {
        std::map<long, sim::CatalogueLevel> out;
        std::string error;
        EXPECT_TRUE(sim::readCatalogue(sim::packagedDataFile("world.xml"),
                                       sim::packagedDataFile("levels.xml"), out, error))
            << error;
        return out;
    }();
    return levels;
}

sim::LevelReport play(long levelId, long seed, int width) {
    sim::BotOptions o;
    o.policy = sim::BotPolicy::Lookahead;
    o.games = 2;
    o.seed = seed;
    o.width = width;
    o.worldFile = sim::packagedDataFile("world.xml");
    o.levelsFile = sim::packagedDataFile("levels.xml");
    sim::LevelReport report;
    std::string error;
    const auto found = catalogue().find(levelId);
    EXPECT_NE(found, catalogue().end()) << levelId;
    if (found == catalogue().end()) return report;
    EXPECT_TRUE(sim::runBotLevel(found->second, o, report, error)) << error;
    return report;
}

std::string list(const std::vector<long>& values) {
    std::string out;
    for (long v : values) out += (out.empty() ? "" : ", ") + std::to_string(v);
    return out;
}

TEST(SimForecastGames, TheLookaheadPlaysTheGamesRecordedWithForkedForecasts) {
    // MORSELMAW_RECORD_GAMES=1 prints the table rows for the build at hand instead.
    if (std::getenv("MORSELMAW_RECORD_GAMES")) {
        const long levels[] = {5, 12, 17, 30, 42};
        for (long id : levels) {
            for (long seed : {3L, 8L}) {
                const sim::LevelReport r = play(id, seed, 4);
                std::printf("        {%ld, %ld, 4, {%s}, {%s}, %ld},\n", id, seed,
                            list(r.scores).c_str(), list(r.movesUsed).c_str(), r.settledMoves);
            }
        }
        return;
    }
    ASSERT_FALSE(recorded().empty());
    for (const RecordedGames& games : recorded()) {
        SCOPED_TRACE("level " + std::to_string(games.levelId) + " seed " +
                     std::to_string(games.seed));
        const sim::LevelReport r = play(games.levelId, games.seed, games.width);
        EXPECT_EQ(r.scores, games.scores);
        EXPECT_EQ(r.movesUsed, games.movesUsed);
        EXPECT_EQ(r.settledMoves, games.settledMoves);
        EXPECT_EQ(r.stuck, 0);
    }
}

// A game's state as far as anything after it could tell: the board and counters, the
// clocks, the random generator, the queue's timing and the pieces' layer. (An effect still
// in flight when a forecast starts, a star on its way to the gauge, ends with it, a moment
// before it would have: the controller's own children are not compared.)
std::string fingerprint(sim::Session& session, int move) {
    ZuJellyLevelVC& level = session.level();
    std::string out = sim::stateJson(level, move, true);
    out += " now=" + std::to_string(session.headless().clock().now());
    out += " elapsed=" + std::to_string(level.elapsedTime);
    out += " random=" + std::to_string(eng::Random::get().state());
    if (!level.cells.empty() && level.cells[0].pieceLayer) {
        out += " pieces=" + std::to_string(level.cells[0].pieceLayer->childCount());
    }
    out += " delay=" + std::to_string(session.app().getServiceDelayUntil());
    return out;
}

std::vector<sim::Move> validMoves(ZuJellyLevelVC& level) {
    std::vector<sim::Move> out;
    for (int r = 0; r < level.rows; ++r) {
        for (int c = 0; c < level.columns; ++c) {
            for (int k = 0; k < 2; ++k) {
                const int c2 = c + (k == 0 ? 1 : 0), r2 = r + (k == 1 ? 1 : 0);
                if (!level.cellSwapMatchTest(level.getCell(c, r), level.getCell(c2, r2))) continue;
                sim::Move m;
                m.fromColumn = c;
                m.fromRow = r;
                m.toColumn = c2;
                m.toRow = r2;
                out.push_back(m);
            }
        }
    }
    return out;
}

// Plays the last valid move each time, the refill seeded per move; before each, forecasts
// every valid move when asked to. The fingerprints after each move.
std::vector<std::string> playLevel(long mode, int moves, bool forecast) {
    sim::Session session;
    sim::LevelConfig config;
    config.seeded = true;
    config.seed = 11;
    config.gameMode = mode;
    config.scoresFile = sim::packagedDataFile("world.xml");
    std::string error;
    std::vector<std::string> out;
    std::string xml;
    if (std::FILE* f = std::fopen(MORSELMAW_LEVEL_FIXTURES "/board_9x9.xml", "rb")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) xml.append(buffer, n);
        std::fclose(f);
    }
    // A timed level gets a minute.
    if (mode == 3) xml.replace(xml.find("<level ") + 7, 0, "time=\"60\" ");
    EXPECT_TRUE(session.loadText(xml, config, error)) << error;
    for (int i = 0; i < moves && session.level().running; ++i) {
        // Time passes between moves, as on a timed level a player thinks.
        session.step(0.25);
        EXPECT_TRUE(session.settle(&error)) << error;
        const std::vector<sim::Move> valid = validMoves(session.level());
        if (valid.empty()) break;
        if (forecast) {
            const std::string before = fingerprint(session, i);
            long seed = 500;
            for (const sim::Move& m : valid) {
                bool called = false;
                EXPECT_TRUE(session.forecast(m, ++seed, [&](bool) { called = true; }, error))
                    << error;
                EXPECT_TRUE(called);
            }
            EXPECT_EQ(fingerprint(session, i), before);
        }
        ZuRandSeed(1000 + i);
        bool accepted = false;
        EXPECT_TRUE(session.play(valid.back(), accepted, error)) << error;
        EXPECT_TRUE(accepted);
        out.push_back(fingerprint(session, i));
    }
    return out;
}

// A board whose pieces are still moving is not forecast: what is under way could not be
// taken back.
TEST(SimForecastGames, OnlyASettledBoardIsForecast) {
    sim::Session session;
    sim::LevelConfig config;
    config.seeded = true;
    config.seed = 4;
    std::string error;
    ASSERT_TRUE(session.loadFile(std::string(MORSELMAW_LEVEL_FIXTURES) + "/board_9x9.xml", config,
                                 error))
        << error;
    const std::vector<sim::Move> valid = validMoves(session.level());
    ASSERT_GE(valid.size(), 2u);
    session.tap(valid[0].fromColumn, valid[0].fromRow);
    session.tap(valid[0].toColumn, valid[0].toRow);
    ASSERT_GT(session.app().getServiceLock(), 0);  // the swap is on its way
    const std::string moving = fingerprint(session, 0);
    bool called = false;
    EXPECT_FALSE(session.forecast(valid[1], 3, [&](bool) { called = true; }, error));
    EXPECT_FALSE(called);
    EXPECT_EQ(error, "a forecast needs a settled board");
    EXPECT_EQ(fingerprint(session, 0), moving);
    ASSERT_TRUE(session.settle(&error)) << error;
    EXPECT_TRUE(session.forecast(valid[1], 3, [&](bool) { called = true; }, error)) << error;
    EXPECT_TRUE(called);
}

// Forecasts leave nothing behind: a game with them plays on exactly as one without, on a
// score level and on a timed one, move after move.
TEST(SimForecastGames, AGameWithForecastsPlaysOnAsOneWithout) {
    for (long mode : {1L, 3L}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        const std::vector<std::string> plain = playLevel(mode, 6, false);
        const std::vector<std::string> forecast = playLevel(mode, 6, true);
        EXPECT_EQ(plain.size(), 6u);
        EXPECT_EQ(forecast, plain);
    }
}

}  // namespace
