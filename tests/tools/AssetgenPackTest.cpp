// Sheet packing: every frame lands inside its texture without touching another's clear
// border, and a texture is no larger than its frames need (sides that are not powers of
// two included), since software GL keeps every texture's whole area in the process.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "Atlas.h"
#include "support/TempDir.h"

namespace {

using assetgen::ZuFrame;
using assetgen::ZuImage;
using assetgen::ZuPlacedFrame;
using assetgen::ZuRect;
using assetgen::ZuSheetStyle;
using assetgen::ZuSink;

// An opaque picture whose colour says which frame it is, so shared regions stay apart.
ZuImage solid(int w, int h, int id) {
    ZuImage image(w, h);
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
        image.rgba[i] = static_cast<uint8_t>(id * 37);
        image.rgba[i + 1] = static_cast<uint8_t>(id * 11 + 1);
        image.rgba[i + 2] = static_cast<uint8_t>(id >> 8);
        image.rgba[i + 3] = 255;
    }
    return image;
}

// The texture size a written sheet declares.
bool sheetSize(const std::string& s, int& w, int& h) {
    const std::regex size(R"(<key>size</key>\s*<string>\{(\d+),(\d+)\}</string>)");
    std::smatch m;
    if (!std::regex_search(s, m, size)) return false;
    w = std::stoi(m[1]);
    h = std::stoi(m[2]);
    return true;
}

bool apart(const ZuRect& a, const ZuRect& b, int gap) {
    return a.x + a.w + gap <= b.x || b.x + b.w + gap <= a.x || a.y + a.h + gap <= b.y ||
           b.y + b.h + gap <= a.y;
}

struct PackCase {
    const char* what;
    std::vector<std::pair<int, int>> sizes;  // frame sides
    int extrude;                             // 0: trimmed animation frames
    double slack;                            // texture area over the frames' padded area
};

TEST(AssetgenPack, FramesStayApartAndTexturesHoldLittleMoreThanTheirFrames) {
    std::vector<std::pair<int, int>> squares(100, {46, 46});
    std::vector<std::pair<int, int>> mixed;
    for (int i = 0; i < 60; ++i) mixed.push_back({20 + (i * 37) % 150, 16 + (i * 53) % 120});
    std::vector<std::pair<int, int>> tall(12, {30, 400});
    const std::vector<PackCase> cases = {
        // 48 x 48 padded: 480,000 pixels would take a 1024 x 512 texture as a power of two.
        {"a hundred cells", squares, 0, 1.15},
        {"pictures of many sizes, edges repeated", mixed, 2, 1.35},
        {"tall strips", tall, 0, 1.15},
        {"one frame", {{300, 70}}, 0, 1.1},
    };
    for (const PackCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        ASSERT_FALSE(dir.path().empty());
        ZuSink sink(dir.path());
        std::vector<ZuFrame> frames;
        for (size_t i = 0; i < c.sizes.size(); ++i) {
            frames.push_back({"f" + std::to_string(i) + ".png",
                              solid(c.sizes[i].first, c.sizes[i].second, static_cast<int>(i))});
        }
        ZuSheetStyle style;
        style.trim = c.extrude == 0;
        style.extrude = c.extrude;
        const int pad = c.extrude > 0 ? c.extrude : 1;
        std::vector<ZuPlacedFrame> placed;
        ASSERT_TRUE(assetgen::ZuWriteSheets(sink, "t_", "", frames, "test", 2048, &placed, style));
        ASSERT_TRUE(sink.ok());
        ASSERT_EQ(placed.size(), frames.size());
        int w = 0, h = 0;
        ASSERT_TRUE(sheetSize(dir.read("t_0.plist"), w, h));
        long padded = 0;
        for (size_t i = 0; i < placed.size(); ++i) {
            const ZuRect& r = placed[i].rect;
            EXPECT_EQ(placed[i].sheet, 0);
            EXPECT_EQ(r.w, c.sizes[i].first);
            EXPECT_EQ(r.h, c.sizes[i].second);
            // Its clear or repeated border lies inside the texture too.
            EXPECT_GE(r.x, pad);
            EXPECT_GE(r.y, pad);
            EXPECT_LE(r.x + r.w + pad, w);
            EXPECT_LE(r.y + r.h + pad, h);
            for (size_t j = 0; j < i; ++j) {
                EXPECT_TRUE(apart(r, placed[j].rect, 2 * pad)) << i << " and " << j;
            }
            padded += long(r.w + 2 * pad) * (r.h + 2 * pad);
        }
        EXPECT_LE(double(w) * h, padded * c.slack) << w << " x " << h;
    }
}

}  // namespace
