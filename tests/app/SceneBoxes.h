#pragma once
// Boxes of scene nodes in screen points, for the tests that read a screen's geometry off
// the scene graph: a node's own box, and the union of what its visible subtree draws.
#include <algorithm>
#include <sstream>
#include <string>

#include "engine/Node.h"
#include "engine/Sprite.h"
#include "engine/TextLabel.h"

namespace scenebox {

// Layout rounds to floats: a box may reach past its frame by this much.
constexpr float kSlack = 1.0f;

struct Box {
    float left = 0, bottom = 0, right = 0, top = 0;
    bool empty() const { return right <= left || top <= bottom; }
    float width() const { return right - left; }
    float height() const { return top - bottom; }
    bool inside(const Box& o) const {
        return left >= o.left - kSlack && right <= o.right + kSlack &&
               bottom >= o.bottom - kSlack && top <= o.top + kSlack;
    }
    // Overlapping by more than the rounding slack on both axes.
    bool intersects(const Box& o) const {
        return std::min(right, o.right) - std::max(left, o.left) > kSlack &&
               std::min(top, o.top) - std::max(bottom, o.bottom) > kSlack;
    }
    void add(const Box& o) {
        if (o.empty()) return;
        if (empty()) {
            *this = o;
            return;
        }
        left = std::min(left, o.left);
        bottom = std::min(bottom, o.bottom);
        right = std::max(right, o.right);
        top = std::max(top, o.top);
    }
    std::string describe() const {
        std::ostringstream s;
        s << "[" << left << "," << bottom << " .. " << right << "," << top << "]";
        return s.str();
    }
};

// The node's content rectangle in world space (its transform and its ancestors').
inline Box worldBox(const eng::Node* node) {
    const eng::Size s = node->contentSize();
    Box b{1e9f, 1e9f, -1e9f, -1e9f};
    for (const eng::Vec2 corner : {eng::Vec2{0, 0}, eng::Vec2{s.width, 0}, eng::Vec2{0, s.height},
                                   eng::Vec2{s.width, s.height}}) {
        const eng::Vec2 p = node->convertToWorldSpace(corner);
        b.left = std::min(b.left, p.x);
        b.right = std::max(b.right, p.x);
        b.bottom = std::min(b.bottom, p.y);
        b.top = std::max(b.top, p.y);
    }
    return b;
}

// What the node and its subtree draw: the boxes of its visible pictures and texts.
inline Box drawnBox(const eng::Node* node) {
    Box b;
    if (!node || !node->visible() || node->opacity() == 0) return b;
    if (dynamic_cast<const eng::Sprite*>(node) || dynamic_cast<const eng::TextLabel*>(node)) {
        b.add(worldBox(node));
    }
    for (const auto& child : node->children()) b.add(drawnBox(child.get()));
    return b;
}

}  // namespace scenebox
