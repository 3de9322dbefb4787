#pragma once
// Straight-alpha RGBA pictures, the form every generated picture takes between drawing
// and writing: frames are trimmed and packed from it, files are encoded from it.
#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

struct ZuImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // straight alpha, top row first

    ZuImage() = default;
    ZuImage(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4, 0) {}
    bool empty() const { return width <= 0 || height <= 0; }
    uint8_t* pixel(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    const uint8_t* pixel(int x, int y) const {
        return &rgba[(static_cast<size_t>(y) * width + x) * 4];
    }
};

struct ZuRect {
    int x = 0, y = 0, w = 0, h = 0;
};

// Smallest rectangle holding every pixel with non-zero alpha; an all-clear picture gives
// a 0 x 0 rectangle.
ZuRect ZuImageOpaqueBounds(const ZuImage& image);
ZuImage ZuImageCrop(const ZuImage& image, const ZuRect& rect);
// Copies `src` into `dst` at (x, y) without blending (atlas regions never overlap).
void ZuImageBlit(ZuImage& dst, const ZuImage& src, int x, int y);
// Draws `src` over `dst` at (x, y) with straight-alpha "over" blending (review pictures).
void ZuImageCompose(ZuImage& dst, const ZuImage& src, int x, int y);
// Box-filtered reduction to at most `maxW` x `maxH`, keeping the aspect ratio.
ZuImage ZuImageShrink(const ZuImage& src, int maxW, int maxH);
bool ZuImageHasAlpha(const ZuImage& image);

}  // namespace assetgen
