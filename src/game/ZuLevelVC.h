#pragma once
// The base of the level controller: the state every level shares whatever its rules (the
// play flags, the counters, the application it runs in) and the hooks the application and
// the dialogs call. ZuJellyLevelVC is the game's level.
//
// A level controller lives from the level's start dialog to the closing of the level; the
// scene graph owns it (it is a node of the application's level view), the application
// refers to it. Main thread only.
#include <cstdint>
#include <vector>

#include "ui/ZuVC.h"

class ZuApp;
class ZuScrollView;

// What the world catalogue tells a level about itself: its number, its goal and star
// thresholds, the loss count after which the refill helps, and the world whose graphics
// it uses. Filled by whoever starts the level (the application from the catalogue, the
// simulator from its options).
struct ZuLevelSetup {
    long levelId = 0;
    bool declared = false;      // the catalogue has the level; an undeclared level never loads
    long gameMode = 0;          // 1 score, 2 jelly, 3 time, 4 recipes
    std::vector<long> paliers;  // star thresholds t1, t2, t3
    long maxLose = 12;
    long world = 1;  // the world being played; its graphics world may differ
};

class ZuLevelVC : public ZuVC {
public:
    ZuLevelVC() = default;
    ~ZuLevelVC() override = default;

    // Runs once the controller has its application and its size; false when it cannot
    // start.
    bool init() override;

    // ---- hooks, in the order the game overrides them ----
    virtual void scrollViewDidScroll(ZuScrollView* view) { (void)view; }
    virtual void scrollViewDidZoom(ZuScrollView* view) { (void)view; }
    virtual void pause() {}
    virtual void resume() {}
    virtual void postPurchaseCallback() {}
    virtual void setFlushItemUsed(eng::Node* node) { (void)node; }
    virtual void updateItemUsedParams() {}
    virtual void dialogPopup(bool start) { (void)start; }
    virtual void dialogPopupUpdate() {}
    virtual void endBannerAccept() {}
    // Whether the board may take a touch now.
    virtual bool canAnimate() const { return true; }

    // Product ownership as the rules read it each time it matters. Until the shop
    // catalogue answers it, the owned list below does.
    virtual bool isProductPurchased(long productId) const;

    // ---- shared state ----
    ZuApp* app = nullptr;  // borrowed; the application outlives every level
    ZuLevelSetup levelInfo;
    std::vector<long> ownedProducts;
    bool running = false;
    bool paused = false;
    bool won = false;
    int32_t score = 0;
    int32_t inGameScore = 0;  // the score when the level stopped running
    int32_t movesLeft = 0;
    int32_t movesPlayed = 0;
    int32_t remainingStrokes = 0;  // moves left, frozen once the level is won
    eng::Vec2 touchStart;
};
