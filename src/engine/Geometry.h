/*
 * Supplies small value types that are usable as they are created: points, sizes and rectangles
 * start at zero, colours at opaque white, a transform at the identity. Rect joins a Vec2 corner
 * with a Size and works out its far edges on each call, while Affine maps points and can be
 * composed and inverted. Equality compares floats exactly, so values that differ only by rounding
 * are unequal.
 */
#pragma once
// Plain geometry and colour values shared by the scene graph and the backends.
// Coordinates are points with y upwards, as the renderer's 2D projection expects.
#include <cmath>
#include <cstdint>

namespace eng {

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr bool operator==(Vec2 o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(Vec2 o) const { return !(*this == o); }
    float length() const { return std::sqrt(x * x + y * y); }
};

struct Size {
    float width = 0, height = 0;
    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr bool operator==(Size o) const { return width == o.width && height == o.height; }
    constexpr bool operator!=(Size o) const { return !(*this == o); }
};

struct Rect {
    Vec2 origin;
    Size size;
    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr float minX() const { return origin.x; }
    constexpr float minY() const { return origin.y; }
    constexpr float maxX() const { return origin.x + size.width; }
    constexpr float maxY() const { return origin.y + size.height; }
    constexpr float midX() const { return origin.x + size.width * 0.5f; }
    constexpr float midY() const { return origin.y + size.height * 0.5f; }
    constexpr bool contains(Vec2 p) const {
        // All four edges count as inside, so a point on the border between two touching rectangles
        // lies in both.
        return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
    }
    constexpr bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }
};

struct Color3 {
    uint8_t r = 255, g = 255, b = 255;
    constexpr bool operator==(Color3 o) const { return r == o.r && g == o.g && b == o.b; }
    constexpr bool operator!=(Color3 o) const { return !(*this == o); }
};

struct Color4 {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr bool operator==(Color4 o) const {
        return r == o.r && g == o.g && b == o.b && a == o.a;
    }
};

// 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static constexpr Affine identity() { return {}; }
    constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // this ∘ o: applies o first, then this.
    constexpr Affine operator*(const Affine& o) const {
        // With a move by (10, 0) as this and a scale by 2 as `o`, the product has a = 2 and tx =
        // 10, so (1, 0) goes to (12, 0).
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Affine inverse() const {
        const float det = a * d - b * c;
        // A transform that flattens the plane, such as a scale of 0, has no inverse; the identity
        // is returned rather than dividing by zero.
        if (det == 0) return {};
        const float inv = 1.0f / det;
        // For a = d = 2 and tx = 10, det is 4, which gives a = 0.5 and tx = -5: 12 goes back to 1.
        return {
            d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
    }
    Rect applyRect(const Rect& r) const;
};

}  // namespace eng
