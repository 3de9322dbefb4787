#pragma once
// The null backend: no window, no graphics, a virtual clock. It runs the shipping game
// code unchanged, so tests, the level simulator and the bot exercise what players run.
// Tests drive it through this class: run frames, advance virtual seconds, and (in
// HeadlessInput.h) touch, drag and press back.
#include "engine/Clock.h"
#include "engine/Geometry.h"
#include "engine/Stage.h"

namespace eng::headless {

// Starts at the real time of construction and moves only when told to.
class VirtualClock : public Clock {
public:
    VirtualClock();
    double now() const override { return mNow; }
    void advance(double seconds) { mNow += seconds; }
    void set(double epochSeconds) { mNow = epochSeconds; }

private:
    double mNow = 0;
};

// Installs the virtual clock on the engine for its lifetime and resets the stage, so
// each test starts from a clean engine. Only one may exist at a time.
class Headless {
public:
    explicit Headless(Size framePixels = {640, 960});
    ~Headless();
    Headless(const Headless&) = delete;
    Headless& operator=(const Headless&) = delete;

    VirtualClock& clock() { return mClock; }
    Stage& stage() { return Stage::get(); }

    // Runs the application's launch hook; false when it refused to start.
    bool launch(AppHooks& hooks);
    // One frame of the stage's frame interval: the clock moves, then the frame runs.
    void frame();
    void frames(int count);
    // Runs frames until `seconds` of virtual time have passed (at least one frame).
    void advance(double seconds);
    // Moves the clock without running frames, as when the device sleeps.
    void sleep(double seconds) { mClock.advance(seconds); }
    void background();
    void foreground();
    // Changes the frame size as a rotated or resized device would.
    void resize(Size framePixels);

private:
    VirtualClock mClock;
};

}  // namespace eng::headless
