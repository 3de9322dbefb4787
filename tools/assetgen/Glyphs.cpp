/*
 * Turns text into cairo paths and measures it, using FreeType outlines. The constructor opens and
 * sizes the face once; after that each query loads one glyph into the face's single glyph slot, so
 * a method loads its glyph again and does not count on an earlier call. FreeType's lengths are in
 * 1/64 pixel with y up, and they leave here in pixels with y down. Drawing a line and measuring it
 * follow the same decoding, kerning and advance steps, so both give the same width.
 */
#include "Glyphs.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <cstdio>
#include <vector>

namespace assetgen {
namespace {

// State handed through FreeType's outline callbacks. (x, y) is the pen on the baseline, and lastX
// and lastY hold the current point, which conicTo needs as its start. With x = 10 and y = 20, an
// outline point (96, 96) lands at (11.5, 18.5).
struct Walk {
    cairo_t* cr;
    double x, y;
    double lastX = 0, lastY = 0;
    bool open = false;
    double px(const FT_Vector* v) const { return x + v->x / 64.0; }
    double py(const FT_Vector* v) const { return y - v->y / 64.0; }
};

// FreeType announces the start of a contour but not its end, so each start closes the contour
// before it and appendPath closes the last one. Returning 0 lets the walk go on.
int moveTo(const FT_Vector* to, void* user) {
    Walk* w = static_cast<Walk*>(user);
    if (w->open) cairo_close_path(w->cr);
    cairo_move_to(w->cr, w->px(to), w->py(to));
    w->lastX = w->px(to);
    w->lastY = w->py(to);
    w->open = true;
    return 0;
}

int lineTo(const FT_Vector* to, void* user) {
    Walk* w = static_cast<Walk*>(user);
    cairo_line_to(w->cr, w->px(to), w->py(to));
    w->lastX = w->px(to);
    w->lastY = w->py(to);
    return 0;
}

int conicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
    Walk* w = static_cast<Walk*>(user);
    // A quadratic segment raised to a cubic.
    const double cx = w->px(control), cy = w->py(control), ex = w->px(to), ey = w->py(to);
    // Each cubic control point lies two thirds of the way from an end point to the quadratic
    // control. On one axis, start 0, control 3 and end 6 give 2 and 4.
    cairo_curve_to(w->cr, w->lastX + 2.0 / 3 * (cx - w->lastX),
                   w->lastY + 2.0 / 3 * (cy - w->lastY), ex + 2.0 / 3 * (cx - ex),
                   ey + 2.0 / 3 * (cy - ey), ex, ey);
    w->lastX = ex;
    w->lastY = ey;
    return 0;
}

int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    Walk* w = static_cast<Walk*>(user);
    cairo_curve_to(w->cr, w->px(c1), w->py(c1), w->px(c2), w->py(c2), w->px(to), w->py(to));
    w->lastX = w->px(to);
    w->lastY = w->py(to);
    return 0;
}

std::vector<unsigned> decodeUtf8(const std::string& s) {
    std::vector<unsigned> out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // Skips a byte that cannot start a character, or a sequence cut off by the end of the
        // string. The added 1 keeps this length test from rejecting a final single-byte character.
        if (extra < 0 || i + extra >= s.size() + (extra == 0 ? 1 : 0)) {
            ++i;
            continue;
        }
        // The shift leaves the payload bits of the lead byte. For C3 A9, C3 & 1f is 3, and (3 <<
        // 6) | 29 hex gives E9 hex.
        unsigned cp = extra == 0 ? c : (c & (0x3f >> extra));
        for (int k = 1; k <= extra; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

}  // namespace

ZuGlyphFace::ZuGlyphFace(const std::string& file, double pixelSize) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) return;
    // Stored before the face is opened, so the destructor frees the library even if that fails and
    // ok() stays false.
    mLibrary = lib;
    FT_Face face = nullptr;
    if (FT_New_Face(lib, file.c_str(), 0, &face) != 0) {
        std::fprintf(stderr, "assetgen: cannot open the font %s\n", file.c_str());
        return;
    }
    mFace = face;
    // At 72 dpi a point is a pixel, so 20 pixels are passed as 1280.
    FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(pixelSize * 64)), 72, 72);
    const double scale = pixelSize / face->units_per_EM;
    mAscender = face->ascender * scale;
    // FreeType's descender is normally negative, hence the sign change.
    mDescender = -face->descender * scale;
    mLineHeight = face->height * scale;
}

ZuGlyphFace::~ZuGlyphFace() {
    if (mFace) FT_Done_Face(static_cast<FT_Face>(mFace));
    if (mLibrary) FT_Done_FreeType(static_cast<FT_Library>(mLibrary));
}

bool ZuGlyphFace::has(unsigned codepoint) const {
    return mFace && FT_Get_Char_Index(static_cast<FT_Face>(mFace), codepoint) != 0;
}

ZuGlyphMetrics ZuGlyphFace::metrics(unsigned codepoint) {
    ZuGlyphMetrics m;
    if (!has(codepoint)) return m;
    FT_Face face = static_cast<FT_Face>(mFace);
    if (FT_Load_Char(face, codepoint, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0) return m;
    m.present = true;
    m.advance = face->glyph->advance.x / 64.0;
    FT_BBox box;
    FT_Outline_Get_CBox(&face->glyph->outline, &box);
    m.minX = box.xMin / 64.0;
    m.maxX = box.xMax / 64.0;
    // Flipping y swaps the ends: a yMax of 640 becomes a minY of -10.
    m.minY = -box.yMax / 64.0;
    m.maxY = -box.yMin / 64.0;
    return m;
}

void ZuGlyphFace::appendPath(cairo_t* cr, unsigned codepoint, double x, double baselineY) {
    if (!has(codepoint)) return;
    FT_Face face = static_cast<FT_Face>(mFace);
    if (FT_Load_Char(face, codepoint, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0) return;
    FT_Outline_Funcs funcs{};
    funcs.move_to = moveTo;
    funcs.line_to = lineTo;
    funcs.conic_to = conicTo;
    funcs.cubic_to = cubicTo;
    Walk walk{cr, x, baselineY};
    FT_Outline_Decompose(&face->glyph->outline, &funcs, &walk);
    // A glyph without contours, such as a space, never sets open.
    if (walk.open) cairo_close_path(cr);
}

double ZuGlyphFace::kerning(unsigned left, unsigned right) {
    if (!mFace) return 0;
    FT_Face face = static_cast<FT_Face>(mFace);
    if (!FT_HAS_KERNING(face)) return 0;
    FT_Vector k;
    if (FT_Get_Kerning(face, FT_Get_Char_Index(face, left), FT_Get_Char_Index(face, right),
                       FT_KERNING_UNFITTED, &k) != 0)
        return 0;
    return k.x / 64.0;
}

double ZuGlyphFace::appendText(cairo_t* cr, const std::string& utf8, double x, double baselineY) {
    const std::vector<unsigned> cps = decodeUtf8(utf8);
    double pen = x;
    for (size_t i = 0; i < cps.size(); ++i) {
        if (i > 0) pen += kerning(cps[i - 1], cps[i]);
        appendPath(cr, cps[i], pen, baselineY);
        // A character the face lacks draws nothing and advances by 0.
        pen += metrics(cps[i]).advance;
    }
    return pen - x;
}

double ZuGlyphFace::textWidth(const std::string& utf8) {
    const std::vector<unsigned> cps = decodeUtf8(utf8);
    double w = 0;
    for (size_t i = 0; i < cps.size(); ++i) {
        if (i > 0) w += kerning(cps[i - 1], cps[i]);
        w += metrics(cps[i]).advance;
    }
    return w;
}

}  // namespace assetgen
