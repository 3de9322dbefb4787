#pragma once
// The 23 worlds of the map and the 13 of them that carry their own piece graphics; the
// other ten borrow the pieces of an earlier world (the same table the game uses to pick
// the sheets of a level).
#include <vector>

#include "Draw.h"

namespace assetgen {

constexpr int kWorldCount = 23;

// Graphics world of a world: 7→1, 9→2, 11→3, 13→4, 16→5, 18→6, 19→8, 20→10, 22→12, 23→14.
int ZuMirrorWorld(int world);
// The worlds that carry their own sheets, in increasing order.
const std::vector<int>& ZuGraphicsWorlds();

enum class ZuLandscape { Hills, Mountains, Dunes, Waves, Candy, Forest, Crystals, Craters };
enum class ZuDecor { Clouds, Stars, Bubbles, Snow, Leaves, Sparkles, Embers, Petals };

struct ZuWorldTheme {
    ZuColor skyTop, skyBottom;
    ZuColor far, mid, near;  // landscape layers, back to front
    ZuColor accent;          // decorations, planet rings, spinner
    ZuLandscape landscape;
    ZuDecor decor;
};

const ZuWorldTheme& ZuWorldThemeOf(int world);  // world 1..23

// How the six pieces of a graphics world are dressed.
enum class ZuPieceDress {
    Plain,
    Sprinkles,
    Stripes,
    Dots,
    Icing,
    Snowcap,
    LeafCrown,
    NightGlow,
    Dipped,
    Antenna,
    Facets,
    Flower,
    Flame
};

struct ZuPieceTheme {
    // Small hue shifts only: the six colours must stay apart in every world.
    double hueShift = 0, satMul = 1, valMul = 1;
    ZuEyes eyes = ZuEyes::Round;
    ZuPieceDress dress = ZuPieceDress::Plain;
};

const ZuPieceTheme& ZuPieceThemeOf(int graphicsWorld);

}  // namespace assetgen
