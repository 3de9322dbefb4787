// Where the level screen's nodes go in portrait and in landscape (the controller's layout
// hook), the time bar and the seconds of a timed level, and the board's tiles placed on
// the clipping zone again whenever the screen is laid out: re-centred, and sized again
// when the board area changed so much that the board would no longer fit it.
#include <algorithm>
#include <cstring>

#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrames.h"
#include "game/ZuJellyLevelVC.h"
#include "ui/ZuApp.h"
#include "ui/ZuNode.h"
#include "utils/ZuString.h"

namespace {

constexpr eng::Color3 kBoardFill{78, 78, 78};
constexpr eng::Color3 kBoardInner{65, 65, 65};
constexpr eng::Color3 kTimeNormal{58, 188, 211};
constexpr eng::Color3 kTimeWarning{254, 95, 29};
constexpr long kWarningSeconds = 10;
// "/", then two no-break spaces.
const std::string kTargetPrefix = "/\xC2\xA0\xC2\xA0";

struct Metrics {
    eng::Vec2 position, size, grid;
};

// A row of the layout table: the node's name and its metrics in each orientation.
struct Row {
    const char* name;
    Metrics portrait, landscape;
};

const Row kRows[] = {
    {"partie_jauge_temps_bg.png",
     {{0.25f, 0.2f}, {0.75f, 0.6f}, {1, 15}},
     {{0, 0.25f}, {1, 0.6f}, {15, 1}}},
    {"partie_jauge_temps_fg.png", {{11, 8}, {350, 26}, {375, 44}}, {{8, 14}, {26, 350}, {44, 375}}},
    {"partie_border_left.png", {{0, 0}, {1, 1}, {1, 15}}, {{0, 0}, {1, 1}, {15, 1}}},
    {"partie_border_right.png", {{0, 14}, {1, 1}, {1, 15}}, {{14, 0}, {1, 1}, {15, 1}}},
    {"level_bonus_icon", {{2, 1.5f}, {6, 6}, {10, 10}}, {{2, 2}, {6, 6}, {10, 10}}},
    {"level_bonus_count_bg", {{7.5f, 4}, {5, 5}, {10, 10}}, {{-1.5f, 6.5f}, {5, 5}, {10, 10}}},
    {"level_slot_label", {{17, 52}, {40, 34}, {75, 135}}, {{1, 0.3f}, {1, 0.5f}, {3, 1}}},
    {"level_slot_check", {{21, 83}, {32, 32}, {75, 135}}, {{1.8f, 0.3f}, {1, 0.5f}, {3, 1}}},
    {"level_slot_icon",
     {{-0.2f, -0.2f}, {1.4f, 1.4f}, {1, 3}},
     {{-0.2f, -0.2f}, {1.4f, 1.4f}, {3, 1}}},
    {"level_slot_star", {{0, -0.4f}, {1.6f, 1.6f}, {10, 1}}, {{2.5f, -3}, {5, 6}, {10, 10}}},
    {"level_slot_star_label", {{5, 0.15f}, {4, 0.7f}, {10, 1}}, {{1.6f, 6.3f}, {6, 3}, {10, 10}}},
    {"level_slot_star_score_label",
     {{1.5f, 0.15f}, {3.5f, 0.7f}, {10, 1}},
     {{1.6f, 2.7f}, {6, 3}, {10, 10}}},
    {"level_slot_jelly", {{0.15f, 0}, {0.73f, 3}, {1, 10}}, {{0, 0.2f}, {3, 0.6f}, {10, 1}}},
    {"level_slot_jelly_label",
     {{0.1f, 3.1f}, {0.8f, 2.8f}, {1, 10}},
     {{3, 0.28f}, {2.5f, 0.5f}, {10, 1}}},
    {"level_slot_jelly_label_separator",
     {{0.06f, 5.7f}, {0.8f, 1}, {1, 10}},
     {{5.5f, 0.28f}, {1, 0.5f}, {10, 1}}},
    {"level_slot_jelly_label2",
     {{0.1f, 6.5f}, {0.8f, 2.8f}, {1, 10}},
     {{6.5f, 0.28f}, {2.5f, 0.5f}, {10, 1}}},
    {"level_banner", {{0, 5}, {1, 2}, {1, 15}}, {{0, 3}, {1, 2}, {1, 10}}},
};

const Row* findRow(const std::string& name) {
    for (const Row& row : kRows) {
        if (name == row.name) return &row;
    }
    return nullptr;
}

void apply(eng::Node* node, const Metrics& m) {
    ZuNodeSetMetrixAndLayout(node, m.position, m.size, m.grid);
}

// The number d of a name that is exactly `prefix` followed by one more character.
bool numbered(const std::string& name, const char* prefix, double& d) {
    const size_t n = std::strlen(prefix);
    if (name.size() != n + 1 || name.compare(0, n, prefix) != 0) return false;
    d = static_cast<double>(ZuStringToLong(name.substr(n)));
    return true;
}

eng::Vec2 v(double x, double y) {
    return {static_cast<float>(x), static_cast<float>(y)};
}

}  // namespace

bool ZuJellyLevelVC::nodeLayout(eng::Node* node) {
    const std::string name = ZuNodeGetName(node);
    if (name.empty()) return false;
    const bool portrait = ZuUtilsDeviceOrientationIsPortrait();

    if (name == "partie_slot_dash.png") {
        ZuNodeUserData data = ZuNodeGetUserData(node);
        data.position = portrait ? eng::Vec2{3, 0} : eng::Vec2{0, 3};
        data.size = portrait ? eng::Vec2{6, 1} : eng::Vec2{1, 1.2f};
        data.grid = portrait ? eng::Vec2{10, 15} : eng::Vec2{5, 9};
        data.alignment = portrait ? eng::Vec2{1, 1} : eng::Vec2{0, 1};
        ZuNodeSetUserData(node, data);
        ZuNodeApplyLayout(node);
        return true;
    }
    double d = 0;
    if (numbered(name, "level_bonus_", d)) {
        if (portrait) {
            apply(node, {v(1.15 + 1.3 * d, 9), {1, 1}, {6.4f, 10}});
        } else {
            apply(node, {v(9, 0.2 + 1.1 * d), {1, 1}, {10, 6.4f}});
        }
        return true;
    }
    if (numbered(name, "level_slot_", d)) {
        double y0 = 0;
        for (auto& receipe : receipes) {
            if (receipe.viewButton != node || receipe.value != 0) continue;
            // A finished recipe's slot stands out a little, greyed.
            y0 = -0.1;
            nodeSetEnabled(receipe.viewBackground, false, true);
            nodeSetEnabled(receipe.viewIcon, false, true);
        }
        if (portrait) {
            apply(node, {v(2.2 + 0.9 * d, y0), {1, 1}, {9, 5}});
        } else {
            apply(node, {v(y0, 2.2 + 0.9 * d), {1, 1}, {5, 9}});
        }
        return true;
    }
    if (name == "level_slot_star_label") {
        const long target = levelInfo.paliers.empty() ? 0 : levelInfo.paliers.front();
        // No-break spaces: the label wraps at its box's width, which must not part "/" from
        // the number.
        setLabelText(node, (portrait ? kTargetPrefix : "") + localizeText(ZuStringConvert(target)),
                     false);
    } else if (name == "level_slot_star_score_label") {
        setLabelAlignement(node, portrait ? ZuLabelRight : ZuLabelCenter);
    } else if (name == "level_slot_jelly_label_separator") {
        node->setScale(1);
        node->setRotation(0);
    }
    if (const Row* row = findRow(name)) {
        apply(node, portrait ? row->portrait : row->landscape);
        if (name == "level_slot_jelly_label_separator" && portrait) {
            node->setScale(4);
            node->setRotation(60);
        }
        return true;
    }

    if (name == "partie_fond_score_jauge") {
        if (!mGaugeProxy) return true;
        node->setContentSize(mGaugeProxy->contentSize());
        node->setPosition(mGaugeProxy->position());
        eng::Sprite* proxy = ZuNodeButtonSprite(mGaugeProxy);
        eng::Sprite* picture = ZuNodeButtonSprite(node);
        if (proxy && picture) {
            picture->setScaleX(proxy->scaleX());
            picture->setScaleY(proxy->scaleY());
        }
        levelScreenLayoutNeedle();
        return true;
    }
    if (name == "mTimeProgressBarFg") {
        ZuNodeApplyLayout(node);
        if (!mTimeBarProxy) return true;
        const eng::Size proxySize = mTimeBarProxy->contentSize();
        node->setContentSize(proxySize);
        node->setPosition(proxySize.width * 0.5f, proxySize.height * 0.5f);
        eng::Sprite* proxy = ZuNodeButtonSprite(mTimeBarProxy);
        eng::Sprite* bar = ZuNodeButtonSprite(node);
        if (proxy && bar) {
            bar->setScaleX(proxy->scaleX());
            bar->setScaleY(proxy->scaleY());
        }
        if (proxy) proxy->setVisible(false);
        mTimeBarStencil = nodeUpdateClipperStencil(node->parent(), node);
        // The bar keeps showing the time left, as it did before the new layout.
        timeBarUpdate(timeBarFraction);
        return true;
    }
    if (name == "levelClippingZone") {
        ZuNodeApplyLayout(node);
        levelLayoutTiles();
        if (currentTip >= 0 && static_cast<size_t>(currentTip) < tips.size()) {
            // Shown again at the new layout.
            tips[static_cast<size_t>(currentTip)].shown = false;
            tipEndAction(nullptr);
        }
        return true;
    }
    return false;
}

// ---- the time bar and the seconds ----

void ZuJellyLevelVC::timeBarUpdate(double fraction) {
    timeBarFraction = std::clamp(fraction, 0.0, 1.0);
    if (!mTimeBarStencil || !mTimeBarProxy) return;
    const eng::Size size = mTimeBarProxy->contentSize();
    const auto f = static_cast<float>(timeBarFraction);
    if (ZuUtilsDeviceOrientationIsPortrait()) {
        mTimeBarStencil->setPosition(size.width * f, 0);
    } else {
        mTimeBarStencil->setPosition(0, size.height * f);
    }
}

void ZuJellyLevelVC::timeLabelUpdate(const std::string& text, long seconds) {
    if (!mMovesLabel || getLabelText(mMovesLabel) == text) return;
    setLabelColor(mMovesLabel, seconds <= kWarningSeconds ? kTimeWarning : kTimeNormal);
    setLabelText(mMovesLabel, text, false);
}

// ---- the board's tiles ----

ZuJellyLevelVC::BoardGeometry ZuJellyLevelVC::boardGeometryFor(int areaWidth, int areaHeight) {
    BoardGeometry g;
    if (rows <= 0) return g;
    const int margin = static_cast<int>((areaHeight / rows) * 0.1);
    int provisional = (areaHeight - 2 * margin) / rows;
    // A board must fit across the area too (a nine-column board on a phone held upright).
    const int span = mMaxColumn >= mMinColumn ? mMaxColumn - mMinColumn + 1 : columns;
    if (areaWidth > 0 && span > 0) {
        const int across = static_cast<int>((areaWidth / span) * 0.1);
        provisional = std::min(provisional, (areaWidth - 2 * across) / span);
    }
    const int wanted = provisional * 4 / 70;
    g.cellSpacing = 1;
    while (g.cellSpacing < wanted) g.cellSpacing *= 2;
    // A board of many rows on a small screen still needs cells of at least a point.
    g.cellSize = std::max(1, provisional - g.cellSpacing);
    g.tileSize = g.cellSize;
    const std::vector<std::string>& selected = getAnimationFiles("tile_TileSelected");
    if (selected.empty()) return g;
    const eng::Ref<eng::SheetFrame> frame = eng::SpriteFrames::get().find(selected.front());
    if (!frame) return g;
    const eng::Size full = frame->sourceSize().width > 0 ? frame->sourceSize() : frame->rect().size;
    g.tileSize = static_cast<int32_t>(full.width * 74 / 88);
    return g;
}

void ZuJellyLevelVC::levelLayoutTiles() {
    if (!mLevelClippingZone || cells.empty()) return;
    // Pieces on their way land now: their moves end where the board was.
    for (auto& cell : cells) {
        for (eng::Node* view : {cell.viewJelly, cell.viewId, cell.viewIce, cell.viewChaine,
                                cell.viewSelection, cell.viewFx}) {
            if (view) ZuNodeResumeAnimations(view, kZuNodeTagPosition);
        }
    }
    bool resized = false;
    if (mBoardArea && cellSize > 0) {
        const eng::Size area = mBoardArea->contentSize();
        const BoardGeometry g =
            boardGeometryFor(static_cast<int>(area.width), static_cast<int>(area.height));
        if (g.cellSize > 0 && g.cellSize != cellSize) {
            levelResizeBoard(g);
            resized = true;
        }
    }
    const eng::Size zone = mLevelClippingZone->contentSize();
    const eng::Vec2 centre{zone.width * 0.5f, zone.height * 0.5f};
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < columns; ++c) {
            ZuJellyCell* cell = getCell(c, r);
            if (!cell || !cell->tile) continue;
            if (eng::Node* menu = cell->tile->parent()) menu->setPosition(centre);
            cell->updatePosition();
        }
    }
    levelLayoutOutline(resized);
}

void ZuJellyLevelVC::levelResizeBoard(const BoardGeometry& g) {
    const float k = static_cast<float>(g.cellSize) / static_cast<float>(cellSize);
    cellSize = g.cellSize;
    cellSpacing = g.cellSpacing;
    tileSize = g.tileSize;
    const int pitchColumns = mMaxColumn - mMinColumn;
    const int pitchRows = mMaxRow - mMinRow;
    const double originX =
        static_cast<int>(-((pitchColumns + 1) * cellSize + pitchColumns * cellSpacing) / 2.0);
    const double originY =
        static_cast<int>(((pitchRows + 1) * cellSize + pitchRows * cellSpacing) / 2.0);
    const double pitch = cellSize + cellSpacing;
    const float size = static_cast<float>(cellSize);
    for (auto& cell : cells) {
        if (cell.tile) {
            cell.tile->setContentSize({size, size});
            cell.tile->setPosition(
                static_cast<float>(originX + pitch * (cell.column() - mMinColumn) + cellSize / 2.0),
                static_cast<float>(originY - pitch * (cell.row() - mMinRow) - cellSize / 2.0));
            for (const auto& child : cell.tile->children()) {
                auto* picture = dynamic_cast<eng::Sprite*>(child.get());
                if (!picture) continue;
                picture->setPosition(static_cast<float>(cellSize / 2),
                                     static_cast<float>(cellSize / 2));
                const float width = picture->contentSize().width;
                if (width > 0) picture->setScale(static_cast<float>(pitch * 1.2 / width));
            }
        }
        for (eng::Node* view : {cell.viewJelly, cell.viewId, cell.viewIce, cell.viewChaine,
                                cell.viewSelection, cell.viewFx}) {
            if (!view) continue;
            view->setScaleX(view->scaleX() * k);
            view->setScaleY(view->scaleY() * k);
        }
    }
}

void ZuJellyLevelVC::levelLayoutOutline(bool redraw) {
    if (!mLevelBackground) return;
    if (redraw || !bgShape.sprite) {
        if (bgShape.sprite) bgShape.sprite->removeFromParent(true);
        bgShape.sprite = nullptr;
        bgShape.draw(mLevelBackground, &cells, columns, rows, cellSpacing, kBoardFill, kBoardInner);
        return;
    }
    const eng::Size area = mLevelBackground->contentSize();
    bgShape.sprite->setPosition(
        area.width * 0.5f + static_cast<float>((bgShape.minX() + bgShape.maxX()) / 2),
        area.height * 0.5f + static_cast<float>((bgShape.minY() + bgShape.maxY()) / 2));
}
