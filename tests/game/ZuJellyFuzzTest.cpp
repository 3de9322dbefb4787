// Random touches on random small boards holding every obstacle kind, locks, links, jelly,
// holes and bonuses, with the weakened forms owned or not: the game must never crash or
// hang, and after every settled touch the board must be consistent. The simulator's clock
// jumps over animations, so the whole run takes seconds of real time.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "game/ZuJellyLevelTestSupport.h"
#include "game/ZuJellyRules.h"
#include "platform/headless/HeadlessInput.h"
#include "ui/ZuApp.h"

namespace {

using leveltest::levelXml;

// A board gets at most 250 touches, so 10000 touches need at least 40 boards, and more when levels
// end early.
constexpr int kTouches = 10000;
constexpr int kTouchesPerBoard = 250;

// Contents a random board is drawn from, every obstacle and bonus among them.
const int kIds[] = {0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 10, 11, 12, 13, 14, 20, 21, 23, 24, 25, 27, -1};

// Builds one cell of the level text. A hole is "#" and stands alone; otherwise the id comes first,
// with "." for -1, and each suffix is drawn independently, so "20jL_" is possible. Six of the 22
// table entries are 0, which makes it the commonest content.
std::string randomToken(std::mt19937& rng) {
    std::uniform_int_distribution<int> pick(0, static_cast<int>(std::size(kIds)) - 1);
    std::uniform_int_distribution<int> percent(0, 99);
    if (percent(rng) < 6) return "#";
    std::string token = std::to_string(kIds[pick(rng)]);
    if (token == "-1") token = ".";
    if (percent(rng) < 15) token += 'j';
    // Drawn whether or not the first j was added: 0.15 × 0.06 gives "jj" in about 1 of 100 cells
    // that are not holes.
    if (percent(rng) < 6) token += 'j';
    if (percent(rng) < 8) token += 'L';
    if (percent(rng) < 8) token += '|';
    if (percent(rng) < 8) token += '_';
    return token;
}

std::vector<std::string> randomGrid(std::mt19937& rng) {
    std::uniform_int_distribution<int> size(3, 6);
    const int columns = size(rng), rows = size(rng);
    std::vector<std::string> grid;
    for (int r = 0; r < rows; ++r) {
        std::string line;
        // The conditional puts a space before each token except the first, so a row has exactly as
        // many tokens as columns.
        for (int c = 0; c < columns; ++c) line += (c ? " " : "") + randomToken(rng);
        grid.push_back(line);
    }
    return grid;
}

std::vector<long> randomProducts(std::mt19937& rng) {
    std::vector<long> out;
    std::uniform_int_distribution<int> coin(0, 1);
    for (long p : {kZuProductWeakRock, kZuProductClosedVortex, kZuProductTameSpider}) {
        if (coin(rng)) out.push_back(p);
    }
    for (long p : {1L, 2L, 3L, 4L, 5L, 6L, 8L}) {
        // Three copies of the same id are added, whereas the products above are owned at most
        // once.
        if (coin(rng)) out.insert(out.end(), 3, p);
    }
    return out;
}

// Everything that must hold once the board has settled; the first fault in *why.
bool consistent(const ZuJellyLevelVC& level, std::string& why) {
    // Collects the fault text; an empty text at the end means the board is consistent.
    std::ostringstream out;
    for (const auto& cell : level.cells) {
        const bool thread = !cell.active && cell.id == kZuCellSpider;
        // Only active cells must hold a known id, but the counters are checked on inactive ones
        // too. Links are two bit flags, so 3 is the highest valid value, and a higher one is
        // reported with the same message.
        if (cell.active && !thread && !ZuJellyIsKnownCellId(cell.id)) {
            out << "cell " << cell.column() << "," << cell.row() << " holds " << cell.id;
        } else if (cell.jellyLevel < 0 || cell.strength < 0 || cell.locked < 0 || cell.links < 0 ||
                   cell.links > 3) {
            out << "cell " << cell.column() << "," << cell.row() << " has a negative counter";
        }
        // Stops at the first faulty cell, which keeps the message about one place.
        if (!out.str().empty()) break;
    }
    // Totals are looked at only when the cells are in order. Several faults here are written one
    // after the other.
    if (out.str().empty()) {
        if (level.movesLeft < 0) out << "movesLeft " << level.movesLeft;
        if (level.movesPlayed < 0) out << "movesPlayed " << level.movesPlayed;
        if (level.jellyCount < 0) out << "jellyCount " << level.jellyCount;
        if (level.score < 0) out << "score " << level.score;
        for (const auto& r : level.receipes) {
            if (r.value < 0) out << "receipe " << r.param << " at " << r.value;
        }
        for (const auto& w : level.boosterWidgets) {
            // Used items count against the stock: 3 in stock with 3 used leaves 0, which is
            // allowed. The cast is needed because size() is unsigned and the difference could wrap
            // around instead of going below zero.
            if (w.stock - static_cast<long>(w.usedItems.size()) < 0) out << "booster below 0";
        }
        if (level.app && level.app->getServiceLock() < 0) out << "negative service lock";
    }
    why = out.str();
    return why.empty();
}

TEST(ZuJellyFuzz, TenThousandRandomTouchesKeepEveryBoardConsistent) {
    // The fixed seed repeats the same run with the same standard library. Every draw comes from
    // this one generator, so adding or moving one changes all the boards and touches after it.
    std::mt19937 rng(20260611);
    int touches = 0;
    int boards = 0;
    long settledMoves = 0;
    while (touches < kTouches) {
        const std::vector<std::string> grid = randomGrid(rng);
        sim::LevelConfig config;
        config.seeded = true;
        config.seed = static_cast<long>(rng() % 100000);
        config.gameMode = 1 + static_cast<long>(rng() % 4);
        config.paliers = {100, 200, 300};
        config.products = randomProducts(rng);
        const std::string extra = "<missions><m type=\"receipe\"><i param=\"" +
                                  std::to_string(1 + rng() % 4) +
                                  "\" value=\"5\"/><i param=\"20\" value=\"1\"/></m></missions>";
        const std::string xml =
            levelXml(grid, "nbStrokes=\"15\" bonus=\"1\" time=\"40\"", "1,2,3,4", extra);
        // Each board gets its own session; level below refers into it and is valid only for this
        // round of the loop.
        sim::Session session;
        std::string error;
        // The level text goes into the failure message so that the board can be rebuilt from it.
        ASSERT_TRUE(session.loadText(xml, config, error)) << error << "\n" << xml;
        ++boards;
        ZuJellyLevelVC& level = session.level();
        const eng::Size area = level.contentSize();
        std::uniform_int_distribution<int> kind(0, 99);
        // A touch that asks for a second one (the partner of a swap) is followed by it.
        bool pending = false;
        int pendingColumn = 0, pendingRow = 0;
        for (int i = 0; i < kTouchesPerBoard && touches < kTouches; ++i, ++touches) {
            const int c = static_cast<int>(rng() % static_cast<unsigned>(level.columns));
            const int r = static_cast<int>(rng() % static_cast<unsigned>(level.rows));
            // Picks the action: below 35 the hint, to 54 a cell and its neighbour, to 69 a drag,
            // to 81 a booster, to 91 a single tap, the rest a tap anywhere. Without a hint the
            // first range falls through to the neighbour swap, and without boosters theirs becomes
            // single taps.
            const int k = kind(rng);
            const int dc = static_cast<int>(rng() % 3) - 1, dr = static_cast<int>(rng() % 3) - 1;
            eng::headless::HeadlessInput hands(session.headless());
            if (pending) {
                // A pending second tap overrides the action just drawn. The board has settled
                // since the first tap, so the stored place may hold something else by now.
                pending = false;
                hands.tap(session.cellPoint(pendingColumn, pendingRow));
            } else if (k < 35 && level.hintCellA && level.hintCellB) {
                // Playing the hint as a player would keeps the levels going.
                hands.tap(session.cellPoint(level.hintCellA->column(), level.hintCellA->row()));
                pending = true;
                pendingColumn = level.hintCellB->column();
                pendingRow = level.hintCellB->row();
            } else if (k < 55) {
                hands.tap(session.cellPoint(c, r));
                pending = true;
                // Gives a neighbour straight across or up and down. With dr = -1 the partner is
                // (c, r - 1) whatever dc is; with both 0 it is the right neighbour, (c + 1, r). At
                // the rim it can lie off the board, which the game must bear.
                pendingColumn = c + (dr == 0 ? (dc == 0 ? 1 : dc) : 0);
                pendingRow = r + (dr == 0 ? 0 : dr);
            } else if (k < 70) {
                // The target may be diagonal, off the board or the starting cell itself, since dc
                // and dr each range from -1 to 1.
                hands.drag(session.cellPoint(c, r), session.cellPoint(c + dc, r + dr), 4);
            } else if (k < 82 && !level.boosterWidgets.empty()) {
                // The check for an empty list in the condition also keeps this modulo from
                // dividing by zero.
                const size_t slot = rng() % level.boosterWidgets.size();
                if (k < 76) {
                    hands.tap(session.boosterPoint(slot));
                } else {
                    hands.drag(session.boosterPoint(slot), session.cellPoint(c, r), 5);
                }
            } else if (k < 92) {
                hands.tap(session.cellPoint(c, r));
            } else {
                // Braces evaluate x before y, so the order of the two draws is fixed.
                hands.tap({static_cast<float>(rng() % static_cast<unsigned>(area.width)),
                           static_cast<float>(rng() % static_cast<unsigned>(area.height))});
            }
            // settleEnd runs only if settle succeeded, so error still describes the first failure.
            ASSERT_TRUE(session.settle(&error) && session.settleEnd(&error))
                << error << " after touch " << touches << "\n"
                << xml;
            ++settledMoves;
            ASSERT_TRUE(consistent(level, error)) << error << " after touch " << touches << "\n"
                                                  << xml;
            // A level that has ended takes no touch any more: on to the next board.
            if (!level.running) {
                // The break skips the loop's own increment. Without this line the last touch would
                // be settled but not counted, and settledMoves would end up above the total.
                ++touches;
                break;
            }
        }
    }
    EXPECT_EQ(touches, kTouches);
    // A low bar that still catches a run stuck on a few boards.
    EXPECT_GT(boards, 10);
    EXPECT_EQ(settledMoves, kTouches);
}

}  // namespace
