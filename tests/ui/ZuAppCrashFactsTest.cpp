// The crash report's facts follow the game: whatever changed before a service starts is in
// the report made after it, and the services listed are the last twenty started.
#include <gtest/gtest.h>

#include <string>

#include "ui/ZuAppTestSupport.h"
#include "utils/ZuUtilsCrash.h"

namespace {

using apptest::AppTest;
using apptest::ProbeApp;

// The report is built from facts held outside the application, which are handed over when a
// service starts. A change alone is therefore not enough: a test has to start a service before it
// looks at the report.
class CrashFacts : public AppTest {
protected:
    CrashFacts() { app = mount(eng::make<ProbeApp>()); }
    // The player's name is global to the crash code, not part of the application, so a name left
    // here would show up in later tests.
    ~CrashFacts() override { ZuCrashSetPlayerName(""); }
    // Starts one service and gives the report made right after it.
    std::string reportAfterService(int32_t id) {
        // Queuing does not start the service; the frame does, so the report must come after it.
        app->queueCustomService(id);
        headless.frame();
        return ZuCrashReportBody("SIGSEGV");
    }
    static std::string between(const std::string& report, const std::string& from,
                               const std::string& to) {
        // Returns what lies between the first from and the next to: "<br>currentLevel.37<br>"
        // gives "37". The second search starts behind from, which itself begins with "<br>". A
        // missing from gives a readable marker instead of an empty match.
        const size_t a = report.find(from);
        if (a == std::string::npos) return "<no " + from + ">";
        const size_t b = report.find(to, a + from.size());
        return report.substr(a + from.size(), b == std::string::npos ? std::string::npos
                                                                     : b - a - from.size());
    }
    ProbeApp* app = nullptr;
};

TEST_F(CrashFacts, AChangedFactIsInTheNextReport) {
    struct Case {
        const char* name;
        void (*change)(ProbeApp&);
        const char* from;
        const char* to;
        const char* expected;
    };
    const Case cases[] = {
        {"level", [](ProbeApp& a) { a.currentLevelId = 37; }, "<br>currentLevel.", "<br>", "37"},
        {"map", [](ProbeApp& a) { a.currentWorldId = 4; }, "<br>currentMap.", "<br>", "4"},
        {"installation",
         [](ProbeApp& a) { a.setServiceParam(ServiceParam::zu_auth_id_inscri, "9001"); },
         "<br>zu_auth_id_inscri.", "<br>", "9001"},
        {"device", [](ProbeApp& a) { a.setServiceParam(ServiceParam::device_id, "dev&7"); },
         "<br>deviceId.", "<br>", "dev.7"},
        {"size", [](ProbeApp& a) { a.setContentSize(eng::Size(320, 480)); }, "<br>resolution.",
         "<br>", "320.480"},
        {"player", [](ProbeApp&) { ZuCrashSetPlayerName("Zed"); }, "<br>user.", "<br>", "Zed"},
    };
    int32_t id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = reportAfterService(++id);
        // Checks that the expected value was not already there, since the comparison after the
        // change would then prove nothing.
        ASSERT_NE(between(before, c.from, c.to), c.expected) << before;
        c.change(*app);
        // The same facts asked again: nothing else may move the report.
        const std::string after = reportAfterService(++id);
        EXPECT_EQ(between(after, c.from, c.to), c.expected) << after;
    }
}

TEST_F(CrashFacts, TheAppsFactsComeBackAfterOthersWerePrepared) {
    app->currentLevelId = 12;
    reportAfterService(1);
    ZuCrashFacts other;
    other.currentLevel = 99;
    // Overwrites the prepared facts while the application's own stay the same. Comparing only the
    // application's facts with their last values would find no change and leave level 99 in the
    // report.
    ZuCrashPrepare(other);
    const std::string report = reportAfterService(2);
    EXPECT_EQ(between(report, "<br>currentLevel.", "<br>"), "12") << report;
}

TEST_F(CrashFacts, TheServicesAreTheLastTwentyJoinedOldestFirst) {
    std::string report;
    // Services 0 to 22 are started, so 0, 1 and 2 drop out and the text runs "C3<br>_C4<br>" up to
    // "_C22<br>".
    for (int32_t i = 0; i < 23; ++i) report = reportAfterService(i);
    std::string expected;
    for (int32_t i = 3; i < 23; ++i) expected += (i > 3 ? "_C" : "C") + std::to_string(i) + "<br>";
    EXPECT_EQ(between(report, "<br><br>ServiceStack<br>", "<br>CallStack<br>"), expected);
    EXPECT_EQ(ZuAppGetServiceHistoryText(), expected);
}

}  // namespace
