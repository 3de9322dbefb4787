// Creation of the level controller, lookups on the grid, and unloading.
#include "engine/Log.h"
#include "game/ZuJellyLevelVC.h"
#include "ui/ZuApp.h"
#include "utils/ZuXml.h"

eng::Ref<ZuJellyLevelVC> ZuJellyLevelVC::create(ZuJellyApp* owner) {
    auto level = eng::make<ZuJellyLevelVC>();
    level->app = owner;
    // The level covers what the application shows; its layout works from that size.
    if (owner) level->setContentSize(owner->contentSize());
    if (!level->init()) return nullptr;
    return level;
}

ZuJellyLevelVC::ZuJellyLevelVC() = default;

ZuJellyLevelVC::~ZuJellyLevelVC() {
    // A level may go down with the application's own tree; the application is then no
    // longer the one running (gZuApp is cleared first) and must not be touched.
    if (!app || gZuApp != app) return;
    ZuJellyApp* owner = jellyApp();
    if (owner->levelVC == this) owner->levelVC = nullptr;
}

bool ZuJellyLevelVC::init() {
    if (!ZuLevelVC::init()) return false;
    tipsEnabled = true;
    turnStarted = false;
    mergePending = true;
    scheduleUpdate();
    return true;
}

ZuJellyApp* ZuJellyLevelVC::jellyApp() const {
    return static_cast<ZuJellyApp*>(app);
}

ZuJellyCell* ZuJellyLevelVC::getCell(eng::Vec2 point) {
    if (cells.empty()) return nullptr;
    if (!(point.x >= 0 && point.x < columns && point.y >= 0 && point.y < rows)) return nullptr;
    const auto index = static_cast<size_t>(point.x + point.y * static_cast<float>(columns));
    if (index >= cells.size()) return nullptr;
    return &cells[index];
}


void ZuJellyLevelVC::cellSwapIds(ZuJellyCell* a, ZuJellyCell* b) {
    if (!a || !b) return;
    a->swapIds(*b);
}

void ZuJellyLevelVC::queueStep(ZuServiceIdJelly step) {
    if (app) app->queueCustomService(step);
}

void ZuJellyLevelVC::levelViewUnload() {
    tipsDrop();
    if (app) app->clearCustomServices();
    swappedCells.clear();
    lastSwapA = lastSwapB = selectedCell = hintCellA = hintCellB = nullptr;
    // The views go with the level's nodes; the cells only pointed at them.
    for (auto& node : transientNodes) node->removeFromParent(true);
    transientNodes.clear();
    removeAllChildren(true);
    mBoardArea = mLevelBackground = mLevelClippingZones = mLevelClippingZone = mLevelClipper =
        nullptr;
    levelScreenForget();
    pieces.clear();
    cells.clear();
    // The frames of the next level's sheets are looked up again.
    forgetFrameLookups();
    columns = rows = 0;
    running = false;
    unloadSpriteSheet("world_" + std::to_string(graphicsWorld) + "_");
}
