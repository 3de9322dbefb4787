// The player's language: the device's code, the packaged language list, the text file of
// the chosen language and a downloaded replacement, the checksum kept in the
// configuration, and what is shown when any of them is missing or broken.
#include <gtest/gtest.h>

#include <string>

#include "engine/Host.h"
#include "support/TempDir.h"
#include "ui/ZuAppTestSupport.h"
#include "ui/ZuLevelInfo.h"
#include "ui/ZuTrack.h"
#include "utils/ZuUtilsLocalize.h"
#include "utils/ZuUtilsTrace.h"
#include "utils/ZuXml.h"

namespace {

// The French code is longer than the two letters a device gives, so the tests cover matching by
// its first two. The md5 values are plain labels that tell which file a checksum came from.
constexpr const char* kLanguages =
    "<root><languages>"
    "<language id=\"1\" md5=\"m-en\"><code>en</code></language>"
    "<language id=\"2\" md5=\"m-fr\"><code>fr_FR</code></language>"
    "</languages></root>";

// The second text follows from the first: "Jouer" makes the file French, and other words for play
// give the English "You win!".
std::string textFile(const std::string& md5, const std::string& play) {
    return "<root><texts md5=\"" + md5 + "\"><text id=\"toPlay\">" + play +
           "</text><text id=\"youWin\">" + (play == "Jouer" ? "Gagné !" : "You win!") +
           "</text></texts></root>";
}

// Opens the protected language calls to the tests and cuts off the network: the server address is
// a closed local port, and requests are refused before they are built.
class LanguageApp : public ZuApp {
public:
    LanguageApp() { setServerHost("127.0.0.1:" + std::to_string(test::closedLoopbackPort())); }
    bool webServiceBuildRequest(const ZuService&, ZuWebRequest&) override { return false; }
    using ZuApp::initLanguage;
    using ZuApp::loadLanguage;

    eng::Ref<eng::Node> level;  // the level controller's node while a level is open
    // Null until a test creates the node, which is how a test says that no level is open.
    eng::Node* levelVcNode() const override { return level.get(); }
};

class ZuAppLanguage : public apptest::AppTest {
protected:
    // The dictionary, the host and the search paths are global, so they are cleared before the
    // application is made and the first two again afterwards. Otherwise texts or a device language
    // from one test would answer in the next.
    ZuAppLanguage() {
        ZuUtilsDictionaryReset();
        eng::Host::get().reset();
        eng::Files::get().setSearchPaths({bundle.path()});
        app = eng::make<LanguageApp>();
    }
    ~ZuAppLanguage() override {
        eng::Host::get().reset();
        ZuUtilsDictionaryReset();
    }

    void packageEnglishAndFrench() {
        ASSERT_TRUE(bundle.write("langues.xml", kLanguages));
        ASSERT_TRUE(bundle.write("textes_1.xml", textFile("m-en", "Play")));
        ASSERT_TRUE(bundle.write("textes_2.xml", textFile("m-fr", "Jouer")));
    }
    void deviceSays(const std::string& code) {
        // The lambda copies the code because it is called long after this function has returned.
        // Calling the helper again is how a test changes the device's language.
        eng::Host::get().registerMethod(ZuGetJNIBaseUrl(), "getLanguageJNI",
                                        "()Ljava/lang/String;",
                                        [code](const eng::HostArgs&) { return eng::HostValue{code}; });
    }
    size_t linesWith(const std::string& part) const {
        size_t n = 0;
        for (const auto& l : log.lines()) n += l.find(part) != std::string::npos;
        return n;
    }

    TempDir bundle;
    eng::Ref<LanguageApp> app;
};

TEST_F(ZuAppLanguage, TheDeviceLanguageIsEnglishUnlessTheHostAnswers) {
    EXPECT_EQ(app->getLanguage(), "en");
    deviceSays("fr");
    EXPECT_EQ(app->getLanguage(), "fr");
}

TEST_F(ZuAppLanguage, FrenchFromThePlatformHoldsUntilTheHostAnswersOtherwise) {
    // Only French is taken from the platform; the host's own answer always wins.
    const struct {
        const char* platform;
        const char* host;  // nullptr: the host has no language method
        const char* expected;
    } cases[] = {
        {"fr", nullptr, "fr"}, {"de", nullptr, "en"}, {"", nullptr, "en"},
        {"fr", "en", "en"},    {"en", "fr", "fr"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.platform) + " / " + (c.host ? c.host : "no method"));
        // Removes the method registered by an earlier case. Without this, a case with no host
        // method would still get the previous answer.
        eng::Host::get().reset();
        eng::Host::get().setDeviceLanguage(c.platform);
        if (c.host) deviceSays(c.host);
        EXPECT_EQ(app->getLanguage(), c.expected);
    }
}

TEST_F(ZuAppLanguage, TheLanguageListGivesTheFirstMatchingCodesIdAndChecksum) {
    ZuXml xml;
    ASSERT_TRUE(xml.read(kLanguages, false));
    std::string id = "unchanged", md5 = "unchanged";
    // The list's "fr_FR" is cut to "fr" before it is compared. The code passed in is not cut,
    // which is why asking for "fr_FR" finds nothing further down.
    EXPECT_TRUE(app->getLanguageFromXml(xml, "fr", id, md5));
    EXPECT_EQ(id, "2");
    EXPECT_EQ(md5, "m-fr");
    // The checksum of the file last loaded for a language comes before the packaged one.
    app->setConfigParam("md5_1", "m-downloaded");
    EXPECT_TRUE(app->getLanguageFromXml(xml, "en", id, md5));
    EXPECT_EQ(id, "1");
    EXPECT_EQ(md5, "m-downloaded");
    // Only the code's first two letters count, and no match leaves both alone.
    id = md5 = "unchanged";
    for (const char* code : {"de", "e", "fr_FR", ""}) {
        EXPECT_FALSE(app->getLanguageFromXml(xml, code, id, md5)) << code;
        EXPECT_EQ(id, "unchanged");
        EXPECT_EQ(md5, "unchanged");
    }
}

TEST_F(ZuAppLanguage, TheDeviceLanguageChoosesTheTextFileAndItsTextsShow) {
    packageEnglishAndFrench();
    const struct {
        const char* device;
        const char* id;
        const char* play;
    } cases[] = {{"fr", "2", "Jouer"}, {"en", "1", "Play"}, {"de", "1", "Play"}};
    for (const auto& c : cases) {
        // The same application goes through all three languages, so the dictionary is emptied
        // first; otherwise a text could be left over from the previous one and hide a failed load.
        ZuUtilsDictionaryReset();
        deviceSays(c.device);
        app->initLanguage();
        EXPECT_EQ(app->languageId, c.id) << c.device;
        EXPECT_EQ(app->languageFile, std::string("textes_") + c.id + ".xml");
        EXPECT_EQ(app->localizeText("toPlay"), c.play) << c.device;
        EXPECT_EQ(app->languageMd5, c.id == std::string("2") ? "m-fr" : "m-en");
        EXPECT_EQ(app->getConfigParamAsString(std::string("md5_") + c.id), app->languageMd5);
    }
    // A language the list lacks is told once, and English is spoken.
    EXPECT_EQ(linesWith("device language \"de\" is not in langues.xml"), 1u);
}

TEST_F(ZuAppLanguage, ADownloadedFileReplacesThePackagedTextsAndItsChecksumIsKept) {
    packageEnglishAndFrench();
    // A download lies in the writable folder, apart from the packaged files, under the packaged
    // name with "remote_" in front. It holds only one of the two texts, to show that it is laid
    // over the packaged file and does not replace it whole.
    ASSERT_TRUE(dir.write("remote_textes_2.xml",
                          "<root><texts md5=\"m-new\"><text id=\"toPlay\">Jouer !</text>"
                          "</texts></root>"));
    deviceSays("fr");
    app->initLanguage();
    EXPECT_EQ(app->localizeText("toPlay"), "Jouer !");
    // A text the download lacks keeps its packaged text.
    EXPECT_EQ(app->localizeText("youWin"), "Gagné !");
    // The checksum comes from the downloaded file's texts element, so it describes the texts in
    // use and not the packaged "m-fr".
    EXPECT_EQ(app->languageMd5, "m-new");
    EXPECT_EQ(app->getConfigParamAsString("md5_2"), "m-new");

    // The next start asks the server with the checksum of what it has.
    ZuUtilsDictionaryReset();
    eng::Ref<LanguageApp> again = eng::make<LanguageApp>();
    ZuXml list;
    ASSERT_TRUE(list.read(kLanguages, false));
    std::string id, md5;
    ASSERT_TRUE(again->getLanguageFromXml(list, "fr", id, md5));
    EXPECT_EQ(md5, "m-new");
}

TEST_F(ZuAppLanguage, BrokenOrMissingFilesLeaveEnglishOrTheBuiltInTextsAndSayWhyOnce) {
    struct Case {
        const char* name;
        const char* languages;  // nullptr: no language list
        const char* english;    // nullptr: no packaged English file
        const char* remote;     // nullptr: nothing downloaded
        const char* device;
        const char* play;       // what "toPlay" shows
        const char* logged;
    };
    // Each case ends at language id 1, so textes_1.xml is the only text file needed. With no
    // usable text, "toPlay" shows its own id. The "404 Not Found" case stands for an error page
    // saved as if it were the download.
    const Case cases[] = {
        {"no language list", nullptr, "<root><texts><text id=\"toPlay\">Play</text></texts></root>",
         nullptr, "fr", "Play", "language list langues.xml is missing"},
        {"list without languages", "<root><other/></root>",
         "<root><texts><text id=\"toPlay\">Play</text></texts></root>", nullptr, "fr", "Play",
         "lists no language"},
        {"device language not listed", kLanguages,
         "<root><texts><text id=\"toPlay\">Play</text></texts></root>", nullptr, "xx", "Play",
         "device language \"xx\" is not in langues.xml"},
        {"text file without texts", kLanguages, "<root><nothing/></root>", nullptr, "en",
         "toPlay", "text file textes_1.xml is missing or holds no texts"},
        {"text file that is no XML", kLanguages, "Play, Jouer", nullptr, "en", "toPlay",
         "text file textes_1.xml is missing or holds no texts"},
        {"no text file", kLanguages, nullptr, nullptr, "en", "toPlay",
         "text file textes_1.xml is missing"},
        {"download that is no XML", kLanguages,
         "<root><texts><text id=\"toPlay\">Play</text></texts></root>", "404 Not Found", "en",
         "Play", "downloaded remote_textes_1.xml holds no texts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZuUtilsDictionaryReset();
        TempDir packaged, writable;
        // New folders for each case keep one case's files, and the checksum its configuration
        // saved, away from the next.
        eng::Files::get().setSearchPaths({packaged.path()});
        eng::Files::get().setWritableDir(writable.path());
        if (c.languages) {
            ASSERT_TRUE(packaged.write("langues.xml", c.languages));
        }
        if (c.english) {
            ASSERT_TRUE(packaged.write("textes_1.xml", c.english));
        }
        if (c.remote) {
            ASSERT_TRUE(writable.write("remote_textes_1.xml", c.remote));
        }
        eng::Ref<LanguageApp> fresh = eng::make<LanguageApp>();
        deviceSays(c.device);
        // Cleared just before the call under test, so that the count of one below covers
        // initLanguage and the lookups after it.
        log.clear();
        fresh->initLanguage();
        EXPECT_EQ(fresh->languageId, "1");
        EXPECT_EQ(fresh->localizeText("toPlay"), c.play);
        // Whatever failed, the settings still have their words.
        EXPECT_EQ(fresh->localizeText("paramsSettingsHelp"), "Help");
        EXPECT_EQ(linesWith(c.logged), 1u);
    }
}

TEST_F(ZuAppLanguage, TheLevelsGoalTextOrTheServerTextSuppliesMissingIds) {
    packageEnglishAndFrench();
    app->initLanguage();
    // The fallback is a JSON object from text id to text. It is asked only for ids the dictionary
    // lacks, and when it has no answer the id itself is shown.
    app->serverTextFallback = "{\"promo_42\":\"Double coins today\"}";
    EXPECT_EQ(app->localizeText("promo_42"), "Double coins today");
    EXPECT_EQ(app->localizeText("toPlay"), "Play");
    app->serverTextFallback.clear();
    EXPECT_EQ(app->localizeText("promo_42"), "promo_42");

    // While a level is open its goal text is the fallback, and the server text is not.
    ZuLevelInfo info;
    info.goal = "{\"goal_7\":\"Clear the jelly\"}";
    app->serverTextFallback = "{\"goal_7\":\"Server says\"}";
    // The application keeps only a pointer to this local object, so it must be set back to null
    // before the test ends, as happens below. The goal text needs both the level info and a level
    // node; with just one of them the server text answers.
    app->currentLevelInfo = &info;
    EXPECT_EQ(app->localizeText("goal_7"), "Server says");  // no level controller yet
    app->level = eng::Node::create();
    EXPECT_EQ(app->localizeText("goal_7"), "Clear the jelly");
    app->currentLevelInfo = nullptr;
    EXPECT_EQ(app->localizeText("goal_7"), "Server says");
}

TEST_F(ZuAppLanguage, TheLookupsRunInsideTraceFramesThatArePoppedAgain) {
    packageEnglishAndFrench();
    ZuUtilsTraceReset();
    app->initLanguage();
    // An empty stack means each frame pushed during the call was popped again. The history keeps
    // the popped frames, so the order of the calls can still be read from it.
    EXPECT_TRUE(ZuUtilsTraceStack().empty());
    std::string names;
    // The comma after each name makes the search match whole names in direct succession, so
    // another traced call between these three would fail the test.
    for (const ZuTraceFrame& f : ZuUtilsTraceHistory()) names += f.function + ",";
    EXPECT_NE(names.find("initLanguage,getLanguage,loadLanguage,"), std::string::npos) << names;
}

}  // namespace
