// How obstacles take a hit: a rock loses one of its hits, a carton breaks and reveals what
// the level's weights draw, a vortex closes, a spider is pushed back up its thread. Crates
// and blobs need no handler: an explosion simply removes them. The rock, vortex and spider
// each have a weakened form while the player owns their product.
#include <algorithm>

#include "engine/Actions.h"
#include "engine/Shapes.h"
#include "game/ZuJellyLevelVC.h"
#include "game/ZuJellyRules.h"
#include "utils/ZuRand.h"

namespace {

constexpr eng::Color4 kThreadColour{235, 235, 235, 255};
constexpr float kSpiderMoveSeconds = 1.0f / 3.0f;

std::vector<std::string> joined(std::initializer_list<const std::vector<std::string>*> lists) {
    std::vector<std::string> out;
    for (const auto* list : lists) out.insert(out.end(), list->begin(), list->end());
    return out;
}

}  // namespace

// ---- a match next to an obstacle ----

bool ZuJellyLevelVC::cellPropagateToObstacle(ZuJellyCell* cell) {
    switch (cell->id) {
        case kZuCellRock: {
            // Only the hit that breaks it counts for a recipe.
            const bool last = cell->strength <= 1;
            if (ZuJellyReceipe* receipe = getReceipe(cell->id); receipe && last) {
                decreaseReceipeCount(receipe);
            }
            cellExplodeRock(cell);
            return true;
        }
        case kZuCellCarton:
            if (ZuJellyReceipe* receipe = getReceipe(cell->id)) decreaseReceipeCount(receipe);
            cellExplodeCarton(cell);
            return true;
        case kZuCellVortex:
            cellExplodeVortex(cell);
            return true;
        case kZuCellSpider:
            cellHit(cell);
            return true;
        default:
            return false;
    }
}

// ---- rock ----

void ZuJellyLevelVC::cellExplodeRock(ZuJellyCell* cell) {
    if (!cell) return;
    const int32_t hits = cell->strength;
    cell->strength = hits - 1;
    if (hits == 3 || hits == 2) {
        const char* look = hits == 3 ? "malus_23_Malus23Normal1" : "malus_23_Malus23Normal0";
        cell->clearViewId();
        cell->setViewId(createTileAnim(getAnimationFiles(look), true, false).get());
        addCellAnim(cell,
                    createTileAnim(getAnimationFiles("malus_23_Malus23TileEffect"), false, false));
        return;
    }
    respawnIds.push_back(kZuCellRock);
    cell->clearViewId();
    cell->id = kZuCellEmpty;
    cell->strength = 0;
    increaseScore(scoreRules.explosionMalus23);
    addCellAnim(cell, createTileAnim(getAnimationFiles("malus_23_Malus23Explosion"), false, false));
}

// ---- carton ----

void ZuJellyLevelVC::cellExplodeCarton(ZuJellyCell* cell) {
    if (!cell) return;
    respawnIds.push_back(kZuCellCarton);
    cell->clearViewId();
    cell->id = kZuCellEmpty;
    cell->strength = 0;
    increaseScore(scoreRules.explosionMalus23);
    addCellAnim(cell, createTileAnim(getAnimationFiles("malus_27_Malus27Explosion"), false, false));

    const double r = ZuRandD(ZuJellyCartonWeightSum(cartonRange));
    const size_t outcome = ZuJellyCartonPick(cartonRange, r);
    if (outcome == 0) {
        // A new piece, locked in place.
        cell->id = kZuCellGenerate;
        cell->locked = 1;
    } else if (outcome == 1) {
        const int32_t bonuses[] = {kZuCellBomb11, kZuCellBomb12, kZuCellBonusColour};
        cell->id = bonuses[ZuRandI(2)];
    } else {
        const int32_t obstacles[] = {kZuCellCrate, kZuCellRock, kZuCellBlob};
        cell->id = obstacles[ZuRandI(2)];
    }
    cellPopulate(cell, false);
}

// ---- vortex ----

void ZuJellyLevelVC::cellExplodeVortex(ZuJellyCell* cell) {
    if (!cell) return;
    // One only starting to open (3) closes without a show.
    if (cell->strength <= 2) {
        cell->clearViewId();
        cell->setViewId(
            createTileAnim(getAnimationFiles("malus_24_Malus24Malus4HoleOff"), true, false).get());
        std::vector<std::string> closing = getAnimationFiles("malus_24_Malus24Malus4");
        std::reverse(closing.begin(), closing.end());
        cell->clearViewFx();
        cell->setViewFx(createTileAnim(closing, false, true).get());
    }
    cell->strength = 4;
}

// ---- spider ----

eng::Ref<eng::Node> ZuJellyLevelVC::createSpiderThread(int32_t length) {
    const float side = static_cast<float>(tileSize > 0 ? tileSize : cellSize);
    auto thread = eng::ColorRect::create(kThreadColour, {side / 30, side * length});
    // It hangs from the cells above: its bottom edge sits on the spider's centre.
    thread->setAnchor({0.5f, 0});
    return thread;
}

void ZuJellyLevelVC::animateSpiderThread(ZuJellyCell* cell, float fromRatio, float shift) {
    eng::Node* thread = cell->viewId;
    if (!thread) return;
    const eng::Vec2 place = thread->position();
    thread->setPosition(place + eng::Vec2{0, shift});
    thread->setScaleY(fromRatio);
    thread->runAction(eng::act::together({eng::act::moveTo(kSpiderMoveSeconds, place),
                                          eng::act::scaleTo(kSpiderMoveSeconds, 1, 1)}));
}

void ZuJellyLevelVC::cellHit(ZuJellyCell* cell) {
    if (!cell || cell->hitThisTurn) return;
    // A spider hit during a move skips its descent in that move.
    cell->hitThisTurn = true;
    if (isProductPurchased(kZuProductTameSpider)) return;
    ZuJellyCell* above = getCell(cell->column(), cell->row() - 1);
    if (!cell->active || !above || above->id != kZuCellSpider) return;

    // Back up the thread, one cell.
    above->active = true;
    above->hitThisTurn = true;
    const float side = static_cast<float>(tileSize > 0 ? tileSize : cellSize);
    if (above->strength > 0) {
        above->clearViewId();
        above->setViewId(createSpiderThread(above->strength).get());
        animateSpiderThread(above, static_cast<float>(cell->strength) / above->strength, -side / 2);
    }
    const std::vector<std::string> climb =
        joined({&getAnimationFiles("malus_25_Malus25Malus5Hit"),
                &getAnimationFiles("malus_25_Malus25Malus5BackStart"),
                &getAnimationFiles("malus_25_Malus25Malus5BackLoop"),
                &getAnimationFiles("malus_25_Malus25Malus5BackStop")});
    above->clearViewFx();
    above->setViewFx(
        createTileAnim2(climb, getAnimationFiles("malus_25_Malus25Malus5Loop"), true).get());
    if (above->viewFx && cell->tile) {
        const eng::Vec2 to = above->viewFx->position();
        above->viewFx->setPosition(cell->getPosition());
        above->viewFx->runAction(eng::act::moveTo(kSpiderMoveSeconds, to));
    }

    cell->clearViewId();
    cell->clearViewFx();
    addCellAnim(cell, createTileAnim(getAnimationFiles("malus_25_Malus25Explosion"), false, false));
    cell->id = kZuCellEmpty;
    cell->strength = 0;
}
