// What an explosion does to one cell: a lock breaks instead of the content; otherwise the
// content's recipe is counted, its effect plays, the jelly under it peels, a matched piece
// touches the obstacles beside it, and the cell is emptied. The patterns that bonuses fire
// and the obstacles' own reactions belong to the rules of play built on this.
#include <algorithm>

#include "engine/Actions.h"
#include "engine/Log.h"
#include "game/ZuJellyLevelVC.h"
#include "utils/ZuRand.h"

namespace {

// Turns one hit on a cell into score, sound, animation and a changed cell, and builds the closing
// celebration on top of that. In cellExplode a lock or an obstacle ends the work early; other
// content goes on to the jelly and the emptying, and cellFirePattern then gets the old id. The
// cause argument is compared with bonus ids to choose a piece's animation, and -1 makes a piece
// touch its neighbours. explodeAllBombs sets off one bonus per call and queues itself again, while
// replaceMovesWithBonuses turns leftover moves into further bonuses.
constexpr float kSliceSeconds = 0.4f;

// For id 11 and "Explosion" this gives "bonus_11_Bonus11Explosion".
std::string bonusAnimation(int32_t id, const char* what) {
    return "bonus_" + std::to_string(id) + "_Bonus" + std::to_string(id) + what;
}

}  // namespace

void ZuJellyLevelVC::cellExplode(ZuJellyCell* cell, bool horizontal, long cause) {
    if (!cell) return;
    // The lock takes the whole hit: content, jelly and recipe count stay untouched, and it needs
    // another explosion to reach them.
    if (cell->locked != 0) {
        increaseScore(scoreRules.lock);
        cell->locked = 0;
        cell->clearViewId();
        cellPopulate(cell, false);
        addCellAnim(cell,
                    createTileAnim(getAnimationFiles("tile_TileLockedExplosion"), false, false));
        playSound("sound_glace_cassee.m4a");
        return;
    }
    if (ZuJellyReceipe* receipe = getReceipe(cell->id)) {
        // Only a last hit counts for the recipe: at strength 3 nothing is counted, at 1 or 0 it
        // is. This stands before the switch because the obstacle cases return from there.
        if (cell->strength <= 1) decreaseReceipeCount(receipe);
    }
    switch (cell->id) {
        case kZuCellRock:
            cellExplodeRock(cell);
            return;
        case kZuCellCarton:
            cellExplodeCarton(cell);
            return;
        case kZuCellVortex:
            cellExplodeVortex(cell);
            return;
        case kZuCellSpider:
            cellHit(cell);
            return;
        default:
            break;
    }
    // Saved because the cell is emptied further down, while cellFirePattern still has to know what
    // stood there.
    const int32_t id = cell->id;
    if (!cell->isMovable() && id != kZuCellCrate && id != kZuCellBlob) return;
    cellFlyStar(cell);

    std::vector<std::string> effect;
    if (cell->isCharacter()) {
        increaseScore(scoreRules.explosionDefault);
        playSound("sound_destruction_piece.m4a");
        // Piece ids start at 1, so id 1 uses pieces[0]. A piece without an entry still scores,
        // sounds and vanishes, only without an animation.
        const size_t piece = static_cast<size_t>(id - 1);
        const ZuJellyPiece* animations = piece < pieces.size() ? &pieces[piece] : nullptr;
        // A cause that is not listed keeps the base explosion. Bomb11 and Bomb12 have no kind here
        // because they take the slices below.
        int kind = kZuPieceExplosionBase;
        if (cause == kZuCellBonusColour) kind = kZuPieceExplosionLevel0;
        if (cause == kZuCellBomb13) kind = kZuPieceExplosionLevel3;
        if (cause == kZuCellBomb14) kind = kZuPieceExplosionLevel4;
        if (animations && (cause == kZuCellBomb11 || cause == kZuCellBomb12)) {
            // Two halves slide apart by half a cell: left and right when the line ran
            // along the row, up and down otherwise.
            const float half = cellSize * 0.5f;
            const int first = horizontal ? kZuPieceVSlice1 : kZuPieceHSlice1;
            const int second = horizontal ? kZuPieceVSlice2 : kZuPieceHSlice2;
            const eng::Vec2 apart = horizontal ? eng::Vec2{half, 0} : eng::Vec2{0, half};
            const eng::Vec2 awayOne = apart * -1.0f;
            auto one = createTileAnim(animations->getAnimationFilenames(first), false, false);
            auto two = createTileAnim(animations->getAnimationFilenames(second), false, false);
            addCellAnim(cell, one);
            addCellAnim(cell, two);
            // With a cellSize of 64, a horizontal hit moves the first half by (-32, 0) and the
            // second by (32, 0); otherwise the first moves by (0, 32) and the second by (0, -32).
            // The effect list stays empty in this branch, so no third animation is added later.
            one->runAction(eng::act::moveBy(kSliceSeconds, horizontal ? awayOne : apart));
            two->runAction(eng::act::moveBy(kSliceSeconds, horizontal ? apart : awayOne));
        } else if (animations) {
            effect = animations->getAnimationFilenames(kind);
        }
    } else if (cell->isBonus()) {
        increaseScore(scoreRules.explosionOf(id));
        effect = getAnimationFiles(bonusAnimation(id, "Explosion"));
        playSound(id == kZuCellBonusColour ? "sound_declenchement_eclair.m4a"
                                           : "sound_declenchement_bombes.m4a");
    } else if (id == kZuCellCrate) {
        effect = getAnimationFiles("malus_20_Malus20Explosion");
        increaseScore(scoreRules.explosionMalus20);
        playSound("sound_caisse_cassee.m4a");
    } else if (id == kZuCellBlob) {
        effect = getAnimationFiles("malus_21_Malus21Explosion");
        malus21Destroyed = true;
        increaseScore(scoreRules.explosionMalus21);
    }
    if (!effect.empty()) addCellAnim(cell, createTileAnim(effect, false, false));

    // The pictures are chosen from the level before the hit, so the decrement has to come after
    // them. Level 1 leaves only the explosion, while a higher level also puts the level 1 jelly
    // back.
    if (cell->jellyLevel > 0) {
        cell->clearViewJelly();
        cell->clearViewJellyFx();
        if (cell->jellyLevel == 1) {
            cell->setViewJellyFx(
                createTileAnim(getAnimationFiles("jelly_jellyLevel1Explosion"), false, false)
                    .get());
        } else {
            cell->setViewJelly(
                createTileAnim(getAnimationFiles("jelly_JellyLevel1"), true, false).get());
            cell->setViewJellyFx(
                createTileAnim(getAnimationFiles("jelly_jellyLevel2Explosion"), false, false)
                    .get());
        }
        // Each layer scores, but the jelly count drops only with the last one: from level 2, the
        // first hit leaves 1 and counts nothing, the second leaves 0 and counts the cell.
        --cell->jellyLevel;
        increaseScore(scoreRules.jelly);
        if (cell->jellyLevel == 0) decreaseJellyCount();
    }

    // Only a piece exploding with cause -1 touches its four neighbours; one destroyed by a bonus
    // does not. It has to run before the id is cleared, since isCharacter looks at the present
    // content. Neighbours that getCell returns as null are skipped.
    if (cell->isCharacter() && cause == -1) {
        const int x = cell->column();
        const int y = cell->row();
        for (ZuJellyCell* n :
             {getCell(x - 1, y), getCell(x + 1, y), getCell(x, y - 1), getCell(x, y + 1)}) {
            if (n) cellPropagateExplosion(n);
        }
    }
    // The cell is emptied before its pattern fires, so whatever reads it from then on no longer
    // finds the bonus there. The pattern works from the saved id instead.
    cell->clearViewId();
    cell->id = kZuCellEmpty;
    cellFirePattern(cell, id, horizontal);
}

// The softer hit that a neighbour of a matched piece receives. Obstacles get the first chance, and
// a true from cellPropagateToObstacle ends it; after that only crates and blobs react, so
// neighbouring pieces and bonuses stay. A crate or blob goes in one hit whatever its strength, and
// the jelly level is not changed.
void ZuJellyLevelVC::cellPropagateExplosion(ZuJellyCell* cell) {
    if (!cell) return;
    if (cellPropagateToObstacle(cell)) return;
    const int32_t id = cell->id;
    if (id != kZuCellCrate && id != kZuCellBlob) return;
    if (ZuJellyReceipe* receipe = getReceipe(id)) decreaseReceipeCount(receipe);
    cell->clearViewId();
    cell->id = kZuCellEmpty;
    if (id == kZuCellCrate) {
        addCellAnim(cell,
                    createTileAnim(getAnimationFiles("malus_20_Malus20Explosion"), false, false));
        increaseScore(scoreRules.explosionMalus20);
        playSound("sound_caisse_cassee.m4a");
        return;
    }
    // Only a blob gets this far, as the crate has returned above.
    addCellAnim(cell, createTileAnim(getAnimationFiles("malus_21_Malus21Explosion"), false, false));
    malus21Destroyed = true;
    increaseScore(scoreRules.explosionMalus21);
}

// ---- the end of a level ----

void ZuJellyLevelVC::explodeAllBombs() {
    // Counts calls, not bombs. The call after the last allowed one explodes nothing more and goes
    // straight to the end banner, which bounds a celebration that keeps making new bonuses.
    if (++celebrationRounds > kZuMaxCelebrationRounds) {
        eng::log("level %ld: the celebration stops after %d rounds", levelInfo.levelId,
                 kZuMaxCelebrationRounds);
        updateGameStatus();
        queueStep(ZuServiceIdJellyEndBanner);
        return;
    }
    for (auto& cell : cells) {
        // A hole keeps whatever id its map entry gave it; it never explodes, so it must not
        // be waited for.
        if (!cell.active || !cell.isBonus()) continue;
        // Only the first bonus found goes off in a call; the rest wait for the next round, with a
        // populate step queued in between. Its direction is drawn at random, and although the
        // cause is -1 its neighbours are not touched, because it is not a piece.
        cellExplode(&cell, ZuRandI(1) != 0, -1);
        queueStep(ZuServiceIdJellyPopulate);
        queueStep(ZuServiceIdJellyExplodeAllBombs);
        return;
    }
    // Moves left become bombs only while there are pieces to turn into bombs: a board
    // without any would loop here for ever and never show its end banner.
    const bool convertible = std::any_of(cells.begin(), cells.end(), [](const ZuJellyCell& c) {
        return c.active && c.isCharacter();
    });
    // movesCelebrated is compared only between rounds. One round can add up to 12 (three pieces of
    // rank 4), so the total may end above the limit.
    if (movesLeft > 0 && convertible && movesCelebrated < kZuMaxCelebratedMoves) {
        queueStep(ZuServiceIdJellyReplaceMovesWithBonuses);
        queueStep(ZuServiceIdJellyMergeBonuses);
        queueStep(ZuServiceIdJellyPopulate);
        queueStep(ZuServiceIdJellyExplodeAllBombs);
    }
    updateGameStatus();
    queueStep(ZuServiceIdJellyEndBanner);
}

// Turns at most three random pieces into bonuses and pays for each with as many moves as its rank.
// It stops sooner when pieces or moves run out.
void ZuJellyLevelVC::replaceMovesWithBonuses() {
    std::vector<ZuJellyCell*> candidates;
    for (auto& cell : cells) {
        if (cell.active && cell.isCharacter()) candidates.push_back(&cell);
    }
    for (int made = 0; made < 3 && !candidates.empty() && movesLeft > 0; ++made) {
        // The upper bound is the last valid index, and the loop condition keeps the list from
        // being empty here. Erasing the pick prevents the same cell from being chosen twice.
        const auto pick = static_cast<size_t>(ZuRandI(static_cast<long>(candidates.size()) - 1));
        ZuJellyCell* cell = candidates[pick];
        candidates.erase(candidates.begin() + static_cast<long>(pick));
        // The rank is drawn from 1 to 4 and cut down to the moves left: with 2 moves left, a draw
        // of 4 becomes 2, the id becomes kZuCellBonusColour + 2, and decreaseMoves runs twice.
        // This needs the bomb ids to follow directly after the colour bonus.
        long rank = ZuRandI(3) + 1;
        if (rank > movesLeft) rank = movesLeft;
        movesCelebrated += rank;
        cell->id = static_cast<int32_t>(kZuCellBonusColour + rank);
        for (long i = 0; i < rank; ++i) decreaseMoves();
        cell->clearViewId();
        cellPopulate(cell, false);
    }
}
