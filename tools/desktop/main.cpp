// The desktop host: opens the game window and runs what the game has to show (the demo
// scene until its screens exist).
//
//   morselmaw-desktop [--size WxH] [--stats] [--sprites N] [--no-audio]
//                     [--new-context-on-foreground]
//                     [--screenshot FILE.png (--frames N | --after SECONDS)]
//
// The screenshot mode runs N frames of fixed 1/60 s steps (so the picture is the same on
// every run), saves the last one and exits; without a display it starts its own Xvfb.
// --stats prints a line of figures every second (with --frames, it stops after them).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include <chrono>
#include <cmath>

#include "DemoScene.h"
#include "engine/Files.h"
#include "engine/Stage.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/VirtualDisplay.h"

namespace {

struct Options {
    eng::desktop::DesktopOptions window;
    std::string screenshot;
    int frames = 1;
    bool framesGiven = false;  // --stats then stops after that many frames
    bool stats = false;
    int sprites = 0;
};

void usage() {
    std::fprintf(stderr,
                 "usage: morselmaw-desktop [--size WxH] [--stats] [--sprites N] [--no-audio]\n"
                 "         [--new-context-on-foreground]\n"
                 "         [--screenshot FILE.png (--frames N | --after SECONDS)]\n");
}

bool parseSize(const char* text, int& w, int& h) {
    return std::sscanf(text, "%dx%d", &w, &h) == 2 && w > 0 && h > 0 && w <= 8192 && h <= 8192;
}

std::optional<Options> parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--size" && hasValue) {
            if (!parseSize(argv[++i], o.window.width, o.window.height)) return std::nullopt;
        } else if (a == "--screenshot" && hasValue) {
            o.screenshot = argv[++i];
        } else if (a == "--frames" && hasValue) {
            o.frames = std::atoi(argv[++i]);
            o.framesGiven = true;
        } else if (a == "--after" && hasValue) {
            const double seconds = std::atof(argv[++i]);
            o.frames = static_cast<int>(std::lround(seconds * 60.0));
            o.framesGiven = true;
        } else if (a == "--sprites" && hasValue) {
            o.sprites = std::atoi(argv[++i]);
        } else if (a == "--stats") {
            o.stats = true;
        } else if (a == "--no-audio") {
            o.window.audio = false;
        } else if (a == "--new-context-on-foreground") {
            o.window.newContextOnForeground = true;
        } else {
            return std::nullopt;
        }
    }
    if (o.frames < 1 || o.sprites < 0 || o.sprites > 200000) return std::nullopt;
    return o;
}

// $XDG_DATA_HOME/morselmaw, else ~/.local/share/morselmaw.
std::string writableDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/morselmaw";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/morselmaw";
}

void prepareFiles() {
    eng::Files& files = eng::Files::get();
    files.setSearchPaths({MORSELMAW_ASSET_DIR, MORSELMAW_DATA_DIR});
    files.setWritableDir(writableDir());
}

int takeScreenshot(eng::desktop::Desktop& desktop, const Options& o) {
    const double dt = eng::Stage::get().frameInterval();
    for (int i = 0; i < o.frames; ++i) {
        desktop.pumpEvents();
        const bool last = i + 1 == o.frames;
        desktop.frame(dt, !last);
    }
    const bool saved = desktop.saveScreenshot(o.screenshot);
    desktop.present();
    if (!saved) return 1;
    std::printf("saved %s after %d frames (%d draw calls)\n", o.screenshot.c_str(), o.frames,
                desktop.renderer().lastStats().drawCalls);
    return 0;
}

// Real-time frames with a line of figures every second.
void runWithStats(eng::desktop::Desktop& desktop, int frameLimit) {
    using Clock = std::chrono::steady_clock;
    eng::Stage& stage = eng::Stage::get();
    auto last = Clock::now(), reportAt = last + std::chrono::seconds(1);
    double frameMs = 0, drawMs = 0, presentMs = 0;
    int frames = 0, total = 0;
    while (desktop.ok() && !stage.ended() && (frameLimit <= 0 || total < frameLimit)) {
        ++total;
        desktop.pumpEvents();
        const auto start = Clock::now();
        const double dt = std::chrono::duration<double>(start - last).count();
        last = start;
        desktop.frame(std::min(dt, 0.25), false);
        const auto drawn = Clock::now();
        desktop.present();
        const auto shown = Clock::now();
        frameMs += std::chrono::duration<double, std::milli>(drawn - start).count();
        drawMs += desktop.renderer().lastStats().cpuMilliseconds;
        presentMs += std::chrono::duration<double, std::milli>(shown - drawn).count();
        ++frames;
        if (shown < reportAt) continue;
        std::printf(
            "%.1f fps | cpu per frame %.2f ms: update and scene %.2f, GL submission %.2f | "
            "present %.2f ms | %d draw calls, %zu vertices\n",
            frames / 1.0, frameMs / frames, (frameMs - drawMs) / frames, drawMs / frames,
            presentMs / frames, desktop.renderer().lastStats().drawCalls,
            desktop.renderer().lastStats().vertices);
        std::fflush(stdout);
        frames = 0;
        frameMs = drawMs = presentMs = 0;
        reportAt = shown + std::chrono::seconds(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Options> parsed = parse(argc, argv);
    if (!parsed) {
        usage();
        return 2;
    }
    Options o = *parsed;
    eng::desktop::VirtualDisplay display;
    if (!o.screenshot.empty()) {
        o.window.vsync = false;
        std::string why;
        if (!eng::desktop::VirtualDisplay::haveDisplay() && !display.start(1600, 1200, &why)) {
            std::fprintf(stderr, "morselmaw-desktop: no display: %s\n", why.c_str());
            return 1;
        }
    }
    if (o.stats) o.window.vsync = false;
    prepareFiles();
    eng::desktop::Desktop desktop(o.window);
    if (!desktop.ok()) {
        std::fprintf(stderr, "morselmaw-desktop: %s\n", desktop.error().c_str());
        return 1;
    }
    demo::DemoApp app(o.sprites);
    if (!desktop.launch(app)) {
        std::fprintf(stderr, "morselmaw-desktop: the game refused to start\n");
        return 1;
    }
    if (!o.screenshot.empty()) {
        const int result = takeScreenshot(desktop, o);
        eng::Stage::get().reset();
        return result;
    }
    if (o.stats) {
        runWithStats(desktop, o.framesGiven ? o.frames : 0);
    } else {
        desktop.run();
    }
    eng::Stage::get().reset();
    return 0;
}
