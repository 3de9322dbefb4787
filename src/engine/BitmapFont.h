#pragma once
// Bitmap fonts in the AngelCode text format (.fnt) the asset generator writes: an
// "info" line, "common lineHeight= base= scaleW= scaleH= pages=", one "page id= file="
// per texture (next to the .fnt), "char id= x= y= width= height= xoffset= yoffset=
// xadvance= page=" per glyph and optional "kerning first= second= amount=". All metrics
// are pixels of the page textures; labels turn them into points (artPixelsPerPoint()).
//
// Font files come with downloaded packages, so reading one never trusts it: unreadable
// numbers, glyphs outside their page and page files that climb out of the font's
// directory are refused with a log line.
//
// Main thread only; loaded fonts are shared through one store (FontStore::get()).
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Object.h"
#include "engine/Render.h"

namespace eng {

struct Glyph {
    uint32_t id = 0;
    Rect rect;                       // pixels in the page, y down from the top
    float xOffset = 0, yOffset = 0;  // from the pen, and down from the line's top
    float xAdvance = 0;
    int page = 0;
};

class BitmapFont : public Counted {
public:
    // Reads the font description; page textures are not loaded (see setPage). nullptr,
    // with the reason logged under `name`, when the text is not a usable font.
    static Ref<BitmapFont> parse(const std::string& text, const std::string& name);

    const std::string& name() const { return mName; }
    float lineHeight() const { return mLineHeight; }
    float base() const { return mBase; }
    // Page file names as written in the font, relative to its directory.
    const std::vector<std::string>& pageFiles() const { return mPageFiles; }
    size_t pageCount() const { return mPages.size(); }
    Texture* page(int index) const;
    // Attaches a page texture; glyphs that do not fit in it are dropped (logged).
    void setPage(int index, const Ref<Texture>& texture);

    // nullptr for a code point the font lacks.
    const Glyph* glyph(uint32_t codePoint) const;
    size_t glyphCount() const { return mGlyphs.size(); }
    // Pen adjustment between two code points, pixels (usually negative), 0 when none.
    float kerning(uint32_t first, uint32_t second) const;

    // Extra pen advance after every glyph, pixels: outlined and shadowed fonts draw past
    // their nominal advance. Labels pick it up when they next lay out their text.
    void setExtraAdvance(float pixels) { mExtraAdvance = pixels; }
    float extraAdvance() const { return mExtraAdvance; }

    // Logs a missing glyph once per font and code point (a text the font cannot show is
    // worth one line, not one per frame or label).
    void reportMissing(uint32_t codePoint) const;

private:
    bool readLine(const std::string& line, int number);

    std::string mName;
    float mLineHeight = 0, mBase = 0;
    int mDeclaredPages = 1;
    std::vector<std::string> mPageFiles;
    std::vector<Ref<Texture>> mPages;
    std::unordered_map<uint32_t, Glyph> mGlyphs;
    std::unordered_map<uint64_t, float> mKerning;
    float mExtraAdvance = 0;
    mutable std::set<uint32_t> mReported;
};

class FontStore {
public:
    static FontStore& get();

    // The shared font of a .fnt file (resolved through Files) with its page textures,
    // loaded on first use. nullptr (logged) when the file or a page cannot be read.
    Ref<BitmapFont> load(const std::string& fntName);
    Ref<BitmapFont> find(const std::string& fntName) const;
    void remove(const std::string& fntName);
    void clear() { mFonts.clear(); }
    size_t size() const { return mFonts.size(); }

private:
    FontStore() = default;

    std::map<std::string, Ref<BitmapFont>> mFonts;  // by full path
};

}  // namespace eng
