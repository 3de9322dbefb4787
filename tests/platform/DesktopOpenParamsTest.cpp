// The program's --open-params: the query text the game was opened with reaches the game
// server with the app-open request, as a phone's launch link would; a text that could
// break the request line is refused before anything starts.
#include <gtest/gtest.h>

#include <string>

#include "DesktopProgram.h"
#include "WindowTest.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempDir.h"

namespace test {
namespace {

TEST(DesktopOpenParams, TheLaunchParametersGoWithTheAppOpenRequest) {
    std::string why;
    if (!ensureDisplay(&why)) GTEST_SKIP() << "no display for the window: " << why;
    LoopbackHttpServer server;
    server.setHandler([](const HttpExchange&) { return HttpReply::ok("<root/>"); });
    TempDir home;
    // Real-time frames (--stats), so the loopback answers come in while the game runs.
    const ProgramRun run = runProgram(
        {desktopProgram(), "--server", "http://127.0.0.1:" + std::to_string(server.port()),
         "--open-params", "ref=mail&promo=a b", "--no-audio", "--size", "320x480", "--stats",
         "--frames", "1200"},
        {"XDG_DATA_HOME=" + home.path(), "LIBGL_ALWAYS_SOFTWARE=1"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::string appOpen;
    for (const HttpExchange& r : server.requests()) {
        if (r.path == "/m/app_open.php") appOpen = r.query;
    }
    ASSERT_FALSE(appOpen.empty()) << "no app-open request in " << server.requestCount();
    const std::string tail = "ref=mail&promo=a%20b&";
    ASSERT_GE(appOpen.size(), tail.size());
    EXPECT_EQ(appOpen.substr(appOpen.size() - tail.size()), tail) << appOpen;
}

TEST(DesktopOpenParams, ATextThatCouldBreakTheRequestIsRefused) {
    for (const std::string& bad : {std::string("a=1\r\nHost: x"), std::string(3000, 'a')}) {
        const ProgramRun run = runProgram({desktopProgram(), "--open-params", bad, "--paths"});
        EXPECT_NE(run.exitCode, 0);
        EXPECT_NE(run.output.find("usage"), std::string::npos) << run.output;
    }
    TempDir home;
    const ProgramRun fine = runProgram({desktopProgram(), "--open-params", "ref=mail", "--paths"},
                                       {"XDG_DATA_HOME=" + home.path()});
    EXPECT_EQ(fine.exitCode, 0) << fine.output;
}

}  // namespace
}  // namespace test
