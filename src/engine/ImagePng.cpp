// PNG through libpng. libpng reports errors by longjmp back to the setjmp in the
// function that drives it, so those functions keep only trivially destructible locals
// and take every C++ object (pixel vectors, row tables) from their caller: a longjmp
// skips destructors, and it must never skip one.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "engine/Image.h"
#include "engine/ImageCodecs.h"
#include "engine/Log.h"

namespace eng::detail {
namespace {

// Ancillary chunks beyond this count or size are skipped, so a crafted file cannot make
// libpng hold text or unknown chunks without bound.
constexpr png_uint_32 kChunkCacheMax = 128;
constexpr png_alloc_size_t kChunkMallocMax = 4u << 20;

struct PngSource {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
    char error[160] = {};
};

struct PngSink {
    std::vector<uint8_t>* out = nullptr;
    char error[160] = {};
};

void storeMessage(char* dst, size_t cap, const char* msg) {
    std::snprintf(dst, cap, "%s", msg ? msg : "unknown error");
}

[[noreturn]] void pngReadError(png_structp png, png_const_charp msg) {
    auto* src = static_cast<PngSource*>(png_get_error_ptr(png));
    storeMessage(src->error, sizeof src->error, msg);
    png_longjmp(png, 1);
}

[[noreturn]] void pngWriteError(png_structp png, png_const_charp msg) {
    auto* sink = static_cast<PngSink*>(png_get_error_ptr(png));
    storeMessage(sink->error, sizeof sink->error, msg);
    png_longjmp(png, 1);
}

// Warnings (bad ancillary chunks, gamma oddities) do not stop the picture.
void pngWarning(png_structp, png_const_charp) {}

void pngRead(png_structp png, png_bytep out, size_t n) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    if (n > src->size - src->pos) png_error(png, "truncated PNG data");
    std::memcpy(out, src->data + src->pos, n);
    src->pos += n;
}

void pngWrite(png_structp png, png_bytep in, size_t n) {
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    sink->out->insert(sink->out->end(), in, in + n);
}

void pngFlush(png_structp) {}

// Asks libpng for 8-bit RGBA whatever the stored format is.
void requestRgba(png_structp png, png_infop info) {
    const int colorType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    const bool hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (hasTrns) png_set_tRNS_to_alpha(png);
    if (bitDepth == 16) png_set_scale_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(png);
    }
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !hasTrns) {
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
}

// Drives libpng; see the note at the top about what may live in this frame.
bool readPng(PngSource& src, std::vector<uint8_t>& pixels, std::vector<png_bytep>& rows, int& width,
             int& height) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &src, pngReadError, pngWarning);
    if (!png) {
        storeMessage(src.error, sizeof src.error, "cannot create PNG reader");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        storeMessage(src.error, sizeof src.error, "cannot create PNG info");
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &src, pngRead);
    png_set_user_limits(png, kImageMaxSide, kImageMaxSide);
    png_set_chunk_cache_max(png, kChunkCacheMax);
    png_set_chunk_malloc_max(png, kChunkMallocMax);
    png_read_info(png, info);
    requestRgba(png, info);

    const png_uint_32 w = png_get_image_width(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4) {
        png_error(png, "unexpected PNG row layout");
    }
    pixels.resize(static_cast<size_t>(w) * h * 4);
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = pixels.data() + static_cast<size_t>(y) * w * 4;
    png_read_image(png, rows.data());
    // The end chunks are not read: once the pixels are in, what follows does not matter.
    png_destroy_read_struct(&png, &info, nullptr);
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

bool writePng(PngSink& sink, const Image& image, std::vector<png_bytep>& rows) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, pngWriteError, pngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &sink, pngWrite, pngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool decodePng(const uint8_t* data, size_t size, Image& out, std::string& error) {
    PngSource src;
    src.data = data;
    src.size = size;
    std::vector<uint8_t> pixels;
    std::vector<png_bytep> rows;
    int width = 0, height = 0;
    if (!readPng(src, pixels, rows, width, height)) {
        error = src.error;
        return false;
    }
    out.width = width;
    out.height = height;
    out.rgba = std::move(pixels);
    return true;
}

}  // namespace eng::detail

namespace eng {

bool encodePng(const Image& image, std::vector<uint8_t>& out) {
    out.clear();
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4) {
        log("encodePng: %dx%d image with %zu bytes of pixels", image.width, image.height,
            image.rgba.size());
        return false;
    }
    std::vector<png_bytep> rows(static_cast<size_t>(image.height));
    // libpng takes non-const rows but only reads them when writing.
    auto* base = const_cast<uint8_t*>(image.rgba.data());
    for (size_t y = 0; y < rows.size(); ++y)
        rows[y] = base + y * static_cast<size_t>(image.width) * 4;
    detail::PngSink sink;
    sink.out = &out;
    if (!detail::writePng(sink, image, rows)) {
        log("encodePng: %s", sink.error);
        out.clear();
        return false;
    }
    return true;
}

}  // namespace eng
