#pragma once
// The playing bot: `morselmaw-sim bot` plays a level game after game through the real game
// code (a Session per game) and reports how it went. Each move it lists the valid moves the
// level itself accepts (cellSwapMatchTest) and picks one:
//   greedy    — scores each move on the board as it is, by what the swap matches and
//               what that does for the level's goal (jelly under it, recipes, obstacles
//               beside it, bonuses it makes or fires);
//   lookahead — plays the best greedy candidates forward, each on the game itself and then
//               taken back (board, counters, queue, views, clock and random generator kept
//               aside and put back), with a fresh random refill so the bot does not see
//               the pieces to come, and keeps the move whose settled result serves the
//               goal best.
// Same seed, same games.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "SimOptions.h"

class ZuJellyLevelVC;

namespace sim {

class Session;

// One level as the catalogue gives it: the world file's entry and the levels file's element.
struct CatalogueLevel {
    long id = 0;
    long gameMode = 1;
    std::vector<long> paliers{0, 0, 0};
    long maxLose = 12;
    std::string levelXml;  // the `level` element, serialized
};

// Reads every level entry of a world file (root/worlds/*/levels/*) and every level element
// of a levels file (root/levels/*). Levels missing from either are left out. False with
// the reason when a file cannot be read or holds neither list.
bool readCatalogue(const std::string& worldFile, const std::string& levelsFile,
                   std::map<long, CatalogueLevel>& out, std::string& error);

enum class BotPolicy { Greedy, Lookahead };

struct BotOptions {
    long levelId = 0;        // from the catalogue, unless levelFile is given
    std::string levelFile;   // a single level file instead
    std::string worldFile;   // default: the packaged data's world.xml
    std::string levelsFile;  // default: the packaged data's levels.xml
    int games = 20;
    long seed = 1;
    BotPolicy policy = BotPolicy::Lookahead;
    int width = 10;            // lookahead: candidates played forward per move
    double thinkSeconds = -1;  // idle time before each move; <0: 1 s on timed levels, else 0
    bool json = false;
    // For --level FILE: what the catalogue would say.
    long gameMode = 1;
    std::vector<long> paliers{0, 0, 0};
    long maxLose = 12;
};

// The outcome of one game.
struct GameResult {
    bool won = false;
    int stars = 0;
    long score = 0;
    long movesLeft = 0;    // moves left when the level stopped (frozen at a win)
    long movesPlayed = 0;  // counted moves (the celebration's bombs count too)
    long movesUsed = 0;    // moves the player made before the level stopped
    long shuffles = 0;     // reshuffles of a board without a move
    long forecastMoves = 0;
    bool stuck = false;  // a move that never settled, or a board the bot could not play
};

// A level's summary over its games.
struct LevelReport {
    long levelId = 0;
    long gameMode = 1;
    std::vector<long> paliers;
    int games = 0;
    int wins = 0;
    int stuck = 0;
    int stars[4] = {0, 0, 0, 0};
    double meanStars = 0;      // over all games, a loss counting 0
    double meanMovesLeft = 0;  // over won games
    double meanShuffles = 0;   // per game
    long moves = 0;            // moves the games counted
    long settledMoves = 0;     // every settled move, forecasts included
    double seconds = 0;        // wall time
    std::vector<long> scores;  // final score of each game, in game order
    std::vector<long> wonScores;
    // Moves used to win each game, a lost game counting as more than any (LONG_MAX).
    std::vector<long> movesUsed;
};

// What a settled board says about the level's goal.
struct BotOutcome {
    bool ok = false;        // the move was played and settled
    bool accepted = false;  // the level kept the swap
    bool running = false;
    bool won = false;
    long score = 0;
    long movesLeft = 0;
    long jellyCount = 0;
    long jellyLayers = 0;
    long receipesLeft = 0;
    long bonuses = 0;
    long blobs = 0;
    long obstacles = 0;
};
BotOutcome measureOutcome(const ZuJellyLevelVC& level);
// Plays `move` with a refill drawing from `childSeed` and returns the settled result; the
// session's game is left exactly as it was (Session::forecast).
BotOutcome forecastMove(Session& session, const Move& move, long childSeed);

bool parseBotOptions(const std::vector<std::string>& args, BotOptions& out, std::string& error);
// Plays one game of `level` with `seed`.
bool playBotGame(const CatalogueLevel& level, const BotOptions& options, long seed, GameResult& out,
                 std::string& error);
// Plays options.games games and summarises them.
bool runBotLevel(const CatalogueLevel& level, const BotOptions& options, LevelReport& out,
                 std::string& error);
// One JSON object (no line feed) and the text form for people.
std::string reportJson(const LevelReport& report);
std::string reportText(const LevelReport& report);
// The value at fraction q (0..1) of the sorted values; 0 for none.
long percentile(std::vector<long> values, double q);
// `morselmaw-sim bot ...`: the exit code.
int runBotCommand(const std::vector<std::string>& args);
// The packaged data folder's file of that name.
std::string packagedDataFile(const std::string& name);

}  // namespace sim
