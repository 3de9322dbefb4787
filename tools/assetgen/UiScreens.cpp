// Pictures of the start screen, the world map and the level screen.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "BoardArt.h"
#include "Effects.h"
#include "Glyphs.h"
#include "Pieces.h"
#include "Raster.h"
#include "UiPaint.h"
#include "Worlds.h"

namespace assetgen {
namespace {

// Standard C++ does not promise M_PI in <cmath>, so the value is spelled out here.
constexpr double kPi = 3.14159265358979323846;

// ---- Start screen ----

void startBackground(cairo_t* cr, double w, double h, const ZuUiPaint&) {
    // The longer side drives the radii, the rays and the confetti size. It is 1136 for both
    // 1136x768 and 768x1136, so the two layouts get the same scale of decoration and differ just
    // in where things land.
    const double m = std::max(w, h);
    // The glow sits a little above the middle, and the rays below share that centre. Its radius of
    // 0.75 m is 852 for m = 1136, while the farthest corner is about 722 away in landscape and 763
    // in portrait, so the last colour stop is never reached inside the picture.
    cairo_pattern_t* p = cairo_pattern_create_radial(w / 2, h * 0.42, 0, w / 2, h * 0.42, m * 0.75);
    ZuAddStop(p, 0, ZuRgb(0xfff1a8));
    ZuAddStop(p, 0.45, ZuRgb(0xffb45a));
    ZuAddStop(p, 1, ZuRgb(0xf45d8f));
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    {
        ZuSaved keep(cr);
        cairo_translate(cr, w / 2, h * 0.42);
        // The rotation adds up from turn to turn, and cairo fixes each point with the matrix in
        // force when it is added, so all 20 wedges end up in one path. Each is about 10 degrees
        // wide on an 18 degree pitch, which leaves gaps. One fill after the loop gives them an
        // even 0.16 alpha.
        for (int i = 0; i < 20; ++i) {
            cairo_rotate(cr, 2 * kPi / 20);
            cairo_move_to(cr, 0, 0);
            cairo_line_to(cr, m, -m * 0.09);
            cairo_line_to(cr, m, m * 0.09);
            cairo_close_path(cr);
        }
        cairo_set_source_rgba(cr, 1, 1, 1, 0.16);
        cairo_fill(cr);
    }
    // Confetti of tiny characters.
    ZuRandom rnd(31);
    for (int i = 0; i < 26; ++i) {
        // The declarators are evaluated left to right, so each character takes its x, y and size
        // from the generator in that order. Swapping them, or adding a draw in between, changes
        // the whole scatter.
        const double x = rnd.range(0, w), y = rnd.range(0, h), s = m * rnd.range(0.03, 0.055);
        ZuSaved keep(cr);
        // The piece is drawn at full strength into a group and then painted once at 0.35. Fading
        // its layers one by one would let the lower ones show through the upper ones.
        cairo_push_group(cr);
        ZuDrawPiece(cr, i % kPieceKinds, 1, x, y, s);
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, 0.35);
    }
    // The darkening towards the edges comes last so that it also covers the rays and confetti. It
    // is fully clear up to 0.3 m from the centre and reaches alpha 0.35 at 0.8 m.
    cairo_pattern_t* v = cairo_pattern_create_radial(w / 2, h / 2, m * 0.3, w / 2, h / 2, m * 0.8);
    ZuAddStop(v, 0, ZuColor{0, 0, 0, 0});
    ZuAddStop(v, 1, ZuColor{0.3, 0, 0.15, 0.35});
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, v);
    cairo_fill(cr);
    cairo_pattern_destroy(v);
}

// Positions are fractions of the picture and sizes follow the shorter side, so a 480x480 picture
// gives s = 144. Items are painted in table order, each after its own ground shadow, so a later
// entry overlaps an earlier one where they meet.
void startPieces(cairo_t* cr, double w, double h, const ZuUiPaint&) {
    const double s = std::min(w, h) * 0.3;
    struct Item {
        double x, y;
        int kind;  // 0..5 pieces, 10.. bonuses
    };
    const Item items[] = {{0.2, 0.78, 0},   {0.5, 0.8, 4},  {0.8, 0.78, 2}, {0.35, 0.55, 5},
                          {0.65, 0.55, 11}, {0.5, 0.3, 10}, {0.12, 0.5, 3}, {0.88, 0.52, 1}};
    for (const Item& it : items) {
        const double x = it.x * w, y = it.y * h;
        ZuShadow(
            cr, [&](cairo_t* c) { ZuPathEllipse(c, x, y + s * 0.42, s * 0.34, s * 0.08); }, 0, 0,
            s * 0.04, 0.25);
        // The kind chooses the drawing routine: 10 and above go to ZuDrawBonus with the number
        // unchanged, lower values to ZuDrawPiece. A new entry in the table must respect this
        // split.
        if (it.kind >= 10)
            ZuDrawBonus(cr, it.kind, x, y, s * 1.05, 0.1);
        else
            ZuDrawPiece(cr, it.kind, 1, x, y, s);
    }
    ZuSparkle(cr, w * 0.3, h * 0.24, s * 0.15, ZuColor{1, 1, 1, 1});
    ZuSparkle(cr, w * 0.74, h * 0.3, s * 0.12, ZuColor{1, 1, 1, 1});
}

// Shared by the start screen and shop characters, which differ in pose and scale. The size is
// whichever limit is tighter: at 420x560, w / 1.45 is about 290 and h * 0.9 is 504, so the width
// decides and scale 0.92 gives about 266. The shadow is painted first so that the character stands
// on it.
void mascotPainter(cairo_t* cr, double w, double h, ZuMascotPose pose, double scale) {
    const double s = std::min(w / 1.45, h * 0.9) * scale;
    ZuShadow(
        cr, [&](cairo_t* c) { ZuPathEllipse(c, w / 2, h / 2 + s * 0.5, s * 0.42, s * 0.07); }, 0, 0,
        s * 0.03, 0.3);
    ZuMascot(cr, w / 2, h / 2 + s * 0.02, s, pose);
}

void logo(cairo_t* cr, double w, double h, const ZuUiPaint& args) {
    // The title lettering, fat and friendly, on a ribbon, with two characters peeking over.
    const std::string title = "Morselmaw";
    const double top = h * 0.44, bottom = h * 0.8, lw = std::max(2.0, h * 0.012);
    // side is -1 for the left tail and 1 for the right and mirrors each x offset. The tails start
    // at 0.14 w and 0.86 w, inside the ribbon's 0.11 w to 0.89 w, so the ribbon painted afterwards
    // hides the joint. The middle point goes out 0.06 w instead of 0.1 w, which cuts the notch.
    for (int side = -1; side <= 1; side += 2) {
        // Folded tails behind the ribbon's ends.
        const double x = side < 0 ? w * 0.14 : w * 0.86;
        ZuToon(
            cr,
            [&](cairo_t* c) {
                ZuPathRoundPolygon(c,
                                   {{x, top + h * 0.08},
                                    {x + side * w * 0.1, top + h * 0.06},
                                    {x + side * w * 0.06, (top + bottom) / 2 + h * 0.06},
                                    {x + side * w * 0.1, bottom + h * 0.06},
                                    {x, bottom}},
                                   h * 0.01);
            },
            ZuToonStyle{ZuRgb(0xc02a72), lw, {}, true, 0.2, 0.2, 0.2});
    }
    ZuToon(
        cr,
        [&](cairo_t* c) {
            cairo_new_sub_path(c);
            cairo_move_to(c, w * 0.11, top);
            // Top and bottom edges bend by the same offsets, which keeps the ribbon equally thick
            // along its length. With both control points raised by h * 0.07, the middle rises by
            // three quarters of that, or 21 at h = 400.
            cairo_curve_to(c, w * 0.35, top - h * 0.07, w * 0.65, top - h * 0.07, w * 0.89, top);
            cairo_line_to(c, w * 0.89, bottom);
            cairo_curve_to(c, w * 0.65, bottom - h * 0.07, w * 0.35, bottom - h * 0.07, w * 0.11,
                           bottom);
            cairo_close_path(c);
        },
        ZuToonStyle{ZuRgb(0xf9489a), lw, {}, true, 0.45, 0.3, 0.35});
    // Characters peeking over the ribbon.
    ZuPiecePose lean;
    lean.rotDeg = -12;
    ZuDrawPiece(cr, 0, 1, w * 0.2, h * 0.27, h * 0.36, lean);
    lean.rotDeg = 14;
    ZuDrawPiece(cr, 2, 1, w * 0.8, h * 0.25, h * 0.34, lean);
    ZuDrawPiece(cr, 5, 1, w * 0.5, h * 0.2, h * 0.3);
    // A first face at the largest wanted size serves to check the font and measure the title. The
    // lettering itself uses a second face made at the final size.
    ZuGlyphFace probe(*args.font, h * 0.36);
    if (probe.ok()) {
        double size = h * 0.36;
        const double tw = probe.textWidth(title);
        // Text width grows in step with size, so one division is enough to fit the title. At w =
        // 640 the limit is 473.6; a measured width of 592 would shrink size from 144 to 115.2. A
        // title that already fits is left as it is, never enlarged.
        if (tw > w * 0.74) size *= w * 0.74 / tw;
        ZuGlyphFace fitted(*args.font, size);
        // The 0.97 matches the tightened advance in the loop below, and the two must change
        // together or the title drifts off centre. The baseline lies 0.36 of the size below the
        // ribbon's middle, because glyphs rise up from it.
        const double x = (w - fitted.textWidth(title) * 0.97) / 2,
                     base = (top + bottom) / 2 + size * 0.36;
        ZuSaved keep(cr);
        // Letters bob a little, as if each were a piece of the board.
        auto letters = [&](cairo_t* c) {
            // Stroking and filling use up the current path, so this lambda rebuilds the outline
            // from scratch for each layer and also serves as the shadow's shape.
            cairo_new_path(c);
            double pen = x;
            const char* t = title.c_str();
            for (int i = 0; t[i]; ++i) {
                // Each byte is taken as one code point, so the title has to stay plain ASCII; a
                // multi-byte UTF-8 character would come out as several glyphs. The cast keeps
                // bytes above 127 from turning negative.
                const unsigned cp = static_cast<unsigned char>(t[i]);
                fitted.appendPath(c, cp, pen, base + std::sin(i * 1.3) * size * 0.05);
                pen += fitted.metrics(cp).advance * 0.97;
                // Kerning needs a following letter, so the last one is left out. Reading t[i + 1]
                // is valid there because it meets the terminating zero.
                if (t[i + 1]) pen += fitted.kerning(cp, static_cast<unsigned char>(t[i + 1]));
            }
        };
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        ZuShadow(cr, letters, 0, size * 0.07, size * 0.04, 0.45);
        letters(cr);
        // Strokes are centred on the outline, so half of each width shows outside the letter. The
        // dark one reaches 0.1 of the size outwards and the white one 0.045, which leaves a dark
        // rim of 0.055. They must run from wide to narrow, with the fill last to cover the inner
        // halves.
        cairo_set_line_width(cr, size * 0.2);
        ZuSetColor(cr, ZuRgb(0x5a1e4a));
        cairo_stroke(cr);
        letters(cr);
        cairo_set_line_width(cr, size * 0.09);
        cairo_set_source_rgba(cr, 1, 1, 1, 1);
        cairo_stroke(cr);
        letters(cr);
        cairo_pattern_t* fill =
            cairo_pattern_create_linear(0, base - size * 0.75, 0, base + size * 0.1);
        ZuAddStop(fill, 0, ZuRgb(0xfff36a));
        ZuAddStop(fill, 0.55, ZuRgb(0xffb21f));
        ZuAddStop(fill, 1, ZuRgb(0xff7a1f));
        cairo_set_source(cr, fill);
        // The preserved path becomes the clip two steps later, which confines the pale gloss band
        // to the inside of the letters. The clip has to end with this block, or it would cut off
        // the sparkles that follow.
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(fill);
        cairo_clip(cr);
        cairo_rectangle(cr, 0, base - size * 0.78, w, size * 0.3);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
        cairo_fill(cr);
    }
    ZuSparkle(cr, w * 0.94, h * 0.16, h * 0.06, ZuColor{1, 1, 1, 1});
    ZuSparkle(cr, w * 0.06, h * 0.12, h * 0.04, ZuColor{1, 1, 1, 1});
}

void cornerBadge(cairo_t* cr, double w, double h, const ZuUiPaint&) {
    const double r = std::min(w, h) / 2;
    ZuRoundBadge(cr, w / 2, h / 2, r, ZuRgb(0x2aa7a0));
    // A stylised open mouth, the sign in the corner of the start screen.
    ZuFlat(
        cr,
        [&](cairo_t* c) {
            cairo_new_sub_path(c);
            // In cairo y grows downwards, so angles between 0 and pi lie below the centre. This
            // arc draws the lower lip from right to left; the negative arc then returns from left
            // to right along the upper lip, and cairo joins the ends with straight lines at the
            // corners of the mouth.
            cairo_arc(c, w / 2, h / 2 - r * 0.05, r * 0.48, 0.15 * kPi, 0.85 * kPi);
            cairo_arc_negative(c, w / 2, h / 2 - r * 0.6, r * 0.62, 0.75 * kPi, 0.25 * kPi);
            cairo_close_path(c);
        },
        ZuRgb(0xffffff), r * 0.04, ZuRgb(0x145a56));
    ZuToon(
        cr, [&](cairo_t* c) { ZuPathCircle(c, w / 2 - r * 0.26, h / 2 - r * 0.28, r * 0.12); },
        ZuToonStyle{ZuRgb(0xffffff), r * 0.03});
    ZuToon(
        cr, [&](cairo_t* c) { ZuPathCircle(c, w / 2 + r * 0.26, h / 2 - r * 0.28, r * 0.12); },
        ZuToonStyle{ZuRgb(0xffffff), r * 0.03});
}

void playButton(cairo_t* cr, double w, double h, const ZuUiPaint&) {
    ZuButtonBody(cr, 0, 0, w, h, ZuRgb(0x59c94a));
    // Disc and arrow are sized from the height so that they stay round on a wide button. At
    // 531x151, r is 45.3 and the centre is near (77, 68). The arrow runs from -0.35 r to 0.55 r
    // because a triangle's weight lies towards its flat side; this puts its centroid just 0.05 r
    // left of the centre.
    const double r = h * 0.3, cx = w * 0.12 + r * 0.3, cy = h * 0.45;
    ZuFlat(
        cr, [&](cairo_t* c) { ZuPathCircle(c, cx, cy, r); }, ZuRgb(0x2f8f2a), h * 0.02,
        ZuRgb(0x1f5f1c));
    ZuFlat(
        cr,
        [&](cairo_t* c) {
            ZuPathRoundPolygon(
                c,
                {{cx - r * 0.35, cy - r * 0.5}, {cx + r * 0.55, cy}, {cx - r * 0.35, cy + r * 0.5}},
                r * 0.1);
        },
        ZuRgb(0xffffff), 0, {});
}

// ---- World map ----

double splineY(double u) {
    // The map's path: ten points, smooth handles, evaluated the way the map places its levels.
    static const double ys[10] = {0, 0.1, 0.3, 0.75, 1.15, 1.1, 0.6, 0.25, 0.1, 0};
    const int m = 10;
    // Gives the offset from knot i to its Bezier control point: a quarter of the difference
    // between its neighbours, or half the single step at either end. It is added when leaving a
    // knot and subtracted when arriving, so the slope is the same on both sides and the path has
    // no kinks.
    auto handle = [&](int i) {
        if (i == 0) return (ys[1] - ys[0]) * 0.5;
        if (i == m - 1) return (ys[m - 1] - ys[m - 2]) * 0.5;
        return (ys[i + 1] - ys[i - 1]) * 0.25;
    };
    // u must not be negative, since a negative remainder would index outside ys. Example: u = 0.5
    // gives c = 4.5, so knots 4 and 5 with s = 0.5; the control values are 1.15, 1.2375, 1.2375
    // and 1.1, and the result is about 1.209. The wrap of j matters when i is 9, as at u = 1.
    const double c = u * (m - 1);
    const int i = static_cast<int>(std::floor(c)) % m;
    const int j = (i + 1) % m;
    const double s = c - std::floor(c);
    const double p0 = ys[i], p1 = ys[i] + handle(i), p2 = ys[j] - handle(j), p3 = ys[j];
    return (1 - s) * (1 - s) * (1 - s) * p0 + 3 * s * (1 - s) * (1 - s) * p1 +
           3 * s * s * (1 - s) * p2 + s * s * s * p3;
}

void mapPath(cairo_t* cr, double w, double h, const ZuUiPaint&) {
    // Levels sit on columns 0, 2, .. 18 of 19 and rows (y + 0.5) / 2 of the picture.
    const int d = 19;
    // Converts a column position to picture coordinates, with whole numbers of t at column
    // centres. In a 2048x512 picture t = 9.5 means u = 0.5, so x = 10 / 19 * 2048, about 1078, and
    // y = (1.209 + 0.5) / 2 * 512, about 438.
    auto point = [&](double t, double& x, double& y) {
        x = (t + 0.5) / d * w;
        y = (splineY(t / d) + 0.5) / 2 * h;
    };
    cairo_new_path(cr);
    // Counting in whole tenths of a column reaches t = 18 exactly, without the drift of adding 0.1
    // repeatedly. The 181 points are close enough together for straight segments to look curved.
    for (int k = 0; k <= 180; ++k) {
        double x, y;
        point(k / 10.0, x, y);
        if (k == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The first stroke clears the current path, so a copy is kept and appended again for the two
    // later ones. The copy belongs to this function and must be destroyed once the last stroke is
    // done.
    cairo_path_t* path = cairo_copy_path(cr);
    cairo_set_line_width(cr, h * 0.16);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.12);
    cairo_stroke(cr);
    cairo_append_path(cr, path);
    cairo_set_line_width(cr, h * 0.07);
    cairo_set_source_rgba(cr, 1, 0.95, 0.8, 0.28);
    cairo_stroke(cr);
    cairo_append_path(cr, path);
    // A dash of almost no length with round caps shows as a dot as wide as the line. At h = 512
    // that makes dots of about 11 with about 23 between their centres.
    const double dash[] = {0.001, h * 0.045};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_set_line_width(cr, h * 0.022);
    cairo_set_source_rgba(cr, 1, 1, 0.9, 0.85);
    cairo_stroke(cr);
    // The dash pattern stays in the context until it is changed, so it is cleared before the
    // sparkles are drawn.
    cairo_set_dash(cr, nullptr, 0, 0);
    cairo_path_destroy(path);
    ZuRandom rnd(61);
    for (int i = 0; i < 30; ++i) {
        double x, y;
        // Picks a random position along the same curve, so the sparkles follow the path even if
        // its knots change. The jitter added below is up to 0.08 h either way, about 41 at h =
        // 512.
        point(rnd.range(0, 18), x, y);
        ZuSparkle(cr, x + rnd.range(-h * 0.08, h * 0.08), y + rnd.range(-h * 0.08, h * 0.08),
                  h * rnd.range(0.01, 0.025), ZuColor{1, 1, 0.85, 0.8});
    }
}

void levelCloud(cairo_t* cr, double w, double h, const ZuUiPaint& a) {
    const double s = std::min(w, h);
    ZuShadow(
        cr, [&](cairo_t* c) { ZuPathEllipse(c, w / 2, h * 0.8, s * 0.36, s * 0.07); }, 0, 0,
        s * 0.03, 0.25);
    // param 0 gives the level button and any other value the flatter cloud used between levels.
    // Both share this code and are sized from the shorter side.
    ZuCloud(cr, w / 2, h / 2, s * 0.92, s * (a.param ? 0.6 : 0.72), a.param ? 83 : 81,
            a.param ? ZuRgb(0xf4f0ff) : ZuRgb(0xf3f1ff), s * 0.025);
}

void curtainCloud(cairo_t* cr, double w, double h, const ZuUiPaint& a) {
    ZuRandom rnd(90 + a.param);
    for (int i = 0; i < 3; ++i) {
        // Centres at 0.3, 0.5 and 0.7 of the width with clouds 0.6 wide make them overlap and
        // reach both sides of the picture. The step of 7 per param leaves room for i, so no two
        // clouds of the four curtain pictures get the same number: param 1 passes 97 to 99, param
        // 2 passes 104 to 106.
        ZuCloud(cr, w * (0.3 + 0.2 * i), h * rnd.range(0.45, 0.55), w * 0.6, h * 0.8,
                90 + a.param * 7 + i, ZuRgb(0xd9d4ee), std::min(w, h) * 0.02);
    }
}

void padlockCloud(cairo_t* cr, double w, double h, const ZuUiPaint&) {
    ZuCloud(cr, w / 2, h / 2, w * 0.96, h * 0.75, 97, ZuRgb(0xe6e1f7), std::min(w, h) * 0.02);
}

// param is the number of stars earned; the first that many are lit from the left and the rest are
// grey. At 240x84 the width decides: s = 75 with a pitch of 76.5. The middle star is larger and
// sits higher, which gives the row its arch.
void starsBadge(cairo_t* cr, double w, double h, const ZuUiPaint& a) {
    const double s = std::min(w / 3.2, h * 1.0);
    for (int i = 0; i < 3; ++i) {
        const double x = w / 2 + (i - 1) * s * 1.02, y = h / 2 + (i == 1 ? -h * 0.06 : h * 0.08);
        ZuDrawIcon(cr, i < a.param ? ZuIcon::Star : ZuIcon::StarGrey, x, y,
                   s * (i == 1 ? 1.05 : 0.92));
    }
}

void modeLogo(cairo_t* cr, double w, double h, const ZuUiPaint& a) {
    // Modes count from 1, so entry 0 is a filler that keeps the index equal to the mode. The clamp
    // protects the table lookup alone; ZuDrawModeArt receives param unchanged.
    static const uint32_t kColors[5] = {0, 0xffc23a, 0xff6fb0, 0x35b6e8, 0x7fc867};
    const double r = std::min(w, h) / 2;
    ZuRoundBadge(cr, w / 2, h / 2, r, ZuRgb(kColors[std::clamp(a.param, 1, 4)]));
    ZuDrawModeArt(cr, a.param, w / 2, h / 2, r * 1.25);
}

// The well starts at 0.38 w to leave the left part of the plate to the icon, which is drawn last
// so that it overlaps the plate's edge. iconX is the icon's centre as a fraction of the width, and
// callers adjust it for each icon.
void hudPanel(cairo_t* cr, double w, double h, ZuIcon icon, double iconX) {
    // A pill plate with the icon standing out on its left.
    ZuShadow(
        cr, [&](cairo_t* c) { ZuPathRoundRect(c, w * 0.16, h * 0.22, w * 0.8, h * 0.6, h * 0.3); },
        0, h * 0.04, h * 0.03, 0.3);
    ZuToon(
        cr, [&](cairo_t* c) { ZuPathRoundRect(c, w * 0.16, h * 0.2, w * 0.8, h * 0.58, h * 0.29); },
        ZuToonStyle{ZuRgb(0xfff7e8), std::max(2.0, h * 0.035), ZuRgb(0x146265), false, 0.5, 0.2,
                    0.2});
    ZuWell(cr, w * 0.38, h * 0.28, w * 0.52, h * 0.42, h * 0.21, ZuRgb(0xdff4f6));
    ZuDrawIcon(cr, icon, w * iconX, h * 0.5, h * 0.95);
}

void sendLivesLogo(cairo_t* cr, double w, double h, const ZuUiPaint&) {
    const double s = std::min(w, h);
    ZuRoundBadge(cr, w / 2, h / 2, s / 2, ZuRgb(0xffd1e3));
    ZuDrawIcon(cr, ZuIcon::Heart, w * 0.46, h * 0.52, s * 0.6);
    // Little wings: the life flies to a friend.
    for (int side = -1; side <= 1; side += 2) {
        ZuToon(
            cr,
            [&](cairo_t* c) {
                // cairo_restore brings back the matrix but leaves the current path alone, so the
                // tilted ellipse survives it. The outline is then drawn with an undistorted pen,
                // and the next wing starts from the original coordinates.
                cairo_save(c);
                cairo_translate(c, w * 0.46 + side * s * 0.3, h * 0.4);
                cairo_rotate(c, side * 0.5);
                ZuPathEllipse(c, 0, 0, s * 0.13, s * 0.07);
                cairo_restore(c);
            },
            ZuToonStyle{ZuRgb(0xffffff), s * 0.02, ZuRgb(0x8a4a6a), false, 0.3, 0.2, 0.2});
    }
    ZuSparkle(cr, w * 0.8, h * 0.25, s * 0.07, ZuRgb(0xfff06a));
}

// ---- Level screen ----

void border(cairo_t* cr, double w, double h, const ZuUiPaint& a) {
    // Landscape: strips at the left and right; portrait: at the top and bottom.
    const bool first = a.param == 0;
    // The picture's shape and the portrait flag have to agree: 64x768 in landscape, 768x64 in
    // portrait. The flag alone decides which side counts as the strip's thickness.
    const bool vertical = !a.portrait;
    // The gradient starts at the outer edge of the screen and fades to nothing towards the board.
    // For the second strip its end points are swapped, so the dark side is at the right or the
    // bottom.
    cairo_pattern_t* p = vertical ? cairo_pattern_create_linear(first ? 0 : w, 0, first ? w : 0, 0)
                                  : cairo_pattern_create_linear(0, first ? 0 : h, 0, first ? h : 0);
    ZuAddStop(p, 0, ZuColor{0.12, 0.05, 0.2, 0.55});
    ZuAddStop(p, 0.75, ZuColor{0.12, 0.05, 0.2, 0.18});
    ZuAddStop(p, 1, ZuColor{0.12, 0.05, 0.2, 0});
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // Scalloped candy edge.
    const double thick = vertical ? w : h, len = vertical ? h : w;
    // The number of bumps follows from the length, with at least 4. For 64x768 it is 768 / 57.6 =
    // 13.3, cut to 13, and spreading them over the full length makes the pitch about 59 instead of
    // 57.6, so none is cut off at the end.
    const int bumps = std::max(4, static_cast<int>(len / (thick * 0.9)));
    for (int i = 0; i < bumps; ++i) {
        const double u = (i + 0.5) / bumps * len;
        // Both values are a quarter of the thickness away from the strip's own outer edge, so the
        // two strips mirror each other.
        const double e = first ? thick * 0.25 : thick * 0.75;
        const double x = vertical ? e : u, y = vertical ? u : e;
        ZuPathCircle(cr, x, y, thick * 0.2);
        ZuSetColor(cr, ZuWithAlpha(i % 2 ? ZuRgb(0xffffff) : ZuRgb(0xff8fc0), 0.3));
        cairo_fill(cr);
    }
}

// param is a world number and selects the theme accent, the wedge colours and the piece in the
// middle. The piece kind is the remainder by kPieceKinds, so any number of worlds maps to an
// existing kind.
void spinner(cairo_t* cr, double w, double h, const ZuUiPaint& a) {
    const ZuWorldTheme& t = ZuWorldThemeOf(a.param);
    const double r = std::min(w, h) * 0.46;
    ZuToon(
        cr, [&](cairo_t* c) { ZuPathCircle(c, w / 2, h / 2, r); },
        ZuToonStyle{ZuRgb(0xffffff), r * 0.05});
    ZuSaved keep(cr);
    // The clip at 0.92 r keeps a white rim free around the wedges, which are themselves drawn out
    // to r. It stays in force for the ring and the piece as well.
    ZuPathCircle(cr, w / 2, h / 2, r * 0.92);
    cairo_clip(cr);
    for (int i = 0; i < 6; ++i) {
        const double a0 = i * kPi / 3;
        cairo_new_path(cr);
        cairo_move_to(cr, w / 2, h / 2);
        // Each wedge covers 30 degrees and they start 60 degrees apart, so the white disc shows
        // between them as the other half of the pattern.
        cairo_arc(cr, w / 2, h / 2, r, a0, a0 + kPi / 6);
        cairo_close_path(cr);
        ZuSetColor(cr, ZuPieceColor(i, a.param));
        cairo_fill(cr);
    }
    ZuRing(cr, w / 2, h / 2, r * 0.5, r * 0.08, ZuWithAlpha(t.accent, 0.9));
    ZuDrawPiece(cr, a.param % kPieceKinds, a.param, w / 2, h / 2, r * 0.9);
}

void plate(cairo_t* cr, double w, double h, const ZuUiPaint&) {
    const double r = std::min(w, h) * 0.46;
    ZuShadow(
        cr, [&](cairo_t* c) { ZuPathCircle(c, w / 2, h / 2, r); }, 0, r * 0.05, r * 0.04, 0.3);
    ZuToon(
        cr, [&](cairo_t* c) { ZuPathCircle(c, w / 2, h / 2, r); },
        ZuToonStyle{ZuRgb(0xffffff), r * 0.03, ZuRgb(0x8fa0b3), false, 0.5, 0.3, 0.2});
    ZuRing(cr, w / 2, h / 2, r * 0.72, r * 0.03, ZuRgb(0xd8e2ec));
    for (int i = 0; i < 12; ++i) {
        // Twelve dots stand 30 degrees apart at 0.86 r, between the inner ring at 0.72 r and the
        // rim. Their colours cycle through the piece kinds in the look of world 1.
        const double a = i * kPi / 6;
        ZuPathCircle(cr, w / 2 + std::cos(a) * r * 0.86, h / 2 + std::sin(a) * r * 0.86, r * 0.05);
        ZuSetColor(cr, ZuPieceColor(i % kPieceKinds, 1));
        cairo_fill(cr);
    }
}

// The handle is shared and drawn first. It starts at 0.55 h, while the blade goes down to 0.56 h
// and the fork's neck to 0.58 h, so the steel part covers the joint in both pictures.
void utensil(cairo_t* cr, double w, double h, bool knife) {
    const ZuColor steel = ZuRgb(0xc7d0dc);
    const double cx = w / 2;
    ZuToon(
        cr,
        [&](cairo_t* c) {
            ZuPathRoundRect(c, cx - w * 0.13, h * 0.55, w * 0.26, h * 0.42, w * 0.12);
        },
        ZuToonStyle{ZuRgb(0xff7a59), w * 0.03});
    if (knife) {
        ZuToon(
            cr,
            [&](cairo_t* c) {
                cairo_new_sub_path(c);
                cairo_move_to(c, cx - w * 0.1, h * 0.56);
                cairo_line_to(c, cx - w * 0.1, h * 0.1);
                cairo_curve_to(c, cx + w * 0.05, h * 0.02, cx + w * 0.22, h * 0.15, cx + w * 0.12,
                               h * 0.56);
                cairo_close_path(c);
            },
            ZuToonStyle{steel, w * 0.03, ZuRgb(0x5a6778), false, 0.7, 0.3, 0.4});
    } else {
        ZuToon(
            cr,
            [&](cairo_t* c) {
                // Neck, crossbar and four tines are gathered in one path, so ZuToon receives the
                // fork's head as a single shape.
                ZuPathRoundRect(c, cx - w * 0.06, h * 0.3, w * 0.12, h * 0.28, w * 0.04);
                ZuPathRoundRect(c, cx - w * 0.22, h * 0.22, w * 0.44, h * 0.12, w * 0.06);
                for (int k = 0; k < 4; ++k)
                    ZuPathRoundRect(c, cx - w * 0.22 + k * w * 0.135, h * 0.03, w * 0.07, h * 0.26,
                                    w * 0.035);
            },
            ZuToonStyle{steel, w * 0.03, ZuRgb(0x5a6778), false, 0.7, 0.3, 0.4});
    }
}

void cellTile(cairo_t* cr, double w, double h, const ZuUiPaint&) {
    // The tile is drawn 1.2 times its pitch, so the square fills 1/1.2 of the picture.
    const double s = w / 1.2, m = (w - s) / 2;
    ZuPathRoundRect(cr, m + s * 0.02, m + s * 0.02, s * 0.96, s * 0.96, s * 0.2);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, m, 0, m + s);
    ZuAddStop(p, 0, ZuColor{1, 1, 1, 0.42});
    ZuAddStop(p, 1, ZuColor{0.85, 0.9, 1, 0.28});
    cairo_set_source(cr, p);
    // The path is kept so that the light edge follows exactly the same outline as the fill.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    cairo_set_line_width(cr, std::max(1.0, s * 0.025));
    cairo_set_source_rgba(cr, 1, 1, 1, 0.55);
    cairo_stroke(cr);
    (void)h;
}

void movesPanel(cairo_t* cr, double w, double h, const ZuUiPaint&) {
    ZuPanelStyle st;
    st.header = false;
    st.radius = 0.3;
    st.borderW = 0.06;
    ZuPanel(cr, 0, 0, w, h, st);
}

void movesCentre(cairo_t* cr, double w, double h, const ZuUiPaint&) {
    const double r = std::min(w, h) / 2;
    ZuToon(
        cr, [&](cairo_t* c) { ZuPathCircle(c, w / 2, h / 2, r * 0.94); },
        ZuToonStyle{ZuRgb(0xfff7e8), r * 0.05, ZuRgb(0x146265), false, 0.5, 0.25, 0.2});
    ZuRing(cr, w / 2, h / 2, r * 0.8, r * 0.05, ZuWithAlpha(ZuRgb(0x3abcd3), 0.6));
}

void scoreDial(cairo_t* cr, double w, double h, const ZuUiPaint&) {
    const double r = std::min(w, h) / 2;
    // The dark track is centred at 0.86 r with a width of 0.2 r, so it spans 0.76 r to 0.96 r, and
    // the two thin rings edge it. scoreGauge uses the same radius and a width of 0.17 r in a
    // picture of the same size, so its band fits inside this track; change the two together.
    ZuRing(cr, w / 2, h / 2, r * 0.86, r * 0.2, ZuColor{0.08, 0.2, 0.25, 0.55});
    ZuRing(cr, w / 2, h / 2, r * 0.97, r * 0.04, ZuRgb(0x146265));
    ZuRing(cr, w / 2, h / 2, r * 0.75, r * 0.035, ZuRgb(0x146265));
}

void scoreGauge(cairo_t* cr, double w, double h, const ZuUiPaint&) {
    const double r = std::min(w, h) / 2;
    const int steps = 72;
    for (int i = 0; i < steps; ++i) {
        // Each of the 72 steps covers 5 degrees and is drawn 5 percent longer, so it runs under
        // the next one and no hairline gaps show between them.
        const double a0 = i * 2 * kPi / steps, a1 = (i + 1.05) * 2 * kPi / steps;
        cairo_new_path(cr);
        cairo_arc(cr, w / 2, h / 2, r * 0.86, a0, a1);
        cairo_set_line_width(cr, r * 0.17);
        // The hue goes from 50 down to 0 halfway round and back again, for example 25 at step 12.
        // It therefore meets itself without a jump where the circle closes.
        ZuSetColor(cr, ZuHsv(50 - 50 * std::fabs(std::sin(i * kPi / steps)), 0.85, 1));
        cairo_stroke(cr);
    }
    ZuRing(cr, w / 2, h / 2, r * 0.92, r * 0.03, ZuColor{1, 1, 1, 0.6});
}

void gaugeTick(cairo_t* cr, double w, double h, const ZuUiPaint&) {
    ZuFlat(
        cr, [&](cairo_t* c) { ZuPathRoundRect(c, w * 0.2, h * 0.04, w * 0.6, h * 0.92, w * 0.3); },
        ZuRgb(0xffffff), std::max(1.0, w * 0.12), ZuRgb(0x146265));
}

void slotPanel(cairo_t* cr, double w, double h, const ZuUiPaint&) {
    // Insets, radii and line widths come from the shorter side, so the frame is even on every edge
    // whatever the proportions. At 480x80, m is 80: the plate is inset by 4 and measures 472x72.
    const double m = std::min(w, h);
    ZuToon(
        cr,
        [&](cairo_t* c) {
            ZuPathRoundRect(c, m * 0.05, m * 0.05, w - m * 0.1, h - m * 0.1, m * 0.3);
        },
        ZuToonStyle{ZuRgb(0xfff7e8), std::max(2.0, m * 0.05), ZuRgb(0x146265), false, 0.35, 0.2,
                    0.15});
    ZuPathRoundRect(cr, m * 0.15, m * 0.15, w - m * 0.3, h - m * 0.3, m * 0.22);
    cairo_set_line_width(cr, std::max(1.5, m * 0.03));
    cairo_set_source_rgba(cr, 0.23, 0.74, 0.83, 0.5);
    cairo_stroke(cr);
}

// Draws either the dark track or the coloured bar. Both appear upright in landscape and lying flat
// in portrait, and the bar's pictures are smaller (26x350 against 44x375) so that the track shows
// around it.
void timeBar(cairo_t* cr, double w, double h, bool fill) {
    const double m = std::min(w, h);
    if (!fill) {
        ZuToon(
            cr,
            [&](cairo_t* c) {
                ZuPathRoundRect(c, m * 0.05, m * 0.05, w - m * 0.1, h - m * 0.1, m * 0.45);
            },
            ZuToonStyle{ZuRgb(0x2a3a4a), std::max(2.0, m * 0.08), ZuRgb(0x101820), false, 0.2, 0.1,
                        0.1});
        return;
    }
    // The orientation is read from the picture's proportions. Red is at the left of a flat bar and
    // at the bottom of an upright one, whose gradient therefore starts at y = h.
    const bool horizontal = w >= h;
    cairo_pattern_t* p = horizontal ? cairo_pattern_create_linear(0, 0, w, 0)
                                    : cairo_pattern_create_linear(0, h, 0, 0);
    ZuAddStop(p, 0, ZuRgb(0xff5a3a));
    ZuAddStop(p, 0.35, ZuRgb(0xffd23a));
    ZuAddStop(p, 1, ZuRgb(0x6fe04a));
    ZuPathRoundRect(cr, 0, 0, w, h, m * 0.5);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    if (horizontal)
        ZuPathRoundRect(cr, m * 0.3, m * 0.12, w - m * 0.6, m * 0.3, m * 0.15);
    else
        ZuPathRoundRect(cr, m * 0.12, m * 0.3, m * 0.3, h - m * 0.6, m * 0.15);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.5);
    cairo_fill(cr);
}

void boosterSlot(cairo_t* cr, double w, double h, bool selected) {
    const double r = std::min(w, h) / 2;
    // The glow goes first so that the disc hides all but its outer edge. The disc stops at 0.82 r
    // in both states, which leaves room for the glow and keeps the slot from changing size when it
    // is armed.
    if (selected)
        ZuGlow(
            cr, [&](cairo_t* c) { ZuPathCircle(c, w / 2, h / 2, r * 0.8); },
            ZuColor{1, 0.9, 0.3, 0.9}, r * 0.16);
    ZuToon(
        cr, [&](cairo_t* c) { ZuPathCircle(c, w / 2, h / 2, r * 0.82); },
        ZuToonStyle{selected ? ZuRgb(0xffe680) : ZuRgb(0xfff7e8), r * 0.06, ZuRgb(0x146265), false,
                    0.45, 0.25, 0.2});
    ZuRing(cr, w / 2, h / 2, r * 0.68, r * 0.04, ZuWithAlpha(ZuRgb(0x3abcd3), 0.6));
}

// Fills in one catalogue entry; nothing is painted yet. pw and ph are the portrait size and stay 0
// for a picture with a single layout, so callers that need just param must pass 0, 0 before it.
void add(std::vector<ZuUiImage>& out, const std::string& group, const std::string& name, int w,
         int h, ZuUiPainter paint, const std::string& use, int pw = 0, int ph = 0, int param = 0) {
    ZuUiImage img;
    img.name = name;
    img.w = w;
    img.h = h;
    img.pw = pw;
    img.ph = ph;
    img.paint = std::move(paint);
    img.use = use;
    img.group = group;
    img.param = param;
    out.push_back(std::move(img));
}

}  // namespace

// Appends the entries to out and leaves what is already there. Painters with the plain signature
// are passed directly, those needing extra arguments are wrapped in a lambda, and the ZuPaint
// functions return a ready painter.
void ZuAddScreenImages(std::vector<ZuUiImage>& out) {
    using P = ZuUiPaint;
    const std::string start = "start", map = "map", level = "level";
    add(out, start, "startup_fond.png", 1136, 768, startBackground, "start screen background", 768,
        1136);
    add(out, start, "startup_pieces.png", 480, 480, startPieces, "start screen pieces");
    add(
        out, start, "startup_perso.png", 420, 560,
        [](cairo_t* cr, double w, double h, const P&) {
            mascotPainter(cr, w, h, ZuMascotPose::Hello, 0.92);
        },
        "start screen character");
    add(out, start, "startup_logo.png", 640, 400, logo, "start screen logo");
    add(out, start, "startup_logo ZU.png", 200, 200, cornerBadge, "start screen corner badge");
    add(out, start, "startup_bouton_jouer.png", 531, 151, playButton, "start screen Play button");
    add(out, start, "startup_connexion_facebook.png", 480, 156,
        ZuPaintButton(ZuRgb(0x4a7fe0), ZuIcon::Friends, true, 0.1),
        "social connect button (start screen, lives dialog, disconnect dialog)");

    add(
        out, map, "map_ciel.png", 1136, 768,
        [](cairo_t* cr, double w, double h, const P&) { ZuMapSky(cr, w, h); }, "world map sky", 768,
        1136);
    add(out, map, "map_chemin fond.png", 2048, 512, mapPath, "world map path of one world");
    add(out, map, "map_nuage lvl.png", 160, 160, levelCloud, "world map level button");
    add(out, map, "map_nuage inter lvl.png", 80, 80, levelCloud, "world map cloud between levels",
        0, 0, 1);
    // The last argument, 1 to 4, makes curtainCloud draw a different arrangement for each picture.
    // The first and last pictures are twice as high as the two between them.
    add(out, map, "map_nuage separation 1.png", 256, 160, curtainCloud, "lock curtain clouds", 0, 0,
        1);
    add(out, map, "map_nuage separation 2.png", 256, 80, curtainCloud, "lock curtain clouds", 0, 0,
        2);
    add(out, map, "map_nuage separation 3.png", 256, 80, curtainCloud, "lock curtain clouds", 0, 0,
        3);
    add(out, map, "map_nuage separation 4.png", 256, 160, curtainCloud, "lock curtain clouds", 0, 0,
        4);
    add(out, map, "map_nuage cadenas.png", 256, 300, padlockCloud,
        "lock curtain padlock cloud, shop locked row");
    add(out, map, "map_cadenas.png", 160, 180, ZuPaintIcon(ZuIcon::Padlock, 0.95),
        "lock curtain padlock, shop locked row");
    // n becomes both the digit in the file name and the number of lit stars. There is no picture
    // for 0 stars.
    for (int n = 1; n <= 3; ++n) {
        add(out, map, "map_" + std::to_string(n) + " etoiles.png", 240, 84, starsBadge,
            "level button stars badge", 0, 0, n);
    }
    for (int mode = 1; mode <= 4; ++mode) {
        add(out, map, "map_logo lvl " + std::to_string(mode) + ".png", 96, 96, modeLogo,
            "level button goal logo", 0, 0, mode);
    }
    add(
        out, map, "map_vies.png", 226, 92,
        [](cairo_t* cr, double w, double h, const P&) { hudPanel(cr, w, h, ZuIcon::Heart, 0.21); },
        "map lives display");
    add(
        out, map, "map_coins.png", 219, 91,
        [](cairo_t* cr, double w, double h, const P&) { hudPanel(cr, w, h, ZuIcon::Coin, 0.2); },
        "map coins display");
    add(
        out, map, "map_messages.png", 200, 90,
        [](cairo_t* cr, double w, double h, const P&) {
            hudPanel(cr, w, h, ZuIcon::Envelope, 0.22);
        },
        "map messages button");
    add(
        out, map, "map_perso_shop_0.png", 240, 240,
        [](cairo_t* cr, double w, double h, const P&) {
            mascotPainter(cr, w, h, ZuMascotPose::Shop, 0.95);
        },
        "map and shop character");
    add(out, map, "map_bouton shop.png", 250, 100, ZuPaintButton(ZuRgb(0xff9a2a)),
        "map shop button");
    add(out, map, "map_plus.png", 64, 64, ZuPaintBadge(ZuRgb(0x5fd34a), ZuIcon::Plus, 0.7),
        "booster badge at count 0");
    add(out, map, "envoi_vies_logo_envoyer_des_vies.png", 160, 160, sendLivesLogo,
        "send lives button and dialog logo");

    // The last argument tells border which side it draws: 0 for left or top, 1 for right or
    // bottom. The portrait size is the landscape one with its sides swapped.
    add(out, level, "partie_border_left.png", 64, 768, border, "level screen border strip", 768, 64,
        0);
    add(out, level, "partie_border_right.png", 64, 768, border, "level screen border strip", 768,
        64, 1);
    add(out, level, "partie_rond chargement.png", 320, 320, plate, "level loading plate");
    add(
        out, level, "partie_couteau chargement.png", 128, 224,
        [](cairo_t* cr, double w, double h, const P&) { utensil(cr, w, h, true); },
        "level loading knife");
    add(
        out, level, "partie_fourchette chargement.png", 128, 224,
        [](cairo_t* cr, double w, double h, const P&) { utensil(cr, w, h, false); },
        "level loading fork");
    add(out, level, "cell_bg.png", 110, 110, cellTile, "board tile and board area");
    add(
        out, level, "cell_empty.png", 8, 8, [](cairo_t*, double, double, const P&) {},
        "blank last frame of one-shot animations");
    add(out, level, "partie_fond_coups.png", 256, 256, movesPanel, "moves panel");
    add(out, level, "partie_fond_centre_coups.png", 160, 160, movesCentre, "moves panel centre");
    add(out, level, "partie_fond_score.png", 304, 304, scoreDial, "score dial and star markers");
    add(out, level, "partie_jauge_score.png", 304, 304, scoreGauge, "score gauge");
    add(out, level, "partie_barrette_jauge_score.png", 20, 64, gaugeTick, "score gauge marker");
    add(out, level, "partie_etoile_off.png", 64, 64, ZuPaintIcon(ZuIcon::StarGrey),
        "score dial star, not reached");
    add(out, level, "partie_etoile_on.png", 64, 64, ZuPaintIcon(ZuIcon::Star),
        "score dial star reached; flying stars");
    add(out, level, "partie_etoile 1.png", 96, 96, ZuPaintIcon(ZuIcon::Star),
        "score goal target star, lit");
    add(out, level, "partie_etoile grise.png", 96, 96, ZuPaintIcon(ZuIcon::StarGrey),
        "score goal target star, grey");
    add(out, level, "partie_slot_dash.png", 240, 160, slotPanel, "score goal slot", 480, 80);
    add(
        out, level, "partie_jauge_temps_bg.png", 44, 375,
        [](cairo_t* cr, double w, double h, const P&) { timeBar(cr, w, h, false); },
        "time bar background", 375, 44);
    add(
        out, level, "partie_jauge_temps_fg.png", 26, 350,
        [](cairo_t* cr, double w, double h, const P&) { timeBar(cr, w, h, true); }, "time bar", 350,
        26);
    add(out, level, "partie_fond slot jelly.png", 260, 96, slotPanel, "jelly goal slot", 96, 260);
    add(
        out, level, "partie_logo slot jelly.png", 96, 96,
        [](cairo_t* cr, double w, double h, const P&) {
            ZuDrawModeArt(cr, 2, w / 2, h / 2, std::min(w, h));
        },
        "jelly goal logo");
    add(out, level, "partie_fond slot recette.png", 210, 70, slotPanel, "recipe goal slot", 150,
        270);
    add(out, level, "partie_coche.png", 64, 64, ZuPaintIcon(ZuIcon::Check),
        "recipe done check mark");
    add(
        out, level, "partie_slot fond bonus.png", 128, 128,
        [](cairo_t* cr, double w, double h, const P&) { boosterSlot(cr, w, h, false); },
        "booster slot");
    add(
        out, level, "partie_slot selectionne.png", 128, 128,
        [](cairo_t* cr, double w, double h, const P&) { boosterSlot(cr, w, h, true); },
        "armed booster slot");
    add(
        out, level, "partie_slot_compteur_bonus.png", 64, 64,
        [](cairo_t* cr, double w, double h, const P&) {
            ZuRoundBadge(cr, w / 2, h / 2, std::min(w, h) / 2, ZuRgb(0xff7a3a));
        },
        "booster count badge");
}

// Adds a background and a planet for every world, and a spinner for some. The loop variable w is
// the world number here, which is why the painters name their picture size pw and ph.
void ZuAddWorldImages(std::vector<ZuUiImage>& out) {
    for (int w = 1; w <= kWorldCount; ++w) {
        char name[64];
        const std::string group = "world_" + std::to_string(w);
        // The buffer is reused for each name. That works because add takes a std::string, so the
        // text has been copied before the next snprintf overwrites it.
        std::snprintf(name, sizeof name, "world_%d_bg.png", w);
        add(
            out, group, name, 1136, 768,
            [w](cairo_t* cr, double pw, double ph, const ZuUiPaint&) {
                ZuWorldScene(cr, pw, ph, w);
            },
            "level screen background of world " + std::to_string(w), 768, 1136);
        // Planet names pad the number to two digits, as in planetes_map_01.png, while the
        // background and spinner names do not.
        std::snprintf(name, sizeof name, "planetes_map_%02d.png", w);
        add(
            out, group, name, 1024, 512,
            [w](cairo_t* cr, double pw, double ph, const ZuUiPaint&) {
                // Adding the world number gives each planet picture its own starting value and so
                // its own scatter of stars. The planet is painted afterwards and covers the
                // sparkles behind it.
                ZuRandom rnd(9500 + w);
                for (int i = 0; i < 24; ++i) {
                    ZuSparkle(cr, rnd.range(0, pw), rnd.range(0, ph),
                              std::min(pw, ph) * rnd.range(0.006, 0.016),
                              ZuColor{1, 1, 0.9, rnd.range(0.4, 0.9)});
                }
                ZuPlanet(cr, pw / 2, ph * 0.5, std::min(pw, ph) * 0.3, w);
            },
            "world map planet of world " + std::to_string(w), 720, 810);
        // A spinner is added just for worlds that ZuMirrorWorld maps to themselves. A world mapped
        // to another number gets none here, so its spinner has to be looked up under the mapped
        // number.
        if (ZuMirrorWorld(w) == w) {
            std::snprintf(name, sizeof name, "world_%d_spinner.png", w);
            add(out, group, name, 256, 256, spinner,
                "level loading spinner of graphics world " + std::to_string(w), 0, 0, w);
        }
    }
}

}  // namespace assetgen
