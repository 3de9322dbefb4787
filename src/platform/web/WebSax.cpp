// The SAX parser of the browser build: the page's own XML parser (DOMParser) reads the
// document, and its tree is walked into the same events the desktop's parser gives, in
// document order. Like there, nothing outside the given bytes is ever loaded (the page's
// parser opens no external entities or DTDs), character data between two tags arrives as
// one run (CDATA included, comments and processing instructions skipped), and a
// document nested deeper than kMaxDepth ends with the events before the limit and an
// error. A malformed document gives no events at all (the page's parser judges the whole
// document before anything is walked); the error is the page parser's message.
#include <emscripten.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Sax.h"

namespace eng {
namespace {

// Events as one block of memory: a kind byte, then zero-terminated strings.
//   'S' name, attribute count (decimal), name, value, ...   start of an element
//   'E' name                                                 end of an element
//   'T' text                                                 one run of character data
//   'X' message                                              the document is refused here
// Character data may hold a zero byte only as "&#0;", which XML forbids anyway.
EM_JS(char*, web_sax_walk, (const char* bytes, int length, int maxDepth), {
    const text = new TextDecoder("utf-8").decode(HEAPU8.subarray(bytes, bytes + length));
    const out = [];
    const doc = new DOMParser().parseFromString(text, "application/xml");
    const fault = doc.getElementsByTagName("parsererror");
    if (fault.length > 0 || !doc.documentElement) {
        const why = fault.length > 0 ? fault[0].textContent : "no root element";
        const lines = why.split(String.fromCharCode(10)).map(function(l) { return l.trim(); });
        out.push("X", lines.filter(function(l) { return l.length > 0; }).join(" "));
    } else {
        let run = null;
        const flush = function() {
            if (run !== null) out.push("T", run);
            run = null;
        };
        // Iterative, so a deep document cannot exhaust the page's stack before the
        // depth check refuses it.
        const stack = [[doc.documentElement, 0]];
        let refused = false;
        while (stack.length > 0 && !refused) {
            const top = stack.pop();
            const node = top[0];
            if (top[1] === -1) {
                flush();
                out.push("E", node.nodeName);
                continue;
            }
            if (node.nodeType === 1) {
                if (top[1] + 1 > maxDepth) {
                    refused = true;
                    break;
                }
                flush();
                const attrs = node.attributes;
                out.push("S", node.nodeName, String(attrs.length));
                for (let i = 0; i < attrs.length; ++i) out.push(attrs[i].name, attrs[i].value);
                stack.push([node, -1]);
                for (let c = node.lastChild; c; c = c.previousSibling) stack.push([c, top[1] + 1]);
            } else if (node.nodeType === 3 || node.nodeType === 4) {
                run = (run === null ? "" : run) + node.data;
            }
        }
        // What came before the limit has been delivered, as by a parser that stops there.
        if (refused) out.push("X", "elements nested deeper than " + maxDepth);
    }
    const encoder = new TextEncoder();
    const parts = out.map(function(s) { return encoder.encode(s); });
    let size = 1;
    for (const p of parts) size += p.length + 1;
    const ptr = _malloc(size);
    let at = ptr;
    for (const p of parts) {
        HEAPU8.set(p, at);
        at += p.length;
        HEAPU8[at++] = 0;
    }
    HEAPU8[at] = 0;
    return ptr;
});

struct Block {
    char* data = nullptr;
    ~Block() { std::free(data); }
};

const char* next(const char*& at) {
    const char* s = at;
    at += std::strlen(at) + 1;
    return s;
}

}  // namespace

bool SaxParser::parse(const char* bytes, size_t length) {
    mError.clear();
    if (length > static_cast<size_t>(INT32_MAX)) {
        mError = "document too long";
        log("XML parse error: %s", mError.c_str());
        return false;
    }
    Block block;
    block.data = web_sax_walk(bytes, static_cast<int>(length), kMaxDepth);
    if (!block.data) {
        mError = "out of memory";
        log("XML parse error: %s", mError.c_str());
        return false;
    }
    const char* at = block.data;
    std::vector<const char*> attrs;
    while (*at) {
        const char kind = *next(at);
        if (kind == 'S') {
            const char* name = next(at);
            const long count = std::strtol(next(at), nullptr, 10);
            attrs.clear();
            for (long i = 0; i < count * 2; ++i) attrs.push_back(next(at));
            attrs.push_back(nullptr);
            mDelegate.startElement(name, attrs.data());
        } else if (kind == 'E') {
            mDelegate.endElement(next(at));
        } else if (kind == 'T') {
            const char* text = next(at);
            mDelegate.text(text, std::strlen(text));
        } else {
            mError = next(at);
            log("XML parse error: %s", mError.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace eng
