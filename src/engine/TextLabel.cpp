/*
 * Turns UTF-8 text into positioned glyph quads and draws them. `relayout` decodes the text, splits
 * it at line feeds, wraps each paragraph, measures the lines and places the glyphs, working in
 * font pixels and storing the results in points. The quads stay valid until the next layout, so
 * `draw` only transforms their corners and adds the current colour. Setters that affect the layout
 * run `relayout` at once, which makes line count and content size current when they return.
 */
#include "engine/TextLabel.h"

#include <algorithm>
#include <utility>

#include "engine/TextureStore.h"

namespace eng {
namespace {

using Run = std::vector<uint32_t>;

constexpr uint32_t kReplacement = 0xFFFD;

// Font pixels from the line's start to the farther of the pen's end and the last ink.
float runWidth(const BitmapFont& font, const Run& run) {
    // The two can differ either way: a glyph with offset 2, width 10 and advance 9 leaves the pen
    // at 9 but its ink ends at 12, while a trailing space moves the pen and has no ink.
    float pen = 0, right = 0;
    const Glyph* prev = nullptr;
    for (const uint32_t c : run) {
        const Glyph* g = font.glyph(c);
        if (!g) {
            // A character without a glyph takes no width and breaks the kerning pair. The placing
            // loop in `relayout` must step the pen in the same way, or aligned lines would drift
            // from their measured widths.
            prev = nullptr;
            continue;
        }
        if (prev) pen += font.kerning(prev->id, c);
        if (g->rect.size.width > 0) right = std::max(right, pen + g->xOffset + g->rect.size.width);
        pen += g->xAdvance + font.extraAdvance();
        prev = g;
    }
    return std::max(pen, right);
}

// Greedy wrapping at spaces: a word goes on the current line while the line stays
// within `maxWidth` font pixels (0 = unlimited).
void wrapParagraph(const BitmapFont& font, const Run& paragraph, float maxWidth,
                   std::vector<Run>& lines) {
    std::vector<Run> words(1);
    for (const uint32_t c : paragraph) {
        if (c == ' ') {
            // Every space starts a new word, so double spaces produce an empty word and reappear
            // when the line is joined again: "a  b" is "a", "" and "b".
            words.emplace_back();
        } else {
            words.back().push_back(c);
        }
    }
    Run line = std::move(words[0]);
    for (size_t i = 1; i < words.size(); ++i) {
        Run candidate = line;
        candidate.push_back(' ');
        candidate.insert(candidate.end(), words[i].begin(), words[i].end());
        // The whole candidate is measured again because kerning and overhanging ink make word
        // widths impossible to just add up. The small tolerance keeps rounding from wrapping a
        // line that fits exactly. With a limit of 100, if "one two" measures 70 and "one two
        // three" 120, "three" starts the next line.
        if (maxWidth <= 0 || runWidth(font, candidate) <= maxWidth + 1e-3f) {
            line = std::move(candidate);
        } else {
            lines.push_back(std::move(line));
            line = std::move(words[i]);
        }
    }
    // The last line is stored even when empty, so an empty paragraph still yields one line and
    // blank lines keep their height.
    lines.push_back(std::move(line));
}

}  // namespace

std::vector<uint32_t> decodeUtf8(const std::string& text) {
    std::vector<uint32_t> out;
    // Each code point uses at least one byte, so the byte count is an upper bound.
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char b = s[i];
        int extra = 0;
        uint32_t cp = 0, min = 0;
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            extra = 1, cp = b & 0x1F, min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2, cp = b & 0x0F, min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3, cp = b & 0x07, min = 0x10000;
        } else {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        size_t k = 1;
        for (; k <= static_cast<size_t>(extra); ++k) {
            if (i + k >= n || (s[i + k] & 0xC0) != 0x80) break;
            // Each continuation byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC.
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // An early break leaves `k` at or below `extra`, which marks a truncated sequence. `min`
        // rejects forms longer than the value needs.
        if (k <= static_cast<size_t>(extra) || cp < min || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(kReplacement);
            // For E2 82 41, `k` stops at 2, so the two broken bytes give one replacement and the
            // 41 is still read as "A".
            i += k;  // resynchronise at the first byte that did not continue the sequence
            continue;
        }
        out.push_back(cp);
        i += k;
    }
    return out;
}

Ref<TextLabel> TextLabel::create(const std::string& text, const std::string& fontFile,
                                 float lineWidth, TextAlign align) {
    return create(text, FontStore::get().load(fontFile), lineWidth, align);
}

Ref<TextLabel> TextLabel::create(const std::string& text, const Ref<BitmapFont>& font,
                                 float lineWidth, TextAlign align) {
    Ref<TextLabel> label = make<TextLabel>();
    // The fields are filled directly rather than through the setters, so the layout runs once.
    label->mText = text;
    label->mFont = font;
    label->mLineWidth = lineWidth > 0 ? lineWidth : 0;
    label->mAlign = align;
    label->relayout();
    return label;
}

void TextLabel::setText(const std::string& text) {
    if (text == mText) return;
    mText = text;
    relayout();
}

void TextLabel::setFont(const Ref<BitmapFont>& font) {
    mFont = font;
    // Runs even for the same font, so changed font settings are picked up, unlike `setText`, which
    // returns early on equal text.
    relayout();
}

void TextLabel::setLineWidth(float points) {
    mLineWidth = points > 0 ? points : 0;
    relayout();
}

void TextLabel::setAlignment(TextAlign align) {
    mAlign = align;
    relayout();
}

void TextLabel::relayout() {
    // The old layout is cleared first, so a label without font or text ends with no quads, no
    // lines and zero size.
    mQuads.clear();
    mLines = 0;
    if (!mFont || mText.empty()) {
        setContentSize({0, 0});
        return;
    }
    const BitmapFont& font = *mFont;
    const float pixelsPerPoint = artPixelsPerPoint();
    std::vector<Run> lines;
    Run paragraph;
    for (const uint32_t c : decodeUtf8(mText)) {
        if (c == '\n') {
            // The line width is converted from points to font pixels: 100 points at 2 pixels per
            // point wraps at 200.
            wrapParagraph(font, paragraph, mLineWidth * pixelsPerPoint, lines);
            paragraph.clear();
        } else if (c != '\r') {
            paragraph.push_back(c);
        }
    }
    // The text after the last line feed is a paragraph too, so a text ending in a line feed has an
    // empty last line.
    wrapParagraph(font, paragraph, mLineWidth * pixelsPerPoint, lines);

    std::vector<float> widths;
    float widest = 0;
    for (const Run& line : lines) {
        widths.push_back(runWidth(font, line));
        widest = std::max(widest, widths.back());
    }
    const float height = font.lineHeight() * static_cast<float>(lines.size());
    const float k = 1.0f / pixelsPerPoint;

    for (size_t li = 0; li < lines.size(); ++li) {
        float pen = 0;
        // Lines are aligned against the widest line, not the line width: a line of 120 beside one
        // of 200 starts at 40 when centred and at 80 when right-aligned.
        if (mAlign == TextAlign::Center) pen = (widest - widths[li]) * 0.5f;
        if (mAlign == TextAlign::Right) pen = widest - widths[li];
        // The y axis points up, so the first line's top is the full height and later ones step
        // down: with two lines of 30 the tops are 60 and 30.
        const float top = height - font.lineHeight() * static_cast<float>(li);
        const Glyph* prev = nullptr;
        for (const uint32_t c : lines[li]) {
            const Glyph* g = font.glyph(c);
            if (!g) {
                font.reportMissing(c);
                prev = nullptr;
                continue;
            }
            if (prev) pen += font.kerning(prev->id, c);
            prev = g;
            const Texture* page = font.page(g->page);
            const float w = g->rect.size.width, h = g->rect.size.height;
            // Glyphs without ink, such as spaces, and glyphs whose page is absent get no quad, but
            // the pen still advances below.
            if (page && w > 0 && h > 0) {
                GlyphQuad q;
                q.codePoint = c;
                q.line = static_cast<int>(li);
                q.page = g->page;
                const float left = pen + g->xOffset, glyphTop = top - g->yOffset;
                q.box = Rect(left * k, (glyphTop - h) * k, w * k, h * k);
                const float tw = static_cast<float>(page->width());
                const float th = static_cast<float>(page->height());
                // Texture coordinates are fractions of the page: a rect from 64 to 96 on a page
                // 256 wide gives 0.25 to 0.375.
                q.u0 = g->rect.minX() / tw, q.v0 = g->rect.minY() / th;
                q.u1 = g->rect.maxX() / tw, q.v1 = g->rect.maxY() / th;
                mQuads.push_back(q);
            }
            pen += g->xAdvance + font.extraAdvance();
        }
    }
    mLines = static_cast<int>(lines.size());
    setContentSize({widest * k, height * k});
}

void TextLabel::draw(RenderList& out, const Affine& world, float opacity) {
    if (!mFont || mQuads.empty()) return;
    const Color4 c{color().r, color().g, color().b, alphaByte(opacity)};
    for (const GlyphQuad& q : mQuads) {
        Texture* page = mFont->page(q.page);
        // Quads store a page index, so the texture is looked up at each draw and may be absent.
        if (!page) continue;
        Vertex v[4];
        const Vec2 corners[4] = {{q.box.minX(), q.box.minY()},
                                 {q.box.maxX(), q.box.minY()},
                                 {q.box.minX(), q.box.maxY()},
                                 {q.box.maxX(), q.box.maxY()}};
        const float us[4] = {q.u0, q.u1, q.u0, q.u1};
        // Texture v grows downwards while node y grows upwards, so the bottom corners take `v1`
        // and the top ones `v0`. The order matches `corners`: bottom-left, bottom-right, top-left,
        // top-right.
        const float vs[4] = {q.v1, q.v1, q.v0, q.v0};
        for (int i = 0; i < 4; ++i) {
            const Vec2 p = world.apply(corners[i]);
            v[i].x = p.x, v[i].y = p.y;
            v[i].u = us[i], v[i].v = vs[i];
            v[i].color = c;
        }
        out.quad(page, mProgram.get(), mBlend, v);
    }
}

}  // namespace eng
