/*
 * Checks that the time helpers read the replaceable engine clock and split its value into whole
 * seconds and the milliseconds within that second.
 */
#include "utils/ZuTime.h"

#include <gtest/gtest.h>

#include "engine/Clock.h"

namespace {

class FixedClock : public eng::Clock {
public:
    double now() const override { return value; }
    double value = 0;
};

class ZuTimeTest : public ::testing::Test {
protected:
    void SetUp() override { eng::setClock(&clock); }
    // The engine holds a pointer to the fixture's clock, so it must be released before the fixture
    // is destroyed.
    void TearDown() override { eng::setClock(nullptr); }
    FixedClock clock;
};

TEST_F(ZuTimeTest, ReadsTheEngineClock) {
    const struct {
        double now;
        long seconds;
        long milliseconds;
    } cases[] = {
        {1700000000.0, 1700000000, 0},
        {1700000000.25, 1700000000, 250},
        {1700000000.999, 1700000000, 999},
        {1700000000.0015, 1700000000, 1},
        // Just below a second boundary in binary: seconds and milliseconds agree.
        {1700000000.9999996, 1700000001, 0},
        {0.5, 0, 500},
    };
    for (const auto& c : cases) {
        clock.value = c.now;
        EXPECT_DOUBLE_EQ(ZuTimeGetSeconds(), c.now);
        EXPECT_EQ(ZuTimeGetSecondsAsLong(), c.seconds) << std::fixed << c.now;
        EXPECT_EQ(ZuTimeGetMilliseconds(), c.milliseconds) << std::fixed << c.now;
    }
}

}  // namespace
