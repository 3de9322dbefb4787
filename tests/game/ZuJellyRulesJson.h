/*
 * Turns a JSON text into a tree of Json values and compares two such trees. parseJson runs a
 * JsonReader over the text: value() chooses by the first character and hands over to array() or
 * object(), which call value() again for what they contain. All the steps move one shared offset
 * forward, and on failure it gives the place named in the error. matches() walks the expected tree
 * and stops at the first difference, using describe() both to compare simple values and to word
 * the message.
 */
#pragma once
// A small JSON reader for the simulator's state lines and the expected states of the rules
// fixtures, and the comparison the fixtures use: every member an expected object names must
// be in the actual object with a matching value (members it does not name are not looked
// at); arrays match element by element and must have the same length.
#include <cctype>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace rulestest {

// kind tells which of the other fields counts; the rest keep their defaults. members is a list, so
// it keeps the order of the text and any repeated keys.
struct Json {
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<Json> items;
    std::vector<std::pair<std::string, Json>> members;

    // Returns the first member with this key, or null when there is none, as for any value that is
    // not an object. The pointer is good only while members stays unchanged.
    const Json* get(const std::string& key) const {
        for (const auto& m : members) {
            if (m.first == key) return &m.second;
        }
        return nullptr;
    }
    // Cuts the fraction off, so 2.9 gives 2. Strings, booleans and null give 0, because number
    // keeps its default.
    long asLong() const { return static_cast<long>(number); }
};

class JsonReader {
public:
    explicit JsonReader(const std::string& text) : mText(text) {}

    bool read(Json& out, std::string& error) {
        if (!value(out)) {
            error = "bad JSON at offset " + std::to_string(mAt);
            return false;
        }
        skipSpace();
        // The whole text must be one value: "1 2" reads the 1 and then fails with trailing text at
        // offset 2.
        if (mAt != mText.size()) {
            error = "trailing text at offset " + std::to_string(mAt);
            return false;
        }
        return true;
    }

private:
    void skipSpace() {
        while (mAt < mText.size() && std::isspace(static_cast<unsigned char>(mText[mAt]))) ++mAt;
    }
    bool take(char c) {
        // Spaces are skipped even when c is not found. Nothing else is consumed, so callers can
        // try one character after another.
        skipSpace();
        if (mAt < mText.size() && mText[mAt] == c) {
            ++mAt;
            return true;
        }
        return false;
    }
    bool word(const char* w) {
        // Compares at the current offset without moving it on a mismatch, so true, false and null
        // can be tried in turn and then a number.
        const std::string s(w);
        if (mText.compare(mAt, s.size(), s) != 0) return false;
        mAt += s.size();
        return true;
    }
    bool string(std::string& out) {
        if (!take('"')) return false;
        out.clear();
        while (mAt < mText.size() && mText[mAt] != '"') {
            // The backslash is dropped and the next character taken as it is, so an escaped quote
            // does not end the string.
            if (mText[mAt] == '\\' && mAt + 1 < mText.size()) ++mAt;
            out += mText[mAt++];
        }
        if (mAt >= mText.size()) return false;
        ++mAt;
        return true;
    }
    bool value(Json& out) {
        skipSpace();
        if (mAt >= mText.size()) return false;
        const char c = mText[mAt];
        if (c == '{') return object(out);
        if (c == '[') return array(out);
        if (c == '"') {
            out.kind = Json::Kind::String;
            return string(out.text);
        }
        if (word("true")) {
            out.kind = Json::Kind::Bool;
            out.boolean = true;
            return true;
        }
        if (word("false")) {
            out.kind = Json::Kind::Bool;
            return true;
        }
        // Nothing is set, because a new Json is already Null; out must therefore be freshly made.
        if (word("null")) return true;
        const char* begin = mText.c_str() + mAt;
        char* end = nullptr;
        out.number = std::strtod(begin, &end);
        if (end == begin) return false;
        out.kind = Json::Kind::Number;
        mAt += static_cast<size_t>(end - begin);
        return true;
    }
    bool array(Json& out) {
        out.kind = Json::Kind::Array;
        take('[');
        // The empty array is handled before the loop, since value() fails on a closing bracket.
        // For the same reason "[1,]" is refused.
        if (take(']')) return true;
        do {
            Json item;
            if (!value(item)) return false;
            out.items.push_back(std::move(item));
        } while (take(','));
        return take(']');
    }
    bool object(Json& out) {
        out.kind = Json::Kind::Object;
        take('{');
        if (take('}')) return true;
        do {
            std::string key;
            Json item;
            if (!string(key) || !take(':') || !value(item)) return false;
            out.members.emplace_back(std::move(key), std::move(item));
        } while (take(','));
        return take('}');
    }

    // Held by reference, so the text must outlive the reader; parseJson uses the reader up within
    // one expression.
    const std::string& mText;
    size_t mAt = 0;
};

inline bool parseJson(const std::string& text, Json& out, std::string& error) {
    return JsonReader(text).read(out, error);
}

inline std::string describe(const Json& v) {
    switch (v.kind) {
        case Json::Kind::Null:
            return "null";
        case Json::Kind::Bool:
            return v.boolean ? "true" : "false";
        case Json::Kind::Number: {
            std::string s = std::to_string(v.number);
            // Whole numbers are written without decimals, so 3 and 3.0 both give "3", while 2.5
            // gives "2.500000".
            if (v.number == static_cast<double>(static_cast<long>(v.number))) {
                s = std::to_string(static_cast<long>(v.number));
            }
            return s;
        }
        case Json::Kind::String:
            return "\"" + v.text + "\"";
        case Json::Kind::Array: {
            std::string s = "[";
            for (size_t i = 0; i < v.items.size(); ++i) s += (i ? "," : "") + describe(v.items[i]);
            return s + "]";
        }
        case Json::Kind::Object: {
            std::string s = "{";
            for (size_t i = 0; i < v.members.size(); ++i) {
                s +=
                    (i ? ",\"" : "\"") + v.members[i].first + "\":" + describe(v.members[i].second);
            }
            return s + "}";
        }
    }
    return "?";
}

// Whether `actual` holds everything `expected` names; the first difference goes to `why`.
inline bool matches(const Json& expected, const Json& actual, const std::string& path,
                    std::string& why) {
    // Kinds must agree before any value is looked at: true does not match 1, and null matches only
    // null.
    if (expected.kind != actual.kind) {
        why = path + ": expected " + describe(expected) + ", got " + describe(actual);
        return false;
    }
    switch (expected.kind) {
        case Json::Kind::Object:
            for (const auto& m : expected.members) {
                const Json* other = actual.get(m.first);
                if (!other) {
                    why = path + "." + m.first + ": missing";
                    return false;
                }
                if (!matches(m.second, *other, path + "." + m.first, why)) return false;
            }
            return true;
        case Json::Kind::Array:
            if (expected.items.size() != actual.items.size()) {
                why = path + ": expected " + describe(expected) + ", got " + describe(actual);
                return false;
            }
            for (size_t i = 0; i < expected.items.size(); ++i) {
                if (!matches(expected.items[i], actual.items[i],
                             path + "[" + std::to_string(i) + "]", why)) {
                    return false;
                }
            }
            return true;
        default:
            // Simple values are compared by their written form, so 1 equals 1.0, and fractions are
            // compared to the six decimals std::to_string writes.
            if (describe(expected) == describe(actual)) return true;
            why = path + ": expected " + describe(expected) + ", got " + describe(actual);
            return false;
    }
}

}  // namespace rulestest
