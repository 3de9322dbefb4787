// Tutorial tips: a popup with a title and a description over a darkened screen, with a
// hole around what the tip talks about and a bouncing arrow pointing at it. Tips become due
// when their trigger fires and show one at a time from the frame clock. Most wait for OK
// and hold the service lock meanwhile (the board's steps wait, touches are ignored); the
// swap tutorials instead leave only their two pieces touchable and end with the swap.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Actions.h"
#include "engine/Canvas.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/Shapes.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrames.h"
#include "engine/TextLabel.h"
#include "game/ZuJellyLevelVC.h"
#include "ui/ZuApp.h"
#include "ui/ZuNode.h"

namespace {

constexpr float kShowSeconds = 0.3f;
constexpr float kHideSeconds = 0.35f;
constexpr float kMaskOpacity = 0.7f;
constexpr float kArrowSwingSeconds = 0.5f;
constexpr int kTextLines = 6;
const eng::Color3 kTitleColour{58, 188, 211};
// The mascot of the tip's picture, as shares of the picture (from its top-left corner).
const eng::Vec2 kMascotPosition{0.7f, 0.55f};
const eng::Vec2 kMascotSize{0.3f, 0.43f};

enum class Hole { None, Disk, Tall, Wide };

// Where a tip points: a node of the heads-up display or a pair of cells.
struct Pointing {
    Hole hole = Hole::None;
    double scale = 1;       // the disk's size over the node's
    int cellA[2] = {0, 0};  // column, row of the swap tutorials' cells
    int cellB[2] = {0, 0};
    int moves = -1;  // moves left the swap tutorial needs; -1: any
    bool swap = false;
};

Pointing pointingOf(int32_t tipId) {
    Pointing p;
    auto swap = [&p](int ca, int ra, int cb, int rb, int moves) {
        p.swap = true;
        p.cellA[0] = ca;
        p.cellA[1] = ra;
        p.cellB[0] = cb;
        p.cellB[1] = rb;
        p.moves = moves;
        p.hole = ca == cb ? Hole::Tall : Hole::Wide;
    };
    switch (tipId) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
            p.hole = Hole::Disk;
            p.scale = 1.5;
            break;
        case 8:
        case 15:
            p.hole = Hole::Disk;
            p.scale = 2;
            break;
        case 101:
            p.hole = Hole::Disk;
            p.scale = 1.2;
            break;
        case 100:
            swap(5, 5, 5, 6, 5);
            break;
        case 102:
            swap(4, 5, 4, 6, 5);
            break;
        case 103:
            swap(4, 5, 3, 5, -1);
            break;
        case 104:
            swap(5, 4, 5, 5, 5);
            break;
        case 105:
            swap(5, 5, 4, 5, 4);
            break;
        case 106:
            swap(4, 4, 4, 5, 5);
            break;
        case 107:
            swap(4, 5, 5, 5, 4);
            break;
        default:
            break;
    }
    return p;
}

// A node's centre and size in the space of `space`.
void boxIn(eng::Node* space, eng::Node* node, eng::Vec2& centre, eng::Vec2& size) {
    const eng::Size s = node->contentSize();
    const eng::Vec2 a = space->convertToNodeSpace(node->convertToWorldSpace({0, 0}));
    const eng::Vec2 b = space->convertToNodeSpace(node->convertToWorldSpace({s.width, s.height}));
    centre = {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f};
    size = {std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

eng::Ref<eng::Sprite> pictureOf(const std::string& name) {
    if (eng::SpriteFrames::get().contains(name)) return eng::Sprite::createWithFrameName(name);
    const std::string file = ZuFileFindAsset(name);
    eng::Ref<eng::Sprite> sprite = eng::Sprite::create(file);
    if (!sprite) eng::log("Missing image asset \"%s\"", name.c_str());
    return sprite;
}

void destroyNode(eng::Node* node) {
    ZuNodeDestroy(node);
}

// The scale at which a label's text takes at most `lines` lines in a box: the text wraps
// at the width it has once scaled (the toolkit wraps at the box's own width before
// scaling down, which leaves one word a line in a narrow popup).
double scaleForLines(eng::TextLabel* label, eng::Size box, int lines) {
    constexpr double kLinePoints = 64;
    double s = 0.8 * box.height / (kLinePoints * lines);
    for (int i = 0; i < 24; ++i) {
        label->setScale(1);
        label->setLineWidth(static_cast<float>(box.width / s));
        const eng::Size size = label->contentSize();
        if (size.width <= 0 || size.height <= 0) break;
        const double taken = std::round(size.height / kLinePoints);
        const double fits = std::min(box.width / size.width, box.height / size.height);
        if (taken <= lines && fits >= s) break;
        s = std::min(fits, s * 0.9);
    }
    return s;
}

// Lays a tip's text out in its container as large as it goes on up to `maxLines` lines.
void fitText(eng::Node* container, int maxLines) {
    if (!container) return;
    eng::TextLabel* label = nullptr;
    for (const auto& child : container->children()) {
        if ((label = ZuNodeAsLabel(child.get()))) break;
    }
    if (!label) return;
    const eng::Size box = container->contentSize();
    if (box.width <= 0 || box.height <= 0) return;
    int best = 1;
    double bestScale = 0;
    for (int lines = 1; lines <= maxLines; ++lines) {
        const double s = scaleForLines(label, box, lines);
        if (s > bestScale) {
            bestScale = s;
            best = lines;
        }
    }
    const double s = scaleForLines(label, box, best);
    label->setScale(static_cast<float>(s));
    label->setPosition(box.width * 0.5f, box.height * 0.5f);
}

// A box in the controller's space, y up.
struct Area {
    float left = 0, bottom = 0, right = 0, top = 0;
    float width() const { return right - left; }
    float height() const { return top - bottom; }
    bool empty() const { return right <= left || top <= bottom; }
    bool overlaps(const Area& o) const {
        return std::min(right, o.right) > std::max(left, o.left) &&
               std::min(top, o.top) > std::max(bottom, o.bottom);
    }
    // The smallest box holding both (an empty one adds nothing).
    Area joined(const Area& o) const {
        if (o.empty() || empty()) return empty() ? o : *this;
        return {std::min(left, o.left), std::min(bottom, o.bottom), std::max(right, o.right),
                std::max(top, o.top)};
    }
    Area grown(float by) const { return {left - by, bottom - by, right + by, top + by}; }
};

Area areaAround(eng::Vec2 centre, eng::Vec2 size) {
    return {centre.x - size.x * 0.5f, centre.y - size.y * 0.5f, centre.x + size.x * 0.5f,
            centre.y + size.y * 0.5f};
}

// What a node and its subtree draw (its visible pictures and texts), in `space`.
void addDrawn(eng::Node* space, eng::Node* node, Area& into) {
    if (!node || !node->visible() || node->opacity() == 0) return;
    if (dynamic_cast<eng::Sprite*>(node) || dynamic_cast<eng::TextLabel*>(node)) {
        eng::Vec2 centre, size;
        boxIn(space, node, centre, size);
        into = into.joined(areaAround(centre, size));
    }
    for (const auto& child : node->children()) addDrawn(space, child.get(), into);
}

// Shares of the screen's short side: the gap a tip keeps to the screen's edges and to what
// it must leave in sight, and the widest it grows.
constexpr float kTipEdgeShare = 0.02f;
constexpr float kTipGapShare = 0.015f;
constexpr float kTipWidestShare = 0.9f;

// The largest picture of `aspect` (width over height) that fits in `bounds` without
// covering any of `keep`, as near `near` as it can be: the free rectangles between the
// edges of what must stay in sight are tried, the widest picture wins, and of equally
// wide ones the one nearest `near`.
Area tipPlace(const Area& bounds, const std::vector<Area>& keep, float aspect, float widest,
              eng::Vec2 near) {
    std::vector<float> lefts{bounds.left}, rights{bounds.right}, bottoms{bounds.bottom},
        tops{bounds.top};
    for (const Area& k : keep) {
        if (k.right > bounds.left && k.right < bounds.right) lefts.push_back(k.right);
        if (k.left > bounds.left && k.left < bounds.right) rights.push_back(k.left);
        if (k.top > bounds.bottom && k.top < bounds.top) bottoms.push_back(k.top);
        if (k.bottom > bounds.bottom && k.bottom < bounds.top) tops.push_back(k.bottom);
    }
    Area best;
    float bestWidth = 0, bestDistance = 0;
    for (const float l : lefts) {
        for (const float r : rights) {
            if (r <= l) continue;
            for (const float b : bottoms) {
                for (const float t : tops) {
                    if (t <= b) continue;
                    const Area free{l, b, r, t};
                    if (std::any_of(keep.begin(), keep.end(),
                                    [&free](const Area& k) { return k.overlaps(free); })) {
                        continue;
                    }
                    const float w = std::min({free.width(), free.height() * aspect, widest});
                    const float h = w / aspect;
                    // The picture's centre as near `near` as the free rectangle lets it.
                    const eng::Vec2 c{std::clamp(near.x, l + w * 0.5f, r - w * 0.5f),
                                      std::clamp(near.y, b + h * 0.5f, t - h * 0.5f)};
                    const float distance = std::hypot(c.x - near.x, c.y - near.y);
                    if (w > bestWidth + 1 || (w > bestWidth - 1 && distance < bestDistance)) {
                        bestWidth = std::max(w, bestWidth);
                        bestDistance = distance;
                        best = areaAround(c, {w, h});
                    }
                }
            }
        }
    }
    return best;
}

// The popup's box: the tip's picture as large as it goes where it leaves the heads-up
// display, the settings corner, the hole and the arrow in sight, as near the hole as it
// can be (a tip without one, near the screen's centre).
void layoutPopup(ZuJellyLevelVC& level, const Area& hole) {
    const eng::Size own = level.contentSize();
    const float shortSide = std::min(own.width, own.height);
    const float gap = kTipGapShare * shortSide;
    std::vector<Area> keep;
    auto keepDrawn = [&](eng::Node* node, float reach) {
        Area drawn;
        addDrawn(&level, node, drawn);
        if (!drawn.empty()) keep.push_back(drawn.grown(gap + reach));
    };
    keepDrawn(level.mMovesPanel, 0);
    keepDrawn(level.mGoalSlot, 0);
    for (const ZuJellyReceipe& r : level.receipes) keepDrawn(r.viewButton, 0);
    for (const ZuBonusWidget& w : level.restWidgets) keepDrawn(w.parent.get(), 0);
    if (level.app) keepDrawn(level.app->mSettingsView.get(), 0);
    if (!hole.empty()) keep.push_back(hole.grown(gap));
    if (level.tipArrow) {
        // It bounces by a tenth of its long side.
        const eng::Vec2 size{level.tipArrow->contentSize().width * level.tipArrow->scaleX(),
                             level.tipArrow->contentSize().height * level.tipArrow->scaleY()};
        keepDrawn(level.tipArrow, 0.1f * std::max(std::fabs(size.x), std::fabs(size.y)));
    }

    float aspect = 5.0f / 3;
    if (eng::Ref<eng::Sprite> picture = pictureOf("popup_bg.png")) {
        const eng::Size s = picture->contentSize();
        if (s.width > 0 && s.height > 0) aspect = s.width / s.height;
    }
    const float edge = kTipEdgeShare * shortSide;
    const Area bounds{edge, edge, own.width - edge, own.height - edge};
    const eng::Vec2 near =
        hole.empty() ? eng::Vec2{own.width * 0.5f, own.height * 0.5f}
                     : eng::Vec2{(hole.left + hole.right) * 0.5f, (hole.bottom + hole.top) * 0.5f};
    const Area box = tipPlace(bounds, keep, aspect, kTipWidestShare * shortSide, near);
    if (box.empty() || own.width <= 0 || own.height <= 0) {
        // Nowhere in the clear: the middle of the screen.
        ZuNodeSetMetrixAndLayout(level.tipPopup, {0.1f, 0.25f}, {0.8f, 0.5f}, {1, 1});
        return;
    }
    // The layout grid runs down from the top.
    ZuNodeSetMetrixAndLayout(level.tipPopup, {box.left, own.height - box.top},
                             {box.width(), box.height()}, {own.width, own.height});
}

}  // namespace

// ---- triggers and the tip step ----

bool ZuJellyLevelVC::tipTriggerHolds(const ZuJellyLevelTip& tip) {
    const std::string& type = tip.triggerType;
    const long data = tip.triggerData;
    if (type == "remainingStrokes") return movesLeft <= data;
    if (type == "tile") return hintCellA && hintCellA->id == data;
    if (type == "receipe") {
        return data >= 0 && static_cast<size_t>(data) < receipes.size() &&
               receipes[static_cast<size_t>(data)].value == 0;
    }
    if (type == "star") {
        return data >= 1 && static_cast<size_t>(data) <= levelInfo.paliers.size() &&
               score >= levelInfo.paliers[static_cast<size_t>(data - 1)];
    }
    if (type == "jelly") return jellyTotal - jellyCount > 0;
    return false;
}

void ZuJellyLevelVC::tipsUpdate() {
    for (size_t i = 0; i < tips.size(); ++i) {
        ZuJellyLevelTip& tip = tips[i];
        if (!tip.triggerType.empty()) {
            if (!tipTriggerHolds(tip)) continue;
            tip.triggerType.clear();
            tipTimer = 0;
        }
        const double wait = static_cast<double>(tip.delay / 1000);
        if (!tipsEnabled || currentTip >= 0 || tipTimer <= wait || tip.shown) continue;
        // One tip at a time; the later ones wait for the next frame.
        tipShow(static_cast<int32_t>(i));
        return;
    }
}

// ---- showing ----

bool ZuJellyLevelVC::tipShow(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= tips.size()) return false;
    ZuJellyLevelTip& tip = tips[static_cast<size_t>(index)];
    const Pointing pointing = pointingOf(tip.tipId);
    ZuJellyCell* a = nullptr;
    ZuJellyCell* b = nullptr;
    if (pointing.swap) {
        a = getCell(pointing.cellA[0], pointing.cellA[1]);
        b = getCell(pointing.cellB[0], pointing.cellB[1]);
        // Only over the move the hint shows, at the right moment; tried again next frame.
        const bool hinted = a && b && a->tile && b->tile && hintCellA == a && hintCellB == b;
        if (!hinted || (pointing.moves >= 0 && movesLeft != pointing.moves)) return false;
    }

    // What the hole goes round, in the controller's space.
    eng::Vec2 centre, size;
    eng::Node* target = nullptr;
    Hole hole = pointing.hole;
    switch (tip.tipId) {
        case 1:
            target = receipes.empty() ? nullptr : receipes[0].viewCheck;
            break;
        case 2:
        case 3:
        case 4:
            target = receipes.empty() ? nullptr : receipes[0].viewCount;
            break;
        case 5:
            target = receipes.size() < 2 ? nullptr : receipes[1].viewCount;
            break;
        case 8:
        case 15:
            target = mJellyLabel;
            break;
        case 101:
            target = mMovesCentre;
            break;
        default:
            break;
    }
    const float cell = static_cast<float>(std::max(cellSize, 1));
    if (pointing.swap) {
        const eng::Vec2 pa = a->getPosition(), pb = b->getPosition();
        centre = {(pa.x + pb.x) * 0.5f, (pa.y + pb.y) * 0.5f};
        const auto p = static_cast<float>(cellSize + cellSpacing);
        size = hole == Hole::Tall ? eng::Vec2{p, 2 * p} : eng::Vec2{2 * p, p};
    } else if (target) {
        eng::Vec2 nodeSize;
        boxIn(this, target, centre, nodeSize);
        const auto k = static_cast<float>(pointing.scale);
        size = {nodeSize.x * k, nodeSize.y * k};
    } else {
        hole = Hole::None;
    }

    currentTip = index;
    tipMask = createSubview(this, "");
    tipPopup = createSubview(this, "");
    tipHoldsLock = false;
    tipOkButton = nullptr;
    tipArrow = nullptr;

    const char* maskImage = hole == Hole::Disk   ? "popup_mask_disk.png"
                            : hole == Hole::Tall ? "popup_mask_tall_rectangle.png"
                            : hole == Hole::Wide ? "popup_mask_wide_rectangle.png"
                                                 : "";
    createTipMask(tipMask, maskImage, centre, size);

    if (pointing.swap) {
        const eng::Vec2 at = a->getPosition() + eng::Vec2{0, cell * 0.5f + cell};
        tipArrow = createTipArrow(tipPopup, "arrow_down.png", at, {cell, 2 * cell});
        for (auto& c : cells) c.touchEnabled = false;
        a->touchEnabled = b->touchEnabled = true;
    } else if (hole != Hole::None) {
        tipArrow = createTipArrow(tipPopup, "arrow_left.png",
                                  centre + eng::Vec2{cell * 0.5f + cell, 0}, {2 * cell, cell});
    }
    layoutPopup(*this, hole != Hole::None ? areaAround(centre, size) : Area{});
    // The arrow is placed in the controller's space; the popup box moved, so it follows
    // in a holder of its own that stays at the controller's origin.
    if (tipArrow) {
        const eng::Vec2 offset = tipPopup->position();
        tipArrow->setPosition(tipArrow->position() - offset);
    }

    // The picture keeps its shape (its mascot is never squashed or stretched): the popup's
    // box only bounds it, and everything is laid out on the picture itself.
    eng::MenuItem* bg = createImage(tipPopup, {0, 0}, {1, 1}, {1, 1}, "popup_bg.png");
    eng::Node* sheet = bg ? static_cast<eng::Node*>(bg) : tipPopup;
    if (bg) {
        ZuNodeSetName(bg, "level_tip_bg");
        nodeSetZOrder(bg, -1);
    }
    // Where the picture's mascot stands, in its lower right corner: nothing is written there.
    if (eng::Node* mascot = createSubview(sheet, "")) {
        ZuNodeSetMetrixAndLayout(mascot, kMascotPosition, kMascotSize, {1, 1});
        ZuNodeSetName(mascot, "level_tip_mascot");
    }
    const eng::Vec2 grid{10, 10};
    if (eng::MenuItem* title = createLabel(sheet, {0.6f, 0.6f}, {8.8f, 1.4f}, grid, tip.titleTid,
                                           ZuLabelCenter, true, false, 1)) {
        setLabelColor(title, kTitleColour);
        fitText(title, 1);
    }
    // The text and the button keep to the mascot's left.
    if (pointing.swap) {
        if (eng::MenuItem* text = createLabel(sheet, {0.6f, 2.2f}, {6.2f, 6.8f}, grid,
                                              tip.descriptionTid, ZuLabelCenter, false, false, 3)) {
            setLabelColor(text, mColorDarkTeal);
            fitText(text, kTextLines);
        }
    } else {
        tipHoldsLock = true;
        if (app) app->incServiceLock();
        if (eng::MenuItem* text = createLabel(sheet, {0.6f, 2.2f}, {6.2f, 5}, grid,
                                              tip.descriptionTid, ZuLabelCenter, false, false, 3)) {
            setLabelColor(text, mColorDarkTeal);
            fitText(text, kTextLines);
        }
        tipOkButton = createButton(sheet, {1.3f, 7.25f}, {5.2f, 1.95f}, grid, "fb_bouton ok.png");
        if (tipOkButton) {
            createLabel(tipOkButton, {0, 0.15f}, {1, 0.7f}, {1, 1}, "ok", ZuLabelCenter, false,
                        true, 1);
            // The button lives inside the level: a reference to the level from its callback
            // would keep both alive for good.
            tipOkButton->setCallback([this](eng::MenuItem* sender) { tipEndAction(sender); });
        }
    }

    tip.shown = true;
    animateAlpha(tipPopup, 0, 1, kShowSeconds);
    animateAlpha(tipMask, 0, kMaskOpacity, kShowSeconds);
    return true;
}

eng::Node* ZuJellyLevelVC::createTipMask(eng::Node* parent, const std::string& maskImage,
                                         eng::Vec2 centre, eng::Vec2 size) {
    if (!parent) return nullptr;
    const eng::Size own = contentSize();
    eng::Ref<eng::Sprite> hole = maskImage.empty() ? nullptr : pictureOf(maskImage);
    eng::Ref<eng::Canvas> canvas = hole ? eng::Canvas::create(own) : nullptr;
    if (!canvas) {
        eng::Ref<eng::ColorRect> dark = eng::ColorRect::create({0, 0, 0, 255}, own);
        parent->addChild(dark);
        return dark.get();
    }
    // Opaque black with the picture's shape cut out of it: the hole takes the picture's
    // alpha away from the mask.
    const eng::Size picture = hole->contentSize();
    if (picture.width > 0 && picture.height > 0) {
        hole->setScaleX(size.x / picture.width);
        hole->setScaleY(size.y / picture.height);
    }
    hole->setPosition(centre);
    hole->setBlend(eng::Blend::Erase);
    canvas->begin({0, 0, 0, 255});
    canvas->visit(*hole);
    canvas->end();
    eng::Ref<eng::Sprite> mask = eng::Sprite::create(canvas->texture());
    mask->setPosition(own.width * 0.5f, own.height * 0.5f);
    parent->addChild(mask);
    return mask.get();
}

eng::Node* ZuJellyLevelVC::createTipArrow(eng::Node* parent, const std::string& arrowImage,
                                          eng::Vec2 position, eng::Vec2 size) {
    if (!parent) return nullptr;
    eng::Ref<eng::Sprite> arrow = pictureOf(arrowImage);
    if (!arrow) arrow = eng::Sprite::create();
    const eng::Size picture = arrow->contentSize();
    if (picture.width > 0 && picture.height > 0) {
        arrow->setScaleX(size.x / picture.width);
        arrow->setScaleY(size.y / picture.height);
    }
    arrow->setPosition(position);
    // Towards what it points at and back, a tenth of its length each way.
    const bool across = size.x >= size.y;
    const eng::Vec2 swing = across ? eng::Vec2{-size.x * 0.1f, 0} : eng::Vec2{0, -size.y * 0.1f};
    arrow->runAction(eng::act::loopForever(
        eng::act::chain({eng::act::moveBy(kArrowSwingSeconds, swing),
                         eng::act::moveBy(kArrowSwingSeconds, eng::Vec2{} - swing)})));
    parent->addChild(arrow, 1);
    return arrow.get();
}

// ---- ending ----

void ZuJellyLevelVC::tipEndAction(eng::Node* sender) {
    (void)sender;
    if (!tipPopup) return;
    if (paused) resume();
    if (tipHoldsLock && app) app->decServiceLock();
    nodeClearAllButtonCallbacks(tipPopup);
    // While it fades out its button would still take the taps meant for the board.
    if (tipOkButton) {
        if (eng::Menu* menu = ZuNodeAsMenu(tipOkButton->parent())) menu->setTouchEnabled(false);
    }
    nodeFadeOutAndDestroy(tipPopup);
    animateAlpha(tipMask, kMaskOpacity, 0, kHideSeconds, eng::act::callWithNode(&destroyNode));
    currentTip = -1;
    tipPopup = tipMask = tipArrow = nullptr;
    tipOkButton = nullptr;
    tipHoldsLock = false;
    for (auto& cell : cells) cell.touchEnabled = true;
}

void ZuJellyLevelVC::tipUnlockAction(eng::Node* node) {
    (void)node;
    tipsEnabled = true;
}

void ZuJellyLevelVC::tipsDrop() {
    if (tipHoldsLock && app) app->decServiceLock();
    currentTip = -1;
    tipPopup = tipMask = tipArrow = nullptr;
    tipOkButton = nullptr;
    tipHoldsLock = false;
}
