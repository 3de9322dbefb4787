// The hint: after every settled move the level looks for one valid move, at random, and
// keeps it to show when the player stays idle. The first four levels teach with fixed
// moves. A board without any valid move is reshuffled.
#include "game/ZuJellyLevelVC.h"
#include "utils/ZuRand.h"

namespace {

// A fixed move of the tutorial levels: at `movesLeft` moves left, the pair (column, row)
// is proposed when it is a valid move, or, with `needsId`, when the first cell holds it.
struct ScriptedHint {
    long level;
    int32_t movesLeft;
    int ax, ay, bx, by;
    int32_t needsId;  // 0: the pair must be a valid move
};

constexpr ScriptedHint kScriptedHints[] = {
    {1, 5, 5, 5, 5, 6, 0},
    {2, 5, 4, 5, 4, 6, 0},
    {2, 4, 4, 5, 3, 5, kZuCellBomb11},
    {3, 5, 5, 4, 5, 5, 0},
    {3, 4, 5, 5, 4, 5, kZuCellBomb12},
    {4, 5, 4, 4, 4, 5, 0},
    {4, 4, 4, 5, 5, 5, kZuCellBonusColour},
};

}  // namespace

bool ZuJellyLevelVC::scriptedHint(ZuJellyCell*& a, ZuJellyCell*& b) {
    for (const auto& script : kScriptedHints) {
        if (script.level != levelInfo.levelId || script.movesLeft != movesLeft) continue;
        ZuJellyCell* first = getCell(script.ax, script.ay);
        ZuJellyCell* second = getCell(script.bx, script.by);
        const bool accepted = script.needsId != 0 ? first && second && first->id == script.needsId
                                                  : cellSwapMatchTest(first, second);
        if (!accepted) return false;
        a = first;
        b = second;
        return true;
    }
    return false;
}

bool ZuJellyLevelVC::findValidMove(ZuJellyCell*& a, ZuJellyCell*& b) {
    std::vector<ZuJellyCell*> candidates;
    for (auto& cell : cells) {
        if (cell.isMovable()) candidates.push_back(&cell);
    }
    while (!candidates.empty()) {
        const auto pick = static_cast<size_t>(ZuRandI(static_cast<long>(candidates.size()) - 1));
        ZuJellyCell* cell = candidates[pick];
        candidates.erase(candidates.begin() + static_cast<long>(pick));
        const int x = cell->column();
        const int y = cell->row();
        ZuJellyCell* partner = nullptr;
        if (x < columns - 1 && cellSwapMatchTest(cell, getCell(x + 1, y))) {
            partner = getCell(x + 1, y);
        } else if (y < rows - 1 && cellSwapMatchTest(cell, getCell(x, y + 1))) {
            partner = getCell(x, y + 1);
        }
        if (!partner) continue;
        a = cell;
        b = partner;
        return true;
    }
    return false;
}

bool ZuJellyLevelVC::lookForHint(bool testOnly) {
    if (!running && !testOnly) return false;
    if (!testOnly) {
        hintCellA = hintCellB = nullptr;
        hintShown = false;
    }
    ZuJellyCell* a = nullptr;
    ZuJellyCell* b = nullptr;
    const bool found = scriptedHint(a, b) || findValidMove(a, b);
    if (testOnly) return found;
    if (!found) {
        shuffle();
        return false;
    }
    hintCellA = a;
    hintCellB = b;
    hintShown = false;
    activateHintTimer();
    return true;
}
