#pragma once
// The document model of every XML file and server answer: the configuration, the world,
// shop, level and language files, and the results uploaded as JSON in a URL. A ZuXml is
// made for one read or one write and owns its whole tree. Main thread only.
#include <string>
#include <vector>

#include "engine/Sax.h"

// One element: a plain value, copying copies the subtree. A node with children is a
// container (its own value is ignored by the writers); one without is a leaf whose value is
// its content. Names need not be unique; every lookup takes the first match.
class ZuXmlNode {
public:
    ZuXmlNode() = default;
    explicit ZuXmlNode(std::string nodeType) : type(std::move(nodeType)) {}
    ZuXmlNode(const ZuXmlNode&) = default;
    ZuXmlNode(ZuXmlNode&&) noexcept = default;
    ZuXmlNode& operator=(const ZuXmlNode&) = default;
    ZuXmlNode& operator=(ZuXmlNode&&) noexcept = default;
    // Takes the subtree apart level by level: however deep a tree, its destruction never
    // deepens the stack.
    ~ZuXmlNode();

    const std::string& getType() const { return type; }
    const std::string& getValue() const { return value; }
    void setValue(const std::string& text) { value = text; }
    void setValue(long n);

    int getChildCount() const { return static_cast<int>(children.size()); }
    // 0 <= i < getChildCount().
    ZuXmlNode* getChildByIndex(int i) { return &children[static_cast<size_t>(i)]; }
    const ZuXmlNode* getChildByIndex(int i) const { return &children[static_cast<size_t>(i)]; }
    // The first child of that type, or nullptr.
    ZuXmlNode* getChildByType(const std::string& childType);
    const ZuXmlNode* getChildByType(const std::string& childType) const;
    // The value of the first child of that type; "" when there is none.
    std::string getChildValueByType(const std::string& childType) const;

    bool hasAttr(const std::string& name) const;
    // The first attribute of that name; "" (or the fallback) when there is none.
    std::string getAttrValue(const std::string& name) const;
    std::string getAttrValue(const std::string& name, const std::string& fallbackText) const;
    std::string getAttrValue(const std::string& name, const char* fallbackText) const {
        return getAttrValue(name, std::string(fallbackText));
    }
    // ZuStringToLong of the value when the attribute exists (empty or not a number: 0),
    // else the fallback.
    long getAttrValue(const std::string& name, long fallbackNumber) const;
    long getAttrValue(const std::string& name, int fallbackNumber) const {
        return getAttrValue(name, static_cast<long>(fallbackNumber));
    }
    // Replaces the value of every attribute of that name; appends the pair when none has it.
    void setAttrValue(const std::string& name, const std::string& text);
    void setAttrValue(const std::string& name, const char* text) {
        setAttrValue(name, std::string(text));
    }
    void setAttrValue(const std::string& name, long n);
    void setAttrValue(const std::string& name, int n) { setAttrValue(name, static_cast<long>(n)); }
    // Replaces both sequences; values are padded with "" or cut to the number of names.
    void setAttrs(std::vector<std::string> names, std::vector<std::string> values);

    // A new empty last child whose parent is this node. The pointer (like those of
    // getChildBy...) is valid until this node's children change again.
    ZuXmlNode* appendChild(const std::string& childType);
    // A list entry rendered as a JSON array item.
    ZuXmlNode* appendArrayItem() { return appendChild(kArrayItem); }
    // 0 <= i < getChildCount(); later children move down by one.
    void removeChildByIndex(int i);
    // Only meaningful while a document is being read: copies keep the link unchanged.
    ZuXmlNode* getParent() const { return parent; }

    // Compact XML: no declaration, no line breaks. Attribute values and text are escaped
    // (& < > " and line ends) so that whatever is written reads back identically.
    std::string serialize() const;
    // The content as XML: the escaped value of a leaf, else the children serialized.
    std::string getFlattenValue() const;
    // The element as percent-encoded JSON ("key":value) for a URL query.
    std::string getAsJsonUrl() const;

    static constexpr const char* kArrayItem = "__arrayItem__";

    std::string type;
    std::string value;
    std::vector<ZuXmlNode> children;
    std::vector<std::string> attrNames;   // same length as attrValues
    std::vector<std::string> attrValues;  // the i-th value belongs to the i-th name
    ZuXmlNode* parent = nullptr;

private:
    void serializeTo(std::string& out) const;
    void flattenTo(std::string& out) const;
    void jsonTo(std::string& out) const;
};

// A document: a root node (type and value empty) whose children are the top-level elements,
// filled by the engine's SAX parser. The three event hooks may be overridden.
class ZuXml {
public:
    ZuXml() = default;
    // currentNode points into the document itself.
    ZuXml(const ZuXml&) = delete;
    ZuXml& operator=(const ZuXml&) = delete;
    virtual ~ZuXml() = default;

    ZuXmlNode* getRootNode() { return &rootNode; }
    const ZuXmlNode* getRootNode() const { return &rootNode; }

    // Documents the game reads are far smaller; a bigger file is not read at all.
    static constexpr size_t kMaxFileBytes = 64u << 20;

    // `isFile`: `text` names a file (resolved by the engine); else `text` is the document,
    // up to its first zero byte. Elements are added under currentNode. Always true: a
    // missing or malformed input leaves the tree empty or partly filled (and is logged), and
    // callers test the tree; those that must tell a damaged file from a short one ask
    // getReadError().
    bool read(const std::string& text, bool isFile);
    // Parses every byte of `bytes`, zero bytes included (a zero byte is malformed XML).
    void readBytes(const std::string& bytes);
    // Why the last read did not give a whole, well-formed document: the file is missing,
    // unreadable or too big, or the parser's message with its line and column. "" after a
    // good read.
    const std::string& getReadError() const { return readError; }
    // Writes getFlattenValue() of the root / serialize() of `node` to `path` (a plain write;
    // the configuration goes through the engine's atomic write instead). False, with
    // "can not create file %s" logged, when the file cannot be created.
    bool write(const std::string& path) const;
    bool writeNode(const ZuXmlNode& node, const std::string& path) const;

    virtual void didStartElement(const std::string& name, const std::vector<std::string>& attrNames,
                                 const std::vector<std::string>& attrValues);
    virtual void foundCharacters(const std::string& text);
    virtual void didEndElement(const std::string& name);

    ZuXmlNode rootNode;
    // Receives the next parser event; nullptr once the reader walked above the root.
    ZuXmlNode* currentNode = &rootNode;

private:
    void parse(const char* bytes, size_t length);

    std::string readError;
};

// Adapts the engine's SAX events to a ZuXml: every name, attribute and text is trimmed of
// white space before it is forwarded.
class ZuSAXDelegator : public eng::SaxDelegate {
public:
    explicit ZuSAXDelegator(ZuXml* xml) : target(xml) {}

    void startElement(const char* name, const char** attrs) override;
    void endElement(const char* name) override;
    void text(const char* text, size_t length) override { textHandler(text, length); }
    // The text is taken up to its terminating zero.
    void textHandler(const char* text, size_t length);

    ZuXml* target;
};

// Leading and trailing space, tab, line feed, vertical tab, form feed and carriage return
// removed.
std::string ZuXmlTrim(const char* text);
