/*
 * Checks how bitmap fonts are parsed from text and how the font store loads them together with
 * their page textures. The parsing tests work on the mini.fnt fixture, once intact and then with
 * one detail spoiled at a time. The store tests write fonts and generated pages into a temporary
 * directory and load them by name or full path. Fonts and textures live in shared stores, which
 * the DrawTest base empties around each test.
 */
#include "engine/BitmapFont.h"

#include <gtest/gtest.h>

#include <string>

#include "DrawTestUtil.h"
#include "engine/Files.h"
#include "engine/TextureStore.h"

namespace {

using drawtest::LogCapture;
using eng::BitmapFont;

class BitmapFontTest : public drawtest::DrawTest {};

TEST_F(BitmapFontTest, ReadsMetricsGlyphsAndKerning) {
    auto font = BitmapFont::parse(drawtest::readFixture("fonts/mini.fnt"), "mini");
    ASSERT_TRUE(font);
    EXPECT_EQ(font->lineHeight(), 20);
    EXPECT_EQ(font->base(), 16);
    EXPECT_EQ(font->pageFiles(), (std::vector<std::string>{"mini.png"}));
    EXPECT_EQ(font->glyphCount(), 6u);
    const eng::Glyph* a = font->glyph('A');
    ASSERT_TRUE(a);
    EXPECT_EQ(a->rect, eng::Rect(0, 0, 10, 12));
    EXPECT_EQ(a->xOffset, 1);
    EXPECT_EQ(a->yOffset, 2);
    EXPECT_EQ(a->xAdvance, 11);
    // Glyphs are looked up by code point: 233 is é, which lies beyond ASCII. Its offset of -1 also
    // shows that negative metrics survive parsing.
    ASSERT_TRUE(font->glyph(233));
    EXPECT_EQ(font->glyph(233)->yOffset, -1);
    EXPECT_EQ(font->kerning('A', 'V'), -2);
    // Kerning belongs to an ordered pair, so A before V says nothing about V before A. A pair
    // without an entry gives 0.
    EXPECT_EQ(font->kerning('V', 'A'), 0);
    EXPECT_FALSE(font->glyph('Z'));
}

TEST_F(BitmapFontTest, RefusesFontsItCannotTrust) {
    const std::string good = drawtest::readFixture("fonts/mini.fnt");
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        // Only the first match is replaced. If the fixture no longer contained `from`, find()
        // would give npos and replace() would throw, so a case can't quietly test the unspoiled
        // font.
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    struct Case {
        const char* name;
        std::string text;
    };
    // Each row breaks one thing, so a refusal can be put down to that alone. In "1l" a letter
    // follows the digit, and 1114112 is 0x110000, one past the last Unicode code point 0x10FFFF.
    // The space after "id=65" keeps the search from matching a longer id.
    const Case cases[] = {
        {"no common line", replaced("common lineHeight=20", "uncommon lineHeight=20")},
        {"zero line height", replaced("lineHeight=20", "lineHeight=0")},
        {"unreadable number", replaced("xadvance=11", "xadvance=1l")},
        {"glyph beyond the last code point", replaced("char id=65 ", "char id=1114112 ")},
        {"page not declared",
         replaced("page=0  chnl=15\nchar id=66", "page=3  chnl=15\nchar id=66")},
        {"page file climbing out", replaced("file=\"mini.png\"", "file=\"../secret.png\"")},
        {"absolute page file", replaced("file=\"mini.png\"", "file=\"/etc/mini.png\"")},
        {"page without file", replaced(" file=\"mini.png\"", "")},
        {"unterminated quote", replaced("file=\"mini.png\"", "file=\"mini.png")},
        {"huge kerning", replaced("amount=-2", "amount=-99999")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture for each case means that a message logged by an earlier one can't
        // satisfy the check below.
        LogCapture logs;
        EXPECT_FALSE(BitmapFont::parse(c.text, "mini"));
        EXPECT_FALSE(logs.lines.empty());
    }
}

TEST_F(BitmapFontTest, StoreLoadsPagesNextToTheFontAndSharesIt) {
    TempDir dir;
    ASSERT_TRUE(dir.write("fonts/two.fnt", drawtest::readFixture("fonts/twopage.fnt")));
    ASSERT_TRUE(
        dir.write("fonts/two_0.png", drawtest::pngBytes(drawtest::coordinateImage(16, 16))));
    ASSERT_TRUE(
        dir.write("fonts/two_1.png", drawtest::pngBytes(drawtest::coordinateImage(16, 16, 1))));
    eng::Files::get().setSearchPaths({dir.path()});
    LogCapture logs;
    auto font = eng::FontStore::get().load("fonts/two.fnt");
    ASSERT_TRUE(font);
    ASSERT_EQ(font->pageCount(), 2u);
    // The font's pages are the texture store's own objects, filed under the full path of the image
    // beside the font.
    EXPECT_EQ(font->page(0), eng::TextureStore::get().find(dir.file("fonts/two_0.png")).get());
    EXPECT_EQ(font->page(1), eng::TextureStore::get().find(dir.file("fonts/two_1.png")).get());
    // 'C' sits partly outside its 16 × 16 page and is dropped.
    EXPECT_TRUE(font->glyph('B'));
    EXPECT_FALSE(font->glyph('C'));
    EXPECT_TRUE(logs.contains("1 glyphs lie outside page 1"));

    // The spacing is set on the shared font. Loading it by absolute path and finding it by
    // relative name both reach this same object, so every holder sees the 4.
    font->setExtraAdvance(4);
    EXPECT_EQ(eng::FontStore::get().load(dir.file("fonts/two.fnt")), font);
    EXPECT_EQ(eng::FontStore::get().find("fonts/two.fnt")->extraAdvance(), 4);
}

TEST_F(BitmapFontTest, MissingFontOrPageGivesNull) {
    TempDir dir;
    // Only the font file is written, so parsing can succeed and the missing page alone makes the
    // load fail.
    ASSERT_TRUE(dir.write("mini.fnt", drawtest::readFixture("fonts/mini.fnt")));
    LogCapture logs;
    EXPECT_FALSE(eng::FontStore::get().load(dir.file("mini.fnt")));  // no mini.png
    EXPECT_TRUE(logs.contains("page \"mini.png\" could not be loaded"));
    EXPECT_FALSE(eng::FontStore::get().load("FontRaw.fnt"));
    EXPECT_TRUE(logs.contains("Missing font file \"FontRaw.fnt\""));
    // A failed load leaves nothing behind in the store, neither for the missing page nor for the
    // missing font.
    EXPECT_EQ(eng::FontStore::get().size(), 0u);
}

}  // namespace
