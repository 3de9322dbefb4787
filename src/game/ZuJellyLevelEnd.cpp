// The end of a level once its celebration is over: a won level is settled and shows its
// banner, then the end dialog; a lost one offers, for coins, a level skip on the player's
// highest level, extra time on a timed level, or extra moves (never time or moves for a
// board no reshuffle could give a move). Buying the offer continues play from the board as
// it was.
#include "engine/Actions.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "game/ZuJellyLevelVC.h"
#include "ui/ZuApp.h"
#include "ui/ZuNode.h"

namespace {

constexpr float kBannerFadeSeconds = 0.35f;
constexpr float kBannerStaySeconds = 2.0f;
constexpr uint8_t kBannerOpacity = static_cast<uint8_t>(0.7 * 255);

}  // namespace

// ---- hand-over to the application's progression ----

void ZuJellyLevelVC::levelEnd() {
    // The application settles the level here (results, stars, unlocking, rewards).
    ++levelEndCount;
}

void ZuJellyLevelVC::requestEndDialog() {
    endDialogRequested = true;
    if (app) app->endDialogPending = true;
}

// ---- the banner and the lose dialog ----

void ZuJellyLevelVC::endBannerPopup() {
    endBannerShown = true;
    // A forecast wants the settled result only; what follows would change none of it.
    if (forecasting) return;
    if (won) {
        levelEnd();
        showWinBanner();
        return;
    }
    showLoseDialog();
}

void ZuJellyLevelVC::showWinBanner() {
    eng::MenuItem* banner =
        app ? app->createButtonColored(this, eng::Color4{65, 65, 65, 0}, false) : nullptr;
    if (!banner) {
        winBannerUp = false;
        requestEndDialog();
        return;
    }
    winBannerUp = true;
    playSound("sound_gameend_win.m4a");
    ZuNodeSetName(banner, "level_banner");
    // The level screen's layout row makes it a band across the board.
    nodeApplyLayout(banner, true, false);
    if (eng::MenuItem* band = app->createButtonColored(banner, {0, 0.1f}, {1, 0.8f}, {1, 1},
                                                       eng::Color4{255, 255, 255, 150}, false)) {
        app->createLabel(band, "bannerWin", ZuLabelCenter, true, false, 1);
    }
    banner->setOpacity(0);
    eng::Ref<ZuJellyLevelVC> self(this);
    banner->runAction(eng::act::chain({
        eng::act::fadeTo(kBannerFadeSeconds, kBannerOpacity),
        eng::act::wait(kBannerStaySeconds),
        eng::act::fadeOut(kBannerFadeSeconds),
        eng::act::call([self, banner] {
            self->winBannerUp = false;
            if (self->app) self->app->nodeDestroy(banner);
            self->requestEndDialog();
        }),
    }));
}

void ZuJellyLevelVC::showLoseDialog() {
    const long maxLevel = app ? app->getMaxLevel() : 0;
    endOfferProduct = ZuJellyEndOffer(levelInfo.levelId, maxLevel, levelInfo.gameMode);
    // More time or moves on a board that no arrangement gives a move would be lost at once:
    // the player would pay for nothing. Skipping the level still helps.
    if (lostWithoutAMove && endOfferProduct != kZuProductSkipLevel) endOfferProduct = -1;
    playSound("sound_gameend_loose.m4a");
    if (!app) return;
    app->initDialogView();
    app->initDialogBgView("", "", {0, 0});
    ZuDialog* dialog = app->topDialog();
    if (!dialog || !dialog->content) return;
    eng::Node* content = dialog->content.get();
    eng::MenuItem* box = app->createButtonColored(content, {1, 3}, {8, 5}, {10, 11},
                                                  eng::Color4{0, 0, 0, 200}, false);
    if (box)
        app->createLabel(box, {0, 0.5f}, {1, 1}, {1, 3}, "game_finished", ZuLabelCenter, true,
                         false, 1);

    eng::Ref<ZuJellyLevelVC> self(this);
    // Alone, the way out stands in the middle.
    const float quitX = endOfferProduct == -1 ? 3.5f : 1.5f;
    if (eng::MenuItem* quit =
            app->createButton(content, {quitX, 6.2f}, {3, 1.2f}, {10, 11}, "button_blue.png")) {
        ZuNodeSetName(quit, "level_end_banner_quit");
        app->createLabel(quit, "toLeave", ZuLabelCenter, false, true, 1);
        quit->setCallback([self](eng::MenuItem*) { self->loseDialogLeave(); });
        dialog->mainButton = quit;
    }
    eng::MenuItem* buy = endOfferProduct == -1
                             ? nullptr
                             : app->createButton(content, {5.5f, 6.2f}, {3, 1.2f}, {10, 11},
                                                 "bouton_orange_big.png");
    if (buy) {
        ZuNodeSetName(buy, "level_end_banner_buy");
        buy->setTag(static_cast<int>(endOfferProduct));
        const char* icon = endOfferProduct == kZuProductSkipLevel   ? "gamestart_etoile_1.png"
                           : endOfferProduct == kZuProductExtraTime ? "product_36_icon_big.png"
                                                                    : "product_43_icon_big.png";
        const char* name = endOfferProduct == kZuProductSkipLevel   ? "levelbuy_37_nom"
                           : endOfferProduct == kZuProductExtraTime ? "time_36_nom"
                                                                    : "stroke_43_nom";
        app->createImage(buy, {0, 0}, {1, 1}, {4, 1}, icon);
        app->createLabel(buy, {1, 0}, {3, 1}, {4, 1}, name, ZuLabelCenter, false, true, 1);
        const long product = endOfferProduct;
        buy->setCallback([self, product](eng::MenuItem*) { self->bonusPurchaseWithId(product); });
    }
    app->showDialogView(true);
}

void ZuJellyLevelVC::loseDialogLeave() {
    if (app) app->closeDialogView();
    levelEnd();
    requestEndDialog();
}

// ---- after the offer was bought ----

void ZuJellyLevelVC::endBannerAccept() {
    if (app) app->closeDialogView();
    switch (endOfferProduct) {
        case kZuProductSkipLevel:
            won = true;
            levelEnd();
            requestEndDialog();
            break;
        case kZuProductExtraTime:
            running = true;
            updateTime(kZuExtraTimeGiveBack);
            // A board left without a move (the level was lost by a failed reshuffle)
            // gets its search again.
            queueStep(ZuServiceIdJellyLookForHint);
            break;
        case kZuProductExtraMoves:
            movesLeft += kZuExtraMovesAdded;
            // The play resumes at once, so the counted move already belongs to it.
            running = true;
            decreaseMoves();
            queueStep(ZuServiceIdJellyCheckGameWon);
            queueStep(ZuServiceIdJellyLookForHint);
            break;
        default:
            eng::log("end offer accepted without an offer on the table");
            return;
    }
    endOfferProduct = -1;
}

void ZuJellyLevelVC::loose() {
    running = false;
    won = false;
    endBannerPopup();
}
