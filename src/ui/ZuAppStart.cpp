// The start screen: background, pieces, the character, the logo and the corner badge; its
// Play button is made with the map, which it opens.
#include "engine/Menu.h"
#include "ui/ZuApp.h"
#include "ui/ZuTrack.h"
#include "utils/ZuUtilsTrace.h"

namespace {
constexpr const char* kTraceFile = "ui/ZuAppStart";
constexpr float kStartFadeSeconds = 0.1f;

void markTransitionAnimated(eng::Node* node) {
    if (!node) return;
    ZuNodeUserData data = ZuNodeGetUserData(node);
    data.transitionAnimated = true;
    ZuNodeSetUserData(node, data);
}
}  // namespace

void ZuApp::startViewLoad() {
    if (mStartView || !mUsersView) return;
    ZuTraceScope trace(kTraceFile, "startViewLoad");
    mStartView = createSubview(mUsersView.get(), "mStartView");
    eng::Node* view = mStartView.get();
    createBgImage(view, "startup_fond.png", false);
    createImage(view, "startup_pieces.png");
    createImage(view, "startup_perso.png");
    markTransitionAnimated(createImage(view, "startup_logo.png"));
    mAlignment = {2, 2};
    createImage(view, {3, 3}, {1, 1}, {4, 4}, "startup_logo ZU.png");
    mAlignment = {1, 1};
}

void ZuApp::startViewShow() {
    mScreenState = 1;
    startViewLoad();
    if (!mStartView) return;
    nodeShow(mStartView.get());
    animateAlpha(mStartView.get(), 0, 1, kStartFadeSeconds);
}

void ZuApp::playAction(eng::Node* sender) {
    (void)sender;
    // A level over the start screen owns the screen until it closes.
    if (levelVcNode() || levelTransition) return;
    ZuTrack("playAction", "", "");
    worldsViewShow();
}

// The Play button belongs to the start screen but is made with the map, so a tap on it
// always finds the map built.
void ZuApp::worldsViewLoadPlayButton() {
    if (!mStartView || mPlayButton) return;
    eng::MenuItem* play = createButton(mStartView.get(), "startup_bouton_jouer.png");
    if (!play) return;
    mPlayButton = play;
    eng::MenuItem* label = createLabel(play, {102, 35}, {323, 80}, {531, 151}, "toPlay",
                                       ZuLabelCenter, false, true, 0);
    if (label) ZuNodeSetName(label, "startup_bouton_jouer_label");
    play->setCallback([this](eng::MenuItem* s) { playAction(s); });
    nodeFadeIn(play, 1);
    nodeApplyLayout(play, true, false);
    markTransitionAnimated(play);
    progressAddPopupNode(mPlayButton);
    // The map is whole now: its social buttons and the start screen's follow the link.
    fbSyncUI();
}
