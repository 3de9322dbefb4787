// The pure pieces of the rules of play: carton outcomes, stars, the lose offer, known ids.
#include "game/ZuJellyRules.h"

#include <limits>

#include "game/ZuJellyCell.h"

namespace {

// What a level without a usable weight list reveals: the three outcomes equally often.
const std::vector<int32_t> kEqualWeights = {1, 1, 1};

const std::vector<int32_t>& usableWeights(const std::vector<int32_t>& weights) {
    for (int32_t w : weights) {
        if (w > 0) return weights;
    }
    return kEqualWeights;
}

// A threshold the level does not give cannot be reached.
long threshold(const std::vector<long>& paliers, size_t index) {
    return index < paliers.size() ? paliers[index] : std::numeric_limits<long>::max();
}

}  // namespace

double ZuJellyCartonWeightSum(const std::vector<int32_t>& weights) {
    double sum = 0;
    for (int32_t w : usableWeights(weights)) {
        if (w > 0) sum += w;
    }
    return sum;
}

size_t ZuJellyCartonPick(const std::vector<int32_t>& weights, double r) {
    const std::vector<int32_t>& used = usableWeights(weights);
    double total = 0;
    size_t last = 0;
    for (size_t i = 0; i < used.size(); ++i) {
        // A weight of 0 must never win, not even a draw of exactly 0.
        if (used[i] <= 0) continue;
        total += used[i];
        last = i;
        if (total >= r) return i;
    }
    // A draw above the sum (it cannot come from the sum's own draw) takes the last one.
    return last;
}

int ZuJellyStarsForScore(long score, const std::vector<long>& paliers) {
    if (score >= threshold(paliers, 2)) return 3;
    if (score >= threshold(paliers, 1)) return 2;
    return 1;
}

long ZuJellyEndOffer(long levelId, long maxLevel, long gameMode) {
    if (levelId >= maxLevel) return kZuProductSkipLevel;
    if (gameMode == 3) return kZuProductExtraTime;
    return kZuProductExtraMoves;
}

bool ZuJellyIsKnownCellId(int32_t id) {
    switch (id) {
        case kZuCellEmpty:
        case kZuCellBonusColour:
        case kZuCellBomb11:
        case kZuCellBomb12:
        case kZuCellBomb13:
        case kZuCellBomb14:
        case kZuCellCrate:
        case kZuCellBlob:
        case kZuCellRock:
        case kZuCellVortex:
        case kZuCellSpider:
        case kZuCellCarton:
            return true;
        default:
            return id >= kZuCellCharacterFirst && id <= kZuCellCharacterLast;
    }
}
