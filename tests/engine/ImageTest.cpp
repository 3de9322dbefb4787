// Picture decoding: every stored PNG format comes out as the same RGBA, JPEG variants
// decode to the colours put in, and hostile input (truncated, oversized, corrupted)
// fails with a reason instead of crashing.
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include <jpeglib.h>
#include <png.h>

#include "engine/Image.h"

namespace {

using eng::Image;

// Builds a picture in which neighbouring pixels differ, so swapped channels or shifted rows show
// up in a comparison. About a third of the pixels have alpha 0 but keep their colours, which a
// codec that multiplies colour by alpha would lose.
Image makePattern(int w, int h) {
    Image img;
    img.width = w;
    img.height = h;
    // The cast comes first so that the whole product is computed as size_t and not as int.
    img.rgba.resize(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &img.rgba[(static_cast<size_t>(y) * w + x) * 4];
            // Scales the column to 0 to 255: at width 37, column 18 gives 127 and column 36 gives
            // 255. The max avoids a division by zero for a picture one pixel wide.
            p[0] = static_cast<uint8_t>(x * 255 / std::max(1, w - 1));
            p[1] = static_cast<uint8_t>(y * 255 / std::max(1, h - 1));
            p[2] = static_cast<uint8_t>((x * 7 + y * 13) & 0xFF);
            // Alpha is either 0 or in the range 128 to 255. At x 1, y 0 it is 129.
            p[3] = static_cast<uint8_t>((x + y) % 3 == 0 ? 0 : 128 + (x & 0x7F));
        }
    }
    return img;
}

// Four flat quadrants: JPEG keeps flat colour nearly exact away from the edges.
Image makeQuadrants(int w, int h) {
    static const uint8_t colours[4][3] = {
        {220, 30, 30}, {30, 200, 40}, {20, 40, 230}, {240, 240, 240}};
    Image img;
    img.width = w;
    img.height = h;
    img.rgba.resize(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Numbers the quadrants row by row. In a 64 by 48 picture, pixel (48, 12) has q 1 and
            // is green, and pixel (16, 36) has q 2 and is blue.
            const int q = (y >= h / 2 ? 2 : 0) + (x >= w / 2 ? 1 : 0);
            uint8_t* p = &img.rgba[(static_cast<size_t>(y) * w + x) * 4];
            std::memcpy(p, colours[q], 3);
            p[3] = 255;
        }
    }
    return img;
}

// Points at the four bytes of one pixel. The coordinates must lie inside the picture, and the
// pointer is good until rgba is resized.
const uint8_t* pixel(const Image& img, int x, int y) {
    return &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
}

// --- A PNG writer for the formats encodePng does not produce -----------------------

struct PngFormat {
    const char* name;
    int colorType;
    int bitDepth;
    bool interlaced;
    bool transparentIndex;  // palette: index 1 is half transparent; grey/RGB: a tRNS key
};

// One object serves as both the output pointer and the error pointer of libpng, so each callback
// can reach what it needs without globals.
struct PngWriteState {
    std::vector<uint8_t>* out;
    jmp_buf jump;
};

// libpng hands over the file in consecutive pieces, so appending them in call order gives the
// complete file.
void writeToVector(png_structp png, png_bytep data, size_t n) {
    auto* st = static_cast<PngWriteState*>(png_get_io_ptr(png));
    st->out->insert(st->out->end(), data, data + n);
}

// There is nothing to flush in memory, but the function has to exist: given none, libpng would use
// its default, which treats the output pointer as a FILE.
void flushNothing(png_structp) {}

// libpng requires that its error handler does not return, so control jumps back to the setjmp in
// writeCustomPng.
void failWrite(png_structp png, png_const_charp) {
    std::longjmp(static_cast<PngWriteState*>(png_get_error_ptr(png))->jump, 1);
}

// Samples: `levels[x]` is the stored value of column x (grey level, palette index or all
// three channels); every row is the same.
bool writeCustomPng(const PngFormat& f, int w, int h, const std::vector<uint32_t>& levels,
                    std::vector<uint8_t>& rowBytes, std::vector<png_bytep>& rows,
                    std::vector<uint8_t>& out) {
    PngWriteState st;
    st.out = &out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &st, failWrite, nullptr);
    png_infop info = png_create_info_struct(png);
    // The first pass returns 0 and carries on. After failWrite it returns 1 and cleans up. The
    // variables png and info are set before this point and not changed until they are destroyed,
    // so their values can still be relied on after the jump.
    if (setjmp(st.jump)) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &st, writeToVector, flushNothing);
    png_set_IHDR(png, info, w, h, f.bitDepth, f.colorType,
                 f.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {10, 20, 30}};
    // The list is shorter than the palette. Entries beyond its end count as opaque, so indices 2
    // and 3 are expected with alpha 255.
    png_byte alpha[2] = {255, 100};
    png_color_16 key{};
    if (f.colorType == PNG_COLOR_TYPE_PALETTE) {
        png_set_PLTE(png, info, palette, 4);
        if (f.transparentIndex) png_set_tRNS(png, info, alpha, 2, nullptr);
    } else if (f.transparentIndex) {
        // The key is the level of the first column. In grey8-key that is 7, so both columns that
        // store 7 become transparent. Grey and RGB read different fields, and filling them all
        // serves both.
        key.gray = key.red = key.green = key.blue = static_cast<png_uint_16>(levels[0]);
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_write_info(png, info);
    // PNG stores the high byte first, so libpng is told to swap each pair while writing.
    if (f.bitDepth == 16) png_set_swap(png);  // rows below are little-endian 16-bit
    const int channels = f.colorType == PNG_COLOR_TYPE_RGB          ? 3
                         : f.colorType == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                         : f.colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                    : 1;
    // Includes the padding at the end of a row: 9 pixels of 4 bits are 36 bits and take 5 bytes, 9
    // pixels of 2 bits take 3.
    const size_t rowLen = png_get_rowbytes(png, info);
    // The zeros matter for depths below 8, where several samples are combined into one byte with
    // an OR.
    rowBytes.assign(rowLen * h, 0);
    rows.resize(h);
    for (int y = 0; y < h; ++y) {
        uint8_t* r = &rowBytes[rowLen * y];
        // Points into rowBytes, which must not be resized from here until the picture is written.
        rows[y] = r;
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < channels; ++c) {
                // The alpha channel of GA/RGBA holds a fixed three-quarters opacity.
                const bool isAlpha = (channels == 2 || channels == 4) && c == channels - 1;
                const uint32_t v = isAlpha ? (f.bitDepth == 16 ? 0xBFBF : 0xBF) : levels[x];
                if (f.bitDepth == 16) {
                    r[(x * channels + c) * 2] = static_cast<uint8_t>(v & 0xFF);
                    r[(x * channels + c) * 2 + 1] = static_cast<uint8_t>(v >> 8);
                } else if (f.bitDepth == 8) {
                    r[x * channels + c] = static_cast<uint8_t>(v);
                } else {
                    // The leftmost pixel sits in the highest bits. At 2 bits there are 4 pixels
                    // per byte, so x 5 goes to byte 1 with shift 8 - 2 * 2 = 4.
                    const int perByte = 8 / f.bitDepth;
                    const int shift = 8 - f.bitDepth * (1 + x % perByte);
                    r[x / perByte] |= static_cast<uint8_t>(v << shift);
                }
            }
        }
    }
    // Takes complete rows for interlaced pictures too, and libpng picks the pixels of each pass
    // from them.
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Owns the two working buffers in a frame that the jump does not touch. As locals of the function
// with the setjmp, changed after it, they would have undefined contents when an error jumped back.
bool writeCustomPng(const PngFormat& f, int w, int h, const std::vector<uint32_t>& levels,
                    std::vector<uint8_t>& out) {
    std::vector<uint8_t> rowBytes;
    std::vector<png_bytep> rows;
    return writeCustomPng(f, w, h, levels, rowBytes, rows, out);
}

// --- A JPEG writer for grey and CMYK pictures --------------------------------------

struct JpegWriteState {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    // Allocated by jpeg_mem_dest with malloc, and released by the caller.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
};

// `sample` is repeated over every pixel; `components` is 1 (grey) or 4 (CMYK).
std::vector<uint8_t> writeFlatJpeg(int w, int h, J_COLOR_SPACE space,
                                   const std::vector<uint8_t>& sample, bool adobeMarker) {
    JpegWriteState st;
    std::memset(&st.cinfo, 0, sizeof st.cinfo);
    // The error manager must be in place before the compressor is created, because creating it can
    // already report an error. The standard manager ends the program on a fatal error.
    st.cinfo.err = jpeg_std_error(&st.err);
    jpeg_create_compress(&st.cinfo);
    jpeg_mem_dest(&st.cinfo, &st.buffer, &st.size);
    st.cinfo.image_width = w;
    st.cinfo.image_height = h;
    st.cinfo.input_components = static_cast<int>(sample.size());
    st.cinfo.in_color_space = space;
    // Derives its settings from the input colour space, which must therefore be set first. It also
    // sets the Adobe marker flag, so the test's own choice has to come afterwards.
    jpeg_set_defaults(&st.cinfo);
    jpeg_set_quality(&st.cinfo, 95, TRUE);
    st.cinfo.write_Adobe_marker = adobeMarker ? TRUE : FALSE;
    jpeg_start_compress(&st.cinfo, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(w) * sample.size());
    for (int x = 0; x < w; ++x) std::memcpy(&row[x * sample.size()], sample.data(), sample.size());
    // The library advances next_scanline itself, and the same row is written until the height is
    // reached.
    while (st.cinfo.next_scanline < st.cinfo.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&st.cinfo, &r, 1);
    }
    // Writes the last bytes and updates buffer and size, so neither may be read before this call.
    jpeg_finish_compress(&st.cinfo);
    jpeg_destroy_compress(&st.cinfo);
    std::vector<uint8_t> out(st.buffer, st.buffer + st.size);
    std::free(st.buffer);
    return out;
}

// Compares as many channels as want lists, so got must point at that many bytes at least.
void expectNear(const uint8_t* got, std::initializer_list<int> want, int tolerance,
                const char* what) {
    int i = 0;
    for (int w : want) {
        EXPECT_NEAR(got[i], w, tolerance) << what << " channel " << i;
        ++i;
    }
}

// ------------------------------------------------------------------------------------

TEST(ImageTest, PngRoundTripKeepsEveryPixelAndStraightAlpha) {
    const Image src = makePattern(37, 23);  // odd sizes catch row stride mistakes
    std::vector<uint8_t> png;
    ASSERT_TRUE(eng::encodePng(src, png));
    Image back;
    std::string error;
    ASSERT_TRUE(eng::decodeImage(png.data(), png.size(), back, &error)) << error;
    EXPECT_EQ(back.width, 37);
    EXPECT_EQ(back.height, 23);
    // Compares every byte, including the colours under alpha 0.
    EXPECT_EQ(back.rgba, src.rgba);
    int w = 0, h = 0;
    ASSERT_TRUE(eng::readImageSize(png.data(), png.size(), w, h));
    EXPECT_EQ(w, 37);
    EXPECT_EQ(h, 23);
}

TEST(ImageTest, EncodePngRejectsInconsistentImages) {
    std::vector<uint8_t> out;
    Image empty;
    EXPECT_FALSE(eng::encodePng(empty, out));
    Image short_ = makePattern(4, 4);
    // A 4 by 4 picture needs 64 bytes and this one now has 63. The encoder has to notice before it
    // reads the last row.
    short_.rgba.pop_back();
    EXPECT_FALSE(eng::encodePng(short_, out));
    EXPECT_TRUE(out.empty());
}

// Every stored format must come out as 8-bit RGBA with the same colours.
TEST(ImageTest, PngFormatsDecodeToRgba) {
    struct Case {
        PngFormat format;
        std::vector<uint32_t> levels;        // stored value per column
        std::vector<std::vector<int>> want;  // expected RGBA per column
    };
    // These match the writer: 100 is the alpha of palette index 1, and 0xBF is its fixed alpha,
    // which it stores as 0xBFBF at 16 bits.
    const int kHalfAlpha = 100, kThreeQuarter = 0xBF;
    // Small depths are stretched to the full range: grey level 5 of 15 becomes 5 * 255 / 15 = 85.
    // The 16-bit levels have two equal bytes, so 0x3030 gives 0x30 whether a decoder rounds or
    // drops the low byte, and both are accepted.
    const std::vector<Case> cases = {
        {{"grey1", PNG_COLOR_TYPE_GRAY, 1, false, false},
         {0, 1, 1, 0},
         {{0, 0, 0, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}, {0, 0, 0, 255}}},
        {{"grey4", PNG_COLOR_TYPE_GRAY, 4, false, false},
         {0, 5, 15, 10},
         {{0, 0, 0, 255}, {85, 85, 85, 255}, {255, 255, 255, 255}, {170, 170, 170, 255}}},
        {{"grey8-key", PNG_COLOR_TYPE_GRAY, 8, false, true},
         {7, 100, 200, 7},
         {{7, 7, 7, 0}, {100, 100, 100, 255}, {200, 200, 200, 255}, {7, 7, 7, 0}}},
        {{"grey16", PNG_COLOR_TYPE_GRAY, 16, false, false},
         {0, 0x3030, 0xFFFF, 0x8080},
         {{0, 0, 0, 255}, {0x30, 0x30, 0x30, 255}, {255, 255, 255, 255}, {0x80, 0x80, 0x80, 255}}},
        {{"grey-alpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false},
         {1, 2, 3, 4},
         {{1, 1, 1, kThreeQuarter},
          {2, 2, 2, kThreeQuarter},
          {3, 3, 3, kThreeQuarter},
          {4, 4, 4, kThreeQuarter}}},
        {{"rgb8", PNG_COLOR_TYPE_RGB, 8, false, false},
         {10, 20, 30, 40},
         {{10, 10, 10, 255}, {20, 20, 20, 255}, {30, 30, 30, 255}, {40, 40, 40, 255}}},
        {{"rgb16", PNG_COLOR_TYPE_RGB, 16, false, false},
         {0x0A0A, 0x1414, 0xFEFE, 0x2828},
         {{10, 10, 10, 255}, {20, 20, 20, 255}, {254, 254, 254, 255}, {40, 40, 40, 255}}},
        {{"rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false},
         {0x0101, 0x0202, 0x0303, 0x0404},
         {{1, 1, 1, kThreeQuarter},
          {2, 2, 2, kThreeQuarter},
          {3, 3, 3, kThreeQuarter},
          {4, 4, 4, kThreeQuarter}}},
        {{"palette2-trns", PNG_COLOR_TYPE_PALETTE, 2, false, true},
         {0, 1, 2, 3},
         {{0, 0, 0, 255}, {255, 0, 0, kHalfAlpha}, {0, 255, 0, 255}, {10, 20, 30, 255}}},
        {{"palette8", PNG_COLOR_TYPE_PALETTE, 8, false, false},
         {3, 2, 1, 0},
         {{10, 20, 30, 255}, {0, 255, 0, 255}, {255, 0, 0, 255}, {0, 0, 0, 255}}},
        {{"rgb8-interlaced", PNG_COLOR_TYPE_RGB, 8, true, false},
         {10, 20, 30, 40},
         {{10, 10, 10, 255}, {20, 20, 20, 255}, {30, 30, 30, 255}, {40, 40, 40, 255}}},
        {{"palette4-interlaced", PNG_COLOR_TYPE_PALETTE, 4, true, true},
         {1, 3, 0, 2},
         {{255, 0, 0, kHalfAlpha}, {10, 20, 30, 255}, {0, 0, 0, 255}, {0, 255, 0, 255}}},
    };
    // 9x11 with columns repeating the 4 levels: Adam7 passes do not tile it evenly.
    const int w = 9, h = 11;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format.name);
        std::vector<uint32_t> levels(w);
        // Nine columns take levels 0 to 3 twice and then level 0 once more.
        for (int x = 0; x < w; ++x) levels[x] = c.levels[x % 4];
        std::vector<uint8_t> png;
        ASSERT_TRUE(writeCustomPng(c.format, w, h, levels, png));
        Image img;
        std::string error;
        ASSERT_TRUE(eng::decodeImage(png.data(), png.size(), img, &error)) << error;
        ASSERT_EQ(img.width, w);
        ASSERT_EQ(img.height, h);
        ASSERT_EQ(img.rgba.size(), static_cast<size_t>(w * h * 4));
        // Every row holds the same levels, so rows 0, 5 and 10 are enough. In interlaced files
        // they are filled by different passes, and row 5 comes from the last pass alone.
        for (int y = 0; y < h; y += 5) {
            for (int x = 0; x < w; ++x) {
                const uint8_t* p = pixel(img, x, y);
                const auto& want = c.want[x % 4];
                // The bytes are compared as int so that a failure prints numbers and not
                // characters.
                EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), want)
                    << "at " << x << "," << y;
            }
        }
    }
}

TEST(ImageTest, JpegBaselineAndProgressiveKeepColours) {
    const Image src = makeQuadrants(64, 48);
    // Both kinds must give the same colours within the same tolerance, since they differ in how
    // the data is ordered in the file.
    for (bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        std::vector<uint8_t> jpg;
        ASSERT_TRUE(eng::encodeJpeg(src, 92, jpg, progressive));
        int w = 0, h = 0;
        // The size must be readable from the progressive file too, whose frame header has a
        // different marker.
        ASSERT_TRUE(eng::readImageSize(jpg.data(), jpg.size(), w, h));
        EXPECT_EQ(w, 64);
        EXPECT_EQ(h, 48);
        Image img;
        std::string error;
        ASSERT_TRUE(eng::decodeImage(jpg.data(), jpg.size(), img, &error)) << error;
        ASSERT_EQ(img.width, 64);
        ASSERT_EQ(img.height, 48);
        // Sample the middle of each quadrant, away from block edges that blur.
        expectNear(pixel(img, 16, 12), {220, 30, 30, 255}, 6, "top left");
        expectNear(pixel(img, 48, 12), {30, 200, 40, 255}, 6, "top right");
        expectNear(pixel(img, 16, 36), {20, 40, 230, 255}, 6, "bottom left");
        expectNear(pixel(img, 48, 36), {240, 240, 240, 255}, 6, "bottom right");
    }
}

TEST(ImageTest, JpegGreyAndCmykBecomeOpaqueRgb) {
    struct Case {
        const char* name;
        J_COLOR_SPACE space;
        std::vector<uint8_t> sample;
        bool adobe;
        std::initializer_list<int> want;
    };
    // In the plain case blue is (255 - 0) * (255 - 128) / 255 = 127, while red and green are 0
    // because their inks are full. Reading either CMYK case with the other's convention would give
    // a quite different colour, far outside the tolerance.
    const Case cases[] = {
        {"grey", JCS_GRAYSCALE, {77}, false, {77, 77, 77, 255}},
        // Inverted (Adobe) CMYK for pure red: no cyan ink, full magenta and yellow, no black.
        {"cmyk-adobe", JCS_CMYK, {255, 0, 0, 255}, true, {255, 0, 0, 255}},
        // Plain ink values: full cyan and magenta make blue, half black darkens it by half.
        {"cmyk-plain", JCS_CMYK, {255, 255, 0, 128}, false, {0, 0, 127, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The picture is one flat colour, so there are no edges to blur and a tolerance of 4
        // covers the loss from compression.
        const std::vector<uint8_t> jpg = writeFlatJpeg(16, 16, c.space, c.sample, c.adobe);
        Image img;
        std::string error;
        ASSERT_TRUE(eng::decodeImage(jpg.data(), jpg.size(), img, &error)) << error;
        ASSERT_EQ(img.width, 16);
        expectNear(pixel(img, 8, 8), c.want, 4, c.name);
    }
}

TEST(ImageTest, TruncatedPicturesFailWithAReason) {
    std::vector<uint8_t> png, jpg;
    ASSERT_TRUE(eng::encodePng(makePattern(40, 40), png));
    ASSERT_TRUE(eng::encodeJpeg(makePattern(40, 40), 80, jpg));
    struct Case {
        const char* name;
        const std::vector<uint8_t>* bytes;
        size_t keep;
    };
    // A PNG signature and its first chunk take 33 bytes, so keeping 30 leaves the dimensions
    // readable but cuts the checksum. The last case removes just the two bytes of the end marker:
    // all pixel data is present, and libjpeg alone would merely warn, yet the decoder must report
    // failure.
    const Case cases[] = {
        {"png header only", &png, 30},
        {"png half", &png, png.size() / 2},
        {"jpeg header only", &jpg, 200},
        {"jpeg half", &jpg, jpg.size() / 2},
        {"jpeg without end marker", &jpg, jpg.size() - 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The copy has exactly the shortened length, so a read past the cut leaves the allocation,
        // where a sanitizer can notice it.
        const std::vector<uint8_t> cut(c.bytes->begin(), c.bytes->begin() + c.keep);
        Image img;
        img.width = 5;  // must be cleared on failure
        std::string error;
        EXPECT_FALSE(eng::decodeImage(cut.data(), cut.size(), img, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(img.width, 0);
        EXPECT_TRUE(img.rgba.empty());
    }
}

TEST(ImageTest, GarbageIsRejected) {
    // The inputs end at different points: no data at all, a different format, a bare PNG
    // signature, a bare JPEG start, a JPEG cut inside its first segment, and fill bytes that never
    // form a header.
    const std::vector<std::vector<uint8_t>> inputs = {
        {},
        {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0},
        {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'},
        {0xFF, 0xD8, 0xFF},
        {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0},
        std::vector<uint8_t>(300, 0xFF),
    };
    for (size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(i);
        Image img;
        std::string error;
        EXPECT_FALSE(eng::decodeImage(inputs[i].data(), inputs[i].size(), img, &error));
        EXPECT_FALSE(error.empty());
        int w = -1, h = -1;
        // Reading the size must refuse the same inputs, since none of them gets as far as the
        // dimensions.
        EXPECT_FALSE(eng::readImageSize(inputs[i].data(), inputs[i].size(), w, h));
    }
    Image img;
    // A null pointer is refused even with a length above zero, and the error argument may be left
    // out.
    EXPECT_FALSE(eng::decodeImage(nullptr, 10, img));
}

TEST(ImageTest, OversizedPicturesAreRejectedBeforeDecoding) {
    // A PNG one pixel high but wider than the limit.
    std::vector<uint8_t> png;
    const PngFormat grey{"grey8", PNG_COLOR_TYPE_GRAY, 8, false, false};
    // One row keeps the file small while the width is just one above the limit.
    ASSERT_TRUE(writeCustomPng(grey, eng::kImageMaxSide + 1, 1,
                               std::vector<uint32_t>(eng::kImageMaxSide + 1, 9), png));
    Image img;
    std::string error;
    EXPECT_FALSE(eng::decodeImage(png.data(), png.size(), img, &error));
    EXPECT_FALSE(error.empty());
    int w = 0, h = 0;
    // Reading the size does not apply the limit: it reports what the file says and leaves the
    // decision to the caller.
    ASSERT_TRUE(eng::readImageSize(png.data(), png.size(), w, h));
    EXPECT_EQ(w, eng::kImageMaxSide + 1);

    // A JPEG whose frame header claims 60000 x 60000.
    std::vector<uint8_t> jpg;
    ASSERT_TRUE(eng::encodeJpeg(makeQuadrants(16, 16), 80, jpg));
    size_t sof = 0;
    // Starts behind the two-byte start marker and looks for the baseline frame header, FF C0. That
    // header cannot be at offset 0, so sof can use 0 to mean not found.
    for (size_t i = 2; i + 1 < jpg.size(); ++i) {
        if (jpg[i] == 0xFF && jpg[i + 1] == 0xC0) {
            sof = i;
            break;
        }
    }
    ASSERT_NE(sof, 0u);
    // After the marker come two bytes of length and one of precision, so the height starts at
    // offset 5 and the width at 7, each with the high byte first. 0xEA60 is 234 * 256 + 96 =
    // 60000.
    jpg[sof + 5] = 0xEA;
    jpg[sof + 6] = 0x60;  // height 60000
    jpg[sof + 7] = 0xEA;
    jpg[sof + 8] = 0x60;  // width 60000
    ASSERT_TRUE(eng::readImageSize(jpg.data(), jpg.size(), w, h));
    EXPECT_EQ(w, 60000);
    EXPECT_EQ(h, 60000);
    // Removes the message of the PNG above, which could otherwise satisfy the search for the
    // reason.
    error.clear();
    // The pixels would take 60000 * 60000 * 4 bytes, about 14.4 GB, so the refusal has to come
    // from the header and before any buffer is allocated.
    EXPECT_FALSE(eng::decodeImage(jpg.data(), jpg.size(), img, &error));
    EXPECT_NE(error.find("out of range"), std::string::npos) << error;
}

// Random corruptions of valid files: each decode either fails with a reason or yields a
// consistent picture. Run under the sanitizers this is what proves the error paths.
TEST(ImageTest, CorruptedPicturesNeverCrash) {
    std::vector<uint8_t> png, jpg, progressive;
    ASSERT_TRUE(eng::encodePng(makePattern(24, 20), png));
    ASSERT_TRUE(eng::encodeJpeg(makePattern(24, 20), 75, jpg));
    ASSERT_TRUE(eng::encodeJpeg(makePattern(24, 20), 75, progressive, true));
    // The seed is fixed, so each run makes the same corruptions and a failing round can be
    // repeated.
    std::mt19937 rng(20240611);
    int decoded = 0, failed = 0;
    for (const std::vector<uint8_t>* original : {&png, &jpg, &progressive}) {
        for (int round = 0; round < 700; ++round) {
            std::vector<uint8_t> bytes = *original;
            // Between 1 and 8 edits per copy. A few may fall on harmless bytes, which is how some
            // pictures still decode.
            const int edits = 1 + static_cast<int>(rng() % 8);
            for (int e = 0; e < edits; ++e) {
                const size_t at = rng() % bytes.size();
                // Mixes three kinds of damage: a random byte, a single flipped bit, and the
                // extreme values 00 and FF. FF is of interest in a JPEG because it introduces
                // markers.
                switch (rng() % 3) {
                    case 0:
                        bytes[at] = static_cast<uint8_t>(rng());
                        break;
                    case 1:
                        bytes[at] ^= static_cast<uint8_t>(1u << (rng() % 8));
                        break;
                    default:
                        bytes[at] = (rng() & 1) ? 0xFF : 0x00;
                        break;
                }
            }
            // About one copy in four is also cut, to a length from 1 up to its current size, so it
            // never becomes empty and never grows.
            if (rng() % 4 == 0) bytes.resize(1 + rng() % bytes.size());
            Image img;
            std::string error;
            // Success is allowed, since damaged pixel data can still be a valid picture. What
            // counts is that the size and the buffer agree, as callers index rgba by width and
            // height.
            if (eng::decodeImage(bytes.data(), bytes.size(), img, &error)) {
                ++decoded;
                ASSERT_GT(img.width, 0);
                ASSERT_LE(img.width, eng::kImageMaxSide);
                ASSERT_LE(img.height, eng::kImageMaxSide);
                ASSERT_EQ(img.rgba.size(), static_cast<size_t>(img.width) * img.height * 4);
            } else {
                ++failed;
                ASSERT_FALSE(error.empty());
                // A failed decode must not leave a partly filled buffer behind.
                ASSERT_TRUE(img.rgba.empty());
            }
            int w = 0, h = 0;
            // The result is ignored because either answer is acceptable. The call is made so that
            // the header reader meets the same damaged bytes.
            eng::readImageSize(bytes.data(), bytes.size(), w, h);
        }
    }
    // Both outcomes occur: the loop exercised the error paths and not only them.
    EXPECT_GT(decoded, 0);
    EXPECT_GT(failed, 0);
}

}  // namespace
