/*
 * Feeds small in-memory XML documents to the SAX parser and compares what comes out: the return
 * value, the events a Recorder wrote as strings, and the lines sent to the log. In those strings
 * "<" marks a start tag with its attributes, "/" an end tag, and single quotes a run of text. A
 * LogCapture replaces the log sink until its destructor puts the previous one back, so it has to
 * be in scope before the parse whose messages are checked.
 */
#include "engine/Sax.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "SaxTestSupport.h"

namespace {

using saxtest::LogCapture;
using saxtest::Recorder;

// Makes a new parser for each call, so no error text carries over. Tests that read error() keep a
// parser of their own.
bool parse(const std::string& xml, Recorder& recorder) {
    eng::SaxParser parser(recorder);
    return parser.parse(xml.data(), xml.size());
}

using Events = std::vector<std::string>;

TEST(Sax, DeliversElementsAttributesAndOneRunPerStretchOfText) {
    Recorder r;
    EXPECT_TRUE(
        parse("<?xml version=\"1.0\"?>\n<a k=\"1\" j=\"x &amp; y\">a &amp; b\nc&#65;"
              "<![CDATA[<d>]]><b/>tail</a>\n",
              r));
    // The entity, line break, character reference and CDATA section join into one run because no
    // tag comes between them. Line breaks outside the root give no event.
    EXPECT_EQ(r.events, (Events{"<a k=1 j=x & y", "'a & b\ncA<d>'", "<b", "/b", "'tail'", "/a"}));
}

TEST(Sax, WhiteSpaceRunsAreDeliveredToo) {
    Recorder r;
    EXPECT_TRUE(parse("<a>\n  <b>1</b>\n</a>", r));
    EXPECT_EQ(r.events, (Events{"<a", "'\n  '", "<b", "'1'", "/b", "'\n'", "/a"}));
}

TEST(Sax, MalformedInputStopsWithTheErrorPosition) {
    LogCapture log;
    Recorder r;
    EXPECT_FALSE(parse("<a>\n<b>ok</b>\n<c>cut</d></a>", r));
    // Events from before the fault stay delivered, but the text "cut" is missing: the tag after it
    // is the one that fails.
    EXPECT_EQ(r.events, (Events{"<a", "'\n'", "<b", "'ok'", "/b", "'\n'", "<c"}));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("mismatched tag"), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[0].find("line 3"), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[0].find("column"), std::string::npos) << log.lines[0];
}

TEST(Sax, TruncatedDocumentFailsWithoutItsCutText) {
    LogCapture log;
    for (const char* xml : {"", "<a>12", "<a", "<a b=\"1", "text only"}) {
        Recorder r;
        EXPECT_FALSE(parse(xml, r)) << xml;
        // A number cut off by the end of input could pass for a complete one, so the text must not
        // reach the delegate.
        for (const auto& e : r.events) EXPECT_NE(e, "'12'") << xml;
    }
}

TEST(Sax, ExternalEntitiesAreNeverLoaded) {
    LogCapture log;
    Recorder r;
    // The declaration alone is accepted and <a> opens; the reference &e; is what ends the parse.
    EXPECT_FALSE(parse("<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/hostname\">]><a>&e;</a>", r));
    EXPECT_EQ(r.events, (Events{"<a"}));
    EXPECT_FALSE(log.lines.empty());
}

TEST(Sax, ExternalDtdIsNotFetchedButTheDocumentReads) {
    // Property lists name a DTD on the network; it must be ignored, not loaded.
    Recorder r;
    EXPECT_TRUE(
        parse("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC "
              "\"-//Apple//DTD PLIST 1.0//EN\" \"http://127.0.0.1:9/p.dtd\">\n"
              "<plist version=\"1.0\"><dict/></plist>",
              r));
    EXPECT_EQ(r.events, (Events{"<plist version=1.0", "<dict", "/dict", "/plist"}));
}

TEST(Sax, InternalEntitiesExpandWithinBounds) {
    Recorder r;
    EXPECT_TRUE(parse("<!DOCTYPE a [<!ENTITY n \"Morsel\">]><a>&n;maw</a>", r));
    EXPECT_EQ(r.events, (Events{"<a", "'Morselmaw'", "/a"}));
}

TEST(Sax, EntityExpansionBombIsRefused) {
    std::string xml = "<!DOCTYPE b [<!ENTITY l0 \"hahahahahahahahahaha\">";
    // Each level names the one below ten times, so l9 stands for 10^9 copies of the 20 characters
    // in l0.
    for (int i = 1; i <= 9; ++i) {
        xml += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j) xml += "&l" + std::to_string(i - 1) + ";";
        xml += "\">";
    }
    xml += "]><b>&l9;</b>";  // 20 GB if expanded
    LogCapture log;
    Recorder r;
    EXPECT_FALSE(parse(xml, r));
    ASSERT_FALSE(log.lines.empty());
    EXPECT_NE(log.lines[0].find("amplification"), std::string::npos) << log.lines[0];
}

std::string nested(int depth) {
    std::string xml;
    for (int i = 0; i < depth; ++i) xml += "<n>";
    for (int i = 0; i < depth; ++i) xml += "</n>";
    return xml;
}

TEST(Sax, ElementsNestedPastTheLimitEndTheParseWithAReason) {
    LogCapture log;
    struct Case {
        int depth;
        bool ok;
    };
    // The limit itself passes and one more fails; 400000 must stop at the same element, not merely
    // fail.
    for (const Case& c : {Case{eng::SaxParser::kMaxDepth, true},
                          Case{eng::SaxParser::kMaxDepth + 1, false}, Case{400000, false}}) {
        Recorder r;
        eng::SaxParser parser(r);
        const std::string xml = nested(c.depth);
        EXPECT_EQ(parser.parse(xml.data(), xml.size()), c.ok) << c.depth;
        if (c.ok) {
            EXPECT_EQ(parser.error(), "");
            EXPECT_EQ(r.events.size(), 2u * static_cast<size_t>(c.depth));
            continue;
        }
        EXPECT_NE(parser.error().find("nested deeper than 256"), std::string::npos)
            << parser.error();
        // Nothing past the limit reaches the delegate.
        EXPECT_EQ(r.events.size(), static_cast<size_t>(eng::SaxParser::kMaxDepth)) << c.depth;
    }
    // The two failing depths log one line each and the passing one logs nothing.
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_NE(log.lines[0].find("line 1, column"), std::string::npos) << log.lines[0];
}

TEST(Sax, ErrorIsClearedByTheNextGoodParse) {
    LogCapture log;
    Recorder r;
    eng::SaxParser parser(r);
    // The lengths are counted by hand and must match the literals.
    EXPECT_FALSE(parser.parse("<a>", 3));
    EXPECT_NE(parser.error(), "");
    EXPECT_TRUE(parser.parse("<a/>", 4));
    EXPECT_EQ(parser.error(), "");
}

TEST(Sax, LongTextAcrossInputSlicesIsOneRun) {
    const std::string body(3 * 1024 * 1024 + 17, 'q');
    Recorder r;
    EXPECT_TRUE(parse("<a>" + body + "</a>", r));
    // Start, text, end: a reader that passed on each slice of input separately would produce more
    // than three events.
    ASSERT_EQ(r.events.size(), 3u);
    EXPECT_EQ(r.events[1], "'" + body + "'");
}

}  // namespace
