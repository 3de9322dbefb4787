#include "engine/Random.h"

namespace eng {
namespace {
constexpr uint64_t kMultiplier = 0x5DEECE66DULL;
constexpr uint64_t kIncrement = 0xB;
constexpr uint64_t kMask = (1ULL << 48) - 1;
constexpr uint64_t kSeedLow = 0x330E;
}  // namespace

Random& Random::get() {
    static Random random;
    return random;
}

void Random::seed(long seed) {
    mState = ((static_cast<uint64_t>(seed) & 0xFFFFFFFFULL) << 16) | kSeedLow;
}

void Random::step() {
    mState = (kMultiplier * mState + kIncrement) & kMask;
}

long Random::nextInt() {
    step();
    return static_cast<long>(mState >> 17);
}

double Random::nextDouble() {
    step();
    // 48 bits fit a double's mantissa exactly, so this is x / 2^48 without rounding.
    return static_cast<double>(mState) / static_cast<double>(1ULL << 48);
}

}  // namespace eng
