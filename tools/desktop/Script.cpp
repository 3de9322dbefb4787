#include "Script.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/Stage.h"
#include "platform/desktop/Desktop.h"

namespace script {
namespace {

constexpr int kDragFrames = 15;
constexpr double kTailSeconds = 1.0;

bool finite(float v) {
    return std::isfinite(v);
}

// One pointer event for a later frame.
struct Pending {
    long frame;
    eng::desktop::Desktop::Phase phase;
    float x, y;
};

}  // namespace

bool parse(const std::string& text, std::vector<Step>& out, std::string& error) {
    out.clear();
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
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
        std::string extra;
        if (words >> extra) return fail("unexpected words after the step");
        out.push_back(step);
    }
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
    std::stringstream text;
    text << in.rdbuf();
    if (!parse(text.str(), out, error)) {
        error = path + ":" + error;
        return false;
    }
    return true;
}

int run(eng::desktop::Desktop& desktop, const std::vector<Step>& steps) {
    using Phase = eng::desktop::Desktop::Phase;
    const double dt = eng::Stage::get().frameInterval();
    const double end = (steps.empty() ? 0 : steps.back().at) + kTailSeconds;
    std::vector<Pending> pending;
    size_t next = 0;
    int result = 0;
    bool quit = false;
    for (long frame = 0; !quit && desktop.ok() && !eng::Stage::get().ended(); ++frame) {
        desktop.pumpEvents();
        desktop.frame(dt, false);
        // The frame just drawn shows the game at this time; events pushed now are handled
        // at the start of the next frame.
        const double now = static_cast<double>(frame + 1) * dt;
        for (auto it = pending.begin(); it != pending.end();) {
            if (it->frame > frame) {
                ++it;
                continue;
            }
            desktop.pushMouse(it->phase, it->x, it->y);
            it = pending.erase(it);
        }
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
                        result = 1;
                    }
                    break;
                case StepKind::Quit:
                    quit = true;
                    break;
            }
        }
        desktop.present();
        if (next >= steps.size() && pending.empty() && now >= end) break;
    }
    std::fflush(stdout);
    return result;
}

}  // namespace script
