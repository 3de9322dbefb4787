// Any text as a bitmap font description: no crash, no hang, and a font that reads gets
// its pages and answers for every glyph and kerning pair the text could name.
#include <cstdlib>

#include "FuzzSupport.h"
#include "engine/BitmapFont.h"
#include "engine/Render.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    eng::Ref<eng::BitmapFont> font = eng::BitmapFont::parse(fuzz::text(data, size), "fuzz.fnt");
    if (!font) return 0;
    for (size_t page = 0; page < font->pageFiles().size() && page < 4; ++page) {
        font->setPage(static_cast<int>(page), eng::make<eng::Texture>(32, 32));
    }
    for (size_t i = 0; i + 1 < size && i < 64; ++i) {
        const uint32_t first = data[i], second = data[i + 1];
        if (const eng::Glyph* glyph = font->glyph(first)) {
            if (glyph->page < 0) std::abort();
        }
        (void)font->kerning(first, second);
    }
    return 0;
}
