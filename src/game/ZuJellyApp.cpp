#include "game/ZuJellyApp.h"

#include "engine/Log.h"
#include "engine/TextureStore.h"
#include "game/ZuJellyLevelVC.h"

namespace {

// Indexed by step id, so the order must follow the enum. With an entry too few the last id would
// get a null name and be dropped as unknown.
const char* const kStepNames[kZuServiceIdJellyCount] = {
    "ZuServiceIdJellySwapCells",
    "ZuServiceIdJellyPopulate",
    "ZuServiceIdJellyFallCells",
    "ZuServiceIdJellySlideCells",
    "ZuServiceIdJellyReplaceMovesWithBonuses",
    "ZuServiceIdJellyMergeBonuses",
    "ZuServiceIdJellyResolve",
    "ZuServiceIdJellyValidateTurn",
    "ZuServiceIdJellyExplodeAllBombs",
    "ZuServiceIdJellyCheckGameWon",
    "ZuServiceIdJellyLookForHint",
    "ZuServiceIdJellyEndBanner",
};

}  // namespace

const char* ZuJellyServiceName(long id) {
    // Valid ids run from 0 to kZuServiceIdJellyCount - 1; callers take nullptr to mean an unknown
    // step.
    if (id < 0 || id >= kZuServiceIdJellyCount) return nullptr;
    return kStepNames[id];
}

eng::Ref<ZuJellyApp> ZuJellyApp::create() {
    auto app = eng::make<ZuJellyApp>();
    if (!app->init()) return nullptr;
    return app;
}

eng::Ref<eng::Scene> ZuJellyApp::scene() {
    return ZuApp::scene(create());
}

bool ZuJellyApp::init() {
    appName = kAppName;
    appVersion = kAppVersion;
    if (!ZuApp::init()) return false;
    // The screens' small pictures are packed into atlases: a picture of one is shown as
    // its rectangle of the atlas, so a bar of them draws in one batch.
    for (const char* atlas : {"ui_hud_", "ui_map_", "ui_dialog_"}) {
        for (const auto& file : getSpriteSheetFiles(atlas)) eng::TextureStore::get().addAtlas(file);
    }
    return loadLevelSpriteSheets();
}

std::string ZuJellyApp::getServiceDescription(const ZuService& service) const {
    if (service.kind == ServiceCustom) {
        if (const char* name = ZuJellyServiceName(service.customId)) return name;
    }
    return ZuApp::getServiceDescription(service);
}

void ZuJellyApp::levelViewUnload() {
    // The custom services go before the level unloads, so no queued step is left to run against
    // it.
    clearCustomServices();
    if (levelVC) levelVC->levelViewUnload();
}

void ZuJellyApp::invokeCustomService(const ZuService& service) {
    const char* name = ZuJellyServiceName(service.customId);
    // An unknown step would never complete and the queue would wait behind it for good.
    if (!name) {
        eng::log("custom service %d is no level step; dropped", static_cast<int>(service.customId));
        validateService(service);
        return;
    }
    if (!levelRunStep(static_cast<ZuServiceIdJelly>(service.customId))) {
        eng::log("%s: no level to run it; dropped", name);
    }
    validateService(service);
}

bool ZuJellyApp::levelRunStep(ZuServiceIdJelly step) {
    if (!levelVC) return false;
    levelVC->runStep(step);
    return true;
}
