#pragma once
// Event-driven XML reading for every file and server answer. The parser never loads
// anything from outside the given bytes: no external entities, no external DTD, and
// entity expansion is bounded, because server answers and downloads are untrusted.
#include <cstddef>
#include <string>

namespace eng {

// Receives the events of one parse, synchronously, in document order.
class SaxDelegate {
public:
    virtual ~SaxDelegate() = default;
    // `attrs` is name, value, name, value, ... ended by a null name.
    virtual void startElement(const char* name, const char** attrs) = 0;
    virtual void endElement(const char* name) = 0;
    // One run of character data between two tags, entity references decoded, zero-terminated.
    virtual void text(const char* text, size_t length) = 0;
};

class SaxParser {
public:
    // Elements nested deeper than this end the parse as malformed. Every file and answer
    // of the game nests a handful deep; the bound keeps whoever walks the tree afterwards
    // (copies, writers) and the delegate itself off an unbounded stack.
    static constexpr int kMaxDepth = 256;

    explicit SaxParser(SaxDelegate& delegate) : mDelegate(delegate) {}

    // Parses one whole document. On malformed input the events before the fault have been
    // delivered (a text run cut by the fault is not), the error is logged with its line and
    // column, and the result is false.
    bool parse(const char* bytes, size_t length);
    // Why the last parse failed ("" after a good one), with its line and column.
    const std::string& error() const { return mError; }

private:
    SaxDelegate& mDelegate;
    std::string mError;
};

}  // namespace eng
