// The whole game for the screen tests, on the headless backend, speaking to no server.
#pragma once

#include <string>

#include "support/LoopbackHttpServer.h"
#include "engine/Stage.h"
#include "game/ZuJellyApp.h"
#include "game/ZuJellyLevelScreenLaunch.h"

namespace screentest {

class OfflineGame : public ZuJellyApp {
public:
    OfflineGame() { setServerHost("127.0.0.1:" + std::to_string(test::closedLoopbackPort())); }

protected:
    // Nothing goes to the game server: its refusals would arrive in real time.
    bool webServiceBuildRequest(const ZuService&, ZuWebRequest&) override { return false; }
};

// The game started as the scene, its screens following the stage's size; null when its
// start failed.
inline OfflineGame* startOfflineGame() {
    ZuJellyAppFollowStageSize();
    auto made = eng::make<OfflineGame>();
    if (!made->init()) return nullptr;
    eng::Stage::get().runScene(ZuApp::scene(made));
    return made.get();
}

}  // namespace screentest
