/*
 * Maps world numbers to the looks the generator draws. Scenery is looked up by the world itself,
 * so all 23 have their own colours, landscape and decor. Pieces are looked up by graphics world,
 * so a caller holding a plain world number passes it through ZuMirrorWorld before asking
 * ZuPieceThemeOf. The list of graphics worlds is derived from that same mapping and not kept by
 * hand. The list and both kinds of theme are function-local statics, built once on first use, so
 * the returned references stay valid until the program's statics are destroyed and can be shared
 * between threads for reading.
 */
#include "Worlds.h"

#include "utils/ZuWorlds.h"

namespace assetgen {

// Forwards to the game's own table and does no range check here, so the sheets generated and the
// sheets a level asks for follow one mapping.
int ZuMirrorWorld(int world) {
    return static_cast<int>(ZuWorldGetMirrorIndex(world));
}

// A world owns its sheets exactly when it mirrors to itself. World 7 maps to 1 and is left out,
// while 1 maps to 1 and is kept. Counting upwards gives the increasing order the header promises.
const std::vector<int>& ZuGraphicsWorlds() {
    static const std::vector<int> kWorlds = [] {
        std::vector<int> out;
        for (int w = 1; w <= kWorldCount; ++w) {
            if (ZuMirrorWorld(w) == w) out.push_back(w);
        }
        return out;
    }();
    return kWorlds;
}

// Takes the world as it is, without mirroring: world 7 borrows the pieces of world 1 but keeps its
// own orchard scenery.
const ZuWorldTheme& ZuWorldThemeOf(int world) {
    using L = ZuLandscape;
    using D = ZuDecor;
    // Rows are positional, in the field order of ZuWorldTheme: sky top, sky bottom, far, mid,
    // near, accent, landscape, decor. The row order is the world number, so inserting a row shifts
    // every world after it. A surplus row fails to compile, but a missing one would leave a zeroed
    // last entry without an error.
    static const ZuWorldTheme kThemes[kWorldCount] = {
        // 1 sunny meadow
        {ZuRgb(0x5ec8f2), ZuRgb(0xc9f1ff), ZuRgb(0x9fdc8a), ZuRgb(0x6cc35a), ZuRgb(0x45a447),
         ZuRgb(0xfff176), L::Hills, D::Clouds},
        // 2 candy beach
        {ZuRgb(0x3fb7e8), ZuRgb(0xfff0c4), ZuRgb(0x7fd6d0), ZuRgb(0xf7dca0), ZuRgb(0xf1c27b),
         ZuRgb(0xff8fb1), L::Waves, D::Bubbles},
        // 3 strawberry fields
        {ZuRgb(0xff9ec7), ZuRgb(0xffe3ef), ZuRgb(0xf7b6d2), ZuRgb(0xe57fb0), ZuRgb(0xcc5d93),
         ZuRgb(0xfff3a0), L::Candy, D::Sparkles},
        // 4 honey desert
        {ZuRgb(0xf7b055), ZuRgb(0xffe9b8), ZuRgb(0xf4cf86), ZuRgb(0xe9b35d), ZuRgb(0xcf8f3d),
         ZuRgb(0xff7a45), L::Dunes, D::Sparkles},
        // 5 mint lagoon
        {ZuRgb(0x36c2b4), ZuRgb(0xd4fff4), ZuRgb(0x8de3d0), ZuRgb(0x4fc7ae), ZuRgb(0x2d9f8c),
         ZuRgb(0xb8ff8a), L::Waves, D::Bubbles},
        // 6 frosty peaks
        {ZuRgb(0x8fc7ff), ZuRgb(0xf0f8ff), ZuRgb(0xcfe4f7), ZuRgb(0xa9cdea), ZuRgb(0x86b3d9),
         ZuRgb(0xffffff), L::Mountains, D::Snow},
        // 7 lemon orchard
        {ZuRgb(0x7fd0ff), ZuRgb(0xfffbd0), ZuRgb(0xc8e67a), ZuRgb(0xa3d14f), ZuRgb(0x7cb63a),
         ZuRgb(0xffe14a), L::Forest, D::Leaves},
        // 8 jungle of greens
        {ZuRgb(0x2f9e6b), ZuRgb(0xc6f2a6), ZuRgb(0x5cb868), ZuRgb(0x3c9a4f), ZuRgb(0x237a3b),
         ZuRgb(0xffd23f), L::Forest, D::Leaves},
        // 9 blueberry hills
        {ZuRgb(0x5b6fe0), ZuRgb(0xcdd6ff), ZuRgb(0x8f9ff0), ZuRgb(0x6c7ddf), ZuRgb(0x4c5bc2),
         ZuRgb(0xb4f0ff), L::Hills, D::Sparkles},
        // 10 starry night
        {ZuRgb(0x1d1f5e), ZuRgb(0x5a4fa8), ZuRgb(0x3a3a8a), ZuRgb(0x2b2c70), ZuRgb(0x1d1e52),
         ZuRgb(0xffe27a), L::Hills, D::Stars},
        // 11 autumn woods
        {ZuRgb(0xf7a35c), ZuRgb(0xffe0b0), ZuRgb(0xe8a05a), ZuRgb(0xd0793a), ZuRgb(0xa95a2a),
         ZuRgb(0xffcf4a), L::Forest, D::Leaves},
        // 12 chocolate canyon
        {ZuRgb(0xe8a87c), ZuRgb(0xffe6cc), ZuRgb(0xb27550), ZuRgb(0x8c5636), ZuRgb(0x6b3d24),
         ZuRgb(0xffb3c6), L::Mountains, D::Sparkles},
        // 13 cotton clouds
        {ZuRgb(0xb7a6ff), ZuRgb(0xffe9fb), ZuRgb(0xffffff), ZuRgb(0xf3e6ff), ZuRgb(0xe4d1ff),
         ZuRgb(0xff9ee0), L::Candy, D::Clouds},
        // 14 outer space
        {ZuRgb(0x140b33), ZuRgb(0x3b1f6e), ZuRgb(0x4b2c85), ZuRgb(0x5a3597), ZuRgb(0x6e42ad),
         ZuRgb(0x7ff0ff), L::Craters, D::Stars},
        // 15 crystal caves
        {ZuRgb(0x2b3d7a), ZuRgb(0x8fb3ff), ZuRgb(0x6a84d6), ZuRgb(0x8e6fe0), ZuRgb(0xb07af0),
         ZuRgb(0x9ff6ff), L::Crystals, D::Sparkles},
        // 16 coral reef
        {ZuRgb(0x1f8fc9), ZuRgb(0x9fe7ff), ZuRgb(0x41b5d8), ZuRgb(0xff8a7a), ZuRgb(0xff6f91),
         ZuRgb(0xfff0a0), L::Waves, D::Bubbles},
        // 17 blossom garden
        {ZuRgb(0xffb6d5), ZuRgb(0xfff4f8), ZuRgb(0xc6e8a8), ZuRgb(0x9fd685), ZuRgb(0x77bd63),
         ZuRgb(0xff7fb6), L::Hills, D::Petals},
        // 18 glacier bay
        {ZuRgb(0x5fb0e8), ZuRgb(0xe6f6ff), ZuRgb(0xbfe3f5), ZuRgb(0x8fcbea), ZuRgb(0x63addb),
         ZuRgb(0xe8fbff), L::Crystals, D::Snow},
        // 19 mushroom forest
        {ZuRgb(0x6fa35a), ZuRgb(0xe9f7c8), ZuRgb(0x9cc77a), ZuRgb(0xd9584e), ZuRgb(0x6b8f3c),
         ZuRgb(0xfff2c2), L::Forest, D::Sparkles},
        // 20 sunset bay
        {ZuRgb(0xff7a59), ZuRgb(0xffd27a), ZuRgb(0xd96aa0), ZuRgb(0x8f4f9c), ZuRgb(0x5a3a7a),
         ZuRgb(0xffe36e), L::Waves, D::Clouds},
        // 21 volcano
        {ZuRgb(0x5a1f2e), ZuRgb(0xff8a4a), ZuRgb(0x7a3a3a), ZuRgb(0x552a2f), ZuRgb(0x3a1c22),
         ZuRgb(0xffb23f), L::Mountains, D::Embers},
        // 22 aurora tundra
        {ZuRgb(0x10345a), ZuRgb(0x3fd1a8), ZuRgb(0x2d6f8a), ZuRgb(0x24566e), ZuRgb(0x173d52),
         ZuRgb(0x9bffc9), L::Mountains, D::Stars},
        // 23 rainbow galaxy
        {ZuRgb(0x2a1458), ZuRgb(0xff7ac8), ZuRgb(0x7a3fb8), ZuRgb(0x9a4fcf), ZuRgb(0xc45fd8),
         ZuRgb(0xfff07a), L::Craters, D::Sparkles},
    };
    // Out-of-range numbers fall back to the first world instead of reading outside the table: 0
    // and 24 both give the sunny meadow. World 23 reads index 22, the last row.
    if (world < 1 || world > kWorldCount) world = 1;
    return kThemes[world - 1];
}

// Expects a graphics world. Passing 9 directly lands in the default branch and gives the plain
// look, whereas ZuMirrorWorld(9) is 2 and gives sprinkles.
const ZuPieceTheme& ZuPieceThemeOf(int graphicsWorld) {
    using E = ZuEyes;
    using P = ZuPieceDress;
    // Built from the member defaults: no hue shift, both multipliers 1, round eyes, plain dress.
    static const ZuPieceTheme kPlain{};
    switch (graphicsWorld) {
        case 1:
            return kPlain;
        case 2: {
            // Values follow the field order hueShift, satMul, valMul, eyes, dress. Here the hue
            // moves by 4, saturation is unchanged and value rises by 2 percent. The shifts in this
            // switch stay within -5 to 5, which keeps the six piece colours apart.
            static const ZuPieceTheme t{4, 1.0, 1.02, E::Sparkly, P::Sprinkles};
            return t;
        }
        case 3: {
            static const ZuPieceTheme t{-4, 0.9, 1.04, E::Happy, P::Stripes};
            return t;
        }
        case 4: {
            static const ZuPieceTheme t{3, 1.05, 1.0, E::Round, P::Dots};
            return t;
        }
        case 5: {
            static const ZuPieceTheme t{-3, 0.95, 1.02, E::Sparkly, P::Icing};
            return t;
        }
        case 6: {
            static const ZuPieceTheme t{-4, 0.8, 1.05, E::Sleepy, P::Snowcap};
            return t;
        }
        case 8: {
            static const ZuPieceTheme t{4, 1.1, 0.96, E::Wide, P::LeafCrown};
            return t;
        }
        case 10: {
            static const ZuPieceTheme t{-4, 1.1, 0.95, E::Sparkly, P::NightGlow};
            return t;
        }
        case 12: {
            static const ZuPieceTheme t{4, 0.95, 0.98, E::Happy, P::Dipped};
            return t;
        }
        case 14: {
            static const ZuPieceTheme t{-5, 1.0, 1.0, E::Wide, P::Antenna};
            return t;
        }
        case 15: {
            static const ZuPieceTheme t{5, 0.85, 1.05, E::Round, P::Facets};
            return t;
        }
        case 17: {
            static const ZuPieceTheme t{-5, 0.85, 1.06, E::Sleepy, P::Flower};
            return t;
        }
        case 21: {
            static const ZuPieceTheme t{5, 1.15, 1.0, E::Squint, P::Flame};
            return t;
        }
        // Reached by the ten borrowing worlds when they are not mirrored first, and by numbers
        // outside the map.
        default:
            return kPlain;
    }
}

}  // namespace assetgen
