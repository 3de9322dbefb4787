// The dialog frame: a stack of dialogs drawn in the dialog layer above every screen, each
// with a shade that swallows touches, a root that slides in and out (holding the service
// lock while it does), an optional background with title and close button, a main button
// and a spinner. Also the standard dialogs built on it, the back key and quitAction.
#include <string>

#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/Stage.h"
#include "ui/ZuApp.h"
#include "utils/ZuString.h"
#include "utils/ZuUtilsSound.h"
#include "utils/ZuUtilsTrace.h"

namespace {

constexpr const char* kTraceFile = "ui/ZuAppDialogs";
constexpr float kSlideSeconds = 0.35f;
constexpr float kShadeOpacity = 0.4f;
// Only the touch area grows by half; the picture keeps its drawn size.
constexpr float kCloseTouchScale = 1.5f;
constexpr const char* kAppearSound = "sound_apparition_interface.m4a";
constexpr const char* kQuitImage = "dialog_quit.png";
constexpr const char* kStandardBackground = "popup_mode_fond mode de jeu.png";
constexpr const char* kStandardButton = "gamestart_jouer.png";
constexpr const char* kSpinnerImage = "fond_popup_loader.png";
constexpr float kSpinnerDegreesPerSecond = 300;

const eng::Vec2 kTitleGrid{10, 11};
// The titles' outline: dark enough to stand out from the bands' orange, pink and blue.
const eng::Color3 kTitleRim{14, 78, 82};
// Inside the band the frames draw under their title, clear of its rounded ends.
const eng::Vec2 kDefaultTitlePosition{2.3f, 0.8f};
const eng::Vec2 kDefaultTitleSize{5.4f, 0.9f};

// Where a background's close button and title go. A close button in full box takes its
// place from the layout row of its name.
struct FrameRow {
    const char* background;
    const char* closeImage;
    bool fullBox;
    eng::Vec2 closePosition, closeSize, closeGrid;
    const char* closeName;  // nullptr: not renamed
    const char* titleName;  // nullptr: not renamed
    bool ownTitlePlace;
    eng::Vec2 titlePosition, titleSize;
};

const FrameRow kFrameRows[] = {
    {"shop_vies_et_coins_cadre.png",
     kQuitImage,
     true,
     {},
     {},
     {},
     "shop_vies_et_coins_quit",
     "shop_vies_et_coins_title",
     false,
     {},
     {}},
    {"shop_vies_cadre.png",
     kQuitImage,
     true,
     {},
     {},
     {},
     "shop_vies_quit",
     "shop_vies_title",
     false,
     {},
     {}},
    {"envoi_vies_cadre.png",
     kQuitImage,
     true,
     {},
     {},
     {},
     "envoi_vies_quit",
     "envoi_vies_title",
     false,
     {},
     {}},
    {"shop_bonus_fond.png",
     kQuitImage,
     true,
     {},
     {},
     {},
     "shop_bonus_quit",
     "shop_bonus_title",
     false,
     {},
     {}},
    {"shop_cadre shop.png",
     kQuitImage,
     false,
     {90.8f, 3.7f},
     {8.5f, 8.5f},
     {100, 100},
     "mShopScrollView_quit",
     "mShopScrollView_title",
     false,
     {},
     {}},
    {"webview.png",
     kQuitImage,
     false,
     {528, 13},
     {51, 51},
     {591, 596},
     nullptr,
     nullptr,
     false,
     {},
     {}},
    {"settings_cadre.png",
     kQuitImage,
     false,
     {528, 13},
     {51, 51},
     {591, 596},
     nullptr,
     nullptr,
     false,
     {},
     {}},
    {"gamestart_fond.png",
     kQuitImage,
     false,
     {87.2f, 4},
     {8.5f, 8.5f},
     {100, 100},
     nullptr,
     nullptr,
     false,
     {},
     {}},
    // The title sits inside the band at the top, clear of the close button at its right
    // end; the button stays inside the frame.
    {kStandardBackground,
     kQuitImage,
     false,
     {84, 3},
     {13, 13},
     {100, 100},
     nullptr,
     nullptr,
     true,
     {1.7f, 0.55f},
     {6.6f, 1.45f}},
    {"fond_popup.png",
     kQuitImage,
     false,
     {89.8f, 7.4f},
     {11, 11},
     {100, 100},
     nullptr,
     nullptr,
     true,
     {0.9f, 8.7f},
     {8.6f, 1.5f}},
    {"fb_fond pop up.png",
     "fb_fermer.png",
     false,
     {88.2f, 5},
     {11, 11},
     {100, 100},
     nullptr,
     nullptr,
     false,
     {},
     {}},
    {"fb_fond pop up connexion reussie.png",
     "fb_fermer.png",
     false,
     {88.2f, 5},
     {11, 11},
     {100, 100},
     nullptr,
     nullptr,
     false,
     {},
     {}},
    {"aide_fond.png",
     kQuitImage,
     false,
     {568, 24},
     {51, 51},
     {649, 620},
     nullptr,
     nullptr,
     false,
     {},
     {}},
};

// A background without a row gives null. initDialogBgView then makes no close button and puts the
// title in the default place.
const FrameRow* frameRowOf(const std::string& background) {
    for (const auto& row : kFrameRows) {
        if (background == row.background) return &row;
    }
    return nullptr;
}

}  // namespace

// ---- the frame ----

void ZuApp::initDialogView() {
    if (!mDialogLayer) {
        eng::log("No dialog layer: the application has not started");
        return;
    }
    // Pushed before anything is built, because the touch priority below and the name of a plain
    // content node both count this dialog. The first dialog gets priority -2, a second one on top
    // of it -3.
    dialogs.push_back(std::make_unique<ZuDialog>());
    ZuDialog& dialog = *dialogs.back();
    mTouchPriority = -static_cast<int>(dialogs.size()) - 1;
    // The colour itself is opaque black. The dimming comes from the node's opacity, which
    // showDialogView fades from 0 to 0.4.
    dialog.shade =
        createButtonColored(mDialogLayer.get(), {0, 0}, {1, 1}, {1, 1}, {0, 0, 0, 255}, true);
    dialog.root = createButton(mDialogLayer.get(), {0, 0}, {1, 1}, {1, 1}, "", true);
    // Both stay hidden until showDialogView, so the callers can fill the dialog in several steps
    // without it being seen half built.
    nodeHide(dialog.shade.get());
    nodeHide(dialog.root.get());
}

void ZuApp::initDialogBgView(const std::string& background, const std::string& title,
                             eng::Vec2 inset) {
    ZuDialog* dialog = topDialog();
    if (!dialog) return;
    dialog->title = title;
    if (!background.empty()) {
        dialog->content = createImage(dialog->root.get(), inset, {1 - 2 * inset.x, 1 - 2 * inset.y},
                                      {1, 1}, background);
    } else {
        const std::string name = "dialog" + ZuStringConvert(static_cast<long>(dialogs.size()));
        dialog->content = createSubview(dialog->root.get(), name);
        ZuNodeSetName(dialog->content.get(), name);
    }
    eng::Node* content = dialog->content.get();
    const FrameRow* row = frameRowOf(background);

    if (row) {
        eng::MenuItem* close = row->fullBox
                                   ? createButton(content, row->closeImage)
                                   : createButton(content, row->closePosition, row->closeSize,
                                                  row->closeGrid, row->closeImage);
        if (close && row->closeName) {
            ZuNodeSetName(close, row->closeName);
            nodeApplyLayout(close, true, false);
        }
        if (close) {
            close->setCallback([this](eng::MenuItem* sender) { dialogQuitAction(sender); });
            close->setTouchAreaScale(kCloseTouchScale);
            dialog->closeButton = close;
        }
    }
    if (title.empty()) return;
    const bool own = row && row->ownTitlePlace;
    eng::MenuItem* label = createLabel(content, own ? row->titlePosition : kDefaultTitlePosition,
                                       own ? row->titleSize : kDefaultTitleSize, kTitleGrid, title,
                                       ZuLabelCenter, true, false, 0);
    if (!label) return;
    setLabelColor(label, kTitleRim);
    if (row && row->titleName) {
        ZuNodeSetName(label, row->titleName);
        nodeApplyLayout(label, true, false);
    }
    dialog->titleNode = label;
}

void ZuApp::showDialogView(bool animated) {
    ZuDialog* dialog = topDialog();
    if (!dialog) return;
    eng::Node* root = dialog->root.get();
    nodeShow(root);
    nodeShow(dialog->shade.get());
    const eng::Size size = root->contentSize();
    const float w = size.width, h = size.height;
    if (animated) {
        ZuUtilsPlaySound(kAppearSound);
        incServiceLock();
        // In portrait it comes in from the left, in landscape it rises from below.
        const eng::Vec2 from = mIsPortrait ? eng::Vec2(-w / 2, h / 2) : eng::Vec2(w / 2, -h / 2);
        animatePosition(root, from, {w / 2, h / 2}, kSlideSeconds,
                        eng::act::call([this] { decServiceLock(); }), 0, ZuEasingInOut);
        if (dialog->mainButton) animatePopupandBreathe(dialog->mainButton.get());
    } else {
        nodeFadeIn(root, 1);
    }
    animateAlpha(dialog->shade.get(), 0, kShadeOpacity, kSlideSeconds);
    dialog->shown = true;
}

// Takes the top dialog off the stack at once, so topDialog() already gives the one below while the
// old nodes are still sliding out. The dialog record dies when this method returns; its nodes are
// destroyed by the calls at the end of their animations.
void ZuApp::closeDialogView() {
    if (dialogs.empty()) return;
    const std::unique_ptr<ZuDialog> dialog = std::move(dialogs.back());
    dialogs.pop_back();
    eng::Node* root = dialog->root.get();
    // The buttons stay on screen during the slide. A second tap on one of them would run
    // closeDialogView again and take away the dialog underneath.
    nodeClearAllButtonCallbacks(root);
    mTouchPriority = 0;
    incServiceLock();
    const eng::Size size = root->contentSize();
    const float w = size.width, h = size.height;
    // In portrait it leaves to the right, in landscape it goes down.
    const eng::Vec2 to = mIsPortrait ? eng::Vec2(1.5f * w, h / 2) : eng::Vec2(w / 2, -h / 2);
    // The final call works on the node it is handed and captures only the application, since the
    // dialog record is gone by then. With a width of 320 the portrait slide ends with the centre
    // at 480, so the left edge has just reached the right border.
    animatePosition(root, {w / 2, h / 2}, to, kSlideSeconds,
                    eng::act::callWithNode([this](eng::Node* node) {
                        decServiceLock();
                        ZuNodeDestroy(node);
                    }),
                    0, ZuEasingInOut);
    // The shade has its own fade and is destroyed at the end of it, apart from the root.
    animateAlpha(dialog->shade.get(), kShadeOpacity, 0, kSlideSeconds,
                 eng::act::callWithNode(&ZuNodeDestroy));
}

void ZuApp::dialogQuitAction(eng::Node* sender) {
    (void)sender;
    closeDialogView();
}

void ZuApp::showDialogSpinner() {
    ZuDialog* dialog = topDialog();
    // One spinner per dialog: a second call while one is turning changes nothing.
    if (!dialog || dialog->spinner) return;
    eng::MenuItem* spinner =
        createImage(dialog->root.get(), {0.4f, 0.4f}, {0.2f, 0.2f}, {1, 1}, kSpinnerImage);
    if (!spinner) return;
    // Each round turns by 300 degrees from wherever the last one stopped, so the motion runs on
    // without a jump. It ends only when hideDialogSpinner removes the node.
    spinner->runAction(eng::act::loopForever(eng::act::rotateBy(1, kSpinnerDegreesPerSecond)));
    dialog->spinner = spinner;
}

void ZuApp::hideDialogSpinner() {
    ZuDialog* dialog = topDialog();
    if (!dialog || !dialog->spinner) return;
    // The local reference holds the node while its fade is being started. The dialog's own field
    // is emptied first, so showDialogSpinner can put up a new spinner even before the old one has
    // faded.
    const eng::Ref<eng::Node> spinner = std::move(dialog->spinner);
    dialog->spinner.reset();
    nodeFadeOutAndDestroy(spinner.get());
}

// ---- standard dialogs ----

namespace {

// The main button of the standard dialogs, closing the dialog, with its label.
eng::MenuItem* standardButton(ZuApp& app, eng::Node* content, const std::string& text) {
    // Inside the frame's paper, not across its rim.
    eng::MenuItem* button =
        app.createButton(content, {0.12f, 5.3f}, {0.76f, 1.7f}, {1, 8}, kStandardButton);
    if (!button) return nullptr;
    app.createLabel(button, {1, 1}, {8, 8}, {10, 10}, text, ZuLabelCenter, false, true, 0);
    button->setCallback([&app](eng::MenuItem* sender) { app.dialogQuitAction(sender); });
    return button;
}

}  // namespace

void ZuApp::dialogMsg(const std::string& title, const std::string& text) {
    initDialogView();
    initDialogBgView(kStandardBackground, title, {0.25f, 0.2f});
    // Null when initDialogView found no dialog layer. The two calls above have then done nothing,
    // and the message is dropped.
    ZuDialog* dialog = topDialog();
    if (!dialog) return;
    eng::Node* content = dialog->content.get();
    eng::MenuItem* label = createLabel(content, {1.5f, 2.5f}, {7, 2.1f}, {10, 8}, text,
                                       ZuLabelCenter, false, false, 3);
    setLabelColor(label, mColorTeal);
    dialog->mainButton = standardButton(*this, content, "Ok");
    showDialogView(true);
}

void ZuApp::errorDialog(const std::string& text) {
    initDialogView();
    // No side margin here: the box takes the full width and the middle 70% of the height.
    initDialogBgView(kStandardBackground, "key_error", {0, 0.15f});
    ZuDialog* dialog = topDialog();
    if (!dialog) return;
    eng::Node* content = dialog->content.get();
    eng::MenuItem* label = createLabel(content, {1.5f, 2.5f}, {7, 2.1f}, {10, 8}, text,
                                       ZuLabelCenter, false, false, 3);
    setLabelColor(label, mColorTeal);
    dialog->mainButton = standardButton(*this, content, "key_ok");
    showDialogView(true);
}

void ZuApp::msgDialog(const std::string& title, const std::string& subtitle,
                      const std::string& description, const std::string& icon,
                      const std::string& buttonText) {
    initDialogView();
    initDialogBgView(kStandardBackground, title, {0, 0.15f});
    ZuDialog* dialog = topDialog();
    if (!dialog) return;
    eng::Node* content = dialog->content.get();
    float iconWidth = 0;
    if (!icon.empty()) {
        createImage(content, {1.5f, 2.5f}, {2.1f, 2.1f}, {10, 8}, icon);
        iconWidth = 2.1f;
    }
    eng::MenuItem* sub = createLabel(content, {0.2f, 0.2f}, {0.6f, 0.1f}, {1, 1}, subtitle,
                                     ZuLabelCenter, true, false, 0);
    setLabelColor(sub, mColorTeal);
    // The icon takes its width from the text, so the right edge stays put. Without an icon the
    // text runs from 1.5 for 7 tenths, with one from 3.6 for 4.9; both end at 8.5.
    eng::MenuItem* text = createLabel(content, {1.5f + iconWidth, 2.5f}, {7 - iconWidth, 2.1f},
                                      {10, 8}, description, ZuLabelCenter, false, false, 3);
    setLabelColor(text, mColorDarkTeal);
    dialog->mainButton = standardButton(*this, content, buttonText);
    showDialogView(true);
}

void ZuApp::crossPromoAction(eng::Node* node) {
    (void)node;
    ZuTraceScope trace(kTraceFile, "crossPromoAction");
    if (crossPromoImageFile.empty()) return;
    initDialogView();
    initDialogBgView("", "", {0, 0});
    ZuDialog* dialog = topDialog();
    if (!dialog) return;
    eng::MenuItem* picture = createButton(dialog->content.get(), {0.05f, 0.05f}, {0.9f, 0.9f},
                                          {1, 1}, crossPromoImageFile);
    if (picture) {
        picture->setCallback([this](eng::MenuItem* sender) { crossPromoClickAction(sender); });
        // The close button sits in the picture's top-right corner.
        const eng::Vec2 alignment = mAlignment;
        // The alignment is a shared member, changed for the corner holder alone. It is put back
        // before the close button is made, or that button and later views would be created with
        // the corner setting.
        mAlignment = {2, 0};
        eng::MenuItem* corner = createGhostImage(picture, {9, 0}, {1, 1}, {10, 10}, kQuitImage);
        mAlignment = alignment;
        eng::MenuItem* close = createButton(corner, {0.1f, 0.1f}, {0.8f, 0.8f}, {1, 1}, kQuitImage);
        if (close) {
            close->setCallback([this](eng::MenuItem* sender) { dialogQuitAction(sender); });
            dialog->closeButton = close;
        }
    }
    showDialogView(true);
    // Each downloaded picture is offered once.
    crossPromoImageFile.clear();
}

void ZuApp::crossPromoClickAction(eng::Node* node) {
    (void)node;
    ZuTraceScope trace(kTraceFile, "crossPromoClickAction");
    // Without an address a tap on the picture still closes the dialog.
    if (!crossPromoUrl.empty()) openUrl(crossPromoUrl);
    closeDialogView();
}

// ---- back key ----

void ZuApp::keyBackClicked() {
    // Asked before the dialogs, so while a level blocks the key, not even an open dialog reacts to
    // it.
    if (levelBlocksBackKey()) return;
    ZuDialog* dialog = topDialog();
    if (!dialog) {
        quitAction(nullptr);
        return;
    }
    // As if tapped: a close button without an action (a progress dialog) ignores the key.
    eng::Ref<eng::MenuItem> button = dialog->closeButton ? dialog->closeButton : dialog->mainButton;
    if (button) {
        // Set before the button runs, because its action may close the dialog and free the record;
        // nothing may use the dialog pointer after activate(). The button itself is held by a
        // counted reference for the same reason.
        dialog->shown = false;
        button->activate();
        return;
    }
    // A dialog with neither button is simply closed.
    closeDialogView();
}

void ZuApp::keyBackClickedAction(eng::Node* sender) {
    (void)sender;
    keyBackClicked();
}

void ZuApp::quitAction(eng::Node* sender) {
    ZuTraceScope trace(kTraceFile, "quitAction");
    // Set by levelViewPreShow and cleared by levelViewShow, so a level can't be left while its
    // screen is still loading.
    if (levelTransition) return;
    // levelViewPreShow sets state 3 and levelClose sets 2. In state 3 the level is settled and the
    // map comes back; outside these two states the application ends.
    switch (mScreenState) {
        case 2:
            worldsViewHide();
            break;
        case 3:
            levelPause();
            levelQuit();
            break;
        default:
            eng::Stage::get().end();
            break;
    }
    settingsHideAction(sender);
}

eng::Node* ZuApp::initKeyboardDialog(const std::string& title) {
    initDialogView();
    initDialogBgView("popup_mode_fond mode de jeu.png", title, {0, 0.15f});
    ZuDialog* dialog = topDialog();
    if (!dialog || !dialog->content) return nullptr;
    eng::Node* content = dialog->content.get();
    // The upper half of the screen: the lower half is the keyboard's.
    ZuNodeUserData data = ZuNodeGetUserData(content);
    data.position.y = 0;
    data.size.y = 0.5f;
    data.grid.y = 1;
    ZuNodeSetUserData(content, data);
    nodeApplyLayout(content, true, false);
    return content;
}

// ---- the level dialogs' rows ----

namespace {

struct LevelDialogRow {
    const char* name;
    eng::Vec2 portraitPosition, portraitSize;
    eng::Vec2 landscapePosition, landscapeSize;
};

// On the dialog's grid of 10 x 12. The ranking's landscape art is a tall column: in
// landscape the ranking stands at the right below the stars, and the bar, the boosters or
// character and the main button share the width left of it.
const LevelDialogRow kLevelDialogRows[] = {
    // The goal's picture, or the lost level's heart, left of the stars under the title's
    // band.
    {"level_dialog_badge", {0.45f, 1.95f}, {2.2f, 1}, {0.3f, 1.9f}, {2.6f, 1.1f}},
    {"level_dialog_bar", {1, 3}, {8, 1.5f}, {0.2f, 3}, {6.6f, 1.5f}},
    {"level_dialog_middle", {1, 4.7f}, {8, 2.4f}, {0.4f, 4.7f}, {6.2f, 2.4f}},
    {"level_dialog_character", {3, 4.7f}, {4, 2.4f}, {1.5f, 4.7f}, {4, 2.4f}},
    {"level_dialog_main", {3, 7.3f}, {4, 1.5f}, {1.5f, 7.3f}, {4, 1.5f}},
    // In landscape the column stays on the frame's paper, clear of its rim.
    {"level_dialog_ranking_frame", {0.5f, 9}, {9, 2.6f}, {6.8f, 3.1f}, {2.6f, 7.8f}},
    // In portrait the end dialog's frame is nearly square: the ranking's word gets the
    // height a small phone needs to show it readably, the prompt starts under it.
    {"level_dialog_ranking_label", {1, 9.05f}, {8, 0.75f}, {7.05f, 3.6f}, {2.1f, 0.6f}},
    {"level_dialog_ranking_strip", {0.5f, 9.6f}, {9, 2}, {7.05f, 4.3f}, {2.1f, 6.4f}},
    {"level_dialog_ranking_prompt", {0.8f, 9.85f}, {5, 1.65f}, {7.1f, 5}, {2, 3}},
    {"level_dialog_ranking_connect", {5.9f, 10}, {3.4f, 1.1f}, {7.05f, 9}, {2.1f, 1}},
};

}  // namespace

bool ZuApp::levelDialogNodeLayout(eng::Node* node) {
    const std::string name = ZuNodeGetName(node);
    if (name.compare(0, 13, "level_dialog_") != 0) return false;
    for (const LevelDialogRow& row : kLevelDialogRows) {
        if (name != row.name) continue;
        const eng::Vec2 grid{10, 12};
        if (mIsPortrait) {
            ZuNodeSetMetrixAndLayout(node, row.portraitPosition, row.portraitSize, grid);
        } else {
            ZuNodeSetMetrixAndLayout(node, row.landscapePosition, row.landscapeSize, grid);
        }
        return true;
    }
    return false;
}
