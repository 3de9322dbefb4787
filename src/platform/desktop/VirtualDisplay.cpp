/*
 * Runs an Xvfb server under a /bin/sh child and points DISPLAY at it. start() gives the shell two
 * pipes: one brings back the display number, the other ends the server when it closes. DISPLAY
 * changes only once that number has arrived. stop() is both the normal end and the clean-up of a
 * failed start, and does nothing when no shell is running.
 */
#include "platform/desktop/VirtualDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace eng::desktop {
namespace {

constexpr int kStartMilliseconds = 10000;

bool fail(std::string* error, std::string reason) {
    if (error) *error = std::move(reason);
    return false;
}

// Reads the display number Xvfb writes once it accepts connections.
bool readDisplayNumber(int fd, std::string& number) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartMilliseconds);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        // A timeout and an interrupted poll both go round again, so the deadline is checked about
        // every 100 ms.
        if (poll(&p, 1, 100) <= 0) continue;
        char c = 0;
        const ssize_t n = read(fd, &c, 1);
        if (n <= 0) return false;  // the server died before it was ready
        // Only the newline completes the number: "12" without it could be the start of "123".
        if (c == '\n') return !number.empty();
        if (c < '0' || c > '9') return false;
        number += c;
    }
    return false;
}

}  // namespace

VirtualDisplay::~VirtualDisplay() {
    stop();
}

bool VirtualDisplay::haveDisplay() {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (display && *display) || (wayland && *wayland);
}

bool VirtualDisplay::start(int width, int height, std::string* error) {
    // A second call keeps the running server, whatever size it asks for.
    if (running()) return true;
    // The server runs under a small shell that kills it as soon as our end of its input
    // closes: when we stop it, and also when this process dies without cleaning up.
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // Exit code 127 is how start() recognises a missing Xvfb. The shell closes its own descriptor
    // 3 so that the pipe reaches its end if the server dies.
    const std::string script =
        "command -v Xvfb >/dev/null || exit 127\n"
        "Xvfb -displayfd 3 -screen 0 " +
        screen +
        " -nolisten tcp -noreset </dev/null >/dev/null 2>&1 &\n"
        "x=$!\n"
        "exec 3>&-\n"
        "read _\n"
        "kill $x\n"
        "wait $x\n";
    int number[2] = {-1, -1}, input[2] = {-1, -1};
    // Close-on-exec keeps the raw pipe ends out of the shell; the copies made on 0 and 3 stay
    // open. If the shell inherited input[1], its read would never see the end of input.
    if (pipe2(number, O_CLOEXEC) != 0) return fail(error, "no pipe for Xvfb");
    if (pipe2(input, O_CLOEXEC) != 0) {
        close(number[0]), close(number[1]);
        return fail(error, "no pipe for Xvfb");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, number[1], 3);
    std::string sh = "sh", dashC = "-c", body = script;
    char* argv[] = {sh.data(), dashC.data(), body.data(), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // While our copy of the write end is open, a dead server gives no end of file and the wait
    // runs to its deadline.
    close(number[1]);
    close(input[0]);
    if (spawned != 0) {
        close(number[0]), close(input[1]);
        return fail(error, "no shell to start Xvfb with");
    }
    mPid = pid;
    mInput = input[1];
    std::string display;
    const bool ready = readDisplayNumber(number[0], display);
    close(number[0]);
    if (!ready) {
        // mName is still empty here, so this stop() leaves DISPLAY alone.
        const int status = stop();
        const bool missing = WIFEXITED(status) && WEXITSTATUS(status) == 127;
        return fail(error,
                    missing ? "Xvfb is not installed (the xvfb package)" : "Xvfb did not come up");
    }
    mName = ":" + display;
    const char* old = std::getenv("DISPLAY");
    // An unset DISPLAY is told apart from an empty one, so stop() can restore either. The value is
    // copied because setenv may invalidate the pointer.
    mHadDisplay = old != nullptr;
    mOldDisplay = old ? old : "";
    setenv("DISPLAY", mName.c_str(), 1);
    return true;
}

int VirtualDisplay::stop() {
    if (mPid <= 0) return 0;
    // Must come before waitpid: the shell exits only after its input ends.
    close(mInput);
    mInput = -1;
    int status = 0;
    waitpid(mPid, &status, 0);
    mPid = -1;
    if (!mName.empty()) {
        if (mHadDisplay) {
            setenv("DISPLAY", mOldDisplay.c_str(), 1);
        } else {
            unsetenv("DISPLAY");
        }
        mName.clear();
    }
    return status;
}

}  // namespace eng::desktop
