#include "game/ZuJellyLevelScreenLaunch.h"

#include <memory>

#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/Stage.h"
#include "engine/Ticker.h"
#include "game/ZuJellyApp.h"
#include "game/ZuJellyLevelVC.h"
#include "ui/ZuApp.h"

namespace {

constexpr const char* kOpenSystem = "game.openLevel";
constexpr const char* kAutoplaySystem = "game.autoplay";
constexpr double kDeclareWaitSeconds = 5;

ZuJellyApp* jellyApp() {
    return dynamic_cast<ZuJellyApp*>(gZuApp);
}

void followStageSize() {
    const eng::Size size = eng::Stage::get().visibleSize();
    // A square stage counts as portrait.
    const bool portrait = size.height >= size.width;
    ZuUtilsSetDeviceOrientation(portrait ? "portrait" : "landscape");
    if (!gZuApp) return;
    // The scene already has the new size; the whole tree follows it from the top, each
    // controller choosing its metrics for the orientation.
    gZuApp->mIsPortrait = portrait;
    gZuApp->nodeApplyLayout(gZuApp, true, true);
}

}  // namespace

void ZuJellyAppFollowStageSize() {
    eng::Stage::get().setResizeListener(followStageSize);
    // Applies the present size at once instead of waiting for the next resize.
    followStageSize();
}

// True means only that the wait was installed, not that the level opened; false means the id was
// invalid and nothing was installed.
bool ZuJellyAppOpenLevelWhenReady(long n) {
    if (!ZuLevelIdIsValid(n)) return false;
    struct State {
        bool done = false;
        double readySince = -1;
    };
    auto state = std::make_shared<State>();
    eng::ticker().addSystem(kOpenSystem, [n, state](float) {
        if (state->done || !gZuApp || gZuApp->isProgressActive()) return;
        const ZuLevelInfo* info = gZuApp->getLevelInfo(n);
        if (info && info->declared) {
            // Set before the start, so that no later tick starts the level again; the system
            // itself stays registered and returns early.
            state->done = true;
            gZuApp->levelStart(n);
            return;
        }
        // The world file is read by the start-up services; a level it never declares is
        // given up after a while.
        const double now = eng::Stage::get().time();
        // The wait counts from the first tick with an application and no progress showing, not
        // from the call. Ready at 12 s, it gives up at 17 s. The declaration is checked first, so
        // a level declared by that last tick still opens.
        if (state->readySince < 0) state->readySince = now;
        if (now - state->readySince < kDeclareWaitSeconds) return;
        state->done = true;
        eng::log("level %ld is not in the world file; nothing to open", n);
    });
    return true;
}

void ZuJellyAppAutoplay(bool on, double dialogSeconds) {
    if (!on) {
        eng::ticker().removeSystem(kAutoplaySystem);
        return;
    }
    struct Watch {
        const ZuDialog* dialog = nullptr;
        double since = 0;
    };
    auto watch = std::make_shared<Watch>();
    eng::ticker().addSystem(kAutoplaySystem, [watch, dialogSeconds](float) {
        ZuJellyApp* app = jellyApp();
        if (!app) return;
        const double now = eng::Stage::get().time();
        if (ZuDialog* top = app->topDialog()) {
            if (top != watch->dialog) {
                watch->dialog = top;
                watch->since = now;
            }
            if (top->shown && top->mainButton && now - watch->since >= dialogSeconds &&
                app->getServiceLock() == 0) {
                watch->dialog = nullptr;
                top->mainButton->activate();
            }
            return;
        }
        watch->dialog = nullptr;
        ZuJellyLevelVC* level = app->levelVC;
        if (!level) return;
        // A tip waiting for OK: read for a moment, then pressed.
        if (level->tipOkButton) {
            if (watch->since <= 0) watch->since = now;
            if (now - watch->since < dialogSeconds) return;
            watch->since = 0;
            level->tipOkButton->activate();
            return;
        }
        if (!level->canAnimate() || !app->getServiceList().empty()) return;
        ZuJellyCell* a = level->hintCellA;
        ZuJellyCell* b = level->hintCellB;
        // A reshuffled board holds no hint until the next move is made; the player finds
        // one by eye, and so does the autoplay.
        if ((!a || !b) && !level->findValidMove(a, b)) return;
        level->deactivateHint();
        level->cellSwap(a, b, true);
    });
}
