// Product icons: "product_" + id + "_icon.png" for the shop rows and booster widgets and
// "product_" + id + "_icon_big.png" for the detail dialog. Boosters show the bomb they
// make, the rule-changing products show the obstacle they tame, the rest are gifts.
#include <cmath>

#include "BoardArt.h"
#include "Icons.h"
#include "Pieces.h"
#include "Raster.h"
#include "UiImages.h"
#include "UiKit.h"

namespace assetgen {
namespace {

// Products 1..60 cover the boosters, packs, level rewards and worlds of the catalogue.
constexpr int kProductCount = 60;

// Walks the outline from the tip at cy - 0.5 s round through the right shoulder, the shaft and the
// left shoulder. The figure is 0.84 s wide and 0.95 s tall, and the shaft is 0.32 s wide. The
// lambda only builds the path; ZuToon does the painting from the style.
void upArrow(cairo_t* cr, double cx, double cy, double s) {
    ZuToon(
        cr,
        [&](cairo_t* c) {
            ZuPathRoundPolygon(c,
                               {{cx, cy - s * 0.5},
                                {cx + s * 0.42, cy},
                                {cx + s * 0.16, cy},
                                {cx + s * 0.16, cy + s * 0.45},
                                {cx - s * 0.16, cy + s * 0.45},
                                {cx - s * 0.16, cy},
                                {cx - s * 0.42, cy}},
                               s * 0.06);
        },
        ZuToonStyle{ZuRgb(0x5fd34a), s * 0.06});
}

// Lays a round badge, then picks the picture from the id and returns. Offsets and sizes are
// fractions of s, the shorter side, so the 128 and 256 pixel icons share one layout. Later calls
// paint over earlier ones, so the order within a case decides what overlaps what.
void productArt(cairo_t* cr, int id, double w, double h) {
    const double s = std::min(w, h);
    const double cx = w / 2, cy = h / 2;
    // Indexed by id % 6, so neighbouring products differ in colour: id 1 takes the second entry
    // and id 6 wraps round to the first.
    static const uint32_t kRing[6] = {0x3abcd3, 0xf9a657, 0xf968b1, 0x7fc867, 0xa27ae0, 0xffc623};
    ZuRoundBadge(cr, cx, cy, s / 2, ZuLighter(ZuRgb(kRing[id % 6]), 0.55));
    switch (id) {
        // Ids 1 to 5 show bonuses 11, 12, 13, 14 and 10 in that order. The mapping is not a plain
        // offset, because 10 comes last.
        case 1:
            ZuDrawBonus(cr, 11, cx, cy, s * 0.82);
            return;
        case 2:
            ZuDrawBonus(cr, 12, cx, cy, s * 0.82);
            return;
        case 3:
            ZuDrawBonus(cr, 13, cx, cy, s * 0.82);
            return;
        case 4:
            ZuDrawBonus(cr, 14, cx, cy, s * 0.82);
            return;
        case 5:
            ZuDrawBonus(cr, 10, cx, cy, s * 0.82);
            return;
        case 6:
            ZuDrawIcon(cr, ZuIcon::Clock, cx, cy, s * 0.62);
            ZuDrawIcon(cr, ZuIcon::Plus, cx + s * 0.26, cy - s * 0.24, s * 0.3);
            return;
        case 7:
            ZuDrawIcon(cr, ZuIcon::Wand, cx, cy, s * 0.66);
            return;
        case 8:
            // The bonus is shrunk and moved down and left to leave the upper right for the arrow,
            // which is painted after it.
            ZuDrawBonus(cr, 12, cx - s * 0.06, cy + s * 0.04, s * 0.66);
            upArrow(cr, cx + s * 0.26, cy - s * 0.18, s * 0.28);
            return;
        case 9:
        case 12:
        case 16: {
            // Product 9 shows bonus 12, product 12 shows bonus 10 and product 16 shows bonus 11. A
            // product's id is not its bonus id, so 12 must not be passed straight through.
            const int bomb = id == 9 ? 12 : (id == 12 ? 10 : 11);
            // Painted before the bonus so that the bonus overlaps the gift's upper left part.
            ZuDrawIcon(cr, ZuIcon::Gift, cx + s * 0.14, cy + s * 0.14, s * 0.42);
            ZuDrawBonus(cr, bomb, cx - s * 0.1, cy - s * 0.08, s * 0.56);
            return;
        }
        case 13:
        case 15:
            ZuDrawIcon(cr, id == 13 ? ZuIcon::Hourglass : ZuIcon::Lightning, cx, cy, s * 0.6);
            // k - 1 runs over -1, 0 and 1, which puts the stars at cx - 0.18 s, cx and cx + 0.18 s
            // along the lower edge of the main icon.
            for (int k = 0; k < 3; ++k)
                ZuDrawIcon(cr, ZuIcon::Star, cx + (k - 1) * s * 0.18, cy + s * 0.3, s * 0.16);
            return;
        case 36:
            ZuDrawIcon(cr, ZuIcon::Hourglass, cx, cy, s * 0.64);
            return;
        case 37:
            ZuDrawIcon(cr, ZuIcon::Skip, cx, cy, s * 0.64);
            return;
        case 43:
            ZuDrawIcon(cr, ZuIcon::Moves, cx, cy, s * 0.62);
            ZuDrawIcon(cr, ZuIcon::Plus, cx + s * 0.27, cy - s * 0.25, s * 0.28);
            return;
        case 46:
            ZuDrawObstacle(cr, 23, cx - s * 0.04, cy + s * 0.06, s * 0.62, 0);
            ZuDrawIcon(cr, ZuIcon::Hammer, cx + s * 0.2, cy - s * 0.16, s * 0.4);
            return;
        case 50:
            ZuDrawObstacle(cr, 24, cx, cy, s * 0.66, 1);
            ZuDrawIcon(cr, ZuIcon::Padlock, cx + s * 0.24, cy + s * 0.22, s * 0.3);
            return;
        case 55:
            ZuDrawObstacle(cr, 25, cx, cy, s * 0.66);
            ZuDrawIcon(cr, ZuIcon::Padlock, cx + s * 0.24, cy + s * 0.22, s * 0.3);
            return;
        default: {
            static const uint32_t kGift[6] = {0xb058e0, 0xff5a6a, 0x3a9ee0,
                                              0x59c94a, 0xff9a2a, 0xf968b1};
            ZuSaved keep(cr);
            // The test for 5 comes before the one for 7, so id 35, which divides by both, gets
            // coins. Ids with their own case, such as 5, 7 and 15, do not reach this point.
            if (id % 5 == 0) {
                ZuDrawIcon(cr, ZuIcon::Coin, cx - s * 0.12, cy + s * 0.08, s * 0.42);
                ZuDrawIcon(cr, ZuIcon::Coin, cx + s * 0.12, cy - s * 0.04, s * 0.42);
            } else if (id % 7 == 0) {
                ZuDrawIcon(cr, ZuIcon::Heart, cx, cy, s * 0.56);
            } else {
                // A gift box in the product's own colour, with a piece peeking out.
                ZuDrawPiece(cr, id % kPieceKinds, 1, cx, cy - s * 0.18, s * 0.34);
                // The box runs from cy - 0.04 s to cy + 0.28 s. It is painted after the piece so
                // that it covers the piece's lower part.
                ZuToonStyle box{ZuRgb(kGift[id % 6]), s * 0.03};
                ZuToon(
                    cr,
                    [&](cairo_t* c) {
                        ZuPathRoundRect(c, cx - s * 0.26, cy - s * 0.04, s * 0.52, s * 0.32,
                                        s * 0.05);
                    },
                    box);
                // The lid is 0.04 s wider than the box on either side and ends at cy, overlapping
                // the box's top edge so no gap shows between them.
                ZuToon(
                    cr,
                    [&](cairo_t* c) {
                        ZuPathRoundRect(c, cx - s * 0.3, cy - s * 0.1, s * 0.6, s * 0.1, s * 0.04);
                    },
                    ZuToonStyle{ZuLighter(ZuRgb(kGift[id % 6]), 0.2), s * 0.03});
                // The ribbon starts at the lid's top, cy - 0.1 s, and its height of 0.38 s ends it
                // exactly at the box's bottom, cy + 0.28 s. It goes last to cross both.
                cairo_rectangle(cr, cx - s * 0.04, cy - s * 0.1, s * 0.08, s * 0.38);
                ZuSetColor(cr, ZuRgb(0xfff06a));
                cairo_fill(cr);
            }
            return;
        }
    }
}

}  // namespace

// Appends two entries per id, 120 in total, and paints nothing itself: productArt runs when an
// entry's paint callback is called. Existing entries in `out` stay in place.
void ZuAddProductImages(std::vector<ZuUiImage>& out) {
    for (int id = 1; id <= kProductCount; ++id) {
        for (int big = 0; big < 2; ++big) {
            ZuUiImage img;
            img.name = "product_" + std::to_string(id) + (big ? "_icon_big.png" : "_icon.png");
            img.w = img.h = big ? 256 : 128;
            img.param = id;
            // Captures nothing and reads the id back from `param`, so the callback stays valid
            // after the loop variables are gone.
            img.paint = [](cairo_t* cr, double w, double h, const ZuUiPaint& a) {
                productArt(cr, a.param, w, h);
            };
            img.use = big ? "product detail dialog icon" : "shop row and booster icon";
            img.group = "products";
            out.push_back(std::move(img));
        }
    }
}

}  // namespace assetgen
