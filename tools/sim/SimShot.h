#pragma once
// `morselmaw-sim shot`: the loaded (and optionally played) board drawn by the desktop
// backend into a picture, on a virtual display when the machine has none.
#include "SimOptions.h"

namespace sim {

// 0 on success; otherwise the error was printed and this is the exit code.
int runShot(const Options& options);
// Whether this build has the desktop backend the pictures need.
bool shotAvailable();
// The program's arguments, for a simulator that hands the picture to another program.
void setShotArguments(int argc, char** argv);

}  // namespace sim
