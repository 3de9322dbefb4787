#include "engine/Sax.h"

#include <memory>
#include <string>

// The entity-amplification limits are declared only for a parser built with DTD support,
// which the system library is.
#ifndef XML_DTD
#define XML_DTD 1
#endif
#include <expat.h>

#include "engine/Log.h"

namespace eng {
namespace {

// Amplification checks start once this much entity text was produced; the library's own
// default (8 MiB) lets a small document still cost several megabytes.
constexpr unsigned long long kEntityCheckThreshold = 1024 * 1024;
constexpr float kEntityMaxAmplification = 100.0f;
constexpr size_t kChunk = 1 << 20;

struct ParserDeleter {
    void operator()(XML_ParserStruct* p) const { XML_ParserFree(p); }
};
using ParserPtr = std::unique_ptr<XML_ParserStruct, ParserDeleter>;

// Character data arrives in pieces (at every entity reference and line end); the delegate
// sees one run per stretch between two tags.
struct Session {
    explicit Session(SaxDelegate& d) : delegate(d) {}

    SaxDelegate& delegate;
    XML_Parser parser = nullptr;
    std::string pending;
    bool hasPending = false;
    int depth = 0;
    bool tooDeep = false;

    void flush() {
        if (!hasPending) return;
        delegate.text(pending.c_str(), pending.size());
        pending.clear();
        hasPending = false;
    }
};

void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attrs) {
    auto* s = static_cast<Session*>(data);
    if (s->tooDeep) return;
    if (++s->depth > SaxParser::kMaxDepth) {
        s->tooDeep = true;
        XML_StopParser(s->parser, XML_FALSE);
        return;
    }
    s->flush();
    s->delegate.startElement(name, attrs);
}

void XMLCALL onEnd(void* data, const XML_Char* name) {
    auto* s = static_cast<Session*>(data);
    if (s->tooDeep) return;
    --s->depth;
    s->flush();
    s->delegate.endElement(name);
}

void XMLCALL onText(void* data, const XML_Char* text, int length) {
    auto* s = static_cast<Session*>(data);
    if (s->tooDeep) return;
    s->pending.append(text, static_cast<size_t>(length));
    s->hasPending = true;
}

// Refusing here aborts the parse: nothing named by the document is ever opened.
int XMLCALL onExternalEntity(XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*,
                             const XML_Char*) {
    return XML_STATUS_ERROR;
}

ParserPtr createParser(Session& session) {
    ParserPtr parser(XML_ParserCreate(nullptr));
    if (!parser) return parser;
    XML_Parser p = parser.get();
    session.parser = p;
    XML_SetUserData(p, &session);
    XML_SetElementHandler(p, onStart, onEnd);
    XML_SetCharacterDataHandler(p, onText);
    XML_SetParamEntityParsing(p, XML_PARAM_ENTITY_PARSING_NEVER);
    XML_SetExternalEntityRefHandler(p, onExternalEntity);
    XML_SetBillionLaughsAttackProtectionActivationThreshold(p, kEntityCheckThreshold);
    XML_SetBillionLaughsAttackProtectionMaximumAmplification(p, kEntityMaxAmplification);
    return parser;
}

}  // namespace

bool SaxParser::parse(const char* bytes, size_t length) {
    mError.clear();
    Session session(mDelegate);
    ParserPtr parser = createParser(session);
    if (!parser) {
        mError = "out of memory";
        log("XML parse error: %s", mError.c_str());
        return false;
    }
    // The library takes int lengths, so big documents go in slices.
    size_t offset = 0;
    do {
        const size_t n = length - offset < kChunk ? length - offset : kChunk;
        const bool last = offset + n == length;
        if (XML_Parse(parser.get(), bytes + offset, static_cast<int>(n), last) != XML_STATUS_OK) {
            const std::string why =
                session.tooDeep ? "elements nested deeper than " + std::to_string(kMaxDepth)
                                : XML_ErrorString(XML_GetErrorCode(parser.get()));
            mError = why + " at line " +
                     std::to_string(XML_GetCurrentLineNumber(parser.get())) + ", column " +
                     std::to_string(XML_GetCurrentColumnNumber(parser.get()));
            log("XML parse error: %s", mError.c_str());
            return false;
        }
        offset += n;
    } while (offset < length);
    session.flush();
    return true;
}

}  // namespace eng
