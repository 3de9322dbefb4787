#pragma once
// Runs a shell command line and collects what it printed on standard output, for tests of
// the programs the build makes.
#include <string>

struct ShellRun {
    int exitCode = -1;  // -1 when it could not start or did not exit by itself
    std::string out;
};

ShellRun runShell(const std::string& command);
