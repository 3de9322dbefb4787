/*
 * Paints cartoon-style interface and world art with cairo: panels, wells, buttons, badges, clouds,
 * a posed mascot, themed landscapes, planets and a starry map sky. The functions draw straight
 * onto the caller's context, with sizes mostly given as fractions of the requested box, so one
 * call scales to many resolutions. Depth comes from paint order alone: shadows and far shapes
 * first, outlines and highlights last. ZuWorldScene looks up a theme by world number and passes it
 * through decorations and landscape, which build their layers from the hill and peak helpers.
 * Random placement comes from explicit seeds, and nothing is kept between calls.
 */
#include "UiKit.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Effects.h"
#include "Raster.h"

namespace assetgen {
namespace {
constexpr double kPi = 3.14159265358979323846;
}

// Builds the panel as two nested rounded rectangles: a gradient rim, then paper inset by bw.
// Radius and border width are fractions of the shorter side, measured before the shadow padding
// shrinks the box, so turning the shadow on does not change the corner size.
void ZuPanel(cairo_t* cr, double x, double y, double w, double h, const ZuPanelStyle& st) {
    const double m = std::min(w, h);
    const double r = m * st.radius, bw = m * st.borderW;
    const double pad = st.shadow ? m * 0.025 : 0;
    x += pad;
    y += pad;
    w -= 2 * pad;
    // The box loses more height than width so that extra room is left underneath for the shadow.
    // For a 400 by 400 panel pad is 10: the top edge moves down 10, the height becomes 372, and 18
    // units stay free below against 10 above.
    h -= 2 * pad * 1.4;
    auto outer = [&](cairo_t* c) { ZuPathRoundRect(c, x, y, w, h, r); };
    if (st.shadow) ZuShadow(cr, outer, 0, pad * 1.2, pad * 0.8, 0.35);
    // Border: a glossy rim.
    cairo_new_path(cr);
    outer(cr);
    cairo_pattern_t* rim = cairo_pattern_create_linear(0, y, 0, y + h);
    ZuAddStop(rim, 0, ZuLighter(st.border, 0.35));
    ZuAddStop(rim, 0.5, st.border);
    ZuAddStop(rim, 1, ZuDarker(st.border, 0.3));
    cairo_set_source(cr, rim);
    // Preserving the path lets the dark outline below reuse it. The pattern can be destroyed
    // straight away because cairo holds its own reference while it is the current source.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(rim);
    cairo_set_line_width(cr, std::max(2.0, m * 0.008));
    ZuSetColor(cr, ZuDarker(st.border, 0.6));
    cairo_stroke(cr);
    // Inner paper.
    const double ix = x + bw, iy = y + bw, iw = w - 2 * bw, ih = h - 2 * bw;
    auto inner = [&](cairo_t* c) {
        // The inner radius shrinks by less than the border width, which keeps the paper corners
        // rounder than concentric ones would be. The clamp gives square corners instead of a
        // negative radius when the border is thick compared with r.
        ZuPathRoundRect(c, ix, iy, iw, ih, std::max(0.0, r - bw * 0.8));
    };
    cairo_new_path(cr);
    inner(cr);
    cairo_pattern_t* paper = cairo_pattern_create_linear(0, iy, 0, iy + ih);
    ZuAddStop(paper, 0, ZuLighter(st.fill, 0.4));
    ZuAddStop(paper, 1, ZuDarker(st.fill, 0.05));
    cairo_set_source(cr, paper);
    cairo_fill(cr);
    cairo_pattern_destroy(paper);
    {
        // Everything in this block is clipped to the paper, so dots and header cannot spill onto
        // the rim. The final edge stroke after the block needs the clip gone, and relies on keep's
        // scope ending for that.
        ZuSaved keep(cr);
        inner(cr);
        cairo_clip(cr);
        // A faint dot pattern on the paper.
        const double step = m * 0.06;
        for (double py = iy; py < iy + ih; py += step) {
            // Odd rows start half a step to the right, which gives a staggered pattern. With m =
            // 400 the step is 24 and odd rows shift by 12. The circles gather in one path and are
            // filled together after the loops.
            const bool odd = int((py - iy) / step) % 2;
            for (double px = ix + (odd ? step / 2 : 0); px < ix + iw; px += step)
                ZuPathCircle(cr, px, py, m * 0.006);
        }
        ZuSetColor(cr, ZuWithAlpha(ZuDarker(st.fill, 0.4), 0.08));
        cairo_fill(cr);
        if (st.header) {
            const double hy = y + h * st.headerTop, hh = h * st.headerHeight;
            // The band takes 68% of the paper width, with 16% left on both sides to centre it. Its
            // top and height are fractions of the padded panel height, and the corner radius of
            // half its height gives it round ends.
            const double hx = ix + iw * 0.16, hw = iw * 0.68;
            ZuShadow(
                cr, [&](cairo_t* c) { ZuPathRoundRect(c, hx, hy + bw * 0.4, hw, hh, hh * 0.5); }, 0,
                hh * 0.06, hh * 0.05, 0.25);
            ZuToonStyle band{st.headerColor, std::max(1.5, m * 0.006), {}, true, 0.45, 0.25, 0.3};
            ZuToon(
                cr, [&](cairo_t* c) { ZuPathRoundRect(c, hx, hy + bw * 0.4, hw, hh, hh * 0.5); },
                band);
        }
        // Inner highlight rim.
        cairo_new_path(cr);
        inner(cr);
        // This stroke is centred on the clip edge, so only its inner half shows. With m = 400 it
        // is 4 wide and 2 remain visible; the 2.4 wide dark line drawn after the block then covers
        // about 1.2 of those, leaving a thin light line inside the dark one.
        cairo_set_line_width(cr, std::max(1.5, m * 0.01));
        cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
        cairo_stroke(cr);
    }
    cairo_new_path(cr);
    inner(cr);
    cairo_set_line_width(cr, std::max(1.5, m * 0.006));
    ZuSetColor(cr, ZuWithAlpha(ZuDarker(st.border, 0.5), 0.8));
    cairo_stroke(cr);
    // Glints on the rim.
    ZuSparkle(cr, x + w - r * 0.9, y + r * 0.7, bw * 0.9, ZuColor{1, 1, 1, 0.9});
}

// Looks sunken because the shading is the reverse of the panel and button: dark at the top edge,
// the plain fill colour from 20% down, then lighter towards the bottom. The outline is centred on
// the edge, so half its width falls outside the given rectangle.
void ZuWell(cairo_t* cr, double x, double y, double w, double h, double radius,
            const ZuColor& fill) {
    ZuSaved keep(cr);
    ZuPathRoundRect(cr, x, y, w, h, radius);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + h);
    ZuAddStop(p, 0, ZuDarker(fill, 0.12));
    ZuAddStop(p, 0.2, fill);
    ZuAddStop(p, 1, ZuLighter(fill, 0.25));
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    cairo_set_line_width(cr, std::max(1.5, std::min(w, h) * 0.02));
    ZuSetColor(cr, ZuWithAlpha(ZuDarker(fill, 0.45), 0.6));
    cairo_stroke(cr);
}

// Makes a raised button from two equal shapes, a dark one shifted down by lip and the bright face
// above it, which together fill the padded height. A negative radius asks for a pill shape;
// otherwise radius is a fraction of the shorter side.
void ZuButtonBody(cairo_t* cr, double x, double y, double w, double h, const ZuColor& base,
                  double radius) {
    const double m = std::min(w, h);
    const double pad = m * 0.06;
    x += pad;
    y += pad;
    w -= 2 * pad;
    h -= 2 * pad;
    const double lip = h * 0.1;
    // For a 200 by 100 button pad is 6, the inner height 88 and lip 8.8, so the face is 79.2 high.
    // A negative radius then gives 39.6, exactly half the face height. Using the full height here
    // would ask for more radius than the face can hold.
    const double r = radius < 0 ? (h - lip) / 2 : radius * m;
    auto face = [&](cairo_t* c) { ZuPathRoundRect(c, x, y, w, h - lip, r); };
    auto below = [&](cairo_t* c) { ZuPathRoundRect(c, x, y + lip, w, h - lip, r); };
    ZuShadow(cr, below, 0, pad * 0.6, pad * 0.6, 0.3);
    ZuFlat(cr, below, ZuDarker(base, 0.42), std::max(1.5, m * 0.03), ZuDarker(base, 0.7));
    cairo_new_path(cr);
    face(cr);
    // The face outline is stroked before the face is filled, so the fill hides its inner half.
    // With m = 100 the pen is 6 wide and 3 units stay visible around the face. Filling first would
    // let the line eat into the gradient.
    cairo_set_line_width(cr, std::max(3.0, m * 0.06));
    ZuSetColor(cr, ZuDarker(base, 0.7));
    cairo_stroke(cr);
    cairo_new_path(cr);
    face(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + h - lip);
    ZuAddStop(p, 0, ZuLighter(base, 0.35));
    ZuAddStop(p, 0.55, base);
    ZuAddStop(p, 1, ZuDarker(base, 0.18));
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // From here to the end of the function drawing is clipped to the face, so neither the gloss
    // nor the glint can reach the lip or the outline.
    ZuSaved keep(cr);
    face(cr);
    cairo_clip(cr);
    // Gloss over the top half, inset from the rim.
    const double gi = (h - lip) * 0.1;
    ZuPathRoundRect(cr, x + gi * 1.5, y + gi * 0.7, w - 3 * gi, (h - lip) * 0.42,
                    std::max(0.0, r - gi));
    // The gloss shape ends at 0.07 + 0.42 = 0.49 of the face height, just before the gradient does
    // at 0.5. Its lower edge is therefore almost at the faintest value, 0.08, and does not show as
    // a hard line.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y, 0, y + (h - lip) * 0.5);
    ZuAddStop(g, 0, ZuColor{1, 1, 1, 0.65});
    ZuAddStop(g, 1, ZuColor{1, 1, 1, 0.08});
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    ZuPathCircle(cr, x + r * 0.8, y + (h - lip) * 0.3, (h - lip) * 0.07);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
    cairo_fill(cr);
}

// The shadow and body circles use 0.92 and 0.9 of r, which leaves a margin inside the requested
// radius for the outline and the shadow's offset. The translucent ring goes on last, over the
// shaded body.
void ZuRoundBadge(cairo_t* cr, double cx, double cy, double r, const ZuColor& base) {
    ZuShadow(
        cr, [&](cairo_t* c) { ZuPathCircle(c, cx, cy, r * 0.92); }, 0, r * 0.06, r * 0.05, 0.3);
    ZuToonStyle st{base, std::max(1.5, r * 0.07), {}, true, 0.55, 0.3, 0.45};
    ZuToon(
        cr, [&](cairo_t* c) { ZuPathCircle(c, cx, cy, r * 0.9); }, st);
    ZuRing(cr, cx, cy, r * 0.76, r * 0.05, ZuColor{1, 1, 1, 0.45});
}

// Builds a cloud from a row of circles on an arch, one fixed circle in the middle and a
// pill-shaped base that closes the gaps below. The seed fixes the number of puffs and their sizes,
// so the same seed and size give the same cloud. An outline of zero or less draws no edge.
void ZuCloud(cairo_t* cr, double cx, double cy, double w, double h, uint64_t seed,
             const ZuColor& tint, double outline) {
    ZuRandom rnd(seed);
    struct Puff {
        double x, y, r;
    };
    std::vector<Puff> puffs;
    const int n = 5 + rnd.below(2);
    for (int i = 0; i < n; ++i) {
        // Puffs sit at the centres of n equal slots. With n = 5, u runs 0.1, 0.3, 0.5, 0.7, 0.9,
        // so x goes from cx - 0.304w to cx + 0.304w. Before the random factor, the radius is about
        // 0.30h at the ends and 0.44h in the middle, where the puff also sits highest.
        const double u = (i + 0.5) / n;
        const double x = cx - w * 0.38 + w * 0.76 * u;
        const double arch = std::sin(u * kPi);
        const double r = h * (0.24 + 0.2 * arch) * rnd.range(0.9, 1.1);
        puffs.push_back({x, cy + h * 0.12 - arch * h * 0.16, r});
    }
    puffs.push_back({cx, cy + h * 0.16, h * 0.28});
    auto path = [&](cairo_t* c) {
        for (const Puff& p : puffs) ZuPathCircle(c, p.x, p.y, p.r);
        ZuPathRoundRect(c, cx - w * 0.4, cy + h * 0.02, w * 0.8, h * 0.34, h * 0.17);
    };
    // Stroke every puff first, then fill them all: only the outside outline remains.
    if (outline > 0) {
        cairo_new_path(cr);
        path(cr);
        // The later fill covers the inner half of the stroke, so the pen is twice the wanted
        // width: an outline of 3 is stroked at 6 and 3 units remain outside the shape.
        cairo_set_line_width(cr, outline * 2);
        ZuSetColor(cr, ZuDarker(tint, 0.35));
        cairo_stroke(cr);
    }
    cairo_new_path(cr);
    path(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, cy - h * 0.5, 0, cy + h * 0.5);
    ZuAddStop(p, 0, ZuLighter(tint, 0.6));
    ZuAddStop(p, 0.6, tint);
    ZuAddStop(p, 1, ZuDarker(tint, 0.12));
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    ZuPathEllipse(cr, cx - w * 0.12, cy - h * 0.1, w * 0.16, h * 0.07);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
    cairo_fill(cr);
}

// Paints the mascot back to front around (cx, cy), with s as the width of the body. Feet, arms and
// horns come first so the body hides the ends where they join it; face, tear, cap and sparks go on
// top. Moving the body earlier would expose the joints.
void ZuMascot(cairo_t* cr, double cx, double cy, double s, ZuMascotPose pose) {
    ZuSaved keep(cr);
    const ZuColor fur = ZuRgb(0x3fc6b0);
    const ZuColor ink = ZuRgb(0x1c3b3a);
    const double lw = std::max(2.0, s * 0.025);
    auto limb = [&](double x0, double y0, double x1, double y1) {
        cairo_new_path(cr);
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x1, y1);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        // The limb is stroked twice along one path: a wide ink line, then a narrower fur line that
        // leaves ink showing on both sides. With s = 200, lw is 5, so the pens are 38 and 28 wide
        // and the outline is 5. The round caps carry that outline around the hand as well.
        cairo_set_line_width(cr, s * 0.14 + lw * 2);
        ZuSetColor(cr, ink);
        cairo_stroke_preserve(cr);
        cairo_set_line_width(cr, s * 0.14);
        ZuSetColor(cr, ZuDarker(fur, 0.1));
        cairo_stroke(cr);
    };
    // Feet.
    for (int side = -1; side <= 1; side += 2) {
        ZuToon(
            cr,
            [&](cairo_t* c) {
                ZuPathEllipse(c, cx + side * s * 0.2, cy + s * 0.44, s * 0.14, s * 0.08);
            },
            ZuToonStyle{ZuDarker(fur, 0.15), lw, ink, false, 0.3, 0.2, 0.3});
    }
    // Arms by pose.
    const double ay = cy + s * 0.05;
    // Cairo's y axis points down, so a hand at cy minus something is raised. Victory lifts both
    // hands, Hello lifts only the one on the right of the picture, and the last branch, used by
    // Sad and Shop, lets both hang.
    if (pose == ZuMascotPose::Victory) {
        limb(cx - s * 0.4, ay, cx - s * 0.62, cy - s * 0.42);
        limb(cx + s * 0.4, ay, cx + s * 0.62, cy - s * 0.42);
    } else if (pose == ZuMascotPose::Hello) {
        limb(cx - s * 0.42, ay, cx - s * 0.58, cy + s * 0.28);
        limb(cx + s * 0.4, ay, cx + s * 0.66, cy - s * 0.36);
    } else {
        limb(cx - s * 0.42, ay, cx - s * 0.56, cy + s * 0.3);
        limb(cx + s * 0.42, ay, cx + s * 0.56, cy + s * 0.3);
    }
    // Little horns and the round furry body.
    for (int side = -1; side <= 1; side += 2) {
        ZuToon(
            cr,
            [&](cairo_t* c) {
                ZuPathRoundPolygon(c,
                                   {{cx + side * s * 0.18, cy - s * 0.4},
                                    {cx + side * s * 0.34, cy - s * 0.66},
                                    {cx + side * s * 0.36, cy - s * 0.34}},
                                   s * 0.04);
            },
            ZuToonStyle{ZuRgb(0xffd87a), lw, ink, false, 0.5, 0.2, 0.3});
    }
    ZuToon(
        cr, [&](cairo_t* c) { ZuPathEllipse(c, cx, cy, s * 0.5, s * 0.47); },
        ZuToonStyle{pose == ZuMascotPose::Sad ? ZuHueShift(fur, 15, 0.7, 0.9) : fur, lw * 1.4, ink,
                    false, 0.55, 0.35, 0.45});
    // Belly.
    ZuPathEllipse(cr, cx, cy + s * 0.18, s * 0.3, s * 0.22);
    cairo_set_source_rgba(cr, 1, 1, 0.9, 0.35);
    cairo_fill(cr);
    ZuFaceStyle face;
    face.ink = ink;
    // The switch has no default, so a pose without a case here would keep whatever ZuFaceStyle
    // starts with, apart from the ink colour set above.
    switch (pose) {
        case ZuMascotPose::Hello:
            face.eyes = ZuEyes::Sparkly;
            face.mouth = ZuMouth::Chomp;
            break;
        case ZuMascotPose::Victory:
            face.eyes = ZuEyes::Happy;
            face.mouth = ZuMouth::Grin;
            break;
        case ZuMascotPose::Sad:
            face.eyes = ZuEyes::Round;
            face.mouth = ZuMouth::Sad;
            face.lookY = 0.8;
            break;
        case ZuMascotPose::Shop:
            face.eyes = ZuEyes::Sparkly;
            face.mouth = ZuMouth::Open;
            break;
    }
    ZuFace(cr, cx, cy - s * 0.06, s * 0.78, face);
    if (pose == ZuMascotPose::Sad) {
        ZuToon(
            cr, [&](cairo_t* c) { ZuPathDrop(c, cx + s * 0.28, cy + s * 0.04, s * 0.05); },
            ZuToonStyle{ZuRgb(0x7fd0ff), lw * 0.6, ZuRgb(0x2a6a9a), false, 0.7, 0.1, 0.5});
    }
    if (pose == ZuMascotPose::Shop) {
        // A striped shopkeeper's cap.
        ZuToon(
            cr,
            [&](cairo_t* c) {
                // Starting a new sub-path stops cairo_arc from joining a leftover current point to
                // the arc with a line. With y pointing down, the sweep from kPi to 2 * kPi runs
                // over the top, giving a dome whose flat base is then covered by the brim.
                cairo_new_sub_path(c);
                cairo_arc(c, cx, cy - s * 0.36, s * 0.26, kPi, 2 * kPi);
                cairo_close_path(c);
            },
            ZuToonStyle{ZuRgb(0xff5a6a), lw, ink, false, 0.5, 0.2, 0.35});
        ZuToon(
            cr,
            [&](cairo_t* c) {
                ZuPathRoundRect(c, cx - s * 0.34, cy - s * 0.4, s * 0.68, s * 0.08, s * 0.04);
            },
            ZuToonStyle{ZuRgb(0xfff3dc), lw, ink, false, 0.3, 0.1, 0.2});
    }
    if (pose == ZuMascotPose::Victory) {
        ZuSparks(cr, cx, cy - s * 0.1, 0.55, 9, s * 0.07, s * 0.9, ZuColor{1, 1, 1, 1}, 77, true);
    }
}

namespace {

void layerHills(cairo_t* cr, double w, double h, double base, double amp, double freq, double phase,
                const ZuColor& c) {
    cairo_new_path(cr);
    cairo_move_to(cr, 0, h);
    for (int i = 0; i <= 64; ++i) {
        const double x = w * i / 64.0;
        const double y = base + amp * (0.6 * std::sin(x / w * freq * 2 * kPi + phase) +
                                       0.4 * std::sin(x / w * freq * 5.1 * kPi + phase * 1.7));
        cairo_line_to(cr, x, y);
    }
    cairo_line_to(cr, w, h);
    cairo_close_path(cr);
    // The gradient starts at the highest point the crest can reach, so tones line up along the
    // whole layer instead of following each hump.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, base - amp, 0, h);
    ZuAddStop(p, 0, ZuLighter(c, 0.15));
    ZuAddStop(p, 1, ZuDarker(c, 0.25));
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    cairo_set_line_width(cr, std::max(2.0, h * 0.004));
    ZuSetColor(cr, ZuWithAlpha(ZuLighter(c, 0.5), 0.6));
    cairo_stroke(cr);
}

// Chooses what layerPeaks paints on the tips. None skips that step, and only Lava adds the glow
// after the peaks are done.
enum class Caps { None, Snow, Lava };

// A row of soft-topped peaks, each lit on its left face, standing on a common foot; caps
// of snow or glowing lava.
void layerPeaks(cairo_t* cr, double w, double h, double base, double amp, int count, uint64_t seed,
                const ZuColor& c, Caps caps) {
    ZuRandom rnd(seed);
    // Paints and outlines whatever path is current, so callers must build the path first. The
    // gradient ends at the scene bottom whatever top is, which lets peaks of different heights
    // darken towards the same tone. The path is used up afterwards.
    auto fill = [&](double top) {
        cairo_pattern_t* p = cairo_pattern_create_linear(0, top, 0, h);
        ZuAddStop(p, 0, ZuLighter(c, 0.1));
        ZuAddStop(p, 1, ZuDarker(c, 0.3));
        cairo_set_source(cr, p);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(p);
        cairo_set_line_width(cr, std::max(2.0, h * 0.004));
        ZuSetColor(cr, ZuWithAlpha(ZuDarker(c, 0.4), 0.6));
        cairo_stroke(cr);
    };
    for (int i = 0; i < count; ++i) {
        // Three random draws per peak, in this order: position, height, half width. Adding or
        // reordering draws changes the peaks that follow. With count = 5 a slot is 0.2w wide and a
        // peak spans 0.24w to 0.34w, so neighbours usually overlap into a ridge.
        const double x = w * (i + 0.5) / count + rnd.range(-w * 0.04, w * 0.04);
        const double top = base - amp * rnd.range(0.55, 1.0);
        const double half = w / count * rnd.range(0.6, 0.85);
        const std::vector<std::pair<double, double>> tri = {
            {x - half, base + amp * 0.2}, {x, top}, {x + half, base + amp * 0.2}};
        cairo_new_path(cr);
        ZuPathRoundPolygon(cr, tri, amp * 0.1);
        fill(top);
        // The clip must last for this peak only. Clips intersect, so one carried into the next
        // pass would cut away most of the next peak. Keeping the guard inside the loop body also
        // covers the early continue below. The triangle is built again because the fill used up
        // the path.
        ZuSaved keep(cr);
        cairo_new_path(cr);
        ZuPathRoundPolygon(cr, tri, amp * 0.1);
        cairo_clip(cr);
        cairo_new_path(cr);
        // The lit area is a rough triangle reaching well above and beyond the peak, and the clip
        // trims it to the left slope. Its right side runs almost straight down, just left of the
        // tip.
        cairo_move_to(cr, x, top - amp);
        cairo_line_to(cr, x - half * 1.2, base + amp * 0.3);
        cairo_line_to(cr, x - half * 0.05, base + amp * 0.3);
        cairo_close_path(cr);
        ZuSetColor(cr, ZuWithAlpha(ZuLighter(c, 0.4), 0.22));
        cairo_fill(cr);
        if (caps == Caps::None) continue;
        // The cap reaches down 26% of the peak's height, so a peak 100 high has its cap edge about
        // 26 below the tip. The shape is a wide box with a wavy lower edge, again cut to the
        // slopes by the clip.
        const double sh = (base - top) * 0.26;
        cairo_new_path(cr);
        cairo_move_to(cr, x - half, top - sh);
        cairo_line_to(cr, x + half, top - sh);
        cairo_line_to(cr, x + half, top + sh);
        cairo_curve_to(cr, x + half * 0.2, top + sh * 0.8, x + half * 0.1, top + sh * 1.3, x,
                       top + sh);
        cairo_curve_to(cr, x - half * 0.1, top + sh * 0.7, x - half * 0.2, top + sh * 1.3, x - half,
                       top + sh);
        cairo_close_path(cr);
        if (caps == Caps::Snow) {
            cairo_set_source_rgba(cr, 1, 1, 1, 0.92);
            cairo_fill(cr);
        } else {
            cairo_pattern_t* lava = cairo_pattern_create_linear(0, top, 0, top + sh * 1.2);
            ZuAddStop(lava, 0, ZuRgb(0xffe27a));
            ZuAddStop(lava, 1, ZuRgb(0xff5a1f));
            cairo_set_source(cr, lava);
            cairo_fill(cr);
            cairo_pattern_destroy(lava);
        }
    }
    if (caps == Caps::Lava) {
        ZuRandom glow(seed + 5);
        // The glow waits until the peaks are finished so that a later peak cannot cover an earlier
        // one's light. It sits at the slot centres, without the random shift the peaks got.
        for (int i = 0; i < count; ++i)
            ZuFlash(cr, w * (i + 0.5) / count, base - amp * 0.8, amp * 0.3, 0.25);
    }
    cairo_new_path(cr);
    // The common foot starts at base + 0.12 amp while the peaks end at base + 0.2 amp, so their
    // bottom edges are hidden. The 4 extra units on both sides push the outline's vertical edges
    // out of view for line widths up to 8, that is for h up to 2000.
    cairo_rectangle(cr, -4, base + amp * 0.12, w + 8, h);
    fill(base);
}

// Little flowers along the bottom of a meadow.
void flowers(cairo_t* cr, double w, double h, const ZuWorldTheme& t, uint64_t seed) {
    ZuRandom rnd(seed);
    const double m = std::min(w, h);
    for (int i = 0; i < 18; ++i) {
        const double x = rnd.range(0, w), y = h * rnd.range(0.88, 0.98),
                     r = m * rnd.range(0.008, 0.014);
        const ZuColor petal = ZuHueShift(t.accent, rnd.range(-60, 60), 0.8);
        for (int k = 0; k < 5; ++k) {
            // Five petals sit 72 degrees apart on a circle of radius r. Neighbouring centres are
            // about 1.18r apart and the petals are 1.5r across, so they overlap. They share one
            // path and one fill, followed by the yellow centre on top.
            const double a = k * 2 * kPi / 5;
            ZuPathCircle(cr, x + std::cos(a) * r, y + std::sin(a) * r, r * 0.75);
        }
        ZuSetColor(cr, ZuWithAlpha(petal, 0.9));
        cairo_fill(cr);
        ZuPathCircle(cr, x, y, r * 0.55);
        ZuSetColor(cr, ZuRgb(0xfff3b0));
        cairo_fill(cr);
    }
}

// Scatters the theme's air effects over the sky. It runs before landscape, so items placed low,
// such as snow or bubbles, end up behind the ground. Most shapes scale with the shorter side,
// while positions spread over w and h.
void decorations(cairo_t* cr, double w, double h, const ZuWorldTheme& t, uint64_t seed) {
    ZuRandom rnd(seed);
    const double m = std::min(w, h);
    switch (t.decor) {
        case ZuDecor::Clouds:
            for (int i = 0; i < 5; ++i) {
                ZuSaved keep(cr);
                // The cloud is drawn into a group and then painted once at 0.85. Setting the
                // transparency on its parts instead would make the highlight and body show through
                // one another. Adding i to the seed gives the five clouds different shapes.
                cairo_push_group(cr);
                ZuCloud(cr, rnd.range(0, w), rnd.range(h * 0.05, h * 0.4), m * rnd.range(0.25, 0.4),
                        m * rnd.range(0.1, 0.16), seed + i, ZuColor{1, 1, 1, 1}, 0);
                cairo_pop_group_to_source(cr);
                cairo_paint_with_alpha(cr, 0.85);
            }
            break;
        case ZuDecor::Stars:
            for (int i = 0; i < 70; ++i) {
                const double x = rnd.range(0, w), y = rnd.range(0, h * 0.6),
                             r = m * rnd.range(0.003, 0.012);
                // Indexes 0, 7, 14 and so on up to 63 become sparkles, 10 of the 70; the other 60
                // are plain dots with a random brightness.
                if (i % 7 == 0)
                    ZuSparkle(cr, x, y, r * 2.5, ZuWithAlpha(t.accent, 0.9));
                else {
                    ZuPathCircle(cr, x, y, r);
                    cairo_set_source_rgba(cr, 1, 1, 0.95, rnd.range(0.4, 0.95));
                    cairo_fill(cr);
                }
            }
            break;
        case ZuDecor::Bubbles:
            for (int i = 0; i < 26; ++i) {
                const double x = rnd.range(0, w), y = rnd.range(0, h),
                             r = m * rnd.range(0.008, 0.03);
                ZuRing(cr, x, y, r, r * 0.18, ZuColor{1, 1, 1, 0.5});
                ZuPathCircle(cr, x - r * 0.35, y - r * 0.35, r * 0.22);
                cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
                cairo_fill(cr);
            }
            break;
        case ZuDecor::Snow:
            for (int i = 0; i < 60; ++i) {
                ZuPathCircle(cr, rnd.range(0, w), rnd.range(0, h), m * rnd.range(0.003, 0.009));
                cairo_set_source_rgba(cr, 1, 1, 1, rnd.range(0.5, 0.95));
                cairo_fill(cr);
            }
            break;
        case ZuDecor::Leaves:
            for (int i = 0; i < 16; ++i) {
                ZuSaved keep(cr);
                // Moving first and rotating second turns the leaf about its own centre. The guard
                // at the top of the loop has to undo both on every pass, or the offsets would add
                // up and carry later leaves out of the scene.
                cairo_translate(cr, rnd.range(0, w), rnd.range(0, h * 0.7));
                cairo_rotate(cr, rnd.range(0, 2 * kPi));
                const double s = m * rnd.range(0.012, 0.025);
                ZuToon(
                    cr, [s](cairo_t* c) { ZuPathEllipse(c, 0, 0, s * 1.6, s * 0.7); },
                    ZuToonStyle{ZuHueShift(t.accent, rnd.range(-20, 20)),
                                s * 0.15,
                                {},
                                true,
                                0.3,
                                0.1,
                                0.3});
            }
            break;
        case ZuDecor::Sparkles:
            for (int i = 0; i < 22; ++i) {
                ZuSparkle(cr, rnd.range(0, w), rnd.range(0, h * 0.75), m * rnd.range(0.008, 0.022),
                          ZuWithAlpha(ZuLighter(t.accent, 0.4), rnd.range(0.5, 0.9)));
            }
            break;
        case ZuDecor::Embers:
            for (int i = 0; i < 40; ++i) {
                const double x = rnd.range(0, w), y = rnd.range(h * 0.2, h),
                             r = m * rnd.range(0.002, 0.007);
                // The flash, three times the ember's radius, goes under the solid dot so the core
                // stays crisp.
                ZuFlash(cr, x, y, r * 3, 0.7);
                ZuPathCircle(cr, x, y, r);
                ZuSetColor(cr, ZuWithAlpha(t.accent, 0.9));
                cairo_fill(cr);
            }
            break;
        case ZuDecor::Petals:
            for (int i = 0; i < 24; ++i) {
                ZuSaved keep(cr);
                cairo_translate(cr, rnd.range(0, w), rnd.range(0, h));
                cairo_rotate(cr, rnd.range(0, 2 * kPi));
                const double s = m * rnd.range(0.008, 0.016);
                ZuPathHeart(cr, 0, 0, s * 2);
                ZuSetColor(cr, ZuWithAlpha(ZuLighter(t.accent, 0.3), 0.8));
                cairo_fill(cr);
            }
            break;
    }
}

// Stacks ground layers from far to near, with later layers covering earlier ones and a base that
// moves down the scene. One random phase is shared, and adding a different offset per layer keeps
// the crests from lining up.
void landscape(cairo_t* cr, double w, double h, const ZuWorldTheme& t, uint64_t seed) {
    ZuRandom rnd(seed);
    const double ph = rnd.range(0, 6);
    switch (t.landscape) {
        case ZuLandscape::Hills:
            layerHills(cr, w, h, h * 0.62, h * 0.06, 1.3, ph, t.far);
            layerHills(cr, w, h, h * 0.74, h * 0.05, 1.8, ph + 2, t.mid);
            layerHills(cr, w, h, h * 0.86, h * 0.04, 2.4, ph + 4, t.near);
            flowers(cr, w, h, t, seed + 7);
            break;
        case ZuLandscape::Mountains:
            layerPeaks(cr, w, h, h * 0.66, h * 0.3, 5, seed, t.far,
                       t.decor == ZuDecor::Embers ? Caps::Lava : Caps::Snow);
            layerPeaks(cr, w, h, h * 0.78, h * 0.2, 7, seed + 1, t.mid, Caps::None);
            layerHills(cr, w, h, h * 0.9, h * 0.03, 2, ph, t.near);
            break;
        case ZuLandscape::Dunes:
            layerHills(cr, w, h, h * 0.6, h * 0.08, 0.9, ph, t.far);
            layerHills(cr, w, h, h * 0.72, h * 0.07, 1.2, ph + 1, t.mid);
            layerHills(cr, w, h, h * 0.85, h * 0.06, 1.6, ph + 3, t.near);
            break;
        case ZuLandscape::Waves:
            for (int k = 0; k < 3; ++k) {
                const ZuColor c = k == 0 ? t.far : (k == 1 ? t.mid : t.near);
                // Many low ripples instead of hills: for k = 0, 1, 2 the base is 0.6h, 0.72h,
                // 0.84h and the frequency 6, 8, 10, at a height of only 0.015h.
                layerHills(cr, w, h, h * (0.6 + 0.12 * k), h * 0.015, 6 + 2 * k, ph + k, c);
            }
            break;
        case ZuLandscape::Candy: {
            layerHills(cr, w, h, h * 0.66, h * 0.05, 1.5, ph, t.far);
            for (int i = 0; i < 7; ++i) {
                // Lollipop trees.
                const double x = w * (i + 0.5) / 7 + rnd.range(-w * 0.03, w * 0.03),
                             y = h * rnd.range(0.6, 0.7);
                const double r = std::min(w, h) * rnd.range(0.035, 0.06);
                cairo_new_path(cr);
                cairo_move_to(cr, x, y);
                cairo_line_to(cr, x, y + r * 3);
                cairo_set_line_width(cr, r * 0.25);
                cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
                cairo_stroke(cr);
                ZuToon(
                    cr, [&](cairo_t* c) { ZuPathCircle(c, x, y, r); },
                    ZuToonStyle{ZuHueShift(t.accent, rnd.range(-40, 40)),
                                r * 0.08,
                                {},
                                true,
                                0.5,
                                0.2,
                                0.4});
                ZuRing(cr, x, y, r * 0.55, r * 0.18, ZuColor{1, 1, 1, 0.6});
            }
            layerHills(cr, w, h, h * 0.8, h * 0.04, 2, ph + 2, t.mid);
            layerHills(cr, w, h, h * 0.9, h * 0.03, 2.6, ph + 4, t.near);
            break;
        }
        case ZuLandscape::Forest: {
            layerHills(cr, w, h, h * 0.64, h * 0.05, 1.4, ph, t.far);
            for (int i = 0; i < 11; ++i) {
                const double x = w * (i + 0.5) / 11 + rnd.range(-w * 0.02, w * 0.02),
                             y = h * rnd.range(0.66, 0.76);
                const double r = std::min(w, h) * rnd.range(0.04, 0.065);
                // The trunk starts at the crown's centre line and is painted first, so the three
                // overlapping leaf circles hide its top.
                cairo_rectangle(cr, x - r * 0.15, y, r * 0.3, r * 1.5);
                ZuSetColor(cr, ZuRgb(0x7a4a2a));
                cairo_fill(cr);
                ZuToon(
                    cr,
                    [&](cairo_t* c) {
                        ZuPathCircle(c, x, y - r * 0.2, r);
                        ZuPathCircle(c, x - r * 0.6, y + r * 0.2, r * 0.7);
                        ZuPathCircle(c, x + r * 0.6, y + r * 0.2, r * 0.7);
                    },
                    ZuToonStyle{
                        ZuHueShift(t.mid, rnd.range(-10, 10)), r * 0.06, {}, true, 0.3, 0.25, 0.3});
            }
            layerHills(cr, w, h, h * 0.86, h * 0.03, 2.2, ph + 3, t.near);
            break;
        }
        case ZuLandscape::Crystals: {
            layerHills(cr, w, h, h * 0.68, h * 0.04, 1.2, ph, t.far);
            for (int i = 0; i < 9; ++i) {
                const double x = w * (i + 0.5) / 9 + rnd.range(-w * 0.02, w * 0.02),
                             y = h * rnd.range(0.7, 0.82);
                const double s = std::min(w, h) * rnd.range(0.06, 0.12);
                ZuToon(
                    cr,
                    [&](cairo_t* c) {
                        ZuPathRoundPolygon(c,
                                           {{x - s * 0.25, y},
                                            {x - s * 0.2, y - s * 0.9},
                                            {x, y - s * 1.2},
                                            {x + s * 0.2, y - s * 0.9},
                                            {x + s * 0.25, y}},
                                           s * 0.04);
                    },
                    ZuToonStyle{ZuHueShift(t.accent, rnd.range(-30, 30), 0.8),
                                s * 0.04,
                                {},
                                true,
                                0.7,
                                0.2,
                                0.5});
            }
            layerHills(cr, w, h, h * 0.88, h * 0.02, 2, ph + 2, t.near);
            break;
        }
        case ZuLandscape::Craters: {
            layerHills(cr, w, h, h * 0.7, h * 0.03, 1.0, ph, t.far);
            for (int i = 0; i < 8; ++i) {
                const double x = rnd.range(0, w), y = h * rnd.range(0.76, 0.95),
                             r = std::min(w, h) * rnd.range(0.03, 0.07);
                ZuPathEllipse(cr, x, y, r, r * 0.35);
                ZuSetColor(cr, ZuWithAlpha(ZuDarker(t.far, 0.35), 0.7));
                cairo_fill(cr);
                // The lighter floor is smaller and shifted up by 0.06r, which makes the dark rim
                // uneven: about 0.04r shows at the top and 0.16r at the bottom, so the crater
                // reads as a hollow.
                ZuPathEllipse(cr, x, y - r * 0.06, r * 0.8, r * 0.25);
                ZuSetColor(cr, ZuWithAlpha(ZuLighter(t.far, 0.2), 0.5));
                cairo_fill(cr);
            }
            break;
        }
    }
}

}  // namespace

// Paints a whole backdrop over the rectangle from (0, 0) to (w, h). The order matters: sky, glow
// and rays, then decorations, then ground, then the vignette over everything. Seeds depend only on
// the world number, so a world looks the same on each run at a given size.
void ZuWorldScene(cairo_t* cr, double w, double h, int world) {
    const ZuWorldTheme& t = ZuWorldThemeOf(world);
    // The gradient stops at 75% of the height. Cairo extends the last colour past the end of a
    // gradient by default, so the rest of the sky is plain skyBottom.
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, h * 0.75);
    ZuAddStop(sky, 0, t.skyTop);
    ZuAddStop(sky, 1, t.skyBottom);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, sky);
    cairo_fill(cr);
    cairo_pattern_destroy(sky);
    // A soft sun or moon glow behind everything.
    const double m = std::min(w, h);
    cairo_pattern_t* sun =
        cairo_pattern_create_radial(w * 0.78, h * 0.2, 0, w * 0.78, h * 0.2, m * 0.45);
    ZuAddStop(sun, 0, ZuWithAlpha(ZuLighter(t.accent, 0.5), 0.75));
    ZuAddStop(sun, 0.2, ZuWithAlpha(t.accent, 0.35));
    // The glow fades to zero alpha at its outer radius, and that stop extends outwards, so filling
    // the whole scene changes only the disc.
    ZuAddStop(sun, 1, ZuWithAlpha(t.accent, 0));
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, sun);
    cairo_fill(cr);
    cairo_pattern_destroy(sun);
    // Sunburst rays, very faint.
    {
        ZuSaved keep(cr);
        cairo_translate(cr, w * 0.78, h * 0.2);
        for (int i = 0; i < 16; ++i) {
            // The rotation builds up, one sixteenth of a turn per pass, and cairo transforms
            // points as they are added, so earlier rays stay where they were. Each ray is about 7
            // degrees wide in a 22.5 degree step. All sixteen share one fill.
            cairo_rotate(cr, 2 * kPi / 16);
            cairo_move_to(cr, 0, 0);
            cairo_line_to(cr, m * 2, -m * 0.12);
            cairo_line_to(cr, m * 2, m * 0.12);
            cairo_close_path(cr);
        }
        cairo_set_source_rgba(cr, 1, 1, 1, 0.045);
        cairo_fill(cr);
    }
    decorations(cr, w, h, t, 9000 + world);
    landscape(cr, w, h, t, 9100 + world);
    // Vignette keeps the board area calm and the edges framed.
    cairo_pattern_t* v =
        cairo_pattern_create_radial(w / 2, h / 2, m * 0.35, w / 2, h / 2, std::hypot(w, h) * 0.6);
    ZuAddStop(v, 0, ZuColor{0, 0, 0, 0});
    ZuAddStop(v, 1, ZuColor{0, 0, 0, 0.28});
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, v);
    cairo_fill(cr);
    cairo_pattern_destroy(v);
}

// Paints a planet in the world's colours, passing the ring behind and in front by drawing its far
// half before the body and its near half after the surface. The drawing is wider than r: the moon
// can reach 1.66r sideways, so callers need to leave room for it.
void ZuPlanet(cairo_t* cr, double cx, double cy, double r, int world) {
    const ZuWorldTheme& t = ZuWorldThemeOf(world);
    ZuRandom rnd(9300 + world);
    ZuGlow(
        cr, [&](cairo_t* c) { ZuPathCircle(c, cx, cy, r); },
        ZuWithAlpha(ZuLighter(t.accent, 0.4), 0.5), r * 0.12);
    // Worlds 1, 4, 7 and so on get a ring.
    const bool ring = world % 3 == 1;
    // The ring's path is built squashed, then stroked with an unsquashed pen.
    auto ringPath = [&](cairo_t* c, bool front) {
        cairo_save(c);
        cairo_translate(c, cx, cy);
        cairo_rotate(c, -0.35);
        // The squash turns the circle into an ellipse 1.55r by about 0.43r, tilted by roughly 20
        // degrees. Restoring does not discard the path, because cairo keeps it outside the saved
        // state. Angles 0 to kPi are the lower half here, which passes in front.
        cairo_scale(c, 1, 0.28);
        cairo_new_path(c);
        if (front)
            cairo_arc(c, 0, 0, r * 1.55, 0, kPi);
        else
            cairo_arc(c, 0, 0, r * 1.55, kPi, 2 * kPi);
        cairo_restore(c);
    };
    if (ring) {
        ZuSaved keep(cr);
        ringPath(cr, false);
        cairo_set_line_width(cr, r * 0.12);
        ZuSetColor(cr, ZuWithAlpha(t.accent, 0.85));
        cairo_stroke(cr);
    }
    ZuToon(
        cr, [&](cairo_t* c) { ZuPathCircle(c, cx, cy, r); },
        ZuToonStyle{t.mid, r * 0.03, {}, true, 0.45, 0.5, 0.45});
    {
        // Continents / bands / craters in the world's colours.
        ZuSaved keep(cr);
        // The clip lets blobs be placed anywhere in the square around the planet without leaving
        // its disc. It must end before the outline, the front of the ring and the moon, which
        // reach past the edge.
        ZuPathCircle(cr, cx, cy, r);
        cairo_clip(cr);
        for (int i = 0; i < 7; ++i) {
            const double x = cx + rnd.range(-r, r), y = cy + rnd.range(-r, r),
                         s = r * rnd.range(0.18, 0.42);
            ZuPathEllipse(cr, x, y, s * 1.4, s * 0.8);
            ZuSetColor(cr, ZuWithAlpha(i % 2 ? t.near : t.far, 0.75));
            cairo_fill(cr);
        }
        for (int i = 0; i < 4; ++i) {
            const double x = cx + rnd.range(-r * 0.7, r * 0.7),
                         y = cy + rnd.range(-r * 0.7, r * 0.7), s = r * rnd.range(0.06, 0.12);
            ZuPathCircle(cr, x, y, s);
            ZuSetColor(cr, ZuWithAlpha(ZuDarker(t.mid, 0.3), 0.5));
            cairo_fill(cr);
        }
        cairo_pattern_t* shade =
            cairo_pattern_create_radial(cx - r * 0.4, cy - r * 0.4, r * 0.2, cx, cy, r * 1.1);
        ZuAddStop(shade, 0, ZuColor{1, 1, 1, 0.25});
        ZuAddStop(shade, 0.6, ZuColor{0, 0, 0, 0});
        ZuAddStop(shade, 1, ZuColor{0, 0, 0.1, 0.45});
        cairo_rectangle(cr, cx - r, cy - r, 2 * r, 2 * r);
        cairo_set_source(cr, shade);
        cairo_fill(cr);
        cairo_pattern_destroy(shade);
    }
    ZuRing(cr, cx, cy, r, r * 0.04, ZuDarker(t.mid, 0.6));
    if (ring) {
        ZuSaved keep(cr);
        ringPath(cr, true);
        cairo_set_line_width(cr, r * 0.12);
        ZuSetColor(cr, ZuWithAlpha(ZuLighter(t.accent, 0.2), 0.95));
        cairo_stroke(cr);
    }
    // A small moon.
    const double ma = rnd.range(0, 2 * kPi);
    ZuToon(
        cr,
        [&](cairo_t* c) {
            ZuPathCircle(c, cx + std::cos(ma) * r * 1.5, cy + std::sin(ma) * r * 1.1, r * 0.16);
        },
        ZuToonStyle{ZuLighter(t.far, 0.3), r * 0.02, {}, true, 0.4, 0.3, 0.4});
}

// Paints the map background: a vertical gradient, four soft nebulae, then 160 stars. The seed is
// fixed, so the same size gives the same sky, and positions scale with w and h.
void ZuMapSky(cairo_t* cr, double w, double h) {
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, h);
    ZuAddStop(sky, 0, ZuRgb(0x1b1a4a));
    ZuAddStop(sky, 0.55, ZuRgb(0x3b3a8a));
    ZuAddStop(sky, 1, ZuRgb(0x7a6ad0));
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, sky);
    cairo_fill(cr);
    cairo_pattern_destroy(sky);
    ZuRandom rnd(9400);
    const double m = std::min(w, h);
    for (int i = 0; i < 4; ++i) {
        const double x = rnd.range(0, w), y = rnd.range(0, h), r = m * rnd.range(0.25, 0.45);
        cairo_pattern_t* neb = cairo_pattern_create_radial(x, y, 0, x, y, r);
        ZuAddStop(neb, 0, ZuHsv(rnd.range(260, 340), 0.5, 1, 0.22));
        // The outer stop is fully transparent, so the full-size rectangle tints only the circle of
        // radius r. Overlapping nebulae blend, since they are painted one after another.
        ZuAddStop(neb, 1, ZuHsv(280, 0.5, 1, 0));
        cairo_rectangle(cr, 0, 0, w, h);
        cairo_set_source(cr, neb);
        cairo_fill(cr);
        cairo_pattern_destroy(neb);
    }
    for (int i = 0; i < 160; ++i) {
        const double x = rnd.range(0, w), y = rnd.range(0, h), r = m * rnd.range(0.001, 0.004);
        // Every twelfth star, 14 in total, gets a sparkle four times its radius, and the dot drawn
        // next forms its bright centre.
        if (i % 12 == 0) ZuSparkle(cr, x, y, r * 4, ZuColor{1, 1, 0.9, 0.9});
        ZuPathCircle(cr, x, y, r);
        cairo_set_source_rgba(cr, 1, 1, 1, rnd.range(0.3, 0.95));
        cairo_fill(cr);
    }
}

}  // namespace assetgen
