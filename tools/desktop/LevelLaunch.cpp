#include "LevelLaunch.h"

#include <limits.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>

#include "engine/Clock.h"
#include "engine/Files.h"
#include "engine/Stage.h"
#include "game/ZuJellyLevelScreenLaunch.h"
#include "utils/ZuRand.h"
#include "utils/ZuTime.h"

namespace levellaunch {
namespace {

struct Options {
    long level = 0;
    bool autoplay = false;
    bool seeded = false;
    long seed = 0;
    std::string data;
};

Options& options() {
    static Options o;
    return o;
}

// The game's clock in a screenshot run: the moment the program started plus the stage's
// time, so the level's timers count the frames' fixed steps and not how fast they ran.
class FrameClock : public eng::Clock {
public:
    FrameClock() : mStart(eng::SystemClock().now()) {}
    double now() const override { return mStart + eng::Stage::get().time(); }

private:
    double mStart;
};

bool parseLong(const char* text, long& out) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (!end || end == text || *end != '\0') return false;
    out = value;
    return true;
}

}  // namespace

bool parseOption(int argc, char** argv, int& i, bool& bad) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    Options& o = options();
    if (a == "--autoplay") {
        o.autoplay = true;
        return true;
    }
    if (!hasValue || (a != "--level" && a != "--seed" && a != "--data")) return false;
    const char* value = argv[++i];
    if (a == "--level") {
        bad = !parseLong(value, o.level) || o.level < 1;
    } else if (a == "--seed") {
        bad = !parseLong(value, o.seed);
        o.seeded = true;
    } else {
        // The engine opens files by their full path: a relative folder is made absolute.
        char full[PATH_MAX];
        bad = !realpath(value, full);
        if (!bad) o.data = full;
    }
    return true;
}

void attach(bool game, bool screenshot) {
    const Options& o = options();
    if (!o.data.empty()) eng::Files::get().addSearchPath(o.data, true);
    if (o.seeded) ZuRandSeed(o.seed);
    if (screenshot) {
        static FrameClock clock;
        eng::setClock(&clock);
    }
    if (!game) return;
    ZuJellyAppFollowStageSize();
    if (o.level > 0 && !ZuJellyAppOpenLevelWhenReady(o.level)) {
        std::fprintf(stderr, "morselmaw-desktop: %ld is no level number\n", o.level);
    }
    if (o.autoplay) ZuJellyAppAutoplay(true);
}

void usage() {
    std::fprintf(stderr, "         [--level N] [--autoplay] [--seed S] [--data DIR]\n");
}

}  // namespace levellaunch
