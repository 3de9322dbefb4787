/*
 * Allocates a cairo image surface with a drawing context and converts the finished pixels to
 * straight alpha. If the surface cannot be made, both pointers stay null, ok() is false and
 * image() returns a picture of the requested size with no pixels copied.
 */
#include "Raster.h"

#include <cstdio>

namespace assetgen {

ZuRaster::ZuRaster(int width, int height) : mWidth(width), mHeight(height) {
    mSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(mSurface) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "assetgen: cannot create a %d x %d surface\n", width, height);
        // Cairo hands back an error object rather than null, so it still has to be released.
        cairo_surface_destroy(mSurface);
        mSurface = nullptr;
        return;
    }
    mCr = cairo_create(mSurface);
    cairo_set_antialias(mCr, CAIRO_ANTIALIAS_GOOD);
}

ZuRaster::~ZuRaster() {
    if (mCr) cairo_destroy(mCr);
    if (mSurface) cairo_surface_destroy(mSurface);
}

ZuImage ZuRaster::image() const {
    ZuImage out(mWidth, mHeight);
    if (!mSurface) return out;
    // Pending drawing must reach memory before the pixels are read directly.
    cairo_surface_flush(mSurface);
    const unsigned char* data = cairo_image_surface_get_data(mSurface);
    const int stride = cairo_image_surface_get_stride(mSurface);
    for (int y = 0; y < mHeight; ++y) {
        const uint32_t* row =
            reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        uint8_t* dst = out.pixel(0, y);
        for (int x = 0; x < mWidth; ++x) {
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            uint8_t* d = dst + x * 4;
            // Skipping clear pixels also avoids dividing by zero below.
            if (a == 0) continue;
            // Cairo stores premultiplied ARGB in native order; the files hold straight alpha.
            const uint32_t r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            // Adding a / 2 rounds to nearest: r = 64 at a = 128 gives (16320 + 64) / 128 = 128.
            d[0] = static_cast<uint8_t>((r * 255 + a / 2) / a);
            d[1] = static_cast<uint8_t>((g * 255 + a / 2) / a);
            d[2] = static_cast<uint8_t>((b * 255 + a / 2) / a);
            d[3] = static_cast<uint8_t>(a);
        }
    }
    return out;
}

}  // namespace assetgen
