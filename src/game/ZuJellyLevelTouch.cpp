// Touches on the board: picking the piece under the finger, selecting it, and swapping it
// with a neighbour touched or dragged onto. Nothing is taken while pieces move. The booster
// widgets of the level screen take their touches through the same handlers.
#include <cstdlib>

#include "game/ZuJellyLevelVC.h"

namespace {

bool adjacent(const ZuJellyCell* a, const ZuJellyCell* b) {
    return std::abs(a->column() - b->column()) + std::abs(a->row() - b->row()) == 1;
}

}  // namespace

void ZuJellyLevelVC::onEnter() {
    ZuLevelVC::onEnter();
    // Other handlers (the level screen's buttons) still hear a touch the board took.
    mTouch.setSwallows(false);
    mTouch.setOnStage(true);
}

void ZuJellyLevelVC::onExit() {
    mTouch.setOnStage(false);
    ZuLevelVC::onExit();
}

ZuJellyCell* ZuJellyLevelVC::pickCell(eng::Vec2 point) {
    const float h = static_cast<float>(cellSize / 2);
    for (auto& cell : cells) {
        if (!cell.tile || !cell.isMovable() || !cell.touchEnabled) continue;
        const eng::Vec2 c = cell.getPosition();
        if (c.x - h < point.x && point.x < c.x + h && c.y - h < point.y && point.y < c.y + h) {
            return &cell;
        }
    }
    return nullptr;
}

bool ZuJellyLevelVC::touchBegan(const eng::Touch& touch) {
    if (!canAnimate()) return true;
    deactivateHint();
    touchStart = convertToNodeSpace(touch.location);
    auto onBoard = [this] {
        if (cells.empty()) return;
        ZuJellyCell* cell = pickCell(touchStart);
        if (!cell) return;
        ZuJellyCell* selected = selectedCell;
        if (!selected) {
            setSelection(cell);
        } else if (cell == selected) {
            clearSelection();
        } else if (adjacent(cell, selected)) {
            clearSelection();
            cellSwap(selected, cell, true);
        } else {
            setSelection(cell);
        }
    };
    // An armed booster takes the next touch on the board, hit or miss; the booster
    // widgets hear every touch.
    if (activeBoosterIndex >= 0) {
        if (ZuJellyCell* target = pickCell(touchStart)) applyBonus(target);
        boosterDisarm();
    } else {
        onBoard();
    }
    boosterTouchBegan(touch.location);
    return true;
}

void ZuJellyLevelVC::touchMoved(const eng::Touch& touch) {
    if (!canAnimate()) return;
    deactivateHint();
    boosterTouchMoved(convertToNodeSpace(touch.location));
    if (cells.empty() || !selectedCell) return;
    ZuJellyCell* cell = pickCell(convertToNodeSpace(touch.location));
    if (!cell) return;
    ZuJellyCell* selected = selectedCell;
    // A drag swaps as soon as the finger enters a neighbour of the selected piece.
    if (cell != selected && adjacent(cell, selected)) {
        clearSelection();
        cellSwap(selected, cell, true);
        return;
    }
    setSelection(cell);
}

void ZuJellyLevelVC::touchEnded(const eng::Touch& touch) {
    if (!canAnimate()) return;
    boosterTouchEnded(convertToNodeSpace(touch.location), touch.location);
    if (!selectedCell) activateHintTimer();
}

void ZuJellyLevelVC::touchCancelled(const eng::Touch& touch) {
    touchEnded(touch);
}
