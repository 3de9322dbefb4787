/*
 * Tells PNG from JPEG by the leading bytes, then hands the data to the matching codec or reads
 * only the dimensions from the headers. Both public functions share the same signature tests, so
 * they agree on the format. The size readers check that bytes are present before reading them and
 * set width and height only on success.
 */
#include "engine/Image.h"

#include <cstring>

#include "engine/ImageCodecs.h"

namespace eng {
namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool isPng(const uint8_t* data, size_t size) {
    return size >= sizeof kPngSignature &&
           std::memcmp(data, kPngSignature, sizeof kPngSignature) == 0;
}

bool isJpeg(const uint8_t* data, size_t size) {
    return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

// Widening comes before the shift: a first byte of 0x80 or more, promoted to int, would not fit
// after moving up 24 bits.
uint32_t be32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

uint16_t be16(const uint8_t* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

bool pngSize(const uint8_t* data, size_t size, int& width, int& height) {
    // Signature, then IHDR must be the first chunk: length 13, type, width, height.
    if (size < 24 || be32(data + 8) != 13 || std::memcmp(data + 12, "IHDR", 4) != 0) return false;
    const uint32_t w = be32(data + 16), h = be32(data + 20);
    // The upper bound keeps the casts to int from turning negative.
    if (w == 0 || h == 0 || w > 0x7FFFFFFFu || h > 0x7FFFFFFFu) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// Frame headers carry the size; DHT (C4), JPG (C8) and DAC (CC) share their range.
bool isStartOfFrame(uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool jpegSize(const uint8_t* data, size_t size, int& width, int& height) {
    // Starts past the two-byte start marker that isJpeg has already matched.
    size_t pos = 2;
    while (pos < size) {
        if (data[pos] != 0xFF) return false;
        while (pos < size && data[pos] == 0xFF) ++pos;  // fill bytes
        if (pos >= size) return false;
        const uint8_t marker = data[pos++];
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // no length
        if (marker == 0xD9 || marker == 0xDA) return false;  // end or scan before a frame
        if (pos + 2 > size) return false;
        const uint16_t length = be16(data + pos);
        if (length < 2 || pos + length > size) return false;
        if (isStartOfFrame(marker)) {
            // Length, precision, height and width take 2 + 1 + 2 + 2 bytes, hence the offsets 3
            // and 5 below.
            if (length < 7) return false;
            const uint16_t h = be16(data + pos + 3), w = be16(data + pos + 5);
            if (w == 0 || h == 0) return false;
            width = w;
            height = h;
            return true;
        }
        // The length counts its own two bytes but not the marker: a first segment of length 16 has
        // pos at 4, so the next marker is at 20.
        pos += length;
    }
    return false;
}

}  // namespace

bool decodeImage(const uint8_t* data, size_t size, Image& out, std::string* error) {
    // This releases the old pixels, so data must not point into out.rgba.
    out = Image{};
    std::string reason;
    bool ok = false;
    if (!data || size == 0) {
        reason = "no image data";
    } else if (isPng(data, size)) {
        ok = detail::decodePng(data, size, out, reason);
    } else if (isJpeg(data, size)) {
        ok = detail::decodeJpeg(data, size, out, reason);
    } else {
        reason = "not a PNG or JPEG image";
    }
    if (!ok) {
        out = Image{};
        if (reason.empty()) reason = "image decoding failed";
        if (error) *error = reason;
    }
    return ok;
}

// Success does not promise a decodable picture: kImageMaxSide is not applied here, so a
// 10000-pixel-wide PNG reports its size yet decodeImage refuses it.
bool readImageSize(const uint8_t* data, size_t size, int& width, int& height) {
    if (!data) return false;
    if (isPng(data, size)) return pngSize(data, size, width, height);
    if (isJpeg(data, size)) return jpegSize(data, size, width, height);
    return false;
}

}  // namespace eng
