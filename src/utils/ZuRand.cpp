#include "utils/ZuRand.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "engine/Random.h"
#include "utils/ZuTime.h"

namespace {

bool gZuRandSeeded = false;

eng::Random& generator() {
    if (!gZuRandSeeded) {
        eng::Random::get().seed(ZuTimeGetSecondsAsLong());
        gZuRandSeeded = true;
    }
    return eng::Random::get();
}

// Uniform in [0, range) by rejection, so no value is favoured by a modulo.
uint64_t uniformBelow(uint64_t range) {
    eng::Random& random = generator();
    if (range <= (1ULL << 31)) {
        const uint64_t limit = (1ULL << 31) - (1ULL << 31) % range;
        for (;;) {
            const uint64_t r = static_cast<uint64_t>(random.nextInt());
            if (r < limit) return r % range;
        }
    }
    // Wider ranges take 63 bits from three draws.
    const uint64_t span = 1ULL << 63;
    const uint64_t limit = span - span % range;
    for (;;) {
        const uint64_t a = static_cast<uint64_t>(random.nextInt());
        const uint64_t b = static_cast<uint64_t>(random.nextInt());
        const uint64_t c = static_cast<uint64_t>(random.nextInt());
        const uint64_t r = (a << 32) | (b << 1) | (c >> 30);
        if (r < limit) return r % range;
    }
}

}  // namespace

long ZuRandI(long n) {
    if (n <= 0) return 0;
    return static_cast<long>(uniformBelow(static_cast<uint64_t>(n) + 1));
}

double ZuRandD(double x) {
    const double scaled = x * 1000.0;
    // Out-of-range products would make the conversion undefined.
    // 9.2 * 10^18 with a 64-bit long, the largest long where it has 32 bits (the browser).
    constexpr long kLargest = static_cast<long>(std::min<long long>(9200000000000000000LL, LONG_MAX));
    long n = 0;
    if (scaled >= static_cast<double>(kLargest)) {
        n = kLargest;
    } else if (scaled > 0) {  // also false for NaN
        n = static_cast<long>(scaled);
    }
    return static_cast<double>(ZuRandI(n)) / 1000.0;
}

void ZuRandSeed(long seed) {
    eng::Random::get().seed(seed);
    gZuRandSeeded = true;
}
