/*
 * Builds a tree of nodes from XML and writes such a tree back as XML, or as JSON for a URL. On
 * reading, parse() hands the bytes to the SAX parser, whose events pass through ZuSAXDelegator to
 * the hooks of ZuXml; these move currentNode one level down at a start tag and one level up at an
 * end tag. Nothing here puts currentNode or the tree back to the start, so a second read adds to
 * what the first one left. On writing, the whole output is gathered in one string before the file
 * is opened.
 */
#include "utils/ZuXml.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/Files.h"
#include "engine/Log.h"
#include "utils/ZuJson.h"
#include "utils/ZuString.h"

namespace {

bool isXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Length of the well-formed UTF-8 sequence at `p` that XML accepts as a character, or 0.
// Control characters other than tab and line ends, surrogates, overlong forms and the two
// non-characters U+FFFE/U+FFFF make any parser reject the whole file.
size_t xmlCharLength(const unsigned char* p, size_t left) {
    const unsigned char c = p[0];
    if (c < 0x80) return (c >= 0x20 || c == '\t' || c == '\n' || c == '\r') ? 1 : 0;
    size_t length = 0;
    uint32_t code = 0;
    // 0xC0 and 0xC1 could only begin overlong forms, so the range starts at 0xC2 and the overlong
    // test below needs no case for two bytes.
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
        code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        code = c & 0x07;
    } else {
        return 0;
    }
    if (left < length) return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        code = (code << 6) | (p[i] & 0x3F);
    }
    // E0 80 AF, for example, decodes to 0x2F, which one byte can hold, so it is refused. F4 90 80
    // 80 decodes to 0x110000 and fails on the upper limit.
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    if (overlong || surrogate || code > 0x10FFFF || code == 0xFFFE || code == 0xFFFF) return 0;
    return length;
}

// Escapes what XML reserves. Inside attributes, tabs and line ends are escaped too: a parser
// turns them into spaces otherwise. Bytes XML cannot carry become U+FFFD, so a stray byte
// from the host can never make the configuration unreadable.
void appendEscaped(std::string& out, const std::string& text, bool attribute) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    for (size_t i = 0; i < size;) {
        const char c = static_cast<char>(p[i]);
        switch (c) {
            case '&':
                out += "&amp;";
                ++i;
                continue;
            case '<':
                out += "&lt;";
                ++i;
                continue;
            case '>':
                out += "&gt;";
                ++i;
                continue;
            case '"':
                out += "&quot;";
                ++i;
                continue;
            // Escaped in text as well, because a parser turns a bare carriage return into a line
            // feed.
            case '\r':
                out += "&#13;";
                ++i;
                continue;
            case '\n':
                out += attribute ? "&#10;" : "\n";
                ++i;
                continue;
            case '\t':
                out += attribute ? "&#9;" : "\t";
                ++i;
                continue;
            default:
                break;
        }
        const size_t length = xmlCharLength(p + i, size - i);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            // Only one byte is passed over, so what follows is judged anew: E2 followed by 'A'
            // gives one U+FFFD and then the A, while E2 82 at the end of the text gives two.
            ++i;
            continue;
        }
        out.append(text, i, length);
        i += length;
    }
}

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

bool writeText(const std::string& text, const std::string& path) {
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "w"));
    if (!file) {
        eng::log("can not create file %s", path.c_str());
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
    // fclose writes out what is still buffered, so a full disk may show only in its result.
    // release() gives up ownership first, or the deleter would close the file a second time. The
    // file is closed even when fwrite fell short.
    const bool closed = std::fclose(file.release()) == 0;
    if (!written || !closed) {
        eng::log("can not write file %s", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

// `text` must end in a zero byte and not be null. White space inside is kept: "\t a b \n" gives "a
// b". For nothing but white space the first loop stops at `end` and the result is empty.
std::string ZuXmlTrim(const char* text) {
    size_t begin = 0;
    size_t end = std::strlen(text);
    while (begin < end && isXmlSpace(text[begin])) ++begin;
    while (end > begin && isXmlSpace(text[end - 1])) --end;
    return std::string(text + begin, end - begin);
}

// --- ZuXmlNode -------------------------------------------------------------------------

ZuXmlNode::~ZuXmlNode() {
    if (children.empty()) return;
    // Each node taken off the list leaves its children on it, so only leaves (and nodes
    // whose children were moved out) are ever destroyed by the vector.
    std::vector<ZuXmlNode> pending = std::move(children);
    while (!pending.empty()) {
        ZuXmlNode node = std::move(pending.back());
        pending.pop_back();
        // The moved-out children stay behind in node.children as shells without children of their
        // own, so the destructor of `node` goes one level further and no more. The noexcept move
        // constructor matters here: with a throwing one the vector would copy whole subtrees as it
        // grows.
        for (auto& child : node.children) pending.push_back(std::move(child));
    }
}

void ZuXmlNode::setValue(long n) {
    value = ZuStringConvert(n);
}

ZuXmlNode* ZuXmlNode::getChildByType(const std::string& childType) {
    for (auto& child : children) {
        if (child.type == childType) return &child;
    }
    return nullptr;
}

const ZuXmlNode* ZuXmlNode::getChildByType(const std::string& childType) const {
    for (const auto& child : children) {
        if (child.type == childType) return &child;
    }
    return nullptr;
}

std::string ZuXmlNode::getChildValueByType(const std::string& childType) const {
    const ZuXmlNode* child = getChildByType(childType);
    return child ? child->value : std::string();
}

bool ZuXmlNode::hasAttr(const std::string& name) const {
    for (const auto& attrName : attrNames) {
        if (attrName == name) return true;
    }
    return false;
}

std::string ZuXmlNode::getAttrValue(const std::string& name) const {
    return getAttrValue(name, std::string());
}

std::string ZuXmlNode::getAttrValue(const std::string& name,
                                    const std::string& fallbackText) const {
    for (size_t i = 0; i < attrNames.size(); ++i) {
        if (attrNames[i] == name) return attrValues[i];
    }
    return fallbackText;
}

long ZuXmlNode::getAttrValue(const std::string& name, long fallbackNumber) const {
    for (size_t i = 0; i < attrNames.size(); ++i) {
        if (attrNames[i] == name) return ZuStringToLong(attrValues[i]);
    }
    return fallbackNumber;
}

void ZuXmlNode::setAttrValue(const std::string& name, const std::string& text) {
    bool found = false;
    for (size_t i = 0; i < attrNames.size(); ++i) {
        if (attrNames[i] != name) continue;
        // The loop goes on after a match since names may repeat, and a later pair left alone would
        // still be written with its old value.
        attrValues[i] = text;
        found = true;
    }
    if (found) return;
    attrNames.push_back(name);
    attrValues.push_back(text);
}

void ZuXmlNode::setAttrValue(const std::string& name, long n) {
    setAttrValue(name, ZuStringConvert(n));
}

void ZuXmlNode::setAttrs(std::vector<std::string> names, std::vector<std::string> values) {
    attrNames = std::move(names);
    attrValues = std::move(values);
    // Other methods index attrValues with a position found in attrNames, so the lengths have to
    // agree.
    attrValues.resize(attrNames.size());
}

ZuXmlNode* ZuXmlNode::appendChild(const std::string& childType) {
    children.emplace_back(childType);
    // Growing the vector may move earlier siblings, after which the parent links of their own
    // children are out of date. Reading is not affected: it climbs only from the open element,
    // whose ancestors stay where they are while their child lists do not change.
    children.back().parent = this;
    return &children.back();
}

void ZuXmlNode::removeChildByIndex(int i) {
    children.erase(children.begin() + i);
}

std::string ZuXmlNode::serialize() const {
    std::string out;
    serializeTo(out);
    return out;
}

std::string ZuXmlNode::getFlattenValue() const {
    std::string out;
    flattenTo(out);
    return out;
}

std::string ZuXmlNode::getAsJsonUrl() const {
    std::string out;
    jsonTo(out);
    return out;
}

namespace {

// Leaves the tag unfinished, so that the caller can end it as an empty element or as a start tag.
void appendOpenTag(std::string& out, const ZuXmlNode& node) {
    out += '<';
    out += node.type;
    for (size_t i = 0; i < node.attrNames.size(); ++i) {
        out += ' ';
        out += node.attrNames[i];
        out += "=\"";
        appendEscaped(out, node.attrValues[i], true);
        out += '"';
    }
}

void appendCloseTag(std::string& out, const ZuXmlNode& node) {
    out += "</";
    out += node.type;
    out += '>';
}

// A container being written: its children from `next` on are still to come.
struct WriteFrame {
    const ZuXmlNode* node;
    size_t next;
    bool isObject;
};

}  // namespace

// The writers walk the tree with a stack of their own, so no depth of document can run
// them out of the program's stack.
void ZuXmlNode::serializeTo(std::string& out) const {
    std::vector<WriteFrame> open;
    // Writes a leaf completely, or the start of a container and a frame for the rest. An element a
    // with two leaves b and c gives the start tag of a, all of b, all of c and, once `next`
    // reaches 2, the end tag of a.
    auto begin = [&out, &open](const ZuXmlNode& node) {
        appendOpenTag(out, node);
        if (node.children.empty()) {
            if (node.value.empty()) {
                out += "/>";
                return;
            }
            out += '>';
            appendEscaped(out, node.value, false);
            appendCloseTag(out, node);
            return;
        }
        out += '>';
        open.push_back({&node, 0, false});
    };
    begin(*this);
    while (!open.empty()) {
        WriteFrame& frame = open.back();
        if (frame.next == frame.node->children.size()) {
            appendCloseTag(out, *frame.node);
            open.pop_back();
            continue;
        }
        // begin may push a frame and so move the stack's storage, leaving `frame` dangling. That
        // is why `next` is raised within the argument, before the call, and `frame` is not used
        // after it.
        begin(frame.node->children[frame.next++]);
    }
}

void ZuXmlNode::flattenTo(std::string& out) const {
    if (children.empty()) {
        appendEscaped(out, value, false);
        return;
    }
    // The root of a document has no type, so only its children are written; a tag of its own would
    // have no name.
    for (const auto& child : children) child.serializeTo(out);
}

void ZuXmlNode::jsonTo(std::string& out) const {
    std::vector<WriteFrame> open;
    auto begin = [&out, &open](const ZuXmlNode& node) {
        if (node.type != kArrayItem) {
            ZuJsonSerializerAppendQuotedString(out, node.type);
            ZuJsonSerializerAppendChar(out, ':');
        }
        if (!node.value.empty() && node.children.empty()) {
            // Only the canonical decimal text of a number is a JSON number: "012" and "+4"
            // stay strings so the server gets back exactly what was stored.
            if (ZuStringConvert(ZuStringToLong(node.value)) == node.value) {
                out += node.value;
            } else {
                ZuJsonSerializerAppendQuotedString(out, node.value);
            }
            return;
        }
        // One child with a name of its own is enough to make an object. Without children the
        // answer stays false, so a node with neither value nor children is written as an empty
        // array.
        bool isObject = false;
        for (const auto& child : node.children) {
            if (child.type != kArrayItem) isObject = true;
        }
        ZuJsonSerializerAppendChar(out, isObject ? '{' : '[');
        open.push_back({&node, 0, isObject});
    };
    begin(*this);
    while (!open.empty()) {
        WriteFrame& frame = open.back();
        if (frame.next == frame.node->children.size()) {
            ZuJsonSerializerAppendChar(out, frame.isObject ? '}' : ']');
            open.pop_back();
            continue;
        }
        if (frame.next > 0) ZuJsonSerializerAppendChar(out, ',');
        begin(frame.node->children[frame.next++]);
    }
}

// --- ZuXml -----------------------------------------------------------------------------

bool ZuXml::read(const std::string& text, bool isFile) {
    if (!isFile) {
        parse(text.c_str(), std::strlen(text.c_str()));
        return true;
    }
    std::vector<uint8_t> bytes;
    if (!eng::Files::get().readAll(text, bytes, kMaxFileBytes)) {
        readError = "can not read " + text;
        return true;
    }
    parse(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return true;
}

void ZuXml::readBytes(const std::string& bytes) {
    parse(bytes.data(), bytes.size());
}

void ZuXml::parse(const char* bytes, size_t length) {
    ZuSAXDelegator delegator(this);
    eng::SaxParser parser(delegator);
    readError.clear();
    // An empty input is no document either; the parser says "no element found".
    if (!parser.parse(bytes, length)) readError = parser.error();
}

bool ZuXml::write(const std::string& path) const {
    return writeText(rootNode.getFlattenValue(), path);
}

bool ZuXml::writeNode(const ZuXmlNode& node, const std::string& path) const {
    return writeText(node.serialize(), path);
}

void ZuXml::didStartElement(const std::string& name, const std::vector<std::string>& names,
                            const std::vector<std::string>& values) {
    if (!currentNode) return;
    currentNode = currentNode->appendChild(name);
    currentNode->setAttrs(names, values);
}

void ZuXml::foundCharacters(const std::string& text) {
    if (currentNode) currentNode->value = text;
}

void ZuXml::didEndElement(const std::string&) {
    // The name is not compared. The root has no parent, so an end event too many sets the null
    // that all three hooks test for.
    if (currentNode) currentNode = currentNode->getParent();
}

// --- ZuSAXDelegator --------------------------------------------------------------------

void ZuSAXDelegator::startElement(const char* name, const char** attrs) {
    std::vector<std::string> names;
    std::vector<std::string> values;
    // Names and values alternate up to a null, and a null array means no attributes: "id", "7",
    // null gives one pair.
    for (size_t i = 0; attrs && attrs[i]; i += 2) {
        names.push_back(ZuXmlTrim(attrs[i]));
        values.push_back(attrs[i + 1] ? ZuXmlTrim(attrs[i + 1]) : std::string());
        // A name without a value ends the list here, as a step of two would jump over the closing
        // null.
        if (!attrs[i + 1]) break;
    }
    target->didStartElement(ZuXmlTrim(name), names, values);
}

void ZuSAXDelegator::endElement(const char* name) {
    target->didEndElement(ZuXmlTrim(name));
}

void ZuSAXDelegator::textHandler(const char* text, size_t) {
    target->foundCharacters(ZuXmlTrim(text));
}
