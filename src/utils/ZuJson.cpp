/*
 * Appends percent-encoded JSON pieces to a string the caller owns, with the single-character
 * encoder as the base of the larger pieces. No nesting state is kept, so the caller must pair each
 * begin with its end and put the commas between members.
 */
#include "utils/ZuJson.h"

#include <cstdio>

#include "utils/ZuString.h"

void ZuJsonSerializerAppendChar(std::string& out, char c) {
    switch (c) {
        case '"':
            out += "%22";
            return;
        case ',':
            out += "%2C";
            return;
        case ':':
            out += "%3A";
            return;
        case '[':
            out += "%5B";
            return;
        case ']':
            out += "%5D";
            return;
        case '{':
            out += "%7B";
            return;
        case '}':
            out += "%7D";
            return;
        // Letters and digits land here too, which is why keys, texts and numbers are added to the
        // output directly.
        default:
            std::puts("Json error: unrecognized character");
            return;
    }
}

void ZuJsonSerializerAppendQuotedString(std::string& out, const std::string& s) {
    ZuJsonSerializerAppendChar(out, '"');
    out += s;
    ZuJsonSerializerAppendChar(out, '"');
}

namespace {
// A key is written with its colon, so a value must follow at once.
void appendKey(std::string& out, const std::string& key) {
    ZuJsonSerializerAppendQuotedString(out, key);
    ZuJsonSerializerAppendChar(out, ':');
}
}  // namespace

void ZuJsonSerializerAppendObjectBegin(std::string& out, const std::string& key) {
    appendKey(out, key);
    ZuJsonSerializerAppendChar(out, '{');
}

void ZuJsonSerializerAppendObjectEnd(std::string& out) {
    ZuJsonSerializerAppendChar(out, '}');
}

void ZuJsonSerializerAppendArrayBegin(std::string& out, const std::string& key) {
    appendKey(out, key);
    ZuJsonSerializerAppendChar(out, '[');
}

void ZuJsonSerializerAppendArrayEnd(std::string& out) {
    ZuJsonSerializerAppendChar(out, ']');
}

// Key "id" with text "7" gives %22id%22%3A%227%22.
void ZuJsonSerializerAppendValue(std::string& out, const std::string& key,
                                 const std::string& text) {
    appendKey(out, key);
    ZuJsonSerializerAppendQuotedString(out, text);
}

// Numbers go in without quotes: "id" with 7 gives %22id%22%3A7, and a minus sign stays as it is.
void ZuJsonSerializerAppendValue(std::string& out, const std::string& key, long n) {
    appendKey(out, key);
    out += ZuStringConvert(n);
}
