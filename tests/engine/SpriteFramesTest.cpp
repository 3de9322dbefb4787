/*
 * Checks the process-wide registry of sprite frames, feeding it sheets as files in a temporary
 * folder or as text with a ready texture. Tests add sheets, look frames up by name and compare
 * geometry, texture pointers and the number of frames held, while captured log lines show why an
 * entry or a sheet was refused. The registry, the file search paths and the texture store are
 * singletons, so the exact size() checks need a registry that starts out empty.
 */
#include "engine/SpriteFrames.h"

#include <gtest/gtest.h>

#include <string>

#include "DrawTestUtil.h"
#include "engine/Files.h"
#include "engine/Sprite.h"
#include "engine/TextureStore.h"

namespace {

using drawtest::LogCapture;
using eng::SpriteFrames;

class SpriteFramesTest : public drawtest::DrawTest {
protected:
    // The sheet and a generated 128 × 64 texture side by side, as packaged.
    void installSheet(const std::string& fixture, const std::string& as) {
        ASSERT_TRUE(dir.write(as, drawtest::readFixture("sheets/" + fixture)));
        if (!dir.exists("pieces.png")) {
            ASSERT_TRUE(
                dir.write("pieces.png", drawtest::pngBytes(drawtest::coordinateImage(128, 64))));
        }
    }
    TempDir dir;
};

TEST_F(SpriteFramesTest, SheetFramesAreReadWithTrimAndRotation) {
    installSheet("pieces.plist", "pieces.plist");
    // Lets the sheet be given by its bare name; the damaged-sheet test passes a full path instead.
    eng::Files::get().setSearchPaths({dir.path()});
    ASSERT_TRUE(SpriteFrames::get().addSheet("pieces.plist"));
    EXPECT_EQ(SpriteFrames::get().size(), 4u);

    struct Expect {
        const char* name;
        eng::Rect rect;
        bool rotated;
        eng::Vec2 offset;
        eng::Size source;
    };
    // A rect gives the upright size even for a turned frame: rotated.png covers x 64..84 and y
    // 0..40 of the texture. Offsets run from the source centre to the trimmed centre with y up, so
    // trimmed.png has (40 - 30) / 2 + 2 = 7 empty columns on its left. edge.png ends exactly at
    // 100 + 28 = 128 and 40 + 24 = 64, which still counts as inside.
    const Expect expected[] = {
        {"plain.png", {0, 0, 32, 32}, false, {0, 0}, {32, 32}},
        {"trimmed.png", {32, 0, 30, 16}, false, {2, -1}, {40, 24}},
        {"rotated.png", {64, 0, 40, 20}, true, {0, 0}, {40, 20}},
        {"edge.png", {100, 40, 28, 24}, false, {-0.5f, 1.5f}, {29, 27}},
    };
    auto texture = eng::TextureStore::get().find(dir.file("pieces.png"));
    ASSERT_TRUE(texture);
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.name);
        auto f = SpriteFrames::get().find(e.name);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->texture(), texture.get());
        EXPECT_EQ(f->rect(), e.rect);
        EXPECT_EQ(f->rotated(), e.rotated);
        EXPECT_EQ(f->offset(), e.offset);
        EXPECT_EQ(f->sourceSize(), e.source);
    }
    // A sprite of a sheet frame has the untrimmed size.
    auto s = eng::Sprite::createWithFrameName("trimmed.png");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->contentSize(), eng::Size(40, 24));
    EXPECT_EQ(s->texture(), texture.get());
}

TEST_F(SpriteFramesTest, DamagedEntriesAreSkippedAndTheRestKept) {
    installSheet("damaged.plist", "damaged.plist");
    LogCapture logs;
    // One usable entry is enough for success; a bad one costs a log line, not the sheet.
    ASSERT_TRUE(SpriteFrames::get().addSheet(dir.file("damaged.plist")));
    EXPECT_EQ(SpriteFrames::get().size(), 1u);
    EXPECT_TRUE(SpriteFrames::get().contains("good.png"));
    EXPECT_TRUE(logs.contains("\"outside.png\" lies outside"));
    // Turned on its side it is 20 wide and 40 high: no longer fits below y = 40.
    EXPECT_TRUE(logs.contains("\"rotated-outside.png\" lies outside"));
    EXPECT_TRUE(logs.contains("\"no-rect.png\" has no readable"));
    EXPECT_TRUE(logs.contains("\"bad-rect.png\" has no readable"));
}

TEST_F(SpriteFramesTest, ANameListedTwiceIsOneFrameTheLaterOne) {
    const auto entry = [](const char* name, const char* rect) {
        return std::string("<key>") + name + "</key><dict><key>frame</key><string>" + rect +
               "</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
               "<key>sourceSize</key><string>{8,8}</string></dict>";
    };
    const std::string sheet = "<plist version=\"1.0\"><dict><key>frames</key><dict>" +
                              entry("twice.png", "{{0,0},{8,8}}") +
                              entry("once.png", "{{8,0},{8,8}}") +
                              entry("twice.png", "{{16,0},{8,8}}") + "</dict></dict></plist>";
    SpriteFrames& frames = SpriteFrames::get();
    // The return value counts distinct names, so three entries give 2.
    EXPECT_EQ(frames.addSheetText("twice.plist", sheet, eng::make<eng::Texture>(64, 32)), 2);
    EXPECT_EQ(frames.size(), 2u);
    ASSERT_NE(frames.find("twice.png"), nullptr);
    EXPECT_EQ(frames.find("twice.png")->rect().origin.x, 16);
    // Must clear both names; a leftover from the first twice.png entry would show up in size().
    frames.removeSheet("twice.plist");
    EXPECT_EQ(frames.size(), 0u);
}

TEST_F(SpriteFramesTest, UnusableSheetsAddNothing) {
    struct Case {
        const char* name;
        std::string text;
        bool withTexture;
    };
    const std::string sheet = drawtest::readFixture("sheets/pieces.plist");
    std::string escaping = sheet;
    // 27 is the length of the searched text. Only its last occurrence is changed, and replace
    // throws std::out_of_range if the fixture has none.
    escaping.replace(escaping.rfind("<string>pieces.png</string>"), 27,
                     "<string>../../etc/pieces.png</string>");
    // Where the sheet text is at fault the texture is present, and where the texture is missing
    // the sheet is intact, so each case has one cause.
    const Case cases[] = {
        {"not xml", "{{0,0},{1,1}}", true},
        {"cut short", sheet.substr(0, sheet.size() / 2), true},
        {"no frames", "<plist><dict><key>metadata</key><dict/></dict></plist>", true},
        {"texture missing", sheet, false},
        {"texture outside the sheet's folder", escaping, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder per case keeps an earlier case's pieces.png from satisfying "texture
        // missing".
        TempDir d;
        ASSERT_TRUE(d.write("s.plist", c.text));
        if (c.withTexture) {
            ASSERT_TRUE(
                d.write("pieces.png", drawtest::pngBytes(drawtest::coordinateImage(128, 64))));
        }
        LogCapture logs;
        EXPECT_FALSE(SpriteFrames::get().addSheet(d.file("s.plist")));
        EXPECT_EQ(SpriteFrames::get().size(), 0u);
        EXPECT_FALSE(logs.lines.empty());
    }
    LogCapture logs;
    EXPECT_FALSE(SpriteFrames::get().addSheet("missing-sheet.plist"));
    EXPECT_TRUE(logs.contains("Missing sprite sheet \"missing-sheet.plist\""));
}

TEST_F(SpriteFramesTest, RemovingASheetKeepsNamesALaterSheetTookOver) {
    // Same size but separate objects, so the texture pointer tells which sheet a frame came from.
    auto t1 = eng::makeTexture(128, 64);
    auto t2 = eng::makeTexture(128, 64);
    const std::string sheet = drawtest::readFixture("sheets/pieces.plist");
    ASSERT_EQ(SpriteFrames::get().addSheetText("first", sheet, t1), 4);
    // Entries with only a frame rect are accepted: offset, rotated and sourceSize may be left out.
    const std::string second =
        "<plist><dict><key>frames</key><dict><key>plain.png</key><dict><key>frame</key>"
        "<string>{{1,1},{8,8}}</string></dict><key>extra.png</key><dict><key>frame</key>"
        "<string>{{9,1},{8,8}}</string></dict></dict></dict></plist>";
    ASSERT_EQ(SpriteFrames::get().addSheetText("second", second, t2), 2);
    EXPECT_EQ(SpriteFrames::get().find("plain.png")->texture(), t2.get());

    // plain.png now belongs to the second sheet, so removing the first takes only its other three
    // names.
    SpriteFrames::get().removeSheet("first");
    EXPECT_FALSE(SpriteFrames::get().hasSheet("first"));
    EXPECT_FALSE(SpriteFrames::get().contains("trimmed.png"));
    ASSERT_TRUE(SpriteFrames::get().contains("plain.png"));
    EXPECT_EQ(SpriteFrames::get().find("plain.png")->rect(), eng::Rect(1, 1, 8, 8));
    EXPECT_TRUE(SpriteFrames::get().contains("extra.png"));

    // Adding a sheet again replaces its frames rather than doubling them.
    ASSERT_EQ(SpriteFrames::get().addSheetText("second", second, t2), 2);
    SpriteFrames::get().removeSheet("second");
    EXPECT_EQ(SpriteFrames::get().size(), 0u);
}

TEST_F(SpriteFramesTest, FrameOrFileFallsBackToAWholeImage) {
    ASSERT_TRUE(dir.write("loose.png", drawtest::pngBytes(drawtest::coordinateImage(7, 5))));
    eng::Files::get().setSearchPaths({dir.path()});
    // No sheet is loaded here, so the name can only be met by the file, as a frame over the full 7
    // × 5 picture.
    auto f = SpriteFrames::get().frameOrFile("loose.png");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->rect(), eng::Rect(0, 0, 7, 5));
    LogCapture logs;
    EXPECT_FALSE(SpriteFrames::get().frameOrFile("neither.png"));
    EXPECT_FALSE(logs.lines.empty());
}

}  // namespace
