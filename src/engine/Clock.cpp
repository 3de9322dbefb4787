/*
 * Routes time reads through one replaceable clock pointer, which starts at the system clock.
 */
#include "engine/Clock.h"

#include <chrono>

namespace eng {
namespace {
SystemClock gSystemClock;
Clock* gClock = &gSystemClock;
}  // namespace

double SystemClock::now() const {
    using namespace std::chrono;
    const auto us = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    return static_cast<double>(us) / 1e6;
}

double clockNow() {
    return gClock->now();
}
void setClock(Clock* c) {
    // Null falls back to the system clock, so gClock can be dereferenced unchecked.
    gClock = c ? c : &gSystemClock;
}
Clock& clock() {
    return *gClock;
}

}  // namespace eng
