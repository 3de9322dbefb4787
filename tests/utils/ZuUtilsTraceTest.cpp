/*
 * Checks the call trace, which records each pushed frame in a stack of open calls and in a
 * separate history. A pop takes the newest frame off the stack but leaves the history alone, and
 * both drop their oldest entries when full. Reports turn either one into text, and a scope object
 * pairs each push with its pop. All of this is global state, so every test begins and ends with a
 * reset.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "utils/ZuUtilsTrace.h"

namespace {

// Starts every test from an empty stack with the default capacities, and captures the log.
class Trace : public ::testing::Test {
protected:
    void SetUp() override {
        ZuUtilsTraceReset();
        gZuTraceStackSize = 100;
        gZuTraceStackHistorySize = 100;
        gZuPrintTrace = false;
        previous = eng::setLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    void TearDown() override {
        // The installed sink writes into this fixture's lines, so it must be replaced before the
        // fixture goes away.
        eng::setLogSink(previous);
        gZuPrintTrace = false;
        ZuUtilsTraceReset();
    }
    // Counts whole lines that equal the text; a line that merely contains it does not count.
    int count(const std::string& text) const {
        int n = 0;
        for (const auto& l : lines) n += l == text;
        return n;
    }
    std::vector<std::string> lines;
    eng::LogSink previous;
};

TEST_F(Trace, OverflowDropsTheOldestFrameAndSaysSo) {
    // The loop index is passed as the line number, so each frame can be recognised later. Exactly
    // 100 frames fit without a message.
    for (int i = 0; i < 100; ++i) ZuUtilsTraceFunction("ui/ZuApp", "f", i, "");
    EXPECT_EQ(count("CallStack overflow"), 0);
    ZuUtilsTraceFunction("ui/ZuApp", "f", 100, "");
    EXPECT_EQ(count("CallStack overflow"), 1);
    const auto& stack = ZuUtilsTraceStack();
    ASSERT_EQ(stack.size(), 100u);
    // Frame 0 made room for frame 100, leaving 1 to 100.
    EXPECT_EQ(stack.front().line, 1);
    EXPECT_EQ(stack.back().line, 100);
    // Each further unmatched push overflows again and keeps the newest 100.
    ZuUtilsTraceFunction("ui/ZuApp", "f", 101, "");
    EXPECT_EQ(count("CallStack overflow"), 2);
    EXPECT_EQ(ZuUtilsTraceStack().front().line, 2);
}

TEST_F(Trace, HistoryKeepsTheLastHundredPushesPoppedOrNot) {
    for (int i = 0; i < 250; ++i) {
        ZuUtilsTraceFunction("ui/ZuApp", "f", i, "");
        // Every third frame stays open: 0, 3, up to 249, which is 84 frames and below the stack's
        // limit.
        if (i % 3 != 0) ZuUtilsTracePop();
    }
    const auto& history = ZuUtilsTraceHistory();
    ASSERT_EQ(history.size(), 100u);
    // Of 250 pushes the last 100 remain, so the oldest one kept is 250 - 100 = 150.
    for (int i = 0; i < 100; ++i) EXPECT_EQ(history[i].line, 150 + i);
    // Popped frames left the stack but not the history.
    EXPECT_EQ(ZuUtilsTraceStack().size(), 84u);
}

TEST_F(Trace, PopReturnsTheSizeBeforeAndNothingWhenEmpty) {
    // The return value is the depth before the pop, so 0 means there was nothing to remove.
    EXPECT_EQ(ZuUtilsTracePop(), 0);
    ZuUtilsTraceFunction("a", "f", 0, "");
    ZuUtilsTraceFunction("a", "g", 0, "");
    EXPECT_EQ(ZuUtilsTracePop(), 2);
    EXPECT_EQ(ZuUtilsTracePop(), 1);
    EXPECT_EQ(ZuUtilsTracePop(), 0);
    EXPECT_EQ(ZuUtilsTraceHistory().size(), 2u);
}

TEST_F(Trace, ReportTextRendersEachFrameFromTheLastSlash) {
    struct Case {
        const char* file;
        const char* function;
        int line;
        const char* detail;
        const char* expected;
    };
    // The file part is cut at its last slash, which is kept, and a name without a slash is used
    // whole. An empty detail is left out together with its dot, while a line of 0 or below is
    // still printed.
    const Case cases[] = {
        {"ui/ZuApp", "invokeService", 5, "ServiceInitAndShowViews",
         "<br>/ZuApp.invokeService.5.ServiceInitAndShowViews<br>"},
        {"ui/ZuApp", "init", 0, "", "<br>/ZuApp.init.0<br>"},
        {"src/ui/ZuApp", "invokeWebService", -3, "http://h/m/shop.php",
         "<br>/ZuApp.invokeWebService.-3.http://h/m/shop.php<br>"},
        {"ZuApp", "scene", 0, "", "<br>ZuApp.scene.0<br>"},
    };
    for (const auto& c : cases) {
        // The reset also clears the history; otherwise the history report below would list the
        // earlier cases too.
        ZuUtilsTraceReset();
        ZuUtilsTraceFunction(c.file, c.function, c.line, c.detail);
        EXPECT_EQ(ZuUtilsTraceGetAsString(), c.expected) << c.file << " " << c.function;
        ZuUtilsTracePop();
        // An empty stack still gives the opening break.
        EXPECT_EQ(ZuUtilsTraceGetAsString(), "<br>");
        EXPECT_EQ(ZuUtilsTraceHistoryGetAsString(), c.expected);
    }
}

TEST_F(Trace, StackReportListsOldestFirst) {
    ZuUtilsTraceFunction("ui/ZuApp", "scene", 0, "");
    ZuUtilsTraceFunction("ui/ZuApp", "init", 0, "");
    EXPECT_EQ(ZuUtilsTraceGetAsString(), "<br>/ZuApp.scene.0<br>/ZuApp.init.0<br>");
}

TEST_F(Trace, PrintedPushesAndPopsShowDepthAndIndent) {
    gZuPrintTrace = true;
    ZuUtilsTraceFunction("ui/ZuApp", "update", 0, "");
    ZuUtilsTraceFunction("ui/ZuApp", "invokeService", 7, "ServiceWebFlush");
    ZuUtilsTracePop();
    ZuUtilsTracePop();
    ZuUtilsTracePop();  // empty: nothing printed
    // The number is the frame's depth, counted from 0, with one dash of indent per level. A pop
    // prints the depth its frame was pushed at, so the two lines match up, and the extra space
    // after "TracePop" keeps the columns aligned.
    const std::vector<std::string> expected = {
        "TracePush[0]: ZuApp:update(0,\"\")",
        "TracePush[1]: -ZuApp:invokeService(7,\"ServiceWebFlush\")",
        "TracePop[1]:  -ZuApp:invokeService(7,\"ServiceWebFlush\")",
        "TracePop[0]:  ZuApp:update(0,\"\")",
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(Trace, NothingIsPrintedUnlessAskedFor) {
    ZuUtilsTraceFunction("ui/ZuApp", "update", 0, "");
    ZuUtilsTracePop();
    EXPECT_TRUE(lines.empty());
}

TEST_F(Trace, ScopePopsOnEveryWayOut) {
    // The size is read for the return value while the scopes are still alive, so it counts them:
    // one on the early way out, two on the other.
    auto traced = [](bool early) {
        ZuTraceScope scope("ui/ZuApp", "op", early ? 1 : 2);
        if (early) return ZuUtilsTraceStack().size();
        ZuTraceScope inner("ui/ZuApp", "inner");
        return ZuUtilsTraceStack().size();
    };
    EXPECT_EQ(traced(true), 1u);
    EXPECT_EQ(traced(false), 2u);
    EXPECT_TRUE(ZuUtilsTraceStack().empty());
    // One push from the first call and two from the second stay in the history after their scopes
    // have ended.
    EXPECT_EQ(ZuUtilsTraceHistory().size(), 3u);
}

}  // namespace
