// Pictures of the dialogs: frames, buttons, the shop, the social dialogs, settings, help
// and the tutorial tips.
#include <algorithm>
#include <cmath>

#include "BoardArt.h"
#include "Effects.h"
#include "Pieces.h"
#include "Raster.h"
#include "UiPaint.h"

namespace assetgen {
namespace {

// Builds the list of dialog pictures, where an entry ties a file name, a size and a group to a
// callback that paints it with cairo. ZuAddDialogImages makes the entries through add(), which
// stores the callback without running it, so no pixels are drawn while the list is built. The
// painters above it work out their shapes from the width and height they are handed, and share no
// state beyond the cairo context. Within a painter the order of calls is the stacking order:
// shadow or glow first, then the body, then icons and highlights.
constexpr double kPi = 3.14159265358979323846;
using P = ZuUiPaint;

// Sets just the two colours that differ between dialogs and leaves the other style fields at their
// defaults, so a change to those defaults reaches the frames made here.
ZuPanelStyle frame(uint32_t border, uint32_t header) {
    ZuPanelStyle st;
    st.border = ZuRgb(border);
    st.headerColor = ZuRgb(header);
    return st;
}

// Appends one entry and checks nothing, so a repeated name gives two entries. The last three
// arguments default to 0; a caller that needs param must write out the two zeros before it, as the
// mode and tutorial pictures do. The painter is taken by value and moved into the entry.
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

// Ten round-ended spokes, 36 degrees apart, that grow more opaque with i, so the ring already
// looks like a turning trail in a still picture. Spoke 0 points right and the rest follow
// clockwise, because y grows downwards. At 128 px r is 51.2 and a spoke runs from 28.2 to 51.2 px
// from the centre.
void loader(cairo_t* cr, double w, double h, const P&) {
    const double r = std::min(w, h) * 0.4;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < 10; ++i) {
        const double a = i * 2 * kPi / 10;
        // Drops any path left on the context, so that the first stroke draws this spoke and
        // nothing else.
        cairo_new_path(cr);
        cairo_move_to(cr, w / 2 + std::cos(a) * r * 0.55, h / 2 + std::sin(a) * r * 0.55);
        cairo_line_to(cr, w / 2 + std::cos(a) * r, h / 2 + std::sin(a) * r);
        cairo_set_line_width(cr, r * 0.26);
        cairo_set_source_rgba(cr, 0.08, 0.38, 0.4, 0.25 + 0.07 * i);
        // Keeps the path so that the same spoke can be stroked again, narrower and lighter. The
        // widths 0.26 r and 0.16 r leave a dark rim of 0.05 r on either side. The second stroke
        // then clears the path for the next spoke.
        cairo_stroke_preserve(cr);
        cairo_set_line_width(cr, r * 0.16);
        ZuSetColor(cr, ZuWithAlpha(ZuRgb(0x3abcd3), 0.3 + 0.07 * i));
        cairo_stroke(cr);
    }
}

// The disc reaches the edge of the shorter side. The dialogs share this painter and differ only in
// the colour they pass, red for the general one and blue for the social one.
void closeButton(cairo_t* cr, double w, double h, const ZuColor& c) {
    const double r = std::min(w, h) / 2;
    ZuRoundBadge(cr, w / 2, h / 2, r, c);
    ZuDrawIcon(cr, ZuIcon::Cross, w / 2, h / 2, r * 1.05);
}

// A square ring with an open middle for the friend's picture, gold with a crown for the best
// friend and turquoise otherwise. At 120 px the ring starts 7.2 px from the edge and its hole at
// 20.4 px, so the band is 13.2 px wide.
void avatarFrame(cairo_t* cr, double w, double h, bool best) {
    const double m = std::min(w, h);
    const ZuColor c = best ? ZuRgb(0xffc623) : ZuRgb(0x3abcd3);
    ZuToon(
        cr,
        [&](cairo_t* p) {
            // The outer and inner outlines go into one path, and the even-odd rule set with them
            // turns the inner one into a hole. With the winding rule two outlines drawn in the
            // same direction would fill the middle as well.
            ZuPathRoundRect(p, m * 0.06, m * 0.06, w - m * 0.12, h - m * 0.12, m * 0.2);
            ZuPathRoundRect(p, m * 0.17, m * 0.17, w - m * 0.34, h - m * 0.34, m * 0.12);
            cairo_set_fill_rule(p, CAIRO_FILL_RULE_EVEN_ODD);
        },
        ZuToonStyle{c, m * 0.025, {}, true, 0.55, 0.3, 0.4});
    // The fill rule belongs to the context and not to the path, so the change made in the callback
    // is undone here before the crown or a later shape is filled.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    if (best) {
        ZuToon(
            cr,
            [&](cairo_t* p) {
                // A crown with three tips near the top edge and its base at 0.16 m. That base lies
                // inside the frame's top band, which runs from 0.06 m to 0.17 m, so the crown
                // seems to grow out of the frame without a gap.
                ZuPathRoundPolygon(p,
                                   {{w * 0.32, m * 0.16},
                                    {w * 0.36, -m * 0.0 + m * 0.02},
                                    {w * 0.44, m * 0.1},
                                    {w * 0.5, m * 0.0 + m * 0.01},
                                    {w * 0.56, m * 0.1},
                                    {w * 0.64, m * 0.02},
                                    {w * 0.68, m * 0.16}},
                                   m * 0.02);
            },
            ZuToonStyle{ZuRgb(0xffd23a), m * 0.02});
    }
}

// One of three stars in a row, the outer two leaning away from the middle one. The index goes
// straight into the tilt table, so it must be 0, 1 or 2; the callers pass their file number less
// one.
void bigStar(cairo_t* cr, double w, double h, bool lit, int index) {
    const double tilt[3] = {-14, 0, 14};
    ZuSaved keep(cr);
    // The origin moves to the centre before the turn, so the star tilts around its own middle. In
    // the opposite order it would swing around the top-left corner. All that follows is drawn
    // around 0, 0.
    cairo_translate(cr, w / 2, h / 2);
    cairo_rotate(cr, tilt[index] * kPi / 180);
    // Only a lit star glows. The glow comes before the star so that the star covers its middle and
    // just the soft edge shows.
    if (lit)
        ZuGlow(
            cr,
            [&](cairo_t* c) {
                ZuPathStar(c, 0, 0, std::min(w, h) * 0.42, std::min(w, h) * 0.2, 5, 0, 0.5);
            },
            ZuColor{1, 0.9, 0.4, 0.6}, std::min(w, h) * 0.05);
    ZuDrawIcon(cr, lit ? ZuIcon::Star : ZuIcon::StarGrey, 0, 0, std::min(w, h) * 0.9);
}

void countBadge(cairo_t* cr, double w, double h, const ZuColor& c) {
    ZuRoundBadge(cr, w / 2, h / 2, std::min(w, h) / 2, c);
}

// Insets and radii come from the height alone, so the rounded ends keep their shape whatever the
// width. At 400 x 90 the plate runs from x = 27 to 391, and its radius of 0.38 h is half its
// height, which makes the ends full half circles.
void scorePlate(cairo_t* cr, double w, double h, ZuIcon icon) {
    ZuToon(
        cr,
        [&](cairo_t* c) { ZuPathRoundRect(c, h * 0.3, h * 0.12, w - h * 0.4, h * 0.76, h * 0.38); },
        ZuToonStyle{ZuRgb(0xfff7e8), std::max(2.0, h * 0.04), ZuRgb(0x146265), false, 0.4, 0.2,
                    0.15});
    // The inner field starts one full height from the left, clear of the icon centred at half a
    // height. At 400 x 90 it spans x = 90 to 377.5. The icon comes last because it overlaps the
    // plate's left end.
    ZuWell(cr, h * 1.0, h * 0.24, w - h * 1.25, h * 0.52, h * 0.26, ZuRgb(0xdff4f6));
    ZuDrawIcon(cr, icon, h * 0.5, h * 0.5, h * 0.95);
}

void modePicture(cairo_t* cr, double w, double h, const P& a) {
    static const uint32_t kColors[5] = {0, 0xffe27a, 0xffb3d6, 0x9fdcff, 0xbdf0a8};
    const double r = std::min(w, h) / 2;
    // Modes count from 1, so entry 0 of the table is only a filler. The clamp keeps the lookup
    // inside the table: a param of 0 takes the colour of mode 1, and a param of 7 that of mode 4.
    ZuRoundBadge(cr, w / 2, h / 2, r, ZuRgb(kColors[std::clamp(a.param, 1, 4)]));
    ZuDrawModeArt(cr, a.param, w / 2, h / 2, r * 1.3);
}

void tutorial(cairo_t* cr, double w, double h, const P& a) {
    // A small board scene per help page: swap to match, long lines make bombs, clear the jelly.
    ZuWell(cr, w * 0.04, h * 0.06, w * 0.92, h * 0.88, h * 0.12, ZuRgb(0x5a5a6e));
    const int cols = 5, rows = 2;
    // Takes the smaller of the two fits so that the cells stay square and both rows and columns
    // stay inside the well. At 520 x 260 the width allows 87.36 px and the height 98.8 px, so a
    // cell is 87.36 px and the board starts at x = 41.6, y = 42.64.
    const double cell = std::min(w * 0.84 / cols, h * 0.76 / rows);
    const double x0 = (w - cols * cell) / 2, y0 = (h - rows * cell) / 2;
    static const int kScenes[3][2][5] = {{{2, 4, 1, 1, 5}, {3, 1, 6, 2, 3}},
                                         {{5, 3, 3, 3, 2}, {1, 2, 3, 4, 6}},
                                         {{4, 6, 6, 6, 1}, {2, 5, 1, 3, 4}}};
    // Pages count from 1 and scenes from 0, so page 3 is scene 2. The clamp comes before the
    // subtraction, which turns an unset param of 0 into the first scene and not into index -1.
    const int scene = std::clamp(a.param, 1, 3) - 1;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const double x = x0 + (c + 0.5) * cell, y = y0 + (r + 0.5) * cell;
            // The tile takes up 0.92 of the cell, which leaves a gap of 0.08 of a cell between
            // neighbours so that the grid can be seen.
            ZuPathRoundRect(cr, x - cell * 0.46, y - cell * 0.46, cell * 0.92, cell * 0.92,
                            cell * 0.18);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.25);
            cairo_fill(cr);
            // Jelly lies only under the three equal pieces in the top row of the last scene. It is
            // drawn before the piece, which must stay visible on top of it.
            if (scene == 2 && r == 0 && c >= 1 && c <= 3) ZuDrawJelly(cr, x, y, cell * 0.95, 1, 0);
            // The scene tables number the pieces from 1, while the index passed on counts from 0.
            ZuDrawPiece(cr, kScenes[scene][r][c] - 1, 1, x, y, cell);
        }
    }
    // Draws a block arrow of total length len centred on x, y. The polygon points right; a quarter
    // turn anticlockwise makes it point up. The head takes the last 0.35 of the length and is 0.6
    // len across, against 0.24 len for the shaft.
    auto arrow = [&](double x, double y, double len, bool up) {
        ZuSaved keep(cr);
        cairo_translate(cr, x, y);
        if (up) cairo_rotate(cr, -kPi / 2);
        ZuToon(
            cr,
            [&](cairo_t* p) {
                ZuPathRoundPolygon(p,
                                   {{-len / 2, -len * 0.12},
                                    {len * 0.15, -len * 0.12},
                                    {len * 0.15, -len * 0.3},
                                    {len / 2, 0},
                                    {len * 0.15, len * 0.3},
                                    {len * 0.15, len * 0.12},
                                    {-len / 2, len * 0.12}},
                                   len * 0.05);
            },
            ZuToonStyle{ZuRgb(0xffb21f), len * 0.04});
    };
    if (scene == 0) {
        // Swap the blue piece below with the red one to line up three reds.
        arrow(x0 + 2.5 * cell, y0 + cell, cell * 0.9, true);
    } else if (scene == 1) {
        // The highlight starts one cell in and is three cells wide, so it frames columns 1 to 3 of
        // the top row, where this scene has its three equal pieces. Moving those pieces in the
        // table means moving this rectangle too.
        ZuGlow(
            cr, [&](cairo_t* p) { ZuPathRoundRect(p, x0 + cell, y0, cell * 3, cell, cell * 0.2); },
            ZuColor{1, 0.95, 0.5, 0.9}, cell * 0.08);
        ZuDrawBonus(cr, 11, x0 + 4.5 * cell + cell * 0.1, y0 - cell * 0.05, cell * 0.7);
    } else {
        // Frames the same three cells as the jelly test in the loop above; the two have to change
        // together.
        ZuGlow(
            cr, [&](cairo_t* p) { ZuPathRoundRect(p, x0 + cell, y0, cell * 3, cell, cell * 0.2); },
            ZuColor{1, 0.6, 0.85, 0.9}, cell * 0.08);
    }
}

// A settings row whose parts hang from its two ends: the picture field from the left edge and the
// chevron from the right. Their offsets use the height alone, so a wider row only gains room in
// the middle.
void settingsSlot(cairo_t* cr, double w, double h, const P&) {
    ZuToon(
        cr,
        [&](cairo_t* c) {
            ZuPathRoundRect(c, h * 0.06, h * 0.06, w - h * 0.12, h * 0.88, h * 0.3);
        },
        ZuToonStyle{ZuRgb(0xffffff), std::max(2.0, h * 0.03), ZuRgb(0x146265), false, 0.25, 0.2,
                    0.1});
    // A square field at the left end, 0.76 of the height on each side. In a row 115 px high that
    // is 87.4 px, starting 13.8 px from the top and left.
    ZuWell(cr, h * 0.12, h * 0.12, h * 0.76, h * 0.76, h * 0.24, ZuRgb(0xdff4f6));
    // A chevron on the right: the row opens something.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Measured back from the right edge. At 497 x 115 the arms start at x = 448.7 and meet at x =
    // 464.8, halfway down the row.
    cairo_move_to(cr, w - h * 0.42, h * 0.32);
    cairo_line_to(cr, w - h * 0.28, h * 0.5);
    cairo_line_to(cr, w - h * 0.42, h * 0.68);
    cairo_set_line_width(cr, h * 0.08);
    ZuSetColor(cr, ZuRgb(0x3abcd3));
    cairo_stroke(cr);
}

void settingsPanel(cairo_t* cr, double w, double h, const P&) {
    // Made taller than the picture on purpose, so that the bottom edge is cut off and the panel
    // seems to rise from below. At 640 x 200 the shape runs from y = 8 to 248, and its lower
    // corners only start to curve at y = 188.
    ZuPathRoundRect(cr, w * 0.01, h * 0.04, w * 0.98, h * 1.2, h * 0.3);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    ZuAddStop(p, 0, ZuColor{0.12, 0.56, 0.59, 0.95});
    ZuAddStop(p, 1, ZuColor{0.08, 0.38, 0.4, 0.95});
    cairo_set_source(cr, p);
    // The path is kept so that the outline below follows the same shape. The context holds its own
    // reference to the gradient, so the one owned here can be given up right after the fill;
    // leaving that out would leak a pattern per picture.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    cairo_set_line_width(cr, std::max(2.0, h * 0.03));
    cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
    cairo_stroke(cr);
}

void cornerBacking(cairo_t* cr, double w, double h, const P&) {
    // A quarter disc in the bottom-left corner behind the gear.
    cairo_new_path(cr);
    cairo_move_to(cr, 0, h);
    // Runs from the point right of the corner to the point above it through the inside of the
    // picture. At 160 px that is from (152, 160) to (0, 8). The plain arc call with the same
    // angles would go the long way round, through the other three quarters.
    cairo_arc_negative(cr, 0, h, std::min(w, h) * 0.95, 0, -kPi / 2);
    cairo_close_path(cr);
    // Centred on the same corner as the arc, so the colour changes in rings around it, from darker
    // and denser in the corner to lighter at the rim.
    cairo_pattern_t* p = cairo_pattern_create_radial(0, h, 0, 0, h, std::min(w, h));
    ZuAddStop(p, 0, ZuColor{0.08, 0.38, 0.4, 0.85});
    ZuAddStop(p, 1, ZuColor{0.12, 0.56, 0.59, 0.7});
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    cairo_set_line_width(cr, std::max(2.0, w * 0.03));
    cairo_set_source_rgba(cr, 1, 1, 1, 0.5);
    cairo_stroke(cr);
}

// Returns a painter instead of painting. The arguments are captured by value because the painter
// is kept in the image list and runs after this function has returned.
ZuUiPainter roundButton(uint32_t color, ZuIcon icon, bool off) {
    return [color, icon, off](cairo_t* cr, double w, double h, const P&) {
        const double r = std::min(w, h) / 2;
        // An off button is always grey, and the colour passed in is then ignored. The bar across
        // it is drawn last so that it crosses the icon.
        ZuRoundBadge(cr, w / 2, h / 2, r, off ? ZuRgb(0xb9bfc9) : ZuRgb(color));
        ZuDrawIcon(cr, icon, w / 2, h / 2, r * 1.15);
        if (off) ZuDrawOffBar(cr, w / 2, h / 2, r * 1.2);
    };
}

// Measured by the shorter side, so it serves a lying bar as well as an upright one. The radius of
// 0.4 m is half the bar's thickness of 0.8 m, which rounds the ends fully.
void scrollTrack(cairo_t* cr, double w, double h, const P&) {
    const double m = std::min(w, h);
    ZuPathRoundRect(cr, m * 0.1, m * 0.1, w - m * 0.2, h - m * 0.2, m * 0.4);
    ZuSetColor(cr, ZuWithAlpha(ZuRgb(0x146265), 0.35));
    cairo_fill(cr);
}

// Slightly thicker than the track, 0.88 m against 0.8 m, so that it stands out over it. With a
// shorter side of 28 px that is 24.6 px against 22.4 px.
void scrollKnob(cairo_t* cr, double w, double h, const P&) {
    const double m = std::min(w, h);
    ZuToon(
        cr,
        [&](cairo_t* c) {
            ZuPathRoundRect(c, m * 0.06, m * 0.06, w - m * 0.12, h - m * 0.12, m * 0.44);
        },
        ZuToonStyle{ZuRgb(0xff9a2a), m * 0.06});
}

// Shared by the ranking, shop, message and friend cells, which differ in size and fill colour. The
// body stops 0.06 m short of the bottom but only 0.04 m short of the other sides, which leaves
// room for the shadow that falls downwards.
void card(cairo_t* cr, double w, double h, uint32_t color) {
    const double m = std::min(w, h);
    ZuShadow(
        cr,
        [&](cairo_t* c) {
            ZuPathRoundRect(c, m * 0.04, m * 0.04, w - m * 0.08, h - m * 0.1, m * 0.12);
        },
        0, m * 0.02, m * 0.02, 0.25);
    ZuToon(
        cr,
        [&](cairo_t* c) {
            ZuPathRoundRect(c, m * 0.04, m * 0.04, w - m * 0.08, h - m * 0.1, m * 0.12);
        },
        ZuToonStyle{ZuRgb(color), std::max(2.0, m * 0.02), ZuRgb(0x146265), false, 0.25, 0.2, 0.1});
    // A thin line that runs 0.05 m inside the body on all four sides. Its height is cut by 0.2 m,
    // not 0.18 m, to match the wider gap under the body; if the body's insets change, these must
    // follow.
    ZuPathRoundRect(cr, m * 0.09, m * 0.09, w - m * 0.18, h - m * 0.2, m * 0.08);
    cairo_set_line_width(cr, std::max(1.5, m * 0.012));
    cairo_set_source_rgba(cr, 0.23, 0.74, 0.83, 0.45);
    cairo_stroke(cr);
}

void selectAllButton(cairo_t* cr, double w, double h, const P&) {
    ZuButtonBody(cr, 0, 0, w, h, ZuRgb(0x3a9ee0));
    const double s = h * 0.52;
    ZuToon(
        cr,
        [&](cairo_t* c) {
            // The empty tick box is centred at a quarter of the width, the middle of the second of
            // six equal columns, and a little above half height. At 400 x 80 it is 41.6 px wide
            // and spans x = 79.2 to 120.8.
            ZuPathRoundRect(c, w * 1.5 / 6 - s / 2, h * 0.45 - s / 2, s, s, s * 0.2);
        },
        ZuToonStyle{ZuRgb(0xffffff), h * 0.03, ZuRgb(0x1a4a7a), false, 0.2, 0.2, 0.1});
}

// The shadow and the bubble use the same outline, so a change to one has to be made to the other.
// The character is painted last and stands over the lower right part of the bubble, so text placed
// there would run into it.
void tipBubble(cairo_t* cr, double w, double h, const P&) {
    const double m = std::min(w, h);
    ZuShadow(
        cr,
        [&](cairo_t* c) {
            ZuPathRoundRect(c, m * 0.05, m * 0.05, w - m * 0.1, h - m * 0.12, m * 0.18);
        },
        0, m * 0.03, m * 0.03, 0.3);
    ZuToon(
        cr,
        [&](cairo_t* c) {
            ZuPathRoundRect(c, m * 0.05, m * 0.05, w - m * 0.1, h - m * 0.12, m * 0.18);
        },
        ZuToonStyle{ZuRgb(0xfff7e8), std::max(2.0, m * 0.025), ZuRgb(0x1e9096), false, 0.3, 0.15,
                    0.15});
    ZuMascot(cr, w * 0.86, h * 0.78, m * 0.32, ZuMascotPose::Hello);
}

// Paints a solid white shape and leaves the rest of the picture untouched, so only the outline
// carries information. The corner radius depends on the shorter side, which gives the tall and the
// wide rectangle the same corners: 25.6 px at 128 x 256 and at 256 x 128.
void mask(cairo_t* cr, double w, double h, bool disk) {
    if (disk)
        ZuPathCircle(cr, w / 2, h / 2, std::min(w, h) / 2);
    else
        ZuPathRoundRect(cr, 0, 0, w, h, std::min(w, h) * 0.2);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_fill(cr);
}

void bouncyArrow(cairo_t* cr, double w, double h, bool left) {
    ZuSaved keep(cr);
    cairo_translate(cr, w / 2, h / 2);
    // Turned a quarter anticlockwise, its point is at the bottom.
    if (!left) cairo_rotate(cr, -kPi / 2);
    // The longer side sets the length and the shorter one the thickness, whichever way the canvas
    // lies. Both 192 x 96 and 96 x 192 give about 176.6 by 86.4 px, so the two arrows are the same
    // shape, one turned.
    const double len = std::max(w, h) * 0.92, t = std::min(w, h) * 0.9;
    // Points along -x: the arrow shows the way to the cell it points at.
    ZuToon(
        cr,
        [&](cairo_t* c) {
            ZuPathRoundPolygon(c,
                               {{-len / 2, 0},
                                {-len * 0.05, -t / 2},
                                {-len * 0.05, -t * 0.2},
                                {len / 2, -t * 0.2},
                                {len / 2, t * 0.2},
                                {-len * 0.05, t * 0.2},
                                {-len * 0.05, t / 2}},
                               t * 0.08);
        },
        ZuToonStyle{ZuRgb(0xffb21f), t * 0.06, ZuRgb(0x8a3a10), false, 0.55, 0.3, 0.4});
}

// Paints one of two layers: the dark trough, or the coloured bar that lies in it. The bar is inset
// by 0.16 h and the trough by 0.05 h, so at a height of 48 px a dark rim of about 5.3 px stays
// visible around a full bar. That holds only while both pictures have the same size.
void progress(cairo_t* cr, double w, double h, bool fill) {
    if (!fill) {
        ZuToon(
            cr,
            [&](cairo_t* c) {
                ZuPathRoundRect(c, h * 0.05, h * 0.05, w - h * 0.1, h * 0.9, h * 0.45);
            },
            ZuToonStyle{ZuRgb(0x2a3a4a), h * 0.06, ZuRgb(0x101820), false, 0.2, 0.1, 0.1});
        return;
    }
    // The gradient spans the whole picture from left to right, so a colour belongs to a position
    // along the bar and a full bar ends in green.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w, 0);
    ZuAddStop(p, 0, ZuRgb(0x3abcd3));
    ZuAddStop(p, 1, ZuRgb(0x7fc867));
    ZuPathRoundRect(cr, h * 0.16, h * 0.16, w - h * 0.32, h * 0.68, h * 0.34);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // A pale strip in the upper half of the bar, from 0.24 h to 0.42 h, gives it a shine. It is
    // half transparent and has to come after the coloured fill.
    ZuPathRoundRect(cr, h * 0.4, h * 0.24, w - h * 0.8, h * 0.18, h * 0.09);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.5);
    cairo_fill(cr);
}

void defaultUser(cairo_t* cr, double w, double h, const P&) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    ZuAddStop(p, 0, ZuRgb(0xcdeef8));
    ZuAddStop(p, 1, ZuRgb(0x8fd0e6));
    // Covers the whole picture, corners included, because it is saved under a .jpg name and that
    // format has no transparency.
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    ZuFlat(cr,
           [&](cairo_t* c) {
               ZuPathCircle(c, w / 2, h * 0.4, w * 0.2);
               // Without a new sub-path the arc call would join the head to the shoulders with a
               // straight line from the end of the circle.
               cairo_new_sub_path(c);
               // From pi to 2 pi the arc passes over the top, since y grows downwards, and gives a
               // dome whose centre lies just under the picture. At 128 px the dome starts at y =
               // 79.4 and the head ends at y = 76.8, so a narrow gap marks the neck.
               cairo_arc(c, w / 2, h * 1.02, w * 0.4, kPi, 2 * kPi);
               cairo_close_path(c);
           },
           ZuRgb(0xffffff), 0, {});
}

void webviewFrame(cairo_t* cr, double w, double h, const P&) {
    ZuPanelStyle st = frame(0x3abcd3, 0xf968b1);
    st.headerTop = 0.035;
    st.headerHeight = 0.1;
    ZuPanel(cr, 0, 0, w, h, st);
    // The page area (41, 97, 494, 460 of 591 x 596) as a white sheet.
    ZuWell(cr, w * 41 / 591, h * 97 / 596, w * 494 / 591, h * 460 / 596, std::min(w, h) * 0.03,
           ZuRgb(0xffffff));
}

}  // namespace

// Appends to the list and leaves what is already in it alone. The entries keep the order of the
// calls below. The names are stored exactly as written, spaces included, so a change in spelling
// gives a differently named picture.
void ZuAddDialogImages(std::vector<ZuUiImage>& out) {
    const std::string dlg = "dialogs", shop = "shop", social = "social", settings = "settings";
    // Dialog frames: art at the pixel size of their layout grids.
    add(out, dlg, "popup_mode_fond mode de jeu.png", 720, 600,
        ZuPaintPanelBand(frame(0x3abcd3, 0xf968b1), {0.1, 0.035, 0.8, 0.16}),
        "standard dialog frame (messages, errors, goal, promotion code)", 600, 720);
    // The four numbers are the band's left, top, width and height as shares of the frame. Here the
    // band sits low: at 600 px it runs from y = 474 to 552, whereas the standard frame has it near
    // the top.
    add(out, dlg, "fond_popup.png", 600, 600,
        ZuPaintPanelBand(frame(0xf9a657, 0x3abcd3), {0.1, 0.79, 0.8, 0.13}), "popup frame");
    add(out, dlg, "fond_popup_loader.png", 128, 128, loader, "waiting spinner");
    add(
        out, dlg, "dialog_quit.png", 96, 96,
        [](cairo_t* cr, double w, double h, const P&) { closeButton(cr, w, h, ZuRgb(0xff5a4a)); },
        "dialog close button");
    add(out, dlg, "gamestart_fond.png", 900, 620, ZuPaintPanel(frame(0x3abcd3, 0xf9a657)),
        "level start dialog frame", 620, 900);
    add(
        out, dlg, "gamestart_cadre_classement.png", 220, 480,
        [](cairo_t* cr, double w, double h, const P&) {
            ZuWell(cr, 4, 4, w - 8, h - 8, std::min(w, h) * 0.12, ZuRgb(0xe6f6f8));
        },
        "level dialog ranking strip", 560, 200);
    add(
        out, dlg, "gamestart_cadre_joueur.png", 120, 120,
        [](cairo_t* cr, double w, double h, const P&) { avatarFrame(cr, w, h, false); },
        "friend picture frame");
    add(
        out, dlg, "gamestart_cadre_joueur_best.png", 120, 120,
        [](cairo_t* cr, double w, double h, const P&) { avatarFrame(cr, w, h, true); },
        "best friend picture frame");
    add(out, dlg, "gamestart_envoie de vie.png", 100, 70,
        ZuPaintButton(ZuRgb(0xff6f9a), ZuIcon::Heart, true, 0.3), "ranking send-life button");
    // The file names count from 1 and the tilt table from 0, hence i - 1. The painter must capture
    // i by value, because it runs after the loop variable is gone.
    for (int i = 1; i <= 3; ++i) {
        const std::string n = std::to_string(i);
        add(
            out, dlg, "gamestart_etoile_" + n + ".png", 128, 128,
            [i](cairo_t* cr, double w, double h, const P&) { bigStar(cr, w, h, true, i - 1); },
            "level dialog star, lit");
        add(
            out, dlg, "gamestart_etoile_grise_" + n + ".png", 128, 128,
            [i](cairo_t* cr, double w, double h, const P&) { bigStar(cr, w, h, false, i - 1); },
            "level dialog star, grey");
    }
    add(out, dlg, "gamestart_etoile_score.png", 64, 64, ZuPaintIcon(ZuIcon::Star),
        "level dialog score star");
    add(
        out, dlg, "gamestart_fond_bonus.png", 128, 128,
        [](cairo_t* cr, double w, double h, const P&) {
            ZuRoundBadge(cr, w / 2, h / 2, std::min(w, h) / 2, ZuRgb(0xfff7e8));
        },
        "level dialog booster button");
    add(
        out, dlg, "gamestart_fond_gamestar_bonus.png", 560, 180,
        [](cairo_t* cr, double w, double h, const P&) {
            ZuWell(cr, 4, 4, w - 8, h - 8, h * 0.3, ZuRgb(0xe6f6f8));
        },
        "level dialog boosters area");
    add(
        out, dlg, "gamestart_fond_points.png", 400, 90,
        [](cairo_t* cr, double w, double h, const P&) { scorePlate(cr, w, h, ZuIcon::Star); },
        "level dialog score target");
    add(out, dlg, "gamestart_jouer.png", 400, 120, ZuPaintButton(ZuRgb(0x59c94a)),
        "main dialog button");
    add(
        out, dlg, "gamestart_ligne classement.png", 180, 200,
        [](cairo_t* cr, double w, double h, const P&) { card(cr, w, h, 0xffffff); }, "ranking row");
    add(
        out, dlg, "gamestart_nombre bonus.png", 64, 64,
        [](cairo_t* cr, double w, double h, const P&) { countBadge(cr, w, h, ZuRgb(0xff4a6a)); },
        "booster count badge");
    // Two files per mode with the same picture, one for the start dialog and one for the goal
    // dialog. The mode reaches modePicture through param, so the loop's range has to agree with
    // the four colours there.
    for (int mode = 1; mode <= 4; ++mode) {
        add(out, dlg, "gamestart_mode_" + std::to_string(mode) + ".png", 160, 160, modePicture,
            "level dialog goal picture", 0, 0, mode);
        add(out, dlg, "popup_mode_" + std::to_string(mode) + ".png", 160, 160, modePicture,
            "goal dialog picture", 0, 0, mode);
    }
    add(
        out, dlg, "gameend_fond score victoire.png", 400, 100,
        [](cairo_t* cr, double w, double h, const P&) { scorePlate(cr, w, h, ZuIcon::Trophy); },
        "end dialog score");
    add(out, dlg, "gameend_logo_broken_heart.png", 160, 160, ZuPaintIcon(ZuIcon::BrokenHeart),
        "lost level and no-lives picture");
    add(
        out, dlg, "gameend_perso victoire.png", 300, 300,
        [](cairo_t* cr, double w, double h, const P&) {
            ZuMascot(cr, w / 2, h * 0.52, std::min(w, h) * 0.62, ZuMascotPose::Victory);
        },
        "end dialog character, won");
    add(
        out, dlg, "gameend_perso.png", 300, 300,
        [](cairo_t* cr, double w, double h, const P&) {
            ZuMascot(cr, w / 2, h * 0.52, std::min(w, h) * 0.62, ZuMascotPose::Sad);
        },
        "end dialog and no-lives character, lost");
    add(out, dlg, "button_blue.png", 400, 120, ZuPaintButton(ZuRgb(0x3a9ee0)),
        "end banner leave button");
    add(out, dlg, "button_red.png", 400, 120, ZuPaintButton(ZuRgb(0xff4a5a)),
        "no-lives buy button");
    add(out, dlg, "bouton_orange_big.png", 480, 140, ZuPaintButton(ZuRgb(0xff9a2a)),
        "end banner offer button");
    // Upright for phones held upright: the end dialog's rows are those of the start dialog.
    add(out, dlg, "aide_fond.png", 649, 620, ZuPaintPanel(frame(0x7fc867, 0xf9a657)),
        "help, end and no-lives dialog frame", 620, 900);
    add(out, dlg, "aide_bouton.png", 400, 110, ZuPaintButton(ZuRgb(0xff9a2a)),
        "help and promotion code buttons");
    // The page number is passed on as param and picks the board scene. A fourth page would need
    // its own scene and a wider clamp in tutorial(), or it would repeat the third.
    for (int i = 1; i <= 3; ++i) {
        add(out, dlg, "aide_tuto" + std::to_string(i) + ".png", 520, 260, tutorial,
            "help page picture", 0, 0, i);
    }
    add(out, dlg, "popup_bg.png", 500, 300, tipBubble, "tutorial tip background");
    add(
        out, dlg, "popup_mask_disk.png", 128, 128,
        [](cairo_t* cr, double w, double h, const P&) { mask(cr, w, h, true); },
        "tutorial tip hole");
    add(
        out, dlg, "popup_mask_tall_rectangle.png", 128, 256,
        [](cairo_t* cr, double w, double h, const P&) { mask(cr, w, h, false); },
        "tutorial tip hole");
    add(
        out, dlg, "popup_mask_wide_rectangle.png", 256, 128,
        [](cairo_t* cr, double w, double h, const P&) { mask(cr, w, h, false); },
        "tutorial tip hole");
    add(
        out, dlg, "arrow_left.png", 192, 96,
        [](cairo_t* cr, double w, double h, const P&) { bouncyArrow(cr, w, h, true); },
        "tutorial tip arrow");
    add(
        out, dlg, "arrow_down.png", 96, 192,
        [](cairo_t* cr, double w, double h, const P&) { bouncyArrow(cr, w, h, false); },
        "tutorial tip arrow");
    add(
        out, dlg, "progressBg.png", 500, 48,
        [](cairo_t* cr, double w, double h, const P&) { progress(cr, w, h, false); },
        "start-up progress bar");
    add(
        out, dlg, "progressFg.png", 500, 48,
        [](cairo_t* cr, double w, double h, const P&) { progress(cr, w, h, true); },
        "start-up progress bar fill");
    add(out, dlg, "default_user.jpg", 128, 128, defaultUser, "friend picture placeholder");

    // Band positions are written as pixels over the frame's size, one set for the wide layout and
    // one for the upright one. The divisors are doubles on purpose: 210 / 952 in whole numbers
    // would be 0. In the wide layout the band covers x = 210 to 766 and y = 12 to 72.
    add(out, shop, "shop_cadre shop.png", 952, 620,
        ZuPaintPanelBand(frame(0xf9a657, 0xf968b1),
                         {210 / 952.0, 12 / 620.0, 556 / 952.0, 60 / 620.0},
                         {114 / 656.0, 12 / 983.0, 406 / 656.0, 64 / 983.0}),
        "shop dialog frame", 656, 983);
    add(out, shop, "shop_fond scroll.png", 808, 28, scrollTrack, "shop scroll bar", 28, 808);
    add(out, shop, "shop_barre scroll.png", 80, 28, scrollKnob, "shop scroll bar cursor", 28, 80);
    add(
        out, shop, "shop_fond item.png", 250, 400,
        [](cairo_t* cr, double w, double h, const P&) { card(cr, w, h, 0xfffdf6); }, "shop row",
        481, 259);
    add(out, shop, "shop_details.png", 80, 80,
        ZuPaintBadge(ZuRgb(0x3abcd3), ZuIcon::Magnifier, 0.7), "shop row details button");
    add(
        out, shop, "shop_fond coche.png", 106, 106,
        [](cairo_t* cr, double w, double h, const P&) {
            ZuRoundBadge(cr, w / 2, h / 2, std::min(w, h) / 2, ZuRgb(0xffffff));
        },
        "shop owned mark background");
    add(out, shop, "shop_coche.png", 106, 106, ZuPaintIcon(ZuIcon::Check, 0.8), "shop owned mark");
    add(out, shop, "shop_bonus_fond.png", 769, 478, ZuPaintPanel(frame(0x3abcd3, 0xf9a657)),
        "product detail dialog frame", 484, 773);
    // The disc stops at 0.92 r, which leaves 12.8 px around it at 320 px for the glow to fade out.
    // The glow is painted first, so the disc hides its middle.
    add(
        out, shop, "shop_bonus_rond.png", 320, 320,
        [](cairo_t* cr, double w, double h, const P&) {
            const double r = std::min(w, h) / 2;
            ZuGlow(
                cr, [&](cairo_t* c) { ZuPathCircle(c, w / 2, h / 2, r * 0.8); },
                ZuColor{1, 0.95, 0.6, 0.5}, r * 0.1);
            ZuRoundBadge(cr, w / 2, h / 2, r * 0.92, ZuRgb(0xe6f6f8));
        },
        "product detail icon backing");
    add(
        out, shop, "shop_bonus_prix.png", 217, 71,
        [](cairo_t* cr, double w, double h, const P&) {
            ZuToon(
                cr,
                [&](cairo_t* c) {
                    ZuPathRoundRect(c, h * 0.06, h * 0.08, w - h * 0.12, h * 0.8, h * 0.4);
                },
                ZuToonStyle{ZuRgb(0xfff7e8), std::max(2.0, h * 0.04), ZuRgb(0x146265), false, 0.3,
                            0.15, 0.1});
        },
        "product price plate", 377, 70);
    add(out, shop, "shop_vies_cadre.png", 952, 645, ZuPaintPanel(frame(0xf968b1, 0x3abcd3)),
        "lives dialog frame", 620, 958);
    add(out, shop, "shop_vies_et_coins_cadre.png", 952, 645,
        ZuPaintPanel(frame(0xffc623, 0xf968b1)), "lives and coins dialog frame", 620, 958);
    add(out, shop, "shop_vies_et_coins_logo vies.png", 160, 160, ZuPaintIcon(ZuIcon::Heart, 0.95),
        "lives logo");
    add(out, shop, "shop_vies_et_coins_logo coins.png", 120, 120, ZuPaintIcon(ZuIcon::Coin, 0.95),
        "coins logo");

    // The upright band is a share of a 656 x 984 layout, while the size given below is 627 x 938.
    // Shares carry over to that size: the left edge at 82 of 656 lands at about 78 px.
    add(out, social, "envoi_vies_cadre.png", 952, 620,
        ZuPaintPanelBand(frame(0xf968b1, 0xf9a657),
                         {123 / 952.0, 32 / 620.0, 699 / 952.0, 48 / 620.0},
                         {82 / 656.0, 29 / 984.0, 470 / 656.0, 108 / 984.0}),
        "send, ask lives and messages dialog frame", 627, 938);
    add(out, social, "envoi_vies_bouton_envoyer.png", 400, 80, ZuPaintButton(ZuRgb(0x59c94a)),
        "send and collect button");
    add(out, social, "envoi_vies_bouton_select_all.png", 400, 80, selectAllButton,
        "select all button");
    add(out, social, "envoi_vies_coche_ligne.png", 64, 64, ZuPaintIcon(ZuIcon::Check),
        "row check mark");
    add(out, social, "envoi_vies_icone_vie.png", 64, 64, ZuPaintIcon(ZuIcon::Heart),
        "message row life icon");
    add(
        out, social, "envoi_vies_ligne_tableau.png", 540, 160,
        [](cairo_t* cr, double w, double h, const P&) { card(cr, w, h, 0xffffff); }, "message row");
    add(
        out, social, "slot_amis.png", 180, 150,
        [](cairo_t* cr, double w, double h, const P&) { card(cr, w, h, 0xfffdf6); }, "friend cell");
    add(out, social, "messages_logo messages.png", 160, 160,
        ZuPaintBadge(ZuRgb(0xffd1e3), ZuIcon::Envelope, 0.7),
        "messages dialog logo, invite button");
    add(out, social, "messages_picto message.png", 64, 64, ZuPaintIcon(ZuIcon::Envelope),
        "message row icon");
    add(out, social, "invite_your_friends.png", 460, 82, ZuPaintButton(ZuRgb(0x3a9ee0)),
        "invite friends button");
    add(out, social, "fb_bouton ok.png", 400, 100, ZuPaintButton(ZuRgb(0x59c94a)),
        "connection success button");
    add(
        out, social, "fb_fermer.png", 96, 96,
        [](cairo_t* cr, double w, double h, const P&) { closeButton(cr, w, h, ZuRgb(0x4a7fe0)); },
        "social dialog close button");
    add(out, social, "fb_fond pop up.png", 600, 500, ZuPaintPanel(frame(0x4a7fe0, 0x3abcd3)),
        "social dialog frame");
    add(out, social, "fb_fond pop up connexion reussie.png", 600, 500,
        ZuPaintPanel(frame(0x7fc867, 0x3abcd3)), "connection success dialog frame");
    add(out, social, "fb_fond valide.png", 128, 128,
        ZuPaintBadge(ZuRgb(0x5fd34a), ZuIcon::Check, 0.7), "synchronised mark");
    add(
        out, social, "fb_picto en cours.png", 128, 128,
        [](cairo_t* cr, double w, double h, const P&) {
            ZuRoundBadge(cr, w / 2, h / 2, std::min(w, h) / 2, ZuRgb(0x4a7fe0));
        },
        "synchronising indicator");
    add(out, social, "fb_picto facebook.png", 160, 160,
        ZuPaintBadge(ZuRgb(0x4a7fe0), ZuIcon::Friends, 0.78), "social connection picture");

    add(out, settings, "settings_cadre.png", 591, 596, ZuPaintPanel(frame(0xa27ae0, 0xf9a657)),
        "settings dialog frame");
    // The size is the one webviewFrame measures its page area in, so the white sheet falls on
    // whole pixels, x = 41 to 535 and y = 97 to 557. At another size it would scale along with the
    // frame.
    add(out, settings, "webview.png", 591, 596, webviewFrame, "terms and privacy dialog frame");
    add(out, settings, "settings_logo.png", 160, 160,
        ZuPaintBadge(ZuRgb(0xa27ae0), ZuIcon::Gear, 0.72), "settings dialog logo");
    add(out, settings, "settings_slot.png", 497, 115, settingsSlot, "settings dialog row");
    add(out, settings, "settings_picto_conditions.png", 92, 92, ZuPaintIcon(ZuIcon::Document),
        "terms row picture");
    add(out, settings, "settings_picto_privacy.png", 92, 92, ZuPaintIcon(ZuIcon::Shield),
        "privacy row picture");
    add(out, settings, "settings_picto_help.png", 92, 92, ZuPaintIcon(ZuIcon::Bulb),
        "help row picture");
    add(out, settings, "settings_picto_code_promo.png", 92, 92, ZuPaintIcon(ZuIcon::Ticket),
        "promotion code row picture");
    add(out, settings, "settings_parametres.png", 128, 128,
        roundButton(0xa27ae0, ZuIcon::Gear, false), "settings panel: settings");
    add(out, settings, "reglages_fond.png", 640, 200, settingsPanel, "settings panel");
    add(out, settings, "reglages_bouton_fond.png", 160, 160, cornerBacking,
        "settings gear backing");
    add(out, settings, "reglages_bouton reglage off.png", 128, 128,
        roundButton(0x3abcd3, ZuIcon::Gear, false), "settings gear, closed");
    add(out, settings, "reglages_bouton reglage on.png", 128, 128,
        roundButton(0xff9a2a, ZuIcon::Gear, false), "settings gear, open");
    add(out, settings, "reglages_musique.png", 128, 128, roundButton(0xffe680, ZuIcon::Note, false),
        "settings panel: music on");
    // Takes the same colour as the music-on button, but the off state paints grey, so the two
    // pictures differ by the grey disc and the bar.
    add(out, settings, "reglages_musique off.png", 128, 128,
        roundButton(0xffe680, ZuIcon::Note, true), "settings panel: music off");
    add(out, settings, "reglages_son.png", 128, 128, roundButton(0xcdeeff, ZuIcon::Speaker, false),
        "settings panel: sound on");
    add(out, settings, "reglages_son off.png", 128, 128,
        roundButton(0xcdeeff, ZuIcon::Speaker, true), "settings panel: sound off");
    add(out, settings, "reglages_facebook.png", 128, 128,
        roundButton(0x8fb4ff, ZuIcon::Friends, false),
        "settings panel: social; level dialog connect");
    add(out, settings, "reglages_quitter.png", 128, 128, roundButton(0xffb3a8, ZuIcon::Exit, false),
        "settings panel: quit");
}

}  // namespace assetgen
