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
constexpr const char* kLoseFrame = "popup_mode_fond mode de jeu.png";
constexpr const char* kCoinImage = "shop_vies_et_coins_logo coins.png";
const eng::Vec2 kLoseGrid{10, 8};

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
    // A framed dialog like the goal's: its title says the level is over, the offer shows
    // what it gives and what it costs, and the way out stands beside it.
    app->initDialogView();
    app->initDialogBgView(kLoseFrame, "game_finished", {0.05f, 0.2f});
    ZuDialog* dialog = app->topDialog();
    if (!dialog || !dialog->content) return;
    eng::Node* content = dialog->content.get();
    eng::Ref<ZuJellyLevelVC> self(this);
    // Closing the frame is leaving: the level is settled either way.
    if (dialog->closeButton) {
        dialog->closeButton->setCallback([self](eng::MenuItem*) { self->loseDialogLeave(); });
    }
    const bool offer = endOfferProduct != -1;
    const ZuProduct* product = offer ? app->getProduct(endOfferProduct) : nullptr;
    if (offer) {
        const char* icon = endOfferProduct == kZuProductSkipLevel   ? "gamestart_etoile_1.png"
                           : endOfferProduct == kZuProductExtraTime ? "product_36_icon_big.png"
                                                                    : "product_43_icon_big.png";
        const char* name = endOfferProduct == kZuProductSkipLevel   ? "levelbuy_37_nom"
                           : endOfferProduct == kZuProductExtraTime ? "time_36_nom"
                                                                    : "stroke_43_nom";
        app->createImage(content, {1, 2}, {2.6f, 2.6f}, kLoseGrid, icon);
        app->setLabelColor(app->createLabel(content, {3.9f, 2}, {5.3f, 2.6f}, kLoseGrid, name,
                                            ZuLabelCenter, false, false, 2),
                           app->mColorDarkTeal);
    } else {
        app->createImage(content, {3.7f, 1.9f}, {2.6f, 2.6f}, kLoseGrid,
                         "gameend_logo_broken_heart.png");
    }

    // Alone, the way out stands in the middle.
    const float quitX = offer ? 0.8f : 3;
    if (eng::MenuItem* quit =
            app->createButton(content, {quitX, 5}, {4, 1.9f}, kLoseGrid, "button_blue.png")) {
        ZuNodeSetName(quit, "level_end_banner_quit");
        app->createLabel(quit, {1, 2}, {8, 6}, {10, 10}, "toLeave", ZuLabelCenter, false, true, 1);
        quit->setCallback([self](eng::MenuItem*) { self->loseDialogLeave(); });
        dialog->mainButton = quit;
    }
    eng::MenuItem* buy = offer ? app->createButton(content, {5.2f, 5}, {4, 1.9f}, kLoseGrid,
                                                   "bouton_orange_big.png")
                               : nullptr;
    if (buy) {
        ZuNodeSetName(buy, "level_end_banner_buy");
        buy->setTag(static_cast<int>(endOfferProduct));
        // The price in coins, with the coin (a catalogue without the product has none).
        if (product && !product->coinPrice.empty()) {
            // Shadowed like the way out's word: a light outline fades into the orange.
            app->createLabel(buy, {1, 2}, {5.4f, 6}, {10, 10}, product->coinPrice, ZuLabelRight,
                             false, true, 1);
            app->createImage(buy, {6.8f, 1.5f}, {2.2f, 7}, {10, 10}, kCoinImage);
        }
        const long offered = endOfferProduct;
        buy->setCallback([self, offered](eng::MenuItem*) { self->bonusPurchaseWithId(offered); });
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
