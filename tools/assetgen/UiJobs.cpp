/*
 * Turns the picture catalogue into image jobs, one per group, and draws the files of each. Listing
 * the jobs walks the catalogue once to find groups and weights; a running job builds the catalogue
 * again and keeps the entries of its own group, so jobs share no list. An entry yields a half-size
 * and a full-size file, plus two portrait files if it has a portrait width.
 */
#include <cmath>
#include <map>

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

}  // namespace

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
