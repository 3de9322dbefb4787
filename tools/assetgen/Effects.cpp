/*
 * Draws the moving parts straight onto the caller's cairo context and keeps nothing between calls.
 * The scattered parts restart a random generator from the seed, split the circle into count slots
 * and jitter each piece within its slot, so one seed gives the same pieces in every frame and only
 * t moves them. Distance follows one ease-out curve and opacity one fade curve, so parts layered
 * at the same t stay in step. Pieces made of several layers are drawn into a cairo group first and
 * then faded as one.
 */
#include "Effects.h"

#include <algorithm>
#include <cmath>

#include "Raster.h"

namespace assetgen {
namespace {
constexpr double kPi = 3.14159265358979323846;
// Fast start, slow end: half way through the time, t = 0.5 gives 1 - 0.25 = 0.75 of the distance.
double easeOut(double t) {
    return 1 - (1 - t) * (1 - t);
}
// Moving parts fade but never vanish before the last frame: the board appends its own
// blank frame, so a fully clear frame would only waste a region of the sheet.
double fadeOut(double t) {
    // Full strength holds until t is about 0.23, where 1.25 - 1.1 * t drops below 1; at t = 1 the
    // result is the 0.15 floor.
    return std::clamp(1.25 - 1.1 * t, 0.15, 1.0);
}
}  // namespace

ZuColor ZuRainbow(double u, double alpha) {
    // Whole turns drop out, so u = 1.25 gives the same hue as 0.25, 90 degrees.
    return ZuHsv(std::fmod(u, 1.0) * 360.0, 0.7, 1.0, alpha);
}

void ZuDebris(cairo_t* cr, double cx, double cy, double t, int count, double chunk, double reach,
              const ZuColor& color, uint64_t seed) {
    // The order and number of draws in the loop fix the look of each piece. An extra draw, or one
    // made only at some t, would make the later pieces jump between frames.
    ZuRandom rnd(seed);
    const double fade = fadeOut(t);
    for (int i = 0; i < count; ++i) {
        // With count = 8 a slot is 45 degrees and the jitter at most 15.75 either way, so
        // neighbours never swap places. A count of 0 skips the loop and with it the division.
        const double angle = (i + rnd.range(-0.35, 0.35)) * 2 * kPi / count;
        const double speed = rnd.range(0.65, 1.0);
        const double d = reach * speed * easeOut(t);
        // A little gravity so the pieces arc downwards.
        const double x = cx + std::cos(angle) * d;
        const double y = cy + std::sin(angle) * d + reach * 0.35 * t * t;
        const double s = chunk * rnd.range(0.7, 1.2) * (1 - 0.6 * t);
        const double spin = rnd.range(-3, 3) * t * 2;
        const int sides = 3 + rnd.below(3);
        const double turn = rnd.range(0, 60);
        ZuSaved keep(cr);
        // A group as small as the chunk: groups take the size of the clip.
        cairo_rectangle(cr, x - s * 2, y - s * 2, s * 4, s * 4);
        // Cairo clips only ever shrink by intersection, so this one must end with the piece or the
        // next would be cut away.
        cairo_clip(cr);
        // Outline, body and gloss overlap. Fading them one by one would let the dark outline show
        // through the body, so the finished piece is faded as a whole.
        cairo_push_group(cr);
        cairo_translate(cr, x, y);
        cairo_rotate(cr, spin);
        ZuToonStyle st;
        st.base = color;
        st.outline = std::max(1.0, s * 0.14);
        st.gloss = 0.4;
        st.shade = 0.2;
        ZuToon(
            cr, [&](cairo_t* c) { ZuPathRegular(c, 0, 0, s, sides, turn, s * 0.35); }, st);
        // Popping the group also restores the state from before the push, so the translate and
        // rotate no longer apply when painting.
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, fade);
    }
}

void ZuShockRing(cairo_t* cr, double cx, double cy, double t, double reach, double width,
                 const ZuColor& color) {
    // The radius starts at a quarter of reach and ends at reach; t = 0.5 gives 0.25 + 0.75 * 0.75,
    // about 0.81 of it.
    const double r = reach * (0.25 + 0.75 * easeOut(t));
    const double alpha = color.a * fadeOut(t);
    ZuRing(cr, cx, cy, r, width * (1 - 0.8 * t), ZuWithAlpha(color, alpha));
}

void ZuSparks(cairo_t* cr, double cx, double cy, double t, int count, double size, double reach,
              const ZuColor& color, uint64_t seed, bool rainbow) {
    ZuRandom rnd(seed);
    for (int i = 0; i < count; ++i) {
        const double angle = (i + rnd.range(0, 1)) * 2 * kPi / count;
        const double speed = rnd.range(0.5, 1.0);
        const double d = reach * speed * easeOut(t);
        // Swings between 0.2 and 1, with i as the phase so that the sparks do not blink together.
        const double twinkle = 0.6 + 0.4 * std::sin(t * 9 + i);
        const double s = size * rnd.range(0.6, 1.1) * (1 - 0.7 * t) * twinkle;
        // The rainbow replaces only the hue of color and keeps its alpha. For i = 5 of 10 at t =
        // 1, u is 0.5 + 0.3 = 0.8, a hue of 288 degrees.
        const ZuColor c = rainbow ? ZuRainbow(i / double(count) + t * 0.3, color.a) : color;
        const double a = fadeOut(t);
        ZuSparkle(cr, cx + std::cos(angle) * d, cy + std::sin(angle) * d, s,
                  ZuWithAlpha(c, c.a * a));
    }
}

void ZuPuffs(cairo_t* cr, double cx, double cy, double t, int count, double size, double reach,
             const ZuColor& inner, const ZuColor& outer, uint64_t seed) {
    ZuRandom rnd(seed);
    for (int i = 0; i < count; ++i) {
        const double angle = (i + rnd.range(-0.3, 0.3)) * 2 * kPi / count;
        const double d = reach * rnd.range(0.4, 1.0) * easeOut(t);
        const double x = cx + std::cos(angle) * d, y = cy + std::sin(angle) * d - reach * 0.15 * t;
        const double r = size * rnd.range(0.7, 1.2) * (0.5 + 0.8 * easeOut(t));
        const double a = fadeOut(t);
        // The inner point sits 0.42 r from the centre, inside the circle, which lights the puff
        // from the top left.
        cairo_pattern_t* p = cairo_pattern_create_radial(x - r * 0.3, y - r * 0.3, 0, x, y, r);
        ZuAddStop(p, 0, ZuWithAlpha(inner, inner.a * a));
        ZuAddStop(p, 0.7, ZuWithAlpha(outer, outer.a * a));
        // Ends on the outer colour at zero alpha, so the rim melts away without a hard edge.
        ZuAddStop(p, 1, ZuWithAlpha(outer, 0));
        ZuPathCircle(cr, x, y, r);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    }
}

void ZuDroplets(cairo_t* cr, double cx, double cy, double t, int count, double size, double reach,
                const ZuColor& color, uint64_t seed) {
    ZuRandom rnd(seed);
    const double a = fadeOut(t);
    for (int i = 0; i < count; ++i) {
        const double angle = (i + rnd.range(-0.4, 0.4)) * 2 * kPi / count;
        const double d = reach * rnd.range(0.5, 1.0) * easeOut(t);
        const double x = cx + std::cos(angle) * d,
                     y = cy + std::sin(angle) * d + reach * 0.3 * t * t;
        const double r = size * rnd.range(0.6, 1.1) * (1 - 0.5 * t);
        ZuSaved keep(cr);
        cairo_rectangle(cr, x - r * 2, y - r * 2, r * 4, r * 4);
        cairo_clip(cr);
        cairo_push_group(cr);
        ZuToonStyle st;
        // Drawn opaque; color.a is applied once, when the group is painted.
        st.base = ZuWithAlpha(color, 1);
        st.outline = std::max(1.0, r * 0.18);
        st.gloss = 0.7;
        st.shade = 0.15;
        ZuToon(
            cr, [&](cairo_t* c) { ZuPathCircle(c, x, y, r); }, st);
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, a * color.a);
    }
}

void ZuFlash(cairo_t* cr, double cx, double cy, double r, double alpha) {
    if (alpha <= 0 || r <= 0) return;
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    ZuAddStop(p, 0, ZuColor{1, 1, 1, alpha});
    ZuAddStop(p, 0.55, ZuColor{1, 1, 0.9, alpha * 0.8});
    ZuAddStop(p, 1, ZuColor{1, 1, 0.8, 0});
    ZuPathCircle(cr, cx, cy, r);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void ZuRays(cairo_t* cr, double cx, double cy, double t, int count, double reach, double width,
            const ZuColor& color, double spin) {
    ZuSaved keep(cr);
    cairo_translate(cr, cx, cy);
    // Turns the whole burst by spin * t degrees. Each ray then adds its own angle to this frame,
    // so the rays stay evenly spaced.
    cairo_rotate(cr, spin * t * kPi / 180.0);
    const double len = reach * (0.35 + 0.65 * easeOut(t));
    const double a = color.a * fadeOut(t);
    for (int i = 0; i < count; ++i) {
        ZuSaved ray(cr);
        cairo_rotate(cr, 2 * kPi * i / count);
        cairo_new_path(cr);
        cairo_move_to(cr, len * 0.15, -width / 2);
        cairo_line_to(cr, len, 0);
        cairo_line_to(cr, len * 0.15, width / 2);
        cairo_close_path(cr);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, len, 0);
        ZuAddStop(p, 0, ZuColor{1, 1, 1, a});
        ZuAddStop(p, 0.4, ZuWithAlpha(color, a));
        ZuAddStop(p, 1, ZuWithAlpha(color, 0));
        // Cairo fixes a pattern to the transform in force when it becomes the source, so this must
        // follow the rotation for the gradient to run along the ray.
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    }
}

}  // namespace assetgen
