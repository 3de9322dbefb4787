// The level screen in the window, portrait and then landscape after the window was turned
// while the level runs, against the golden pictures in tests/fixtures/golden/level: the
// loading display, a level of each goal kind, booster slots with one armed, a tip with its
// hole and arrow, the end banner and the end dialog, and the settings panel open over a
// level.
#include "LevelScreenTest.h"

namespace lstest {
namespace {

constexpr int kShort = 360;
constexpr int kLong = 640;

class LevelScreenGolden : public LevelScreenWindow {
protected:
    // The portrait picture, then the window turned and the landscape one.
    void bothWays(const std::string& name, double settleAfterTurn = 0.5) {
        expectGolden(name + "-portrait");
        resize(kLong, kShort);
        run(settleAfterTurn);
        expectGolden(name + "-landscape");
    }
};

TEST_F(LevelScreenGolden, LoadingDisplay) {
    start(kShort, kLong);
    app()->levelStart(1);
    run(0.8);
    clickMain();
    run(1.2);
    ASSERT_NE(level()->mLoadingView, nullptr);
    bothWays("loading", 0.1);
}

TEST_F(LevelScreenGolden, ScoreLevel) {
    start(kShort, kLong);
    openAndPlay(1);
    settle();
    bothWays("score");
}

TEST_F(LevelScreenGolden, JellyLevel) {
    start(kShort, kLong);
    openAndPlay(2);
    settle();
    ASSERT_TRUE(playHint());
    settle();
    bothWays("jelly");
}

TEST_F(LevelScreenGolden, TimedLevel) {
    start(kShort, kLong);
    openAndPlay(3);
    settle();
    run(12);
    bothWays("timed");
}

TEST_F(LevelScreenGolden, RecipeLevelWithTwoSlots) {
    start(kShort, kLong);
    openAndPlay(4);
    settle();
    ASSERT_TRUE(playHint());
    settle();
    bothWays("recipes");
}

TEST_F(LevelScreenGolden, BoostersOneArmed) {
    start(kShort, kLong);
    app()->setConfigParam(ZuApp::getPlayerItemConfigParamName(1), 3L);
    app()->setConfigParam(ZuApp::getPlayerItemConfigParamName(2), 1L);
    openAndPlay(6);
    settle();
    ASSERT_EQ(level()->boosterWidgets.size(), 3u);
    clickNode(level()->boosterWidgets[1].button);
    run(0.5);
    bothWays("boosters");
}

TEST_F(LevelScreenGolden, TipWithHoleAndArrow) {
    start(kShort, kLong);
    openAndPlay(5);
    run(0.5);
    ASSERT_GE(level()->currentTip, 0);
    bothWays("tip", 1.0);
}

// Mean brightness (0..255) of the square of `half` pixels around a window point.
double brightnessAround(const eng::Image& image, eng::Vec2 at, int half = 4) {
    double sum = 0;
    int count = 0;
    for (int y = static_cast<int>(at.y) - half; y <= static_cast<int>(at.y) + half; ++y) {
        for (int x = static_cast<int>(at.x) - half; x <= static_cast<int>(at.x) + half; ++x) {
            if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
            const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
            sum += (p[0] + p[1] + p[2]) / 3.0;
            ++count;
        }
    }
    return count ? sum / count : -1;
}

// The tip darkens the whole screen but the hole around what it teaches: a piece far from
// the hole is much darker than once the tip is gone, the slot in the hole looks the same.
TEST_F(LevelScreenGolden, TipDarkensAllButItsHole) {
    start(kShort, kLong);
    openAndPlay(5);
    run(1.0);
    ASSERT_GE(level()->currentTip, 0);
    ASSERT_FALSE(level()->receipes.empty());
    ASSERT_NE(level()->tipOkButton, nullptr);
    const eng::Vec2 hole = windowPointOf(level()->receipes[0].viewButton);
    // The lowest piece of the first column: far from the slot at the top.
    ZuJellyCell* far = nullptr;
    for (int row = 0; row < 12; ++row) {
        if (ZuJellyCell* cell = level()->getCell(0, row)) far = cell;
    }
    ASSERT_NE(far, nullptr);
    const eng::Vec2 piece =
        windowPointOfScene(level()->convertToWorldSpace(far->getPosition()));
    eng::Image withTip, without;
    ASSERT_TRUE(shoot(out.file("with-tip.png"), withTip));
    clickNode(level()->tipOkButton);
    run(1.5);
    ASSERT_LT(level()->currentTip, 0);
    ASSERT_TRUE(shoot(out.file("without-tip.png"), without));
    const double pieceLit = brightnessAround(without, piece);
    ASSERT_GT(pieceLit, 40) << "the piece is too dark to tell";
    EXPECT_LT(brightnessAround(withTip, piece), pieceLit * 0.5)
        << "at " << piece.x << ", " << piece.y;
    EXPECT_NEAR(brightnessAround(withTip, hole), brightnessAround(without, hole), 12)
        << "at " << hole.x << ", " << hole.y;
}

TEST_F(LevelScreenGolden, SettingsPanelOpenOverALevel) {
    start(kShort, kLong);
    openAndPlay(1);
    settle();
    ASSERT_NE(app()->mSettingsOpenButton, nullptr);
    clickNode(app()->mSettingsOpenButton.get());
    run(2.0);
    ASSERT_TRUE(app()->mSettingsShown);
    ASSERT_TRUE(level()->paused);
    bothWays("settings", 1.0);
    // Quit lies over the social button: a click there leaves the level.
    ASSERT_NE(app()->mQuitButton, nullptr);
    ASSERT_TRUE(app()->mQuitButton->visible());
    clickNode(app()->mQuitButton.get());
    run(2.0);
    EXPECT_FALSE(app()->mSettingsShown);
    EXPECT_NE(app()->mScreenState, 3);
}

TEST_F(LevelScreenGolden, EndBannerThenEndDialog) {
    start(kShort, kLong);
    openAndPlay(1);
    for (int move = 0; move < 3 && level()->running; ++move) {
        settle();
        ASSERT_TRUE(playHint());
        run(0.2);
    }
    for (int i = 0; i < 100 && !level()->winBannerUp; ++i) run(0.1);
    ASSERT_TRUE(level()->winBannerUp) << "score " << level()->score;
    run(0.6);
    bothWays("banner");
    for (int i = 0; i < 100 && !top(); ++i) run(0.1);
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(top()->title, "youWin");
    run(1.0);
    expectGolden("end-dialog-landscape");
    resize(kShort, kLong);
    run(0.5);
    expectGolden("end-dialog-portrait");
}

}  // namespace
}  // namespace lstest
