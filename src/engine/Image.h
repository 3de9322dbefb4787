#pragma once
// Decoding and encoding of the game's pictures. Packaged art is PNG; the server sends
// friends' and promotion pictures as JPEG, so both decoders treat their input as
// untrusted: every failure is a false return with a reason, never a crash, and the
// dimensions are bounded before any pixel memory is taken. Callable from any thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // straight alpha, 4 bytes per pixel, top row first
};

// Largest width or height a decoded picture may have.
constexpr int kImageMaxSide = 8192;

// Decodes PNG or JPEG bytes (format sniffed from the signature). Palette, grey, 16-bit
// and interlaced PNGs come out as 8-bit RGBA; grey, RGB and CMYK/YCCK JPEGs as opaque
// RGBA. A truncated file fails. On failure `out` is left empty and *error says why.
bool decodeImage(const uint8_t* data, size_t size, Image& out, std::string* error = nullptr);
// Width and height from a PNG or JPEG header without decoding the pixels.
bool readImageSize(const uint8_t* data, size_t size, int& width, int& height);
// Encodes RGBA as PNG (screenshots, generated art, tests).
bool encodePng(const Image& image, std::vector<uint8_t>& out);
// Encodes RGBA as baseline (or progressive) JPEG; alpha is dropped. Quality 1..100.
// Used to make the pictures a test server hands out.
bool encodeJpeg(const Image& image, int quality, std::vector<uint8_t>& out,
                bool progressive = false);

}  // namespace eng
