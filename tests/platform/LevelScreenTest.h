#pragma once
// The game in a real window under Xvfb, for the level screen's tests: the application
// started through its delegate with the test levels (tests/fixtures/levelscreen), the
// packaged texts and the generated assets, a clock that advances with the frames (1/60 s each, so the same
// frames always give the same picture), a fixed seed for the boards, a private writable
// directory, and no request to any server. Frames run without drawing except
// for the pictures; clicks go through the window's own event queue.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "DesktopProgram.h"
#include "WindowTest.h"
#include "app/ZuAppDelegate.h"
#include "engine/Audio.h"
#include "engine/Clock.h"
#include "engine/Files.h"
#include "engine/Host.h"
#include "engine/Image.h"
#include "engine/Menu.h"
#include "engine/SpriteFrames.h"
#include "engine/Stage.h"
#include "engine/TextureStore.h"
#include "engine/Ticker.h"
#include "engine/Touch.h"
#include "game/ZuJellyApp.h"
#include "game/ZuJellyLevelScreenLaunch.h"
#include "game/ZuJellyLevelVC.h"
#include "platform/desktop/Desktop.h"
#include "support/TempDir.h"
#include "utils/ZuRand.h"

namespace lstest {

constexpr double kFrame = 1.0 / 60.0;
constexpr long kSeed = 20261223;

// The epoch second the tests' clock starts from, plus the stage's time.
class FrameClock : public eng::Clock {
public:
    double now() const override { return 1700000000.0 + eng::Stage::get().time(); }
};

// The game as it starts on a device, except that no request goes out: every web service
// finds nothing to send and completes at once, so no answer's timing can shift a frame.
class OfflineGame : public ZuJellyApp {
protected:
    bool webServiceBuildRequest(const ZuService&, ZuWebRequest&) override { return false; }
};

class OfflineDelegate : public eng::AppHooks {
public:
    bool didFinishLaunching() override {
        eng::Stage::get().setFrameInterval(ZuAppDelegate::kFrameInterval);
        auto game = eng::make<OfflineGame>();
        if (!game->init()) return false;
        eng::Stage::get().runScene(ZuApp::scene(game));
        return true;
    }
    void didEnterBackground() override { ZuAppPause(); }
    void willEnterForeground() override {
        gZuAppDidComeBackFromBackground = true;
        ZuAppResume();
    }
};

class LevelScreenWindow : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!test::ensureDisplay(&why)) GTEST_SKIP() << "no display for the window: " << why;
        ASSERT_FALSE(dir.path().empty());
        eng::Stage::get().reset();
        eng::touchRouter().resetTouch();
        ZuUtilsDeviceOrientationReset();
        eng::setClock(&clock);
        eng::Host::get().reset();
        eng::Host::get().setLogMisses(false);
        eng::Files& files = eng::Files::get();
        files.reset();
        // The packaged language files last: the test levels and shop come first.
        files.setSearchPaths({MORSELMAW_ASSET_DIR,
                              std::string(MORSELMAW_TEST_FIXTURES) + "/levelscreen",
                              MORSELMAW_DATA_DIR});
        files.setWritableDir(dir.path());
        ZuRandSeed(kSeed);
    }

    void TearDown() override {
        ZuJellyAppAutoplay(false);
        eng::ticker().removeSystem("game.openLevel");
        eng::Stage::get().reset();
        eng::TextureStore::get().clear();
        eng::SpriteFrames::get().clear();
        eng::touchRouter().resetTouch();
        desktop.reset();
        delegate.reset();
        eng::Audio::get().reset();
        eng::setClock(nullptr);
        eng::Files::get().reset();
        eng::Host::get().reset();
        ZuUtilsDeviceOrientationReset();
    }

    // A window of w × h showing the started game (its start-up over), the screens
    // following the window's size.
    void start(int w, int h) {
        eng::desktop::DesktopOptions o;
        o.title = "Morselmaw level screen test";
        o.width = w;
        o.height = h;
        o.vsync = false;
        o.audio = false;
        o.highDpi = false;
        desktop = std::make_unique<eng::desktop::Desktop>(o);
        ASSERT_TRUE(desktop->ok()) << desktop->error();
        for (int i = 0; i < 10; ++i) {
            desktop->pumpEvents();
            ::usleep(10000);
        }
        ZuJellyAppFollowStageSize();
        delegate = std::make_unique<OfflineDelegate>();
        ASSERT_TRUE(desktop->launch(*delegate));
        eng::Stage::get().stopRendering();
        ASSERT_NE(app(), nullptr);
        // The start-up services read the world file; the bar goes once they have run.
        for (int i = 0; i < 200 && app()->isProgressActive(); ++i) run(0.1);
        ASSERT_FALSE(app()->isProgressActive());
        run(0.5);
    }

    ZuJellyApp* app() const { return dynamic_cast<ZuJellyApp*>(gZuApp); }
    ZuJellyLevelVC* level() const { return app() ? app()->levelVC : nullptr; }
    ZuDialog* top() const { return app() ? app()->topDialog() : nullptr; }

    void run(double seconds) {
        const int frames = static_cast<int>(std::lround(seconds / kFrame));
        for (int i = 0; i < frames; ++i) {
            desktop->pumpEvents();
            desktop->frame(kFrame, false);
        }
    }

    // One drawn frame, read back as a picture and saved to `path`.
    bool shoot(const std::string& path, eng::Image& image) {
        eng::Stage::get().startRendering();
        desktop->pumpEvents();
        desktop->frame(kFrame, false);
        const bool saved = desktop->saveScreenshot(path);
        desktop->present();
        eng::Stage::get().stopRendering();
        return saved && test::readPng(path, image);
    }

    // Where a node's centre is on the window, in window units from the top-left corner.
    eng::Vec2 windowPointOf(const eng::Node* node) const {
        const eng::Size s = node->contentSize();
        const eng::Vec2 scene = node->convertToWorldSpace({s.width * 0.5f, s.height * 0.5f});
        return windowPointOfScene(scene);
    }
    eng::Vec2 windowPointOfScene(eng::Vec2 scene) const {
        const eng::Stage& stage = eng::Stage::get();
        const eng::Vec2 frame = stage.frameFromScene(scene);
        const eng::Size window = desktop->windowSize(), pixels = desktop->drawableSize();
        return {frame.x * window.width / pixels.width,
                (stage.frameSize().height - frame.y) * window.height / pixels.height};
    }

    // The left button pressed and let go at a window point, a frame apart.
    void click(eng::Vec2 at) {
        using Phase = eng::desktop::Desktop::Phase;
        desktop->pushMouse(Phase::Down, at.x, at.y);
        run(kFrame * 2);
        desktop->pushMouse(Phase::Up, at.x, at.y);
        run(kFrame * 2);
    }
    void clickNode(const eng::Node* node) {
        ASSERT_NE(node, nullptr);
        click(windowPointOf(node));
    }
    void clickMain() {
        ASSERT_NE(top(), nullptr);
        ASSERT_NE(top()->mainButton, nullptr);
        clickNode(top()->mainButton.get());
    }
    void clickCell(int column, int row) {
        ZuJellyCell* cell = level()->getCell(column, row);
        ASSERT_NE(cell, nullptr);
        click(windowPointOfScene(level()->convertToWorldSpace(cell->getPosition())));
    }

    // A new window size; the frames follow once the window says so.
    void resize(int w, int h) {
        desktop->setWindowSize(w, h);
        for (int i = 0; i < 100; ++i) {
            desktop->pumpEvents();
            const eng::Size f = eng::Stage::get().frameSize();
            if (static_cast<int>(f.width) == w && static_cast<int>(f.height) == h) break;
            ::usleep(10000);
        }
        run(kFrame);
    }

    // The start dialog of level n, Play, the loading and the goal dialog's OK, by clicks.
    void openAndPlay(long n) {
        app()->levelStart(n);
        run(0.8);
        clickMain();
        run(3.6);
        clickMain();
        run(1.5);
        ASSERT_NE(level(), nullptr);
    }

    // Plays the hinted move by two clicks; false when the board has none to show.
    bool playHint() {
        ZuJellyLevelVC* l = level();
        if (!l || !l->hintCellA || !l->hintCellB) return false;
        const int ca = l->hintCellA->column(), ra = l->hintCellA->row();
        const int cb = l->hintCellB->column(), rb = l->hintCellB->row();
        clickCell(ca, ra);
        clickCell(cb, rb);
        return true;
    }

    // Frames until the level takes a move again (its steps done, nothing moving).
    void settle(double most = 10) {
        for (double t = 0; t < most; t += 0.1) {
            if (level() && level()->canAnimate() && app()->getServiceList().empty()) return;
            run(0.1);
        }
    }

    // The picture against its golden one, "level/" + name.
    void expectGolden(const std::string& name, const std::string& folder = "level") {
        eng::Image actual, golden;
        const std::string file = folder + "-" + name + ".png";
        ASSERT_TRUE(shoot(out.file(file), actual));
        const std::string goldenName = folder + "/" + name + ".png";
        ASSERT_TRUE(test::readGolden(goldenName, out.file(file), golden))
            << test::goldenPath(goldenName);
        ASSERT_EQ(actual.width, golden.width);
        ASSERT_EQ(actual.height, golden.height);
        const test::PictureDiff diff =
            test::comparePictures(actual, golden, test::kGoldenTolerance);
        const size_t budget = test::goldenBudget(actual);
        if (diff.outside <= budget) return;
        const std::string kept = ::testing::TempDir() + "morselmaw-" + file;
        std::error_code ec;
        std::filesystem::copy_file(out.file(file), kept,
                                   std::filesystem::copy_options::overwrite_existing, ec);
        ADD_FAILURE() << name << ": " << diff.outside << " pixels differ by more than "
                      << test::kGoldenTolerance << " (largest " << diff.largest << "), " << budget
                      << " allowed; the picture is kept in " << kept;
    }

    FrameClock clock;
    TempDir dir;  // the writable directory: the configuration
    TempDir out;  // the pictures
    std::unique_ptr<eng::desktop::Desktop> desktop;
    std::unique_ptr<OfflineDelegate> delegate;
};

}  // namespace lstest
