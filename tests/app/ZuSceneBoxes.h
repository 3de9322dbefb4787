// What the screen tests read off the scene: a node's box on the screen, what a node and its
// subtree draw, whether a player sees it, and the labels under a node.
#pragma once

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "engine/TextLabel.h"

namespace scenebox {

// Layout rounds to floats: a box may reach past its frame by this much.
constexpr float kSlack = 1.0f;

struct Box {
    float left = 0, bottom = 0, right = 0, top = 0;
    bool inside(const Box& o) const {
        return left >= o.left - kSlack && right <= o.right + kSlack &&
               bottom >= o.bottom - kSlack && top <= o.top + kSlack;
    }
    // Sharing more than the rounding slack in both directions.
    bool overlaps(const Box& o) const {
        return std::min(right, o.right) - std::max(left, o.left) > kSlack &&
               std::min(top, o.top) - std::max(bottom, o.bottom) > kSlack;
    }
    float width() const { return right - left; }
    float height() const { return top - bottom; }
    bool empty() const { return right <= left || top <= bottom; }
    // Grows to take in `o` (an empty box adds nothing).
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

inline Box worldBox(const eng::Node* node) {
    const eng::Size s = node->contentSize();
    Box b{1e9f, 1e9f, -1e9f, -1e9f};
    for (const eng::Vec2 corner : {eng::Vec2{0, 0}, eng::Vec2{s.width, 0},
                                   eng::Vec2{0, s.height}, eng::Vec2{s.width, s.height}}) {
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

// Rows of a list may lie outside the screen: the list shows them when scrolled to.
inline bool inList(const eng::Node* node) {
    for (; node; node = node->parent()) {
        if (dynamic_cast<const eng::ScrollView*>(node)) return true;
    }
    return false;
}

inline bool shown(const eng::Node* node) {
    for (; node; node = node->parent()) {
        if (!node->visible() || node->opacity() == 0) return false;
    }
    return true;
}

inline bool within(const eng::Node* node, const eng::Node* ancestor) {
    if (!ancestor) return false;
    for (; node; node = node->parent()) {
        if (node == ancestor) return true;
    }
    return false;
}

inline void collectLabels(eng::Node* node, std::vector<eng::TextLabel*>& out) {
    if (!node || !node->visible()) return;
    if (eng::TextLabel* label = dynamic_cast<eng::TextLabel*>(node)) out.push_back(label);
    for (const auto& child : node->children()) collectLabels(child.get(), out);
}

}  // namespace scenebox
