// The turn steps as the application's queue runs them, the level's frame clock (play time,
// hint timer, timed levels), pause and resume, and the moving of content views under the
// service lock.
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "engine/Actions.h"
#include "game/ZuJellyLevelVC.h"
#include "ui/ZuApp.h"
#include "utils/ZuString.h"
#include "utils/ZuTime.h"

namespace {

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
    ZuLevelVC::update(dt);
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
    tipsUpdate();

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
    if (!forecasting) {
        timeBarUpdate(remaining / static_cast<double>(timeLimit));
        timeLabelUpdate(text, seconds);
    }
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
    forEachBoardView([this, fade](eng::Node* view) {
        if (fade) {
            nodeFadeOut(view);
        } else {
            nodeHide(view);
        }
    });
}

void ZuJellyLevelVC::cellsShow() {
    forEachBoardView([this](eng::Node* view) { nodeFadeIn(view, 1); });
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
    // The lock goes back when the piece arrives; if the move never runs (the view went
    // while an earlier move was landing) the callback dies with it and so does the count.
    auto lock = std::make_shared<MotionLock>(app);
    mMotionEnd = std::max(mMotionEnd, ZuTimeGetSeconds() + duration);
    auto arrived = eng::act::call([lock, endAction = std::move(endAction)] {
        lock->release();
        if (endAction) endAction();
    });
    animatePosition(cell->viewId, from, to, static_cast<float>(duration), arrived, 0,
                    easing == kEasingIn ? ZuEasingIn : ZuEasingInOut);
}
