#include "SimShot.h"

#include <cstdio>
#include <string>

#include "SimSession.h"
#include "engine/Stage.h"
#include "game/ZuJellyLevelVC.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/VirtualDisplay.h"

namespace sim {

namespace {

// Landscape: the board's cells are sized from the rows alone, so a wide board fits a wide
// window.
constexpr int kWidth = 960;
constexpr int kHeight = 640;
// Frames before the picture: the board's views fade in and the start-up progress bar
// fills and goes.
constexpr int kFramesBeforeShot = 120;

int fail(const std::string& what) {
    std::fprintf(stderr, "morselmaw-sim: %s\n", what.c_str());
    return 1;
}

}  // namespace

bool shotAvailable() {
    return true;
}

int runShot(const Options& options) {
    eng::desktop::VirtualDisplay display;
    std::string error;
    if (!eng::desktop::VirtualDisplay::haveDisplay() && !display.start(1280, 1024, &error)) {
        return fail("no display for the picture: " + error);
    }
    Session session;
    session.setEchoLog(options.verbose);
    eng::desktop::DesktopOptions window;
    window.title = "morselmaw-sim";
    window.width = kWidth;
    window.height = kHeight;
    window.resizable = false;
    window.highDpi = false;
    window.vsync = false;
    window.audio = false;
    // Made before the level loads: textures keep their pixels for the renderer only from
    // then on.
    eng::desktop::Desktop desktop(window);
    if (!desktop.ok()) return fail("no window for the picture: " + desktop.error());
    desktop.pumpEvents();

    if (!session.loadFile(options.levelFile, levelConfigFrom(options), error)) {
        return fail(options.levelFile + ": " + error);
    }
    for (const auto& move : options.moves) {
        bool accepted = false;
        if (!session.play(move, accepted, error)) return fail(error);
    }
    ZuJellyLevelVC& level = session.level();
    // The level screen as the last loading stage leaves it: the loading display gone, the
    // level view shown (the simulator has no goal dialog to open).
    level.levelScreenShow(false);
    if (options.backgroundOnly) {
        // The picture behind the tiles, alone.
        level.cellsHide(false);
        if (level.mLevelClipper) level.mLevelClipper->setVisible(false);
    }
    for (int i = 0; i < kFramesBeforeShot; ++i) session.step(eng::Stage::get().frameInterval());
    eng::Stage::get().startRendering();
    desktop.pumpEvents();
    desktop.frame(0, false);
    if (!desktop.saveScreenshot(options.outFile)) {
        return fail("could not write " + options.outFile);
    }
    return 0;
}

void setShotArguments(int argc, char** argv) {
    (void)argc;
    (void)argv;
}

}  // namespace sim
