// The stage's mapping of the design onto the frame, as every backend gets it: the
// viewport in pixels, the scene rectangle drawn onto it, and the way back for touches.
#include <gtest/gtest.h>

#include "engine/Render.h"
#include "engine/Stage.h"
#include "platform/headless/Headless.h"

namespace {

using eng::Fit;
using eng::Rect;
using eng::Size;
using eng::Vec2;

// One row of the table: fit, frame and design go in, and the viewport, origin and points are what
// the stage must derive from them. Rows fill the fields by position, so a field added in the
// middle shifts the values of each row below. The name becomes part of the test's name, so it must
// be unique and made of letters and digits.
struct ViewCase {
    const char* name;
    Fit fit;
    Size frame, design;
    Rect viewport;  // pixels from the frame's bottom-left corner
    Vec2 origin;    // scene point at the viewport's bottom-left corner
    Size points;    // scene extent across the viewport
};

// Holds no state of its own. The stage is a singleton that outlives a test, so each test sets the
// design size it relies on.
class StageView : public ::testing::TestWithParam<ViewCase> {};

TEST_P(StageView, ViewportAndSceneRectangle) {
    const ViewCase& c = GetParam();
    // The frame size reaches the stage only through this object, so it has to exist before the
    // view is asked for.
    eng::headless::Headless headless(c.frame);
    eng::Stage& stage = eng::Stage::get();
    stage.setDesignSize(c.design, c.fit);
    const eng::RenderView view = stage.renderView();
    EXPECT_EQ(view.viewport, c.viewport);
    EXPECT_EQ(view.origin, c.origin);
    EXPECT_EQ(view.points, c.points);
    // The whole frame, bars included, where the viewport may be smaller: 960 × 1600 against 960 ×
    // 1280 in ShowAllTallFrame.
    EXPECT_EQ(view.pixels, c.frame);
    // Touches map back through the same rectangle: its corners are the view's corners.
    EXPECT_EQ(stage.sceneFromFrame(c.viewport.origin), c.origin);
    // The corner opposite the origin catches a wrong scale, which the first corner alone would
    // not. In NoBorderTallFrame the pixel (960, 1600) must give (48 + 384, 0 + 640) = (432, 640).
    const Vec2 farCorner{c.viewport.maxX(), c.viewport.maxY()};
    EXPECT_EQ(stage.sceneFromFrame(farCorner),
              (Vec2{c.origin.x + c.points.width, c.origin.y + c.points.height}));
    // The opposite direction must undo the mapping: in NoBorderTallFrame the scene point (48, 0)
    // lands on pixel (0, 0).
    EXPECT_EQ(stage.frameFromScene(c.origin), c.viewport.origin);
}

// ShowAll scales by the smaller ratio of frame to design: 960 / 480 = 2 and 1600 / 640 = 2.5 give
// 2, so the picture is 1280 high with (1600 - 1280) / 2 = 160 below it. NoBorder takes the larger:
// at 2.5 only 960 / 2.5 = 384 of the 480 points fit, and 48 are cut on each side. Exact uses both
// ratios, one per axis. Resize takes the scene size from the frame, so its 1 × 1 design leaves no
// trace.
INSTANTIATE_TEST_SUITE_P(Fits, StageView,
                         ::testing::Values(ViewCase{"ShowAllTallFrame",
                                                    Fit::ShowAll,
                                                    {960, 1600},
                                                    {480, 640},
                                                    {0, 160, 960, 1280},
                                                    {0, 0},
                                                    {480, 640}},
                                           ViewCase{"ShowAllWideFrame",
                                                    Fit::ShowAll,
                                                    {1600, 960},
                                                    {480, 640},
                                                    {440, 0, 720, 960},
                                                    {0, 0},
                                                    {480, 640}},
                                           // An odd leftover: the bars differ by a pixel, the
                                           // picture keeps whole pixels.
                                           ViewCase{"ShowAllOddBars",
                                                    Fit::ShowAll,
                                                    {101, 50},
                                                    {100, 100},
                                                    {26, 0, 50, 50},
                                                    {0, 0},
                                                    {100, 100}},
                                           ViewCase{"NoBorderTallFrame",
                                                    Fit::NoBorder,
                                                    {960, 1600},
                                                    {480, 640},
                                                    {0, 0, 960, 1600},
                                                    {48, 0},
                                                    {384, 640}},
                                           ViewCase{"NoBorderWideFrame",
                                                    Fit::NoBorder,
                                                    {1440, 960},
                                                    {480, 640},
                                                    {0, 0, 1440, 960},
                                                    {0, 160},
                                                    {480, 320}},
                                           ViewCase{"ExactStretches",
                                                    Fit::Exact,
                                                    {960, 1600},
                                                    {480, 640},
                                                    {0, 0, 960, 1600},
                                                    {0, 0},
                                                    {480, 640}},
                                           ViewCase{"ResizeFollowsTheFrame",
                                                    Fit::Resize,
                                                    {640, 960},
                                                    {1, 1},
                                                    {0, 0, 640, 960},
                                                    {0, 0},
                                                    {640, 960}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StageView, WindowTouchesInTheBarsFallOutsideTheDesign) {
    eng::headless::Headless headless({1600, 960});
    eng::Stage::get().setDesignSize({480, 640}, Fit::ShowAll);
    // Frame pixels from the bottom-left corner: the left bar is 440 pixels wide.
    const Vec2 inBar = eng::Stage::get().sceneFromFrame({220, 480});
    // The touch is not clamped to the design: at scale 960 / 640 = 1.5, x is (220 - 440) / 1.5,
    // about -147.
    EXPECT_LT(inBar.x, 0);
    // There is no bar below the picture, so y is just 480 / 1.5.
    EXPECT_FLOAT_EQ(inBar.y, 320);
}

TEST(StageView, ResetForgetsTheClearColour) {
    eng::headless::Headless headless;
    // Every channel differs from the default, so one that survived the reset would show.
    eng::Stage::get().setClearColor({10, 20, 30, 40});
    eng::Stage::get().setDesignSize({100, 100}, Fit::ShowAll);
    eng::Stage::get().reset();
    EXPECT_EQ(eng::Stage::get().clearColor(), (eng::Color4{0, 0, 0, 255}));
    // The view is checked as well as the getter, since the view is what a renderer receives.
    EXPECT_EQ(eng::Stage::get().renderView().clear, (eng::Color4{0, 0, 0, 255}));
    // ShowAll was set above, so Resize here can only come from the reset.
    EXPECT_EQ(eng::Stage::get().fit(), Fit::Resize);
}

}  // namespace
