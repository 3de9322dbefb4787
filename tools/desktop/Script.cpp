/*
 * Turns a text script into timed input steps and replays them in the window on a clock counted in
 * frames, not real time. The text is read whole and parsed into a list sorted by time; the player
 * walks that list once with a single index, so it relies on that order. Gestures that outlast a
 * frame leave their later events in a pending list, drained as the frame counter reaches them. The
 * memory and thread-time readings feed the figures printed for each second of script.
 */
#include "Script.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/Stage.h"
#include "platform/desktop/Desktop.h"

namespace script {
namespace {

// Moves per drag, one a frame, with the release a frame after the last: a drag pressed on frame 10
// moves on 11 to 25 and lets go on 26.
constexpr int kDragFrames = 15;
constexpr double kTailSeconds = 1.0;

bool finite(float v) {
    return std::isfinite(v);
}

// One pointer event for a later frame.
struct Pending {
    // Loop count at which the event is queued, after that frame is drawn; the game handles it one
    // frame later.
    long frame;
    eng::desktop::Desktop::Phase phase;
    float x, y;
};

}  // namespace

// On failure `out` keeps the steps read before the bad line, still unsorted, so use it only after
// true.
bool parse(const std::string& text, std::vector<Step>& out, std::string& error) {
    out.clear();
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // Each line gets its own stream, so a step short of a number fails instead of taking words
        // from the next line.
        std::istringstream words(line);
        std::string at;
        if (!(words >> at) || at[0] == '#') continue;
        Step step;
        step.line = number;
        std::string kind;
        auto fail = [&](const char* why) {
            error = std::to_string(number) + ": " + why;
            return false;
        };
        if (at != "at" || !(words >> step.at) || !std::isfinite(step.at) || step.at < 0)
            return fail("a step starts with \"at SECONDS\"");
        if (!(words >> kind)) return fail("no step after the time");
        if (kind == "tap") {
            step.kind = StepKind::Tap;
            if (!(words >> step.x1 >> step.y1) || !finite(step.x1) || !finite(step.y1))
                return fail("tap needs X Y");
        } else if (kind == "drag") {
            step.kind = StepKind::Drag;
            if (!(words >> step.x1 >> step.y1 >> step.x2 >> step.y2) || !finite(step.x1) ||
                !finite(step.y1) || !finite(step.x2) || !finite(step.y2))
                return fail("drag needs X1 Y1 X2 Y2");
        } else if (kind == "key") {
            step.kind = StepKind::Key;
            std::string key;
            if (!(words >> key) || key != "back") return fail("the only key is \"back\"");
        } else if (kind == "shot") {
            step.kind = StepKind::Shot;
            if (!(words >> step.file)) return fail("shot needs FILE.png");
        } else if (kind == "quit") {
            step.kind = StepKind::Quit;
        } else {
            return fail("unknown step (tap, drag, key, shot, quit)");
        }
        // Also refuses a remark after a step and a picture name containing a space.
        std::string extra;
        if (words >> extra) return fail("unexpected words after the step");
        out.push_back(step);
    }
    // run() reads the last element's time as the script's end and stops its scan at the first step
    // not yet due, so both need this order.
    std::stable_sort(out.begin(), out.end(),
                     [](const Step& a, const Step& b) { return a.at < b.at; });
    return true;
}

bool load(const std::string& path, std::vector<Step>& out, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    // An empty file sets the fail bit on `text`, which is harmless: str() is still empty and
    // parses to no steps.
    std::stringstream text;
    text << in.rdbuf();
    if (!parse(text.str(), out, error)) {
        error = path + ":" + error;
        return false;
    }
    return true;
}

// The first two fields of statm are counted in pages: 25600 resident pages of 4096 bytes give 100
// MiB.
double residentMebibytes() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    unsigned long size = 0, resident = 0;
    const bool read = std::fscanf(f, "%lu %lu", &size, &resident) == 2;
    std::fclose(f);
    if (!read) return 0;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) /
           (1024.0 * 1024.0);
}

double threadCpuMilliseconds() {
    timespec t{};
    if (::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0) return 0;
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

namespace {

// A second of script frames: CPU time and draw calls.
struct SecondOfFrames {
    // cpuMs and worstMs hold elapsed time around the frame call, waits included; ownMs and
    // worstOwnMs hold the thread's CPU time alone.
    int frames = 0, drawCalls = 0, mostDrawCalls = 0;
    double cpuMs = 0, worstMs = 0, ownMs = 0, worstOwnMs = 0;

    void add(double ms, double own, int calls) {
        ++frames;
        cpuMs += ms;
        worstMs = std::max(worstMs, ms);
        ownMs += own;
        worstOwnMs = std::max(worstOwnMs, own);
        drawCalls += calls;
        mostDrawCalls = std::max(mostDrawCalls, calls);
    }
    void print(double now) {
        if (frames == 0) return;
        std::printf(
            "%5.1f s | cpu per frame %.2f ms (worst %.2f), the thread's own %.2f (worst %.2f) | "
            "draw calls %.1f (most %d) | resident %.1f MiB\n",
            now, cpuMs / frames, worstMs, ownMs / frames, worstOwnMs,
            static_cast<double>(drawCalls) / frames, mostDrawCalls, residentMebibytes());
        std::fflush(stdout);
        *this = SecondOfFrames{};
    }
};

}  // namespace

int run(eng::desktop::Desktop& desktop, const std::vector<Step>& steps, bool stats) {
    SecondOfFrames second;
    using Phase = eng::desktop::Desktop::Phase;
    const double dt = eng::Stage::get().frameInterval();
    const double end = (steps.empty() ? 0 : steps.back().at) + kTailSeconds;
    std::vector<Pending> pending;
    size_t next = 0;
    int result = 0;
    bool quit = false;
    for (long frame = 0; !quit && desktop.ok() && !eng::Stage::get().ended(); ++frame) {
        desktop.pumpEvents();
        const auto start = std::chrono::steady_clock::now();
        const double startOwn = stats ? threadCpuMilliseconds() : 0;
        desktop.frame(dt, false);
        if (stats) {
            second.add(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count(),
                threadCpuMilliseconds() - startOwn, desktop.renderer().lastStats().drawCalls);
            if ((frame + 1) % 60 == 0) second.print(static_cast<double>(frame + 1) * dt);
        }
        // The frame just drawn shows the game at this time; events pushed now are handled
        // at the start of the next frame.
        const double now = static_cast<double>(frame + 1) * dt;
        // Due events go out before new steps, so a tap's release precedes a press that starts on
        // the same frame.
        for (auto it = pending.begin(); it != pending.end();) {
            if (it->frame > frame) {
                ++it;
                continue;
            }
            desktop.pushMouse(it->phase, it->x, it->y);
            it = pending.erase(it);
        }
        // Half a frame of tolerance rounds a step to the nearest frame and absorbs floating-point
        // error: at 60 frames a second, 0.51 s plays when `now` is 31/60. Steps due together all
        // play, even those after a quit.
        for (; next < steps.size() && steps[next].at <= now + dt * 0.5; ++next) {
            const Step& s = steps[next];
            switch (s.kind) {
                case StepKind::Tap:
                    desktop.pushMouse(Phase::Down, s.x1, s.y1);
                    pending.push_back({frame + 1, Phase::Up, s.x1, s.y1});
                    break;
                case StepKind::Drag:
                    desktop.pushMouse(Phase::Down, s.x1, s.y1);
                    for (int k = 1; k <= kDragFrames; ++k) {
                        // From x 100 to 250 the moves land on 110, 120 and so on; the last has f =
                        // 1, the drag's end point.
                        const float f = static_cast<float>(k) / kDragFrames;
                        pending.push_back({frame + k, Phase::Move, s.x1 + (s.x2 - s.x1) * f,
                                           s.y1 + (s.y2 - s.y1) * f});
                    }
                    pending.push_back({frame + kDragFrames + 1, Phase::Up, s.x2, s.y2});
                    break;
                case StepKind::Key:
                    desktop.pushBackKey();
                    break;
                case StepKind::Shot:
                    if (desktop.saveScreenshot(s.file)) {
                        std::printf("saved %s at %.2f s (%d draw calls)\n", s.file.c_str(), now,
                                    desktop.renderer().lastStats().drawCalls);
                    } else {
                        std::fprintf(stderr, "morselmaw-desktop: could not save %s\n",
                                     s.file.c_str());
                        // A failed picture doesn't stop the script; it only changes the returned
                        // code.
                        result = 1;
                    }
                    break;
                case StepKind::Quit:
                    quit = true;
                    break;
            }
        }
        desktop.present();
        // Waiting for `pending` keeps a closing drag from ending without its release, however the
        // two constants are set.
        if (next >= steps.size() && pending.empty() && now >= end) break;
    }
    std::fflush(stdout);
    return result;
}

}  // namespace script
