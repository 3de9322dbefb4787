#pragma once
// The game's idea of "now", read from the engine's clock (a virtual clock in headless runs),
// never from the operating system.

// Seconds since the Unix epoch, microsecond resolution.
double ZuTimeGetSeconds();
// Whole seconds since the epoch.
long ZuTimeGetSecondsAsLong();
// The milliseconds within the current second, 0..999.
long ZuTimeGetMilliseconds();
