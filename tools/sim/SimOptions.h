#pragma once
// The level simulator's command line: `morselmaw-sim play --level FILE.xml [options]`.
#include <string>
#include <vector>

namespace sim {

// One player's swap: the cell touched first, then the neighbour touched second.
struct Move {
    int fromColumn = 0, fromRow = 0;
    int toColumn = 0, toRow = 0;
    // A booster use instead ("B<product>@C,R", or "B<product>" for a touch on the widget
    // alone): the widget of `product` is touched, then the cell (fromColumn, fromRow).
    bool booster = false;
    long product = 0;
    bool hasCell = false;
    // "BUY": the player buys what the lose dialog offers (extra moves, extra time, the skip).
    bool buy = false;
};

struct Options {
    std::string command;    // "play"
    std::string levelFile;  // the `level` element's file
    long gameMode = 1;      // 1 score, 2 jelly, 3 time, 4 recipes
    long levelId = 1;       // the level's number (the tutorial levels 1 to 4 script hints)
    long maxLevel = 0;      // the player's highest unlocked level; 0: the level itself
    std::vector<long> paliers{0, 0, 0};
    long maxLose = 12;
    long nbWinLose = 0;
    std::vector<long> products;  // owned products
    bool seeded = false;
    long seed = 0;
    std::vector<Move> moves;
    bool json = false;
    // Beyond the game's own inputs: the score rules of a world file, a folder of packaged
    // assets to load the world's sheets from, the services started after each move, and
    // the engine's log on standard error.
    std::string scoresFile;
    std::string assetsDir;
    bool trace = false;
    bool verbose = false;
    // `shot`: where the picture goes, and whether it shows the board's background alone.
    std::string outFile;
    bool backgroundOnly = false;
};

// "C,R>C,R;C,R>C,R"; an empty text gives no moves. False with the reason on a malformed one.
bool parseMoves(const std::string& text, std::vector<Move>& out, std::string& error);
// False with the reason (unknown option, missing value, malformed number, no level file).
bool parseOptions(const std::vector<std::string>& args, Options& out, std::string& error);
// The usage text printed on an error.
const char* usage();

}  // namespace sim
