// The game's side of playing a level from the catalogue: the level controller made for a
// catalogue record, its loading stages with the level's file and the player's products,
// its booster slots, what it reports when it stops, and its hand-overs (settling, the
// dialogs' buttons, purchases, the first move's life) reaching the application.
#include <algorithm>

#include "engine/Log.h"
#include "game/ZuJellyApp.h"
#include "game/ZuJellyLevelVC.h"
#include "utils/ZuString.h"
#include "utils/ZuXml.h"

namespace {

// The world file's share for this game: the score rules every level counts with.
struct ZuJellyWorld : ZuWorld {
    ZuJellyScoreRules scores;
    void loadWorldXmlScores(const ZuXmlNode& node) override { scores.read(node); }
};

// The level as the application plays it: what the rules hand over goes to the
// application's progression.
class ZuJellyPlayLevelVC : public ZuJellyLevelVC {
public:
    void levelEnd() override {
        ZuJellyLevelVC::levelEnd();
        if (app) app->levelEnd();
    }
    void levelDialogButton(const std::string& action) override {
        if (!app) return;
        if (action == "levelActionPlay") {
            app->levelActionPlay(nullptr);
        } else if (action == "levelActionPlayNext") {
            app->levelActionPlayNext(nullptr);
        } else if (action == "levelActionReplay") {
            app->levelActionReplay(nullptr);
        } else if (action == "levelDialogPopupQuitAction") {
            app->levelDialogPopupQuitAction(nullptr);
        } else {
            ZuJellyLevelVC::levelDialogButton(action);
        }
    }
    void bonusPurchaseWithId(long productId) override {
        if (app) app->bonusPurchaseWithId(productId);
    }

protected:
    bool takeLife() override { return app && app->playerDecreaseLifeCount(); }
};

std::vector<long> toLong(const std::vector<int32_t>& values) {
    return std::vector<long>(values.begin(), values.end());
}

}  // namespace

std::unique_ptr<ZuWorld> ZuJellyApp::newWorld() {
    return std::make_unique<ZuJellyWorld>();
}

eng::Node* ZuJellyApp::levelVcNode() const {
    return levelVC;
}

eng::Ref<eng::Node> ZuJellyApp::newLevelVC(long n, ZuLevelInfo& info) {
    auto level = eng::make<ZuJellyPlayLevelVC>();
    level->app = this;
    level->setContentSize(contentSize());
    ZuLevelSetup& setup = level->levelInfo;
    setup.levelId = n;
    setup.declared = info.declared;
    setup.gameMode = info.gameMode;
    setup.paliers = toLong(info.paliers);
    setup.maxLose = info.maxLose;
    setup.world = info.world;
    level->graphicsWorld = levelGetMirrorWorldIndex(info.world);
    if (auto* rules = dynamic_cast<ZuJellyWorld*>(&getWorld())) level->scoreRules = rules->scores;
    if (!level->init()) return nullptr;
    levelVC = level.get();
    return level;
}

void ZuJellyApp::levelVcForget() {
    levelVC = nullptr;
}

void ZuJellyApp::levelDialogPopup(bool start) {
    if (levelVC) levelVC->dialogPopup(start);
}

void ZuJellyApp::levelDialogPopupUpdate() {
    if (levelVC) levelVC->dialogPopupUpdate();
}

bool ZuJellyApp::levelCanAnimate() const {
    // Pieces on the move hold the service lock. A stopped level still takes the back key:
    // its end dialog has to close with it.
    return getServiceLock() == 0;
}

void ZuJellyApp::levelPause() {
    if (levelVC) levelVC->pause();
}

void ZuJellyApp::levelResume() {
    if (levelVC) levelVC->resume();
}

long ZuJellyApp::levelViewLoad(long step) {
    // The level screen's last stage shows it and has the goal dialog follow.
    if (!levelVC) return ZuApp::levelViewLoad(step);
    if (step == 0) {
        // Ownership may have changed since the start dialog (a level reward).
        levelVC->ownedProducts.clear();
        for (const auto& p : products) {
            if (p.purchased) levelVC->ownedProducts.push_back(p.id);
        }
        if (levelVC->levelInfo.declared) {
            std::unique_ptr<ZuXml> document = levelGetXml(currentLevelId);
            if (!document) {
                eng::log("Error loading level %ld: no definition", currentLevelId);
                levelRefused = true;
                return 1;
            }
            levelVC->setLevelDocument(std::move(document));
        }
    }
    const long result = levelVC->levelViewLoad(step);
    // Past the last stage the screen shows itself; before it, a stop is a refusal.
    if (result != 0 && step < kLevelLoadStages) levelRefused = true;
    if (step == kLevelLoadStages - 1 && result == 0) levelAddBoosterSlots();
    return result;
}

void ZuJellyApp::levelAddBoosterSlots() {
    // A level screen that built its own slots keeps them.
    if (!levelVC || !currentLevelInfo || !levelVC->boosterWidgets.empty()) return;
    const std::vector<int32_t>& kinds = currentLevelInfo->itemsAllowed;
    const eng::Size area = levelVC->contentSize();
    const auto side = static_cast<float>(std::max(levelVC->cellSize, 1));
    const auto count = static_cast<float>(kinds.size() + 1);
    for (size_t i = 0; i < kinds.size(); ++i) {
        const long product = getProductId(kZuProductCategoryBooster, kinds[i]);
        if (product == -1) continue;
        const eng::Vec2 centre{area.width * static_cast<float>(i + 1) / count, area.height * 0.05f};
        levelVC->addBoosterSlot(product, ZuStringConvert(kinds[i]), productGetIcon(product),
                                bonusGetCount(product, kinds[i]), centre, side);
    }
}

bool ZuJellyApp::levelGetResult(ZuLevelResult& out) {
    if (!levelVC) return false;
    const ZuJellyLevelVC& level = *levelVC;
    out.movesPlayed = level.movesPlayed;
    out.won = level.won;
    out.lifeTaken = level.lifeTaken;
    out.startTime = level.startTime;
    out.inGameScore = level.inGameScore;
    out.score = level.score;
    out.remainingStrokes = level.remainingStrokes;
    out.levelVersion = level.levelVersion;
    out.boosters.clear();
    for (const auto& widget : level.boosterWidgets) {
        out.boosters.push_back({widget.productId, widget.kind, widget.usedItems});
    }
    return true;
}

void ZuJellyApp::levelPostPurchase(long productId) {
    if (!levelVC) return;
    // The widgets count down from what the player had; a purchase adds to it.
    for (auto* list : {&levelVC->boosterWidgets, &levelVC->boosterWidgetsArmed}) {
        for (auto& widget : *list) {
            widget.stock = bonusGetCount(widget.productId, ZuStringToLong(widget.kind));
        }
    }
    levelVC->postPurchaseCallback();
    if (levelVC->endOfferProduct != -1 && levelVC->endOfferProduct == productId) {
        levelVC->endBannerAccept();
    }
}
