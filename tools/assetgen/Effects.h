#pragma once
// Moving parts shared by the one-shot animations: flying chunks, shock rings, sparks,
// smoke and droplets. Every function takes the animation's progress t in [0, 1] and a
// seed, so a frame is a pure function of its index.
#include <cairo.h>

#include <cstdint>

#include "Draw.h"

namespace assetgen {

// Chunks of `color` that fly out from (cx, cy) to about `reach`, spinning and shrinking.
void ZuDebris(cairo_t* cr, double cx, double cy, double t, int count, double chunk, double reach,
              const ZuColor& color, uint64_t seed);
// An expanding ring that thins and fades.
void ZuShockRing(cairo_t* cr, double cx, double cy, double t, double reach, double width,
                 const ZuColor& color);
// Four-point sparkles thrown outwards.
void ZuSparks(cairo_t* cr, double cx, double cy, double t, int count, double size, double reach,
              const ZuColor& color, uint64_t seed, bool rainbow = false);
// Soft round puffs (smoke, dust, fire) growing and fading.
void ZuPuffs(cairo_t* cr, double cx, double cy, double t, int count, double size, double reach,
             const ZuColor& inner, const ZuColor& outer, uint64_t seed);
// Jelly or goo droplets that splash out and fall a little.
void ZuDroplets(cairo_t* cr, double cx, double cy, double t, int count, double size, double reach,
                const ZuColor& color, uint64_t seed);
// A white flash disc.
void ZuFlash(cairo_t* cr, double cx, double cy, double r, double alpha);
// Rays of a star burst (count rays, rotating by `spin` degrees over the animation).
void ZuRays(cairo_t* cr, double cx, double cy, double t, int count, double reach, double width,
            const ZuColor& color, double spin);
// A rainbow colour for a position along a cycle (0..1).
ZuColor ZuRainbow(double u, double alpha = 1);

}  // namespace assetgen
