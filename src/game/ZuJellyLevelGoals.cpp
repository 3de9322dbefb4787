// The score, the move, recipe and jelly counters, and the decision when a level ends and
// whether it was won. The dialogs and banners around the end belong to the level screen.
#include <algorithm>

#include "game/ZuJellyLevelVC.h"
#include "utils/ZuString.h"
#include "utils/ZuXml.h"

namespace {

// Compared with levelInfo.gameMode in updateGameStatus. A mode outside these four leaves the level
// running there.
constexpr long kModeScore = 1;
constexpr long kModeJelly = 2;
constexpr long kModeTime = 3;
constexpr long kModeReceipes = 4;

// "bonus10" .. "bonus14" as 0 .. 4, else -1.
int bonusIndex(const std::string& param) {
    for (int i = 0; i < 5; ++i) {
        if (param == "bonus" + std::to_string(10 + i)) return i;
    }
    return -1;
}

}  // namespace

// ---- score rules ----

void ZuJellyScoreRules::read(const ZuXmlNode& scores) {
    for (const auto& rule : scores.children) {
        const std::string type = rule.getAttrValue("type");
        const std::string param = rule.getAttrValue("param");
        const auto value = static_cast<int32_t>(ZuStringToLong(rule.getAttrValue("value")));
        if (type == "explosion") {
            const int bonus = bonusIndex(param);
            if (param == "default") explosionDefault = value;
            if (bonus >= 0) explosionBonus[bonus] = value;
            if (param == "malus20") explosionMalus20 = value;
            if (param == "malus21") explosionMalus21 = value;
            if (param == "malus23") explosionMalus23 = value;
        } else if (type == "creation") {
            const int bonus = bonusIndex(param);
            if (bonus >= 0) creationBonus[bonus] = value;
        } else if (type == "receipe") {
            receipe = value;
        } else if (type == "jelly") {
            jelly = value;
        } else if (type == "lock") {
            lock = value;
        }
    }
}

// The five ids from kZuCellBonusColour to kZuCellBomb14 must stay consecutive and in the order of
// "bonus10" to "bonus14", since the offset from the first indexes the array. Other ids score 0.
int32_t ZuJellyScoreRules::explosionOf(int32_t bonusId) const {
    if (bonusId < kZuCellBonusColour || bonusId > kZuCellBomb14) return 0;
    return explosionBonus[bonusId - kZuCellBonusColour];
}

int32_t ZuJellyScoreRules::creationOf(int32_t bonusId) const {
    if (bonusId < kZuCellBonusColour || bonusId > kZuCellBomb14) return 0;
    return creationBonus[bonusId - kZuCellBonusColour];
}

// ---- counters ----

void ZuJellyLevelVC::increaseScore(long points) {
    score = static_cast<int32_t>(score + points);
    // inGameScore stops following once the level has ended, so points from the closing bomb
    // explosions reach score alone.
    if (running) inGameScore = score;
    scoreDisplayUpdate();
}

// The pointer leads into the receipes vector and dies when that list is refilled. An unknown id
// gives null, which decreaseReceipeCount accepts.
ZuJellyReceipe* ZuJellyLevelVC::getReceipe(long id) {
    for (auto& receipe : receipes) {
        if (receipe.param == id) return &receipe;
    }
    return nullptr;
}

void ZuJellyLevelVC::decreaseReceipeCount(ZuJellyReceipe* receipe) {
    // This guard also makes the bonus a single payment: the count going from 1 to 0 pays, and
    // later calls return here.
    if (!receipe || receipe->value <= 0) return;
    --receipe->value;
    if (receipe->value == 0) increaseScore(scoreRules.receipe);
    receipeDisplayUpdate(receipe);
}

void ZuJellyLevelVC::decreaseJellyCount() {
    --jellyCount;
    jellyDisplayUpdate();
}

void ZuJellyLevelVC::decreaseMoves() {
    updatePopulateLucky(true);
    // A level whose moves are used up keeps playing (a timed level) without counting.
    if (movesLeft <= 0) return;
    // The life goes with the first counted move, so this test must run before movesPlayed is
    // raised.
    if (movesPlayed == 0) lifeTaken = takeLife();
    ++movesPlayed;
    --movesLeft;
    if (!won) remainingStrokes = movesLeft;
    movesDisplayUpdate();
    queueStep(ZuServiceIdJellyCheckGameWon);
}

// ---- the end of the level ----

void ZuJellyLevelVC::checkGameWon() {
    if (won || paused || !running) return;
    // The obstacles act before the verdict and once per turn. applyMaluses returns at once when
    // turnStarted is false, so the flag may only be cleared after the call.
    if (turnStarted) {
        applyMaluses();
        turnStarted = false;
    }
    updateGameStatus();
    if (!running) queueStep(ZuServiceIdJellyExplodeAllBombs);
}

void ZuJellyLevelVC::updateGameStatus() {
    bool stops = false;
    bool result = false;
    // With an empty list all_of is true, so a recipe level without recipes ends as won at its
    // first check.
    const bool receipesDone = std::all_of(receipes.begin(), receipes.end(),
                                          [](const ZuJellyReceipe& r) { return r.value < 1; });
    switch (levelInfo.gameMode) {
        case kModeScore: {
            const long firstStar = levelInfo.paliers.empty() ? 0 : levelInfo.paliers.front();
            // Reaching the first star does not end a score level; it plays on until the moves run
            // out. Without paliers the threshold is 0.
            stops = movesLeft <= 0;
            result = score >= firstStar;
            break;
        }
        case kModeJelly:
            // Both conditions can hold at once: if the last move clears the last jelly, the result
            // below still counts it as won.
            stops = movesLeft <= 0 || jellyCount <= 0;
            result = jellyCount <= 0;
            break;
        case kModeTime:
            stops = elapsedTime >= static_cast<double>(timeLimit);
            result = true;
            break;
        case kModeReceipes:
            stops = movesLeft <= 0 || receipesDone;
            result = receipesDone;
            break;
        default:
            return;
    }
    // Until the level stops, the result is dropped and won keeps its value.
    if (!stops) return;
    running = false;
    won = result;
}
