#pragma once
// Shared pieces of the drawable-node tests: a log capture, a renderer that records what
// it is handed, generated PNG files, and a fixture that leaves the engine's stores empty.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/BitmapFont.h"
#include "engine/Files.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Render.h"
#include "engine/SpriteFrames.h"
#include "engine/Stage.h"
#include "engine/TextureStore.h"
#include "support/TempDir.h"

namespace drawtest {

class LogCapture {
public:
    LogCapture() {
        mPrevious = eng::setLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    ~LogCapture() { eng::setLogSink(std::move(mPrevious)); }
    int count(const std::string& part) const {
        int n = 0;
        for (const auto& line : lines) n += line.find(part) != std::string::npos;
        return n;
    }
    bool contains(const std::string& part) const { return count(part) > 0; }
    std::vector<std::string> lines;

private:
    eng::LogSink mPrevious;
};

// Keeps a copy of every list it is asked to draw into a texture, and the textures it was
// told to forget.
class RecordingRenderer : public eng::Renderer {
public:
    struct TargetPass {
        eng::Texture* target;
        eng::RenderList list;
        eng::Size points;
        eng::Color4 clear;
        bool clearFirst;
    };
    RecordingRenderer() { eng::setRenderer(this); }
    ~RecordingRenderer() override { eng::setRenderer(nullptr); }

    void render(const eng::RenderList&, const eng::RenderView&) override { ++frames; }
    void renderToTexture(eng::Texture& target, const eng::RenderList& list, eng::Size points,
                         eng::Color4 clear, bool clearFirst) override {
        passes.push_back({&target, list, points, clear, clearFirst});
    }
    void forgetTexture(eng::Texture& texture) override { forgotten.push_back(texture.key()); }
    void forgetProgram(eng::Program&) override {}
    std::vector<uint8_t> readPixels(int& w, int& h) override {
        w = h = 0;
        return {};
    }

    int frames = 0;
    std::vector<TargetPass> passes;
    std::vector<std::string> forgotten;
};

// A picture whose every pixel says where it is: r = x, g = y, b = `tag`, opaque.
inline eng::Image coordinateImage(int width, int height, uint8_t tag = 0) {
    eng::Image image;
    image.width = width;
    image.height = height;
    image.rgba.resize(static_cast<size_t>(width * height * 4));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &image.rgba[static_cast<size_t>((y * width + x) * 4)];
            p[0] = static_cast<uint8_t>(x), p[1] = static_cast<uint8_t>(y), p[2] = tag, p[3] = 255;
        }
    }
    return image;
}

inline std::string pngBytes(const eng::Image& image) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(eng::encodePng(image, bytes));
    return std::string(bytes.begin(), bytes.end());
}

inline std::string fixture(const std::string& relative) {
    return std::string(MORSELMAW_TEST_FIXTURES) + "/" + relative;
}

inline std::string readFixture(const std::string& relative) {
    std::string text;
    EXPECT_TRUE(eng::Files::get().readText(fixture(relative), text)) << relative;
    return text;
}

// Every test starts and ends with empty stores, default pixel keeping, content scale 1
// and the do-nothing renderer.
class DrawTest : public ::testing::Test {
protected:
    void SetUp() override { resetAll(); }
    void TearDown() override { resetAll(); }

    static void resetAll() {
        eng::SpriteFrames::get().clear();
        eng::FontStore::get().clear();
        eng::TextureStore::get().clear();
        eng::TextureStore::get().setKeepPixels(false);
        eng::TextureStore::get().setDecodeInBackground(false);
        eng::Files::get().reset();
        eng::Stage::get().reset();
        eng::setRenderer(nullptr);
    }
};

inline void expectNear(eng::Vec2 actual, eng::Vec2 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

}  // namespace drawtest
