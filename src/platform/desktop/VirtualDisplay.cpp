#include "platform/desktop/VirtualDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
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
        if (poll(&p, 1, 100) <= 0) continue;
        char c = 0;
        const ssize_t n = read(fd, &c, 1);
        if (n <= 0) return false;  // the server died before it was ready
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
    if (running()) return true;
    int fds[2] = {-1, -1};
    if (pipe(fds) != 0) return fail(error, "no pipe for Xvfb");
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);

    const std::string fd = std::to_string(fds[1]);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    std::vector<std::string> args = {"Xvfb", "-displayfd", fd,    "-screen", "0",
                                     screen, "-nolisten",  "tcp", "-noreset"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return fail(error, "Xvfb is not installed (the xvfb package)");
    }
    mPid = pid;
    std::string number;
    const bool ready = readDisplayNumber(fds[0], number);
    close(fds[0]);
    if (!ready) {
        stop();
        return fail(error, "Xvfb did not come up");
    }
    mName = ":" + number;
    const char* old = std::getenv("DISPLAY");
    mHadDisplay = old != nullptr;
    mOldDisplay = old ? old : "";
    setenv("DISPLAY", mName.c_str(), 1);
    return true;
}

void VirtualDisplay::stop() {
    if (mPid <= 0) return;
    kill(mPid, SIGTERM);
    int status = 0;
    waitpid(mPid, &status, 0);
    mPid = -1;
    if (mName.empty()) return;
    if (mHadDisplay) {
        setenv("DISPLAY", mOldDisplay.c_str(), 1);
    } else {
        unsetenv("DISPLAY");
    }
    mName.clear();
}

}  // namespace eng::desktop
