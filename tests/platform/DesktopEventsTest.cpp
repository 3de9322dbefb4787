// What window events become in the engine: touches, the back key, the end, background
// and foreground, frame size and orientation; and the screenshot file.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "WindowTest.h"
#include "engine/Audio.h"
#include "engine/Image.h"
#include "engine/Shapes.h"
#include "engine/Stage.h"
#include "engine/Touch.h"

namespace test {
namespace {

using eng::Stage;
using eng::Vec2;
using Phase = eng::desktop::Desktop::Phase;
using Change = eng::desktop::Desktop::WindowChange;

// One touch event as a handler received it, with its place in scene points.
struct Heard {
    char what;  // 'b'egan, 'm'oved, 'e'nded, 'c'ancelled
    int id;
    Vec2 at;
};

// Takes part in the routing of touches like any game object and writes down what arrives, in order
// of arrival.
class TouchRecorder : public eng::TouchHandler {
public:
    TouchRecorder() { eng::touchRouter().add(this, 0, true); }
    // The comma notes the event first and then answers true, which claims the touch so that its
    // later phases come here too.
    bool touchBegan(const eng::Touch& t) override { return note('b', t), true; }
    void touchMoved(const eng::Touch& t) override { note('m', t); }
    void touchEnded(const eng::Touch& t) override { note('e', t); }
    void touchCancelled(const eng::Touch& t) override { note('c', t); }
    // One letter per event, so a complete drag reads "bme" and a test can compare the whole
    // sequence at once.
    std::string phases() const {
        std::string s;
        for (const Heard& h : heard) s += h.what;
        return s;
    }
    std::vector<Heard> heard;

private:
    void note(char what, const eng::Touch& t) { heard.push_back({what, t.id, t.location}); }
};

// Counts presses of the back key, whichever key they came from.
class BackRecorder : public eng::BackKeyHandler {
public:
    BackRecorder() { eng::touchRouter().addBackKeyHandler(this); }
    void keyBackClicked() override { ++presses; }
    int presses = 0;
};

// Counts the changes between background and foreground. Launching answers true, without which the
// launch in the test would not succeed.
class Lifecycle : public eng::AppHooks {
public:
    bool didFinishLaunching() override { return true; }
    void didEnterBackground() override { ++background; }
    void willEnterForeground() override { ++foreground; }
    int background = 0, foreground = 0;
};

using DesktopEvents = WindowTest;

// The window is 64 by 64 pixels. With a 32 by 32 design, pixel (10, 20) becomes 10 / 2 = 5 across
// and (64 - 20) / 2 = 22 up. A touch in a bar is still reported, with a point outside the design:
// for 32 by 16 points the picture ends at pixel 48, so pixel 62 gives (48 - 62) / 2 = -7.
struct MouseCase {
    const char* name;
    eng::Size design;  // {0, 0}: the stage follows the window, one point per pixel
    eng::Fit fit;
    Vec2 down, up;      // window units, y down
    Vec2 downAt, upAt;  // expected scene points, y up
};

class MouseTouches : public WindowTest, public ::testing::WithParamInterface<MouseCase> {};

TEST_P(MouseTouches, LeftButtonDragIsOneTouchInScenePoints) {
    const MouseCase& c = GetParam();
    // A design of zero size means that none is set, which leaves the stage at one point per pixel.
    // It has to be set before the events are handled, as they are converted with the scale in
    // force.
    if (c.design.width > 0) Stage::get().setDesignSize(c.design, c.fit);
    TouchRecorder touches;
    desktop->pushMouse(Phase::Down, c.down.x, c.down.y);
    desktop->pushMouse(Phase::Move, c.up.x, c.up.y);
    desktop->pushMouse(Phase::Up, c.up.x, c.up.y);
    // Pushing merely queues an event; pumping delivers it. The assertion also protects the lookup
    // of the third event below.
    ASSERT_TRUE(pumpUntil([&] { return touches.heard.size() >= 3; }));
    EXPECT_EQ(touches.phases(), "bme");
    EXPECT_EQ(touches.heard[0].at, c.downAt);
    EXPECT_EQ(touches.heard[2].at, c.upAt);
}

// With NoBorder, 32 points at four pixels each make 128 pixels in a window of 64, so 32 pixels, or
// 8 points, are cut off on each side. The left edge of the window is therefore at x = 8. The last
// argument names each test after its case, and such names may hold letters and digits but no
// spaces.
INSTANTIATE_TEST_SUITE_P(
    Mappings, MouseTouches,
    ::testing::Values(
        MouseCase{"PointPerPixel", {0, 0}, eng::Fit::Resize, {10, 20}, {30, 60}, {10, 44}, {30, 4}},
        MouseCase{
            "HalfSizeDesign", {32, 32}, eng::Fit::Exact, {10, 20}, {30, 60}, {5, 22}, {15, 2}},
        // 32 × 16 points shown 64 × 32 pixels, between bars of 16 pixels above and below.
        MouseCase{
            "ShowAllCorners", {32, 16}, eng::Fit::ShowAll, {0, 16}, {64, 48}, {0, 16}, {32, 0}},
        MouseCase{
            "ShowAllInTheBar", {32, 16}, eng::Fit::ShowAll, {10, 4}, {54, 62}, {5, 22}, {27, -7}},
        // Four pixels per point: 16 × 16 points of the middle of the design fill the window.
        MouseCase{"NoBorderCropsTheSides",
                  {32, 16},
                  eng::Fit::NoBorder,
                  {0, 0},
                  {32, 32},
                  {8, 16},
                  {16, 8}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DesktopEvents, MouseMovesWithoutTheButtonAreNoTouch) {
    TouchRecorder touches;
    // The stray events go in ahead of the real touch. Since events keep their order, a touch made
    // from them would stand before the "b" in the result.
    desktop->pushMouse(Phase::Move, 10, 10);
    desktop->pushMouse(Phase::Up, 10, 10);
    desktop->pushMouse(Phase::Down, 5, 5);
    // A hover is no move even between the press and the release, so no "m" appears.
    desktop->pushMouse(Phase::Hover, 20, 20);
    desktop->pushMouse(Phase::Up, 20, 20);
    ASSERT_TRUE(pumpUntil([&] { return touches.heard.size() >= 2; }));
    EXPECT_EQ(touches.phases(), "be");
}

TEST_F(DesktopEvents, FingerIsATouchAndASecondFingerIsIgnored) {
    TouchRecorder touches;
    // Fingers are placed by fractions of the window, y down: (0.25, 0.5) of 64 pixels is (16, 32)
    // in points, and (0.5, 0.25) ends at (32, 64 - 16 = 48).
    desktop->pushFinger(Phase::Down, 7, 0.25f, 0.5f);
    // The second finger goes down, moves and lifts while the first is held, so it has every chance
    // to slip into the record of the first.
    desktop->pushFinger(Phase::Down, 8, 0.75f, 0.75f);
    desktop->pushFinger(Phase::Move, 8, 0.5f, 0.5f);
    desktop->pushFinger(Phase::Up, 8, 0.5f, 0.5f);
    desktop->pushFinger(Phase::Move, 7, 0.5f, 0.25f);
    desktop->pushFinger(Phase::Up, 7, 0.5f, 0.25f);
    ASSERT_TRUE(pumpUntil([&] { return touches.heard.size() >= 3; }));
    EXPECT_EQ(touches.phases(), "bme");
    EXPECT_EQ(touches.heard[0].at, (Vec2{16, 32}));
    EXPECT_EQ(touches.heard[2].at, (Vec2{32, 48}));
    EXPECT_NE(touches.heard[0].id, 0) << "fingers are told apart from the mouse";
}

TEST_F(DesktopEvents, EscapeAndTheAndroidBackKeyAreTheBackKey) {
    BackRecorder back;
    desktop->pushBackKey(false);
    desktop->pushBackKey(true);
    // Exactly two: each key counts once, and neither is reported twice.
    ASSERT_TRUE(pumpUntil([&] { return back.presses == 2; }));
}

TEST_F(DesktopEvents, ClosingTheWindowEndsTheStage) {
    ASSERT_FALSE(Stage::get().ended());
    // The stage ends when the event is handled, not when it is pushed, hence the pumping.
    desktop->pushWindow(Change::Closed);
    ASSERT_TRUE(pumpUntil([] { return Stage::get().ended(); }));
    desktop->run();  // returns at once: the stage has ended
}

TEST_F(DesktopEvents, MinimiseAndFocusAreBackgroundAndForeground) {
    Lifecycle hooks;
    // The hooks are told of background and foreground after a launch with them, so this comes
    // first.
    ASSERT_TRUE(desktop->launch(hooks));
    TouchRecorder touches;
    desktop->pushMouse(Phase::Down, 10, 10);
    // The button is still down at this point. The touch has to finish as cancelled and not as
    // ended, or the game would take it for a deliberate release.
    desktop->pushWindow(Change::FocusLost);
    ASSERT_TRUE(pumpUntil([&] { return hooks.background == 1; }));
    EXPECT_TRUE(Stage::get().inBackground());
    EXPECT_EQ(touches.phases(), "bc") << "the touch held when the window went away is cancelled";

    desktop->pushWindow(Change::FocusGained);
    ASSERT_TRUE(pumpUntil([&] { return hooks.foreground == 1; }));
    desktop->pushWindow(Change::Minimised);
    // The count of foreground calls stays at 1 after this, as regaining focus does not undo being
    // minimised; only the restore below does.
    desktop->pushWindow(Change::FocusGained);  // a minimised window stays away
    ASSERT_TRUE(pumpUntil([&] { return hooks.background == 2; }));
    EXPECT_EQ(hooks.foreground, 1);
    desktop->pushWindow(Change::Restored);
    ASSERT_TRUE(pumpUntil([&] { return hooks.foreground == 2; }));
    EXPECT_FALSE(Stage::get().inBackground());
}

TEST_F(DesktopEvents, ResizeChangesTheFrameAndTheOrientation) {
    std::vector<bool> reports;
    // The listener is called on registration with the current state. The window is square at that
    // time, which gives the first false.
    desktop->setOrientationListener([&](bool portrait) { reports.push_back(portrait); });
    int resizes = 0;
    Stage::get().setResizeListener([&] { ++resizes; });
    // From square to wide is landscape both times, so no second report may come.
    desktop->setWindowSize(96, 48);
    ASSERT_TRUE(pumpUntil([] { return Stage::get().frameSize() == eng::Size(96, 48); }));
    // No design size is set, so the visible part of the scene follows the window.
    EXPECT_EQ(Stage::get().visibleSize(), eng::Size(96, 48));
    // A lower bound, because one change of size may be announced more than once.
    EXPECT_GE(resizes, 1);
    // A square counts as landscape: only taller than wide is portrait.
    ASSERT_EQ(reports.size(), 1u) << "told once at once, then only when it changes";
    // The first size taller than wide, and so the first change to report.
    desktop->setWindowSize(40, 80);
    ASSERT_TRUE(pumpUntil([] { return Stage::get().frameSize() == eng::Size(40, 80); }));
    EXPECT_EQ(reports, (std::vector<bool>{false, true}));
    EXPECT_TRUE(desktop->portrait());
}

TEST_F(DesktopEvents, ScreenshotIsAnOpaquePngOfTheLastFrame) {
    eng::Ref<eng::Scene> scene = eng::Scene::create();
    Stage::get().runScene(scene);
    // Half transparent red over the left half of a black window: red comes out as 255 * 128 / 255
    // = 128. The picture itself must be opaque, so alpha is 255 there and not 128.
    eng::Ref<eng::ColorRect> half = eng::ColorRect::create({255, 0, 0, 128}, {32, 64});
    scene->addChild(half);
    // The frame is drawn without being presented, so that the screenshot reads this very frame.
    // Presenting comes after the save.
    desktop->frame(Stage::get().frameInterval(), false);
    const std::string path = ::testing::TempDir() + "morselmaw-screenshot.png";
    ASSERT_TRUE(desktop->saveScreenshot(path));
    desktop->present();

    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being read as the declaration
    // of a function.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    // The file is removed before the checks, so a failing one leaves nothing behind.
    std::remove(path.c_str());
    eng::Image image;
    ASSERT_TRUE(eng::decodeImage(bytes.data(), bytes.size(), image));
    ASSERT_EQ(image.width, kSide);
    ASSERT_EQ(image.height, kSide);
    // Pixels are stored row by row, four bytes each in the order red, green, blue, alpha.
    const auto px = [&](int x, int y) {
        const uint8_t* p = image.rgba.data() + (static_cast<size_t>(y) * kSide + x) * 4;
        return eng::Color4{p[0], p[1], p[2], p[3]};
    };
    // Column 10 is under the red half, with some room for rounding in the blend. Column 50 is bare
    // background and has to match exactly.
    EXPECT_TRUE(near(px(10, 10), {128, 0, 0, 255}));
    EXPECT_TRUE(near(px(50, 10), {0, 0, 0, 255}, 0));
}

// Asks for sound on a device that does not exist, so opening it fails the same way on any machine.
// The other options are those of the usual window.
class NoSoundOutput : public WindowTest {
protected:
    eng::desktop::DesktopOptions options() const override {
        auto o = WindowTest::options();
        o.audio = true;
        o.audioDevice = "Morselmaw test: no such output";
        return o;
    }
};

TEST_F(NoSoundOutput, TheGameKeepsTheRecordingDevice) {
    // A failed opening is no failed start: the window is there, and the recorder, which plays
    // nothing and counts the calls, stays in place as the device.
    EXPECT_FALSE(desktop->audioOpened());
    EXPECT_EQ(&eng::Audio::get().device(), &eng::Audio::get().recorder());
    // The game goes on calling the same functions without asking whether there is sound; the
    // recorder takes the effect and counts it once.
    eng::Audio::get().playEffect("sound_tic.m4a");
    EXPECT_EQ(eng::Audio::get().recorder().effectCount("sound_tic.m4a"), 1);
}

}  // namespace
}  // namespace test
