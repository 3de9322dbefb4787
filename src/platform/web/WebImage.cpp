// Picture codecs of the browser build. Decoding uses the single-header decoder that comes
// with the compiler's toolchain (no image library is built for the browser here); the
// dimensions are read and bounded before any pixel memory is taken, as on the desktop.
// Encoding is only needed for screenshots and generated art, which the browser build
// never makes: both encoders refuse with a log line.
#include <cstring>

#include "engine/ImageCodecs.h"
#include "engine/Log.h"

#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STB_IMAGE_IMPLEMENTATION
#include "stb_image.h"

namespace eng {
namespace detail {
namespace {

bool decodeWithStb(const uint8_t* data, size_t size, Image& out, std::string& error,
                   const char* format) {
    out = Image{};
    if (size == 0 || size > static_cast<size_t>(INT32_MAX)) {
        error = std::string("not a ") + format + " file";
        return false;
    }
    const int length = static_cast<int>(size);
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(data, length, &w, &h, &channels)) {
        error = std::string(format) + ": " + stbi_failure_reason();
        return false;
    }
    if (w <= 0 || h <= 0 || w > kImageMaxSide || h > kImageMaxSide) {
        error = std::string(format) + ": " + std::to_string(w) + "x" + std::to_string(h) +
                " is larger than allowed";
        return false;
    }
    stbi_uc* pixels = stbi_load_from_memory(data, length, &w, &h, &channels, 4);
    if (!pixels) {
        error = std::string(format) + ": " + stbi_failure_reason();
        return false;
    }
    out.width = w;
    out.height = h;
    out.rgba.assign(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(pixels);
    return true;
}

}  // namespace

bool decodePng(const uint8_t* data, size_t size, Image& out, std::string& error) {
    return decodeWithStb(data, size, out, error, "PNG");
}

bool decodeJpeg(const uint8_t* data, size_t size, Image& out, std::string& error) {
    return decodeWithStb(data, size, out, error, "JPEG");
}

}  // namespace detail

bool encodePng(const Image&, std::vector<uint8_t>& out) {
    out.clear();
    log("Image: the browser build encodes no PNG");
    return false;
}

bool encodeJpeg(const Image&, int, std::vector<uint8_t>& out, bool) {
    out.clear();
    log("Image: the browser build encodes no JPEG");
    return false;
}

}  // namespace eng
