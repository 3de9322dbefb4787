// A writer killed at random moments while it rewrites the configuration in a loop must
// always leave a complete file holding its last or its previous value.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "ui/ZuAppTestSupport.h"
#include "utils/ZuXml.h"

namespace {

using apptest::AppTest;

constexpr int kKills = 200;
constexpr int kParams = 200;
constexpr unsigned kSeed = 20240611;

std::string paramName(int i) {
    return "param_" + std::to_string(i);
}
// Long enough that a torn write would cut through some value.
std::string paramValue(int i) {
    return std::string(40, static_cast<char>('a' + i % 26));
}

// The child: rewrites the counter for ever, reporting each value once it is on disk.
[[noreturn]] void writeForever(int reportFd) {
    auto app = eng::make<ZuApp>();
    long n = app->getConfigParamAsLong("counter");
    for (;;) {
        app->setConfigParam("counter", ++n);
        if (::write(reportFd, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) ::_exit(2);
    }
}

// The last value the child reported before it died.
long lastReported(int fd, long previous) {
    long n = previous, value = 0;
    while (::read(fd, &value, sizeof value) == static_cast<ssize_t>(sizeof value)) n = value;
    return n;
}

using ConfigCrash = AppTest;

TEST_F(ConfigCrash, AKilledWriterLeavesTheLastOrThePreviousValue) {
    {
        auto app = eng::make<ZuApp>();
        for (int i = 0; i < kParams; ++i)
            app->getOrCreateConfigParam(paramName(i))->setValue(paramValue(i));
        app->setConfigParam("counter", 0L);
    }
    std::mt19937 rng(kSeed);
    std::uniform_int_distribution<int> pause(0, 4000);  // microseconds
    long reported = 0;
    int tornOrLost = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE(kill);
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(pipeFds[0]);
            writeForever(pipeFds[1]);
        }
        ::close(pipeFds[1]);
        // Kill only once the child is inside its loop, at a random moment after.
        long first = 0;
        ASSERT_EQ(::read(pipeFds[0], &first, sizeof first), static_cast<ssize_t>(sizeof first));
        std::this_thread::sleep_for(std::chrono::microseconds(pause(rng)));
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status));
        reported = lastReported(pipeFds[0], first);
        ::close(pipeFds[0]);

        // The next start reads what is on disk.
        auto app = eng::make<ZuApp>();
        const long counter = app->getConfigParamAsLong("counter");
        // Killed after the rename but before the report: one ahead of what we heard.
        if (counter != reported && counter != reported + 1) ++tornOrLost;
        EXPECT_TRUE(counter == reported || counter == reported + 1)
            << "counter " << counter << " after report " << reported;
        ASSERT_NE(app->getConfigParam(paramName(kParams - 1)), nullptr);
        EXPECT_EQ(app->getConfigParamAsString(paramName(kParams - 1)), paramValue(kParams - 1));
        EXPECT_FALSE(log.contains("unreadable")) << "the file was kept aside as unreadable";
        // Only the configuration remains: stale temporary files are cleared at the read.
        EXPECT_EQ(dir.list(), (std::vector<std::string>{ZuApp::kConfigFileName}));
        if (tornOrLost > 3) break;
    }
    EXPECT_GT(reported, kKills);  // the children really wrote
}

}  // namespace
