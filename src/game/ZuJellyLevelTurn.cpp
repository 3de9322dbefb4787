// The turn steps as the application's queue runs them, the level's frame clock (play time,
// hint timer, timed levels), pause and resume, and the moving of content views under the
// service lock.
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "engine/Actions.h"
#include "engine/Ease.h"
#include "game/ZuJellyLevelVC.h"
#include "ui/ZuApp.h"
#include "utils/ZuString.h"
#include "utils/ZuTime.h"

namespace {

// Tags of the toolkit's pending position and opacity animations.
constexpr int kTagPosition = 10001;
constexpr int kTagOpacity = 10002;
// A timed level warns over its last seconds.
constexpr long kWarningSeconds = 10;
constexpr int kTimedGameMode = 3;

// Holds one count of the service lock for a moving piece. The count goes back when the
// piece arrives, or when its move is taken away before (the view was cleaned up), so a
// view that dies on the way never leaves the queue stopped for good.
class MotionLock {
public:
    explicit MotionLock(ZuApp* app) : mApp(app) {
        if (mApp) mApp->incServiceLock();
    }
    ~MotionLock() { release(); }
    MotionLock(const MotionLock&) = delete;
    MotionLock& operator=(const MotionLock&) = delete;
    void release() {
        if (mApp) std::exchange(mApp, nullptr)->decServiceLock();
    }

private:
    eng::Ref<ZuApp> mApp;
};

eng::Ref<eng::TimedAction> easedMove(float seconds, eng::Vec2 to, int easing) {
    const eng::EaseKind kind =
        easing == ZuJellyLevelVC::kEasingIn ? eng::EaseKind::In : eng::EaseKind::InOut;
    return eng::act::eased(eng::act::moveTo(seconds, to), kind, 3.0f);
}

}  // namespace

// ---- the steps ----

void ZuJellyLevelVC::runStep(ZuServiceIdJelly step) {
    switch (step) {
        case ZuServiceIdJellySwapCells:
            swapCells();
            return;
        case ZuServiceIdJellyPopulate:
            populate();
            return;
        case ZuServiceIdJellyFallCells:
            fallCells();
            return;
        case ZuServiceIdJellySlideCells:
            slideCells();
            return;
        case ZuServiceIdJellyReplaceMovesWithBonuses:
            replaceMovesWithBonuses();
            return;
        case ZuServiceIdJellyMergeBonuses:
            mergeBonuses();
            return;
        case ZuServiceIdJellyResolve:
            resolve(false);
            return;
        case ZuServiceIdJellyValidateTurn:
            decreaseMoves();
            return;
        case ZuServiceIdJellyExplodeAllBombs:
            explodeAllBombs();
            return;
        case ZuServiceIdJellyCheckGameWon:
            checkGameWon();
            return;
        case ZuServiceIdJellyLookForHint:
            lookForHint(false);
            return;
        case ZuServiceIdJellyEndBanner:
            endBannerPopup();
            return;
    }
}

// ---- the frame clock ----

void ZuJellyLevelVC::update(float dt) {
    (void)dt;
    updateTime(0);
}

void ZuJellyLevelVC::updateTime(double giveBack) {
    pruneTransientNodes();
    if (!running) return;
    const double now = ZuTimeGetSeconds();
    const double dt = giveBack == 0 ? now - lastTime : -giveBack;
    lastTime = now;
    // A long gap (the device slept, the game came back from the background) is no play.
    if (paused || dt >= kLongGap) return;
    elapsedTime += dt;
    tipTimer += dt;
    hintTimer += dt;

    if (hintTimerActive && !selectedCell && !hintShown && hintCellA && hintCellB &&
        hintTimer >= kHintDelay) {
        for (ZuJellyCell* cell : {hintCellA, hintCellB}) {
            cellZoom(cell);
            cell->clearViewSelection();
            cell->setViewSelection(createAnimationTileHightlight().get());
        }
        hintShown = true;
    }

    if (levelInfo.gameMode != kTimedGameMode || timeLimit <= 0) return;
    const double remaining = std::max(0.0, static_cast<double>(timeLimit) - elapsedTime);
    const long seconds = static_cast<long>(std::ceil(remaining));
    const std::string text = ZuStringConvert(seconds);
    if (text == mTimeShown) return;
    mTimeShown = text;
    if (seconds <= kWarningSeconds) playSound(seconds % 2 == 0 ? "sound_tic.m4a" : "sound_tac.m4a");
    queueStep(ZuServiceIdJellyCheckGameWon);
}

const std::string& ZuJellyLevelVC::timeShown() const {
    return mTimeShown;
}

// ---- pause and resume ----

bool ZuJellyLevelVC::canAnimate() const {
    if (app && app->getServiceLock() > 0) return false;
    return running && !paused;
}

void ZuJellyLevelVC::pause() {
    if (paused) return;
    paused = true;
    deactivateHint();
    cellsHide(true);
}

void ZuJellyLevelVC::resume() {
    if (!paused) return;
    cellsShow();
    paused = false;
    lastTime = ZuTimeGetSeconds();
    activateHintTimer();
}

void ZuJellyLevelVC::activateHintTimer() {
    if (!running || hintShown) return;
    hintTimerActive = true;
    hintTimer = 0;
}

void ZuJellyLevelVC::deactivateHint() {
    if (!running) return;
    hintTimerActive = false;
    if (hintShown && hintCellA && hintCellB) {
        for (ZuJellyCell* cell : {hintCellA, hintCellB}) {
            cell->clearViewId();
            cell->clearViewSelection();
            cellPopulate(cell, false);
        }
    }
    hintShown = false;
}

void ZuJellyLevelVC::cellsHide(bool fade) {
    forEachBoardView([fade](eng::Node* view) {
        eng::finishChainByTag(view, kTagOpacity);
        if (!fade) {
            view->setVisible(false);
            return;
        }
        auto out = eng::act::fadeTo(static_cast<float>(kFadeOutDuration), 0);
        out->setTag(kTagOpacity);
        view->runAction(out);
    });
}

void ZuJellyLevelVC::cellsShow() {
    forEachBoardView([](eng::Node* view) {
        eng::finishChainByTag(view, kTagOpacity);
        view->setVisible(true);
        view->setOpacity(0);
        auto in = eng::act::fadeTo(static_cast<float>(kFadeInDuration), 255);
        in->setTag(kTagOpacity);
        view->runAction(in);
    });
}

void ZuJellyLevelVC::forEachBoardView(const std::function<void(eng::Node*)>& fn) {
    for (auto& cell : cells) {
        for (eng::Node* view : {cell.viewJelly, cell.viewId, cell.viewIce, cell.viewChaine,
                                cell.viewSelection, cell.viewFx}) {
            if (view) fn(view);
        }
    }
}

// ---- moving pieces ----

void ZuJellyLevelVC::cellAnimateIdPosition(ZuJellyCell* cell, eng::Vec2 from, eng::Vec2 to,
                                           double duration, std::function<void()> endAction,
                                           int easing) {
    if (!cell || !cell->viewId) return;
    eng::Ref<eng::Node> view = cell->viewId;
    // A move still under way lands first, so its lock count goes back before the new one.
    eng::finishChainByTag(view.get(), kTagPosition);
    if (view->refCount() == 1) return;
    auto lock = std::make_shared<MotionLock>(app);
    mMotionEnd = std::max(mMotionEnd, ZuTimeGetSeconds() + duration);
    view->setPosition(from);
    auto move = eng::act::chain({easedMove(static_cast<float>(duration), to, easing),
                                 eng::act::call([lock, endAction = std::move(endAction)] {
                                     lock->release();
                                     if (endAction) endAction();
                                 })});
    move->setTag(kTagPosition);
    view->runAction(move);
}
