// Every text the game can show has a text in every packaged language: the ids written in
// the code's label and dialog calls, the ids the code puts together, and the ids the
// packaged levels, world file and shop name.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "utils/ZuXml.h"

namespace {

// Both roots come from macros the build defines, so the test needs the sources as well as the
// packaged data on disk when it runs.
const std::string kData = MORSELMAW_DATA_DIR;
const std::string kSource = std::string(MORSELMAW_SOURCE_DIR) + "/src";

// A file that can not be opened gives an empty string, not an error. A source read that way simply
// yields no ids. Binary mode keeps the bytes as they are on disk.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A function that returns a value can not use ASSERT, so a failed parse is recorded with its path
// and the caller goes on with the document it gets. Callers hold the result in a local while they
// walk its nodes.
std::unique_ptr<ZuXml> readXml(const std::string& path) {
    auto xml = std::make_unique<ZuXml>();
    EXPECT_TRUE(xml->read(readFile(path), false)) << path;
    return xml;
}

// Takes a null node so that lookups can be nested: if the outer lookup finds nothing, the inner
// one gives null too, and one check at the end covers both levels.
const ZuXmlNode* child(const ZuXmlNode* node, const std::string& type) {
    return node ? node->getChildByType(type) : nullptr;
}

// The calls whose string arguments are shown as text ids.
const char* const kTextCalls[] = {"createLabel",         "setLabelText",     "localizeText",
                                  "ZuUtilslocalizeText", "initDialogBgView", "dialogMsg",
                                  "errorDialog",         "msgDialog",
                                  "standardButton"};

// An argument that is a text id rather than a picture, a number or a format.
bool looksLikeTextId(const std::string& literal) {
    // Built once, as the scan tests many literals. The whole literal has to match: "toBuy" passes,
    // while "ui/buy.png" fails on the slash and the dot, and "%d" and an empty literal fail at the
    // first character.
    static const std::regex id("[A-Za-z][A-Za-z0-9_]*");
    return std::regex_match(literal, id);
}

// The string literals inside each call of kTextCalls in the game's sources.
std::map<std::string, std::string> textIdsInCode() {
    std::map<std::string, std::string> out;  // id -> where
    // A source directory that does not exist throws here, which fails the test instead of passing
    // for a tree without text calls.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kSource)) {
        const std::string path = entry.path().string();
        if (!entry.is_regular_file()) continue;
        // The length is checked first because size() - 4 would wrap round on a shorter path and
        // make substr throw.
        if (path.size() < 4 ||
            (path.substr(path.size() - 4) != ".cpp" && path.substr(path.size() - 2) != ".h")) {
            continue;
        }
        const std::string text = readFile(path);
        for (const char* call : kTextCalls) {
            // The parenthesis belongs to the searched text, so a mention of the name without a
            // call right behind it is passed over.
            const std::string name = std::string(call) + "(";
            for (size_t at = text.find(name); at != std::string::npos;
                 at = text.find(name, at + 1)) {
                // Drops a match that is the tail of a longer name: in "ZuUtilslocalizeText(" the
                // "localizeText(" follows an "s", so that call counts under its own entry of the
                // list. The cast matters because isalnum is undefined for negative char values.
                if (at > 0 && (std::isalnum(static_cast<unsigned char>(text[at - 1])) ||
                               text[at - 1] == '_')) {
                    continue;
                }
                // The argument list, up to the matching parenthesis.
                int depth = 1;
                // Scanning starts behind the opening parenthesis, which depth already counts. In
                // createLabel("toBuy", f(2)) depth goes 1, 2 at f(, 1, then 0 at the last
                // parenthesis, which ends the loop.
                size_t i = at + name.size();
                std::string literal;
                bool inString = false;
                for (; i < text.size() && depth > 0; ++i) {
                    const char c = text[i];
                    // Parentheses inside a literal must not change depth, so string characters are
                    // handled apart from the rest.
                    if (inString) {
                        // The character after a backslash is taken as it stands, so an escaped
                        // quote does not end the literal.
                        if (c == '\\') {
                            literal += text[++i];
                        } else if (c == '"') {
                            inString = false;
                            // Each literal of the call is tested, also those in nested calls or in
                            // both arms of a conditional. emplace keeps the first path found for
                            // an id, so the map names one place of possibly several.
                            if (looksLikeTextId(literal)) out.emplace(literal, path);
                        } else {
                            literal += c;
                        }
                        continue;
                    }
                    if (c == '"') {
                        inString = true;
                        literal.clear();
                    } else if (c == '(') {
                        ++depth;
                    } else if (c == ')') {
                        --depth;
                    }
                }
            }
        }
    }
    return out;
}

// Ids the code shows through variables or puts together.
const char* const kComposedIds[] = {
    // Level dialogs: titles and main buttons.
    "youWin", "youLose", "toPlay", "next", "toReplay",
    // The lose dialog's offers.
    "levelbuy_37_nom", "time_36_nom", "stroke_43_nom",
    // The goal dialog's title, "gameMode" and the goal kind.
    "gameMode1", "gameMode2", "gameMode3", "gameMode4",
    // A product's announcement and the tips' button.
    "bonus_unlock_title", "ok",
    // Built into the localisation, shown by the settings.
    "paramsSettingsHelp", "paramsSettingsPrivacy", "paramsSettingsPromo", "paramsSettingsTerms",
    "paramsSettingsTitle", "promoCodeEnterTitle", "promoCodeTitle", "promoCodeValidate",
    "toContinue"};

// The ids the packaged data names: goals, tips, product names and descriptions.
std::set<std::string> textIdsInData() {
    std::set<std::string> out;
    auto world = readXml(kData + "/world.xml");
    if (const ZuXmlNode* worlds = child(child(world->getRootNode(), "root"), "worlds")) {
        for (const auto& w : worlds->children) {
            const ZuXmlNode* levels = w.getChildByType("levels");
            // The conditional makes a temporary vector that lives as long as the loop, so a world
            // without levels gives no rounds. Pointers into it must not be kept after the loop.
            for (const auto& level : levels ? levels->children : std::vector<ZuXmlNode>{}) {
                if (const ZuXmlNode* goal = level.getChildByType("goal")) {
                    out.insert(goal->getAttrValue("tid"));
                }
            }
        }
    }
    auto levels = readXml(kData + "/levels.xml");
    if (const ZuXmlNode* list = child(child(levels->getRootNode(), "root"), "levels")) {
        for (const auto& level : list->children) {
            const ZuXmlNode* tips = level.getChildByType("tips");
            for (const auto& tip : tips ? tips->children : std::vector<ZuXmlNode>{}) {
                for (const char* part : {"title", "description"}) {
                    const ZuXmlNode* node = tip.getChildByType(part);
                    // A goal may be absent from a level, but a tip has to have both parts. A
                    // missing one is reported with its level and skipped, so the others are still
                    // collected.
                    EXPECT_NE(node, nullptr) << "a tip of level " << level.getAttrValue("id");
                    if (node) out.insert(node->getAttrValue("tid"));
                }
            }
        }
    }
    auto shop = readXml(kData + "/shop.xml");
    const ZuXmlNode* root = child(shop->getRootNode(), "root");
    // Categories are read before products, since a product's ids depend on the prefix of the
    // category it refers to.
    std::map<long, std::string> prefixes;
    if (const ZuXmlNode* categories = child(root, "categories")) {
        for (const auto& c : categories->children) {
            prefixes[c.getAttrValue("id", -1L)] = c.getAttrValue("prefix");
        }
    }
    if (const ZuXmlNode* products = child(root, "products")) {
        for (const auto& p : products->children) {
            const auto prefix = prefixes.find(p.getAttrValue("categoryId", -1L));
            EXPECT_NE(prefix, prefixes.end()) << "product " << p.getAttrValue("id");
            // The unknown category is already reported. Going on would dereference the end
            // iterator.
            if (prefix == prefixes.end()) continue;
            // A prefix means the ids are built from the product's key: prefix "stroke" with key
            // "43" gives "stroke_43_nom" and "stroke_43_description". With an empty prefix the
            // product names its ids itself, in its title and description nodes.
            if (!prefix->second.empty()) {
                const std::string key = prefix->second + "_" + p.getAttrValue("foreignKey");
                out.insert(key + "_nom");
                out.insert(key + "_description");
                continue;
            }
            for (const char* part : {"title", "description"}) {
                const ZuXmlNode* node = p.getChildByType(part);
                EXPECT_NE(node, nullptr) << "product " << p.getAttrValue("id");
                if (node) out.insert(node->getAttrValue("tid"));
            }
        }
    }
    return out;
}

// One entry of langues.xml joined with its text file. md5 comes from the list and textsMd5 from
// the text file; the test compares the two and does not compute a checksum itself.
struct Language {
    std::string id, code, md5;
    std::map<std::string, std::string> texts;
    std::string textsMd5;
};

// A text file that can not be parsed is reported by readXml, yet its language still joins the
// result, so the number of languages reflects the list alone.
std::vector<Language> packagedLanguages() {
    std::vector<Language> out;
    auto list = readXml(kData + "/langues.xml");
    const ZuXmlNode* languages = child(child(list->getRootNode(), "root"), "languages");
    for (const auto& l : languages ? languages->children : std::vector<ZuXmlNode>{}) {
        Language language;
        language.id = l.getAttrValue("id");
        language.md5 = l.getAttrValue("md5");
        if (const ZuXmlNode* code = l.getChildByType("code")) language.code = code->getValue();
        auto file = readXml(kData + "/textes_" + language.id + ".xml");
        const ZuXmlNode* texts = child(child(file->getRootNode(), "root"), "texts");
        if (texts) {
            language.textsMd5 = texts->getAttrValue("md5");
            // An id that occurs twice in a file keeps its last text, so texts.size() counts
            // distinct ids.
            for (const auto& t : texts->children)
                language.texts[t.getAttrValue("id")] = t.getValue();
        }
        out.push_back(std::move(language));
    }
    return out;
}

TEST(TextIds, EnglishAndFrenchArePackagedWithTheirChecksums) {
    const std::vector<Language> languages = packagedLanguages();
    // ASSERT, because the code below indexes both languages.
    ASSERT_EQ(languages.size(), 2u);
    std::set<std::string> codes;
    for (const auto& l : languages) {
        // Only the first two characters are compared, so a code such as "en_US" counts as "en".
        codes.insert(l.code.substr(0, 2));
        EXPECT_FALSE(l.texts.empty()) << "textes_" << l.id << ".xml";
        // An MD5 written in hexadecimal has 32 digits.
        EXPECT_EQ(l.md5.size(), 32u);
        EXPECT_EQ(l.md5, l.textsMd5) << "langues.xml and textes_" << l.id << ".xml disagree";
        for (const auto& [id, text] : l.texts) EXPECT_FALSE(text.empty()) << l.code << " " << id;
    }
    EXPECT_EQ(codes, (std::set<std::string>{"en", "fr"}));
    // Both languages say the same things.
    for (const auto& [id, text] : languages[0].texts) {
        EXPECT_EQ(languages[1].texts.count(id), 1u) << id << " only in " << languages[0].code;
    }
    // With the loop above this proves both id sets equal: each id of the first language is in the
    // second, and equal sizes leave no room for an extra one there.
    EXPECT_EQ(languages[0].texts.size(), languages[1].texts.size());
}

TEST(TextIds, EveryIdTheGameCanShowHasATextInEveryLanguage) {
    const std::map<std::string, std::string> inCode = textIdsInCode();
    // The scan finds the calls it looks for: a few ids from different screens.
    for (const char* known : {"toBuy", "bannerWin", "toLeave", "game_start_objective"}) {
        // Without these known ids, a scan that matched nothing would leave the checks below with
        // little to test and still pass.
        EXPECT_EQ(inCode.count(known), 1u) << known << " was not found in the code";
    }
    // The order decides which origin a failure names: emplace does not overwrite, so a source path
    // wins over "composed by the code", and that over the packaged data.
    std::map<std::string, std::string> wanted = inCode;
    for (const char* id : kComposedIds) wanted.emplace(id, "composed by the code");
    for (const auto& id : textIdsInData()) wanted.emplace(id, "named by the packaged data");
    // "gameMode" alone is only the start of the goal dialog's title.
    wanted.erase("gameMode");
    for (const auto& l : packagedLanguages()) {
        for (const auto& [id, where] : wanted) {
            // EXPECT lets the loops run on, so one run lists each missing id for each language.
            EXPECT_EQ(l.texts.count(id), 1u)
                << "\"" << id << "\" (" << where << ") has no text in textes_" << l.id << ".xml";
        }
    }
}

}  // namespace
