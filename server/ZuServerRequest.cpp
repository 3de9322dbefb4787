/*
 * Looks up request parameters, builds XML answers, and turns client text into usable strings.
 * Query parsing splits first and decodes each piece afterwards, so an escaped '&' or '=' stays
 * inside its name or value. The two text filters never fail: one drops unwanted bytes, the other
 * replaces them.
 */
#include "ZuServerRequest.h"

// A name present in the query with an empty value still hides the form's value; has() tells empty
// from absent.
std::string ZuServerRequest::param(const std::string& name) const {
    auto q = query.find(name);
    if (q != query.end()) return q->second;
    auto f = form.find(name);
    return f != form.end() ? f->second : std::string();
}

bool ZuServerRequest::has(const std::string& name) const {
    return query.count(name) != 0 || form.count(name) != 0;
}

ZuServerAnswer ZuServerAnswer::xml(const ZuXmlNode& root, int status) {
    ZuServerAnswer a;
    a.status = status;
    a.body = root.serialize();
    return a;
}

static int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool ZuServerPercentDecode(const std::string& text, std::string& out) {
    out.clear();
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must exist: "%4" fails here, while "%4A" passes and gives 4 * 16 + 10 = 74,
        // 'J'.
        if (i + 2 >= text.size()) return false;
        int hi = hexDigit(text[i + 1]), lo = hexDigit(text[i + 2]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

bool ZuServerParseQuery(const std::string& text, std::map<std::string, std::string>& out) {
    size_t start = 0;
    // With "a=1&" the second pass starts at 4, the text's size, finds an empty piece and moves
    // start to 5, which ends the loop.
    while (start <= text.size()) {
        size_t end = text.find('&', start);
        if (end == std::string::npos) end = text.size();
        std::string piece = text.substr(start, end - start);
        start = end + 1;
        // The game ends every query with '&', so empty pieces are normal.
        if (piece.empty()) continue;
        // Only the first '=' splits, so "a=b=c" gives "b=c"; a piece without one is a name with an
        // empty value.
        size_t eq = piece.find('=');
        std::string name, value;
        if (!ZuServerPercentDecode(piece.substr(0, eq), name) || name.empty()) return false;
        if (eq != std::string::npos && !ZuServerPercentDecode(piece.substr(eq + 1), value))
            return false;
        out.emplace(std::move(name), std::move(value));
    }
    return true;
}

std::string ZuServerAsciiText(const std::string& text, size_t maxBytes) {
    std::string out;
    for (char c : text) {
        if (out.size() >= maxBytes) break;
        // Bytes from 0x80 up fail this test whether char is signed or not; dropped bytes do not
        // count towards the limit.
        if (c >= 0x20 && c < 0x7f) out += c;
    }
    return out;
}

std::string ZuServerUtf8Text(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = text.size();
    for (size_t i = 0; i < n;) {
        unsigned char c = s[i];
        // The lead byte's top bits give the length; 0 marks a stray continuation byte or an
        // impossible lead.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        bool ok = len > 0 && i + len <= n && c != 0;
        for (size_t k = 1; ok && k < len; ++k) ok = (s[i + k] & 0xC0) == 0x80;
        if (ok && len == 2) ok = c >= 0xC2;                                   // no overlong forms
        // Refuses overlong forms after E0 and UTF-16 surrogates after ED.
        if (ok && len == 3) ok = !(c == 0xE0 && s[i + 1] < 0xA0) && !(c == 0xED && s[i + 1] >= 0xA0);
        if (ok && len == 4) ok = !(c == 0xF0 && s[i + 1] < 0x90) && !(c == 0xF4 && s[i + 1] >= 0x90) && c <= 0xF4;
        if (!ok) {
            out += '?';
            // Only one byte is skipped, so a valid character after a broken lead survives: E2 41
            // becomes "?A".
            ++i;
            continue;
        }
        out.append(text, i, len);
        i += len;
    }
    return out;
}
