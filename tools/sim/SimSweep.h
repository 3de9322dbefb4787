#pragma once
// `morselmaw-sim sweep --from A --to B [--games G] [--jobs J] ...`: the bot over a range of
// catalogue levels on every core. Each level runs in its own process (this program again,
// as `bot --level-id N --json`), since the engine keeps process-wide state; the results go
// to a CSV table and a PNG chart of the difficulty curve (win rate and mean stars per
// level, with the win-rate bands).
#include <string>
#include <vector>

namespace sim {

// One level's row of the sweep, read back from the bot's JSON line.
struct SweepRow {
    long level = 0;
    long mode = 0;
    std::string paliers;
    int games = 0;
    int wins = 0;
    double winRate = 0;
    int stuck = 0;
    int stars[4] = {0, 0, 0, 0};
    double meanStars = 0;
    double meanMovesLeft = 0;
    double meanShuffles = 0;
    long moves = 0;
    long settledMoves = 0;
    double seconds = 0;
    long scoreP10 = 0, scoreP25 = 0, scoreP50 = 0, scoreP75 = 0, scoreP90 = 0;
    long wonScoreP50 = 0, wonScoreP85 = 0;
    // Moves that won half, 70 %, ... of the games (-1: fewer were won).
    long usedP50 = -1, usedP70 = -1, usedP80 = -1, usedP90 = -1, usedP95 = -1;
};

// The win rate a level must reach with the lookahead bot: 0.9 in the first world, else 0.6.
double sweepBand(long level);
// Reads a bot JSON line; false when it is not one.
bool parseSweepRow(const std::string& line, SweepRow& out);
std::string sweepCsvHeader();
std::string sweepCsvLine(const SweepRow& row);
// The chart: one bar per level (its win rate), the mean stars as a line, the bands, world
// boundaries every ten levels. RGBA pixels.
bool drawSweepChart(const std::vector<SweepRow>& rows, long from, long to,
                    std::vector<unsigned char>& png);
int runSweepCommand(const std::vector<std::string>& args);

}  // namespace sim
