/*
 * Works on straight-alpha RGBA pictures held as four bytes per pixel. The bounds come from
 * scanning alpha and can go straight into the crop, whose result can then be placed in a larger
 * picture. Crop and blit copy whole rows without clipping, while compositing clips pixel by pixel.
 * Blending and shrinking weight each colour by its alpha, so the colour stored in a clear pixel
 * has no effect.
 */
#include "Image.h"

#include <algorithm>
#include <cstring>

namespace assetgen {

ZuRect ZuImageOpaqueBounds(const ZuImage& image) {
    // The right and bottom edges start at -1, below any real index, so they also tell whether a
    // visible pixel was found.
    int x0 = image.width, y0 = image.height, x1 = -1, y1 = -1;
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* row = image.pixel(0, y);
        for (int x = 0; x < image.width; ++x) {
            if (row[x * 4 + 3] == 0) continue;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = y;
        }
    }
    if (x1 < 0) return ZuRect{};
    // Both edges are inclusive, hence the + 1: columns 2 to 5 give a width of 4.
    return ZuRect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// The rectangle must lie inside the picture, as rows are copied unchecked; a 0 x 0 one copies
// nothing.
ZuImage ZuImageCrop(const ZuImage& image, const ZuRect& rect) {
    ZuImage out(rect.w, rect.h);
    for (int y = 0; y < rect.h; ++y) {
        std::memcpy(out.pixel(0, y), image.pixel(rect.x, rect.y + y),
                    static_cast<size_t>(rect.w) * 4);
    }
    return out;
}

void ZuImageBlit(ZuImage& dst, const ZuImage& src, int x, int y) {
    for (int row = 0; row < src.height; ++row) {
        std::memcpy(dst.pixel(x, y + row), src.pixel(0, row), static_cast<size_t>(src.width) * 4);
    }
}

void ZuImageCompose(ZuImage& dst, const ZuImage& src, int x, int y) {
    for (int row = 0; row < src.height; ++row) {
        const int dy = y + row;
        if (dy < 0 || dy >= dst.height) continue;
        for (int col = 0; col < src.width; ++col) {
            const int dx = x + col;
            if (dx < 0 || dx >= dst.width) continue;
            const uint8_t* s = src.pixel(col, row);
            uint8_t* d = dst.pixel(dx, dy);
            const double sa = s[3] / 255.0;
            // Skipping clear source pixels also keeps oa above zero for the division below.
            if (sa <= 0) continue;
            const double da = d[3] / 255.0;
            const double oa = sa + da * (1 - sa);
            for (int c = 0; c < 3; ++c) {
                const double v = (s[c] * sa + d[c] * da * (1 - sa)) / oa;
                d[c] = static_cast<uint8_t>(std::clamp(v + 0.5, 0.0, 255.0));
            }
            d[3] = static_cast<uint8_t>(std::clamp(oa * 255 + 0.5, 0.0, 255.0));
        }
    }
}

ZuImage ZuImageShrink(const ZuImage& src, int maxW, int maxH) {
    if (src.empty()) return src;
    // The 1.0 prevents enlarging: 200 x 100 into 50 x 50 takes 0.25 and gives 50 x 25.
    const double scale = std::min({1.0, double(maxW) / src.width, double(maxH) / src.height});
    const int w = std::max(1, static_cast<int>(src.width * scale));
    const int h = std::max(1, static_cast<int>(src.height * scale));
    ZuImage out(w, h);
    for (int y = 0; y < h; ++y) {
        // Each output row takes at least one source row: 5 rows into 2 give rows 0-1 and 2-4.
        const int sy0 = y * src.height / h, sy1 = std::max(sy0 + 1, (y + 1) * src.height / h);
        for (int x = 0; x < w; ++x) {
            const int sx0 = x * src.width / w, sx1 = std::max(sx0 + 1, (x + 1) * src.width / w);
            // Premultiplied averaging so clear pixels do not darken the edges.
            double acc[4] = {0, 0, 0, 0};
            for (int sy = sy0; sy < sy1; ++sy) {
                for (int sx = sx0; sx < sx1; ++sx) {
                    const uint8_t* p = src.pixel(sx, sy);
                    const double a = p[3] / 255.0;
                    acc[0] += p[0] * a;
                    acc[1] += p[1] * a;
                    acc[2] += p[2] * a;
                    acc[3] += a;
                }
            }
            const double n = double(sx1 - sx0) * (sy1 - sy0);
            uint8_t* d = out.pixel(x, y);
            if (acc[3] <= 0) continue;
            for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(acc[c] / acc[3] + 0.5);
            d[3] = static_cast<uint8_t>(acc[3] / n * 255 + 0.5);
        }
    }
    return out;
}

// Stops at the first pixel that is not fully clear, so an opaque picture also gives true.
bool ZuImageHasAlpha(const ZuImage& image) {
    for (size_t i = 3; i < image.rgba.size(); i += 4) {
        if (image.rgba[i] != 0) return true;
    }
    return false;
}

}  // namespace assetgen
