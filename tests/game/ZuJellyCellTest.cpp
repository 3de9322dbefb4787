/*
 * Tests a single board cell: what its id makes it, when two cells may swap, and how their views
 * follow. The rules are covered by tables of ids, flags and positions. The view tests build small
 * node trees and compare positions and parents. Cells hold plain pointers to layers, tiles and
 * views, so the local references in each test keep those nodes alive.
 */
#include <gtest/gtest.h>

#include "engine/Node.h"
#include "game/ZuJellyCell.h"

namespace {

// c is the column and r the row. The defaults give an unlocked, unlinked piece that can move.
ZuJellyCell cellAt(float c, float r, int32_t id = 1, int32_t links = 0, int32_t locked = 0) {
    ZuJellyCell cell;
    cell.gridPosition = {c, r};
    cell.id = id;
    cell.links = links;
    cell.locked = locked;
    return cell;
}

struct KindCase {
    int32_t id;
    bool active;
    int32_t locked;
    bool character, bonus, movable;
    bool bomb[5];  // isBomb(0) .. isBomb(4)
};

// A cell is movable when it is active, unlocked and holds a character, a bonus, 23 or 27. The
// character test ignores both active and locked. For bombs, ids 11 to 14 match every level from id
// - 10 upwards: 12 gives 2, so isBomb is true for 2, 3 and 4 and false for 0 and 1. An inactive
// bomb is neither bomb nor bonus.
TEST(ZuJellyCell, KindsAndMovability) {
    const KindCase cases[] = {
        {-1, true, 0, false, false, false, {false, false, false, false, false}},
        {0, true, 0, false, false, false, {false, false, false, false, false}},
        {3, true, 0, true, false, true, {false, false, false, false, false}},
        {3, true, 1, true, false, false, {false, false, false, false, false}},
        {6, false, 0, true, false, false, {false, false, false, false, false}},
        {10, true, 0, false, true, true, {false, false, false, false, false}},
        // An inactive colour bonus is still a bonus, but never movable.
        {10, false, 0, false, true, false, {false, false, false, false, false}},
        {11, true, 0, false, true, true, {false, true, true, true, true}},
        {12, true, 0, false, true, true, {false, false, true, true, true}},
        {13, true, 0, false, true, true, {false, false, false, true, true}},
        {14, true, 0, false, true, true, {false, false, false, false, true}},
        {14, false, 0, false, false, false, {false, false, false, false, false}},
        {20, true, 0, false, false, false, {false, false, false, false, false}},
        {21, true, 0, false, false, false, {false, false, false, false, false}},
        {23, true, 0, false, false, true, {false, false, false, false, false}},
        {23, true, 1, false, false, false, {false, false, false, false, false}},
        {24, true, 0, false, false, false, {false, false, false, false, false}},
        {25, true, 0, false, false, false, {false, false, false, false, false}},
        {27, true, 0, false, false, true, {false, false, false, false, false}},
        {22, true, 0, false, false, false, {false, false, false, false, false}},
    };
    for (const auto& k : cases) {
        ZuJellyCell cell = cellAt(0, 0, k.id, 0, k.locked);
        cell.active = k.active;
        SCOPED_TRACE("id " + std::to_string(k.id) + (k.active ? " active" : " inactive") +
                     (k.locked ? " locked" : ""));
        EXPECT_EQ(cell.isCharacter(), k.character);
        EXPECT_EQ(cell.isBonus(), k.bonus);
        EXPECT_EQ(cell.isMovable(), k.movable);
        for (int level = 0; level <= 4; ++level) EXPECT_EQ(cell.isBomb(level), k.bomb[level]);
    }
}

// Links are bit flags: 1 closes the right edge, 2 the bottom edge, 3 both. Rows count downwards,
// so the neighbour below has the larger y.
struct SwapCase {
    const char* what;
    float ax, ay;
    int32_t aLinks;
    float bx, by;
    int32_t bLinks;
    bool expected;
};

// A link is stored only in the cell to the left of or above the edge. The answer therefore depends
// on a's links when b is to the right or below, and on b's links otherwise. With a at (2, 1) and b
// at (1, 1), b's link 1 lies on the shared edge and blocks the swap, while link 2 lies under b and
// does not.
TEST(ZuJellyCell, CanSwapOnlyOrthogonalNeighboursWithoutALinkOnTheSharedEdge) {
    const SwapCase cases[] = {
        {"right neighbour", 1, 1, 0, 2, 1, 0, true},
        {"right neighbour, own right link", 1, 1, 1, 2, 1, 0, false},
        {"right neighbour, own both links", 1, 1, 3, 2, 1, 0, false},
        {"right neighbour, own bottom link only", 1, 1, 2, 2, 1, 0, true},
        {"right neighbour, its right link is elsewhere", 1, 1, 0, 2, 1, 1, true},
        {"left neighbour with a right link", 2, 1, 0, 1, 1, 1, false},
        {"left neighbour with both links", 2, 1, 0, 1, 1, 3, false},
        {"left neighbour with a bottom link", 2, 1, 0, 1, 1, 2, true},
        {"neighbour below, own bottom link", 1, 1, 2, 1, 2, 0, false},
        {"neighbour below, own right link", 1, 1, 1, 1, 2, 0, true},
        {"neighbour above with a bottom link", 1, 2, 0, 1, 1, 2, false},
        {"neighbour above with both links", 1, 2, 0, 1, 1, 3, false},
        {"neighbour above with a right link", 1, 2, 0, 1, 1, 1, true},
        {"diagonal", 1, 1, 0, 2, 2, 0, false},
        {"two apart", 1, 1, 0, 3, 1, 0, false},
        {"itself", 1, 1, 0, 1, 1, 0, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const ZuJellyCell a = cellAt(k.ax, k.ay, 1, k.aLinks);
        // Ids 1 and 2 are both movable characters, so position and links alone decide.
        const ZuJellyCell b = cellAt(k.bx, k.by, 2, k.bLinks);
        EXPECT_EQ(a.canSwap(b), k.expected);
    }
}

TEST(ZuJellyCell, CanSwapNeedsBothCellsMovable) {
    const ZuJellyCell piece = cellAt(0, 0, 1);
    EXPECT_FALSE(piece.canSwap(cellAt(1, 0, 2, 0, 1)));  // locked
    EXPECT_FALSE(piece.canSwap(cellAt(1, 0, 20)));       // crate
    EXPECT_FALSE(piece.canSwap(cellAt(1, 0, -1)));       // empty
    EXPECT_TRUE(piece.canSwap(cellAt(1, 0, 23)));        // rock
    EXPECT_TRUE(piece.canSwap(cellAt(1, 0, 27)));        // carton
    ZuJellyCell hole = cellAt(1, 0, 2);
    // Same id and place as a cell that could swap; being inactive is enough to refuse it.
    hole.active = false;
    EXPECT_FALSE(piece.canSwap(hole));
}

TEST(ZuJellyCell, SwapIdsMovesContentStrengthAndViewButNotTheLayers) {
    auto layer = eng::Node::create();
    auto menuA = eng::Node::create();
    auto menuB = eng::Node::create();
    auto tileA = eng::Node::create();
    auto tileB = eng::Node::create();
    // A tile sits inside a menu, and a view's position in the layer is the sum of both offsets:
    // 100 + 10 = 110 for the first cell and 100 + 74 = 174 for the second.
    menuA->setPosition(100, 0);
    menuB->setPosition(100, 0);
    tileA->setPosition(10, 20);
    tileB->setPosition(74, 20);
    menuA->addChild(tileA);
    menuB->addChild(tileB);

    ZuJellyCell rock = cellAt(0, 0, 23, 1);
    rock.strength = 3;
    rock.jellyLevel = 2;
    rock.locked = 0;
    ZuJellyCell piece = cellAt(1, 0, 4, 2);
    for (ZuJellyCell* c : {&rock, &piece}) {
        c->pieceLayer = layer.get();
        c->overLayer = layer.get();
    }
    rock.tile = tileA.get();
    piece.tile = tileB.get();
    auto rockView = eng::Node::create();
    auto pieceView = eng::Node::create();
    // Besides storing the pointer, this adds the view to the piece layer and places it over the
    // tile, so layer and tile have to be set beforehand.
    rock.setViewId(rockView.get());
    piece.setViewId(pieceView.get());
    EXPECT_EQ(rockView->parent(), layer.get());
    EXPECT_EQ(rockView->position(), (eng::Vec2{110, 20}));

    // One call changes both cells. Strength belongs to the content and travels with the id, so the
    // rock's 3 and the piece's 0 trade places.
    rock.swapIds(piece);
    EXPECT_EQ(rock.id, 4);
    EXPECT_EQ(piece.id, 23);
    EXPECT_EQ(piece.strength, 3);
    EXPECT_EQ(rock.strength, 0);
    EXPECT_EQ(piece.viewId, rockView.get());
    EXPECT_EQ(rock.viewId, pieceView.get());
    // The view jumps to its new cell at once.
    EXPECT_EQ(rockView->position(), (eng::Vec2{174, 20}));
    // Jelly and links belong to the place on the board and stay behind.
    EXPECT_EQ(rock.jellyLevel, 2);
    EXPECT_EQ(rock.links, 1);
    EXPECT_EQ(piece.links, 2);

    piece.clearViewId();
    EXPECT_EQ(piece.viewId, nullptr);
    // Clearing also takes the view out of the layer. The local reference keeps the node alive for
    // this check.
    EXPECT_EQ(rockView->parent(), nullptr);
}

TEST(ZuJellyCell, LinkViewSitsTowardsTheLowerRightEdge) {
    auto layer = eng::Node::create();
    auto menu = eng::Node::create();
    auto tile = eng::Node::create();
    tile->setContentSize({100, 50});
    tile->setPosition(0, 0);
    menu->addChild(tile);
    ZuJellyCell cell = cellAt(0, 0, 1, 3);
    cell.tile = tile.get();
    cell.overLayer = layer.get();
    auto link = eng::Node::create();
    cell.setViewChaine(link.get());
    // For a 100 × 50 tile at the origin the link lies 37 to the right and 10.5 below, as y grows
    // upwards.
    EXPECT_FLOAT_EQ(link->position().x, 37.0f);
    EXPECT_FLOAT_EQ(link->position().y, -10.5f);
    EXPECT_EQ(link->zOrder(), 5);
}

}  // namespace
