// Match resolution: the run counters of every cell, the explosion of moved bonuses and of
// runs of three or more, the bonuses that long and crossing runs leave, the merging of
// neighbouring bombs, and the points shown for a move.
#include <algorithm>

#include "engine/Actions.h"
#include "engine/Ease.h"
#include "engine/Log.h"
#include "engine/TextLabel.h"
#include "game/ZuJellyLevelVC.h"
#include "game/ZuJellyRules.h"
#include "utils/ZuRand.h"
#include "utils/ZuString.h"

namespace {

constexpr eng::Color3 kPointsColour{127, 200, 103};
constexpr float kPointsRiseSeconds = 0.7f;
constexpr const char* kPointsFont = "FontWithOutline.fnt";

}  // namespace


// Fills both counters that the rest of a resolution reads. A row holding A A A B gets horizontal
// counts 3, 3, 3, 1, so any member alone tells how long its line is. Must run again after the
// board changes, since nothing updates the counts on a move.
void ZuJellyLevelVC::countRuns() {
    // One pass per line: each maximal stretch of equal contents that take part leaves its
    // length in all of its members; a cell that takes no part counts 1 both ways.
    const size_t width = static_cast<size_t>(std::max(columns, 0));
    const size_t height = static_cast<size_t>(std::max(rows, 0));
    // When the dimensions claim more cells than the list holds, every counter becomes 1: no run is
    // seen and the indexing below never leaves the list.
    if (width * height > cells.size()) {
        for (auto& cell : cells) cell.horizontalRun = cell.verticalRun = 1;
        return;
    }
    ZuJellyCell* const board = cells.data();
    for (size_t r = 0; r < height; ++r) {
        ZuJellyCell* const line = board + r * width;
        size_t c = 0;
        while (c < width) {
            const ZuJellyCell& start = line[c];
            size_t end = c + 1;
            if (takesPartInMatch(start)) {
                while (end < width && line[end].id == start.id && takesPartInMatch(line[end])) ++end;
            }
            const auto length = static_cast<int32_t>(end - c);
            // Moving c along to end starts the next stretch right after this one, so no cell is
            // measured twice in a row.
            for (; c < end; ++c) line[c].horizontalRun = length;
        }
    }
    for (size_t c = 0; c < width; ++c) {
        size_t r = 0;
        while (r < height) {
            const ZuJellyCell& start = board[c + r * width];
            size_t end = r + 1;
            if (takesPartInMatch(start)) {
                while (end < height && board[c + end * width].id == start.id &&
                       takesPartInMatch(board[c + end * width])) {
                    ++end;
                }
            }
            const auto length = static_cast<int32_t>(end - r);
            for (; r < end; ++r) board[c + r * width].verticalRun = length;
        }
    }
}

// Reads the contents directly and leaves the run counters alone, so asking about a trial swap
// disturbs nothing. It stops at the first line found.
bool ZuJellyLevelVC::hasCharacterRun() const {
    const size_t width = static_cast<size_t>(std::max(columns, 0));
    const size_t height = static_cast<size_t>(std::max(rows, 0));
    if (width * height > cells.size()) return false;
    // Three in a line are enough: all three have the same content, so if the first is a
    // character so are the others, and an active one takes part.
    const auto three = [](const ZuJellyCell& a, const ZuJellyCell& b, const ZuJellyCell& c) {
        return a.active && a.isCharacter() && b.id == a.id && c.id == a.id && b.active &&
               c.active;
    };
    const ZuJellyCell* const board = cells.data();
    for (size_t r = 0; r < height; ++r) {
        const ZuJellyCell* const line = board + r * width;
        // Written as c + 2 < width because width is unsigned: width - 2 would wrap to a huge
        // number on a board narrower than two cells.
        for (size_t c = 0; c + 2 < width; ++c) {
            if (three(line[c], line[c + 1], line[c + 2])) return true;
        }
    }
    for (size_t r = 0; r + 2 < height; ++r) {
        const ZuJellyCell* const line = board + r * width;
        for (size_t c = 0; c < width; ++c) {
            if (three(line[c], line[c + width], line[c + 2 * width])) return true;
        }
    }
    return false;
}

bool ZuJellyLevelVC::resolve(bool dryRun) {
    // Asked for every candidate swap: the answer alone, without the counts a real
    // resolution works from.
    if (dryRun) {
        // A bonus among the swapped cells makes the move count by itself, with no line needed.
        for (const ZuJellyCell* cell : swappedCells) {
            if (cell->isBonus()) return true;
        }
        return hasCharacterRun();
    }
    // A board that refills into lines for ever would hold the queue for good.
    if (swappedCells.empty() && cascadeRun >= kZuMaxCascades) {
        eng::log("level %ld: %d resolutions in a row; the board is left as it is",
                 levelInfo.levelId, cascadeRun);
        cascadeRun = 0;
        return false;
    }
    countRuns();
    // Taken before any explosion, so the points label covers both what explodes and the bonuses
    // created afterwards.
    const int32_t scoreBefore = score;
    bool exploded = false;

    for (size_t i = 0; i < swappedCells.size(); ++i) {
        ZuJellyCell* cell = swappedCells[i];
        if (!cell->isBonus()) continue;
        // The bonus fires along the direction of the swap: two cells in one row give horizontal,
        // two in one column vertical. With a single cell there is no direction to read, so chance
        // decides.
        const bool horizontal = swappedCells.size() >= 2
                                    ? swappedCells[0]->row() == swappedCells[1]->row()
                                    : ZuRandI(1) != 0;
        cellExplode(cell, horizontal, -1);
        exploded = true;
    }

    // Row by row from the top, as the explosions' order matters to what they leave.
    const size_t count = std::min(cells.size(), static_cast<size_t>(std::max(columns, 0)) *
                                                    static_cast<size_t>(std::max(rows, 0)));
    for (size_t i = 0; i < count; ++i) {
        ZuJellyCell* cell = &cells[i];
        // The content is checked again at each cell because an earlier explosion may have changed
        // it, while the counts still date from before the first one.
        if (!cell->isCharacter() || (cell->horizontalRun <= 2 && cell->verticalRun <= 2)) {
            continue;
        }
        cellExplode(cell, cell->horizontalRun > 2, -1);
        exploded = true;
    }

    // Has to come before swappedCells is cleared: the bonuses are placed on a moved cell where
    // possible, and the label below starts from the first one.
    if (exploded) generateBonuses();
    if (!swappedCells.empty() && score > scoreBefore) showPointsLabel(score - scoreBefore);
    // With the list empty, the next resolution counts as part of the cascade unless a new move
    // fills it.
    swappedCells.clear();
    cascadeRun = exploded ? cascadeRun + 1 : 0;
    if (exploded) {
        mergePending = true;
        queueStep(ZuServiceIdJellyMergeBonuses);
        queueStep(ZuServiceIdJellyPopulate);
        queueStep(ZuServiceIdJellyCheckGameWon);
    }
    return exploded;
}

// ---- bonuses from runs ----

ZuJellyCell* ZuJellyLevelVC::cellClearCounts(ZuJellyCell* cell, bool horizontal, bool vertical) {
    std::vector<ZuJellyCell*> collected{cell};
    // Steps away from the cell until the board's edge or a counter of 1, setting each counter it
    // passes to 1. Those cells then cannot produce another bonus in that direction, while their
    // other counter stays as it was.
    auto walk = [&](int dx, int dy, int32_t ZuJellyCell::*run) {
        for (ZuJellyCell* n = getCell(cell->column() + dx, cell->row() + dy); n && n->*run != 1;
             n = getCell(n->column() + dx, n->row() + dy)) {
            collected.push_back(n);
            n->*run = 1;
        }
    };
    if (horizontal) {
        cell->horizontalRun = 1;
        walk(-1, 0, &ZuJellyCell::horizontalRun);
        walk(1, 0, &ZuJellyCell::horizontalRun);
    }
    if (vertical) {
        cell->verticalRun = 1;
        walk(0, -1, &ZuJellyCell::verticalRun);
        walk(0, 1, &ZuJellyCell::verticalRun);
    }
    // A bonus appears where the player moved a piece, if that cell was collected; the first
    // swapped cell wins when both were. In a cascade nothing was swapped, so the starting cell is
    // used.
    for (ZuJellyCell* moved : swappedCells) {
        if (std::find(collected.begin(), collected.end(), moved) != collected.end()) return moved;
    }
    return cell;
}

// The three passes go from the highest claim to the lowest, and each uses up the counts it acts
// on. A row of 4 crossing a column of 3 becomes one crossing bonus in the second pass; its counts
// are then 1, so the third pass does not reward the 4 again.
void ZuJellyLevelVC::generateBonuses() {
    if (!bonusEnabled) return;
    std::vector<ZuJellyCell*> created;
    // Only sets the content and adds the points; the picture follows from cellPopulate once all
    // passes are done.
    auto make = [&](ZuJellyCell* target, int32_t id) {
        target->clearViewId();
        target->id = id;
        target->strength = 0;
        increaseScore(scoreRules.creationOf(id));
        created.push_back(target);
    };
    for (auto& cell : cells) {
        // A line of five or more is taken first, so a column of 3 crossing it no longer counts as
        // a crossing: the horizontal count there is already 1.
        if (cell.horizontalRun > 4) {
            make(cellClearCounts(&cell, true, false), kZuCellBonusColour);
        } else if (cell.verticalRun > 4) {
            make(cellClearCounts(&cell, false, true), kZuCellBonusColour);
        }
    }
    for (auto& cell : cells) {
        if (cell.horizontalRun > 2 && cell.verticalRun > 2) {
            make(cellClearCounts(&cell, true, true), kZuCellBomb12);
        }
    }
    for (auto& cell : cells) {
        if (cell.horizontalRun > 3) {
            make(cellClearCounts(&cell, true, false), kZuCellBomb11);
        } else if (cell.verticalRun > 3) {
            make(cellClearCounts(&cell, false, true), kZuCellBomb11);
        }
    }
    if (created.empty()) return;
    playSound("sound_creation_eclair_crea_bombe_fusion.m4a");
    for (ZuJellyCell* cell : created) cellPopulate(cell, false);
}

// Joins pairs in reading order, trying the right neighbour before the one below. Partners always
// lie ahead in the scan, so a joined bomb is not joined again in the same call: of three in a row,
// the first two merge and the third stays.
void ZuJellyLevelVC::mergeBonuses() {
    bool merged = false;
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < columns; ++c) {
            ZuJellyCell* cell = getCell(c, r);
            if (!cell->isBomb(3)) continue;
            ZuJellyCell* partner = getCell(c + 1, r);
            if (!partner || !partner->isBomb(3)) partner = getCell(c, r + 1);
            if (!partner || !partner->isBomb(3)) continue;
            // One step above the higher of the two ids: n with n gives n + 1, and n with n + 1
            // gives n + 2. This relies on the bomb ids being consecutive and in rising order.
            const int32_t id = std::max(cell->id, partner->id) + 1;
            // The partner is emptied and the result stays in the cell the scan reached first.
            // Neither gets a new picture here, hence the populate step queued at the end.
            partner->clearViewId();
            partner->id = kZuCellEmpty;
            cell->clearViewId();
            cell->id = id;
            increaseScore(scoreRules.creationOf(id));
            playSound("sound_creation_eclair_crea_bombe_fusion.m4a");
            merged = true;
        }
    }
    if (merged) queueStep(ZuServiceIdJellyPopulate);
}

// ---- the points of a move ----

void ZuJellyLevelVC::showPointsLabel(long points) {
    // The label needs a swapped cell to start from, and without its font the points are simply not
    // shown.
    if (swappedCells.empty() || !frameExists(kPointsFont)) return;
    auto label = eng::TextLabel::create(ZuStringConvert(points), kPointsFont);
    if (!label) return;
    label->setColor(kPointsColour);
    const eng::Vec2 from = swappedCells.front()->getPosition();
    label->setPosition(from);
    addChild(label, 3);
    // The steps run one after another: two cell heights of movement in 0.7 s, then a fade of 0.35
    // s, then the label is detached, about 1.05 s in all.
    label->runAction(eng::act::chain({
        eng::act::eased(eng::act::moveBy(kPointsRiseSeconds, {0, 2.0f * cellSize}),
                        eng::EaseKind::InOut, 0),
        eng::act::fadeOut(0.35f),
        eng::act::detach(true),
    }));
}
