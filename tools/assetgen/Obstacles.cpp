/*
 * Draws the board's obstacles with cairo and turns them into named animation frames. The drawing
 * functions in the anonymous namespace work around the origin with sizes given as fractions of s,
 * so a caller has to translate to the cell centre first. ZuDrawObstacle does this for one still
 * picture chosen by id, stage and phase. ZuAddObstacleFrames gives ZuAddAnimation a callback per
 * animation, which either draws a shape posed from the frame number or scatters puffs, debris and
 * sparks. Layers are painted back to front, so the order of calls within a picture matters.
 */
#include <cmath>

#include "BoardArt.h"
#include "Effects.h"
#include "FrameKit.h"

namespace assetgen {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Each colour serves both the obstacle's body and the pieces its explosion throws, so changing it
// here keeps the two matched.
const ZuColor kWood = {0.78, 0.52, 0.28, 1};
const ZuColor kStone = {0.62, 0.6, 0.66, 1};
const ZuColor kGoo = {0.55, 0.3, 0.78, 1};
const ZuColor kCard = {0.86, 0.66, 0.42, 1};

// Builds the crate in layers: body, plank seams, frame, brace, nails. Since h is half the body's
// side, the body is 0.88 of s wide, for example 88 pixels at s = 100, which leaves a margin for
// the outline.
void crate(cairo_t* cr, double s) {
    const double h = s * 0.44;
    auto box = [h](cairo_t* c) { ZuPathRoundRect(c, -h, -h, 2 * h, 2 * h, h * 0.16); };
    ZuToonStyle st{kWood, s * 0.03, {}, true, 0.25, 0.25, 0.25};
    ZuToon(cr, box, st);
    ZuSaved keep(cr);
    box(cr);
    // The clip keeps the seams and the frame inside the rounded corners. It also hides the outer
    // half of the frame's own stroke, so the body's outline stays visible.
    cairo_clip(cr);
    // Planks, a frame and a diagonal brace.
    cairo_set_line_width(cr, s * 0.012);
    ZuSetColor(cr, ZuWithAlpha(ZuDarker(kWood, 0.5), 0.6));
    // Three seams at -h/2, 0 and h/2 divide the front into four equal planks.
    for (int i = 1; i < 4; ++i) {
        cairo_move_to(cr, -h, -h + 2 * h * i / 4);
        cairo_line_to(cr, h, -h + 2 * h * i / 4);
    }
    cairo_stroke(cr);
    const double b = h * 0.26;
    cairo_new_path(cr);
    ZuPathRoundRect(cr, -h, -h, 2 * h, 2 * h, h * 0.16);
    ZuPathRoundRect(cr, -h + b, -h + b, 2 * (h - b), 2 * (h - b), h * 0.08);
    // With two nested rectangles in one path, the even-odd rule fills only the band between them,
    // so the planks stay visible in the middle. The winding rule is put back afterwards for the
    // fills that follow.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    ZuSetColor(cr, ZuDarker(kWood, 0.18));
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, s * 0.02);
    ZuSetColor(cr, ZuDarker(kWood, 0.6));
    cairo_stroke(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_new_path(cr);
    // The brace runs from the lower left to the upper right inner corner of the frame. Each end is
    // cut by 0.4 of the frame width along both sides, which gives the bar its thickness.
    cairo_move_to(cr, -h + b, h - b - b * 0.4);
    cairo_line_to(cr, -h + b + b * 0.4, h - b);
    cairo_line_to(cr, h - b, -h + b + b * 0.4);
    cairo_line_to(cr, h - b - b * 0.4, -h + b);
    cairo_close_path(cr);
    ZuSetColor(cr, ZuDarker(kWood, 0.12));
    cairo_fill_preserve(cr);
    ZuSetColor(cr, ZuDarker(kWood, 0.6));
    cairo_stroke(cr);
    for (int i = 0; i < 4; ++i) {
        // The two bits of i choose the corner: 0 is top left, 1 top right, 2 bottom left, 3 bottom
        // right. Taking off b / 2 centres the nail in the frame's width.
        const double nx = (i % 2 ? 1 : -1) * (h - b / 2), ny = (i / 2 ? 1 : -1) * (h - b / 2);
        ZuPathCircle(cr, nx, ny, s * 0.022);
        ZuSetColor(cr, ZuRgb(0x5b5f66));
        cairo_fill(cr);
    }
}

// One unit of phase is a whole cycle. The wobble uses a sine of full turns and the bubbles wrap at
// 1, so phase 0 and phase 1 give the same picture and a loop closes without a jump.
void blob(cairo_t* cr, double s, double phase) {
    const double w = std::sin(phase * 2 * kPi);
    auto body = [s, w](cairo_t* c) {
        cairo_new_sub_path(c);
        const int n = 9;
        // The count runs to n inclusive, because the first step only moves to the start and the
        // tenth point has to come back to it.
        for (int i = 0; i <= n; ++i) {
            const double a = i * 2 * kPi / n;
            const double r = s * (0.4 + 0.035 * std::sin(a * 3 + w * 2));
            const double x = r * std::cos(a), y = r * std::sin(a) * 0.9 + s * 0.03;
            if (i == 0)
                cairo_move_to(c, x, y);
            else {
                // Both control points sit 0.2 radians either side of the angle halfway between two
                // outline points. Their radius is around 0.46 of s against 0.4 for the points
                // themselves, so each of the nine sections bulges outwards as a soft lobe.
                const double am = a - kPi / n;
                const double rm = s * (0.46 + 0.03 * std::cos(am * 2 + w));
                cairo_curve_to(c, rm * std::cos(am - 0.2), rm * std::sin(am - 0.2) * 0.9 + s * 0.03,
                               rm * std::cos(am + 0.2), rm * std::sin(am + 0.2) * 0.9 + s * 0.03, x,
                               y);
            }
        }
        cairo_close_path(c);
    };
    ZuToonStyle st{kGoo, s * 0.03, {}, true, 0.7, 0.35, 0.5};
    ZuToon(cr, body, st);
    ZuFaceStyle face;
    face.eyes = ZuEyes::Squint;
    face.mouth = ZuMouth::Chomp;
    face.cheeks = false;
    ZuFace(cr, 0, s * 0.02, s * 0.5, face);
    for (int i = 0; i < 3; ++i) {
        // Bubbles rise from 0.3 of s below the centre to 0.2 above it, a third of a cycle apart.
        // At phase 0.5 the third has 0.5 + 0.66 = 1.16, which wraps to 0.16 and puts it 0.22 of s
        // below the centre.
        const double bx = s * (-0.25 + 0.25 * i),
                     by = s * (0.3 - 0.5 * std::fmod(phase + i * 0.33, 1.0));
        ZuRing(cr, bx, by, s * 0.035, s * 0.01, ZuColor{1, 1, 1, 0.6});
    }
}

// Outline of the rock, shared by the body, the clip for its surface marks and the glow of the zoom
// animation, so a change here keeps all three aligned. Points are fractions of s, with y growing
// downwards.
void rockPath(cairo_t* c, double s, int stage) {
    std::vector<std::pair<double, double>> pts = {{-0.42, 0.1},  {-0.34, -0.26}, {-0.08, -0.42},
                                                  {0.24, -0.36}, {0.43, -0.06},  {0.38, 0.3},
                                                  {0.1, 0.42},   {-0.28, 0.38}};
    if (stage == 0) pts[3] = {0.12, -0.2};  // a chunk knocked off the top
    for (auto& p : pts) {
        p.first *= s;
        p.second *= s;
    }
    ZuPathRoundPolygon(c, pts, s * 0.1);
}

// Stage counts down with damage: 2 is intact, 1 has been hit, 0 is nearly broken. Stage 0 is also
// darker and uses the chipped outline.
void rock(cairo_t* cr, double s, int stage) {
    ZuToonStyle st{
        stage == 0 ? ZuDarker(kStone, 0.12) : kStone, s * 0.03, {}, true, 0.35, 0.35, 0.3};
    ZuToon(
        cr, [s, stage](cairo_t* c) { rockPath(c, s, stage); }, st);
    ZuSaved keep(cr);
    rockPath(cr, s, stage);
    cairo_clip(cr);
    // Speckles, then cracks by damage: none intact, one after a hit, three when nearly broken.
    ZuRandom rnd(2300);
    for (int i = 0; i < 7; ++i) {
        ZuPathCircle(cr, s * rnd.range(-0.3, 0.3), s * rnd.range(-0.3, 0.3),
                     s * rnd.range(0.015, 0.035));
    }
    ZuSetColor(cr, ZuWithAlpha(ZuDarker(kStone, 0.4), 0.5));
    cairo_fill(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Each row holds four x, y pairs in fractions of s. The first pair lies near the outline, so a
    // crack seems to run inwards from the edge. The order matters: stage 1 draws only the first
    // row.
    const double cracks[3][8] = {{-0.05, -0.42, 0.02, -0.2, -0.08, -0.02, 0.04, 0.12},
                                 {0.43, 0.0, 0.2, 0.05, 0.12, 0.22, -0.02, 0.3},
                                 {-0.42, 0.05, -0.22, 0.0, -0.15, 0.18, -0.3, 0.3}};
    const int count = stage >= 2 ? 0 : (stage == 1 ? 1 : 3);
    for (int k = 0; k < count; ++k) {
        cairo_new_path(cr);
        cairo_move_to(cr, cracks[k][0] * s, cracks[k][1] * s);
        for (int j = 2; j < 8; j += 2) cairo_line_to(cr, cracks[k][j] * s, cracks[k][j + 1] * s);
        cairo_set_line_width(cr, s * 0.035);
        ZuSetColor(cr, ZuRgb(0x2e2a33));
        // The path is kept so a thin pale line can be laid over the wide dark one.
        cairo_stroke_preserve(cr);
        cairo_set_line_width(cr, s * 0.012);
        ZuSetColor(cr, ZuColor{1, 1, 1, 0.35});
        cairo_translate(cr, s * 0.01, s * 0.01);
        cairo_stroke(cr);
        cairo_translate(cr, -s * 0.01, -s * 0.01);
    }
}

// Paints a disc that darkens towards its centre, in violet when open and in grey when shut. Only
// the open one goes on to draw the turning arms.
void vortexHole(cairo_t* cr, double s, bool open, double phase) {
    const double r = s * 0.4;
    cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, r);
    ZuAddStop(p, 0, open ? ZuRgb(0x120428) : ZuRgb(0x2a2438));
    ZuAddStop(p, 1, open ? ZuRgb(0x6a2fc0) : ZuRgb(0x4a4458));
    ZuPathCircle(cr, 0, 0, r);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    // The context holds its own reference to the source pattern, so the local one can be released
    // here.
    cairo_pattern_destroy(p);
    if (!open) return;
    ZuSaved keep(cr);
    ZuPathCircle(cr, 0, 0, r);
    cairo_clip(cr);
    // Everything drawn after this turns with phase, the sparkle at the end included. The four arms
    // alone would look the same after a quarter turn, but the single sparkle needs the full turn
    // to repeat.
    cairo_rotate(cr, phase * 2 * kPi);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int arm = 0; arm < 4; ++arm) {
        cairo_new_path(cr);
        for (int k = 0; k <= 20; ++k) {
            // Each arm winds in from just beyond the edge to the centre. As u goes from 0 to 1 the
            // radius falls from 1.05 r to 0 while the angle gains 3.2 radians, slightly more than
            // half a turn; the clip trims the part outside.
            const double u = k / 20.0;
            const double a = arm * kPi / 2 + u * 3.2;
            const double rr = r * (1 - u) * 1.05;
            if (k == 0)
                cairo_move_to(cr, rr * std::cos(a), rr * std::sin(a));
            else
                cairo_line_to(cr, rr * std::cos(a), rr * std::sin(a));
        }
        cairo_set_line_width(cr, s * 0.05);
        cairo_set_source_rgba(cr, 0.75, 0.55, 1, 0.75);
        cairo_stroke(cr);
    }
    ZuSparkle(cr, r * 0.5, -r * 0.3, s * 0.05, ZuColor{1, 1, 1, 0.9});
}

// Three jaw plates of the vortex's maw; `open` 0 closed .. 1 each plate fully retracted.
void vortexJaws(cairo_t* cr, double s, const double open[3]) {
    // This has to equal the radius in vortexHole, since the two are drawn on top of each other and
    // the rim must frame the hole.
    const double r = s * 0.4;
    // The rim stays.
    ZuToonStyle rim{ZuRgb(0x8a7aa8), s * 0.025, {}, true, 0.45, 0.3, 0.4};
    ZuToon(
        cr,
        [s, r](cairo_t* c) {
            ZuPathCircle(c, 0, 0, r * 1.12);
            // The inner circle is a separate subpath run backwards, so under the winding rule the
            // rim is a ring from 0.92 r to 1.12 r whose middle lets the hole show through.
            cairo_new_sub_path(c);
            cairo_arc_negative(c, 0, 0, r * 0.92, 0, -2 * kPi);
            cairo_close_path(c);
        },
        rim);
    for (int k = 0; k < 3; ++k) {
        const double o = std::clamp(open[k], 0.0, 1.0);
        // At 1 a plate has moved a full radius outwards and lies wholly beyond the clip circle, so
        // there is nothing to draw.
        if (o >= 1) continue;
        ZuSaved keep(cr);
        // The clip is set before the rotation and the slide, so it stays fixed at the rim while
        // the plate moves behind it. Set afterwards, it would travel with the plate and never cut
        // it.
        ZuPathCircle(cr, 0, 0, r * 0.94);
        cairo_clip(cr);
        cairo_rotate(cr, k * 2 * kPi / 3);
        // Each plate slides out along its own direction into the rim.
        const double a = -kPi / 2;
        // The slide is straight up in the rotated frame, so the same line serves the three
        // directions. With o = 0.5 the tip moves half of r away from the centre.
        cairo_translate(cr, std::cos(a) * r * o, std::sin(a) * r * o);
        auto plate = [r](cairo_t* c) {
            cairo_new_sub_path(c);
            cairo_move_to(c, 0, 0);
            // The sector spans 60 degrees either side of straight up. Three of them, each turned
            // by 120 degrees, close the whole circle.
            cairo_arc(c, 0, 0, r * 0.95, -kPi / 2 - kPi / 3, -kPi / 2 + kPi / 3);
            cairo_close_path(c);
        };
        ZuToonStyle st{ZuRgb(0xb3a6cc), s * 0.018, {}, true, 0.45, 0.3, 0.35};
        ZuToon(cr, plate, st);
        // A tooth at the tip: the maw bites.
        cairo_new_path(cr);
        cairo_move_to(cr, -r * 0.08, -r * 0.12);
        cairo_line_to(cr, 0, r * 0.02);
        cairo_line_to(cr, r * 0.08, -r * 0.12);
        cairo_close_path(cr);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
        cairo_fill(cr);
    }
}

// Draws eight spokes to 0.46 of s and three rings at 0.13, 0.26 and 0.39 of s, so the spokes reach
// past the last ring.
void web(cairo_t* cr, double s) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_source_rgba(cr, 0.95, 0.96, 1, 0.75);
    cairo_set_line_width(cr, s * 0.014);
    const int spokes = 8;
    for (int i = 0; i < spokes; ++i) {
        const double a = i * 2 * kPi / spokes + 0.2;
        cairo_move_to(cr, 0, 0);
        cairo_line_to(cr, s * 0.46 * std::cos(a), s * 0.46 * std::sin(a));
    }
    cairo_stroke(cr);
    for (int ring = 1; ring <= 3; ++ring) {
        const double r = s * 0.13 * ring;
        cairo_new_path(cr);
        for (int i = 0; i <= spokes; ++i) {
            // The angle must match the one used for the spokes, the 0.2 turn included, or the
            // corners of the rings would miss them.
            const double a = i * 2 * kPi / spokes + 0.2;
            const double x = r * std::cos(a), y = r * std::sin(a);
            if (i == 0)
                cairo_move_to(cr, x, y);
            else {
                const double am = a - kPi / spokes;
                // Both control points are the same spot at 0.8 r, which pulls the thread towards
                // the centre. Its middle ends up at about 0.83 r, where a straight thread would
                // pass at 0.92 r, so it seems to sag.
                cairo_curve_to(cr, r * 0.8 * std::cos(am), r * 0.8 * std::sin(am),
                               r * 0.8 * std::cos(am), r * 0.8 * std::sin(am), x, y);
            }
        }
        cairo_stroke(cr);
    }
}

// What changes between spider frames. dy is a shift in fractions of the cell, positive downwards;
// squash scales the height of the body alone; legPhase counts whole cycles. The defaults give the
// resting spider that ZuDrawObstacle shows.
struct SpiderPose {
    double dy = 0, squash = 1, legPhase = 0;
    ZuEyes eyes = ZuEyes::Round;
    ZuMouth mouth = ZuMouth::Smile;
    bool thread = true, bubble = false;
};

void spider(cairo_t* cr, double s, const SpiderPose& p) {
    ZuSaved keep(cr);
    cairo_translate(cr, 0, p.dy * s);
    if (p.thread) {
        // Taking dy off again cancels the translation above, so the thread stays fixed to the top
        // of the cell while the spider moves. With dy = -0.06 the start is at -0.44 s, which lands
        // on -0.5 s once shifted.
        cairo_move_to(cr, 0, -s * 0.5 - p.dy * s);
        cairo_line_to(cr, 0, -s * 0.2);
        cairo_set_line_width(cr, s * 0.02);
        cairo_set_source_rgba(cr, 0.92, 0.92, 0.92, 1);
        cairo_stroke(cr);
    }
    const ZuColor body = ZuRgb(0x3b2f4a);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (int side = -1; side <= 1; side += 2) {
        for (int k = 0; k < 4; ++k) {
            // Each leg lags its neighbour by 1.3 radians so they do not move as one. Both sides
            // use the same value, so left and right legs mirror each other.
            const double wig = std::sin(p.legPhase * 2 * kPi + k * 1.3) * 0.06;
            const double y0 = s * (-0.04 + k * 0.07);
            cairo_new_path(cr);
            cairo_move_to(cr, side * s * 0.1, y0);
            // Knee and foot move down by the same wig * s while the hip stays put, so the lower
            // leg keeps its length and only the upper part stretches.
            cairo_line_to(cr, side * s * (0.28 + 0.03 * k), y0 - s * (0.14 - wig));
            cairo_line_to(cr, side * s * (0.38 + 0.02 * k), y0 + s * (0.1 + wig));
            cairo_set_line_width(cr, s * 0.05);
            // A wide dark stroke under a narrower light one gives the leg an outline.
            ZuSetColor(cr, ZuDarker(body, 0.5));
            cairo_stroke_preserve(cr);
            cairo_set_line_width(cr, s * 0.025);
            ZuSetColor(cr, ZuLighter(body, 0.15));
            cairo_stroke(cr);
        }
    }
    ZuToonStyle st{body, s * 0.025, ZuRgb(0x140c1c), false, 0.6, 0.3, 0.35};
    ZuToon(
        cr, [s, &p](cairo_t* c) { ZuPathEllipse(c, 0, s * 0.05, s * 0.21, s * 0.2 * p.squash); },
        st);
    ZuFaceStyle face;
    face.eyes = p.eyes;
    face.mouth = p.mouth;
    face.ink = ZuRgb(0x140c1c);
    ZuFace(cr, 0, s * 0.05, s * 0.3, face);
    // The bubble comes last because it is a translucent film over the whole spider, and it shares
    // the spider's shift.
    if (p.bubble) {
        ZuPathCircle(cr, 0, s * 0.03, s * 0.4);
        cairo_set_source_rgba(cr, 0.7, 0.9, 1, 0.28);
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, s * 0.025);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
        cairo_stroke(cr);
        ZuPathEllipse(cr, -s * 0.17, -s * 0.18, s * 0.08, s * 0.04);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
        cairo_fill(cr);
    }
}

// The flaps are painted before the box, so the box covers their lower edges. They end at -0.78 h
// while the box starts at -0.8 h, and this small overlap leaves no gap.
void carton(cairo_t* cr, double s) {
    const double h = s * 0.4;
    ZuToonStyle st{kCard, s * 0.03, {}, true, 0.2, 0.3, 0.25};
    // Open flaps peeking over the box.
    ZuToon(
        cr,
        [h](cairo_t* c) {
            ZuPathRoundPolygon(
                c, {{-h, -h * 0.78}, {-h * 1.18, -h * 1.18}, {-h * 0.1, -h * 1.1}, {0, -h * 0.78}},
                h * 0.06);
        },
        ZuToonStyle{ZuDarker(kCard, 0.12), s * 0.025, {}, true, 0.2, 0.1, 0.2});
    ZuToon(
        cr,
        [h](cairo_t* c) {
            ZuPathRoundPolygon(
                c, {{0, -h * 0.78}, {h * 0.1, -h * 1.12}, {h * 1.18, -h * 1.16}, {h, -h * 0.78}},
                h * 0.06);
        },
        ZuToonStyle{ZuDarker(kCard, 0.12), s * 0.025, {}, true, 0.2, 0.1, 0.2});
    ZuToon(
        cr, [h](cairo_t* c) { ZuPathRoundRect(c, -h, -h * 0.8, 2 * h, h * 1.85, h * 0.12); }, st);
    ZuSaved keep(cr);
    // The same outline as the box, used as a clip so the strip of tape, which is longer than the
    // box, ends at its edges.
    ZuPathRoundRect(cr, -h, -h * 0.8, 2 * h, h * 1.85, h * 0.12);
    cairo_clip(cr);
    cairo_rectangle(cr, -h * 0.18, -h, h * 0.36, h * 2.2);
    ZuSetColor(cr, ZuRgb(0xe9d7a8));
    cairo_fill(cr);
    // A question mark made of two strokes: what is inside is a surprise.
    cairo_new_path(cr);
    // The arc starts at the left, passes over the top and stops at the lower right; the curve then
    // leads down to the middle. The dot below reuses the brown set for the stroke.
    cairo_arc(cr, 0, -h * 0.05, h * 0.28, -kPi * 1.05, kPi * 0.25);
    cairo_curve_to(cr, h * 0.1, h * 0.35, 0, h * 0.3, 0, h * 0.45);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, h * 0.2);
    ZuSetColor(cr, ZuRgb(0x7a4a22));
    cairo_stroke(cr);
    ZuPathCircle(cr, 0, h * 0.72, h * 0.11);
    cairo_fill(cr);
}

}  // namespace

// Draws one still obstacle centred at (cx, cy). Stage matters only for ids 23 and 24, and phase
// only for 21 and 24; the others ignore them.
void ZuDrawObstacle(cairo_t* cr, int id, double cx, double cy, double side, int stage,
                    double phase) {
    ZuSaved keep(cr);
    cairo_translate(cr, cx, cy);
    switch (id) {
        case 20:
            crate(cr, side);
            break;
        case 21:
            blob(cr, side, phase);
            break;
        case 23:
            rock(cr, side, stage);
            break;
        case 24: {
            // Stage 0 is the open vortex, with a lit hole and the plates withdrawn so only the rim
            // remains. Any other stage shows the grey hole covered by shut plates. The hole must
            // come first, as the jaws lie over it.
            vortexHole(cr, side, stage == 0, phase);
            const double open = stage == 0 ? 1.0 : 0.0;
            const double plates[3] = {open, open, open};
            vortexJaws(cr, side, plates);
            break;
        }
        case 25: {
            web(cr, side);
            SpiderPose p;
            spider(cr, side, p);
            break;
        }
        // Id 27 has no case of its own and lands here, as does any id not listed above.
        default:
            carton(cr, side);
            break;
    }
}

// Adds the frames of every obstacle to the list, one ZuAddAnimation call per animation. The bursts
// pass 1.5, 1.5 after the side and everything else passes 1, 1. The first parameter is not used.
void ZuAddObstacleFrames(int, int side, std::vector<ZuFrame>& frames) {
    // Crate.
    ZuAddAnimation(
        frames, "malus_20_Malus20Normal0", 1, side, 1, 1,
        [](ZuFrameCanvas& f, int, double) { ZuDrawObstacle(f.cr(), 20, f.cx, f.cy, f.cell); });
    ZuAddAnimation(
        frames, "malus_20_Malus20Explosion", 8, side, 1.5, 1.5,
        [](ZuFrameCanvas& f, int i, double t) {
            // The first frame still shows the whole crate, wider and flatter as if pressed, and
            // returns before the effects. The pieces appear from the second frame on.
            if (i == 0) {
                ZuSaved keep(f.cr());
                cairo_translate(f.cr(), f.cx, f.cy);
                cairo_scale(f.cr(), 1.08, 0.92);
                crate(f.cr(), f.cell);
                return;
            }
            ZuPuffs(f.cr(), f.cx, f.cy, t, 6, f.cell * 0.18, f.cell * 0.5,
                    ZuColor{0.95, 0.88, 0.75, 0.8}, ZuColor{0.75, 0.65, 0.55, 0.6}, 2000);
            ZuDebris(f.cr(), f.cx, f.cy, t, 9, f.cell * 0.13, f.cell * 0.65, kWood, 2001);
        });
    // Spreading blob.
    ZuAddAnimation(frames, "malus_21_Malus21Normal0", 8, side, 1, 1,
                   [](ZuFrameCanvas& f, int i, double) {
                       ZuSaved keep(f.cr());
                       cairo_translate(f.cr(), f.cx, f.cy);
                       // Dividing by the frame count stops the loop at 7/8, so the last frame does
                       // not repeat the first. The divisor has to follow the count of 8 passed
                       // above.
                       blob(f.cr(), f.cell, i / 8.0);
                   });
    ZuAddAnimation(frames, "malus_21_Malus21Show", 6, side, 1, 1,
                   [](ZuFrameCanvas& f, int, double t) {
                       ZuSaved keep(f.cr());
                       cairo_translate(f.cr(), f.cx, f.cy + f.cell * 0.3 * (1 - t));
                       // Grows from a quarter to full size while rising to the centre; the sine
                       // term speeds up the start, giving 0.745 at t = 0.5. At t = 1 the blob has
                       // phase 1, the same shape that opens its normal loop.
                       const double s = 0.25 + 0.75 * t + 0.12 * std::sin(t * kPi);
                       cairo_scale(f.cr(), s, s);
                       blob(f.cr(), f.cell, t);
                   });
    ZuAddAnimation(frames, "malus_21_Malus21Explosion", 7, side, 1.5, 1.5,
                   [](ZuFrameCanvas& f, int, double t) {
                       // The + 1 keeps the radius above zero when t reaches 1.
                       ZuFlash(f.cr(), f.cx, f.cy, f.cell * 0.4 * (1 - t) + 1, 0.7 * (1 - t));
                       ZuDroplets(f.cr(), f.cx, f.cy, t, 10, f.cell * 0.11, f.cell * 0.62, kGoo,
                                  2100);
                   });
    // Rock: Normal2 intact, Normal1 cracked once, Normal0 about to break.
    for (int stage = 0; stage < 3; ++stage) {
        const std::string n = std::to_string(stage);
        ZuAddAnimation(frames, "malus_23_Malus23Normal" + n, 1, side, 1, 1,
                       [stage](ZuFrameCanvas& f, int, double) {
                           ZuDrawObstacle(f.cr(), 23, f.cx, f.cy, f.cell, stage);
                       });
        ZuAddAnimation(frames, "malus_23_Malus23Zoom" + n, 6, side, 1, 1,
                       [stage](ZuFrameCanvas& f, int i, double) {
                           // Swells and shrinks once: 0 at frame 0, 1 at frame 3 for a scale of
                           // 1.1, and 0.5 at frame 5, so returning to the normal frame is a small
                           // step.
                           const double s = std::sin(kPi * i / 6.0);
                           ZuGlow(
                               f.cr(),
                               [&](cairo_t* c) {
                                   // Cairo keeps path points already transformed and does not undo
                                   // them on restore. The outline therefore stays enlarged while
                                   // the glow is painted with the original transform.
                                   cairo_save(c);
                                   cairo_translate(c, f.cx, f.cy);
                                   cairo_scale(c, 1 + 0.1 * s, 1 + 0.1 * s);
                                   rockPath(c, f.cell, stage);
                                   cairo_restore(c);
                               },
                               ZuColor{1, 0.95, 0.6, 0.4 + 0.4 * s}, f.cell * 0.08 * (1 + s));
                           ZuSaved keep(f.cr());
                           cairo_translate(f.cr(), f.cx, f.cy);
                           // The scale must equal the one used for the glow, or the rock would not
                           // fit its halo.
                           cairo_scale(f.cr(), 1 + 0.1 * s, 1 + 0.1 * s);
                           rock(f.cr(), f.cell, stage);
                       });
    }
    ZuAddAnimation(frames, "malus_23_Malus23TileEffect", 6, side, 1.5, 1.5,
                   [](ZuFrameCanvas& f, int, double t) {
                       ZuPuffs(f.cr(), f.cx, f.cy + f.cell * 0.2, t, 6, f.cell * 0.14, f.cell * 0.5,
                               ZuColor{0.9, 0.88, 0.85, 0.8}, ZuColor{0.7, 0.68, 0.66, 0.6}, 2300);
                       // Only dust and chips are drawn here, without the rock. The chips are half
                       // the size of those in the explosion.
                       ZuDebris(f.cr(), f.cx, f.cy, t, 5, f.cell * 0.07, f.cell * 0.5, kStone,
                                2301);
                   });
    ZuAddAnimation(frames, "malus_23_Malus23Explosion", 8, side, 1.5, 1.5,
                   [](ZuFrameCanvas& f, int i, double t) {
                       // The burst starts from the nearly broken rock, the same picture as
                       // Normal0, so the change to flying pieces has no jump.
                       if (i == 0) {
                           ZuSaved keep(f.cr());
                           cairo_translate(f.cr(), f.cx, f.cy);
                           rock(f.cr(), f.cell, 0);
                           return;
                       }
                       ZuPuffs(f.cr(), f.cx, f.cy, t, 7, f.cell * 0.18, f.cell * 0.5,
                               ZuColor{0.9, 0.88, 0.85, 0.8}, ZuColor{0.65, 0.62, 0.62, 0.6}, 2302);
                       ZuDebris(f.cr(), f.cx, f.cy, t, 8, f.cell * 0.14, f.cell * 0.66, kStone,
                                2303);
                   });
    // Vortex: the hole under the jaws, the jaws opening a third at a time.
    ZuAddAnimation(frames, "malus_24_Malus24Malus4HoleOn", 8, side, 1, 1,
                   [](ZuFrameCanvas& f, int i, double) {
                       ZuSaved keep(f.cr());
                       cairo_translate(f.cr(), f.cx, f.cy);
                       vortexHole(f.cr(), f.cell, true, i / 8.0);
                   });
    ZuAddAnimation(frames, "malus_24_Malus24Malus4HoleOff", 1, side, 1, 1,
                   [](ZuFrameCanvas& f, int, double) {
                       ZuSaved keep(f.cr());
                       cairo_translate(f.cr(), f.cx, f.cy);
                       vortexHole(f.cr(), f.cell, false, 0);
                   });
    ZuAddAnimation(frames, "malus_24_Malus24Malus4", 9, side, 1, 1,
                   [](ZuFrameCanvas& f, int i, double) {
                       double open[3];
                       // Each plate takes two steps to open and starts three frames after the one
                       // before. At frame 4 the values are 1, 0.5 and 0; at frame 8 the last plate
                       // reaches 1, so nine frames are just enough.
                       for (int k = 0; k < 3; ++k)
                           open[k] = std::clamp((i - 3 * k) / 2.0, 0.0, 1.0);
                       ZuSaved keep(f.cr());
                       cairo_translate(f.cr(), f.cx, f.cy);
                       vortexJaws(f.cr(), f.cell, open);
                   });
    ZuAddAnimation(
        frames, "malus_24_Malus24MalusAction4", 6, side, 1, 1, [](ZuFrameCanvas& f, int i, double) {
            // A quick bite: the three jaws snap shut together and shake.
            const double o = std::max(0.0, 1 - i / 3.0);
            const double open[3] = {o, o, o};
            ZuSaved keep(f.cr());
            cairo_translate(f.cr(), f.cx + (i >= 3 ? (i % 2 ? 1 : -1) * f.cell * 0.02 : 0), f.cy);
            vortexJaws(f.cr(), f.cell, open);
        });
    ZuAddAnimation(frames, "malus_24_Malus24MalusEffect4", 7, side, 1.5, 1.5,
                   [](ZuFrameCanvas& f, int, double t) {
                       ZuShockRing(f.cr(), f.cx, f.cy, t, f.cell * 0.65, f.cell * 0.08,
                                   ZuColor{0.75, 0.55, 1, 0.9});
                       ZuSparks(f.cr(), f.cx, f.cy, t, 8, f.cell * 0.1, f.cell * 0.62,
                                ZuColor{0.9, 0.8, 1, 1}, 2400);
                   });
    // Spider: the web is the cell's content, the spider its effect view.
    ZuAddAnimation(frames, "malus_25_Malus25Normal0", 1, side, 1, 1,
                   [](ZuFrameCanvas& f, int, double) {
                       ZuSaved keep(f.cr());
                       cairo_translate(f.cr(), f.cx, f.cy);
                       // The web stands alone here because the spider has frames of its own;
                       // ZuDrawObstacle paints both together.
                       web(f.cr(), f.cell);
                   });
    struct SpiderAnim {
        const char* name;
        int count;
    };
    // The callback below repeats some of these counts as divisors, 8 for Loop and Skill and 4 for
    // BackLoop, so a changed count must be changed there too.
    const SpiderAnim kAnims[] = {
        {"Malus5Loop", 8},     {"Malus5Skill", 8},    {"Malus5Hit", 4},     {"Malus5BackStart", 3},
        {"Malus5BackLoop", 4}, {"Malus5BackStop", 3}, {"Malus5Descent", 4}, {"Malus5Eat", 6}};
    for (const SpiderAnim& a : kAnims) {
        // A std::string makes the == tests in the callback compare text; with the plain pointer
        // they would compare addresses.
        const std::string name = a.name;
        ZuAddAnimation(frames, "malus_25_Malus25" + name, a.count, side, 1, 1,
                       [name](ZuFrameCanvas& f, int i, double t) {
                           // Each branch changes only what differs from the resting pose. A name
                           // that matches none of the tests takes the last branch, which is how
                           // Malus5Eat is drawn.
                           SpiderPose p;
                           p.legPhase = t;
                           if (name == "Malus5Loop") {
                               p.dy = 0.03 * std::sin(i * 2 * kPi / 8);
                               // The frame number replaces t here so that the legs, like the
                               // bobbing, stop one step short of a full cycle and the loop closes
                               // evenly.
                               p.legPhase = i / 8.0;
                           } else if (name == "Malus5Skill") {
                               p.eyes = ZuEyes::Closed;
                               p.mouth = ZuMouth::Small;
                               p.bubble = true;
                               p.dy = 0.02 * std::sin(i * 2 * kPi / 8);
                           } else if (name == "Malus5Hit") {
                               p.eyes = ZuEyes::Dizzy;
                               p.mouth = ZuMouth::Wow;
                               // The body is flattened to 0.8 at the impact and springs back to
                               // full height by the end.
                               p.squash = 0.8 + 0.2 * t;
                           } else if (name == "Malus5BackStart") {
                               // The three Back animations join up in height: this one rises from
                               // 0 to -0.06, the loop holds -0.06 and the stop returns to 0. The
                               // value has to change in all three together.
                               p.dy = -0.06 * t;
                               p.squash = 1.1;
                               p.eyes = ZuEyes::Wide;
                           } else if (name == "Malus5BackLoop") {
                               p.dy = -0.06;
                               p.legPhase = i / 4.0;
                               p.eyes = ZuEyes::Squint;
                               p.mouth = ZuMouth::Flat;
                           } else if (name == "Malus5BackStop") {
                               p.dy = -0.06 * (1 - t);
                               p.squash = 1 - 0.1 * std::sin(t * kPi);
                           } else if (name == "Malus5Descent") {
                               // The spider comes down from a tenth of a cell above its place,
                               // stretched to 1.15, and arrives at rest with normal height.
                               p.dy = -0.1 + 0.1 * t;
                               p.squash = 1.15 - 0.15 * t;
                               p.eyes = ZuEyes::Wide;
                               p.mouth = ZuMouth::Open;
                           } else {
                               // Odd and even frames alternate a bite with a taller body and a
                               // closed mouth with a flatter one, so six frames make three bites.
                               p.mouth = (i % 2) ? ZuMouth::Chomp : ZuMouth::Small;
                               p.eyes = ZuEyes::Happy;
                               p.squash = (i % 2) ? 1.06 : 0.96;
                           }
                           ZuSaved keep(f.cr());
                           cairo_translate(f.cr(), f.cx, f.cy);
                           spider(f.cr(), f.cell, p);
                           if (name == "Malus5Hit") {
                               for (int k = 0; k < 3; ++k) {
                                   // Three stars about a third of a turn apart circle once as t
                                   // goes from 0 to 1. The path is 0.25 of a cell wide but only
                                   // 0.06 high, so it looks like a ring seen from the side above
                                   // the head. The translation to the cell centre is still in
                                   // force.
                                   const double a = t * 2 * kPi + k * 2.1;
                                   ZuSparkle(f.cr(), f.cell * 0.25 * std::cos(a),
                                             -f.cell * 0.22 + f.cell * 0.06 * std::sin(a),
                                             f.cell * 0.06, ZuRgb(0xfff06a));
                               }
                           }
                       });
    }
    ZuAddAnimation(frames, "malus_25_Malus25Explosion", 6, side, 1.5, 1.5,
                   [](ZuFrameCanvas& f, int, double t) {
                       ZuPuffs(f.cr(), f.cx, f.cy, t, 6, f.cell * 0.16, f.cell * 0.45,
                               ZuColor{1, 1, 1, 0.85}, ZuColor{0.8, 0.78, 0.9, 0.6}, 2500);
                       ZuSparks(f.cr(), f.cx, f.cy, t, 5, f.cell * 0.08, f.cell * 0.5,
                                ZuColor{1, 1, 1, 1}, 2501);
                   });
    // Carton.
    ZuAddAnimation(
        frames, "malus_27_Malus27Normal0", 1, side, 1, 1,
        [](ZuFrameCanvas& f, int, double) { ZuDrawObstacle(f.cr(), 27, f.cx, f.cy, f.cell); });
    ZuAddAnimation(frames, "malus_27_Malus27Explosion", 8, side, 1.5, 1.5,
                   [](ZuFrameCanvas& f, int i, double t) {
                       // As with the crate, the first frame is the whole box pressed flat, here
                       // 1.1 wide and 0.9 high, and the pieces follow from the second.
                       if (i == 0) {
                           ZuSaved keep(f.cr());
                           cairo_translate(f.cr(), f.cx, f.cy);
                           cairo_scale(f.cr(), 1.1, 0.9);
                           carton(f.cr(), f.cell);
                           return;
                       }
                       ZuDebris(f.cr(), f.cx, f.cy, t, 7, f.cell * 0.14, f.cell * 0.6, kCard, 2700);
                       ZuSparks(f.cr(), f.cx, f.cy, t, 10, f.cell * 0.09, f.cell * 0.68,
                                ZuColor{1, 1, 1, 1}, 2701, true);
                   });
}

}  // namespace assetgen
