// The first frame after the return from the background rebuilds the programs of every
// node of the application.
#include <gtest/gtest.h>

#include "engine/Sprite.h"
#include "support/LoopbackHttpServer.h"
#include "ui/ZuAppTestSupport.h"
#include "ui/ZuShaders.h"

namespace {

class ReturningApp : public ZuApp {
public:
    ReturningApp() { setServerHost("127.0.0.1:" + std::to_string(test::closedLoopbackPort())); }
    // Nothing goes to the game server: its refusals arrive in real time and would re-queue
    // parked services (and progress steps) at a frame that depends on the machine's load.
    bool webServiceBuildRequest(const ZuService&, ZuWebRequest&) override { return false; }
};

class ZuShadersApp : public apptest::AppTest {};

TEST_F(ZuShadersApp, TheFirstFrameBackFromTheBackgroundRebuildsThePrograms) {
    ZuShadersReset();
    auto app = eng::make<ReturningApp>();
    ASSERT_TRUE(app->init());
    eng::Stage::get().runScene(ZuApp::scene(app));
    auto outlined = eng::Sprite::create();
    auto dialogLook = eng::Sprite::create();
    outlined->setProgram(ZuGetShader(ZuShaderTypeColorInverted));
    dialogLook->setProgram(ZuGetShader(ZuShaderTypeBurn));
    app->mUsersView->addChild(outlined);
    app->mDialogLayer->addChild(dialogLook);
    const eng::Ref<eng::Program> before = ZuGetShader(ZuShaderTypeColorInverted);

    headless.frame();
    EXPECT_EQ(outlined->program(), before.get());  // an ordinary frame changes nothing

    gZuAppDidComeBackFromBackground = true;
    headless.frame();
    EXPECT_NE(outlined->program(), before.get());
    EXPECT_EQ(outlined->program(), ZuGetShader(ZuShaderTypeColorInverted).get());
    EXPECT_EQ(dialogLook->program(), ZuGetShader(ZuShaderTypeBurn).get());
    ZuShadersReset();
}

}  // namespace
