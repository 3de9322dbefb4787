/*
 * Turns named pictures into packed textures with a plist beside each. ZuWriteSheets crops every
 * frame to a Region, lets identical ones share it, sorts the regions and calls packOneSheet until
 * none is left, then paints and writes the sheets. packOneSheet tries several widths through
 * packInStrip, each trial with a fresh ZuRectPacker. The stages share the Region objects by
 * pointer: `rect` holds the size before packing and gains its position from whichever packing ran
 * last, so a trial overwrites the one before.
 */
#include "Atlas.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <map>

namespace assetgen {
namespace {

constexpr int kPad = 1;  // clear pixels around each region so filtering never bleeds

// Copies the outermost pixels of the region at `r` outwards by `n` pixels, so a filter
// reading past the picture's edge sees the edge itself, as on a picture of its own.
void extrude(ZuImage& texture, const ZuRect& r, int n) {
    // Needs `n` spare pixels inside the texture on every side of `r`; ZuWriteSheets provides them
    // by padding with at least `style.extrude`.
    auto px = [&](int x, int y) { return &texture.rgba[(size_t(y) * texture.width + x) * 4]; };
    for (int y = r.y; y < r.y + r.h; ++y) {
        for (int k = 1; k <= n; ++k) {
            std::copy(px(r.x, y), px(r.x, y) + 4, px(r.x - k, y));
            std::copy(px(r.x + r.w - 1, y), px(r.x + r.w - 1, y) + 4, px(r.x + r.w - 1 + k, y));
        }
    }
    // Rows come after columns because each copied span already includes the `n` pixels added left
    // and right, which fills the corners too. For a 4x4 region at (2,2) with n = 2, each copied
    // row covers x 0 to 7.
    for (int k = 1; k <= n; ++k) {
        std::copy(px(r.x - n, r.y), px(r.x + r.w + n, r.y), px(r.x - n, r.y - k));
        std::copy(px(r.x - n, r.y + r.h - 1), px(r.x + r.w + n, r.y + r.h - 1),
                  px(r.x - n, r.y + r.h - 1 + k));
    }
}

// Edges are half-open, so rectangles that only touch do not intersect: one at x 0 with width 10
// leaves x 10 free for the next.
bool intersects(const ZuRect& a, const ZuRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Equal rectangles contain each other, a case prune() has to settle by index.
bool contains(const ZuRect& outer, const ZuRect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

// %g drops trailing zeros, so 3.0 gives "3" and a half-pixel offset gives "-0.5".
std::string fmtNum(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// Works character by character on the input, so the ampersands of the entities it adds are not
// escaped again.
std::string xmlEscape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// One packed picture, possibly shared by several frames. `rect` excludes the padding, and `sheet`
// stays -1 until a packing round has taken the region.
struct Region {
    ZuImage pixels;  // trimmed
    ZuRect sourceRect;
    int sourceW = 0, sourceH = 0;
    int sheet = -1;
    ZuRect rect;
};

std::string rectText(const ZuRect& r) {
    return "{{" + std::to_string(r.x) + "," + std::to_string(r.y) + "},{" + std::to_string(r.w) +
           "," + std::to_string(r.h) + "}}";
}

std::string plistFor(const std::vector<std::pair<std::string, const Region*>>& frames,
                     const std::string& texture, int w, int h) {
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n"
        "    <dict>\n        <key>frames</key>\n        <dict>\n";
    for (const auto& [name, r] : frames) {
        // Offset: centre of the trimmed part minus centre of the source, y up.
        const double ox = r->sourceRect.x + r->sourceRect.w / 2.0 - r->sourceW / 2.0;
        // For a 100x80 source trimmed to x 10, y 20, 40x30, ox is 10 + 20 - 50 = -20 and oy is 40
        // - (20 + 15) = 5: left of the centre and above it.
        const double oy = r->sourceH / 2.0 - (r->sourceRect.y + r->sourceRect.h / 2.0);
        s += "            <key>" + xmlEscape(name) + "</key>\n            <dict>\n";
        s += "                <key>frame</key>\n                <string>" + rectText(r->rect) +
             "</string>\n";
        s += "                <key>offset</key>\n                <string>{" + fmtNum(ox) + "," +
             fmtNum(oy) + "}</string>\n";
        // Constant because the packer never swaps a region's width and height.
        s += "                <key>rotated</key>\n                <false/>\n";
        s += "                <key>sourceColorRect</key>\n                <string>" +
             rectText(r->sourceRect) + "</string>\n";
        s += "                <key>sourceSize</key>\n                <string>{" +
             std::to_string(r->sourceW) + "," + std::to_string(r->sourceH) + "}</string>\n";
        s += "            </dict>\n";
    }
    s += "        </dict>\n        <key>metadata</key>\n        <dict>\n";
    s += "            <key>format</key>\n            <integer>2</integer>\n";
    s += "            <key>size</key>\n            <string>{" + std::to_string(w) + "," +
         std::to_string(h) + "}</string>\n";
    s += "            <key>textureFileName</key>\n            <string>" + xmlEscape(texture) +
         "</string>\n";
    s += "        </dict>\n    </dict>\n</plist>\n";
    return s;
}

// Packs every region into a bin `w` wide and `maxSide` high; returns the height the
// regions reach (their pad included), or 0 when one does not fit.
int packInStrip(const std::vector<Region*>& todo, int w, int maxSide, int pad) {
    ZuRectPacker packer(w, maxSide);
    int used = 0;
    for (Region* r : todo) {
        int x = 0, y = 0;
        // The packer sees the padded size, while `rect` keeps the bare one. A failure here leaves
        // the regions before it already moved, so positions mean something only after a call that
        // returned a height.
        if (!packer.insert(r->rect.w + 2 * pad, r->rect.h + 2 * pad, x, y)) return 0;
        r->rect.x = x + pad;
        r->rect.y = y + pad;
        used = std::max(used, y + r->rect.h + 2 * pad);
    }
    return used;
}

// Lays the regions into one texture no larger than they need: the GL path samples with
// clamped edges and no mipmaps, so sides need not be powers of two, and a texture's
// memory is its area. Tries widths in steps of `kWidthStep` around the square root of
// the regions' area (much wider or taller than square wastes the last row or column)
// and keeps the smallest area, the narrower on a tie. When even `maxSide` square does not
// take them all, fills that and returns the regions left over.
constexpr int kWidthStep = 32;

// Regions that were taken have their position set. Those returned keep their order, so the
// caller's sorting holds for the next sheet.
std::vector<Region*> packOneSheet(std::vector<Region*> todo, int maxSide, int pad, int& outW,
                                  int& outH) {
    long area = 0;
    int widest = 0;
    for (const Region* r : todo) {
        area += long(r->rect.w + 2 * pad) * (r->rect.h + 2 * pad);
        widest = std::max(widest, r->rect.w + 2 * pad);
    }
    const auto root = static_cast<int>(std::sqrt(static_cast<double>(area)));
    const int to = root * 2 + kWidthStep;
    long bestArea = LONG_MAX;
    int bestW = 0;
    // Rounds the starting width up to a whole step. Ten 100x100 regions with pad 1 have area
    // 104040 and root 322, so the widths tried run from 192 to 672, `to` being 676.
    const int from = (std::max(widest, root / 2) + kWidthStep - 1) / kWidthStep * kWidthStep;
    for (int w = std::min(from, maxSide);; w = std::min(w + kWidthStep, maxSide)) {
        // The upper limit counts only once some width has worked; until then the search goes on up
        // to `maxSide`. The clamp in the loop header makes the last trial exactly `maxSide`.
        if (bestW > 0 && w > to) break;
        const int h = packInStrip(todo, w, maxSide, pad);
        if (h > 0 && long(w) * h < bestArea) {
            bestArea = long(w) * h;
            bestW = w;
        }
        if (w == maxSide) break;
    }
    if (bestW > 0) {
        outW = bestW;
        // Packs again at the chosen width because later trials overwrote the positions. The same
        // input in the same order gives the same layout and height.
        outH = packInStrip(todo, bestW, maxSide, pad);
        return {};
    }
    // Unlike packInStrip, this pass skips a region that does not fit and still tries the smaller
    // ones after it.
    ZuRectPacker packer(maxSide, maxSide);
    std::vector<Region*> left;
    int used = 0;
    for (Region* r : todo) {
        int x = 0, y = 0;
        if (packer.insert(r->rect.w + 2 * pad, r->rect.h + 2 * pad, x, y)) {
            r->rect.x = x + pad;
            r->rect.y = y + pad;
            used = std::max(used, y + r->rect.h + 2 * pad);
        } else {
            left.push_back(r);
        }
    }
    outW = used > 0 ? maxSide : 0;
    outH = used;
    return left;
}

}  // namespace

ZuRectPacker::ZuRectPacker(int width, int height) {
    mFree.push_back(ZuRect{0, 0, width, height});
}

// Picks the free rectangle that leaves the smallest gap on its tighter side, then the smaller gap
// on the other. For 50x40, free areas of 100x50 and 60x60 both leave 10 at best, and 60x60 wins
// with 20 against 50. On failure `x`, `y` and the free list are unchanged.
bool ZuRectPacker::insert(int w, int h, int& x, int& y) {
    int bestShort = INT_MAX, bestLong = INT_MAX;
    const ZuRect* best = nullptr;
    for (const ZuRect& f : mFree) {
        if (f.w < w || f.h < h) continue;
        const int dw = f.w - w, dh = f.h - h;
        const int shortSide = std::min(dw, dh), longSide = std::max(dw, dh);
        if (shortSide < bestShort || (shortSide == bestShort && longSide < bestLong)) {
            bestShort = shortSide;
            bestLong = longSide;
            best = &f;
        }
    }
    if (!best) return false;
    // Copied out before split() replaces the list that `best` points into.
    const ZuRect used{best->x, best->y, w, h};
    x = used.x;
    y = used.y;
    split(used);
    prune();
    return true;
}

// Free rectangles may overlap, so every one that meets `used` is cut, not just the chosen one.
// Each leaves up to four strips spanning its full height or width: placing 30x20 in the corner of
// a 100x100 bin leaves 70x100 on the right and 100x80 below.
void ZuRectPacker::split(const ZuRect& used) {
    std::vector<ZuRect> next;
    for (const ZuRect& f : mFree) {
        if (!intersects(f, used)) {
            next.push_back(f);
            continue;
        }
        if (used.x > f.x) next.push_back(ZuRect{f.x, f.y, used.x - f.x, f.h});
        if (used.x + used.w < f.x + f.w)
            next.push_back(ZuRect{used.x + used.w, f.y, f.x + f.w - used.x - used.w, f.h});
        if (used.y > f.y) next.push_back(ZuRect{f.x, f.y, f.w, used.y - f.y});
        if (used.y + used.h < f.y + f.h)
            next.push_back(ZuRect{f.x, used.y + used.h, f.w, f.y + f.h - used.y - used.h});
    }
    mFree.swap(next);
}

// Drops free rectangles lying inside another, so the list stays short and insert() scores the full
// room around a spot.
void ZuRectPacker::prune() {
    std::vector<ZuRect> kept;
    for (size_t i = 0; i < mFree.size(); ++i) {
        bool inside = false;
        for (size_t j = 0; j < mFree.size() && !inside; ++j) {
            if (i == j) continue;
            // Of two equal rectangles keep the first.
            if (contains(mFree[j], mFree[i]) && (!contains(mFree[i], mFree[j]) || j < i))
                inside = true;
        }
        if (!inside) kept.push_back(mFree[i]);
    }
    mFree.swap(kept);
}

// An early false return comes before anything is written or added to `placed`. Once writing
// starts, a failed file does not stop the others, and `placed` is still filled. With no frames it
// writes nothing and returns true.
bool ZuWriteSheets(ZuSink& sink, const std::string& base, const std::string& suffix,
                   std::vector<ZuFrame>& frames, const std::string& use, int maxSide,
                   std::vector<ZuPlacedFrame>* placed, const ZuSheetStyle& style) {
    // Neighbours end up 2 * pad apart, so two extruded edges can meet but not overlap: extrude 2
    // leaves a gap of 4.
    const int pad = std::max(kPad, style.extrude);
    // Trim and share identical pictures.
    std::vector<Region> regions;
    regions.reserve(frames.size());
    std::vector<size_t> regionOf(frames.size());
    std::multimap<size_t, size_t> byHash;
    for (size_t i = 0; i < frames.size(); ++i) {
        const ZuImage& src = frames[i].image;
        ZuRect bounds = style.trim ? ZuImageOpaqueBounds(src) : ZuRect{0, 0, src.width, src.height};
        // Bounds of zero width become a corner of at most 2x2 pixels, so the frame still gets a
        // region and a plist entry.
        if (bounds.w == 0) bounds = ZuRect{0, 0, std::min(src.width, 2), std::min(src.height, 2)};
        Region r;
        r.pixels = ZuImageCrop(src, bounds);
        r.sourceRect = bounds;
        r.sourceW = src.width;
        r.sourceH = src.height;
        r.rect = ZuRect{0, 0, bounds.w, bounds.h};
        size_t hash =
            std::hash<std::string>{}(std::string(r.pixels.rgba.begin(), r.pixels.rgba.end()));
        // Position and source size go into the hash because equal pixels trimmed from different
        // places need different offsets and cannot share a region.
        hash ^= size_t(bounds.x) * 1000003u ^ size_t(bounds.y) * 7919u ^ size_t(src.width) << 20 ^
                size_t(src.height) << 40;
        size_t found = regions.size();
        auto range = byHash.equal_range(hash);
        for (auto it = range.first; it != range.second; ++it) {
            const Region& other = regions[it->second];
            // The hash only narrows the search; this comparison decides. Sizes are checked as well
            // as bytes, since a 2x8 and a 4x4 picture both hold 64 bytes.
            if (other.sourceW == r.sourceW && other.sourceH == r.sourceH &&
                other.sourceRect.x == bounds.x && other.sourceRect.y == bounds.y &&
                other.pixels.width == r.pixels.width && other.pixels.height == r.pixels.height &&
                other.pixels.rgba == r.pixels.rgba) {
                found = it->second;
                break;
            }
        }
        // Without a match `found` is already the index the new region is about to get, so the
        // assignment below serves both cases.
        if (found == regions.size()) {
            byHash.emplace(hash, regions.size());
            regions.push_back(std::move(r));
        }
        regionOf[i] = found;
    }
    for (Region& r : regions) {
        // Ensures that each region fits an empty texture by itself. With maxSide 2048 and pad 1,
        // the longest side allowed is 2046.
        if (r.rect.w + 2 * pad > maxSide || r.rect.h + 2 * pad > maxSide) {
            std::fprintf(stderr, "assetgen: a frame of %s is larger than a texture\n",
                         base.c_str());
            sink.fail();
            return false;
        }
    }
    // Tall and wide pieces first: the packer wastes least when big regions go in early.
    std::vector<Region*> todo;
    // These pointers lead into `regions`, which must not grow from here on.
    for (Region& r : regions) todo.push_back(&r);
    // The longer side counts before the area, so 10x100 precedes 60x60. The stable sort leaves
    // full ties in frame order, which keeps the layout repeatable.
    std::stable_sort(todo.begin(), todo.end(), [](const Region* a, const Region* b) {
        const int ma = std::max(a->rect.w, a->rect.h), mb = std::max(b->rect.w, b->rect.h);
        if (ma != mb) return ma > mb;
        return a->rect.w * a->rect.h > b->rect.w * b->rect.h;
    });
    std::vector<std::pair<int, int>> sizes;
    while (!todo.empty()) {
        int w = 0, h = 0;
        const size_t before = todo.size();
        std::vector<Region*> left = packOneSheet(todo, maxSide, pad, w, h);
        // A round that places nothing would otherwise repeat forever.
        if (w == 0 || left.size() == before) {
            sink.fail();
            return false;
        }
        const int sheet = static_cast<int>(sizes.size());
        for (Region* r : todo) {
            if (std::find(left.begin(), left.end(), r) == left.end()) r->sheet = sheet;
        }
        sizes.emplace_back(w, h);
        todo.swap(left);
    }
    bool ok = true;
    for (int sheet = 0; sheet < static_cast<int>(sizes.size()); ++sheet) {
        ZuImage texture(sizes[sheet].first, sizes[sheet].second);
        for (const Region& r : regions) {
            if (r.sheet != sheet) continue;
            ZuImageBlit(texture, r.pixels, r.rect.x, r.rect.y);
            // Runs after the blit because it reads the edge pixels back from the texture.
            if (style.extrude > 0) extrude(texture, r.rect, style.extrude);
        }
        std::vector<std::pair<std::string, const Region*>> listed;
        // Walks the frames rather than the regions, so frames sharing a region are each listed
        // under their own name.
        for (size_t i = 0; i < frames.size(); ++i) {
            const Region& r = regions[regionOf[i]];
            if (r.sheet == sheet) listed.emplace_back(frames[i].name, &r);
        }
        const std::string stem = base + std::to_string(sheet) + suffix;
        // The call stands before `&& ok` so that it still runs after an earlier failure.
        ok = sink.writePng(stem + ".png", texture, "texture", use) && ok;
        ok = sink.writeText(stem + ".plist",
                            plistFor(listed, stem + ".png", texture.width, texture.height), "sheet",
                            use) &&
             ok;
    }
    if (placed) {
        for (size_t i = 0; i < frames.size(); ++i) {
            const Region& r = regions[regionOf[i]];
            placed->push_back({frames[i].name, base + std::to_string(r.sheet) + suffix + ".png",
                               r.sheet, r.rect, r.sourceRect, r.sourceW, r.sourceH});
        }
    }
    return ok;
}

}  // namespace assetgen
