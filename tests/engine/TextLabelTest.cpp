#include "engine/TextLabel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DrawTestUtil.h"
#include "engine/Stage.h"
#include "engine/TextureStore.h"

namespace {

using eng::Ref;
using eng::TextAlign;
using eng::TextLabel;

// The fixture font, all in pixels: line height 20; 'A' advances 11 with ink from 1 to
// 11; 'B' advances 10 with ink 0..9; 'V' advances 10; a space advances 5; "AV" kerns -2.
class TextLabelTest : public drawtest::DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        font = eng::BitmapFont::parse(drawtest::readFixture("fonts/mini.fnt"), "mini");
        ASSERT_TRUE(font);
        page = eng::makeTexture(64, 64);
        font->setPage(0, page);
    }
    std::vector<float> xs(const TextLabel& label) const {
        std::vector<float> out;
        for (const auto& g : label.glyphs()) out.push_back(g.box.minX());
        return out;
    }
    Ref<eng::BitmapFont> font;
    Ref<eng::Texture> page;
};

TEST_F(TextLabelTest, OneLineAdvancesKernsAndMeasuresItsInk) {
    struct Case {
        const char* text;
        float extra;
        std::vector<float> glyphX;
        float width;
    };
    const Case cases[] = {
        {"AB", 0, {1, 11}, 21},  {"AV", 0, {1, 9}, 19},  // kerned 2 closer
        {"AB", 4, {1, 15}, 29},                          // 4 more after every glyph
        {"A B", 0, {1, 16}, 26},                         // a space has no ink but advances
        {"AB", -3, {1, 8}, 17},                          // the last ink reaches past the pen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " extra " << c.extra);
        font->setExtraAdvance(c.extra);
        auto label = TextLabel::create(c.text, font);
        EXPECT_EQ(xs(*label), c.glyphX);
        EXPECT_FLOAT_EQ(label->contentSize().width, c.width);
        EXPECT_FLOAT_EQ(label->contentSize().height, 20);
        EXPECT_EQ(label->lineCount(), 1);
    }
}

TEST_F(TextLabelTest, GlyphBoxesHangFromTheLineTopWithTheirOwnTexels) {
    auto label = TextLabel::create("Ag", font);
    ASSERT_EQ(label->glyphs().size(), 2u);
    const auto& a = label->glyphs()[0];
    EXPECT_EQ(a.box, eng::Rect(1, 6, 10, 12));  // top 20 - 2, 12 high
    EXPECT_FLOAT_EQ(a.u0, 0);
    EXPECT_FLOAT_EQ(a.u1, 10.0f / 64);
    EXPECT_FLOAT_EQ(a.v0, 0);
    EXPECT_FLOAT_EQ(a.v1, 12.0f / 64);
    const auto& g = label->glyphs()[1];
    EXPECT_EQ(g.box, eng::Rect(11, 0, 8, 14));  // the descender reaches the line's bottom
}

TEST_F(TextLabelTest, WrapsAtSpacesAndAlignsLinesWithinTheWidest) {
    // "AB AB" is 47 wide, "AB AB AB" 73: a 50-point line holds two words.
    struct Case {
        TextAlign align;
        float secondLineX;  // where the lone "AB" starts
    };
    for (const Case c : {Case{TextAlign::Left, 1}, Case{TextAlign::Center, 1 + 13},
                         Case{TextAlign::Right, 1 + 26}}) {
        SCOPED_TRACE(static_cast<int>(c.align));
        auto label = TextLabel::create("AB AB AB", font, 50, c.align);
        EXPECT_EQ(label->lineCount(), 2);
        EXPECT_EQ(label->contentSize(), eng::Size(47, 40));
        ASSERT_EQ(label->glyphs().size(), 6u);
        EXPECT_EQ(label->glyphs()[4].line, 1);
        EXPECT_FLOAT_EQ(label->glyphs()[4].box.minX(), c.secondLineX);
        EXPECT_FLOAT_EQ(label->glyphs()[0].box.minX(), 1);  // the widest line starts at 0
        EXPECT_FLOAT_EQ(label->glyphs()[4].box.minY(), 6);  // second line: 20 lower
        EXPECT_FLOAT_EQ(label->glyphs()[0].box.minY(), 26);
    }
    // Exactly as wide as the line still fits; a word wider than the line keeps its own.
    auto exact = TextLabel::create("AB AB AB", font, 47);
    EXPECT_EQ(exact->lineCount(), 2);
    auto narrow = TextLabel::create("AB AB", font, 5);
    EXPECT_EQ(narrow->lineCount(), 2);
    EXPECT_FLOAT_EQ(narrow->contentSize().width, 21);
    // No width: no wrapping.
    EXPECT_EQ(TextLabel::create("AB AB AB", font)->lineCount(), 1);
}

TEST_F(TextLabelTest, LineFeedsBreakLinesAndEmptyLinesCount) {
    auto label = TextLabel::create("A\n\nBB\r\n", font);
    EXPECT_EQ(label->lineCount(), 4);
    EXPECT_EQ(label->contentSize(), eng::Size(20, 80));
    ASSERT_EQ(label->glyphs().size(), 3u);
    EXPECT_EQ(label->glyphs()[1].line, 2);
    EXPECT_EQ(TextLabel::create("", font)->contentSize(), eng::Size(0, 0));

    // Re-laid out on every change that matters.
    label->setText("AB");
    EXPECT_EQ(label->lineCount(), 1);
    label->setLineWidth(15);
    label->setText("AB AB");
    EXPECT_EQ(label->lineCount(), 2);
}

TEST_F(TextLabelTest, UnknownGlyphsAreSkippedAndReportedOnce) {
    drawtest::LogCapture logs;
    auto label = TextLabel::create(
        "A\xE2\x82\xAC"
        "B",
        font);  // A€B
    EXPECT_EQ(xs(*label), (std::vector<float>{1, 11}));
    TextLabel::create("\xE2\x82\xAC", font);
    EXPECT_EQ(logs.count("no glyph for U+20AC"), 1);
    // Broken UTF-8 shows as an unknown glyph, never reads past the text.
    auto broken = TextLabel::create("A\xC3", font);
    EXPECT_EQ(broken->glyphs().size(), 1u);
    EXPECT_EQ(logs.count("U+FFFD"), 1);
    // Two-byte UTF-8 that the font has.
    EXPECT_EQ(TextLabel::create("\xC3\xA9", font)->glyphs().size(), 1u);
}

TEST_F(TextLabelTest, PointsArePixelsOverContentScale) {
    eng::Stage::get().setContentScale(2);
    auto label = TextLabel::create("AB AB AB", font, 25);  // 50 font pixels
    EXPECT_EQ(label->lineCount(), 2);
    EXPECT_EQ(label->contentSize(), eng::Size(23.5f, 20));
    EXPECT_FLOAT_EQ(label->glyphs()[0].box.size.width, 5);
}

TEST_F(TextLabelTest, DrawsTintedFadedQuadsOfItsPage) {
    auto root = eng::Node::create();
    root->setOpacity(51);
    auto label = TextLabel::create("AB", font);
    label->setColor({58, 188, 211});
    label->setAnchor({0, 0});
    label->setPosition(100, 200);
    auto program = eng::make<eng::Program>("v", "f");
    label->setProgram(program);
    root->addChild(label);
    eng::RenderList list;
    root->visit(list, eng::Affine::identity(), 1.0f);
    ASSERT_EQ(list.drawCalls(), 1);
    EXPECT_EQ(list.commands()[0].batch.texture, page.get());
    EXPECT_EQ(list.commands()[0].batch.program, program.get());
    ASSERT_EQ(list.vertices().size(), 8u);
    EXPECT_FLOAT_EQ(list.vertices()[0].x, 101);
    EXPECT_FLOAT_EQ(list.vertices()[0].y, 206);
    for (const auto& v : list.vertices()) {
        EXPECT_EQ(v.color.r, 58);
        EXPECT_EQ(v.color.b, 211);
        EXPECT_EQ(v.color.a, 51);
    }
}

TEST_F(TextLabelTest, LabelWithoutAFontIsEmpty) {
    drawtest::LogCapture logs;
    auto label = TextLabel::create("AB", std::string("nofont.fnt"));
    ASSERT_TRUE(label);
    EXPECT_FALSE(label->font());
    EXPECT_EQ(label->contentSize(), eng::Size(0, 0));
    eng::RenderList list;
    label->visit(list, eng::Affine::identity(), 1.0f);
    EXPECT_EQ(list.drawCalls(), 0);
    EXPECT_TRUE(logs.contains("nofont.fnt"));
}

}  // namespace
