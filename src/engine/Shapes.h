#pragma once
// Untextured drawables: a plain colour rectangle, a two-colour gradient rectangle, and a
// node of drawn shapes (thick segments with round or square ends, dots, filled convex
// polygons). All are fine clip stencils: what they cover is the mask.
#include <vector>

#include "engine/Node.h"
#include "engine/Sprite.h"

namespace eng {

// Fills its content size with the node's colour; the colour's alpha becomes the node's
// opacity, so fades and the ancestors' opacity apply as to any node.
class ColorRect : public Node, public Shaded {
public:
    static Ref<ColorRect> create(Color4 color, Size size);

    void setBlend(Blend blend) { mBlend = blend; }
    Blend blend() const { return mBlend; }

    void draw(RenderList& out, const Affine& world, float opacity) override;

private:
    Blend mBlend = Blend::Alpha;
};

// Fills its content size with colours running from `start` to `end` along `direction`
// (node space; (0, -1), the default, goes from the top edge to the bottom edge, (1, 0)
// from left to right). Each colour keeps its own alpha, times the drawn opacity.
class GradientRect : public Node, public Shaded {
public:
    static Ref<GradientRect> create(Color4 start, Color4 end, Size size, Vec2 direction = {0, -1});

    void setColors(Color4 start, Color4 end) {
        mStart = start;
        mEnd = end;
    }
    Color4 startColor() const { return mStart; }
    Color4 endColor() const { return mEnd; }
    // A zero vector keeps the previous direction.
    void setDirection(Vec2 direction);
    Vec2 direction() const { return mDirection; }

    void draw(RenderList& out, const Affine& world, float opacity) override;

private:
    Color4 mStart, mEnd;
    Vec2 mDirection{0, -1};
};

enum class LineCap {
    Round,   // a half disc of the segment's radius at each end
    Square,  // the segment runs on by its radius at each end
};

// Shapes in node space, drawn in the order added, each in its own colour (tinted by the
// node's colour, faded by its opacity). Its content size is whatever the owner sets.
class ShapeNode : public Node, public Shaded {
public:
    static Ref<ShapeNode> create() { return make<ShapeNode>(); }

    // A segment `radius` thick on each side of the line from `from` to `to`.
    void drawSegment(Vec2 from, Vec2 to, float radius, Color4 color, LineCap cap = LineCap::Round);
    void drawDot(Vec2 centre, float radius, Color4 color);
    // A filled convex polygon (points in order, either winding), with an optional
    // outline `borderWidth` wide centred on its edges.
    void drawPolygon(const std::vector<Vec2>& points, Color4 fill, float borderWidth = 0,
                     Color4 border = {});
    void clear() { mTriangles.clear(); }

    // Three vertices per triangle, node space, colours as given.
    const std::vector<Vertex>& triangles() const { return mTriangles; }

    void setBlend(Blend blend) { mBlend = blend; }
    Blend blend() const { return mBlend; }

    void draw(RenderList& out, const Affine& world, float opacity) override;

private:
    void triangle(Vec2 a, Vec2 b, Vec2 c, Color4 color);
    void fan(Vec2 centre, Vec2 along, Vec2 across, float radius, float fromAngle, float toAngle,
             Color4 color);

    std::vector<Vertex> mTriangles;
    std::vector<Vertex> mScratch;  // the transformed copy, kept to spare a per-frame allocation
    Blend mBlend = Blend::Alpha;
};

}  // namespace eng
