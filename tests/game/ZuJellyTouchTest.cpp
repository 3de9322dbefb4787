// Touches on the board and on the booster widgets, injected through the headless backend as
// a device would report them: selection, swaps by touch and by drag, what cannot be picked,
// and arming, applying and dragging boosters.
#include <gtest/gtest.h>

#include "game/ZuJellyLevelTestSupport.h"
#include "platform/headless/HeadlessInput.h"

namespace {

using leveltest::levelXml;

// A closed board: a top row of vortices kept shut by product 50, a locked piece, a crate and
// a hole.
const std::vector<std::string> kBoard = {
    "24 24 24 24 24", "1 2 3 4 5", "2 3 1 5 4", "4 2 4 3 1", "5 4 3L 20 2", "3 5 # 1 3",
};

// Loads the board above for each test, with ten strokes, and turns cells into points that can be
// touched.
class Touch : public leveltest::LevelTest {
protected:
    // When an assertion fails in here, the test body is not run, so tests can rely on a loaded
    // board.
    void SetUp() override {
        sim::LevelConfig config;
        config.products = {50};
        ASSERT_TRUE(load(levelXml(kBoard, "nbStrokes=\"10\" bonus=\"1\""), config));
    }
    // A drag and the release that follows must come from the same object, so tests that hold the
    // finger down keep the one returned here. Plain taps can make a new one each time.
    eng::headless::HeadlessInput hands() {
        return eng::headless::HeadlessInput(session.headless());
    }
    eng::Vec2 at(int c, int r) { return session.cellPoint(c, r); }
    void tap(eng::Vec2 p) {
        eng::headless::HeadlessInput h(session.headless());
        h.tap(p);
    }
};

// Swapping the 1 and the 2 makes no line, so the pieces travel there and back. During that time
// the board is locked, which is the state under test.
TEST_F(Touch, ATouchWhilePiecesMoveIsIgnoredEntirely) {
    session.tap(0, 1);
    session.tap(1, 1);  // a refused swap: both pieces move under the lock
    ASSERT_FALSE(level().canAnimate());
    // The hint state is noted before the touch: an ignored touch must not even withdraw the hint
    // or stop its timer.
    const bool hintTimer = level().hintTimerActive;
    ZuJellyCell* const hintA = level().hintCellA;
    session.tap(3, 3);
    EXPECT_EQ(level().selectedCell, nullptr);
    EXPECT_EQ(level().hintTimerActive, hintTimer);
    EXPECT_EQ(level().hintCellA, hintA);
    // The lock covers the booster widgets as well: the slot has stock, so it would have been armed
    // otherwise.
    const size_t slot = level().addBoosterSlot(kZuProductLineBomb, "1", "", 1, at(4, 1), 20);
    tap(session.boosterPoint(slot));
    EXPECT_EQ(level().activeBoosterIndex, -1);
}

TEST_F(Touch, ADiagonalNeighbourTakesTheSelectionAndNothingIsSwapped) {
    session.tap(1, 1);
    ASSERT_EQ(level().selectedCell, cell(1, 1));
    // Cells (1, 1) and (2, 2) touch at a corner only. That is no swap, so the second touch counts
    // as a new selection.
    session.tap(2, 2);
    EXPECT_EQ(level().selectedCell, cell(2, 2));
    EXPECT_EQ(level().lastSwapA, nullptr);
    EXPECT_EQ(cell(1, 1)->id, 2);
    EXPECT_EQ(cell(2, 2)->id, 1);
}

TEST_F(Touch, ADragAcrossTwoCellsSwapsWithTheFirstNeighbourOnly) {
    auto h = hands();
    // The finger goes on to column 3 after the swap with column 2 has begun. The swap drops the
    // selection, so the rest of the drag has nothing to move.
    h.drag(at(1, 1), at(3, 1), 12);
    EXPECT_EQ(level().lastSwapA, cell(1, 1));
    EXPECT_EQ(level().lastSwapB, cell(2, 1));
    EXPECT_EQ(level().selectedCell, nullptr);
    ASSERT_TRUE(session.settle());
    // Refused: both back, the third cell untouched.
    EXPECT_EQ(cell(1, 1)->id, 2);
    EXPECT_EQ(cell(2, 1)->id, 3);
    EXPECT_EQ(cell(3, 1)->id, 4);
    EXPECT_EQ(level().acceptedMoves, 0);
}

TEST_F(Touch, ADragOntoANeighbourMakesTheMove) {
    // The hint supplies a pair that is known to make a line. It is read before the drag, because a
    // touch withdraws the hint.
    ZuJellyCell* a = level().hintCellA;
    ZuJellyCell* b = level().hintCellB;
    ASSERT_TRUE(a && b);
    auto h = hands();
    h.drag(at(a->column(), a->row()), at(b->column(), b->row()), 8);
    ASSERT_TRUE(session.settle());
    EXPECT_EQ(level().acceptedMoves, 1);
    EXPECT_EQ(level().movesLeft, 9);
}

TEST_F(Touch, WhatCannotMoveIsNotPickedAndTheSelectionStays) {
    session.tap(0, 1);
    ASSERT_EQ(level().selectedCell, cell(0, 1));
    // In order: the locked piece, the crate, the hole and a vortex.
    for (auto [c, r] : {std::pair{2, 4}, std::pair{3, 4}, std::pair{2, 5}, std::pair{0, 0}}) {
        session.tap(c, r);
        EXPECT_EQ(level().selectedCell, cell(0, 1)) << c << "," << r;
    }
}

TEST_F(Touch, APointOnTheBorderOfATilePicksNothing) {
    // Cells are stored row by row, so column 1 of row 2 is at 1 + 2 * columns. The position is
    // relative to the level, which is what pickCell expects.
    const eng::Vec2 centre =
        level().cells[static_cast<size_t>(1 + 2 * level().columns)].getPosition();
    const float h = static_cast<float>(level().cellSize / 2);
    // Exactly half a cell from the centre is already outside, and half a point less is inside.
    // Neighbouring tiles share that line, so leaving it out means a touch never has two
    // candidates.
    EXPECT_EQ(level().pickCell(centre + eng::Vec2{h, 0}), nullptr);
    EXPECT_EQ(level().pickCell(centre + eng::Vec2{0, -h}), nullptr);
    EXPECT_EQ(level().pickCell(centre + eng::Vec2{h - 0.5f, 0}), cell(1, 2));
    // A tap is given in world coordinates, so the point has to be converted first.
    tap(level().convertToWorldSpace(centre + eng::Vec2{h, 0}));
    EXPECT_EQ(level().selectedCell, nullptr);
}

TEST_F(Touch, ReleasingWithoutASelectionRestartsTheHintTimer) {
    // The timer is stopped at 2.5 so that both effects show: it runs again, and it starts over
    // rather than going on from there.
    level().hintTimer = 2.5;
    level().hintTimerActive = false;
    tap(at(2, 0));  // an obstacle: nothing selected
    EXPECT_TRUE(level().hintTimerActive);
    EXPECT_LT(level().hintTimer, 0.1);
}

TEST_F(Touch, TheTimeBoosterIsAppliedAtOnceAndWithoutStockOpensItsPurchase) {
    // The widget lies over a vortex of the top row, where a touch that went through to the board
    // would pick nothing.
    const size_t time = level().addBoosterSlot(kZuProductMoreTime, "6", "", 1, at(1, 0), 20);
    level().elapsedTime = 30;
    tap(session.boosterPoint(time));
    EXPECT_EQ(level().activeBoosterIndex, -1);
    // Ten seconds come off the 30. The tolerance is wider than in a direct call, as the tap itself
    // lets a little time pass.
    EXPECT_NEAR(level().elapsedTime, 20, 0.1);
    EXPECT_EQ(level().boosterWidgets[time].usedItems.size(), 1u);
    // The single item is gone, so the second touch must use nothing and ask for the purchase
    // instead; the log line shows that it did.
    tap(session.boosterPoint(time));
    EXPECT_EQ(level().boosterWidgets[time].usedItems.size(), 1u);
    EXPECT_TRUE(logged("booster 6: no shop to buy it from"));
}

TEST_F(Touch, AnArmedBoosterTouchedOutsideTheBoardIsDisarmedWithoutEffect) {
    const size_t slot = level().addBoosterSlot(kZuProductLineBomb, "1", "", 2, at(3, 0), 20);
    tap(session.boosterPoint(slot));
    ASSERT_EQ(level().activeBoosterIndex, static_cast<int32_t>(slot));
    // Each slot has two views of which one is visible: arming swaps the plain one for the armed
    // one, and disarming swaps them back.
    EXPECT_FALSE(level().boosterWidgets[slot].view->visible());
    EXPECT_TRUE(level().boosterWidgetsArmed[slot].view->visible());
    tap({1, 1});  // a corner of the screen
    EXPECT_EQ(level().activeBoosterIndex, -1);
    EXPECT_TRUE(level().boosterWidgets[slot].usedItems.empty());
    EXPECT_TRUE(level().boosterWidgets[slot].view->visible());
}

TEST_F(Touch, ArmingDropsTheSelectionAndTheNextTouchAppliesTheBooster) {
    const size_t slot = level().addBoosterSlot(kZuProductLineBomb, "1", "", 2, at(3, 0), 20);
    // A piece is selected first, so that arming has something to drop. Otherwise the next touch
    // might be taken as a swap.
    session.tap(0, 1);
    tap(session.boosterPoint(slot));
    EXPECT_EQ(level().selectedCell, nullptr);
    session.tap(4, 3);
    EXPECT_EQ(cell(4, 3)->id, kZuCellBomb11);
    // One application uses up the arming, even though an item is still in stock.
    EXPECT_EQ(level().activeBoosterIndex, -1);
    EXPECT_EQ(level().movesLeft, 10);  // a booster is no move
}

TEST_F(Touch, AnArmedBoosterDraggedOntoACellIsAppliedWhereTheFingerLifts) {
    const size_t slot = level().addBoosterSlot(kZuProductCrossBomb, "2", "", 1, at(3, 0), 20);
    // One touch: down on the widget arms it, the finger carries it to the cell.
    auto h = hands();
    // The last argument keeps the finger down at the end of the drag, which makes the state before
    // the release visible.
    h.drag(session.boosterPoint(slot), at(4, 3), 10, false);
    ASSERT_EQ(level().activeBoosterIndex, static_cast<int32_t>(slot));
    // The dragged image exists from arming until the finger lifts; the release applies the booster
    // and removes it.
    EXPECT_NE(level().boosterDragImage, nullptr);
    EXPECT_EQ(cell(4, 3)->id, 1);  // not yet: the finger is still down
    h.touchUp();
    EXPECT_EQ(cell(4, 3)->id, kZuCellBomb12);
    EXPECT_EQ(level().boosterDragImage, nullptr);
    EXPECT_EQ(level().activeBoosterIndex, -1);
}

}  // namespace
