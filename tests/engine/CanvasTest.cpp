/*
 * Checks drawing into a texture through a canvas. Between begin() and end() visited nodes are
 * collected, and end() hands them to the current renderer as one pass, while draw() and clear()
 * each make a pass of their own. A recording renderer keeps a copy of each pass, so the tests can
 * inspect target, clear colour, commands and vertices without a graphics device.
 */
#include "engine/Canvas.h"

#include <gtest/gtest.h>

#include "DrawTestUtil.h"
#include "engine/Shapes.h"
#include "engine/Sprite.h"
#include "engine/Stage.h"
#include "engine/TextureStore.h"

namespace {

class CanvasTest : public drawtest::DrawTest {};

TEST_F(CanvasTest, DrawingGoesToTheRendererAsOneTargetPass) {
    drawtest::RecordingRenderer renderer;
    auto canvas = eng::Canvas::create({64, 32});
    ASSERT_TRUE(canvas);
    EXPECT_TRUE(canvas->texture()->isTarget);
    EXPECT_EQ(canvas->texture()->width(), 64);

    auto hole = eng::Sprite::create(eng::makeTexture(16, 16));
    // The sprite is centred on its position, so its 16-point square starts at 32 - 8 = 24 and 16 -
    // 8 = 8. Those are the values expected of vertex 4, the sprite's first, since the layer's quad
    // takes vertices 0 to 3.
    hole->setPosition(32, 16);
    hole->setBlend(eng::Blend::Opaque);
    auto layer = eng::ColorRect::create({0, 0, 0, 255}, {64, 32});
    canvas->begin({0, 0, 0, 255});
    canvas->visit(*layer);
    canvas->visit(*hole);
    EXPECT_TRUE(renderer.passes.empty());  // nothing is rendered before end()
    canvas->end();

    ASSERT_EQ(renderer.passes.size(), 1u);
    const auto& pass = renderer.passes[0];
    EXPECT_EQ(pass.target, canvas->texture().get());
    EXPECT_EQ(pass.points, eng::Size(64, 32));
    EXPECT_TRUE(pass.clearFirst);
    EXPECT_EQ(pass.clear, (eng::Color4{0, 0, 0, 255}));
    ASSERT_EQ(pass.list.drawCalls(), 2);
    EXPECT_EQ(pass.list.commands()[1].batch.blend, eng::Blend::Opaque);
    // Placed by the node's own position, relative to the canvas's corner.
    EXPECT_FLOAT_EQ(pass.list.vertices()[4].x, 24);
    EXPECT_FLOAT_EQ(pass.list.vertices()[4].y, 8);

    // draw() adds over what is there; clear() wipes it.
    canvas->draw(*hole);
    // clear() is a pass with an empty draw list, and the wiping is done by the clear flag and
    // colour alone.
    canvas->clear({1, 2, 3, 4});
    ASSERT_EQ(renderer.passes.size(), 3u);
    EXPECT_FALSE(renderer.passes[1].clearFirst);
    EXPECT_EQ(renderer.passes[1].list.drawCalls(), 1);
    EXPECT_TRUE(renderer.passes[2].clearFirst);
    EXPECT_EQ(renderer.passes[2].list.drawCalls(), 0);
    EXPECT_EQ(renderer.passes[2].clear, (eng::Color4{1, 2, 3, 4}));
}

TEST_F(CanvasTest, TextureShowsAsASpriteOfTheCanvasSize) {
    // With scale 2 the texture has two pixels per point: 50.5 × 2 = 101 and 20 × 2 = 40. The
    // sprite divides by the scale again and gets back 50.5 × 20 points.
    eng::Stage::get().setContentScale(2);
    auto canvas = eng::Canvas::create({50.5f, 20});
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->texture()->width(), 101);
    EXPECT_EQ(canvas->texture()->height(), 40);
    auto sprite = eng::Sprite::create(canvas->texture());
    EXPECT_EQ(sprite->contentSize(), eng::Size(50.5f, 20));
    eng::Vertex v[4];
    sprite->quad(v);
    // Upright like any image: the top-left corner reads v = 0.
    EXPECT_FLOAT_EQ(v[2].v, 0);
    EXPECT_FLOAT_EQ(v[0].v, 1);
}

TEST_F(CanvasTest, MisuseIsLoggedAndHarmless) {
    drawtest::RecordingRenderer renderer;
    drawtest::LogCapture logs;
    // Sizes that can't become a texture, zero or far too large, give null instead of a canvas.
    EXPECT_FALSE(eng::Canvas::create({0, 10}));
    EXPECT_FALSE(eng::Canvas::create({1e6f, 10}));
    auto canvas = eng::Canvas::create({8, 8});
    auto node = eng::ColorRect::create({0, 0, 0, 255}, {8, 8});
    // Without a begin() before them, visit() and end() must have no effect, so no pass reaches the
    // renderer.
    canvas->visit(*node);
    canvas->end();
    EXPECT_TRUE(renderer.passes.empty());
    canvas->begin();
    canvas->begin({9, 9, 9, 9});
    canvas->visit(*node);
    canvas->end();
    ASSERT_EQ(renderer.passes.size(), 1u);
    // The first begin() had no colour and so asked for no clearing. Had the second one taken over,
    // its colour would have turned this flag on.
    EXPECT_FALSE(renderer.passes[0].clearFirst);  // the second begin was refused
    EXPECT_GE(logs.lines.size(), 4u);
}

}  // namespace
