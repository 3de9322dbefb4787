// The level screen on the headless backend: what the loading stages build, where the
// layout hook puts the heads-up display in portrait and in landscape, the score dial's
// markers, the time bar, the recipe slots, and the board fitted to its area again when the
// screen turns.
#include <gtest/gtest.h>

#include <cmath>

#include "ZuJellyLevelTestSupport.h"
#include "app/ZuSceneBoxes.h"
#include "engine/Sprite.h"
#include "engine/Stage.h"
#include "platform/headless/Headless.h"
#include "ui/ZuNode.h"
#include "ui/ZuShaders.h"

namespace {

using leveltest::levelXml;
using scenebox::Box;
using scenebox::worldBox;

// The rows alternate so that no three equal pieces stand in a line, across or down: column 0 reads
// 2, 4, 2, 4. The board therefore starts with nothing to clear.
const std::vector<std::string> kGrid7 = {
    "2 3 4 5 2 3 4", "4 5 2 3 4 5 2", "2 3 4 5 2 3 4", "4 5 2 3 4 5 2",
    "2 3 4 5 2 3 4", "4 5 2 3 4 5 2", "2 3 4 5 2 3 4",
};

class LevelScreen : public leveltest::LevelTest {
protected:
    // The orientation is set outside the session, so a test that ends in landscape would pass it
    // on to the next one. The destructor resets it even after a failed assertion.
    ~LevelScreen() override { ZuUtilsDeviceOrientationReset(); }

    sim::LevelConfig config(long gameMode, std::vector<long> paliers = {100, 200, 300}) {
        sim::LevelConfig c;
        c.gameMode = gameMode;
        c.paliers = std::move(paliers);
        return c;
    }
    // Turns the device; the next frame lays every screen out for the new orientation.
    void turn(const char* orientation) {
        ZuUtilsSetDeviceOrientation(orientation);
        session.step(1.0 / 60);
        session.step(1.0 / 60);
    }
    ZuNodeUserData metrics(const eng::Node* node) { return ZuNodeGetUserData(node); }
};

// The load stops short of the last stage: the level view exists but is hidden, and the loading
// display is still up. Running stage 5 by hand removes the display, leaves its pointer null and
// shows the level view.
TEST_F(LevelScreen, TheStagesBuildTheBackdropTheLoadingDisplayThenTheLevelView) {
    ASSERT_TRUE(load(levelXml(kGrid7), config(1)));
    ZuJellyLevelVC& l = level();
    ASSERT_NE(l.mBackdrop, nullptr);
    ASSERT_NE(l.mLoadingView, nullptr) << "until the final stage";
    ASSERT_NE(l.mLevelView, nullptr);
    EXPECT_FALSE(l.mLevelView->visible());
    EXPECT_EQ(ZuNodeGetByName("mLevelView"), l.mLevelView);
    // The board area lives in the level view, the tiles' clipper on the controller.
    EXPECT_EQ(ZuNodeGetLayoutReference(l.mBoardArea), l.mLevelView);
    EXPECT_EQ(l.mLevelClipper->parent(), &l);

    EXPECT_EQ(l.levelViewLoad(5), 1);
    EXPECT_EQ(l.mLoadingView, nullptr);
    EXPECT_TRUE(l.mLevelView->visible());
}

TEST_F(LevelScreen, AnUndeclaredLevelKeepsOnlyItsBackdrop) {
    auto app = eng::make<ZuJellyApp>();
    ASSERT_TRUE(app->init());
    auto l = ZuJellyLevelVC::create(app.get());
    ASSERT_NE(l, nullptr);
    // With this flag cleared, stage 0 still builds the backdrop and returns 1, but makes no
    // loading display.
    l->levelInfo.declared = false;
    EXPECT_EQ(l->levelViewLoad(0), 1);
    EXPECT_NE(l->mBackdrop, nullptr);
    EXPECT_EQ(l->mLoadingView, nullptr);
}

TEST_F(LevelScreen, TheDialsStarMarkersStandAtTheirThresholds) {
    // t3 = 1000: the gauge's top is 1250, and 500, 800, 1000 stand at these rotations.
    EXPECT_NEAR(ZuJellyLevelVC::gaugeMarkerRotation(500, 1250), 333.2f, 1e-3);
    // The three angles fit 412 - 197 * score / maximum, so a higher threshold gets a smaller
    // angle: 800 / 1250 is 0.64, and 412 - 126.08 is 285.92. A score of 0 gives 412, where the
    // gauge marker stands below.
    EXPECT_NEAR(ZuJellyLevelVC::gaugeMarkerRotation(800, 1250), 285.92f, 1e-3);
    EXPECT_NEAR(ZuJellyLevelVC::gaugeMarkerRotation(1000, 1250), 254.4f, 1e-3);

    ASSERT_TRUE(load(levelXml(kGrid7), config(1, {500, 800, 1000})));
    ZuJellyLevelVC& l = level();
    EXPECT_DOUBLE_EQ(l.gaugeMaximum, 1250);
    const float expected[3] = {333.2f, 285.92f, 254.4f};
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(l.mStarGrey[i], nullptr);
        ASSERT_NE(l.mStarLit[i], nullptr);
        EXPECT_FALSE(l.mStarLit[i]->visible());
        // The marker is the star's item's menu's parent.
        const eng::Node* marker = ZuNodeGetLayoutReference(l.mStarGrey[i]);
        EXPECT_NEAR(marker->rotation(), expected[i], 1e-3) << i;
    }
    ASSERT_NE(l.mGaugeNeedle, nullptr);
    EXPECT_FLOAT_EQ(l.mGaugeNeedle->rotation(), 322);
    ASSERT_NE(l.mGaugeMarker, nullptr);
    EXPECT_FLOAT_EQ(l.mGaugeMarker->rotation(), 412);
    EXPECT_FALSE(l.mGaugeBar->visible());
    // The needle covers the gauge where it has the gauge picture's place.
    EXPECT_EQ(l.mGaugeNeedle->position(), l.mGaugePicture->position());
    EXPECT_EQ(l.mGaugeNeedle->contentSize(), l.mGaugePicture->contentSize());
}

TEST_F(LevelScreen, TheScoreTargetReadsByOrientationAndTheGreyStarHasTheName) {
    ASSERT_TRUE(load(levelXml(kGrid7), config(1, {1500, 3000, 4000})));
    eng::Node* label = ZuNodeGetByName("level_slot_star_label");
    ASSERT_NE(label, nullptr);
    // Thousands are parted by a no-break space, in either orientation.
    EXPECT_EQ(level().getLabelText(label),
              "/\xC2\xA0\xC2\xA0"
              "1\xC2\xA0"
              "500");
    EXPECT_EQ(ZuNodeGetByName("level_slot_star"), level().mTargetStarGrey);
    ASSERT_NE(level().mTargetStarLit, nullptr);
    EXPECT_EQ(ZuNodeGetName(level().mTargetStarLit), "level_slot_star");

    turn("landscape");
    EXPECT_EQ(level().getLabelText(label),
              "1\xC2\xA0"
              "500");
    // Both stars follow the same row.
    EXPECT_EQ(metrics(level().mTargetStarLit).position, metrics(level().mTargetStarGrey).position);
    EXPECT_EQ(metrics(level().mTargetStarGrey).grid, (eng::Vec2{10, 10}));
}

TEST_F(LevelScreen, RecipeSlotsStandInARowAboveTheBoardOrInAColumnBesideIt) {
    const std::string receipes =
        "<missions><mission type=\"receipe\"><item param=\"2\" value=\"3\"/>"
        "<item param=\"20\" value=\"1\"/></mission></missions>";
    ASSERT_TRUE(load(levelXml(kGrid7, "nbStrokes=\"10\"", "2,3,4,5", receipes), config(4)));
    ASSERT_EQ(level().receipes.size(), 2u);
    const eng::Node* first = level().receipes[0].viewButton;
    const eng::Node* second = level().receipes[1].viewButton;
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(ZuNodeGetName(first), "level_slot_0");
    // The crate's picture is an obstacle frame; the piece's is its resting look.
    EXPECT_EQ(ZuNodeGetName(level().receipes[0].viewIcon), "level_slot_icon");
    EXPECT_FALSE(level().receipes[0].viewCheck->visible());

    // Upright: side by side in file order, right of the moves panel, above the board.
    Box a = worldBox(first), b = worldBox(second), board = worldBox(level().mBoardArea);
    Box moves = worldBox(level().mMovesPanel);
    EXPECT_FLOAT_EQ(a.top, b.top);
    EXPECT_LE(a.right, b.left);
    EXPECT_GE(a.left, moves.right);
    EXPECT_GE(a.bottom, board.top);
    // The picture stays inside its slot.
    EXPECT_TRUE(worldBox(level().receipes[0].viewIcon).inside(a));

    turn("landscape");
    a = worldBox(first), b = worldBox(second), board = worldBox(level().mBoardArea);
    moves = worldBox(level().mMovesPanel);
    EXPECT_FLOAT_EQ(a.left, b.left);
    EXPECT_GE(a.bottom, b.top);
    EXPECT_LE(a.top, moves.bottom);
    EXPECT_LE(a.right, board.left);
    EXPECT_TRUE(worldBox(level().receipes[0].viewIcon).inside(a));
}

TEST_F(LevelScreen, TheJellySlotStandsBesideTheMovesPanelAboveTheBoard) {
    std::vector<std::string> grid = kGrid7;
    grid[3] = "4j 5j 2j 3j 4j 5j 2j";
    ASSERT_TRUE(load(levelXml(grid), config(2)));
    const eng::Node* slot = ZuNodeGetByName("level_slot_1");
    ASSERT_NE(slot, nullptr);
    const Box box = worldBox(slot);
    EXPECT_GE(box.left, worldBox(level().mMovesPanel).right);
    EXPECT_GE(box.bottom, worldBox(level().mBoardArea).top);
    EXPECT_EQ(level().jellyTotal, 7);
    EXPECT_EQ(level().getLabelText(ZuNodeGetByName("level_slot_jelly_label2")), "7");
    const eng::Node* separator = ZuNodeGetByName("level_slot_jelly_label_separator");
    EXPECT_FLOAT_EQ(separator->scaleX(), 4);
    EXPECT_FLOAT_EQ(separator->rotation(), 60);
    turn("landscape");
    EXPECT_FLOAT_EQ(separator->scaleX(), 1);
    EXPECT_FLOAT_EQ(separator->rotation(), 0);
    const Box turned = worldBox(slot);
    EXPECT_LE(turned.top, worldBox(level().mMovesPanel).bottom);
    EXPECT_LE(turned.right, worldBox(level().mBoardArea).left);
}

TEST_F(LevelScreen, AFinishedRecipeSlotStandsOutGreyedAndHoldsTipsBackWhileItMoves) {
    const std::string receipes =
        "<missions><mission type=\"receipe\"><item param=\"2\" value=\"1\"/>"
        "<item param=\"3\" value=\"5\"/></mission></missions>";
    sim::LevelConfig c = config(4);
    c.assetsDir = MORSELMAW_ASSET_DIR;  // the slot's pictures, to be greyed
    ASSERT_TRUE(load(levelXml(kGrid7, "nbStrokes=\"10\"", "2,3,4,5", receipes), c));
    ZuJellyReceipe& done = level().receipes[0];
    const Box before = worldBox(done.viewButton);
    level().decreaseReceipeCount(&done);
    EXPECT_EQ(done.value, 0);
    EXPECT_FALSE(level().tipsEnabled);
    EXPECT_TRUE(done.viewCheck->visible());
    const eng::Sprite* background = ZuNodeButtonSprite(done.viewBackground);
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->program(), ZuGetShader(ZuShaderTypeGray).get());
    session.step(0.2);
    EXPECT_TRUE(level().tipsEnabled);
    // Moved a tenth of its height higher, where the other slot stays.
    const Box after = worldBox(done.viewButton);
    const Box other = worldBox(level().receipes[1].viewButton);
    EXPECT_NEAR(after.bottom - before.bottom, (before.top - before.bottom) * 0.1f, 0.01f);
    EXPECT_FLOAT_EQ(other.bottom, before.bottom);

    // Sideways a tenth of its width further left.
    turn("landscape");
    const Box turned = worldBox(done.viewButton);
    const Box otherTurned = worldBox(level().receipes[1].viewButton);
    EXPECT_NEAR(otherTurned.left - turned.left, (turned.right - turned.left) * 0.1f, 0.01f);
}

TEST_F(LevelScreen, ElevenRecipeSlotsAllFindTheirPlaces) {
    std::string items;
    for (int i = 0; i < 11; ++i) items += "<item param=\"2\" value=\"3\"/>";
    const std::string receipes =
        "<missions><mission type=\"receipe\">" + items + "</mission></missions>";
    ASSERT_TRUE(load(levelXml(kGrid7, "nbStrokes=\"10\"", "2,3,4,5", receipes), config(4)));
    ASSERT_EQ(level().receipes.size(), 11u);
    EXPECT_EQ(ZuNodeGetName(level().receipes[10].viewButton), "level_slot_10");
    // The eleventh's name matches no numbered row, yet it lines up after the tenth and no
    // slot covers the board or another.
    const Box board = worldBox(level().mBoardArea);
    const eng::Size view = level().mLevelView->contentSize();
    for (size_t i = 0; i < 11; ++i) {
        const Box box = worldBox(level().receipes[i].viewButton);
        EXPECT_TRUE(box.inside(Box{0, 0, view.width, view.height})) << i << box.describe();
        EXPECT_FALSE(box.overlaps(board)) << i;
        if (i > 0) {
            EXPECT_LE(worldBox(level().receipes[i - 1].viewButton).right, box.left) << i;
        }
    }
}

TEST_F(LevelScreen, TheTimeBarShowsTheTimeLeftAndTheLabelWarnsOverTheLastSeconds) {
    ASSERT_TRUE(load(levelXml(kGrid7, "nbStrokes=\"99\" time=\"60\""), config(3)));
    ZuJellyLevelVC& l = level();
    ASSERT_NE(l.mTimeBarStencil, nullptr);
    ASSERT_NE(l.mTimeBarProxy, nullptr);
    EXPECT_EQ(ZuNodeGetName(l.mTimeBar), "mTimeProgressBarFg");
    const float w = l.mTimeBarProxy->contentSize().width;
    // Half the time gone: the stencil covers the second half.
    while (l.elapsedTime < 30) session.step(0.25);
    // The loop can overshoot 30 s by part of a step, so the expected place is worked out from the
    // clock itself. With 30 s left the stencil stands at w / 2, and it nears 0 as the time runs
    // out.
    const double left = 60 - l.elapsedTime;
    EXPECT_NEAR(l.mTimeBarStencil->position().x, w * left / 60, 0.01);
    EXPECT_FLOAT_EQ(l.mTimeBarStencil->position().y, 0);
    EXPECT_EQ(l.getLabelText(l.mMovesLabel), "30");

    turn("landscape");
    const float h = l.mTimeBarProxy->contentSize().height;
    // Turning the device steps the session by two frames and the clock runs on, so the time left
    // is read again. The stencil now moves along y, with x back at 0.
    const double now = 60 - l.elapsedTime;
    EXPECT_NEAR(l.mTimeBarStencil->position().y, h * now / 60, 0.01);
    EXPECT_FLOAT_EQ(l.mTimeBarStencil->position().x, 0);

    while (l.elapsedTime < 50.2) session.step(0.1);
    // About 9.8 s are left here and the label reads 10, so the fraction is not simply cut off. The
    // warning colour is on the label's first child and not on the label itself.
    EXPECT_EQ(l.getLabelText(l.mMovesLabel), "10");
    const eng::Node* text = l.mMovesLabel->children().front().get();
    EXPECT_EQ(text->color(), (eng::Color3{254, 95, 29}));
}

struct GeometryCase {
    // Used as the name of the generated test, so it must be unique and free of spaces and
    // punctuation.
    const char* what;
    std::vector<std::string> grid;
    int cellSize, spacing;
};

class BoardGeometry : public LevelScreen, public ::testing::WithParamInterface<GeometryCase> {};

TEST_P(BoardGeometry, CellsFitTheAreaBothWays) {
    const GeometryCase& c = GetParam();
    ASSERT_TRUE(load(levelXml(c.grid), config(1)));
    // The cell size is the whole-number pitch less the spacing. The tall board has 124 - 8 = 116;
    // the wide one has 622 / 7 = 88.86, cut to 88, and 88 - 8 = 80.
    EXPECT_EQ(level().cellSize, c.cellSize);
    EXPECT_EQ(level().cellSpacing, c.spacing);
}

INSTANTIATE_TEST_SUITE_P(
    Areas, BoardGeometry,
    ::testing::Values(
        // 640 × 670 between the bands, a quarter cell kept free on each side: six rows
        // give 670 / 6.5 = 103 a row, two columns 256, the rows win (spacing 8, the power
        // of two not below 103 × 4 / 70).
        GeometryCase{"TallBoard", {"2 3", "4 5", "2 3", "4 5", "2 3", "4 5"}, 95, 8},
        // Seven columns give 640 / 7.5 = 85 points, against 191 a row.
        GeometryCase{"WideBoard", {"2 3 4 5 2 3 4", "4 5 2 3 4 5 2", "2 3 4 5 2 3 4"}, 81, 4}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(LevelScreen, PiecesShowOnlyOverTheBoardsCells) {
    // The tiles are the mask the pieces show through: together they cover the board's
    // cells and the spacing between them, and end half a spacing past the outer cells,
    // inside the board's drawn frame, before and after the screen turns.
    sim::LevelConfig c = config(1);
    c.assetsDir = MORSELMAW_ASSET_DIR;  // the tile's picture
    ASSERT_TRUE(load(levelXml(kGrid7), c));
    for (const char* orientation : {"portrait", "landscape"}) {
        SCOPED_TRACE(orientation);
        turn(orientation);
        ZuJellyLevelVC& l = level();
        const float pitch = static_cast<float>(l.cellSize + l.cellSpacing);
        Box cells, mask;
        for (const auto& cell : l.cells) {
            ASSERT_NE(cell.tile, nullptr);
            cells.add(worldBox(cell.tile));
            bool pictured = false;
            for (const auto& child : cell.tile->children()) {
                if (!dynamic_cast<const eng::Sprite*>(child.get())) continue;
                const Box picture = worldBox(child.get());
                EXPECT_NEAR(picture.width(), pitch, 1.0f);
                EXPECT_NEAR(picture.height(), pitch, 1.0f);
                mask.add(picture);
                pictured = true;
            }
            ASSERT_TRUE(pictured);
        }
        const float half = static_cast<float>(l.cellSpacing) / 2 + 1;
        EXPECT_TRUE(mask.inside(
            Box{cells.left - half, cells.bottom - half, cells.right + half, cells.top + half}))
            << "the mask " << mask.describe() << " reaches past the cells " << cells.describe();
    }
}

TEST_F(LevelScreen, TurningTheScreenFitsTheBoardToItsNewAreaAndCentresEveryTile) {
    ASSERT_TRUE(load(levelXml(kGrid7), config(1)));
    ZuJellyLevelVC& l = level();
    const int before = l.cellSize;
    turn("landscape");
    const eng::Size area = l.mBoardArea->contentSize();
    const auto fitted =
        l.boardGeometryFor(static_cast<int>(area.width), static_cast<int>(area.height));
    EXPECT_EQ(l.cellSize, fitted.cellSize);
    EXPECT_LT(l.cellSize, before);
    const eng::Vec2 low = l.convertToNodeSpace(l.mBoardArea->convertToWorldSpace({0, 0}));
    // The tiles' menus sit on the board area's centre.
    const eng::Vec2 centre =
        l.mLevelClippingZone->convertToNodeSpace(l.convertToWorldSpace(l.boardAreaCentre()));
    for (const auto& cell : l.cells) {
        ASSERT_NE(cell.tile, nullptr);
        EXPECT_EQ(cell.tile->parent()->position(), centre);
        const eng::Vec2 p = cell.getPosition();
        EXPECT_GT(p.y - l.cellSize / 2.0f, low.y);
        EXPECT_LT(p.y + l.cellSize / 2.0f, low.y + area.height);
        ASSERT_NE(cell.viewId, nullptr);
        EXPECT_EQ(cell.viewId->position(), p);
    }
    turn("portrait");
    EXPECT_EQ(l.cellSize, before);
}

}  // namespace
