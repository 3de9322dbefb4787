// The level's start and end dialogs, in the application's dialog frame: title, goal
// picture, the stars earned so far (lit one after the other), the score to reach or the
// score made, the boosters or the character, the main button, and the friends' ranking.
// Their buttons hand over to the application's progression (playing, the next level,
// replaying, closing).
#include <algorithm>
#include <vector>

#include "engine/Actions.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "game/ZuJellyLevelVC.h"
#include "ui/ZuApp.h"
#include "ui/ZuNode.h"
#include "ui/ZuScrollView.h"
#include "utils/ZuString.h"

namespace {

const eng::Vec2 kGrid{10, 12};
constexpr float kStarFadeSeconds = 0.35f;
constexpr double kStarStagger = 0.15;

std::string starName(int i) {
    return "level_start_star" + std::to_string(i);
}

std::string greyStarName(int i) {
    return "level_start_star_grey" + std::to_string(i);
}

}  // namespace

void ZuJellyLevelVC::levelDialogButton(const std::string& action) {
    // The application's progression takes these over (start, next, replay, close); until
    // then a button only closes its dialog.
    eng::log("level dialog: %s", action.c_str());
    if (app) app->closeDialogView();
}

bool ZuJellyLevelVC::socialLinked() const {
    return app && app->socialLinked();
}

long ZuJellyLevelVC::storedStars() const {
    if (!app) return 0;
    return app->getConfigParamAsLong(ZuApp::getLevelConfigParamName(levelInfo.levelId, "nbStars"));
}

void ZuJellyLevelVC::dialogPopup(bool start) {
    if (!app) return;
    // Named rows the application lays out again when the screen turns; placed for the
    // present orientation from the start.
    const auto place = [this](eng::Node* node, const char* name) {
        if (!node) return;
        ZuNodeSetName(node, name);
        // Its children too: a label's text is placed in its box.
        app->nodeApplyLayout(node, true, false);
    };
    app->initDialogView();
    // The word in the player's language, the number grouped like every number.
    const std::string title =
        start ? app->localizeText("Level") + " " + app->localizeText(ZuStringConvert(levelInfo.levelId))
              : (won ? "youWin" : "youLose");
    app->initDialogBgView(start ? "gamestart_fond.png" : "aide_fond.png", title, {0.05f, 0.05f});
    ZuDialog* dialog = app->topDialog();
    if (!dialog || !dialog->content) return;
    eng::Node* content = dialog->content.get();
    eng::Ref<ZuJellyLevelVC> self(this);
    if (dialog->closeButton) {
        dialog->closeButton->setCallback(
            [self](eng::MenuItem*) { self->levelDialogButton("levelDialogPopupQuitAction"); });
    }

    // Goal picture.
    std::string picture;
    if (start) picture = "gamestart_mode_" + ZuStringConvert(levelInfo.gameMode) + ".png";
    if (!start && !won) picture = "gameend_logo_broken_heart.png";
    // Below the title's band, beside the stars: higher up it covered the band's left end.
    if (!picture.empty()) {
        place(app->createImage(content, {0.45f, 1.95f}, {2.2f, 1}, kGrid, picture),
              "level_dialog_badge");
    }

    // Stars: the grey ones always, the lit ones over them, shown by dialogPopupUpdate.
    // A row under the title's band, so that none covers the title.
    const eng::Vec2 starSize{1.15f, 1.15f};
    for (int i = 1; i <= 3; ++i) {
        const eng::Vec2 place{1.85f + 1.3f * static_cast<float>(i), 1.85f};
        if (eng::MenuItem* grey =
                app->createImage(content, place, starSize, kGrid,
                                 "gamestart_etoile_grise_" + ZuStringConvert(i) + ".png")) {
            ZuNodeSetName(grey, greyStarName(i));
        }
        if (eng::MenuItem* lit =
                app->createImage(content, place, starSize, kGrid,
                                 "gamestart_etoile_" + ZuStringConvert(i) + ".png")) {
            ZuNodeSetName(lit, starName(i));
            lit->setVisible(false);
        }
    }

    // Score to reach, or score made, on a bar that keeps its picture's shape: what is set
    // over it is laid out in the bar itself, so it stays on it in either orientation.
    const eng::Vec2 kBarGrid{8, 1.5f};
    if (start) {
        eng::MenuItem* bar = app->createImage(content, {1, 3}, {8, 1.5f}, kGrid, "gamestart_fond_points.png");
        place(bar, "level_dialog_bar");
        app->createImage(bar, {0.2f, 0.1f}, {1.3f, 1.3f}, kBarGrid, "gamestart_etoile_score.png");
        // The bar is near white: its words are dark.
        app->setLabelColor(app->createLabel(bar, {1.6f, 0.1f}, {3.4f, 1.3f}, kBarGrid,
                                            "game_start_objective", ZuLabelLeft, false, false, 1),
                           app->mColorDarkTeal);
        const long target = levelInfo.paliers.empty() ? 0 : levelInfo.paliers.front();
        // The number's outline dark too: a light one fades into the bar.
        app->setLabelColor(app->createLabel(bar, {5, 0.1f}, {2.8f, 1.3f}, kBarGrid,
                                            ZuStringConvert(target), ZuLabelRight, true, false, 1),
                           app->mColorDarkTeal);
    } else {
        eng::MenuItem* bar =
            app->createImage(content, {1, 3}, {8, 1.5f}, kGrid, "gameend_fond score victoire.png");
        place(bar, "level_dialog_bar");
        // Right of the trophy the bar starts with, dark on its near white.
        app->setLabelColor(app->createLabel(bar, {1.6f, 0.1f}, {2.8f, 1.3f}, kBarGrid,
                                            "scoreLabel", ZuLabelLeft, false, false, 1),
                           app->mColorDarkTeal);
        app->setLabelColor(app->createLabel(bar, {4.4f, 0.1f}, {3.4f, 1.3f}, kBarGrid,
                                            ZuStringConvert(score), ZuLabelRight, true, false, 1),
                           app->mColorDarkTeal);
    }

    // Boosters before play, the character after.
    if (start) dialogPopupBoosters(content);
    if (!start) {
        place(app->createImage(content, {3, 4.7f}, {4, 2.4f}, kGrid,
                               won ? "gameend_perso victoire.png" : "gameend_perso.png"),
              "level_dialog_character");
    }

    // Main button.
    const char* label = start ? "toPlay" : (won ? "next" : "toReplay");
    const std::string action =
        start ? "levelActionPlay" : (won ? "levelActionPlayNext" : "levelActionReplay");
    if (eng::MenuItem* main =
            app->createButton(content, {3, 7.3f}, {4, 1.5f}, kGrid, "gamestart_jouer.png")) {
        place(main, "level_dialog_main");
        app->createLabel(main, {1, 1}, {8, 8}, {10, 10}, label, ZuLabelCenter, false, true, 1);
        main->setCallback([self, action](eng::MenuItem*) { self->levelDialogButton(action); });
        dialog->mainButton = main;
    }

    // Friends' ranking of this level; the social features fill the list.
    // In landscape its art is a tall column at the dialog's side, the rest beside it.
    place(app->createImage(content, {0.5f, 9}, {9, 2.6f}, kGrid, "gamestart_cadre_classement.png"),
          "level_dialog_ranking_frame");
    // Outlined dark on the frame's pale blue.
    eng::MenuItem* rankingLabel =
        app->createLabel(content, {1, 9}, {8, 0.6f}, kGrid, "ranking", ZuLabelCenter, true, false, 1);
    app->setLabelColor(rankingLabel, app->mColorDarkTeal);
    place(rankingLabel, "level_dialog_ranking_label");
    if (eng::Node* strip = app->createSubview(content, "mRankingStrip")) {
        // The strip is only the ranking frame's inside: a list covering the whole dialog
        // would take the taps meant for Play and the close button.
        ZuNodeSetMetrixAndLayout(strip, {0.5f, 9.6f}, {9, 2}, kGrid);
        place(strip, "level_dialog_ranking_strip");
        ZuNodeSetName(app->createScrollView(strip, "mRankingScrollView"), "mRankingScrollView");
        // The friends' scores on this level fill it when they arrive.
        if (socialLinked()) app->queueService(ServiceWebRanking);
    }
    if (!socialLinked()) {
        // The ranking frame is light: the prompt is dark. The button is a pill of its own so
        // that its word is not written over the network's round picture.
        // Side by side, so that the prompt's lines have the frame's height to share.
        eng::Node* prompt = app->createLabel(content, {0.8f, 9.6f}, {5, 1.9f}, kGrid,
                                             "watch_friends_activity", ZuLabelCenter, false,
                                             false, 2);
        app->setLabelColor(prompt, app->mColorDarkTeal);
        place(prompt, "level_dialog_ranking_prompt");
        if (eng::MenuItem* connect =
                app->createButton(content, {5.9f, 10}, {3.4f, 1.1f}, kGrid, "gamestart_jouer.png")) {
            place(connect, "level_dialog_ranking_connect");
            connect->setCallback([a = app](eng::MenuItem* s) { a->fbConnectDialogAction(s); });
            app->createImage(connect, {0.2f, 1}, {1.4f, 8}, {10, 10}, "reglages_facebook.png");
            app->createLabel(connect, {1.8f, 1.5f}, {7.6f, 7}, {10, 10}, "connect_facebook",
                             ZuLabelCenter, false, true, 1);
        }
    }

    app->showDialogView(true);
    dialogPopupUpdate();
}

void ZuJellyLevelVC::dialogPopupBoosters(eng::Node* content) {
    startWidgets.clear();
    const ZuLevelInfo* info = app->getLevelInfo(levelInfo.levelId);
    if (!info) return;
    std::vector<long> kinds;
    for (const int32_t kind : info->itemsAllowed) {
        // A booster the shop does not sell could never be counted or bought.
        if (app->getProductId(kZuProductCategoryBooster, kind) != -1) kinds.push_back(kind);
    }
    if (kinds.empty()) return;
    eng::MenuItem* frame = app->createImage(content, {1, 4.7f}, {8, 2.4f}, kGrid,
                                            "gamestart_fond_gamestar_bonus.png");
    if (!frame) return;
    ZuNodeSetName(frame, "level_dialog_middle");
    app->levelDialogNodeLayout(frame);
    const float columns = static_cast<float>(std::max<size_t>(kinds.size(), 3));
    // Centred in the frame, however many there are.
    const float first = (columns - static_cast<float>(kinds.size())) * 0.5f;
    for (size_t i = 0; i < kinds.size(); ++i) {
        eng::MenuItem* holder =
            app->createButton(frame, {first + static_cast<float>(i) + 0.1f, 0.1f}, {0.8f, 0.8f},
                              {columns, 1}, "");
        if (!holder) continue;
        ZuNodeSetName(holder, "level_start_bonus_" + std::to_string(i));
        ZuBonusWidget widget;
        app->bonusWidgetInit(widget, holder, kinds[i], kZuBonusWidgetLevelStart);
        app->bonusWidgetUpdateCount(widget);
        // One after the other: the pop-ups space themselves.
        if (widget.background) app->animatePopupWithDelay(widget.background.get(), 0);
        startWidgets.push_back(std::move(widget));
    }
}

void ZuJellyLevelVC::dialogPopupUpdate() {
    const long stars = storedStars();
    for (int i = 1; i <= 3; ++i) {
        eng::Node* lit = ZuNodeGetByName(starName(i));
        if (!lit || stars < i || lit->visible()) continue;
        lit->setVisible(true);
        lit->setOpacity(0);
        const auto delay = static_cast<float>(kStarStagger * i);
        lit->runAction(
            eng::act::chain({eng::act::wait(delay), eng::act::fadeIn(kStarFadeSeconds)}));
        if (eng::Node* grey = ZuNodeGetByName(greyStarName(i))) {
            grey->runAction(
                eng::act::chain({eng::act::wait(delay), eng::act::fadeOut(kStarFadeSeconds)}));
        }
    }
}
