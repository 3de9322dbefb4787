// The generated sheets and fonts read by the engine's own loaders, as the game loads them
// at start: every frame and glyph accepted, nothing logged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/BitmapFont.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/SpriteFrames.h"
#include "engine/TextureStore.h"

namespace {

class AssetgenEngineRead : public ::testing::Test {
protected:
    void SetUp() override {
        reset();
        eng::Files::get().setSearchPaths({MORSELMAW_ASSET_DIR});
        mPrevious = eng::setLogSink([this](const std::string& line) { logged.push_back(line); });
    }
    void TearDown() override {
        eng::setLogSink(std::move(mPrevious));
        reset();
    }
    static void reset() {
        eng::SpriteFrames::get().clear();
        eng::FontStore::get().clear();
        eng::TextureStore::get().clear();
        eng::Files::get().reset();
    }
    std::vector<std::string> logged;

private:
    eng::LogSink mPrevious;
};

TEST_F(AssetgenEngineRead, SheetsLoadWithEveryFrame) {
    struct Sheet {
        const char* file;
        size_t frames;  // frames the generator wrote into it
        const char* sample;
    };
    // Frame counts: 6 pieces x 66 frames per world; tiles, bonuses, jelly, links and the
    // blank frame; the obstacles.
    const Sheet sheets[] = {{"level_0.plist", 210, "ss_bonus_11_Bonus11Explosion_0.png"},
                            {"level_0-hd.plist", 210, "cell_empty.png"},
                            {"level_ext_0.plist", 152, "ss_malus_24_Malus24Malus4_8.png"},
                            {"world_2_0-hd.plist", 396, "ss_worlds_2_Piece3Fixe_0.png"}};
    for (const Sheet& s : sheets) {
        // Both resolutions use the same frame names, so each sheet is read on its own.
        eng::SpriteFrames::get().clear();
        ASSERT_TRUE(eng::SpriteFrames::get().addSheet(s.file)) << s.file;
        EXPECT_EQ(eng::SpriteFrames::get().size(), s.frames) << s.file;
        EXPECT_TRUE(eng::SpriteFrames::get().find(s.sample)) << s.sample;
    }
    EXPECT_TRUE(logged.empty()) << logged.front();
}

TEST_F(AssetgenEngineRead, FontsLoadWithEveryGlyphOnTheirPage) {
    for (const char* name : {"FontRaw.fnt", "FontWithOutline.fnt", "FontWithShadow-hd.fnt"}) {
        eng::Ref<eng::BitmapFont> font = eng::FontStore::get().load(name);
        ASSERT_TRUE(font) << name;
        EXPECT_EQ(font->pageCount(), 1u) << name;
        EXPECT_EQ(font->glyphCount(), 219u) << name;
        for (uint32_t cp : {0x41u, 0xe9u, 0x153u, 0x20acu})
            EXPECT_TRUE(font->glyph(cp)) << name << " " << cp;
    }
    EXPECT_TRUE(logged.empty()) << logged.front();
}

}  // namespace
