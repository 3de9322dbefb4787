#include "engine/Sprite.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "DrawTestUtil.h"
#include "engine/Node.h"
#include "engine/Stage.h"
#include "engine/TextureStore.h"

namespace {

using drawtest::expectNear;
using eng::Ref;
using eng::Sprite;
using eng::Vec2;

class SpriteTest : public drawtest::DrawTest {};

eng::RenderList drawn(eng::Node& root) {
    eng::RenderList list;
    root.visit(list, eng::Affine::identity(), 1.0f);
    return list;
}

Vec2 pos(const eng::Vertex& v) {
    return {v.x, v.y};
}

TEST_F(SpriteTest, CornersFollowAnchorScaleAndClockwiseRotation) {
    struct Case {
        const char* name;
        Vec2 anchor;
        float scale, rotation;
        std::array<Vec2, 4> corners;  // bottom-left, bottom-right, top-left, top-right
    };
    const Case cases[] = {
        {"centre anchor", {0.5f, 0.5f}, 1, 0, {{{80, 40}, {120, 40}, {80, 60}, {120, 60}}}},
        {"corner anchor, doubled", {0, 0}, 2, 0, {{{100, 50}, {180, 50}, {100, 90}, {180, 90}}}},
        // A quarter turn clockwise on screen: the bottom edge ends up on the left.
        {"quarter turn", {0.5f, 0.5f}, 1, 90, {{{90, 70}, {90, 30}, {110, 70}, {110, 30}}}},
        {"top-right anchor", {1, 1}, 1, 0, {{{60, 30}, {100, 30}, {60, 50}, {100, 50}}}},
    };
    auto texture = eng::makeTexture(40, 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<Sprite> s = Sprite::create(texture);
        ASSERT_TRUE(s);
        s->setAnchor(c.anchor);
        s->setScale(c.scale);
        s->setRotation(c.rotation);
        s->setPosition(100, 50);
        const eng::RenderList list = drawn(*s);
        ASSERT_EQ(list.vertices().size(), 4u);
        for (int i = 0; i < 4; ++i) expectNear(pos(list.vertices()[i]), c.corners[i]);
        ASSERT_EQ(list.commands().size(), 1u);
        EXPECT_EQ(list.commands()[0].batch.texture, texture.get());
    }
}

TEST_F(SpriteTest, SizeIsPixelsOverContentScale) {
    auto texture = eng::makeTexture(40, 20);
    Ref<Sprite> normal = Sprite::create(texture);
    EXPECT_EQ(normal->contentSize(), eng::Size(40, 20));

    // "-hd" art on a screen of two pixels per point shows at the same point size.
    eng::Stage::get().setContentScale(2);
    auto hd = eng::makeTexture(80, 40);
    Ref<Sprite> big = Sprite::create(hd);
    EXPECT_EQ(big->contentSize(), eng::Size(40, 20));
    big->setAnchor({0, 0});
    const eng::RenderList list = drawn(*big);
    expectNear(pos(list.vertices()[3]), {40, 20});
}

// Samples the texel a corner's texture coordinate points at, nudged a little towards the
// quad's middle so a coordinate on a texel edge reads the texel inside the quad.
std::array<uint8_t, 2> texelAt(const eng::Texture& t, const eng::Vertex (&v)[4], int corner) {
    float cu = 0, cv = 0;
    for (const auto& x : v) cu += x.u / 4, cv += x.v / 4;
    const float u = v[corner].u * 0.9f + cu * 0.1f, w = v[corner].v * 0.9f + cv * 0.1f;
    const int px = static_cast<int>(u * t.width()), py = static_cast<int>(w * t.height());
    const uint8_t* p = &t.pixels()[static_cast<size_t>((py * t.width() + px) * 4)];
    return {p[0], p[1]};
}

// Builds a texture holding a 3 × 2 picture whose pixels are numbered, stored at (2, 1)
// upright or turned 90° clockwise as a sheet packer does, and returns for each screen
// corner which picture pixel a sprite of it shows there.
TEST_F(SpriteTest, TrimmedRotatedAndFlippedFramesShowTheUprightPicture) {
    const int w = 3, h = 2;
    struct Case {
        bool rotated, flipX, flipY;
    };
    for (const Case c :
         {Case{false, false, false}, Case{true, false, false}, Case{false, true, false},
          Case{true, true, false}, Case{false, false, true}, Case{true, true, true}}) {
        SCOPED_TRACE(testing::Message()
                     << "rotated " << c.rotated << " flipX " << c.flipX << " flipY " << c.flipY);
        eng::Image image;
        image.width = image.height = 8;
        image.rgba.assign(8 * 8 * 4, 0);
        // Picture pixel (x, y), y down, is stored as r = x, g = y.
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const int tx = c.rotated ? 2 + (h - 1 - y) : 2 + x;
                const int ty = c.rotated ? 1 + x : 1 + y;
                uint8_t* p = &image.rgba[static_cast<size_t>((ty * 8 + tx) * 4)];
                p[0] = static_cast<uint8_t>(x), p[1] = static_cast<uint8_t>(y), p[3] = 255;
            }
        }
        Ref<eng::Texture> texture = eng::TextureStore::get().fromPixels(8, 8, image.rgba);
        ASSERT_TRUE(texture);
        Ref<Sprite> s = Sprite::createWithFrame(
            eng::SheetFrame::create(texture, eng::Rect(2, 1, w, h), c.rotated));
        s->setFlipX(c.flipX);
        s->setFlipY(c.flipY);
        eng::Vertex v[4];
        s->quad(v);
        // Screen corners BL, BR, TL, TR show picture corners; a flip mirrors which.
        const int left = c.flipX ? w - 1 : 0, right = c.flipX ? 0 : w - 1;
        const int bottom = c.flipY ? 0 : h - 1, top = c.flipY ? h - 1 : 0;
        const std::array<std::array<uint8_t, 2>, 4> expected = {{{uint8_t(left), uint8_t(bottom)},
                                                                 {uint8_t(right), uint8_t(bottom)},
                                                                 {uint8_t(left), uint8_t(top)},
                                                                 {uint8_t(right), uint8_t(top)}}};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(texelAt(*texture, v, i), expected[i]) << "corner " << i;
        // The quad keeps the upright size either way.
        expectNear(pos(v[0]), {0, 0});
        expectNear(pos(v[3]), {w, h});
    }
}

TEST_F(SpriteTest, TrimmedFrameDrawsItsRectWhereItSatInTheSource) {
    // A 30 × 16 picture trimmed out of a 40 × 24 source at (7, 5) from the top-left: the
    // trimmed centre is 2 right of and 1 below the source centre.
    auto texture = eng::makeTexture(128, 64);
    auto frame =
        eng::SheetFrame::create(texture, eng::Rect(32, 0, 30, 16), false, {2, -1}, {40, 24});
    Ref<Sprite> s = Sprite::createWithFrame(frame);
    EXPECT_EQ(s->contentSize(), eng::Size(40, 24));
    s->setAnchor({0, 0});
    eng::Vertex v[4];
    s->quad(v);
    expectNear(pos(v[0]), {7, 3});  // 24 - 5 - 16 = 3 from the source's bottom
    expectNear(pos(v[3]), {37, 19});
    EXPECT_FLOAT_EQ(v[0].u, 32.0f / 128);
    EXPECT_FLOAT_EQ(v[3].u, 62.0f / 128);
    EXPECT_FLOAT_EQ(v[0].v, 16.0f / 64);
    EXPECT_FLOAT_EQ(v[3].v, 0);

    // Mirrored, the picture sits mirrored in the source too: 3 from the right edge.
    s->setFlipX(true);
    s->quad(v);
    expectNear(pos(v[0]), {3, 3});
    expectNear(pos(v[3]), {33, 19});
}

TEST_F(SpriteTest, VertexColourIsTintTimesCascadedOpacity) {
    auto root = eng::Node::create();
    root->setOpacity(128);
    auto middle = eng::Node::create();
    middle->setOpacity(255);
    root->addChild(middle);
    Ref<Sprite> s = Sprite::create(eng::makeTexture(4, 4));
    s->setColor({10, 20, 30});
    s->setOpacity(128);
    middle->addChild(s);
    const eng::RenderList list = drawn(*root);
    ASSERT_EQ(list.vertices().size(), 4u);
    for (const auto& v : list.vertices()) {
        EXPECT_EQ(v.color.r, 10);
        EXPECT_EQ(v.color.g, 20);
        EXPECT_EQ(v.color.b, 30);
        EXPECT_EQ(v.color.a, 64);  // 255 × 128/255 × 128/255, rounded
    }
}

TEST_F(SpriteTest, SpritesOfOneSheetBatchIntoOneDrawCall) {
    auto sheet = eng::makeTexture(256, 256);
    auto other = eng::makeTexture(16, 16);
    auto root = eng::Node::create();
    for (int i = 0; i < 200; ++i) {
        auto frame = eng::SheetFrame::create(sheet, eng::Rect(float(i % 8) * 32, 0, 32, 32));
        auto s = Sprite::createWithFrame(frame);
        s->setPosition(float(i), float(i % 7));
        root->addChild(s);
    }
    EXPECT_EQ(drawn(*root).drawCalls(), 1);

    auto mixed = eng::Node::create();
    for (int i = 0; i < 200; ++i) mixed->addChild(Sprite::create(i % 2 ? sheet : other));
    EXPECT_EQ(drawn(*mixed).drawCalls(), 200);

    // A different program or blend breaks the batch even on the same texture.
    auto split = eng::Node::create();
    auto program = eng::make<eng::Program>("v", "f");
    for (int i = 0; i < 4; ++i) {
        auto s = Sprite::create(sheet);
        if (i == 1) s->setProgram(program);
        if (i == 2) s->setBlend(eng::Blend::Additive);
        split->addChild(s);
    }
    const eng::RenderList list = drawn(*split);
    ASSERT_EQ(list.drawCalls(), 4);
    EXPECT_EQ(list.commands()[1].batch.program, program.get());
    EXPECT_EQ(list.commands()[2].batch.blend, eng::Blend::Additive);
}

TEST_F(SpriteTest, ChildrenDrawInZOrderAndInvisibleOnesAreSkipped) {
    auto root = eng::Node::create();
    std::vector<Ref<eng::Texture>> textures;
    for (int i = 0; i < 4; ++i) textures.push_back(eng::makeTexture(4 + i, 4));
    root->addChild(Sprite::create(textures[0]), 2);
    root->addChild(Sprite::create(textures[1]), -1);
    root->addChild(Sprite::create(textures[2]), 0);
    auto hidden = Sprite::create(textures[3]);
    hidden->setVisible(false);
    root->addChild(hidden, 1);
    // A hidden parent hides its children too.
    auto hiddenParent = eng::Node::create();
    hiddenParent->setVisible(false);
    hiddenParent->addChild(Sprite::create(textures[3]));
    root->addChild(hiddenParent, 3);

    const eng::RenderList list = drawn(*root);
    ASSERT_EQ(list.drawCalls(), 3);
    EXPECT_EQ(list.commands()[0].batch.texture, textures[1].get());
    EXPECT_EQ(list.commands()[1].batch.texture, textures[2].get());
    EXPECT_EQ(list.commands()[2].batch.texture, textures[0].get());
    EXPECT_EQ(list.vertices().size(), 12u);
}

TEST_F(SpriteTest, EmptySpriteDrawsNothingAndFailedLookupsGiveNull) {
    drawtest::LogCapture logs;
    auto empty = Sprite::create();
    EXPECT_EQ(drawn(*empty).vertices().size(), 0u);
    EXPECT_FALSE(Sprite::createWithFrameName("nope.png"));
    EXPECT_TRUE(logs.contains("Missing sprite frame \"nope.png\""));
    EXPECT_FALSE(Sprite::create(std::string("/nonexistent/none.png")));
    EXPECT_FALSE(Sprite::create(Ref<eng::Texture>()));
}

TEST_F(SpriteTest, PremultipliedTextureBlendsAsPremultipliedUnlessSet) {
    auto straight = Sprite::create(eng::makeTexture(2, 2));
    EXPECT_EQ(straight->blend(), eng::Blend::Alpha);
    auto pre = Sprite::create(eng::make<eng::Texture>(2, 2, std::vector<uint8_t>{}, true));
    EXPECT_EQ(pre->blend(), eng::Blend::Premultiplied);
    pre->setBlend(eng::Blend::Opaque);
    EXPECT_EQ(pre->blend(), eng::Blend::Opaque);
}

}  // namespace
