// The playing bot: its forecast is the same game played on in a copy, its games replay for
// a seed, its results follow the level's rules, the lookahead finds the move that wins, and
// the sweep writes its table and chart.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "SimBot.h"
#include "SimSession.h"
#include "engine/Image.h"
#include "game/ZuJellyLevelVC.h"
#include "game/ZuJellyRules.h"
#include "support/ShellCommand.h"
#include "support/TempDir.h"
#include "utils/ZuRand.h"

namespace {

// Set by the build and used without a trailing slash, so callers append "/board_9x9.xml"
// themselves.
const std::string kFixtures = MORSELMAW_LEVEL_FIXTURES;

// A file that cannot be opened gives an empty string and no test failure here, so a missing
// fixture only shows once the empty level text is loaded. Binary mode keeps the bytes exactly as
// stored.
std::string readText(const std::string& path) {
    std::string out;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
        std::fclose(f);
    }
    return out;
}

// Builds a catalogue entry by hand, so a test can pick the mode and star thresholds without a
// world file. Fields not set here keep their defaults, and the id 50 is the same for each level
// built this way.
sim::CatalogueLevel levelFromText(const std::string& xml, long mode, std::vector<long> paliers) {
    sim::CatalogueLevel level;
    level.id = 50;
    level.gameMode = mode;
    level.paliers = std::move(paliers);
    level.levelXml = xml;
    return level;
}

// Gives the tests one common setup, so that runs differ only in policy, number of games and seed.
// The width of 4 is a starting value; the lookahead test replaces it.
sim::BotOptions options(sim::BotPolicy policy, int games, long seed) {
    sim::BotOptions o;
    o.policy = policy;
    o.games = games;
    o.seed = seed;
    o.width = 4;
    o.worldFile = sim::packagedDataFile("world.xml");
    return o;
}

// The first pair of neighbours the level accepts as a move, scanning rows from the top.
bool firstValidMove(ZuJellyLevelVC& level, sim::Move& out) {
    // Tries each cell with its right neighbour (k = 0), then with the one below (k = 1), so a pair
    // is tested once, from its left or upper cell. In the last column or row the neighbour's
    // coordinate equals columns or rows, which leaves it to getCell and cellSwapMatchTest to turn
    // that pair down. When nothing matches, out keeps its old values.
    for (int r = 0; r < level.rows; ++r) {
        for (int c = 0; c < level.columns; ++c) {
            for (int k = 0; k < 2; ++k) {
                const int c2 = c + (k == 0 ? 1 : 0), r2 = r + (k == 1 ? 1 : 0);
                if (!level.cellSwapMatchTest(level.getCell(c, r), level.getCell(c2, r2))) continue;
                out.fromColumn = c;
                out.fromRow = r;
                out.toColumn = c2;
                out.toRow = r2;
                return true;
            }
        }
    }
    return false;
}

// Copies the ids in the order of level.cells, so two snapshots of one level compare cell by cell.
// Only ids are kept; changes in score, moves or jelly need measureOutcome.
std::vector<int32_t> boardIds(const ZuJellyLevelVC& level) {
    std::vector<int32_t> ids;
    for (const auto& cell : level.cells) ids.push_back(cell.id);
    return ids;
}

// Uses EXPECT throughout, so one run reports each field that differs. The accepted flag is
// compared too, so both sides must have it set in the same way.
void expectSameOutcome(const sim::BotOutcome& a, const sim::BotOutcome& b) {
    EXPECT_EQ(a.ok, b.ok);
    EXPECT_EQ(a.accepted, b.accepted);
    EXPECT_EQ(a.running, b.running);
    EXPECT_EQ(a.score, b.score);
    EXPECT_EQ(a.movesLeft, b.movesLeft);
    EXPECT_EQ(a.jellyCount, b.jellyCount);
    EXPECT_EQ(a.jellyLayers, b.jellyLayers);
    EXPECT_EQ(a.bonuses, b.bonuses);
}

TEST(SimBot, AForecastIsTheGamePlayedOnInACopyAndLeavesThisOneAlone) {
    sim::Session session;
    sim::LevelConfig config;
    config.seeded = true;
    config.seed = 5;
    config.scoresFile = sim::packagedDataFile("world.xml");
    std::string error;
    ASSERT_TRUE(session.loadFile(kFixtures + "/board_9x9.xml", config, error)) << error;
    ZuJellyLevelVC& level = session.level();
    sim::Move move;
    ASSERT_TRUE(firstValidMove(level, move));
    const std::vector<int32_t> idsBefore = boardIds(level);
    const sim::BotOutcome before = sim::measureOutcome(level);

    // 777 seeds the refill in the copy. The same number has to be seeded again before the real
    // move below, or other pieces would fall and the two outcomes could not be compared.
    const sim::BotOutcome forecast = sim::forecastMove(session, move, 777);
    ASSERT_TRUE(forecast.ok);
    EXPECT_TRUE(forecast.accepted);
    EXPECT_EQ(forecast.movesLeft, before.movesLeft - 1);
    EXPECT_GT(forecast.score, before.score);
    // Nothing of the copy's move reached this game.
    EXPECT_EQ(boardIds(level), idsBefore);
    // Equal ids would not reveal a changed score or move count, so the whole outcome is measured
    // again.
    expectSameOutcome(sim::measureOutcome(level), before);

    // Played here with the same refill, the move ends where the copy's did.
    ZuRandSeed(777);
    bool accepted = false;
    ASSERT_TRUE(session.play(move, accepted, error)) << error;
    sim::BotOutcome played = sim::measureOutcome(level);
    // measureOutcome is handed only the level, not the move, so the answer from play is filled in
    // before the comparison with the forecast.
    played.accepted = accepted;
    expectSameOutcome(played, forecast);
}

TEST(SimBot, GamesReplayForASeedAndFollowTheRulesOfTheLevel) {
    const sim::CatalogueLevel level =
        levelFromText(readText(kFixtures + "/board_9x9.xml"), 1, {0, 3000, 6000});
    for (sim::BotPolicy policy : {sim::BotPolicy::Greedy, sim::BotPolicy::Lookahead}) {
        SCOPED_TRACE(policy == sim::BotPolicy::Greedy ? "greedy" : "lookahead");
        sim::LevelReport first, again, other;
        std::string error;
        ASSERT_TRUE(sim::runBotLevel(level, options(policy, 2, 9), first, error)) << error;
        ASSERT_TRUE(sim::runBotLevel(level, options(policy, 2, 9), again, error)) << error;
        // The third run changes only the seed. Without it, a bot that ignored its seed would also
        // pass the equality checks.
        ASSERT_TRUE(sim::runBotLevel(level, options(policy, 2, 10), other, error)) << error;
        EXPECT_EQ(first.scores, again.scores);
        EXPECT_EQ(first.movesUsed, again.movesUsed);
        EXPECT_NE(first.scores, other.scores);
        // A score level with a first threshold of 0 is won after its 40 moves, with the
        // stars its score earns.
        EXPECT_EQ(first.wins, 2);
        EXPECT_EQ(first.stuck, 0);
        // Two games of 40 moves each make 80.
        EXPECT_EQ(first.moves, 80);
        // Recounts the stars from the reported scores with the game's own rule, so the report's
        // tally is checked against its own list of scores. The index is the number of stars, 0 to
        // 3.
        int stars[4] = {0, 0, 0, 0};
        for (long score : first.scores) ++stars[ZuJellyStarsForScore(score, level.paliers)];
        for (int s = 0; s < 4; ++s) EXPECT_EQ(first.stars[s], stars[s]) << s << " stars";
    }
}

// One move left. Swapping (3,4) down makes three 1s beside the only crate, which the recipe
// asks for: the level is won. Swapping (2,0) down makes five 2s in row 1, a colour bomb
// and many more points, which the board alone prefers, but it collects nothing.
constexpr const char* kOneMoveRecipe = R"(<level nbStrokes="1" bonus="1">
  <missions><mission type="receipe"><item param="20" value="1"/></mission></missions>
  <symbols patterns="1,2,3,4,5"/>
  <map data="[[[1,0,3,0,0],[1,0,4,0,0],[1,0,2,0,0],[1,0,3,0,0],[1,0,4,0,0],[1,0,5,0,0]],
              [[1,0,2,0,0],[1,0,2,0,0],[1,0,3,0,0],[1,0,2,0,0],[1,0,2,0,0],[1,0,4,0,0]],
              [[1,0,4,0,0],[1,0,5,0,0],[1,0,4,0,0],[1,0,5,0,0],[1,0,3,0,0],[1,0,3,0,0]],
              [[1,0,5,0,0],[1,0,3,0,0],[1,0,5,0,0],[1,0,4,0,0],[1,0,5,0,0],[1,0,4,0,0]],
              [[1,0,3,0,0],[1,0,4,0,0],[1,0,3,0,0],[1,0,1,0,0],[1,0,4,0,0],[1,0,5,0,0]],
              [[1,0,20,0,0],[1,0,1,0,0],[1,0,1,0,0],[1,0,3,0,0],[1,0,5,0,0],[1,0,3,0,0]]]"/>
</level>)";

TEST(SimBot, TheLookaheadPlaysTheMoveThatWins) {
    const sim::CatalogueLevel level = levelFromText(kOneMoveRecipe, 4, {10, 20, 30});
    sim::BotOptions o = options(sim::BotPolicy::Lookahead, 3, 4);
    o.width = 50;
    sim::LevelReport report;
    std::string error;
    ASSERT_TRUE(sim::runBotLevel(level, o, report, error)) << error;
    // Each game has a single move and the board a single crate, so three wins in three games mean
    // the bot passed over the higher scoring colour bomb each time.
    EXPECT_EQ(report.wins, 3);
    EXPECT_EQ(report.stuck, 0);
}

// The exit code starts at -1, so a run that was never filled in does not look like a success.
struct SimRun {
    int exitCode = -1;
    std::string out, err;
};

// The program's error output goes to a file in dir and is read back, which keeps it apart from the
// standard output that runShell returns. The arguments reach the shell as they are, so a caller
// has to quote paths itself, as the sweep test does for --out.
SimRun runSim(const std::string& arguments, const TempDir& dir) {
    const std::string command = std::string("'") + MORSELMAW_SIM_PROGRAM + "' " + arguments +
                                " 2>'" + dir.file("err") + "'";
    const ShellRun shell = runShell(command);
    SimRun run;
    run.exitCode = shell.exitCode;
    run.out = shell.out;
    run.err = dir.read("err");
    return run;
}

TEST(SimBot, TheSweepWritesATableRowAndABarPerLevel) {
    TempDir dir;
    const SimRun run = runSim(
        "sweep --from 5 --to 6 --games 1 --policy greedy --jobs 2 --out '" + dir.path() + "'", dir);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string csv = dir.read("sweep.csv");
    size_t lines = 0;
    for (char c : csv) lines += c == '\n';
    // The heading plus one row each for levels 5 and 6; the last row counts only if it ends with a
    // newline.
    EXPECT_EQ(lines, 3u) << csv;
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(csv.rfind("level,world,mode,", 0), 0u);
    // The leading newline ties the match to the start of a row: level 5, world 1. Without it, a
    // row for level 15 would match as well.
    EXPECT_NE(csv.find("\n5,1,"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\n6,1,"), std::string::npos) << csv;
    const std::string png = dir.read("sweep.png");
    eng::Image image;
    ASSERT_TRUE(eng::decodeImage(reinterpret_cast<const uint8_t*>(png.data()), png.size(), image));
    EXPECT_GE(image.width, 1100);
    EXPECT_GT(image.height, 400);
}

TEST(SimBot, CommandLineErrorsSayWhatIsWrong) {
    TempDir dir;
    const SimRun noLevel = runSim("bot --games 2", dir);
    // Exit code 2 stands for a command line that is incomplete or has a bad value; 1 stands for a
    // well-formed request that fails, such as a level the catalogue does not have.
    EXPECT_EQ(noLevel.exitCode, 2);
    EXPECT_NE(noLevel.err.find("--level-id"), std::string::npos) << noLevel.err;
    const SimRun unknown = runSim("bot --level-id 999", dir);
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_NE(unknown.err.find("level 999"), std::string::npos) << unknown.err;
    const SimRun badPolicy = runSim("bot --level-id 1 --policy clever", dir);
    EXPECT_EQ(badPolicy.exitCode, 2);
}

}  // namespace
