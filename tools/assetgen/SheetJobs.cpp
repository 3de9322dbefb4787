/*
 * Builds the list of jobs that draw the sprite sheets; nothing is drawn until a job's callback
 * runs. There is one job per graphics world for its pieces, then two fixed ones for level art and
 * obstacles. Each callback goes through writeFamily, which collects frames from the given drawing
 * function at both cell sizes and passes them to ZuWriteSheets with the sink and placed record of
 * the job's context.
 */
#include <cstdio>

#include "BoardArt.h"
#include "Jobs.h"
#include "Pieces.h"
#include "Worlds.h"

namespace assetgen {
namespace {

// Both resolutions of one sheet family, drawn by `add` at the given cell side.
void writeFamily(ZuJobContext& ctx, const std::string& base, const std::string& use,
                 void (*add)(int param, int side, std::vector<ZuFrame>&), int param) {
    for (int hd = 0; hd < 2; ++hd) {
        // Starts empty on each pass, so base frames don't end up in the "-hd" sheets.
        std::vector<ZuFrame> frames;
        add(param, hd ? kCellHd : kCellBase, frames);
        ZuWriteSheets(ctx.sink, base, hd ? "-hd" : "", frames, use, 2048, &ctx.placed);
    }
}

}  // namespace

std::vector<ZuJob> ZuSheetJobs() {
    std::vector<ZuJob> jobs;
    for (int w : ZuGraphicsWorlds()) {
        const std::string base = "world_" + std::to_string(w) + "_";
        // w and base are captured by value because the callback outlives this loop iteration.
        jobs.push_back({"sheets/" + base, 10, [w, base](ZuJobContext& ctx) {
                            writeFamily(ctx, base,
                                        "pieces of graphics world " + std::to_string(w) +
                                            " (level loading, stage 1)",
                                        ZuAddPieceFrames, w);
                        }});
    }
    jobs.push_back({"sheets/level_", 6, [](ZuJobContext& ctx) {
                        writeFamily(ctx, "level_",
                                    "bonuses, tiles, jelly and links (loaded at start)",
                                    ZuAddLevelFrames, 0);
                    }});
    jobs.push_back({"sheets/level_ext_", 6, [](ZuJobContext& ctx) {
                        writeFamily(ctx, "level_ext_", "obstacles (loaded at start)",
                                    ZuAddObstacleFrames, 0);
                    }});
    return jobs;
}

}  // namespace assetgen
