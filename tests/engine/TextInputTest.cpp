/*
 * Drives text fields through a headless platform, with simulated typing, delete, return and taps,
 * and checks the text, label and keyboard state that result. One process-wide keyboard holds the
 * focused field: typed input goes to that field alone, and the fixture records through a listener
 * when the keyboard is shown or hidden. A field must be focused before typing has an effect, and
 * tests that look at its label set a font first.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/BitmapFont.h"
#include "engine/Node.h"
#include "engine/TextInput.h"
#include "engine/Touch.h"
#include "platform/headless/Headless.h"
#include "platform/headless/HeadlessInput.h"

namespace {

using eng::Ref;
using eng::TextInput;
using eng::Vec2;

// Line height 20 pixels; upper-case X, a hyphen and digits.
const char* const kFont =
    "info face=\"Field\" size=16\n"
    "common lineHeight=20 base=16 scaleW=64 scaleH=64 pages=1\n"
    "page id=0 file=\"field.png\"\n"
    "chars count=4\n"
    "char id=88 x=0 y=0 width=10 height=12 xoffset=0 yoffset=2 xadvance=11 page=0\n"
    "char id=45 x=10 y=0 width=6 height=2 xoffset=0 yoffset=8 xadvance=7 page=0\n"
    "char id=49 x=20 y=0 width=8 height=12 xoffset=0 yoffset=2 xadvance=9 page=0\n"
    "char id=50 x=30 y=0 width=8 height=12 xoffset=0 yoffset=2 xadvance=9 page=0\n";

class TextInputTest : public ::testing::Test {
protected:
    TextInputTest() : input(headless) {
        scene = eng::Scene::create();
        headless.stage().runScene(scene);
        // Records each show as true and each hide as false, so a test can compare the whole
        // sequence.
        eng::keyboard().setVisibilityListener([this](bool shown) { shows.push_back(shown); });
    }
    // The keyboard outlives the fixture and the listener captures this. The body runs before the
    // members are destroyed, so a field losing focus during teardown cannot write to a dead shows.
    ~TextInputTest() override { eng::keyboard().setVisibilityListener(nullptr); }

    // A 200 × 40 field centred on (160, 240).
    Ref<TextInput> addField(const std::string& placeholder = "XXXX-XXX") {
        auto field = TextInput::create(placeholder, "", 0, {200, 40});
        field->setPosition(160, 240);
        scene->addChild(field);
        return field;
    }

    // Declared first because input is built from it; members are destroyed in reverse, so the
    // scene and input go before the platform.
    eng::headless::Headless headless;
    eng::headless::HeadlessInput input;
    Ref<eng::Scene> scene;
    std::vector<bool> shows;
};

TEST_F(TextInputTest, TypingReachesOnlyTheFocusedField) {
    auto first = addField(), second = addField();
    input.typeText("lost");
    EXPECT_EQ(first->text(), "");
    first->focus();
    input.typeText("12");
    // Takes the focus straight from the first field, with no blur() call.
    second->focus();
    input.typeText("X");
    EXPECT_EQ(first->text(), "12");
    EXPECT_EQ(second->text(), "X");
    EXPECT_FALSE(first->isFocused());
    second->blur();
    input.typeText("more");
    EXPECT_EQ(second->text(), "X");
    // The keyboard came up once and went down once; switching fields kept it up.
    EXPECT_EQ(shows, (std::vector<bool>{true, false}));
}

// One row of typed bytes and the text that must remain. maxLength counts characters, not bytes,
// and 0 means no limit.
struct TypingCase {
    const char* title;
    size_t maxLength;
    std::string typed;
    std::string expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the title in place of the raw
// struct.
void PrintTo(const TypingCase& c, std::ostream* os) {
    *os << c.title;
}

class Typing : public TextInputTest, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(Typing, KeepsWellFormedPrintableTextWithinTheLimit) {
    auto field = addField();
    field->setMaxLength(GetParam().maxLength);
    field->focus();
    input.typeText(GetParam().typed);
    EXPECT_EQ(field->text(), GetParam().expected);
}

// Bad UTF-8 is dropped without taking the next good character along: C3 lacks its second byte, C0
// AF is '/' in two bytes, ED A0 80 is U+D800 and F4 90 80 80 is U+110000. The multibyte row keeps
// 3 characters, 6 bytes, and refuses the euro sign. Literals are split before a letter such as A
// because a hex escape takes in every hex digit that follows.
INSTANTIATE_TEST_SUITE_P(
    Table, Typing,
    ::testing::Values(TypingCase{"limit in characters", 8, "XXXX-XXX9", "XXXX-XXX"},
                      TypingCase{"multibyte characters count once", 3,
                                 "\xC3\xA9\xC3\xA9\xC3\xA9\xE2\x82\xAC",
                                 "\xC3\xA9\xC3\xA9\xC3\xA9"},
                      TypingCase{"no limit", 0, std::string(300, 'a'), std::string(300, 'a')},
                      TypingCase{"stray lead byte", 0,
                                 "\xC3"
                                 "A",
                                 "A"},
                      TypingCase{"cut sequence at the end", 0, "A\xE2\x82", "A"},
                      TypingCase{"overlong slash", 0,
                                 "\xC0\xAF"
                                 "B",
                                 "B"},
                      TypingCase{"surrogate", 0,
                                 "\xED\xA0\x80"
                                 "C",
                                 "C"},
                      TypingCase{"past the last code point", 0,
                                 "\xF4\x90\x80\x80"
                                 "D",
                                 "D"},
                      TypingCase{"controls and line breaks", 0, "\tA\x7F\nB\r\x1B", "AB"},
                      TypingCase{"four-byte character", 0, "\xF0\x9F\x8D\x93", "\xF0\x9F\x8D\x93"}),
    [](const ::testing::TestParamInfo<TypingCase>& info) {
        // GoogleTest does not accept spaces in test names, so "no limit" becomes nolimit, and
        // titles must stay distinct after that. The cast is needed because isalnum is undefined
        // for negative values other than EOF.
        std::string name;
        for (const char* c = info.param.title; *c; ++c) {
            if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
        }
        return name;
    });

TEST_F(TextInputTest, DeleteRemovesWholeCharactersAndReportsOnlyRealChanges) {
    auto field = addField();
    int changes = 0;
    field->setOnChange([&](TextInput*) { ++changes; });
    field->setMaxLength(3);
    field->focus();
    input.typeText("a\xC3\xA9\xE2\x82\xAC");
    // One typeText call is one change, however many characters it brings.
    EXPECT_EQ(changes, 1);
    input.typeText("z");  // full: nothing changes
    EXPECT_EQ(changes, 1);
    input.pressDelete();
    EXPECT_EQ(field->text(), "a\xC3\xA9");
    input.pressDelete();
    EXPECT_EQ(field->text(), "a");
    // Only the first of the three presses finds a character; the two on empty text report nothing,
    // so the total is 1 + 1 + 1 + 1 = 4.
    input.pressDelete(3);
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(changes, 4);
}

TEST_F(TextInputTest, ShorterLimitCutsTheText) {
    auto field = addField();
    field->setText("12121212");
    // The limit also applies to text that is already there.
    field->setMaxLength(4);
    EXPECT_EQ(field->text(), "1212");
    EXPECT_EQ(field->length(), 4u);
}

TEST_F(TextInputTest, PlaceholderShowsInItsColourUntilThereIsText) {
    auto field = addField();
    field->setTextColor({0, 0, 0});
    field->setPlaceholderColor({166, 166, 166});
    auto font = eng::BitmapFont::parse(kFont, "field");
    ASSERT_TRUE(font);
    // The page texture is given by hand, so no field.png is needed.
    font->setPage(0, eng::make<eng::Texture>(64, 64));
    field->setFont(font, 10);
    ASSERT_NE(field->label(), nullptr);
    EXPECT_TRUE(field->showsPlaceholder());
    EXPECT_EQ(field->label()->text(), "XXXX-XXX");
    EXPECT_EQ(field->label()->color(), (eng::Color3{166, 166, 166}));

    field->focus();
    input.typeText("12");
    EXPECT_EQ(field->label()->text(), "12");
    EXPECT_EQ(field->label()->color(), (eng::Color3{0, 0, 0}));
    input.pressDelete(2);
    EXPECT_EQ(field->label()->text(), "XXXX-XXX");
}

TEST_F(TextInputTest, ASecretFieldShowsOneStarPerCharacterButKeepsTheText) {
    auto field = addField();
    auto font = eng::BitmapFont::parse(kFont, "field");
    ASSERT_TRUE(font);
    font->setPage(0, eng::make<eng::Texture>(64, 64));
    field->setFont(font, 10);
    field->setSecret(true);
    field->focus();
    input.typeText("1\xc3\xa9" "2");  // a two-byte character counts once
    EXPECT_EQ(field->text(), "1\xc3\xa9" "2");
    // kFont has no star glyph, which does not matter here: the label's text is compared, not what
    // it draws.
    EXPECT_EQ(field->label()->text(), "***");
    input.pressDelete(1);
    EXPECT_EQ(field->label()->text(), "**");
    // Text set by the program is hidden too, and the placeholder still shows when empty.
    field->setText("2121");
    EXPECT_EQ(field->label()->text(), "****");
    field->setText("");
    EXPECT_EQ(field->label()->text(), "XXXX-XXX");
    // Turned off, the text itself shows again.
    field->setText("12");
    field->setSecret(false);
    EXPECT_EQ(field->label()->text(), "12");
}

TEST_F(TextInputTest, LabelIsCentredAndALineIsTheFontSizeHigh) {
    auto field = addField();
    auto font = eng::BitmapFont::parse(kFont, "field");
    ASSERT_TRUE(font);
    font->setPage(0, eng::make<eng::Texture>(64, 64));
    field->setFont(font, 10);
    const auto* label = field->label();
    ASSERT_NE(label, nullptr);
    // The font's line is 20 high, so size 10 means a scale of 10 / 20 = 0.5.
    EXPECT_FLOAT_EQ(label->contentSize().height * label->scale(), 10);
    EXPECT_EQ(label->position(), Vec2(100, 20));
    EXPECT_EQ(label->anchor(), Vec2(0.5f, 0.5f));
    // The label's centre is the field's centre on screen.
    const Vec2 centre = label->convertToWorldSpace(
        {label->contentSize().width * 0.5f, label->contentSize().height * 0.5f});
    EXPECT_NEAR(centre.x, 160, 1e-3);
    EXPECT_NEAR(centre.y, 240, 1e-3);
}

TEST_F(TextInputTest, ReturnKeyEndsEditing) {
    auto field = addField();
    int returns = 0;
    // Focus must already be given up when the callback runs. The counter proves that it ran, as
    // the check inside it could not fail otherwise.
    field->setOnReturn([&](TextInput* f) {
        EXPECT_FALSE(f->isFocused());
        ++returns;
    });
    field->focus();
    input.typeText("12");
    input.pressReturn();
    EXPECT_EQ(returns, 1);
    EXPECT_EQ(field->text(), "12");
    EXPECT_EQ(eng::keyboard().focused(), nullptr);
}

TEST_F(TextInputTest, TapOnTheFieldFocusesIt) {
    auto field = addField();
    input.tap({10, 10});
    EXPECT_FALSE(field->isFocused());
    input.tap({250, 250});  // inside: x 60..260, y 220..260
    EXPECT_TRUE(field->isFocused());
}

TEST_F(TextInputTest, FieldLeavingTheStageOrGoingAwayGivesUpTheKeyboard) {
    auto field = addField();
    field->focus();
    field->removeFromParent();
    EXPECT_EQ(eng::keyboard().focused(), nullptr);

    auto other = addField();
    other->focus();
    // Leaves other as the last reference, so reset() below destroys the field.
    other->removeFromParent();
    other->focus();  // focus off stage is allowed; destroying it must clear it
    other.reset();
    EXPECT_EQ(eng::keyboard().focused(), nullptr);
    input.typeText("safe");
    // Three show and hide pairs: field leaving the stage, other leaving it, and other destroyed
    // while focused off stage.
    EXPECT_EQ(shows, (std::vector<bool>{true, false, true, false, true, false}));
}

}  // namespace
