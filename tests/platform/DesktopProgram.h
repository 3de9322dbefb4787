#pragma once
// Running the desktop host program from tests (screenshots, a scripted click, the
// installed copy) and comparing its pictures with the golden ones kept in the tests'
// fixtures.
#include <string>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Image.h"

namespace test {

// The build folder and the morselmaw-desktop it built.
std::string buildDir();
std::string desktopProgram();

struct ProgramRun {
    int exitCode = -1;   // -1 when it could not start, was killed or ran out of time
    std::string output;  // standard output and error together
};
// Runs `argv` (argv[0] looked up in PATH) with extra "NAME=value" environment entries and
// waits for it, `seconds` at most (then it is killed).
ProgramRun runProgram(const std::vector<std::string>& argv,
                      const std::vector<std::string>& environment = {}, int seconds = 120);

bool readPng(const std::string& path, eng::Image& out);

// Golden comparisons: channels may drift this much (another Mesa rasteriser rounds edges
// differently), and this share of the pixels may differ by more (anti-aliased edges
// moving by a pixel). A missing picture, a wrong blend or a broken program is far more.
inline constexpr int kGoldenTolerance = 16;
inline constexpr double kGoldenBudget = 0.001;

// How two pictures of the same size differ: pixels where a channel is off by more than
// the tolerance, inside and outside an optional region (pixels, y down from the top).
struct PictureDiff {
    size_t outside = 0, inside = 0;
    int largest = 0;  // the largest channel difference anywhere
};
PictureDiff comparePictures(const eng::Image& actual, const eng::Image& expected, int tolerance,
                            eng::Rect region = {});
// The number of pixels of a picture the budget allows to differ.
size_t goldenBudget(const eng::Image& image);

// The golden picture of that name, "" when it cannot be read; with
// MORSELMAW_UPDATE_GOLDEN=1 in the environment the picture at `actualPath` replaces it
// first (to accept a deliberate change of the test screen; look at it before committing).
std::string goldenPath(const std::string& name);
bool readGolden(const std::string& name, const std::string& actualPath, eng::Image& out);

}  // namespace test
