#include "app/ZuAppDelegate.h"

#include "engine/Audio.h"
#include "engine/Log.h"
#include "game/ZuJellyApp.h"
#include "ui/ZuBridge.h"
#include "utils/ZuUtilsTrace.h"

namespace {
constexpr const char* kTraceFile = "app/ZuAppDelegate";
}

bool ZuAppDelegate::didFinishLaunching() {
    auto& stage = eng::Stage::get();
    stage.setFrameInterval(kFrameInterval);
    // The host's reports (login, share, orientation) reach the game from the first frame.
    ZuBridgeListen();
    auto scene = ZuJellyApp::scene();
    if (!scene) {
        eng::log("the application could not start");
        return false;
    }
    if (!mServerHost.empty() && gZuApp) {
        // "https://host:port" names the scheme too; a bare host gets the default one.
        if (mServerHost.find("://") != std::string::npos) {
            gZuApp->setServerUrl(mServerHost);
        } else {
            gZuApp->setServerHost(mServerHost);
        }
    }
    stage.runScene(scene);
    return true;
}

void ZuAppDelegate::didEnterBackground() {
    ZuTraceScope trace(kTraceFile, "applicationDidEnterBackground");
    eng::Audio::get().pauseMusic();
    ZuAppPause();
}

void ZuAppDelegate::willEnterForeground() {
    ZuTraceScope trace(kTraceFile, "applicationWillEnterForeground");
    eng::Audio::get().resumeMusic();
    gZuAppDidComeBackFromBackground = true;
    ZuAppResume();
}
