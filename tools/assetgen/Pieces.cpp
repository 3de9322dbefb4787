/*
 * Draws the board pieces and renders every frame of their animations for one world and cell size.
 * ZuAddPieceFrames walks kinds, animations and frames, makes a fresh canvas for each frame and
 * hands it to the drawing routine of that animation. Those routines place the piece through
 * ZuDrawPiece, which maps a unit frame (body radius about 1, y down) onto the cell, and add
 * effects in pixel coordinates around the canvas centre. The world's theme supplies colour shift,
 * eyes and costume, while the kind supplies outline, mouth and small details. Random details use
 * fixed seeds, so the same arguments give the same picture.
 */
#include "Pieces.h"

#include <cmath>
#include <cstdio>

#include "Effects.h"
#include "Raster.h"
#include "Worlds.h"

namespace assetgen {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Frame counts per kind, in the order of ZuPieceAnimationKinds().
constexpr int kFrames[12] = {7, 7, 7, 7, 6, 8, 4, 4, 2, 6, 4, 4};
// Explosions reach past their cell; the other kinds are exactly one cell.
constexpr double kBigFrame = 1.5;

// Indexed by kind, before the world's hue, saturation and value changes are applied in
// ZuPieceColor.
const uint32_t kBaseColors[kPieceKinds] = {0xf0433a, 0xff9a1f, 0xffd02a,
                                           0x57c441, 0x2f8bea, 0xb058e0};

// Body outline of each character in a unit frame (radius 1 around the centre).
void bodyPath(cairo_t* cr, int kind) {
    // Only adds to the current path, so the same outline serves for filling, glowing and clipping.
    // Callers that clip must start a new path first, or leftovers would join the clip region.
    switch (kind) {
        case 0:
            ZuPathCircle(cr, 0, 0.06, 0.86);
            break;
        case 1:
            ZuPathRoundRect(cr, -0.82, -0.74, 1.64, 1.6, 0.42);
            break;
        case 2:
            ZuPathStar(cr, 0, 0.08, 1.0, 0.56, 5, 0, 0.8);
            break;
        case 3:
            ZuPathDrop(cr, 0, 0.12, 0.72);
            break;
        case 4:
            ZuPathRoundPolygon(cr, {{0, -0.98}, {0.9, 0}, {0, 0.98}, {-0.9, 0}}, 0.32);
            break;
        default:
            ZuPathHeart(cr, 0, 0.05, 1.9);
            break;
    }
}

// Where the face sits and how wide it is, per character.
void faceBox(int kind, double& y, double& size) {
    // Both tables are indexed directly, so kind must lie in 0 to kPieceKinds - 1. Larger y is
    // lower: kind 3 carries its face lowest, at 0.3, because its drop-shaped body is centred below
    // the middle.
    static const double kY[kPieceKinds] = {0.08, 0.1, 0.14, 0.3, 0.02, 0.02};
    static const double kSize[kPieceKinds] = {0.95, 0.95, 0.78, 0.86, 0.8, 0.9};
    y = kY[kind];
    size = kSize[kind];
}

// The eyes come from the world and the mouth from the kind, so a character keeps its mouth across
// worlds. Used when the pose brings no face of its own.
ZuFaceStyle defaultFace(int kind, const ZuPieceTheme& theme) {
    ZuFaceStyle f;
    f.eyes = theme.eyes;
    static const ZuMouth kMouths[kPieceKinds] = {ZuMouth::Smile, ZuMouth::Grin,  ZuMouth::Open,
                                                 ZuMouth::Small, ZuMouth::Smile, ZuMouth::Open};
    f.mouth = kMouths[kind];
    return f;
}

// The details that belong to a character in every world: the berry's leaf, the cube's
// holes, the drop's sprout, the gem's facets, the heart's shine.
void characterDetail(cairo_t* cr, int kind, const ZuColor& base, double ink) {
    // Drawn straight after the body and before the costume, so a costume may cover it. Kinds 2 and
    // 5 take the default branch and get nothing extra here.
    switch (kind) {
        case 0: {
            // The stalk comes before the leaf, so the leaf overlaps it where they meet.
            ZuFlat(
                cr,
                [](cairo_t* c) {
                    cairo_move_to(c, 0.02, -0.78);
                    cairo_curve_to(c, 0.0, -0.95, 0.08, -1.02, 0.16, -1.08);
                    cairo_curve_to(c, 0.1, -1.0, 0.06, -0.92, 0.07, -0.78);
                    cairo_close_path(c);
                },
                ZuRgb(0x7a4a2a), ink * 0.7, ZuRgb(0x3a2214));
            ZuToonStyle leaf{ZuRgb(0x5cc24a), ink, {}, true, 0.5, 0.2, 0.4};
            ZuToon(
                cr,
                [](cairo_t* c) {
                    cairo_save(c);
                    cairo_translate(c, 0.3, -0.86);
                    cairo_rotate(c, -0.5);
                    ZuPathEllipse(c, 0, 0, 0.26, 0.12);
                    cairo_restore(c);
                },
                leaf);
            break;
        }
        case 1: {
            // Limits the clip to this case; if it stayed active, the costume and face drawn later
            // would be cut to the body as well.
            ZuSaved keep(cr);
            cairo_new_path(cr);
            bodyPath(cr, 1);
            cairo_clip(cr);
            // Each row is x, y and radius. Some holes reach over the edge of the body, which the
            // clip trims.
            const double holes[][3] = {
                {-0.55, -0.45, 0.13}, {0.6, 0.45, 0.16}, {-0.6, 0.55, 0.1}, {0.5, -0.55, 0.09}};
            for (const auto& h : holes) {
                ZuPathEllipse(cr, h[0], h[1], h[2], h[2] * 0.85);
                ZuSetColor(cr, ZuWithAlpha(ZuDarker(base, 0.35), 0.8));
                cairo_fill(cr);
                // The lighter ellipse is smaller and shifted right and down, leaving a dark rim at
                // the upper left that makes the hole look sunken. For the hole at (0.6, 0.45) with
                // radius 0.16 it is centred at (0.632, 0.49) and measures 0.112 by 0.08.
                ZuPathEllipse(cr, h[0] + h[2] * 0.2, h[1] + h[2] * 0.25, h[2] * 0.7, h[2] * 0.5);
                ZuSetColor(cr, ZuWithAlpha(ZuLighter(base, 0.2), 0.6));
                cairo_fill(cr);
            }
            break;
        }
        case 3: {
            ZuToonStyle leaf{ZuRgb(0x2f9a3a), ink, {}, true, 0.4, 0.2, 0.4};
            ZuToon(
                cr,
                [](cairo_t* c) {
                    cairo_save(c);
                    cairo_translate(c, 0.2, -0.88);
                    cairo_rotate(c, -0.7);
                    ZuPathEllipse(c, 0, 0, 0.22, 0.1);
                    cairo_restore(c);
                },
                leaf);
            break;
        }
        case 4: {
            ZuSaved keep(cr);
            cairo_new_path(cr);
            bodyPath(cr, 4);
            cairo_clip(cr);
            cairo_set_line_width(cr, 0.05);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
            // The lines start and end on the corner points of the diamond in bodyPath. Those
            // corners are rounded there, so the clip cuts off the line ends; if the outline
            // changes, these points must follow.
            cairo_move_to(cr, 0, -0.98);
            cairo_line_to(cr, -0.35, -0.35);
            cairo_line_to(cr, -0.9, 0);
            cairo_move_to(cr, -0.35, -0.35);
            cairo_line_to(cr, 0.35, -0.35);
            cairo_line_to(cr, 0, -0.98);
            cairo_move_to(cr, 0.35, -0.35);
            cairo_line_to(cr, 0.9, 0);
            cairo_stroke(cr);
            break;
        }
        default:
            break;
    }
}

// The world's costume, drawn over the body (clipped to it where it is a pattern).
void dress(cairo_t* cr, int kind, const ZuPieceTheme& theme, const ZuColor& base, double ink,
           uint64_t seed) {
    // The seed depends only on world and kind, so the random sprinkles, drips and sparkles stay
    // put through all frames of an animation. Adding or reordering a draw from rnd changes every
    // later value in that costume.
    ZuRandom rnd(seed);
    auto clipBody = [&]() {
        cairo_new_path(cr);
        bodyPath(cr, kind);
        cairo_clip(cr);
    };
    // Patterns that lie on the body save the state and clip first. The leaf crown, antennae,
    // flower and flame skip the clip because they stick out above the outline.
    switch (theme.dress) {
        case ZuPieceDress::Plain:
            return;
        case ZuPieceDress::Sprinkles: {
            ZuSaved keep(cr);
            clipBody();
            static const uint32_t kSprinkle[] = {0xffffff, 0xff6fa8, 0x6fe0ff, 0xfff06a, 0x8aff7a};
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_width(cr, 0.085);
            for (int i = 0; i < 14; ++i) {
                const double x = rnd.range(-0.85, 0.85), y = rnd.range(-0.95, -0.05);
                // Keeps the face area clear. A rejected try is not repeated, so 14 is an upper
                // limit, and the colour follows the try number rather than the number drawn.
                if (std::hypot(x, y - 0.05) < 0.38) continue;
                const double a = rnd.range(0, kPi);
                cairo_move_to(cr, x - 0.09 * std::cos(a), y - 0.09 * std::sin(a));
                cairo_line_to(cr, x + 0.09 * std::cos(a), y + 0.09 * std::sin(a));
                ZuSetColor(cr, ZuRgb(kSprinkle[i % 5]));
                cairo_stroke(cr);
            }
            return;
        }
        case ZuPieceDress::Stripes: {
            ZuSaved keep(cr);
            clipBody();
            cairo_set_line_width(cr, 0.16);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.28);
            // Each stripe moves 1.2 to the right on its way down, so the loop starts well left of
            // the body: the line from -1.7 at the top ends at -0.5 and still crosses the lower
            // left.
            for (double x = -2.2; x < 2.2; x += 0.5) {
                cairo_move_to(cr, x, -1.2);
                cairo_line_to(cr, x + 1.2, 1.2);
            }
            // One stroke for the whole set, so the translucent white is laid down once even where
            // stripes might touch.
            cairo_stroke(cr);
            return;
        }
        case ZuPieceDress::Dots: {
            ZuSaved keep(cr);
            clipBody();
            for (int iy = -3; iy <= 3; ++iy) {
                for (int ix = -3; ix <= 3; ++ix) {
                    // Odd rows shift by half a column, 0.21. In C++ -3 % 2 is -1, which still
                    // counts as true, so rows above the centre shift just like those below.
                    const double x = ix * 0.42 + (iy % 2 ? 0.21 : 0), y = iy * 0.38;
                    // Leaves a gap of radius 0.5 around the face.
                    if (std::hypot(x, y - 0.1) < 0.5) continue;
                    ZuPathCircle(cr, x, y, 0.075);
                }
            }
            cairo_set_source_rgba(cr, 1, 1, 1, 0.42);
            cairo_fill(cr);
            return;
        }
        case ZuPieceDress::Icing: {
            ZuSaved keep(cr);
            clipBody();
            cairo_new_path(cr);
            cairo_move_to(cr, -1.2, -1.2);
            cairo_line_to(cr, 1.2, -1.2);
            cairo_line_to(cr, 1.2, -0.45);
            // Walks the lower edge from right to left in steps of 0.3. Even steps are flat and odd
            // steps hang down by 0.12 to 0.3, which gives four drips between flat parts. The last
            // step ends at x = -1.5, outside the clip, so the closing line is not seen.
            for (int i = 0; i <= 8; ++i) {
                const double x = 1.2 - i * 0.3;
                const double drip = (i % 2) ? rnd.range(0.12, 0.3) : 0;
                cairo_curve_to(cr, x - 0.05, -0.45 + drip, x - 0.25, -0.45 + drip, x - 0.3, -0.45);
            }
            cairo_close_path(cr);
            ZuSetColor(cr, ZuRgb(0xfff8fb));
            // Keeps the path for the outline below. Its top and side edges lie beyond the body, so
            // only the dripping edge shows a line.
            cairo_fill_preserve(cr);
            cairo_set_line_width(cr, ink * 0.6);
            ZuSetColor(cr, ZuWithAlpha(ZuDarker(base, 0.4), 0.5));
            cairo_stroke(cr);
            return;
        }
        case ZuPieceDress::Snowcap: {
            ZuSaved keep(cr);
            clipBody();
            cairo_new_path(cr);
            cairo_move_to(cr, -1.2, -1.2);
            cairo_line_to(cr, 1.2, -1.2);
            cairo_line_to(cr, 1.2, -0.58);
            cairo_curve_to(cr, 0.7, -0.4, 0.4, -0.7, 0.0, -0.52);
            cairo_curve_to(cr, -0.4, -0.38, -0.7, -0.66, -1.2, -0.5);
            cairo_close_path(cr);
            cairo_pattern_t* p = cairo_pattern_create_linear(0, -1, 0, -0.4);
            ZuAddStop(p, 0, ZuRgb(0xffffff));
            ZuAddStop(p, 1, ZuRgb(0xd8ecff));
            cairo_set_source(cr, p);
            cairo_fill(cr);
            // The context holds its own reference to a source pattern, so ours must be released
            // here or it would leak.
            cairo_pattern_destroy(p);
            return;
        }
        case ZuPieceDress::LeafCrown: {
            for (int i = -1; i <= 1; ++i) {
                ZuToonStyle leaf{
                    ZuHueShift(ZuRgb(0x4fbf3f), i * 12), ink * 0.8, {}, true, 0.45, 0.2, 0.4};
                ZuToon(
                    cr,
                    [i](cairo_t* c) {
                        cairo_save(c);
                        cairo_translate(c, i * 0.28, -0.92 + std::abs(i) * 0.08);
                        // The quarter turn makes the ellipse's long axis point up, and i * 0.6
                        // leans the outer leaves about 34 degrees to either side. The ellipse is
                        // centred 0.14 along that axis, so the leaf turns about a point near its
                        // foot rather than its middle.
                        cairo_rotate(c, i * 0.6 - kPi / 2);
                        ZuPathEllipse(c, 0.14, 0, 0.2, 0.09);
                        cairo_restore(c);
                    },
                    leaf);
            }
            return;
        }
        case ZuPieceDress::NightGlow: {
            ZuSaved keep(cr);
            clipBody();
            // Sparkles are kept to the upper body, and the face is drawn later on top of them. The
            // halo of this costume is not made here: drawPieceUnit lays it down before the body.
            for (int i = 0; i < 5; ++i) {
                const double x = rnd.range(-0.75, 0.75), y = rnd.range(-0.85, -0.25);
                ZuSparkle(cr, x, y, rnd.range(0.06, 0.11), ZuColor{1, 1, 0.85, 0.85});
            }
            return;
        }
        case ZuPieceDress::Dipped: {
            ZuSaved keep(cr);
            clipBody();
            cairo_new_path(cr);
            cairo_move_to(cr, -1.2, 1.3);
            cairo_line_to(cr, -1.2, 0.42);
            // The counterpart of the icing edge, walked from left to right. On odd steps the first
            // control point rises by 0.3 of the drip and the second sinks by all of it, so the
            // edge waves: a drip of 0.2 gives control heights of 0.36 and 0.62 around 0.42.
            for (int i = 0; i <= 8; ++i) {
                const double x = -1.2 + i * 0.3;
                const double drip = (i % 2) ? rnd.range(0.08, 0.22) : 0;
                cairo_curve_to(cr, x + 0.05, 0.42 - drip * 0.3, x + 0.25, 0.42 + drip, x + 0.3,
                               0.42);
            }
            cairo_line_to(cr, 1.2, 1.3);
            cairo_close_path(cr);
            cairo_pattern_t* p = cairo_pattern_create_linear(0, 0.4, 0, 1.1);
            ZuAddStop(p, 0, ZuRgb(0x7a4426));
            ZuAddStop(p, 1, ZuRgb(0x4a2614));
            cairo_set_source(cr, p);
            cairo_fill(cr);
            cairo_pattern_destroy(p);
            ZuPathEllipse(cr, -0.3, 0.62, 0.22, 0.05);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
            cairo_fill(cr);
            return;
        }
        case ZuPieceDress::Antenna: {
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            for (int s = -1; s <= 1; s += 2) {
                cairo_new_path(cr);
                cairo_move_to(cr, s * 0.18, -0.72);
                cairo_curve_to(cr, s * 0.2, -0.95, s * 0.35, -1.0, s * 0.42, -1.08);
                // The same curve is stroked twice, wide and dark, then narrow and lighter. The
                // difference, (2.4 - 1.1) / 2 = 0.65 of ink, remains on each side as an outline.
                // The ball follows last and hides the end of the stalk.
                cairo_set_line_width(cr, ink * 2.4);
                ZuSetColor(cr, ZuDarker(base, 0.62));
                cairo_stroke_preserve(cr);
                cairo_set_line_width(cr, ink * 1.1);
                ZuSetColor(cr, ZuDarker(base, 0.1));
                cairo_stroke(cr);
                ZuToonStyle ball{ZuRgb(0x9ff4ff), ink * 0.7, {}, true, 0.7, 0.1, 0.5};
                ZuToon(
                    cr, [s](cairo_t* c) { ZuPathCircle(c, s * 0.44, -1.1, 0.11); }, ball);
            }
            return;
        }
        case ZuPieceDress::Facets: {
            ZuSaved keep(cr);
            clipBody();
            cairo_set_line_width(cr, 0.04);
            for (int i = 0; i < 6; ++i) {
                const double a = i * kPi / 3 + 0.3;
                cairo_move_to(cr, 0.2 * std::cos(a), -0.35 + 0.2 * std::sin(a));
                cairo_line_to(cr, 1.3 * std::cos(a), -0.35 + 1.3 * std::sin(a));
            }
            cairo_set_source_rgba(cr, 1, 1, 1, 0.3);
            cairo_stroke(cr);
            cairo_new_path(cr);
            cairo_move_to(cr, -0.55, -0.9);
            cairo_line_to(cr, -0.2, -0.9);
            cairo_line_to(cr, -0.65, -0.2);
            cairo_close_path(cr);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
            cairo_fill(cr);
            return;
        }
        case ZuPieceDress::Flower: {
            const double fx = 0.5, fy = -0.62;
            // Petals sit 72 degrees apart and overlap: neighbouring centres are about 0.15 apart
            // with a radius of 0.1. The yellow middle must come after them to cover their inner
            // ends.
            for (int i = 0; i < 5; ++i) {
                const double a = i * 2 * kPi / 5;
                ZuToonStyle petal{
                    ZuRgb(0xffffff), ink * 0.6, ZuRgb(0xd06a95), false, 0.2, 0.15, 0.1};
                ZuToon(
                    cr,
                    [&](cairo_t* c) {
                        ZuPathCircle(c, fx + 0.13 * std::cos(a), fy + 0.13 * std::sin(a), 0.1);
                    },
                    petal);
            }
            ZuToonStyle heart{ZuRgb(0xffd23f), ink * 0.5, {}, true, 0.5, 0.1, 0.3};
            ZuToon(
                cr, [&](cairo_t* c) { ZuPathCircle(c, fx, fy, 0.075); }, heart);
            return;
        }
        case ZuPieceDress::Flame: {
            ZuToonStyle flame{ZuRgb(0xffa12a), ink * 0.7, ZuRgb(0xa8321a), false, 0.4, 0.15, 0.6};
            ZuToon(
                cr,
                [](cairo_t* c) {
                    // The foot at y = -0.72 starts inside most bodies, so the flame seems to grow
                    // out of the piece instead of floating above it.
                    cairo_move_to(c, -0.2, -0.72);
                    cairo_curve_to(c, -0.3, -0.95, -0.05, -1.0, -0.08, -1.2);
                    cairo_curve_to(c, 0.12, -1.05, 0.32, -0.95, 0.2, -0.72);
                    cairo_close_path(c);
                },
                flame);
            return;
        }
    }
}

// Expects a context already scaled to the unit frame; unitPx only sets the line thickness. Layers
// go from back to front: glow, body, character detail, costume, face. The face comes last so that
// no costume can hide it.
void drawPieceUnit(cairo_t* cr, int kind, int gworld, double unitPx, const ZuPiecePose& pose) {
    const ZuPieceTheme& theme = ZuPieceThemeOf(gworld);
    ZuColor base = ZuPieceColor(kind, gworld);
    // Done before anything is drawn, so the glow, holes and costume shades derived from base
    // whiten with the body.
    if (pose.whiten > 0) base = ZuLighter(base, pose.whiten);
    // In pixels this is a constant 1.61 plus 5% of the radius. A 46-pixel cell has a radius of
    // 19.32 and gets about 2.6 pixels; a 92-pixel cell gets about 3.5, not twice as much. The max
    // prevents division by zero for a tiny unitPx.
    const double ink =
        0.07 * 46.0 / std::max(unitPx * 2, 1.0) + 0.05;  // thicker lines on small frames
    ZuToonStyle st;
    st.base = base;
    st.outline = ink;
    st.gloss = 0.6;
    st.shade = theme.dress == ZuPieceDress::NightGlow ? 0.5 : 0.32;
    // Both glows have to precede the body, which then covers their inner part and leaves a halo.
    if (theme.dress == ZuPieceDress::NightGlow) {
        ZuGlow(
            cr, [kind](cairo_t* c) { bodyPath(c, kind); }, ZuWithAlpha(ZuLighter(base, 0.5), 0.6),
            0.16);
    }
    if (theme.dress == ZuPieceDress::Flame) {
        ZuGlow(
            cr, [kind](cairo_t* c) { bodyPath(c, kind); }, ZuColor{1, 0.55, 0.15, 0.45}, 0.12);
    }
    ZuToon(
        cr, [kind](cairo_t* c) { bodyPath(c, kind); }, st);
    characterDetail(cr, kind, base, ink);
    // As long as kind is below 31, every pair of world and kind has its own seed: world 2 with
    // kind 3 gives 65.
    dress(cr, kind, theme, base, ink, static_cast<uint64_t>(gworld * 31 + kind));
    double fy = 0, fs = 0;
    faceBox(kind, fy, fs);
    ZuFaceStyle face = pose.customFace ? pose.face : defaultFace(kind, theme);
    ZuFace(cr, 0, fy, fs, face);
}

// Kinds are numbered from 1 in names but from 0 in code, and kindText already ends in an
// underscore: world 0, kind 0, "Fixe_" and frame 3 give ss_worlds_0_Piece1Fixe_3.png.
std::string frameName(int gworld, int kind, const std::string& kindText, int frame) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "ss_worlds_%d_Piece%d%s%d.png", gworld, kind + 1,
                  kindText.c_str(), frame);
    return buf;
}

// Square canvas for one frame. cell stays the plain side even when the canvas is larger, so
// effects sized by it match the piece: side 46 at scale 1.5 gives 69 pixels, a centre of 34.5 and
// a cell of 46.
struct Frame {
    ZuRaster raster;
    double c;     // centre in pixels
    double cell;  // cell side in pixels
    Frame(int side, double scale)
        : raster(int(std::lround(side * scale)), int(std::lround(side * scale))) {
        c = raster.width() / 2.0;
        cell = side;
    }
};

// One piece drawn in a frame at the pose.
void piece(Frame& f, int kind, int gworld, const ZuPiecePose& pose) {
    ZuDrawPiece(f.raster.cr(), kind, gworld, f.c, f.c, f.cell, pose);
}

ZuFaceStyle faceOf(ZuEyes e, ZuMouth m) {
    ZuFaceStyle f;
    f.eyes = e;
    f.mouth = m;
    return f;
}

// Frame 0 shows only the squashed piece; the burst plays over the remaining frames.
void explosionBase(Frame& f, int kind, int gw, int i, int n) {
    cairo_t* cr = f.raster.cr();
    const ZuColor col = ZuPieceColor(kind, gw);
    if (i == 0) {
        ZuPiecePose p;
        p.sx = 1.16;
        p.sy = 0.84;
        p.customFace = true;
        p.face = faceOf(ZuEyes::Squint, ZuMouth::Flat);
        piece(f, kind, gw, p);
        return;
    }
    // Restarts the clock after the squash: with 7 frames, i = 1 gives 0 and i = 6 gives 1. n must
    // be above 2.
    const double t = (i - 1) / double(n - 2);
    ZuFlash(cr, f.c, f.c, f.cell * (0.35 + 0.3 * t), 0.9 * (1 - t));
    ZuShockRing(cr, f.c, f.c, t, f.cell * 0.7, f.cell * 0.08,
                ZuWithAlpha(ZuLighter(col, 0.6), 0.9));
    // The canvas edge is 0.75 of a cell from the centre, so reaches are kept below that. Adding
    // kind to the seed varies the scatter between kinds, and the differing bases keep the effects
    // from sharing one pattern.
    ZuDebris(cr, f.c, f.c, t, 8, f.cell * 0.12, f.cell * 0.62, col, 101 + kind);
    ZuSparks(cr, f.c, f.c, t, 6, f.cell * 0.09, f.cell * 0.7, ZuColor{1, 1, 0.85, 1}, 202 + kind);
}

void explosionRainbow(Frame& f, int kind, int gw, int i, int n) {
    cairo_t* cr = f.raster.cr();
    const double t = i / double(n - 1);
    if (i < 3) {
        // The piece shrinks through 1, 0.7 and 0.4 while its whitening rises through 0, 0.25 and
        // 0.5; from frame 3 on only sparks and ring remain.
        const double s = 1 - 0.3 * i;
        ZuGlow(
            cr, [&](cairo_t* c) { ZuPathCircle(c, f.c, f.c, f.cell * 0.42 * s); },
            ZuRainbow(i * 0.2, 0.8), f.cell * 0.08);
        ZuPiecePose p;
        p.sx = p.sy = s;
        p.whiten = 0.25 * i;
        p.customFace = true;
        p.face = faceOf(ZuEyes::Sparkly, ZuMouth::Wow);
        piece(f, kind, gw, p);
    }
    ZuSparks(cr, f.c, f.c, t, 10, f.cell * 0.12, f.cell * 0.68, ZuColor{1, 1, 1, 1}, 303 + kind,
             true);
    ZuShockRing(cr, f.c, f.c, t, f.cell * 0.6, f.cell * 0.06, ZuRainbow(t, 0.8));
}

void explosionStar(Frame& f, int kind, int gw, int i, int n) {
    cairo_t* cr = f.raster.cr();
    const ZuColor col = ZuPieceColor(kind, gw);
    const double t = i / double(n - 1);
    // Drawn first so that the rays spread out from behind the piece, and behind the flash later
    // on.
    ZuRays(cr, f.c, f.c, t, 8, f.cell * 0.72, f.cell * 0.16, ZuMix(col, ZuRgb(0xffe45a), 0.5), 30);
    if (i < 2) {
        ZuPiecePose p;
        p.whiten = 0.5 * i + 0.2;
        p.sx = p.sy = 1 + 0.1 * i;
        p.customFace = true;
        p.face = faceOf(ZuEyes::Wide, ZuMouth::Wow);
        piece(f, kind, gw, p);
    } else {
        ZuFlash(cr, f.c, f.c, f.cell * 0.45 * (1 - t) + 2, 0.8 * (1 - t));
        // The chunks have their own clock, starting when the piece is gone. With 7 frames it is 0
        // on frame 2 and 4 / 5 = 0.8 on frame 6.
        ZuDebris(cr, f.c, f.c, (i - 2) / double(n - 2), 5, f.cell * 0.13, f.cell * 0.55, col,
                 404 + kind);
    }
}

void explosionFire(Frame& f, int kind, int gw, int i, int n) {
    cairo_t* cr = f.raster.cr();
    const ZuColor col = ZuPieceColor(kind, gw);
    const double t = i / double(n - 1);
    if (i == 0) {
        ZuGlow(
            cr, [&](cairo_t* c) { ZuPathCircle(c, f.c, f.c, f.cell * 0.4); },
            ZuColor{1, 0.5, 0.1, 0.8}, f.cell * 0.1);
        ZuPiecePose p;
        p.whiten = 0.3;
        p.customFace = true;
        p.face = faceOf(ZuEyes::Wide, ZuMouth::Wow);
        piece(f, kind, gw, p);
        return;
    }
    // Grey smoke goes down first and fire over it. The fire runs on t * 0.9, so it stays slightly
    // behind the smoke and ends at 0.9 of its course.
    ZuPuffs(cr, f.c, f.c, t, 7, f.cell * 0.2, f.cell * 0.5, ZuColor{0.55, 0.5, 0.5, 0.6},
            ZuColor{0.35, 0.3, 0.32, 0.5}, 505 + kind);
    ZuPuffs(cr, f.c, f.c, t * 0.9, 8, f.cell * 0.2, f.cell * 0.42, ZuColor{1, 0.95, 0.6, 1},
            ZuColor{1, 0.45, 0.1, 0.9}, 606 + kind);
    ZuFlash(cr, f.c, f.c, f.cell * 0.5 * (1 - t) + 2, 0.9 * (1 - t));
    ZuDebris(cr, f.c, f.c, t, 6, f.cell * 0.11, f.cell * 0.68, col, 707 + kind);
}

void explosionSlice(Frame& f, int kind, int gw, int i, int n) {
    cairo_t* cr = f.raster.cr();
    const ZuColor col = ZuPieceColor(kind, gw);
    const double t = i / double(n - 1);
    // The cut grows quickly and then holds: with 6 frames the half-length is 0.3, 0.525 and 0.75
    // of a cell on the first three, then stays there while width and opacity go on falling.
    const double len = f.cell * (0.3 + 0.45 * std::min(1.0, t * 2.5));
    const double w = f.cell * 0.12 * (1 - 0.8 * t);
    ZuSaved keep(cr);
    cairo_translate(cr, f.c, f.c);
    cairo_rotate(cr, -kPi / 4);
    // The first pass is a broad tinted streak and the second a thin white core on top of it.
    for (int pass = 0; pass < 2; ++pass) {
        cairo_new_path(cr);
        ZuPathEllipse(cr, 0, 0, len, pass == 0 ? w * 1.8 : w * 0.6);
        ZuSetColor(cr, pass == 0 ? ZuWithAlpha(ZuLighter(col, 0.3), 0.7 * (1 - t))
                                 : ZuColor{1, 1, 1, 1 - t * 0.8});
        cairo_fill(cr);
    }
    // The sparks take pixel positions, so the move and turn must be dropped first; otherwise f.c
    // would be added twice.
    cairo_identity_matrix(cr);
    ZuSparks(cr, f.c, f.c, t, 6, f.cell * 0.08, f.cell * 0.6, ZuLighter(col, 0.5), 808 + kind);
}

// Half of the piece, cut across (horizontal) or along (vertical); the cut edge glows.
void slice(Frame& f, int kind, int gw, int i, int n, bool horizontal, bool first) {
    cairo_t* cr = f.raster.cr();
    const double t = i / double(n - 1);
    ZuSaved keep(cr);
    // The half is built in a group of its own so that it can be brightened along the cut and then
    // faded as a whole.
    cairo_push_group(cr);
    {
        // This inner scope must close before the group is popped: cairo's push and pop save and
        // restore the state themselves, so saves in between have to be balanced.
        ZuSaved clip(cr);
        const double c = f.c;
        if (horizontal)
            cairo_rectangle(cr, 0, first ? 0 : c, f.raster.width(), c);
        else
            cairo_rectangle(cr, first ? 0 : c, 0, c, f.raster.height());
        // The clip is set in canvas pixels before the piece is turned, so the cut stays straight
        // while the body tilts behind it.
        cairo_clip(cr);
        ZuPiecePose p;
        const double tilt = (first ? -1 : 1) * (4 + 10 * t);
        // The halves turn in opposite directions, from 4 to 14 degrees. The sign is swapped for
        // the horizontal cut, so its upper half turns clockwise while the left half of a vertical
        // cut turns the other way.
        p.rotDeg = horizontal ? -tilt : tilt;
        p.customFace = true;
        p.face = faceOf(ZuEyes::Dizzy, ZuMouth::Wow);
        piece(f, kind, gw, p);
        // The bright cut.
        cairo_new_path(cr);
        if (horizontal)
            cairo_rectangle(cr, 0, c - f.cell * 0.03, f.raster.width(), f.cell * 0.06);
        else
            cairo_rectangle(cr, c - f.cell * 0.03, 0, f.cell * 0.06, f.raster.height());
        // ATOP paints only where the group already has piece pixels, so the strip does not spill
        // into the empty background. Half of its width is also clipped away, leaving 0.03 of a
        // cell.
        cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
        cairo_set_source_rgba(cr, 1, 1, 0.9, 0.9);
        cairo_fill(cr);
    }
    cairo_pop_group_to_source(cr);
    // Opacity falls from 1 to 0.4 across the animation.
    cairo_paint_with_alpha(cr, 1 - 0.6 * t);
}

}  // namespace

const std::vector<std::string>& ZuPieceAnimationKinds() {
    // The position in this list is a contract: it selects the frame count in kFrames, the case in
    // ZuAddPieceFrames and, for the first five, the larger canvas. A name added or moved here
    // needs the same change in those places. The names also become part of the frame file names.
    static const std::vector<std::string> kKinds = {"ExplosionBase_",   "ExplosionLevel0_",
                                                    "ExplosionLevel3_", "ExplosionLevel4_",
                                                    "ExplosionSlice_",  "Fixe_",
                                                    "HSlice1_",         "HSlice2_",
                                                    "Locked1_",         "Over_",
                                                    "VSlice1_",         "VSlice2_"};
    return kKinds;
}

ZuColor ZuPieceColor(int kind, int gworld) {
    const ZuPieceTheme& t = ZuPieceThemeOf(gworld);
    // The base colour is looked up modulo kPieceKinds, so a larger kind wraps round here, unlike
    // in the face tables.
    return ZuHueShift(ZuRgb(kBaseColors[kind % kPieceKinds]), t.hueShift, t.satMul, t.valMul);
}

// Draws a piece centred at (cx, cy) in a cell of the given side and leaves the caller's transform
// as it was. The offsets in the pose are fractions of the cell, so one pose works at both sizes.
void ZuDrawPiece(cairo_t* cr, int kind, int gworld, double cx, double cy, double side,
                 const ZuPiecePose& pose) {
    ZuSaved keep(cr);
    // Half a cell is 0.5 / 0.42 = 1.19 units, so in a one-cell frame anything drawn farther out
    // than that from the centre falls outside.
    const double unit = side * 0.42;  // body radius: the piece fills about 84% of its cell
    cairo_translate(cr, cx + pose.dx * side, cy + pose.dy * side);
    // Squash about the bottom of the body so a breathing piece stays on its floor.
    cairo_translate(cr, 0, unit);
    // With sy = 0.84 the bottom at +1 unit stays put while the top moves from -1 to 1 - 2 * 0.84 =
    // -0.68. The rotation is called later and so acts on the body before the squash.
    cairo_scale(cr, pose.sx, pose.sy);
    cairo_translate(cr, 0, -unit);
    cairo_rotate(cr, pose.rotDeg * kPi / 180);
    cairo_scale(cr, unit, unit);
    // Body, costume and face overlap, so fading each one would let the lower layers show through.
    // The group fades the finished piece at once and is skipped for a fully opaque one.
    if (pose.alpha < 1) cairo_push_group(cr);
    drawPieceUnit(cr, kind, gworld, unit, pose);
    if (pose.alpha < 1) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, pose.alpha);
    }
}

// Appends to frames without clearing it, ordered by kind, then animation, then frame: 66 frames
// for each kind. The caller runs it once per cell side it needs.
void ZuAddPieceFrames(int gw, int side, std::vector<ZuFrame>& frames) {
    const auto& kinds = ZuPieceAnimationKinds();
    for (int kind = 0; kind < kPieceKinds; ++kind) {
        for (size_t k = 0; k < kinds.size(); ++k) {
            const int n = kFrames[k];
            const bool big = k <= 4;
            for (int i = 0; i < n; ++i) {
                Frame f(side, big ? kBigFrame : 1.0);
                // Divides by n, not n - 1, because the idle loop uses it: with 8 frames the last
                // is at 0.875, and the next step would be frame 0 again.
                const double t = i / double(n);
                switch (k) {
                    case 0:
                        explosionBase(f, kind, gw, i, n);
                        break;
                    case 1:
                        explosionRainbow(f, kind, gw, i, n);
                        break;
                    case 2:
                        explosionStar(f, kind, gw, i, n);
                        break;
                    case 3:
                        explosionFire(f, kind, gw, i, n);
                        break;
                    case 4:
                        explosionSlice(f, kind, gw, i, n);
                        break;
                    case 5: {
                        ZuPiecePose p;
                        // One full wave: with 8 frames the piece is widest and lowest on frame 2
                        // (1.03 by 0.97) and tallest on frame 6, with its bottom fixed by
                        // ZuDrawPiece.
                        const double s = std::sin(2 * kPi * t);
                        p.sx = 1 + 0.03 * s;
                        p.sy = 1 - 0.03 * s;
                        piece(f, kind, gw, p);
                        break;
                    }
                    case 6:
                        slice(f, kind, gw, i, n, true, true);
                        break;
                    case 7:
                        slice(f, kind, gw, i, n, true, false);
                        break;
                    case 8: {
                        ZuPiecePose p;
                        p.customFace = true;
                        p.face = faceOf(ZuEyes::Wide, ZuMouth::Small);
                        // Shrinks the body to about 0.84 * 0.92 = 0.77 of the cell, which fits
                        // inside the ice block of 0.9.
                        p.sx = p.sy = 0.92;
                        piece(f, kind, gw, p);
                        break;  // the ice is drawn below
                    }
                    case 9: {
                        // A loop: frame 0 follows the last one without a repeated frame.
                        const double s = std::sin(kPi * i / n);
                        cairo_t* cr = f.raster.cr();
                        // Half a wave: with 6 frames s runs 0, 0.5, 0.87, 1, 0.87, 0.5, so piece
                        // and glow swell up to frame 3 and come back. The glow goes first so that
                        // the piece covers its middle.
                        ZuGlow(
                            cr, [&](cairo_t* c) { ZuPathCircle(c, f.c, f.c, side * 0.36); },
                            ZuColor{1, 0.95, 0.6, 0.5 + 0.4 * s}, side * 0.08 * (1 + s));
                        ZuPiecePose p;
                        p.sx = p.sy = 1 + 0.1 * s;
                        p.customFace = true;
                        p.face = faceOf(ZuEyes::Sparkly, ZuMouth::Open);
                        piece(f, kind, gw, p);
                        break;
                    }
                    case 10:
                        slice(f, kind, gw, i, n, false, true);
                        break;
                    default:
                        slice(f, kind, gw, i, n, false, false);
                        break;
                }
                // Runs after the switch so that the ice lies over the piece already on the canvas.
                if (k == 8) {
                    // Ice over a locked piece: translucent block, bright rim, two glints.
                    // Thin enough that the piece under it reads at a glance: a thicker
                    // block washed its colour out.
                    cairo_t* cr = f.raster.cr();
                    // This kind uses a canvas of exactly one cell, so fractions of side are canvas
                    // positions and no centring is needed. For side 46 the margin is 2.3 and the
                    // block 41.4 pixels.
                    const double m = side * 0.05, w = side - 2 * m;
                    auto block = [&](cairo_t* c) { ZuPathRoundRect(c, m, m, w, w, side * 0.2); };
                    cairo_new_path(cr);
                    block(cr);
                    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, side, side);
                    ZuAddStop(p, 0, ZuColor{0.85, 0.97, 1, 0.32});
                    ZuAddStop(p, 0.5, ZuColor{0.55, 0.82, 0.98, 0.16});
                    ZuAddStop(p, 1, ZuColor{0.4, 0.7, 0.95, 0.28});
                    cairo_set_source(cr, p);
                    cairo_fill_preserve(cr);
                    cairo_pattern_destroy(p);
                    cairo_set_line_width(cr, side * 0.05);
                    cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
                    cairo_stroke(cr);
                    // The block is traced again because the white stroke used up the path. The
                    // thin blue line then runs along the middle of the wider white rim.
                    cairo_new_path(cr);
                    block(cr);
                    cairo_set_line_width(cr, side * 0.018);
                    cairo_set_source_rgba(cr, 0.2, 0.45, 0.7, 0.8);
                    cairo_stroke(cr);
                    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                    cairo_set_line_width(cr, side * 0.05);
                    cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
                    cairo_move_to(cr, side * 0.2, side * 0.42);
                    cairo_line_to(cr, side * 0.42, side * 0.2);
                    cairo_move_to(cr, side * 0.22, side * 0.6);
                    cairo_line_to(cr, side * 0.6, side * 0.22);
                    cairo_stroke(cr);
                    // The two locked frames differ only here: the sparkle is at the upper right in
                    // frame 0 and at the lower left in frame 1.
                    ZuSparkle(cr, side * (i == 0 ? 0.75 : 0.3), side * (i == 0 ? 0.25 : 0.76),
                              side * 0.08, ZuColor{1, 1, 1, 0.95});
                }
                frames.push_back({frameName(gw, kind, kinds[k], i), f.raster.image()});
            }
        }
    }
}

}  // namespace assetgen
