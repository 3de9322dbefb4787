#pragma once
// What the view toolkit tests share: a clean headless engine with a packaged-asset folder
// and a writable folder of their own, generated pictures and a bitmap font, the log
// captured, and a controller whose layout hook rows the test sets per orientation.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/BitmapFont.h"
#include "engine/Files.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrames.h"
#include "engine/Stage.h"
#include "engine/TextureStore.h"
#include "engine/Touch.h"
#include "platform/headless/Headless.h"
#include "support/TempDir.h"
#include "ui/ZuNode.h"
#include "ui/ZuShaders.h"
#include "ui/ZuVC.h"
#include "utils/ZuFile.h"

namespace uitest {

class Log {
public:
    Log() {
        mPrevious = eng::setLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    ~Log() { eng::setLogSink(mPrevious); }
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;
    bool contains(const std::string& part) const {
        for (const auto& l : lines) {
            if (l.find(part) != std::string::npos) return true;
        }
        return false;
    }
    std::vector<std::string> lines;

private:
    eng::LogSink mPrevious;
};

// A PNG of the given size in `dir`.
inline bool writePng(const TempDir& dir, const std::string& name, int width, int height) {
    eng::Image image;
    image.width = width;
    image.height = height;
    image.rgba.assign(static_cast<size_t>(width) * height * 4, 255);
    std::vector<uint8_t> png;
    if (!eng::encodePng(image, png)) return false;
    return dir.write(name, std::string(png.begin(), png.end()));
}

// A font of the printable ASCII characters, each 10 x 16 pixels advancing 10, lines of 20.
inline bool writeFont(const TempDir& dir, const std::string& name) {
    const std::string page = name.substr(0, name.size() - 4) + ".png";
    std::string text =
        "info face=\"Test\" size=16\n"
        "common lineHeight=20 base=16 scaleW=256 scaleH=128 pages=1\n"
        "page id=0 file=\"" +
        page + "\"\nchars count=95\n";
    for (int c = 32; c < 127; ++c) {
        const int i = c - 32;
        const int w = c == 32 ? 0 : 10;
        text += "char id=" + std::to_string(c) + " x=" + std::to_string((i % 16) * 16) +
                " y=" + std::to_string((i / 16) * 16) + " width=" + std::to_string(w) +
                " height=16 xoffset=0 yoffset=2 xadvance=10 page=0\n";
    }
    return dir.write(name, text) && writePng(dir, page, 256, 128);
}

// Layout rows by node name, one set per orientation, as the screens' hooks hold them.
class HookVC : public ZuVC {
public:
    struct Row {
        eng::Vec2 position, size, grid;
    };
    std::map<std::string, Row> portrait, landscape;
    std::vector<std::string> posts;

    bool nodeLayout(eng::Node* node) override {
        const auto& rows = mIsPortrait ? portrait : landscape;
        auto it = rows.find(ZuNodeGetName(node));
        if (it == rows.end()) return false;
        ZuNodeSetMetrixAndLayout(node, it->second.position, it->second.size, it->second.grid);
        return true;
    }
    void nodeLayoutPost(eng::Node* node) override { posts.push_back(ZuNodeGetName(node)); }
};

// A clean engine: headless stage, empty stores, assets in `bundle`, downloads in `writable`,
// portrait orientation still to be learnt, no asset suffix.
class UiTest : public ::testing::Test {
protected:
    static constexpr double kEpoch = 1700000000.0;

    UiTest() {
        headless.clock().set(kEpoch);
        eng::Files::get().reset();
        eng::Files::get().setSearchPaths({bundle.path()});
        eng::Files::get().setWritableDir(writable.path());
        clearStores();
        ZuUtilsDeviceOrientationReset();
        gZuAssetFileSuffix = "";
        gLastPopupAnimation = 0;
        eng::touchRouter().resetTouch();
    }
    ~UiTest() override {
        eng::Stage::get().reset();
        clearStores();
        eng::Files::get().reset();
        ZuUtilsDeviceOrientationReset();
        gZuAssetFileSuffix = "";
    }

    static void clearStores() {
        eng::SpriteFrames::get().clear();
        eng::TextureStore::get().clear();
        eng::FontStore::get().clear();
        ZuShadersReset();
    }

    // Puts a controller on stage as the scene's layer, covering the screen, initialised
    // and updated every frame.
    template <typename VC>
    VC* mount(const eng::Ref<VC>& vc) {
        auto scene = eng::Scene::create();
        scene->addChild(vc);
        eng::Stage::get().runScene(scene);
        vc->setContentSize(eng::Stage::get().visibleSize());
        vc->init();
        vc->scheduleUpdate();
        return vc.get();
    }

    Log log;
    TempDir bundle;
    TempDir writable;
    eng::headless::Headless headless;
};

// Where an image button's normal picture is drawn, in its reference's space: the item is
// centred on its position and its picture starts at the item's lower-left corner.
inline eng::Rect pictureRect(const eng::MenuItem* item) {
    const eng::Node* picture = item->normalImage();
    const eng::Vec2 p = item->position();
    const eng::Size s = item->contentSize();
    const eng::Size ps = picture->contentSize();
    return {p.x - s.width * 0.5f, p.y - s.height * 0.5f, ps.width * picture->scaleX(),
            ps.height * picture->scaleY()};
}

}  // namespace uitest
