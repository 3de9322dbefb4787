/*
 * Turns style, colour and icon choices into painter callbacks that draw a picture later. The
 * factories copy their settings into the returned lambda, so a painter stays valid after the
 * caller's style object is gone. Pixel size arrives with the call, and proportions are worked out
 * from it there, so one painter serves several picture sizes. The goal artwork is drawn directly
 * instead, scaled around a given centre.
 */
#include "UiPaint.h"

#include <algorithm>
#include <cmath>

#include "BoardArt.h"
#include "Pieces.h"
#include "Raster.h"

namespace assetgen {

ZuUiPainter ZuPaintPanel(const ZuPanelStyle& style) {
    return [style](cairo_t* cr, double w, double h, const ZuUiPaint&) {
        ZuPanel(cr, 0, 0, w, h, style);
    };
}

ZuUiPainter ZuPaintPanelBand(ZuPanelStyle style, ZuBand landscape, ZuBand portrait) {
    return [style, landscape, portrait](cairo_t* cr, double w, double h, const ZuUiPaint& a) {
        // A portrait band of zero width counts as not given, so the landscape band then serves
        // both orientations.
        const ZuBand b = a.portrait && portrait.w > 0 ? portrait : landscape;
        ZuPanelStyle st = style;
        // The panel's own header is switched off in a copy of the style, otherwise a second band
        // would show behind the one placed below.
        st.header = false;
        ZuPanel(cr, 0, 0, w, h, st);
        const double m = std::min(w, h);
        const double bx = b.x * w, by = b.y * h, bw = b.w * w, bh = b.h * h;
        ZuShadow(
            cr, [&](cairo_t* c) { ZuPathRoundRect(c, bx, by, bw, bh, bh * 0.5); }, 0, bh * 0.08,
            bh * 0.06, 0.25);
        ZuToonStyle band{style.headerColor, std::max(1.5, m * 0.006), {}, true, 0.45, 0.25, 0.3};
        ZuToon(
            cr, [&](cairo_t* c) { ZuPathRoundRect(c, bx, by, bw, bh, bh * 0.5); }, band);
    };
}

ZuUiPainter ZuPaintButton(const ZuColor& base, ZuIcon icon, bool withIcon, double iconX) {
    return [base, icon, withIcon, iconX](cairo_t* cr, double w, double h, const ZuUiPaint&) {
        ZuButtonBody(cr, 0, 0, w, h, base);
        if (!withIcon) return;
        // The offset grows with the icon: on a 480 by 156 button with iconX 0.1, s is 96.7 and the
        // icon's x is 48 + 9.7 = 57.7.
        const double s = h * 0.62;
        ZuDrawIcon(cr, icon, w * iconX + s * 0.1, h * 0.45, s);
    };
}

ZuUiPainter ZuPaintBadge(const ZuColor& base, ZuIcon icon, double iconScale) {
    return [base, icon, iconScale](cairo_t* cr, double w, double h, const ZuUiPaint&) {
        const double r = std::min(w, h) / 2;
        ZuRoundBadge(cr, w / 2, h / 2, r, base);
        // iconScale is a share of the badge's diameter, not of its radius.
        ZuDrawIcon(cr, icon, w / 2, h / 2, r * 2 * iconScale);
    };
}

ZuUiPainter ZuPaintIcon(ZuIcon icon, double scale) {
    return [icon, scale](cairo_t* cr, double w, double h, const ZuUiPaint&) {
        ZuDrawIcon(cr, icon, w / 2, h / 2, std::min(w, h) * scale);
    };
}

void ZuDrawModeArt(cairo_t* cr, int mode, double cx, double cy, double s) {
    switch (mode) {
        case 1:
            ZuDrawIcon(cr, ZuIcon::Trophy, cx, cy, s * 0.9);
            ZuDrawIcon(cr, ZuIcon::Star, cx - s * 0.32, cy - s * 0.3, s * 0.3);
            ZuDrawIcon(cr, ZuIcon::Star, cx + s * 0.34, cy - s * 0.24, s * 0.24);
            break;
        case 2:
            ZuDrawJelly(cr, cx, cy + s * 0.04, s * 0.7, 2, 0.2);
            ZuDrawJelly(cr, cx + s * 0.18, cy - s * 0.16, s * 0.36, 1, 0.5);
            break;
        case 3:
            ZuDrawIcon(cr, ZuIcon::Clock, cx, cy, s * 0.92);
            break;
        // Mode 4 lands here, and so does a number outside 1 to 3, so an unknown mode still gets a
        // picture.
        default: {
            // A cooking pot with pieces peeking out: collect the recipe.
            ZuDrawPiece(cr, 0, 1, cx - s * 0.16, cy - s * 0.12, s * 0.42);
            ZuDrawPiece(cr, 2, 1, cx + s * 0.16, cy - s * 0.16, s * 0.4);
            ZuToonStyle pot{ZuRgb(0x6d7c8f), std::max(1.5, s * 0.03), {}, true, 0.5, 0.35, 0.4};
            ZuToon(
                cr,
                [&](cairo_t* c) {
                    cairo_new_sub_path(c);
                    cairo_move_to(c, cx - s * 0.4, cy - s * 0.02);
                    cairo_line_to(c, cx + s * 0.4, cy - s * 0.02);
                    cairo_curve_to(c, cx + s * 0.4, cy + s * 0.34, cx + s * 0.3, cy + s * 0.42, cx,
                                   cy + s * 0.42);
                    cairo_curve_to(c, cx - s * 0.3, cy + s * 0.42, cx - s * 0.4, cy + s * 0.34,
                                   cx - s * 0.4, cy - s * 0.02);
                    cairo_close_path(c);
                },
                pot);
            // The rim must come last: it covers the pot's straight top edge at cy - 0.02 s and
            // hides where the pieces enter the pot.
            ZuToon(
                cr,
                [&](cairo_t* c) {
                    ZuPathRoundRect(c, cx - s * 0.46, cy - s * 0.08, s * 0.92, s * 0.12, s * 0.06);
                },
                ZuToonStyle{ZuRgb(0x8d9caf), std::max(1.5, s * 0.03), {}, true, 0.5, 0.2, 0.4});
            break;
        }
    }
}

}  // namespace assetgen
