// Where the level screen's nodes go in portrait and in landscape (the controller's layout
// hook), the time bar and the seconds of a timed level, and the board's tiles placed on
// the clipping zone again whenever the screen is laid out: re-centred, and sized again
// when the board area changed so much that the board would no longer fit it.
#include <algorithm>
#include <cmath>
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
// The board keeps this share of a cell free on each side of its area.
constexpr double kBoardMarginCells = 0.25;
// "/", then two no-break spaces.
const std::string kTargetPrefix = "/\xC2\xA0\xC2\xA0";

// Position and size are counted in units of the grid beside them, so a row's three vectors have to
// be changed together. Many landscape values are the portrait ones with x and y exchanged, such as
// {0, 14} in {1, 15} becoming {14, 0} in {15, 1}.
struct Metrics {
    eng::Vec2 position, size, grid;
};

// A row of the layout table: the node's name and its metrics in each orientation.
struct Row {
    const char* name;
    Metrics portrait, landscape;
};

const Row kRows[] = {
    {"partie_jauge_temps_fg.png", {{11, 8}, {350, 26}, {375, 44}}, {{8, 14}, {26, 350}, {44, 375}}},
    {"partie_border_left.png", {{0, 0}, {1, 1}, {1, 15}}, {{0, 0}, {1, 1}, {15, 1}}},
    {"partie_border_right.png", {{0, 14}, {1, 1}, {1, 15}}, {{14, 0}, {1, 1}, {15, 1}}},
    {"level_bonus_icon", {{2, 1.5f}, {6, 6}, {10, 10}}, {{2, 2}, {6, 6}, {10, 10}}},
    {"level_bonus_count_bg", {{7.5f, 4}, {5, 5}, {10, 10}}, {{-1.5f, 6.5f}, {5, 5}, {10, 10}}},
    {"level_slot_label", {{17, 52}, {40, 34}, {75, 135}}, {{1, 0.3f}, {1, 0.5f}, {3, 1}}},
    {"level_slot_check", {{21, 83}, {32, 32}, {75, 135}}, {{1.8f, 0.3f}, {1, 0.5f}, {3, 1}}},
    // The picture stays inside its slot: reaching past it, it ran off the screen's edge.
    {"level_slot_icon", {{0.1f, 0.1f}, {0.8f, 0.8f}, {1, 3}}, {{0.1f, 0.1f}, {0.8f, 0.8f}, {3, 1}}},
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
    // "level_slot_3" gives 3, while "level_slot_icon" and "level_slot_10" are refused for their
    // length. d is left untouched on refusal.
    const size_t n = std::strlen(prefix);
    if (name.size() != n + 1 || name.compare(0, n, prefix) != 0) return false;
    d = static_cast<double>(ZuStringToLong(name.substr(n)));
    return true;
}

using HudBox = ZuJellyLevelVC::HudBox;

// Shares of the screen's short side.
constexpr float kEdgeShare = 0.015f;     // the gap kept to the screen's edges
constexpr float kSettingsShare = 0.15f;  // the settings corner, bottom left (the app's)
// Upright: the band above the board (share of the width, at most of the height) and the
// band below it. Sideways: the columns beside the board.
constexpr float kTopBandWidthShare = 0.24f, kTopBandHeightShare = 0.15f;
constexpr float kBottomBandWidthShare = 0.17f, kBottomBandHeightShare = 0.11f;
constexpr float kColumnMinShare = 0.2f, kColumnMaxShare = 0.3f;
// The score dial is larger than the moves panel and its stars turn outside it: the panel
// takes this share of its square.
constexpr float kMovesPanelShare = 1 / 1.4f;
// Pictures' shapes (width over height) the goal slots are sized to.
constexpr float kScoreSlotUpright = 6, kScoreSlotSideways = 1.5f;
constexpr float kJellySlotUpright = 48.0f / 130, kJellySlotSideways = 130.0f / 48;
constexpr float kReceipeSlotUpright = 75.0f / 135, kReceipeSlotSideways = 3;
// A finished recipe's slot moves out by this share of its size.
constexpr float kFinishedShare = 0.1f;
// A booster's count badge reaches past its slot: a quarter of it to the right (upright),
// and 0.15 of it to the left and below (sideways); slots keep a tenth apart.
// A few boosters on a large screen stay buttons, not plates.
constexpr float kLargestBoosterShare = 0.16f;
constexpr float kBoosterReach = 0.25f, kBoosterSideReach = 0.15f, kBoosterGap = 0.1f;

// The node placed on a box in points of its reference (the level view).
void place(eng::Node* node, const HudBox& box) {
    const eng::Node* reference = ZuNodeGetLayoutReference(node);
    if (!reference || box.w <= 0 || box.h <= 0) return;
    const eng::Size size = ZuNodeGetViewSize(reference);
    ZuNodeUserData data = ZuNodeGetUserData(node);
    data.position = {box.x, box.y};
    data.size = {box.w, box.h};
    data.grid = {size.width, size.height};
    data.margin = 0;
    ZuNodeSetUserData(node, data);
    ZuNodeApplyLayout(node);
}

// A box of `aspect` (width over height) as large as fits in `area`, centred in it.
HudBox fitted(const HudBox& area, float aspect) {
    HudBox b = area;
    if (area.w <= 0 || area.h <= 0 || aspect <= 0) return b;
    if (area.w / area.h > aspect) {
        b.w = area.h * aspect;
        b.x = area.x + (area.w - b.w) / 2;
    } else {
        b.h = area.w / aspect;
        b.y = area.y + (area.h - b.h) / 2;
    }
    return b;
}

// `count` square booster slots in `area`, in one line or two, as large as they fit:
// along the area's width when `across` (upright), else down its height.
std::vector<HudBox> boosterSlots(const HudBox& area, size_t count, bool across, float largest) {
    std::vector<HudBox> out;
    if (count == 0 || area.w <= 0 || area.h <= 0) return out;
    // One slot with its badge and gap takes (1 + reach + gap) along the line; across it
    // 1 + gap upright, where the badge stays within the slot's height, and 1 + 0.15 + gap
    // sideways.
    const float along = 1 + (across ? kBoosterReach : kBoosterSideReach) + kBoosterGap;
    const float side = 1 + (across ? 0 : kBoosterSideReach) + kBoosterGap;
    const float length = across ? area.w : area.h, depth = across ? area.h : area.w;
    const auto fit = [&](size_t lines) {
        const size_t perLine = (count + lines - 1) / lines;
        return std::min(length / (static_cast<float>(perLine) * along),
                        depth / (static_cast<float>(lines) * side));
    };
    const size_t lines = fit(2) > fit(1) ? 2 : 1;
    const float b = std::min(largest, fit(lines));
    const size_t perLine = (count + lines - 1) / lines;
    for (size_t i = 0; i < count; ++i) {
        const size_t line = i / perLine, at = i % perLine;
        const size_t inLine = std::min(perLine, count - line * perLine);
        const float start = (length - static_cast<float>(inLine) * along * b) / 2;
        const float lineStart = (depth - static_cast<float>(lines) * side * b) / 2;
        const float a = start + (static_cast<float>(at) * along + kBoosterGap / 2) * b;
        const float d = lineStart + (static_cast<float>(line) * side + kBoosterGap / 2) * b;
        if (across) {
            out.push_back({area.x + a, area.y + d, b, b});
        } else {
            // Sideways the badge reaches left and down: the slot sits right of and above it.
            out.push_back({area.x + d + kBoosterSideReach * b, area.y + a, b, b});
        }
    }
    return out;
}

}  // namespace

size_t ZuJellyLevelVC::boosterSlotCount() {
    const ZuLevelInfo* info = app ? app->getLevelInfo(levelInfo.levelId) : nullptr;
    if (!info) return 0;
    size_t count = 0;
    for (const int32_t kind : info->itemsAllowed) {
        if (app->getProductId(kZuProductCategoryBooster, kind) != -1) ++count;
    }
    return count;
}

ZuJellyLevelVC::HudFrame ZuJellyLevelVC::hudFrame(eng::Size view) {
    HudFrame f;
    const float w = view.width, h = view.height;
    if (w <= 0 || h <= 0) return f;
    const bool portrait = ZuUtilsDeviceOrientationIsPortrait();
    const float shortSide = std::min(w, h);
    const float m = std::round(kEdgeShare * shortSide);
    const float corner = kSettingsShare * shortSide;
    HudBox goals, boosters;
    if (portrait) {
        const float top = std::min(kTopBandWidthShare * w, kTopBandHeightShare * h);
        const float bottom = std::min(kBottomBandWidthShare * w, kBottomBandHeightShare * h);
        f.moves = {m, m, top, top};
        goals = {2 * m + top, m, w - 3 * m - top, top};
        boosters = {corner + m, h - m - bottom, w - corner - 2 * m, bottom};
        f.board = {0, top + 2 * m, w, h - top - bottom - 4 * m};
    } else {
        const float column =
            std::max(kColumnMinShare * h, std::min(kColumnMaxShare * h, (w - h) / 2));
        f.moves = {m, m, column, column};
        goals = {m, column + 2 * m, column, h - column - corner - 4 * m};
        boosters = {w - m - column, m, column, h - 2 * m};
        f.board = {column + 2 * m, 0, w - 2 * column - 4 * m, h};
    }
    // A board that cannot use the whole length of its area (a tall phone upright, a wide
    // one sideways) leaves room there: the bands close in on it, so that no wide empty
    // strip parts the display from the board.
    const BoardGeometry g =
        boardGeometryFor(static_cast<int>(f.board.w), static_cast<int>(f.board.h));
    if (g.cellSize > 0) {
        const int span = portrait
                             ? (mMaxRow >= mMinRow ? mMaxRow - mMinRow + 1 : rows)
                             : (mMaxColumn >= mMinColumn ? mMaxColumn - mMinColumn + 1 : columns);
        const float pitch = static_cast<float>(g.cellSize + g.cellSpacing);
        const float needed =
            pitch * (static_cast<float>(span) + 2 * static_cast<float>(kBoardMarginCells)) + 2;
        const float spare = (portrait ? f.board.h : f.board.w) - needed;
        if (spare > 0) {
            const float in = spare / 2;
            if (portrait) {
                f.moves.y += in;
                goals.y += in;
                boosters.y -= in;
                f.board.y += in;
                f.board.h -= spare;
            } else {
                f.moves.x += in;
                goals.x += in;
                boosters.x -= in;
                f.board.x += in;
                f.board.w -= spare;
            }
        }
    }
    f.boosters =
        boosterSlots(boosters, boosterSlotCount(), portrait, kLargestBoosterShare * shortSide);

    switch (levelInfo.gameMode) {
        case 1: {
            // The target star reaches 0.4 of the slot's height above it and 0.2 below
            // (upright), 0.3 above it sideways.
            const float above = portrait ? 0.4f : 0.3f, below = portrait ? 0.2f : 0;
            const HudBox room = fitted(
                goals, (portrait ? kScoreSlotUpright : kScoreSlotSideways) / (1 + above + below));
            const float sh = room.h / (1 + above + below);
            f.goal = {room.x, room.y + above * sh, room.w, sh};
            if (!portrait) f.goal.y = goals.y + above * sh;
            break;
        }
        case 2: {
            HudBox b = fitted(goals, portrait ? kJellySlotUpright : kJellySlotSideways);
            if (portrait) b.x = goals.x;
            if (!portrait) b.y = goals.y;
            f.goal = b;
            break;
        }
        case 3: {
            // A thin bar along the band (upright) or down the column (sideways).
            f.goal = portrait ? HudBox{goals.x, goals.y + goals.h * 0.35f, goals.w, goals.h * 0.3f}
                              : HudBox{goals.x + goals.w * 0.35f, goals.y, goals.w * 0.3f, goals.h};
            break;
        }
        case 4: {
            const size_t n = receipes.size();
            if (n == 0) break;
            const float share = 1 + kFinishedShare;
            if (portrait) {
                const float cell = goals.w / static_cast<float>(n);
                const HudBox one =
                    fitted({0, 0, cell * 0.9f, goals.h / share}, kReceipeSlotUpright);
                f.finishedShift = kFinishedShare * one.h;
                for (size_t i = 0; i < n; ++i) {
                    f.receipes.push_back(
                        {goals.x + cell * (static_cast<float>(i) + 0.5f) - one.w / 2,
                         goals.y + f.finishedShift, one.w, one.h});
                }
            } else {
                const float cell = goals.h / static_cast<float>(n);
                const HudBox one =
                    fitted({0, 0, goals.w / share, cell * 0.9f}, kReceipeSlotSideways);
                f.finishedShift = kFinishedShare * one.w;
                for (size_t i = 0; i < n; ++i) {
                    f.receipes.push_back({goals.x + f.finishedShift,
                                          goals.y + cell * static_cast<float>(i), one.w, one.h});
                }
            }
            break;
        }
        default:
            break;
    }
    return f;
}

bool ZuJellyLevelVC::nodeLayout(eng::Node* node) {
    const std::string name = ZuNodeGetName(node);
    if (name.empty()) return false;
    const bool portrait = ZuUtilsDeviceOrientationIsPortrait();

    // The parts of the heads-up display and the board area, on the level view's frame.
    const bool onLevelView = mLevelView && ZuNodeGetLayoutReference(node) == mLevelView;
    // (The parts are known by their names too: they are laid out as they are made, before
    // the controller holds them.)
    const bool movesPanel = node == mMovesPanel || name == "partie_fond_coups.png";
    const bool goal = node == mGoalSlot || name == "partie_slot_dash.png" ||
                      name == "partie_jauge_temps_bg.png" ||
                      (name == "level_slot_1" && levelInfo.gameMode == 2);
    if (onLevelView && (node == mBoardArea || movesPanel || goal)) {
        const HudFrame f = hudFrame(ZuNodeGetViewSize(mLevelView));
        if (node == mBoardArea) {
            place(node, f.board);
        } else if (movesPanel) {
            const float side = f.moves.w * kMovesPanelShare;
            place(node, {f.moves.x + (f.moves.w - side) / 2, f.moves.y + (f.moves.h - side) / 2,
                         side, side});
        } else {
            if (name == "partie_slot_dash.png") {
                ZuNodeUserData data = ZuNodeGetUserData(node);
                data.alignment = portrait ? eng::Vec2{1, 1} : eng::Vec2{0, 1};
                ZuNodeSetUserData(node, data);
            }
            place(node, f.goal);
        }
        return true;
    }
    double d = 0;
    if (numbered(name, "level_bonus_", d)) {
        const HudFrame f = hudFrame(ZuNodeGetViewSize(mLevelView));
        const auto i = static_cast<size_t>(d);
        if (onLevelView && d >= 0 && i < f.boosters.size()) place(node, f.boosters[i]);
        return true;
    }
    // Every recipe's slot has its place in the band, however many the level has (the
    // names only tell the first ten apart).
    const bool receipeSlot =
        std::any_of(receipes.begin(), receipes.end(),
                    [node](const ZuJellyReceipe& r) { return r.viewButton == node; });
    if (onLevelView && receipeSlot) {
        const HudFrame f = hudFrame(ZuNodeGetViewSize(mLevelView));
        for (size_t i = 0; i < receipes.size() && i < f.receipes.size(); ++i) {
            ZuJellyReceipe& receipe = receipes[i];
            if (receipe.viewButton != node) continue;
            HudBox box = f.receipes[i];
            if (receipe.value == 0) {
                // A finished recipe's slot stands out a little, greyed.
                (portrait ? box.y : box.x) -= f.finishedShift;
                nodeSetEnabled(receipe.viewBackground, false, true);
                nodeSetEnabled(receipe.viewIcon, false, true);
            }
            place(node, box);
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
    // The fraction is stored even when there is no bar yet, so the next layout that creates the
    // stencil can apply it.
    timeBarFraction = std::clamp(fraction, 0.0, 1.0);
    if (!mTimeBarStencil || !mTimeBarProxy) return;
    const eng::Size size = mTimeBarProxy->contentSize();
    const auto f = static_cast<float>(timeBarFraction);
    // The stencil slides along the bar's long side: a fraction of 0.25 on a 200-point bar moves it
    // by 50.
    if (ZuUtilsDeviceOrientationIsPortrait()) {
        mTimeBarStencil->setPosition(size.width * f, 0);
    } else {
        mTimeBarStencil->setPosition(0, size.height * f);
    }
}

void ZuJellyLevelVC::timeLabelUpdate(const std::string& text, long seconds) {
    // An unchanged text returns early, so the colour changes only together with the text. The
    // warning colour starts at exactly 10 seconds.
    if (!mMovesLabel || getLabelText(mMovesLabel) == text) return;
    setLabelColor(mMovesLabel, seconds <= kWarningSeconds ? kTimeWarning : kTimeNormal);
    setLabelText(mMovesLabel, text, false);
}

// ---- the board's tiles ----

ZuJellyLevelVC::BoardGeometry ZuJellyLevelVC::boardGeometryFor(int areaWidth, int areaHeight) {
    BoardGeometry g;
    if (rows <= 0) return g;
    // A quarter of a cell is kept free around the board on every side: a board that
    // reached the area's edges touched the screen's or the display's.
    const int spanRows = mMaxRow >= mMinRow ? mMaxRow - mMinRow + 1 : rows;
    int provisional = static_cast<int>(areaHeight / (spanRows + 2 * kBoardMarginCells));
    // A board must fit across the area too (a nine-column board on a phone held upright).
    const int span = mMaxColumn >= mMinColumn ? mMaxColumn - mMinColumn + 1 : columns;
    if (areaWidth > 0 && span > 0) {
        provisional =
            std::min(provisional, static_cast<int>(areaWidth / (span + 2 * kBoardMarginCells)));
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
    // The tiles sit on the board area's centre (the outline is drawn about it too), which
    // is not the screen's when the display's bands differ.
    if (mLevelBackground && mBoardArea) mLevelBackground->setContentSize(mBoardArea->contentSize());
    const eng::Vec2 centre =
        mLevelClippingZone->convertToNodeSpace(convertToWorldSpace(boardAreaCentre()));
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
                // The tiles are the mask pieces show through: each covers its cell and half the
                // spacing round it, so a piece falling in shows only inside the board's frame.
                const float width = picture->contentSize().width;
                if (width > 0) picture->setScale(static_cast<float>(pitch / width));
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
    // A new cell size needs a new drawing, made with the spacing levelResizeBoard has just stored.
    // Otherwise the existing sprite is only moved.
    if (redraw || !bgShape.sprite) {
        if (bgShape.sprite) bgShape.sprite->removeFromParent(true);
        bgShape.sprite = nullptr;
        bgShape.draw(mLevelBackground, &cells, columns, rows, cellSpacing, kBoardFill, kBoardInner);
        return;
    }
    const eng::Size area = mLevelBackground->contentSize();
    // The shape need not be symmetrical about the board's centre, so the middle of its bounds is
    // added. Bounds of -180 to 190 in a 400-point area put it at 200 + 5 = 205.
    bgShape.sprite->setPosition(
        area.width * 0.5f + static_cast<float>((bgShape.minX() + bgShape.maxX()) / 2),
        area.height * 0.5f + static_cast<float>((bgShape.minY() + bgShape.maxY()) / 2));
}
