/*
 * Drives the engine's global stage from a clock that moves only on request. The constructor
 * installs that clock and resets the stage; launch() then hands over the hooks, and frame() is the
 * step that the longer runs repeat.
 */
#include "platform/headless/Headless.h"

#include <cmath>

#include "engine/Render.h"
#include "engine/Ticker.h"

namespace eng::headless {

VirtualClock::VirtualClock() {
    SystemClock real;
    mNow = real.now();
}

Headless::Headless(Size framePixels) {
    setClock(&mClock);
    setRenderer(nullptr);
    Stage::get().reset();
    Stage::get().setFrameSize(framePixels);
}

Headless::~Headless() {
    Stage::get().reset();
    // The clock is a member of this object, so the engine must let go of it before it is
    // destroyed.
    setClock(nullptr);
}

bool Headless::launch(AppHooks& hooks) {
    Stage::get().setHooks(&hooks);
    return Stage::get().launch();
}

void Headless::frame() {
    const double dt = Stage::get().frameInterval();
    mClock.advance(dt);
    Stage::get().frame(dt);
}

void Headless::frames(int count) {
    for (int i = 0; i < count; ++i) frame();
}

void Headless::advance(double seconds) {
    const double dt = Stage::get().frameInterval();
    // Round so that 1.0 s at 1/60 s is exactly 60 frames despite floating point.
    const long n = std::max(1L, std::lround(seconds / dt));
    frames(static_cast<int>(n));
}

void Headless::background() {
    Stage::get().enterBackground();
}
void Headless::foreground() {
    Stage::get().enterForeground();
}
void Headless::resize(Size framePixels) {
    Stage::get().setFrameSize(framePixels);
}

}  // namespace eng::headless
