#pragma once
// The engine's random numbers: the 48-bit linear congruential generator of the classic
// drand48 family, so a seed replays the same sequence on every platform (the level
// simulator and the tests depend on it). One engine-wide instance, main thread only.
#include <cstdint>

namespace eng {

class Random {
public:
    static Random& get();

    explicit Random(long seed = 0) { this->seed(seed); }

    // As srand48: the low 32 bits of `seed` become the high 32 bits of the state.
    void seed(long seed);
    // As lrand48: a non-negative integer below 2^31.
    long nextInt();
    // As drand48: uniform in [0, 1).
    double nextDouble();

    uint64_t state() const { return mState; }

private:
    void step();

    uint64_t mState = 0;
};

}  // namespace eng
