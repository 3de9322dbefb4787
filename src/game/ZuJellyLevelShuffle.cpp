// The reshuffle of a board without any valid move: only plain, movable pieces trade places;
// bonuses, locked pieces, obstacles, jelly and links stay. An arrangement is kept only when
// it holds no ready-made line and has a valid move; after a hundred failed arrangements the
// level is lost.
#include <utility>

#include "game/ZuJellyLevelVC.h"
#include "game/ZuJellyRules.h"
#include "utils/ZuRand.h"

namespace {

constexpr double kShuffleSlideSeconds = 0.3;

}  // namespace

void ZuJellyLevelVC::shuffle() {
    deactivateHint();
    std::vector<ZuJellyCell*> plain;
    for (auto& cell : cells) {
        if (cell.isMovable() && cell.isCharacter()) plain.push_back(&cell);
    }
    // The test for a ready-made line must not see a move in progress.
    const std::vector<ZuJellyCell*> moving = std::exchange(swappedCells, {});
    std::vector<std::pair<ZuJellyCell*, ZuJellyCell*>> exchanged;
    for (int attempt = 1;; ++attempt) {
        for (auto it = exchanged.rbegin(); it != exchanged.rend(); ++it) {
            cellSwapIds(it->first, it->second);
        }
        exchanged.clear();
        std::vector<ZuJellyCell*> left = plain;
        while (left.size() >= 2) {
            auto draw = [&left] {
                const auto pick = static_cast<size_t>(ZuRandI(static_cast<long>(left.size()) - 1));
                ZuJellyCell* cell = left[pick];
                left.erase(left.begin() + static_cast<long>(pick));
                return cell;
            };
            ZuJellyCell* first = draw();
            ZuJellyCell* second = draw();
            cellSwapIds(first, second);
            exchanged.emplace_back(first, second);
        }
        if (attempt > kZuShuffleMaxAttempts) {
            // The board keeps its last arrangement; no playable one was found.
            swappedCells = moving;
            lostWithoutAMove = true;
            loose();
            return;
        }
        if (!resolve(true) && lookForHint(true)) break;
    }
    swappedCells = moving;
    // Each piece slides in from its partner's cell, the last pair first.
    for (auto it = exchanged.rbegin(); it != exchanged.rend(); ++it) {
        ZuJellyCell* a = it->first;
        ZuJellyCell* b = it->second;
        if (!a->tile || !b->tile) continue;
        cellAnimateIdPosition(a, b->getPosition(), a->getPosition(), kShuffleSlideSeconds, nullptr,
                              kEasingInOut);
        cellAnimateIdPosition(b, a->getPosition(), b->getPosition(), kShuffleSlideSeconds, nullptr,
                              kEasingInOut);
    }
}
