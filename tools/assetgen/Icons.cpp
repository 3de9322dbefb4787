/*
 * Draws the icons as vector shapes around a centre (cx, cy), with lengths given as fractions of s,
 * so one set of numbers serves each size. ZuDrawIcon saves the cairo state and picks a helper; the
 * helpers freely change colour, line width and caps and lean on that save. Shapes are painted back
 * to front, and many joins work only because a later shape covers the end of an earlier one. Most
 * shapes hand a path callback and a style from toon() to ZuToon. In cairo y grows downwards, so
 * negative offsets from cy are up and angles grow clockwise.
 */
#include "Icons.h"

#include <cmath>

#include "Raster.h"

namespace assetgen {
namespace {

constexpr double kPi = 3.14159265358979323846;

ZuToonStyle toon(const ZuColor& c, double s, double gloss = 0.55) {
    ZuToonStyle st;
    st.base = c;
    st.outline = std::max(1.0, s * 0.035);
    st.gloss = gloss;
    st.shade = 0.3;
    return st;
}

void heart(cairo_t* cr, double cx, double cy, double s, bool broken) {
    const ZuColor red = ZuRgb(0xff3f6c);
    if (!broken) {
        ZuToon(
            cr, [&](cairo_t* c) { ZuPathHeart(c, cx, cy + s * 0.04, s * 0.86); }, toon(red, s));
        return;
    }
    // The broken heart is the same heart drawn twice, each time clipped to one side of the crack:
    // -1 is the left half, 1 the right.
    for (int side = -1; side <= 1; side += 2) {
        ZuSaved keep(cr);
        // Moving before the clip path is built makes the crack travel with its half. At s = 100
        // the left half goes 6 left and 2 up, the right half 6 right and 2 down, so the two edges
        // of the gap stay parallel, 12 apart sideways.
        cairo_translate(cr, side * s * 0.06, side * s * 0.02);
        cairo_new_path(cr);
        // Jagged crack down the middle.
        cairo_move_to(cr, cx, cy - s * 0.5);
        cairo_line_to(cr, cx - s * 0.06, cy - s * 0.2);
        cairo_line_to(cr, cx + s * 0.06, cy - s * 0.02);
        cairo_line_to(cr, cx - s * 0.04, cy + s * 0.18);
        cairo_line_to(cr, cx, cy + s * 0.6);
        // side chooses where the clip polygon closes. With cx = 50 and s = 100 it runs out to x =
        // -50 or x = 150, while the crack edge is the same for both halves.
        cairo_line_to(cr, cx + side * s, cy + s * 0.6);
        cairo_line_to(cr, cx + side * s, cy - s * 0.5);
        cairo_close_path(cr);
        // A cairo clip can only shrink until the state is restored, so `keep` has to live inside
        // the loop. Otherwise the right half would be cut by the left half's clip as well.
        cairo_clip(cr);
        ZuToon(
            cr, [&](cairo_t* c) { ZuPathHeart(c, cx, cy + s * 0.04, s * 0.86); },
            toon(ZuRgb(0xc8415e), s));
    }
}

void coin(cairo_t* cr, double cx, double cy, double s) {
    const ZuColor gold = ZuRgb(0xffc623);
    ZuToon(
        cr, [&](cairo_t* c) { ZuPathCircle(c, cx, cy, s * 0.42); }, toon(gold, s, 0.6));
    // The ring at 0.31 s sits between the rim of the disc at 0.42 s and the star tips at 0.2 s.
    // Changing one radius means checking the other two.
    ZuRing(cr, cx, cy, s * 0.31, s * 0.045, ZuDarker(gold, 0.25));
    ZuToon(
        cr, [&](cairo_t* c) { ZuPathStar(c, cx, cy + s * 0.01, s * 0.2, s * 0.09, 5, 0, 0.4); },
        toon(ZuLighter(gold, 0.35), s * 0.6, 0.2));
}

void gear(cairo_t* cr, double cx, double cy, double s, const ZuColor& c) {
    ZuToon(
        cr,
        [&](cairo_t* p) {
            const int teeth = 8;
            std::vector<std::pair<double, double>> pts;
            // Four points make one tooth, two on the outer radius and two on the inner, 32 points
            // in steps of 11.25 degrees. The shift of half a step centres a tooth on angle 0:
            // points 0 and 1 lie at -5.625 and +5.625 degrees.
            for (int i = 0; i < teeth * 4; ++i) {
                const double a = (i - 0.5) * 2 * kPi / (teeth * 4);
                const double r = (i % 4 < 2) ? s * 0.44 : s * 0.34;
                pts.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
            }
            ZuPathRoundPolygon(p, pts, s * 0.03);
            cairo_new_sub_path(p);
            // The hole runs against the direction of the teeth, so cairo's default winding rule
            // leaves it unfilled. The new sub-path before it prevents a line from the polygon to
            // the start of the arc.
            cairo_arc_negative(p, cx, cy, s * 0.14, 0, -2 * kPi);
            cairo_close_path(p);
        },
        toon(c, s));
}

void note(cairo_t* cr, double cx, double cy, double s) {
    const ZuColor c = ZuRgb(0x7a5cff);
    ZuToon(
        cr,
        [&](cairo_t* p) {
            ZuPathEllipse(p, cx - s * 0.17, cy + s * 0.24, s * 0.15, s * 0.11);
            ZuPathEllipse(p, cx + s * 0.23, cy + s * 0.16, s * 0.15, s * 0.11);
            cairo_new_sub_path(p);
            // One polygon goes up the left stem, along the slanted beam, down the right stem and
            // back along the inside. The stems start at the height of the head centres and overlap
            // the heads: the left head ends at cx - 0.02 s, while its stem spans -0.06 s to 0.02
            // s.
            cairo_move_to(p, cx - s * 0.06, cy + s * 0.24);
            cairo_line_to(p, cx - s * 0.06, cy - s * 0.28);
            cairo_line_to(p, cx + s * 0.34, cy - s * 0.38);
            cairo_line_to(p, cx + s * 0.34, cy + s * 0.16);
            cairo_line_to(p, cx + s * 0.26, cy + s * 0.16);
            cairo_line_to(p, cx + s * 0.26, cy - s * 0.2);
            cairo_line_to(p, cx + s * 0.02, cy - s * 0.14);
            cairo_line_to(p, cx + s * 0.02, cy + s * 0.24);
            cairo_close_path(p);
        },
        toon(c, s));
}

void speaker(cairo_t* cr, double cx, double cy, double s) {
    const ZuColor c = ZuRgb(0x2fa8e0);
    ZuToon(
        cr,
        [&](cairo_t* p) {
            ZuPathRoundPolygon(p,
                               {{cx - s * 0.36, cy - s * 0.12},
                                {cx - s * 0.18, cy - s * 0.12},
                                {cx + s * 0.06, cy - s * 0.34},
                                {cx + s * 0.06, cy + s * 0.34},
                                {cx - s * 0.18, cy + s * 0.12},
                                {cx - s * 0.36, cy + s * 0.12}},
                               s * 0.04);
        },
        toon(c, s));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int k = 1; k <= 2; ++k) {
        // Clears the current point, since cairo_arc would otherwise draw a line from it to the
        // start of the arc.
        cairo_new_path(cr);
        // Two sound waves with radii 0.25 s and 0.37 s, centred on the wide edge of the horn. The
        // angles -0.8 to 0.8 open them to the right, about 46 degrees up and down.
        cairo_arc(cr, cx + s * 0.06, cy, s * (0.13 + 0.12 * k), -0.8, 0.8);
        cairo_set_line_width(cr, s * 0.09);
        ZuSetColor(cr, ZuDarker(c, 0.6));
        // Keeping the path lets the same arc be stroked again, thinner and lighter. The wide dark
        // stroke then shows as a rim of 0.0225 s on either side. Several icons below build
        // outlined lines in this way.
        cairo_stroke_preserve(cr);
        cairo_set_line_width(cr, s * 0.045);
        ZuSetColor(cr, ZuLighter(c, 0.2));
        cairo_stroke(cr);
    }
}

void envelope(cairo_t* cr, double cx, double cy, double s) {
    const double w = s * 0.78, h = s * 0.54;
    ZuToon(
        cr, [&](cairo_t* p) { ZuPathRoundRect(p, cx - w / 2, cy - h / 2, w, h, s * 0.06); },
        toon(ZuRgb(0xfff3dc), s, 0.3));
    cairo_new_path(cr);
    // The flap is a V from both top corners, each set in by 0.04 s, to a point just below the
    // centre. The heart is drawn afterwards so that it lies over that point like a seal.
    cairo_move_to(cr, cx - w / 2 + s * 0.04, cy - h / 2 + s * 0.04);
    cairo_line_to(cr, cx, cy + s * 0.04);
    cairo_line_to(cr, cx + w / 2 - s * 0.04, cy - h / 2 + s * 0.04);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, s * 0.05);
    ZuSetColor(cr, ZuRgb(0xc98a4a));
    cairo_stroke(cr);
    ZuToon(
        cr, [&](cairo_t* p) { ZuPathHeart(p, cx, cy + s * 0.06, s * 0.2); },
        toon(ZuRgb(0xff3f6c), s * 0.4));
}

void check(cairo_t* cr, double cx, double cy, double s) {
    // The six corners go round the tick from its left end, over the inner elbow to the upper
    // right, and back through the lowest point. The shield reuses this at 0.55 of its own size.
    auto tick = [&](cairo_t* p) {
        ZuPathRoundPolygon(p,
                           {{cx - s * 0.38, cy + s * 0.0},
                            {cx - s * 0.24, cy - s * 0.14},
                            {cx - s * 0.1, cy + s * 0.02},
                            {cx + s * 0.26, cy - s * 0.36},
                            {cx + s * 0.4, cy - s * 0.22},
                            {cx - s * 0.1, cy + s * 0.3}},
                           s * 0.05);
    };
    ZuToon(cr, tick, toon(ZuRgb(0x5fd34a), s, 0.5));
}

void plus(cairo_t* cr, double cx, double cy, double s, const ZuColor& c) {
    // a is half the thickness of an arm and b half the full length: at s = 100 the arms are 28
    // thick and 76 long. The corners run clockwise from the top arm, and b must stay larger than a
    // for the shape to remain a plus.
    const double a = s * 0.14, b = s * 0.38;
    ZuToon(
        cr,
        [&](cairo_t* p) {
            ZuPathRoundPolygon(p,
                               {{cx - a, cy - b},
                                {cx + a, cy - b},
                                {cx + a, cy - a},
                                {cx + b, cy - a},
                                {cx + b, cy + a},
                                {cx + a, cy + a},
                                {cx + a, cy + b},
                                {cx - a, cy + b},
                                {cx - a, cy + a},
                                {cx - b, cy + a},
                                {cx - b, cy - a},
                                {cx - a, cy - a}},
                               s * 0.05);
        },
        toon(c, s));
}

void cross(cairo_t* cr, double cx, double cy, double s) {
    ZuSaved keep(cr);
    // Translating first puts the origin at the icon's centre, so the rotation turns the plus in
    // place. That is why plus() is called with (0, 0).
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, kPi / 4);
    plus(cr, 0, 0, s, ZuRgb(0xffffff));
}

void padlock(cairo_t* cr, double cx, double cy, double s) {
    cairo_new_path(cr);
    // From pi to 2 pi is the upper half circle, because y grows downwards. The shackle ends at cy
    // - 0.08 s, below the body's top edge at cy - 0.1 s, so the body has to be drawn after it to
    // cover the ends.
    cairo_arc(cr, cx, cy - s * 0.08, s * 0.2, kPi, 2 * kPi);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, s * 0.14);
    ZuSetColor(cr, ZuRgb(0x4a4f5a));
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, s * 0.07);
    ZuSetColor(cr, ZuRgb(0xc9d0da));
    cairo_stroke(cr);
    ZuToon(
        cr,
        [&](cairo_t* p) {
            ZuPathRoundRect(p, cx - s * 0.32, cy - s * 0.1, s * 0.64, s * 0.5, s * 0.1);
        },
        toon(ZuRgb(0xffb62e), s));
    ZuFlat(cr,
           [&](cairo_t* p) {
               // The circle and the slot overlap and are filled as one path, which makes a keyhole
               // without a seam.
               ZuPathCircle(p, cx, cy + s * 0.1, s * 0.07);
               cairo_rectangle(p, cx - s * 0.03, cy + s * 0.12, s * 0.06, s * 0.12);
           },
           ZuRgb(0x5a3a10), 0, {});
}

void clock(cairo_t* cr, double cx, double cy, double s) {
    ZuToon(
        cr, [&](cairo_t* p) { ZuPathCircle(p, cx, cy, s * 0.42); }, toon(ZuRgb(0x35b6e8), s));
    ZuFlat(
        cr, [&](cairo_t* p) { ZuPathCircle(p, cx, cy, s * 0.32); }, ZuRgb(0xffffff), s * 0.02,
        ZuRgb(0x1e6f8f));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, s * 0.06);
    ZuSetColor(cr, ZuRgb(0x26324a));
    // Both hands start at the centre and share one stroke: one goes 0.22 s straight up, the other
    // about 0.16 s to the right and slightly down.
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx, cy - s * 0.22);
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx + s * 0.15, cy + s * 0.05);
    cairo_stroke(cr);
    // Twelve dots, 30 degrees apart, gathered into one path for a single fill. The stroke above
    // has already emptied the path, so the hands are not filled with them. At 0.26 s the dots stay
    // inside the white face, whose radius is 0.32 s.
    for (int i = 0; i < 12; ++i) {
        const double a = i * kPi / 6;
        ZuPathCircle(cr, cx + std::cos(a) * s * 0.26, cy + std::sin(a) * s * 0.26, s * 0.015);
    }
    cairo_fill(cr);
}

void person(cairo_t* cr, double cx, double cy, double s, const ZuColor& c) {
    ZuToon(
        cr,
        [&](cairo_t* p) {
            cairo_new_sub_path(p);
            // The shoulders are the upper half of a circle, and closing the path gives the flat
            // base. Their top is at cy + 0.12 s and the head reaches down to cy + 0.16 s, so the
            // head, drawn next, overlaps them and no neck gap shows.
            cairo_arc(p, cx, cy + s * 0.42, s * 0.3, kPi, 2 * kPi);
            cairo_close_path(p);
        },
        toon(c, s));
    ZuToon(
        cr, [&](cairo_t* p) { ZuPathCircle(p, cx, cy - s * 0.02, s * 0.18); },
        toon(ZuRgb(0xffd8b0), s));
    ZuFaceStyle f;
    f.eyes = ZuEyes::Happy;
    f.mouth = ZuMouth::Smile;
    ZuFace(cr, cx, cy - s * 0.0, s * 0.26, f);
}

void magnifier(cairo_t* cr, double cx, double cy, double s) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_new_path(cr);
    // The handle starts about 0.25 s from the lens centre, between the hole at 0.19 s and the rim
    // at 0.28 s. The ring is painted later and covers that starting point.
    cairo_move_to(cr, cx + s * 0.12, cy + s * 0.12);
    cairo_line_to(cr, cx + s * 0.36, cy + s * 0.36);
    cairo_set_line_width(cr, s * 0.18);
    ZuSetColor(cr, ZuRgb(0x5a3a20));
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, s * 0.1);
    ZuSetColor(cr, ZuRgb(0xb5763a));
    cairo_stroke(cr);
    ZuToon(
        cr,
        [&](cairo_t* p) {
            ZuPathCircle(p, cx - s * 0.06, cy - s * 0.06, s * 0.28);
            cairo_new_sub_path(p);
            // The reversed inner arc cuts the hole, as in the gear. The glass is then filled
            // separately with an alpha of 0.6, so whatever lies behind the icon still shows
            // through.
            cairo_arc_negative(p, cx - s * 0.06, cy - s * 0.06, s * 0.19, 0, -2 * kPi);
            cairo_close_path(p);
        },
        toon(ZuRgb(0xb8c4d4), s));
    ZuPathCircle(cr, cx - s * 0.06, cy - s * 0.06, s * 0.19);
    cairo_set_source_rgba(cr, 0.75, 0.92, 1, 0.6);
    cairo_fill(cr);
}

void document(cairo_t* cr, double cx, double cy, double s) {
    const double w = s * 0.56, h = s * 0.72;
    ZuToon(
        cr, [&](cairo_t* p) { ZuPathRoundRect(p, cx - w / 2, cy - h / 2, w, h, s * 0.06); },
        toon(ZuRgb(0xffffff), s, 0.2));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, s * 0.05);
    ZuSetColor(cr, ZuRgb(0x8fb8c8));
    for (int i = 0; i < 4; ++i) {
        // Four lines of text at -0.28, -0.11, 0.06 and 0.23 of the page height from the centre.
        // The last one stops at 0.05 w instead of 0.3 w, like the end of a paragraph.
        const double y = cy - h * 0.28 + i * h * 0.17;
        cairo_move_to(cr, cx - w * 0.3, y);
        cairo_line_to(cr, cx + w * (i == 3 ? 0.05 : 0.3), y);
    }
    cairo_stroke(cr);
}

void shield(cairo_t* cr, double cx, double cy, double s) {
    ZuToon(
        cr,
        [&](cairo_t* p) {
            cairo_new_sub_path(p);
            // Four curves run clockwise from the top point: right shoulder, right side to the
            // lower tip, then the same two mirrored. The left side uses the right side's offsets
            // with x negated and in reverse order, so a change to one side needs its twin on the
            // other.
            cairo_move_to(p, cx, cy - s * 0.42);
            cairo_curve_to(p, cx + s * 0.15, cy - s * 0.32, cx + s * 0.28, cy - s * 0.32,
                           cx + s * 0.36, cy - s * 0.3);
            cairo_curve_to(p, cx + s * 0.38, cy + s * 0.05, cx + s * 0.25, cy + s * 0.3, cx,
                           cy + s * 0.44);
            cairo_curve_to(p, cx - s * 0.25, cy + s * 0.3, cx - s * 0.38, cy + s * 0.05,
                           cx - s * 0.36, cy - s * 0.3);
            cairo_curve_to(p, cx - s * 0.28, cy - s * 0.32, cx - s * 0.15, cy - s * 0.32, cx,
                           cy - s * 0.42);
            cairo_close_path(p);
        },
        toon(ZuRgb(0x4fc36a), s));
    check(cr, cx, cy, s * 0.55);
}

void bulb(cairo_t* cr, double cx, double cy, double s) {
    // The screw base comes first because the glass overlaps it: the glass ends at cy + 0.2 s and
    // the base begins at cy + 0.18 s. The glow goes in between, so the glass of radius 0.28 s
    // covers the 0.26 s circle it is made from.
    ZuToon(
        cr,
        [&](cairo_t* p) {
            ZuPathRoundRect(p, cx - s * 0.12, cy + s * 0.18, s * 0.24, s * 0.2, s * 0.05);
        },
        toon(ZuRgb(0x9aa3b0), s));
    ZuGlow(
        cr, [&](cairo_t* p) { ZuPathCircle(p, cx, cy - s * 0.08, s * 0.26); },
        ZuColor{1, 0.95, 0.5, 0.6}, s * 0.08);
    ZuToon(
        cr, [&](cairo_t* p) { ZuPathCircle(p, cx, cy - s * 0.08, s * 0.28); },
        toon(ZuRgb(0xffe14d), s, 0.7));
}

void ticket(cairo_t* cr, double cx, double cy, double s) {
    ZuToon(
        cr,
        [&](cairo_t* p) {
            ZuPathRoundRect(p, cx - s * 0.42, cy - s * 0.24, s * 0.84, s * 0.48, s * 0.06);
            cairo_new_sub_path(p);
            // Each notch is a half circle on a short edge, bulging into the ticket and drawn
            // backwards so that it is cut out. Going down from pi / 2 to -pi / 2 passes angle 0,
            // the right half; the other notch passes pi, the left half.
            cairo_arc_negative(p, cx - s * 0.42, cy, s * 0.09, kPi / 2, -kPi / 2);
            cairo_close_path(p);
            cairo_new_sub_path(p);
            cairo_arc_negative(p, cx + s * 0.42, cy, s * 0.09, 3 * kPi / 2, kPi / 2);
            cairo_close_path(p);
        },
        toon(ZuRgb(0xff8a3d), s));
    cairo_set_dash(cr, nullptr, 0, 0);
    // At s = 100 the tear line has dashes of 5 with gaps of 4.
    const double dash[] = {s * 0.05, s * 0.04};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_set_line_width(cr, s * 0.03);
    ZuSetColor(cr, ZuRgb(0xfff3dc));
    cairo_move_to(cr, cx - s * 0.18, cy - s * 0.2);
    cairo_line_to(cr, cx - s * 0.18, cy + s * 0.2);
    cairo_stroke(cr);
    // The dash pattern is part of cairo's state, so it is switched off before the star, whose
    // outline could otherwise come out dashed.
    cairo_set_dash(cr, nullptr, 0, 0);
    ZuToon(
        cr, [&](cairo_t* p) { ZuPathStar(p, cx + s * 0.12, cy, s * 0.15, s * 0.07, 5, 0, 0.4); },
        toon(ZuRgb(0xfff06a), s * 0.5));
}

void gift(cairo_t* cr, double cx, double cy, double s, const ZuColor& c) {
    ZuToon(
        cr,
        [&](cairo_t* p) {
            ZuPathRoundRect(p, cx - s * 0.34, cy - s * 0.08, s * 0.68, s * 0.46, s * 0.05);
        },
        toon(c, s));
    // The lid spans cy - 0.22 s to cy - 0.04 s and overlaps the box, which begins at cy - 0.08 s.
    // The ribbon then runs from the top of the lid to the bottom of the box at cy + 0.38 s, so it
    // is painted over both.
    ZuToon(
        cr,
        [&](cairo_t* p) {
            ZuPathRoundRect(p, cx - s * 0.4, cy - s * 0.22, s * 0.8, s * 0.18, s * 0.05);
        },
        toon(ZuLighter(c, 0.15), s));
    ZuFlat(cr,
           [&](cairo_t* p) { cairo_rectangle(p, cx - s * 0.06, cy - s * 0.22, s * 0.12, s * 0.6); },
           ZuRgb(0xfff06a), 0, {});
    for (int side = -1; side <= 1; side += 2) {
        ZuToon(
            cr,
            [&](cairo_t* p) {
                // Cairo transforms points as they are added, so the ellipse keeps its tilt after
                // the restore, while the later fill and outline use the caller's untilted matrix.
                // The angle is mirrored by side, about 29 degrees, so the outer ends of both loops
                // hang down.
                cairo_save(p);
                cairo_translate(p, cx + side * s * 0.12, cy - s * 0.3);
                cairo_rotate(p, side * 0.5);
                ZuPathEllipse(p, 0, 0, s * 0.14, s * 0.08);
                cairo_restore(p);
            },
            toon(ZuRgb(0xfff06a), s * 0.6));
    }
}

void hourglass(cairo_t* cr, double cx, double cy, double s) {
    ZuToon(
        cr,
        [&](cairo_t* p) {
            // The glass narrows from 0.52 s at its ends to 0.08 s at the waist, which keeps it one
            // connected shape.
            ZuPathRoundPolygon(p,
                               {{cx - s * 0.26, cy - s * 0.36},
                                {cx + s * 0.26, cy - s * 0.36},
                                {cx + s * 0.04, cy},
                                {cx + s * 0.26, cy + s * 0.36},
                                {cx - s * 0.26, cy + s * 0.36},
                                {cx - s * 0.04, cy}},
                               s * 0.06);
        },
        toon(ZuRgb(0xcdeeff), s, 0.6));
    ZuFlat(
        cr,
        [&](cairo_t* p) {
            ZuPathRoundPolygon(
                p,
                {{cx - s * 0.16, cy + s * 0.3}, {cx + s * 0.16, cy + s * 0.3}, {cx, cy + s * 0.12}},
                s * 0.02);
            ZuPathRoundPolygon(p,
                               {{cx - s * 0.12, cy - s * 0.22},
                                {cx + s * 0.12, cy - s * 0.22},
                                {cx, cy - s * 0.08}},
                               s * 0.02);
        },
        ZuRgb(0xffc23a), 0, {});
    // k takes the values -1 and 1, for the top and bottom plates. Each covers 0.33 s to 0.43 s
    // from the centre and so hides the glass ends at 0.36 s, which is why the plates are drawn
    // last.
    for (int k = -1; k <= 1; k += 2) {
        ZuToon(
            cr,
            [&](cairo_t* p) {
                ZuPathRoundRect(p, cx - s * 0.34, cy + k * s * 0.38 - s * 0.05, s * 0.68, s * 0.1,
                                s * 0.04);
            },
            toon(ZuRgb(0xa8642c), s));
    }
}

void moves(cairo_t* cr, double cx, double cy, double s) {
    // Two curved arrows swapping places: a move.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // The second arrow is the first one turned by half a circle. `keep` is renewed on each pass,
    // as the second translate and rotate would otherwise add to the first.
    for (int k = 0; k < 2; ++k) {
        ZuSaved keep(cr);
        cairo_translate(cr, cx, cy);
        cairo_rotate(cr, k * kPi);
        cairo_new_path(cr);
        // The arc runs over the top from 198 to 333 degrees. Its sweep of 135 degrees is less than
        // half a circle, which leaves room between the two arrows for their heads.
        cairo_arc(cr, 0, 0, s * 0.28, kPi * 1.1, kPi * 1.85);
        cairo_set_line_width(cr, s * 0.16);
        ZuSetColor(cr, ZuRgb(0x1f6b78));
        cairo_stroke_preserve(cr);
        cairo_set_line_width(cr, s * 0.09);
        ZuSetColor(cr, ZuRgb(0x5fe0f0));
        cairo_stroke(cr);
        const double a = kPi * 1.85;
        // The head is placed from the end point of the arc, at s = 100 about (24.9, -12.7). The
        // angle a has to match the end angle given to cairo_arc, or the head comes off its shaft.
        const double hx = s * 0.28 * std::cos(a), hy = s * 0.28 * std::sin(a);
        ZuToon(
            cr,
            [&](cairo_t* p) {
                ZuPathRoundPolygon(p,
                                   {{hx + s * 0.15, hy + s * 0.05},
                                    {hx - s * 0.1, hy - s * 0.14},
                                    {hx - s * 0.06, hy + s * 0.16}},
                                   s * 0.03);
            },
            toon(ZuRgb(0x5fe0f0), s));
    }
}

void lightning(cairo_t* cr, double cx, double cy, double s) {
    ZuToon(
        cr,
        [&](cairo_t* p) {
            // The left step lies at cy + 0.06 s and the right one at cy - 0.08 s. The upper and
            // lower halves therefore overlap over 0.14 s, and the bolt stays thick in the middle.
            ZuPathRoundPolygon(p,
                               {{cx + s * 0.1, cy - s * 0.44},
                                {cx - s * 0.24, cy + s * 0.06},
                                {cx - s * 0.02, cy + s * 0.06},
                                {cx - s * 0.12, cy + s * 0.44},
                                {cx + s * 0.26, cy - s * 0.08},
                                {cx + s * 0.04, cy - s * 0.08}},
                               s * 0.03);
        },
        toon(ZuRgb(0xffd83a), s, 0.6));
}

void trophy(cairo_t* cr, double cx, double cy, double s) {
    const ZuColor gold = ZuRgb(0xffc623);
    cairo_set_line_width(cr, s * 0.07);
    ZuSetColor(cr, ZuDarker(gold, 0.5));
    // The handles are full rings reaching from 0.12 s to 0.36 s sideways. The cup is painted over
    // their inner parts, so only the outer loops remain in view.
    for (int side = -1; side <= 1; side += 2) {
        cairo_new_path(cr);
        cairo_arc(cr, cx + side * s * 0.24, cy - s * 0.14, s * 0.12, 0, 2 * kPi);
        cairo_stroke(cr);
    }
    ZuToon(
        cr,
        [&](cairo_t* p) {
            cairo_new_sub_path(p);
            cairo_move_to(p, cx - s * 0.28, cy - s * 0.34);
            cairo_line_to(p, cx + s * 0.28, cy - s * 0.34);
            cairo_curve_to(p, cx + s * 0.28, cy + s * 0.05, cx + s * 0.12, cy + s * 0.12, cx,
                           cy + s * 0.14);
            cairo_curve_to(p, cx - s * 0.12, cy + s * 0.12, cx - s * 0.28, cy + s * 0.05,
                           cx - s * 0.28, cy - s * 0.34);
            cairo_close_path(p);
        },
        toon(gold, s));
    ZuToon(
        cr,
        [&](cairo_t* p) {
            ZuPathRoundRect(p, cx - s * 0.2, cy + s * 0.24, s * 0.4, s * 0.14, s * 0.04);
        },
        toon(ZuRgb(0xb5763a), s));
    // The stem spans cy + 0.12 s to cy + 0.26 s. That is 0.02 s into the cup above and 0.02 s into
    // the base below, so moving either of them calls for a new stem length.
    ZuFlat(cr,
           [&](cairo_t* p) { cairo_rectangle(p, cx - s * 0.05, cy + s * 0.12, s * 0.1, s * 0.14); },
           ZuDarker(gold, 0.2), 0, {});
}

void bag(cairo_t* cr, double cx, double cy, double s) {
    cairo_new_path(cr);
    // The upper half circle of the handle ends at cy - 0.12 s, just below the top edge of the bag
    // at cy - 0.14 s. The body is drawn next and hides both ends.
    cairo_arc(cr, cx, cy - s * 0.12, s * 0.14, kPi, 2 * kPi);
    cairo_set_line_width(cr, s * 0.06);
    ZuSetColor(cr, ZuRgb(0x7a3a20));
    cairo_stroke(cr);
    ZuToon(
        cr,
        [&](cairo_t* p) {
            ZuPathRoundRect(p, cx - s * 0.3, cy - s * 0.14, s * 0.6, s * 0.52, s * 0.1);
        },
        toon(ZuRgb(0xff7a59), s));
    ZuToon(
        cr, [&](cairo_t* p) { ZuPathHeart(p, cx, cy + s * 0.12, s * 0.22); },
        toon(ZuRgb(0xfff3dc), s * 0.5, 0.1));
}

void hammer(cairo_t* cr, double cx, double cy, double s) {
    ZuSaved keep(cr);
    // The hammer is built upright around the origin, then leans about 34 degrees anticlockwise.
    // Its handle starts at -0.1 s and the head reaches down to -0.08 s, so the head has to be
    // drawn second to cover the joint.
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, -0.6);
    ZuToon(
        cr,
        [&](cairo_t* p) { ZuPathRoundRect(p, -s * 0.05, -s * 0.1, s * 0.1, s * 0.52, s * 0.04); },
        toon(ZuRgb(0xc98a4a), s));
    ZuToon(
        cr,
        [&](cairo_t* p) { ZuPathRoundRect(p, -s * 0.3, -s * 0.3, s * 0.6, s * 0.22, s * 0.05); },
        toon(ZuRgb(0x8d98a8), s));
}

void wand(cairo_t* cr, double cx, double cy, double s) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_new_path(cr);
    cairo_move_to(cr, cx - s * 0.3, cy + s * 0.32);
    // The stick ends 0.1 s from the star's centre, less than the star's inner radius of 0.11 s.
    // The star is painted later and lies over this end, even between its points.
    cairo_line_to(cr, cx + s * 0.08, cy - s * 0.06);
    cairo_set_line_width(cr, s * 0.13);
    ZuSetColor(cr, ZuRgb(0x2a1f3a));
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, s * 0.07);
    ZuSetColor(cr, ZuRgb(0x6a5a8a));
    cairo_stroke(cr);
    ZuToon(
        cr,
        [&](cairo_t* p) {
            ZuPathStar(p, cx + s * 0.14, cy - s * 0.14, s * 0.24, s * 0.11, 5, 10, 0.5);
        },
        toon(ZuRgb(0xffe14d), s, 0.6));
    ZuSparkle(cr, cx - s * 0.2, cy - s * 0.28, s * 0.08, ZuRgb(0xffffff));
    ZuSparkle(cr, cx + s * 0.36, cy + s * 0.12, s * 0.06, ZuRgb(0xffffff));
}

void skip(cairo_t* cr, double cx, double cy, double s) {
    for (int k = 0; k < 2; ++k) {
        // The first triangle has its tip at cx and the second begins at cx - 0.08 s, so the second
        // lies partly over the first and the two read as one sign.
        const double x = cx - s * 0.2 + k * s * 0.26;
        ZuToon(
            cr,
            [&](cairo_t* p) {
                ZuPathRoundPolygon(p,
                                   {{x - s * 0.14, cy - s * 0.28},
                                    {x + s * 0.2, cy},
                                    {x - s * 0.14, cy + s * 0.28}},
                                   s * 0.05);
            },
            toon(ZuRgb(0x4fc36a), s));
    }
}

void flag(cairo_t* cr, double cx, double cy, double s) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_new_path(cr);
    cairo_move_to(cr, cx - s * 0.22, cy + s * 0.4);
    cairo_line_to(cr, cx - s * 0.22, cy - s * 0.38);
    cairo_set_line_width(cr, s * 0.08);
    ZuSetColor(cr, ZuRgb(0x5a3a20));
    cairo_stroke(cr);
    ZuToon(
        cr,
        [&](cairo_t* p) {
            cairo_new_sub_path(p);
            cairo_move_to(p, cx - s * 0.2, cy - s * 0.38);
            // The top and bottom edges both bend up and then down, which gives the cloth its wave.
            // It starts at cx - 0.2 s, inside the pole that reaches cx - 0.18 s, so no gap opens
            // between them.
            cairo_curve_to(p, cx, cy - s * 0.46, cx + s * 0.12, cy - s * 0.3, cx + s * 0.34,
                           cy - s * 0.36);
            cairo_line_to(p, cx + s * 0.34, cy - s * 0.02);
            cairo_curve_to(p, cx + s * 0.12, cy + s * 0.04, cx, cy - s * 0.12, cx - s * 0.2,
                           cy - s * 0.04);
            cairo_close_path(p);
        },
        toon(ZuRgb(0xff4f6c), s));
}

}  // namespace

// A diagonal bar from lower left to upper right, with a dark rim of 0.035 s around the red. The
// line cap, width and colour stay set in cr after the call.
void ZuDrawOffBar(cairo_t* cr, double cx, double cy, double s) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_new_path(cr);
    cairo_move_to(cr, cx - s * 0.36, cy + s * 0.36);
    cairo_line_to(cr, cx + s * 0.36, cy - s * 0.36);
    cairo_set_line_width(cr, s * 0.16);
    cairo_set_source_rgba(cr, 0.45, 0.05, 0.08, 1);
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, s * 0.09);
    ZuSetColor(cr, ZuRgb(0xff4a4a));
    cairo_stroke(cr);
}

void ZuDrawIcon(cairo_t* cr, ZuIcon icon, double cx, double cy, double s) {
    // Lives until the function returns, so it spans whichever case runs; the helpers do not undo
    // their own colour, width and cap settings. A value without a case draws nothing.
    ZuSaved keep(cr);
    switch (icon) {
        case ZuIcon::Heart:
            heart(cr, cx, cy, s, false);
            break;
        case ZuIcon::BrokenHeart:
            heart(cr, cx, cy, s, true);
            break;
        case ZuIcon::Coin:
            coin(cr, cx, cy, s);
            break;
        case ZuIcon::Star:
            ZuToon(
                cr,
                [&](cairo_t* p) {
                    ZuPathStar(p, cx, cy + s * 0.04, s * 0.46, s * 0.22, 5, 0, 0.5);
                },
                toon(ZuRgb(0xffd23a), s, 0.65));
            break;
        // Uses the same path numbers as Star and differs only in colour and gloss, so swapping the
        // two shifts nothing. Change both together.
        case ZuIcon::StarGrey:
            ZuToon(
                cr,
                [&](cairo_t* p) {
                    ZuPathStar(p, cx, cy + s * 0.04, s * 0.46, s * 0.22, 5, 0, 0.5);
                },
                toon(ZuRgb(0xb9bfc9), s, 0.4));
            break;
        case ZuIcon::Gear:
            gear(cr, cx, cy, s, ZuRgb(0x9aa6b8));
            break;
        case ZuIcon::Note:
            note(cr, cx, cy, s);
            break;
        case ZuIcon::Speaker:
            speaker(cr, cx, cy, s);
            break;
        case ZuIcon::Exit: {
            ZuToon(
                cr,
                [&](cairo_t* p) {
                    ZuPathRoundRect(p, cx - s * 0.3, cy - s * 0.38, s * 0.4, s * 0.76, s * 0.05);
                },
                toon(ZuRgb(0xb5763a), s));
            ZuPathCircle(cr, cx + s * 0.02, cy, s * 0.04);
            ZuSetColor(cr, ZuRgb(0xffd23a));
            cairo_fill(cr);
            // The arrow starts over the door and points out past its right edge at cx + 0.1 s, so
            // it must be drawn after the door.
            ZuToon(
                cr,
                [&](cairo_t* p) {
                    ZuPathRoundPolygon(p,
                                       {{cx + s * 0.02, cy - s * 0.08},
                                        {cx + s * 0.2, cy - s * 0.08},
                                        {cx + s * 0.2, cy - s * 0.2},
                                        {cx + s * 0.42, cy},
                                        {cx + s * 0.2, cy + s * 0.2},
                                        {cx + s * 0.2, cy + s * 0.08},
                                        {cx + s * 0.02, cy + s * 0.08}},
                                       s * 0.03);
                },
                toon(ZuRgb(0xff5a4a), s));
            break;
        }
        case ZuIcon::Envelope:
            envelope(cr, cx, cy, s);
            break;
        case ZuIcon::Check:
            check(cr, cx, cy, s);
            break;
        case ZuIcon::Plus:
            plus(cr, cx, cy, s, ZuRgb(0x5fd34a));
            break;
        case ZuIcon::Cross:
            cross(cr, cx, cy, s);
            break;
        case ZuIcon::Padlock:
            padlock(cr, cx, cy, s);
            break;
        case ZuIcon::Clock:
            clock(cr, cx, cy, s);
            break;
        case ZuIcon::Friends:
            // The second person is slightly larger and lower and is drawn over the first, which
            // puts it in front.
            person(cr, cx - s * 0.16, cy - s * 0.02, s * 0.78, ZuRgb(0x5a8cff));
            person(cr, cx + s * 0.18, cy + s * 0.04, s * 0.82, ZuRgb(0xff7ab0));
            break;
        case ZuIcon::Friend:
            person(cr, cx, cy, s, ZuRgb(0x5a8cff));
            break;
        case ZuIcon::Magnifier:
            magnifier(cr, cx, cy, s);
            break;
        case ZuIcon::Document:
            document(cr, cx, cy, s);
            break;
        case ZuIcon::Shield:
            shield(cr, cx, cy, s);
            break;
        case ZuIcon::Bulb:
            bulb(cr, cx, cy, s);
            break;
        case ZuIcon::Ticket:
            ticket(cr, cx, cy, s);
            break;
        case ZuIcon::Gift:
            gift(cr, cx, cy, s, ZuRgb(0xb058e0));
            break;
        case ZuIcon::Hourglass:
            hourglass(cr, cx, cy, s);
            break;
        case ZuIcon::Moves:
            moves(cr, cx, cy, s);
            break;
        case ZuIcon::Lightning:
        case ZuIcon::Bolt:
            lightning(cr, cx, cy, s);
            break;
        case ZuIcon::Trophy:
            trophy(cr, cx, cy, s);
            break;
        case ZuIcon::Bag:
            bag(cr, cx, cy, s);
            break;
        case ZuIcon::Hammer:
            hammer(cr, cx, cy, s);
            break;
        // Both values draw the same picture, as do Lightning and Bolt above.
        case ZuIcon::Spray:
        case ZuIcon::Wand:
            wand(cr, cx, cy, s);
            break;
        case ZuIcon::Skip:
            skip(cr, cx, cy, s);
            break;
        case ZuIcon::Flag:
            flag(cr, cx, cy, s);
            break;
    }
}

}  // namespace assetgen
