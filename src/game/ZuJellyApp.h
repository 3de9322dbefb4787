#pragma once
// The game's application object: names the game and its version, and runs the level's
// twelve turn steps as custom services of the queue. Created once at launch by the
// application delegate through scene().
#include "ui/ZuApp.h"

class ZuJellyLevelVC;

// The level's custom services; a service's id is its priority, so a smaller id runs first.
enum ZuServiceIdJelly : int32_t {
    ZuServiceIdJellySwapCells = 0,
    ZuServiceIdJellyPopulate = 1,
    ZuServiceIdJellyFallCells = 2,
    ZuServiceIdJellySlideCells = 3,
    ZuServiceIdJellyReplaceMovesWithBonuses = 4,
    ZuServiceIdJellyMergeBonuses = 5,
    ZuServiceIdJellyResolve = 6,
    ZuServiceIdJellyValidateTurn = 7,
    ZuServiceIdJellyExplodeAllBombs = 8,
    ZuServiceIdJellyCheckGameWon = 9,
    ZuServiceIdJellyLookForHint = 10,
    ZuServiceIdJellyEndBanner = 11,
};
constexpr int32_t kZuServiceIdJellyCount = 12;

// "ZuServiceIdJellySwapCells" .. "ZuServiceIdJellyEndBanner"; nullptr outside 0..11.
const char* ZuJellyServiceName(long id);

class ZuJellyApp : public ZuApp {
public:
    static constexpr const char* kAppName = "morselmaw";
    static constexpr const char* kAppVersion = "1.21";

    // A new initialised application, or none when its init failed.
    static eng::Ref<ZuJellyApp> create();
    // The scene the delegate runs: the application as its layer, or none.
    static eng::Ref<eng::Scene> scene();

    bool init() override;
    std::string getServiceDescription(const ZuService& service) const override;
    // Ends the level's steps still waiting in the queue (and empties the level's board).
    void levelViewUnload() override;
    eng::Node* levelVcNode() const override;
    // The level's own pause and resume (background, dialogs over the level).
    void levelPause() override;
    void levelResume() override;

    // The level being played, or none; the scene graph owns it and it clears this itself
    // when it goes.
    ZuJellyLevelVC* levelVC = nullptr;

protected:
    void invokeCustomService(const ZuService& service) override;
    // Runs one turn step on the level; false when no level is there to run it.
    virtual bool levelRunStep(ZuServiceIdJelly step);
    // The level sprite sheets loaded after the application's own start: the board's common
    // sheets (tiles, jelly, links, bonuses, obstacles), when they are packaged.
    virtual bool loadLevelSpriteSheets() {
        loadSpriteSheet("level_");
        loadSpriteSheet("level_ext_");
        return true;
    }

    // ---- the level as the progression opens, loads, settles and closes it
    // (ZuJellyAppLevel.cpp) ----
    std::unique_ptr<ZuWorld> newWorld() override;
    eng::Ref<eng::Node> newLevelVC(long n, ZuLevelInfo& info) override;
    void levelVcForget() override;
    void levelDialogPopup(bool start) override;
    void levelDialogPopupUpdate() override;
    bool levelCanAnimate() const override;
    long levelViewLoad(long step) override;
    bool levelGetResult(ZuLevelResult& out) override;
    void levelPostPurchase(long productId) override;
    // The booster slots of the level being loaded, one per allowed kind.
    virtual void levelAddBoosterSlots();
};
