/*
 * Checks how a level counts time: play time and the idle hint, pausing, the service lock held
 * while a piece moves, and the countdown of a timed level. The Turn tests share a fixture that
 * loads one fixed 4 by 4 board; they set the level's timers and cells directly, then advance the
 * session and read the same fields back. Stepping the session runs frames, while a sleep followed
 * by updateTime tries a single clock reading. The timed test builds its own session in game mode 3
 * and follows the ticking through the audio recorder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "game/ZuJellyLevelTestSupport.h"
#include "game/ZuJellyLevelVC.h"
#include "platform/headless/Headless.h"
#include "ui/ZuApp.h"
#include "utils/ZuTime.h"

namespace {

using leveltest::LevelTest;
using leveltest::levelXml;

// Swapping (1, 0) and (1, 1) turns the top row into 1 1 1 4; the hint test points at these two
// cells.
const std::vector<std::string> kBoard = {"1 2 1 4", "4 1 5 6", "5 6 4 2", "2 3 6 5"};

class Turn : public LevelTest {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test touches a level that
    // did not load.
    void SetUp() override { ASSERT_TRUE(load(levelXml(kBoard))); }
    // Play time starts counting from here.
    void startClock() {
        // Time is measured from lastTime, so it has to be set to now; zeroing the timers alone
        // would let the first step count time from before the test.
        level().lastTime = ZuTimeGetSeconds();
        level().elapsedTime = level().tipTimer = level().hintTimer = 0;
    }
    bool queued(int step) {
        const auto& queue = session.app().getServiceList();
        return std::find(queue.begin(), queue.end(), ZuService(ServiceCustom, step)) != queue.end();
    }
};

TEST_F(Turn, FramesAddPlayTimeToEveryTimer) {
    startClock();
    session.step(0.25);
    session.step(0.5);
    EXPECT_DOUBLE_EQ(level().elapsedTime, 0.75);
    EXPECT_DOUBLE_EQ(level().tipTimer, 0.75);
    EXPECT_DOUBLE_EQ(level().hintTimer, 0.75);
}

TEST_F(Turn, AGapOfASecondOrMoreCountsNothing) {
    startClock();
    session.headless().sleep(1.5);
    level().updateTime(0);
    EXPECT_EQ(level().elapsedTime, 0);
    EXPECT_EQ(level().hintTimer, 0);
    EXPECT_DOUBLE_EQ(level().lastTime, ZuTimeGetSeconds());
    // The next frame counts from there.
    session.step(0.25);
    EXPECT_DOUBLE_EQ(level().elapsedTime, 0.25);
}

TEST_F(Turn, HandingBackTimeWhilePausedOnlyMovesTheLastReading) {
    startClock();
    level().elapsedTime = 20;
    level().pause();
    session.headless().sleep(0.5);
    // While paused the argument is not taken off the timers, so 20 stays 20; only lastTime moves
    // up to now.
    level().updateTime(10);
    EXPECT_EQ(level().elapsedTime, 20);
    EXPECT_EQ(level().tipTimer, 0);
    EXPECT_DOUBLE_EQ(level().lastTime, ZuTimeGetSeconds());
    session.step(0.5);
    EXPECT_EQ(level().elapsedTime, 20);  // paused clocks stop

    level().resume();
    // Once running, the argument comes off every timer: 20 becomes 10, and the two at 0 go to -10,
    // as nothing stops them at zero.
    level().updateTime(10);
    EXPECT_DOUBLE_EQ(level().elapsedTime, 10);
    EXPECT_DOUBLE_EQ(level().tipTimer, -10);
    EXPECT_DOUBLE_EQ(level().hintTimer, -10);
}

TEST_F(Turn, PauseHidesTheBoardAndResumeShowsItAndRestartsTheHintTimer) {
    level().pause();
    EXPECT_TRUE(level().paused);
    EXPECT_FALSE(level().hintTimerActive);
    session.step(0.5);
    EXPECT_EQ(cell(0, 0)->viewId->opacity(), 0);
    // A value other than 0 is put in first, so that the reset made by resume can be seen.
    level().hintTimer = 2;
    level().resume();
    EXPECT_FALSE(level().paused);
    EXPECT_TRUE(level().hintTimerActive);
    EXPECT_EQ(level().hintTimer, 0);
    session.step(0.5);
    EXPECT_EQ(cell(0, 0)->viewId->opacity(), 255);
}

TEST_F(Turn, TheHintShowsAfterThreeIdleSecondsAndNotWhileACellIsSelected) {
    level().hintCellA = cell(1, 0);
    level().hintCellB = cell(1, 1);
    level().hintShown = false;
    level().hintTimerActive = true;
    startClock();
    // 11 steps of 0.25 s make 2.75 s, just short of three. The next step reaches 3.0 with a cell
    // selected: the timer runs on, but the hint waits for the selection to go.
    for (int i = 0; i < 11; ++i) session.step(0.25);
    EXPECT_FALSE(level().hintShown);
    level().selectedCell = cell(3, 3);
    session.step(0.25);
    EXPECT_GE(level().hintTimer, 3.0);
    EXPECT_FALSE(level().hintShown);
    level().selectedCell = nullptr;
    session.step(0.25);
    EXPECT_TRUE(level().hintShown);
    EXPECT_NE(cell(1, 0)->viewSelection, nullptr);
    EXPECT_NE(cell(1, 1)->viewSelection, nullptr);
    // Withdrawn, it stays away until the timer runs again.
    level().deactivateHint();
    EXPECT_FALSE(level().hintShown);
    EXPECT_EQ(cell(1, 0)->viewSelection, nullptr);
    for (int i = 0; i < 16; ++i) session.step(0.25);
    EXPECT_FALSE(level().hintShown);
}

TEST_F(Turn, APieceWhoseViewGoesOnTheWayGivesTheLockBack) {
    ZuJellyCell* piece = cell(0, 0);
    const eng::Vec2 to = piece->getPosition();
    level().cellAnimateIdPosition(piece, to + eng::Vec2{0, 100}, to, 0.3, nullptr,
                                  ZuJellyLevelVC::kEasingIn);
    EXPECT_EQ(session.app().getServiceLock(), 1);
    // The view goes before the 0.3 s are over, so the lock has to be released here and not on
    // landing.
    piece->clearViewId();
    EXPECT_EQ(session.app().getServiceLock(), 0);
    // A move that lands normally gives it back as well, and runs what was asked at the end.
    bool arrived = false;
    ZuJellyCell* other = cell(1, 0);
    level().cellAnimateIdPosition(
        other, to, other->getPosition(), 0.3, [&arrived] { arrived = true; },
        ZuJellyLevelVC::kEasingInOut);
    EXPECT_EQ(session.app().getServiceLock(), 1);
    session.step(0.31);
    EXPECT_TRUE(arrived);
    EXPECT_EQ(session.app().getServiceLock(), 0);
    EXPECT_EQ(other->viewId->position(), other->getPosition());
}

TEST(ZuJellyLevelTimed, TheLastTenSecondsTickAndEachNewSecondTestsTheGoal) {
    sim::Session session;
    sim::LevelConfig config;
    config.seeded = true;
    config.gameMode = 3;
    std::string error;
    ASSERT_TRUE(session.loadText(levelXml(kBoard, "nbStrokes=\"0\" time=\"60\""), config, error))
        << error;
    ZuJellyLevelVC& level = session.level();
    eng::Audio::get().setDevice(nullptr);
    auto& sounds = eng::Audio::get().recorder();
    level.lastTime = ZuTimeGetSeconds();
    level.elapsedTime = 49.5;
    session.step(0.25);  // 10.25 s left
    EXPECT_EQ(level.timeShown(), "11");
    sounds.clearCalls();

    // The time left is shown rounded up, so 9.75 s reads as 10. A sound comes only when the shown
    // number changes: tic at 10, nothing at 9.125 s, tac at 9.
    session.step(0.5);  // 50.25 s: 9.75 s left
    EXPECT_EQ(level.timeShown(), "10");
    EXPECT_EQ(sounds.effectCount("sound_tic.m4a"), 1);
    EXPECT_EQ(sounds.effectCount("sound_tac.m4a"), 0);

    sounds.clearCalls();
    session.step(0.625);  // 50.875 s: 9.125 s left
    EXPECT_EQ(level.timeShown(), "10");
    EXPECT_TRUE(sounds.calls().empty());

    session.step(0.125);  // 51 s: 9 s left
    EXPECT_EQ(level.timeShown(), "9");
    EXPECT_EQ(sounds.effectCount("sound_tac.m4a"), 1);
    EXPECT_TRUE(level.running);

    // When the clock runs out the goal test ends the level, won.
    level.elapsedTime = 59.875;
    // 59.875 + 0.25 goes past the 60 s limit, and the time shown stops at 0.
    session.step(0.25);
    EXPECT_EQ(level.timeShown(), "0");
    ASSERT_TRUE(session.settle(&error)) << error;
    EXPECT_FALSE(level.running);
    EXPECT_TRUE(level.won);
}

}  // namespace
