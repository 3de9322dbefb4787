/*
 * Draws single nodes into a render list, or reads a ShapeNode's triangles directly, and checks
 * positions, colours and vertex counts. Each call of drawn starts a fresh list with an identity
 * transform, so vertices come out in the parent's space, and its opacity stands for that of the
 * parents. Round shapes are measured by extent and distance, which leaves the number of cap
 * triangles open.
 */
#include "engine/Shapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "DrawTestUtil.h"

namespace {

using eng::Vec2;

class ShapesTest : public drawtest::DrawTest {};

eng::RenderList drawn(eng::Node& node, float opacity = 1) {
    eng::RenderList list;
    node.visit(list, eng::Affine::identity(), opacity);
    return list;
}

// Distance from p to the segment ab.
float distanceToSegment(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 d = b - a;
    // t is p's projection as a fraction of the way from a to b, and the clamp makes points past an
    // end measure to that end. For a (10, 20), b (110, 20) and p (2, 20), t is -0.08, becomes 0,
    // and the distance is 8. a and b must differ, or this divides by zero.
    float t = ((p.x - a.x) * d.x + (p.y - a.y) * d.y) / (d.x * d.x + d.y * d.y);
    t = std::clamp(t, 0.0f, 1.0f);
    return (p - (a + d * t)).length();
}

TEST_F(ShapesTest, ColorRectFillsItsSizeWithColourAndOpacity) {
    auto layer = eng::ColorRect::create({0, 0, 0, 150}, {30, 20});
    layer->setPosition(5, 6);
    // The colour's alpha becomes the node's opacity, which the parent's 0.5 then halves to 75.
    EXPECT_EQ(layer->opacity(), 150);
    auto list = drawn(*layer, 0.5f);
    ASSERT_EQ(list.drawCalls(), 1);
    EXPECT_EQ(list.commands()[0].batch.texture, nullptr);
    ASSERT_EQ(list.vertices().size(), 4u);
    drawtest::expectNear({list.vertices()[0].x, list.vertices()[0].y}, {5, 6});
    drawtest::expectNear({list.vertices()[3].x, list.vertices()[3].y}, {35, 26});
    for (const auto& v : list.vertices()) {
        EXPECT_EQ(v.color.r, 0);
        EXPECT_EQ(v.color.a, 75);
    }
    // With no width there is no area, and no vertices are emitted at all.
    layer->setContentSize({0, 20});
    EXPECT_EQ(drawn(*layer).vertices().size(), 0u);
}

TEST_F(ShapesTest, GradientRunsAlongItsDirection) {
    const eng::Color4 clear{0, 0, 0, 0}, dark{0, 0, 0, 150};
    struct Case {
        const char* name;
        Vec2 direction;
        uint8_t alpha[4];  // bottom-left, bottom-right, top-left, top-right
    };
    // A corner's alpha follows its place along the direction. The rectangle is 40 by 10, yet both
    // middle corners of the diagonal case get 75, so that place is relative to the size and not
    // counted in points.
    const Case cases[] = {
        {"left to right", {1, 0}, {0, 150, 0, 150}},
        {"top to bottom (default)", {0, -1}, {150, 150, 0, 0}},
        {"diagonal up-right", {1, 1}, {0, 75, 75, 150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = eng::GradientRect::create(clear, dark, {40, 10}, c.direction);
        auto list = drawn(*g);
        ASSERT_EQ(list.vertices().size(), 4u);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(list.vertices()[i].color.a, c.alpha[i]) << i;
    }
    auto g = eng::GradientRect::create(clear, dark, {40, 10}, {1, 0});
    g->setOpacity(128);
    // Vertex 1 is bottom right, the full end of this gradient: 150 * 128 / 255 is about 75.
    EXPECT_EQ(drawn(*g).vertices()[1].color.a, 75);
}

TEST_F(ShapesTest, RoundCappedSegmentCoversTheStadiumAndNoMore) {
    auto node = eng::ShapeNode::create();
    const Vec2 a{10, 20}, b{110, 20};
    node->drawSegment(a, b, 8, {0, 0, 0, 255});
    const auto& tris = node->triangles();
    ASSERT_FALSE(tris.empty());
    ASSERT_EQ(tris.size() % 3, 0u);
    float minX = 1e9f, maxX = -1e9f, maxDist = 0;
    for (const auto& v : tris) {
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        maxDist = std::max(maxDist, distanceToSegment({v.x, v.y}, a, b));
    }
    // The farthest vertex lies exactly one radius from the segment. Along x that gives 10 - 8 = 2
    // and 110 + 8 = 118.
    EXPECT_NEAR(maxDist, 8, 1e-3);
    EXPECT_NEAR(minX, 2, 1e-3);  // the caps reach a radius past each end
    EXPECT_NEAR(maxX, 118, 1e-3);
}

TEST_F(ShapesTest, SquareCapsRunOnByTheRadius) {
    auto node = eng::ShapeNode::create();
    // A vertical segment: the square ends are straight across.
    node->drawSegment({0, 0}, {0, 50}, 5, {255, 0, 0, 255}, eng::LineCap::Square);
    // Two triangles make the rectangle: 5 to each side, and from 0 - 5 to 50 + 5 along its length.
    ASSERT_EQ(node->triangles().size(), 6u);
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const auto& v : node->triangles()) {
        minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
    }
    EXPECT_NEAR(minX, -5, 1e-4);
    EXPECT_NEAR(maxX, 5, 1e-4);
    EXPECT_NEAR(minY, -5, 1e-4);
    EXPECT_NEAR(maxY, 55, 1e-4);
}

TEST_F(ShapesTest, DotsPolygonsAndDegenerateInput) {
    auto node = eng::ShapeNode::create();
    node->drawDot({5, 5}, 3, {1, 2, 3, 255});
    for (const auto& v : node->triangles()) {
        EXPECT_LE((Vec2{v.x, v.y} - Vec2{5, 5}).length(), 3 + 1e-4);
    }
    // Shapes add up on a node, so each count needs a cleared one.
    node->clear();
    node->drawPolygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {-5, 5}}, {9, 9, 9, 255});
    EXPECT_EQ(node->triangles().size(), 9u);  // a fan of three
    node->clear();
    // Two corners enclose no area and a radius of 0 has no width, so neither call adds a triangle.
    node->drawPolygon({{0, 0}, {1, 1}}, {9, 9, 9, 255});
    node->drawSegment({0, 0}, {10, 0}, 0, {9, 9, 9, 255});
    EXPECT_TRUE(node->triangles().empty());
    // A zero-length round segment is a dot.
    node->drawSegment({3, 3}, {3, 3}, 2, {9, 9, 9, 255});
    EXPECT_FALSE(node->triangles().empty());
}

TEST_F(ShapesTest, ShapeNodeFadesAndTintsItsShapes) {
    auto node = eng::ShapeNode::create();
    node->drawSegment({0, 0}, {10, 0}, 1, {200, 100, 50, 200});
    node->setColor({255, 0, 255});
    node->setPosition(100, 0);
    auto list = drawn(*node, 0.5f);
    ASSERT_EQ(list.drawCalls(), 1);
    ASSERT_EQ(list.vertices().size(), node->triangles().size());
    // The node's colour multiplies each channel: red 200 and blue 50 stay under 255, green 100
    // times 0 is 0. Alpha is 200 * 0.5 = 100.
    for (const auto& v : list.vertices()) {
        EXPECT_EQ(v.color.r, 200);
        EXPECT_EQ(v.color.g, 0);
        EXPECT_EQ(v.color.b, 50);
        EXPECT_EQ(v.color.a, 100);
        // The left cap reaches one radius before the node's position: 100 - 1 = 99.
        EXPECT_GE(v.x, 99);
    }
}

}  // namespace
