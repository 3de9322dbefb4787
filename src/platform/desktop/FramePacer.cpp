#include "platform/desktop/FramePacer.h"

#include <algorithm>

namespace eng::desktop {

void FramePacer::setInterval(double seconds) {
    // Never unpaced, never slower than a frame a tenth of a second.
    mInterval = std::clamp(seconds > 0 ? seconds : 1.0 / 60.0, 1.0 / 1000.0, 0.1);
}

double FramePacer::sleepAfterPresent(double now) const {
    // A clock that stepped back must not make a frame wait longer than one interval.
    const double remaining = std::min(mStart + mInterval - now, mInterval);
    return remaining >= kMinSleep ? remaining : 0;
}

double paceInterval(int refreshHz, double gameInterval) {
    const double display = refreshHz > 0 ? 1.0 / refreshHz : 0;
    return std::max(display, gameInterval > 0 ? gameInterval : 1.0 / 60.0);
}

}  // namespace eng::desktop
