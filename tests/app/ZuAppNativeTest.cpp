// The host renderer's calls into the game: the first one starts the application on a frame
// of the surface's size, a later one (a new drawing context) keeps the same application and
// has the graphics state rebuilt and the return to the foreground announced.
#include "app/ZuAppNative.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/Host.h"
#include "engine/Render.h"
#include "game/ZuJellyApp.h"
#include "support/LoopbackHttpServer.h"
#include "ui/ZuAppTestSupport.h"
#include "ui/ZuVC.h"

namespace {

class LosingRenderer : public eng::Renderer {
public:
    int lost = 0;
    void render(const eng::RenderList&, const eng::RenderView&) override {}
    void renderToTexture(eng::Texture&, const eng::RenderList&, eng::Size, eng::Color4,
                         bool) override {}
    void forgetTexture(eng::Texture&) override {}
    void forgetProgram(eng::Program&) override {}
    std::vector<uint8_t> readPixels(int&, int&) override { return {}; }
    void contextLost() override { ++lost; }
};

class NativeInit : public apptest::AppTest {
protected:
    NativeInit() {
        server.setHandler([](const test::HttpExchange&) { return test::HttpReply::ok("<root/>"); });
        eng::Host::get().reset();
        eng::setRenderer(&renderer);
    }
    ~NativeInit() override {
        eng::setRenderer(nullptr);
        ZuAppNativeReset();
        eng::Host::get().reset();
        ZuUtilsDeviceOrientationReset();
    }
    std::string host() const { return "127.0.0.1:" + std::to_string(server.port()); }

    test::LoopbackHttpServer server;
    LosingRenderer renderer;
};

TEST_F(NativeInit, TheFirstCallRunsTheGameAndLaterOnesRebuildTheGraphics) {
    EXPECT_FALSE(ZuAppNativeRunning());
    ASSERT_TRUE(ZuAppNativeInit(720, 1280, host()));
    ZuApp* started = gZuApp;
    ASSERT_NE(started, nullptr);
    EXPECT_TRUE(started->isRunning());
    EXPECT_EQ(eng::Stage::get().frameSize(), eng::Size(720, 1280));
    EXPECT_EQ(renderer.lost, 0);
    // The host's reports are listened for from the start.
    eng::Host::get().report("setDeviceOrientation", {std::string("landscape")});
    headless.frame();
    EXPECT_FALSE(ZuUtilsDeviceOrientationIsPortrait());
    gZuAppDidComeBackFromBackground = false;

    ASSERT_TRUE(ZuAppNativeInit(1280, 720, host()));
    EXPECT_EQ(gZuApp, started);  // not started again
    EXPECT_EQ(renderer.lost, 1);
    EXPECT_EQ(eng::Stage::get().frameSize(), eng::Size(1280, 720));
    EXPECT_TRUE(gZuAppDidComeBackFromBackground);

    // After a pause the same call brings the stage back from the background.
    eng::Stage::get().enterBackground();
    ASSERT_TRUE(ZuAppNativeInit(1280, 720, host()));
    EXPECT_FALSE(eng::Stage::get().inBackground());
    EXPECT_EQ(renderer.lost, 2);
}

}  // namespace
