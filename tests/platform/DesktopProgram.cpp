/*
 * Runs a program as a child process with a time limit, collects what it prints, and measures how
 * far one picture is from another. runProgram sends both output streams to a temporary file and
 * reads it back once the child has ended. Pictures are loaded through readPng or readGolden,
 * compared pixel by pixel by comparePictures, and the counts can be held against goldenBudget. The
 * build and fixture folders are fixed at compile time by macros, while one environment variable
 * makes readGolden overwrite the stored picture first.
 */
#include "DesktopProgram.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace test {
namespace fs = std::filesystem;

// "/b/assets" gives "/b"; with a trailing slash in the macro, parent_path would only drop the
// slash.
std::string buildDir() {
    // The build puts its generated assets in <build>/assets.
    return fs::path(MORSELMAW_ASSET_DIR).parent_path().string();
}

std::string desktopProgram() {
    return buildDir() + "/tools/desktop/morselmaw-desktop";
}

namespace {

// A file that cannot be opened gives an empty string, which readPng takes as failure.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Our environment with the extra entries put first (the C library takes the first of a
// name).
std::vector<char*> environmentWith(std::vector<std::string>& extra) {
    // The pointers borrow from extra and environ, so neither may change before the spawn.
    std::vector<char*> env;
    for (std::string& e : extra) env.push_back(e.data());
    for (char** e = environ; *e; ++e) env.push_back(*e);
    env.push_back(nullptr);
    return env;
}

}  // namespace

// argv must hold at least the program name.
ProgramRun runProgram(const std::vector<std::string>& argv,
                      const std::vector<std::string>& environment, int seconds) {
    ProgramRun run;
    char outputPath[] = "/tmp/morselmaw-program-XXXXXX";
    const int outputFd = mkstemp(outputPath);
    if (outputFd < 0) return run;
    // Spawning wants writable char pointers, so the const arguments are copied; the copies must
    // live until the spawn.
    std::vector<std::string> args = argv, extra = environment;
    std::vector<char*> cargs;
    for (std::string& a : args) cargs.push_back(a.data());
    cargs.push_back(nullptr);
    std::vector<char*> env = environmentWith(extra);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A child that reads its input gets end of file at once instead of waiting on the terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outputFd, 1);
    posix_spawn_file_actions_adddup2(&actions, outputFd, 2);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, cargs[0], &actions, nullptr, cargs.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    close(outputFd);
    if (spawned != 0) {
        run.output = "could not start " + argv[0];
        unlink(outputPath);
        return run;
    }
    int status = 0;
    bool finished = false;
    // Each round sleeps 10 ms, so 120 seconds are 12000 rounds.
    for (int waited = 0; waited < seconds * 100; ++waited) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            finished = true;
            break;
        }
        usleep(10000);
    }
    if (!finished) {
        kill(pid, SIGKILL);
        // Waiting after the kill reaps the child and makes sure it writes no more before the file
        // is read.
        waitpid(pid, &status, 0);
    }
    run.output = readFile(outputPath);
    unlink(outputPath);
    if (!finished) {
        run.output += "\n(killed after " + std::to_string(seconds) + " s)";
        return run;
    }
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

bool readPng(const std::string& path, eng::Image& out) {
    const std::string bytes = readFile(path);
    if (bytes.empty()) return false;
    return eng::decodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out);
}

// The index comes from the size of actual and is used for both pictures, so the caller must make
// sure the sizes match. A pixel counts once, by its worst channel: with tolerance 16, red 200
// against 180 is 20 off and counts.
PictureDiff comparePictures(const eng::Image& actual, const eng::Image& expected, int tolerance,
                            eng::Rect region) {
    PictureDiff diff;
    for (int y = 0; y < actual.height; ++y) {
        for (int x = 0; x < actual.width; ++x) {
            const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(actual.width) +
                              static_cast<size_t>(x)) *
                             4;
            int worst = 0;
            for (size_t c = 0; c < 4; ++c) {
                worst = std::max(worst, std::abs(actual.rgba[i + c] - expected.rgba[i + c]));
            }
            diff.largest = std::max(diff.largest, worst);
            if (worst <= tolerance) continue;
            // The width check keeps the default, empty region from holding a pixel, so without a
            // region each difference counts as outside.
            const bool in = region.contains({static_cast<float>(x), static_cast<float>(y)}) &&
                            region.size.width > 0;
            ++(in ? diff.inside : diff.outside);
        }
    }
    return diff;
}

// Rounded down: 640 × 480 pixels allow 307.
size_t goldenBudget(const eng::Image& image) {
    return static_cast<size_t>(kGoldenBudget * image.width * image.height);
}

std::string goldenPath(const std::string& name) {
    return std::string(MORSELMAW_TEST_FIXTURES) + "/golden/" + name;
}

// The error code keeps the file calls from throwing; the result depends only on reading the
// golden.
bool readGolden(const std::string& name, const std::string& actualPath, eng::Image& out) {
    const char* update = std::getenv("MORSELMAW_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        std::error_code ec;
        fs::create_directories(fs::path(goldenPath(name)).parent_path(), ec);
        fs::copy_file(actualPath, goldenPath(name), fs::copy_options::overwrite_existing, ec);
    }
    return readPng(goldenPath(name), out);
}

}  // namespace test
