// Level definition files: produced from the packaged levels, replaced only by newer
// versions, never named after a number that is no level, and never marked up to date
// when the file could not be written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "ui/ZuAppWorldTestSupport.h"

namespace {

using econtest::parse;

std::string levelsDoc(const std::string& levels) {
    return "<root><levels>" + levels + "</levels></root>";
}

std::string level(long id, long version, const std::string& strokes) {
    return "<level id=\"" + std::to_string(id) + "\" last_update_config=\"" +
           std::to_string(version) + "\" nbStrokes=\"" + strokes + "\"/>";
}

class ZuAppWorldFiles : public econtest::EconomyTest {
protected:
    std::string stored(long n) {
        const ZuXmlNode* node =
            app->getConfigParam(ZuApp::getLevelConfigParamName(n, "last_update_config"));
        return node ? node->getValue() : "<none>";
    }
    void store(long n, const std::string& version) {
        app->setConfigParam(ZuApp::getLevelConfigParamName(n, "last_update_config"), version);
    }
};

TEST_F(ZuAppWorldFiles, FileNames) {
    EXPECT_EQ(app->levelGetXmlFilename(12), dir.path() + "level_12.xml");
    EXPECT_EQ(app->levelGetXmlFilename(230), dir.path() + "level_230.xml");
    for (long n : {0L, -3L, 231L, 100000L}) EXPECT_EQ(app->levelGetXmlFilename(n), "") << n;
}

TEST_F(ZuAppWorldFiles, OnlyNewerVersionsReplaceAFile) {
    struct Case {
        const char* stored;  // nullptr: never stored
        long version;
        bool written;
        const char* storedAfter;
    };
    const Case cases[] = {
        {nullptr, 5, true, "5"}, {"", 5, true, "5"},  // an empty parameter counts as none
        {"7", 5, false, "7"},    {"7", 7, false, "7"}, {"7", 9, true, "9"},
    };
    long n = 20;
    for (const auto& c : cases) {
        ++n;
        ASSERT_TRUE(dir.write("level_" + std::to_string(n) + ".xml", "old"));
        if (c.stored) store(n, c.stored);
        app->levelSplitXml(*parse(levelsDoc(level(n, c.version, "15"))));
        const std::string content = dir.read("level_" + std::to_string(n) + ".xml");
        EXPECT_EQ(content != "old", c.written) << "stored " << (c.stored ? c.stored : "none");
        if (c.written) {
            EXPECT_EQ(content, "<level id=\"" + std::to_string(n) + "\" last_update_config=\"" +
                                   std::to_string(c.version) + "\" nbStrokes=\"15\"/>");
        }
        EXPECT_EQ(stored(n), c.storedAfter);
    }
    // The configuration file holds the versions once the split is done.
    EXPECT_NE(configFile().find("<level_info_25_last_update_config>9<"), std::string::npos);
}

TEST_F(ZuAppWorldFiles, NumbersThatAreNoLevelMakeNoFile) {
    app->levelSplitXml(
        *parse(levelsDoc("<level id=\"0\" last_update_config=\"1\"/>"
                         "<level id=\"231\" last_update_config=\"1\"/>"
                         "<level id=\"-4\" last_update_config=\"1\"/>"
                         "<level id=\"../../escape\" last_update_config=\"1\"/>"
                         "<level last_update_config=\"1\"/>" +
                         level(3, 1, "8"))));
    EXPECT_EQ(dir.list(), (std::vector<std::string>{ZuApp::kConfigFileName, "level_3.xml"}));
    EXPECT_TRUE(log.contains("level id \"231\" is no level"));
    EXPECT_TRUE(log.contains("level id \"../../escape\" is no level"));
    EXPECT_EQ(stored(0), "<none>");
    EXPECT_EQ(stored(231), "<none>");
}

TEST_F(ZuAppWorldFiles, AFailedWriteLeavesTheLevelToBeProducedAgain) {
    // A folder where the file should go: the write cannot replace it.
    ASSERT_TRUE(dir.write("level_5.xml/blocker", "x"));
    app->levelSplitXml(*parse(levelsDoc(level(5, 3, "9"))));
    EXPECT_TRUE(stored(5) == "" || stored(5) == "<none>") << stored(5);
    EXPECT_TRUE(log.contains("can not create file"));
}

TEST_F(ZuAppWorldFiles, MissingFilesComeFromThePackagedLevels) {
    package("levels.xml");
    std::unique_ptr<ZuXml> doc = app->levelGetXml(2);
    ASSERT_NE(doc, nullptr);
    const ZuXmlNode* element = doc->getRootNode()->getChildByType("level");
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->getAttrValue("version"), "7");
    EXPECT_NE(element->getChildByType("map"), nullptr);
    // The whole packaged file was split.
    EXPECT_TRUE(dir.exists("level_1.xml"));
    EXPECT_TRUE(dir.exists("level_12.xml"));
    EXPECT_EQ(stored(12), "5");
}

// Splitting the packaged levels writes each file without a sync (it is made again from the
// package when damaged); a download's files are synced, since nothing else holds them.
TEST_F(ZuAppWorldFiles, OnlyDownloadedLevelFilesAreSynced) {
    package("levels.xml");
    eng::Files& files = eng::Files::get();
    const uint64_t before = files.syncCount();
    ASSERT_NE(app->levelGetXml(2), nullptr);
    ASSERT_TRUE(dir.exists("level_1.xml"));
    ASSERT_TRUE(dir.exists("level_12.xml"));
    // The configuration that records the versions is the only file synced.
    EXPECT_LE(files.syncCount() - before, 2u);

    const uint64_t download = files.syncCount();
    app->levelSplitXml(
        *parse(levelsDoc(level(30, 2, "15") + level(31, 2, "15") + level(32, 2, "15"))));
    EXPECT_GE(files.syncCount() - download, 6u);  // each file and its folder
    EXPECT_EQ(stored(31), "2");
}

TEST_F(ZuAppWorldFiles, APackagedFileNeverOverwritesANewerDownload) {
    package("levels.xml");
    // The server sent level 12 in version 9; level 1's file is missing.
    app->levelSplitXml(*parse(levelsDoc(level(12, 9, "42"))));
    std::unique_ptr<ZuXml> one = app->levelGetXml(1);
    ASSERT_NE(one, nullptr);
    std::unique_ptr<ZuXml> twelve = app->levelGetXml(12);
    ASSERT_NE(twelve, nullptr);
    EXPECT_EQ(twelve->getRootNode()->getChildByType("level")->getAttrValue("nbStrokes"), "42");
    EXPECT_EQ(stored(12), "9");
}

// A level file deleted, emptied or damaged after its version was recorded is produced
// again from the packaged levels, and the version recorded is the one now on disk.
TEST_F(ZuAppWorldFiles, ADamagedOrLostLevelFileIsProducedAgain) {
    package("levels.xml");
    ASSERT_NE(app->levelGetXml(2), nullptr);
    ASSERT_EQ(stored(2), "1");
    struct Case {
        const char* what;
        const char* content;  // nullptr: the file is deleted
    };
    const Case cases[] = {
        {"deleted", nullptr},
        {"emptied", ""},
        {"cut short", "<level id=\"2\" last_update_config=\"1\" version=\"7\" nbStr"},
        {"overwritten", "\x89PNG\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.content) {
            ASSERT_TRUE(dir.write("level_2.xml", c.content));
        } else {
            ASSERT_EQ(std::remove(dir.file("level_2.xml").c_str()), 0);
        }
        std::unique_ptr<ZuXml> doc = app->levelGetXml(2);
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->getReadError(), "");
        const ZuXmlNode* element = doc->getRootNode()->getChildByType("level");
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->getAttrValue("version"), "7");
        EXPECT_NE(element->getChildByType("map"), nullptr);
        EXPECT_EQ(stored(2), "1");
    }
    EXPECT_TRUE(log.contains("level 2: " + dir.file("level_2.xml") +
                             " is missing or damaged; produced again from levels.xml"));

    // A newer download damaged on disk: the packaged version stands in, and is recorded, so
    // the next download replaces it again.
    app->levelSplitXml(*parse(levelsDoc(level(12, 9, "42"))));
    ASSERT_TRUE(dir.write("level_12.xml", "<level id=\"12\""));
    std::unique_ptr<ZuXml> twelve = app->levelGetXml(12);
    ASSERT_NE(twelve, nullptr);
    EXPECT_EQ(twelve->getRootNode()->getChildByType("level")->getAttrValue("nbStrokes"), "10");
    EXPECT_EQ(stored(12), "5");
}

// Temporary files of writes cut short (the configuration's and the level files') are
// removed when the configuration is next read; nothing else is touched.
TEST_F(ZuAppWorldFiles, LeftoverTemporaryFilesAreRemovedAtStart) {
    for (const char* name : {".level_3.xml.tmp.Ab12Cd", ".level_230.xml.tmp.zzzzzz",
                             ".config.1.6.xml.tmp.q1w2e3", "level_3.xml", ".level_x.xml.tmp.1",
                             ".level_3.xml.bak", "notes.txt"}) {
        ASSERT_TRUE(dir.write(name, "x")) << name;
    }
    auto fresh = eng::make<ZuApp>();
    fresh->getConfigParamAsLong("max_level");
    std::vector<std::string> left = dir.list();
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".level_3.xml.bak", ".level_x.xml.tmp.1",
                                              "level_3.xml", "notes.txt"}));
}

TEST_F(ZuAppWorldFiles, LevelsNowhereToBeFoundGiveNone) {
    EXPECT_EQ(app->levelGetXml(40), nullptr);  // no packaged file at all
    package("levels.xml");
    EXPECT_EQ(app->levelGetXml(40), nullptr);  // not in it either
    EXPECT_EQ(app->levelGetXml(0), nullptr);
    EXPECT_EQ(app->levelGetXml(231), nullptr);
    EXPECT_FALSE(dir.exists("level_40.xml"));
}

}  // namespace
