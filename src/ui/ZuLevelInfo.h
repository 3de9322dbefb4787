#pragma once
// The world catalogue's records: one ZuLevelInfo per level (what the world file says about
// it and what the player achieved), the game-wide record made from the world file, and what
// a finished level hands to the application to be settled. The application keeps the
// records for its whole life (ZuApp::getLevelInfo); the map's nodes they point at belong
// to the scene graph. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Node.h"

class ZuXmlNode;

// Worlds of ten levels, 23 of them.
constexpr long kZuLevelCountPerWorld = 10;
constexpr long kZuWorldCount = 23;
constexpr long kZuLevelCount = kZuLevelCountPerWorld * kZuWorldCount;

// Whether n names a level (1..230). Level numbers from files and from the server are
// checked with it before anything, file names included, is made from them.
inline bool ZuLevelIdIsValid(long n) {
    return n >= 1 && n <= kZuLevelCount;
}
// The world of level n: (n - 1) div 10 + 1.
inline long ZuLevelWorldOf(long n) {
    return (n - 1) / kZuLevelCountPerWorld + 1;
}

struct ZuLevelInfo {
    virtual ~ZuLevelInfo() = default;

    int32_t world = 1;
    int32_t id = 0;
    int32_t rank = 0;
    int32_t sight = 0;
    int32_t maxLose = 12;               // losses before the refill starts helping
    std::vector<int32_t> itemsAllowed;  // booster kinds offered before play
    bool quickplay = false;
    bool unlocked = false;
    int32_t nbStars = 0;           // best stars, never lowered
    int32_t lastUpdateConfig = 0;  // version of the level file the world file announces
    int32_t idVersion = 0;
    bool bonus = false;
    bool fury = false;
    int32_t gameMode = 0;  // 1 score, 2 jelly, 3 time, 4 recipes
    int32_t reward = 0;    // coins of the first win
    int32_t lockItems = 0;
    int32_t shopElementId = -1;  // product granted when a win first unlocks the next level
    int32_t scoreMax = 0;
    std::vector<int32_t> paliers;  // star thresholds t1, t2, t3
    std::string goal;
    std::string goalTid;
    // A world file named this level: only such levels can be played.
    bool declared = false;

    // The level's button on the world map and what it shows (none until the map is built).
    eng::Ref<eng::Node> mapButton;
    eng::Ref<eng::Node> mapLabel;    // the number label, coloured by the lock state
    eng::Ref<eng::Node> mapOverlay;  // holds the stars badge and the mode logo
    eng::Ref<eng::Node> mapStars;
    eng::Ref<eng::Node> mapLogo;
    std::string mapStarsImage;
    std::string mapLogoImage;
};

// The game-wide record the world file fills besides the levels; the game keeps its score
// rules in it.
struct ZuWorld {
    virtual ~ZuWorld() = default;
    // The world file's config/scores element.
    virtual void loadWorldXmlScores(const ZuXmlNode& scores) { (void)scores; }
};

// One booster slot of a finished level: what it is and when each use was made.
struct ZuLevelBoosterUses {
    long productId = 0;
    std::string kind;         // the stored item kind the uses are charged to
    std::vector<long> dates;  // whole seconds since the epoch, in order of use
};

// What the level controller tells the application about a level that stops: the result
// record and the settling read it.
struct ZuLevelResult {
    long movesPlayed = 0;
    bool won = false;
    bool lifeTaken = false;  // the first move's life came from the regenerating lives
    double startTime = 0;
    long inGameScore = 0;
    long score = 0;
    long remainingStrokes = 0;
    long levelVersion = 0;
    std::vector<ZuLevelBoosterUses> boosters;  // in slot order
};
