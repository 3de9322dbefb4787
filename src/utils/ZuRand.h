#pragma once
// Game randomness from the engine's 48-bit generator. Unless ZuRandSeed was called first,
// the first draw seeds the generator with the clock's whole seconds.

// A uniform integer in [0, n], both ends included; 0 when n <= 0.
long ZuRandI(long n);
// ZuRandI of the integer part of x * 1000, divided by 1000: [0, x] in steps of 0.001.
double ZuRandD(double x);
// Seeds explicitly (tests, the level simulator); the clock seeding then never happens.
void ZuRandSeed(long seed);
