// The start screen and the world map in the window: their pictures both ways, the level
// buttons along each world's path, the curtain over the first world not reached, centring,
// planets made only near the visible part, and the way through the game with the mouse, as a new player goes: the start
// screen, Play, the world map, a level's button, its start dialog, the level played by
// the hinted moves, the end dialog and back to the map centred on the level with the next
// one open; a loss and Replay; the back key from the map. Every frame along the way must
// show something: a screen switch that passes through a black frame fails.
#include "LevelScreenTest.h"

#include <algorithm>
#include <vector>

#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "engine/TextureStore.h"
#include "ui/ZuShaders.h"
#include "utils/ZuString.h"

namespace lstest {
namespace {

class WorldMapWindow : public LevelScreenWindow {
protected:
    // Three worlds of quickly won levels, the level screen's shop.
    void SetUp() override {
        LevelScreenWindow::SetUp();
        const std::string fixtures = MORSELMAW_TEST_FIXTURES;
        eng::Files::get().setSearchPaths({MORSELMAW_ASSET_DIR, fixtures + "/worldmap",
                                          fixtures + "/levelscreen", MORSELMAW_DATA_DIR});
    }
    // Frames for `seconds`, each one built as it would be drawn; a frame with nothing lit
    // on it counts as blank.
    void runShowing(double seconds) {
        const int frames = static_cast<int>(std::lround(seconds / kFrame));
        for (int i = 0; i < frames; ++i) {
            run(kFrame);
            const eng::RenderList& list = eng::Stage::get().buildFrame();
            bool lit = false;
            for (const eng::Vertex& v : list.vertices()) lit = lit || v.color.a > 0;
            if (!lit || list.drawCalls() == 0) ++blankFrames;
        }
    }
    void clickShowing(const eng::Node* node) {
        ASSERT_NE(node, nullptr);
        const eng::Vec2 at = windowPointOf(node);
        using Phase = eng::desktop::Desktop::Phase;
        desktop->pushMouse(Phase::Down, at.x, at.y);
        runShowing(kFrame * 2);
        desktop->pushMouse(Phase::Up, at.x, at.y);
        runShowing(kFrame * 2);
    }
    void waitForDialog(const std::string& title, double most = 15) {
        for (double t = 0; t < most; t += 0.1) {
            if (top() && top()->title == title && top()->shown && app()->getServiceLock() == 0)
                break;
            runShowing(0.1);
        }
        ASSERT_NE(top(), nullptr) << "no dialog; wanted " << title;
        ASSERT_EQ(top()->title, title);
        runShowing(0.3);
    }
    void waitForMap() {
        for (int i = 0; i < 100 && (level() || top()); ++i) runShowing(0.1);
        runShowing(1.2);
    }
    // Hinted moves by clicks until the level stops (or `most` moves).
    int playUntilStopped(int most) {
        int moves = 0;
        while (moves < most && level() && level()->running) {
            settle();
            if (!level()->running || !playHint()) break;
            ++moves;
            runShowing(0.3);
        }
        return moves;
    }
    eng::Node* iconOf(long n) {
        const ZuLevelInfo* info = app()->getLevelInfo(n);
        return info ? info->mapButton.get() : nullptr;
    }
    // The x of a level's button on the screen, in scene points.
    float screenXOf(long n) {
        const eng::Node* icon = iconOf(n);
        const eng::Size s = icon->contentSize();
        return icon->convertToWorldSpace({s.width * 0.5f, s.height * 0.5f}).x;
    }

    // The map shown by its Play button, the slide over.
    void openMap() {
        clickShowing(app()->mPlayButton.get());
        runShowing(1.5);
        ASSERT_EQ(app()->mScreenState, 2);
    }
    // Worlds 1 and 2 won, world 3 not reached, the map centred on level 20.
    void twoWorldsOpen() {
        app()->unlockLevel(20);
        app()->setConfigParam(ConfigParam::levelId, 20L);
        app()->worldsViewUpdateLevel(true);
        runShowing(0.5);
    }
    eng::Node* pathOf(long world) { return app()->mWorldsPaths[world - 1].get(); }

    int blankFrames = 0;
};

TEST_F(WorldMapWindow, StartScreenAndMapPicturesBothWays) {
    start(360, 640);
    runShowing(0.5);
    expectGolden("start-portrait", "map");
    resize(640, 360);
    runShowing(0.5);
    expectGolden("start-landscape", "map");
    resize(360, 640);
    runShowing(0.3);
    openMap();
    expectGolden("map-portrait", "map");
    resize(640, 360);
    runShowing(0.5);
    expectGolden("map-landscape", "map");
    EXPECT_EQ(blankFrames, 0);
}

TEST_F(WorldMapWindow, TheCurtainStandsOnTheFirstWorldNotReached) {
    start(360, 640);
    openMap();
    EXPECT_EQ(app()->mWorldsFirstLocked, 2) << "only level 1 is open";
    twoWorldsOpen();
    EXPECT_EQ(app()->mWorldsFirstLocked, 3);
    ASSERT_NE(app()->mWorldsLockView, nullptr);
    const eng::Node* path = pathOf(3);
    const float iconWidth = iconOf(21)->contentSize().width;
    EXPECT_NEAR(app()->mWorldsLockView->position().x,
                path->position().x - path->contentSize().width / 2 + 1.5f * iconWidth, 0.01);
    // World 3's planet is near the view and greyed; world 2's is lit.
    ASSERT_NE(app()->mWorldsPlanets[2], nullptr);
    ASSERT_NE(app()->mWorldsPlanets[1], nullptr);
    const eng::Program* grey = ZuGetShader(ZuShaderTypeGray).get();
    EXPECT_EQ(ZuNodeButtonSprite(app()->mWorldsPlanets[2].get())->program(), grey);
    EXPECT_NE(ZuNodeButtonSprite(app()->mWorldsPlanets[1].get())->program(), grey);
    expectGolden("curtain-portrait", "map");
    // Turned: the rows of the other orientation, a new sky and curtain, centred at once.
    const eng::Node* skyBefore = app()->mWorldsSky.get();
    const eng::Node* curtainBefore = app()->mWorldsLockView.get();
    resize(640, 360);
    runShowing(0.5);
    EXPECT_NE(app()->mWorldsSky.get(), skyBefore);
    EXPECT_NE(app()->mWorldsLockView.get(), curtainBefore);
    EXPECT_EQ(app()->mWorldsFirstLocked, 3);
    EXPECT_NEAR(screenXOf(20), 320, 1) << "level 20 in the middle of the screen";
    // The first locked level in the middle: the curtain, its padlock and world 3's planet.
    app()->setConfigParam(ConfigParam::levelId, 21L);
    app()->worldsViewUpdateLevel(true);
    runShowing(0.5);
    expectGolden("curtain-landscape", "map");
    EXPECT_EQ(blankFrames, 0);
}

TEST_F(WorldMapWindow, LevelButtonsAndCloudsTakeTurnsAlongThePath) {
    start(360, 640);
    openMap();
    const float d = 2 * ZuApp::getLevelCountPerWorlds() - 1;
    for (long w = 1; w <= 3; ++w) {
        const eng::Node* path = pathOf(w);
        ASSERT_NE(path, nullptr);
        // The world's buttons exist while it is near the view.
        app()->setConfigParam(ConfigParam::levelId, (w - 1) * 10 + 1);
        app()->worldsViewUpdateLevel(true);
        run(kFrame);
        std::vector<float> icons, clouds;
        // Each button sits in a menu of its own.
        for (const auto& menu : path->children()) {
            for (const auto& child : menu->children()) {
                const ZuNodeUserData data = ZuNodeGetUserData(child.get());
                EXPECT_EQ(data.grid.x, d);
                const std::string name = ZuNodeGetName(child.get());
                (name.rfind("levelIcon", 0) == 0 ? icons : clouds).push_back(data.position.x);
            }
        }
        ASSERT_EQ(icons.size(), 10u) << "world " << w;
        ASSERT_EQ(clouds.size(), 9u) << "world " << w;
        for (size_t i = 0; i < icons.size(); ++i) {
            EXPECT_EQ(icons[i], 2.0f * i) << "world " << w << " icon " << i;
            EXPECT_EQ(ZuNodeGetName(iconOf((w - 1) * 10 + i + 1)),
                      "levelIcon" + std::to_string((w - 1) * 10 + i + 1));
        }
        for (size_t i = 0; i < clouds.size(); ++i) {
            EXPECT_EQ(clouds[i], 2.0f * i + 1.25f) << "world " << w << " cloud " << i;
        }
    }
}

TEST_F(WorldMapWindow, CentringNeverScrollsPastTheLeftEdgeAndPlanetsLiveNearTheView) {
    start(360, 640);
    openMap();
    EXPECT_EQ(app()->mWorldsLevelsView->contentOffset().x, 0);
    // Only the planets of worlds within two screens of the view exist.
    auto planets = [this] {
        std::vector<long> made;
        for (size_t w = 0; w < app()->mWorldsPlanets.size(); ++w) {
            if (app()->mWorldsPlanets[w]) made.push_back(static_cast<long>(w) + 1);
        }
        return made;
    };
    const std::vector<long> atStart = planets();
    ASSERT_FALSE(atStart.empty());
    EXPECT_EQ(atStart.front(), 1);
    EXPECT_LT(atStart.size(), 6u);
    EXPECT_TRUE(pathOf(1)->visible());
    EXPECT_FALSE(pathOf(23)->visible());

    twoWorldsOpen();
    EXPECT_NEAR(screenXOf(20), 180, 1);
    EXPECT_LT(app()->mWorldsLevelsView->contentOffset().x, 0);
    const std::vector<long> later = planets();
    EXPECT_NE(std::find(later.begin(), later.end(), 2), later.end());
    EXPECT_EQ(std::find(later.begin(), later.end(), 23), later.end());

    // Back on level 1: far planets released again.
    app()->setConfigParam(ConfigParam::levelId, 1L);
    app()->worldsViewUpdateLevel(true);
    runShowing(0.2);
    EXPECT_EQ(app()->mWorldsLevelsView->contentOffset().x, 0);
    EXPECT_EQ(planets(), atStart);
}

// The map's grid is wider than its worlds; the scroll range is not: a drag towards the
// end stops with the last world's path at the screen's right edge, and centring on the
// last level goes no further, whichever way the window is turned.
TEST_F(WorldMapWindow, TheScrollRangeEndsWithTheLastWorldBothWays) {
    const struct { int width, height; } kWindows[] = {{360, 640}, {640, 360}};
    for (const auto& window : kWindows) {
        SCOPED_TRACE(std::to_string(window.width) + "x" + std::to_string(window.height));
        start(window.width, window.height);
        openMap();
        eng::ScrollView* view = app()->mWorldsLevelsView.get();
        const float screen = app()->mWorldsView->contentSize().width;
        const float lastRight = app()->getWorldsWorldsOffset(app()->mWorldsCount - 1).y;
        ASSERT_GT(lastRight, screen);
        const float end = screen - lastRight;
        EXPECT_NEAR(view->minContainerOffset().x, end, 0.5f);
        EXPECT_GT(view->contentSize().width, lastRight) << "the grid runs past the worlds";

        // Dragged with the mouse from a little before the end, far past it, and flicked.
        view->setContentOffset({end + 150, 0}, false);
        run(kFrame * 2);
        using Phase = eng::desktop::Desktop::Phase;
        const float y = window.height * 0.5f;
        desktop->pushMouse(Phase::Down, window.width * 0.9f, y);
        run(kFrame);
        for (int i = 1; i <= 8; ++i) {
            desktop->pushMouse(Phase::Move, window.width * (0.9f - 0.1f * i), y);
            run(kFrame);
        }
        desktop->pushMouse(Phase::Up, window.width * 0.1f, y);
        runShowing(1.5);
        EXPECT_NEAR(view->contentOffset().x, end, 0.5f);
        const eng::Node* path = pathOf(app()->mWorldsCount);
        ASSERT_TRUE(path->visible());
        const float pathRight = path->convertToWorldSpace({path->contentSize().width, 0}).x;
        EXPECT_NEAR(pathRight, screen, 1);
        const long last = app()->mWorldsCount * ZuApp::getLevelCountPerWorlds();
        ASSERT_NE(iconOf(last), nullptr);
        EXPECT_GT(screenXOf(last), 0);
        EXPECT_LT(screenXOf(last), screen);

        // Centring: the last level no further than the end, the first at the left edge.
        app()->setConfigParam(ConfigParam::levelId, last);
        app()->worldsViewUpdateLevel(true);
        runShowing(0.3);
        EXPECT_NEAR(view->contentOffset().x, end, 0.5f);
        app()->setConfigParam(ConfigParam::levelId, 1L);
        app()->worldsViewUpdateLevel(true);
        runShowing(0.3);
        EXPECT_EQ(view->contentOffset().x, 0);
        EXPECT_EQ(blankFrames, 0);
        TearDown();
        SetUp();
    }
}

// Level buttons exist only near the view. Scrolled an eighth of a screen a frame from the
// first world to the last: the worlds on the screen always have theirs (made a screen
// ahead), no frame makes or releases more than one world's, and each planet's picture was
// asked for before its planet was made. Far worlds have no buttons (their names gone with
// them), and a world made again shows its levels as they stand.
TEST_F(WorldMapWindow, LevelButtonsAreMadeAheadOfTheViewAndReleasedFarFromIt) {
    const struct { int width, height; } kWindows[] = {{360, 640}, {640, 360}};
    for (const auto& window : kWindows) {
        SCOPED_TRACE(std::to_string(window.width) + "x" + std::to_string(window.height));
        start(window.width, window.height);
        ZuLevelInfo* first = app()->getLevelInfo(1);
        first->nbStars = 3;
        app()->levelUpdateState(first);
        openMap();
        ASSERT_NE(first->mapStars, nullptr);
        const long worlds = app()->mWorldsCount;
        const long last = worlds * ZuApp::getLevelCountPerWorlds();
        auto made = [this, worlds] {
            std::vector<bool> out;
            for (long w = 0; w < worlds; ++w) out.push_back(app()->worldsViewLevelsMade(w));
            return out;
        };
        EXPECT_TRUE(made()[0]);
        EXPECT_FALSE(made()[worlds - 1]);
        EXPECT_EQ(iconOf(last), nullptr);
        EXPECT_EQ(ZuNodeGetByName("levelIcon" + std::to_string(last)), nullptr);

        eng::ScrollView* view = app()->mWorldsLevelsView.get();
        const float screen = app()->mWorldsView->contentSize().width;
        const float span = -view->minContainerOffset().x;
        ASSERT_GT(span, screen * 20);
        // The planet pictures held, in the variant the screen shows.
        auto pictures = [worlds] {
            std::vector<bool> out;
            for (long k = 1; k <= worlds; ++k) {
                char name[48];
                std::snprintf(name, sizeof name, "planetes_map_%02ld.png", k);
                out.push_back(eng::TextureStore::get().find(ZuFileFindAsset(name)) != nullptr);
            }
            return out;
        };
        std::vector<bool> before = made(), picturesBefore = pictures();
        int frames = 0;
        for (float x = 0; x <= span; x += screen / 8, ++frames) {
            std::vector<bool> planetsBefore;
            for (const auto& planet : app()->mWorldsPlanets) planetsBefore.push_back(planet != nullptr);
            view->setContentOffset({-x, 0}, false);
            run(kFrame);
            const std::vector<bool> now = made();
            int changed = 0;
            for (long w = 0; w < worlds; ++w) {
                // A planet made now had its picture asked for before.
                if (app()->mWorldsPlanets[w] && !planetsBefore[w])
                    EXPECT_TRUE(picturesBefore[w]) << "planet " << w + 1 << " at " << x;
                changed += now[w] != before[w] ? 1 : 0;
                const eng::Vec2 edges = app()->getWorldsWorldsOffset(w);
                // On the screen, and made before it got there.
                if (edges.x < x + screen && edges.y > x)
                    EXPECT_TRUE(before[w]) << "world " << w + 1 << " on the screen at " << x;
            }
            EXPECT_LE(changed, 1) << "at " << x;
            before = now;
            picturesBefore = pictures();
        }
        EXPECT_GT(frames, 100);
        run(0.5);
        const std::vector<bool> atEnd = made();
        EXPECT_TRUE(atEnd[worlds - 1]);
        EXPECT_LE(std::count(atEnd.begin(), atEnd.end(), true), 3);
        EXPECT_FALSE(atEnd[0]);
        EXPECT_EQ(first->mapButton, nullptr);
        EXPECT_EQ(first->mapStars, nullptr);
        EXPECT_EQ(ZuNodeGetByName("levelIcon1"), nullptr);
        ASSERT_NE(iconOf(last), nullptr);
        EXPECT_EQ(ZuNodeGetByName("levelIcon" + std::to_string(last)), iconOf(last));

        // Back on level 1 at once: its world made again in that frame, stars and all.
        app()->setConfigParam(ConfigParam::levelId, 1L);
        app()->worldsViewUpdateLevel(true);
        EXPECT_EQ(view->contentOffset().x, 0);
        ASSERT_NE(iconOf(1), nullptr);
        ASSERT_NE(first->mapStars, nullptr);
        EXPECT_EQ(first->mapStarsImage, "map_3 etoiles.png");
        EXPECT_EQ(ZuNodeGetByName("levelIcon1"), iconOf(1));
        // The far end's worlds go one a frame.
        before = made();
        EXPECT_GE(std::count(before.begin(), before.end(), true), 3);
        for (int i = 0; i < 10; ++i) {
            run(kFrame);
            const std::vector<bool> now = made();
            int changed = 0;
            for (long w = 0; w < worlds; ++w) changed += now[w] != before[w] ? 1 : 0;
            EXPECT_LE(changed, 1) << "frame " << i;
            before = now;
        }
        EXPECT_FALSE(made()[worlds - 1]);
        EXPECT_EQ(iconOf(last), nullptr);
        TearDown();
        SetUp();
    }
}

TEST_F(WorldMapWindow, FromTheStartScreenThroughFiveLevelsAndBack) {
    start(360, 640);
    EXPECT_EQ(app()->mScreenState, 1);
    ASSERT_NE(app()->mStartView, nullptr);
    EXPECT_TRUE(app()->mStartView->visible());
    EXPECT_FALSE(app()->worldsViewVisible());
    runShowing(0.5);

    clickShowing(app()->mPlayButton.get());
    runShowing(1.5);
    EXPECT_EQ(app()->mScreenState, 2);
    EXPECT_TRUE(app()->worldsViewVisible());
    EXPECT_FALSE(app()->mStartView->visible()) << "the start screen went once the map was in";
    // Storage for two planet pictures stands ready while the map shows, none under a level.
    EXPECT_GT(desktop->renderer().storageKept()[0], 0);
    EXPECT_EQ(desktop->renderer().storageKept()[2], 2);
    EXPECT_EQ(app()->mWorldsLevelsView->contentOffset().x, 0) << "level 1 is at the map's edge";
    EXPECT_TRUE(app()->getLevelInfo(1)->unlocked) << "the map opens the first level";
    EXPECT_FALSE(app()->getLevelInfo(2)->unlocked);

    for (long n = 1; n <= 5; ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        ASSERT_TRUE(app()->getLevelInfo(n)->unlocked);
        // After an even level, Next has opened this one's start dialog over the map.
        if (n % 2 == 1) clickShowing(iconOf(n));
        waitForDialog("Level " + std::to_string(n));
        clickShowing(top()->mainButton.get());  // Play
        waitForDialog("gameMode1");
        clickShowing(top()->mainButton.get());  // the goal's OK
        runShowing(1.5);
        ASSERT_NE(level(), nullptr);
        EXPECT_EQ(app()->mScreenState, 3);
        EXPECT_FALSE(app()->worldsViewVisible()) << "the level covers the map";
        EXPECT_EQ(desktop->renderer().storageKept()[2], 0);
        EXPECT_EQ(playUntilStopped(10), 3);
        waitForDialog("youWin");
        if (n % 2 == 1) {
            // Next: the map shows through while the next start dialog opens.
            clickShowing(top()->mainButton.get());
            waitForDialog("Level " + std::to_string(n + 1));
            EXPECT_TRUE(app()->worldsViewVisible());
        } else {
            clickShowing(top()->closeButton.get());
            waitForMap();
            EXPECT_EQ(level(), nullptr);
        }
        EXPECT_EQ(app()->mScreenState, 2);
        EXPECT_EQ(desktop->renderer().storageKept()[2], 2);
        // Centred on the level just played, or on the one Next opened.
        EXPECT_EQ(app()->mCenteredLevel, n % 2 == 1 ? n + 1 : n);
        EXPECT_TRUE(app()->getLevelInfo(n + 1)->unlocked);
        EXPECT_GE(app()->getConfigParamAsLong(ZuApp::getLevelConfigParamName(n, "nbStars")), 1);
        EXPECT_EQ(blankFrames, 0);
    }
    EXPECT_EQ(app()->getMaxLevel(), 6);
    EXPECT_FALSE(app()->getLevelInfo(7)->unlocked);

    // Level 6 is lost by its only move; Replay opens its start dialog again.
    clickShowing(iconOf(6));
    waitForDialog("Level 6");
    clickShowing(top()->mainButton.get());
    waitForDialog("gameMode1");
    clickShowing(top()->mainButton.get());
    runShowing(1.5);
    EXPECT_EQ(playUntilStopped(5), 1);
    for (int i = 0; i < 100 && !ZuNodeGetByName("level_end_banner_quit"); ++i) runShowing(0.1);
    runShowing(0.5);
    clickShowing(ZuNodeGetByName("level_end_banner_quit"));
    waitForDialog("youLose");
    clickShowing(top()->mainButton.get());  // Replay
    waitForDialog("Level 6");
    clickShowing(top()->closeButton.get());
    waitForMap();
    EXPECT_EQ(level(), nullptr);
    EXPECT_EQ(app()->mScreenState, 2);
    EXPECT_EQ(app()->mCenteredLevel, 6);
    EXPECT_EQ(app()->getMaxLevel(), 6);
    EXPECT_EQ(app()->getConfigParamAsLong(ZuApp::getLevelConfigParamName(6, "nbWinLose")), -1);

    // The back key: the map slides away and the start screen is back.
    desktop->pushBackKey();
    runShowing(1.5);
    EXPECT_EQ(app()->mScreenState, 1);
    EXPECT_EQ(desktop->renderer().storageKept()[2], 0);
    EXPECT_TRUE(app()->mStartView->visible());
    EXPECT_FALSE(app()->worldsViewVisible());
    EXPECT_EQ(blankFrames, 0);
}

TEST_F(WorldMapWindow, ABoosterBoughtFromTheStartDialogByClicks) {
    start(360, 640);
    openMap();
    clickShowing(iconOf(1));
    waitForDialog("Level 1");
    ASSERT_EQ(level()->startWidgets.size(), 2u) << "level 1 allows kinds 1 and 2";
    // They pop in one after the other, after the dialog.
    for (int i = 0; i < 30 && !level()->startWidgets[1].background->visible(); ++i) runShowing(0.1);
    runShowing(0.5);
    clickShowing(level()->startWidgets[0].background.get());
    waitForDialog(app()->getProduct(1)->nameKey);
    eng::Node* buy = ZuNodeGetByName("shop_bonus_buy");
    ASSERT_NE(buy, nullptr);
    const long coins = app()->playerGetNbCoins();
    clickShowing(buy);
    waitForDialog("Level 1");
    EXPECT_EQ(app()->playerGetNbCoins(), coins - ZuStringToLong(app()->getProduct(1)->coinPrice));
    EXPECT_EQ(app()->getConfigParamAsLong(ZuApp::getPlayerItemConfigParamName(1)), 1);
    EXPECT_EQ(app()->getLabelText(level()->startWidgets[0].countLabel.get()), "1");
    EXPECT_EQ(blankFrames, 0);
}

TEST_F(WorldMapWindow, TheHudShowsLivesTheNextLifeAndCoinsAndOpensItsDialogs) {
    start(360, 640);
    openMap();
    auto text = [this](const eng::Ref<eng::Node>& label) { return app()->getLabelText(label.get()); };
    EXPECT_EQ(text(app()->mLivesLabel), "5");
    EXPECT_EQ(text(app()->mCoinsLabel), std::to_string(app()->playerGetNbCoins()));
    EXPECT_EQ(text(app()->mLivesTimerLabel), "00:00");
    EXPECT_FALSE(app()->mMessagesButton->visible()) << "no messages yet";
    EXPECT_FALSE(app()->mSendLivesButton->visible());
    // A request arrived: the messages button shows how many.
    app()->requests.emplace_back();
    app()->requests.emplace_back();
    app()->worldsViewUpdateMessages();
    EXPECT_TRUE(app()->mMessagesButton->visible());
    EXPECT_EQ(text(app()->mMessagesLabel), "2");
    app()->requests.clear();
    app()->worldsViewUpdateMessages();
    EXPECT_FALSE(app()->mMessagesButton->visible());

    // A life gone: the count follows and the time to the next one runs.
    app()->setConfigParam(ConfigParam::localLives, 4L);
    runShowing(1.5);
    EXPECT_EQ(text(app()->mLivesLabel), "4");
    const std::string first = text(app()->mLivesTimerLabel);
    ASSERT_EQ(first.size(), 5u);
    EXPECT_EQ(first[2], ':');
    EXPECT_NE(first, "00:00");
    runShowing(2);
    EXPECT_LT(text(app()->mLivesTimerLabel), first) << "counting down";

    clickShowing(app()->mLivesButton.get());
    waitForDialog("credits");
    clickShowing(top()->closeButton.get());
    runShowing(1);
    EXPECT_EQ(app()->dialogs.size(), 0u);

    clickShowing(ZuNodeGetByName("map_shop_button"));
    waitForDialog("shop");
    EXPECT_NE(app()->mShopScrollView, nullptr);
    clickShowing(top()->closeButton.get());
    runShowing(1);
    EXPECT_EQ(app()->dialogs.size(), 0u);

    // Without lives, Play on a start dialog offers them, and the offer opens the lives.
    app()->setConfigParam(ConfigParam::localLives, 0L);
    runShowing(1.5);
    EXPECT_EQ(text(app()->mLivesLabel), "0");
    clickShowing(iconOf(1));
    waitForDialog("Level 1");
    clickShowing(top()->mainButton.get());
    waitForDialog("no_more_lives");
    clickShowing(top()->mainButton.get());
    waitForDialog("credits");
    EXPECT_EQ(blankFrames, 0);
}

}  // namespace
}  // namespace lstest
