// Playing one level from the map: the controller and its start dialog, Play (which needs
// a life), the level screen loaded in stages half a second apart, the goal dialog that
// starts play, and closing the level to return to the map or to open the next one.
#include "engine/Actions.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/Render.h"
#include "ui/ZuApp.h"
#include "ui/ZuBridge.h"
#include "ui/ZuTrack.h"
#include "utils/ZuString.h"
#include "utils/ZuTime.h"
#include "utils/ZuUtilsCrash.h"
#include "utils/ZuUtilsTrace.h"

namespace {

constexpr const char* kTraceFile = "ui/ZuAppLevel";
constexpr float kLevelFadeInSeconds = 0.3f;
constexpr float kLevelCloseSeconds = 0.7f;         // twice the standard slide
constexpr long kPublishQuestionInterval = 604800;  // seven days

}  // namespace

// ---- opening ----

void ZuApp::levelAction(eng::Node* sender) {
    // Only the map's image buttons carry a level: tag n - 1 for level n.
    eng::MenuItem* item = ZuNodeAsMenuItem(sender);
    if (!item || !ZuNodeButtonSprite(item)) return;
    levelStart(item->tag() + 1);
}

void ZuApp::levelStart(long n) {
    ZuTraceScope trace(kTraceFile, "levelStart", 0, ZuStringConvert(n));
    if (!ZuLevelIdIsValid(n)) {
        eng::log("levelStart: %ld is no level", n);
        return;
    }
    if (levelVcNode()) {
        eng::log("levelStart: level %ld is still open", currentLevelId);
        return;
    }
    ZuTrack("levelStart", ZuStringConvert(n), "");
    setConfigParam(ConfigParam::levelId, n);
    currentLevelId = n;
    ZuCrashCountLevelPlayed();
    currentWorldId = ZuLevelWorldOf(n);
    worldsViewUpdateLevel(false);
    levelVcInit();
    if (!levelVcNode()) return;
    levelDialogPopup(true);
    const std::string kept = getConfigParamAsString(std::string(kPendingRewardParam));
    if (pendingRewardProduct == -1 && !kept.empty()) pendingRewardProduct = ZuStringToLong(kept);
    if (pendingRewardProduct != -1) {
        if (ZuProduct* product = getProduct(pendingRewardProduct)) {
            // Owned, not yet announced: its detail dialog announces it.
            product->purchased = true;
            product->unlocked = false;
            ownedProductKeep(product->id);
            bonusPurchaseWithId(product->id);
        }
    }
    pendingRewardProduct = -1;
    if (!kept.empty()) setConfigParam(kPendingRewardParam, "");
}

void ZuApp::levelVcInit() {
    ZuLevelInfo* info = getLevelInfo(currentLevelId);
    if (!info || !mUsersView) return;
    // Both flags belong to a single run. An unloaded level is dropped without a fade when its
    // dialog is closed, and an unsettled one can still be settled by levelEnd.
    levelViewLoaded = false;
    levelSettled = false;
    eng::Ref<eng::Node> controller = newLevelVC(currentLevelId, *info);
    if (!controller) {
        eng::log("level %ld: no level controller", currentLevelId);
        return;
    }
    controller->setContentSize(mUsersView->contentSize());
    mUsersView->addChild(controller, static_cast<int>(currentLevelId));
}

// ---- the start dialog ----

void ZuApp::levelActionPlay(eng::Node* sender) {
    (void)sender;
    ZuTrack("levelActionPlay", "", "");
    // Lives are only checked here, not taken. Without one, the start dialog is left open under the
    // new popup.
    if (playerGetNbLives() <= 0) {
        popupNoMoreLivesDialog();
        return;
    }
    levelDialogPopupCleanup();
    levelViewPreShow();
}

void ZuApp::levelDialogPopupCleanup() {
    // closeDialogView takes whatever is on top, so without an open level this could close a dialog
    // that has nothing to do with it.
    if (!levelVcNode()) return;
    levelDialogForget();
    closeDialogView();
    removeService(ServiceWebRanking);
}

void ZuApp::levelDialogPopupQuitAction(eng::Node* sender) {
    (void)sender;
    levelDialogPopupCleanup();
    // The same action serves before and after Play. Before it there is only the controller to
    // drop; after it the level screen has to fade out and the map must come back.
    if (levelViewLoaded) {
        levelClose(-1);
    } else {
        levelVcClear();
    }
}

// ---- loading the level screen ----

void ZuApp::levelViewPreShow() {
    ZuTraceScope trace(kTraceFile, "levelViewPreShow");
    levelLoadStep = 0;
    levelTransition = true;
    mScreenState = 3;
    // The map's planets stop streaming while a level is played.
    eng::renderer().keepStorageFor(0, 0, 0);
    levelViewLoaded = true;
    currentLevelInfo = getLevelInfo(currentLevelId);

    const long now = ZuTimeGetSecondsAsLong();
    const long asked = getConfigParamAsLong(ConfigParam::fb_last_request_permissions_date);
    if (ZuIsConnected(false) && ZuFbIsConnected() && now - asked > kPublishQuestionInterval) {
        if (ZuFbShareRequestPublishPermission()) {
            ZuFbShareLevelPlay(currentLevelId);
        } else {
            setConfigParam(ConfigParam::fb_last_request_permissions_date, now);
        }
    }
    runAction(eng::act::chain({eng::act::wait(0), eng::act::call([this] { levelViewShow(); })}));
}

void ZuApp::levelViewShow() {
    if (!levelVcNode()) {
        levelTransition = false;
        return;
    }
    const long step = levelLoadStep++;
    levelRefused = false;
    if (levelViewLoad(step) == 0) {
        runAction(eng::act::chain({eng::act::wait(static_cast<float>(kLevelStageSeconds)),
                                   eng::act::call([this] { levelViewShow(); })}));
        return;
    }
    levelTransition = false;
    if (levelRefused) {
        levelRefused = false;
        levelRefusedReturnToMap();
        return;
    }
    updateBgMusic(2);
}

void ZuApp::levelRefusedReturnToMap() {
    // The reason is in the log; the player learns the level cannot be played and is back
    // where they chose it.
    mScreenState = 2;
    if (mWorldsView) nodeShow(mWorldsView.get());
    worldsViewKeepPlanetStorage();
    levelVcClear();
    errorDialog("levelRefused");
}

long ZuApp::levelViewLoad(long step) {
    (void)step;
    eng::Node* level = levelVcNode();
    if (!level) return 1;
    animateAlpha(level, 0, 1, kLevelFadeInSeconds);
    runAction(eng::act::chain(
        {eng::act::wait(kLevelFadeInSeconds), eng::act::call([this] { levelViewDidAppear(); })}));
    return 1;
}

void ZuApp::levelViewDidAppear() {
    ZuTraceScope trace(kTraceFile, "levelViewDidAppear");
    if (!levelVcNode()) return;
    if (mWorldsView) nodeHide(mWorldsView.get());
    // A level opened from the start screen (a designer's shortcut) covers it the same way.
    if (mStartView) nodeHide(mStartView.get());
    const ZuLevelInfo* info = currentLevelInfo ? currentLevelInfo : getLevelInfo(currentLevelId);
    const std::string mode = ZuStringConvert(info ? info->gameMode : 0);
    initDialogView();
    initDialogBgView("popup_mode_fond mode de jeu.png", "gameMode" + mode, {0.05f, 0.25f});
    ZuDialog* dialog = topDialog();
    if (!dialog || !dialog->content) return;
    eng::Node* box = dialog->content.get();
    const std::string goal = info ? ZuStringCapitalizeFirst(localizeText(info->goalTid)) : "";
    eng::MenuItem* text =
        createLabel(box, {1.8f, 2.5f}, {6.4f, 2.1f}, {10, 8}, goal, ZuLabelCenter, false, false, 3);
    // The darker teal: the lighter one is too faint on the paper for words this size.
    if (text) setLabelColor(text, mColorDarkTeal);
    // Below the title's band, beside the text: higher up it covered the band's left end.
    createImage(box, {0.1f, 0.75f}, {0.9f, 0.9f}, {6, 4}, "popup_mode_" + mode + ".png");
    // Inside the frame's paper, like the standard dialogs' button.
    eng::MenuItem* ok = createButton(box, {0.12f, 5.3f}, {0.76f, 1.7f}, {1, 8}, "gamestart_jouer.png");
    if (ok) {
        ZuNodeSetName(ok, "level_goal_ok");
        createLabel(ok, {1, 1}, {8, 8}, {10, 10}, "Ok", ZuLabelCenter, false, true, 0);
        ok->setCallback([this](eng::MenuItem* s) { levelViewStartDialogQuitAction(s); });
        dialog->mainButton = ok;
    }
    if (dialog->closeButton) {
        dialog->closeButton->setCallback(
            [this](eng::MenuItem* s) { levelViewStartDialogQuitAction(s); });
    }
    showDialogView(true);
}

void ZuApp::levelViewStartDialogQuitAction(eng::Node* sender) {
    (void)sender;
    closeDialogView();
    if (levelVcNode()) levelResume();
}

// ---- the end dialog and leaving ----

void ZuApp::levelEndDialogPopup() {
    if (!levelVcNode()) return;
    levelDialogPopup(false);
    updateBgMusic(3);
}

bool ZuApp::levelBlocksBackKey() {
    return levelViewLoaded && levelVcNode() && !levelCanAnimate();
}

void ZuApp::levelQuit() {
    // Settled first, since the result is read from the level that levelClose goes on to destroy.
    levelEnd();
    levelClose(-1);
}

void ZuApp::levelActionPlayNext(eng::Node* sender) {
    (void)sender;
    ZuTrack("levelActionPlayNext", "", "");
    if (playerGetNbLives() <= 0) {
        popupNoMoreLivesDialog();
        return;
    }
    levelDialogPopupCleanup();
    // From the last level there is nothing to go on to, so -1 leads back to the map. With 40
    // levels, 39 leads to 40 and 40 to -1.
    levelClose(currentLevelId < getLevelCount() ? currentLevelId + 1 : -1);
}

void ZuApp::levelActionReplay(eng::Node* sender) {
    (void)sender;
    ZuTrack("levelActionReplay", "", "");
    // No check for lives here: levelStart opens the start dialog again, and its Play button makes
    // that check.
    levelDialogPopupCleanup();
    levelClose(currentLevelId);
}

void ZuApp::levelClose(long next) {
    ZuTraceScope trace(kTraceFile, "levelClose", 0, ZuStringConvert(next));
    nextLevelId = next;
    mScreenState = 2;
    if (mWorldsView) nodeShow(mWorldsView.get());
    worldsViewKeepPlanetStorage();
    // The map covers the whole screen: a start screen under it would only cost drawing.
    if (mStartView) nodeHide(mStartView.get());
    worldsViewUpdateLevel(false);
    eng::Node* level = levelVcNode();
    if (!level) return;
    animateAlpha(level, 1, 0, kLevelCloseSeconds);
    // Run from the application, not the level: the call destroys the level.
    runAction(eng::act::chain(
        {eng::act::wait(kLevelCloseSeconds), eng::act::call([this] { levelViewDidDisAppear(); })}));
}

void ZuApp::levelViewDidDisAppear() {
    ZuTraceScope trace(kTraceFile, "levelViewDidDisAppear");
    levelViewUnload();
    // Must come before levelStart, which refuses to open a level while the old node is still
    // there.
    levelVcClear();
    if (nextLevelId != -1) levelStart(nextLevelId);
}

void ZuApp::levelVcClear() {
    eng::Node* level = levelVcNode();
    if (!level) return;
    // levelVcForget lets go of the application's hold on the node; this reference keeps the
    // pointer valid until ZuNodeDestroy is done with it.
    const eng::Ref<eng::Node> keep(level);
    levelVcForget();
    levelViewLoaded = false;
    ZuNodeDestroy(level);
    updateBgMusic(1);
}
