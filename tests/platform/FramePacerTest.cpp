// The frame pacer on a made-up clock: how many frames a second of frames of a given cost
// gets, and that a swap which waits for the display is never waited on twice.
#include "platform/desktop/FramePacer.h"

#include <gtest/gtest.h>

namespace {

using eng::desktop::FramePacer;

struct Case {
    const char* name;
    double work;  // seconds from a frame's start to the end of its swap
    int framesInOneSecond;
};

// Runs frames of `work` seconds each, sleeping what the pacer says, for one second.
int framesInASecond(FramePacer& pacer, double work, double* slept = nullptr) {
    double now = 100, total = 0;
    int frames = 0;
    while (now < 101 - 1e-9) {
        pacer.frameBegins(now);
        now += work;
        const double sleep = pacer.sleepAfterPresent(now);
        EXPECT_GE(sleep, 0);
        total += sleep;
        now += sleep;
        ++frames;
    }
    if (slept) *slept = total;
    return frames;
}

TEST(FramePacer, FramesComeOneIntervalApartWhateverTheSwapDoes) {
    const Case cases[] = {
        {"a blank screen whose swap returns at once", 0.0001, 60},
        {"a board drawn by a software GL in 9 ms", 0.009, 60},
        {"a swap that waits for the display's refresh", 1.0 / 60.0, 60},
        {"a frame slower than its interval is not slowed further", 0.025, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FramePacer pacer(1.0 / 60.0);
        double slept = 0;
        EXPECT_EQ(framesInASecond(pacer, c.work, &slept), c.framesInOneSecond);
        if (c.work >= 1.0 / 60.0) {
            EXPECT_EQ(slept, 0);
        }
    }
}

TEST(FramePacer, ShortRemaindersAndClockStepsDoNotSleep) {
    FramePacer pacer(1.0 / 60.0);
    pacer.frameBegins(10);
    // Less than a millisecond left: the next frame begins at once.
    EXPECT_EQ(pacer.sleepAfterPresent(10 + 1.0 / 60.0 - 0.0005), 0);
    EXPECT_NEAR(pacer.sleepAfterPresent(10.005), 1.0 / 60.0 - 0.005, 1e-9);
    // A clock that went back waits one interval at most.
    EXPECT_NEAR(pacer.sleepAfterPresent(9), 1.0 / 60.0, 1e-9);
}

TEST(FramePacer, TheIntervalIsTheSlowerOfTheDisplayAndTheGame) {
    struct Interval {
        int refreshHz;
        double game, expected;
    };
    const Interval cases[] = {
        {60, 1.0 / 60.0, 1.0 / 60.0}, {144, 1.0 / 60.0, 1.0 / 60.0},
        {30, 1.0 / 60.0, 1.0 / 30.0}, {0, 1.0 / 60.0, 1.0 / 60.0},
        {0, 0, 1.0 / 60.0},  // a game that names no interval still gets paced
    };
    for (const Interval& c : cases) {
        EXPECT_DOUBLE_EQ(eng::desktop::paceInterval(c.refreshHz, c.game), c.expected)
            << c.refreshHz << " Hz";
    }
    FramePacer pacer;
    pacer.setInterval(0);
    EXPECT_DOUBLE_EQ(pacer.interval(), 1.0 / 60.0);
}

}  // namespace
