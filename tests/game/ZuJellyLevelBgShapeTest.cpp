#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/Node.h"
#include "engine/Sprite.h"
#include "engine/TextureStore.h"
#include "game/ZuJellyCell.h"
#include "game/ZuJellyLevelBgShape.h"

namespace {

constexpr int kCell = 60;
constexpr int kSpacing = 4;
constexpr int kPitch = kCell + kSpacing;
constexpr eng::Color3 kFill{78, 78, 78};
constexpr eng::Color3 kInner{65, 65, 65};

// A board from rows of '#' (active) and '.' (hole), and its tile boxes as the level lays
// them out: row 0 at the top, y up.
struct Board {
    explicit Board(const std::vector<std::string>& rows) {
        rowCount = static_cast<int>(rows.size());
        columnCount = static_cast<int>(rows[0].size());
        for (int r = 0; r < rowCount; ++r) {
            for (int c = 0; c < columnCount; ++c) {
                ZuJellyCell cell;
                cell.gridPosition = {static_cast<float>(c), static_cast<float>(r)};
                cell.active = rows[static_cast<size_t>(r)][static_cast<size_t>(c)] == '#';
                cells.push_back(cell);
                boxes.push_back({c * kPitch, -r * kPitch, kCell, kCell});
            }
        }
    }
    bool draw(ZuJellyLevelBgShape& shape) const {
        return shape.rasterise(&cells, columnCount, rowCount, boxes, kSpacing, kFill, kInner);
    }
    std::vector<ZuJellyCell> cells;
    std::vector<ZuJellyLevelBgShape::Box> boxes;
    int columnCount = 0, rowCount = 0;
};

struct Pixel {
    uint8_t r, g, b, a;
};

// The pixel at (x, y) in the tiles' space (y up).
Pixel at(const ZuJellyLevelBgShape& shape, int x, int y) {
    const int margin = 2 * (kCell / 10);
    const int px = x - shape.minX() + margin;
    const int py = shape.height - 1 - (y - shape.minY() + margin);
    const bool inside = px >= 0 && py >= 0 && px < shape.width && py < shape.height;
    EXPECT_TRUE(inside) << x << "," << y;
    if (!inside) return {0, 0, 0, 0};
    const size_t i =
        (static_cast<size_t>(py) * static_cast<size_t>(shape.width) + static_cast<size_t>(px)) * 4;
    return {shape.pixels[i], shape.pixels[i + 1], shape.pixels[i + 2], shape.pixels[i + 3]};
}

bool solid(const Pixel& p, eng::Color3 c) {
    return p.a == 255 && p.r == c.r && p.g == c.g && p.b == c.b;
}

TEST(ZuJellyLevelBgShape, OneCellIsALightRoundedSquareWithADarkerOneInside) {
    Board board({"#"});
    ZuJellyLevelBgShape shape;
    ASSERT_TRUE(board.draw(shape));
    // The box plus a glow and a pad of a tenth of a cell on every side.
    EXPECT_EQ(shape.width, kCell + 1 + 4 * 6);
    EXPECT_EQ(shape.height, kCell + 1 + 4 * 6);
    // The darker square covers the tile; the light rim lies round it, as wide as the pad.
    EXPECT_TRUE(solid(at(shape, 30, 30), kInner));
    EXPECT_TRUE(solid(at(shape, 3, 30), kInner));
    EXPECT_TRUE(solid(at(shape, -1, 30), kFill));
    EXPECT_TRUE(solid(at(shape, -5, 30), kFill));
    // Then the glow fades out.
    const Pixel glow = at(shape, -7, 30);
    EXPECT_GT(glow.a, 0);
    EXPECT_LT(glow.a, 60);
    EXPECT_LT(at(shape, -12, 30).a, 5);  // the buffer's edge
    // Rounded: diagonally out from a corner by the rim's width there is only glow left.
    const Pixel corner = at(shape, -5, -5);
    EXPECT_GT(corner.a, 0);
    EXPECT_LT(corner.a, 60);
    EXPECT_EQ(at(shape, -12, -12).a, 0);
}

TEST(ZuJellyLevelBgShape, NeighboursMergeWithoutASeam) {
    Board board({"##"});
    ZuJellyLevelBgShape shape;
    ASSERT_TRUE(board.draw(shape));
    for (int x = kCell + 1; x < kPitch; ++x) {
        EXPECT_TRUE(solid(at(shape, x, 30), kFill)) << x;
        // The outline runs straight along the top across the gap.
        EXPECT_TRUE(solid(at(shape, x, kCell + 3), kFill)) << x;
    }
}

TEST(ZuJellyLevelBgShape, AnOddSpacingLeavesNoSeamEither) {
    Board board({"##"});
    ZuJellyLevelBgShape shape;
    ASSERT_TRUE(shape.rasterise(&board.cells, 2, 1,
                                {{0, 0, kCell, kCell}, {kCell + 1, 0, kCell, kCell}}, 1, kFill,
                                kInner));
    EXPECT_EQ(at(shape, kCell, 30).a, 255);
    EXPECT_EQ(at(shape, kCell, kCell + 3).a, 255);
}

TEST(ZuJellyLevelBgShape, AnLShapeHasASquareInnerCornerAndRoundOuterOnes) {
    Board board({"##", "#."});
    ZuJellyLevelBgShape shape;
    ASSERT_TRUE(board.draw(shape));
    // Where the arms meet, just inside the missing cell's corner, the shape is filled.
    EXPECT_TRUE(solid(at(shape, kCell + 3, -3), kFill));
    EXPECT_TRUE(solid(at(shape, kCell + 5, -5), kFill));
    // An outer corner of the same arm is rounded off: solid beside its side, only glow
    // diagonally out by the same distance.
    EXPECT_TRUE(solid(at(shape, kPitch + kCell + 5, 30), kFill));
    EXPECT_LT(at(shape, kPitch + kCell + 5, -5).a, 60);
    EXPECT_EQ(at(shape, kPitch + 30, -kPitch + 30).a, 0);  // the missing cell's middle
}

TEST(ZuJellyLevelBgShape, AHoleLeavesAGapWithRoundedGlowingEdges) {
    Board board({"###", "#.#", "###"});
    ZuJellyLevelBgShape shape;
    ASSERT_TRUE(board.draw(shape));
    const int holeX = kPitch, holeY = -kPitch;
    EXPECT_EQ(at(shape, holeX + 30, holeY + 30).a, 0);
    // The edge of the hole: rim, then glow, then nothing.
    EXPECT_TRUE(solid(at(shape, holeX - 1, holeY + 30), kFill));
    const Pixel glow = at(shape, holeX + 3, holeY + 30);
    EXPECT_GT(glow.a, 0);
    EXPECT_LT(glow.a, 60);
    EXPECT_EQ(at(shape, holeX + 12, holeY + 30).a, 0);
}

TEST(ZuJellyLevelBgShape, AHoleHasRoundedCornersAndALightGlow) {
    Board board({"###", "#.#", "###"});
    ZuJellyLevelBgShape shape;
    ASSERT_TRUE(board.draw(shape));
    const int holeX = kPitch, holeY = -kPitch;
    // Each corner of the hole is filled in along a curve: diagonally in from the corner by
    // the rim's width the board's fill still shows, where a square corner left only glow.
    for (const auto& [x, y] :
         {std::pair{holeX + 3, holeY + kCell - 3}, std::pair{holeX + kCell - 3, holeY + kCell - 3},
          std::pair{holeX + 3, holeY + 3}, std::pair{holeX + kCell - 3, holeY + 3}}) {
        EXPECT_TRUE(solid(at(shape, x, y), kFill)) << x << "," << y;
    }
    // Beside a corner, along the straight edge, the rim is as thin as ever.
    EXPECT_FALSE(solid(at(shape, holeX + 3, holeY + 30), kFill));
    // The glow is light, not a shadow, also along the curve.
    for (const auto& [x, y] :
         {std::pair{holeX + 3, holeY + 30}, std::pair{holeX + 9, holeY + 51}}) {
        const Pixel glow = at(shape, x, y);
        EXPECT_GT(glow.a, 0) << x << "," << y;
        EXPECT_LT(glow.a, 60) << x << "," << y;
        EXPECT_GT(glow.r, 200) << x << "," << y;
    }
    EXPECT_EQ(at(shape, holeX + 30, holeY + 30).a, 0);
}

TEST(ZuJellyLevelBgShape, NoActiveCellDrawsNothing) {
    Board board({".."});
    ZuJellyLevelBgShape shape;
    EXPECT_FALSE(board.draw(shape));
    EXPECT_FALSE(shape.isCellVisible(0, 0));
    EXPECT_FALSE(shape.isCellVisible(-1, 0));
    EXPECT_EQ(shape.getCell(2, 0), nullptr);
}

// The level draws the shape from its tiles. A display that takes pixels gets the rasterised
// picture; without one (headless, the simulator) the texture has the same size and the
// sprite the same place and size, but no pixel is drawn.
TEST(ZuJellyLevelBgShape, WithoutPixelsTheSpriteKeepsItsPlaceAndSize) {
    for (const std::vector<std::string>& rows :
         {std::vector<std::string>{"#"}, {"##", "#."}, {"###", "#.#", "###"}}) {
        SCOPED_TRACE(rows.size());
        Board board(rows);
        std::vector<eng::Ref<eng::Node>> tiles;
        for (size_t i = 0; i < board.cells.size(); ++i) {
            const auto& box = board.boxes[i];
            auto tile = eng::Node::create();
            tile->setContentSize({static_cast<float>(box.w), static_cast<float>(box.h)});
            tile->setPosition(static_cast<float>(box.x) + box.w * 0.5f,
                              static_cast<float>(box.y) + box.h * 0.5f);
            board.cells[i].tile = tile.get();
            tiles.push_back(tile);
        }
        ZuJellyLevelBgShape reference;
        ASSERT_TRUE(board.draw(reference));

        struct Drawn {
            eng::Vec2 position;
            eng::Size size;
            int width, height;
            std::vector<uint8_t> pixels;
        };
        auto drawWith = [&](bool keepPixels) {
            eng::TextureStore::get().setKeepPixels(keepPixels);
            auto parent = eng::Node::create();
            parent->setContentSize({500, 400});
            ZuJellyLevelBgShape shape;
            EXPECT_TRUE(shape.draw(parent.get(), &board.cells, board.columnCount,
                                   board.rowCount, kSpacing, kFill, kInner));
            eng::TextureStore::get().setKeepPixels(false);
            EXPECT_TRUE(shape.sprite && shape.texture);
            EXPECT_EQ(shape.sprite ? shape.sprite->parent() : nullptr, parent.get());
            EXPECT_EQ(shape.minX(), reference.minX());
            EXPECT_EQ(shape.maxY(), reference.maxY());
            if (!shape.sprite || !shape.texture) return Drawn{};
            return Drawn{shape.sprite->position(), shape.sprite->contentSize(),
                         shape.texture->width(), shape.texture->height(),
                         shape.texture->pixels()};
        };
        const Drawn shown = drawWith(true);
        const Drawn headless = drawWith(false);
        EXPECT_EQ(shown.pixels, reference.pixels);
        EXPECT_EQ(shown.width, reference.width);
        EXPECT_EQ(shown.height, reference.height);
        EXPECT_TRUE(headless.pixels.empty());
        EXPECT_EQ(headless.width, shown.width);
        EXPECT_EQ(headless.height, shown.height);
        EXPECT_EQ(headless.position.x, shown.position.x);
        EXPECT_EQ(headless.position.y, shown.position.y);
        EXPECT_EQ(headless.size.width, shown.size.width);
        EXPECT_EQ(headless.size.height, shown.size.height);
    }
}

}  // namespace
