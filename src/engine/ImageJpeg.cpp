// JPEG through libjpeg(-turbo). Errors leave the library by longjmp, so the functions
// holding a setjmp keep only trivially destructible locals; the library state lives in
// a caller-owned struct (its contents stay valid after the jump) and scratch memory
// comes from the library's own pools, which jpeg_destroy releases.
// jpeglib.h uses size_t and FILE without including their headers.
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

#include "engine/Image.h"
#include "engine/ImageCodecs.h"
#include "engine/Log.h"

namespace eng::detail {
namespace {

// A progressive file may repeat scans forever; real pictures have a dozen or so.
constexpr int kMaxScans = 256;
// Enough for the coefficient buffers of the largest accepted progressive picture.
constexpr long kMaxDecoderMemory = 512L << 20;

struct JpegFailure {
    jpeg_error_mgr mgr;  // first member: libjpeg hands back a pointer to it
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void jumpOut(j_common_ptr cinfo) {
    auto* failure = reinterpret_cast<JpegFailure*>(cinfo->err);
    std::longjmp(failure->jump, 1);
}

[[noreturn]] void jpegErrorExit(j_common_ptr cinfo) {
    auto* failure = reinterpret_cast<JpegFailure*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, failure->message);
    jumpOut(cinfo);
}

// A premature end would otherwise be padded with grey and reported as a success; a
// picture cut short by a dropped download is a failed one. Other warnings (stray bytes
// before a marker) are common in pictures that display fine and are only counted.
void jpegEmitMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return;
    if (cinfo->err->msg_code == JWRN_JPEG_EOF) jpegErrorExit(cinfo);
    ++cinfo->err->num_warnings;
}

void jpegNoOutput(j_common_ptr) {}

struct JpegProgress {
    jpeg_progress_mgr mgr;  // first member, as above
    JpegFailure* failure;
};

void jpegProgress(j_common_ptr cinfo) {
    if (!cinfo->is_decompressor) return;
    const auto* dinfo = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (dinfo->input_scan_number <= kMaxScans) return;
    auto* progress = reinterpret_cast<JpegProgress*>(cinfo->progress);
    std::snprintf(progress->failure->message, sizeof progress->failure->message,
                  "more than %d scans", kMaxScans);
    jumpOut(cinfo);
}

struct JpegDecoder {
    jpeg_decompress_struct cinfo;
    JpegFailure failure;
    JpegProgress progress;
};

struct JpegEncoder {
    jpeg_compress_struct cinfo;
    JpegFailure failure;
    unsigned char* buffer = nullptr;  // malloc'd by jpeg_mem_dest, freed by the caller
    unsigned long size = 0;
};

void installFailure(JpegFailure& failure) {
    jpeg_std_error(&failure.mgr);
    failure.mgr.error_exit = jpegErrorExit;
    failure.mgr.emit_message = jpegEmitMessage;
    failure.mgr.output_message = jpegNoOutput;
    failure.message[0] = '\0';
}

uint8_t mul255(unsigned a, unsigned b) {
    return static_cast<uint8_t>((a * b + 127) / 255);
}

// Adobe's writers store CMYK inverted (0 = full ink) and say so with their marker;
// files without it hold plain ink values.
void cmykToRgba(const JSAMPLE* in, uint8_t* out, JDIMENSION width, bool inverted) {
    for (JDIMENSION x = 0; x < width; ++x, in += 4, out += 4) {
        unsigned c = in[0], m = in[1], y = in[2], k = in[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        out[0] = mul255(c, k);
        out[1] = mul255(m, k);
        out[2] = mul255(y, k);
        out[3] = 255;
    }
}

bool chooseOutput(j_decompress_ptr cinfo) {
    switch (cinfo->jpeg_color_space) {
        case JCS_GRAYSCALE:
        case JCS_YCbCr:
        case JCS_RGB:
            cinfo->out_color_space = JCS_EXT_RGBA;
            return true;
        case JCS_CMYK:
        case JCS_YCCK:
            cinfo->out_color_space = JCS_CMYK;
            return true;
        default:
            return false;
    }
}

// Drives libjpeg; see the note at the top about what may live in this frame.
bool readJpeg(JpegDecoder& dec, const uint8_t* data, size_t size, std::vector<uint8_t>& pixels) {
    j_decompress_ptr cinfo = &dec.cinfo;
    cinfo->err = &dec.failure.mgr;
    if (setjmp(dec.failure.jump)) {
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    jpeg_create_decompress(cinfo);
    cinfo->mem->max_memory_to_use = kMaxDecoderMemory;
    dec.progress.mgr.progress_monitor = jpegProgress;
    dec.progress.failure = &dec.failure;
    cinfo->progress = &dec.progress.mgr;
    jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(cinfo, TRUE);
    if (cinfo->image_width == 0 || cinfo->image_height == 0 ||
        cinfo->image_width > static_cast<JDIMENSION>(kImageMaxSide) ||
        cinfo->image_height > static_cast<JDIMENSION>(kImageMaxSide)) {
        std::snprintf(dec.failure.message, sizeof dec.failure.message,
                      "JPEG size %ux%u out of range", cinfo->image_width, cinfo->image_height);
        jumpOut(reinterpret_cast<j_common_ptr>(cinfo));
    }
    if (!chooseOutput(cinfo)) {
        std::snprintf(dec.failure.message, sizeof dec.failure.message,
                      "unsupported JPEG colour space %d",
                      static_cast<int>(cinfo->jpeg_color_space));
        jumpOut(reinterpret_cast<j_common_ptr>(cinfo));
    }
    jpeg_start_decompress(cinfo);
    const JDIMENSION w = cinfo->output_width;
    const bool cmyk = cinfo->out_color_space == JCS_CMYK;
    pixels.resize(static_cast<size_t>(w) * cinfo->output_height * 4);
    JSAMPARRAY scratch = nullptr;
    if (cmyk) {
        scratch = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                              w * 4, 1);
    }
    while (cinfo->output_scanline < cinfo->output_height) {
        uint8_t* row = pixels.data() + static_cast<size_t>(cinfo->output_scanline) * w * 4;
        if (!cmyk) {
            JSAMPROW target = row;
            jpeg_read_scanlines(cinfo, &target, 1);
            continue;
        }
        jpeg_read_scanlines(cinfo, scratch, 1);
        cmykToRgba(scratch[0], row, w, cinfo->saw_Adobe_marker);
    }
    jpeg_finish_decompress(cinfo);
    jpeg_destroy_decompress(cinfo);
    return true;
}

bool writeJpeg(JpegEncoder& enc, const Image& image, int quality, bool progressive,
               std::vector<uint8_t>& row) {
    j_compress_ptr cinfo = &enc.cinfo;
    cinfo->err = &enc.failure.mgr;
    if (setjmp(enc.failure.jump)) {
        jpeg_destroy_compress(cinfo);
        return false;
    }
    jpeg_create_compress(cinfo);
    jpeg_mem_dest(cinfo, &enc.buffer, &enc.size);
    cinfo->image_width = static_cast<JDIMENSION>(image.width);
    cinfo->image_height = static_cast<JDIMENSION>(image.height);
    cinfo->input_components = 3;
    cinfo->in_color_space = JCS_RGB;
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, quality, TRUE);
    if (progressive) jpeg_simple_progression(cinfo);
    jpeg_start_compress(cinfo, TRUE);
    while (cinfo->next_scanline < cinfo->image_height) {
        const uint8_t* src =
            image.rgba.data() + static_cast<size_t>(cinfo->next_scanline) * image.width * 4;
        for (int x = 0; x < image.width; ++x) std::memcpy(&row[x * 3], src + x * 4, 3);
        JSAMPROW target = row.data();
        jpeg_write_scanlines(cinfo, &target, 1);
    }
    jpeg_finish_compress(cinfo);
    jpeg_destroy_compress(cinfo);
    return true;
}

}  // namespace

bool decodeJpeg(const uint8_t* data, size_t size, Image& out, std::string& error) {
    JpegDecoder dec;
    std::memset(&dec, 0, sizeof dec);
    installFailure(dec.failure);
    std::vector<uint8_t> pixels;
    if (!readJpeg(dec, data, size, pixels)) {
        error = dec.failure.message;
        return false;
    }
    out.width = static_cast<int>(dec.cinfo.output_width);
    out.height = static_cast<int>(dec.cinfo.output_height);
    out.rgba = std::move(pixels);
    return true;
}

}  // namespace eng::detail

namespace eng {

bool encodeJpeg(const Image& image, int quality, std::vector<uint8_t>& out, bool progressive) {
    out.clear();
    if (image.width <= 0 || image.height <= 0 || image.width > kImageMaxSide ||
        image.height > kImageMaxSide ||
        image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4) {
        log("encodeJpeg: %dx%d image with %zu bytes of pixels", image.width, image.height,
            image.rgba.size());
        return false;
    }
    detail::JpegEncoder enc;
    std::memset(&enc.cinfo, 0, sizeof enc.cinfo);
    detail::installFailure(enc.failure);
    std::vector<uint8_t> row(static_cast<size_t>(image.width) * 3);
    const int q = quality < 1 ? 1 : (quality > 100 ? 100 : quality);
    const bool ok = detail::writeJpeg(enc, image, q, progressive, row);
    if (ok) out.assign(enc.buffer, enc.buffer + enc.size);
    std::free(enc.buffer);
    if (!ok) log("encodeJpeg: %s", enc.failure.message);
    return ok;
}

}  // namespace eng
