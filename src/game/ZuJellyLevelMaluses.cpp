// The obstacles' own move, once per player move, after the move's cascade has settled and
// the move has been counted: a blob spreads onto one piece (unless the move destroyed a
// blob), vortices open step by step and open ones swallow a bonus each, and spiders descend
// onto the piece or bonus below them, eating it without firing it.
#include "engine/Actions.h"
#include "game/ZuJellyLevelVC.h"
#include "game/ZuJellyRules.h"
#include "utils/ZuRand.h"

namespace {

constexpr float kSwallowSeconds = 0.4f;
constexpr float kSwallowFadeSeconds = 0.2f;
constexpr float kEatenWaitSeconds = 1.0f;
constexpr float kEatenShrinkSeconds = 0.35f;
constexpr float kSpiderMoveSeconds = 1.0f / 3.0f;

template <typename T>
T drawAndRemove(std::vector<T>& from) {
    const auto pick = static_cast<size_t>(ZuRandI(static_cast<long>(from.size()) - 1));
    T chosen = from[pick];
    from.erase(from.begin() + static_cast<long>(pick));
    return chosen;
}

// Frames [begin, end) of a list.
std::vector<std::string> slice(const std::vector<std::string>& frames, size_t begin, size_t end) {
    if (begin >= end || begin >= frames.size()) return {};
    return {frames.begin() + static_cast<long>(begin),
            frames.begin() + static_cast<long>(std::min(end, frames.size()))};
}

}  // namespace

void ZuJellyLevelVC::applyMaluses() {
    if (!turnStarted) return;
    spreadBlobs();
    openVorticesAndSwallow();
    if (!isProductPurchased(kZuProductTameSpider)) descendSpiders();
    turnStarted = false;
}

// ---- blobs ----

void ZuJellyLevelVC::spreadBlobs() {
    if (malus21Destroyed) return;
    // A cell next to two blobs is collected twice, which doubles its chance.
    std::vector<ZuJellyCell*> around;
    for (auto& cell : cells) {
        if (cell.id != kZuCellBlob || !cell.active) continue;
        const int x = cell.column();
        const int y = cell.row();
        for (ZuJellyCell* n :
             {getCell(x + 1, y), getCell(x - 1, y), getCell(x, y + 1), getCell(x, y - 1)}) {
            around.push_back(n);
        }
    }
    while (!around.empty()) {
        ZuJellyCell* target = drawAndRemove(around);
        if (!target || !target->active || !target->isCharacter()) continue;
        target->id = kZuCellBlob;
        target->clearViewId();
        target->setViewId(createTileAnim2(getAnimationFiles("malus_21_Malus21Show"),
                                          getAnimationFiles("malus_21_Malus21Normal0"), true)
                              .get());
        return;
    }
}

// ---- vortices ----

void ZuJellyLevelVC::openVorticesAndSwallow() {
    const bool stayClosed = isProductPurchased(kZuProductClosedVortex);
    const std::vector<std::string>& frames = getAnimationFiles("malus_24_Malus24Malus4");
    const size_t n = frames.size();
    auto playThird = [&](ZuJellyCell* cell, size_t third) {
        cell->clearViewFx();
        cell->setViewFx(
            createTileAnim(slice(frames, third * n / 3, (third + 1) * n / 3), false, true).get());
    };
    std::vector<ZuJellyCell*> open;
    std::vector<ZuJellyCell*> bonuses;
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < columns; ++c) {
            ZuJellyCell* cell = getCell(c, r);
            if (!cell->active) continue;
            if (cell->isBonus()) {
                bonuses.push_back(cell);
                continue;
            }
            if (cell->id != kZuCellVortex) continue;
            switch (cell->strength) {
                case 4:
                    if (!stayClosed) cell->strength = 3;
                    break;
                case 3:
                    playThird(cell, 0);
                    cell->strength = 2;
                    break;
                case 2:
                    playThird(cell, 1);
                    cell->strength = 1;
                    break;
                case 1:
                    cell->clearViewId();
                    cell->setViewId(
                        createTileAnim(getAnimationFiles("malus_24_Malus24Malus4HoleOn"), true,
                                       false)
                            .get());
                    playThird(cell, 2);
                    cell->strength = 0;
                    break;
                default:
                    if (cell->strength <= 0) open.push_back(cell);
                    break;
            }
        }
        bool swallowed = false;
        while (!open.empty() && !bonuses.empty()) {
            ZuJellyCell* vortex = drawAndRemove(open);
            ZuJellyCell* bonus = drawAndRemove(bonuses);
            vortexSwallow(vortex, bonus);
            swallowed = true;
        }
        if (swallowed) queueStep(ZuServiceIdJellyPopulate);
    }
}

void ZuJellyLevelVC::vortexSwallow(ZuJellyCell* vortex, ZuJellyCell* bonus) {
    std::vector<std::string> show = getAnimationFiles("malus_24_Malus24MalusAction4");
    const std::vector<std::string>& open = getAnimationFiles("malus_24_Malus24Malus4");
    show.insert(show.end(), open.begin(), open.end());
    vortex->clearViewFx();
    vortex->setViewFx(createTileAnim(show, false, true).get());
    addCellAnim(vortex,
                createTileAnim(getAnimationFiles("malus_24_Malus24MalusEffect4"), false, false));

    // The bonus leaves its cell at once; its picture flies into the hole.
    eng::Ref<eng::Node> flying = bonus->viewId.get();
    bonus->viewId = nullptr;
    bonus->id = kZuCellEmpty;
    bonus->strength = 0;
    if (!flying) return;
    flying->stopAllActions();
    flying->runAction(eng::act::chain({eng::act::moveTo(kSwallowSeconds, vortex->getPosition()),
                                       eng::act::fadeOut(kSwallowFadeSeconds)}));
    transientNodes.push_back(flying);
}

// ---- spiders ----

void ZuJellyLevelVC::descendSpiders() {
    // From the bottom row up, so a spider that moved down is not met again.
    for (int32_t r = rows - 1; r >= 0; --r) {
        for (int32_t c = 0; c < columns; ++c) {
            ZuJellyCell* spider = getCell(c, r);
            if (!spider->active || spider->id != kZuCellSpider || spider->hitThisTurn) continue;
            ZuJellyCell* below = getCell(c, r + 1);
            if (!below || !below->active || !(below->isCharacter() || below->isBonus())) continue;
            spiderDescend(spider, below);
        }
    }
}

void ZuJellyLevelVC::spiderDescend(ZuJellyCell* spider, ZuJellyCell* below) {
    const int32_t length = spider->strength + 1;
    const eng::Vec2 from = spider->getPosition();
    // The spider's cell becomes part of its thread: out of the playing area, keeping its
    // id and length, so the spider can climb back into it.
    spider->clearViewFx();
    if (spider->strength > 0) spider->clearViewId();
    spider->active = false;

    // What it eats vanishes without firing.
    eng::Ref<eng::Node> eaten = below->viewId.get();
    below->viewId = nullptr;
    if (eaten) {
        eaten->stopAllActions();
        eaten->runAction(eng::act::chain(
            {eng::act::wait(kEatenWaitSeconds), eng::act::scaleTo(kEatenShrinkSeconds, 0)}));
        transientNodes.push_back(eaten);
    }
    below->clearViewFx();
    below->clearViewSelection();
    below->id = kZuCellSpider;
    below->strength = length;

    const float side = static_cast<float>(tileSize > 0 ? tileSize : cellSize);
    below->setViewId(createSpiderThread(length).get());
    animateSpiderThread(below, static_cast<float>(length - 1) / static_cast<float>(length),
                        side / 2);
    std::vector<std::string> show = getAnimationFiles("malus_25_Malus25Malus5Descent");
    const std::vector<std::string>& eat = getAnimationFiles("malus_25_Malus25Malus5Eat");
    show.insert(show.end(), eat.begin(), eat.end());
    below->setViewFx(
        createTileAnim2(show, getAnimationFiles("malus_25_Malus25Malus5Loop"), true).get());
    if (below->viewFx && spider->tile) {
        const eng::Vec2 to = below->viewFx->position();
        below->viewFx->setPosition(from);
        below->viewFx->runAction(eng::act::moveTo(kSpiderMoveSeconds, to));
    }
}
