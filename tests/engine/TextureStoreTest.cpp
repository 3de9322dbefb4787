#include "engine/TextureStore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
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
    // With the directory on the search path, the relative name resolves to the same full path that
    // serves as the key.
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
    // Decodes into the existing object, so everyone holding it sees the new pixels, and dirty is
    // set along with them.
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
    // The 40 bytes kept for the truncated file cover the 8-byte PNG signature and the 25-byte IHDR
    // chunk, 33 together, so the size can be read while the image data cannot.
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
    // Loading for the size alone succeeds, which leaves the later decoding as the step that fails.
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
    ASSERT_TRUE(eng::Files::get().writeAtomic("tile.png",
                                              drawtest::pngBytes(drawtest::coordinateImage(4, 4))));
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
    // A pixel takes four bytes, so 2 × 2 needs 16 and 15 is refused. In the other two calls the
    // byte count equals width × height × 4 (0 and 16), so the sides themselves must be checked for
    // zero and negative values.
    EXPECT_FALSE(TextureStore::get().fromPixels(2, 2, std::vector<uint8_t>(15)));
    EXPECT_FALSE(TextureStore::get().fromPixels(0, 2, {}));
    EXPECT_FALSE(TextureStore::get().fromPixels(-1, -4, std::vector<uint8_t>(16)));
    EXPECT_EQ(logs.count("do not match"), 3);

    auto loose = TextureStore::get().fromPixels(2, 2, std::vector<uint8_t>(16, 7));
    ASSERT_TRUE(loose);
    // Without a key the texture belongs to its holder alone and the store does not list it.
    EXPECT_EQ(TextureStore::get().size(), 0u);
    auto keyed = TextureStore::get().fromPixels(1, 1, {1, 2, 3, 4}, "board-bg");
    EXPECT_EQ(TextureStore::get().find("board-bg"), keyed);
    EXPECT_EQ(keyed->pixels(), (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST_F(TextureStoreTest, RemovingLetsHoldersKeepTheirTextureAndUnusedOnesGo) {
    auto kept = TextureStore::get().fromPixels(1, 1, {0, 0, 0, 0}, "kept");
    // The returned reference is discarded, so the store holds the only one and removeUnused drops
    // this entry.
    TextureStore::get().fromPixels(1, 1, {0, 0, 0, 0}, "dropped");
    EXPECT_EQ(TextureStore::get().size(), 2u);
    TextureStore::get().removeUnused();
    EXPECT_EQ(TextureStore::get().size(), 1u);
    EXPECT_TRUE(TextureStore::get().find("kept"));
    TextureStore::get().remove("kept");
    EXPECT_FALSE(TextureStore::get().find("kept"));
    // The store has let go of its reference; the one left is the local variable's.
    EXPECT_EQ(kept->refCount(), 1);
    EXPECT_EQ(kept->width(), 1);
}

TEST_F(TextureStoreTest, UploadedTextureIsForgottenByTheRendererWhenItGoes) {
    // Declared outside the inner block so that it outlives both textures and is there when they
    // go.
    drawtest::RecordingRenderer renderer;
    {
        auto never = eng::makeTexture(1, 1);
        never->setKey("never-uploaded");
        auto uploaded = eng::makeTexture(1, 1);
        uploaded->setKey("uploaded");
        // The handle is what marks a texture as uploaded; the other one has none and is not
        // reported.
        uploaded->handle = 42;
    }
    EXPECT_EQ(renderer.forgotten, (std::vector<std::string>{"uploaded"}));
}

}  // namespace

namespace atlas {

// A 16 × 8 atlas holding "a.png" (5 × 4 at 2,1), a rotated and a trimmed picture, and
// the three files themselves beside it.
std::string sheetText() {
    auto frame = [](const char* name, const char* rect, bool rotated, const char* source) {
        return std::string("<key>") + name + "</key><dict><key>frame</key><string>" + rect +
               "</string><key>offset</key><string>{0,0}</string><key>rotated</key>" +
               (rotated ? "<true/>" : "<false/>") + "<key>sourceSize</key><string>" + source +
               "</string></dict>";
    };
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>frames</key><dict>" +
           frame("a.png", "{{2,1},{5,4}}", false, "{5,4}") +
           frame("rot.png", "{{8,0},{3,2}}", true, "{3,2}") +
           frame("trim.png", "{{12,0},{2,2}}", false, "{4,4}") +
           "</dict><key>metadata</key><dict><key>textureFileName</key><string>atlas.png</string>"
           "</dict></dict></plist>";
}

}  // namespace atlas

// A file an atlas lists is not read: its texture points into the atlas, a sprite of it
// draws the atlas rectangle, and rectangles asked of the sprite stay relative to the
// picture. Rotated or trimmed frames, and a file found elsewhere than beside the atlas
// (a downloaded replacement), stay pictures of their own.
TEST_F(TextureStoreTest, PicturesOfAnAtlasDrawItsRectangleAndKeepTheirOwnFile) {
    const eng::Image own = drawtest::coordinateImage(5, 4, 7);
    ASSERT_TRUE(dir.write("art/atlas.plist", atlas::sheetText()));
    ASSERT_TRUE(dir.write("art/atlas.png", drawtest::pngBytes(drawtest::coordinateImage(16, 8))));
    ASSERT_TRUE(dir.write("art/a.png", drawtest::pngBytes(own)));
    ASSERT_TRUE(dir.write("art/rot.png", drawtest::pngBytes(drawtest::coordinateImage(3, 2))));
    ASSERT_TRUE(dir.write("art/trim.png", drawtest::pngBytes(drawtest::coordinateImage(4, 4))));
    ASSERT_TRUE(dir.write("new/a.png", drawtest::pngBytes(drawtest::coordinateImage(5, 4, 1))));
    eng::Files::get().setSearchPaths({dir.file("art")});
    TextureStore::get().setKeepPixels(true);
    ASSERT_TRUE(TextureStore::get().addAtlas("atlas.plist"));
    EXPECT_EQ(TextureStore::get().atlasPictures(), 1u);

    auto a = TextureStore::get().load("a.png");
    ASSERT_TRUE(a);
    const auto sheet = TextureStore::get().find(dir.file("art/atlas.png"));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(a->atlas(), sheet.get());
    EXPECT_EQ(a->atlasRect(), eng::Rect(2, 1, 5, 4));
    EXPECT_EQ(a->width(), 5);
    EXPECT_EQ(a->key(), dir.file("art/a.png"));
    EXPECT_TRUE(a->pixels().empty());

    auto sprite = eng::Sprite::create(a);
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->texture(), sheet.get());
    EXPECT_EQ(sprite->frame()->rect(), eng::Rect(2, 1, 5, 4));
    EXPECT_FLOAT_EQ(sprite->contentSize().width, 5);
    eng::Vertex v[4];
    sprite->quad(v);
    EXPECT_FLOAT_EQ(v[0].u, 2.0f / 16);  // bottom-left corner: left edge, bottom row
    EXPECT_FLOAT_EQ(v[0].v, 5.0f / 8);
    EXPECT_FLOAT_EQ(v[3].u, 7.0f / 16);
    EXPECT_FLOAT_EQ(v[3].v, 1.0f / 8);
    sprite->setTextureRect(eng::Rect(1, 1, 2, 2));
    EXPECT_EQ(sprite->texture(), sheet.get());
    EXPECT_EQ(sprite->frame()->rect(), eng::Rect(3, 2, 2, 2));

    // Drawn as itself (no sprite), the picture comes from its own file.
    EXPECT_TRUE(TextureStore::get().loadPixels(*a));
    EXPECT_EQ(a->pixels(), own.rgba);

    for (const char* name : {"rot.png", "trim.png"}) {
        auto alone = TextureStore::get().load(name);
        ASSERT_TRUE(alone) << name;
        EXPECT_EQ(alone->atlas(), nullptr) << name;
    }
    TextureStore::get().clear();
    ASSERT_TRUE(TextureStore::get().addAtlas(dir.file("art/atlas.plist")));
    eng::Files::get().setSearchPaths({dir.file("new"), dir.file("art")});
    auto replaced = TextureStore::get().load("a.png");
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->atlas(), nullptr);
    EXPECT_EQ(replaced->pixels(), drawtest::coordinateImage(5, 4, 1).rgba);
}

// Decoded on a worker thread, a picture has its size at once and the file's pixels when
// they are asked for; a file that fails to decode there fails as it would at once.
TEST_F(TextureStoreTest, BackgroundDecodingGivesTheSamePixelsOrTheSameFailure) {
    const eng::Image image = drawtest::coordinateImage(6, 5, 3);
    const std::string png = drawtest::pngBytes(image);
    ASSERT_TRUE(dir.write("p.png", png));
    // A header that promises 6 × 5 but pixel data that stops short.
    ASSERT_TRUE(dir.write("short.png", png.substr(0, 40)));
    TextureStore::get().setKeepPixels(true);
    auto p = TextureStore::get().loadInBackground(dir.file("p.png"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->width(), 6);
    EXPECT_EQ(p->height(), 5);
    EXPECT_TRUE(p->fromFile);
    EXPECT_TRUE(TextureStore::get().loadPixels(*p));
    EXPECT_EQ(p->pixels(), image.rgba);
    EXPECT_TRUE(p->dirty);
    // Asked again (after the pixels were dropped on upload), it decodes from the file.
    p->mutablePixels().clear();
    EXPECT_TRUE(TextureStore::get().loadPixels(*p));
    EXPECT_EQ(p->pixels(), image.rgba);

    LogCapture logs;
    auto broken = TextureStore::get().loadInBackground(dir.file("short.png"));
    ASSERT_TRUE(broken);  // its header is whole
    EXPECT_FALSE(TextureStore::get().loadPixels(*broken));
    EXPECT_TRUE(broken->pixels().empty());
    EXPECT_TRUE(logs.contains("short.png"));
}

// A frame that must not stall asks for pixels without waiting: while a worker decodes
// them it hears so, and it gets the file's pixels once the worker is done, also for
// pixels dropped after an upload (a worker starts then); a file that fails to decode is
// unavailable, as it is to a caller that waits.
TEST_F(TextureStoreTest, PixelsAskedForWithoutWaitingComeFromAWorker) {
    const eng::Image image = drawtest::coordinateImage(40, 30, 5);
    const std::string png = drawtest::pngBytes(image);
    ASSERT_TRUE(dir.write("p.png", png));
    ASSERT_TRUE(dir.write("short.png", png.substr(0, 40)));
    TextureStore& store = TextureStore::get();
    store.setKeepPixels(true);
    const auto untilDecoded = [&store](eng::Texture& texture) {
        TextureStore::Pixels state = store.pixelsWithoutWaiting(texture);
        for (int i = 0; i < 5000 && state == TextureStore::Pixels::Decoding; ++i) {
            EXPECT_TRUE(texture.pixels().empty()) << "no pixels while decoding";
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            state = store.pixelsWithoutWaiting(texture);
        }
        return state;
    };
    auto p = store.loadInBackground(dir.file("p.png"));
    ASSERT_TRUE(p);
    for (const char* when : {"first decoding", "after the pixels were dropped"}) {
        SCOPED_TRACE(when);
        EXPECT_EQ(untilDecoded(*p), TextureStore::Pixels::Ready);
        EXPECT_EQ(p->pixels(), image.rgba);
        EXPECT_TRUE(p->dirty);
        p->mutablePixels().clear();
        p->dirty = false;
    }

    LogCapture logs;
    auto broken = store.loadInBackground(dir.file("short.png"));
    ASSERT_TRUE(broken);
    EXPECT_EQ(untilDecoded(*broken), TextureStore::Pixels::Unavailable);
    EXPECT_TRUE(broken->pixels().empty());
    EXPECT_TRUE(logs.contains("short.png"));
    auto made = eng::makeTexture(2, 2);
    EXPECT_EQ(store.pixelsWithoutWaiting(*made), TextureStore::Pixels::Unavailable)
        << "a texture made in memory has no file to decode";
}

// Pictures nobody but the store holds leave after their idle time; one held again in
// between starts its count afresh, and one still shown never leaves.
TEST_F(TextureStoreTest, IdlePicturesLeaveTheCacheAfterTheirTime) {
    for (const char* name : {"shown.png", "gone.png", "back.png"}) {
        ASSERT_TRUE(dir.write(name, drawtest::pngBytes(drawtest::coordinateImage(2, 2))));
    }
    eng::Files::get().setSearchPaths({dir.path()});
    TextureStore& store = TextureStore::get();
    auto shown = store.load("shown.png");
    store.load("gone.png");
    store.load("back.png");
    EXPECT_EQ(store.removeIdle(0, 10), 0u);  // their count starts
    EXPECT_EQ(store.removeIdle(6, 10), 0u);
    auto held = store.load("back.png");  // shown again for a while
    EXPECT_EQ(store.removeIdle(8, 10), 0u);
    held = nullptr;
    EXPECT_EQ(store.removeIdle(10, 10), 1u);  // "gone" after ten seconds
    EXPECT_FALSE(store.find(dir.file("gone.png")));
    EXPECT_TRUE(store.find(dir.file("back.png")));
    EXPECT_EQ(store.removeIdle(19.9, 10), 0u);
    EXPECT_EQ(store.removeIdle(20, 10), 1u);  // "back" ten seconds after it was let go
    EXPECT_EQ(store.removeIdle(1000, 10), 0u);
    EXPECT_EQ(store.find(dir.file("shown.png")), shown);
}

// An atlas whose pictures no screen shows leaves the GPU after the idle time but stays
// registered, so its pictures still load as rectangles of it.
TEST_F(TextureStoreTest, AnAtlasNobodyShowsLeavesTheGpuButStaysRegistered) {
    struct Forgetting : eng::Renderer {
        int forgotten = 0;
        void render(const eng::RenderList&, const eng::RenderView&) override {}
        void renderToTexture(eng::Texture&, const eng::RenderList&, eng::Size, eng::Color4,
                             bool) override {}
        void forgetTexture(eng::Texture& t) override {
            ++forgotten;
            t.handle = 0;
        }
        void forgetProgram(eng::Program&) override {}
        std::vector<uint8_t> readPixels(int& w, int& h) override {
            w = h = 0;
            return {};
        }
    };
    // Outlives the test: textures left over on a failure are forgotten at tear-down.
    static Forgetting gpu;
    gpu.forgotten = 0;
    eng::setRenderer(&gpu);
    ASSERT_TRUE(dir.write("atlas.plist", atlas::sheetText()));
    ASSERT_TRUE(dir.write("atlas.png", drawtest::pngBytes(drawtest::coordinateImage(16, 8))));
    ASSERT_TRUE(dir.write("a.png", drawtest::pngBytes(drawtest::coordinateImage(5, 4))));
    eng::Files::get().setSearchPaths({dir.path()});
    TextureStore& store = TextureStore::get();
    ASSERT_TRUE(store.addAtlas("atlas.plist"));
    // Held by the store alone (a reference here would keep it in use).
    eng::Texture* const sheet = store.find(dir.file("atlas.png")).get();
    ASSERT_TRUE(sheet);
    sheet->handle = 7;  // as if drawn
    auto shown = eng::Sprite::create(store.load("a.png"));
    EXPECT_EQ(store.removeIdle(0, 10), 0u);
    EXPECT_EQ(store.removeIdle(50, 10), 0u);  // a picture of it is on screen
    EXPECT_EQ(gpu.forgotten, 0);
    shown = nullptr;
    EXPECT_EQ(store.removeIdle(60, 10), 0u);  // its stand-in texture starts its count
    EXPECT_EQ(store.removeIdle(70, 10), 1u);  // the stand-in goes; the atlas starts
    EXPECT_EQ(store.removeIdle(80, 10), 1u);  // the atlas leaves the GPU
    EXPECT_EQ(gpu.forgotten, 1);
    EXPECT_EQ(sheet->handle, 0u);
    EXPECT_EQ(store.removeIdle(500, 10), 0u);
    EXPECT_EQ(store.find(dir.file("atlas.png")).get(), sheet);
    auto again = store.load("a.png");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->atlas(), sheet);
    eng::setRenderer(nullptr);
}
