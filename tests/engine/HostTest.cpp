// The host-call facility: lookup by class, name and signature, argument and result
// checking against the signature, strings through the host's UTF-16 form, instance
// methods on host objects, and the record of calls tests read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "engine/Host.h"
#include "engine/Log.h"
#include "engine/Ticker.h"

namespace {

using eng::Host;
using eng::HostArgs;
using eng::HostObject;
using eng::HostValue;

const std::string kHostClass = "com/tandorix/morselmaw/morselmaw";
const std::string kWebViewClass = "com/tandorix/morselmaw/ZuWebView";
// In this notation the parameter types stand between the parentheses and the result type follows
// them, so this is three strings in and, with V, no result.
const std::string kTrackSig = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";

class HostTest : public ::testing::Test {
protected:
    // Host is one object shared by the whole program, so each test resets it before registering
    // anything, whatever ran earlier.
    void SetUp() override {
        Host::get().reset();
        // The sink captures this fixture, and setLogSink hands back the one it replaces, which is
        // kept so that TearDown can put it back.
        previous = eng::setLogSink([this](const std::string& line) { logged.push_back(line); });
    }
    void TearDown() override {
        // The sink pushes into logged, so it has to be taken out before the fixture is destroyed.
        eng::setLogSink(previous);
        Host::get().reset();
    }
    eng::LogSink previous;
    std::vector<std::string> logged;
};

TEST_F(HostTest, MethodsAreFoundByClassNameAndSignatureAndCallsAreRecorded) {
    Host& host = Host::get();
    std::vector<std::string> seen;
    // Registration reports whether it was accepted; a malformed signature gives false, as a later
    // test shows. The lambda writes to a local of this test, so it may only be called while the
    // test body runs.
    ASSERT_TRUE(host.registerMethod(kHostClass, "trackJNI", kTrackSig, [&](const HostArgs& a) {
        for (const auto& v : a) seen.push_back(eng::hostString(v));
        return HostValue{};
    }));
    ASSERT_TRUE(host.registerMethod(kHostClass, "isConnected", "()Z",
                                    [](const HostArgs&) { return HostValue{false}; }));

    // The handle is looked up once and then used for calls. It also stays good when the method is
    // registered again, which the end of this test relies on.
    const eng::HostMethod* track = host.findMethod(kHostClass, "trackJNI", kTrackSig);
    ASSERT_NE(track, nullptr);
    // A V signature has no result, so the caller gets the empty alternative of the variant.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(
        host.call(track, {std::string("levelStart"), std::string("12"), std::string("1")})));
    EXPECT_EQ(seen, (std::vector<std::string>{"levelStart", "12", "1"}));

    const eng::HostMethod* connected = host.findMethod(kHostClass, "isConnected", "()Z");
    ASSERT_NE(connected, nullptr);
    // The answer false must not be confused with "no answer" (whose default is true).
    const HostValue answer = host.call(connected);
    // The alternative is checked first because hostBool answers an empty value with its default,
    // which would hide a missing result.
    ASSERT_TRUE(std::holds_alternative<bool>(answer));
    EXPECT_FALSE(eng::hostBool(answer, true));

    // Same name, another signature or class: a different method, not found.
    EXPECT_EQ(host.findMethod(kHostClass, "trackJNI", "(Ljava/lang/String;)V"), nullptr);
    EXPECT_EQ(host.findMethod("com/tandorix/other/other", "trackJNI", kTrackSig), nullptr);
    // This repeats the first lookup that missed: three misses, but only two different methods,
    // hence two log lines.
    EXPECT_EQ(host.findMethod(kHostClass, "trackJNI", "(Ljava/lang/String;)V"), nullptr);
    EXPECT_EQ(logged.size(), 2u) << "each missing method is logged once";
    // A missing method's wrapper gets an empty value and falls back to its default.
    EXPECT_TRUE(eng::hostBool(host.call(nullptr), true));

    // Two calls ran so far. The call through the null handle left no record, and neither did the
    // lookups.
    ASSERT_EQ(host.calls().size(), 2u);
    // The record's text quotes string arguments, so the string "12" can be told from the number
    // 12.
    EXPECT_EQ(host.calls()[0].text(), "trackJNI(\"levelStart\", \"12\", \"1\")");
    EXPECT_EQ(host.calls()[0].cls, kHostClass);
    EXPECT_EQ(host.calls()[1].text(), "isConnected()");

    // Re-registering replaces the function behind an existing handle.
    host.registerMethod(kHostClass, "isConnected", "()Z",
                        [](const HostArgs&) { return HostValue{true}; });
    // The old handle now runs the new function. The default is false here, so true can only come
    // from that function.
    EXPECT_TRUE(eng::hostBool(host.call(connected), false));
}

TEST_F(HostTest, ArgumentsAndResultsMustMatchTheSignature) {
    Host& host = Host::get();
    int calls = 0;
    // One call through a method with the given signature. Wrong arguments stop the call before the
    // function runs, while a wrong result is found only afterwards, so the two outcomes are
    // tracked separately.
    struct Case {
        const char* name;
        std::string signature;
        HostArgs args;
        HostValue result;  // what the registered function returns
        // Whether the arguments fit, so that the function runs at all.
        bool called;
        // Whether the caller receives the function's result unchanged; otherwise it receives an
        // empty value.
        bool resultKept;
    };
    const std::vector<Case> cases = {
        {"ints and a string",
         "(Ljava/lang/String;II)V",
         {std::string("a"), 1L, 2L},
         {},
         true,
         true},
        {"too few", "(Ljava/lang/String;II)V", {std::string("a"), 1L}, {}, false, false},
        {"wrong kind", "(Ljava/lang/String;II)V", {1L, 1L, 2L}, {}, false, false},
        {"double and bool", "(DZ)J", {2.5, true}, HostValue{7L}, true, true},
        {"float is a double",
         "(F)Ljava/lang/String;",
         {0.5},
         HostValue{std::string("x")},
         true,
         true},
        {"wrong result kind", "()Z", {}, HostValue{std::string("yes")}, true, false},
        {"object argument",
         "(Ljava/lang/Object;[I)V",
         {HostObject{"c", 1}, HostObject{"[I", 2}},
         {},
         true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls = 0;
        // The first three cases share a name and a signature, so each registration replaces the
        // one before. The lambda refers to c, which lives in cases and so outlasts the call.
        ASSERT_TRUE(host.registerMethod(kHostClass, "m", c.signature, [&](const HostArgs&) {
            ++calls;
            return c.result;
        }));
        const HostValue got = host.call(host.findMethod(kHostClass, "m", c.signature), c.args);
        EXPECT_EQ(calls, c.called ? 1 : 0);
        if (c.resultKept) {
            // For the V cases the expected result is itself empty, so this comparison covers them
            // too.
            EXPECT_EQ(got, c.result);
        } else {
            EXPECT_TRUE(std::holds_alternative<std::monostate>(got));
        }
    }

    // In order: nothing at all, an unclosed list, no result type, void as a parameter, a class
    // name without its semicolon, an empty class name, two result types, an unknown letter, and
    // text before the list.
    for (const char* bad : {"", "(I", "()", "(V)V", "(Lfoo)V", "(L;)V", "()VV", "(X)V", "I()V"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(host.registerMethod(kHostClass, "bad", bad,
                                         [](const HostArgs&) { return HostValue{}; }));
        // Looking up a malformed signature must also be harmless and give null.
        EXPECT_EQ(host.findMethod(kHostClass, "bad", bad), nullptr);
    }
}

TEST_F(HostTest, TextsCrossTheBoundaryAsValidUtf16) {
    // The field back is the UTF-8 after the trip to UTF-16 and home again. It equals utf8 only
    // when the input was valid.
    struct Case {
        const char* name;
        std::string utf8;
        std::u16string utf16;
        std::string back;
    };
    // Each byte that is not part of a valid sequence becomes its own U+FFFD, which is EF BF BD in
    // UTF-8: the two bytes C0 AF give two of them, and ED A0 80 gives three. Some literals are
    // split because a following b would be read as one more hex digit of the escape.
    const Case cases[] = {
        {"ascii", "levelStart", u"levelStart", "levelStart"},
        {"accents", "Niveau r\xC3\xA9ussi", u"Niveau r\u00E9ussi", "Niveau r\xC3\xA9ussi"},
        {"beyond the basic plane", "\xF0\x9F\x8D\xAC", u"\U0001F36C", "\xF0\x9F\x8D\xAC"},
        {"stray byte",
         "a\xFF"
         "b",
         u"a\uFFFDb",
         "a\xEF\xBF\xBD"
         "b"},
        {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD",
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"cut sequence", "\xE2\x82", u"\uFFFD\uFFFD", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"above the last code point", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD",
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(eng::toHostString(c.utf8), c.utf16);
        EXPECT_EQ(eng::fromHostString(c.utf16), c.back);
        // Cleaning a text directly must give the same bytes as sending it through UTF-16 and back.
        EXPECT_EQ(eng::sanitizeUtf8(c.utf8), c.back);
    }
    // An unpaired surrogate from the host becomes U+FFFD.
    EXPECT_EQ(eng::fromHostString(std::u16string{char16_t(0xD83C), u'x'}), "\xEF\xBF\xBDx");
    // DF6C is a low half with nothing before it; after D83C it would have formed U+1F36C. Above,
    // the x following a lone high half is kept.
    EXPECT_EQ(eng::fromHostString(std::u16string{char16_t(0xDF6C)}), "\xEF\xBF\xBD");

    // What a registered method receives and returns has made the same trip.
    std::string received;
    Host::get().registerMethod(kHostClass, "openUrlJNI", "(Ljava/lang/String;)Ljava/lang/String;",
                               [&](const HostArgs& a) {
                                   received = eng::hostString(a[0]);
                                   return HostValue{std::string("ok\xFF")};
                               });
    // The argument ends in C3, which announces a second byte that never comes, and the result ends
    // in FF, so both directions have something to replace.
    const HostValue back = Host::get().call(
        Host::get().findMethod(kHostClass, "openUrlJNI", "(Ljava/lang/String;)Ljava/lang/String;"),
        {std::string("http://x/\xC3")});
    EXPECT_EQ(received, "http://x/\xEF\xBF\xBD");
    EXPECT_EQ(eng::hostString(back), "ok\xEF\xBF\xBD");
}

TEST_F(HostTest, InstanceMethodsRunOnTheObjectTheHostHandedOut) {
    Host& host = Host::get();
    // This one is static: it needs no receiver and hands out the object that the instance method
    // is then called on.
    host.registerMethod(kWebViewClass, "getZuWebView", "()Ljava/lang/Object;", [](const HostArgs&) {
        return HostValue{HostObject{kWebViewClass, 7}};
    });
    std::vector<long> rect;
    HostObject receiver;
    host.registerInstanceMethod(kWebViewClass, "displayWebView", "(IIII)V", [&](const HostArgs& a) {
        receiver = std::get<HostObject>(a[0]);
        // The receiver arrives as argument 0 although "(IIII)V" does not mention it, so the four
        // numbers start at index 1.
        for (size_t i = 1; i < a.size(); ++i) rect.push_back(eng::hostLong(a[i]));
        return HostValue{};
    });

    const HostValue view =
        host.call(host.findMethod(kWebViewClass, "getZuWebView", "()Ljava/lang/Object;"));
    ASSERT_TRUE(std::holds_alternative<HostObject>(view));
    // This is a reference into view, which therefore has to stay alive and unchanged while object
    // is in use.
    const HostObject& object = std::get<HostObject>(view);
    // The class to search comes from the object itself, so none is passed.
    const eng::HostMethod* display = host.findInstanceMethod(object, "displayWebView", "(IIII)V");
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(host.findMethod(kWebViewClass, "displayWebView", "(IIII)V"), nullptr);  // not static
    host.callOn(display, object, {82L, 194L, 988L, 920L});
    EXPECT_EQ(receiver, object);
    EXPECT_EQ(rect, (std::vector<long>{82, 194, 988, 920}));
    EXPECT_EQ(host.calls().back().text(), "displayWebView(object#7, 82, 194, 988, 920)");

    // Called without its object, or on an object of another class, nothing runs.
    rect.clear();
    // The four numbers fit the signature; what is missing is the receiver, and that alone keeps
    // the function from running.
    host.call(display, {82L, 194L, 988L, 920L});
    // The number 7 is the same as before, so it is the class that rules this object out.
    host.callOn(display, HostObject{"com/tandorix/other", 7}, {82L, 194L, 988L, 920L});
    EXPECT_TRUE(rect.empty());
    EXPECT_EQ(host.findInstanceMethod(object, "updateURL", "(Ljava/lang/String;)V"), nullptr);
}

// A real host behind the registry: asked at every lookup (so a method that appears later is
// found), never asked for what a registered method answers, and its answers go through the
// same signature checks.
class CountingBackend : public eng::HostBackend {
public:
    // Every request in the order it came, written as name and signature, with a suffix for
    // instance lookups.
    std::vector<std::string> asked;
    bool hasPushToken = false;
    // An empty function means the backend does not have the method. The request is noted before
    // anything is decided, so refused lookups count as well.
    eng::HostFunction resolve(const std::string& cls, const std::string& name,
                              const std::string& signature, bool instance) override {
        asked.push_back(name + signature + (instance ? " on object" : ""));
        if (cls != kHostClass) return {};
        if (name == "getPushTokenJNI" && hasPushToken) {
            return [](const HostArgs&) { return HostValue{std::string("from-backend")}; };
        }
        // Answers with a number whatever signature was asked for, which lets the test request a
        // string and get the wrong kind.
        if (name == "badAnswerJNI") return [](const HostArgs&) { return HostValue{12L}; };
        return {};
    }
};

TEST_F(HostTest, ABackendIsAskedAtEveryLookupAfterTheRegistry) {
    Host& host = Host::get();
    CountingBackend backend;
    // The host gets a plain pointer to a local, so it must not look anything up through it after
    // this test body ends.
    host.setBackend(&backend);
    const char* kText = "()Ljava/lang/String;";
    EXPECT_EQ(host.findMethod(kHostClass, "getPushTokenJNI", kText), nullptr);
    // The method appears only now. The earlier miss must not be remembered as final, or the next
    // lookup would fail.
    backend.hasPushToken = true;
    const eng::HostMethod* first = host.findMethod(kHostClass, "getPushTokenJNI", kText);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(eng::hostString(host.call(first)), "from-backend");
    EXPECT_EQ(host.findMethod(kHostClass, "getPushTokenJNI", kText), first);  // same handle
    // Three lookups made three requests; the call through the handle in between made none.
    EXPECT_EQ(backend.asked.size(), 3u);

    // A registered method wins without the backend being asked.
    host.registerMethod(kHostClass, "getPushTokenJNI", kText,
                        [](const HostArgs&) { return HostValue{std::string("registered")}; });
    EXPECT_EQ(eng::hostString(host.call(host.findMethod(kHostClass, "getPushTokenJNI", kText))),
              "registered");
    EXPECT_EQ(backend.asked.size(), 3u);

    // A backend answer of the wrong kind reads as empty, as a registered one would.
    const eng::HostMethod* bad = host.findMethod(kHostClass, "badAnswerJNI", kText);
    // The lookup succeeds, since the kind of an answer can be checked only once there is one.
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(eng::hostString(host.call(bad), "none"), "none");
    // Instance lookups reach it too, marked as such.
    host.findInstanceMethod(HostObject{kWebViewClass, 1}, "removeWebView", "()V");
    // The backend refuses this class, but it noted the request first, so the entry is there.
    EXPECT_EQ(backend.asked.back(), "removeWebView()V on object");
}

TEST_F(HostTest, ReportsWaitForTheFrameLoopAndGoToTheirListenersInOrder) {
    Host& host = Host::get();
    std::vector<std::string> heard;
    host.listen("a", [&](const HostArgs& args) {
        heard.push_back("a " + eng::hostString(args.empty() ? HostValue{} : args[0]));
    });
    host.listen("b", [&](const HostArgs&) { heard.push_back("b"); });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The threads only queue reports. The listeners push into heard without a lock, which
        // works because they run later, on the thread that updates the ticker.
        threads.emplace_back([&host] {
            for (int i = 0; i < 50; ++i) host.report("b");
        });
    }
    // Joining first puts all 200 "b" reports ahead of the ones that follow, so the positions
    // checked below are fixed.
    for (auto& t : threads) t.join();
    host.report("a", {std::string("one")});
    host.report("nobody");
    host.report("a", {std::string("bad \xC0 byte")});
    EXPECT_TRUE(heard.empty());
    // Four threads with 50 reports each, plus the three from this thread.
    EXPECT_EQ(host.pendingReports(), 203u);
    eng::ticker().update(0.016f);  // the engine's per-frame systems
    EXPECT_EQ(host.pendingReports(), 0u);
    // One fewer than was pending less one for the unheard name: 203 reports went out, and "nobody"
    // had no listener, which leaves 202.
    ASSERT_EQ(heard.size(), 202u);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "b"), 200);
    EXPECT_EQ(heard[200], "a one");
    EXPECT_EQ(heard[201], "a bad \xEF\xBF\xBD byte");  // texts cross as the host's strings
    EXPECT_EQ(std::count_if(logged.begin(), logged.end(),
                            [](const std::string& l) {
                                return l.find("nobody listens for the report nobody") !=
                                       std::string::npos;
                            }),
              1);
    // The update emptied the queue, so delivering again finds nothing.
    EXPECT_EQ(host.deliverReports(), 0u);
}

}  // namespace
