// Asset lookup over the "-hd" and "-portrait" variants on real files: packaged ones in
// the bundle folder, downloaded ones in the writable folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/ZuVC.h"
#include "ui/ZuVCTestSupport.h"
#include "utils/ZuFile.h"

namespace {

// One name, bg.png, is looked up against files written to two temporary folders, with the suffix
// and the orientation set through global state beforehand. The first cases take the previous
// winner away each time, so that the next candidate in line shows itself. The orientation test
// reads the state before it sets anything and so depends on starting fresh.
class ZuVCAsset : public uitest::UiTest {};

TEST_F(ZuVCAsset, CandidateOrder) {
    // The name labels the failure trace, while suffix and portrait decide which variants are tried
    // at all.
    struct Case {
        const char* name;
        const char* suffix;
        bool portrait;
        std::vector<std::string> bundleFiles, writableFiles;
        std::string expected;  // "W:" marks a file of the writable folder
    };
    // With both variants on, the order is hd-portrait, portrait, hd and then the plain name, so
    // portrait counts for more than hd. Each variant is looked for in the bundle before the
    // writable folder, but the plain name goes the other way round: a downloaded bg.png beats the
    // packaged one.
    const Case cases[] = {
        {"hd portrait in the bundle first",
         "-hd",
         true,
         {"bg-hd-portrait.png", "bg-portrait.png", "bg-hd.png", "bg.png"},
         {"bg-hd-portrait.png"},
         "bg-hd-portrait.png"},
        {"then the same in the writable folder",
         "-hd",
         true,
         {"bg-portrait.png", "bg-hd.png", "bg.png"},
         {"bg-hd-portrait.png"},
         "W:bg-hd-portrait.png"},
        {"then portrait in the bundle",
         "-hd",
         true,
         {"bg-portrait.png", "bg-hd.png", "bg.png"},
         {},
         "bg-portrait.png"},
        {"then portrait in the writable folder",
         "-hd",
         true,
         {"bg-hd.png", "bg.png"},
         {"bg-portrait.png"},
         "W:bg-portrait.png"},
        {"then hd in the bundle", "-hd", true, {"bg-hd.png", "bg.png"}, {}, "bg-hd.png"},
        {"then hd in the writable folder",
         "-hd",
         true,
         {"bg.png"},
         {"bg-hd.png", "bg.png"},
         "W:bg-hd.png"},
        {"then the plain name downloaded", "-hd", true, {"bg.png"}, {"bg.png"}, "W:bg.png"},
        {"else the name unchanged", "-hd", true, {"bg.png"}, {}, "bg.png"},
        {"nothing anywhere", "-hd", true, {}, {}, "bg.png"},
        {"landscape ignores portrait variants",
         "-hd",
         false,
         {"bg-hd-portrait.png", "bg-portrait.png", "bg-hd.png"},
         {},
         "bg-hd.png"},
        {"without hd",
         "",
         true,
         {"bg-hd-portrait.png", "bg-portrait.png", "bg-hd.png"},
         {},
         "bg-portrait.png"},
        {"without hd, landscape",
         "",
         false,
         {"bg-hd.png", "bg-portrait.png"},
         {"bg.png"},
         "W:bg.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // New folders for each case, so that no file of an earlier one can be found. Both paths
        // have to be set again before the lookup.
        TempDir packaged, downloads;
        eng::Files::get().setSearchPaths({packaged.path()});
        eng::Files::get().setWritableDir(downloads.path());
        for (const auto& f : c.bundleFiles) ASSERT_TRUE(packaged.write(f, "x"));
        for (const auto& f : c.writableFiles) ASSERT_TRUE(downloads.write(f, "x"));
        gZuAssetFileSuffix = c.suffix;
        ZuUtilsSetDeviceOrientation(c.portrait ? "portrait" : "landscape");
        // Only a "W:" at the very start counts. It is cut off and the rest becomes a full path in
        // the downloads folder, while a packaged file is expected as its bare name.
        const std::string expected =
            c.expected.rfind("W:", 0) == 0 ? downloads.file(c.expected.substr(2)) : c.expected;
        EXPECT_EQ(ZuFileFindAsset("bg.png"), expected);
    }
}

TEST_F(ZuVCAsset, OrientationStateFollowsTheHost) {
    // Until the host reports an orientation the state counts as portrait and asks to be set. Any
    // report ends that, so this check has to come before the first call of the setter.
    EXPECT_TRUE(ZuUtilsDeviceOrientationNeedsInit());
    EXPECT_TRUE(ZuUtilsDeviceOrientationIsPortrait());
    ZuUtilsSetDeviceOrientation("landscape");
    EXPECT_FALSE(ZuUtilsDeviceOrientationNeedsInit());
    EXPECT_FALSE(ZuUtilsDeviceOrientationIsPortrait());
    ZuUtilsSetDeviceOrientation("upside down");  // anything but "portrait" is landscape
    EXPECT_FALSE(ZuUtilsDeviceOrientationIsPortrait());
    ZuUtilsSetDeviceOrientation("portrait");
    EXPECT_TRUE(ZuUtilsDeviceOrientationIsPortrait());
}

}  // namespace
