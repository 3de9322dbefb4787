// Gravity and refill: pieces fall straight down (through holes), slide diagonally into gaps
// that cannot be reached from above, and new pieces drop in from the generators at the top
// of each column. cellPopulate is the single place where a cell's content is drawn and its
// views are made.
#include <algorithm>
#include <cmath>

#include "game/ZuJellyLevelVC.h"
#include "utils/ZuRand.h"

namespace {

// Longest fall, in seconds before the entry slow-down of a new piece.
constexpr double kFallMaxDuration = 0.3;
constexpr double kFallSecondsPerCell = 0.2;
// The added share of the fall time for each cell of entry offset.
constexpr double kFallEntrySlowdown = 0.2;
constexpr double kSlideSecondsPerRow = 0.15;
constexpr double kSlideMaxDuration = 0.2;

}  // namespace

// ---- where pieces go ----

bool ZuJellyLevelVC::cellIsValidTarget(const ZuJellyCell* cell) const {
    // A hole may keep -1 from its map entry; a piece moved into it would be gone.
    return cell && cell->active && cell->id == kZuCellEmpty;
}

// True for an empty active cell with no active cell above it in its column. Holes above do not
// count, and in row 0 the loop does not run at all, so an empty active cell there qualifies.
bool ZuJellyLevelVC::cellIsGenerator(const ZuJellyCell* cell) {
    if (!cell || !cell->active || cell->id != kZuCellEmpty) return false;
    for (int r = cell->row() - 1; r >= 0; --r) {
        const ZuJellyCell* above = getCell(cell->column(), r);
        if (above && above->active) return false;
    }
    return true;
}

bool ZuJellyLevelVC::cellCanSlide(const ZuJellyCell* cell) const {
    (void)cell;
    return true;
}

// Walks down cell by cell and keeps the last empty cell reached. A bottom link on the starting
// cell or on a cell passed stops the walk, as do an occupied cell and the board's edge. Null means
// the piece stays where it is.
ZuJellyCell* ZuJellyLevelVC::cellGetTarget(ZuJellyCell* cell) {
    ZuJellyCell* target = nullptr;
    ZuJellyCell* from = cell;
    while (from && !from->hasBottomLink()) {
        // Pieces fall through holes.
        ZuJellyCell* below = getCell(from->column(), from->row() + 1);
        while (below && !below->active) below = getCell(below->column(), below->row() + 1);
        if (!cellIsValidTarget(below)) break;
        target = below;
        from = below;
    }
    return target;
}

// Follows the diagonal on one side, a row down and a column across per step, and returns the last
// cell reached, or null if the first step is barred. A step needs only one open route around the
// corner: down and then across, or across and then down.
ZuJellyCell* ZuJellyLevelVC::cellGetSlideTarget(ZuJellyCell* cell, bool toRight) {
    const int side = toRight ? 1 : -1;
    ZuJellyCell* target = nullptr;
    for (ZuJellyCell* from = cell; from;) {
        const int x = from->column();
        const int y = from->row();
        ZuJellyCell* diagonal = getCell(x + side, y + 1);
        if (!cellIsValidTarget(diagonal)) break;
        const ZuJellyCell* below = getCell(x, y + 1);
        const ZuJellyCell* beside = getCell(x + side, y);
        bool throughBelow = false;
        bool throughBeside = false;
        // A link is stored on the left or upper of the two cells it joins, so the two sides test
        // different cells. Going right, the lower border is the right link of the cell below;
        // going left, it is the diagonal cell's own right link.
        if (toRight) {
            throughBelow = !from->hasBottomLink() && !(below && below->hasRightLink());
            throughBeside = !from->hasRightLink() && !(beside && beside->hasBottomLink());
        } else {
            throughBelow = !from->hasBottomLink() && !diagonal->hasRightLink();
            // For the cell on the left either link bars this route: its right link stands between
            // it and the piece, its bottom link between it and the diagonal cell.
            throughBeside = !(beside && beside->links != 0);
        }
        if (!throughBelow && !throughBeside) break;
        target = diagonal;
        from = diagonal;
    }
    return target;
}

// ---- falling ----

double ZuJellyLevelVC::fallDuration(double dy, double offset) const {
    // One cell takes 0.2 s; two would take 0.4 s and are held to 0.3 s. The slow-down multiplies
    // after that cap, so a new piece with offset 2 that falls far takes 0.3 * 1.4 = 0.42 s. A cell
    // size of 0 is replaced by 1 to keep the division valid.
    const double h = cellSize > 0 ? cellSize : 1;
    return std::min(kFallSecondsPerCell * std::fabs(dy) / h, kFallMaxDuration) *
           (1 + kFallEntrySlowdown * offset);
}

// Moves the piece's id at once and lets the picture catch up. The result tells whether the piece
// changed cell; a new piece that stays in its generator returns false but is still animated.
bool ZuJellyLevelVC::cellFall(ZuJellyCell* cell, double offset) {
    if (!cell || !cell->isMovable()) return false;
    ZuJellyCell* target = cellGetTarget(cell);
    ZuJellyCell* holder = cell;
    double dy = 0;
    if (target) {
        cellSwapIds(cell, target);
        dy = target->getPosition().y - cell->getPosition().y;
        holder = target;
    }
    // Moves the start of the fall up by the offset, so a new piece enters from above its
    // generator. With no target this is the whole distance.
    if (offset > 0) dy -= offset * cellSize;
    cellFallAnimate(holder, dy, offset);
    return target != nullptr;
}

void ZuJellyLevelVC::cellFallAnimate(ZuJellyCell* cell, double dy, double offset) {
    if (!cell || dy == 0 || !cell->viewId) return;
    const eng::Vec2 to = cell->getPosition();
    const eng::Vec2 from{to.x, static_cast<float>(to.y - dy)};
    cellAnimateIdPosition(cell, from, to, fallDuration(dy, offset), nullptr, kEasingIn);
}

void ZuJellyLevelVC::fallCells() {
    bool moved = false;
    // Bottom row first, so a piece has left its cell before the one above looks for a target. With
    // pieces in rows 0 and 1 over an empty row 2, row 1 drops to 2 and then row 0 to 1, in a
    // single pass.
    for (int32_t r = rows - 1; r >= 0; --r) {
        for (int32_t c = 0; c < columns; ++c) moved |= cellFall(getCell(c, r), 0);
    }
    bool generated = false;
    // With populateFree set, the rows from the bottom up to topRow are tried, which also feeds a
    // column whose highest active cell lies lower. Otherwise row topRow alone is tried.
    const int32_t lowest = populateFree != 0 ? rows - 1 : topRow;
    for (int32_t r = lowest; r >= topRow; --r) {
        for (int32_t c = 0; c < columns; ++c) {
            ZuJellyCell* cell = getCell(c, r);
            // Each new piece starts one cell higher than the one before; a column cannot
            // take more pieces than it has rows, whatever the pattern list draws.
            for (int k = 1; k <= rows + 1 && cellIsGenerator(cell); ++k) {
                cell->id = kZuCellGenerate;
                // Lines are not avoided here; the resolve step queued below deals with those that
                // form. Once the piece falls away the cell is an empty generator again and the
                // loop goes on; a piece that stays ends it.
                cellPopulate(cell, false);
                cellFall(cell, k);
                generated = true;
            }
        }
    }
    if (moved || generated) queueStep(ZuServiceIdJellyResolve);
}

void ZuJellyLevelVC::slideCells() {
    bool slid = false;
    // Targets lie in lower rows, which this order has already visited, so a piece slides at most
    // once per pass.
    for (int32_t r = rows - 1; r >= 0; --r) {
        for (int32_t c = 0; c < columns; ++c) {
            ZuJellyCell* cell = getCell(c, r);
            if (!cell || !cell->isMovable() || !cellCanSlide(cell)) continue;
            // The coin decides which side is tried first; the other side is tried only if that one
            // is barred.
            const bool toRight = ZuRandI(1) != 0;
            ZuJellyCell* target = cellGetSlideTarget(cell, toRight);
            if (!target) target = cellGetSlideTarget(cell, !toRight);
            if (!target) continue;
            const eng::Vec2 start = cell->getPosition();
            cellSwapIds(cell, target);
            const double descended = std::floor(target->gridPosition.y - cell->gridPosition.y);
            cellAnimateIdPosition(target, start, target->getPosition(),
                                  std::min(kSlideSecondsPerRow * descended, kSlideMaxDuration),
                                  nullptr, kEasingIn);
            slid = true;
        }
    }
    // The populate step queues falling and sliding again, so the cycle repeats until a pass slides
    // nothing.
    if (slid) queueStep(ZuServiceIdJellyPopulate);
}

// ---- drawing new contents ----

void ZuJellyLevelVC::populate() {
    deactivateHint();
    for (int32_t c = 0; c < columns; ++c) {
        for (int32_t r = 0; r < rows; ++r) cellPopulate(getCell(c, r), true);
    }
    // Comes after the cells are filled: they used the previous value of lucky, and the new one
    // applies to the pieces the fall step generates.
    updatePopulateLucky(false);
    queueStep(ZuServiceIdJellyFallCells);
    queueStep(ZuServiceIdJellySlideCells);
    queueStep(ZuServiceIdJellyLookForHint);
}

void ZuJellyLevelVC::updatePopulateLucky(bool reset) {
    if (reset) {
        // Without a reset the index moves one entry on and stays at the last one, whose chance
        // then holds for later calls.
        luckyIndex = 0;
    } else if (luckyIndex + 1 < luckyChances.size()) {
        ++luckyIndex;
    }
    if (happyChance <= 0 || luckyChances.empty()) {
        lucky = true;
        return;
    }
    // The roll runs from 1 to 100, so an entry of 30 succeeds on 30 rolls out of 100.
    lucky = ZuRandI(99) + 1 <= luckyChances[luckyIndex];
}

int32_t ZuJellyLevelVC::drawFromPatterns() {
    if (patterns.empty()) return kZuCellGenerate;
    // An id listed more than once is drawn proportionally more often.
    return patterns[static_cast<size_t>(ZuRandI(static_cast<long>(patterns.size()) - 1))];
}

// The character ids of the neighbours left, above, below and right, in that order.
static void neighbourCharacters(ZuJellyLevelVC& level, const ZuJellyCell* cell,
                                std::vector<int32_t>& out) {
    const int x = cell->column();
    const int y = cell->row();
    const int offsets[4][2] = {{-1, 0}, {0, -1}, {0, 1}, {1, 0}};
    for (const auto& o : offsets) {
        const ZuJellyCell* n = level.getCell(x + o[0], y + o[1]);
        if (n && n->active && n->isCharacter()) out.push_back(n->id);
    }
}

// Filters the pattern list by the ids next to the cell and keeps repeats, so weights survive: from
// 1, 2, 2, 3 beside a 1, the 2 is twice as likely as the 3. If the neighbours rule out every id,
// the full list is used.
int32_t ZuJellyLevelVC::drawAvoidingNeighbours(const ZuJellyCell* cell) {
    std::vector<int32_t> near;
    neighbourCharacters(*this, cell, near);
    std::vector<int32_t> candidates;
    for (int32_t id : patterns) {
        if (std::find(near.begin(), near.end(), id) == near.end()) candidates.push_back(id);
    }
    if (candidates.empty()) candidates = patterns;
    if (candidates.empty()) return kZuCellGenerate;
    return candidates[static_cast<size_t>(ZuRandI(static_cast<long>(candidates.size()) - 1))];
}

int32_t ZuJellyLevelVC::firstNeighbourCharacter(const ZuJellyCell* cell) {
    std::vector<int32_t> near;
    neighbourCharacters(*this, cell, near);
    // The order of the neighbours decides: the left one wins whenever it is a character. A random
    // number is drawn only when there is none.
    return near.empty() ? drawFromPatterns() : near.front();
}

// Looks only at the two cells to the left and the two above. This fits populate, which goes
// through columns from the left and rows from the top, so those cells already have their contents.
bool ZuJellyLevelVC::completesLine(const ZuJellyCell* cell, int32_t candidate) {
    const int x = cell->column();
    const int y = cell->row();
    auto holds = [&](int cx, int cy) {
        const ZuJellyCell* n = getCell(cx, cy);
        return n && n->active && n->id == candidate;
    };
    return (holds(x - 1, y) && holds(x - 2, y)) || (holds(x, y - 1) && holds(x, y - 2));
}

void ZuJellyLevelVC::cellPopulate(ZuJellyCell* cell, bool avoidMatches) {
    if (!cell || !cell->active) return;
    // Other ids are kept and only get their views.
    if (cell->id == kZuCellGenerate) {
        // While ids wait in respawnIds, one draw in ten takes the oldest of them, without the
        // check for completed lines.
        if (!respawnIds.empty() && ZuRandI(9) == 0) {
            cell->id = respawnIds.front();
            respawnIds.pop_front();
        } else {
            int32_t id = drawFromPatterns();
            if (!lucky) {
                id = drawAvoidingNeighbours(cell);
            } else {
                const long roll = ZuRandI(99) + 1;
                // With a happyChance of 0 or less the roll never succeeds, so the lucky state that
                // updatePopulateLucky then sets means a plain draw.
                id = roll <= happyChance ? firstNeighbourCharacter(cell) : drawFromPatterns();
            }
            // A list whose every id completes a line cannot be satisfied; after enough
            // draws the piece stays as drawn (the next resolution explodes the line).
            for (int draws = 0;
                 avoidMatches && draws < kAvoidMatchesMaxDraws && completesLine(cell, id);
                 ++draws) {
                id = drawFromPatterns();
            }
            cell->id = id;
        }
    }
    cellCreateViews(cell);
}
