/*
 * Turns pictures into PNG or JPEG bytes in memory, writes byte blocks to disk and reads PNG files
 * back. Both encoding libraries leave on an error through a long jump, so the functions that set
 * the jump point hold no objects with destructors, while their callers own the buffers and the
 * library state and release them after success or failure. Failures come back as false. Writing a
 * picture encodes it completely before the target file is opened, so a failed encode leaves an
 * existing file as it was.
 */
#include "Encode.h"

#include <errno.h>
#include <jpeglib.h>
#include <png.h>
#include <sys/stat.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace assetgen {
namespace {

// Libpng hands over the stream piece by piece and each piece is appended, so the vector must be
// empty before encoding starts.
void pngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Nothing is buffered here, but the function is still needed: given null, libpng can fall back to
// its own flush, which treats the io pointer as a FILE.
void pngFlush(png_structp) {}

// Libpng requires that an error handler does not return; the jump lands at the setjmp in
// pngEncode.
void pngError(png_structp png, png_const_charp message) {
    std::fprintf(stderr, "assetgen: png: %s\n", message);
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

// Frees the libpng state on every way out of ZuEncodePng. The destroy call accepts a null png or
// info, so leaving half way through the setup works too.
struct PngWriter {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngWriter() { png_destroy_write_struct(&png, &info); }
};

// The encoder proper lives apart from anything with a destructor: libpng reports errors
// by long-jumping back here.
bool pngEncode(PngWriter& w, const ZuImage& image, std::vector<uint8_t>& out,
               std::vector<png_bytep>& rows, bool compact) {
    // Returns 0 when first called and 1 when pngError jumps back. It must come before the libpng
    // calls below; after a failure, out may hold part of a stream.
    if (setjmp(png_jmpbuf(w.png))) return false;
    png_set_write_fn(w.png, &out, pngWrite, pngFlush);
    // Paeth rows and run-length deflate: half the time of the adaptive filter with the
    // default strategy, for files about a tenth larger.
    if (compact) {
        png_set_compression_level(w.png, 9);
    } else {
        png_set_compression_level(w.png, 6);
        png_set_filter(w.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_PAETH);
        png_set_compression_strategy(w.png, Z_RLE);
    }
    png_set_IHDR(w.png, w.info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(w.png, w.info);
    png_write_image(w.png, rows.data());
    png_write_end(w.png, w.info);
    return true;
}

// The manager must stay the first member: libjpeg only knows a pointer to it, and the casts turn
// that pointer back into the whole struct to reach jump.
struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

// Replaces libjpeg's default handler, which would end the process. It must not return either.
void jpegFail(j_common_ptr info) {
    char message[JMSG_LENGTH_MAX];
    info->err->format_message(info, message);
    std::fprintf(stderr, "assetgen: jpeg: %s\n", message);
    longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// Expects info.err to point into a JpegError and *buffer to be null, so that libjpeg allocates the
// output itself. Pointer and size are final only after jpeg_finish_compress.
bool jpegEncode(jpeg_compress_struct& info, const std::vector<uint8_t>& rgb, int w, int h,
                unsigned char** buffer, unsigned long* size) {
    JpegError* err = reinterpret_cast<JpegError*>(info.err);
    if (setjmp(err->jump)) return false;
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, buffer, size);
    info.image_width = static_cast<JDIMENSION>(w);
    info.image_height = static_cast<JDIMENSION>(h);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set before, and they include a quality, so
    // ours is set after.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    // jpeg_write_scanlines advances next_scanline itself. With w = 100, row 2 starts at byte 600.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(&rgb[static_cast<size_t>(info.next_scanline) * w * 3]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    return true;
}

}  // namespace

bool ZuEncodePng(const ZuImage& image, std::vector<uint8_t>& out, bool compact) {
    out.clear();
    if (image.empty()) return false;
    PngWriter w;
    w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!w.png) return false;
    w.info = png_create_info_struct(w.png);
    if (!w.info) return false;
    // The rows point into the image without a copy. The vector lives here, not in pngEncode, so a
    // long jump cannot skip its destructor.
    std::vector<png_bytep> rows(image.height);
    for (int y = 0; y < image.height; ++y) {
        rows[y] = const_cast<png_bytep>(image.pixel(0, y));
    }
    return pngEncode(w, image, out, rows, compact);
}

bool ZuEncodeJpeg(const ZuImage& image, std::vector<uint8_t>& out) {
    out.clear();
    if (image.empty()) return false;
    std::vector<uint8_t> rgb(static_cast<size_t>(image.width) * image.height * 3);
    for (size_t i = 0, n = static_cast<size_t>(image.width) * image.height; i < n; ++i) {
        // Transparent corners become white, the colour behind every picture frame.
        const uint8_t* p = &image.rgba[i * 4];
        const int a = p[3];
        // Blends straight, not premultiplied, alpha over white: black at alpha 128 gives 255 * 127
        // / 255 = 127, and alpha 255 keeps the colour.
        for (int c = 0; c < 3; ++c)
            rgb[i * 3 + c] = static_cast<uint8_t>((p[c] * a + 255 * (255 - a)) / 255);
    }
    jpeg_compress_struct info;
    // Zeroed so that jpeg_destroy_compress finds null pointers, not garbage, if creation fails
    // early.
    std::memset(&info, 0, sizeof info);
    JpegError err;
    info.err = jpeg_std_error(&err.mgr);
    // Must follow jpeg_std_error, which fills in the whole manager, this handler included.
    err.mgr.error_exit = jpegFail;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool ok = jpegEncode(info, rgb, image.width, image.height, &buffer, &size);
    if (ok) out.assign(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return ok;
}

bool ZuMakeDirs(const std::string& dir) {
    if (dir.empty()) return true;
    std::string path;
    // Runs one step past the end so the last part is made too: "a/b" creates "a", then "a/b". The
    // empty part before a leading slash is skipped, and a folder that already exists is no error.
    for (size_t i = 0; i <= dir.size(); ++i) {
        if (i < dir.size() && dir[i] != '/') continue;
        path = dir.substr(0, i);
        if (path.empty()) continue;
        if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
            std::fprintf(stderr, "assetgen: cannot create %s: %s\n", path.c_str(),
                         std::strerror(errno));
            return false;
        }
    }
    return true;
}

bool ZuWriteFile(const std::string& path, const void* data, size_t size) {
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos && !ZuMakeDirs(path.substr(0, slash))) return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "assetgen: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    const bool ok = std::fwrite(data, 1, size, f) == size;
    // Closed even after a short write, and checked, because buffered data may only fail to reach
    // the disk here.
    const bool closed = std::fclose(f) == 0;
    if (!ok || !closed) std::fprintf(stderr, "assetgen: short write to %s\n", path.c_str());
    return ok && closed;
}

bool ZuWriteFile(const std::string& path, const std::string& text) {
    return ZuWriteFile(path, text.data(), text.size());
}

bool ZuWritePng(const std::string& path, const ZuImage& image, bool compact) {
    std::vector<uint8_t> bytes;
    if (!ZuEncodePng(image, bytes, compact)) {
        std::fprintf(stderr, "assetgen: cannot encode %s\n", path.c_str());
        return false;
    }
    return ZuWriteFile(path, bytes.data(), bytes.size());
}

bool ZuReadPng(const std::string& path, ZuImage& out) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    // The simplified libpng API wants a zeroed struct with the version set before the first call.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        std::fprintf(stderr, "assetgen: cannot read %s\n", path.c_str());
        return false;
    }
    // Asking for RGBA makes libpng convert other colour types; the row stride of 0 below means
    // tightly packed rows. If decoding fails, out has already been replaced.
    image.format = PNG_FORMAT_RGBA;
    out = ZuImage(static_cast<int>(image.width), static_cast<int>(image.height));
    const bool ok = png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

}  // namespace assetgen
