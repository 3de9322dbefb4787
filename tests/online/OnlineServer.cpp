/*
 * Runs the server binary as a child process and follows it through its pid and its log file. The
 * constructor fills a content folder; start() spawns the program and polls the log until the start
 * line gives the port, which url() then uses. stop() reaps the child but leaves port, database and
 * content in place for the next start(). admin() is a separate short run on the same database and
 * folder, whatever the state of the child.
 */
#include "online/OnlineServer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

extern char** environ;

namespace online {

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void copyFile(const std::string& from, const std::string& to) {
    std::ofstream(to, std::ios::binary) << readFile(from);
}

// Everything the child needs is made before the fork: after it, a copy of a threaded
// process may only call async-signal-safe functions.
int spawn(const std::vector<std::string>& argv, const std::string& outFile) {
    std::vector<std::string> args = argv;
    std::vector<char*> raw;
    for (auto& a : args) raw.push_back(a.data());
    raw.push_back(nullptr);
    // O_TRUNC empties the file before the fork, so start() can't match the start line of an
    // earlier run. O_CLOEXEC drops this descriptor at the exec; the copies dup2 makes on 1 and 2
    // stay open.
    const int fd = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int pid = fork();
    if (pid == 0) {
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        // execve does no PATH search, so argv[0] must be a path. When it fails the child leaves
        // with 127, and _exit skips the exit handlers and buffers copied from the parent.
        execve(raw[0], raw.data(), environ);
        _exit(127);
    }
    if (fd >= 0) close(fd);
    return pid;
}

}  // namespace

int runProgram(const std::vector<std::string>& argv, std::string& out) {
    char name[] = "/tmp/morselmaw-online-XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    const int pid = spawn(argv, name);
    int status = 0;
    // A failed fork or wait becomes -1, which the last line tells apart from a real status before
    // decoding it.
    if (pid <= 0 || waitpid(pid, &status, 0) != pid) status = -1;
    out = readFile(name);
    unlink(name);
    return status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ServerProgram::ServerProgram(std::string dir, std::vector<std::string> extra)
    : mDir(std::move(dir)), mExtra(std::move(extra)) {
    // Plain joining: `dir` must end in a slash or be a name prefix, as "tls-" gives "tls-content".
    mContent = mDir + "content";
    mDb = "sqlite:" + mDir + "server.sqlite";
    mLog = mDir + "server.log";
    for (const auto& a : mExtra) mTls = mTls || a == "--tls-cert";
    mkdir(mContent.c_str(), 0700);
    const std::string fixtures = std::string(MORSELMAW_TEST_FIXTURES) + "/catalogue/";
    for (const char* f : {"world.xml", "shop.xml", "levels.xml"}) {
        copyFile(fixtures + f, mContent + "/" + f);
    }
    const std::string data = std::string(MORSELMAW_SOURCE_DIR) + "/data/";
    for (const char* f : {"langues.xml", "textes_1.xml", "textes_2.xml"}) {
        copyFile(data + f, mContent + "/" + f);
    }
}

ServerProgram::~ServerProgram() {
    stop();
}

bool ServerProgram::start() {
    if (mPid > 0) return true;
    // mPort is 0 the first time, so the system picks a free port; later it is the port read from
    // the log.
    std::vector<std::string> argv{MORSELMAW_SERVER_BIN, "--listen",
                                  "127.0.0.1:" + std::to_string(mPort), "--db", mDb,
                                  "--content", mContent, "--quiet"};
    argv.insert(argv.end(), mExtra.begin(), mExtra.end());
    mPid = spawn(argv, mLog);
    if (mPid <= 0) return false;
    static const std::regex kStart("morselmaw-server on https?://[^ ]*:([0-9]+),");
    // Generous: a sanitizer build on a busy machine starts slowly; this only bounds a hang.
    for (int i = 0; i < 3000; ++i) {
        std::smatch m;
        const std::string text = log();
        if (std::regex_search(text, m, kStart)) {
            mPort = std::stoi(m[1]);
            return true;
        }
        int status = 0;
        // A child that ended early is reaped here, so a bad start fails at once and not after the
        // full wait.
        if (waitpid(mPid, &status, WNOHANG) == mPid) {
            mPid = -1;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void ServerProgram::stop() {
    if (mPid <= 0) return;
    kill(mPid, SIGTERM);
    for (int i = 0; i < 500; ++i) {
        if (waitpid(mPid, nullptr, WNOHANG) == mPid) {
            mPid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Five seconds of polling (500 times 10 ms) have passed, so the process is killed; the
    // blocking wait then leaves no zombie.
    kill(mPid, SIGKILL);
    waitpid(mPid, nullptr, 0);
    mPid = -1;
}

std::string ServerProgram::url() const {
    return std::string(mTls ? "https" : "http") + "://127.0.0.1:" + std::to_string(mPort);
}

std::string ServerProgram::admin(const std::vector<std::string>& args) const {
    std::vector<std::string> argv{MORSELMAW_SERVER_BIN, "admin", "--db", mDb, "--content", mContent};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string out;
    runProgram(argv, out);
    return out;
}

std::string ServerProgram::log() const {
    return readFile(mLog);
}

}  // namespace online
