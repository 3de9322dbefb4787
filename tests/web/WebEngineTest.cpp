// The engine services the browser build provides its own way, run inside Chromium: the
// XML reader on the page's parser gives the events the desktop's gives, the picture
// decoders read the game's files and refuse broken ones, and the host answers read the
// browser's language.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Sax.h"
#include "engine/SaxTestSupport.h"
#include "platform/web/WebHost.h"

namespace {

using saxtest::LogCapture;
using saxtest::Recorder;

using Events = std::vector<std::string>;

TEST(WebSax, GivesTheDesktopsEvents) {
    struct Case {
        const char* xml;
        Events events;
    };
    const Case cases[] = {
        // Attributes, entities, character references and CDATA in one run per stretch.
        {"<?xml version=\"1.0\"?>\n<a k=\"1\" j=\"x &amp; y\">a &amp; b\nc&#65;"
         "<![CDATA[<d>]]><b/>tail</a>\n",
         {"<a k=1 j=x & y", "'a & b\ncA<d>'", "<b", "/b", "'tail'", "/a"}},
        // White space between elements is text too.
        {"<a>\n  <b>1</b>\n</a>", {"<a", "'\n  '", "<b", "'1'", "/b", "'\n'", "/a"}},
        // Comments and processing instructions split no run.
        {"<a>x<!-- note -->y<?pi data?>z</a>", {"<a", "'xyz'", "/a"}},
        // Internal entities expand.
        {"<!DOCTYPE a [<!ENTITY n \"Morsel\">]><a>&n;maw</a>", {"<a", "'Morselmaw'", "/a"}},
        // A DTD named on the network is not fetched, and the document reads.
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC "
         "\"-//Apple//DTD PLIST 1.0//EN\" \"http://127.0.0.1:9/p.dtd\">\n"
         "<plist version=\"1.0\"><dict/></plist>",
         {"<plist version=1.0", "<dict", "/dict", "/plist"}},
        // UTF-8 text and names stay bytes for bytes.
        {"<t v=\"\xc3\xa9t\xc3\xa9\">\xe2\x82\xac 5</t>", {"<t v=\xc3\xa9t\xc3\xa9", "'\xe2\x82\xac 5'", "/t"}},
    };
    for (const Case& c : cases) {
        Recorder r;
        eng::SaxParser parser(r);
        EXPECT_TRUE(parser.parse(c.xml, std::char_traits<char>::length(c.xml))) << c.xml;
        EXPECT_EQ(r.events, c.events) << c.xml;
        EXPECT_EQ(parser.error(), "") << c.xml;
    }
}

TEST(WebSax, MalformedAndTruncatedDocumentsFailWithAReasonAndNoEvents) {
    for (const char* xml : {"", "<a>12", "<a", "<a b=\"1", "text only", "<a>\n<b>ok</b>\n<c>cut</d></a>",
                            "<a></a><b/>"}) {
        LogCapture log;
        Recorder r;
        eng::SaxParser parser(r);
        EXPECT_FALSE(parser.parse(xml, std::char_traits<char>::length(xml))) << xml;
        EXPECT_TRUE(r.events.empty()) << xml;
        EXPECT_NE(parser.error(), "") << xml;
        ASSERT_EQ(log.lines.size(), 1u) << xml;
        EXPECT_NE(log.lines[0].find("XML parse error"), std::string::npos) << log.lines[0];
    }
    // The next good document clears the error.
    Recorder r;
    eng::SaxParser parser(r);
    EXPECT_TRUE(parser.parse("<a/>", 4));
    EXPECT_EQ(parser.error(), "");
}

TEST(WebSax, ExternalEntitiesAreNeverLoaded) {
    LogCapture log;
    Recorder r;
    eng::SaxParser parser(r);
    const std::string xml = "<!DOCTYPE a [<!ENTITY e SYSTEM \"/index.html\">]><a>&e;</a>";
    parser.parse(xml.data(), xml.size());
    // Whether the page's parser refuses the reference or leaves it empty, nothing of the
    // named file (the page itself, which the server would hand out) comes in.
    for (const auto& e : r.events) EXPECT_EQ(e.find("canvas"), std::string::npos) << e;
}

TEST(WebSax, AnEntityBombIsRefused) {
    std::string xml = "<!DOCTYPE b [<!ENTITY l0 \"hahahahahahahahahaha\">";
    for (int i = 1; i <= 9; ++i) {
        xml += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j) xml += "&l" + std::to_string(i - 1) + ";";
        xml += "\">";
    }
    xml += "]><b>&l9;</b>";  // 20 GB if expanded
    LogCapture log;
    Recorder r;
    eng::SaxParser parser(r);
    EXPECT_FALSE(parser.parse(xml.data(), xml.size()));
    EXPECT_FALSE(log.lines.empty());
}

std::string nested(int depth) {
    std::string xml;
    for (int i = 0; i < depth; ++i) xml += "<n>";
    for (int i = 0; i < depth; ++i) xml += "</n>";
    return xml;
}

TEST(WebSax, ElementsNestedPastTheLimitEndTheParseWithAReason) {
    LogCapture log;
    for (int depth : {eng::SaxParser::kMaxDepth, eng::SaxParser::kMaxDepth + 1, 100000}) {
        Recorder r;
        eng::SaxParser parser(r);
        const std::string xml = nested(depth);
        const bool ok = depth <= eng::SaxParser::kMaxDepth;
        EXPECT_EQ(parser.parse(xml.data(), xml.size()), ok) << depth;
        if (ok) {
            EXPECT_EQ(r.events.size(), 2u * static_cast<size_t>(depth));
            continue;
        }
        EXPECT_NE(parser.error(), "") << depth;
        // Nothing past the limit reaches the delegate.
        EXPECT_LE(r.events.size(), static_cast<size_t>(eng::SaxParser::kMaxDepth)) << depth;
        if (depth == eng::SaxParser::kMaxDepth + 1) {
            // Just past it the limit is ours: what came before it was delivered. (Far past
            // it the page's parser refuses the document itself, before any event.)
            EXPECT_NE(parser.error().find("nested deeper than 256"), std::string::npos)
                << parser.error();
            EXPECT_EQ(r.events.size(), static_cast<size_t>(eng::SaxParser::kMaxDepth));
        }
    }
}

TEST(WebSax, LongTextIsOneRun) {
    const std::string body(3 * 1024 * 1024 + 17, 'q');
    const std::string xml = "<a>" + body + "</a>";
    Recorder r;
    eng::SaxParser parser(r);
    EXPECT_TRUE(parser.parse(xml.data(), xml.size()));
    ASSERT_EQ(r.events.size(), 3u);
    EXPECT_EQ(r.events[1], "'" + body + "'");
}

std::vector<uint8_t> readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(WebImage, DecodesTheGamesPicturesAndRefusesBrokenOnes) {
    for (const char* path : {"/fixtures/picture.png", "/fixtures/picture.jpg"}) {
        const std::vector<uint8_t> bytes = readFile(path);
        ASSERT_GT(bytes.size(), 100u) << path;
        int w = 0, h = 0;
        ASSERT_TRUE(eng::readImageSize(bytes.data(), bytes.size(), w, h)) << path;
        eng::Image image;
        std::string why;
        ASSERT_TRUE(eng::decodeImage(bytes.data(), bytes.size(), image, &why)) << path << ": " << why;
        EXPECT_EQ(image.width, w) << path;
        EXPECT_EQ(image.height, h) << path;
        ASSERT_EQ(image.rgba.size(), static_cast<size_t>(w) * static_cast<size_t>(h) * 4) << path;
        // Both pictures are opaque and not of one colour.
        bool opaque = true, varied = false;
        for (size_t i = 0; i < image.rgba.size(); i += 4) {
            opaque = opaque && image.rgba[i + 3] == 255;
            varied = varied || image.rgba[i] != image.rgba[0] || image.rgba[i + 1] != image.rgba[1];
        }
        EXPECT_TRUE(opaque) << path;
        EXPECT_TRUE(varied) << path;
        // Cut to a tenth, the file fails and leaves nothing behind.
        eng::Image cut;
        EXPECT_FALSE(eng::decodeImage(bytes.data(), bytes.size() / 10, cut, &why)) << path;
        EXPECT_TRUE(cut.rgba.empty()) << path;
        EXPECT_NE(why, "") << path;
    }
}

TEST(WebImage, ATooLargePictureIsRefusedBeforeItsPixels) {
    std::vector<uint8_t> bytes = readFile("/fixtures/picture.png");
    ASSERT_GT(bytes.size(), 24u);
    // The width in the PNG header (bytes 16..19, big-endian) made 100000.
    bytes[16] = 0;
    bytes[17] = 0x01;
    bytes[18] = 0x86;
    bytes[19] = 0xa0;
    eng::Image image;
    std::string why;
    EXPECT_FALSE(eng::decodeImage(bytes.data(), bytes.size(), image, &why));
    EXPECT_TRUE(image.rgba.empty());
    EXPECT_NE(why, "");
}

TEST(WebHost, LanguageOfATag) {
    struct Case {
        const char* tag;
        const char* code;
    };
    for (const Case& c : {Case{"fr-CA", "fr"}, Case{"FR", "fr"}, Case{"en-US", "en"}, Case{"de", "de"},
                          Case{"", "en"}, Case{"x", "en"}, Case{"fra", "en"}, Case{"1a-b", "en"},
                          Case{"zh_Hant", "zh"}}) {
        EXPECT_EQ(eng::web::languageFromTag(c.tag), c.code) << c.tag;
    }
}

}  // namespace
