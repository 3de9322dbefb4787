/*
 * Converts, splits, replaces and encodes text by plain byte rules that do not depend on the
 * locale. The number readers skip leading white space, take one sign, read as far as the number
 * goes and ignore the rest; text without a number gives 0, and values too large stop at the limits
 * of the type instead of failing. The list reader is built from the splitter and the integer
 * reader, and the floating-point reader uses the integer reader for exponents when a result is out
 * of range.
 */
#include "utils/ZuString.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

size_t skipSpace(const std::string& text, size_t i) {
    while (i < text.size() && isSpace(text[i])) ++i;
    return i;
}

size_t skipDigits(const std::string& text, size_t i) {
    while (i < text.size() && isDigit(text[i])) ++i;
    return i;
}

// The power of ten of the leading significant digit of a decimal number without sign, close
// enough to tell an overflow from an underflow.
long decimalMagnitude(const std::string& text, size_t start, size_t end) {
    long magnitude = 0;
    size_t i = start;
    while (i < end && text[i] == '0') ++i;
    const size_t intEnd = skipDigits(text, i);
    if (intEnd > i) {
        // "0012.5" has two digits left after the zeros, so the magnitude is 1.
        magnitude = static_cast<long>(intEnd - i) - 1;
    } else if (intEnd < end && text[intEnd] == '.') {
        size_t f = intEnd + 1;
        while (f < end && text[f] == '0') ++f;
        // In "0.003" the first non-zero digit stands three places after the point, so the
        // magnitude is -3.
        magnitude = -static_cast<long>(f - intEnd);
    }
    const size_t e = text.find_first_of("eE", start);
    // Also false for npos, and for an "e" in the text after the number.
    if (e < end) {
        const long exponent = ZuStringToLong(text.substr(e + 1, end - e - 1));
        // The exponent may already be clamped to a limit of long, so the sum is clamped too
        // instead of overflowing.
        magnitude = exponent > 0 && magnitude > LONG_MAX - exponent   ? LONG_MAX
                    : exponent < 0 && magnitude < LONG_MIN - exponent ? LONG_MIN
                                                                      : magnitude + exponent;
    }
    return magnitude;
}

}  // namespace

std::string ZuStringConvert(long n) {
    return std::to_string(n);
}

long ZuStringToLong(const std::string& text) {
    size_t i = skipSpace(text, 0);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Accumulating towards the sign's side keeps LONG_MIN representable.
    long n = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        const int d = text[i] - '0';
        if (negative) {
            // Tested before multiplying, since signed overflow is undefined. With a 32-bit long
            // and n = -214748364, a digit 8 still fits and gives LONG_MIN exactly, while a 9 is
            // clamped.
            if (n < (LONG_MIN + d) / 10) return LONG_MIN;
            n = n * 10 - d;
        } else {
            if (n > (LONG_MAX - d) / 10) return LONG_MAX;
            n = n * 10 + d;
        }
    }
    return n;
}

// Marks out the number by hand and converts just that range, so words such as "inf" and
// hexadecimal forms are not read: "0x10" gives 0. The sign is put back at the end.
double ZuStringToDouble(const std::string& text) {
    size_t i = skipSpace(text, 0);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const size_t start = i;
    size_t end = skipDigits(text, i);
    // Digits on either side of the point count together, so ".5" and "5." are numbers and "."
    // alone is not.
    size_t digits = end - start;
    if (end < text.size() && text[end] == '.') {
        const size_t fractionEnd = skipDigits(text, end + 1);
        digits += fractionEnd - end - 1;
        end = fractionEnd;
    }
    if (digits == 0) return 0;
    // An exponent counts only when it has digits: "2e" reads as 2.
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        size_t e = end + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
        const size_t expEnd = skipDigits(text, e);
        if (expEnd > e) end = expEnd;
    }
    double value = 0;
#if defined(__EMSCRIPTEN__)
    // The browser build's C++ library has no floating-point from_chars; its C library
    // always reads in the "C" locale, so strtod gives the same number.
    errno = 0;
    value = std::strtod(std::string(text, start, end - start).c_str(), nullptr);
    if (errno == ERANGE) value = decimalMagnitude(text, start, end) < 0 ? 0.0 : HUGE_VAL;
#else
    const auto result = std::from_chars(text.data() + start, text.data() + end, value);
    // from_chars leaves `value` unchanged here and does not say which way the range was left. The
    // magnitude decides: "1e400" becomes infinity and "1e-400" becomes 0.
    if (result.ec == std::errc::result_out_of_range) {
        value = decimalMagnitude(text, start, end) < 0 ? 0.0 : HUGE_VAL;
    }
#endif
    return negative ? -value : value;
}

std::vector<std::string> ZuStringSplit(const std::string& text, const std::string& separator) {
    std::vector<std::string> pieces;
    if (text.empty()) return pieces;
    // An empty separator would be found at the same place for ever, so the text comes back whole.
    if (separator.empty()) {
        pieces.push_back(text);
        return pieces;
    }
    size_t start = 0;
    for (;;) {
        const size_t found = text.find(separator, start);
        if (found == std::string::npos) break;
        pieces.push_back(text.substr(start, found - start));
        start = found + separator.size();
    }
    // Empty pieces are kept except at the end: "a,,b," gives "a", "" and "b".
    if (start < text.size()) pieces.push_back(text.substr(start));
    return pieces;
}

std::vector<std::string> ZuStringSplit(const std::string& text, char separator) {
    return ZuStringSplit(text, std::string(1, separator));
}

// An empty piece reads as 0, so "3,,5" gives 3, 0, 5; empty text gives an empty list.
std::vector<long> ZuStringToLongArray(const std::string& text) {
    std::vector<long> numbers;
    for (const auto& piece : ZuStringSplit(text, ',')) numbers.push_back(ZuStringToLong(piece));
    return numbers;
}

bool ZuStringReplace(std::string& text, const std::string& from, const std::string& to) {
    if (from.empty()) return false;
    bool replaced = false;
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        // Skips the inserted text, so a `to` that contains `from` cannot loop: "a" to "aa" turns
        // "aba" into "aabaa".
        pos += to.size();
        replaced = true;
    }
    return replaced;
}

// Matches do not overlap: "aa" is counted once in "aaa".
int ZuStringCountOccurences(const std::string& text, const std::string& sub) {
    if (sub.empty()) return 0;
    int count = 0;
    for (size_t pos = text.find(sub); pos != std::string::npos;
         pos = text.find(sub, pos + sub.size()))
        ++count;
    return count;
}

// Changes only a to z; a first letter outside ASCII stays as it is.
std::string ZuStringCapitalizeFirst(const std::string& text) {
    std::string out = text;
    if (!out.empty() && out[0] >= 'a' && out[0] <= 'z')
        out[0] = static_cast<char>(out[0] - 'a' + 'A');
    return out;
}

std::string ZuStringUrlEncode(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // Unsigned, so that c >> 4 stays within 0 to 15 for bytes above 127. Encoding goes byte by
        // byte: a space becomes %20 and a two-byte UTF-8 letter becomes two escapes.
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
        if (plain) {
            out += ch;
            continue;
        }
        out += '%';
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}
