/*
 * Turns coloured rectangles, gradients and drawn shapes into untextured vertices for a RenderList.
 * The two rectangle nodes compute their four corners afresh on each draw. ShapeNode instead stores
 * triangles in its own space: segments, dots and polygons are broken down when they are added, and
 * draw transforms and tints a copy of them.
 */
#include "engine/Shapes.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

constexpr float kPi = 3.14159265358979f;

// Adding 127 before the division rounds to the nearest byte: 128 * 128 gives 16511 / 255 = 64. A
// factor of 255 leaves the other value unchanged, so a white tint has no effect.
uint8_t mulByte(uint8_t a, uint8_t b) {
    return static_cast<uint8_t>((a * b + 127) / 255);
}

Color4 lerp(Color4 a, Color4 b, float t) {
    auto mix = [t](uint8_t x, uint8_t y) {
        return static_cast<uint8_t>(std::lround(x + (static_cast<float>(y) - x) * t));
    };
    return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a)};
}

// Half-circle steps: enough that a big cap still looks round, few for a small one.
int arcSteps(float radius) {
    // Radius 10 gives 13 steps, and from radius 48 on the count stays at 32.
    return std::clamp(static_cast<int>(radius * 0.5f) + 8, 8, 32);
}

void rectQuad(const Affine& world, Size size, Vertex (&v)[4]) {
    const Vec2 corners[4] = {{0, 0}, {size.width, 0}, {0, size.height}, {size.width, size.height}};
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = world.apply(corners[i]);
        v[i].x = p.x, v[i].y = p.y;
    }
}

}  // namespace

// ---- colour layer ----

Ref<ColorRect> ColorRect::create(Color4 color, Size size) {
    Ref<ColorRect> layer = make<ColorRect>();
    layer->setColor({color.r, color.g, color.b});
    // The alpha goes into the node's opacity because draw takes its alpha from the opacity
    // argument alone.
    layer->setOpacity(color.a);
    layer->setContentSize(size);
    return layer;
}

void ColorRect::draw(RenderList& out, const Affine& world, float opacity) {
    const Size size = contentSize();
    if (size.width <= 0 || size.height <= 0) return;
    Vertex v[4];
    rectQuad(world, size, v);
    const Color4 c{color().r, color().g, color().b, alphaByte(opacity)};
    for (auto& corner : v) corner.color = c;
    out.quad(nullptr, mProgram.get(), mBlend, v);
}

// ---- gradient layer ----

Ref<GradientRect> GradientRect::create(Color4 start, Color4 end, Size size, Vec2 direction) {
    Ref<GradientRect> layer = make<GradientRect>();
    layer->setColors(start, end);
    layer->setDirection(direction);
    layer->setContentSize(size);
    return layer;
}

void GradientRect::setDirection(Vec2 direction) {
    const float len = direction.length();
    // A zero vector has no direction, so it is ignored and the previous one kept.
    if (len > 0) mDirection = direction / len;
}

void GradientRect::draw(RenderList& out, const Affine& world, float opacity) {
    const Size size = contentSize();
    if (size.width <= 0 || size.height <= 0) return;
    Vertex v[4];
    rectQuad(world, size, v);
    // Corners as fractions of the rectangle: the corner farthest against the direction
    // gets the start colour, the farthest along it the end colour.
    const Vec2 unit[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    // The corners spread this far along a unit direction, so dividing by it maps them onto 0 to 1.
    // For (0.6, 0.8) the span is 1.4: corner (0, 0) gets 0.5 - 0.7 / 1.4 = 0, and corner (1, 0)
    // gets 0.5 - 0.1 / 1.4, about 0.43.
    const float span = std::fabs(mDirection.x) + std::fabs(mDirection.y);
    const uint8_t fade = alphaByte(opacity);
    for (int i = 0; i < 4; ++i) {
        const float along = (unit[i].x - 0.5f) * mDirection.x + (unit[i].y - 0.5f) * mDirection.y;
        Color4 c = lerp(mStart, mEnd, 0.5f + along / span);
        c.a = mulByte(c.a, fade);
        v[i].color = c;
    }
    out.quad(nullptr, mProgram.get(), Blend::Alpha, v);
}

// ---- drawn shapes ----

void ShapeNode::triangle(Vec2 a, Vec2 b, Vec2 c, Color4 color) {
    for (const Vec2 p : {a, b, c}) {
        Vertex v;
        v.x = p.x, v.y = p.y;
        v.color = color;
        mTriangles.push_back(v);
    }
}

// Angle 0 points along `across` and a quarter turn points along `along`. A half circle takes
// arcSteps triangles, a full one twice as many.
void ShapeNode::fan(Vec2 centre, Vec2 along, Vec2 across, float radius, float fromAngle,
                    float toAngle, Color4 color) {
    const int steps =
        arcSteps(radius) * std::max(1, static_cast<int>(std::lround((toAngle - fromAngle) / kPi)));
    auto at = [&](float angle) {
        return centre + across * (std::cos(angle) * radius) + along * (std::sin(angle) * radius);
    };
    Vec2 prev = at(fromAngle);
    for (int i = 1; i <= steps; ++i) {
        const Vec2 next = at(fromAngle + (toAngle - fromAngle) * static_cast<float>(i) / steps);
        triangle(centre, prev, next, color);
        prev = next;
    }
}

void ShapeNode::drawSegment(Vec2 from, Vec2 to, float radius, Color4 color, LineCap cap) {
    if (!(radius > 0)) return;
    const Vec2 d = to - from;
    const float len = d.length();
    // Too short to give a usable direction, so a round cap becomes a dot and any other cap a
    // square with sides of 2 * radius.
    if (len <= 1e-6f) {
        if (cap == LineCap::Round) {
            drawDot(from, radius, color);
        } else {
            const Vec2 r{radius, radius};
            drawPolygon({from - r,
                         {from.x + radius, from.y - radius},
                         from + r,
                         {from.x - radius, from.y + radius}},
                        color);
        }
        return;
    }
    const Vec2 dir = d / len;
    const Vec2 normal{-dir.y, dir.x};
    const Vec2 a = cap == LineCap::Square ? from - dir * radius : from;
    const Vec2 b = cap == LineCap::Square ? to + dir * radius : to;
    // From (0, 0) to (10, 0) with radius 2, side is (0, 2), so the strip runs from y = -2 to y =
    // 2. Square caps stretch it from x = -2 to x = 12.
    const Vec2 side = normal * radius;
    triangle(a + side, a - side, b + side, color);
    triangle(b + side, a - side, b - side, color);
    if (cap != LineCap::Round) return;
    fan(to, dir, normal, radius, 0, kPi, color);
    fan(from, dir * -1.0f, normal, radius, 0, kPi, color);
}

void ShapeNode::drawDot(Vec2 centre, float radius, Color4 color) {
    if (!(radius > 0)) return;
    fan(centre, {0, 1}, {1, 0}, radius, 0, 2 * kPi, color);
}

void ShapeNode::drawPolygon(const std::vector<Vec2>& points, Color4 fill, float borderWidth,
                            Color4 border) {
    if (points.size() < 3) return;
    // All triangles share the first point, which fills a convex outline exactly.
    for (size_t i = 1; i + 1 < points.size(); ++i) {
        triangle(points[0], points[i], points[i + 1], fill);
    }
    if (!(borderWidth > 0)) return;
    for (size_t i = 0; i < points.size(); ++i) {
        // The index wraps to close the outline. Each segment is centred on its edge, so half the
        // border lies outside the polygon.
        drawSegment(points[i], points[(i + 1) % points.size()], borderWidth * 0.5f, border);
    }
}

void ShapeNode::draw(RenderList& out, const Affine& world, float opacity) {
    if (mTriangles.empty()) return;
    const Color3 tint = color();
    const uint8_t fade = alphaByte(opacity);
    // Works on a copy because the stored triangles must stay in local space for later draws. The
    // render list copies the vertices in turn, so this buffer can be reused.
    mScratch.assign(mTriangles.begin(), mTriangles.end());
    for (auto& v : mScratch) {
        const Vec2 p = world.apply({v.x, v.y});
        v.x = p.x, v.y = p.y;
        v.color = {mulByte(v.color.r, tint.r), mulByte(v.color.g, tint.g),
                   mulByte(v.color.b, tint.b), mulByte(v.color.a, fade)};
    }
    out.triangles(nullptr, mProgram.get(), mBlend, mScratch.data(), mScratch.size());
}

}  // namespace eng
