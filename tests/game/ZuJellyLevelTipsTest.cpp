// Tutorial tips on the headless backend: triggers, one tip at a time in file order, OK
// tips holding the service lock, swap tutorials that leave only their two pieces
// touchable and end with the swap, recipes holding tips back, and a tip shown again after
// the screen turned.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "ZuJellyLevelTestSupport.h"
#include "engine/Canvas.h"
#include "engine/Render.h"
#include "engine/Shapes.h"
#include "engine/Sprite.h"
#include "ui/ZuNode.h"

namespace {

using leveltest::levelXml;

// No three in a row anywhere and no move making one: along a row the ids cycle 2..5, and
// a column repeats every other row.
std::vector<std::string> quietGrid(int columns, int rows) {
    std::vector<std::string> grid;
    for (int r = 0; r < rows; ++r) {
        std::string line;
        for (int c = 0; c < columns; ++c) {
            if (c > 0) line += ' ';
            // Row 0 reads 2 3 4 5 2 3 4 and row 1 reads 4 5 2 3 4 5 2, so row 2 equals row 0
            // again. The id 1 never comes up, which lets a test plant 1s and know they are the
            // only ones.
            line += std::to_string((c + 2 * r) % 4 + 2);
        }
        grid.push_back(line);
    }
    return grid;
}

// Random pieces (drawn without ready-made lines): a board with moves to play.
std::vector<std::string> randomGrid(int columns, int rows) {
    // The first token is written outside the loop so that no row starts with a space. All rows
    // share the one string, since "0" leaves the choice of piece to the loader.
    std::string line = "0";
    for (int c = 1; c < columns; ++c) line += " 0";
    return std::vector<std::string>(static_cast<size_t>(rows), line);
}

// Builds one tip element. With an empty trigger no trigger element is written and `data` is
// ignored; the tests rely on such a tip being ready within the first frames after loading.
std::string tip(int id, const std::string& trigger = "", int data = 0) {
    std::string out = "<tip id=\"" + std::to_string(id) + "\"><title tid=\"tip_" +
                      std::to_string(id) + "_title\"/><description tid=\"tip_" +
                      std::to_string(id) + "_text\"/>";
    if (!trigger.empty()) {
        out += "<trigger type=\"" + trigger + "\" data=\"" + std::to_string(data) + "\"/>";
    }
    return out + "</tip>";
}

// Wraps the tips in the order given, which matters because that is also the order they are shown
// in.
std::string tips(const std::vector<std::string>& items) {
    std::string out = "<tips>";
    for (const auto& t : items) out += t;
    return out + "</tips>";
}

// Fixture for levels with tips. It loads a board, steps frames by hand so that a tip gets its
// chance to appear, and reads the level's current tip back.
class LevelTips : public leveltest::LevelTest {
protected:
    // The orientation is set through a free function and not through the session, so a test that
    // turns the screen would otherwise leave it turned for the tests after it. This body runs
    // before the base class destroys the session.
    ~LevelTips() override { ZuUtilsDeviceOrientationReset(); }

    // Refills draw from 2 to 5 only, so they never add a 1. The config is left unseeded on purpose
    // of `load`, which then fills in its fixed seed: a random grid is the same board on each run.
    // The three star thresholds are 100, 200 and 300 points.
    bool loadWith(const std::vector<std::string>& grid, const std::string& attributes,
                  const std::string& extra, long gameMode = 1, const std::string& assets = "") {
        sim::LevelConfig c;
        c.assetsDir = assets;
        c.gameMode = gameMode;
        c.paliers = {100, 200, 300};
        return load(levelXml(grid, attributes, "2,3,4,5", extra), c);
    }
    // Advances the session by n steps of a sixtieth of a second, so 30 frames are half a second of
    // animation.
    void frames(int n) {
        for (int i = 0; i < n; ++i) session.step(1.0 / 60);
    }
    // The tip on screen, or null while `currentTip` is negative. The pointer refers into the
    // level's own `tips`, so a test sees later changes to the tip through it.
    const ZuJellyLevelTip* shown() const {
        const ZuJellyLevelVC& l = session.level();
        if (l.currentTip < 0) return nullptr;
        return &l.tips[static_cast<size_t>(l.currentTip)];
    }
    // The hinted move, played by two taps; false when there is no hint.
    bool playHint() {
        // The hint is read before the move is played, because playing it changes the board. A move
        // that could not be played and one that was refused both give false, and the error text is
        // dropped.
        ZuJellyLevelVC& l = level();
        if (!l.hintCellA || !l.hintCellB) return false;
        sim::Move move;
        move.fromColumn = l.hintCellA->column();
        move.fromRow = l.hintCellA->row();
        move.toColumn = l.hintCellB->column();
        move.toRow = l.hintCellB->row();
        bool accepted = false;
        std::string error;
        return session.play(move, accepted, error) && accepted;
    }
    // Calls the button directly instead of tapping the screen at its place. A failed ASSERT here
    // leaves only this helper; the calling test goes on.
    void pressOk() {
        ASSERT_NE(level().tipOkButton, nullptr);
        level().tipOkButton->activate();
    }
};

TEST_F(LevelTips, ARemainingMovesTipShowsRightAfterTheMoveThatLeavesThatMany) {
    ASSERT_TRUE(
        loadWith(randomGrid(7, 7), "nbStrokes=\"5\"", tips({tip(101, "remainingStrokes", 3)}), 1));
    // The passes check the board with 5 and then 4 moves left, where the tip must stay away, and
    // each plays one move. The loop therefore ends with 3 left, the number the trigger names.
    for (int move = 0; move < 2; ++move) {
        frames(2);
        ASSERT_EQ(shown(), nullptr) << "with " << level().movesLeft << " moves left";
        ASSERT_TRUE(playHint());
    }
    EXPECT_EQ(level().movesLeft, 3);
    frames(2);
    ASSERT_NE(shown(), nullptr);
    EXPECT_EQ(shown()->tipId, 101);
    // A trigger that has fired is recorded by emptying its type, so from then on the tip looks
    // like one that was written without a trigger.
    EXPECT_TRUE(shown()->triggerType.empty()) << "the trigger fired";
}

TEST_F(LevelTips, AnOkTipHoldsTheServiceLockUntilOk) {
    ASSERT_TRUE(loadWith(randomGrid(7, 7), "nbStrokes=\"10\"", tips({tip(101)})));
    // Taken before the first frame, since the tip shows and takes its lock during the frames that
    // follow. The checks compare against this count rather than a fixed number.
    const int lockBefore = session.app().getServiceLock();
    frames(2);
    ASSERT_NE(shown(), nullptr);
    EXPECT_TRUE(level().tipHoldsLock);
    EXPECT_EQ(session.app().getServiceLock(), lockBefore + 1);
    EXPECT_FALSE(level().canAnimate());
    // The board takes no touch meanwhile: a piece the tip's picture leaves uncovered (a
    // tap under the picture would find its OK button).
    const eng::Node* picture = ZuNodeGetByName("level_tip_bg");
    ASSERT_NE(picture, nullptr);
    const eng::Size p = picture->contentSize();
    // Two opposite corners in world space give the picture's box. A cell counts as uncovered when
    // its centre lies outside that box; cells without a tile are skipped.
    const eng::Vec2 low = picture->convertToWorldSpace({0, 0});
    const eng::Vec2 high = picture->convertToWorldSpace({p.width, p.height});
    ZuJellyCell* uncovered = nullptr;
    for (ZuJellyCell& c : level().cells) {
        if (!c.tile) continue;
        const eng::Vec2 at = level().convertToWorldSpace(c.getPosition());
        if (at.x < low.x || at.x > high.x || at.y < low.y || at.y > high.y) {
            uncovered = &c;
            break;
        }
    }
    ASSERT_NE(uncovered, nullptr) << "the tip's picture covers the whole board";
    session.tap(uncovered->column(), uncovered->row());
    EXPECT_EQ(level().selectedCell, nullptr);
    // The hole goes round the moves counter, with an arrow on its right.
    ASSERT_NE(level().tipMask, nullptr);
    ASSERT_NE(level().tipArrow, nullptr);
    // Counter and arrow hang under different parents, so both positions are brought into the
    // level's space before they are compared.
    const eng::Vec2 counter = level().convertToNodeSpace(level().mMovesCentre->convertToWorldSpace(
        {level().mMovesCentre->contentSize().width / 2,
         level().mMovesCentre->contentSize().height / 2}));
    const eng::Vec2 arrow = level().convertToNodeSpace(
        level().tipArrow->parent()->convertToWorldSpace(level().tipArrow->position()));
    EXPECT_NEAR(arrow.y, counter.y, 0.5f);
    // It bounces towards the counter by a tenth of its length.
    EXPECT_NEAR(arrow.x - counter.x, 1.5f * level().cellSize, 0.2f * level().cellSize);

    pressOk();
    EXPECT_EQ(session.app().getServiceLock(), lockBefore);
    EXPECT_EQ(level().currentTip, -1);
    EXPECT_TRUE(level().tips[0].shown) << "a tip ends for good";
    // The lock and the current tip are released at once by the button, but the mask is only
    // expected to be gone after these frames. They also show that the ended tip does not come
    // back.
    frames(30);
    EXPECT_EQ(shown(), nullptr);
    EXPECT_EQ(level().tipMask, nullptr);
}

TEST_F(LevelTips, AnEndedTipFadingOutLeavesThePiecesUnderItsButtonToTheFinger) {
    ASSERT_TRUE(loadWith(randomGrid(7, 7), "nbStrokes=\"10\"", tips({tip(101)})));
    frames(2);
    ASSERT_NE(shown(), nullptr);
    ASSERT_NE(level().tipOkButton, nullptr);
    // The piece under the middle of the OK button.
    const eng::Size b = level().tipOkButton->contentSize();
    const eng::Vec2 middle = level().tipOkButton->convertToWorldSpace({b.width / 2, b.height / 2});
    ZuJellyCell* under = nullptr;
    // Both loops test `under`, so the search stops at the first match. A cell matches when the
    // button's middle is less than half a cell from its centre on both axes.
    for (int column = 0; column < 7 && !under; ++column) {
        for (int row = 0; row < 7 && !under; ++row) {
            ZuJellyCell* cell = level().getCell(column, row);
            if (!cell || !cell->tile) continue;
            const eng::Vec2 at = level().convertToWorldSpace(cell->getPosition());
            const float half = static_cast<float>(level().cellSize) / 2;
            if (std::fabs(at.x - middle.x) < half && std::fabs(at.y - middle.y) < half) under = cell;
        }
    }
    ASSERT_NE(under, nullptr) << "the button lies over the board";
    pressOk();
    // At once, while the popup still fades out: its button no longer takes the touch.
    session.tap(under->column(), under->row());
    // No frames are stepped between pressing OK and the tap, so this fails if the fading button
    // still swallows touches.
    EXPECT_EQ(level().selectedCell, under);
}

TEST_F(LevelTips, TwoArmedTipsShowOneAfterTheOther) {
    ASSERT_TRUE(loadWith(randomGrid(7, 7), "nbStrokes=\"10\"", tips({tip(7), tip(101)}), 1,
                         MORSELMAW_ASSET_DIR));
    frames(2);
    ASSERT_NE(shown(), nullptr);
    EXPECT_EQ(shown()->tipId, 7);
    // A tip pointing at nothing darkens the whole screen.
    EXPECT_NE(dynamic_cast<eng::ColorRect*>(level().tipMask->children().front().get()), nullptr);
    EXPECT_EQ(level().tipArrow, nullptr);
    pressOk();
    // Ending a tip does not start the next one in the same call; the next frame does that.
    EXPECT_EQ(shown(), nullptr);
    frames(1);
    ASSERT_NE(shown(), nullptr) << "the first frame after";
    EXPECT_EQ(shown()->tipId, 101);
    // This one has a hole: the mask is the picture of a canvas.
    auto* mask = dynamic_cast<eng::Sprite*>(level().tipMask->children().front().get());
    // The cast tells the two kinds of mask apart: a plain colour rectangle for tip 7, a sprite for
    // this one. The render target flag shows that its texture was drawn at run time and not loaded
    // from a picture.
    ASSERT_NE(mask, nullptr);
    ASSERT_NE(mask->texture(), nullptr);
    EXPECT_TRUE(mask->texture()->isTarget);
}

TEST_F(LevelTips, ASwapTutorialWaitsForItsHintThenLeavesOnlyItsTwoPiecesTouchable) {
    // Swapping (5, 5) and (5, 6) lines up three 1s on row 5.
    std::vector<std::string> grid = quietGrid(7, 8);
    // Replaces one token of a row by splitting the row at its spaces and joining it again. It
    // changes `grid` in place, so it has to run before the level is loaded.
    auto set = [&grid](int c, int r, const char* id) {
        std::vector<std::string> cells;
        std::istringstream in(grid[static_cast<size_t>(r)]);
        for (std::string t; in >> t;) cells.push_back(t);
        cells[static_cast<size_t>(c)] = id;
        std::string line;
        for (size_t i = 0; i < cells.size(); ++i) line += (i ? " " : "") + cells[i];
        grid[static_cast<size_t>(r)] = line;
    };
    set(3, 5, "1");
    set(4, 5, "1");
    set(5, 6, "1");
    ASSERT_TRUE(loadWith(grid, "nbStrokes=\"5\"", tips({tip(100)})));
    ZuJellyLevelVC& l = level();
    ZuJellyCell* a = l.getCell(5, 5);
    ZuJellyCell* b = l.getCell(5, 6);
    // While the hint points elsewhere the tutorial does not show, and is tried again.
    l.hintCellA = l.getCell(0, 0);
    l.hintCellB = l.getCell(1, 0);
    frames(3);
    EXPECT_EQ(shown(), nullptr);
    EXPECT_FALSE(l.tips[0].shown);
    l.hintCellA = a;
    l.hintCellB = b;
    frames(1);
    ASSERT_NE(shown(), nullptr);
    EXPECT_EQ(shown()->tipId, 100);
    // A held lock would stop the very swap the tutorial asks for, so the other pieces are kept out
    // by their touch flags instead.
    EXPECT_FALSE(l.tipHoldsLock) << "a swap tutorial holds nothing";
    EXPECT_EQ(l.tipOkButton, nullptr);
    EXPECT_TRUE(l.canAnimate());
    for (const auto& cell : l.cells) {
        // Compares addresses, which works because `getCell` returns pointers into `cells`.
        EXPECT_EQ(cell.touchEnabled, &cell == a || &cell == b)
            << cell.column() << "," << cell.row();
    }
    // Another piece cannot even be picked.
    session.tap(1, 1);
    EXPECT_EQ(l.selectedCell, nullptr);

    sim::Move move;
    move.fromColumn = 5;
    move.fromRow = 5;
    move.toColumn = 5;
    move.toRow = 6;
    bool accepted = false;
    std::string error;
    ASSERT_TRUE(session.play(move, accepted, error)) << error;
    EXPECT_TRUE(accepted);
    // The swap itself ends the tip without any button, costs a normal move (5 to 4), and must give
    // touch back to all the cells.
    EXPECT_EQ(l.currentTip, -1);
    EXPECT_EQ(l.movesLeft, 4);
    for (const auto& cell : l.cells) EXPECT_TRUE(cell.touchEnabled);
}

TEST_F(LevelTips, AFinishedRecipeHoldsTipsBackUntilItsSlotHasMoved) {
    const std::string extra =
        "<missions><mission type=\"receipe\"><item param=\"2\" value=\"1\"/></mission></missions>" +
        tips({tip(1, "receipe", 0)});
    ASSERT_TRUE(loadWith(randomGrid(7, 7), "nbStrokes=\"10\"", extra, 4));
    frames(2);
    EXPECT_EQ(shown(), nullptr);
    // The recipe asks for a single piece, so one decrease finishes it. Calling this directly
    // avoids having to find a match of that colour on a random board.
    level().decreaseReceipeCount(&level().receipes[0]);
    EXPECT_FALSE(level().tipsEnabled);
    frames(4);  // the trigger fired, the slot still moving
    EXPECT_EQ(shown(), nullptr);
    // With the 4 frames before, 16 have passed since the recipe was finished, enough for the slot
    // to come to rest. One more frame then shows the waiting tip.
    frames(12);
    EXPECT_TRUE(level().tipsEnabled);
    frames(1);
    ASSERT_NE(shown(), nullptr);
    EXPECT_EQ(shown()->tipId, 1);
}

// One row of the trigger table: the trigger, the answer expected from it, and how many of the
// level's three jellies are gone. The last has a default, so only the jelly row that needs it
// names it.
struct TriggerCase {
    const char* type;
    int data;
    bool holds;
    int jellyCleared = 0;
};

// Adds the table's parameter to the existing fixture, so the cases can use its loading helpers.
class TipTriggers : public LevelTips, public ::testing::WithParamInterface<TriggerCase> {};

TEST_P(TipTriggers, HoldOnTheLevelState) {
    const TriggerCase& c = GetParam();
    // Recipe 0 needs nothing more and recipe 1 still needs four, so data 0 holds and data 1 waits.
    // Data 7 is past the end of the list and must simply not hold.
    const std::string extra =
        "<missions><mission type=\"receipe\"><item param=\"2\" value=\"0\"/>"
        "<item param=\"3\" value=\"4\"/></mission></missions>";
    ASSERT_TRUE(loadWith(randomGrid(7, 7), "nbStrokes=\"6\"", extra, 4));
    ZuJellyLevelVC& l = level();
    // With thresholds at 100 and 200, a score of 150 makes star 1 hold and star 2 wait. Star 0 is
    // expected not to hold at any score of this kind.
    l.score = 150;  // between the first and the second star
    l.getCell(0, 0)->id = 2;
    l.hintCellA = l.getCell(0, 0);
    l.jellyTotal = 3;
    l.jellyCount = 3 - c.jellyCleared;
    // The tip is a local one that never joins the level's list, and no frame is stepped, so only
    // the condition is tested and nothing is shown.
    ZuJellyLevelTip t;
    t.triggerType = c.type;
    t.triggerData = c.data;
    EXPECT_EQ(l.tipTriggerHolds(t), c.holds);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TipTriggers,
    ::testing::Values(TriggerCase{"remainingStrokes", 6, true},
                      TriggerCase{"remainingStrokes", 5, false}, TriggerCase{"tile", 2, true},
                      TriggerCase{"tile", 3, false}, TriggerCase{"receipe", 0, true},
                      TriggerCase{"receipe", 1, false}, TriggerCase{"receipe", 7, false},
                      TriggerCase{"star", 1, true}, TriggerCase{"star", 2, false},
                      TriggerCase{"star", 0, false}, TriggerCase{"jelly", 0, false},
                      TriggerCase{"jelly", 0, true, 1}, TriggerCase{"somethingElse", 0, false}),
    [](const auto& info) {
        // Test names must be unique, and type with data is not enough: the two jelly rows share
        // both. The cleared count separates them, giving jelly_0_0_waits and jelly_0_1_holds. A
        // negative data value would put a minus sign into the name, which gtest does not accept.
        return std::string(info.param.type) + "_" + std::to_string(info.param.data) + "_" +
               std::to_string(info.param.jellyCleared) + "_" +
               (info.param.holds ? "holds" : "waits");
    });

TEST_F(LevelTips, ATipOnScreenIsShownAgainAfterTheScreenTurned) {
    ASSERT_TRUE(loadWith(randomGrid(7, 7), "nbStrokes=\"10\"", tips({tip(101)})));
    const int lockBefore = session.app().getServiceLock();
    frames(2);
    ASSERT_NE(shown(), nullptr);
    // Kept only to compare addresses later. The popup is replaced when the screen turns, so this
    // pointer must not be followed after that.
    const eng::Node* before = level().tipPopup;
    ZuUtilsSetDeviceOrientation("landscape");
    frames(2);
    ASSERT_NE(shown(), nullptr) << "shown again at the new layout";
    EXPECT_NE(level().tipPopup, before);
    EXPECT_EQ(session.app().getServiceLock(), lockBefore + 1) << "one count, not two";
    // The arrow follows the moves counter's new place.
    const eng::Node* centre = level().mMovesCentre;
    // Measured after the turn, so the arrow is compared with where the counter is now. An arrow
    // left at its old height would fail the check.
    const eng::Vec2 counter = level().convertToNodeSpace(centre->convertToWorldSpace(
        {centre->contentSize().width / 2, centre->contentSize().height / 2}));
    const eng::Vec2 arrow = level().convertToNodeSpace(
        level().tipArrow->parent()->convertToWorldSpace(level().tipArrow->position()));
    EXPECT_NEAR(arrow.y, counter.y, 0.5f);
}

}  // namespace
