#pragma once
// Glyph outlines from a TrueType face, as cairo paths: the bitmap fonts and the logo are
// drawn from them, so outlines and shadows are real strokes, not blurred bitmaps. One
// face per thread (FreeType faces are not shared).
#include <cairo.h>

#include <string>

namespace assetgen {

struct ZuGlyphMetrics {
    bool present = false;
    double advance = 0;                             // pixels
    double minX = 0, minY = 0, maxX = 0, maxY = 0;  // outline box, y down, baseline at 0
};

class ZuGlyphFace {
public:
    ZuGlyphFace(const std::string& file, double pixelSize);
    ~ZuGlyphFace();
    ZuGlyphFace(const ZuGlyphFace&) = delete;
    ZuGlyphFace& operator=(const ZuGlyphFace&) = delete;

    bool ok() const { return mFace != nullptr; }
    double ascender() const { return mAscender; }
    double descender() const { return mDescender; }  // positive, below the baseline
    double lineHeight() const { return mLineHeight; }
    bool has(unsigned codepoint) const;
    ZuGlyphMetrics metrics(unsigned codepoint);
    // Appends the glyph's outline with its pen at (x, baselineY).
    void appendPath(cairo_t* cr, unsigned codepoint, double x, double baselineY);
    double kerning(unsigned left, unsigned right);
    // Appends a whole line of text (UTF-8) starting at (x, baselineY); returns its advance.
    double appendText(cairo_t* cr, const std::string& utf8, double x, double baselineY);
    double textWidth(const std::string& utf8);

private:
    void* mLibrary = nullptr;  // FT_Library
    void* mFace = nullptr;     // FT_Face
    double mAscender = 0, mDescender = 0, mLineHeight = 0;
};

}  // namespace assetgen
