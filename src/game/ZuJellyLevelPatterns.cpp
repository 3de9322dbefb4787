// What a bonus does once its cell has exploded: the colour bomb clears one colour, the bombs
// fire trails along rows, columns and diagonals to the board's edges. Trails break the links
// they cross and explode everything on their way, nearest first; a bonus they reach fires
// completely before the trail goes on. Beams and the star sent to the score gauge are drawn
// here too.
#include <cmath>

#include "engine/Actions.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrames.h"
#include "game/ZuJellyLevelVC.h"
#include "utils/ZuRand.h"

namespace {

// Flying stars draw over the explosions (z 7) they start from.
constexpr int kFlyingStarZ = 8;

constexpr float kShortBeamSeconds = 0.4f;
// A short beam flies this many cells before it fades.
constexpr float kShortBeamCells = 150.0f / 65.0f;
constexpr float kBeamFadeSeconds = 0.2f;
constexpr float kStarSecondsPerCell = 0.05f;
constexpr float kStarFadeSeconds = 0.2f;
constexpr const char* kStarImage = "partie_etoile_on.png";
constexpr double kPi = 3.14159265358979323846;

std::string blastName(int32_t id) {
    return "bonus_" + std::to_string(id) + "_Bonus" + std::to_string(id) + "Blast";
}

}  // namespace

// ---- patterns ----

void ZuJellyLevelVC::cellFirePattern(ZuJellyCell* cell, int32_t id, bool horizontal) {
    if (!cell) return;
    const long cause = id;
    auto trail = [&](long dx, long dy, bool alongColumn, bool beam, bool stretch) {
        ZuJellyCell* farthest = cellTrailExplode(cell, dx, dy, alongColumn, cause);
        if (beam) cellBlast(cell, farthest, blastName(id), stretch);
    };
    switch (id) {
        case kZuCellBonusColour:
            cellFireColour(cell, horizontal);
            return;
        case kZuCellBomb11:
            // Reached along its row it fires along its column, and the other way round.
            if (horizontal) {
                trail(-1, 0, false, true, true);
                trail(1, 0, false, true, true);
            } else {
                trail(0, -1, true, true, true);
                trail(0, 1, true, true, true);
            }
            return;
        case kZuCellBomb12:
        case kZuCellBomb13: {
            const bool stretch = id == kZuCellBomb12;
            trail(-1, 0, false, true, stretch);
            trail(1, 0, false, true, stretch);
            trail(0, -1, true, true, stretch);
            trail(0, 1, true, true, stretch);
            if (id == kZuCellBomb12) return;
            const long diagonals[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
            for (const auto& d : diagonals) {
                cellTrailExplode(cell, d[0], d[1], ZuRandI(1) != 0, cause);
            }
            return;
        }
        case kZuCellBomb14:
            cellFireWide(cell);
            return;
        default:
            return;
    }
}

void ZuJellyLevelVC::cellFireColour(ZuJellyCell* bomb, bool horizontal) {
    // The colour is fixed by the first character of the scan: the piece the bomb was
    // swapped with, when the bomb is one of the two moved cells, else that character.
    ZuJellyCell* partner = nullptr;
    if (swappedCells.size() == 2) {
        if (swappedCells[0] == bomb) partner = swappedCells[1];
        if (swappedCells[1] == bomb) partner = swappedCells[0];
    }
    int32_t target = kZuCellEmpty;
    for (auto& cell : cells) {
        // A hole keeps whatever its map entry said; it holds no piece to clear.
        if (!cell.active || !cell.isCharacter()) continue;
        if (target == kZuCellEmpty) {
            target = partner && partner->isCharacter() ? partner->id : cell.id;
        }
        if (cell.id != target) continue;
        cellBlast(bomb, &cell, blastName(kZuCellBonusColour), true);
        cellExplode(&cell, horizontal, kZuCellBonusColour);
    }
}

void ZuJellyLevelVC::cellFireWide(ZuJellyCell* bomb) {
    const int x = bomb->column();
    const int y = bomb->row();
    const long cause = kZuCellBomb14;
    // Three parallel trails per direction; the central one draws the beam. Each starts
    // at the neighbour of its starting cell, so the central trails cover the starting
    // cells and the whole three-wide cross is reached.
    struct Direction {
        long dx, dy;
        int sideX, sideY;  // where the two side trails start, relative to the bomb
        bool alongColumn;
    };
    const Direction directions[] = {
        {-1, 0, 0, 1, false},
        {1, 0, 0, 1, false},
        {0, -1, 1, 0, true},
        {0, 1, 1, 0, true},
    };
    for (const auto& d : directions) {
        ZuJellyCell* before = getCell(x - d.sideX, y - d.sideY);
        ZuJellyCell* after = getCell(x + d.sideX, y + d.sideY);
        // Left and right start from the cell above first; up and down from the left.
        cellTrailExplode(before, d.dx, d.dy, d.alongColumn, cause);
        ZuJellyCell* farthest = cellTrailExplode(bomb, d.dx, d.dy, d.alongColumn, cause);
        cellBlast(bomb, farthest, blastName(kZuCellBomb14), false);
        cellTrailExplode(after, d.dx, d.dy, d.alongColumn, cause);
    }
}

// ---- trails ----

ZuJellyCell* ZuJellyLevelVC::cellTrailExplode(ZuJellyCell* cell, long dx, long dy, bool horizontal,
                                              long cause) {
    ZuJellyCell* last = nullptr;
    // Walked as a loop: a trail is at most a board's width long, but a loop never deepens
    // the stack however large a board gets.
    for (ZuJellyCell* from = cell; from;) {
        ZuJellyCell* next =
            getCell(from->column() + static_cast<int>(dx), from->row() + static_cast<int>(dy));
        if (!next) break;
        bool broke = false;
        if (dx == 1) broke |= cellBreakLink(from, kZuLinkRight);
        if (dy == 1) broke |= cellBreakLink(from, kZuLinkBottom);
        if (dx == -1) broke |= cellBreakLink(next, kZuLinkRight);
        if (dy == -1) broke |= cellBreakLink(next, kZuLinkBottom);
        if (broke) playSound("sound_chaine_cassee.m4a");
        const bool wasActive = next->active;
        cellExplode(next, horizontal, cause);
        if (wasActive) last = next;
        from = next;
    }
    return last;
}

bool ZuJellyLevelVC::cellBreakLink(ZuJellyCell* cell, int32_t bit) {
    if (!cell || (cell->links & bit) == 0) return false;
    cell->links &= ~bit;
    // A hole never showed its links: there is no picture to change and no layer to play
    // the breaking on.
    if (!cell->active) return true;
    cell->clearViewChaine();
    const char* remaining = nullptr;
    if (cell->links & kZuLinkRight) remaining = "link_link10";
    if (cell->links & kZuLinkBottom) remaining = "link_link01";
    if (remaining) {
        cell->setViewChaine(createTileAnim(getAnimationFiles(remaining), true, false).get());
    }
    const bool right = bit == kZuLinkRight;
    eng::Ref<eng::Node> effect = createTileAnim(
        getAnimationFiles(right ? "link_link10Explosion" : "link_link01Explosion"), false, false);
    if (right) {
        cell->clearViewChaineFxRight();
        cell->setViewChaineFxRight(effect.get());
    } else {
        cell->clearViewChaineFxBottom();
        cell->setViewChaineFxBottom(effect.get());
    }
    return true;
}

// ---- beams and stars ----

void ZuJellyLevelVC::cellBlast(ZuJellyCell* from, ZuJellyCell* to, const std::string& animationName,
                               bool stretch) {
    if (!from || !to || from == to) return;
    const eng::Vec2 a = from->getPosition();
    const eng::Vec2 b = to->getPosition();
    const eng::Vec2 d = b - a;
    const float distance = std::sqrt(d.x * d.x + d.y * d.y);
    eng::Ref<eng::Node> beam = createTileAnim(getAnimationFiles(animationName), false, false);
    addCellAnim(to, beam);
    const double degrees = std::atan2(d.y, d.x) * 180.0 / kPi;
    beam->setRotation(static_cast<float>(-degrees));
    const eng::Size size = beam->contentSize();
    if (size.height > 0) beam->setScaleY(static_cast<float>(cellSize) / size.height);
    if (stretch) {
        if (size.width > 0) beam->setScaleX(distance / size.width);
        beam->setPosition((a + b) * 0.5f);
        return;
    }
    beam->setPosition(a);
    const float reach = static_cast<float>(cellSize) * kShortBeamCells;
    const eng::Vec2 way = distance > 0 ? d * (reach / distance) : eng::Vec2{};
    beam->runAction(eng::act::chain(
        {eng::act::moveBy(kShortBeamSeconds, way), eng::act::fadeOut(kBeamFadeSeconds)}));
}

void ZuJellyLevelVC::cellFlyStar(ZuJellyCell* cell) {
    // The draw is made even where there is nothing to fly to, so a run draws the same
    // numbers whether or not the level screen is shown.
    const double r = ZuRandD(1);
    if (!cell || !cell->tile || !cell->overLayer) return;
    const eng::Vec2 start = cell->getPosition();
    const eng::Size area = contentSize();
    const eng::Vec2 corner{0, area.height};
    eng::Vec2 target = corner;
    if (mGaugeBar && mGaugeBar->parent()) {
        const eng::Size bar = mGaugeBar->contentSize();
        target = convertToNodeSpace(
            mGaugeBar->convertToWorldSpace(eng::Vec2{bar.width / 2, bar.height / 2}));
    }
    const eng::Vec2 toCorner = corner - start;
    const float d = std::sqrt(toCorner.x * toCorner.x + toCorner.y * toCorner.y);
    const float cellSide = cellSize > 0 ? static_cast<float>(cellSize) : 1;
    const float seconds = kStarSecondsPerCell * (d / cellSide) * static_cast<float>(1 + r);
    eng::Ref<eng::Sprite> star;
    if (eng::SpriteFrames::get().contains(kStarImage)) {
        star = eng::Sprite::createWithFrameName(kStarImage);
    } else if (frameExists(kStarImage)) {
        star = eng::Sprite::create(kStarImage);
    }
    if (!star) star = eng::Sprite::create();
    const eng::Size picture = star->contentSize();
    const float side = cellSide / 3;
    if (picture.width > 0) star->setScale(side / picture.width);
    addCellAnim(cell, star);
    // Above the effects, so the stars in flight draw together in one batch.
    if (eng::Node* layer = star->parent()) layer->reorderChild(star.get(), kFlyingStarZ);
    star->runAction(
        eng::act::chain({eng::act::moveTo(seconds, target), eng::act::fadeOut(kStarFadeSeconds)}));
}
