#pragma once
// The drawing vocabulary every painter shares, so the whole game reads as one style:
// rounded shapes, a dark outline drawn under the body, a radial body gradient lit from
// the top left, a soft shade along the bottom and a glossy highlight.
#include <cairo.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace assetgen {

struct ZuColor {
    double r = 0, g = 0, b = 0, a = 1;
};

ZuColor ZuRgb(uint32_t hex, double alpha = 1);
ZuColor ZuHsv(double hueDegrees, double saturation, double value, double alpha = 1);
ZuColor ZuMix(const ZuColor& a, const ZuColor& b, double t);
ZuColor ZuLighter(const ZuColor& c, double t);
ZuColor ZuDarker(const ZuColor& c, double t);
ZuColor ZuWithAlpha(const ZuColor& c, double alpha);
ZuColor ZuHueShift(const ZuColor& c, double degrees, double satMul = 1, double valMul = 1);
void ZuSetColor(cairo_t* cr, const ZuColor& c);
void ZuAddStop(cairo_pattern_t* p, double offset, const ZuColor& c);

// Deterministic pseudo-random numbers; every picture seeds its own.
class ZuRandom {
public:
    explicit ZuRandom(uint64_t seed)
        : mState(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    uint64_t next();
    double uniform();  // [0, 1)
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    int below(int n) { return n <= 0 ? 0 : static_cast<int>(next() % static_cast<uint64_t>(n)); }

private:
    uint64_t mState;
};

using ZuPath = std::function<void(cairo_t*)>;

// Paths (appended to the current path; callers fill or stroke).
void ZuPathRoundRect(cairo_t* cr, double x, double y, double w, double h, double radius);
void ZuPathCircle(cairo_t* cr, double cx, double cy, double r);
void ZuPathEllipse(cairo_t* cr, double cx, double cy, double rx, double ry);
// A star whose tips and valleys are rounded by `round` (0 sharp .. 1 very soft).
void ZuPathStar(cairo_t* cr, double cx, double cy, double outer, double inner, int points,
                double rotationDeg, double round);
void ZuPathHeart(cairo_t* cr, double cx, double cy, double size);
void ZuPathDrop(cairo_t* cr, double cx, double cy, double r);  // point up
// Closed polygon with every corner rounded by `radius`.
void ZuPathRoundPolygon(cairo_t* cr, const std::vector<std::pair<double, double>>& pts,
                        double radius);
void ZuPathRegular(cairo_t* cr, double cx, double cy, double r, int sides, double rotationDeg,
                   double radius);

struct ZuToonStyle {
    ZuColor base;
    double outline = 3;      // outline width in pixels (0: none)
    ZuColor outlineColor{};  // default: base darkened
    bool autoOutline = true;
    double gloss = 0.55;      // strength of the top-left highlight
    double shade = 0.35;      // strength of the bottom shade
    double lightness = 0.45;  // how much lighter the lit centre is
};

// Fills the path as a toon body (outline under, gradient, shade, gloss).
void ZuToon(cairo_t* cr, const ZuPath& path, const ZuToonStyle& style);
// A plain body with outline only (flat colours for small details).
void ZuFlat(cairo_t* cr, const ZuPath& path, const ZuColor& fill, double outline,
            const ZuColor& outlineColor);
// A soft drop shadow of the path, offset by (dx, dy), `spread` pixels of blur-like falloff.
void ZuShadow(cairo_t* cr, const ZuPath& path, double dx, double dy, double spread, double alpha);
// A soft glow (rings of falling alpha) around the path.
void ZuGlow(cairo_t* cr, const ZuPath& path, const ZuColor& color, double spread);

enum class ZuEyes { Round, Happy, Sleepy, Sparkly, Closed, Squint, Wide, Dizzy };
enum class ZuMouth { Smile, Open, Grin, Small, Flat, Sad, Wow, Chomp };

struct ZuFaceStyle {
    ZuEyes eyes = ZuEyes::Round;
    ZuMouth mouth = ZuMouth::Smile;
    double lookX = 0, lookY = 0;  // pupil offset, -1..1
    bool cheeks = true;
    ZuColor ink = {0.16, 0.1, 0.12, 1};
};

// A cute face centred at (cx, cy); `size` is the face width.
void ZuFace(cairo_t* cr, double cx, double cy, double size, const ZuFaceStyle& style);
void ZuSparkle(cairo_t* cr, double cx, double cy, double r, const ZuColor& color);
void ZuRing(cairo_t* cr, double cx, double cy, double r, double width, const ZuColor& color);

}  // namespace assetgen
