#include "utils/ZuTime.h"

#include <cmath>

#include "engine/Clock.h"

namespace {

constexpr long long kMicrosPerSecond = 1000000;

// Whole microseconds, so that the seconds and the milliseconds of one reading agree even when
// the double sits just below a second boundary.
long long nowMicros() {
    return std::llround(eng::clockNow() * 1e6);
}

long long floorDiv(long long a, long long b) {
    const long long q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

}  // namespace

double ZuTimeGetSeconds() {
    return eng::clockNow();
}

long ZuTimeGetSecondsAsLong() {
    return static_cast<long>(floorDiv(nowMicros(), kMicrosPerSecond));
}

long ZuTimeGetMilliseconds() {
    const long long us = nowMicros();
    const long long within = us - floorDiv(us, kMicrosPerSecond) * kMicrosPerSecond;
    return static_cast<long>(within / 1000);
}
