/*
 * Draws the pieces of a match board with cairo and appends them as animation frames to one shared
 * list. The ZuDraw functions paint a single picture around a given centre, with every measure
 * scaled from the cell side, so one drawing serves all resolutions. The add helpers wrap them in
 * callbacks for ZuAddAnimation, which supplies a canvas, the frame index i and, where used, a
 * progress t. Looping animations take their phase from i divided by the frame count, so the last
 * frame leads back to the first. Outlines are passed as small path functions, which lets one shape
 * be glowed, filled and stroked in turn.
 */
#include "BoardArt.h"

#include <cmath>

#include "Effects.h"
#include "FrameKit.h"
#include "Jobs.h"

namespace assetgen {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Id 10 has no case of its own and would get the brown default; addBonuses() gives it a pink
// instead.
ZuColor bonusColor(int id) {
    switch (id) {
        case 11:
            return ZuRgb(0x23b5c6);
        case 12:
            return ZuRgb(0xff7a2f);
        case 13:
            return ZuRgb(0x9b4dff);
        case 14:
            return ZuRgb(0xe0303a);
        default:
            return ZuRgb(0x5a3a2a);
    }
}

// An arrow shaft with heads at both ends along +x, centred on the origin.
void doubleArrow(cairo_t* cr, double len, double thick, double head) {
    // Only traces the path, leaving fill and stroke to the caller. With len 100, thick 10 and head
    // 20 the tips lie at -50 and 50, the shaft runs from -30 to 30 and is 10 high, and the barbs
    // reach 18 to either side.
    const double h = len / 2;
    cairo_move_to(cr, -h, 0);
    cairo_line_to(cr, -h + head, -head * 0.9);
    cairo_line_to(cr, -h + head, -thick / 2);
    cairo_line_to(cr, h - head, -thick / 2);
    cairo_line_to(cr, h - head, -head * 0.9);
    cairo_line_to(cr, h, 0);
    cairo_line_to(cr, h - head, head * 0.9);
    cairo_line_to(cr, h - head, thick / 2);
    cairo_line_to(cr, -h + head, thick / 2);
    cairo_line_to(cr, -h + head, head * 0.9);
    cairo_close_path(cr);
}

// The white symbol that tells the bombs apart: a line, a cross, a star, a heavy cross.
void bonusSymbol(cairo_t* cr, int id, double r) {
    // Kept as a function because the outline is needed twice: cairo_stroke() consumes the path, so
    // it has to be traced again for the fill.
    auto symbol = [id, r](cairo_t* c) {
        switch (id) {
            case 11:
                doubleArrow(c, r * 1.45, r * 0.2, r * 0.32);
                break;
            case 12:
                for (int k = 0; k < 2; ++k) {
                    cairo_save(c);
                    // Cairo fixes points in device space as they are added, so the first arrow
                    // stays where it is when the rotation is undone, and both arrows end up in one
                    // path.
                    cairo_rotate(c, k * kPi / 2);
                    doubleArrow(c, r * 1.4, r * 0.17, r * 0.28);
                    cairo_restore(c);
                }
                break;
            case 13:
                // A star: the bomb that fires along rows, columns and both diagonals.
                ZuPathStar(c, 0, r * 0.02, r * 0.68, r * 0.3, 5, 0, 0.35);
                break;
            default:
                for (int k = 0; k < 2; ++k) {
                    cairo_save(c);
                    cairo_rotate(c, k * kPi / 2);
                    doubleArrow(c, r * 1.45, r * 0.42, r * 0.36);
                    cairo_restore(c);
                }
                break;
        }
    };
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_new_path(cr);
    symbol(cr);
    cairo_set_line_width(cr, r * 0.14);
    ZuSetColor(cr, ZuDarker(bonusColor(id), 0.7));
    // The dark stroke goes first and the fill then covers its inner half, so about r * 0.07 of the
    // outline remains visible around the symbol.
    cairo_stroke(cr);
    cairo_new_path(cr);
    symbol(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, -r, 0, r);
    ZuAddStop(p, 0, ZuRgb(0xffffff));
    ZuAddStop(p, 1, ZuRgb(0xdff6ff));
    cairo_set_source(cr, p);
    cairo_fill(cr);
    // Dropping this reference right away is fine, as the context holds its own for as long as the
    // pattern is its source.
    cairo_pattern_destroy(p);
}

void fuse(cairo_t* cr, double r, double phase, const ZuColor& body) {
    // Metal cap and a curly fuse with a spark that flickers with the phase.
    ZuToonStyle cap{ZuRgb(0xb8c0cc), r * 0.07, {}, true, 0.6, 0.3, 0.5};
    ZuToon(
        cr,
        [r](cairo_t* c) { ZuPathRoundRect(c, -r * 0.26, -r * 1.05, r * 0.52, r * 0.3, r * 0.08); },
        cap);
    cairo_new_path(cr);
    cairo_move_to(cr, 0, -r * 1.05);
    cairo_curve_to(cr, r * 0.05, -r * 1.3, r * 0.3, -r * 1.25, r * 0.38, -r * 1.42);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, r * 0.14);
    ZuSetColor(cr, ZuDarker(body, 0.7));
    // Keeping the path lets the thinner light stroke run along the same curve, which leaves a dark
    // border on both sides of the fuse.
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, r * 0.07);
    ZuSetColor(cr, ZuRgb(0xe8c07a));
    cairo_stroke(cr);
    // Swings between 0.5 and 1, three full waves per loop. The count has to be whole, or the spark
    // would jump when the phase wraps from 1 to 0.
    const double flicker = 0.75 + 0.25 * std::sin(phase * 2 * kPi * 3);
    ZuFlash(cr, r * 0.4, -r * 1.45, r * 0.32 * flicker, 0.9);
    ZuSparkle(cr, r * 0.4, -r * 1.45, r * 0.24 * flicker, ZuRgb(0xfff3a0));
}

void colourBomb(cairo_t* cr, double r, double phase) {
    // A dark truffle wrapped in a turning rainbow swirl.
    ZuToonStyle st{ZuRgb(0x4a2c2a), r * 0.09, {}, true, 0.0, 0.0, 0.35};
    ZuToon(
        cr, [r](cairo_t* c) { ZuPathCircle(c, 0, 0, r * 0.92); }, st);
    {
        // A cairo clip can only get tighter until the state is restored, so it is confined to this
        // block. The rim drawn afterwards is centred on the clip radius and needs to reach outside
        // it.
        ZuSaved keep(cr);
        ZuPathCircle(cr, 0, 0, r * 0.92);
        cairo_clip(cr);
        const int wedges = 12;
        for (int i = 0; i < wedges; ++i) {
            const double a0 = (i + phase * 2) * 2 * kPi / wedges;
            // Each arm fills 0.55 of its slot: with 12 wedges a slot is 30 degrees and the arm
            // 16.5, and the dark body shows through in between.
            const double a1 = a0 + 2 * kPi / wedges * 0.55;
            cairo_new_path(cr);
            cairo_move_to(cr, 0, 0);
            // Curved swirl arms.
            cairo_curve_to(cr, r * 0.5 * std::cos(a0 - 0.6), r * 0.5 * std::sin(a0 - 0.6),
                           r * 0.9 * std::cos(a0 - 0.2), r * 0.9 * std::sin(a0 - 0.2),
                           r * 1.2 * std::cos(a0), r * 1.2 * std::sin(a0));
            // The arms run out to 1.2 r, past the clip at 0.92 r, so their ends follow the circle
            // and this straight edge is never seen.
            cairo_line_to(cr, r * 1.2 * std::cos(a1), r * 1.2 * std::sin(a1));
            cairo_curve_to(cr, r * 0.9 * std::cos(a1 - 0.25), r * 0.9 * std::sin(a1 - 0.25),
                           r * 0.45 * std::cos(a1 - 0.55), r * 0.45 * std::sin(a1 - 0.55), 0, 0);
            ZuSetColor(cr, ZuRainbow(i / double(wedges), 0.92));
            cairo_fill(cr);
        }
        // Lit sphere on top of the swirl.
        cairo_pattern_t* p = cairo_pattern_create_radial(-r * 0.3, -r * 0.35, 0, 0, 0, r);
        ZuAddStop(p, 0, ZuColor{1, 1, 1, 0.55});
        ZuAddStop(p, 0.45, ZuColor{1, 1, 1, 0.05});
        ZuAddStop(p, 1, ZuColor{0.1, 0, 0.15, 0.45});
        ZuPathCircle(cr, 0, 0, r);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    }
    ZuPathCircle(cr, 0, 0, r * 0.24);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
    cairo_fill(cr);
    // Drawn after the swirl to cover the edge where the arms were cut off.
    ZuRing(cr, 0, 0, r * 0.92, r * 0.09, ZuDarker(ZuRgb(0x4a2c2a), 0.6));
    ZuPathEllipse(cr, -r * 0.35, -r * 0.48, r * 0.28, r * 0.14);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.75);
    cairo_fill(cr);
    for (int i = 0; i < 3; ++i) {
        // A step of 2.1 radians is close to a third of a turn, which spreads the three sparkles
        // evenly; together they make one full turn per loop.
        const double a = phase * 2 * kPi + i * 2.1;
        ZuSparkle(cr, r * 0.7 * std::cos(a), r * 0.7 * std::sin(a), r * 0.16,
                  ZuColor{1, 1, 1, 0.9});
    }
}

}  // namespace

// Paints one bomb centred near (cx, cy). The body is moved down by 0.05 of the side because the
// fuse sticks out at the top: for a side of 100, r is 38 and the spark sits 55 above the body's
// centre, which the shift turns into 50 above cy.
void ZuDrawBonus(cairo_t* cr, int id, double cx, double cy, double side, double phase) {
    ZuSaved keep(cr);
    const double r = side * 0.38;
    cairo_translate(cr, cx, cy + side * 0.05);
    // The rainbow bomb has neither fuse nor symbol, so it leaves early, slightly enlarged to match
    // the others.
    if (id == 10) {
        colourBomb(cr, r * 1.08, phase);
        return;
    }
    const ZuColor body = bonusColor(id);
    // The fuse comes before the body so that the ball covers the lower part of the metal cap: the
    // cap ends at 0.75 r, inside the ball's radius.
    fuse(cr, r, phase, body);
    ZuToonStyle st{body, r * 0.09, {}, true, 0.65, 0.38, 0.5};
    if (id == 14) {
        // The wide bomb is heavier: a riveted band round its middle.
        ZuToon(
            cr, [r](cairo_t* c) { ZuPathCircle(c, 0, 0, r * 0.98); }, st);
        // The band is a plain rectangle cut to the ball by the clip. Its scope ends with this
        // branch, so the symbol below is drawn unclipped.
        ZuSaved band(cr);
        ZuPathCircle(cr, 0, 0, r * 0.98);
        cairo_clip(cr);
        cairo_rectangle(cr, -r, -r * 0.16, 2 * r, r * 0.32);
        ZuSetColor(cr, ZuWithAlpha(ZuDarker(body, 0.45), 0.55));
        cairo_fill(cr);
    } else {
        ZuToon(
            cr, [r](cairo_t* c) { ZuPathCircle(c, 0, 0, r * 0.9); }, st);
    }
    bonusSymbol(cr, id, r * 0.82);
}

namespace {

void addTiles(int side, std::vector<ZuFrame>& frames) {
    // The two selection animations have a cell size of their own, chosen by whether the board cell
    // is the HD one; the lock explosion below uses the board cell itself.
    const int sel = side == kCellHd ? kSelectionHd : kSelectionBase;
    ZuAddAnimation(frames, "tile_TileSelected", 6, sel, 1, 1, [](ZuFrameCanvas& f, int i, double) {
        cairo_t* cr = f.cr();
        const double pulse = 0.5 + 0.5 * std::sin(i * 2 * kPi / 6);
        const double inner = f.cell * 74.0 / 88.0;
        // For a cell of 88 the ring is 74 wide and the margin 7, which leaves room for the glow
        // outside the ring.
        const double m = (f.cell - inner) / 2;
        auto ring = [&](cairo_t* c) { ZuPathRoundRect(c, m, m, inner, inner, inner * 0.22); };
        ZuGlow(cr, ring, ZuColor{1, 0.95, 0.55, 0.5 + 0.4 * pulse}, m * 0.9);
        cairo_new_path(cr);
        ring(cr);
        cairo_set_line_width(cr, f.cell * 0.05);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
        cairo_stroke(cr);
        cairo_new_path(cr);
        ring(cr);
        cairo_set_source_rgba(cr, 1, 1, 0.8, 0.12 + 0.1 * pulse);
        cairo_fill(cr);
        for (int k = 0; k < 2; ++k) {
            const double a = (i / 6.0 + k * 0.5) * 2 * kPi;
            // The circle has a radius of 0.52 of the ring's width, a little more than half of it.
            // Where it passes the ring's straight sides the clamp pulls the sparkle back onto
            // them, so it seems to run along the ring.
            const double x = f.cx + std::cos(a) * inner * 0.52,
                         y = f.cy + std::sin(a) * inner * 0.52;
            ZuSparkle(cr, std::clamp(x, m, f.cell - m), std::clamp(y, m, f.cell - m), f.cell * 0.07,
                      ZuColor{1, 1, 1, 1});
        }
    });
    ZuAddAnimation(frames, "tile_TileHighligh", 6, sel, 1, 1, [](ZuFrameCanvas& f, int i, double) {
        cairo_t* cr = f.cr();
        // This pulse starts dark: it is 0 in frame 0, 1 in frame 3, and would be back at 0 in
        // frame 6, which is frame 0 again.
        const double pulse = 0.5 - 0.5 * std::cos(i * 2 * kPi / 6);
        const double inner = f.cell * 74.0 / 88.0;
        const double m = (f.cell - inner) / 2;
        cairo_pattern_t* p =
            cairo_pattern_create_radial(f.cx, f.cy, inner * 0.1, f.cx, f.cy, inner * 0.75);
        ZuAddStop(p, 0, ZuColor{1, 0.92, 0.45, 0.15 + 0.35 * pulse});
        ZuAddStop(p, 1, ZuColor{1, 0.8, 0.2, 0.05});
        ZuPathRoundRect(cr, m, m, inner, inner, inner * 0.22);
        cairo_set_source(cr, p);
        // The path is kept for the border stroke that follows.
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(p);
        cairo_set_line_width(cr, f.cell * 0.035);
        cairo_set_source_rgba(cr, 1, 0.95, 0.6, 0.5 + 0.5 * pulse);
        cairo_stroke(cr);
    });
    ZuAddAnimation(
        frames, "tile_TileLockedExplosion", 7, side, 1.5, 1.5, [](ZuFrameCanvas& f, int, double t) {
            cairo_t* cr = f.cr();
            // The flash grows while it fades and is fully gone at t = 1, when the blank frame can
            // take over without a jump.
            ZuFlash(cr, f.cx, f.cy, f.cell * (0.4 + 0.3 * t), 0.8 * (1 - t));
            ZuDebris(cr, f.cx, f.cy, t, 9, f.cell * 0.13, f.cell * 0.62, ZuColor{0.7, 0.9, 1, 0.95},
                     1201);
            ZuSparks(cr, f.cx, f.cy, t, 6, f.cell * 0.1, f.cell * 0.66, ZuColor{1, 1, 1, 1}, 1202);
        });
}

void addBonuses(int side, std::vector<ZuFrame>& frames) {
    for (int id = 10; id <= 14; ++id) {
        const std::string prefix = "bonus_" + std::to_string(id) + "_Bonus" + std::to_string(id);
        // Used for the explosion and blast effects only; ZuDrawBonus() finds the body colour by
        // itself.
        const ZuColor col = id == 10 ? ZuRgb(0xff6fd0) : bonusColor(id);
        ZuAddAnimation(frames, prefix + "Normal", 8, side, 1, 1,
                       [id](ZuFrameCanvas& f, int i, double) {
                           ZuDrawBonus(f.cr(), id, f.cx, f.cy, f.cell, i / 8.0);
                       });
        ZuAddAnimation(
            frames, prefix + "Zoom", 6, side, 1, 1, [id](ZuFrameCanvas& f, int i, double) {
                // A loop: frame 0 follows the last one, so the pulse never repeats a frame.
                const double s = std::sin(kPi * i / 6.0);
                cairo_t* cr = f.cr();
                // Painted before the bomb so that it lies behind it; the circle is lowered by the
                // same 0.05 of a cell as the body in ZuDrawBonus().
                ZuGlow(
                    cr,
                    [&](cairo_t* c) { ZuPathCircle(c, f.cx, f.cy + f.cell * 0.05, f.cell * 0.33); },
                    ZuColor{1, 0.95, 0.6, 0.5 + 0.4 * s}, f.cell * 0.08 * (1 + s));
                ZuSaved keep(cr);
                // Moving the origin to the cell's centre before scaling makes the bomb grow in
                // place; drawing at (0, 0) then keeps it centred.
                cairo_translate(cr, f.cx, f.cy);
                cairo_scale(cr, 1 + 0.1 * s, 1 + 0.1 * s);
                ZuDrawBonus(cr, id, 0, 0, f.cell, i / 6.0);
            });
        const double big = id == 10 ? 2.5 : 2.0;
        ZuAddAnimation(
            frames, prefix + "Explosion", 8, side, big, big,
            [id, col](ZuFrameCanvas& f, int i, double t) {
                cairo_t* cr = f.cr();
                // The first frame still shows the bomb, a tenth larger and in front of a flash, so
                // the burst does not seem to start from nothing. The other effects begin with
                // frame 1.
                if (i == 0) {
                    ZuFlash(cr, f.cx, f.cy, f.cell * 0.7, 0.8);
                    ZuDrawBonus(cr, id, f.cx, f.cy, f.cell * 1.1, 0);
                    return;
                }
                // Measured from the canvas and not from the cell, so the rays of the rainbow bomb
                // grow with its wider frame and still end just short of the edge.
                const double reach = f.raster.width() * 0.48;
                // Bomb 13 throws 8 rays for its rows, columns and diagonals, the rainbow bomb 12,
                // and the rest 4. Bomb 14 also has 4, but the call below makes them nearly twice
                // as wide.
                const int rays = id == 13 ? 8 : (id == 10 ? 12 : 4);
                ZuFlash(cr, f.cx, f.cy, f.cell * (0.9 - 0.5 * t), 0.95 * (1 - t));
                ZuRays(cr, f.cx, f.cy, t, rays, reach, f.cell * (id == 14 ? 0.55 : 0.3), col,
                       id == 10 ? 40 : 0);
                ZuShockRing(cr, f.cx, f.cy, t, reach * 0.9, f.cell * 0.12,
                            id == 10 ? ZuRainbow(t, 0.9) : ZuWithAlpha(ZuLighter(col, 0.4), 0.9));
                ZuSparks(cr, f.cx, f.cy, t, 10, f.cell * 0.12, reach, ZuColor{1, 1, 0.8, 1},
                         1300 + id, id == 10);
                if (id != 10) {
                    ZuPuffs(cr, f.cx, f.cy, t, 6, f.cell * 0.2, f.cell * 0.6,
                            ZuColor{1, 0.95, 0.7, 0.8}, ZuWithAlpha(col, 0.6), 1400 + id);
                }
            });
        ZuAddAnimation(
            frames, prefix + "Blast", 6, side, 2, 1, [id, col](ZuFrameCanvas& f, int i, double t) {
                cairo_t* cr = f.cr();
                const double w = f.raster.width(), h = f.raster.height();
                // Falls from 1 to 0.25, so the last blast frame is faint but not empty.
                const double fade = 1 - 0.75 * t;
                if (id == 10 || id == 11 || id == 12) {
                    // A beam across the whole frame; the board stretches it between two cells.
                    ZuRandom rnd(1500 + id * 10 + i);
                    // The random source is created once per frame, before this loop, so each pass
                    // draws a different zigzag while every run gives the same picture. Its seed is
                    // 1500 + id * 10 + i, for example 1613 for bomb 11 in frame 3; six frames fit
                    // between two ids, so no seed is shared.
                    for (int pass = 0; pass < 3; ++pass) {
                        cairo_new_path(cr);
                        const int segs = 10;
                        const double amp = id == 10 ? h * 0.2 : h * 0.06;
                        // The first and last points stay at mid height and only the inner ones
                        // jitter, so the beam always meets both ends of the frame at the same
                        // level.
                        for (int k = 0; k <= segs; ++k) {
                            const double x = w * k / segs;
                            const double y =
                                h / 2 + (k == 0 || k == segs ? 0 : rnd.range(-amp, amp));
                            if (k == 0)
                                cairo_move_to(cr, x, y);
                            else
                                cairo_line_to(cr, x, y);
                        }
                        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
                        // The passes go from wide to narrow: a faint coloured halo, a lighter
                        // band, then a white core. Each must be painted over the one before, and
                        // all shrink to 60 percent of their width by t = 1.
                        const double widths[3] = {h * 0.5, h * 0.22, h * 0.08};
                        cairo_set_line_width(cr, widths[pass] * (1 - 0.4 * t));
                        const ZuColor c = id == 10 ? ZuRainbow(i / 6.0 + pass * 0.2, 1) : col;
                        if (pass == 0)
                            ZuSetColor(cr, ZuWithAlpha(c, 0.35 * fade));
                        else if (pass == 1)
                            ZuSetColor(cr, ZuWithAlpha(ZuLighter(c, 0.5), 0.85 * fade));
                        else
                            cairo_set_source_rgba(cr, 1, 1, 1, fade);
                        cairo_stroke(cr);
                    }
                    for (int k = 0; k < 5; ++k) {
                        // The frame is divided into five equal slots. The offset is at most 0.3 of
                        // a slot from its middle, so each sparkle stays within its own.
                        ZuSparkle(cr, w * (k + 0.5 + 0.3 * std::sin(i + k)) / 5,
                                  h / 2 + h * 0.25 * std::sin(k * 2.0 + i), h * 0.12,
                                  ZuColor{1, 1, 1, fade});
                    }
                } else {
                    // A comet flying along +x: bright head on the right, tail behind.
                    const double hx = w * (0.55 + 0.3 * t), hy = h / 2;
                    // The head moves from 0.55 w to 0.85 w and the tail is 0.55 w long, so at t =
                    // 0 the tail begins exactly at the left edge of the frame.
                    cairo_pattern_t* tail = cairo_pattern_create_linear(hx - w * 0.55, 0, hx, 0);
                    ZuAddStop(tail, 0, ZuWithAlpha(col, 0));
                    ZuAddStop(tail, 1, ZuWithAlpha(ZuLighter(col, 0.3), 0.9 * fade));
                    cairo_new_path(cr);
                    cairo_move_to(cr, hx - w * 0.55, hy);
                    cairo_curve_to(cr, hx - w * 0.3, hy - h * 0.08, hx - h * 0.2, hy - h * 0.26, hx,
                                   hy - h * 0.26);
                    // A half circle over the front, from top to bottom; its ends meet the two tail
                    // curves at 0.26 h above and below the axis.
                    cairo_arc(cr, hx, hy, h * 0.26, -kPi / 2, kPi / 2);
                    cairo_curve_to(cr, hx - h * 0.2, hy + h * 0.26, hx - w * 0.3, hy + h * 0.08,
                                   hx - w * 0.55, hy);
                    cairo_close_path(cr);
                    cairo_set_source(cr, tail);
                    cairo_fill(cr);
                    cairo_pattern_destroy(tail);
                    ZuFlash(cr, hx, hy, h * 0.34, fade);
                    ZuSparkle(cr, hx, hy, h * 0.3, ZuColor{1, 1, 1, fade});
                }
            });
    }
}

}  // namespace

// Two layers give a darker, denser jelly made of two stacked slabs. More than two look the same as
// two, and with none only the shine and the bubbles are drawn.
void ZuDrawJelly(cairo_t* cr, double cx, double cy, double side, int layers, double phase) {
    ZuSaved keep(cr);
    // The slab breathes between 0.945 and 0.975 of the side, so its fill never reaches the edge of
    // the cell.
    const double s = side * (0.96 + 0.015 * std::sin(phase * 2 * kPi));
    const double x = cx - s / 2, y = cy - s / 2;
    const ZuColor base = layers >= 2 ? ZuRgb(0xe3348a) : ZuRgb(0xff7cc0);
    const double alpha = layers >= 2 ? 0.78 : 0.55;
    for (int layer = 0; layer < std::min(layers, 2); ++layer) {
        // The second slab is set in by 7 percent of the side. As both are translucent, the middle
        // comes out denser than the rim.
        const double inset = layer * side * 0.07;
        auto slab = [&](cairo_t* c) {
            ZuPathRoundRect(c, x + inset, y + inset, s - 2 * inset, s - 2 * inset, side * 0.24);
        };
        cairo_new_path(cr);
        slab(cr);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + s);
        ZuAddStop(p, 0, ZuWithAlpha(ZuLighter(base, 0.35), alpha * 0.85));
        ZuAddStop(p, 1, ZuWithAlpha(ZuDarker(base, 0.15), alpha));
        cairo_set_source(cr, p);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(p);
        cairo_set_line_width(cr, side * 0.035);
        ZuSetColor(cr, ZuWithAlpha(ZuDarker(base, 0.45), 0.85));
        cairo_stroke(cr);
    }
    // Wobbling shine along the top edge and a bubble or two.
    const double wob = std::sin(phase * 2 * kPi);
    ZuPathEllipse(cr, x + s * (0.32 + 0.03 * wob), y + s * 0.16, s * 0.2, s * 0.055);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
    cairo_fill(cr);
    ZuPathCircle(cr, x + s * 0.8, y + s * (0.78 - 0.05 * phase), s * 0.045);
    ZuPathCircle(cr, x + s * 0.16, y + s * 0.72, s * 0.03);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.55);
    cairo_fill(cr);
}

// Draws along the x axis and turns the context for a vertical chain, so `len` is the long side in
// both cases. `shine` runs from 0 to 1 and moves a bright spot from one end to the other.
void ZuDrawChain(cairo_t* cr, double cx, double cy, double len, double thick, bool vertical,
                 double shine) {
    ZuSaved keep(cr);
    cairo_translate(cr, cx, cy);
    if (vertical) cairo_rotate(cr, kPi / 2);
    const int links = 4;
    const double step = len / links;
    for (int i = 0; i < links; ++i) {
        // With len 100 each link takes 25 and the centres fall at -37.5, -12.5, 12.5 and 37.5.
        const double x = -len / 2 + step * (i + 0.5);
        // Every second link is drawn at half height, as if seen from its edge, which makes the row
        // read as a chain.
        const bool flat = i % 2 == 1;
        const double lw = step * 0.78, lh = flat ? thick * 0.5 : thick;
        // The brightest point lies at link shine * 5 - 0.5 and fades out over one link to either
        // side: at shine 0.5 link 2 is fully lit and its neighbours not at all. It starts and ends
        // beyond the outer links, so it slides in and out.
        const double glint = std::max(0.0, 1 - std::abs(i - shine * (links + 1) + 0.5));
        const ZuColor steel = ZuLighter(ZuRgb(0x8f9aa8), 0.35 * glint);
        auto link = [&](cairo_t* c) {
            ZuPathRoundRect(c, x - lw / 2 - step * 0.1, -lh / 2, lw + step * 0.2, lh, lh / 2);
        };
        cairo_new_path(cr);
        link(cr);
        cairo_set_line_width(cr, thick * 0.5);
        ZuSetColor(cr, ZuRgb(0x2a2f38));
        // The wide dark stroke goes first; the steel stroke on top is narrower by 0.2 of the
        // thickness and leaves 0.1 as an edge on each side.
        cairo_stroke(cr);
        cairo_new_path(cr);
        link(cr);
        cairo_set_line_width(cr, thick * 0.3);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, -lh / 2, 0, lh / 2);
        ZuAddStop(p, 0, ZuLighter(steel, 0.6));
        ZuAddStop(p, 0.5, steel);
        ZuAddStop(p, 1, ZuDarker(steel, 0.35));
        cairo_set_source(cr, p);
        cairo_stroke(cr);
        cairo_pattern_destroy(p);
    }
}

namespace {

void addJelly(int side, std::vector<ZuFrame>& frames) {
    for (int layers = 1; layers <= 2; ++layers) {
        ZuAddAnimation(frames, "jelly_JellyLevel" + std::to_string(layers), 6, side, 1, 1,
                       [layers](ZuFrameCanvas& f, int i, double) {
                           ZuDrawJelly(f.cr(), f.cx, f.cy, f.cell, layers, i / 6.0);
                       });
        // The small j in this name differs from the looping frames above, so the two prefixes can
        // not be built from one shared string.
        ZuAddAnimation(frames, "jelly_jellyLevel" + std::to_string(layers) + "Explosion", 7, side,
                       1.5, 1.5, [layers](ZuFrameCanvas& f, int i, double t) {
                           cairo_t* cr = f.cr();
                           const ZuColor c = layers >= 2 ? ZuRgb(0xe3348a) : ZuRgb(0xff7cc0);
                           // The first two frames still show the slab, swelling by 12 percent and
                           // fading from 0.9 to 0.6. It is drawn as a single layer for both
                           // levels; only the droplets take the level's colour.
                           if (i < 2) {
                               ZuSaved keep(cr);
                               // Rendering into a group fades the finished jelly as one picture.
                               // Fading each part by itself would let the overlaps of fill, border
                               // and shine show through.
                               cairo_push_group(cr);
                               ZuDrawJelly(cr, f.cx, f.cy, f.cell * (1 + 0.12 * i), 1, 0);
                               cairo_pop_group_to_source(cr);
                               cairo_paint_with_alpha(cr, 0.9 - 0.3 * i);
                           }
                           ZuDroplets(cr, f.cx, f.cy, t, 9, f.cell * 0.1, f.cell * 0.6,
                                      ZuWithAlpha(c, 0.85), 1600 + layers);
                       });
    }
}

// The chain view sits 0.37 cell right and 0.21 cell below its cell's centre, in a frame
// two cells wide; the edges below are placed back on the cell's own right and bottom.
void addLinks(int side, std::vector<ZuFrame>& frames) {
    struct Link {
        const char* name;
        bool right, bottom;
    };
    const Link kLinks[] = {
        {"link_link10", true, false}, {"link_link01", false, true}, {"link_link11", true, true}};
    for (const Link& l : kLinks) {
        ZuAddAnimation(frames, l.name, 4, side, 2, 2, [l](ZuFrameCanvas& f, int i, double) {
            // Steps back from the frame's centre to the cell's. For a cell of 100 that is 37 left
            // and 21 up, which puts the cell's right edge 13 right of the frame's centre.
            const double ccx = f.cx - 0.37 * f.cell, ccy = f.cy - 0.21 * f.cell;
            const double shine = i / 4.0;
            // When both edges are linked, the bottom chain is drawn first and the right one lies
            // over it at the corner.
            if (l.bottom)
                ZuDrawChain(f.cr(), ccx, ccy + f.cell / 2, f.cell * 1.05, f.cell * 0.22, false,
                            shine);
            if (l.right)
                ZuDrawChain(f.cr(), ccx + f.cell / 2, ccy, f.cell * 1.05, f.cell * 0.22, true,
                            shine);
        });
    }
    // Runs once for each single edge, right and then bottom; the combined link_link11 gets no
    // explosion of its own.
    for (int right = 1; right >= 0; --right) {
        const std::string name = right ? "link_link10Explosion" : "link_link01Explosion";
        ZuAddAnimation(frames, name, 6, side, 2, 2, [right](ZuFrameCanvas& f, int, double t) {
            cairo_t* cr = f.cr();
            // Measured from the centre of the frame itself, half a cell to the right or down,
            // without the 0.37 and 0.21 shift used for the chains.
            const double ex = f.cx + (right ? f.cell / 2 : 0), ey = f.cy + (right ? 0 : f.cell / 2);
            // The added 1 keeps the radius above zero when t reaches 1.
            ZuFlash(cr, ex, ey, f.cell * 0.4 * (1 - t) + 1, 0.8 * (1 - t));
            ZuDebris(cr, ex, ey, t, 6, f.cell * 0.11, f.cell * 0.55, ZuRgb(0x9aa5b3), 1700 + right);
            ZuSparks(cr, ex, ey, t, 5, f.cell * 0.08, f.cell * 0.5, ZuColor{1, 0.95, 0.7, 1},
                     1710 + right);
        });
    }
}

}  // namespace

// The first parameter is unnamed and ignored: the frames depend on the cell side alone. New frames
// go to the end of the list, and what is already there stays.
void ZuAddLevelFrames(int, int side, std::vector<ZuFrame>& frames) {
    addTiles(side, frames);
    addBonuses(side, frames);
    addJelly(side, frames);
    addLinks(side, frames);
    // The blank frame every one-shot animation ends on.
    frames.push_back({"cell_empty.png", ZuImage(4, 4)});
}

}  // namespace assetgen
