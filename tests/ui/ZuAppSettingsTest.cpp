// The settings overlay over the game's application on the headless backend: the panel and
// the level it pauses, the music and sound switches heard through the recording audio
// device and kept in the configuration, the help pages, the terms page and the
// promotion-code field.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/Audio.h"
#include "engine/Menu.h"
#include "game/ZuJellyApp.h"
#include "game/ZuJellyLevelVC.h"
#include "platform/headless/HeadlessInput.h"
#include "support/LoopbackHttpServer.h"
#include "ui/ZuAppWorldTestSupport.h"
#include "ui/ZuMenu.h"
#include "utils/ZuUtilsSound.h"

namespace {

// Drives the application on virtual time and checks what the settings panel, its dialogs and the
// audio device show afterwards. The fixture fills a bundle, launches SettingsApp on the stage and
// keeps a plain pointer to it; tests press buttons or call action handlers, advance the clock and
// read the application's fields, recorded audio calls or stored configuration. Audio and the sound
// switch are process-wide, so they are reset around each test. SettingsApp narrows the network
// traffic: it turns down requests other than voucher ones, and those too until sendVouchers is
// set.
class SettingsApp : public ZuJellyApp {
public:
    SettingsApp() { setServerHost("127.0.0.1:" + std::to_string(test::closedLoopbackPort())); }

    // Promotion codes go to the server a test names; nothing else does, since its refusals
    // would arrive in real time.
    bool sendVouchers = false;

protected:
    // The conditions run left to right, so the base class is asked just for a voucher while
    // sendVouchers is true; other kinds are refused before it sees them.
    bool webServiceBuildRequest(const ZuService& service, ZuWebRequest& out) override {
        return sendVouchers && service.kind == ServiceWebVoucher &&
               ZuJellyApp::webServiceBuildRequest(service, out);
    }
};

const char* const kSettingsPictures[] = {
    "reglages_fond.png",          "reglages_bouton_fond.png", "reglages_bouton reglage off.png",
    "reglages_bouton reglage on.png", "reglages_musique.png",  "reglages_musique off.png",
    "reglages_son.png",           "reglages_son off.png",     "settings_parametres.png",
    "reglages_facebook.png",      "reglages_quitter.png",     "settings_cadre.png",
    "settings_logo.png",          "settings_slot.png",        "settings_picto_conditions.png",
    "settings_picto_privacy.png", "settings_picto_help.png",  "settings_picto_code_promo.png",
    "webview.png",                "aide_bouton.png",          "aide_tuto1.png",
    "aide_tuto2.png",             "aide_tuto3.png",
};

class ZuAppSettings : public econtest::EconomyTest {
protected:
    // The order matters: the audio device and the global sound flag are put back first, then the
    // bundle is filled, and launch() comes last because the application starts from those files.
    ZuAppSettings() {
        eng::Audio::get().reset();
        ZuUtilsActivateSounds();
        // Pop-ins are spaced from the last one, which an earlier test may have left in
        // its own virtual future.
        gLastPopupAnimation = 0;
        package("world.xml");
        package("levels.xml");
        package("shop.xml");
        for (const char* name : kSettingsPictures) uitest::writePng(bundle, name, 40, 40);
        launch();
    }
    // Both are global, so a test that switched sound off would otherwise leave it off for whatever
    // runs next in the same process.
    ~ZuAppSettings() override {
        eng::Audio::get().reset();
        ZuUtilsActivateSounds();
    }

    // A new application on the same writable folder, as after a restart.
    void launch() {
        // The previous scene is dropped before the new application is made; from here until the
        // assignment below, game may still hold the old address and must not be used.
        eng::Stage::get().reset();
        auto made = eng::make<SettingsApp>();
        EXPECT_TRUE(made->init());
        eng::Stage::get().runScene(ZuApp::scene(made));
        // game does not own the application: made goes away at the end of launch(), and the scene
        // on the stage keeps the object alive.
        game = made.get();
        headless.advance(3);
    }

    eng::RecordingAudioDevice& audio() { return eng::Audio::get().recorder(); }
    ZuJellyLevelVC* level() const { return game->levelVC; }
    ZuDialog* top() const { return game->topDialog(); }
    // Calls the button's action directly, without a touch. A failing ASSERT here returns from this
    // helper alone and the calling test carries on, so its later checks run even though nothing
    // was pressed.
    void pressMain() {
        ASSERT_NE(top(), nullptr);
        ASSERT_NE(top()->mainButton, nullptr);
        top()->mainButton->activate();
    }
    // Level 1's start dialog, Play, the loading and the goal dialog's button.
    void openLevel() {
        // The advances let each stage finish before the next press: after the first, top() is the
        // start dialog; after the longer one, the level is loaded and top() is the goal dialog.
        game->levelStart(1);
        headless.advance(1);
        pressMain();
        headless.advance(4);
        pressMain();
        headless.advance(1);
        ASSERT_NE(level(), nullptr);
    }
    // The cell's position is in the level's own coordinates, while hands.tap() takes a point in
    // the world, hence the conversion.
    void tapCell(int column, int row) {
        ZuJellyCell* cell = level()->getCell(column, row);
        ASSERT_NE(cell, nullptr);
        hands.tap(level()->convertToWorldSpace(cell->getPosition()));
    }
    // The fixture board's winning swap, played out.
    void winningSwap() {
        tapCell(2, 0);
        tapCell(3, 0);
        headless.advance(8);
    }
    // Collects the raw pointers as they are at the moment of the call. They are null while the
    // panel is closed, so call it again after opening or closing rather than keeping the list.
    std::vector<eng::MenuItem*> panelButtons() const {
        return {game->mMusicOnButton.get(),        game->mMusicOffButton.get(),
                game->mSoundOnButton.get(),        game->mSoundOffButton.get(),
                game->mSettingsDialogButton.get(), game->mFbDisconnectButton.get(),
                game->mQuitButton.get()};
    }
    int musicStarts(const std::string& file) {
        const std::string line = "playMusic " + file + " loop=1";
        return static_cast<int>(std::count(audio().calls().begin(), audio().calls().end(), line));
    }

    SettingsApp* game = nullptr;
    eng::headless::HeadlessInput hands{headless};
};

TEST_F(ZuAppSettings, TheGearOpensThePanelAndPausesTheLevelUntilItCloses) {
    openLevel();
    ASSERT_FALSE(level()->paused);
    for (eng::MenuItem* button : panelButtons()) EXPECT_EQ(button, nullptr);

    ASSERT_NE(game->mSettingsOpenButton, nullptr);
    game->mSettingsOpenButton->activate();
    headless.advance(1);
    EXPECT_TRUE(game->mSettingsShown);
    EXPECT_TRUE(level()->paused);
    for (eng::MenuItem* button : panelButtons()) EXPECT_NE(button, nullptr);
    // Music and sound are on: their on-buttons show; quit lies over the social button.
    EXPECT_TRUE(game->mMusicOnButton->visible());
    EXPECT_FALSE(game->mMusicOffButton->visible());
    EXPECT_TRUE(game->mSoundOnButton->visible());
    EXPECT_FALSE(game->mSoundOffButton->visible());
    EXPECT_TRUE(game->mQuitButton->visible());
    // The shade dims every screen under the panel.
    ASSERT_TRUE(game->mSettingsShade->visible());
    ASSERT_FALSE(game->mSettingsShade->children().empty());
    // Visibility is read from the shade node but opacity from its first child, so the children are
    // checked for being non-empty first.
    EXPECT_NEAR(game->mSettingsShade->children().front()->displayedOpacity(),
                ZuApp::kSettingsShadeOpacity, 0.01);
    // All screens slid up by the part of the panel below the bottom edge.
    EXPECT_GT(game->settingsPanelOverhang(), 0);
    EXPECT_FLOAT_EQ(game->mMasterView[0]->position().y, game->settingsPanelOverhang());

    game->mSettingsCloseButton->activate();
    headless.advance(1);
    EXPECT_FALSE(game->mSettingsShown);
    EXPECT_FALSE(level()->paused);
    for (eng::MenuItem* button : panelButtons()) EXPECT_EQ(button, nullptr);
    EXPECT_FLOAT_EQ(game->mMasterView[0]->position().y, 0);
    EXPECT_FALSE(game->mSettingsShade->visible());
}

TEST_F(ZuAppSettings, TheGearDoesNothingWhilePiecesMove) {
    openLevel();
    ASSERT_TRUE(level()->canAnimate());
    tapCell(2, 0);
    tapCell(3, 0);
    // One frame, not an advance, keeps the swap under way; a longer run could let the pieces
    // settle before the gear is tried.
    headless.frame();
    ASSERT_FALSE(level()->canAnimate());
    game->settingsShowAction(nullptr);
    EXPECT_FALSE(game->mSettingsShown);
    EXPECT_FALSE(level()->paused);
    EXPECT_EQ(game->mMusicOnButton, nullptr);
}

TEST_F(ZuAppSettings, EachScreenKindLoopsItsOwnMusic) {
    EXPECT_EQ(audio().musicFile(), "music_main.m4a");
    EXPECT_TRUE(audio().musicLoops());
    openLevel();
    EXPECT_EQ(audio().musicFile(), "music_game.m4a");
    EXPECT_TRUE(audio().musicLoops());
    game->updateBgMusic(3);
    EXPECT_EQ(audio().musicFile(), "music_end.m4a");
    // A kind without a file of its own keeps the music going, not restarted.
    audio().clearCalls();
    game->updateBgMusic(0);
    EXPECT_EQ(audio().musicFile(), "music_end.m4a");
    // The empty list tells apart a track left playing from the same track started again, which
    // musicFile() alone could not show.
    EXPECT_TRUE(audio().calls().empty());
}

TEST_F(ZuAppSettings, MusicOffAndOnRestartsTheCurrentTrackFromTheBeginning) {
    openLevel();
    game->settingsShowAction(nullptr);
    audio().clearCalls();

    game->musicAction(game->mMusicOnButton.get());
    EXPECT_EQ(game->getConfigParamAsLong(ConfigParam::music), 0);
    EXPECT_FALSE(eng::Audio::get().isMusicPlaying());
    EXPECT_FALSE(game->mMusicOnButton->visible());
    EXPECT_TRUE(game->mMusicOffButton->visible());
    // A new screen kind while music is off chooses its track but plays nothing.
    game->updateBgMusic(1);
    EXPECT_FALSE(eng::Audio::get().isMusicPlaying());

    game->musicAction(game->mMusicOffButton.get());
    EXPECT_EQ(game->getConfigParamAsLong(ConfigParam::music), 1);
    // Exactly two calls since clearCalls(): choosing kind 1 in between sent nothing to the device,
    // and switching on starts that newly chosen track, not the level's music_game.m4a from before.
    EXPECT_EQ(audio().calls(), (std::vector<std::string>{"stopMusic", "playMusic music_main.m4a loop=1"}));
    EXPECT_TRUE(game->mMusicOnButton->visible());
}

TEST_F(ZuAppSettings, WithSoundOffNoEffectPlays) {
    openLevel();
    // soundAction() toggles, so this first call takes the setting from 1 to 0.
    game->soundAction(nullptr);
    EXPECT_EQ(game->getConfigParamAsLong(ConfigParam::sounds), 0);
    audio().clearCalls();
    winningSwap();
    ASSERT_TRUE(level()->won);
    // Without this check an empty list would let the loop below pass with nothing examined.
    ASSERT_FALSE(audio().calls().empty());  // the music still changes
    for (const std::string& call : audio().calls()) {
        EXPECT_EQ(call.rfind("playEffect", 0), std::string::npos) << call;
    }
}

TEST_F(ZuAppSettings, WithSoundOnTheWinningSwapIsHeard) {
    openLevel();
    EXPECT_EQ(game->getConfigParamAsLong(ConfigParam::sounds), 1);
    audio().clearCalls();
    winningSwap();
    ASSERT_TRUE(level()->won);
    EXPECT_EQ(audio().effectCount("sound_echange.m4a"), 1);
    EXPECT_EQ(audio().effectCount("sound_echange_refuse.m4a"), 0);
    EXPECT_EQ(audio().effectCount("sound_gameend_win.m4a"), 1);
    EXPECT_GE(audio().effectCount("sound_etoile.m4a"), 1);
}

TEST_F(ZuAppSettings, APictureButtonClicksAndAColourOneDoesNot) {
    auto centre = [](eng::Node* n) {
        const eng::Size size = n->contentSize();
        return n->convertToWorldSpace({size.width / 2, size.height / 2});
    };
    audio().clearCalls();
    hands.tap(centre(game->mSettingsOpenButton.get()));
    headless.advance(1);
    ASSERT_TRUE(game->mSettingsShown);
    EXPECT_EQ(audio().effectCount(ZuMenu::kButtonSound), 1);
    // The shade above the panel closes it without a click.
    audio().clearCalls();
    // The x comes from the shade's middle; y is 700 so that the tap lands above the panel and not
    // on one of its buttons.
    hands.tap({centre(game->mSettingsShade.get()).x, 700});
    headless.advance(1);
    ASSERT_FALSE(game->mSettingsShown);
    EXPECT_EQ(audio().effectCount(ZuMenu::kButtonSound), 0);
    // With sound off, the gear is silent.
    game->soundAction(nullptr);
    audio().clearCalls();
    hands.tap(centre(game->mSettingsOpenButton.get()));
    headless.advance(1);
    ASSERT_TRUE(game->mSettingsShown);
    EXPECT_EQ(audio().effectCount(ZuMenu::kButtonSound), 0);
}

TEST_F(ZuAppSettings, TheSwitchesSurviveARestart) {
    game->musicAction(nullptr);
    game->soundAction(nullptr);
    // Points game at a second application on the same folder, so the checks below read values that
    // went through storage.
    launch();
    EXPECT_EQ(game->getConfigParamAsLong(ConfigParam::music), 0);
    EXPECT_EQ(game->getConfigParamAsLong(ConfigParam::sounds), 0);
    EXPECT_FALSE(eng::Audio::get().isMusicPlaying());
    EXPECT_FALSE(ZuUtilsSoundsActive());
    game->settingsShowAction(nullptr);
    headless.advance(1);
    EXPECT_TRUE(game->mMusicOffButton->visible());
    EXPECT_TRUE(game->mSoundOffButton->visible());
    EXPECT_FALSE(game->mSoundOnButton->visible());
}

TEST_F(ZuAppSettings, TheSettingsDialogOpensItsFourEntries) {
    struct Entry {
        const char* row;
        const char* title;
    };
    for (const Entry& e : {Entry{"settings_row_paramsSettingsTerms", "paramsSettingsTerms"},
                           Entry{"settings_row_paramsSettingsPrivacy", "paramsSettingsPrivacy"},
                           Entry{"settings_row_paramsSettingsHelp", "how_to_play"},
                           Entry{"settings_row_paramsSettingsPromo", "promoCodeTitle"}}) {
        SCOPED_TRACE(e.row);
        // The dialog is opened anew for each row because choosing an entry removes it.
        game->settingsAction(nullptr);
        headless.advance(1);
        ASSERT_NE(top(), nullptr);
        EXPECT_EQ(top()->title, "paramsSettingsTitle");
        eng::MenuItem* row = ZuNodeAsMenuItem(ZuNodeGetByName(e.row));
        ASSERT_NE(row, nullptr);
        row->activate();
        headless.advance(1);
        ASSERT_NE(top(), nullptr);
        EXPECT_EQ(top()->title, e.title);
        // The entry replaced the settings dialog rather than stacking on it.
        EXPECT_EQ(game->dialogs.size(), 1u);
        ASSERT_NE(top()->closeButton, nullptr);
        top()->closeButton->activate();
        headless.advance(1);
        EXPECT_TRUE(game->dialogs.empty());
    }
}

// Three presses walk helpStep from 1 to 2, from 2 to 3, and then close the dialog; the label reads
// next on the first two pages and Ok on the third.
TEST_F(ZuAppSettings, HelpReadsOkOnItsThirdPageAndClosesOnTheNextTap) {
    game->helpAction(nullptr);
    headless.advance(1);
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(game->helpStep, 1);
    const std::string next = game->getLabelText(game->mHelpNextLabel.get());
    EXPECT_EQ(next, game->localizeText("next"));
    // The device id shows only after a tap on the first picture.
    ASSERT_NE(game->mHelpDeviceLabel, nullptr);
    EXPECT_FALSE(game->mHelpDeviceLabel->visible());
    game->mHelpImage->activate();
    headless.advance(1);
    EXPECT_TRUE(game->mHelpDeviceLabel->visible());
    EXPECT_EQ(game->getLabelText(game->mHelpDeviceLabel.get()),
              game->getServiceParam(ServiceParam::device_id));

    pressMain();
    EXPECT_EQ(game->helpStep, 2);
    // The label belongs to page one: turning the page clears the pointer at once, before the clock
    // moves.
    EXPECT_EQ(game->mHelpDeviceLabel, nullptr);
    EXPECT_EQ(game->getLabelText(game->mHelpNextLabel.get()), next);
    pressMain();
    EXPECT_EQ(game->helpStep, 3);
    EXPECT_EQ(game->getLabelText(game->mHelpNextLabel.get()), game->localizeText("Ok"));
    // If both keys gave the same text, the check above could not tell page three from the others.
    EXPECT_NE(game->localizeText("Ok"), next);
    ASSERT_EQ(game->dialogs.size(), 1u);
    pressMain();
    headless.advance(1);
    EXPECT_TRUE(game->dialogs.empty());
}

TEST_F(ZuAppSettings, ATermsPageShownWithoutAnimationDoesNotHoldBackServices) {
    bundle.write("terms.xml", "<page><p>Play fair.</p></page>");
    game->settingsConditionsAction(nullptr);
    headless.advance(1);
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(top()->title, "paramsSettingsTerms");
    EXPECT_NE(game->mWebView, nullptr);
    game->dialogWebQuitAction(nullptr);
    headless.advance(1);
    EXPECT_EQ(game->mWebView, nullptr);
    EXPECT_TRUE(game->dialogs.empty());
    EXPECT_EQ(game->getServiceLock(), 0);

    const size_t before = apptest::startedFromTrace().size();
    game->queueService(ServiceWebRanking);
    headless.advance(1);
    const std::vector<std::string> started = apptest::startedFromTrace();
    ASSERT_GT(started.size(), before);
    // The search starts at the old size, so a ranking service started earlier does not count. The
    // start is enough here: SettingsApp still refuses to build its request.
    EXPECT_NE(std::find(started.begin() + static_cast<long>(before), started.end(),
                        game->getServiceDescription(ZuService(ServiceWebRanking))),
              started.end());
}

TEST_F(ZuAppSettings, APromotionCodeReachesTheServerPercentEncoded) {
    test::LoopbackHttpServer server;
    server.setHandler([](const test::HttpExchange&) { return test::HttpReply::ok("<root/>"); });
    game->setServerHost("127.0.0.1:" + std::to_string(server.port()));
    game->sendVouchers = true;
    struct Case {
        std::string typed, sent;
    };
    // In the first row & becomes %26, = %3D, the space %20 and # %23. É is the two UTF-8 bytes C3
    // 89, each encoded apart. The closing & shows that the value ends there. In the literals a hex
    // escape runs on over hex digits, so T may follow \x89 directly but a letter from A to F could
    // not.
    const Case cases[] = {
        {"A&B=C #1", "voucher=A%26B%3DC%20%231&"},
        {"CAF\xc3\x89-\xc3\x89T\xc3\x89", "voucher=CAF%C3%89-%C3%89T%C3%89&"},
        {"a+b/c?d%", "voucher=a%2Bb%2Fc%3Fd%25&"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        game->settingsPromoAction(nullptr);
        headless.advance(1);
        ASSERT_NE(game->mPromoCodeField, nullptr);
        EXPECT_TRUE(game->mPromoCodeField->isFocused());
        game->mPromoCodeField->setText(c.typed);
        // Taken before the press, so the wait below is for this code's request and not for one
        // from an earlier round.
        const size_t before = server.requestCount();
        pressMain();
        // The text is kept in promoCode because the field is gone before the request is sent.
        EXPECT_EQ(game->promoCode, c.typed);
        EXPECT_EQ(game->mPromoCodeField, nullptr);
        // The dialog slides away first: services wait for it.
        headless.advance(1);
        // The server answers in real time, outside the headless clock, so this is a wait with a
        // limit instead of an advance.
        ASSERT_TRUE(server.waitForRequests(before + 1, 5));
        const test::HttpExchange request = server.requests().back();
        EXPECT_EQ(request.path, "/m/voucher.php");
        EXPECT_EQ(request.query.rfind(c.sent, 0), 0u) << request.query;
        EXPECT_TRUE(deliverAnswers());
        headless.advance(1);
        EXPECT_TRUE(game->dialogs.empty());
    }
}

}  // namespace
