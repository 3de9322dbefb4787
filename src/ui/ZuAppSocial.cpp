// The social link on screen: the start screen's connect button while the player plays
// alone, the synchronisation indicator while a linked player's data is fetched, the
// connect and disconnect flows with their progress dialogs, and the map's social buttons.
// The login itself is the host's; the server keeps the link, and its user record alone
// says whether the player is linked ("isVirtualUser").
#include "engine/Actions.h"
#include "engine/Menu.h"
#include "ui/ZuApp.h"
#include "ui/ZuBridge.h"
#include "ui/ZuTrack.h"
#include "utils/ZuUtilsTrace.h"

namespace {

// Moves the start screen between its unlinked and linked looks and runs the dialogs for linking
// and unlinking. fbSyncUI reads socialLinked and brings the buttons and the indicator into line
// with it. A connect press goes through the waiting dialog and a short delay to ZuFbConnect; a
// disconnect press goes through a confirmation and the same kind of waiting dialog to
// ZuFbDisconnect. Neither flow touches the start screen's buttons itself, that is left to
// fbSyncUI. connectDialogWaiting, set along with the waiting dialog, keeps a second connect from
// starting meanwhile.
constexpr const char* kTraceFile = "ui/ZuAppSocial";
constexpr const char* kPopupBackground = "fb_fond pop up.png";
constexpr const char* kConnectButton = "startup_connexion_facebook.png";
constexpr const char* kSpinnerImage = "fond_popup_loader.png";
constexpr const char* kDoneMark = "fb_fond valide.png";
constexpr float kSpinnerDegreesPerSecond = 300;
constexpr float kLoginDelaySeconds = 1;
constexpr float kDoneMarkSeconds = 2;
const eng::Vec2 kPopupInset{0, 0.15f};
const eng::Vec2 kUnit{1, 1};

// Loops a one-second turn of 300 degrees, so a full circle takes 360 / 300 = 1.2 seconds. Null is
// accepted, which lets callers pass the result of createImage straight in.
void spinForever(eng::Node* node) {
    if (node) node->runAction(eng::act::loopForever(eng::act::rotateBy(1, kSpinnerDegreesPerSecond)));
}

// The dialog a connect or disconnect shows while it waits: the player cannot close it; the
// server's answer or the host's report of no login does.
void progressDialog(ZuApp& app, const std::string& title, const std::string& text, int lines) {
    // The dialogs here share this order: open the view, give it a background, fetch it with
    // topDialog, fill its content, and show it last, when its buttons already have their
    // callbacks.
    app.initDialogView();
    app.initDialogBgView(kPopupBackground, "", kPopupInset);
    ZuDialog* dialog = app.topDialog();
    if (!dialog || !dialog->content) return;
    eng::Node* content = dialog->content.get();
    app.createLabel(content, {0.1f, 0.1f}, {0.8f, 0.16f}, kUnit, title, ZuLabelCenter, false, true, 1);
    eng::MenuItem* picture =
        app.createImage(content, {0.38f, 0.3f}, {0.24f, 0.24f}, kUnit, "fb_picto facebook.png");
    // The spinner is a child of the picture, twice its size and centred on it: it runs from -0.5
    // to 1.5 of the picture's box, whose middle is 0.5.
    spinForever(app.createImage(picture, {-0.5f, -0.5f}, {2, 2}, kUnit, kSpinnerImage));
    app.createLabel(content, {0.1f, 0.6f}, {0.8f, 0.25f}, kUnit, text, ZuLabelCenter, false, true,
                    lines);
    if (dialog->closeButton) dialog->closeButton->setCallback([](eng::MenuItem*) {});
    // Reached only when the dialog has content. While this is set, fbConnectDialogAction ignores
    // presses.
    app.connectDialogWaiting = true;
    app.showDialogView(true);
}

}  // namespace

bool ZuApp::socialLinked() {
    // The flag is inverted: 0 means linked, any other value means the player plays alone.
    return getConfigParamAsLong(ConfigParam::isVirtualUser) == 0;
}

// May be called repeatedly: a node is created only while its member is empty, and the member is
// emptied when the node is sent away, so a second call in the same state adds nothing twice.
void ZuApp::fbSyncUI() {
    if (!mWorldsView) return;
    ZuTraceScope trace(kTraceFile, "fbSyncUI");
    const bool linked = socialLinked();
    if (mFbDisconnectButton) nodeSetEnabled(mFbDisconnectButton.get(), linked, true);
    if (!linked) {
        if (!mFbConnectButton && mStartView) {
            eng::MenuItem* button = createButton(mStartView.get(), {0.2f, 7.5f}, {0.6f, 1.3f},
                                                 {1, 10}, kConnectButton);
            if (button) {
                ZuNodeSetName(button, "mFbConnectButton");
                eng::MenuItem* label = createLabel(button, {1.5f, 2.5f}, {8.5f, 6}, {10, 10},
                                                   "connection", ZuLabelCenter, false, true, 1);
                ZuNodeSetName(label, "startup_connexion_facebook_label");
                button->setCallback([this](eng::MenuItem* s) {
                    // Like Play: a level over the start screen owns the screen.
                    if (!levelVcNode() && !levelTransition) fbConnectDialogAction(s);
                });
                nodeApplyLayout(button, true, false);
                mFbConnectButton = button;
                progressAddPopupNode(mFbConnectButton);
            }
        }
        // The member is cleared as soon as the fade begins, not when it ends, so fbSyncActionStart
        // can put up a new indicator if the player links again during the fade.
        if (mFbSyncIndicator) {
            nodeFadeOutAndDestroy(mFbSyncIndicator.get());
            mFbSyncIndicator.reset();
        }
        if (mSendLivesButton) nodeHide(mSendLivesButton.get());
        if (mMessagesButton && mMessagesButton->visible()) nodeFadeOutAndHide(mMessagesButton.get());
    } else {
        if (mFbConnectButton) {
            nodeFadeOutAndDestroy(mFbConnectButton.get());
            mFbConnectButton.reset();
        }
        // Linked players get the indicator here, but no synchronisation is requested; fbSyncAction
        // is the one that also calls invokeSync.
        fbSyncActionStart();
        // The visibility test keeps a button that is already showing from fading in again at each
        // call.
        if (mSendLivesButton && !mSendLivesButton->visible()) {
            nodeShow(mSendLivesButton.get());
            nodeFadeIn(mSendLivesButton.get(), 1);
        }
    }
    // Runs for both states, after the buttons have been settled.
    updateLivesDialog();
}

void ZuApp::fbSyncAction(eng::Node* sender) {
    (void)sender;
    fbSyncActionStart();
    invokeSync();
}

// Does nothing if the player is not linked, an indicator is already up or there is no start
// screen, so fbSyncUI and fbSyncAction can both call it without checking first.
void ZuApp::fbSyncActionStart() {
    if (!socialLinked() || mFbSyncIndicator || !mStartView) return;
    eng::MenuItem* indicator = createButton(mStartView.get(), {0.43f, 7.3f}, {0.16f, 1.8f},
                                            {1, 10}, "fb_picto en cours.png");
    if (!indicator) return;
    ZuNodeSetName(indicator, "mFbSyncIndicator");
    spinForever(createImage(indicator, {0, 0}, kUnit, kUnit, kSpinnerImage));
    nodeFadeIn(indicator, 1);
    mFbSyncIndicator = indicator;
}

// Ends what fbSyncActionStart began: a done mark takes the indicator's place and both fade out
// with the same timing, each destroying itself at the end. Without an indicator there is nothing
// to finish and no mark appears.
void ZuApp::fbSyncActionDone() {
    if (!socialLinked() || !mFbSyncIndicator || !mStartView) return;
    eng::MenuItem* done = createButton(mStartView.get(), kDoneMark);
    if (done) {
        ZuNodeSetName(done, "mFbSyncDone");
        // The mark has no layout of its own and takes the indicator's, so this must come before
        // the member is reset below.
        ZuNodeCopyMetrixAndLayout(done, mFbSyncIndicator.get());
        animateAlpha(done, 1, 0, kFadeSeconds, eng::act::callWithNode(&ZuNodeDestroy),
                     kDoneMarkSeconds);
    }
    animateAlpha(mFbSyncIndicator.get(), 1, 0, kFadeSeconds,
                 eng::act::callWithNode(&ZuNodeDestroy), kDoneMarkSeconds);
    // A new synchronisation may show a fresh indicator while this one fades.
    mFbSyncIndicator.reset();
}

void ZuApp::fbConnectDialogAction(eng::Node* sender) {
    (void)sender;
    ZuTraceScope trace(kTraceFile, "fbConnectDialogAction");
    if (connectDialogWaiting) return;
    // Offline, the check itself tells the player.
    if (!ZuIsConnected(true)) return;
    progressDialog(*this, "connection", "facebook_in_progress", 1);
    // The wait leaves the progress dialog on screen for a second before the host is asked to log
    // in, as the host may cover the game with its own screen.
    runAction(eng::act::chain({eng::act::wait(kLoginDelaySeconds),
                               eng::act::call([this] { fbConnectDialogOkAction(nullptr); })}));
}

void ZuApp::fbConnectDialogOkAction(eng::Node* node) {
    (void)node;
    ZuFbConnect();
}

void ZuApp::fbConnectSuccessDialog() {
    initDialogView();
    initDialogBgView("fb_fond pop up connexion reussie.png", "", kPopupInset);
    ZuDialog* dialog = topDialog();
    if (!dialog || !dialog->content) return;
    eng::Node* content = dialog->content.get();
    createLabel(content, {0.1f, 0.1f}, {0.8f, 0.16f}, kUnit, "facebook_success", ZuLabelCenter,
                false, true, 1);
    createImage(content, {0.38f, 0.26f}, {0.24f, 0.24f}, kUnit, kDoneMark);
    createLabel(content, {0.05f, 0.53f}, {0.9f, 0.25f}, kUnit, "facebook_connection_success",
                ZuLabelCenter, false, true, 3);
    if (eng::MenuItem* ok =
            createButton(content, {0, 0.78f}, {1, 0.17f}, kUnit, "fb_bouton ok.png")) {
        createLabel(ok, {1, 1}, {8, 8}, {10, 10}, "Ok", ZuLabelCenter, false, true, 1);
        // The callback belongs to the button, so if the button could not be created the dialog is
        // still shown, just without it.
        ok->setCallback([this](eng::MenuItem* s) { dialogQuitAction(s); });
        dialog->mainButton = ok;
    }
    showDialogView(true);
}

// Only asks. Nothing is disconnected until the player presses the logout button, which leads to
// fbDisconnectDialogOkAction.
void ZuApp::fbDisconnectDialogAction(eng::Node* sender) {
    (void)sender;
    ZuTraceScope trace(kTraceFile, "fbDisconnectDialogAction");
    settingsHideAction(nullptr);
    initDialogView();
    initDialogBgView(kPopupBackground, "", kPopupInset);
    ZuDialog* dialog = topDialog();
    if (!dialog || !dialog->content) return;
    eng::Node* content = dialog->content.get();
    createLabel(content, {0.1f, 0.15f}, {0.8f, 0.15f}, kUnit, "deconnection", ZuLabelCenter, false,
                true, 1);
    if (eng::MenuItem* logout =
            createButton(content, {0.1f, 0.3f}, {0.8f, 0.24f}, kUnit, kConnectButton)) {
        ZuNodeSetName(logout, "fbDisconnectButton");
        createLabel(logout, {1.5f, 3.5f}, {8.5f, 4}, {10, 10}, "to_logout", ZuLabelCenter, false,
                    true, 1);
        logout->setCallback([this](eng::MenuItem* s) { fbDisconnectDialogOkAction(s); });
        dialog->mainButton = logout;
    }
    createLabel(content, {0.05f, 0.65f}, {0.9f, 0.1f}, kUnit, "facebook_logout", ZuLabelCenter,
                false, true, 1);
    showDialogView(true);
}

void ZuApp::fbDisconnectDialogOkAction(eng::Node* sender) {
    (void)sender;
    ZuTraceScope trace(kTraceFile, "fbDisconnectDialogOkAction");
    closeDialogView();
    // The waiting dialog goes up before the request, because a host may answer from within the
    // call: the desktop's fbDisconnectJNI reports at once.
    progressDialog(*this, "deconnection", "facebook_logout", 2);
    ZuFbDisconnect();
}

// Removes whichever of the two prompt nodes exist and returns true if there was at least one.
bool ZuApp::levelHideConnectPrompt() {
    bool shown = false;
    for (const char* name : {"level_dialog_ranking_prompt", "level_dialog_ranking_connect"}) {
        eng::Node* node = ZuNodeGetByName(name);
        if (!node) continue;
        // The node lives on until its fade ends. Without its name it can't be found again, so a
        // second call during the fade doesn't count it as shown or fade it twice.
        ZuNodeSetName(node, "");
        nodeFadeOutAndDestroy(node);
        shown = true;
    }
    return shown;
}
