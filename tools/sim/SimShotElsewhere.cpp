// The headless simulator draws no pictures itself, so that it links no window, sound or
// graphics library: `shot` runs the program beside it, morselmaw-sim-shot (the same
// simulator built with the desktop backend), with the same arguments.
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "SimShot.h"

namespace sim {

namespace {

std::vector<std::string> gArguments;

std::string shotProgram() {
    char self[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "";
    self[n] = '\0';
    std::string path(self);
    return path.substr(0, path.rfind('/') + 1) + "morselmaw-sim-shot";
}

}  // namespace

void setShotArguments(int argc, char** argv) {
    gArguments.assign(argv, argv + argc);
}

bool shotAvailable() {
    const std::string program = shotProgram();
    return !program.empty() && ::access(program.c_str(), X_OK) == 0;
}

int runShot(const Options& options) {
    (void)options;
    const std::string program = shotProgram();
    if (!shotAvailable()) {
        std::fprintf(stderr,
                     "morselmaw-sim: pictures are drawn by morselmaw-sim-shot, which is not beside "
                     "this program (a build without the desktop backend)\n");
        return 1;
    }
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (size_t i = 1; i < gArguments.size(); ++i) argv.push_back(&gArguments[i][0]);
    argv.push_back(nullptr);
    std::fflush(stdout);
    std::fflush(stderr);
    ::execv(program.c_str(), argv.data());
    std::fprintf(stderr, "morselmaw-sim: cannot run %s: %s\n", program.c_str(), std::strerror(errno));
    return 1;
}

}  // namespace sim
