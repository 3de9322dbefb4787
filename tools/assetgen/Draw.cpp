/*
 * Cairo drawing helpers in layers: colour arithmetic on unpremultiplied values in 0..1, path
 * builders, painters, and a cartoon face on top. The path builders append closed subpaths and
 * paint nothing, so several can be joined in one fill. ZuToon, ZuFlat, ZuShadow and ZuGlow take a
 * shape as a callback and run it again for each pass, because cairo's stroke, fill and clip use up
 * the current path; a callback must therefore add the same outline each time. Painters discard a
 * path that was pending before the call. Angles follow cairo's y-down axes, so 90 degrees points
 * down.
 */
#include "Draw.h"

#include <algorithm>
#include <cmath>

#include "Raster.h"

namespace assetgen {
namespace {
constexpr double kPi = 3.14159265358979323846;
// Cairo and the maths library want radians; the shapes here are written in degrees.
double rad(double deg) {
    return deg * kPi / 180.0;
}
}  // namespace

// Takes 0xRRGGBB and ignores higher bits, since alpha comes separately: 0xFF8000 gives r = 1, g =
// 0.502, b = 0.
ZuColor ZuRgb(uint32_t hex, double alpha) {
    return ZuColor{((hex >> 16) & 0xff) / 255.0, ((hex >> 8) & 0xff) / 255.0, (hex & 0xff) / 255.0,
                   alpha};
}

ZuColor ZuHsv(double h, double s, double v, double alpha) {
    // Two fmod calls bring negative hues into range too: -30 becomes 330, which is 5.5 sixths of
    // the wheel.
    h = std::fmod(std::fmod(h, 360.0) + 360.0, 360.0) / 60.0;
    const int i = static_cast<int>(h);
    // f is the position inside the sixth; q falls and t rises across it, while p is the floor. Hue
    // 90 with s = v = 1 gives i = 1, f = 0.5 and the colour {0.5, 1, 0}.
    const double f = h - i, p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i) {
        case 0:
            return {v, t, p, alpha};
        case 1:
            return {q, v, p, alpha};
        case 2:
            return {p, v, t, alpha};
        case 3:
            return {p, q, v, alpha};
        case 4:
            return {t, p, v, alpha};
        // The last sixth, magenta back to red.
        default:
            return {v, p, q, alpha};
    }
}

// Blends alpha along with the colour and does not clamp t, so values outside 0..1 extrapolate.
ZuColor ZuMix(const ZuColor& a, const ZuColor& b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

ZuColor ZuLighter(const ZuColor& c, double t) {
    // The white target carries c's own alpha, so lightening leaves the opacity alone.
    return ZuMix(c, {1, 1, 1, c.a}, t);
}

ZuColor ZuDarker(const ZuColor& c, double t) {
    // Darken towards a deep, slightly more saturated tone rather than grey.
    ZuColor deep{c.r * c.r * 0.35, c.g * c.g * 0.3, c.b * c.b * 0.4 + 0.05, c.a};
    // With t = 1, white ends at {0.35, 0.3, 0.45} and black at a faint blue of 0.05.
    return ZuMix(c, deep, t);
}

ZuColor ZuWithAlpha(const ZuColor& c, double alpha) {
    return {c.r, c.g, c.b, alpha};
}

// Converts to hue, saturation and value, adjusts these and goes back through ZuHsv, keeping alpha.
// A grey has zero saturation, so it changes only through valMul.
ZuColor ZuHueShift(const ZuColor& c, double degrees, double satMul, double valMul) {
    const double mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
    const double d = mx - mn;
    double h = 0;
    // Greys have no hue, and dividing by a spread near zero would give a meaningless one, so h
    // stays 0.
    if (d > 1e-9) {
        // The largest channel picks the third of the wheel. For red the result can be negative:
        // {1, 0, 0.5} gives -30, which ZuHsv wraps to 330.
        if (mx == c.r)
            h = 60 * std::fmod((c.g - c.b) / d, 6.0);
        else if (mx == c.g)
            h = 60 * ((c.b - c.r) / d + 2);
        else
            h = 60 * ((c.r - c.g) / d + 4);
    }
    // Black has mx = 0, so the division is skipped.
    const double s = mx <= 0 ? 0 : d / mx;
    return ZuHsv(h + degrees, std::clamp(s * satMul, 0.0, 1.0), std::clamp(mx * valMul, 0.0, 1.0),
                 c.a);
}

void ZuSetColor(cairo_t* cr, const ZuColor& c) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

void ZuAddStop(cairo_pattern_t* p, double offset, const ZuColor& c) {
    cairo_pattern_add_color_stop_rgba(p, offset, c.r, c.g, c.b, c.a);
}

uint64_t ZuRandom::next() {
    // splitmix64: tiny, fast and the same on every platform.
    uint64_t z = (mState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double ZuRandom::uniform() {
    // The shift keeps the top 53 bits, as many as a double holds exactly, and the factor is 2 to
    // the power -53. The result runs from 0 up to but not including 1.
    return (next() >> 11) * (1.0 / 9007199254740992.0);
}

void ZuPathRoundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // The radius may not exceed half of either side, or the corner arcs would overlap: a 40 by 10
    // box with r = 8 gets 5. Negative radii become 0.
    r = std::max(0.0, std::min({r, w / 2, h / 2}));
    // Without a new subpath, cairo_arc would draw a line from the previous current point to the
    // first corner. The four arcs then run clockwise on screen, and cairo adds the straight sides
    // between them.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, rad(-90), 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, rad(90));
    cairo_arc(cr, x + r, y + h - r, r, rad(90), rad(180));
    cairo_arc(cr, x + r, y + r, r, rad(180), rad(270));
    cairo_close_path(cr);
}

void ZuPathCircle(cairo_t* cr, double cx, double cy, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    cairo_close_path(cr);
}

void ZuPathEllipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    // A zero scale would make the matrix singular and put the context into an error state, so a
    // flat ellipse adds nothing.
    if (rx <= 0 || ry <= 0) return;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_close_path(cr);
    // Restoring brings back the matrix but keeps the path, which is not part of cairo's saved
    // state. A later stroke therefore has an even width instead of one stretched by rx and ry.
    cairo_restore(cr);
}

// Cuts each corner off at two points, p1 on the incoming edge and p2 on the outgoing one, and
// bridges them with a curve. Fewer than three points add nothing; neighbouring points must differ,
// because the edge lengths are divisors.
void ZuPathRoundPolygon(cairo_t* cr, const std::vector<std::pair<double, double>>& pts,
                        double radius) {
    const size_t n = pts.size();
    if (n < 3) return;
    cairo_new_sub_path(cr);
    for (size_t i = 0; i < n; ++i) {
        // Adding n before subtracting keeps the unsigned index from wrapping below zero: with n =
        // 4, the point before 0 is 3.
        const auto& prev = pts[(i + n - 1) % n];
        const auto& cur = pts[i];
        const auto& next = pts[(i + 1) % n];
        const double ax = prev.first - cur.first, ay = prev.second - cur.second;
        const double bx = next.first - cur.first, by = next.second - cur.second;
        const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
        // Each corner takes at most half of an edge, so the cuts at both ends of it cannot cross:
        // an edge of 10 limits a radius of 8 to 5.
        const double r = std::min({radius, la / 2, lb / 2});
        const double p1x = cur.first + ax / la * r, p1y = cur.second + ay / la * r;
        const double p2x = cur.first + bx / lb * r, p2y = cur.second + by / lb * r;
        if (i == 0)
            cairo_move_to(cr, p1x, p1y);
        else
            cairo_line_to(cr, p1x, p1y);
        // A cubic through the corner point approximates a round corner well enough.
        const double k = 0.55;
        // Each control point lies 55% of the way from its end of the cut to the corner, close to
        // the 0.552 used for a quarter circle, so right angles look round.
        cairo_curve_to(cr, p1x + (cur.first - p1x) * k, p1y + (cur.second - p1y) * k,
                       p2x + (cur.first - p2x) * k, p2y + (cur.second - p2y) * k, p2x, p2y);
    }
    // Closing draws the last edge, from the final p2 back to the first p1.
    cairo_close_path(cr);
}

void ZuPathRegular(cairo_t* cr, double cx, double cy, double r, int sides, double rotationDeg,
                   double radius) {
    std::vector<std::pair<double, double>> pts;
    for (int i = 0; i < sides; ++i) {
        // The -90 puts the first corner at the top. Four sides without rotation thus give a
        // diamond, with corners at -90, 0, 90 and 180 degrees.
        const double a = rad(rotationDeg - 90 + 360.0 * i / sides);
        pts.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    ZuPathRoundPolygon(cr, pts, radius);
}

void ZuPathStar(cairo_t* cr, double cx, double cy, double outer, double inner, int points,
                double rotationDeg, double round) {
    std::vector<std::pair<double, double>> pts;
    for (int i = 0; i < points * 2; ++i) {
        // Tips and notches alternate, starting with a tip at the top: 5 points make 10 corners, 36
        // degrees apart.
        const double r = (i % 2 == 0) ? outer : inner;
        const double a = rad(rotationDeg - 90 + 180.0 * i / points);
        pts.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    // round scales the corner radius up to 35% of outer at 1; ZuPathRoundPolygon still limits it
    // to half an edge.
    ZuPathRoundPolygon(cr, pts, outer * 0.35 * round);
}

void ZuPathHeart(cairo_t* cr, double cx, double cy, double s) {
    // s is the heart's width; the shape is centred on (cx, cy).
    const double w = s / 2;
    const double top = cy - s * 0.30, bottom = cy + s * 0.42;
    cairo_new_sub_path(cr);
    // Starts in the notch, goes down the left lobe to the tip and back up the right one. For s =
    // 100 around (0, 0) the notch is at y = -18, the sides reach x = -50 and 50 at y = -10, and
    // the tip is at y = 42.
    cairo_move_to(cr, cx, top + s * 0.12);
    cairo_curve_to(cr, cx - w * 0.15, top - s * 0.12, cx - w * 1.05, top - s * 0.12, cx - w,
                   top + s * 0.2);
    cairo_curve_to(cr, cx - w * 0.98, top + s * 0.45, cx - w * 0.4, bottom - s * 0.18, cx, bottom);
    cairo_curve_to(cr, cx + w * 0.4, bottom - s * 0.18, cx + w * 0.98, top + s * 0.45, cx + w,
                   top + s * 0.2);
    cairo_curve_to(cr, cx + w * 1.05, top - s * 0.12, cx + w * 0.15, top - s * 0.12, cx,
                   top + s * 0.12);
    cairo_close_path(cr);
}

void ZuPathDrop(cairo_t* cr, double cx, double cy, double r) {
    // Round bottom of radius r centred a little below (cx, cy), tip above.
    const double by = cy + r * 0.25;
    cairo_new_sub_path(cr);
    // The tip ends 1.3 r above cy and the bottom 1.25 r below it, so the drop looks centred
    // although its round part is lowered.
    cairo_move_to(cr, cx, by - r * 1.55);
    cairo_curve_to(cr, cx + r * 0.35, by - r * 1.05, cx + r, by - r * 0.65, cx + r, by);
    // From 0 to pi the arc passes through the bottom. It starts exactly where the curve ended, so
    // no joining line appears.
    cairo_arc(cr, cx, by, r, 0, kPi);
    cairo_curve_to(cr, cx - r, by - r * 0.65, cx - r * 0.35, by - r * 1.05, cx, by - r * 1.55);
    cairo_close_path(cr);
}

// Paints from back to front: outline, shaded body, then crescent and gloss clipped to the body.
// Sizes and positions of the shading are fractions of the shape's bounding box, so it adapts to
// any outline.
void ZuToon(cairo_t* cr, const ZuPath& path, const ZuToonStyle& s) {
    ZuSaved keep(cr);
    cairo_new_path(cr);
    path(cr);
    double x0, y0, x1, y1;
    // The path is built once just to measure it, then cleared. An empty or flat shape has no
    // extent and is not drawn at all.
    cairo_fill_extents(cr, &x0, &y0, &x1, &y1);
    cairo_new_path(cr);
    const double w = x1 - x0, h = y1 - y0;
    if (w <= 0 || h <= 0) return;
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    if (s.outline > 0) {
        path(cr);
        // A stroke is centred on the edge and the body then covers its inner half, so the width is
        // doubled: outline 3 strokes 6 and shows 3.
        cairo_set_line_width(cr, s.outline * 2);
        ZuSetColor(cr, s.autoOutline ? ZuDarker(s.base, 0.62) : s.outlineColor);
        cairo_stroke(cr);
    }
    path(cr);
    cairo_pattern_t* body =
        cairo_pattern_create_radial(cx - w * 0.22, cy - h * 0.28, 0, cx, cy, std::max(w, h) * 0.72);
    ZuAddStop(body, 0, ZuLighter(s.base, s.lightness));
    ZuAddStop(body, 0.55, s.base);
    ZuAddStop(body, 1, ZuDarker(s.base, 0.28));
    cairo_set_source(cr, body);
    // The path is preserved because the clip below needs it; the clip then keeps the shade and
    // gloss inside the body.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(body);
    cairo_clip(cr);
    if (s.shade > 0) {
        // A darker crescent along the bottom gives the body weight.
        cairo_push_group(cr);
        ZuPathEllipse(cr, cx, cy + h * 0.62, w * 0.9, h * 0.45);
        ZuSetColor(cr, ZuWithAlpha(ZuDarker(s.base, 0.5), 1));
        cairo_fill(cr);
        ZuPathEllipse(cr, cx - w * 0.05, cy + h * 0.5, w * 0.75, h * 0.42);
        // Clearing a second, higher ellipse out of the first leaves the crescent. This happens in
        // a group so that it erases only the group's pixels and not the body; popping the group
        // also restores the normal operator.
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_fill(cr);
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, s.shade);
    }
    if (s.gloss > 0) {
        const double gx = cx - w * 0.18, gy = cy - h * 0.27;
        // The fade spans slightly more than the gloss ellipse, so the highlight is strongest at
        // its top and almost gone at its lower edge.
        cairo_pattern_t* gl = cairo_pattern_create_linear(gx, gy - h * 0.18, gx, gy + h * 0.2);
        ZuAddStop(gl, 0, ZuColor{1, 1, 1, s.gloss});
        ZuAddStop(gl, 1, ZuColor{1, 1, 1, 0});
        ZuPathEllipse(cr, gx, gy, w * 0.3, h * 0.17);
        cairo_set_source(cr, gl);
        cairo_fill(cr);
        cairo_pattern_destroy(gl);
        ZuPathEllipse(cr, cx + w * 0.2, cy - h * 0.33, w * 0.06, h * 0.05);
        ZuSetColor(cr, ZuColor{1, 1, 1, s.gloss * 0.9});
        cairo_fill(cr);
    }
}

void ZuFlat(cairo_t* cr, const ZuPath& path, const ZuColor& fill, double outline,
            const ZuColor& outlineColor) {
    ZuSaved keep(cr);
    // Drops any leftover path, which would otherwise be stroked and filled together with this
    // shape.
    cairo_new_path(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    if (outline > 0) {
        path(cr);
        cairo_set_line_width(cr, outline * 2);
        ZuSetColor(cr, outlineColor);
        cairo_stroke(cr);
    }
    path(cr);
    ZuSetColor(cr, fill);
    cairo_fill(cr);
}

void ZuShadow(cairo_t* cr, const ZuPath& path, double dx, double dy, double spread, double alpha) {
    ZuSaved keep(cr);
    // Moving the origin shifts the shadow while the callback keeps using the shape's own
    // coordinates.
    cairo_translate(cr, dx, dy);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    const int steps = 5;
    // Fakes a blur with stacked layers, widest first, that overlap more towards the shape. Opacity
    // builds up by blending, not by adding: with alpha 0.5 each layer has 0.1, and points deeper
    // inside than spread reach about 0.41.
    for (int i = steps; i >= 1; --i) {
        cairo_new_path(cr);
        path(cr);
        cairo_set_line_width(cr, spread * 2 * i / steps);
        cairo_set_source_rgba(cr, 0, 0, 0, alpha / steps);
        cairo_stroke_preserve(cr);
        cairo_fill(cr);
    }
}

void ZuGlow(cairo_t* cr, const ZuPath& path, const ZuColor& color, double spread) {
    ZuSaved keep(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    const int steps = 6;
    // Strokes only, so areas further inside than spread stay untouched. With spread 12 the strokes
    // reach 12, 10, 8, 6, 4 and 2 to either side of the edge, which makes the glow strongest
    // there.
    for (int i = steps; i >= 1; --i) {
        cairo_new_path(cr);
        path(cr);
        cairo_set_line_width(cr, spread * 2 * i / steps);
        ZuSetColor(cr, ZuWithAlpha(color, color.a / steps));
        cairo_stroke(cr);
    }
}

void ZuSparkle(cairo_t* cr, double cx, double cy, double r, const ZuColor& color) {
    ZuSaved keep(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, cx, cy - r);
    // Both control points coincide close to the centre, which pulls each side inwards and leaves
    // four thin tips.
    cairo_curve_to(cr, cx + r * 0.12, cy - r * 0.12, cx + r * 0.12, cy - r * 0.12, cx + r, cy);
    cairo_curve_to(cr, cx + r * 0.12, cy + r * 0.12, cx + r * 0.12, cy + r * 0.12, cx, cy + r);
    cairo_curve_to(cr, cx - r * 0.12, cy + r * 0.12, cx - r * 0.12, cy + r * 0.12, cx - r, cy);
    cairo_curve_to(cr, cx - r * 0.12, cy - r * 0.12, cx - r * 0.12, cy - r * 0.12, cx, cy - r);
    cairo_close_path(cr);
    ZuSetColor(cr, color);
    cairo_fill(cr);
}

void ZuRing(cairo_t* cr, double cx, double cy, double r, double width, const ZuColor& color) {
    if (r <= 0 || width <= 0) return;
    ZuSaved keep(cr);
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    // The width is centred on r: r = 20 and width = 4 cover 18 to 22.
    cairo_set_line_width(cr, width);
    ZuSetColor(cr, color);
    cairo_stroke(cr);
}

namespace {

// Line-only styles draw one stroke and return; the others share the eyeball code after the switch.
// Line and clip settings are not restored here, which relies on ZuFace saving the context.
void eye(cairo_t* cr, double x, double y, double r, const ZuFaceStyle& st, bool left) {
    const ZuColor ink = st.ink;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    switch (st.eyes) {
        case ZuEyes::Happy:
        case ZuEyes::Closed: {
            cairo_new_path(cr);
            // Happy runs over the top of its circle and bows upwards; Closed runs the other way
            // round through the bottom and hangs down.
            if (st.eyes == ZuEyes::Happy)
                cairo_arc(cr, x, y + r * 0.35, r * 0.8, rad(200), rad(340));
            else
                cairo_arc_negative(cr, x, y - r * 0.3, r * 0.8, rad(160), rad(20));
            cairo_set_line_width(cr, r * 0.45);
            ZuSetColor(cr, ink);
            cairo_stroke(cr);
            return;
        }
        case ZuEyes::Squint: {
            cairo_new_path(cr);
            // Mirrors the chevron so that both eyes point towards the nose.
            const double d = left ? 1 : -1;
            cairo_move_to(cr, x - r * 0.7 * d, y - r * 0.6);
            cairo_line_to(cr, x + r * 0.6 * d, y);
            cairo_line_to(cr, x - r * 0.7 * d, y + r * 0.6);
            cairo_set_line_width(cr, r * 0.42);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            ZuSetColor(cr, ink);
            cairo_stroke(cr);
            return;
        }
        case ZuEyes::Dizzy: {
            cairo_new_path(cr);
            for (int i = 0; i < 24; ++i) {
                // The spiral makes about two turns, 23 steps of 0.55 radians, while its radius
                // grows from 0.1 r to about 0.87 r.
                const double a = i * 0.55, rr = r * 0.1 + r * 0.8 * i / 24.0;
                const double px = x + rr * std::cos(a), py = y + rr * std::sin(a);
                if (i == 0)
                    cairo_move_to(cr, px, py);
                else
                    cairo_line_to(cr, px, py);
            }
            cairo_set_line_width(cr, r * 0.25);
            ZuSetColor(cr, ink);
            cairo_stroke(cr);
            return;
        }
        default:
            break;
    }
    const double ry =
        st.eyes == ZuEyes::Wide ? r * 1.35 : (st.eyes == ZuEyes::Sleepy ? r * 0.9 : r * 1.15);
    ZuFlat(
        cr, [&](cairo_t* c) { ZuPathEllipse(c, x, y, r, ry); }, ZuColor{1, 1, 1, 1}, r * 0.16, ink);
    const double pr = r * (st.eyes == ZuEyes::Sparkly ? 0.78 : 0.62);
    // A look value of 1 moves the pupil by 0.3 r. A normal pupil of 0.62 r then reaches 0.92 r
    // sideways, just short of the white's edge.
    const double px = x + st.lookX * r * 0.3, py = y + st.lookY * r * 0.3 + r * 0.1;
    ZuPathEllipse(cr, px, py, pr, pr * 1.08);
    ZuSetColor(cr, ink);
    cairo_fill(cr);
    ZuPathCircle(cr, px - pr * 0.35, py - pr * 0.38, pr * 0.34);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
    cairo_fill(cr);
    if (st.eyes == ZuEyes::Sparkly) {
        // The second glint reuses the white source set for the first.
        ZuPathCircle(cr, px + pr * 0.35, py + pr * 0.3, pr * 0.16);
        cairo_fill(cr);
    }
    if (st.eyes == ZuEyes::Sleepy) {
        // Heavy lids over the top half.
        cairo_new_path(cr);
        // The clip ends 0.15 ry above the eye's middle. Redrawing the same ellipse in a skin tone
        // inside it makes a lid that fits the eye exactly.
        cairo_rectangle(cr, x - r * 1.3, y - ry * 1.3, r * 2.6, ry * 1.15);
        cairo_clip(cr);
        ZuFlat(
            cr, [&](cairo_t* c) { ZuPathEllipse(c, x, y, r, ry); },
            ZuDarker(ZuColor{1, 0.8, 0.7, 1}, 0.1), r * 0.16, ink);
        // Without this the right eye, the cheeks and the mouth would be cut to this lid's
        // rectangle.
        cairo_reset_clip(cr);
    }
}

}  // namespace

void ZuFace(cairo_t* cr, double cx, double cy, double size, const ZuFaceStyle& st) {
    ZuSaved keep(cr);
    // All features scale with size. At 100 the eyes have radius 13 and sit 24 to each side and 6
    // above the centre, while the mouth is 16 below it and 40 wide at its fullest.
    const double er = size * 0.13;
    const double ex = size * 0.24;
    eye(cr, cx - ex, cy - size * 0.06, er, st, true);
    eye(cr, cx + ex, cy - size * 0.06, er, st, false);
    if (st.cheeks) {
        ZuPathEllipse(cr, cx - ex * 1.55, cy + size * 0.13, size * 0.1, size * 0.065);
        ZuPathEllipse(cr, cx + ex * 1.55, cy + size * 0.13, size * 0.1, size * 0.065);
        cairo_set_source_rgba(cr, 1, 0.3, 0.45, 0.5);
        cairo_fill(cr);
    }
    const double my = cy + size * 0.16;
    const double mw = size * 0.2;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, size * 0.055);
    ZuSetColor(cr, st.ink);
    // Starts clean, since cairo_arc would otherwise join the mouth to a leftover point.
    cairo_new_path(cr);
    switch (st.mouth) {
        case ZuMouth::Smile:
            cairo_arc(cr, cx, my - mw * 0.45, mw, rad(25), rad(155));
            cairo_stroke(cr);
            break;
        case ZuMouth::Small:
            cairo_arc(cr, cx, my - mw * 0.2, mw * 0.45, rad(20), rad(160));
            cairo_stroke(cr);
            break;
        case ZuMouth::Flat:
            cairo_move_to(cr, cx - mw * 0.5, my);
            cairo_line_to(cr, cx + mw * 0.5, my);
            cairo_stroke(cr);
            break;
        case ZuMouth::Sad:
            // Passes over the top of its circle, so the corners point down; Smile and Small pass
            // through the bottom instead.
            cairo_arc(cr, cx, my + mw * 0.7, mw * 0.7, rad(215), rad(325));
            cairo_stroke(cr);
            break;
        case ZuMouth::Wow:
            ZuFlat(
                cr, [&](cairo_t* c) { ZuPathEllipse(c, cx, my + mw * 0.1, mw * 0.35, mw * 0.45); },
                ZuColor{0.45, 0.08, 0.15, 1}, size * 0.025, st.ink);
            break;
        case ZuMouth::Open:
        case ZuMouth::Grin:
        case ZuMouth::Chomp: {
            // Scales how far the lower lip drops: about 0.86 mw below my at 1.0, and about 0.64 mw
            // for a grin.
            const double depth = st.mouth == ZuMouth::Grin ? 0.75 : 1.0;
            auto mouth = [&](cairo_t* c) {
                cairo_new_sub_path(c);
                cairo_move_to(c, cx - mw, my - mw * 0.15);
                cairo_curve_to(c, cx - mw * 0.9, my + mw * 1.2 * depth, cx + mw * 0.9,
                               my + mw * 1.2 * depth, cx + mw, my - mw * 0.15);
                cairo_curve_to(c, cx + mw * 0.4, my + mw * 0.05, cx - mw * 0.4, my + mw * 0.05,
                               cx - mw, my - mw * 0.15);
                cairo_close_path(c);
            };
            ZuFlat(cr, mouth, ZuColor{0.5, 0.1, 0.16, 1}, size * 0.028, st.ink);
            ZuSaved inner(cr);
            mouth(cr);
            // The mouth shape is reused as a clip, because the tongue hangs below the lower lip
            // and the teeth begin above the upper one.
            cairo_clip(cr);
            ZuPathEllipse(cr, cx + mw * 0.1, my + mw * 0.85 * depth, mw * 0.55, mw * 0.38);
            cairo_set_source_rgba(cr, 1, 0.45, 0.5, 1);
            cairo_fill(cr);
            if (st.mouth == ZuMouth::Chomp || st.mouth == ZuMouth::Grin) {
                // Two little teeth: this is a game about munching.
                cairo_rectangle(cr, cx - mw * 0.45, my - mw * 0.2, mw * 0.32, mw * 0.38);
                // Mirrors the first tooth, leaving a gap of 0.26 mw in the middle.
                cairo_rectangle(cr, cx + mw * 0.13, my - mw * 0.2, mw * 0.32, mw * 0.38);
                cairo_set_source_rgba(cr, 1, 1, 1, 1);
                cairo_fill(cr);
            }
            break;
        }
    }
}

}  // namespace assetgen
