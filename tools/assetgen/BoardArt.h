#pragma once
// The level sheets: everything a board shows besides the characters. "level_" holds the
// bonuses, tiles, jelly and links; "level_ext_" the obstacles. Both are loaded when the
// game starts, so their animations are always in the frame cache.
#include <vector>

#include "Atlas.h"
#include "Draw.h"

namespace assetgen {

// Bonus `id` (10..14) at rest, centred at (cx, cy) for a cell of `side` pixels; `phase`
// (0..1) turns the colour wheel and the fuse spark.
void ZuDrawBonus(cairo_t* cr, int id, double cx, double cy, double side, double phase = 0);
// Obstacle `id` (20, 21, 23, 24, 25, 27) at rest; `stage` is the rock's damage (0..2, 2
// intact) or the vortex's state (0 open, 1 closed).
void ZuDrawObstacle(cairo_t* cr, int id, double cx, double cy, double side, int stage = 2,
                    double phase = 0);
// A chain along a cell edge (right edge when `vertical`), centred at (cx, cy), `len` long.
void ZuDrawChain(cairo_t* cr, double cx, double cy, double len, double thick, bool vertical,
                 double shine);
void ZuDrawJelly(cairo_t* cr, double cx, double cy, double side, int layers, double phase);

void ZuAddLevelFrames(int unused, int side, std::vector<ZuFrame>& frames);
void ZuAddObstacleFrames(int unused, int side, std::vector<ZuFrame>& frames);

}  // namespace assetgen
