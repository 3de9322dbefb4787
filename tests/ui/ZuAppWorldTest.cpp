// The world catalogue: what a world file sets in the level records and what it must leave
// alone, unlocking, the graphics world of each world, and the map button of a level.
#include <gtest/gtest.h>

#include "engine/Menu.h"
#include "engine/TextLabel.h"
#include "ui/ZuAppWorldTestSupport.h"

namespace {

using econtest::EconomyTest;
using econtest::parse;

// Feeds small XML documents or fixture files to the application and checks the level records they
// leave behind. Text built here goes through parse into loadWorldXml, and the results are read
// back with getLevelInfo. Stored values such as the max level, stars and definition versions must
// be set before the load, because the loader weighs the file against them. The later map tests
// attach a button, an overlay and a label to one record and have levelUpdateState redraw them from
// its fields. The lockUpdates counter shows how often the map's lock was refreshed.
std::string worldWith(const std::string& levels) {
    return "<root><worlds><w><levels>" + levels + "</levels></w></worlds></root>";
}

class ZuAppWorld : public EconomyTest {
protected:
    // Goes before the world fixture where items_allowed matters: a kind is kept if the shop has a
    // booster product for it, so the products must be known by then.
    void loadShopFixture() { app->loadShopXml(*parse(econtest::readFixture("shop.xml"))); }
    void loadWorldFixture() { app->loadWorldXml(*parse(econtest::readFixture("world.xml"))); }
};

TEST_F(ZuAppWorld, FixtureFillsEveryAttributeOfItsLevels) {
    loadShopFixture();
    // Clears the counter after the shop is loaded, so the final check counts the world load alone.
    app->lockUpdates = 0;
    loadWorldFixture();
    const ZuLevelInfo* one = app->getLevelInfo(1);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->world, 1);
    EXPECT_EQ(one->id, 1);
    EXPECT_EQ(one->rank, 4);
    EXPECT_EQ(one->sight, 2);
    EXPECT_EQ(one->maxLose, 8);
    EXPECT_TRUE(one->quickplay);
    EXPECT_TRUE(one->unlocked);
    EXPECT_EQ(one->lastUpdateConfig, 1);
    EXPECT_EQ(one->idVersion, 3);
    EXPECT_TRUE(one->bonus);
    EXPECT_FALSE(one->fury);
    EXPECT_EQ(one->gameMode, 1);
    EXPECT_EQ(one->reward, 100);
    EXPECT_EQ(one->lockItems, 2);
    EXPECT_EQ(one->shopElementId, 13);
    EXPECT_EQ(one->scoreMax, 5000);
    EXPECT_EQ(one->paliers, (std::vector<int32_t>{60, 200, 400}));
    EXPECT_EQ(one->goal, "Reach the score");
    EXPECT_EQ(one->goalTid, "goal_score");
    // Kinds 1 and 12 have booster products (12 is product 2's kind); 99 has none.
    EXPECT_EQ(one->itemsAllowed, (std::vector<int32_t>{1, 12}));
    EXPECT_TRUE(one->declared);

    // The last child of "goals" wins, and a "goal" element after it wins over the list.
    EXPECT_EQ(app->getLevelInfo(2)->goalTid, "goal_score_2");
    EXPECT_EQ(app->getLevelInfo(3)->goalTid, "goal_jelly");
    EXPECT_EQ(app->getLevelInfo(3)->goal, "single");
    // "scores" without "paliers" reads "0, 0, 0"; without "max" reads 0.
    EXPECT_EQ(app->getLevelInfo(11)->paliers, (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(app->getLevelInfo(3)->scoreMax, 0);
    // A world's levels belong to the world their numbers say.
    EXPECT_EQ(app->getLevelInfo(12)->world, 2);
    // The numbers fit ten levels to a world: (12 - 1) / 10 + 1 = 2 and (230 - 1) / 10 + 1 = 23.
    EXPECT_EQ(app->getLevelInfo(230)->world, 23);
    // Defaults of a level the file does not name.
    const ZuLevelInfo* silent = app->getLevelInfo(5);
    EXPECT_FALSE(silent->declared);
    EXPECT_EQ(silent->shopElementId, -1);
    EXPECT_EQ(silent->maxLose, 12);
    EXPECT_EQ(silent->gameMode, 0);
    EXPECT_FALSE(silent->unlocked);
    // The score rules reach the game-wide record; the map's lock is refreshed once.
    EXPECT_EQ(app->recordingWorld().scoreTypes,
              (std::vector<std::string>{"explosion", "creation", "jelly"}));
    EXPECT_EQ(app->lockUpdates, 1);
}

TEST_F(ZuAppWorld, LevelsWithoutAUsableIdAreSkipped) {
    loadShopFixture();
    loadWorldFixture();
    // Level 231 makes no record; 230 is the last one there can be.
    EXPECT_EQ(app->getLevelInfoCount(), 230u);
    EXPECT_EQ(app->getLevelInfo(231), nullptr);
    EXPECT_EQ(app->getLevelInfo(0), nullptr);
    EXPECT_EQ(app->getLevelInfo(-1), nullptr);
    EXPECT_TRUE(log.contains("level id 231 is no level"));
    EXPECT_TRUE(log.contains("level id 0 is no level"));
    EXPECT_TRUE(log.contains("level id -1 is no level"));
}

TEST_F(ZuAppWorld, UnlockedFollowsTheStoredMaxLevel) {
    // Has to precede the load, since the lock of each level is decided while the file is read.
    app->setMaxLevel(5);
    struct Case {
        long level;
        const char* attribute;  // nullptr: absent
        bool unlocked;
    };
    const Case cases[] = {
        {3, "0", true},       // reached levels stay unlocked whatever the file says
        {4, nullptr, true},   // ... or leaves unsaid
        {7, "1", true},       // a level beyond the max takes the file's word
        {8, nullptr, false},  // ... and stays locked without it
        {9, "0", false},
    };
    std::string levels;
    for (const auto& c : cases) {
        levels += "<level id=\"" + std::to_string(c.level) + "\"";
        // A null attribute is left out altogether, which keeps "absent" apart from an explicit
        // "0".
        if (c.attribute) levels += std::string(" unlocked=\"") + c.attribute + "\"";
        levels += "/>";
    }
    app->loadWorldXml(*parse(worldWith(levels)));
    for (const auto& c : cases) {
        EXPECT_EQ(app->getLevelInfo(c.level)->unlocked, c.unlocked) << "level " << c.level;
    }
    // The file unlocked level 7 for itself, yet the stored max level stays where it was.
    EXPECT_EQ(app->getMaxLevel(), 5);
}

TEST_F(ZuAppWorld, StarsNeverGoBelowThePlayersOwn) {
    struct Case {
        long level;
        const char* attribute;
        long stored;
        int32_t stars;
    };
    // The larger value wins: level 1 has 1 in the file and 3 stored, giving 3; level 2 has 3 and
    // 1, also giving 3. An absent attribute leaves the stored count.
    const Case cases[] = {
        {1, "1", 3, 3},
        {2, "3", 1, 3},
        {3, nullptr, 2, 2},
        {4, "2", 0, 2},
    };
    std::string levels;
    for (const auto& c : cases) {
        // Written before the load below, which reads the stored stars while it fills the records.
        app->setConfigParam(ZuApp::getLevelConfigParamName(c.level, "nbStars"), c.stored);
        levels += "<level id=\"" + std::to_string(c.level) + "\"";
        if (c.attribute) levels += std::string(" nbStars=\"") + c.attribute + "\"";
        levels += "/>";
    }
    app->loadWorldXml(*parse(worldWith(levels)));
    for (const auto& c : cases) {
        EXPECT_EQ(app->getLevelInfo(c.level)->nbStars, c.stars) << "level " << c.level;
    }
}

TEST_F(ZuAppWorld, ALevelListedTwiceKeepsWhatTheLastOneLeavesUnsaid) {
    loadShopFixture();
    app->loadWorldXml(
        *parse(worldWith("<level id=\"4\" gameMode=\"2\" reward=\"30\" items_allowed=\"1,6\"/>"
                         "<level id=\"4\" gameMode=\"3\" items_allowed=\"12\"/>")));
    // This pointer is used again after the second load without a new lookup, so the record has to
    // be updated in place.
    const ZuLevelInfo* info = app->getLevelInfo(4);
    EXPECT_EQ(info->gameMode, 3);
    EXPECT_EQ(info->reward, 30);
    // The second list replaces the first instead of being added to it, whereas the reward, which
    // the second entry does not mention, stays at 30.
    EXPECT_EQ(info->itemsAllowed, (std::vector<int32_t>{12}));
    // A later world file without the attributes changes none of them.
    app->loadWorldXml(*parse(worldWith("<level id=\"4\"/>")));
    EXPECT_EQ(info->gameMode, 3);
    EXPECT_EQ(info->itemsAllowed, (std::vector<int32_t>{12}));
}

TEST_F(ZuAppWorld, OlderLevelDefinitionsAreListedForDownloadOnce) {
    // Level 1 gets no stored version on purpose; a level that was never stored counts as older
    // than any version in the file.
    app->setConfigParam(ZuApp::getLevelConfigParamName(2, "last_update_config"), 4L);
    app->setConfigParam(ZuApp::getLevelConfigParamName(3, "last_update_config"), 4L);
    app->setConfigParam(ZuApp::getLevelConfigParamName(4, "last_update_config"), 9L);
    app->loadWorldXml(
        *parse(worldWith("<level id=\"1\" last_update_config=\"1\"/>"  // never stored
                         "<level id=\"2\" last_update_config=\"5\"/>"  // stored older
                         "<level id=\"3\" last_update_config=\"4\"/>"  // the same
                         "<level id=\"4\" last_update_config=\"5\"/>"  // stored newer
                         "<level id=\"1\" last_update_config=\"2\"/>")));
    // Level 2 qualifies because 5 is above the stored 4, while 4 against 4 and 5 against 9 do not.
    // Level 1 is out of date in both of its entries but is listed once.
    EXPECT_EQ(app->levelsToDownload, (std::vector<long>{1, 2}));
    EXPECT_EQ(app->getLevelInfo(1)->lastUpdateConfig, 2);
}

TEST_F(ZuAppWorld, DocumentsWithoutRootOrWorlds) {
    // Without a "root" element the worlds are not read, although the level itself is well formed.
    // The lock is refreshed all the same.
    app->loadWorldXml(
        *parse("<worlds><w><levels><level id=\"1\" gameMode=\"2\"/></levels></w>"
               "</worlds>"));
    EXPECT_EQ(app->getLevelInfoCount(), 0u);
    EXPECT_EQ(app->lockUpdates, 1);
    // The score rules are read independently of the worlds, so a document with nothing but a
    // config part still has an effect.
    app->loadWorldXml(*parse("<root><config><scores><s type=\"lock\"/></scores></config></root>"));
    EXPECT_EQ(app->getLevelInfoCount(), 0u);
    EXPECT_EQ(app->recordingWorld().scoreTypes, (std::vector<std::string>{"lock"}));
    EXPECT_EQ(app->lockUpdates, 2);
}

TEST_F(ZuAppWorld, LoadWorldReadsThePackagedOrTheDownloadedFile) {
    package("world.xml");
    app->loadWorld();
    // The game mode serves as a marker for the source: 1 comes from the packaged file, 4 from the
    // downloaded one.
    EXPECT_EQ(app->getLevelInfo(1)->gameMode, 1);

    // A downloaded copy lives in the writable folder under the name the configuration holds.
    ASSERT_TRUE(dir.write("remote_world.xml", worldWith("<level id=\"1\" gameMode=\"4\"/>")));
    app->setConfigParam(ConfigParam::world_xml, "remote_world.xml");
    app->loadWorld();
    EXPECT_EQ(app->getLevelInfo(1)->gameMode, 4);

    // A file that does not exist, a path that climbs out of the folder and an absolute path are
    // all refused, and the records keep what the last good file set.
    for (const char* name : {"missing.xml", "../world.xml", "/etc/passwd"}) {
        // Emptied for each name, so a message from the previous one cannot satisfy the check.
        log.clear();
        app->setConfigParam(ConfigParam::world_xml, name);
        app->loadWorld();
        EXPECT_TRUE(log.contains("Invalid filename")) << name;
        EXPECT_EQ(app->getLevelInfo(1)->gameMode, 4) << name;
    }
}

TEST_F(ZuAppWorld, UnlockingMovesTheMaxLevelUpOnly) {
    // Asking for the last level creates the records up to it. unlockLevel refuses a level that has
    // no record, so the steps to 229 and 230 would fail without this.
    app->getLevelInfo(kZuLevelCount);
    app->setMaxLevel(5);
    struct Step {
        long level;
        bool result;
        long maxAfter;
    };
    // The steps build on one another: each starts from the max level the previous one left. A
    // level at or below the max, or outside 1 to 230, returns false and changes nothing.
    const Step steps[] = {
        {6, true, 6},    {6, false, 6},    {3, false, 6},    {9, true, 9},      {0, false, 9},
        {231, false, 9}, {229, true, 229}, {230, true, 230}, {231, false, 230},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(app->unlockLevel(s.level), s.result) << "unlockLevel(" << s.level << ")";
        EXPECT_EQ(app->getMaxLevel(), s.maxAfter) << "after unlockLevel(" << s.level << ")";
    }
    // Everything on the way was unlocked.
    for (long k : {7, 8, 9, 100, 230}) EXPECT_TRUE(app->getLevelInfo(k)->unlocked) << k;
    // Refused calls refresh the lock as well, so the counter equals the number of steps.
    EXPECT_EQ(app->lockUpdates, static_cast<int>(std::size(steps)));
}

TEST_F(ZuAppWorld, UnlockingBeyondTheRecordsChangesNothing) {
    // Creates records up to level 6 and no further, which puts level 7 out of reach although it is
    // a valid number.
    app->getLevelInfo(6);
    app->setMaxLevel(5);
    EXPECT_FALSE(app->unlockLevel(7));
    EXPECT_EQ(app->getMaxLevel(), 5);
    // The refused call must not get in the way of the next level that does have a record.
    EXPECT_TRUE(app->unlockLevel(6));
}

TEST(ZuAppWorldMirror, EachWorldDrawsWithItsGraphicsWorld) {
    // Indexed by world number, with a filler at 0. World 7 draws with graphics world 1 and world
    // 20 with 10, while world 21 keeps its own.
    const long expected[24] = {0,  1, 2,  3,  4, 5,  6, 1, 8,  2,  10, 3,
                               12, 4, 14, 15, 5, 17, 6, 8, 10, 21, 12, 14};
    for (long w = 1; w <= 23; ++w) {
        EXPECT_EQ(ZuApp::levelGetMirrorWorldIndex(w), expected[w]) << "world " << w;
    }
}

class ZuAppWorldMap : public ZuAppWorld {
protected:
    ZuAppWorldMap() {
        // The widgets below are attached to level 4's record by hand, as levelUpdateState works
        // from the pointers stored there.
        info = app->getLevelInfo(4);
        // On stage, so that fades run.
        mount(made);
        parent = eng::Node::create();
        app->addChild(parent);
        parent->setContentSize({300, 300});
        eng::MenuItem* button = app->createButton(parent.get(), "map_button.png");
        info->mapButton = button;
        info->mapOverlay = eng::Node::create();
        info->mapOverlay->setContentSize({40, 40});
        button->addChild(info->mapOverlay);
        info->mapLabel = app->createLabel(button, "4", ZuLabelCenter, true, false, 1);
    }
    // Finds the text inside the node that createLabel returned, looking at its direct children.
    // The result is null when there is none, so tests check it before reading the colour.
    eng::TextLabel* label() {
        for (const auto& c : info->mapLabel->children()) {
            if (auto* l = dynamic_cast<eng::TextLabel*>(c.get())) return l;
        }
        return nullptr;
    }

    ZuLevelInfo* info = nullptr;
    eng::Ref<eng::Node> parent;
};

TEST_F(ZuAppWorldMap, StarsBadgeFollowsTheStarsAndReplacesTheOldOne) {
    // A new record has no stars, so no badge is made and the picture name stays empty.
    app->levelUpdateState(info);
    EXPECT_EQ(info->mapStars, nullptr);
    EXPECT_EQ(info->mapStarsImage, "");

    info->nbStars = 2;
    app->levelUpdateState(3);  // by index: level 4
    ASSERT_NE(info->mapStars, nullptr);
    EXPECT_EQ(info->mapStarsImage, "map_2 etoiles.png");
    EXPECT_EQ(ZuNodeGetUserData(info->mapStars.get()).imageName, "map_2 etoiles.png");
    // Keeping a reference holds the old badge in memory, so the comparison with the new one below
    // cannot be fooled by a reused address.
    eng::Ref<eng::Node> old = info->mapStars;

    // Star counts above three use the three-star picture.
    info->nbStars = 5;
    app->levelUpdateState(info);
    EXPECT_EQ(info->mapStarsImage, "map_3 etoiles.png");
    EXPECT_NE(info->mapStars, old);
    // The new badge is added at once while the old one is still fading, so the overlay briefly
    // holds both.
    EXPECT_EQ(info->mapOverlay->children().size(), 2u);
    // The old badge fades out and goes (with the menu that wraps it).
    headless.advance(1);
    ASSERT_EQ(info->mapOverlay->children().size(), 1u);
    // The badge sits inside a wrapping menu, so the overlay's remaining child is compared with the
    // badge's parent.
    EXPECT_EQ(info->mapOverlay->children()[0].get(), info->mapStars->parent());
}

TEST_F(ZuAppWorldMap, ButtonLabelAndLogoFollowTheLock) {
    info->gameMode = 1;  // "map_logo lvl 1.png" is packaged
    app->levelUpdateState(info);
    auto* button = ZuNodeAsMenuItem(info->mapButton.get());
    // The record starts out locked, which disables the button and greys its label; the logo is
    // shown even so.
    EXPECT_FALSE(button->isEnabled());
    ASSERT_NE(label(), nullptr);
    EXPECT_EQ(label()->color(), (eng::Color3{166, 166, 166}));
    ASSERT_NE(info->mapLogo, nullptr);
    EXPECT_EQ(info->mapLogoImage, "map_logo lvl 1.png");

    info->unlocked = true;
    // Selected beforehand so that the update has a state to clear; otherwise the check below would
    // pass without it.
    button->select();
    app->levelUpdateState(info);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_FALSE(button->isSelected());
    EXPECT_EQ(label()->color(), (eng::Color3{58, 188, 211}));

    // No picture for the mode: no logo.
    info->gameMode = 2;
    app->levelUpdateState(info);
    EXPECT_EQ(info->mapLogo, nullptr);
    EXPECT_EQ(info->mapLogoImage, "");
}

TEST_F(ZuAppWorldMap, ALevelWithoutAButtonIsLeftAlone) {
    ZuLevelInfo* other = app->getLevelInfo(5);
    // Stars would normally produce a badge, so a null mapStars shows that the missing button ended
    // the update early.
    other->nbStars = 3;
    app->levelUpdateState(other);
    EXPECT_EQ(other->mapStars, nullptr);
    // Indexes outside the records have no result to compare; the test passes if the calls return
    // without touching a record.
    app->levelUpdateState(-1);
    app->levelUpdateState(5000);
}

}  // namespace
