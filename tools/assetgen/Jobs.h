#pragma once
// Generation jobs. Each job writes a fixed set of files into its own sink; jobs share
// nothing while they run, so they can run on any thread in any order.
#include <functional>
#include <string>
#include <vector>

#include "Atlas.h"
#include "Generate.h"
#include "Output.h"

namespace assetgen {

// Cell side of the board art in pixels: base and high-resolution sets. The tile
// selection frame is 88/74 of a cell, the ratio the board derives its tile size from.
constexpr int kCellBase = 46;
constexpr int kCellHd = 92;
constexpr int kSelectionBase = 55;
constexpr int kSelectionHd = 110;

struct ZuJobContext {
    ZuSink sink;
    const ZuAssetGenOptions& options;
    std::vector<ZuPlacedFrame> placed;  // sheets: where each frame went (both sizes)
};

struct ZuJob {
    std::string key;
    double weight = 1;  // rough cost, heavy jobs start first
    std::function<void(ZuJobContext&)> run;
};

std::vector<ZuJob> ZuSheetJobs();
std::vector<ZuJob> ZuImageJobs();
std::vector<ZuJob> ZuAtlasJobs();  // the screens' pictures packed together
std::vector<ZuJob> ZuFontJobs();
std::vector<ZuJob> ZuSoundJobs();

// Review pictures, made after everything else from the files just written.
struct ZuReviewInput {
    std::string outDir;
    std::string reviewDir;
    std::vector<ZuAssetRecord> records;
    // Frame placements of every sheet, by job.
    std::vector<std::pair<std::string, std::vector<ZuPlacedFrame>>> sheets;
};
// The review jobs write into the review folder; they share the (read-only) input.
std::vector<ZuJob> ZuReviewJobs(const ZuReviewInput& input);

}  // namespace assetgen
