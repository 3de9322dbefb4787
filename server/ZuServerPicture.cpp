// Account pictures, made from the account id: a symmetric five-by-five pattern of blocks in
// one colour on a pale ground of the same hue, so friends tell each other apart at a glance
// without anyone uploading a photo.
#include <openssl/evp.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "ZuServer.h"
#include "engine/Image.h"

namespace {

constexpr int kSide = 96;
constexpr int kGrid = 5;
constexpr int kMargin = 8;
constexpr int kCell = (kSide - 2 * kMargin) / kGrid;

struct Rgb {
    unsigned char r, g, b;
};

// Hue in [0, 360), saturation and value in [0, 1].
Rgb fromHsv(double h, double s, double v) {
    double c = v * s, x = c * (1 - std::abs(std::fmod(h / 60.0, 2.0) - 1)), m = v - c;
    double r = 0, g = 0, b = 0;
    if (h < 60) r = c, g = x;
    else if (h < 120) r = x, g = c;
    else if (h < 180) g = c, b = x;
    else if (h < 240) g = x, b = c;
    else if (h < 300) r = x, b = c;
    else r = c, b = x;
    auto byte = [m](double t) { return static_cast<unsigned char>((t + m) * 255.0 + 0.5); };
    return {byte(r), byte(g), byte(b)};
}

}  // namespace

std::string ZuServerPicturePng(long accountId) {
    std::string seed = "picture:" + std::to_string(accountId);
    unsigned char d[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (EVP_Digest(seed.data(), seed.size(), d, &n, EVP_sha256(), nullptr) != 1 || n < 8) return "";
    double hue = (d[0] | (d[1] << 8)) % 360;
    Rgb ground = fromHsv(hue, 0.18, 0.97), ink = fromHsv(hue, 0.65, 0.62 + (d[2] % 20) / 100.0);
    // Three columns drawn, the last two mirror the first two: 15 bits of the digest.
    unsigned bits = d[3] | (d[4] << 8);
    bool on[kGrid][kGrid];
    for (int y = 0; y < kGrid; ++y)
        for (int x = 0; x < 3; ++x) on[y][x] = on[y][kGrid - 1 - x] = (bits >> (y * 3 + x)) & 1;
    eng::Image image;
    image.width = image.height = kSide;
    image.rgba.resize(static_cast<size_t>(kSide) * kSide * 4);
    for (int py = 0; py < kSide; ++py) {
        for (int px = 0; px < kSide; ++px) {
            int cx = (px - kMargin) / kCell, cy = (py - kMargin) / kCell;
            bool inside = px >= kMargin && py >= kMargin && cx < kGrid && cy < kGrid;
            Rgb c = inside && on[cy][cx] ? ink : ground;
            unsigned char* p = &image.rgba[(static_cast<size_t>(py) * kSide + px) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = 255;
        }
    }
    std::vector<uint8_t> png;
    if (!eng::encodePng(image, png)) return "";
    return std::string(png.begin(), png.end());
}
