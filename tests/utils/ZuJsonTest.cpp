/*
 * Checks JSON that is written already percent-encoded for use in a URL. One group of helpers
 * appends punctuation, keys and values to a string the caller owns; the other path has an XML node
 * render itself and its children recursively as scalars, arrays or objects. In both, quotes and
 * structural characters are encoded while the text of names and values goes in as it is.
 */
#include "utils/ZuJson.h"

#include <gtest/gtest.h>

#include "utils/ZuXml.h"

namespace {

TEST(ZuJson, StructuralCharactersArePercentEncoded) {
    const struct {
        char c;
        const char* encoded;
    } cases[] = {{'"', "%22"}, {',', "%2C"}, {':', "%3A"}, {'[', "%5B"},
                 {']', "%5D"}, {'{', "%7B"}, {'}', "%7D"}};
    for (const auto& c : cases) {
        // The initial "x" shows that the helper appends and does not replace.
        std::string out = "x";
        ZuJsonSerializerAppendChar(out, c.c);
        EXPECT_EQ(out, std::string("x") + c.encoded) << c.c;
    }
}

TEST(ZuJson, AnyOtherCharacterIsDroppedWithAMessageOnStandardOutput) {
    // Both characters leave the output untouched and print one message each, so a dropped
    // character is reported but does not stop the caller.
    std::string out = "x";
    ::testing::internal::CaptureStdout();
    ZuJsonSerializerAppendChar(out, 'a');
    ZuJsonSerializerAppendChar(out, ' ');
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "x");
    EXPECT_EQ(printed, "Json error: unrecognized character\nJson error: unrecognized character\n");
}

// The helpers put no commas between members, so the caller appends each one. Those that take a key
// write the quoted key and colon themselves.
TEST(ZuJson, HelpersBuildAnObjectWithCallerSeparators) {
    std::string out;
    ZuJsonSerializerAppendChar(out, '{');
    ZuJsonSerializerAppendValue(out, "id", "a1 b");  // values go in unencoded
    ZuJsonSerializerAppendChar(out, ',');
    // The integer overload writes the number without quotes.
    ZuJsonSerializerAppendValue(out, "n", -5);
    ZuJsonSerializerAppendChar(out, ',');
    ZuJsonSerializerAppendObjectBegin(out, "o");
    ZuJsonSerializerAppendObjectEnd(out);
    ZuJsonSerializerAppendChar(out, ',');
    ZuJsonSerializerAppendArrayBegin(out, "list");
    ZuJsonSerializerAppendQuotedString(out, "q");
    ZuJsonSerializerAppendArrayEnd(out);
    ZuJsonSerializerAppendChar(out, '}');
    EXPECT_EQ(out,
              "%7B%22id%22%3A%22a1 b%22%2C%22n%22%3A-5%2C%22o%22%3A%7B%7D%2C"
              "%22list%22%3A%5B%22q%22%5D%7D");
}

TEST(ZuJsonUrl, ObjectOfScalars) {
    ZuXmlNode a("a");
    a.appendChild("x")->setValue("1");
    a.appendChild("y")->setValue("hi");
    // The result is a keyed member without outer braces, ready to be placed inside an enclosing
    // object.
    EXPECT_EQ(a.getAsJsonUrl(), "%22a%22%3A%7B%22x%22%3A1%2C%22y%22%3A%22hi%22%7D");
}

// A value goes bare only if it is exactly how an integer would be printed. "012" would print back
// as 12 and "-0" as 0, and the twenty-digit value does not fit a 64-bit integer, so these are
// quoted and keep their text.
TEST(ZuJsonUrl, OnlyCanonicalIntegersAreBareNumbers) {
    const struct {
        const char* value;
        const char* rendered;
    } cases[] = {
        {"12", "12"},         {"0", "0"},
        {"-3", "-3"},         {"012", "%22012%22"},
        {"1.5", "%221.5%22"}, {"+4", "%22+4%22"},
        {"abc", "%22abc%22"}, {" 5", "%22 5%22"},
        {"-0", "%22-0%22"},   {"99999999999999999999", "%2299999999999999999999%22"},
    };
    for (const auto& c : cases) {
        ZuXmlNode node("v");
        node.setValue(c.value);
        EXPECT_EQ(node.getAsJsonUrl(), std::string("%22v%22%3A") + c.rendered) << c.value;
    }
}

TEST(ZuJsonUrl, ArrayItemsAndEmptyLeaves) {
    // An array item has no key, so only its value is rendered.
    ZuXmlNode item(ZuXmlNode::kArrayItem);
    item.setValue("42");
    EXPECT_EQ(item.getAsJsonUrl(), "42");

    // A node with neither value nor children becomes an empty array, not an empty string or null.
    ZuXmlNode empty("e");
    EXPECT_EQ(empty.getAsJsonUrl(), "%22e%22%3A%5B%5D");

    // A container's own value is ignored; one keyed child makes it an object.
    ZuXmlNode mixed("m");
    mixed.setValue("ignored");
    mixed.appendArrayItem()->setValue("1");
    mixed.appendChild("k")->setValue("2");
    EXPECT_EQ(mixed.getAsJsonUrl(), "%22m%22%3A%7B1%2C%22k%22%3A2%7D");
}

TEST(ZuJsonUrl, RecordsUploadedAsAnArrayOfObjects) {
    ZuXmlNode flush("flush_data");
    // Unnamed items make the parent an array, and the keyed children of each item make that item
    // an object.
    ZuXmlNode* record = flush.appendArrayItem();
    record->appendChild("flush_id")->setValue("17");
    record->appendChild("type")->setValue("game_end");
    ZuXmlNode* data = record->appendChild("data");
    data->appendChild("level")->setValue(3L);
    // Left without a value on purpose, so it is uploaded as an empty array.
    data->appendChild("boosters");
    flush.appendArrayItem()->appendChild("flush_id")->setValue("18");
    EXPECT_EQ(flush.getAsJsonUrl(),
              "%22flush_data%22%3A%5B"
              "%7B%22flush_id%22%3A17%2C%22type%22%3A%22game_end%22%2C"
              "%22data%22%3A%7B%22level%22%3A3%2C%22boosters%22%3A%5B%5D%7D%7D%2C"
              "%7B%22flush_id%22%3A18%7D%5D");
}

}  // namespace
