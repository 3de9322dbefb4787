/*
 * Checks how an id or text becomes what the player sees: dictionary lookup, grouping of digits,
 * ids in braces, the caller's own pairs, escapes and built-in texts. The dictionary is shared by
 * the whole process and successive fills add to it, so the fixture empties it around each test. A
 * test usually loads a few texts through a small XML document and then compares what
 * ZuUtilslocalizeText returns; its second argument carries the caller's pairs, or is empty.
 */
#include <gtest/gtest.h>

#include <string>

#include "utils/ZuUtilsLocalize.h"
#include "utils/ZuXml.h"

namespace {

// The no-break space U+00A0 as its two UTF-8 bytes. It keeps a grouped number from being split
// over two lines.
const std::string kNbsp = "\xC2\xA0";

// Each test starts from a process that has loaded no text.
class Localize : public ::testing::Test {
protected:
    void SetUp() override { ZuUtilsDictionaryReset(); }
    // Resets again so that tests outside this fixture do not find texts left behind here.
    void TearDown() override { ZuUtilsDictionaryReset(); }

    // Fills the dictionary from a root/texts document built from (id, text) pairs.
    static bool fill(std::initializer_list<std::pair<const char*, const char*>> texts) {
        // Ids and texts are pasted in as raw XML: one that holds an ampersand, an angle bracket
        // or, in an id, a double quote must already be escaped by the test.
        std::string doc = "<root><texts md5=\"x\">";
        for (const auto& [id, text] : texts) {
            doc += std::string("<text id=\"") + id + "\">" + text + "</text>";
        }
        doc += "</texts></root>";
        // The document lives only for this call, while the tests look texts up after it is gone.
        ZuXml xml;
        EXPECT_TRUE(xml.read(doc, false));
        return ZuUtilsFillDictionnary(&xml);
    }
};

TEST_F(Localize, NumbersOfUpToTwelveDigitsAreGroupedByThreesFromTheRight) {
    const struct {
        const char* text;
        std::string shown;
    } cases[] = {
        {"0", "0"},
        {"42", "42"},
        {"999", "999"},
        {"1000", "1" + kNbsp + "000"},
        {"1234", "1" + kNbsp + "234"},
        {"1234567", "1" + kNbsp + "234" + kNbsp + "567"},
        {"123456789012", "123" + kNbsp + "456" + kNbsp + "789" + kNbsp + "012"},
        // Thirteen digits, or a digit first and something else after, are left alone.
        {"1234567890123", "1234567890123"},
        {"12a", "12a"},
        {"3 lives", "3 lives"},
    };
    for (const auto& c : cases) EXPECT_EQ(ZuUtilslocalizeText(c.text, ""), c.shown) << c.text;
}

TEST_F(Localize, TextsStartingWithADigitAreLookedUpOnlyOnceTheDictionaryHasSuch) {
    fill({{"3d", "three"}});
    // The flag follows the texts, not the ids: the id "3d" starts with a digit but its text
    // "three" does not, so the entry is loaded and yet not looked up.
    EXPECT_FALSE(dictionaryHasDigitTexts);
    EXPECT_EQ(ZuUtilslocalizeText("3d", ""), "3d");
    // The text "2 for 1" raises the flag. The entry for "3d" from the first fill is still there,
    // so the next lookup finds it.
    fill({{"x", "2 for 1"}});
    EXPECT_TRUE(dictionaryHasDigitTexts);
    EXPECT_EQ(ZuUtilslocalizeText("3d", ""), "three");
    // A plain number is still a number, whatever the dictionary holds.
    fill({{"1234", "no"}});
    EXPECT_EQ(ZuUtilslocalizeText("1234", ""), "1" + kNbsp + "234");
}

TEST_F(Localize, IdsBecomeTheirTextsAndUnknownIdsStayAsTheyAre) {
    ASSERT_TRUE(fill({{"toPlay", "Play"}, {"youWin", "You win!"}}));
    EXPECT_EQ(ZuUtilslocalizeText("toPlay", ""), "Play");
    EXPECT_EQ(ZuUtilslocalizeText("youWin", ""), "You win!");
    EXPECT_EQ(ZuUtilslocalizeText("noSuchId", ""), "noSuchId");
    EXPECT_EQ(ZuUtilslocalizeText("", ""), "");
    // A later file replaces a text of the same id and keeps the others.
    fill({{"toPlay", "Jouer"}});
    EXPECT_EQ(ZuUtilslocalizeText("toPlay", ""), "Jouer");
    EXPECT_EQ(ZuUtilslocalizeText("youWin", ""), "You win!");
}

TEST_F(Localize, IdsInBracesAreReplacedInPlace) {
    fill({{"lvl", "Niveau"}, {"nbLives", "5 lives"}, {"a", "A"}, {"b", "B"},
          {"livesLeft", "You have {nbLives} left"}});
    EXPECT_EQ(ZuUtilslocalizeText("Level {lvl}", ""), "Level Niveau");
    // A closing brace with no opening one still separates: "a" and "b" are looked up apart and the
    // brace itself vanishes.
    EXPECT_EQ(ZuUtilslocalizeText("a}b", ""), "AB");
    // The text of an id may embed ids in turn.
    EXPECT_EQ(ZuUtilslocalizeText("livesLeft", ""), "You have 5 lives left");
    // Numbers inside are grouped too.
    EXPECT_EQ(ZuUtilslocalizeText("Score {12500}", ""), "Score 12" + kNbsp + "500");
}

// Each step adds one letter and opens the other text: a gives x, then y, then x again. Only the
// start and a generous upper length are checked, so the exact number of rounds may change without
// breaking this test.
TEST_F(Localize, TextsThatEmbedEachOtherInALoopStillEnd) {
    fill({{"a", "x{b}"}, {"b", "y{a}"}});
    const std::string shown = ZuUtilslocalizeText("a", "");
    EXPECT_EQ(shown.substr(0, 4), "xyxy");
    EXPECT_LT(shown.size(), 100u);
}

TEST_F(Localize, TheCallersPairsSupplyTextsForIdsTheDictionaryLacks) {
    fill({{"goal_1", "Reach the score"}, {"cherries", "the cherries"}});
    // The pairs come as JSON-like text. The one for goal_4 holds an id in braces, which is looked
    // up in its turn and found in the dictionary.
    const std::string goal = "{\"goal_3\":\"Collect\",\"goal_4\":\"{cherries}\"}";
    const struct {
        const char* text;
        std::string fallback;
        const char* shown;
    } cases[] = {
        {"goal_3", goal, "Collect"},
        // The pair's text is localised: it may be an id of its own.
        {"goal_4", goal, "the cherries"},
        // The dictionary comes first.
        {"goal_1", goal, "Reach the score"},
        {"goal_5", goal, "goal_5"},
        // No pairs, an odd last piece: nothing changes.
        {"goal_3", "", "goal_3"},
        {"goal_3", "goal_3", "goal_3"},
        {"serverText", "{\"serverText\":\"Hello\"}", "Hello"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZuUtilslocalizeText(c.text, c.fallback), c.shown) << c.text << " / " << c.fallback;
    }
}

TEST_F(Localize, EscapedAccentsAreDecodedAndLineBreaksBecomeLineFeeds) {
    // The doubled backslash makes the dictionary text hold the escape itself, six plain characters
    // per letter, so the decoding is left to the code under test.
    fill({{"summer", "\\u00e9t\\u00e9"}});
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"summer", "\xC3\xA9t\xC3\xA9"},
        {"\\u00e0\\u00e2\\u00e7\\u00e8\\u00ea\\u00eb\\u00ee\\u00ef\\u00f4\\u00f9\\u00fb\\u00fc",
         "\xC3\xA0\xC3\xA2\xC3\xA7\xC3\xA8\xC3\xAA\xC3\xAB\xC3\xAE\xC3\xAF\xC3\xB4\xC3\xB9\xC3\xBB"
         "\xC3\xBC"},
        {"m\xC3\xA1s", "mas"},
        // Only the listed escapes: others stay as written.
        {"\\u00ff", "\\u00ff"},
        {"Line1<br/>Line2", "Line1\nLine2"},
        {"a<br>b<br>c", "a\nb\nc"},
    };
    for (const auto& c : cases) EXPECT_EQ(ZuUtilslocalizeText(c.text, ""), c.shown) << c.text;
}

TEST_F(Localize, BuiltInTextsAnswerWithNothingLoadedAndNeverOverrideLoadedOnes) {
    // Nothing has been filled at this point, so these answers can come only from the built-in
    // texts.
    EXPECT_EQ(ZuUtilslocalizeText("paramsSettingsTitle", ""), "Parameters");
    EXPECT_EQ(ZuUtilslocalizeText("paramsSettingsTerms", ""), "Terms & Conditions");
    EXPECT_EQ(ZuUtilslocalizeText("promoCodeValidate", ""), "Redeem");
    EXPECT_EQ(ZuUtilslocalizeText("toContinue", ""), "Continue");
    // Starts again from nothing loaded. The document's "Continuer" must win over the built-in
    // "Continue", while an id the document lacks still gets its built-in text.
    ZuUtilsDictionaryReset();
    fill({{"toContinue", "Continuer"}});
    EXPECT_EQ(ZuUtilslocalizeText("toContinue", ""), "Continuer");
    EXPECT_EQ(ZuUtilslocalizeText("promoCodeTitle", ""), "Promo Code");
}

TEST_F(Localize, ADocumentWithoutATextListAddsNothingButTheBuiltInTexts) {
    // The third document has a texts element but no root around it, so its entry for "a" must not
    // be loaded and the lookup gives the id back.
    for (const char* doc : {"<root/>", "<root><other/></root>", "<texts><text id=\"a\">A</text></texts>"}) {
        ZuUtilsDictionaryReset();
        ZuXml xml;
        ASSERT_TRUE(xml.read(doc, false)) << doc;
        EXPECT_FALSE(ZuUtilsFillDictionnary(&xml)) << doc;
        EXPECT_EQ(ZuUtilslocalizeText("a", ""), "a") << doc;
        EXPECT_EQ(ZuUtilslocalizeText("paramsSettingsHelp", ""), "Help") << doc;
    }
    ZuUtilsDictionaryReset();
    // A null document is accepted: the call answers false but the built-in texts are still added.
    EXPECT_FALSE(ZuUtilsFillDictionnary(nullptr));
    EXPECT_TRUE(ZuUtilsDictionaryHas("paramsSettingsHelp"));
}

}  // namespace
