#pragma once
// Tests that need a real window with an OpenGL ES 2 context. With DISPLAY unset the test
// program starts an Xvfb of its own (once, shared by its tests); a test is skipped only
// when no X server can be had at all. Each test gets a fresh 64 × 64 window, a clean
// stage drawn at one point per pixel, and the desktop's renderer installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Render.h"
#include "platform/desktop/Desktop.h"

namespace test {

// Makes sure windows can be opened: the display there is, or the test program's own Xvfb
// (started once, DISPLAY pointing at it from then on, so programs the tests start use it
// too). False with the reason when there is none.
bool ensureDisplay(std::string* why = nullptr);

// A frame read back from the window, addressed like the scene: x right, y up.
struct Pixels {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // top row first

    eng::Color4 at(int x, int yUp) const;
};

// Whether two colours agree within `tolerance` on every channel.
::testing::AssertionResult near(eng::Color4 actual, eng::Color4 expected, int tolerance = 2);

class WindowTest : public ::testing::Test {
protected:
    static constexpr int kSide = 64;

    void SetUp() override;
    void TearDown() override;
    virtual eng::desktop::DesktopOptions options() const;

    eng::desktop::GlesRenderer& gl() { return desktop->renderer(); }
    // Draws a list onto the whole window (`points` across it) and reads it back.
    Pixels draw(const eng::RenderList& list, eng::Size points = {kSide, kSide},
                eng::Color4 clear = {0, 0, 0, 255});
    // Runs one stage frame without presenting it and reads it back.
    Pixels frame();
    // Handles queued window events until `done` holds or a second has passed.
    template <typename Done>
    bool pumpUntil(Done done);

    std::unique_ptr<eng::desktop::Desktop> desktop;
};

// A rectangle in points with plain colour or a texture over it (v = 0 at the top).
void addRect(eng::RenderList& list, eng::Rect r, eng::Color4 color, eng::Texture* texture = nullptr,
             eng::Blend blend = eng::Blend::Alpha, eng::Program* program = nullptr);
// A straight-alpha texture of w × h pixels of one colour (pixels kept, nearest filtering).
eng::Ref<eng::Texture> solidTexture(int w, int h, eng::Color4 color);

template <typename Done>
bool WindowTest::pumpUntil(Done done) {
    for (int i = 0; i < 100; ++i) {
        desktop->pumpEvents();
        if (done()) return true;
        ::usleep(10000);
    }
    return false;
}

}  // namespace test
