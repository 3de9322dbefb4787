#include "WindowTest.h"

#include <cstdlib>

#include "engine/Audio.h"
#include "engine/Stage.h"
#include "engine/TextureStore.h"
#include "engine/Touch.h"
#include "platform/desktop/VirtualDisplay.h"

namespace test {
namespace {

// One X server for the whole test program, started on first need. An Xvfb of our own
// even when a display is there: no windows flash on the developer's screen, and the
// pictures come from the same software rasteriser as on the build machines (the golden
// images). The display that is there serves only when Xvfb is missing.
struct SharedDisplay {
    eng::desktop::VirtualDisplay server;
    bool tried = false;
    bool hadDisplay = false;
    std::string error;

    bool ensure() {
        if (!tried) {
            tried = true;
            hadDisplay = eng::desktop::VirtualDisplay::haveDisplay();
            server.start(1024, 768, &error);
        }
        return server.running() || hadDisplay;
    }
};

SharedDisplay& display() {
    static SharedDisplay d;
    return d;
}

}  // namespace

bool ensureDisplay(std::string* why) {
    const bool ok = display().ensure();
    if (!ok && why) *why = display().error;
    return ok;
}

eng::Color4 Pixels::at(int x, int yUp) const {
    if (x < 0 || yUp < 0 || x >= width || yUp >= height) return {0, 0, 0, 0};
    const size_t row = static_cast<size_t>(height - 1 - yUp);
    const uint8_t* p =
        rgba.data() + (row * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {p[0], p[1], p[2], p[3]};
}

::testing::AssertionResult near(eng::Color4 a, eng::Color4 e, int tolerance) {
    const auto off = [tolerance](int x, int y) { return std::abs(x - y) > tolerance; };
    if (off(a.r, e.r) || off(a.g, e.g) || off(a.b, e.b) || off(a.a, e.a)) {
        return ::testing::AssertionFailure()
               << "colour (" << int(a.r) << ", " << int(a.g) << ", " << int(a.b) << ", " << int(a.a)
               << "), expected (" << int(e.r) << ", " << int(e.g) << ", " << int(e.b) << ", "
               << int(e.a) << ")";
    }
    return ::testing::AssertionSuccess();
}

eng::desktop::DesktopOptions WindowTest::options() const {
    eng::desktop::DesktopOptions o;
    o.title = "Morselmaw test";
    o.width = o.height = kSide;
    o.vsync = false;
    o.audio = false;
    return o;
}

void WindowTest::SetUp() {
    std::string why;
    if (!ensureDisplay(&why)) {
        GTEST_SKIP() << "no X display and Xvfb could not be started (" << why
                     << "): install the xvfb package to run the window tests";
    }
    eng::Stage::get().reset();
    eng::touchRouter().resetTouch();
    desktop = std::make_unique<eng::desktop::Desktop>(options());
    ASSERT_TRUE(desktop->ok()) << desktop->error();
    // The X server's own events of a new window (shown, focus, the pointer entering)
    // come first, so they never land between a test's synthetic ones.
    for (int i = 0; i < 10; ++i) {
        desktop->pumpEvents();
        ::usleep(10000);
    }
}

void WindowTest::TearDown() {
    // The scene's textures go while the renderer that holds their GL names is there.
    eng::Stage::get().reset();
    eng::TextureStore::get().clear();
    eng::touchRouter().resetTouch();
    desktop.reset();
    eng::Audio::get().reset();
}

Pixels WindowTest::draw(const eng::RenderList& list, eng::Size points, eng::Color4 clear) {
    eng::RenderView view;
    view.points = points;
    view.pixels = desktop->drawableSize();
    view.clear = clear;
    gl().render(list, view);
    Pixels p;
    p.rgba = gl().readPixels(p.width, p.height);
    desktop->present();
    return p;
}

Pixels WindowTest::frame() {
    desktop->frame(eng::Stage::get().frameInterval(), false);
    Pixels p;
    p.rgba = gl().readPixels(p.width, p.height);
    desktop->present();
    return p;
}

void addRect(eng::RenderList& list, eng::Rect r, eng::Color4 color, eng::Texture* texture,
             eng::Blend blend, eng::Program* program) {
    const eng::Vertex v[4] = {
        {r.minX(), r.minY(), 0, 1, color},
        {r.maxX(), r.minY(), 1, 1, color},
        {r.minX(), r.maxY(), 0, 0, color},
        {r.maxX(), r.maxY(), 1, 0, color},
    };
    list.quad(texture, program, blend, v);
}

eng::Ref<eng::Texture> solidTexture(int w, int h, eng::Color4 c) {
    std::vector<uint8_t> px;
    for (int i = 0; i < w * h; ++i) px.insert(px.end(), {c.r, c.g, c.b, c.a});
    eng::Ref<eng::Texture> t = eng::makeTexture(w, h, std::move(px));
    t->setSmooth(false);
    return t;
}

}  // namespace test
