// The lookahead bot plays the games it played when every forecast ran in a forked copy of
// the process: the table below was recorded from that build (catalogue levels of each goal
// kind, a timed one among them), game by game. A forecast that leaked into the game, or
// forecast a different future, changes a move somewhere and the scores move with it.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "SimBot.h"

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
        {17, 3, 4, {11050, 9080}, {35, 36}, 349},
        {17, 8, 4, {12480, 10150}, {30, 34}, 325},
        {30, 3, 4, {8860, 8490}, {8, 8}, 84},
        {30, 8, 4, {9390, 8290}, {LONG_MAX, LONG_MAX}, 146},
        {42, 3, 4, {5690, 5770}, {24, 26}, 249},
        {42, 8, 4, {6790, 5500}, {13, 18}, 144},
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

}  // namespace
