#pragma once
// Scripted input for the desktop program (--script FILE): one step a line,
//
//   at SECONDS tap X Y
//   at SECONDS drag X1 Y1 X2 Y2
//   at SECONDS key back
//   at SECONDS shot FILE.png
//   at SECONDS quit
//
// in window points from the top-left corner, on the fixed 1/60 s frame clock of the
// screenshot mode, so the same script gives the same pictures on every run. Blank lines
// and lines starting with '#' are skipped. Main thread.
#include <string>
#include <vector>

namespace eng::desktop {
class Desktop;
}

namespace script {

enum class StepKind { Tap, Drag, Key, Shot, Quit };

struct Step {
    double at = 0;  // seconds from the first frame
    StepKind kind = StepKind::Tap;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::string file;  // a shot's picture
    int line = 0;
};

// The steps in time order (steps at the same time keep their order in the file). False with
// "LINE: what is wrong" in `error` for a line that is not a step.
bool parse(const std::string& text, std::vector<Step>& out, std::string& error);
bool load(const std::string& path, std::vector<Step>& out, std::string& error);

// Plays the steps in the window: a tap presses on one frame and lets go on the next, a drag
// moves over a quarter of a second. Runs until "quit" or a second after the last step;
// 0 when every picture was saved. With `stats`, every second of script time prints the
// CPU time per frame (mean and worst), the draw calls (mean and most) and the resident
// memory, so a path through the game (a map scrolled by drags) can be measured.
int run(eng::desktop::Desktop& desktop, const std::vector<Step>& steps, bool stats = false);

// What the process holds in memory now, from the kernel's own count; 0 when unknown.
double residentMebibytes();
// CPU time the calling thread has used, in milliseconds. A frame's wall time also holds what
// the thread waited for (under a software GL on X, the display server taking the previous
// frame); this is what it computed.
double threadCpuMilliseconds();

}  // namespace script
