/*
 * Reads text font descriptions into glyph metrics, kerning pairs and page file names, and caches
 * the finished fonts. FontStore::load() resolves the path, has parse() go through the text line by
 * line, then loads each page texture and hands it to setPage(), which drops glyphs that do not fit
 * on it. A font enters the cache only after all its pages have loaded. In the text the common line
 * has to come before lines that refer to further pages, because it sets the page count their
 * numbers are checked against.
 */
#include "engine/BitmapFont.h"

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/TextureStore.h"

namespace eng {
namespace {

// Bounds the page count a font may declare, and with it the size of the page lists.
constexpr int kMaxPages = 64;
// Whole numbers of this size convert to float exactly.
constexpr long kMaxMetric = 8192;
// The last Unicode code point; it fits in 32 bits, which the kerning key depends on.
constexpr long kMaxCodePoint = 0x10FFFF;

// One line: its tag and its key=value pairs, quotes removed.
struct FntLine {
    std::string tag;
    std::vector<std::pair<std::string, std::string>> pairs;

    // The first of several equal keys wins. Null means the key is absent, while an empty value
    // gives a pointer to an empty string. The pointer is good only as long as this line object.
    const std::string* get(const char* key) const {
        for (const auto& p : pairs) {
            if (p.first == key) return &p.second;
        }
        return nullptr;
    }
};

bool isSpace(char c) {
    // Lines are split at '\n' alone, so the '\r' of a Windows line ending is skipped here as a
    // space.
    return c == ' ' || c == '\t' || c == '\r';
}

// Splits a line such as page id=0 file="a b.png" into the tag "page" and the pairs id, 0 and file,
// a b.png. A blank line succeeds with an empty tag, which readLine() then ignores.
bool tokenize(const std::string& line, FntLine& out) {
    size_t i = 0;
    auto skip = [&] {
        while (i < line.size() && isSpace(line[i])) ++i;
    };
    skip();
    while (i < line.size() && !isSpace(line[i])) out.tag.push_back(line[i++]);
    while (true) {
        skip();
        if (i >= line.size()) return true;
        std::string key, value;
        while (i < line.size() && line[i] != '=' && !isSpace(line[i])) key.push_back(line[i++]);
        // The '=' must follow the key directly, so a bare word or "id = 5" makes the line
        // unreadable.
        if (i >= line.size() || line[i] != '=') return false;
        ++i;
        if (i < line.size() && line[i] == '"') {
            // Quotes let a value contain spaces. There is no escape for a quote inside the value,
            // and a missing closing quote fails the line.
            const size_t close = line.find('"', i + 1);
            if (close == std::string::npos) return false;
            value = line.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            while (i < line.size() && !isSpace(line[i])) value.push_back(line[i++]);
        }
        out.pairs.emplace_back(std::move(key), std::move(value));
    }
}

// A whole decimal number within [lo, hi].
bool readLong(const FntLine& line, const char* key, long lo, long hi, long& out) {
    const std::string* text = line.get(key);
    if (!text || text->empty()) return false;
    // strtol reports overflow through errno but does not clear it on success, so an old error
    // would be taken for a new one.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text->c_str(), &end, 10);
    // The end check rejects trailing text such as "12px". On failure out keeps its old value.
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    out = v;
    return true;
}

}  // namespace

Ref<BitmapFont> BitmapFont::parse(const std::string& text, const std::string& name) {
    Ref<BitmapFont> font = make<BitmapFont>();
    font->mName = name;
    // One page slot exists even before a common line sets the real count.
    font->mPageFiles.resize(1);
    font->mPages.resize(1);
    size_t start = 0;
    int number = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // The last line may lack a newline.
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        ++number;
        start = end + 1;
        if (!font->readLine(line, number)) return nullptr;
    }
    // readLine() accepts heights from 1 up, so this catches a text without a common line.
    if (font->mLineHeight <= 0) {
        log("Font \"%s\" has no line height", name.c_str());
        return nullptr;
    }
    // Page lines may come in any order, so gaps can be found only after the whole text is read.
    for (int i = 0; i < font->mDeclaredPages; ++i) {
        if (font->mPageFiles[static_cast<size_t>(i)].empty()) {
            log("Font \"%s\" names no file for page %d", name.c_str(), i);
            return nullptr;
        }
    }
    return font;
}

// Unknown tags and keys are skipped (newer tools add some); a line whose known numbers
// are unreadable fails the whole font, since its glyphs would be wrong.
bool BitmapFont::readLine(const std::string& text, int number) {
    FntLine line;
    if (!tokenize(text, line)) {
        log("Font \"%s\" line %d is not readable", mName.c_str(), number);
        return false;
    }
    long v[9];
    if (line.tag == "common") {
        // The page count may be left out and is then 1, but one that is present and unreadable
        // fails the line.
        long pages = 1;
        if (!readLong(line, "lineHeight", 1, kMaxMetric, v[0]) ||
            !readLong(line, "base", -kMaxMetric, kMaxMetric, v[1]) ||
            (line.get("pages") && !readLong(line, "pages", 1, kMaxPages, pages))) {
            log("Font \"%s\" line %d: bad common metrics", mName.c_str(), number);
            return false;
        }
        mLineHeight = static_cast<float>(v[0]);
        mBase = static_cast<float>(v[1]);
        mDeclaredPages = static_cast<int>(pages);
        mPageFiles.resize(static_cast<size_t>(pages));
        mPages.resize(static_cast<size_t>(pages));
        return true;
    }
    if (line.tag == "page") {
        const std::string* file = line.get("file");
        // The upper bound keeps the id a valid index into mPageFiles. The file name has to be a
        // plain relative one because FontStore::load() appends it to the font's own folder.
        if (!readLong(line, "id", 0, mDeclaredPages - 1, v[0]) || !file ||
            !Files::isPlainRelative(*file)) {
            log("Font \"%s\" line %d: bad page", mName.c_str(), number);
            return false;
        }
        mPageFiles[static_cast<size_t>(v[0])] = *file;
        return true;
    }
    if (line.tag == "char") {
        // keys, lo and hi run in parallel, and their order fixes which entry of v each field below
        // reads; change them together.
        const char* keys[] = {"id",      "x",       "y",        "width", "height",
                              "xoffset", "yoffset", "xadvance", "page"};
        const long lo[] = {0, 0, 0, 0, 0, -kMaxMetric, -kMaxMetric, -kMaxMetric, 0};
        const long hi[] = {kMaxCodePoint, kMaxMetric, kMaxMetric, kMaxMetric,        kMaxMetric,
                           kMaxMetric,    kMaxMetric, kMaxMetric, mDeclaredPages - 1};
        v[8] = 0;
        for (int k = 0; k < 9; ++k) {
            // The page comes last because it alone is optional; without it the 0 set above stands.
            if (k == 8 && !line.get("page")) break;
            if (!readLong(line, keys[k], lo[k], hi[k], v[k])) {
                log("Font \"%s\" line %d: bad glyph \"%s\"", mName.c_str(), number, keys[k]);
                return false;
            }
        }
        Glyph g;
        g.id = static_cast<uint32_t>(v[0]);
        g.rect = Rect(static_cast<float>(v[1]), static_cast<float>(v[2]), static_cast<float>(v[3]),
                      static_cast<float>(v[4]));
        g.xOffset = static_cast<float>(v[5]);
        g.yOffset = static_cast<float>(v[6]);
        g.xAdvance = static_cast<float>(v[7]);
        g.page = static_cast<int>(v[8]);
        // A later line for the same code point replaces the earlier one.
        mGlyphs[g.id] = g;
        return true;
    }
    if (line.tag == "kerning") {
        if (!readLong(line, "first", 0, kMaxCodePoint, v[0]) ||
            !readLong(line, "second", 0, kMaxCodePoint, v[1]) ||
            !readLong(line, "amount", -kMaxMetric, kMaxMetric, v[2])) {
            log("Font \"%s\" line %d: bad kerning", mName.c_str(), number);
            return false;
        }
        // Packs the pair into one key, first in the upper 32 bits: for 65 and 86 it is 65 * 2^32 +
        // 86. kerning() has to build its key the same way.
        mKerning[(static_cast<uint64_t>(v[0]) << 32) | static_cast<uint64_t>(v[1])] =
            static_cast<float>(v[2]);
        return true;
    }
    return true;
}

Texture* BitmapFont::page(int index) const {
    // Null also comes back for a valid page whose texture has not been set yet.
    if (index < 0 || index >= static_cast<int>(mPages.size())) return nullptr;
    return mPages[static_cast<size_t>(index)].get();
}

void BitmapFont::setPage(int index, const Ref<Texture>& texture) {
    if (index < 0 || index >= static_cast<int>(mPages.size()) || !texture) return;
    mPages[static_cast<size_t>(index)] = texture;
    int dropped = 0;
    // On a texture 256 wide a glyph at x 250 with width 10 would end at 260, so it is removed.
    // That is permanent: setting a larger texture later does not bring it back.
    for (auto it = mGlyphs.begin(); it != mGlyphs.end();) {
        const Glyph& g = it->second;
        if (g.page == index &&
            (g.rect.maxX() > texture->width() || g.rect.maxY() > texture->height())) {
            // erase() returns the next entry, so the iterator must not be advanced as well.
            it = mGlyphs.erase(it);
            ++dropped;
        } else {
            ++it;
        }
    }
    if (dropped > 0) {
        log("Font \"%s\": %d glyphs lie outside page %d (%d x %d)", mName.c_str(), dropped, index,
            texture->width(), texture->height());
    }
}

const Glyph* BitmapFont::glyph(uint32_t codePoint) const {
    auto it = mGlyphs.find(codePoint);
    // The pointer leads into mGlyphs, so it must not be kept across a setPage() call, which may
    // erase the glyph.
    return it == mGlyphs.end() ? nullptr : &it->second;
}

float BitmapFont::kerning(uint32_t first, uint32_t second) const {
    if (mKerning.empty()) return 0;
    // Order matters: the pair A, V is a different entry from V, A.
    auto it = mKerning.find((static_cast<uint64_t>(first) << 32) | second);
    return it == mKerning.end() ? 0 : it->second;
}

void BitmapFont::reportMissing(uint32_t codePoint) const {
    // Each code point is logged once per font, so text drawn again and again does not flood the
    // log.
    if (!mReported.insert(codePoint).second) return;
    log("Font \"%s\" has no glyph for U+%04X", mName.c_str(), codePoint);
}

// ---- the store ----

FontStore& FontStore::get() {
    static FontStore store;
    return store;
}

Ref<BitmapFont> FontStore::load(const std::string& fntName) {
    const std::string path = Files::get().fullPath(fntName);
    if (path.empty()) {
        log("Missing font file \"%s\"", fntName.c_str());
        return nullptr;
    }
    // Keyed by the resolved path, so different names that lead to the same file share one font.
    if (auto it = mFonts.find(path); it != mFonts.end()) return it->second;
    std::string text;
    if (!Files::get().readText(path, text)) return nullptr;
    Ref<BitmapFont> font = BitmapFont::parse(text, path);
    if (!font) return nullptr;
    // "fonts/a.fnt" gives "fonts/". Without a slash rfind() returns npos, and adding 1 wraps it to
    // 0, which leaves the folder empty.
    const std::string dir = path.substr(0, path.rfind('/') + 1);
    for (size_t i = 0; i < font->pageFiles().size(); ++i) {
        Ref<Texture> texture = TextureStore::get().load(dir + font->pageFiles()[i]);
        if (!texture) {
            log("Font \"%s\": page \"%s\" could not be loaded", path.c_str(),
                font->pageFiles()[i].c_str());
            // Returns before the font is cached, so a later load() starts afresh.
            return nullptr;
        }
        font->setPage(static_cast<int>(i), texture);
    }
    mFonts[path] = font;
    return font;
}

// Only looks in the cache and loads nothing, so a font not yet loaded gives null.
Ref<BitmapFont> FontStore::find(const std::string& fntName) const {
    const std::string path = Files::get().fullPath(fntName);
    auto it = mFonts.find(path);
    return it == mFonts.end() ? nullptr : it->second;
}

// Drops the store's own reference; whoever still holds the font keeps it, and the next load()
// reads the file again.
void FontStore::remove(const std::string& fntName) {
    mFonts.erase(Files::get().fullPath(fntName));
}

}  // namespace eng
