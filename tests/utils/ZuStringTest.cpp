/*
 * Checks the string helpers on small inputs: numbers to text and back, splitting, replacing,
 * counting, capitalising and URL encoding. The larger tests walk a table of inputs and expected
 * results and print the failing row's text, so a new edge case is one more row. The tests share no
 * fixture or state of their own and can run in any order.
 */
#include "utils/ZuString.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace {

TEST(ZuString, ConvertIsPlainDecimal) {
    EXPECT_EQ(ZuStringConvert(0), "0");
    EXPECT_EQ(ZuStringConvert(-42), "-42");
    EXPECT_EQ(ZuStringConvert(LONG_MIN), "-9223372036854775808");
    EXPECT_EQ(ZuStringConvert(LONG_MAX), "9223372036854775807");
}

// Leading white space is skipped, then one sign that must touch the digits, so "- 5" gives 0.
// Reading stops at the first character that is not a digit: "0x1A" gives the 0 before the x. A
// number too large for a long is held at LONG_MAX or LONG_MIN instead of wrapping round.
TEST(ZuString, ToLongReadsTheLeadingNumber) {
    const struct {
        const char* text;
        long expected;
    } cases[] = {
        {"", 0},
        {"  -12abc", -12},
        {"+7", 7},
        {"abc", 0},
        {"-", 0},
        {"+", 0},
        {"- 5", 0},
        {"\t\n\v\f\r 33", 33},
        {"007", 7},
        {"12 34", 12},
        {"1.9", 1},
        {"0x1A", 0},
        {"9223372036854775807", LONG_MAX},
        {"-9223372036854775808", LONG_MIN},
        {"99999999999999999999", LONG_MAX},
        {"-99999999999999999999", LONG_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZuStringToLong(c.text), c.expected) << '"' << c.text << '"';
}

// An exponent counts only when digits follow it, so "2e" and "2e+" both read as 2. A point needs a
// digit on at least one side: "5." and "+.5" are numbers, "." is 0. Too large a value gives an
// infinity of the right sign, too small a one gives 0.
TEST(ZuString, ToDoubleReadsTheLeadingDecimalNumber) {
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"", 0},
        {"abc", 0},
        {"1.5", 1.5},
        {"  -2.25xyz", -2.25},
        {"+.5", 0.5},
        {"5.", 5},
        {".", 0},
        {"-.", 0},
        {"3e2", 300},
        {"3E-1", 0.3},
        {"2e", 2},
        {"2e+", 2},
        {"7,5", 7},
        // Only decimal text: no hexadecimal, infinities or NaN.
        {"0x10", 0},
        {"inf", 0},
        {"nan", 0},
        {"1e999", HUGE_VAL},
        {"-1e999", -HUGE_VAL},
        {"1e-999", 0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(ZuStringToDouble(c.text), c.expected) << '"' << c.text << '"';
    }
}

// At most one empty piece is dropped, and only at the end: "a,b,," cuts into a, b and two empty
// pieces, and one of the two remains. By the same rule a lone "," leaves one empty piece and an
// empty text leaves none.
TEST(ZuString, SplitKeepsInnerEmptyPiecesAndDropsOneTrailingEmptyPiece) {
    using Pieces = std::vector<std::string>;
    const struct {
        const char* text;
        Pieces expected;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a,b,c", {"a", "b", "c"}},
        {"a,,b", {"a", "", "b"}},
        {",a", {"", "a"}},
        {"a,b,", {"a", "b"}},
        {"a,b,,", {"a", "b", ""}},
        {",", {""}},
        {",,", {"", ""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZuStringSplit(c.text, ','), c.expected) << '"' << c.text << '"';
}

TEST(ZuString, SplitOnAMultiCharacterSeparator) {
    // The single colon in "b:c" does not match the two-character separator, so that piece stays
    // whole.
    EXPECT_EQ(ZuStringSplit("a::b:c::", "::"), (std::vector<std::string>{"a", "b:c"}));
    // An empty separator matches nowhere: the whole text comes back as one piece.
    EXPECT_EQ(ZuStringSplit("abc", ""), (std::vector<std::string>{"abc"}));
}

// Pieces are cut and read by the same rules as above: "x" and the empty piece between two commas
// count as 0 and keep their place in the list, while the empty piece after a final comma is
// dropped.
TEST(ZuString, ToLongArrayReadsEveryPiece) {
    EXPECT_EQ(ZuStringToLongArray("3,-1, 12,x,,4"), (std::vector<long>{3, -1, 12, 0, 0, 4}));
    EXPECT_EQ(ZuStringToLongArray("5,"), (std::vector<long>{5}));
    EXPECT_TRUE(ZuStringToLongArray("").empty());
}

TEST(ZuString, ReplaceContinuesAfterTheInsertedText) {
    const struct {
        const char* text;
        const char* from;
        const char* to;
        const char* expected;
        bool replaced;
    } cases[] = {
        {"a-b-c", "-", "+", "a+b+c", true},
        {"aaa", "a", "aa", "aaaaaa", true},  // would never end if it rescanned the insert
        {"aaaa", "aa", "b", "bb", true},
        {"%1 of %1", "%1", "3", "3 of 3", true},
        {"abc", "x", "y", "abc", false},
        {"abc", "", "y", "abc", false},
        {"", "a", "b", "", false},
        {"abc", "b", "", "ac", true},
    };
    for (const auto& c : cases) {
        // ZuStringReplace edits its argument in place, so each row works on a copy of its own.
        std::string text = c.text;
        EXPECT_EQ(ZuStringReplace(text, c.from, c.to), c.replaced) << c.text;
        EXPECT_EQ(text, c.expected) << c.text;
    }
}

// The search goes on after the end of a match. In "aaa" the match at 0 leaves one letter, too few
// for a second "aa". An empty pattern counts 0 instead of matching everywhere.
TEST(ZuString, CountOccurencesDoesNotOverlap) {
    EXPECT_EQ(ZuStringCountOccurences("aaaa", "aa"), 2);
    EXPECT_EQ(ZuStringCountOccurences("aaa", "aa"), 1);
    EXPECT_EQ(ZuStringCountOccurences("a,b,c", ","), 2);
    EXPECT_EQ(ZuStringCountOccurences("abc", "d"), 0);
    EXPECT_EQ(ZuStringCountOccurences("abc", ""), 0);
}

TEST(ZuString, CapitalizeFirst) {
    EXPECT_EQ(ZuStringCapitalizeFirst("hello world"), "Hello world");
    EXPECT_EQ(ZuStringCapitalizeFirst("Hello"), "Hello");
    EXPECT_EQ(ZuStringCapitalizeFirst("1abc"), "1abc");
    EXPECT_EQ(ZuStringCapitalizeFirst(""), "");
    // A multi-byte first character is left whole rather than corrupted.
    EXPECT_EQ(ZuStringCapitalizeFirst("\xC3\xA9t\xC3\xA9"), "\xC3\xA9t\xC3\xA9");
}

// The encoding works on bytes, not characters: the two bytes of an accented letter give two
// escapes, with capital hex digits. A space becomes %20, never a plus sign.
TEST(ZuString, UrlEncodeKeepsOnlyPlainCharacters) {
    struct Case {
        const char* text;
        const char* encoded;
    };
    const Case cases[] = {
        {"", ""},
        {"azAZ09-_.", "azAZ09-_."},
        {"a&b=c", "a%26b%3Dc"},
        {"x y#z", "x%20y%23z"},
        {"%2C", "%252C"},  // an escape in the text is not mistaken for one of ours
        {"+/?~", "%2B%2F%3F%7E"},
        {"\xc3\xa9\n", "%C3%A9%0A"},
        {"\x7f\xff", "%7F%FF"},
    };
    for (const auto& c : cases) EXPECT_EQ(ZuStringUrlEncode(c.text), c.encoded) << c.text;
    // The length is passed because a string built from the bare literal would end at the zero
    // byte.
    EXPECT_EQ(ZuStringUrlEncode(std::string("a\0b", 3)), "a%00b");
}

}  // namespace
