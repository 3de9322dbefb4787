#pragma once
// What the engine calls at launch, on entering the background and on returning to the
// foreground. A backend installs one with Stage::setHooks (Headless::launch in tests).
// Main thread.
#include <string>

#include "engine/Stage.h"

class ZuAppDelegate : public eng::AppHooks {
public:
    static constexpr double kFrameInterval = 1.0 / 60.0;

    // The game server ("name", "name:port" or "https://name:port") the application talks
    // to; empty keeps the application's own default. Applied at launch, before the first
    // frame sends.
    explicit ZuAppDelegate(std::string serverHost = "") : mServerHost(std::move(serverHost)) {}

    // 1/60 s frames, then runs the game's scene; false when the game could not start.
    bool didFinishLaunching() override;
    // Music paused, frames and the level stopped.
    void didEnterBackground() override;
    // Music resumed, frames restarted; the next frame re-synchronises with the server.
    void willEnterForeground() override;

private:
    std::string mServerHost;
};
