#pragma once
// Small pictograms shared by the interface, the product icons and the tutorials. Each is
// drawn centred at (cx, cy) inside a square of side `s`, in the toon style.
#include <cairo.h>

#include "Draw.h"

namespace assetgen {

enum class ZuIcon {
    Heart,
    BrokenHeart,
    Coin,
    Star,
    StarGrey,
    Gear,
    Note,
    Speaker,
    Exit,
    Envelope,
    Check,
    Plus,
    Cross,
    Padlock,
    Clock,
    Friends,
    Magnifier,
    Document,
    Shield,
    Bulb,
    Ticket,
    Gift,
    Hourglass,
    Moves,
    Lightning,
    Trophy,
    Bag,
    Hammer,
    Spray,
    Wand,
    Friend,
    Bolt,
    Skip,
    Flag
};

void ZuDrawIcon(cairo_t* cr, ZuIcon icon, double cx, double cy, double s);
// A slanted red bar across an icon ("off").
void ZuDrawOffBar(cairo_t* cr, double cx, double cy, double s);

}  // namespace assetgen
