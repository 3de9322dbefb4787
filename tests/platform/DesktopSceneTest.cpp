// Whole scenes of engine nodes drawn through the stage into the desktop window.
#include <gtest/gtest.h>

#include "WindowTest.h"
#include "engine/Canvas.h"
#include "engine/ClipNode.h"
#include "engine/Shapes.h"
#include "engine/Sprite.h"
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

Ref<ColorRect> rect(Color4 c, float x, float y, float w, float h) {
    Ref<ColorRect> r = ColorRect::create(c, {w, h});
    r->setPosition(x, y);
    return r;
}

Ref<Scene> runScene() {
    Ref<Scene> scene = Scene::create();
    Stage::get().runScene(scene);
    return scene;
}

using DesktopScene = WindowTest;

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
        s->setPosition(1.0f + static_cast<float>(i % 32) * 2,
                       1.0f + static_cast<float>(i / 32) * 2);
        scene->addChild(s);
    }
    const Pixels p = frame();
    EXPECT_EQ(gl().lastStats().drawCalls, 1);
    EXPECT_EQ(Stage::get().lastDrawCalls(), 1);
    EXPECT_TRUE(near(p.at(0, 0), kGreen, 0)) << "the first sprite";
    EXPECT_TRUE(near(p.at(23, 19), kGreen, 0)) << "the last sprite";
    EXPECT_TRUE(near(p.at(25, 19), kBlack, 0)) << "past the last sprite";
}

TEST_F(DesktopScene, CanvasPictureShowsUprightOnASprite) {
    Stage::get().setClearColor(kBlue);
    Ref<eng::Canvas> canvas = eng::Canvas::create({16, 16});
    ASSERT_TRUE(canvas);
    Ref<ColorRect> top = rect(kRed, 0, 8, 16, 8);
    canvas->begin({0, 0, 0, 0});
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

class ClipNodeScene : public WindowTest, public ::testing::WithParamInterface<bool> {};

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
const char* const kBlueProgramFragment = R"(
precision lowp float;
void main() { gl_FragColor = vec4(0.0, 0.0, 1.0, 1.0); }
)";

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
    EXPECT_EQ(gl().textureCount(), 0u);

    s.expectPicture(frame());
    EXPECT_NE(s.texture->handle, 0u);
    EXPECT_TRUE(s.program->linked);
}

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
    uint32_t handleAtForeground = 1;
};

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

    desktop->pushWindow(eng::desktop::Desktop::WindowChange::Minimised);
    ASSERT_TRUE(pumpUntil([&] { return hooks.background == 1; }));
    desktop->pushWindow(eng::desktop::Desktop::WindowChange::Restored);
    ASSERT_TRUE(pumpUntil([&] { return hooks.foreground == 1; }));
    EXPECT_EQ(hooks.handleAtForeground, 0u) << "the old context's textures were forgotten";
    s.expectPicture(frame());
}

}  // namespace
}  // namespace test
