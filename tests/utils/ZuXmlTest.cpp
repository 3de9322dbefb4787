/*
 * Checks the XML tree, its writer and its reader. A ZuXml has a root node above the top-level
 * elements; reading turns the input into start, text and end events that grow the tree from
 * currentNode, and getFlattenValue or serialize turn nodes back into text. Reading answers true
 * even for damaged input, so these tests look at the tree, at getReadError or at captured log
 * lines instead. The file tests also depend on the shared eng::Files, which their fixture points
 * at a temporary directory and resets afterwards.
 */
#include "utils/ZuXml.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Sax.h"
#include "support/TempDir.h"

namespace {

// Collects the log lines of one test.
class LogCapture {
public:
    LogCapture() {
        // The sink refers to this object by its address, so a capture must stay where it was built
        // for as long as it is installed.
        mPrevious = eng::setLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    // Puts the earlier sink back before the lines go away; otherwise the next log call would write
    // into a destroyed object. Nested captures must therefore end in reverse order, as local
    // variables do.
    ~LogCapture() { eng::setLogSink(std::move(mPrevious)); }
    bool contains(const std::string& part) const {
        for (const auto& line : lines) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }
    std::vector<std::string> lines;

private:
    eng::LogSink mPrevious;
};

TEST(ZuXmlWrite, CompactForm) {
    ZuXml xml;
    // appendChild returns the new node, which belongs to its parent: calls can be chained and the
    // test deletes nothing.
    ZuXmlNode* config = xml.getRootNode()->appendChild("config");
    config->appendChild("id")->setValue("abc");
    config->appendChild("n");
    EXPECT_EQ(xml.getRootNode()->getFlattenValue(), "<config><id>abc</id><n/></config>");
}

TEST(ZuXmlWrite, ShortFormAndContainerValues) {
    ZuXmlNode a("a");
    a.setAttrValue("k", "v");
    EXPECT_EQ(a.serialize(), "<a k=\"v\"/>");

    // A container writes only its children.
    ZuXmlNode b("b");
    b.setValue("dropped");
    b.appendChild("c")->setValue(5L);
    EXPECT_EQ(b.serialize(), "<b><c>5</c></b>");
    // getFlattenValue writes what is inside a node, serialize also writes the node's own tag. On
    // the root node, the former therefore gives the document's top-level elements.
    EXPECT_EQ(b.getFlattenValue(), "<c>5</c>");

    // Top-level elements follow each other, attributes keep their order and duplicates.
    ZuXmlNode root;
    ZuXmlNode* first = root.appendChild("x");
    first->setAttrs({"p", "q", "p"}, {"1", "2", "3"});
    root.appendChild("y")->setValue("t");
    EXPECT_EQ(root.getFlattenValue(), "<x p=\"1\" q=\"2\" p=\"3\"/><y>t</y>");
}

TEST(ZuXmlRead, BuildsTheTreeWithTrimmedNamesAttributesAndText) {
    ZuXml xml;
    EXPECT_TRUE(
        xml.read("<root>\n  <level id=\" 3 \" goal=\"score\">\n    <name>\n\t First \r\n"
                 "</name>\n    <empty/>\n  </level>\n  <level id=\"4\"/>\n</root>",
                 false));
    const ZuXmlNode* root = xml.getRootNode()->getChildByType("root");
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getChildCount(), 2);
    const ZuXmlNode* level = root->getChildByIndex(0);
    EXPECT_EQ(level->attrNames, (std::vector<std::string>{"id", "goal"}));
    EXPECT_EQ(level->attrValues, (std::vector<std::string>{"3", "score"}));
    EXPECT_EQ(level->getChildValueByType("name"), "First");
    // An element without text and a missing element both read as an empty string here;
    // getChildByType tells them apart, since it returns null for a missing one.
    EXPECT_EQ(level->getChildValueByType("empty"), "");
    EXPECT_EQ(root->getChildByIndex(1)->getAttrValue("id", 0L), 4);
    // Trimmed values without reserved characters come back unchanged.
    EXPECT_EQ(xml.getRootNode()->getFlattenValue(),
              "<root><level id=\"3\" goal=\"score\"><name>First</name><empty/></level>"
              "<level id=\"4\"/></root>");
}

TEST(ZuXmlRead, EntitiesAreDecodedAndTheLastTextRunWins) {
    ZuXml xml;
    xml.read("<a t=\"&lt;&amp;&gt;&quot;&apos;\">one<b/> tw&#111; &amp; three <![CDATA[<x>]]></a>",
             false);
    const ZuXmlNode* a = xml.getRootNode()->getChildByType("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getAttrValue("t"), "<&>\"'");
    // The empty element ends the first run, so "one" is replaced by what follows. Within that
    // second run the character reference, the entity and the CDATA section are joined into one
    // text before its outer blanks are trimmed.
    EXPECT_EQ(a->getValue(), "two & three <x>");
}

TEST(ZuXmlRoundTrip, ReservedCharactersReadBackIdentically) {
    const std::vector<std::string> values = {
        "Tom & Jerry", "<script>",
        "a > b",       "say \"hi\"",
        "it's",        "&amp; stays literal",
        "]]>",         "caf\xC3\xA9 \xF0\x9F\x8D\xAC",
        "two\nlines",  "tab\there",
        "cr\r\nlf",
    };
    // Each value goes through both an attribute and an element, because XML treats them
    // differently: a parser turns a raw line feed or tab in an attribute into a space, and a raw
    // CR LF into a single LF, so the writer has to escape them. A literal "&amp;" must have its
    // ampersand escaped again or it would read back as a bare one. No value starts or ends with a
    // blank, since reading trims those.
    for (const auto& v : values) {
        ZuXml out;
        ZuXmlNode* player = out.getRootNode()->appendChild("player");
        player->setAttrValue("name", v);
        player->appendChild("nick")->setValue(v);
        ZuXml in;
        in.read(out.getRootNode()->getFlattenValue(), false);
        const ZuXmlNode* back = in.getRootNode()->getChildByType("player");
        ASSERT_NE(back, nullptr) << v;
        EXPECT_EQ(back->getAttrValue("name"), v);
        EXPECT_EQ(back->getChildValueByType("nick"), v);
    }
}

TEST(ZuXmlRoundTrip, BytesXmlCannotCarryNeverMakeTheDocumentUnreadable) {
    // Control characters, a lone continuation byte, a truncated sequence, a CESU-style
    // surrogate: each becomes U+FFFD and the rest of the document survives.
    const std::vector<std::string> values = {"a\x01z", "a\x80z", "a\xE2\x82z", "a\xED\xA0\x80z",
                                             std::string("a\0z", 3)};
    for (const auto& v : values) {
        ZuXml out;
        ZuXmlNode* player = out.getRootNode()->appendChild("player");
        player->setAttrValue("name", v);
        // Written after the damaged name, so finding its value shows that the parser got past the
        // bad bytes.
        player->appendChild("coins")->setValue(250L);
        ZuXml in;
        in.read(out.getRootNode()->getFlattenValue(), false);
        const ZuXmlNode* back = in.getRootNode()->getChildByType("player");
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->getChildValueByType("coins"), "250");
        // Only the ends and the presence of a U+FFFD, whose UTF-8 bytes are EF BF BD, are checked,
        // so the number of replacements for one bad sequence is left open.
        const std::string name = back->getAttrValue("name");
        EXPECT_EQ(name.front(), 'a');
        EXPECT_EQ(name.back(), 'z');
        EXPECT_NE(name.find("\xEF\xBF\xBD"), std::string::npos);
    }
}

TEST(ZuXmlNode, Lookups) {
    ZuXmlNode n("n");
    // The fallback depends on whether the attribute is present, not on whether its value is
    // usable: "abc" read as a number gives 0, not the fallback 7. " 12x" gives 12, as the blank is
    // skipped and reading stops at the x.
    n.setAttrs({"empty", "text", "num"}, {"", "abc", " 12x"});
    EXPECT_TRUE(n.hasAttr("empty"));
    EXPECT_FALSE(n.hasAttr("missing"));
    EXPECT_EQ(n.getAttrValue("missing"), "");
    EXPECT_EQ(n.getAttrValue("missing", "fb"), "fb");
    EXPECT_EQ(n.getAttrValue("empty", "fb"), "");
    EXPECT_EQ(n.getAttrValue("empty", 7), 0);  // present, so no fallback
    EXPECT_EQ(n.getAttrValue("text", 7), 0);
    EXPECT_EQ(n.getAttrValue("num", 7), 12);
    EXPECT_EQ(n.getAttrValue("missing", 7), 7);
    EXPECT_EQ(n.getChildValueByType("missing"), "");
    // Callers must test this result before using it, unlike the value lookups, which answer with
    // an empty string.
    EXPECT_EQ(n.getChildByType("missing"), nullptr);
}

TEST(ZuXmlNode, SetAttrValueReplacesEveryMatchOrAppends) {
    ZuXmlNode n("n");
    n.setAttrs({"a", "b", "a"}, {"1", "2", "3"});
    // Both attributes named "a" change, and the order stays. A name not yet there, like "c" below,
    // goes to the end of both lists.
    n.setAttrValue("a", "x");
    n.setAttrValue("c", 9L);
    EXPECT_EQ(n.attrNames, (std::vector<std::string>{"a", "b", "a", "c"}));
    EXPECT_EQ(n.attrValues, (std::vector<std::string>{"x", "2", "x", "9"}));

    // Sequences of different lengths are brought back into step.
    n.setAttrs({"p", "q"}, {"1"});
    // Names and values are two lists paired by index. The names decide the length: a missing value
    // is filled with an empty string, and a surplus one, as in the next case, is dropped.
    EXPECT_EQ(n.attrValues, (std::vector<std::string>{"1", ""}));
    n.setAttrs({"p"}, {"1", "2"});
    EXPECT_EQ(n.attrValues, (std::vector<std::string>{"1"}));
}

TEST(ZuXmlNode, ChildrenAndCopies) {
    ZuXmlNode list("list");
    for (const char* name : {"a", "b", "c"}) list.appendChild(name)->setValue(name);
    EXPECT_EQ(list.getChildByIndex(0)->getParent(), &list);
    // Later children move down one place, so "c" goes from index 2 to 1 and an index kept from
    // before the call no longer fits.
    list.removeChildByIndex(1);
    ASSERT_EQ(list.getChildCount(), 2);
    EXPECT_EQ(list.getChildByIndex(1)->getType(), "c");

    // Copying takes the children along as separate nodes: the change below reaches the copy and
    // leaves the original list as it was.
    ZuXmlNode copy = list;
    copy.getChildByIndex(0)->setValue("changed");
    EXPECT_EQ(list.getChildValueByType("a"), "a");
    EXPECT_EQ(copy.serialize(), "<list><a>changed</a><c>c</c></list>");
    EXPECT_EQ(ZuXmlNode("i").serialize(), "<i/>");
    EXPECT_EQ(list.appendArrayItem()->getType(), "__arrayItem__");
}

// The closing tag "nam" does not match the open "name" element. Elements closed before that point
// keep their values, and the log gives the parser's reason with its line number.
TEST(ZuXmlRead, MalformedInputKeepsWhatCameBeforeTheFault) {
    LogCapture log;
    ZuXml xml;
    EXPECT_TRUE(
        xml.read("<config><coins>120</coins><lives>5</lives><name>x</nam></config>", false));
    const ZuXmlNode* config = xml.getRootNode()->getChildByType("config");
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->getChildValueByType("coins"), "120");
    EXPECT_EQ(config->getChildValueByType("lives"), "5");
    EXPECT_TRUE(log.contains("mismatched tag"));
    EXPECT_TRUE(log.contains("line 1"));
}

TEST(ZuXmlRead, TruncatedAnswerDoesNotStoreAPartialNumber) {
    LogCapture log;
    ZuXml xml;
    xml.read("<r><coins>1234</coins><gems>98", false);
    const ZuXmlNode* r = xml.getRootNode()->getChildByType("r");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->getChildValueByType("coins"), "1234");
    // The start tag was seen, so the element exists, but its text was cut off before any closing
    // tag. It stays empty, because "98" could be the beginning of a longer number.
    ASSERT_NE(r->getChildByType("gems"), nullptr);
    EXPECT_EQ(r->getChildValueByType("gems"), "");
    EXPECT_FALSE(log.lines.empty());
}

TEST(ZuXmlRead, EmptyAndGarbageInputLeaveAnEmptyTree) {
    LogCapture log;
    for (const char* text : {"", "not xml at all", "<", "<<a/>"}) {
        ZuXml xml;
        EXPECT_TRUE(xml.read(text, false));
        EXPECT_EQ(xml.getRootNode()->getChildCount(), 0) << text;
    }
}

TEST(ZuXmlRead, TextStopsAtTheFirstZeroByte) {
    ZuXml xml;
    // The length of 13 covers 8 bytes for the first element, the zero byte and 4 for the second.
    // Without it the string would already end at the zero and the test would prove nothing.
    xml.read(std::string("<a>1</a>\0<b/>", 13), false);
    EXPECT_EQ(xml.getRootNode()->getChildCount(), 1);
}

// Builds one element inside the other, depth levels in all, with no text in the innermost.
std::string nestedText(size_t depth) {
    std::string xml;
    for (size_t i = 0; i < depth; ++i) xml += "<n>";
    for (size_t i = 0; i < depth; ++i) xml += "</n>";
    return xml;
}

// A level, configuration or answer nested far deeper than any real one is refused with its
// reason, and the part read before the limit is taken apart without exhausting the stack.
TEST(ZuXmlRead, NestingPastTheLimitIsRefusedWithItsReason) {
    LogCapture log;
    ZuXml deepest;
    // Exactly kMaxDepth levels must still be accepted; the first depth in the loop further down is
    // one more, so the two cases pin the limit from both sides.
    const std::string allowed = nestedText(eng::SaxParser::kMaxDepth);
    deepest.read(allowed, false);
    EXPECT_EQ(deepest.getReadError(), "");
    // Written back the same, the innermost element in its short form.
    const size_t depth = eng::SaxParser::kMaxDepth;
    std::string shortForm;
    for (size_t i = 1; i < depth; ++i) shortForm += "<n>";
    shortForm += "<n/>";
    for (size_t i = 1; i < depth; ++i) shortForm += "</n>";
    EXPECT_EQ(deepest.getRootNode()->getFlattenValue(), shortForm);

    // The second depth is far past the limit, large enough to show up code that uses stack for
    // each level. The expected reason spells out 256 while the depths come from kMaxDepth, so a
    // change of the limit has to consider both.
    for (size_t depth : {size_t{eng::SaxParser::kMaxDepth} + 1, size_t{400000}}) {
        ZuXml xml;
        EXPECT_TRUE(xml.read(nestedText(depth), false));
        EXPECT_NE(xml.getReadError().find("nested deeper than 256"), std::string::npos)
            << depth << ": " << xml.getReadError();
    }
}

// Reading still answers true, but a caller that must tell a damaged document from a short
// one learns why it is not whole.
TEST(ZuXmlRead, TheReasonADocumentIsNotWholeIsKept) {
    LogCapture log;
    // The reason is a part of the expected message; an empty one stands for a document that must
    // read without error.
    struct Case {
        std::string bytes;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"<level nbStrokes=\"5\"><map data=\"[[[1,0,1,0,0]]]\"/></lev", "line 1"},
        {std::string("<level>\0</level>", 17), "not well-formed"},
        {"", "no element found"},
        {"<!DOCTYPE l [<!ENTITY e SYSTEM \"file:///etc/hostname\">]><l>&e;</l>", "line 1"},
        {"<level/>", ""},
    };
    for (const Case& c : cases) {
        ZuXml xml;
        // Unlike read, readBytes does not stop at a zero byte: the parser meets it and reports the
        // document as not well-formed.
        xml.readBytes(c.bytes);
        // An empty reason needs its own branch, because searching for an empty string succeeds in
        // every message and would let a wrong error through.
        if (c.reason.empty()) {
            EXPECT_EQ(xml.getReadError(), "") << c.bytes;
        } else {
            EXPECT_NE(xml.getReadError().find(c.reason), std::string::npos)
                << c.bytes << " -> " << xml.getReadError();
        }
    }
    // A good read clears the previous verdict.
    ZuXml xml;
    // An element left open is an error, so there is a verdict for the next read to clear.
    xml.readBytes("<a>");
    EXPECT_NE(xml.getReadError(), "");
    xml.readBytes("<a/>");
    EXPECT_EQ(xml.getReadError(), "");
}

// Trees built in code have no parser to bound them: writing and destroying one of any
// depth walks it without recursion.
TEST(ZuXmlNode, AVeryDeepTreeIsWrittenAndDestroyed) {
    constexpr size_t kDepth = 400000;
    {
        // The inner block destroys the tree before the test ends, so the destructor is put to the
        // test along with the writer.
        ZuXml xml;
        ZuXmlNode* node = xml.getRootNode()->appendChild("r");
        // Starts at 1 because "r" is the first level: kDepth levels are one "r" and kDepth - 1
        // elements named "a".
        for (size_t i = 1; i < kDepth; ++i) node = node->appendChild("a");
        node->setValue("x");
        const std::string written = xml.getRootNode()->getFlattenValue();
        // In order: 3 bytes for the opening r, 3 for each opening a, 1 for the x, 4 for each
        // closing a and 4 for the closing r.
        ASSERT_EQ(written.size(), 3 + (kDepth - 1) * 3 + 1 + (kDepth - 1) * 4 + 4);
        EXPECT_EQ(written.substr(0, 9), "<r><a><a>");
        // The opening tags end at 3 + (kDepth - 1) * 3. Stepping back 6 bytes shows the last two
        // of them, then the text and the first closing tag, 11 bytes in all.
        EXPECT_EQ(written.substr(3 + (kDepth - 1) * 3 - 6, 11), "<a><a>x</a>");
        EXPECT_EQ(written.substr(written.size() - 12), "</a></a></r>");
        // Percent-encoded: "r":{"a":{ ... "a":"x"}}
        const std::string json = xml.getRootNode()->getChildByType("r")->getAsJsonUrl();
        EXPECT_EQ(json.substr(0, 26), "%22r%22%3A%7B%22a%22%3A%7B");
        // Only the innermost element has a text instead of children, so this pair of name and
        // value occurs once and marks where the closing braces begin.
        const std::string leaf = "%22a%22%3A%22x%22";
        const size_t at = json.find(leaf);
        ASSERT_NE(at, std::string::npos);
        // One closing brace for the root and for every element but the leaf.
        EXPECT_EQ(json.size() - at - leaf.size(), (kDepth - 1) * 3);
        EXPECT_EQ(json.substr(json.size() - 6), "%7D%7D");
    }
}

// Hooks are virtual: a derived document sees every event the reader produces.
class CountingXml : public ZuXml {
public:
    // Each override notes the event and then calls the base version; without that call the tree
    // would not be built.
    void didStartElement(const std::string& name, const std::vector<std::string>& names,
                         const std::vector<std::string>& values) override {
        events.push_back("start " + name);
        ZuXml::didStartElement(name, names, values);
    }
    void foundCharacters(const std::string& text) override {
        events.push_back("text " + text);
        ZuXml::foundCharacters(text);
    }
    void didEndElement(const std::string& name) override {
        events.push_back("end " + name);
        ZuXml::didEndElement(name);
    }
    std::vector<std::string> events;
};

TEST(ZuXmlRead, EventsReachTheDocumentHooks) {
    CountingXml xml;
    xml.read("<a> <b>x</b></a>", false);
    // The hooks get text that is already trimmed: the blank between the two opening tags still
    // arrives, as an event with an empty string. Nothing stands between the two closing tags, so
    // no text event comes there.
    EXPECT_EQ(xml.events, (std::vector<std::string>{"start a", "text ", "start b", "text x",
                                                    "end b", "end a"}));
}

TEST(ZuXmlRead, EventsAboveTheRootAreIgnored) {
    ZuXml xml;
    // No element is open, so this end event moves currentNode from the root to above it, which is
    // null. The start and text events that follow must cope with that null and add nothing.
    xml.didEndElement("stray");
    EXPECT_EQ(xml.currentNode, nullptr);
    xml.didStartElement("lost", {}, {});
    xml.foundCharacters("lost");
    EXPECT_EQ(xml.getRootNode()->getChildCount(), 0);
}

class ZuXmlFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An empty path would mean there is no directory to work in; a failed assertion in SetUp
        // keeps the test body from running.
        ASSERT_FALSE(dir.path().empty());
        // eng::Files is shared by the whole process, so whatever an earlier test set is dropped
        // before this directory is put in.
        eng::Files::get().reset();
        eng::Files::get().setWritableDir(dir.path());
    }
    // Runs while dir still exists, so the shared object does not go on using a directory that
    // belonged to a finished test.
    void TearDown() override { eng::Files::get().reset(); }
    TempDir dir;
};

TEST_F(ZuXmlFileTest, WriteThenReadAFileByNameAndByPath) {
    ZuXml out;
    ZuXmlNode* config = out.getRootNode()->appendChild("config");
    config->setAttrValue("v", "1.6");
    config->appendChild("name")->setValue("A & B");
    // write puts the root's children in the file with no wrapper around them, while writeNode,
    // used below, includes the tag of the node it is given.
    ASSERT_TRUE(out.write(dir.file("config.1.6.xml")));
    EXPECT_EQ(dir.read("config.1.6.xml"), "<config v=\"1.6\"><name>A &amp; B</name></config>");
    ASSERT_TRUE(out.writeNode(*config->getChildByType("name"), dir.file("name.xml")));
    EXPECT_EQ(dir.read("name.xml"), "<name>A &amp; B</name>");

    // A bare name is looked up in the writable directory set by the fixture, and a full path is
    // taken as it is; both must give the same tree.
    for (const std::string& name : {std::string("config.1.6.xml"), dir.file("config.1.6.xml")}) {
        ZuXml in;
        // The second argument chooses what the first one means: true for a file name, false for
        // the document text itself.
        EXPECT_TRUE(in.read(name, true));
        EXPECT_EQ(in.getRootNode()->getFlattenValue(), out.getRootNode()->getFlattenValue());
    }
}

TEST_F(ZuXmlFileTest, MissingFileIsLoggedAndLeavesAnEmptyTree) {
    LogCapture log;
    ZuXml xml;
    // A missing file still answers true, so only the log and getReadError tell it from an empty
    // document.
    EXPECT_TRUE(xml.read("remote_world.xml", true));
    EXPECT_EQ(xml.getRootNode()->getChildCount(), 0);
    EXPECT_TRUE(log.contains("remote_world.xml"));
    EXPECT_EQ(xml.getReadError(), "can not read remote_world.xml");
}

TEST_F(ZuXmlFileTest, UnwritablePathReportsFailure) {
    LogCapture log;
    ZuXml xml;
    xml.getRootNode()->appendChild("a");
    const std::string path = dir.file("no/such/dir/file.xml");
    // Writing does not create the missing directories, and unlike reading it reports the failure
    // through its result.
    EXPECT_FALSE(xml.write(path));
    EXPECT_FALSE(xml.writeNode(*xml.getRootNode()->getChildByIndex(0), path));
    EXPECT_TRUE(log.contains("can not create file " + path));
}

}  // namespace
