#pragma once
// The small pure pieces of the rules of play that need no board: what a broken carton
// reveals, the stars a score earns, the offer a lost level makes, the booster widgets of a
// level, and which cell contents a settled board may hold. The level controller
// (ZuJellyLevelVC) applies them; tests and the simulator read them directly.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace eng {
class MenuItem;
class Node;
}  // namespace eng

// ---- products the rules read ----
constexpr long kZuProductLineBomb = 1;       // booster: the cell becomes a line bomb
constexpr long kZuProductCrossBomb = 2;      // booster: a cross bomb
constexpr long kZuProductStarBomb = 3;       // booster: a star bomb
constexpr long kZuProductWideBomb = 4;       // booster: a wide bomb
constexpr long kZuProductColourBomb = 5;     // booster: a colour bomb
constexpr long kZuProductMoreTime = 6;       // booster without a cell: 10 more seconds
constexpr long kZuProductUpgrade = 8;        // booster: a bomb one rank up, a piece a line bomb
constexpr long kZuProductExtraTime = 36;     // lose offer on a timed level
constexpr long kZuProductSkipLevel = 37;     // lose offer on the highest unlocked level
constexpr long kZuProductExtraMoves = 43;    // lose offer otherwise
constexpr long kZuProductWeakRock = 46;      // rocks break at the first hit
constexpr long kZuProductClosedVortex = 50;  // vortices stay closed
constexpr long kZuProductTameSpider = 55;    // spiders never move

// Seconds handed back by the time booster and by the bought extra time.
constexpr double kZuBoosterTimeGiveBack = 10;
constexpr double kZuExtraTimeGiveBack = 30;
// Moves the bought extra moves add (one of them is counted at once, leaving ten).
constexpr int32_t kZuExtraMovesAdded = 11;
// Arrangements a reshuffle tries before the level is lost.
constexpr int kZuShuffleMaxAttempts = 100;
// Bounds that let every move and every level end settle, far above what real boards reach:
// resolutions in a row that clear something (a board that refills into lines for ever
// stops there, its lines left for the next move), moves the celebration turns into bombs
// (the rest stay unplayed), and celebration rounds (a bomb that never goes away is left).
constexpr int kZuMaxCascades = 50;
constexpr long kZuMaxCelebratedMoves = 100;
constexpr int kZuMaxCelebrationRounds = 500;

// Which entry of `weights` a broken carton reveals for a draw `r` in [0, sum of weights]:
// entries are walked in order, adding up their weights, and the first whose running total
// reaches `r` wins. An entry of weight 0 (or below) is never chosen, even for r = 0; a list
// without any positive weight counts as three equal weights.
size_t ZuJellyCartonPick(const std::vector<int32_t>& weights, double r);
// The sum the draw is taken over (3 when no weight is positive).
double ZuJellyCartonWeightSum(const std::vector<int32_t>& weights);

// Stars of a won level: 1 below t2, 2 from t2, 3 from t3 (a missing threshold is never
// reached).
int ZuJellyStarsForScore(long score, const std::vector<long>& paliers);

// The product a lost level offers: the level skip on the player's highest unlocked level,
// extra time on a timed level, extra moves otherwise.
long ZuJellyEndOffer(long levelId, long maxLevel, long gameMode);

// Contents a cell of a settled board may hold: empty, characters, bonuses and obstacles.
bool ZuJellyIsKnownCellId(int32_t id);

// One booster widget of the level screen. Each booster slot has two, at the same place: the
// one shown at rest and the one shown while the booster is armed. The nodes belong to the
// scene graph; the record only points at them.
struct ZuJellyBoosterWidget {
    long productId = 0;               // the booster product (1..8)
    std::string kind;                 // the stored item kind the uses are charged to
    std::string imageFile;            // the booster's picture, also dragged by the finger
    eng::MenuItem* button = nullptr;  // the touch area
    eng::Node* view = nullptr;        // what is shown (hidden while the other one is)
    eng::Node* countLabel = nullptr;  // the count shown on the widget, when there is one
    long stock = 0;                   // owned and free uses when the level started
    std::vector<long> usedItems;      // whole seconds of each use during this level
};
