#pragma once
// One simulated level: the real game code (the application with its service queue, the
// level controller with its steps, animations and touches) on the headless backend, with
// its virtual clock. Nothing is drawn and no request leaves the process.
//
// Time: while only animations run (the queue is held by moving pieces or by the delay of a
// one-shot effect) the clock jumps straight to the moment they end, so a move settles in
// a handful of frames. Same seed and moves, same run, byte for byte.
//
// One session at a time per process (the engine's stage, clock and random generator are
// process-wide). Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SimOptions.h"
#include "engine/Geometry.h"
#include "engine/Object.h"

class ZuJellyApp;
class ZuJellyLevelVC;
namespace eng::headless {
class Headless;
class HeadlessInput;
}  // namespace eng::headless

namespace sim {

// What the catalogue, the player's record and the shop would tell the level.
struct LevelConfig {
    long levelId = 1;
    long maxLevel = 0;  // the player's highest unlocked level; 0: the level itself
    long gameMode = 1;
    std::vector<long> paliers{0, 0, 0};
    long maxLose = 12;
    long nbWinLose = 0;
    std::vector<long> products;
    long world = 1;
    bool seeded = false;
    long seed = 0;
    std::string scoresFile;  // a world file whose config/scores element gives the score rules
    std::string assetsDir;   // packaged assets to read sheets from; empty: none
};

LevelConfig levelConfigFrom(const Options& options);

class Session {
public:
    // A fixed start time, so that runs replay exactly.
    static constexpr double kEpoch = 1700000000.0;
    // A move that has not settled after this much virtual time is reported as stuck.
    static constexpr double kSettleLimitSeconds = 600;

    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Reads the level file, loads the level through all its stages, starts play (as the
    // start dialog's Play would) and waits until the board is ready for the first touch.
    // False with the reason (unreadable file, no level element, refused level, stuck).
    bool loadFile(const std::string& path, const LevelConfig& config, std::string& error);
    bool loadText(const std::string& xml, const LevelConfig& config, std::string& error);
    // Drives a level that `app` opened itself (through its catalogue, its start and goal
    // dialogs) instead of one loaded here; play may begin once it has settled.
    void attach(const eng::Ref<ZuJellyApp>& app, ZuJellyLevelVC* level);

    // Whether a move's cells lie on the board.
    bool onBoard(const Move& move) const;
    // Plays a move as a player would (a touch on the first cell, a touch on the second),
    // then waits until the board has settled; `accepted` tells whether the swap was kept.
    bool play(const Move& move, bool& accepted, std::string& error);
    // Plays a move as play() does, with the refill drawing from `seed`, calls `settled` on
    // the settled board (with whether the swap was kept) and takes the whole move back:
    // board, counters, views, queue, clock and random generator are as before, as if it
    // had never been played. False when the move did not settle (`settled` is not called).
    // Only on a settled board.
    bool forecast(const Move& move, long seed, const std::function<void(bool accepted)>& settled,
                  std::string& error);
    // Runs frames, jumping the clock over pure animation time, until no step waits, none
    // runs and nothing holds the lock. False when that does not happen within the limit.
    bool settle(std::string* error = nullptr);
    // One tap on the cell at (column, row), held for one frame.
    void tap(int column, int row);
    // A booster use: a tap on the widget of `move.product`, then one on the move's cell
    // when it names one. `accepted` tells whether a use was charged.
    bool playBooster(const Move& move, bool& accepted, std::string& error);
    // Once the level has stopped: plays on until its end sequence (the celebration, the
    // end banner or the lose dialog) has finished.
    bool settleEnd(std::string* error = nullptr);
    // The scene point of a booster slot's widget.
    eng::Vec2 boosterPoint(size_t slot) const;
    // The scene point of a cell's centre (also for holes, from the board's pitch).
    eng::Vec2 cellPoint(int column, int row) const;
    // One frame of `seconds` (0 allowed): the clock moves, then the frame runs.
    void step(double seconds);

    ZuJellyLevelVC& level() const { return *mLevel; }
    ZuJellyApp& app() const { return *mApp; }
    eng::headless::Headless& headless() const { return *mHeadless; }
    // The custom services started since the last call, by id, in order.
    std::vector<int> takeStartedSteps();
    // Every line the engine logged.
    const std::vector<std::string>& logLines() const;
    // Log lines are also copied to standard error.
    void setEchoLog(bool echo);
    uint64_t frameCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
    std::unique_ptr<eng::headless::Headless> mHeadless;
    eng::Ref<ZuJellyApp> mApp;
    eng::Ref<ZuJellyLevelVC> mLevel;
};

// The state line of the simulator: one JSON object (rows from the top, cells from the left).
std::string stateJson(const ZuJellyLevelVC& level, int move, bool accepted);
// The same for people: a header line and the board as a grid.
std::string stateText(const ZuJellyLevelVC& level, int move, bool accepted);

}  // namespace sim
