#pragma once
// The asset generator's entry point, shared by the command-line program the build runs
// and by the tests, which generate a few jobs into a temporary folder.
#include <string>
#include <vector>

#include "Output.h"

namespace assetgen {

struct ZuAssetGenOptions {
    std::string outDir;     // packaged assets
    std::string reviewDir;  // contact sheet and board pictures; empty: none
    std::string fontFile;   // bold TrueType face for the fonts and the logo
    int threads = 0;        // 0: one per core
    // Job keys or key prefixes to run ("sheets/world_2_", "fonts/", "images/dialogs"); empty
    // runs everything and also removes files an earlier run wrote that are no longer made.
    std::vector<std::string> only;
    bool verbose = false;
};

struct ZuAssetGenReport {
    bool ok = false;
    double seconds = 0;
    std::vector<ZuAssetRecord> records;  // in job order
    std::vector<std::string> jobs;       // keys of the jobs that ran
};

ZuAssetGenReport ZuAssetGenerate(const ZuAssetGenOptions& options);
// Every job key, in run order (for --list and the tests).
std::vector<std::string> ZuAssetJobKeys();

}  // namespace assetgen
