// Any text as a sprite sheet description over a small texture: no crash, no hang, the
// store holds exactly the frames the sheet says it added, each of them gives a sprite its
// corners, and removing the sheet takes them all away.
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "engine/Render.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    const std::string sheet = fuzz::text(data, size);
    auto texture = eng::make<eng::Texture>(64, 32);
    eng::SpriteFrames& frames = eng::SpriteFrames::get();
    frames.clear();
    const int added = frames.addSheetText("fuzz.plist", sheet, texture);
    if (frames.size() != static_cast<size_t>(added < 0 ? 0 : added)) std::abort();
    // Every key of the text may name a frame; those that do are drawn both ways round.
    for (size_t at = sheet.find("<key>"); at != std::string::npos;
         at = sheet.find("<key>", at + 5)) {
        const size_t end = sheet.find("</key>", at + 5);
        if (end == std::string::npos) break;
        eng::Ref<eng::SheetFrame> frame = frames.find(sheet.substr(at + 5, end - at - 5));
        if (!frame) continue;
        auto sprite = eng::Sprite::createWithFrame(frame);
        eng::Vertex corners[4];
        sprite->quad(corners);
        sprite->setFlipX(true);
        sprite->quad(corners);
    }
    frames.removeSheet("fuzz.plist");
    if (frames.size() != 0) std::abort();
    return 0;
}
