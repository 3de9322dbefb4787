// Lives and coins: the regenerating pool of five lives (one back every 1200 s, also for
// the time the application was closed), the extra lives, the two coin balances, and the
// dialogs shown when the player has no life left or asks for more.
#include <algorithm>

#include "engine/Log.h"
#include "engine/Menu.h"
#include "ui/ZuApp.h"
#include "ui/ZuTrack.h"
#include "utils/ZuString.h"
#include "utils/ZuTime.h"
#include "utils/ZuUtilsLocalize.h"
#include "utils/ZuUtilsTrace.h"

namespace {

constexpr const char* kTraceFile = "ui/ZuAppLives";
constexpr const char* kLivesDialogTick = "livesDialog.tick";

}  // namespace

// ---- lives ----

bool ZuApp::playerIncreaseLifeCount(bool regenerating) {
    if (regenerating) {
        const long local = getConfigParamAsLong(ConfigParam::localLives);
        // The regenerating pool never holds more than five; the life is lost.
        if (local >= kLocalLivesMax) return false;
        setConfigParam(ConfigParam::localLives, local + 1);
    } else {
        setConfigParam(ConfigParam::creditsBonus,
                       getConfigParamAsLong(ConfigParam::creditsBonus) + 1);
    }
    worldsViewUpdateLives();
    return true;
}

bool ZuApp::playerDecreaseLifeCount() {
    if (playerGetNbLives() <= 0) {
        worldsViewUpdateLives();
        return false;
    }
    const long local = getConfigParamAsLong(ConfigParam::localLives);
    if (local > 0) {
        // The display follows at the next regeneration step, which starts the countdown.
        setConfigParam(ConfigParam::localLives, local - 1);
        return true;
    }
    setConfigParam(ConfigParam::creditsBonus, getConfigParamAsLong(ConfigParam::creditsBonus) - 1);
    worldsViewUpdateLives();
    return false;
}

void ZuApp::livesUpdate() {
    const double now = ZuTimeGetSeconds();
    const long nowSeconds = static_cast<long>(now);
    const auto due = static_cast<long>(now + kLifeSeconds);
    long countdown = getConfigParamAsLong(ConfigParam::localLivesCountdown);
    // A life due more than one interval ahead means the clock was set back.
    if (countdown > due) {
        countdown = due;
        setConfigParam(ConfigParam::localLivesCountdown, countdown);
    }
    const bool full = getConfigParamAsLong(ConfigParam::localLives) >= kLocalLivesMax;
    if (countdown == 0) {
        if (full) return;
        countdown = due;
        setConfigParam(ConfigParam::localLivesCountdown, countdown);
    } else if (full) {
        setConfigParam(ConfigParam::localLivesCountdown, 0L);
    }
    // Lives that fell due while the application was closed come back one per interval;
    // the remainder of the interval carries over.
    while (nowSeconds >= countdown) {
        if (!playerIncreaseLifeCount(true)) {
            setConfigParam(ConfigParam::localLivesCountdown, 0L);
            break;
        }
        countdown += kLifeSeconds;
        setConfigParam(ConfigParam::localLivesCountdown, countdown);
    }
    worldsViewUpdateLives();
}

// ---- coins ----

long ZuApp::playerDecreaseNbCoins(long amount) {
    if (amount <= 0 || playerGetNbCoins() <= 0) {
        worldsViewUpdateCoins();
        return 0;
    }
    const long local = getConfigParamAsLong(ConfigParam::localVirtualCurrency);
    // A negative device balance pays nothing (and must not be charged twice).
    const long fromLocal = std::clamp(local, 0L, amount);
    if (fromLocal > 0) setConfigParam(ConfigParam::localVirtualCurrency, local - fromLocal);
    const long fromServer = amount - fromLocal;
    if (fromServer != 0) {
        setConfigParam(ConfigParam::virtualCurrency,
                       getConfigParamAsLong(ConfigParam::virtualCurrency) - fromServer);
    }
    worldsViewUpdateCoins();
    return fromServer;
}

// ---- dialogs ----

void ZuApp::popupNoMoreLivesDialog() {
    ZuTraceScope trace(kTraceFile, "popupNoMoreLivesDialog");
    ZuTrack("popupNoMoreLivesDialog", "", "");
    initDialogView();
    initDialogBgView("aide_fond.png", "no_more_lives", {0, 0});
    ZuDialog* dialog = topDialog();
    if (!dialog || !dialog->content) return;
    eng::Node* box = dialog->content.get();
    // Under the title's band: higher up it covered the band's left end.
    if (eng::MenuItem* heart = createImage(box, {5, 16.5f}, {20, 8}, {100, 100},
                                           "gameend_logo_broken_heart.png")) {
        ZuNodeSetName(heart, "no_more_lives_logo");
        nodeApplyLayout(heart, true, false);
    }
    createImage(box, {0, 2}, {1, 4}, {1, 8}, "gameend_perso.png");
    eng::MenuItem* button =
        createButton(box, {0.15f, 4.65f}, {0.7f, 0.8f}, {1, 6}, "button_red.png");
    if (button) {
        ZuNodeSetName(button, "no_more_lives_buy");
        // Inside the pill's rounded ends, above its lip.
        createLabel(button, {1, 1.5f}, {8, 6.5f}, {10, 10}, "buyCredits", ZuLabelCenter, false,
                    true, 0);
        button->setCallback([this](eng::MenuItem* sender) { livesAction(sender); });
        dialog->mainButton = button;
    }
    showDialogView(true);
}

void ZuApp::livesAction(eng::Node* sender) {
    (void)sender;
    ZuTraceScope trace(kTraceFile, "livesAction");
    ZuTrack("livesAction", "", "");
    initDialogView();
    initDialogBgView("shop_vies_cadre.png", "credits", {0, 0});
    ZuDialog* dialog = topDialog();
    if (!dialog || !dialog->content) return;
    eng::Node* box = dialog->content.get();
    // Under the title's band: in the frame's corner it covered the band's left end.
    if (eng::MenuItem* logo = createImage(box, {0.04f, 0.16f}, {0.2f, 0.075f}, {1, 1},
                                          "shop_vies_et_coins_logo vies.png")) {
        ZuNodeSetName(logo, "shop_vies_logo");
        nodeApplyLayout(logo, true, false);
    }
    ZuNodeSetName(box, "livesDialog");
    // What the player came for: how many lives, and when the next one comes back.
    eng::MenuItem* count =
        createLabel(box, {1, 2.4f}, {8, 1.6f}, {10, 10}, "", ZuLabelCenter, true, false, 1);
    eng::MenuItem* next =
        createLabel(box, {1, 4.2f}, {8, 1.2f}, {10, 10}, "", ZuLabelCenter, false, false, 2);
    if (count && next) {
        ZuNodeSetName(count, "livesDialog_count");
        ZuNodeSetName(next, "livesDialog_next");
        setLabelColor(count, mColorTeal);
        // Smaller words need the darker teal on the paper.
        setLabelColor(next, mColorDarkTeal);
        const eng::Ref<eng::Node> countLabel(count), nextLabel(next);
        auto refresh = [this, countLabel, nextLabel](float) {
            const std::string lives =
                ZuStringConvert(playerGetNbLives()) + " " + ZuUtilslocalizeText("nbLives", "");
            const long due = getConfigParamAsLong(ConfigParam::localLivesCountdown);
            std::string when;
            if (due == 0 || getConfigParamAsLong(ConfigParam::localLives) >= kLocalLivesMax) {
                when = ZuUtilslocalizeText("lives_full", "");
            } else {
                const long left = std::max(0L, due - ZuTimeGetSecondsAsLong());
                char clock[32];
                std::snprintf(clock, sizeof clock, "%02ld:%02ld", left / 60, left % 60);
                when = ZuUtilslocalizeText("lives_next", "") + " " + clock;
            }
            if (getLabelText(countLabel.get()) != lives)
                setLabelText(countLabel.get(), lives, false);
            if (getLabelText(nextLabel.get()) != when) setLabelText(nextLabel.get(), when, false);
        };
        refresh(0);
        // The countdown runs while the dialog is open; it goes with the box.
        box->schedule(kLivesDialogTick, 0, refresh);
    }
    nodeApplyLayout(box, true, false);
    updateLivesDialog();
    showDialogView(true);
}
