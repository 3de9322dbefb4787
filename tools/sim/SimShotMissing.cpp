/*
 * Answers the shot command in a build that cannot draw: every run fails.
 */
#include <cstdio>

#include "SimShot.h"

namespace sim {

bool shotAvailable() {
    return false;
}

int runShot(const Options& options) {
    (void)options;
    std::fprintf(stderr, "morselmaw-sim: this build has no desktop backend to draw with\n");
    // main returns this as the exit status.
    return 1;
}

void setShotArguments(int argc, char** argv) {
    (void)argc;
    (void)argv;
}

}  // namespace sim
