#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "Atlas.h"
#include "Encode.h"
#include "Jobs.h"
#include "Raster.h"
#include "UiImages.h"

namespace assetgen {
namespace {

std::vector<ZuUiImage> catalogue() {
    std::vector<ZuUiImage> all;
    ZuAddScreenImages(all);
    ZuAddDialogImages(all);
    ZuAddProductImages(all);
    ZuAddWorldImages(all);
    return all;
}

bool isJpeg(const std::string& name) {
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".jpg") == 0;
}

// Returns false on failure; raster and JPEG errors are also reported to the sink, which matters
// because renderAll ignores the result.
bool render(ZuSink& sink, const ZuUiImage& img, const std::string& font, int w, int h,
            bool portrait, const std::string& file) {
    ZuRaster raster(std::max(1, w), std::max(1, h));
    if (!raster.ok()) {
        sink.fail();
        return false;
    }
    ZuUiPaint args;
    args.portrait = portrait;
    args.param = img.param;
    args.font = &font;
    img.paint(raster.cr(), w, h, args);
    const ZuImage pixels = raster.image();
    if (!isJpeg(file)) return sink.writePng(file, pixels, "image", img.use);
    std::vector<uint8_t> bytes;
    if (!ZuEncodeJpeg(pixels, bytes)) {
        sink.fail();
        return false;
    }
    return sink.writeBytes(file, bytes, "image", img.use);
}

void renderAll(ZuSink& sink, const ZuUiImage& img, const std::string& font) {
    // Halves round away from zero, so a width of 591 gives 296.
    const int bw = static_cast<int>(std::lround(img.w / 2.0)),
              bh = static_cast<int>(std::lround(img.h / 2.0));
    render(sink, img, font, bw, bh, false, img.name);
    render(sink, img, font, img.w, img.h, false, ZuAddSuffix(img.name, "-hd"));
    if (img.pw <= 0) return;
    const std::string portrait = ZuAddSuffix(img.name, "-portrait");
    render(sink, img, font, static_cast<int>(std::lround(img.pw / 2.0)),
           static_cast<int>(std::lround(img.ph / 2.0)), true, portrait);
    render(sink, img, font, img.pw, img.ph, true, ZuAddSuffix(img.name, "-hd-portrait"));
}

// The screens' pictures drawn often side by side, packed into atlases so that a screen
// draws them in a few batches. Each frame is named after the file it stands for, suffixes
// included ("partie_etoile_off-hd.png"); the files stay as they are, and the game shows
// the atlas rectangle in their place. Big panels stay out: an atlas is held whole while
// any of its pictures shows, so each holds only what its screen shows: the shop's and
// the purchase dialogs' big product pictures and the lives dialog's friend rows go with
// the dialogs, not with the level screen, and the settings gear, which stays on every
// screen, is in none (it would hold the dialogs' atlas everywhere).
struct ZuAtlasFamily {
    const char* base;
    std::vector<const char*> prefixes;
    const char* use;
    // Pictures whose names contain one of these stay out even when a prefix takes them.
    std::vector<const char*> except = {};
};

const std::vector<ZuAtlasFamily>& atlasFamilies() {
    static const std::vector<ZuAtlasFamily> families = {
        {"ui_hud_",
         {"partie_", "cell_", "slot", "arrow", "product_1_icon", "product_2_icon", "product_3_icon",
          "product_4_icon", "product_5_icon", "product_6_icon", "product_7_icon"},
         "level screen and booster bar pictures (atlas, loaded at start)",
         {"_icon_big", "slot_amis"}},
        {"ui_map_",
         {"map_", "progress", "messages_", "invite"},
         "map pictures (atlas, loaded at start)"},
        {"ui_dialog_",
         {"gamestart_", "gameend_", "reglages_", "dialog_", "button", "bouton", "slot_amis",
          "product_1_icon_big", "product_2_icon_big", "product_3_icon_big", "product_4_icon_big",
          "product_5_icon_big", "product_6_icon_big", "product_7_icon_big"},
         "dialog and shop pictures (atlas, loaded at start)",
         {"reglages_bouton"}},
    };
    return families;
}

bool startsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// Small enough to share an atlas (high-resolution pixels).
bool fitsAnAtlas(int w, int h) {
    return w > 0 && h > 0 && w * h <= 330 * 330 && std::max(w, h) <= 800;
}

ZuImage paintImage(const ZuUiImage& img, const std::string& font, int w, int h, bool portrait) {
    ZuRaster raster(std::max(1, w), std::max(1, h));
    if (!raster.ok()) return {};
    ZuUiPaint args;
    args.portrait = portrait;
    args.param = img.param;
    args.font = &font;
    img.paint(raster.cr(), w, h, args);
    return raster.image();
}

void writeAtlas(ZuJobContext& ctx, const ZuAtlasFamily& family) {
    const std::string font =
        ctx.options.fontFile.empty() ? MORSELMAW_FONT_FILE : ctx.options.fontFile;
    for (int hd = 0; hd < 2; ++hd) {
        std::vector<ZuFrame> frames;
        const auto add = [&](const ZuUiImage& img, int w, int h, bool portrait) {
            if (!fitsAnAtlas(w, h)) return;
            const int side = hd ? 1 : 2;
            const int fw = static_cast<int>(std::lround(w / double(side))),
                      fh = static_cast<int>(std::lround(h / double(side)));
            std::string name = img.name;
            if (hd) name = ZuAddSuffix(name, "-hd");
            if (portrait) name = ZuAddSuffix(name, "-portrait");
            ZuImage pixels = paintImage(img, font, hd ? w : fw, hd ? h : fh, portrait);
            if (pixels.width == 0) {
                ctx.sink.fail();
                return;
            }
            frames.push_back({name, std::move(pixels)});
        };
        for (const ZuUiImage& img : catalogue()) {
            if (isJpeg(img.name)) continue;
            bool listed = false;
            for (const char* prefix : family.prefixes)
                listed = listed || startsWith(img.name, prefix);
            for (const char* part : family.except)
                listed = listed && img.name.find(part) == std::string::npos;
            if (!listed) continue;
            add(img, img.w, img.h, false);
            if (img.pw > 0) add(img, img.pw, img.ph, true);
        }
        ZuSheetStyle style;
        style.trim = false;
        style.extrude = 2;
        ZuWriteSheets(ctx.sink, family.base, hd ? "-hd" : "", frames, family.use, 2048, &ctx.placed,
                      style);
    }
}

}  // namespace

std::vector<ZuJob> ZuAtlasJobs() {
    std::vector<ZuJob> jobs;
    for (const ZuAtlasFamily& family : atlasFamilies()) {
        jobs.push_back({std::string("sheets/") + family.base, 4,
                        [&family](ZuJobContext& ctx) { writeAtlas(ctx, family); }});
    }
    return jobs;
}

std::string ZuAddSuffix(const std::string& name, const std::string& suffix) {
    // Assumes a four character extension such as .png; shorter names get the suffix at the end.
    if (name.size() < 4) return name + suffix;
    return name.substr(0, name.size() - 4) + suffix + name.substr(name.size() - 4);
}

std::vector<ZuJob> ZuImageJobs() {
    // One job per group, in the catalogue's order; the work is the pixel count.
    std::map<std::string, double> weight;
    std::vector<std::string> order;
    for (const ZuUiImage& img : catalogue()) {
        if (!weight.count(img.group)) order.push_back(img.group);
        // The half-size file adds a quarter of the pixels, hence 1.25: a 400 x 120 entry weighs
        // 0.06.
        weight[img.group] += (double(img.w) * img.h + double(img.pw) * img.ph) * 1.25 / 1e6;
    }
    std::vector<ZuJob> jobs;
    for (const std::string& group : order) {
        // The group is copied into the job, which outlives this loop.
        jobs.push_back({"images/" + group, weight[group], [group](ZuJobContext& ctx) {
                            const std::string font = ctx.options.fontFile.empty()
                                                         ? MORSELMAW_FONT_FILE
                                                         : ctx.options.fontFile;
                            for (const ZuUiImage& img : catalogue()) {
                                if (img.group == group) renderAll(ctx.sink, img, font);
                            }
                        }});
    }
    return jobs;
}

}  // namespace assetgen
