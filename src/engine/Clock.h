#pragma once
// Wall-clock time as the game sees it. Game code reads this, never the OS clock, so
// the headless backend's virtual clock replays a session exactly.
#include <memory>

namespace eng {

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since the Unix epoch, microsecond resolution.
    virtual double now() const = 0;
};

// The operating system's clock; the default until a backend installs another.
class SystemClock : public Clock {
public:
    double now() const override;
};

// Seconds since the epoch from the installed clock.
double clockNow();
// Installs a clock (nullptr restores the system clock). The caller keeps ownership and
// must uninstall it before destroying it.
void setClock(Clock* clock);
Clock& clock();

}  // namespace eng
