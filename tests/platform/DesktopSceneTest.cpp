// Whole scenes of engine nodes drawn through the stage into the desktop window.
#include <gtest/gtest.h>

#include <string>

#include "WindowTest.h"
#include "engine/Canvas.h"
#include "engine/ClipNode.h"
#include "engine/Files.h"
#include "engine/Shapes.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrames.h"
#include "engine/Stage.h"

namespace test {
namespace {

using eng::Color4;
using eng::ColorRect;
using eng::Ref;
using eng::Scene;
using eng::Size;
using eng::Sprite;
using eng::Stage;

constexpr Color4 kBlack{0, 0, 0, 255};
constexpr Color4 kRed{255, 0, 0, 255};
constexpr Color4 kGreen{0, 255, 0, 255};
constexpr Color4 kBlue{0, 0, 255, 255};
constexpr Color4 kWhite{255, 255, 255, 255};

// The position is the rect's lower left corner, with y up, whereas the sprites in these tests are
// placed by their centre.
Ref<ColorRect> rect(Color4 c, float x, float y, float w, float h) {
    Ref<ColorRect> r = ColorRect::create(c, {w, h});
    r->setPosition(x, y);
    return r;
}

// The scene is running before it has children; the tests add them afterwards and then call frame()
// to draw.
Ref<Scene> runScene() {
    Ref<Scene> scene = Scene::create();
    Stage::get().runScene(scene);
    return scene;
}

using DesktopScene = WindowTest;

// The red and green rects overlap from x 24 to 40, which is where (30, 10) is taken. Children are
// placed relative to their parent, so the red child at (32, 0) covers scene x 32 to 64 and y 32 to
// 64.
TEST_F(DesktopScene, ZOrderAndVisibilityDecideWhatShows) {
    Ref<Scene> scene = runScene();
    scene->addChild(rect(kRed, 0, 0, 40, 32), 1);  // added first, drawn last
    scene->addChild(rect(kGreen, 24, 0, 40, 32), 0);
    Ref<ColorRect> parent = rect(kBlue, 0, 32, 64, 32);
    parent->addChild(rect(kWhite, 0, 0, 32, 32), -1);  // under its parent: hidden
    parent->addChild(rect(kRed, 32, 0, 32, 32), 1);    // over it
    scene->addChild(parent);
    Ref<ColorRect> hidden = rect(kWhite, 0, 0, 64, 64);
    hidden->setVisible(false);
    // At z 5 this rect would cover all the probed points, so if visibility were ignored each check
    // would fail.
    scene->addChild(hidden, 5);

    const Pixels p = frame();
    EXPECT_TRUE(near(p.at(10, 10), kRed, 0));
    EXPECT_TRUE(near(p.at(30, 10), kRed, 0)) << "the overlap belongs to the higher z";
    EXPECT_TRUE(near(p.at(50, 10), kGreen, 0));
    EXPECT_TRUE(near(p.at(10, 50), kBlue, 0));
    EXPECT_TRUE(near(p.at(50, 50), kRed, 0));
}

TEST_F(DesktopScene, ThreeHundredSpritesOfOneTextureAreOneDrawCall) {
    Ref<Scene> scene = runScene();
    Ref<eng::Texture> atlas = solidTexture(2, 2, kGreen);
    // Two-point sprites, 32 to a row: nine full rows and 12 in the tenth.
    for (int i = 0; i < 300; ++i) {
        Ref<Sprite> s = Sprite::create(atlas);
        // Sprites are placed by their centre, hence the offset of 1. The last one, i = 299, has
        // column 11 and row 9, so its centre is (23, 19) and it covers x 22 to 24. The probe at
        // (25, 19) falls in the next, empty place.
        s->setPosition(1.0f + static_cast<float>(i % 32) * 2,
                       1.0f + static_cast<float>(i / 32) * 2);
        scene->addChild(s);
    }
    const Pixels p = frame();
    // The renderer's own count and the one the stage reports must agree.
    EXPECT_EQ(gl().lastStats().drawCalls, 1);
    EXPECT_EQ(Stage::get().lastDrawCalls(), 1);
    EXPECT_TRUE(near(p.at(0, 0), kGreen, 0)) << "the first sprite";
    EXPECT_TRUE(near(p.at(23, 19), kGreen, 0)) << "the last sprite";
    EXPECT_TRUE(near(p.at(25, 19), kBlack, 0)) << "past the last sprite";
}

TEST_F(DesktopScene, ThreeHundredSpritesOfTheGeneratedAtlasTakeAtMostFiveDrawCalls) {
    // The search paths and the sprite sheets belong to objects shared by the whole process, so
    // both are cleared again after the frame.
    eng::Files::get().setSearchPaths({MORSELMAW_ASSET_DIR});
    ASSERT_TRUE(eng::SpriteFrames::get().addSheet("world_1_0.plist"));
    Ref<Scene> scene = runScene();
    scene->addChild(eng::GradientRect::create(kBlue, kBlack, {kSide, kSide}), -1);
    // Every piece's still frames, tinted, faded, turned and scaled: all one texture,
    // program and blend.
    for (int i = 0; i < 300; ++i) {
        // Walks through six pieces and eight frames, repeating after 48 sprites; i = 299 gives
        // Piece6 and Fixe_1.
        const std::string name = "ss_worlds_1_Piece" + std::to_string(1 + i % 6) + "Fixe_" +
                                 std::to_string((i / 6) % 8) + ".png";
        Ref<Sprite> s = Sprite::createWithFrameName(name);
        ASSERT_TRUE(s) << name;
        s->setPosition(static_cast<float>(i % 17) * 4, static_cast<float>(i / 17) * 4);
        s->setScale(0.1f + static_cast<float>(i % 4) * 0.05f);
        s->setRotation(static_cast<float>(i % 12) * 30);
        // Green runs from 155 to 254 and the opacity below from 160 to 255, so both casts stay
        // within a byte. These values differ between neighbours, so the batch has to carry colour
        // per vertex to stay in few draws.
        s->setColor({255, static_cast<uint8_t>(155 + i % 100), 255});
        s->setOpacity(static_cast<uint8_t>(160 + i % 96));
        scene->addChild(s);
    }
    frame();
    // Kept in a local so that the shared sheets and paths are cleared before a failing check is
    // reported.
    const int drawCalls = gl().lastStats().drawCalls;
    eng::SpriteFrames::get().clear();
    eng::Files::get().reset();
    EXPECT_LE(drawCalls, 5);
    // Four vertices for each of the 300 sprites and for the gradient behind them make 1204.
    // Without this check a low draw count could also come from sprites left out.
    EXPECT_EQ(gl().lastStats().vertices, 4u * 301u) << "every sprite was drawn";
}

// Only the upper half of the canvas is painted, so a picture turned upside down would swap the two
// probes. At scale 4 and centred, the 16 × 16 canvas fills the window: (32, 56) comes from canvas
// row 14, which is red, and (32, 8) from row 2, which is transparent and shows the blue behind.
TEST_F(DesktopScene, CanvasPictureShowsUprightOnASprite) {
    Stage::get().setClearColor(kBlue);
    Ref<eng::Canvas> canvas = eng::Canvas::create({16, 16});
    ASSERT_TRUE(canvas);
    Ref<ColorRect> top = rect(kRed, 0, 8, 16, 8);
    canvas->begin({0, 0, 0, 0});
    // The rect is drawn straight into the canvas and is not added to a scene.
    canvas->visit(*top);
    canvas->end();

    Ref<Scene> scene = runScene();
    Ref<Sprite> shown = Sprite::create(canvas->texture());
    shown->setPosition(32, 32);
    shown->setScale(4);
    scene->addChild(shown);
    const Pixels p = frame();
    EXPECT_TRUE(near(p.at(32, 56), kRed, 0));
    EXPECT_TRUE(near(p.at(32, 8), kBlue, 0));
}

TEST_F(DesktopScene, CanvasTextureIsPremultipliedAndBlendsAsSuch) {
    Stage::get().setClearColor(kBlue);
    Ref<eng::Canvas> canvas = eng::Canvas::create({16, 16});
    ASSERT_TRUE(canvas);
    EXPECT_TRUE(canvas->texture()->premultiplied());
    // Half-transparent red drawn into a transparent canvas: the canvas holds (128, 0, 0,
    // 128), red already multiplied by its alpha.
    Ref<ColorRect> veil = rect({255, 0, 0, 128}, 0, 0, 16, 16);
    canvas->begin({0, 0, 0, 0});
    canvas->visit(*veil);
    canvas->end();

    Ref<Scene> scene = runScene();
    Ref<Sprite> shown = Sprite::create(canvas->texture());
    // The sprite has to take its blend from the texture, as nothing here sets it.
    EXPECT_EQ(shown->blend(), eng::Blend::Premultiplied);
    shown->setPosition(32, 32);
    shown->setScale(4);
    scene->addChild(shown);
    // Blended as straight alpha it would be darkened twice: (64, 0, 127).
    EXPECT_TRUE(near(frame().at(32, 32), {128, 0, 127, 255}));
}

// ---- how the design fits the window ----

struct FitCase {
    const char* name;
    eng::Fit fit;
    // Columns and rows (scene up) where the picture changes: red left of `split`, green from
    // it on; `bottom` and `top` bound the picture, blue bars outside them.
    int split, bottom, top;
};

// WindowTest is already a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class DesignFit : public WindowTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(DesignFit, TheDesignLandsWhereTheStageSays) {
    const FitCase& c = GetParam();
    // A 32 × 16 design, red on the left half and green on the right, in a 64 × 64 window.
    Stage::get().setDesignSize({32, 16}, c.fit);
    Stage::get().setClearColor(kBlue);
    Ref<Scene> scene = runScene();
    scene->addChild(rect(kRed, 0, 0, 16, 16));
    scene->addChild(rect(kGreen, 16, 0, 16, 16));
    // Outside the design: it must not spill into a bar.
    scene->addChild(rect(kWhite, -8, -8, 48, 8));
    scene->addChild(rect(kWhite, -8, 16, 48, 8));
    const Pixels p = frame();
    // Each row is probed on both sides of the colour change and at both window edges. ASSERT stops
    // at the first wrong row instead of reporting up to 64 of them.
    for (int y = 0; y < kSide; ++y) {
        const bool inside = y >= c.bottom && y < c.top;
        ASSERT_TRUE(near(p.at(c.split - 1, y), inside ? kRed : kBlue, 0)) << "row " << y;
        ASSERT_TRUE(near(p.at(c.split, y), inside ? kGreen : kBlue, 0)) << "row " << y;
        ASSERT_TRUE(near(p.at(0, y), inside ? kRed : kBlue, 0)) << "row " << y;
        ASSERT_TRUE(near(p.at(kSide - 1, y), inside ? kGreen : kBlue, 0)) << "row " << y;
    }
}

// The colours meet at design x 16, and in each case that lands on pixel 32: 16 × 2 for ShowAll and
// Exact, and (16 - 8) × 4 for NoBorder, whose window begins at design x 8.
INSTANTIATE_TEST_SUITE_P(
    Fits, DesignFit,
    ::testing::Values(
        // Two pixels per point: the whole design, 64 × 32, between two 16-pixel bars.
        FitCase{"ShowAllLetterboxes", eng::Fit::ShowAll, 32, 16, 48},
        // Four pixels per point: the middle 16 × 16 points fill the window, the design's
        // left and right quarters are cut off.
        FitCase{"NoBorderCrops", eng::Fit::NoBorder, 32, 0, 64},
        // Each axis on its own: the whole design, stretched.
        FitCase{"ExactStretches", eng::Fit::Exact, 32, 0, 64}),
    [](const auto& info) { return std::string(info.param.name); });

// As a TEST_F this has no parameter, so GetParam must not be called here. With 4 pixels per point
// and x 8 at the left edge, design x 12 falls on pixel (12 - 8) × 4 = 16 and x 20 on pixel 48, so
// the probes sit on either side of both edges.
TEST_F(DesignFit, CroppedDesignShowsItsMiddle) {
    // The NoBorder window shows design x 8 to 24: a rect from 8 to 12 is the first 16
    // pixels; one from 20 to 24 the last 16.
    Stage::get().setDesignSize({32, 16}, eng::Fit::NoBorder);
    Ref<Scene> scene = runScene();
    scene->addChild(rect(kRed, 8, 0, 4, 16));
    scene->addChild(rect(kGreen, 20, 0, 4, 16));
    const Pixels p = frame();
    EXPECT_TRUE(near(p.at(15, 32), kRed, 0));
    EXPECT_TRUE(near(p.at(16, 32), kBlack, 0));
    EXPECT_TRUE(near(p.at(47, 32), kBlack, 0));
    EXPECT_TRUE(near(p.at(48, 32), kGreen, 0));
}

class ClipNodeScene : public WindowTest, public ::testing::WithParamInterface<bool> {};

// The stencil covers the left half and the child the whole window, so the stencil alone decides
// which half is green. The stencil's own white must not appear: the other half keeps the black
// clear colour.
TEST_P(ClipNodeScene, ChildrenShowThroughTheStencil) {
    const bool inverted = GetParam();
    Ref<Scene> scene = runScene();
    Ref<eng::ClipNode> clip = eng::ClipNode::create(rect(kWhite, 0, 0, 32, 64));
    clip->setInverted(inverted);
    clip->addChild(rect(kGreen, 0, 0, 64, 64));
    scene->addChild(clip);
    const Pixels p = frame();
    EXPECT_TRUE(near(p.at(10, 32), inverted ? kBlack : kGreen, 0));
    EXPECT_TRUE(near(p.at(54, 32), inverted ? kGreen : kBlack, 0));
}

INSTANTIATE_TEST_SUITE_P(Forms, ClipNodeScene, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Inverted" : "Normal"; });

// ---- the drawing context going away ----

const char* const kBlueProgramVertex = R"(
attribute vec4 a_position;
uniform mat4 u_mvp;
void main() { gl_Position = u_mvp * a_position; }
)";
// The colour is constant and ignores the texture. The sprite using it has a red texture, so blue
// on screen shows that this program did the drawing.
const char* const kBlueProgramFragment = R"(
precision lowp float;
void main() { gl_FragColor = vec4(0.0, 0.0, 1.0, 1.0); }
)";

// Keeps references to the texture and the program so that a test can look at their handles while
// the scene uses them. The 2 × 2 sprites at scale 16 are 32 pixels wide and centred at x 16 and
// 48, so each takes one half of the window's width.
struct LostContextScene {
    Ref<eng::Texture> texture;
    Ref<eng::Program> program;

    void build() {
        Ref<Scene> scene = runScene();
        texture = solidTexture(2, 2, kRed);
        program = eng::make<eng::Program>(kBlueProgramVertex, kBlueProgramFragment);
        Ref<Sprite> plain = Sprite::create(texture);
        plain->setPosition(16, 32);
        plain->setScale(16);
        Ref<Sprite> shaded = Sprite::create(texture);
        shaded->setPosition(48, 32);
        shaded->setScale(16);
        shaded->setProgram(program);
        scene->addChild(plain);
        scene->addChild(shaded);
    }
    void expectPicture(const Pixels& p) const {
        EXPECT_TRUE(near(p.at(16, 32), kRed, 0));
        EXPECT_TRUE(near(p.at(48, 32), kBlue, 0));
    }
};

// The first frame shows that the texture and the program are live, without which the zeros checked
// after the loss would prove nothing. The scene is not built again: the second frame must bring
// both back from what the existing objects still hold.
TEST_F(DesktopScene, LostContextUploadsTexturesAndLinksProgramsAgain) {
    LostContextScene s;
    s.build();
    s.expectPicture(frame());
    ASSERT_NE(s.texture->handle, 0u);
    ASSERT_TRUE(s.program->linked);

    ASSERT_TRUE(desktop->recreateContext());
    EXPECT_EQ(s.texture->handle, 0u);
    EXPECT_FALSE(s.program->linked);
    EXPECT_EQ(s.program->handle, 0u);
    // The renderer must drop its own list too, not only clear the handles in the objects.
    EXPECT_EQ(gl().textureCount(), 0u);

    s.expectPicture(frame());
    EXPECT_NE(s.texture->handle, 0u);
    EXPECT_TRUE(s.program->linked);
}

// Counts the background and foreground calls and notes the watched texture's handle at the very
// moment of the foreground call. Reading it later would not do, since the next frame uploads the
// texture again. The watched pointer does not own the texture, so its owner has to outlive the
// calls.
class Lifecycle : public eng::AppHooks {
public:
    bool didFinishLaunching() override { return true; }
    void didEnterBackground() override { ++background; }
    void willEnterForeground() override {
        ++foreground;
        if (watched) handleAtForeground = watched->handle;
    }
    int background = 0, foreground = 0;
    eng::Texture* watched = nullptr;
    // Starts at a value other than 0, so a 0 found later must have been stored by the callback.
    uint32_t handleAtForeground = 1;
};

// Starts from the usual window options and changes just the one that asks for a new drawing
// context when the window returns.
class NewContextOnForeground : public WindowTest {
protected:
    eng::desktop::DesktopOptions options() const override {
        auto o = WindowTest::options();
        o.newContextOnForeground = true;
        return o;
    }
};

TEST_F(NewContextOnForeground, RestoringTheWindowRebuildsBeforeTheGameHearsOfIt) {
    LostContextScene s;
    s.build();
    Lifecycle hooks;
    hooks.watched = s.texture.get();
    ASSERT_TRUE(desktop->launch(hooks));
    s.expectPicture(frame());

    // The change takes effect only while events are pumped, so the test waits for the background
    // call before it pushes the restore.
    desktop->pushWindow(eng::desktop::Desktop::WindowChange::Minimised);
    ASSERT_TRUE(pumpUntil([&] { return hooks.background == 1; }));
    desktop->pushWindow(eng::desktop::Desktop::WindowChange::Restored);
    ASSERT_TRUE(pumpUntil([&] { return hooks.foreground == 1; }));
    // A 0 means the context had been replaced before the hook ran, so a game can rely on the new
    // context from inside willEnterForeground.
    EXPECT_EQ(hooks.handleAtForeground, 0u) << "the old context's textures were forgotten";
    s.expectPicture(frame());
}

}  // namespace
}  // namespace test
