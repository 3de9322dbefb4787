// The host calls the desktop answers: the language from the locale, whether a network is
// there, and opening server-given addresses in the browser safely and without waiting.
#include "platform/desktop/DesktopHost.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "engine/Host.h"
#include "engine/Log.h"
#include "support/TempDir.h"

namespace {

using eng::desktop::NetworkInterface;

struct LocaleCase {
    const char* name;
    const char *lcAll, *lcMessages, *lang;
    const char* expected;
};

class LocaleLanguage : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(LocaleLanguage, IsTheTwoLetterCodeOfTheLocaleThatRules) {
    const LocaleCase& c = GetParam();
    EXPECT_EQ(eng::desktop::languageFromLocale(c.lcAll, c.lcMessages, c.lang), c.expected);
}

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

struct NetworkCase {
    const char* name;
    std::vector<NetworkInterface> interfaces;
    bool connected;
};

class Network : public ::testing::TestWithParam<NetworkCase> {};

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

struct UrlCase {
    const char* name;
    std::string url;
    bool opened;
};

class Urls : public ::testing::TestWithParam<UrlCase> {};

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
        chmod(dir.file("opener").c_str(), 0755);
    }
    ~FakeOpener() { release(); }

    std::string path() const { return dir.file("opener"); }
    // Waits up to five seconds for the opener to have written what it got.
    bool ran() const {
        for (int i = 0; i < 500 && !dir.exists("pid"); ++i) usleep(10000);
        return dir.exists("pid");
    }
    pid_t pid() const { return static_cast<pid_t>(std::atoi(dir.read("pid").c_str())); }
    std::string args() const { return dir.read("args"); }
    void release() const { dir.write("release", ""); }

    TempDir dir;
};

bool gone(pid_t pid) {
    for (int i = 0; i < 500; ++i) {
        if (kill(pid, 0) != 0 && errno == ESRCH) return true;
        usleep(10000);
    }
    return false;
}

class DesktopHost : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Host::get().reset();
        eng::desktop::registerHostMethods({opener.path()});
    }
    void TearDown() override { eng::Host::get().reset(); }

    eng::HostValue call(const char* name, const char* signature, const eng::HostArgs& args = {}) {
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
    explicit LocaleForTest(const char* value) {
        const char* old = std::getenv("LC_ALL");
        mHad = old != nullptr;
        if (old) mSaved = old;
        setenv("LC_ALL", value, 1);
    }
    ~LocaleForTest() {
        if (mHad) {
            setenv("LC_ALL", mSaved.c_str(), 1);
        } else {
            unsetenv("LC_ALL");
        }
    }
    LocaleForTest(const LocaleForTest&) = delete;
    LocaleForTest& operator=(const LocaleForTest&) = delete;

private:
    bool mHad = false;
    std::string mSaved;
};

TEST_F(DesktopHost, LanguageComesFromTheEnvironment) {
    LocaleForTest locale("fr_CA.UTF-8");
    EXPECT_EQ(eng::hostString(call("getLanguageJNI", "()Ljava/lang/String;")), "fr");
}

TEST_F(DesktopHost, AChosenLanguageWinsOverTheEnvironment) {
    LocaleForTest locale("fr_FR.UTF-8");
    eng::desktop::HostOptions options{opener.path()};
    options.language = "en";
    eng::desktop::registerHostMethods(options);
    EXPECT_EQ(eng::hostString(call("getLanguageJNI", "()Ljava/lang/String;")), "en");
}

TEST_F(DesktopHost, IsConnectedAnswersABool) {
    const eng::HostValue answer = call("isConnected", "()Z");
    EXPECT_TRUE(std::holds_alternative<bool>(answer)) << eng::describeHostValue(answer);
}

TEST_F(DesktopHost, OtherHostMethodsStayMissing) {
    eng::Host::get().setLogMisses(false);
    EXPECT_EQ(eng::Host::get().findMethod(eng::desktop::kHostClass, "fbConnectJNI", "()V"),
              nullptr);
    EXPECT_EQ(eng::Host::get().findMethod(eng::desktop::kHostClass, "getPushTokenJNI",
                                          "()Ljava/lang/String;"),
              nullptr);
}

TEST_F(DesktopHost, OpenUrlHandsTheAddressOverAsOneArgumentAndDoesNotWait) {
    const std::string url =
        "https://example.org/?q=$(touch${IFS}" + opener.dir.file("pwned") + ")&r=`id`;x='y'";
    call("openUrlJNI", "(Ljava/lang/String;)V", {url});
    ASSERT_TRUE(opener.ran());
    EXPECT_EQ(opener.args(), "1\n" + url + "\n");
    EXPECT_FALSE(opener.dir.exists("pwned")) << "no shell saw the address";
    const pid_t pid = opener.pid();
    EXPECT_EQ(kill(pid, 0), 0) << "the call came back while the opener was still running";
    opener.release();
    EXPECT_TRUE(gone(pid)) << "the finished opener was waited for";
}

TEST_F(DesktopHost, RefusedAddressStartsNothing) {
    std::vector<std::string> lines;
    auto old = eng::setLogSink([&](const std::string& l) { lines.push_back(l); });
    call("openUrlJNI", "(Ljava/lang/String;)V", {std::string("file:///etc/passwd")});
    eng::setLogSink(old);
    EXPECT_FALSE(opener.dir.exists("args"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("only http and https"), std::string::npos) << lines[0];
}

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
