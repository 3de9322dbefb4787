#pragma once
// An X server of our own (Xvfb) for windows nobody watches: the window tests and the
// screenshot mode on a machine without a display. It lives as long as this object (and
// never outlives this process, even one that crashes), and DISPLAY points at it
// meanwhile. Main thread, before any window opens.
#include <sys/types.h>
#include <string>

namespace eng::desktop {

class VirtualDisplay {
public:
    VirtualDisplay() = default;
    // Stops the server and gives DISPLAY back its old value.
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // Whether a display to open windows on is already there.
    static bool haveDisplay();
    // Starts Xvfb on a free display number and points DISPLAY at it; false with the reason
    // when Xvfb is missing or does not come up within a few seconds.
    bool start(int width = 1280, int height = 1024, std::string* error = nullptr);
    // Stops the server; the shell's exit status.
    int stop();
    bool running() const { return mPid > 0; }
    const std::string& name() const { return mName; }  // ":N"

private:
    pid_t mPid = -1;  // the shell that runs the server
    int mInput = -1;  // its standard input: closing it stops the server
    std::string mName;
    std::string mOldDisplay;
    bool mHadDisplay = false;
};

}  // namespace eng::desktop
