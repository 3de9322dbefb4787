#pragma once
// Painters shared by the screen and dialog catalogues.
#include <cairo.h>

#include "Draw.h"
#include "Icons.h"
#include "UiImages.h"
#include "UiKit.h"

namespace assetgen {

ZuUiPainter ZuPaintPanel(const ZuPanelStyle& style);
// A panel whose title band is placed at (x, y, w, h) in fractions of the picture, where
// the dialog's layout puts its title; `portrait` (x, y, w, h) when that layout differs.
struct ZuBand {
    double x = 0, y = 0, w = 0, h = 0;
};
ZuUiPainter ZuPaintPanelBand(ZuPanelStyle style, ZuBand landscape, ZuBand portrait = {});
ZuUiPainter ZuPaintButton(const ZuColor& base, ZuIcon icon = ZuIcon::Flag, bool withIcon = false,
                          double iconX = 0.12);
ZuUiPainter ZuPaintBadge(const ZuColor& base, ZuIcon icon, double iconScale = 0.62);
ZuUiPainter ZuPaintIcon(ZuIcon icon, double scale = 0.92);
// A goal kind picture: 1 score, 2 jelly, 3 time, 4 recipes.
void ZuDrawModeArt(cairo_t* cr, int mode, double cx, double cy, double s);

}  // namespace assetgen
