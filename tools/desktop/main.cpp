// The desktop host: opens the game window and runs the game (what exists of it so far),
// the renderer's demo scene or its test screen.
//
//   morselmaw-desktop [--demo | --test-screen] [--size WxH] [--stats] [--sprites N]
//                     [--no-audio] [--new-context-on-foreground] [--server URL | --offline]
//                     [--screenshot FILE.png (--frames N | --after SECONDS) [--click X,Y]]
//                     [--script FILE] [--paths] [--lang fr|en] [--open-params QUERY]
//
// The screenshot mode runs N frames of fixed 1/60 s steps (so the picture is the same on
// every run), saves the last one and exits; without a display it starts its own Xvfb.
// --click presses the left button at window point X,Y (from the top-left corner) after
// the first frame and lets go after the second, through the window's own event queue.
// --script plays a file of timed taps, drags, back keys and pictures on the same fixed
// frame clock (Script.h).
// --stats prints a line of figures every second (with --frames, it stops after them;
// with --script, every second of script time for the path it plays); its
// frames are paced to the display like the game's, with vsync off so the time to present
// is the drawing itself.
// --paths prints where the assets, the data and the saved games are, and exits.
// --lang answers the game's question for the device language in place of the locale.
// --open-params gives the query text the game was opened with ("ref=mail&promo=7"), as a
// link into a phone's application would; the game sends it with its app-open request.
// Analytics events go to analytics.log in the saved-games folder, one line each.
// --server names the game server ("https://host", or "http://127.0.0.1:PORT" for a local
// one); --offline gives it none, so its requests wait and retry as without a network.
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DemoScene.h"
#include "LevelLaunch.h"
#include "Script.h"
#include "TestScreen.h"
#include "app/ZuAppDelegate.h"
#include "ui/ZuAppSocialDesktop.h"
#include "engine/Files.h"
#include "engine/Stage.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/DesktopHost.h"
#include "platform/curl/CurlNetwork.h"
#include "platform/desktop/VirtualDisplay.h"
#include "ui/ZuBridge.h"

namespace {

// About two milliseconds of uploading under a software GL, a 2048 x 2048 sheet over
// eight frames.
constexpr size_t kUploadBytesPerFrame = 2 * 1024 * 1024;

enum class Show { Game, Demo, TestScreen };

struct Options {
    eng::desktop::DesktopOptions window;
    Show show = Show::Game;
    std::string server;
    std::string screenshot;
    int frames = 1;
    bool framesGiven = false;  // --stats then stops after that many frames
    bool stats = false;
    int sprites = 0;
    bool click = false;
    float clickX = 0, clickY = 0;
    bool printPaths = false;
    eng::desktop::HostOptions host;
    std::string script;
};

void usage() {
    std::fprintf(stderr,
                 "usage: morselmaw-desktop [--demo | --test-screen] [--size WxH] [--stats]\n"
                 "         [--sprites N] [--no-audio] [--new-context-on-foreground]\n"
                 "         [--server URL | --offline]\n"
                 "         [--screenshot FILE.png (--frames N | --after SECONDS) [--click X,Y]]\n"
                 "         [--script FILE] [--paths] [--lang fr|en] [--open-params QUERY]\n");
    levellaunch::usage();
}

bool parseSize(const char* text, int& w, int& h) {
    return std::sscanf(text, "%dx%d", &w, &h) == 2 && w > 0 && h > 0 && w <= 8192 && h <= 8192;
}

bool parsePoint(const char* text, float& x, float& y) {
    return std::sscanf(text, "%f,%f", &x, &y) == 2 && std::isfinite(x) && std::isfinite(y);
}

// A query text as a link would carry it: not too long, no control characters (the game
// encodes the rest itself).
bool validOpenParams(const std::string& text) {
    if (text.size() > 2048) return false;
    return std::none_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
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
        } else if (a == "--script" && hasValue) {
            o.script = argv[++i];
        } else if (a == "--frames" && hasValue) {
            o.frames = std::atoi(argv[++i]);
            o.framesGiven = true;
        } else if (a == "--after" && hasValue) {
            const double seconds = std::atof(argv[++i]);
            o.frames = static_cast<int>(std::lround(seconds * 60.0));
            o.framesGiven = true;
        } else if (a == "--click" && hasValue) {
            if (!parsePoint(argv[++i], o.clickX, o.clickY)) return std::nullopt;
            o.click = true;
        } else if (a == "--sprites" && hasValue) {
            o.sprites = std::atoi(argv[++i]);
        } else if (a == "--server" && hasValue) {
            o.server = argv[++i];
        } else if (a == "--offline") {
            // Nothing listens on port 1 of the loopback address: every request fails at
            // once and waits with the parked ones, as on a device without a network.
            o.server = "http://127.0.0.1:1";
        } else if (a == "--demo") {
            o.show = Show::Demo;
        } else if (a == "--test-screen") {
            o.show = Show::TestScreen;
        } else if (a == "--stats") {
            o.stats = true;
        } else if (a == "--no-audio") {
            o.window.audio = false;
        } else if (a == "--new-context-on-foreground") {
            o.window.newContextOnForeground = true;
        } else if (a == "--paths") {
            o.printPaths = true;
        } else if (a == "--lang" && hasValue) {
            o.host.language = argv[++i];
            if (o.host.language != "fr" && o.host.language != "en") return std::nullopt;
        } else if (a == "--open-params" && hasValue) {
            o.host.urlSchemeParams = argv[++i];
            if (!validOpenParams(o.host.urlSchemeParams)) return std::nullopt;
        } else if (bool bad = false; levellaunch::parseOption(argc, argv, i, bad)) {
            if (bad) return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    if (o.frames < 1 || o.sprites < 0 || o.sprites > 200000) return std::nullopt;
    // A click needs frames around it: it goes in after the first and out after the second.
    if (o.click && (o.screenshot.empty() || o.frames < 3)) return std::nullopt;
    if (!o.script.empty() && !o.screenshot.empty()) return std::nullopt;
    return o;
}

// $XDG_DATA_HOME/morselmaw, else ~/.local/share/morselmaw.
std::string writableDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/morselmaw";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/morselmaw";
}

bool isDirectory(const std::string& path) {
    struct stat s {};
    return stat(path.c_str(), &s) == 0 && S_ISDIR(s.st_mode);
}

// The folder holding this program, "" when the system does not say.
std::string programDir() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0) return "";
    std::string dir(path, static_cast<size_t>(n));
    const size_t slash = dir.rfind('/');
    return slash == std::string::npos ? "" : dir.substr(0, slash);
}

// An installed game keeps its assets and data in ../share/morselmaw next to bin/; a
// program run from the build tree reads them where the build put them.
struct Places {
    std::string assets, data;
};

Places findPlaces() {
    const std::string dir = programDir();
    char share[PATH_MAX];
    if (!dir.empty() && realpath((dir + "/../share/morselmaw").c_str(), share) &&
        isDirectory(std::string(share) + "/assets")) {
        return {std::string(share) + "/assets", std::string(share) + "/data"};
    }
    return {MORSELMAW_ASSET_DIR, MORSELMAW_DATA_DIR};
}

void prepareFiles(const Places& places) {
    eng::Files& files = eng::Files::get();
    files.setSearchPaths({places.assets, places.data});
    files.setWritableDir(writableDir());
}

int printPaths(const Places& places) {
    std::printf("assets %s\ndata %s\nsaved games %s\n", places.assets.c_str(), places.data.c_str(),
                eng::Files::get().writableDir().c_str());
    return isDirectory(places.assets) ? 0 : 1;
}

int takeScreenshot(eng::desktop::Desktop& desktop, const Options& o) {
    using Phase = eng::desktop::Desktop::Phase;
    const double dt = eng::Stage::get().frameInterval();
    for (int i = 0; i < o.frames; ++i) {
        desktop.pumpEvents();
        const bool last = i + 1 == o.frames;
        desktop.frame(dt, !last);
        // Queued now, handled at the start of the next frame.
        if (o.click && i == 0) desktop.pushMouse(Phase::Down, o.clickX, o.clickY);
        if (o.click && i == 1) desktop.pushMouse(Phase::Up, o.clickX, o.clickY);
    }
    const bool saved = desktop.saveScreenshot(o.screenshot);
    desktop.present();
    if (!saved) return 1;
    std::printf("saved %s after %d frames (%d draw calls)\n", o.screenshot.c_str(), o.frames,
                desktop.renderer().lastStats().drawCalls);
    return 0;
}

// Real-time frames with a line of figures every second.
// When the program started, for the time to its first frame.
const std::chrono::steady_clock::time_point gProgramStart = std::chrono::steady_clock::now();

void runWithStats(eng::desktop::Desktop& desktop, int frameLimit) {
    using Clock = std::chrono::steady_clock;
    eng::Stage& stage = eng::Stage::get();
    auto last = Clock::now(), reportAt = last + std::chrono::seconds(1);
    double frameMs = 0, drawMs = 0, clearMs = 0, presentMs = 0, worstMs = 0, ownMs = 0,
           worstOwnMs = 0;
    int frames = 0, total = 0;
    while (desktop.ok() && !stage.ended() && (frameLimit <= 0 || total < frameLimit)) {
        ++total;
        desktop.pumpEvents();
        const auto start = Clock::now();
        const double dt = std::chrono::duration<double>(start - last).count();
        last = start;
        const double startOwn = script::threadCpuMilliseconds();
        desktop.frame(std::min(dt, 0.25), false);
        const double thisFrameOwnMs = script::threadCpuMilliseconds() - startOwn;
        const auto drawn = Clock::now();
        desktop.present();
        const auto shown = Clock::now();
        // Paced like the game, so the figures are those of the frames a player gets.
        desktop.paceFrame();
        const double thisFrameMs = std::chrono::duration<double, std::milli>(drawn - start).count();
        frameMs += thisFrameMs;
        worstMs = std::max(worstMs, thisFrameMs);
        ownMs += thisFrameOwnMs;
        worstOwnMs = std::max(worstOwnMs, thisFrameOwnMs);
        drawMs += desktop.renderer().lastStats().cpuMilliseconds;
        clearMs += desktop.renderer().lastStats().clearMilliseconds;
        presentMs += std::chrono::duration<double, std::milli>(shown - drawn).count();
        ++frames;
        if (total == 1) {
            const auto ms = [](Clock::time_point t) {
                return std::chrono::duration<double, std::milli>(t - gProgramStart).count();
            };
            std::printf("first frame shown %.0f ms after start, the game's first screen %.0f ms\n",
                        ms(desktop.firstFrameShown()), ms(shown));
        }
        if (shown < reportAt) continue;
        std::printf(
            "%.1f fps | cpu per frame %.2f ms (worst %.2f): update and scene %.2f, GL "
            "submission %.2f (of it the clear %.2f); the thread's own %.2f (worst %.2f) | "
            "present %.2f ms | %d draw calls, %zu vertices | resident %.1f MiB\n",
            frames / 1.0, frameMs / frames, worstMs, (frameMs - drawMs) / frames, drawMs / frames,
            clearMs / frames, ownMs / frames, worstOwnMs, presentMs / frames,
            desktop.renderer().lastStats().drawCalls, desktop.renderer().lastStats().vertices,
            script::residentMebibytes());
        std::fflush(stdout);
        frames = 0;
        frameMs = drawMs = clearMs = presentMs = worstMs = ownMs = worstOwnMs = 0;
        reportAt = shown + std::chrono::seconds(1);
    }
}

std::unique_ptr<eng::AppHooks> makeApp(const Options& o) {
    switch (o.show) {
        case Show::Demo:
            return std::make_unique<demo::DemoApp>(o.sprites);
        case Show::TestScreen:
            return std::make_unique<demo::TestScreenApp>();
        case Show::Game:
            break;
    }
    return std::make_unique<ZuAppDelegate>(o.server);
}

int run(Options o) {
    const Places places = findPlaces();
    prepareFiles(places);
    if (o.printPaths) return printPaths(places);
    std::vector<script::Step> steps;
    if (!o.script.empty()) {
        std::string why;
        if (!script::load(o.script, steps, why)) {
            std::fprintf(stderr, "morselmaw-desktop: %s\n", why.c_str());
            return 2;
        }
    }
    const bool fixedFrames = !o.screenshot.empty() || !o.script.empty();
    eng::desktop::VirtualDisplay display;
    if (fixedFrames) {
        o.window.vsync = false;
        std::string why;
        if (!eng::desktop::VirtualDisplay::haveDisplay() && !display.start(1600, 1200, &why)) {
            std::fprintf(stderr, "morselmaw-desktop: no display: %s\n", why.c_str());
            return 1;
        }
    }
    if (o.stats) o.window.vsync = false;
    // A big sheet seen for the first time goes to the GPU over a few frames rather than
    // stalling one; a screenshot's single frame shows every picture whole instead.
    if (o.screenshot.empty()) o.window.uploadBytesPerFrame = kUploadBytesPerFrame;
    // A mandatory update: the game's own message dialog (there is no store to hand over to).
    o.host.showUpdate = ZuShowUpdateDialog;
    eng::desktop::registerHostMethods(o.host);
    // The social network's login and invitation screens are the game's own here.
    ZuSocialDesktopInstall();
    eng::desktop::Desktop desktop(o.window);
    if (!desktop.ok()) {
        std::fprintf(stderr, "morselmaw-desktop: %s\n", desktop.error().c_str());
        return 1;
    }
    const std::unique_ptr<eng::AppHooks> app = makeApp(o);
    levellaunch::attach(o.show == Show::Game, fixedFrames);
    if (!desktop.launch(*app)) {
        std::fprintf(stderr, "morselmaw-desktop: the game refused to start\n");
        eng::Stage::get().reset();
        return 1;
    }
    int result = 0;
    if (!o.script.empty()) {
        result = script::run(desktop, steps, o.stats);
    } else if (!o.screenshot.empty()) {
        result = takeScreenshot(desktop, o);
    } else if (o.stats) {
        runWithStats(desktop, o.framesGiven ? o.frames : 0);
    } else {
        desktop.run();
    }
    eng::Stage::get().reset();
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Options> parsed = parse(argc, argv);
    if (!parsed) {
        usage();
        return 2;
    }
    eng::useCurlNetwork();
    return run(*parsed);
}
