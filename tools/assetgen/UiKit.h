#pragma once
// Interface building blocks in the game's look: framed panels, 3D buttons, badges,
// clouds, the mascot and the world scenery. Every function draws in pixel units.
#include <cairo.h>

#include <cstdint>

#include "Draw.h"
#include "Worlds.h"

namespace assetgen {

// The interface palette (text colours of the screens are the toolkit's own palette).
namespace ui {
inline ZuColor teal() {
    return ZuRgb(0x1e9096);
}
inline ZuColor darkTeal() {
    return ZuRgb(0x146265);
}
inline ZuColor blue() {
    return ZuRgb(0x3abcd3);
}
inline ZuColor orange() {
    return ZuRgb(0xf9a657);
}
inline ZuColor pink() {
    return ZuRgb(0xf968b1);
}
inline ZuColor green() {
    return ZuRgb(0x7fc867);
}
inline ZuColor red() {
    return ZuRgb(0xfe5f1d);
}
inline ZuColor cream() {
    return ZuRgb(0xfff7e8);
}
}  // namespace ui

struct ZuPanelStyle {
    ZuColor border = ui::blue();
    ZuColor fill = ui::cream();
    double radius = 0.08;                          // of the smaller side
    double borderW = 0.035;                        // of the smaller side
    bool header = true;                            // a coloured band where the title sits
    double headerTop = 0.03, headerHeight = 0.11;  // of the height
    ZuColor headerColor = ui::pink();
    bool shadow = true;
};

void ZuPanel(cairo_t* cr, double x, double y, double w, double h, const ZuPanelStyle& style);
// An inner well (list areas, slots): slightly darker, inset shadow.
void ZuWell(cairo_t* cr, double x, double y, double w, double h, double radius,
            const ZuColor& fill);
// A 3D button body: darker lip below, glossy face above. `radius` < 0 gives a pill.
void ZuButtonBody(cairo_t* cr, double x, double y, double w, double h, const ZuColor& base,
                  double radius = -1);
void ZuRoundBadge(cairo_t* cr, double cx, double cy, double r, const ZuColor& base);
// A puffy cloud filling roughly the box (cx, cy, w, h).
void ZuCloud(cairo_t* cr, double cx, double cy, double w, double h, uint64_t seed,
             const ZuColor& tint, double outline);

enum class ZuMascotPose { Hello, Victory, Sad, Shop };
// The game's mascot, a round munching creature; `size` is its body width.
void ZuMascot(cairo_t* cr, double cx, double cy, double size, ZuMascotPose pose);

// A full world backdrop of w x h pixels.
void ZuWorldScene(cairo_t* cr, double w, double h, int world);
// A planet for the map's parallax strip, on a clear background.
void ZuPlanet(cairo_t* cr, double cx, double cy, double r, int world);
// A starry evening sky.
void ZuMapSky(cairo_t* cr, double w, double h);

}  // namespace assetgen
