// The crash sender of a program that has no network: the report still leaves the process,
// written to standard error by the sender's thread, and is not taken for delivered.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "engine/CrashSender.h"
#include "support/TempDir.h"

namespace {

using eng::CrashSender;

TEST(CrashSender, WithoutADeliveryTheReportGoesToStandardErrorAndCountsAsNotDelivered) {
    // In a child: the sender sends once per process, and the test program's own sender
    // has the network's delivery.
    EXPECT_EXIT(
        {
            CrashSender& sender = CrashSender::get();
            sender.setDelivery(nullptr);
            sender.start();
            sender.prepare("http://127.0.0.1:1/m/errorlog.php?zu_auth_key=s3cret&os=linux", "");
            const char body[] = "content=<br>SIGNAL.SIGSEGV<br>levelsPlayed.3 and the rest";
            std::memcpy(sender.body(), body, sizeof body - 1);
            // The tail beyond the length given stays out of the report.
            if (!sender.send(std::strlen("content=<br>SIGNAL.SIGSEGV<br>levelsPlayed.3"))) {
                std::_Exit(3);
            }
            for (int i = 0; i < 500 && !sender.done(); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (!sender.done()) std::_Exit(4);
            if (sender.send(4)) std::_Exit(5);  // once only
            std::_Exit(sender.delivered() ? 6 : 0);
        },
        ::testing::ExitedWithCode(0),
        "crash report \\(no network to send it to http://127\\.0\\.0\\.1:1/m/errorlog\\.php\\):\n"
        "content=<br>SIGNAL\\.SIGSEGV<br>levelsPlayed\\.3\n$");
}

TEST(CrashSender, TheWrittenReportHoldsExactlyTheLengthGivenAndNoCredentials) {
    TempDir dir;
    const std::string path = dir.file("report.txt");
    FILE* out = std::fopen(path.c_str(), "w");
    ASSERT_NE(out, nullptr);
    // A body with a zero byte inside: the length given counts, not the text's end.
    const char body[] = "a\0b<br>c";
    EXPECT_FALSE(CrashSender::writeReport(fileno(out), "http://s/m/errorlog.php?access_token=t0k",
                                          body, 6));
    std::fclose(out);
    EXPECT_EQ(dir.read("report.txt"),
              std::string("crash report (no network to send it to http://s/m/errorlog.php):\n") +
                  std::string("a\0b<br", 6) + "\n");
}

}  // namespace
