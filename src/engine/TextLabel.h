#pragma once
// A node showing text in a bitmap font. The text is UTF-8; a line feed starts a new
// line; with a line width the text also wraps at spaces (the space at a wrap is not
// drawn; a single word wider than the line keeps its own line). Each line is aligned
// left, centred or right within the widest line, and the content size is the laid-out
// text: the widest line by line count × line height, in points.
//
// Layout happens when the text, font, line width or alignment change (and on
// `relayout`), so a font's extra advance applies to labels laid out after it is set.
// Node colour tints the glyphs, opacity fades them; a shader program may be set. The
// anchor starts at the centre, as for sprites.
#include <string>
#include <vector>

#include "engine/BitmapFont.h"
#include "engine/Node.h"
#include "engine/Sprite.h"

namespace eng {

enum class TextAlign { Left, Center, Right };

class TextLabel : public Node, public Shaded {
public:
    // One drawn glyph: its box in node space (points) and its texture coordinates.
    struct GlyphQuad {
        uint32_t codePoint = 0;
        int line = 0;
        Rect box;
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // top-left and bottom-right
        int page = 0;
    };

    // With a font file name (through the font store). A font that cannot be loaded is
    // logged and gives a label that shows nothing and has no size.
    static Ref<TextLabel> create(const std::string& text, const std::string& fontFile,
                                 float lineWidth = 0, TextAlign align = TextAlign::Left);
    static Ref<TextLabel> create(const std::string& text, const Ref<BitmapFont>& font,
                                 float lineWidth = 0, TextAlign align = TextAlign::Left);

    TextLabel() { setAnchor({0.5f, 0.5f}); }

    void setText(const std::string& text);
    const std::string& text() const { return mText; }
    void setFont(const Ref<BitmapFont>& font);
    BitmapFont* font() const { return mFont.get(); }
    // Points; 0 means no wrapping.
    void setLineWidth(float points);
    float lineWidth() const { return mLineWidth; }
    void setAlignment(TextAlign align);
    TextAlign alignment() const { return mAlign; }
    void relayout();

    int lineCount() const { return mLines; }
    const std::vector<GlyphQuad>& glyphs() const { return mQuads; }

    void setBlend(Blend blend) { mBlend = blend; }
    Blend blend() const { return mBlend; }

    void draw(RenderList& out, const Affine& world, float opacity) override;

private:
    std::string mText;
    Ref<BitmapFont> mFont;
    float mLineWidth = 0;
    TextAlign mAlign = TextAlign::Left;
    Blend mBlend = Blend::Alpha;
    int mLines = 0;
    std::vector<GlyphQuad> mQuads;
};

// Decodes UTF-8; a malformed sequence becomes U+FFFD.
std::vector<uint32_t> decodeUtf8(const std::string& text);

}  // namespace eng
