// The asset generator run by the build: writes the game's pictures, sprite sheets, fonts
// and sounds into one folder. Usage:
//   morselmaw-assetgen --out DIR [--review DIR] [--font FILE.ttf] [--jobs N]
//                      [--only KEY]... [--stamp FILE] [--list] [--verbose]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Encode.h"
#include "Generate.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: morselmaw-assetgen --out DIR [--review DIR] [--font FILE.ttf] [--jobs N]\n"
                 "                          [--only KEY]... [--stamp FILE] [--list] [--verbose]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    assetgen::ZuAssetGenOptions options;
    std::string stamp;
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--out" && hasValue)
            options.outDir = argv[++i];
        else if (arg == "--review" && hasValue)
            options.reviewDir = argv[++i];
        else if (arg == "--font" && hasValue)
            options.fontFile = argv[++i];
        else if (arg == "--jobs" && hasValue)
            options.threads = std::atoi(argv[++i]);
        else if (arg == "--only" && hasValue)
            options.only.push_back(argv[++i]);
        else if (arg == "--stamp" && hasValue)
            stamp = argv[++i];
        else if (arg == "--list")
            list = true;
        else if (arg == "--verbose")
            options.verbose = true;
        else
            return usage();
    }
    if (list) {
        for (const std::string& key : assetgen::ZuAssetJobKeys()) std::printf("%s\n", key.c_str());
        return 0;
    }
    if (options.outDir.empty()) return usage();
    const assetgen::ZuAssetGenReport report = assetgen::ZuAssetGenerate(options);
    std::printf("morselmaw-assetgen: %zu files from %zu jobs in %.2f s%s\n", report.records.size(),
                report.jobs.size(), report.seconds, report.ok ? "" : " (with errors)");
    if (!report.ok) return 1;
    // The stamp is what the build tracks; it is written last so a failed run is retried.
    if (!stamp.empty() && !assetgen::ZuWriteFile(stamp, std::string("generated\n"))) return 1;
    return 0;
}
