#include "utils/ZuFile.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "engine/Files.h"
#include "support/TempDir.h"

namespace {

// The cut is made by counting, not by looking for a dot: "cell.png" has eight characters, so the
// suffix goes in after the fourth. A name of exactly four characters gets it at the front.
TEST(ZuFile, AddSuffixGoesBeforeTheLastFourCharacters) {
    const struct {
        const char* name;
        const char* suffix;
        const char* expected;
    } cases[] = {
        {"cell.png", "-hd", "cell-hd.png"},
        {"bg.plist", "-portrait", "bg.p-portraitlist"},  // four characters, not the extension
        {"a.png", "", "a.png"},
        {".png", "-hd", "-hd.png"},
        // Too short to carry an extension: the suffix goes at the end.
        {"abc", "-hd", "abc-hd"},
        {"", "-hd", "-hd"},
    };
    for (const auto& c : cases) EXPECT_EQ(ZuFileAddSuffix(c.name, c.suffix), c.expected) << c.name;
}

class ZuFileFindTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(bundle.path().empty());
        ASSERT_FALSE(writable.path().empty());
        eng::Files::get().reset();
        eng::Files::get().setSearchPaths({bundle.path()});
        eng::Files::get().setWritableDir(writable.path());
        // Tests overwrite this global, so its value is kept for TearDown to restore.
        savedSuffix = gZuAssetFileSuffix;
    }
    void TearDown() override {
        eng::Files::get().reset();
        gZuAssetFileSuffix = savedSuffix;
    }

    TempDir bundle;
    TempDir writable;
    std::string savedSuffix;
};

TEST_F(ZuFileFindTest, WritableHelpers) {
    // The name is appended directly to the folder path, and the file does not have to exist yet.
    EXPECT_EQ(ZuFileGetWritable("config.1.6.xml"), writable.path() + "config.1.6.xml");
    ASSERT_TRUE(writable.write("remote_world.xml", "<w/>"));
    ASSERT_TRUE(bundle.write("world.xml", "<w/>"));
    // A bare name is found in either folder, and a full path is accepted too.
    EXPECT_TRUE(ZuFileExists("remote_world.xml"));
    EXPECT_TRUE(ZuFileExists("world.xml"));
    EXPECT_TRUE(ZuFileExists(writable.file("remote_world.xml")));
    EXPECT_FALSE(ZuFileExists("missing.xml"));
    EXPECT_FALSE(ZuFileExists(writable.file("missing.xml")));
}

// Each step removes the best remaining candidate, so the table reads as the preference order
// with the asset suffix "-hd" in portrait: bundle before writable directory at every level.
TEST_F(ZuFileFindTest, PrefersHdPortraitThenPortraitThenHdThenWritablePlain) {
    gZuAssetFileSuffix = "-hd";
    struct Place {
        TempDir* dir;
        const char* name;
        std::string found;
    };
    Place places[] = {
        {&bundle, "bg-hd-portrait.png", "bg-hd-portrait.png"},
        {&writable, "bg-hd-portrait.png", writable.file("bg-hd-portrait.png")},
        {&bundle, "bg-portrait.png", "bg-portrait.png"},
        {&writable, "bg-portrait.png", writable.file("bg-portrait.png")},
        {&bundle, "bg-hd.png", "bg-hd.png"},
        {&writable, "bg-hd.png", writable.file("bg-hd.png")},
        {&writable, "bg.png", writable.file("bg.png")},
    };
    for (const auto& place : places) ASSERT_TRUE(place.dir->write(place.name, "x"));
    for (const auto& place : places) {
        EXPECT_EQ(ZuFileFindAsset("bg.png", true), place.found);
        ASSERT_EQ(std::remove(place.dir->file(place.name).c_str()), 0);
        // The packaged folders are looked at again once their search path is set again.
        if (place.dir == &bundle) eng::Files::get().setSearchPaths({bundle.path()});
    }
    EXPECT_EQ(ZuFileFindAsset("bg.png", true), "bg.png");
}

TEST_F(ZuFileFindTest, LandscapeAndLowResolutionSkipTheVariants) {
    ASSERT_TRUE(bundle.write("bg-hd-portrait.png", "x"));
    ASSERT_TRUE(bundle.write("bg-portrait.png", "x"));
    ASSERT_TRUE(bundle.write("bg-hd.png", "x"));
    gZuAssetFileSuffix = "-hd";
    // Landscape passes over both portrait files although they are present.
    EXPECT_EQ(ZuFileFindAsset("bg.png", false), "bg-hd.png");
    gZuAssetFileSuffix = "";
    // With an empty asset suffix the "-hd" files are ignored, including the one that is also
    // portrait.
    EXPECT_EQ(ZuFileFindAsset("bg.png", true), "bg-portrait.png");
    // No suffixes at all: a packaged plain file is found as itself.
    ASSERT_TRUE(bundle.write("bg.png", "x"));
    EXPECT_EQ(ZuFileFindAsset("bg.png", false), "bg.png");
}

TEST_F(ZuFileFindTest, DownloadedVariantBeatsThePackagedPlainFile) {
    gZuAssetFileSuffix = "-hd";
    ASSERT_TRUE(bundle.write("icon.png", "x"));
    ASSERT_TRUE(writable.write("icon-hd.png", "x"));
    // A matching suffix outweighs the folder: the packaged folder only comes first between files
    // of the same variant.
    EXPECT_EQ(ZuFileFind("icon.png", "-hd", ""), writable.file("icon-hd.png"));
}

}  // namespace
