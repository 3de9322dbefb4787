// A game process that receives a fatal signal reports once to the server, with its trace
// history and the player's name, and ends by itself, also when the server never answers.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "online/OnlineTestSupport.h"
#include "support/LoopbackHttpServer.h"
#include "utils/ZuUtilsCrash.h"

namespace {

using online::OnlineTest;

class OnlineCrash : public OnlineTest {
protected:
    // Forks a child running the game until it is killed; the child says when its start-up
    // requests are over. `address` gives the server's address once the child exists: the
    // fork must come before any thread of ours (a test server's), or the child could inherit
    // a lock held by it. The child's pid, -1 when it did not get ready.
    template <typename Address>
    int startGameChild(Address address) {
        int ready[2], url[2];
        if (pipe(ready) != 0 || pipe(url) != 0) return -1;
        const int pid = fork();
        if (pid == 0) {
            close(ready[0]);
            close(url[1]);
            std::string given;
            char c = 0;
            while (read(url[0], &c, 1) == 1 && c != '\n') given += c;
            openGame(given);
            ZuCrashSetPlayerName("Crash Tester");
            syncUntilIdle(15);
            const char byte = 1;
            if (write(ready[1], &byte, 1) != 1) _exit(100);
            for (;;) runUntil([] { return false; }, 1);
        }
        close(ready[1]);
        close(url[0]);
        const std::string text = address() + "\n";
        const bool told = write(url[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        close(url[1]);
        pollfd p{ready[0], POLLIN, 0};
        char byte = 0;
        const bool ok = told && poll(&p, 1, 60000) == 1 && read(ready[0], &byte, 1) == 1;
        close(ready[0]);
        if (!ok) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return -1;
        }
        return pid;
    }
    // The child's wait status once it ended by itself; -1 when it had to be killed.
    static int endOf(int pid, double seconds) {
        for (int i = 0; i < seconds * 100; ++i) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) return status;
            usleep(10000);
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -1;
    }
};

TEST_F(OnlineCrash, TheServerReceivesOneReportWithTheTraceAndThePlayersName) {
    ASSERT_TRUE(server.start()) << server.log();
    const int child = startGameChild([this] { return server.url(); });
    ASSERT_GT(child, 0);
    kill(child, SIGSEGV);
    // Three seconds at most by design; the margin only keeps a slow machine from failing.
    const int status = endOf(child, 15);
    ASSERT_NE(status, -1) << "the game did not end by itself";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), SIGSEGV);

    const std::string counts = server.admin({"counts"});
    EXPECT_NE(counts.find("crash reports 1\n"), std::string::npos) << counts;
    const std::string report = server.admin({"crashes"});
    for (const char* part : {"SIGNAL.SIGSEGV", "user.Crash Tester", "<br>CallHistory<br>",
                             "/ZuApp.invokeService.12.ServiceWebAppOpen", "<br><br>ServiceStack<br>"}) {
        EXPECT_NE(report.find(part), std::string::npos) << part << "\n" << report;
    }
    // The installation's key never goes into the report's text.
    EXPECT_EQ(report.find("zu_auth_key"), std::string::npos) << report;
}

TEST_F(OnlineCrash, AServerThatNeverAnswersDoesNotKeepTheGameAlive) {
    std::unique_ptr<test::LoopbackHttpServer> silent;
    const int child = startGameChild([&silent] {
        silent = std::make_unique<test::LoopbackHttpServer>([](const test::HttpExchange& r) {
            if (r.path == "/m/errorlog.php") return test::HttpReply::silent();
            return test::HttpReply::ok("<root/>");
        });
        return silent->baseUrl();
    });
    ASSERT_GT(child, 0);
    kill(child, SIGSEGV);
    const int status = endOf(child, 15);
    ASSERT_NE(status, -1) << "the game did not end by itself";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), SIGSEGV);
    ASSERT_TRUE(silent->waitForRequests(1, 5));
    size_t reports = 0;
    for (const auto& r : silent->requests()) reports += r.path == "/m/errorlog.php";
    EXPECT_EQ(reports, 1u);
}

TEST(CrashReport, TheBodyListsTheFactsInOrderWithoutAmpersands) {
    ZuUtilsTraceReset();
    ZuCrashFacts facts;
    facts.width = 640;
    facts.height = 960;
    facts.currentLevel = 7;
    facts.currentMap = 1;
    facts.installationId = "42";
    facts.deviceId = "a1dev";
    facts.serviceHistory = "ServiceWebAppOpen<br>_ServiceCustom<br>";
    ZuCrashPrepare(facts);
    ZuCrashSetPlayerName("Ann & Bo");
    ZuUtilsTraceFunction("ui/ZuApp", "invokeWebService", 9, "http://h/m/flush.php?a=1&b=2");
    ZuUtilsTraceFunction("ui/ZuApp", "onHttpRequestCompleted", 7, "");
    ZuUtilsTracePop();
    const long levels = ZuCrashGetLevelsPlayed();
    EXPECT_EQ(ZuCrashReportBody("SIGFPE"),
              "content=<br>SIGNAL.SIGFPE<br>levelsPlayed." + std::to_string(levels) +
                  "<br>resolution.640.960<br>user.Ann . Bo<br>currentLevel.7<br>currentMap.1"
                  "<br>zu_auth_id_inscri.42<br>deviceId.a1dev"
                  "<br><br>ServiceStack<br>ServiceWebAppOpen<br>_ServiceCustom<br>"
                  "<br>CallStack<br><br>/ZuApp.invokeWebService.9.http://h/m/flush.php?a=1.b=2<br>"
                  "<br>CallHistory<br><br>/ZuApp.invokeWebService.9.http://h/m/flush.php?a=1.b=2<br>"
                  "/ZuApp.onHttpRequestCompleted.7<br>");
    ZuCrashSetPlayerName("");
    ZuUtilsTraceReset();
}

}  // namespace
