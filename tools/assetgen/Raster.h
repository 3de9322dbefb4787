#pragma once
// A cairo drawing surface owned for the length of one picture. Painters draw into
// `cr()` in pixel units (origin top-left, y down); `image()` returns the result as
// straight-alpha RGBA. One raster per thread: cairo contexts are never shared.
#include <cairo.h>

#include "Image.h"

namespace assetgen {

class ZuRaster {
public:
    ZuRaster(int width, int height);
    ~ZuRaster();
    ZuRaster(const ZuRaster&) = delete;
    ZuRaster& operator=(const ZuRaster&) = delete;

    cairo_t* cr() const { return mCr; }
    int width() const { return mWidth; }
    int height() const { return mHeight; }
    bool ok() const { return mCr != nullptr; }
    ZuImage image() const;

private:
    int mWidth = 0;
    int mHeight = 0;
    cairo_surface_t* mSurface = nullptr;
    cairo_t* mCr = nullptr;
};

// Keeps cairo's state balanced around a block of drawing.
class ZuSaved {
public:
    explicit ZuSaved(cairo_t* cr) : mCr(cr) { cairo_save(mCr); }
    ~ZuSaved() { cairo_restore(mCr); }
    ZuSaved(const ZuSaved&) = delete;
    ZuSaved& operator=(const ZuSaved&) = delete;

private:
    cairo_t* mCr;
};

}  // namespace assetgen
