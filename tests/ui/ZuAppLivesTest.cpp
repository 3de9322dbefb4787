// Lives and coins on the virtual clock: regeneration frame by frame (also for the time the
// application was closed and after the clock was set back), taking and giving lives from
// the right pool, spending the device's coins first, and the two lives dialogs.
#include <gtest/gtest.h>

#include "engine/Menu.h"
#include "ui/ZuAppWorldTestSupport.h"

namespace {

// The tests set the two pools of lives or coins, call the player functions or run frames on the
// virtual clock, and read the stored parameters back. Regeneration happens in the frame update, so
// moving the clock changes nothing until a frame runs. localLives regenerates up to 5, one life
// per 1200 seconds; creditsBonus holds extra lives. localLivesCountdown is the time the next life
// is due, and 0 means none is being waited for.
class ZuAppLives : public econtest::EconomyTest {
protected:
    ZuAppLives() { mount(made); }
    // This is a fixed time that does not follow the clock, so tests allow a second of difference
    // or read the headless clock instead.
    long now() const { return static_cast<long>(kEpoch); }
    long localLives() { return config(ConfigParam::localLives); }
    long countdown() { return config(ConfigParam::localLivesCountdown); }
    void setLives(long local, long bonus) {
        app->setConfigParam(ConfigParam::localLives, local);
        app->setConfigParam(ConfigParam::creditsBonus, bonus);
    }
};

TEST_F(ZuAppLives, ATakenLifeComesBackAfter1200Seconds) {
    EXPECT_TRUE(app->playerDecreaseLifeCount());
    EXPECT_EQ(localLives(), 4);
    // Taking the life does not start the countdown; the next frame does, when it finds the pool
    // short.
    EXPECT_EQ(countdown(), 0);
    headless.frame();
    const long due = countdown();
    EXPECT_NEAR(due, now() + 1200, 1);
    // Stops half a second before the due time, to show that a life is not given early.
    headless.sleep(static_cast<double>(due) - 0.5 - headless.clock().now());
    headless.frame();
    EXPECT_EQ(localLives(), 4) << "half a second early";
    headless.sleep(0.5);
    headless.frame();
    EXPECT_EQ(localLives(), 5);
    headless.frame();
    EXPECT_EQ(countdown(), 0);
    // The display heard of it every frame.
    EXPECT_GE(app->livesUpdates, 4);
}

TEST_F(ZuAppLives, LivesDueWhileClosedComeBackOnePerInterval) {
    setLives(2, 0);
    // Lives fell due 3100, 1900 and 700 seconds ago, so 2 becomes 5. The next one would be due at
    // fellDue + 3600, 500 seconds from now.
    const long fellDue = now() - 3100;
    app->setConfigParam(ConfigParam::localLivesCountdown, fellDue);
    headless.frame();
    EXPECT_EQ(localLives(), 5);
    EXPECT_EQ(countdown(), fellDue + 3600);
    EXPECT_NEAR(countdown() - headless.clock().now(), 500, 1);
    // The frame that fills the pool can leave a due time in the future; the next one finds the
    // pool full and clears it.
    headless.frame();
    EXPECT_EQ(countdown(), 0);
}

TEST_F(ZuAppLives, APoolThatFillsUpDropsTheRest) {
    setLives(4, 0);
    // Ten intervals have passed but only one life fits. The countdown must not stay in the past,
    // or the next life taken would come back at once.
    app->setConfigParam(ConfigParam::localLivesCountdown, now() - 10 * 1200);
    headless.frame();
    EXPECT_EQ(localLives(), 5);
    EXPECT_EQ(countdown(), 0);
}

TEST_F(ZuAppLives, ACountdownFarAheadIsPulledBack) {
    setLives(3, 0);
    // A due time more than one interval ahead can arise when the clock is set back. It is cut to
    // 1200 seconds from now, and no life is given for it.
    app->setConfigParam(ConfigParam::localLivesCountdown, now() + 5000);
    headless.frame();
    EXPECT_EQ(countdown(), static_cast<long>(headless.clock().now() + 1200));
    EXPECT_EQ(localLives(), 3);
}

TEST_F(ZuAppLives, TheIntervalIgnoresThePlayerTime) {
    // If this parameter set the interval, the countdown below would be about 60 seconds instead of
    // 1200.
    app->setConfigParam(ConfigParam::time, 60L);
    setLives(4, 0);
    headless.frame();
    EXPECT_NEAR(countdown() - headless.clock().now(), 1200, 1);
}

TEST_F(ZuAppLives, AFullPoolWritesNothing) {
    // One frame runs before the snapshot, so that only writes repeated on later frames can make
    // the files differ.
    headless.frame();
    const std::string before = configFile();
    headless.frames(5);
    EXPECT_EQ(configFile(), before);
    EXPECT_EQ(countdown(), 0);
}

TEST_F(ZuAppLives, TakingALife) {
    struct Case {
        long local, bonus;
        bool fromRegenerating;
        long localAfter, bonusAfter;
    };
    // The regenerating pool pays first, and the result is true only when it did. False therefore
    // covers both a bonus life and no life at all. A count of -1 is treated as empty and left as
    // it is.
    const Case cases[] = {
        {5, 0, true, 4, 0},    {1, 3, true, 0, 3},
        {0, 2, false, 0, 1},   {0, 0, false, 0, 0},  // nothing to take
        {-1, 1, false, -1, 1},
    };
    for (const auto& c : cases) {
        setLives(c.local, c.bonus);
        EXPECT_EQ(app->playerDecreaseLifeCount(), c.fromRegenerating) << c.local << "/" << c.bonus;
        EXPECT_EQ(localLives(), c.localAfter) << c.local << "/" << c.bonus;
        EXPECT_EQ(config(ConfigParam::creditsBonus), c.bonusAfter) << c.local << "/" << c.bonus;
    }
}

TEST_F(ZuAppLives, GivingALifeBackToItsPool) {
    struct Case {
        bool regenerating;
        long local, bonus;
        bool added;
        long localAfter, bonusAfter;
    };
    const Case cases[] = {
        {true, 4, 0, true, 5, 0},
        {true, 5, 0, false, 5, 0},  // a full pool loses it
        {false, 5, 0, true, 5, 1},
        {false, 0, 7, true, 0, 8},
    };
    for (const auto& c : cases) {
        setLives(c.local, c.bonus);
        EXPECT_EQ(app->playerIncreaseLifeCount(c.regenerating), c.added);
        EXPECT_EQ(localLives(), c.localAfter);
        EXPECT_EQ(config(ConfigParam::creditsBonus), c.bonusAfter);
    }
    // The total adds both pools; the last row left 0 and 8.
    EXPECT_EQ(app->playerGetNbLives(), 8);
}

TEST_F(ZuAppLives, SpendingTakesTheDevicesCoinsFirst) {
    struct Case {
        long local, server, amount;
        long localAfter, serverAfter, fromServer;
    };
    // In the first row the device pays its 30 and the server the other 70, which is the returned
    // value and leaves 430. An amount of zero or less changes neither balance.
    const Case cases[] = {
        {30, 500, 100, 0, 430, 70},
        {0, 100, 100, 0, 0, 100},  // exactly the balance
        {200, 10, 50, 150, 10, 0},
        {0, 0, 50, 0, 0, 0},  // no coins at all: nothing spent
        {10, 20, 50, 0, -20, 40},
        {-20, 100, 50, -20, 50, 50},  // a negative device balance pays nothing
        {30, 500, 0, 30, 500, 0},
        {30, 500, -40, 30, 500, 0},
    };
    for (const auto& c : cases) {
        app->setConfigParam(ConfigParam::localVirtualCurrency, c.local);
        app->setConfigParam(ConfigParam::virtualCurrency, c.server);
        // Read again for each row, because every call reports to the coin display exactly once,
        // even when nothing was spent.
        const int coinUpdates = app->coinUpdates;
        EXPECT_EQ(app->playerDecreaseNbCoins(c.amount), c.fromServer) << c.local << "/" << c.server;
        EXPECT_EQ(config(ConfigParam::localVirtualCurrency), c.localAfter);
        EXPECT_EQ(config(ConfigParam::virtualCurrency), c.serverAfter);
        EXPECT_EQ(app->coinUpdates, coinUpdates + 1);
    }
}

class ZuAppLivesDialogs : public econtest::EconomyTest {
protected:
    ZuAppLivesDialogs() { start(); }
};

TEST_F(ZuAppLivesDialogs, NoMoreLivesLeadsToTheLivesDialog) {
    app->popupNoMoreLivesDialog();
    ASSERT_EQ(app->dialogs.size(), 1u);
    ZuDialog* dialog = app->topDialog();
    EXPECT_EQ(dialog->title, "no_more_lives");
    ASSERT_NE(dialog->mainButton, nullptr);
    EXPECT_EQ(ZuNodeGetName(dialog->mainButton.get()), "no_more_lives_buy");
    headless.advance(1);
    dialog->mainButton->activate();
    // The lives dialog opens on top of the first one, which stays open beneath it.
    ASSERT_EQ(app->dialogs.size(), 2u);
    EXPECT_EQ(app->topDialog()->title, "credits");
    EXPECT_EQ(ZuNodeGetByName("livesDialog"), app->topDialog()->content.get());
    // A player who is not linked reports "0" as the second value.
    EXPECT_EQ(tracked, (std::vector<std::string>{"popupNoMoreLivesDialog  0", "livesAction  0"}));
}

}  // namespace
