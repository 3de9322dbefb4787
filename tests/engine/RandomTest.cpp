/*
 * Compares the engine's generator draw by draw with the C library's 48-bit functions, then checks
 * the output ranges and the shared instance. Both sides keep state that advances with each draw,
 * so they must be seeded together and drawn in step.
 */
#include "engine/Random.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace {

// glibc's srand48/lrand48/drand48 are the reference for the whole family.
TEST(Random, MatchesTheC48BitGeneratorForSeveralSeeds) {
    for (const long seed : {0L, 1L, 42L, -1L, 1700000000L, 0x123456789ABCL}) {
        eng::Random random(seed);
        srand48(seed);
        for (int i = 0; i < 1000; ++i) {
            ASSERT_EQ(random.nextInt(), lrand48()) << "seed " << seed << " draw " << i;
        }
        // Reseeding restarts the sequence, so the doubles are compared from a fresh state and not
        // from the 1001st draw on.
        random.seed(seed);
        srand48(seed);
        for (int i = 0; i < 1000; ++i) {
            ASSERT_EQ(random.nextDouble(), drand48()) << "seed " << seed << " draw " << i;
        }
    }
}

TEST(Random, OutputsStayInRange) {
    eng::Random random(99);
    for (int i = 0; i < 10000; ++i) {
        const long n = random.nextInt();
        ASSERT_GE(n, 0);
        ASSERT_LT(n, 1L << 31);
        const double d = random.nextDouble();
        ASSERT_GE(d, 0.0);
        ASSERT_LT(d, 1.0);
    }
}

TEST(Random, OneEngineWideInstance) {
    EXPECT_EQ(&eng::Random::get(), &eng::Random::get());
    eng::Random::get().seed(3);
    eng::Random same(3);
    EXPECT_EQ(eng::Random::get().nextInt(), same.nextInt());
}

}  // namespace
