// The settings overlay at the bottom of every screen: the gear that slides all screens up
// to uncover a panel of buttons (music, sound, settings, social, quit), the level paused
// while it is open, and the music and sound switches kept in the configuration.
#include <cctype>
#include <cmath>

#include "engine/Audio.h"
#include "engine/Menu.h"
#include "ui/ZuApp.h"
#include "utils/ZuUtilsSound.h"
#include "utils/ZuUtilsTrace.h"

namespace {

constexpr const char* kTraceFile = "ui/ZuAppSettings";
constexpr const char* kPanelImage = "reglages_fond.png";
constexpr const char* kRowPrefix = "settings_";
constexpr size_t kRowPrefixLength = 9;
// The panel fades out long after it has slid below the screen's edge.
constexpr float kPanelFadeWaitFactor = 10;

// The extra pop-up delays of the panel's buttons: the pairs sharing a place start together.
constexpr double kPopupSame = 0;
constexpr double kPopupPaired = -0.15;

const char* musicFileOf(long kind) {
    switch (kind) {
        case 1:
            return "music_main.m4a";
        case 2:
            return "music_game.m4a";
        case 3:
            return "music_end.m4a";
        default:
            return nullptr;
    }
}

// The panel's row index N of a node named "settings_N", or -1.
int rowOf(const std::string& name) {
    if (name.size() != kRowPrefixLength + 1 || name.compare(0, kRowPrefixLength, kRowPrefix) != 0)
        return -1;
    const unsigned char digit = static_cast<unsigned char>(name[kRowPrefixLength]);
    return std::isdigit(digit) ? digit - '0' : -1;
}

void showExactlyOne(ZuApp& app, eng::Node* on, eng::Node* off, bool wantOn) {
    if (on) wantOn ? app.nodeShow(on) : app.nodeHide(on);
    if (off) wantOn ? app.nodeHide(off) : app.nodeShow(off);
}

}  // namespace

// ---- the overlay, built once with the main views ----

void ZuApp::settingsViewInit() {
    ZuTraceScope trace(kTraceFile, "initAndShowViews");
    mWebView.reset();
    mSettingsShown = false;
    if (mSettingsView || !mMasterView[0]) return;
    mTouchPriority = -1;
    mSettingsView = createSubview(mMasterView[0].get(), "mSettingsView");
    ZuNodeSetName(mSettingsView.get(), "mSettingsView");
    eng::Node* view = mSettingsView.get();

    mSettingsShade = createButtonColored(view, {0, 0}, {1, 1}, {1, 1}, {0, 0, 0, 255}, true);
    if (mSettingsShade) {
        // A tap outside the open panel closes it.
        mSettingsShade->setCallback([this](eng::MenuItem* s) { settingsHideAction(s); });
        nodeHide(mSettingsShade.get());
    }
    // It reaches below the bottom edge of the screen; opening the panel lifts it into view.
    mSettingsPanel = createImageStretched(view, {0, 9.85f}, {10, 2}, {10, 10}, kPanelImage);
    if (mSettingsPanel) setAlpha(mSettingsPanel.get(), 0);

    const eng::Vec2 alignment = mAlignment;
    mAlignment = {0, 2};
    createImage(view, {0, 8.5f}, {1.5f, 1.5f}, {10, 10}, "reglages_bouton_fond.png");
    // The gears breathe about their centres: kept that far from the screen's edges, they
    // never cross them.
    const int margin = mMargin;
    mMargin = static_cast<int>(std::ceil(breatheAmplitude() / 2));
    mSettingsOpenButton =
        createButton(view, {0, 9}, {1, 1}, {10, 10}, "reglages_bouton reglage off.png");
    mSettingsCloseButton =
        createButton(view, {0, 9}, {1, 1}, {10, 10}, "reglages_bouton reglage on.png");
    mMargin = margin;
    mAlignment = alignment;
    if (mSettingsOpenButton) {
        mSettingsOpenButton->setCallback([this](eng::MenuItem* s) { settingsShowAction(s); });
        ZuNodeSetName(mSettingsOpenButton.get(), "mSettingsOpenButton");
    }
    if (mSettingsCloseButton) {
        mSettingsCloseButton->setCallback([this](eng::MenuItem* s) { settingsHideAction(s); });
        ZuNodeSetName(mSettingsCloseButton.get(), "mSettingsCloseButton");
        nodeHide(mSettingsCloseButton.get());
    }
    for (eng::MenuItem* gear : {mSettingsOpenButton.get(), mSettingsCloseButton.get()}) {
        if (!gear) continue;
        ZuNodeUserData data = ZuNodeGetUserData(gear);
        data.transitionAnimated = true;
        ZuNodeSetUserData(gear, data);
    }

    mMusicOnButton.reset();
    mMusicOffButton.reset();
    mSoundOnButton.reset();
    mSoundOffButton.reset();
    mSettingsDialogButton.reset();
    mFbDisconnectButton.reset();
    mQuitButton.reset();
    if (mSettingsOpenButton) progressAddPopupNode(mSettingsOpenButton);
    if (mSettingsCloseButton) animateBreatheNow(mSettingsCloseButton.get());
    mTouchPriority = 0;
}

// ---- opening and closing the panel ----

namespace {

struct PanelButton {
    eng::Ref<eng::MenuItem> ZuApp::*field;
    const char* image;
    void (ZuApp::*action)(eng::Node*);
    const char* row;
    double popupDelay;
};

const PanelButton kPanelButtons[] = {
    {&ZuApp::mMusicOnButton, "reglages_musique.png", &ZuApp::musicAction, "settings_0", kPopupSame},
    {&ZuApp::mMusicOffButton, "reglages_musique off.png", &ZuApp::musicAction, "settings_0",
     kPopupPaired},
    {&ZuApp::mSoundOnButton, "reglages_son.png", &ZuApp::soundAction, "settings_1", kPopupSame},
    {&ZuApp::mSoundOffButton, "reglages_son off.png", &ZuApp::soundAction, "settings_1",
     kPopupPaired},
    {&ZuApp::mSettingsDialogButton, "settings_parametres.png", &ZuApp::settingsAction,
     "settings_2", kPopupSame},
    // Quit comes after the social button so that it lies over it, drawn and tapped first.
    {&ZuApp::mFbDisconnectButton, "reglages_facebook.png", &ZuApp::fbDisconnectDialogAction,
     "settings_3", kPopupPaired},
    {&ZuApp::mQuitButton, "reglages_quitter.png", &ZuApp::quitAction, "settings_3", kPopupSame},
};
constexpr size_t kQuitIndex = 6, kSocialIndex = 5;
// The pop-in order: quit pops before the social button it covers.
constexpr size_t kPopupOrder[] = {0, 1, 2, 3, 4, kQuitIndex, kSocialIndex};

}  // namespace

float ZuApp::settingsPanelOverhang() const {
    if (!mSettingsPanel) return 0;
    // Half the panel's height minus the height of its centre: the part below the bottom.
    const eng::Rect box = mSettingsPanel->boundingBox();
    return box.size.height / 2 - box.midY();
}

void ZuApp::settingsShowAction(eng::Node* sender) {
    (void)sender;
    ZuTraceScope trace(kTraceFile, "settingsShowAction");
    if (mSettingsShown || !mSettingsPanel) return;
    if (levelVcNode()) {
        // Pieces on the move: the panel waits until they have landed.
        if (!levelCanAnimate()) return;
        levelPause();
    }
    mSettingsShown = true;
    eng::Node* panel = mSettingsPanel.get();
    for (const PanelButton& b : kPanelButtons) {
        eng::MenuItem* button = createButton(panel, b.image);
        this->*b.field = button;
        if (!button) continue;
        ZuNodeSetName(button, b.row);
        ZuNodeUserData data = ZuNodeGetUserData(button);
        data.transitionAnimated = true;
        ZuNodeSetUserData(button, data);
        const auto action = b.action;
        button->setCallback([this, action](eng::MenuItem* s) { (this->*action)(s); });
    }
    const bool music = getConfigParamAsLong(ConfigParam::music) != 0;
    const bool sounds = getConfigParamAsLong(ConfigParam::sounds) != 0;
    showExactlyOne(*this, mMusicOnButton.get(), mMusicOffButton.get(), music);
    showExactlyOne(*this, mSoundOnButton.get(), mSoundOffButton.get(), sounds);
    if (mFbDisconnectButton) {
        const bool linked = getConfigParamAsLong(ConfigParam::isVirtualUser) == 0;
        nodeSetEnabled(mFbDisconnectButton.get(), linked, true);
    }
    nodeApplyLayout(panel, true, false);
    // The start screen is left by the back key; elsewhere quit lies over the social button.
    if (mQuitButton) mScreenState == 1 ? nodeHide(mQuitButton.get()) : nodeShow(mQuitButton.get());
    for (size_t index : kPopupOrder) {
        const PanelButton& b = kPanelButtons[index];
        if (eng::MenuItem* button = (this->*b.field).get()) {
            animatePopupandBreatheWithDelay(button, b.popupDelay);
        }
    }

    const float t = kSettingsSlideSeconds;
    if (mSettingsShade) {
        nodeShow(mSettingsShade.get());
        animateAlpha(mSettingsShade.get(), 0, kSettingsShadeOpacity, t);
    }
    setAlpha(panel, 1);
    if (mSettingsCloseButton) {
        nodeShow(mSettingsCloseButton.get());
        animateAlpha(mSettingsCloseButton.get(), 0, 1, t);
    }
    if (mSettingsOpenButton) {
        // Hidden once faded, so a tap on the gear reaches the close button under it.
        animateAlpha(mSettingsOpenButton.get(), 1, 0, t, eng::act::callWithNode([this](eng::Node* n) {
                         if (mSettingsShown) nodeHide(n);
                     }));
    }
    if (mMasterView[0]) {
        animatePosition(mMasterView[0].get(), {0, 0}, {0, settingsPanelOverhang()}, t, nullptr, 0,
                        ZuEasingInOut);
    }
}

void ZuApp::settingsHideAction(eng::Node* sender) {
    (void)sender;
    ZuTraceScope trace(kTraceFile, "settingsHideAction");
    if (!mSettingsShown) return;
    if (levelVcNode()) levelResume();
    mSettingsShown = false;
    const float t = kSettingsSlideSeconds;
    if (mSettingsShade) {
        animateAlpha(mSettingsShade.get(), kSettingsShadeOpacity, 0, t,
                     eng::act::callWithNode([this](eng::Node* n) {
                         if (!mSettingsShown) nodeHide(n);
                     }));
    }
    if (mMasterView[0]) {
        animatePosition(mMasterView[0].get(), mMasterView[0]->position(), {0, 0}, t, nullptr, 0,
                        ZuEasingInOut);
    }
    if (mSettingsPanel) {
        animateAlpha(mSettingsPanel.get(), 1, 0, t, nullptr, kPanelFadeWaitFactor * t);
    }
    if (mSettingsCloseButton) {
        animateAlpha(mSettingsCloseButton.get(), 1, 0, t,
                     eng::act::callWithNode([this](eng::Node* n) {
                         if (!mSettingsShown) nodeHide(n);
                     }));
    }
    if (mSettingsOpenButton) {
        nodeShow(mSettingsOpenButton.get());
        animateAlpha(mSettingsOpenButton.get(), 0, 1, t);
    }
    for (const PanelButton& b : kPanelButtons) {
        eng::Ref<eng::MenuItem>& field = this->*b.field;
        if (!field) continue;
        const eng::Ref<eng::MenuItem> button = std::move(field);
        field.reset();
        nodeClearAllButtonCallbacks(button.get());
        nodeFadeOutAndDestroy(button.get());
    }
}

bool ZuApp::settingsNodeLayout(eng::Node* node) {
    const std::string name = ZuNodeGetName(node);
    const int row = rowOf(name);
    if (row >= 0 && mSettingsPanel && node->parent() && ZuNodeGetLayoutReference(node) == mSettingsPanel.get()) {
        if (mIsPortrait) {
            ZuNodeSetMetrixAndLayout(node, {static_cast<float>(row), 0.2f}, {1, 0.7f}, {4, 1});
        } else {
            ZuNodeSetMetrixAndLayout(node, {row + 0.5f, 0.2f}, {1, 0.7f}, {5, 1});
        }
        return true;
    }
    if (name != kPanelImage || node != mSettingsPanel.get()) return false;
    if (mIsPortrait) {
        ZuNodeSetMetrixAndLayout(node, {0, 14.85f}, {10, 2}, {10, 15});
    } else {
        ZuNodeSetMetrixAndLayout(node, {0, 9.85f}, {10, 2}, {10, 10});
    }
    if (mMasterView[0]) {
        mMasterView[0]->stopActionByTag(kZuNodeTagPosition);
        mMasterView[0]->setPosition(0, mSettingsShown ? settingsPanelOverhang() : 0);
    }
    return true;
}

// ---- music and sounds ----

void ZuApp::updateBgMusic(long kind) {
    eng::Audio& audio = eng::Audio::get();
    if (const char* file = musicFileOf(kind); file && bgMusicFile != file) {
        bgMusicFile = file;
        if (audio.isMusicPlaying()) audio.stopMusic();
    }
    const bool on = getConfigParamAsLong(ConfigParam::music) != 0;
    if (on) {
        if (!audio.isMusicPlaying() && !bgMusicFile.empty()) audio.playMusic(bgMusicFile, true);
    } else if (audio.isMusicPlaying()) {
        audio.stopMusic();
    }
    showExactlyOne(*this, mMusicOnButton.get(), mMusicOffButton.get(), on);
}

void ZuApp::musicAction(eng::Node* sender) {
    (void)sender;
    setConfigParam(ConfigParam::music, getConfigParamAsLong(ConfigParam::music) == 0 ? 1 : 0);
    updateBgMusic(0);
}

void ZuApp::updateSounds() {
    const bool on = getConfigParamAsLong(ConfigParam::sounds) != 0;
    if (on) {
        ZuUtilsActivateSounds();
    } else {
        ZuUtilsDeactivateSounds();
    }
    showExactlyOne(*this, mSoundOnButton.get(), mSoundOffButton.get(), on);
}

void ZuApp::soundAction(eng::Node* sender) {
    (void)sender;
    setConfigParam(ConfigParam::sounds, getConfigParamAsLong(ConfigParam::sounds) == 0 ? 1 : 0);
    updateSounds();
}
