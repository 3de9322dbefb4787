#pragma once
// The board's background, rasterised once per level from the shape of the active cells:
// one light rounded box per active cell, merged with its active neighbours into a single
// outline with rounded outer corners and a soft glow, then a smaller darker square inside
// every cell. Holes in the board show as gaps with rounded, glowing edges. The picture
// becomes a texture shown by a sprite behind the tiles ("levelBackground").
//
// Held by value in the level controller; made by the level load, main thread only. The
// pixels are released once the texture holds them. Where no display takes pixels, the
// texture only has the picture's size and no pixel is drawn.
#include <cstdint>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Object.h"

namespace eng {
class Node;
class Sprite;
class Texture;
}  // namespace eng

class ZuJellyCell;

class ZuJellyLevelBgShape {
public:
    // A rectangle in the tiles' space (y up): its lower-left corner and its size.
    struct Box {
        int x = 0, y = 0, w = 0, h = 0;
    };

    ZuJellyLevelBgShape();
    ~ZuJellyLevelBgShape();
    ZuJellyLevelBgShape(const ZuJellyLevelBgShape&) = delete;
    ZuJellyLevelBgShape& operator=(const ZuJellyLevelBgShape&) = delete;

    // Builds the picture from the cells' tiles and adds its sprite to `parent`. `border` is
    // the spacing between tiles; the first pass draws in `fill`, the second in `inner`.
    // False (nothing added) when no cell is active.
    bool draw(eng::Node* parent, const std::vector<ZuJellyCell>* cellVector, int32_t columnCount,
              int32_t rowCount, int border, eng::Color3 fill, eng::Color3 inner);
    // The same from boxes given directly (one per cell, row-major, empty for inactive
    // cells); no texture or sprite is made. Tests and tools draw shapes this way.
    bool rasterise(const std::vector<ZuJellyCell>* cellVector, int32_t columnCount,
                   int32_t rowCount, const std::vector<Box>& boxes, int border, eng::Color3 fill,
                   eng::Color3 inner);

    // Only where the picture lies and its size (width, height, minX()...), from the same
    // boxes; no pixel is touched. False when no cell is active.
    bool measure(const std::vector<ZuJellyCell>* cellVector, int32_t columnCount,
                 int32_t rowCount, const std::vector<Box>& boxes);

    // Null outside the board.
    const ZuJellyCell* getCell(int column, int row) const;
    // The cell's `active`; false outside the board.
    bool isCellVisible(int column, int row) const;

    void initData(int32_t w, int32_t h, eng::Color4 colour);
    eng::Ref<eng::Texture> validateData();
    void drawCell(const Box& box, int minX, int minY, bool left, bool right, bool below, bool above,
                  int border, eng::Color3 colour, int glow, int pad, double radiusFactor,
                  int inset);
    void drawRoundedBox(int x, int y, int w, int h, int minX, int minY, bool left, bool right,
                        bool below, bool above, int border, eng::Color3 colour, int glow, int pad,
                        double radiusFactor, int inset);

    // Where the picture's bounding box lies in the tiles' space, once drawn.
    int minX() const { return mMinX; }
    int minY() const { return mMinY; }
    int maxX() const { return mMaxX; }
    int maxY() const { return mMaxY; }

    const std::vector<ZuJellyCell>* cells = nullptr;
    std::vector<uint8_t> pixels;  // RGBA, row 0 at the top
    int32_t columns = 0;
    int32_t rows = 0;
    int32_t width = 0;
    int32_t height = 0;
    eng::Ref<eng::Texture> texture;
    eng::Ref<eng::Sprite> sprite;

private:
    // One pixel of a strip or corner at squared distance d2 from the inner rectangle.
    void shadePixel(int px, int py, double d2, double l2, double lp2, double outer2,
                    eng::Color3 colour);
    void fillPixel(int px, int py, eng::Color3 colour);
    // A glow pixel of `strength` (0..1 of full alpha); `replace` sets it whatever it held.
    void glowPixel(int px, int py, double strength, bool replace);
    // The rounded corner of a hole between the cell beside it (`side`, dx from the hole)
    // and the cell above or below it (`vertical`, dy in rows).
    void drawHoleCorner(const Box& side, const Box& vertical, int dx, int dy, int glow,
                        eng::Color3 colour);

    int mMinX = 0, mMinY = 0, mMaxX = 0, mMaxY = 0;
    int mMargin = 0;
    int mGlow = 0;
};
