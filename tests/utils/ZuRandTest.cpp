#include "utils/ZuRand.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <set>

#include "engine/Clock.h"

namespace {

// glibc's own drand48 family is the reference: its sequence for a seed must be ours.
long referenceRandI(long n) {
    return lrand48() % (n + 1);
}

TEST(ZuRand, SeededSequenceMatchesTheDrand48Family) {
    for (const long seed : {0L, 1L, 42L, 1700000000L}) {
        ZuRandSeed(seed);
        srand48(seed);
        for (int i = 0; i < 200; ++i) {
            // With n + 1 = 1000 rejection happens once in ~1.5 million draws; none here.
            ASSERT_EQ(ZuRandI(999), referenceRandI(999)) << "seed " << seed << " draw " << i;
        }
    }
}

TEST(ZuRand, RandDIsRandIOfThousandthsDividedBack) {
    ZuRandSeed(7);
    srand48(7);
    for (int i = 0; i < 100; ++i) {
        const double expected = static_cast<double>(referenceRandI(2000)) / 1000.0;
        ASSERT_DOUBLE_EQ(ZuRandD(2.0), expected);
    }
    ZuRandSeed(7);
    srand48(7);
    // 0.0015 * 1000 = 1.5: the integer part is 1, so the results are 0 and 0.001 only.
    for (int i = 0; i < 50; ++i) {
        ASSERT_DOUBLE_EQ(ZuRandD(0.0015), static_cast<double>(referenceRandI(1)) / 1000.0);
    }
}

TEST(ZuRand, BothEndsOfTheRangeAreReached) {
    ZuRandSeed(123);
    std::set<long> seen;
    for (int i = 0; i < 2000; ++i) {
        const long r = ZuRandI(3);
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 3);
        seen.insert(r);
    }
    EXPECT_EQ(seen, (std::set<long>{0, 1, 2, 3}));
}

TEST(ZuRand, DegenerateRanges) {
    ZuRandSeed(5);
    EXPECT_EQ(ZuRandI(0), 0);
    EXPECT_EQ(ZuRandI(-10), 0);
    EXPECT_EQ(ZuRandD(-1.0), 0.0);
    EXPECT_EQ(ZuRandD(std::nan("")), 0.0);
    // Ranges beyond 31 bits still stay inside [0, n].
    for (int i = 0; i < 100; ++i) {
        const long big = ZuRandI(1L << 40);
        ASSERT_GE(big, 0);
        ASSERT_LE(big, 1L << 40);
        const long whole = ZuRandI(9223372036854775807L);
        ASSERT_GE(whole, 0);
    }
}

class FixedClock : public eng::Clock {
public:
    explicit FixedClock(double v) : value(v) {}
    double now() const override { return value; }
    double value;
};

// The first draw of a fresh process seeds from the clock's whole seconds, once. A fresh
// process is needed because any earlier draw in this one has already seeded, so the check
// runs in a re-executed copy of the test program.
TEST(ZuRandDeathTest, FirstDrawSeedsFromTheClockOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            FixedClock clock(1234567.75);
            eng::setClock(&clock);
            srand48(1234567);
            bool same = ZuRandI(999) == referenceRandI(999);
            clock.value = 99.0;  // a later clock must not reseed
            for (int i = 0; i < 20; ++i) same = same && ZuRandI(999) == referenceRandI(999);
            eng::setClock(nullptr);
            std::exit(same ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(ZuRandDeathTest, ExplicitSeedPreventsTheClockSeeding) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            FixedClock clock(1234567.0);
            eng::setClock(&clock);
            ZuRandSeed(99);
            srand48(99);
            bool same = true;
            for (int i = 0; i < 20; ++i) same = same && ZuRandI(999) == referenceRandI(999);
            eng::setClock(nullptr);
            std::exit(same ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
