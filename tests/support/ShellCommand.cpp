/*
 * Runs a command through popen, gathers its standard output until end of file, then takes the exit
 * code from pclose.
 */
#include "support/ShellCommand.h"

#include <sys/wait.h>

#include <cstdio>

ShellRun runShell(const std::string& command) {
    ShellRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}
