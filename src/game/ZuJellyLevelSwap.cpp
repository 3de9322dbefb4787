// Moves: the player's swap of two neighbouring contents, kept when it makes a match or moves
// a bonus and swapped back otherwise, and the test the hint search makes of a swap.
#include <utility>

#include "game/ZuJellyLevelVC.h"

int ZuJellyLevelVC::cellSwap(ZuJellyCell* a, ZuJellyCell* b, bool test) {
    if (!a || !b || !a->canSwap(*b)) return 0;
    if (!a->viewId || !b->viewId) return 1;
    const eng::Vec2 d = b->getPosition() - a->getPosition();
    const eng::Vec2 pa = a->viewId->position();
    const eng::Vec2 pb = b->viewId->position();

    cellSwapIds(a, b);
    lastSwapA = a;
    lastSwapB = b;
    swappedCells.clear();

    bool accepted = false;
    bool swapBack = false;
    if (test) {
        swappedCells = {a, b};
        accepted = resolve(true);
        if (accepted) {
            turnStarted = true;
            malus21Destroyed = false;
            for (auto& cell : cells) cell.hitThisTurn = false;
        } else {
            swappedCells.clear();
            swapBack = true;
        }
    }

    // A swap out makes its sound; one coming back because it made no line, another.
    playSound(test ? "sound_echange.m4a" : "sound_echange_refuse.m4a");
    // Each view starts where it was and travels the distance between the two cells.
    cellAnimateIdPosition(b, pa, pa + d, kSwapDuration, nullptr, kEasingInOut);
    cellAnimateIdPosition(a, pb, pb - d, kSwapDuration, nullptr, kEasingInOut);

    if (accepted) {
        // A tip on screen (a swap tutorial) ends with the move.
        tipEndAction(nullptr);
        ++acceptedMoves;
        queueStep(ZuServiceIdJellyResolve);
        queueStep(ZuServiceIdJellyValidateTurn);
    } else if (swapBack) {
        queueStep(ZuServiceIdJellySwapCells);
    }
    return 1;
}

void ZuJellyLevelVC::swapCells() {
    if (lastSwapA && lastSwapB) cellSwap(lastSwapA, lastSwapB, false);
}

bool ZuJellyLevelVC::cellSwapMatchTest(ZuJellyCell* a, ZuJellyCell* b) {
    if (!a || !b || !a->isMovable() || !b->isMovable() || !a->canSwap(*b)) return false;
    if (a->isBonus() || b->isBonus()) return true;
    // Only the contents trade places for the test: the views stay where they are, so a
    // piece still moving is not disturbed, and the moves in progress stay recorded.
    std::vector<ZuJellyCell*> moving = std::move(swappedCells);
    swappedCells.clear();
    std::swap(a->id, b->id);
    std::swap(a->strength, b->strength);
    const bool match = resolve(true);
    std::swap(a->id, b->id);
    std::swap(a->strength, b->strength);
    swappedCells = std::move(moving);
    return match;
}
