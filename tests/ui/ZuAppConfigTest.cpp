/*
 * Drives ZuApp's configuration through its public calls and checks three views of it: what the
 * getters return, the exact text of the file on disk, and what a second application reads from
 * that file. The parameters live in memory once loaded, and a setter called outside a frame
 * rewrites the whole file at once, so these tests can compare the text right after a call. The
 * fixture's folder and the writable directory of eng::Files are the state that the applications of
 * one test share. Tests that need a broken folder or file point eng::Files at a TempDir of their
 * own before they make the application. The failure cases follow one pattern: spoil the disk,
 * change a value, check that memory kept it, then check what the log or the trouble line says.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "ui/ZuAppTestSupport.h"
#include "utils/ZuXml.h"

namespace {

using apptest::AppTest;

// The tests run no frame, so a set value is already on disk when the helpers read it. A test that
// changed values inside a frame would see the old text here until that frame ended.
class Config : public AppTest {
protected:
    std::string configText() const { return dir.read(ZuApp::kConfigFileName); }
    bool configExists() const { return dir.exists(ZuApp::kConfigFileName); }
    // A second application reading what the first one wrote, as the next start would.
    static eng::Ref<ZuApp> reopened() { return eng::make<ZuApp>(); }
};

TEST_F(Config, FreshInstallationReadsDefaultsAndWritesNothing) {
    auto app = eng::make<ZuApp>();
    struct Case {
        ConfigParam p;
        const char* text;
        long number;
    };
    // The numbers are what the default texts give when read as a long: "1.0.0" stops at the first
    // dot and gives 1, and "world.xml" has no leading digits and gives 0.
    const Case cases[] = {
        {ConfigParam::virtualCurrency, "1000", 1000},
        {ConfigParam::localLives, "5", 5},
        {ConfigParam::world_xml, "world.xml", 0},
        {ConfigParam::shop_xml, "shop.xml", 0},
        {ConfigParam::isVirtualUser, "1", 1},
        {ConfigParam::time, "1200", 1200},
        {ConfigParam::last_version, "1.0.0", 1},
        {ConfigParam::id, "0", 0},
        {ConfigParam::max_level, "1", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(app->getConfigParamAsString(c.p), c.text) << ZuApp::getConfigParamShortName(c.p);
        EXPECT_EQ(app->getConfigParamAsLong(c.p), c.number) << ZuApp::getConfigParamShortName(c.p);
    }
    EXPECT_EQ(app->getConfigParamAsString("player_item_3"), "");
    EXPECT_EQ(app->getConfigParamAsLong("player_item_3"), 0);
    // Reading a default must not create the parameter. If it did, the next save would freeze
    // today's defaults into the player's file, and a later change of a default would not reach
    // them.
    EXPECT_EQ(app->getConfigParam("player_localLives"), nullptr);
    EXPECT_EQ(app->playerGetNbLives(), 5);
    EXPECT_EQ(app->playerGetNbCoins(), 1000);
    EXPECT_FALSE(configExists());

    // Only the parameter that was set is written; the defaults read above stay out of the file.
    app->setConfigParam(ConfigParam::music, 0L);
    EXPECT_EQ(configText(), "<config><music>0</music></config>");
}

// A stored value wins over the default even when it is empty or not a number. An empty localLives
// therefore reads as 0 and not as the default 5, and "12abc" reads as its leading 12. The -3 also
// shows that lives have no lower bound at zero.
TEST_F(Config, DefaultsApplyOnlyToAbsence) {
    auto app = eng::make<ZuApp>();
    struct Case {
        ConfigParam p;
        const char* stored;
        const char* text;
        long number;
    };
    const Case cases[] = {
        {ConfigParam::localLives, "", "", 0},
        {ConfigParam::virtualCurrency, "12abc", "12abc", 12},
        {ConfigParam::world_xml, "", "", 0},
        {ConfigParam::virtualCurrency, "abc", "abc", 0},
        {ConfigParam::localLives, "-3", "-3", -3},
    };
    // One application serves all the cases, so its parameters pile up and the second
    // virtualCurrency case replaces "12abc" with "abc". The text is checked again in a new
    // application because an empty element must come back as present and empty, not as absent.
    for (const auto& c : cases) {
        app->setConfigParam(c.p, c.stored);
        EXPECT_EQ(app->getConfigParamAsString(c.p), c.text);
        EXPECT_EQ(app->getConfigParamAsLong(c.p), c.number);
        // The next start sees the same thing.
        auto next = reopened();
        EXPECT_EQ(next->getConfigParamAsString(c.p), c.text);
    }
}

// Hand-edited or hostile numbers are held in a range whose sums cannot overflow, and a
// level or world is never below 1.
TEST_F(Config, NumbersReadAreHeldInRange) {
    // Ten to the fifteenth: far above a real balance, yet thousands of such values can be added
    // before a 64-bit long overflows.
    constexpr long kLimit = 1000000000000000L;
    struct Case {
        const char* name;
        const char* stored;
        long read;
    };
    // The second case has more digits than a 64-bit long can hold and must still end at the limit.
    // The floor of 1 belongs to the level and world parameters only: max_level "-5" reads as 1,
    // while player_localLives "-3" stays -3.
    const Case cases[] = {
        {"player_virtualCurrency", "9223372036854775807", kLimit},
        {"player_virtualCurrency", "99999999999999999999999", kLimit},
        {"player_localVirtualCurrency", "-9223372036854775808", -kLimit},
        {"level_info_3_nbWinLose", "-9223372036854775808", -kLimit},
        {"level_info_3_nbWinLose", "9223372036854775807", kLimit},
        {"max_level", "-5", 1},
        {"max_level", "0", 1},
        {"max_world", "-9223372036854775808", 1},
        {"player_levelId", "-2", 1},
        {"max_level", "17", 17},
        {"player_localLives", "-3", -3},
        {"player_localLivesCountdown", "1700001200", 1700001200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " = " + c.stored);
        // Each case replaces the whole file and then makes a new application, since one that has
        // loaded its configuration would not look at the disk again.
        ASSERT_TRUE(dir.write(ZuApp::kConfigFileName, std::string("<config><") + c.name + ">" +
                                                          c.stored + "</" + c.name + "></config>"));
        auto app = eng::make<ZuApp>();
        ConfigParam p = ConfigParam::id;
        bool enumerated = false;
        // Finds the enum value whose long name is the one in the file, so that the read goes
        // through the ConfigParam overload where there is one. Names outside the enum are read by
        // string, and both paths must apply the same limits. The starting value of p is not used
        // unless a match was found.
        for (int32_t i = 0; i < kZuConfigParamCount; ++i) {
            if (ZuApp::getConfigParamLongName(static_cast<ConfigParam>(i)) == c.name) {
                p = static_cast<ConfigParam>(i);
                enumerated = true;
            }
        }
        if (enumerated) {
            EXPECT_EQ(app->getConfigParamAsLong(p), c.read);
        } else {
            EXPECT_EQ(app->getConfigParamAsLong(c.name), c.read);
        }
        // The text itself is kept as the file holds it.
        EXPECT_EQ(app->getConfigParamAsString(c.name), c.stored);
    }
}

// The sums made from the largest balances stay defined (UBSan stops the test otherwise).
TEST_F(Config, SumsOfExtremeBalancesDoNotOverflow) {
    // Each balance in the file is the largest long and reads as 10^15. Two of them added give the
    // expected 2 * 10^15, whereas adding the raw values would overflow, which is undefined for
    // signed numbers.
    ASSERT_TRUE(
        dir.write(ZuApp::kConfigFileName,
                  "<config><player_virtualCurrency>9223372036854775807</player_virtualCurrency>"
                  "<player_localVirtualCurrency>9223372036854775807</player_localVirtualCurrency>"
                  "<player_creditsBonus>9223372036854775807</player_creditsBonus>"
                  "<player_localLives>9223372036854775807</player_localLives></config>"));
    auto app = eng::make<ZuApp>();
    // Coins are virtualCurrency plus localVirtualCurrency; creditsBonus is in the file as well but
    // does not count here, or the sum would be three times the limit.
    EXPECT_EQ(app->playerGetNbCoins(), 2000000000000000L);
    EXPECT_EQ(app->playerGetNbLives(), 2000000000000000L);
    ASSERT_TRUE(
        dir.write(ZuApp::kConfigFileName,
                  "<config><player_virtualCurrency>-9223372036854775808</player_virtualCurrency>"
                  "<player_localVirtualCurrency>5</player_localVirtualCurrency></config>"));
    auto poor = eng::make<ZuApp>();
    // The lowest long reads as -10^15, and the 5 local coins are added after that clamp, giving
    // -999999999999995.
    EXPECT_EQ(poor->playerGetNbCoins(), -1000000000000000L + 5);
    EXPECT_EQ(poor->playerDecreaseNbCoins(10), 0);  // nothing to pay with
}

TEST_F(Config, NameTablesAndBuilders) {
    struct Case {
        ConfigParam p;
        const char* shortName;
        const char* longName;
    };
    // The long name is the key used in the file. It is the short name behind "player_" or
    // "version_" for some parameters and the short name unchanged for others, such as flush_id.
    // Changing a prefix would orphan the values that players already have saved.
    const Case cases[] = {
        {ConfigParam::id, "id", "player_id"},
        {ConfigParam::totalCards, "totalCards", "player_totalCards"},
        {ConfigParam::last_version, "last_version", "version_last_version"},
        {ConfigParam::update_mandatory, "update_mandatory", "version_update_mandatory"},
        {ConfigParam::flush_id, "flush_id", "flush_id"},
        {ConfigParam::fb_last_request_permissions_date, "fb_last_request_permissions_date",
         "fb_last_request_permissions_date"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(ZuApp::getConfigParamShortName(c.p), c.shortName);
        EXPECT_EQ(ZuApp::getConfigParamLongName(c.p), c.longName);
    }
    EXPECT_EQ(ZuApp::getLevelConfigParamName(12, "nbStars"), "level_info_12_nbStars");
    EXPECT_EQ(ZuApp::getPlayerFreeParamName(3L), "player_free_product_3");
    EXPECT_EQ(ZuApp::getPlayerFreeParamName("bombs"), "player_free_bombs");
    // The numeric and the text overload must build the same key, or an item saved through one
    // would not be found through the other.
    EXPECT_EQ(ZuApp::getPlayerItemConfigParamName(7L), "player_item_7");
    EXPECT_EQ(ZuApp::getPlayerItemConfigParamName("7"), "player_item_7");
    // The names stand in the order of the ServiceParam values, because the loop turns its index
    // into the enum. A new service parameter needs its name here at the same position, and the
    // array must stay as long as kZuServiceParamCount.
    const char* serviceNames[] = {"zu_auth_id_inscri", "zu_auth_key", "device_id",
                                  "access_token",      "os",          "version"};
    for (int i = 0; i < kZuServiceParamCount; ++i) {
        EXPECT_STREQ(ZuApp::getServiceParamName(static_cast<ServiceParam>(i)), serviceNames[i]);
    }
}

TEST_F(Config, DeviceIdIsMadeOnceStoredAndKept) {
    auto app = eng::make<ZuApp>();
    // Asking for the identifier is what creates it: the first call makes one, stores it and saves
    // the file, although the test sets nothing.
    const std::string id = app->getServiceParam(ServiceParam::device_id);
    // Two characters of fixed prefix "a1" and 32 lowercase hexadecimal digits make the 34. The
    // search below starts at index 2 to leave the prefix out.
    ASSERT_EQ(id.size(), 34u);
    EXPECT_EQ(id.substr(0, 2), "a1");
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef", 2), std::string::npos);
    EXPECT_EQ(app->getServiceParam(ServiceParam::device_id), id);
    EXPECT_EQ(configText(), "<config><device_id>" + id + "</device_id></config>");
    EXPECT_EQ(reopened()->getServiceParam(ServiceParam::device_id), id);
    // The new identifier is on record for the crash report.
    EXPECT_NE(ZuUtilsTraceHistoryGetAsString().find(id), std::string::npos);
}

TEST_F(Config, DeviceIdsDifferBetweenInstallations) {
    // Same second on the clock: only the random part tells them apart.
    EXPECT_NE(ZuGetUniqueId(), ZuGetUniqueId());
}

TEST_F(Config, DerivedServiceParamsIgnoreTheFile) {
    // The file claims another system and version on purpose. Both are worked out from the running
    // application, so neither stored value may show, while zu_auth_key is a plain stored parameter
    // and does come from the file.
    ASSERT_TRUE(dir.write(ZuApp::kConfigFileName,
                          "<config><os>ios</os><version>9</version><zu_auth_key>k</zu_auth_key>"
                          "</config>"));
    auto app = eng::make<ZuApp>();
    app->appVersion = "1.21";
    EXPECT_EQ(app->getServiceParam(ServiceParam::os), "android");
    EXPECT_EQ(app->getServiceParam(ServiceParam::version), "1.21");
    EXPECT_EQ(app->getServiceParam(ServiceParam::zu_auth_key), "k");
    // A service parameter that is neither derived nor stored reads as empty text.
    EXPECT_EQ(app->getServiceParam(ServiceParam::access_token), "");
    app->setServiceParam(ServiceParam::access_token, "tok");
    EXPECT_EQ(reopened()->getServiceParam(ServiceParam::access_token), "tok");
}

TEST_F(Config, ParametersKeepTheOrderTheyWereCreatedIn) {
    auto app = eng::make<ZuApp>();
    app->setConfigParam("b", "1");
    app->setConfigParam("a", "2");
    // Setting "b" again changes its element where it stands, so it stays ahead of "a" rather than
    // moving to the end.
    app->setConfigParam("b", "3");
    // The returned node is part of the live configuration, not a copy. What is appended to it is
    // seen by the next save, but the edit itself does not trigger one, so the caller has to call
    // writeConfig.
    ZuXmlNode* records = app->getOrCreateConfigParam("flush_data");
    records->appendArrayItem()->appendChild("flush_id")->setValue(4L);
    // Editing in place writes nothing until asked.
    EXPECT_EQ(configText(), "<config><b>3</b><a>2</a></config>");
    app->writeConfig();
    EXPECT_EQ(configText(),
              "<config><b>3</b><a>2</a><flush_data><__arrayItem__><flush_id>4</flush_id>"
              "</__arrayItem__></flush_data></config>");
    // The list survives the round trip as one child, so the array item element is kept as a real
    // node when the file is read back.
    auto next = reopened();
    ASSERT_NE(next->getConfigParam("flush_data"), nullptr);
    EXPECT_EQ(next->getConfigParam("flush_data")->getChildCount(), 1);
}

TEST_F(Config, TheFileIsReadableByTheUserOnly) {
    auto app = eng::make<ZuApp>();
    app->setServiceParam(ServiceParam::zu_auth_key, "secret");
    struct stat st;
    ASSERT_EQ(::stat(dir.file(ZuApp::kConfigFileName).c_str(), &st), 0);
    // The mask drops the file type bits that stat puts in st_mode, leaving the permissions: read
    // and write for the owner, nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Every rewrite makes a new file: it stays private.
    app->setConfigParam("x", "1");
    ASSERT_EQ(::stat(dir.file(ZuApp::kConfigFileName).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(Config, ReadsTheFileOnceAndTheMemoryCopyWins) {
    ASSERT_TRUE(dir.write(ZuApp::kConfigFileName,
                          "<config><player_localLives>3</player_localLives></config>"));
    auto app = eng::make<ZuApp>();
    // This first read is what loads the file. The change made to the disk afterwards must stay
    // unseen, or values set in memory could be lost to an older file.
    EXPECT_EQ(app->getConfigParamAsLong(ConfigParam::localLives), 3);
    ASSERT_TRUE(dir.write(ZuApp::kConfigFileName,
                          "<config><player_localLives>1</player_localLives></config>"));
    EXPECT_EQ(app->getConfigParamAsLong(ConfigParam::localLives), 3);
}

TEST_F(Config, AnUnreadableFileIsKeptAsideNotOverwritten) {
    struct Case {
        const char* name;
        const char* content;
    };
    // Two cases are less obvious. An empty file counts as unreadable, not as a fresh installation,
    // and a well-formed document whose root is not config is set aside too, because saving over it
    // would destroy somebody else's data.
    const Case cases[] = {
        {"truncated", "<config><player_virtualCurrency>4200</player_virtual"},
        {"garbage", "\x01\x02 not xml at all"},
        {"empty", ""},
        {"other document", "<settings><music>0</music></settings>"},
        {"trailing junk", "<config><music>0</music></config><config>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir own;
        // Each case has its own folder, so that the listing below holds only what this case made.
        // The writable directory is set before the application is made.
        eng::Files::get().setWritableDir(own.path());
        ASSERT_TRUE(own.write(ZuApp::kConfigFileName, c.content));
        log.clear();
        auto app = eng::make<ZuApp>();
        EXPECT_EQ(app->getConfigParamAsLong(ConfigParam::virtualCurrency), 1000);
        // This save would overwrite the damaged file if it had not been moved away first. The new
        // file holds only the lives, since the 1000 coins read above were a default.
        app->setConfigParam(ConfigParam::localLives, 2L);

        const auto files = own.list();
        // Exactly two files: the new configuration and the one set aside, with no temporary file
        // left behind. The indexes count on the plain name being listed before the longer one that
        // starts with it.
        ASSERT_EQ(files.size(), 2u);
        EXPECT_EQ(files[0], ZuApp::kConfigFileName);
        const std::string aside = files[1];
        EXPECT_EQ(aside.rfind(std::string(ZuApp::kConfigFileName) + ".unreadable-", 0), 0u);
        EXPECT_EQ(own.read(aside), c.content);
        EXPECT_TRUE(log.contains("kept as " + own.file(aside)));
        EXPECT_EQ(own.read(ZuApp::kConfigFileName),
                  "<config><player_localLives>2</player_localLives></config>");
    }
}

TEST_F(Config, AWriteThatFailsKeepsTheValuesAndTriesAgain) {
    TempDir own;
    const std::string sub = own.path() + "gone/";
    eng::Files::get().setWritableDir(sub);
    auto app = eng::make<ZuApp>();
    // The test never makes this folder itself. That rmdir succeeds shows it was created when the
    // writable directory was set or the application made, and that it is still empty.
    ASSERT_EQ(::rmdir(sub.c_str()), 0);
    app->setConfigParam(ConfigParam::virtualCurrency, 50L);
    EXPECT_TRUE(log.contains("can not create file " + sub + ZuApp::kConfigFileName));
    EXPECT_EQ(app->getConfigParamAsLong(ConfigParam::virtualCurrency), 50);
    ASSERT_EQ(::mkdir(sub.c_str(), 0700), 0);
    // Nothing retries in the background; the next change does. A save writes the whole memory
    // copy, so the 50 coins whose own save failed reach the disk together with the 4 lives.
    app->setConfigParam(ConfigParam::localLives, 4L);
    EXPECT_EQ(own.read("gone/config.1.6.xml"),
              "<config><player_virtualCurrency>50</player_virtualCurrency>"
              "<player_localLives>4</player_localLives></config>");
}

// A failed save is said once in the trouble line (what the tools print), stays said while
// the file keeps failing, and clears at the first change that saves again.
TEST_F(Config, AFailedSaveIsToldUntilAChangeSavesAgain) {
    // The spoil step makes saving impossible and the mend step undoes it; why is a part of the
    // reason the trouble line must give. The steps are functions returning void because ASSERT_EQ
    // needs that, and a failed one leaves only the step, not the test.
    struct Case {
        const char* name;
        std::function<void(const TempDir&)> spoil;
        std::function<void(const TempDir&)> mend;
        const char* why;
    };
    const Case cases[] = {
        {"a directory in its place",
         [](const TempDir& d) {
             // A file cannot be renamed over a directory, so a directory under the configuration's
             // name blocks the save at its last step.
             ASSERT_EQ(::mkdir(d.file(ZuApp::kConfigFileName).c_str(), 0700), 0);
         },
         [](const TempDir& d) { ASSERT_EQ(::rmdir(d.file(ZuApp::kConfigFileName).c_str()), 0); },
         "Is a directory"},
        {"the folder gone",
         [](const TempDir& d) { ASSERT_EQ(::rmdir(d.file("saves").c_str()), 0); },
         [](const TempDir& d) { ASSERT_EQ(::mkdir(d.file("saves").c_str(), 0700), 0); },
         "No such file or directory"},
        {"a link that loops",
         [](const TempDir& d) {
             // The link's target is its own name, resolved in the same folder, so following it
             // never ends.
             ASSERT_EQ(::symlink(ZuApp::kConfigFileName, d.file(ZuApp::kConfigFileName).c_str()),
                       0);
         },
         [](const TempDir& d) { ASSERT_EQ(::unlink(d.file(ZuApp::kConfigFileName).c_str()), 0); },
         "too many levels of symbolic links"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir own;
        // The file lives in a sub-folder, so that the folder itself can go.
        const bool inSub = std::string(c.name) == "the folder gone";
        // For "the folder gone" this is the same saves folder that the steps remove and make
        // again; the other cases work directly in the temporary folder.
        const std::string folder = own.path() + (inSub ? "saves/" : "");
        eng::Files::get().setWritableDir(folder);
        auto app = eng::make<ZuApp>();
        // An application that has not saved anything yet reports no failure, so configSaved is
        // false only after a save that went wrong.
        EXPECT_TRUE(app->configSaved());
        EXPECT_EQ(app->configTrouble(), "");
        c.spoil(own);
        app->setConfigParam(ConfigParam::virtualCurrency, 50L);
        EXPECT_FALSE(app->configSaved());
        const std::string trouble = app->configTrouble();
        EXPECT_NE(trouble.find(folder + ZuApp::kConfigFileName + " cannot be saved"),
                  std::string::npos)
            << trouble;
        EXPECT_NE(trouble.find(c.why), std::string::npos) << trouble;
        // A second failed save leaves the line exactly as it was: the message is neither repeated
        // nor extended.
        app->setConfigParam(ConfigParam::localLives, 3L);
        EXPECT_FALSE(app->configSaved());
        EXPECT_EQ(app->configTrouble(), trouble);
        EXPECT_EQ(app->getConfigParamAsLong(ConfigParam::virtualCurrency), 50);

        c.mend(own);
        // This change concerns music only, yet it also brings the 50 coins and 3 lives to disk,
        // which the new application below confirms.
        app->setConfigParam(ConfigParam::music, 0L);
        EXPECT_TRUE(app->configSaved());
        EXPECT_EQ(app->configTrouble(), "");
        EXPECT_TRUE(log.contains("saved again"));
        auto next = eng::make<ZuApp>();
        EXPECT_EQ(next->getConfigParamAsLong(ConfigParam::virtualCurrency), 50);
        EXPECT_EQ(next->getConfigParamAsLong(ConfigParam::localLives), 3);
    }
}

TEST_F(Config, AFileSetAsideIsToldInTheTroubleLine) {
    ASSERT_TRUE(dir.write(ZuApp::kConfigFileName, "<config><music>0</mus"));
    auto app = eng::make<ZuApp>();
    EXPECT_EQ(app->getConfigParamAsLong(ConfigParam::music), 1);
    EXPECT_NE(app->configTrouble().find("is not well-formed; kept as " + dir.path()),
              std::string::npos)
        << app->configTrouble();
    // Saving works: the file set aside is news, not a failing save.
    app->setConfigParam(ConfigParam::music, 0L);
    // configSaved and configTrouble answer different questions, so a message about a file set
    // aside must not make the save look failed.
    EXPECT_TRUE(app->configSaved());
}

// A well-formed configuration nested 80,000 deep used to crash every start; it is set aside
// like any unreadable one and the game starts afresh, then saves.
TEST_F(Config, AConfigurationNestedWithoutEndIsSetAside) {
    // Opening and closing tags match in number, so the depth is the only thing wrong with this
    // document. It is reported in the same words as broken markup.
    std::string deep = "<config>";
    for (int i = 0; i < 80000; ++i) deep += "<a>";
    for (int i = 0; i < 80000; ++i) deep += "</a>";
    deep += "</config>";
    ASSERT_TRUE(dir.write(ZuApp::kConfigFileName, deep));
    auto app = eng::make<ZuApp>();
    EXPECT_EQ(app->getConfigParamAsLong(ConfigParam::music), 1);
    EXPECT_NE(app->configTrouble().find("is not well-formed; kept as " + dir.path()),
              std::string::npos)
        << app->configTrouble();
    app->setConfigParam(ConfigParam::music, 0L);
    EXPECT_TRUE(app->configSaved());
}

// The player's own link to their saved game (a synchronised folder, say) is followed: the
// game reads and writes the file it names, and the link stays a link.
TEST_F(Config, ALinkedConfigurationIsFollowed) {
    TempDir elsewhere;
    ASSERT_TRUE(
        elsewhere.write("mine.xml", "<config><player_localLives>2</player_localLives></config>"));
    ASSERT_EQ(
        ::symlink(elsewhere.file("mine.xml").c_str(), dir.file(ZuApp::kConfigFileName).c_str()), 0);
    auto app = eng::make<ZuApp>();
    EXPECT_EQ(app->getConfigParamAsLong(ConfigParam::localLives), 2);
    // Renaming a new file onto the link's own name would replace the link and leave mine.xml at 2
    // lives. The save has to resolve the link first and replace the file it points to.
    app->setConfigParam(ConfigParam::localLives, 4L);
    EXPECT_TRUE(app->configSaved());
    EXPECT_EQ(elsewhere.read("mine.xml"),
              "<config><player_localLives>4</player_localLives></config>");
    struct stat st;
    // lstat looks at the link itself; stat would follow it and report a regular file even when the
    // link is intact.
    ASSERT_EQ(::lstat(dir.file(ZuApp::kConfigFileName).c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(reopened()->getConfigParamAsLong(ConfigParam::localLives), 4);
}

TEST_F(Config, WithoutAWritableDirectoryNothingTouchesTheDisk) {
    // The reset takes away the writable directory that the fixture had set. The folder is then
    // offered only as a search path, the way packaged files are found.
    eng::Files::get().reset();
    eng::Files::get().setSearchPaths({dir.path()});
    ASSERT_TRUE(dir.write(ZuApp::kConfigFileName, "<config><music>0</music></config>"));
    auto app = eng::make<ZuApp>();
    EXPECT_EQ(app->getConfigParamAsLong(ConfigParam::music), 1);  // not the packaged copy
    app->setConfigParam(ConfigParam::music, 1L);
    // Without a place to write, the save reports failure and the value lives in memory for this
    // run only.
    EXPECT_FALSE(app->writeConfig());
    EXPECT_EQ(app->getConfigParamAsLong(ConfigParam::music), 1);
    EXPECT_EQ(dir.read(ZuApp::kConfigFileName), "<config><music>0</music></config>");
    EXPECT_TRUE(log.contains("no writable directory"));
}

TEST_F(Config, AttributesOfAUserRecordAreCopiedOnlyWhenPresent) {
    auto app = eng::make<ZuApp>();
    ZuXmlNode player("player");
    player.setAttrValue("virtualCurrency", "777");
    // An attribute that is present but empty is copied as empty text. A missing attribute, or a
    // null node, leaves the parameter untouched.
    player.setAttrValue("nbStars", "");
    // The attribute is looked up by the short name, virtualCurrency, while the configuration keeps
    // the value under the long one.
    app->setConfigParamFromXmlNodeAttr(ConfigParam::virtualCurrency, &player);
    app->setConfigParamFromXmlNodeAttr(ConfigParam::nbStars, &player);
    app->setConfigParamFromXmlNodeAttr(ConfigParam::localLives, &player);
    app->setConfigParamFromXmlNodeAttr(ConfigParam::localLives, nullptr);
    EXPECT_EQ(app->getConfigParamAsLong(ConfigParam::virtualCurrency), 777);
    EXPECT_EQ(app->getConfigParamAsString(ConfigParam::nbStars), "");
    EXPECT_EQ(app->getConfigParam("player_localLives"), nullptr);
}

TEST_F(Config, ValuesWithReservedCharactersReadBack) {
    auto app = eng::make<ZuApp>();
    // Written without escaping, the "<" would open a tag and the "&" an entity, and the next start
    // would set the whole file aside as not well-formed.
    const std::string tricky = "a<b & \"c\" > d";
    app->setServiceParam(ServiceParam::access_token, tricky);
    EXPECT_EQ(reopened()->getServiceParam(ServiceParam::access_token), tricky);
}

}  // namespace
