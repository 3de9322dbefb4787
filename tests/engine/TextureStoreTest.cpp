#include "engine/TextureStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DrawTestUtil.h"
#include "engine/Files.h"
#include "engine/Sprite.h"

namespace {

using drawtest::LogCapture;
using eng::TextureStore;

class TextureStoreTest : public drawtest::DrawTest {
protected:
    TempDir dir;
};

TEST_F(TextureStoreTest, CachesByFullPathSoRelativeAndAbsoluteNamesShare) {
    ASSERT_TRUE(dir.write("art/cell.png", drawtest::pngBytes(drawtest::coordinateImage(6, 3))));
    eng::Files::get().setSearchPaths({dir.path()});
    auto a = TextureStore::get().load("art/cell.png");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->width(), 6);
    EXPECT_EQ(a->height(), 3);
    EXPECT_EQ(a->key(), dir.file("art/cell.png"));
    EXPECT_EQ(TextureStore::get().load(dir.file("art/cell.png")), a);
    EXPECT_EQ(TextureStore::get().find("art/cell.png"), a);
    EXPECT_EQ(TextureStore::get().size(), 1u);
}

TEST_F(TextureStoreTest, PixelsAreKeptOnlyWhenAskedAndCanBeDecodedLater) {
    const eng::Image image = drawtest::coordinateImage(5, 4, 9);
    ASSERT_TRUE(dir.write("p.png", drawtest::pngBytes(image)));

    auto sizeOnly = TextureStore::get().load(dir.file("p.png"));
    ASSERT_TRUE(sizeOnly);
    EXPECT_EQ(sizeOnly->width(), 5);
    EXPECT_TRUE(sizeOnly->pixels().empty());
    EXPECT_TRUE(TextureStore::get().loadPixels(*sizeOnly));
    EXPECT_EQ(sizeOnly->pixels(), image.rgba);
    EXPECT_TRUE(sizeOnly->dirty);

    TextureStore::get().clear();
    TextureStore::get().setKeepPixels(true);
    auto kept = TextureStore::get().load(dir.file("p.png"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->pixels(), image.rgba);
    EXPECT_FALSE(kept->premultiplied());
}

TEST_F(TextureStoreTest, UnreadableFilesAreLoggedAndGiveNull) {
    const std::string png = drawtest::pngBytes(drawtest::coordinateImage(16, 16));
    ASSERT_TRUE(dir.write("garbage.png", "this is not a picture at all"));
    // A header that promises 16 × 16 but pixel data that stops short.
    ASSERT_TRUE(dir.write("truncated.png", png.substr(0, 40)));
    struct Case {
        const char* file;
        bool keepPixels;
        bool loads;
    };
    const Case cases[] = {
        {"missing.png", false, false},
        {"missing.png", true, false},
        {"garbage.png", false, false},
        {"garbage.png", true, false},
        {"truncated.png", true, false},
        // Without pixels only the header is read: the size is all there is to know.
        {"truncated.png", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << " keep " << c.keepPixels);
        TextureStore::get().clear();
        TextureStore::get().setKeepPixels(c.keepPixels);
        LogCapture logs;
        auto texture = TextureStore::get().load(dir.file(c.file));
        EXPECT_EQ(static_cast<bool>(texture), c.loads);
        if (!c.loads) {
            EXPECT_FALSE(logs.lines.empty());
            EXPECT_FALSE(eng::Sprite::create(dir.file(c.file)));
            // A failure is not cached: a file that appears later loads.
            EXPECT_EQ(TextureStore::get().size(), 0u);
        }
    }
    // Decoding the pixels of the truncated file later fails cleanly as well.
    TextureStore::get().clear();
    TextureStore::get().setKeepPixels(false);
    auto truncated = TextureStore::get().load(dir.file("truncated.png"));
    ASSERT_TRUE(truncated);
    LogCapture logs;
    EXPECT_FALSE(TextureStore::get().loadPixels(*truncated));
    EXPECT_TRUE(truncated->pixels().empty());
    EXPECT_TRUE(logs.contains("truncated.png"));
}

// A name is remembered with the file it found, but only while what could change the answer
// stays: the search path, the writable directory and the files written through `Files`.
TEST_F(TextureStoreTest, ANameIsLookedUpAgainWhenTheFilesItCouldMeanChange) {
    TempDir other;
    ASSERT_TRUE(dir.write("art/cell.png", drawtest::pngBytes(drawtest::coordinateImage(6, 3))));
    ASSERT_TRUE(other.write("art/cell.png", drawtest::pngBytes(drawtest::coordinateImage(2, 5))));
    eng::Files::get().setSearchPaths({dir.path()});
    auto first = TextureStore::get().load("art/cell.png");
    ASSERT_TRUE(first);
    EXPECT_EQ(TextureStore::get().load("art/cell.png"), first);

    eng::Files::get().setSearchPaths({other.path(), dir.path()});
    auto moved = TextureStore::get().load("art/cell.png");
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->width(), 2);
    EXPECT_EQ(moved->key(), other.file("art/cell.png"));

    // A file written into the writable directory stands before the packaged one.
    TempDir writable;
    ASSERT_TRUE(dir.write("tile.png", drawtest::pngBytes(drawtest::coordinateImage(6, 3))));
    eng::Files::get().setSearchPaths({writable.path(), dir.path()});
    eng::Files::get().setWritableDir(writable.path());
    ASSERT_EQ(TextureStore::get().load("tile.png")->width(), 6);
    ASSERT_TRUE(eng::Files::get().writeAtomic(
        "tile.png", drawtest::pngBytes(drawtest::coordinateImage(4, 4))));
    auto written = TextureStore::get().load("tile.png");
    ASSERT_TRUE(written);
    EXPECT_EQ(written->width(), 4);
    EXPECT_EQ(written->key(), writable.file("tile.png"));
}

TEST_F(TextureStoreTest, RelativeNameNotOnTheSearchPathIsMissing) {
    LogCapture logs;
    EXPECT_FALSE(TextureStore::get().load("nowhere.png"));
    EXPECT_TRUE(logs.contains("Missing texture file \"nowhere.png\""));
}

TEST_F(TextureStoreTest, PixelTexturesCheckTheirSizeAndMayBeCached) {
    LogCapture logs;
    EXPECT_FALSE(TextureStore::get().fromPixels(2, 2, std::vector<uint8_t>(15)));
    EXPECT_FALSE(TextureStore::get().fromPixels(0, 2, {}));
    EXPECT_FALSE(TextureStore::get().fromPixels(-1, -4, std::vector<uint8_t>(16)));
    EXPECT_EQ(logs.count("do not match"), 3);

    auto loose = TextureStore::get().fromPixels(2, 2, std::vector<uint8_t>(16, 7));
    ASSERT_TRUE(loose);
    EXPECT_EQ(TextureStore::get().size(), 0u);
    auto keyed = TextureStore::get().fromPixels(1, 1, {1, 2, 3, 4}, "board-bg");
    EXPECT_EQ(TextureStore::get().find("board-bg"), keyed);
    EXPECT_EQ(keyed->pixels(), (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST_F(TextureStoreTest, RemovingLetsHoldersKeepTheirTextureAndUnusedOnesGo) {
    auto kept = TextureStore::get().fromPixels(1, 1, {0, 0, 0, 0}, "kept");
    TextureStore::get().fromPixels(1, 1, {0, 0, 0, 0}, "dropped");
    EXPECT_EQ(TextureStore::get().size(), 2u);
    TextureStore::get().removeUnused();
    EXPECT_EQ(TextureStore::get().size(), 1u);
    EXPECT_TRUE(TextureStore::get().find("kept"));
    TextureStore::get().remove("kept");
    EXPECT_FALSE(TextureStore::get().find("kept"));
    EXPECT_EQ(kept->refCount(), 1);
    EXPECT_EQ(kept->width(), 1);
}

TEST_F(TextureStoreTest, UploadedTextureIsForgottenByTheRendererWhenItGoes) {
    drawtest::RecordingRenderer renderer;
    {
        auto never = eng::makeTexture(1, 1);
        never->setKey("never-uploaded");
        auto uploaded = eng::makeTexture(1, 1);
        uploaded->setKey("uploaded");
        uploaded->handle = 42;
    }
    EXPECT_EQ(renderer.forgotten, (std::vector<std::string>{"uploaded"}));
}

}  // namespace
