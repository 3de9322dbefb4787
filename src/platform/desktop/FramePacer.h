#pragma once
// Paces the desktop frame loop to the display. A swap that waits for the display's
// refresh (vsync honoured) paces the loop by itself; under a virtual display, a software
// GL or a driver that ignores the swap interval, the swap returns at once and the loop
// would spin hundreds of frames a second (a blank screen most of all). The pacer takes
// the time each frame began and, once it is drawn and presented, says how long to sleep
// so the next one begins no sooner than one interval after it. A frame that already
// took its interval (the swap waited, or the work was slow) sleeps nothing, so a
// waiting swap and the pacer never add up, and nothing drifts: each frame is measured
// from its own start.
//
// Pure arithmetic on times in seconds, so it is tested on a made-up clock.
namespace eng::desktop {

class FramePacer {
public:
    // Sleeps shorter than this are not worth their wake-up (and a waiting swap leaves
    // only jitter of about this size).
    static constexpr double kMinSleep = 0.001;

    explicit FramePacer(double interval = 1.0 / 60.0) { setInterval(interval); }
    // The shortest time between frame starts; the larger of the display's refresh
    // interval and the interval the game asks for.
    void setInterval(double seconds);
    double interval() const { return mInterval; }

    // A frame begins at `now`.
    void frameBegins(double now) { mStart = now; }
    // The frame that began last is presented; `now` is the time after the swap. Returns
    // the seconds to sleep before the next frame begins (0: begin at once).
    double sleepAfterPresent(double now) const;

private:
    double mInterval = 1.0 / 60.0;
    double mStart = 0;
};

// The interval to pace to for a display refreshing `refreshHz` times a second (0 when
// unknown) and a game that asks for frames every `gameInterval` seconds.
double paceInterval(int refreshHz, double gameInterval);

}  // namespace eng::desktop
