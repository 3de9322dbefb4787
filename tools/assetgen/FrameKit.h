#pragma once
// A canvas for one animation frame: `cell` is the board cell in pixels, the canvas is
// `scaleW` x `scaleH` cells, and (cx, cy) its centre.
#include <cmath>
#include <string>

#include "Atlas.h"
#include "Raster.h"

namespace assetgen {

struct ZuFrameCanvas {
    ZuRaster raster;
    double cell;
    double cx, cy;
    ZuFrameCanvas(int side, double scaleW, double scaleH = -1)
        : raster(static_cast<int>(std::lround(side * scaleW)),
                 static_cast<int>(std::lround(side * (scaleH < 0 ? scaleW : scaleH)))),
          cell(side),
          cx(raster.width() / 2.0),
          cy(raster.height() / 2.0) {}
    cairo_t* cr() const { return raster.cr(); }
};

// Frame i of the animation `name`, as the toolkit looks it up: "ss_" + name + "_" + i + ".png".
inline std::string ZuAnimFrame(const std::string& name, int i) {
    return "ss_" + name + "_" + std::to_string(i) + ".png";
}

// Renders `count` frames of `name` with `draw(canvas, i, t)`, t = i / (count - 1).
template <typename Draw>
void ZuAddAnimation(std::vector<ZuFrame>& frames, const std::string& name, int count, int side,
                    double scaleW, double scaleH, Draw draw) {
    for (int i = 0; i < count; ++i) {
        ZuFrameCanvas f(side, scaleW, scaleH);
        const double t = count > 1 ? i / double(count - 1) : 0;
        draw(f, i, t);
        frames.push_back({ZuAnimFrame(name, i), f.raster.image()});
    }
}

}  // namespace assetgen
