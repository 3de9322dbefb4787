// The text dictionary and the lookup of a displayed text: numbers, ids, embedded ids, the
// caller's fallback pairs, escaped accents and line breaks.
#include "utils/ZuUtilsLocalize.h"

#include <cctype>
#include <vector>

#include "utils/ZuString.h"
#include "utils/ZuXml.h"

bool dictionaryHasDigitTexts = false;

namespace {

std::map<std::string, std::string>& dictionary() {
    static std::map<std::string, std::string> texts;
    return texts;
}

// What the settings and the promotion code show even when no language file could be read.
const std::pair<const char*, const char*> kBuiltInTexts[] = {
    {"paramsSettingsHelp", "Help"},
    {"paramsSettingsPrivacy", "Privacy Policy"},
    {"paramsSettingsPromo", "Promo Code"},
    {"paramsSettingsTerms", "Terms & Conditions"},
    {"paramsSettingsTitle", "Parameters"},
    {"promoCodeEnterTitle", "Enter Code"},
    {"promoCodeTitle", "Promo Code"},
    {"promoCodeValidate", "Redeem"},
    {"toContinue", "Continue"},
};

// The escapes a text may carry instead of the accented letters, and those letters in UTF-8.
const std::pair<const char*, const char*> kEscapedAccents[] = {
    {"\\u00e0", "\xC3\xA0"}, {"\\u00e2", "\xC3\xA2"}, {"\\u00e7", "\xC3\xA7"},
    {"\\u00e8", "\xC3\xA8"}, {"\\u00e9", "\xC3\xA9"}, {"\\u00ea", "\xC3\xAA"},
    {"\\u00eb", "\xC3\xAB"}, {"\\u00ee", "\xC3\xAE"}, {"\\u00ef", "\xC3\xAF"},
    {"\\u00f4", "\xC3\xB4"}, {"\\u00f9", "\xC3\xB9"}, {"\\u00fb", "\xC3\xBB"},
    {"\\u00fc", "\xC3\xBC"},
};

// Groups of three digits are parted by a no-break space: a label wraps at spaces, and a
// score must not be cut in two.
constexpr const char* kDigitGroupSeparator = "\xC2\xA0";
constexpr size_t kMaxGroupedDigits = 12;
// Texts that embed each other in a loop (a downloaded file may say a = "{b}", b = "{a}")
// stop expanding this deep.
constexpr int kMaxEmbedding = 8;

bool isDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

void insertBuiltIns() {
    for (const auto& [id, text] : kBuiltInTexts) dictionary().emplace(id, text);
}

std::string groupDigits(const std::string& digits) {
    std::string out;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += kDigitGroupSeparator;
        out += digits[i];
    }
    return out;
}

std::string localize(const std::string& text, const std::string& fallback, int depth) {
    if (!text.empty() && isDigit(text[0])) {
        bool allDigits = text.size() <= kMaxGroupedDigits;
        for (size_t i = 0; allDigits && i < text.size(); ++i) allDigits = isDigit(text[i]);
        if (allDigits) return groupDigits(text);
        if (!dictionaryHasDigitTexts) return text;
    }
    // Nothing was loaded at all: the built-in texts still answer for their ids.
    if (dictionary().empty()) insertBuiltIns();

    std::string out = text;
    const auto found = dictionary().find(text);
    if (found != dictionary().end()) out = found->second;

    if (depth < kMaxEmbedding && ZuStringReplace(out, "}", "{")) {
        std::string joined;
        for (const std::string& piece : ZuStringSplit(out, '{')) {
            joined += localize(piece, fallback, depth + 1);
        }
        out = joined;
    }

    if (found == dictionary().end() && !fallback.empty()) {
        std::string pairs = fallback;
        ZuStringReplace(pairs, ":", ",");
        for (const char* drop : {"{", "}", "\""}) ZuStringReplace(pairs, drop, "");
        const std::vector<std::string> pieces = ZuStringSplit(pairs, ',');
        for (size_t i = 0; i + 1 < pieces.size(); i += 2) {
            if (pieces[i] == out) out = localize(pieces[i + 1], "", depth + 1);
        }
    }

    ZuStringReplace(out, "\xC3\xA1", "a");
    for (const auto& [escape, letter] : kEscapedAccents) ZuStringReplace(out, escape, letter);
    ZuStringReplace(out, "<br>", "\n");
    ZuStringReplace(out, "<br/>", "\n");
    return out;
}

}  // namespace

bool ZuUtilsFillDictionnary(const ZuXml* xml) {
    if (dictionary().empty()) insertBuiltIns();
    const ZuXmlNode* root = xml ? xml->getRootNode()->getChildByType("root") : nullptr;
    const ZuXmlNode* texts = root ? root->getChildByType("texts") : nullptr;
    if (!texts) return false;
    for (const ZuXmlNode& entry : texts->children) {
        const std::string& value = entry.getValue();
        dictionary()[entry.getAttrValue("id")] = value;
        if (!dictionaryHasDigitTexts && !value.empty() && isDigit(value[0])) {
            dictionaryHasDigitTexts = true;
        }
    }
    return true;
}

std::string ZuUtilslocalizeText(const std::string& text, const std::string& fallback) {
    return localize(text, fallback, 0);
}

const std::map<std::string, std::string>& ZuUtilsDictionary() {
    if (dictionary().empty()) insertBuiltIns();
    return dictionary();
}

bool ZuUtilsDictionaryHas(const std::string& textId) {
    return ZuUtilsDictionary().count(textId) != 0;
}

void ZuUtilsDictionaryReset() {
    dictionary().clear();
    dictionaryHasDigitTexts = false;
}
