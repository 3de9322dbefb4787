// The layout model: label fitting, metrics to box, box to node, scroll content fitting.
// Everything is computed in double precision and stored as float.
#include <algorithm>
#include <cmath>

#include "engine/Menu.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "engine/TextLabel.h"
#include "ui/ZuNode.h"
#include "utils/ZuString.h"

namespace {

// 0.8 of the parent's height shared by the lines, at a nominal 64 points per line.
constexpr double kLabelHeightShare = 0.8;
constexpr double kLabelLinePoints = 64;
// Each failed try takes 5 % off, so a scale that had to shrink ends within about 5 % of the
// largest one that fits.
constexpr double kLabelShrink = 0.95;
// A label that would need a scale this small is left there: its parent has no room.
constexpr double kLabelMinScale = 1e-6;

void fitLabel(eng::TextLabel* label) {
    eng::Node* parent = label->parent();
    if (!parent) return;
    const eng::Size ps = parent->contentSize();
    const double pw = ps.width, ph = ps.height;
    // Wrapping width first, then scale 1, and only then the measurement: the size read below has
    // to be that of the wrapped, unscaled text.
    label->setLineWidth(ps.width);
    label->setScale(1);
    const eng::Size ls = label->contentSize();
    const double lw = ls.width, lh = ls.height;

    int lines = ZuNodeGetUserData(label).lineCount;
    if (lines == 0) lines = static_cast<int>(ZuStringSplit(label->text(), '\n').size());
    // An empty text still gets one line's room; dividing by zero lines would be infinite.
    lines = std::max(1, lines);

    // For a 200 x 100 parent and one line measuring 150 x 64 this gives 0.8 * 100 / 64 = 1.25. The
    // area bound below is about 1.44, so 1.25 stays, and 187.5 x 80 fits at the first try.
    double s = kLabelHeightShare * ph / (kLabelLinePoints * lines);
    const double area = lw * lh;
    if (area > 0) {
        // No scale above the root of the area ratio can fit, so starting there saves shrinking
        // steps.
        const double t = std::sqrt((pw * ph) / area);
        if (t < s) s = t;
    }
    for (;;) {
        label->setScale(static_cast<float>(s));
        // Ends the loop for a parent without width or height, where no positive scale would ever
        // pass the test below.
        if (s < kLabelMinScale) break;
        if (lh * s > ph || lw * s > pw) {
            s *= kLabelShrink;
            continue;
        }
        break;
    }
    label->setPosition(static_cast<float>(pw * 0.5), static_cast<float>(ph * 0.5));
}

void applyMetrics(eng::Node* node, eng::Node* reference, const ZuNodeUserData& data) {
    // The grid is a divisor; a node with a zero in it keeps the place it has.
    if (data.grid.x == 0 || data.grid.y == 0) return;
    const eng::Size rs = ZuNodeGetViewSize(reference);
    const double m = data.margin;
    // One margin is taken off here and one off each box, which leaves equal gaps. Width 320,
    // margin 10, grid 4, position 1, size 2: 310 remain, the box starts at 10 + 77.5 = 87.5 and is
    // 155 - 10 = 145 wide. It ends at 232.5, and a box at position 3 starts at 242.5.
    const double aw = rs.width - m, ah = rs.height - m;
    const double gx = data.grid.x, gy = data.grid.y;
    const eng::Vec2 origin(static_cast<float>(m + data.position.x * aw / gx),
                           static_cast<float>(m + data.position.y * ah / gy));
    const eng::Vec2 size(static_cast<float>(data.size.x * aw / gx - m),
                         static_cast<float>(data.size.y * ah / gy - m));
    ZuNodeApplyLayout(node, origin, size, data.alignment, data.scaleMode);
    if (!data.hideImage) return;
    if (eng::Sprite* sprite = ZuNodeButtonSprite(node)) sprite->setVisible(false);
}

void scaleImage(eng::Node* image, double sx, double sy) {
    // An item's image may be absent or another kind of node; the cast passes over both.
    if (!dynamic_cast<eng::Sprite*>(image)) return;
    image->setScaleX(static_cast<float>(sx));
    image->setScaleY(static_cast<float>(sy));
}

}  // namespace

void ZuNodeApplyLayout(eng::Node* node) {
    if (!node) return;
    if (eng::TextLabel* label = ZuNodeAsLabel(node)) {
        // A label's grid metrics are not used. Without a record it keeps its own scale and
        // position.
        if (ZuNodeHasUserData(node)) fitLabel(label);
        return;
    }
    eng::Node* reference = ZuNodeGetLayoutReference(node);
    if (!reference || !ZuNodeHasUserData(node)) return;
    applyMetrics(node, reference, ZuNodeGetUserData(node));
}

void ZuNodeApplyLayout(eng::Node* node, eng::Vec2 boxOrigin, eng::Vec2 boxSize, eng::Vec2 alignment,
                       int scaleMode) {
    if (!node) return;
    eng::Node* reference = ZuNodeGetLayoutReference(node);
    if (!reference) return;
    double x = boxOrigin.x, y = boxOrigin.y;
    double w = boxSize.x, h = boxSize.y;
    const double r = w / h;

    eng::MenuItem* item = ZuNodeAsMenuItem(node);
    eng::Sprite* sprite = ZuNodeButtonSprite(node);
    // Only an image button has proportions of its own. For other nodes the box stands in, so Fit
    // finds equal ratios and changes nothing.
    double nw = w, nh = h;
    if (item) {
        item->setPosition(0, 0);
        ZuNodeSetViewSize(item, {0, 0});
        if (sprite) {
            // Measured at scale 1, since the scale left by an earlier layout pass would otherwise
            // distort the new one.
            sprite->setScale(1);
            const eng::Rect box = sprite->boundingBox();
            // A picture with no area cannot give proportions; the box stands in for it.
            if (box.size.width > 0 && box.size.height > 0) {
                nw = box.size.width;
                nh = box.size.height;
            }
        }
        ZuNodeSetViewSize(item, {static_cast<float>(w), static_cast<float>(h)});
    }

    const double nr = nw / nh;
    double sx = 1, sy = 1;
    // A box with no area (a margin larger than the cell) shows nothing: no proportions to
    // keep, and its images shrink to nothing rather than to infinities.
    const bool degenerate = !(w > 0 && h > 0);
    if (degenerate) sx = sy = 0;
    // The -1 matches no mode, so a box with no area keeps its coordinates and the zero scales.
    switch (degenerate ? -1 : scaleMode) {
        // A 50 x 50 picture in a 200 x 100 box has ratio 1 against 2: the width shrinks to 100,
        // centre alignment moves x by 50, and both scales become 2.
        case ZuNodeScaleFit:
            if (nr > r) {
                const double fitted = w / nr;
                y += (h - fitted) * 0.5 * alignment.y;
                h = fitted;
            } else {
                const double fitted = h * nr;
                x += (w - fitted) * 0.5 * alignment.x;
                w = fitted;
            }
            sx = w / nw;
            sy = h / nh;
            break;
        case ZuNodeScaleFill:
            // The overflowing axis's coordinate is replaced. Across, alignment 0 keeps the
            // picture's left edge on the box's left edge; down, the y-up placement below turns
            // the mirrored factor into top for 0 and bottom for 2.
            if (nr > r) {
                x = (w - h * nr) * 0.5 * alignment.x;
                sx = sy = h / nh;
            } else {
                y = (w / nr - h) * 0.5 * (2 - alignment.y);
                sx = sy = w / nw;
            }
            break;
        case ZuNodeScaleStretch:
            sx = w / nw;
            sy = h / nh;
            break;
        default:
            break;
    }

    // Stores the final size, which Fit may have made smaller than the box given to the item above.
    ZuNodeSetViewSize(node, {static_cast<float>(w), static_cast<float>(h)});
    const double rh = ZuNodeGetViewSize(reference).height;
    // Turns y down into the engine's y up. Buttons are placed by their centre, other nodes by
    // their lower left corner: with a reference height of 480, y 20 and h 100, the centre goes to
    // 410 and the corner to 360.
    if (item) {
        node->setPosition(static_cast<float>(x + w * 0.5), static_cast<float>(rh - y - h * 0.5));
    } else {
        node->setPosition(static_cast<float>(x), static_cast<float>(rh - y - h));
    }
    if (!item) return;
    // The scale worked out from the normal image serves all three states, so images of equal size
    // keep their size when the button is pressed.
    scaleImage(item->normalImage(), sx, sy);
    scaleImage(item->selectedImage(), sx, sy);
    scaleImage(item->disabledImage(), sx, sy);
}

void ZuNodeSetMetrixAndLayout(eng::Node* node, eng::Vec2 position, eng::Vec2 size, eng::Vec2 grid) {
    if (!node) return;
    // Starts from the existing record, so margin, alignment, scale mode and name survive the new
    // metrics.
    ZuNodeUserData data = ZuNodeGetUserData(node);
    data.position = position;
    data.size = size;
    data.grid = grid;
    ZuNodeSetUserData(node, data);
    ZuNodeApplyLayout(node);
}

void ZuNodeCopyMetrixAndLayout(eng::Node* node, const eng::Node* source) {
    // Margin, alignment and scale mode are not copied. A source without a record yields the
    // default single cell.
    const ZuNodeUserData from = ZuNodeGetUserData(source);
    ZuNodeSetMetrixAndLayout(node, from.position, from.size, from.grid);
}

// Takes the union of the boxes of each menu's first item and makes it the content size. Item
// positions are compared directly across menus, so the menus have to share one origin.
void ZuNodeFitScrollContentSize(eng::Node* scrollView) {
    eng::ScrollView* view = ZuNodeAsScrollView(scrollView);
    if (!view || !view->container()) return;
    bool found = false;
    eng::Vec2 lo, hi;
    for (const auto& child : view->container()->children()) {
        eng::Menu* menu = ZuNodeAsMenu(child.get());
        if (!menu || menu->childCount() == 0) continue;
        const eng::Node* button = menu->children().front().get();
        const eng::Vec2 p = button->position();
        const eng::Size s = button->contentSize();
        // Undoes the centre placement of ZuNodeApplyLayout to get the button's corners.
        const eng::Vec2 a(p.x - s.width * 0.5f, p.y - s.height * 0.5f);
        const eng::Vec2 b(p.x + s.width * 0.5f, p.y + s.height * 0.5f);
        if (!found) {
            lo = a;
            hi = b;
            found = true;
            continue;
        }
        lo = {std::min(lo.x, a.x), std::min(lo.y, a.y)};
        hi = {std::max(hi.x, b.x), std::max(hi.y, b.y)};
    }
    if (!found) return;
    const double viewHeight = view->viewSize().height;
    double minX = lo.x, minY = lo.y, maxX = hi.x, maxY = hi.y;
    // Repeats the left gap on the right: buttons from 10 to 300 give a width of 310.
    if (minX > 0) {
        maxX += minX;
        minX = 0;
    }
    if (minY > 0 && maxY > viewHeight) {
        maxY += minY;
        minY = 0;
    }
    // The height never falls below the view's: buttons from -200 to 470 in a view 480 high give
    // 670, a single small one gives 480.
    const eng::Size before = view->contentSize();
    const eng::Size after(static_cast<float>(maxX - minX),
                          static_cast<float>(std::max(viewHeight, maxY - minY)));
    view->setContentSize(after);
    // An unchanged size leaves the offset alone, so laying out again does not lose the user's
    // scroll position.
    if (after == before) return;
    // Content of 670 in a view of 480 gets the offset -190.
    const double top = std::min(0.0, viewHeight - after.height);
    view->setContentOffset({0, static_cast<float>(top)}, false);
}
