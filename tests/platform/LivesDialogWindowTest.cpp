// The lives dialog tells how many lives the player has and when the next one comes back,
// or that the lives are full, and keeps counting down while it is open.
#include "LevelScreenTest.h"

#include "utils/ZuTime.h"

namespace lstest {
namespace {

class LivesDialogWindow : public LevelScreenWindow {
protected:
    void SetUp() override {
        LevelScreenWindow::SetUp();
        eng::Files::get().setSearchPaths({MORSELMAW_ASSET_DIR, MORSELMAW_DATA_DIR});
        gLastPopupAnimation = 0;
    }
    std::string textOf(const char* name) {
        eng::Node* label = ZuNodeGetByName(name);
        return label ? app()->getLabelText(label) : "<no " + std::string(name) + ">";
    }
    void openLives() {
        clickNode(app()->mLivesButton.get());
        run(1.5);
        ASSERT_NE(top(), nullptr);
        ASSERT_EQ(top()->title, "credits");
    }
    void closeLives() {
        clickNode(top()->closeButton.get());
        run(1.0);
        ASSERT_EQ(top(), nullptr);
    }
};

TEST_F(LivesDialogWindow, ShowsTheCountAndTheNextLifeOrFull) {
    start(360, 640);
    clickNode(app()->mPlayButton.get());
    run(1.5);
    ASSERT_EQ(app()->mScreenState, 2);

    openLives();
    EXPECT_EQ(textOf("livesDialog_count"), "5 lives");
    EXPECT_EQ(textOf("livesDialog_next"), "Your lives are full");
    closeLives();

    // Two regenerating lives gone, two extra ones: the count holds both pools.
    app()->setConfigParam(ConfigParam::localLives, 3L);
    app()->setConfigParam(ConfigParam::creditsBonus, 2L);
    run(0.5);
    const long due = app()->getConfigParamAsLong(ConfigParam::localLivesCountdown);
    ASSERT_GT(due, 0);
    openLives();
    EXPECT_EQ(textOf("livesDialog_count"), "5 lives");
    const long left = due - ZuTimeGetSecondsAsLong();
    char clock[48];
    std::snprintf(clock, sizeof clock, "%02ld:%02ld", left / 60, left % 60);
    EXPECT_EQ(textOf("livesDialog_next"), std::string("Next life in ") + clock);
    EXPECT_NE(left, 1200) << "some time passed since the life was taken";

    // The dialog counts down, and tells when the pool fills up again while it is open.
    const std::string before = textOf("livesDialog_next");
    run(2.0);
    EXPECT_LT(textOf("livesDialog_next"), before);
    app()->setConfigParam(ConfigParam::localLives, 5L);
    run(0.2);
    EXPECT_EQ(textOf("livesDialog_count"), "7 lives");
    EXPECT_EQ(textOf("livesDialog_next"), "Your lives are full");
    closeLives();
}

}  // namespace
}  // namespace lstest
