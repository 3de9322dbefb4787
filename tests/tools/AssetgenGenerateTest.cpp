// The asset generator run in-process on a few jobs: the same jobs give the same bytes
// whatever the thread count, and failures are reported instead of passing silently.
#include <dirent.h>
#include <ftw.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Generate.h"

namespace {

using assetgen::ZuAssetGenerate;
using assetgen::ZuAssetGenOptions;
using assetgen::ZuAssetGenReport;

// Gives each generator run an output folder of its own, so two runs can be compared without mixing
// their files.
class TempDir {
public:
    TempDir() {
        // A writable array, because mkdtemp overwrites the X characters with the name it picked.
        char tmpl[] = "/tmp/morselmaw-assetgen-XXXXXX";
        const char* made = mkdtemp(tmpl);
        // A null result becomes an empty path, which the tests can assert on and the destructor
        // skips.
        mPath = made ? made : "";
    }
    ~TempDir() {
        if (!mPath.empty()) {
            // FTW_DEPTH visits the contents before their folder, since remove() fails on a folder
            // that still has entries. FTW_PHYS keeps the walk from following symbolic links out of
            // the tree.
            nftw(
                mPath.c_str(),
                [](const char* p, const struct stat*, int, struct FTW*) { return remove(p); }, 16,
                FTW_DEPTH | FTW_PHYS);
        }
    }
    const std::string& path() const { return mPath; }

private:
    std::string mPath;
};

// Maps each entry's name to its bytes, without descending into sub-folders. A folder that cannot
// be opened gives an empty map, so callers check for that before they compare.
std::map<std::string, std::string> readFolder(const std::string& dir) {
    std::map<std::string, std::string> files;
    DIR* d = opendir(dir.c_str());
    if (!d) return files;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        std::ifstream in(dir + "/" + name, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        files[name] = bytes.str();
    }
    closedir(d);
    return files;
}

// One job of each kind: a world's piece sheets, a font, a picture group, a sound.
const std::vector<std::string> kSample = {"sheets/world_4_", "fonts/FontWithShadow",
                                          "images/settings", "sounds/sound_tic", "sounds/names"};

ZuAssetGenReport run(const std::string& out, int threads) {
    ZuAssetGenOptions options;
    options.outDir = out;
    options.threads = threads;
    options.only = kSample;
    return ZuAssetGenerate(options);
}

TEST(AssetgenGenerate, SameJobsGiveTheSameBytesWhateverTheThreadCount) {
    TempDir a, b;
    ASSERT_FALSE(a.path().empty());
    ASSERT_FALSE(b.path().empty());
    const ZuAssetGenReport ra = run(a.path(), 1);
    const ZuAssetGenReport rb = run(b.path(), 4);
    ASSERT_TRUE(ra.ok);
    ASSERT_TRUE(rb.ok);
    // Sorted copies compare which jobs ran, whatever their order; the unsorted lists are then
    // compared between the two runs, so the thread count must not change the order either.
    std::vector<std::string> ran = ra.jobs, wanted = kSample;
    std::sort(ran.begin(), ran.end());
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(ran, wanted);
    EXPECT_EQ(ra.jobs, rb.jobs);
    const auto fa = readFolder(a.path()), fb = readFolder(b.path());
    ASSERT_FALSE(fa.empty());
    // With equal counts, finding every name of the first run in the second proves that both sets
    // of names are the same.
    ASSERT_EQ(fa.size(), fb.size());
    for (const auto& [name, bytes] : fa) {
        auto it = fb.find(name);
        ASSERT_NE(it, fb.end()) << name << " missing from the second run";
        EXPECT_FALSE(bytes.empty()) << name;
        // Compared inside EXPECT_TRUE so that a failure prints the file name and not the binary
        // contents.
        EXPECT_TRUE(bytes == it->second) << name << " differs between runs";
    }
    // The records list exactly the files on disk, in job order both times.
    ASSERT_EQ(ra.records.size(), fa.size());
    for (size_t i = 0; i < ra.records.size(); ++i) {
        EXPECT_EQ(ra.records[i].file, rb.records[i].file);
        EXPECT_EQ(fa.count(ra.records[i].file), 1u) << ra.records[i].file;
    }
}

TEST(AssetgenGenerate, WritesBothResolutionsOfEverySampleFamily) {
    TempDir dir;
    ASSERT_TRUE(run(dir.path(), 2).ok);
    const auto files = readFolder(dir.path());
    for (const char* name :
         {"world_4_0.plist", "world_4_0.png", "world_4_0-hd.plist", "world_4_0-hd.png",
          "FontWithShadow.fnt", "FontWithShadow.png", "FontWithShadow-hd.fnt",
          "FontWithShadow-hd.png", "reglages_son off.png", "reglages_son off-hd.png",
          "settings_cadre.png", "settings_cadre-hd.png", "sound_tic.wav", "sound_names.txt"}) {
        EXPECT_EQ(files.count(name), 1u) << name;
    }
    // A partial run leaves the manifest of the full set alone.
    EXPECT_EQ(files.count("manifest.txt"), 0u);
}

TEST(AssetgenGenerate, ReportsAFolderItCannotCreate) {
    TempDir dir;
    const std::string blocker = dir.path() + "/file";
    // The temporary stream closes at the end of this statement, so the file is on disk before the
    // generator runs. A path below a regular file cannot be created, whatever the user's
    // permissions.
    std::ofstream(blocker) << "not a folder";
    ZuAssetGenOptions options;
    options.outDir = blocker + "/assets";
    options.only = {"sounds/sound_tac"};
    EXPECT_FALSE(ZuAssetGenerate(options).ok);
}

TEST(AssetgenGenerate, ReportsAMissingFontFace) {
    TempDir dir;
    ZuAssetGenOptions options;
    options.outDir = dir.path();
    options.fontFile = dir.path() + "/no-such-face.ttf";
    options.only = {"fonts/FontRaw"};
    const ZuAssetGenReport report = ZuAssetGenerate(options);
    EXPECT_FALSE(report.ok);
    // A failed font job must not leave a record of a file behind.
    EXPECT_TRUE(report.records.empty());
}

}  // namespace
