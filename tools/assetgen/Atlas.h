#pragma once
// Sprite sheets: frames are trimmed to their opaque part, identical frames share one
// region, and the rest are packed into as few textures as fit `maxSide`. Sheet i of
// `base` is written as base + i + suffix + ".plist" with its texture base + i + suffix +
// ".png", the names the sheet lookup walks from index 0 until one is missing.
#include <string>
#include <vector>

#include "Image.h"
#include "Output.h"

namespace assetgen {

struct ZuFrame {
    std::string name;  // frame name as the game asks for it, e.g. "ss_tile_TileSelected_0.png"
    ZuImage image;     // the untrimmed picture; its size is the frame's source size
};

struct ZuPlacedFrame {
    std::string name;
    std::string texture;  // file name of the texture holding it
    int sheet = 0;
    ZuRect rect;        // in the texture
    ZuRect sourceRect;  // trimmed part inside the source
    int sourceW = 0, sourceH = 0;
};

// How frames are laid into a sheet. Animation frames are trimmed to their opaque part
// with clear pixels around. Pictures that stand in for image files of their own (the
// screens' atlases) keep their whole size, and their edge pixels are repeated `extrude`
// pixels outwards so they filter at their edges as the file alone would.
struct ZuSheetStyle {
    bool trim = true;
    int extrude = 0;
};

// Packs and writes; `placed` (optional) receives where each frame went. False when a
// frame is larger than a texture or a file cannot be written.
bool ZuWriteSheets(ZuSink& sink, const std::string& base, const std::string& suffix,
                   std::vector<ZuFrame>& frames, const std::string& use, int maxSide = 2048,
                   std::vector<ZuPlacedFrame>* placed = nullptr, const ZuSheetStyle& style = {});

// MaxRects packer (best short side fit) over one bin; exposed for the font pages.
class ZuRectPacker {
public:
    ZuRectPacker(int width, int height);
    // Returns false when the rectangle does not fit anywhere.
    bool insert(int w, int h, int& x, int& y);

private:
    void split(const ZuRect& used);
    void prune();
    std::vector<ZuRect> mFree;
};

}  // namespace assetgen
