// The host calls the desktop answers: the language from the locale, whether a network is
// there, and opening server-given addresses in the browser safely and without waiting.
#include "platform/desktop/DesktopHost.h"
#include "platform/desktop/DesktopWebView.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "engine/Host.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Stage.h"
#include "support/TempDir.h"

namespace {

using eng::desktop::NetworkInterface;

// A null pointer stands for a variable that is not set, "" for one that is set but empty. `name`
// becomes part of the test's name, so it must be unique in its list and hold only letters, digits
// or underscores.
struct LocaleCase {
    const char* name;
    const char *lcAll, *lcMessages, *lang;
    const char* expected;
};

class LocaleLanguage : public ::testing::TestWithParam<LocaleCase> {};

// The first of LC_ALL, LC_MESSAGES and LANG that is neither null nor empty decides alone. With
// LC_ALL "C" and LANG "fr_FR" the answer is "en": the search does not go on to LANG because "C"
// names no language.
TEST_P(LocaleLanguage, IsTheTwoLetterCodeOfTheLocaleThatRules) {
    const LocaleCase& c = GetParam();
    EXPECT_EQ(eng::desktop::languageFromLocale(c.lcAll, c.lcMessages, c.lang), c.expected);
}

// The code is what stands before the territory, charset or modifier, in lower case: "ES_es" gives
// "es" and "de_DE@euro" gives "de". When that part is not two letters, as in "fil_PH", the answer
// falls back to "en"; it is not cut to "fi".
INSTANTIATE_TEST_SUITE_P(
    Locales, LocaleLanguage,
    ::testing::Values(LocaleCase{"LangWithTerritoryAndCharset", nullptr, nullptr, "fr_FR.UTF-8",
                                 "fr"},
                      LocaleCase{"LangWithModifier", nullptr, nullptr, "de_DE@euro", "de"},
                      LocaleCase{"BareLanguage", nullptr, nullptr, "it", "it"},
                      LocaleCase{"UpperCaseIsLowered", nullptr, nullptr, "ES_es", "es"},
                      LocaleCase{"LcAllRules", "pt_BR.UTF-8", "de_DE", "fr_FR", "pt"},
                      LocaleCase{"LcMessagesBeforeLang", nullptr, "nl_NL", "fr_FR", "nl"},
                      LocaleCase{"EmptyCountsAsUnset", "", "", "sv_SE", "sv"},
                      LocaleCase{"CLocaleIsEnglish", "C", nullptr, "fr_FR", "en"},
                      LocaleCase{"CUtf8IsEnglish", nullptr, nullptr, "C.UTF-8", "en"},
                      LocaleCase{"PosixIsEnglish", nullptr, nullptr, "POSIX", "en"},
                      LocaleCase{"ThreeLettersAreNotACode", nullptr, nullptr, "fil_PH", "en"},
                      LocaleCase{"NothingSet", nullptr, nullptr, nullptr, "en"}),
    [](const auto& info) { return std::string(info.param.name); });

// Copies the bytes to the front of the address in network order, as the system holds them. The
// list must not be longer than the address field, since nothing here bounds k. AF_PACKET with an
// empty list makes an interface that exists but has no IP address.
NetworkInterface interface(bool up, bool loopback, int family,
                           std::initializer_list<unsigned char> address) {
    NetworkInterface i;
    i.up = up;
    i.loopback = loopback;
    i.family = family;
    size_t k = 0;
    for (unsigned char b : address) i.address[k++] = b;
    return i;
}

// The whole interface list is one case, because the answer is about the list: one usable entry is
// enough, whatever the others are.
struct NetworkCase {
    const char* name;
    std::vector<NetworkInterface> interfaces;
    bool connected;
};

class Network : public ::testing::TestWithParam<NetworkCase> {};

// Works on a made-up list rather than on the interfaces of the machine, so the result is the same
// on a build host without a network.
TEST_P(Network, ConnectedWhenAnInterfaceReachesBeyondItsLink) {
    EXPECT_EQ(eng::desktop::anyRoutableInterface(GetParam().interfaces), GetParam().connected);
}

INSTANTIATE_TEST_SUITE_P(
    Interfaces, Network,
    ::testing::Values(
        NetworkCase{"NoInterfaces", {}, false},
        NetworkCase{
            "LoopbackOnly",
            {interface(true, true, AF_INET, {127, 0, 0, 1}),
             interface(true, true, AF_INET6, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1})},
            false},
        NetworkCase{"CableUnplugged", {interface(false, false, AF_INET, {192, 168, 1, 20})}, false},
        NetworkCase{"LinkLocalOnly",
                    {interface(true, false, AF_INET, {169, 254, 3, 4}),
                     interface(true, false, AF_INET6, {0xfe, 0x80, 0, 0, 0, 0, 0, 0, 1})},
                    false},
        NetworkCase{"InterfaceWithoutAddress", {interface(true, false, AF_PACKET, {})}, false},
        NetworkCase{"PrivateIpv4",
                    {interface(true, true, AF_INET, {127, 0, 0, 1}),
                     interface(true, false, AF_INET, {192, 168, 1, 20})},
                    true},
        NetworkCase{"GlobalIpv6",
                    {interface(true, false, AF_INET6, {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 1})},
                    true}),
    [](const auto& info) { return std::string(info.param.name); });

// The url is a std::string, not a char pointer, because the over-long case is built at run time.
struct UrlCase {
    const char* name;
    std::string url;
    bool opened;
};

class Urls : public ::testing::TestWithParam<UrlCase> {};

// The url is added to the failure message because the test name tells only the kind of address.
TEST_P(Urls, OnlyWebAddressesAreOpened) {
    EXPECT_EQ(eng::desktop::isOpenableUrl(GetParam().url), GetParam().opened) << GetParam().url;
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, Urls,
    ::testing::Values(UrlCase{"Https", "https://example.org/terms?lang=fr#top", true},
                      UrlCase{"HttpInCapitals", "HTTP://EXAMPLE.ORG/", true},
                      UrlCase{"ShellCharactersAreJustText", "https://example.org/?a=$(id)&b=`id`;c",
                              true},
                      UrlCase{"LocalFile", "file:///etc/passwd", false},
                      UrlCase{"Script", "javascript:alert(1)", false},
                      UrlCase{"OtherScheme", "ftp://example.org/", false},
                      UrlCase{"NoHost", "http:///etc/passwd", false},
                      UrlCase{"NothingAfterTheScheme", "https://", false},
                      UrlCase{"OptionLookalike", "--new-window https://example.org", false},
                      UrlCase{"Space", "https://example.org/a b", false},
                      UrlCase{"LineBreak", "https://example.org/\n--help", false},
                      UrlCase{"Empty", "", false},
                      UrlCase{"TooLong", "https://example.org/" + std::string(5000, 'a'), false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the registered methods ----

// An opener that records its arguments, then stays until told to go.
class FakeOpener {
public:
    // The script writes each result to a .tmp file and renames it, so a reader finds either no
    // file or a complete one. "args" is put in place before "pid", so once "pid" exists both can
    // be read. The script then idles until "release" appears, which lets a test look at it while
    // it is still running; 500 rounds of 0.02 s make the ten seconds.
    FakeOpener() {
        dir.write("opener",
                  "#!/bin/sh\n"
                  "printf '%s\\n' \"$#\" \"$1\" > \"" +
                      dir.file("args.tmp") +
                      "\"\n"
                      "mv \"" +
                      dir.file("args.tmp") + "\" \"" + dir.file("args") +
                      "\"\n"
                      "echo $$ > \"" +
                      dir.file("pid.tmp") +
                      "\"\n"
                      "mv \"" +
                      dir.file("pid.tmp") + "\" \"" + dir.file("pid") +
                      "\"\n"
                      // Also gone when the test's folder is, and after ten seconds at most.
                      "i=0\n"
                      "while [ ! -e \"" +
                      dir.file("release") + "\" ] && [ -d \"" + dir.path() +
                      "\" ] && [ $i -lt 500 ]; do sleep 0.02; i=$((i+1)); done\n");
        // The opener is started as a program, which needs the execute bit; writing the file
        // doesn't promise one.
        chmod(dir.file("opener").c_str(), 0755);
    }
    // A test that fails before its own release() would otherwise leave the script looping.
    ~FakeOpener() { release(); }

    std::string path() const { return dir.file("opener"); }
    // Waits up to five seconds for the opener to have written what it got.
    bool ran() const {
        // Waits for "pid", the last file the script writes, so args() is complete too when this
        // returns true.
        for (int i = 0; i < 500 && !dir.exists("pid"); ++i) usleep(10000);
        return dir.exists("pid");
    }
    // Call it only after ran() returned true. Without a number in the file atoi gives 0, and
    // kill(0, ...) addresses the test's own process group.
    pid_t pid() const { return static_cast<pid_t>(std::atoi(dir.read("pid").c_str())); }
    // The argument count and the first argument, a line each: "1\n" + url + "\n" when the address
    // came as a single argument.
    std::string args() const { return dir.read("args"); }
    // Calling it again does no harm, because the script looks only at whether the file exists.
    void release() const { dir.write("release", ""); }

    TempDir dir;
};

// Signal 0 delivers nothing and only asks whether the process exists. A process that has ended but
// was not waited for still exists as a zombie, so ESRCH also proves that it was reaped. Gives up
// after 500 times 10 ms, five seconds.
bool gone(pid_t pid) {
    for (int i = 0; i < 500; ++i) {
        if (kill(pid, 0) != 0 && errno == ESRCH) return true;
        usleep(10000);
    }
    return false;
}

// The host is one object for the whole process, so it is reset on both sides of each test.
// `opener` is a member: it exists before SetUp registers its path and outlives TearDown.
class DesktopHost : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Host::get().reset();
        // The fake script takes the place of the browser opener, so no test in this fixture starts
        // a real browser.
        eng::desktop::registerHostMethods({opener.path()});
    }
    void TearDown() override { eng::Host::get().reset(); }

    eng::HostValue call(const char* name, const char* signature, const eng::HostArgs& args = {}) {
        // Looks the method up by class, name and exact JNI signature, as the game does, so a wrong
        // signature shows up as a method that is not registered. EXPECT is used because ASSERT
        // can't stand in a function that returns a value.
        const eng::HostMethod* m =
            eng::Host::get().findMethod(eng::desktop::kHostClass, name, signature);
        EXPECT_NE(m, nullptr) << name << " is not registered";
        return eng::Host::get().call(m, args);
    }

    FakeOpener opener;
};

// LC_ALL set for the life of the object, and put back as it was after.
class LocaleForTest {
public:
    // LC_ALL is the one to set because it outranks LC_MESSAGES and LANG, whatever the machine
    // running the test has in them.
    explicit LocaleForTest(const char* value) {
        const char* old = std::getenv("LC_ALL");
        mHad = old != nullptr;
        // The value is copied, since the setenv below may invalidate the pointer getenv returned.
        if (old) mSaved = old;
        setenv("LC_ALL", value, 1);
    }
    // A variable that was not set is removed again; putting back "" would leave it set, which is a
    // different state for other readers of the environment.
    ~LocaleForTest() {
        if (mHad) {
            setenv("LC_ALL", mSaved.c_str(), 1);
        } else {
            unsetenv("LC_ALL");
        }
    }
    // A copy would put the old value back a second time, perhaps while another object still holds
    // its own value.
    LocaleForTest(const LocaleForTest&) = delete;
    LocaleForTest& operator=(const LocaleForTest&) = delete;

private:
    bool mHad = false;
    std::string mSaved;
};

// SetUp registered the methods before LC_ALL was changed, so "fr" can come only from a method that
// reads the environment when it is called.
TEST_F(DesktopHost, LanguageComesFromTheEnvironment) {
    LocaleForTest locale("fr_CA.UTF-8");
    EXPECT_EQ(eng::hostString(call("getLanguageJNI", "()Ljava/lang/String;")), "fr");
}

// Registering again replaces the earlier answers, so the options can change within one test. An
// empty `language` means no choice was made: after clear() the device language follows LC_ALL
// again and turns from "en" to "fr".
TEST_F(DesktopHost, AChosenLanguageWinsOverTheEnvironment) {
    LocaleForTest locale("fr_FR.UTF-8");
    eng::desktop::HostOptions options{opener.path()};
    options.language = "en";
    eng::desktop::registerHostMethods(options);
    EXPECT_EQ(eng::hostString(call("getLanguageJNI", "()Ljava/lang/String;")), "en");
    EXPECT_EQ(eng::Host::get().deviceLanguage(), "en");
    options.language.clear();
    eng::desktop::registerHostMethods(options);
    EXPECT_EQ(eng::Host::get().deviceLanguage(), "fr");
}

// Whether the machine is online is not known here, so only the type is checked: the Z in the
// signature promises a bool.
TEST_F(DesktopHost, IsConnectedAnswersABool) {
    const eng::HostValue answer = call("isConnected", "()Z");
    EXPECT_TRUE(std::holds_alternative<bool>(answer)) << eng::describeHostValue(answer);
}

TEST_F(DesktopHost, EveryMethodOfTheGameIsAnswered) {
    const char* kThree = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";
    struct Case {
        const char* name;
        const char* signature;
    };
    // Names and signatures must match to the letter; a method found under another signature would
    // not be the one the game calls.
    const Case cases[] = {
        {"getLanguageJNI", "()Ljava/lang/String;"},
        {"getUrlSchemeParamsJNI", "()Ljava/lang/String;"},
        {"getPushTokenJNI", "()Ljava/lang/String;"},
        {"isConnected", "()Z"},
        {"fbIsConnectedJNI", "()Z"},
        {"fbConnectJNI", "()V"},
        {"fbDisconnectJNI", "()V"},
        {"fbShareJNI", kThree},
        {"fbShareRequestPublishPermissionJNI", "()Z"},
        {"fbShareLevelPlayJNI", "(Ljava/lang/String;)V"},
        {"trackJNI", kThree},
        {"openUrlJNI", "(Ljava/lang/String;)V"},
        {"appIsInstalledJNI", "(Ljava/lang/String;Ljava/lang/String;)Z"},
        {"forceUpdateJNI", "(Ljava/lang/String;)V"},
    };
    eng::Host::get().setLogMisses(false);
    for (const Case& c : cases) {
        EXPECT_NE(eng::Host::get().findMethod(eng::desktop::kHostClass, c.name, c.signature),
                  nullptr)
            << c.name;
    }
    EXPECT_NE(eng::Host::get().findMethod(eng::desktop::kWebViewClass, "getZuWebView",
                                          "()Ljava/lang/Object;"),
              nullptr);
    // What a desktop without a phone's services answers.
    EXPECT_EQ(eng::hostString(call("getPushTokenJNI", "()Ljava/lang/String;"), "?"), "");
    EXPECT_EQ(eng::hostString(call("getUrlSchemeParamsJNI", "()Ljava/lang/String;"), "?"), "");
    // The second argument is the opposite of the expected answer, so an answer of the wrong type
    // that fell back to it would fail the check instead of passing as false.
    EXPECT_FALSE(eng::hostBool(call("appIsInstalledJNI", "(Ljava/lang/String;Ljava/lang/String;)Z",
                                    {std::string("1"), std::string("org.example.app")}),
                               true));
    EXPECT_FALSE(eng::hostBool(call("fbIsConnectedJNI", "()Z"), true));
    EXPECT_FALSE(eng::hostBool(call("fbShareRequestPublishPermissionJNI", "()Z"), true));
}

// The text comes back as given: the host neither splits it at "&" nor decodes it.
TEST_F(DesktopHost, TheLaunchParametersAreTheOnesGiven) {
    eng::desktop::HostOptions options{opener.path()};
    options.urlSchemeParams = "ref=mail&promo=7";
    eng::desktop::registerHostMethods(options);
    EXPECT_EQ(eng::hostString(call("getUrlSchemeParamsJNI", "()Ljava/lang/String;")),
              "ref=mail&promo=7");
}

// The reports the host sent, by name, in order.
std::vector<std::string> deliveredReports() {
    // Reports wait in the host until deliverReports(), so listening after the calls that caused
    // them is early enough. All the listeners add to one list, which keeps the order between
    // different names.
    std::vector<std::string> heard;
    for (const char* name : {"fbConnectStatusCallback", "fbShareSuccess", "fbShareCancel"}) {
        // `heard` is captured by reference, so these listeners are good only for the delivery
        // below. `name` is copied because it changes with each round of the loop.
        eng::Host::get().listen(name, [&heard, name](const eng::HostArgs& a) {
            // Only the first argument is shown, with quotes when it is text. This keeps a report
            // with an empty string, fbConnectStatusCallback(""), apart from one without arguments,
            // fbShareCancel().
            heard.push_back(std::string(name) + "(" +
                            (a.empty() ? "" : eng::describeHostValue(a[0])) + ")");
        });
    }
    eng::Host::get().deliverReports();
    return heard;
}

// Each call must send its report even with no network behind it, because the game learns the
// outcome only from the report. Login and logout both report an empty string where a real login
// has its token, and a share counts as cancelled.
TEST_F(DesktopHost, WithoutASocialNetworkEveryLoginAndShareEndsAtOnce) {
    call("fbConnectJNI", "()V");
    call("fbShareJNI", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
         {std::string("m"), std::string("t"), std::string("a,b")});
    call("fbDisconnectJNI", "()V");
    EXPECT_EQ(deliveredReports(),
              (std::vector<std::string>{"fbConnectStatusCallback(\"\")", "fbShareCancel()",
                                        "fbConnectStatusCallback(\"\")"}));
}

// A social network of the game's own making, as it plugs into the desktop host.
class OwnSocial : public eng::desktop::SocialHandler {
public:
    // Holds the calls that do something, in order. The two questions, isConnected() and
    // publishPermission(), leave no entry, which is why five calls to the handler give three
    // entries.
    std::vector<std::string> seen;
    bool isConnected() override { return true; }
    void connect() override {
        seen.push_back("connect");
        // The handler sends the outcome itself. The test expects exactly one report for each call,
        // so the host must not add its own empty one.
        eng::Host::get().report("fbConnectStatusCallback", {std::string("own-token")});
    }
    void share(const std::string& message, const std::string& title,
               const std::string& recipients) override {
        // The separators show which argument arrived where: "m", "t" and "a,b" become "share
        // m|t|a,b", with the recipients still one text.
        seen.push_back("share " + message + "|" + title + "|" + recipients);
        eng::Host::get().report("fbShareSuccess");
    }
    bool publishPermission() override { return true; }
    void publishLevelPlay(const std::string& level) override { seen.push_back("play " + level); }
};

// No new registration is needed: the methods already registered by SetUp look up the current
// handler when they are called.
TEST_F(DesktopHost, TheGameMayAnswerTheSocialMethodsItself) {
    auto own = std::make_shared<OwnSocial>();
    eng::desktop::setSocialHandler(own);
    EXPECT_TRUE(eng::hostBool(call("fbIsConnectedJNI", "()Z")));
    EXPECT_TRUE(eng::hostBool(call("fbShareRequestPublishPermissionJNI", "()Z")));
    call("fbConnectJNI", "()V");
    call("fbShareJNI", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
         {std::string("m"), std::string("t"), std::string("a,b")});
    call("fbShareLevelPlayJNI", "(Ljava/lang/String;)V", {std::string("12")});
    // The handler is shared by the whole process, so it must be taken out before the next test.
    // `own` still holds the object, so `seen` can be read afterwards, and the reports already
    // waiting are delivered all the same.
    eng::desktop::setSocialHandler(nullptr);
    EXPECT_FALSE(eng::hostBool(call("fbIsConnectedJNI", "()Z"), true));  // back to none
    EXPECT_EQ(own->seen, (std::vector<std::string>{"connect", "share m|t|a,b", "play 12"}));
    EXPECT_EQ(deliveredReports(), (std::vector<std::string>{"fbConnectStatusCallback(\"own-token\")",
                                                            "fbShareSuccess()"}));
}

TEST_F(DesktopHost, AMandatoryUpdateIsShownByTheGameWhichKeepsDrawing) {
    std::vector<std::string> shown;
    eng::desktop::HostOptions options{opener.path()};
    // With this set, the message goes to the game. It captures `shown` by reference and must not
    // be called after the test's end; the reset in TearDown comes later, but nothing calls it in
    // between.
    options.showUpdate = [&](const std::string& message) { shown.push_back(message); };
    eng::desktop::registerHostMethods(options);
    eng::Stage::get().stopRendering();  // as the bridge does before handing over
    call("forceUpdateJNI", "(Ljava/lang/String;)V", {std::string("Please update")});
    // The host has to turn rendering on again, or the message would be handed to a game that draws
    // no frame to show it.
    EXPECT_TRUE(eng::Stage::get().isRendering());
    EXPECT_EQ(shown, std::vector<std::string>{"Please update"});
}

// The line ends are dropped, and a file that can't be opened gives an empty list, so a missing log
// shows up as a wrong count.
std::vector<std::string> lines(const std::string& path) {
    std::vector<std::string> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

TEST_F(DesktopHost, AnalyticsEventsAreLinesInTheSavedGamesFolder) {
    TempDir saved;
    eng::Files::get().setWritableDir(saved.path());
    const char* kTrack = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";
    call("trackJNI", kTrack, {std::string("levelStart"), std::string("12"), std::string("1")});
    // A tab would add a field and a line break would add a record, so each becomes a space. The
    // 150 characters are more than a field may hold and are cut to the limit.
    call("trackJNI", kTrack,
         {std::string("odd\tname"), std::string("two\nlines"), std::string(150, 'x')});
    // Moves the files object off the temporary folder before that folder is removed. The log is
    // read through its full path, so this may come first.
    eng::Files::get().reset();
    const std::vector<std::string> got = lines(saved.file(eng::desktop::kAnalyticsLogName));
    ASSERT_EQ(got.size(), 2u);
    // Time, event, value, value: nothing else.
    const std::regex line(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ\t([^\t]*)\t([^\t]*)\t([^\t]*))");
    // The matches point into the strings of `got`, which therefore must stay unchanged while `m`
    // is read.
    std::smatch m;
    ASSERT_TRUE(std::regex_match(got[0], m, line)) << got[0];
    EXPECT_EQ(m[1], "levelStart");
    EXPECT_EQ(m[2], "12");
    EXPECT_EQ(m[3], "1");
    ASSERT_TRUE(std::regex_match(got[1], m, line)) << got[1];
    EXPECT_EQ(m[1], "odd name");
    EXPECT_EQ(m[2], "two lines");
    EXPECT_EQ(m[3], std::string(eng::desktop::kAnalyticsFieldMaxBytes, 'x'));
}

// The time is in UTC, and the fraction is cut off, not rounded: .75 still gives second 20. An
// empty value keeps its tab, so the number of fields stays the same.
TEST(DesktopAnalytics, LinesKeepTheirTimeAndWholeCharacters) {
    EXPECT_EQ(eng::desktop::analyticsLine(1700000000.75, "levelWon", "7", ""),
              "2023-11-14T22:13:20Z\tlevelWon\t7\t\n");
    // A field cut at its limit never ends in half a character.
    const std::string longer = std::string(99, 'a') + "\xC3\xA9";
    // The limit is 100 bytes. 99 letters and the two bytes of "é" make 101; a cut at 100 would
    // leave the lone byte C3, so the whole character goes and 99 letters remain.
    EXPECT_EQ(eng::desktop::analyticsLine(0, longer, "", ""),
              "1970-01-01T00:00:00Z\t" + std::string(99, 'a') + "\t\t\n");
    // 98 + 2 = 100 bytes fit exactly, so nothing is cut.
    const std::string fits = std::string(98, 'a') + "\xC3\xA9";
    EXPECT_EQ(eng::desktop::analyticsLine(0, fits, "", ""), "1970-01-01T00:00:00Z\t" + fits + "\t\t\n");
}

TEST(DesktopAnalytics, AFullLogIsSetAsideAndBegunAnew) {
    TempDir dir;
    const std::string path = dir.file("analytics.log");
    {
        // The inner block closes the stream, so the bytes are on disk when the size is looked at.
        // The file is 9 bytes under the limit, and the new line has 36, too many to fit.
        std::ofstream big(path);
        big << std::string(eng::desktop::kAnalyticsLogMaxBytes - 10, 'o') << "\n";
    }
    const std::string line = eng::desktop::analyticsLine(0, "levelStart", "1", "0");
    ASSERT_TRUE(eng::desktop::appendAnalytics(path, line));
    // The log holds the new line alone and the old content is one line in ".1". lines() drops line
    // ends, so the expected text loses its last character.
    EXPECT_EQ(lines(path), std::vector<std::string>{line.substr(0, line.size() - 1)});
    ASSERT_EQ(lines(path + ".1").size(), 1u);
    // Missing folders are not created; the caller gets false.
    EXPECT_FALSE(eng::desktop::appendAnalytics(dir.file("no/such/folder/analytics.log"), line));
}

TEST_F(DesktopHost, OpenUrlHandsTheAddressOverAsOneArgumentAndDoesNotWait) {
    // Any shell that read this address would run the touch and leave the file "pwned". ${IFS}
    // stands where a blank would be, because an address with a blank is refused before the opener
    // is started.
    const std::string url =
        "https://example.org/?q=$(touch${IFS}" + opener.dir.file("pwned") + ")&r=`id`;x='y'";
    call("openUrlJNI", "(Ljava/lang/String;)V", {url});
    ASSERT_TRUE(opener.ran());
    EXPECT_EQ(opener.args(), "1\n" + url + "\n");
    EXPECT_FALSE(opener.dir.exists("pwned")) << "no shell saw the address";
    // The order matters: the script is still idling here, so finding it alive proves that
    // openUrlJNI returned without waiting for it. Only after release() can it end and be reaped.
    const pid_t pid = opener.pid();
    EXPECT_EQ(kill(pid, 0), 0) << "the call came back while the opener was still running";
    opener.release();
    EXPECT_TRUE(gone(pid)) << "the finished opener was waited for";
}

TEST_F(DesktopHost, RefusedAddressStartsNothing) {
    std::vector<std::string> lines;
    auto old = eng::setLogSink([&](const std::string& l) { lines.push_back(l); });
    call("openUrlJNI", "(Ljava/lang/String;)V", {std::string("file:///etc/passwd")});
    // The old sink goes back before the checks, because a failed ASSERT leaves the test at once
    // and the sink would keep a reference to the dead list.
    eng::setLogSink(old);
    EXPECT_FALSE(opener.dir.exists("args"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("only http and https"), std::string::npos) << lines[0];
}

// A program that can't be started has to be noticed by openUrl itself: it returns false and writes
// one log line with the program's name, rather than leaving a child to fail unseen.
TEST(DesktopHostOpener, MissingOpenerIsLoggedAndReported) {
    std::vector<std::string> lines;
    auto old = eng::setLogSink([&](const std::string& l) { lines.push_back(l); });
    const bool opened = eng::desktop::openUrl("https://example.org/", "morselmaw-no-such-opener");
    eng::setLogSink(old);
    EXPECT_FALSE(opened);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("morselmaw-no-such-opener"), std::string::npos) << lines[0];
}

}  // namespace
