/*
 * Paints the board's backdrop from the rectangles of the active cells' tiles and puts it behind
 * them as one sprite. draw collects a box per cell, then either rasterises and uploads the pixels
 * or just measures the picture, and centres the sprite on the boxes' bounding rectangle. measure
 * has to come first in both paths, since it sets the grid, bounds, glow and margin that the
 * drawing steps share. Boxes live in tile space with y up; subtracting the minimum and adding the
 * margin gives picture coordinates, and the pixel methods flip y when they index the buffer.
 */
#include "game/ZuJellyLevelBgShape.h"

#include <algorithm>
#include <cmath>

#include "engine/Node.h"
#include "engine/Sprite.h"
#include "engine/TextureStore.h"
#include "game/ZuJellyCell.h"

namespace {

// Both factors multiply a box width, the inner one after its inset. A 100-wide tile with a glow of
// 10 gets an outer radius of 20 and an inner radius of 80 * 0.05 = 4.
constexpr double kOuterRadiusFactor = 0.2;
constexpr double kInnerRadiusFactor = 0.05;
// The glow and the pad are each a tenth of a cell.
constexpr double kGlowFactor = 0.1;
// The soft glow around the board and inside its holes.
constexpr eng::Color3 kGlowColour{255, 255, 255};

// Clamps and then truncates, so 12.75 becomes 12.
uint8_t toByte(double v) {
    if (v <= 0) return 0;
    if (v >= 255) return 255;
    return static_cast<uint8_t>(v);
}

}  // namespace

ZuJellyLevelBgShape::ZuJellyLevelBgShape() = default;
ZuJellyLevelBgShape::~ZuJellyLevelBgShape() = default;

// Cells are row-major: column 2, row 1 of an 8-column board is index 10. The vector is borrowed
// from the last measure, so it must still exist when this is called, and before the first measure
// the result is null.
const ZuJellyCell* ZuJellyLevelBgShape::getCell(int column, int row) const {
    if (!cells || column < 0 || row < 0 || column >= columns || row >= rows) return nullptr;
    const auto index = static_cast<size_t>(column + row * columns);
    return index < cells->size() ? &(*cells)[index] : nullptr;
}

// Positions off the board count as inactive, which is why the board's rim gets the same rounded,
// glowing edge as a hole.
bool ZuJellyLevelBgShape::isCellVisible(int column, int row) const {
    const ZuJellyCell* cell = getCell(column, row);
    return cell && cell->active;
}

bool ZuJellyLevelBgShape::draw(eng::Node* parent, const std::vector<ZuJellyCell>* cellVector,
                               int32_t columnCount, int32_t rowCount, int border, eng::Color3 fill,
                               eng::Color3 inner) {
    if (!cellVector) return false;
    // Kept parallel to the cell vector, so a cell's index also finds its box; skipped cells leave
    // an empty one.
    std::vector<Box> boxes(cellVector->size());
    for (size_t i = 0; i < cellVector->size(); ++i) {
        const ZuJellyCell& cell = (*cellVector)[i];
        if (!cell.active || !cell.tile) continue;
        const eng::Vec2 p = cell.tile->position();
        const eng::Size s = cell.tile->contentSize();
        Box& box = boxes[i];
        // The tile's position is its centre, so a 100-wide tile at x 150 starts at 100. The cast
        // drops the fraction towards zero.
        box.x = static_cast<int>(p.x - s.width * 0.5f);
        box.y = static_cast<int>(p.y - s.height * 0.5f);
        box.w = static_cast<int>(s.width);
        box.h = static_cast<int>(s.height);
    }
    // Without a display that takes pixels (the headless backend, the simulator) only the
    // picture's size matters: it places and sizes the sprite. Filling it pixel by pixel
    // would cost a sizeable part of loading a level for nothing anyone sees.
    if (eng::TextureStore::get().keepPixels()) {
        if (!rasterise(cellVector, columnCount, rowCount, boxes, border, fill, inner)) return false;
        texture = validateData();
    } else {
        if (!measure(cellVector, columnCount, rowCount, boxes)) return false;
        // Drops pixels left from an earlier drawing, since this path makes none.
        pixels.clear();
        // The same sizes the texture store would refuse for pixels.
        const bool sane = width > 0 && height > 0 && width <= eng::kImageMaxSide &&
                          height <= eng::kImageMaxSide;
        texture = sane ? eng::makeTexture(width, height) : nullptr;
    }
    if (!texture) return false;
    sprite = eng::Sprite::create(texture);
    // Without a parent the sprite is still made and kept in the member, and the call succeeds.
    if (!sprite || !parent) return sprite != nullptr;
    const eng::Size area = parent->contentSize();
    // Tile coordinates count from the parent's centre. The margin is equal on opposite sides, so
    // the picture's middle is the middle of the bounds: -200 to 300 puts the sprite 50 right of
    // centre.
    sprite->setPosition(area.width * 0.5f + static_cast<float>((mMinX + mMaxX) / 2),
                        area.height * 0.5f + static_cast<float>((mMinY + mMaxY) / 2));
    parent->addChild(sprite);
    return true;
}

bool ZuJellyLevelBgShape::measure(const std::vector<ZuJellyCell>* cellVector, int32_t columnCount,
                                  int32_t rowCount, const std::vector<Box>& boxes) {
    // Set before the loop because isCellVisible reads them.
    cells = cellVector;
    columns = columnCount;
    rows = rowCount;
    bool any = false;
    int firstWidth = 0;
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < columns; ++c) {
            const auto index = static_cast<size_t>(c + r * columns);
            if (!isCellVisible(c, r) || index >= boxes.size()) continue;
            const Box& b = boxes[index];
            // The first active cell seeds the bounds, so boxes lying wholly at negative or
            // positive coordinates are not stretched to include zero. Its width also fixes the
            // glow for the whole picture.
            if (!any) {
                mMinX = b.x;
                mMinY = b.y;
                mMaxX = b.x + b.w;
                mMaxY = b.y + b.h;
                firstWidth = b.w;
                any = true;
                continue;
            }
            mMinX = std::min(mMinX, b.x);
            mMinY = std::min(mMinY, b.y);
            mMaxX = std::max(mMaxX, b.x + b.w);
            mMaxY = std::max(mMaxY, b.y + b.h);
        }
    }
    // The bounds and size from an earlier call stay as they were in this case.
    if (!any) return false;
    mGlow = static_cast<int>(firstWidth * kGlowFactor);
    // The padded fill reaches one glow width past a box and the soft glow one more, so a margin of
    // two holds both exactly.
    mMargin = 2 * mGlow;
    // The extra 1 counts the far edge, which is drawn too. A single box from 0 to 100 with glow 10
    // gives 101 + 40 = 141 pixels, with the outermost glow in columns 0 and 140.
    width = std::max(0, mMaxX - mMinX + 1 + 4 * mGlow);
    height = std::max(0, mMaxY - mMinY + 1 + 4 * mGlow);
    return true;
}

bool ZuJellyLevelBgShape::rasterise(const std::vector<ZuJellyCell>* cellVector, int32_t columnCount,
                                    int32_t rowCount, const std::vector<Box>& boxes, int border,
                                    eng::Color3 fill, eng::Color3 inner) {
    if (!measure(cellVector, columnCount, rowCount, boxes)) return false;
    const int s = mGlow;
    // Starts fully transparent; glowPixel relies on alpha 0 to tell an untouched pixel.
    initData(width, height, eng::Color4{0, 0, 0, 0});
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < columns; ++c) {
            const auto index = static_cast<size_t>(c + r * columns);
            if (!isCellVisible(c, r) || index >= boxes.size()) continue;
            const Box& b = boxes[index];
            // Rows grow downwards, so row r + 1 is the neighbour below. A side with an active
            // neighbour is extended to meet it instead of being rounded.
            drawCell(b, mMinX, mMinY, isCellVisible(c - 1, r), isCellVisible(c + 1, r),
                     isCellVisible(c, r + 1), isCellVisible(c, r - 1), border, fill, s, s,
                     kOuterRadiusFactor, 0);
            // Drawn after the cell's outer box so that it lies on top. With no neighbours passed,
            // it stays a separate square. Its inset and pad cancel out: for a tile from 0 to 100
            // with glow 10 it ends at the tile's own edge, while the outer box runs 10 further.
            drawCell(b, mMinX, mMinY, false, false, false, false, border, inner, s, s,
                     kInnerRadiusFactor, s);
        }
    }
    // Where a hole meets two active cells at a corner, the outline turns inwards: the hole
    // gets a rounded corner there as the board gets rounded outer corners.
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < columns; ++c) {
            // Hole corners wait until all cells are drawn because they overwrite glow left by the
            // straight edges. Positions outside the grid need no visit: one beside the board has
            // no active cell above or below it, and one above or below has none beside it.
            if (isCellVisible(c, r)) continue;
            for (const int dx : {-1, 1}) {
                for (const int dy : {-1, 1}) {
                    // A corner needs both of its adjoining cells active; the diagonal cell has no
                    // say.
                    if (!isCellVisible(c + dx, r) || !isCellVisible(c, r + dy)) continue;
                    const auto a = static_cast<size_t>(c + dx + r * columns);
                    const auto b = static_cast<size_t>(c + (r + dy) * columns);
                    if (a >= boxes.size() || b >= boxes.size()) continue;
                    drawHoleCorner(boxes[a], boxes[b], dx, dy, s, fill);
                }
            }
        }
    }
    return true;
}

void ZuJellyLevelBgShape::drawHoleCorner(const Box& side, const Box& vertical, int dx, int dy,
                                         int glow, eng::Color3 colour) {
    const int pad = glow;
    // Matches the reach of the outer boxes' corners: 20 + 10 = 30 for a 100-wide tile with glow
    // 10.
    const int radius = static_cast<int>(side.w * kOuterRadiusFactor) + pad;
    if (radius <= 0) return;
    // The corner point of the hole: the edge of the solid fill of the cell beside it (dx)
    // and of the cell above or below it (dy, rows grow downwards, y upwards), and the
    // directions into the hole from there.
    const int kx = dx < 0 ? side.x + side.w + pad - 1 : side.x - pad + 1;
    const int ky = dy > 0 ? vertical.y + vertical.h + pad - 1 : vertical.y - pad + 1;
    const int ux = dx < 0 ? 1 : -1;
    const int uy = dy > 0 ? 1 : -1;
    // The circle's centre lies inside the hole, one radius from both edges, so the pixels beyond
    // the circle are those filling the corner.
    const double cx = kx + ux * radius, cy = ky + uy * radius;
    // With radius 30 and glow 10, distances from 30 up are filled, those between 19 and 30 glow,
    // and the rest are cleared. For a glow of zero or more, inner stays below outer, so the
    // division further down has a positive divisor.
    const double outer = radius, inner = std::max(0, radius - glow - 1);
    for (int j = 0; j <= radius; ++j) {
        for (int i = 0; i <= radius; ++i) {
            const int px = kx + ux * i, py = ky + uy * j;
            const double dist = std::hypot(px - cx, py - cy);
            const int x = px - mMinX + mMargin, y = py - mMinY + mMargin;
            if (dist >= outer) {
                fillPixel(x, y, colour);
            } else if (dist > inner) {
                // The glow follows the rounded corner into the hole.
                const double g = (dist - inner) / (outer - inner);
                // Replacing is needed because the straight edges' glows cross here and would show
                // through the curve. Halfway through the band g is 0.5, giving strength 0.05 and
                // alpha 12.
                glowPixel(x, y, 0.2 * g * g, true);
            } else {
                // Strength 0 with replace erases whatever glow was left here.
                glowPixel(x, y, 0, true);
            }
        }
    }
}

void ZuJellyLevelBgShape::glowPixel(int px, int py, double strength, bool replace) {
    if (px < 0 || py < 0 || px >= width || py >= height) return;
    // Picture y counts upwards while the buffer starts at the top row, so in a picture 141 high y
    // 0 lands in row 140.
    uint8_t* p = &pixels[(static_cast<size_t>(height - 1 - py) * static_cast<size_t>(width) +
                          static_cast<size_t>(px)) *
                         4];
    const uint8_t a = toByte(255 * strength);
    // A light glow: a pixel that held nothing takes the glow's colour.
    if (p[3] == 0 || replace) {
        p[0] = kGlowColour.r;
        p[1] = kGlowColour.g;
        p[2] = kGlowColour.b;
        p[3] = a;
        return;
    }
    // Taking the larger alpha keeps overlapping glows from adding up, and leaves solid pixels
    // solid.
    p[3] = std::max(p[3], a);
}

void ZuJellyLevelBgShape::initData(int32_t w, int32_t h, eng::Color4 colour) {
    width = std::max(0, w);
    height = std::max(0, h);
    // Replaces the old contents completely. The factors are widened before multiplying, so the
    // byte count is not computed in 32-bit signed arithmetic.
    pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = colour.r;
        pixels[i + 1] = colour.g;
        pixels[i + 2] = colour.b;
        pixels[i + 3] = colour.a;
    }
}

// Call initData again before drawing more: width and height stay set after the upload, so the
// bounds checks in the pixel methods would still let writes through to a buffer that has been
// given away.
eng::Ref<eng::Texture> ZuJellyLevelBgShape::validateData() {
    if (width <= 0 || height <= 0) return nullptr;
    // The texture takes the pixels; the shape keeps none once they are uploaded.
    return eng::TextureStore::get().fromPixels(width, height, std::move(pixels));
}

void ZuJellyLevelBgShape::drawCell(const Box& box, int minX, int minY, bool left, bool right,
                                   bool below, bool above, int border, eng::Color3 colour, int glow,
                                   int pad, double radiusFactor, int inset) {
    drawRoundedBox(box.x, box.y, box.w, box.h, minX, minY, left, right, below, above, border,
                   colour, glow, pad, radiusFactor, inset);
}

// Takes picture coordinates with the margin already added, and silently skips points outside. The
// result is opaque whatever was there before.
void ZuJellyLevelBgShape::fillPixel(int px, int py, eng::Color3 colour) {
    if (px < 0 || py < 0 || px >= width || py >= height) return;
    const size_t at = (static_cast<size_t>(height - 1 - py) * static_cast<size_t>(width) +
                       static_cast<size_t>(px)) *
                      4;
    pixels[at] = colour.r;
    pixels[at + 1] = colour.g;
    pixels[at + 2] = colour.b;
    pixels[at + 3] = 255;
}

// Sorts a pixel into bands by squared distance, which avoids a square root. With radius 20, pad 10
// and glow 10 the limits are 29, 30 and 41: solid up to 29, a blended edge up to 30, then glow
// fading out before 41.
void ZuJellyLevelBgShape::shadePixel(int px, int py, double d2, double l2, double lp2,
                                     double outer2, eng::Color3 colour) {
    if (px < 0 || py < 0 || px >= width || py >= height) return;
    if (d2 >= outer2) return;
    if (d2 <= lp2) {
        fillPixel(px, py, colour);
        return;
    }
    uint8_t* p = &pixels[(static_cast<size_t>(height - 1 - py) * static_cast<size_t>(width) +
                          static_cast<size_t>(px)) *
                         4];
    if (d2 <= l2) {
        // Coverage falls from 1 at the solid limit to 0.2 at the edge. With limits 841 and 900, a
        // squared distance of 865 gives about 0.67. The divisor is 2l - 1 for whole l, so it
        // cannot be zero.
        const double a = 0.2 + 0.8 * (l2 - d2) / (l2 - lp2);
        p[0] = toByte(colour.r * a + p[0] * (1 - a));
        p[1] = toByte(colour.g * a + p[1] * (1 - a));
        p[2] = toByte(colour.b * a + p[2] * (1 - a));
        p[3] = std::max(p[3], toByte(255 * a));
        return;
    }
    // Starts at strength 0.2, where the blended edge stops, so the alpha has no step there. At
    // distance 35 with limits 30 and 41, g is about 0.58 and the alpha 17.
    const double g = (outer2 - d2) / (outer2 - l2);
    glowPixel(px, py, 0.2 * g * g, false);
}

// Builds the shape from a solid core rectangle, pulled in by the radius on open sides, and shades
// outwards from it: strips along the open edges and quarter circles where two open edges meet.
void ZuJellyLevelBgShape::drawRoundedBox(int x, int y, int w, int h, int minX, int minY, bool left,
                                         bool right, bool below, bool above, int border,
                                         eng::Color3 colour, int glow, int pad, double radiusFactor,
                                         int inset) {
    int bx = x - minX + inset;
    int by = y - minY + inset;
    int bw = w - 2 * inset;
    int bh = h - 2 * inset;
    // Taken before the box grows towards its neighbours, so equally wide cells get the same radius
    // however many neighbours they have.
    const int r = static_cast<int>(bw * radiusFactor);
    // Towards an active neighbour the box reaches the middle of the spacing, so two boxes
    // meet without a seam (the inner rectangle is filled edges included, which also closes
    // the pixel an odd spacing leaves).
    const int half = border / 2;
    if (left) {
        bx -= half;
        bw += half;
    }
    if (right) bw += half;
    if (below) {
        by -= half;
        bh += half;
    }
    if (above) bh += half;
    // A merged side is not pulled in. A box from 0 to 100 with a left neighbour, border 4 and
    // radius 20 has a core from -2 to 80.
    const int rL = left ? 0 : r;
    const int rR = right ? 0 : r;
    const int rB = below ? 0 : r;
    const int rT = above ? 0 : r;
    const int x0 = bx + rL;
    const int x1 = bx + bw - rR;
    const int y0 = by + rB;
    const int y1 = by + bh - rT;

    // The pad pushes the solid edge beyond the box itself: the core is pulled in by r, and the
    // fill then reaches r + pad out from it.
    const int l = r + pad;
    const int outer = glow + 1 + l;
    const double l2 = static_cast<double>(l) * l;
    const double lp2 = static_cast<double>(l - 1) * (l - 1);
    const double outer2 = static_cast<double>(outer) * outer;
    const int m = mMargin;
    auto shade = [&](int px, int py, double d2) {
        // The margin is added here, so the strips and corners below can work in coordinates
        // relative to the bounds.
        shadePixel(px + m, py + m, d2, l2, lp2, outer2, colour);
    };

    // Straight edges: the distance runs across the strip.
    for (int d = 1; d < outer; ++d) {
        const double d2 = static_cast<double>(d) * d;
        if (!below) {
            // The strip spans just the core. Next to a merged side that runs to the middle of the
            // spacing, where the neighbour's strip takes over.
            for (int px = x0; px <= x1; ++px) shade(px, y0 - d, d2);
        }
        if (!above) {
            for (int px = x0; px <= x1; ++px) shade(px, y1 + d, d2);
        }
        if (!left) {
            for (int py = y0; py <= y1; ++py) shade(x0 - d, py, d2);
        }
        if (!right) {
            for (int py = y0; py <= y1; ++py) shade(x1 + d, py, d2);
        }
    }
    // Corners between two rounded sides: the distance from the inner rectangle's corner.
    auto corner = [&](bool rounded, int cx, int cy, int sx, int sy) {
        if (!rounded) return;
        // Offsets start at 1 because offset 0 belongs to the strips. The square loop runs past the
        // quarter circle, and shadePixel drops points at or beyond the outer distance.
        for (int dy = 1; dy < outer; ++dy) {
            for (int dx = 1; dx < outer; ++dx) {
                shade(cx + sx * dx, cy + sy * dy, static_cast<double>(dx) * dx + dy * dy);
            }
        }
    };
    // If either side is merged there is no corner to round, as the outline carries on into the
    // neighbour.
    corner(!left && !below, x0, y0, -1, -1);
    corner(!right && !below, x1, y0, 1, -1);
    corner(!left && !above, x0, y1, -1, 1);
    corner(!right && !above, x1, y1, 1, 1);

    for (int py = y0; py <= y1; ++py) {
        // fillPixel is called directly, so the margin has to be added by hand here.
        for (int px = x0; px <= x1; ++px) fillPixel(px + m, py + m, colour);
    }
}
