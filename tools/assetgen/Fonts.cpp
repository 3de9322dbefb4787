// The three bitmap fonts of the labels, in the text bitmap-font format the engine reads:
// "FontRaw.fnt" (plain white glyphs, tinted by the label colour), "FontWithOutline.fnt" (white
// glyphs with a black outline: the colour-inverting shader turns the outline into the label colour)
// and "FontWithShadow.fnt" (white glyphs with a dark rim and drop shadow). Each comes in the base
// size (a 64-pixel line) and "-hd" (128).
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Atlas.h"
#include "Glyphs.h"
#include "Jobs.h"
#include "Raster.h"

namespace assetgen {
namespace {

// Selects both the margins and the drawing passes, so a new style needs a case in each switch.
enum class Style { Raw, Outline, Shadow };

struct FontKind {
    const char* name;
    Style style;
};

const FontKind kFonts[] = {{"FontRaw", Style::Raw},
                           {"FontWithOutline", Style::Outline},
                           {"FontWithShadow", Style::Shadow}};

// ASCII, Latin-1 and the extra letters and signs of the game's languages (French
// ligatures and quotes, the euro, dashes, ellipsis) plus the replacement character.
std::vector<unsigned> charset() {
    // Gives 95 + 96 + 28 = 219 code points without duplicates, leaving out the control codes 127
    // to 159. This order is also the order of the char lines; writeFont drops those the face
    // lacks.
    std::vector<unsigned> cps;
    for (unsigned c = 32; c < 127; ++c) cps.push_back(c);
    for (unsigned c = 160; c < 256; ++c) cps.push_back(c);
    const unsigned extra[] = {0x152,  0x153,  0x160,  0x161,  0x178,  0x17d,  0x17e,
                              0x192,  0x2c6,  0x2dc,  0x2013, 0x2014, 0x2018, 0x2019,
                              0x201a, 0x201c, 0x201d, 0x201e, 0x2020, 0x2021, 0x2022,
                              0x2026, 0x2030, 0x2039, 0x203a, 0x20ac, 0x2122, 0xfffd};
    for (unsigned c : extra) cps.push_back(c);
    return cps;
}

// One character on its way to the page. The offsets place the image relative to the pen and the
// top of the line; x and y are its place on the page, set by packGlyphs. A blank glyph keeps an
// empty image and only its advance counts.
struct Glyph {
    unsigned id = 0;
    ZuImage image;
    int xoffset = 0, yoffset = 0, xadvance = 0;
    int x = 0, y = 0;
};

// How far the outline or shadow reaches past the glyph's own outline, in pixels.
void margins(Style style, double line, double& left, double& top, double& right, double& bottom) {
    // These must cover what renderGlyph paints, or the strokes are cut off at the image edge. The
    // extra pixel leaves room for antialiasing.
    switch (style) {
        case Style::Raw:
            left = top = right = bottom = 1;
            break;
        case Style::Outline:
            // For a 64-pixel line, 4.48 rounds up to 5, plus 1 gives 6 on each side.
            left = top = right = bottom = std::ceil(line * 0.07) + 1;
            break;
        case Style::Shadow:
            left = right = top = std::ceil(line * 0.03) + 1;
            // The shadow is moved down by 0.055 of the line and its widest stroke adds 0.036,
            // about 5.8 pixels at 64; the margin there is 7.
            bottom = std::ceil(line * 0.09) + 1;
            break;
    }
}

// Measures the glyph, sizes an image to its bounds plus margins, paints the style's passes from
// back to front and records where the image sits relative to pen and line top. Here y grows
// downwards from the baseline, so minY is negative for a glyph that rises above it.
Glyph renderGlyph(ZuGlyphFace& face, unsigned cp, Style style, double line, double base) {
    Glyph g;
    g.id = cp;
    const ZuGlyphMetrics m = face.metrics(cp);
    g.xadvance = static_cast<int>(std::lround(m.advance));
    if (m.maxX <= m.minX || m.maxY <= m.minY) return g;  // blank glyph: advance only
    double ml, mt, mr, mb;
    margins(style, line, ml, mt, mr, mb);
    // Rounding outwards to whole pixels keeps the full glyph inside: minX = 3.4 with a margin of 1
    // gives 2. Because the pen also moves by whole pixels, the drawing keeps its subpixel
    // position.
    const int x0 = static_cast<int>(std::floor(m.minX - ml)),
              y0 = static_cast<int>(std::floor(m.minY - mt));
    const int x1 = static_cast<int>(std::ceil(m.maxX + mr)),
              y1 = static_cast<int>(std::ceil(m.maxY + mb));
    ZuRaster r(x1 - x0, y1 - y0);
    cairo_t* cr = r.cr();
    const double penX = -x0, baseY = -y0;
    // Mitred joins would throw spikes at sharp corners, past the margins.
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Cairo's stroke and fill use up the path, so each pass builds it again.
    auto path = [&](double dx, double dy) {
        cairo_new_path(cr);
        face.appendPath(cr, cp, penX + dx, baseY + dy);
    };
    switch (style) {
        case Style::Raw:
            path(0, 0);
            cairo_set_source_rgba(cr, 1, 1, 1, 1);
            cairo_fill(cr);
            break;
        case Style::Outline:
            path(0, 0);
            // A stroke is centred on the path, so the width is twice the wanted rim. The white
            // fill that follows covers the inner half, which is why the stroke has to come first.
            cairo_set_line_width(cr, line * 0.07 * 2);
            cairo_set_source_rgba(cr, 0, 0, 0, 1);
            cairo_stroke(cr);
            path(0, 0);
            cairo_set_source_rgba(cr, 1, 1, 1, 1);
            cairo_fill(cr);
            break;
        case Style::Shadow: {
            // A soft shadow below: a few widening strokes of falling alpha.
            const double dy = line * 0.055;
            // The strokes reach 0.036, 0.024 and 0.012 of the line beyond the glyph. Their coats
            // add up towards it: alpha 0.22 in the outer band, then 0.39, then about 0.53.
            for (int k = 3; k >= 1; --k) {
                path(0, dy);
                cairo_set_line_width(cr, line * 0.012 * k * 2);
                cairo_set_source_rgba(cr, 0.05, 0.05, 0.12, 0.22);
                // Preserves the path so the fill below can use it; the fill closes the middle that
                // a stroke alone would leave open in thick stems.
                cairo_stroke_preserve(cr);
                cairo_fill(cr);
            }
            path(0, 0);
            cairo_set_line_width(cr, line * 0.03 * 2);
            cairo_set_source_rgba(cr, 0.1, 0.1, 0.18, 0.85);
            cairo_stroke(cr);
            path(0, 0);
            cairo_set_source_rgba(cr, 1, 1, 1, 1);
            cairo_fill(cr);
            break;
        }
    }
    g.image = r.image();
    g.xoffset = x0;
    // Moves the origin from the baseline to the top of the line: with base = 60 and y0 = -45 the
    // image starts 15 pixels down.
    g.yoffset = static_cast<int>(std::lround(base)) + y0;
    return g;
}

// Packs the glyphs into the page of least area: the GL path takes sides that are not
// powers of two, and a page's memory is its area. Widths go in steps of 64 up to the
// largest page, around the square root of the glyphs' area (a page much wider or taller
// than square wastes its last row or column); each is packed as a strip as tall as the
// largest page and cut to what it uses.
bool packGlyphs(std::vector<Glyph>& glyphs, int& pageW, int& pageH) {
    constexpr int kMaxSide = 2048, kStep = 64;
    std::vector<size_t> order;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        if (!glyphs[i].image.empty()) order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return glyphs[a].image.height > glyphs[b].image.height;
    });
    long area = 0;
    int widest = 0;
    for (size_t i : order) {
        area += long(glyphs[i].image.width + 2) * (glyphs[i].image.height + 2);
        widest = std::max(widest, glyphs[i].image.width + 2);
    }
    const auto root = static_cast<int>(std::sqrt(static_cast<double>(area)));
    const int from = std::max({kStep, widest, root / 2}) / kStep * kStep;
    const int to = std::min(kMaxSide, root * 2 + kStep);
    const auto pack = [&](int w) {
        ZuRectPacker packer(w, kMaxSide);
        int used = 0;
        for (size_t i : order) {
            int x = 0, y = 0;
            if (!packer.insert(glyphs[i].image.width + 2, glyphs[i].image.height + 2, x, y))
                return 0;
            glyphs[i].x = x + 1;
            glyphs[i].y = y + 1;
            used = std::max(used, y + glyphs[i].image.height + 2);
        }
        return std::max(used, 1);
    };
    long bestArea = LONG_MAX;
    int bestW = 0;
    for (int w = std::max(from, kStep); w <= kMaxSide; w += kStep) {
        if (bestW > 0 && w > to) break;
        const int h = pack(w);
        if (h > 0 && long(w) * h < bestArea) {
            bestArea = long(w) * h;
            bestW = w;
        }
    }
    if (bestW == 0) return false;
    pageW = bestW;
    pageH = pack(bestW);
    return true;
}

// Builds one font in one size: renders the glyphs, packs them, copies them onto the page and
// describes them in text. Both files go to the sink only at the end, so a face that fails to load
// or glyphs that do not fit report a failure and write neither.
void writeFont(ZuSink& sink, const std::string& fontFile, const FontKind& kind, bool hd) {
    const double line = hd ? 128 : 64;
    // DejaVu's line spacing is 1.164 em: this size gives the wanted line height.
    const double size = line / 1.164;
    ZuGlyphFace face(fontFile, size);
    if (!face.ok()) {
        sink.fail();
        return;
    }
    const double base = face.ascender();
    const std::vector<unsigned> cps = charset();
    std::vector<Glyph> glyphs;
    for (unsigned cp : cps) {
        // Skipped characters get no char line at all; the count further down is taken from the
        // glyphs really made.
        if (!face.has(cp)) continue;
        glyphs.push_back(renderGlyph(face, cp, kind.style, line, base));
        // The label adds 4 pixels to every glyph of the outline and shadow fonts; at the
        // high resolution that is half the base spacing, so the rest is built in.
        if (hd && kind.style != Style::Raw) glyphs.back().xadvance += 4;
    }
    int pageW = 0, pageH = 0;
    if (!packGlyphs(glyphs, pageW, pageH)) {
        std::fprintf(stderr, "assetgen: the glyphs of %s do not fit a page\n", kind.name);
        sink.fail();
        return;
    }
    ZuImage page(pageW, pageH);
    for (const Glyph& g : glyphs) {
        if (!g.image.empty()) ZuImageBlit(page, g.image, g.x, g.y);
    }
    const std::string stem = std::string(kind.name) + (hd ? "-hd" : "");
    // Worked out again only for the outline field, which becomes 6 in the base size and 10 in the
    // high resolution.
    double ml, mt, mr, mb;
    margins(kind.style, line, ml, mt, mr, mb);
    char buf[512];
    std::string fnt;
    // The size field is the em size, not the line height: 64 / 1.164 rounds to 55, and 128 / 1.164
    // to 110.
    std::snprintf(buf, sizeof buf,
                  "info face=\"DejaVu Sans Bold\" size=%d bold=1 italic=0 charset=\"\" unicode=1 "
                  "stretchH=100 "
                  "smooth=1 aa=1 padding=0,0,0,0 spacing=2,2 outline=%d\n",
                  static_cast<int>(std::lround(size)),
                  kind.style == Style::Outline ? static_cast<int>(ml) : 0);
    fnt += buf;
    std::snprintf(buf, sizeof buf,
                  "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0\n",
                  static_cast<int>(line), static_cast<int>(std::lround(base)), pageW, pageH);
    fnt += buf;
    // Has to match the name given to writePng below, since this is how the font finds its page.
    fnt += "page id=0 file=\"" + stem + ".png\"\n";
    fnt += "chars count=" + std::to_string(glyphs.size()) + "\n";
    for (const Glyph& g : glyphs) {
        // Blank glyphs such as the space are listed too, with an empty box, because their xadvance
        // still moves the pen.
        std::snprintf(buf, sizeof buf,
                      "char id=%-5u x=%-5d y=%-5d width=%-5d height=%-5d xoffset=%-5d yoffset=%-5d "
                      "xadvance=%-5d "
                      "page=0  chnl=15\n",
                      g.id, g.image.empty() ? 0 : g.x, g.image.empty() ? 0 : g.y, g.image.width,
                      g.image.height, g.xoffset, g.yoffset, g.xadvance);
        fnt += buf;
    }
    // Kerning between the ASCII letters, digits and signs, where the face gives any.
    std::string pairs;
    // The count line comes before the pairs in the format, so the pairs are gathered apart and
    // joined once their number is known.
    int count = 0;
    for (unsigned a = 33; a < 127; ++a) {
        for (unsigned b = 33; b < 127; ++b) {
            // Rounded to whole pixels, and pairs that round to 0 are left out: -0.4 disappears
            // while -0.6 becomes -1. Each size asks its own face, so the high resolution keeps
            // pairs that vanish in the base size.
            const int k = static_cast<int>(std::lround(face.kerning(a, b)));
            if (k == 0) continue;
            std::snprintf(buf, sizeof buf, "kerning first=%-3u second=%-3u amount=%d\n", a, b, k);
            pairs += buf;
            ++count;
        }
    }
    // Without a single pair the whole section is omitted.
    if (count > 0) fnt += "kernings count=" + std::to_string(count) + "\n" + pairs;
    const std::string use = kind.style == Style::Raw       ? "plain labels"
                            : kind.style == Style::Outline ? "outlined labels"
                                                           : "shadowed labels";
    sink.writePng(stem + ".png", page, "font-page", use);
    sink.writeText(stem + ".fnt", fnt, "font", use);
}

}  // namespace

// Makes one job per font, and each job writes both sizes. The font file is chosen when the job
// runs: the one from the options, or the built-in path if that is empty.
std::vector<ZuJob> ZuFontJobs() {
    std::vector<ZuJob> jobs;
    for (const FontKind& kind : kFonts) {
        // Captures kind by value, so the job holds its own copy after the loop has ended.
        jobs.push_back({std::string("fonts/") + kind.name, 3, [kind](ZuJobContext& ctx) {
                            const std::string font = ctx.options.fontFile.empty()
                                                         ? MORSELMAW_FONT_FILE
                                                         : ctx.options.fontFile;
                            writeFont(ctx.sink, font, kind, false);
                            writeFont(ctx.sink, font, kind, true);
                        }});
    }
    return jobs;
}

}  // namespace assetgen
