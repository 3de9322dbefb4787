// The dialog frame on a started application: dialogs stack and close in order, their
// touches come first and their shade swallows the rest, the service lock is held exactly
// while one slides, and the back key closes the top dialog before anything else.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Menu.h"
#include "engine/TextLabel.h"
#include "platform/headless/HeadlessInput.h"
#include "support/LoopbackHttpServer.h"
#include "ui/ZuAppTestSupport.h"
#include "ui/ZuVCTestSupport.h"

namespace {

// Stands in for the application with its outward actions recorded instead of carried out. The
// overrides do not call the base class, and the ones that push to calls share that one list, so
// comparing the whole vector checks both what ran and in which order.
class DialogApp : public ZuApp {
public:
    std::vector<std::string> calls;
    // The ids of the custom services that were started, in starting order. They are kept apart
    // from calls so that queue tests and back key tests do not disturb each other's expectations.
    std::vector<long> customRuns;

    DialogApp() { setServerHost("127.0.0.1:" + std::to_string(test::closedLoopbackPort())); }
    // Nothing goes to the game server: its refusals arrive in real time and would re-queue
    // parked services (and progress steps) at a frame that depends on the machine's load.
    bool webServiceBuildRequest(const ZuService&, ZuWebRequest&) override { return false; }

    void worldsViewHide() override { calls.push_back("worldsViewHide"); }
    void settingsHideAction(eng::Node*) override { calls.push_back("settingsHideAction"); }

protected:
    void levelPause() override { calls.push_back("levelPause"); }
    void levelQuit() override { calls.push_back("levelQuit"); }
    void openUrl(const std::string& url) override { calls.push_back("openUrl " + url); }
    void invokeCustomService(const ZuService& service) override {
        customRuns.push_back(service.customId);
        validateService(service);
    }
};

// Gives a test an application that is already running in portrait, 640 x 960, on screen state 1
// and with no dialog open. Time moves only when a test advances headless, so a check can be placed
// at a chosen moment of a slide.
class ZuDialogFrame : public apptest::AppTest {
protected:
    // Length of a slide in seconds. Tests advance kSlide + 0.05 to be past its end, or less than
    // kSlide to look at it halfway.
    static constexpr double kSlide = 0.35;

    ZuDialogFrame() {
        // The search path and the files come before the application is made, because pictures and
        // fonts are asked for by bare name from then on.
        eng::Files::get().setSearchPaths({bundle.path()});
        for (const char* name : {"dialog_quit.png", "gamestart_jouer.png", "fond_popup_loader.png",
                                 "popup_mode_fond mode de jeu.png", "shop_vies_cadre.png",
                                 "fond_popup.png", "promo.jpg", "btn.png", "icon.png"}) {
            uitest::writePng(bundle, name, 60, 40);
        }
        for (const char* font : {"FontRaw.fnt", "FontWithOutline.fnt", "FontWithShadow.fnt"}) {
            uitest::writeFont(bundle, font);
        }
        // The recorder is shared by the whole process, and tests compare exact effect counts, so
        // sounds from an earlier test must be dropped here.
        eng::Audio::get().recorder().clearCalls();
        auto made = eng::make<DialogApp>();
        EXPECT_TRUE(made->init());
        eng::Stage::get().runScene(ZuApp::scene(made));
        // A plain pointer: the local reference ends with this constructor, and from then on the
        // running scene keeps the application alive. Once another scene runs, as in the test of
        // the next start, app should not be used.
        app = made.get();
        // The back key depends on this value: with 1 and no dialog open, it ends the application.
        app->mScreenState = 1;
        headless.advance(3);  // the progress bar fills and goes
    }
    // The orientation is global state. Without the reset, the landscape case would leave the next
    // test with a 960 x 640 screen.
    ~ZuDialogFrame() override { ZuUtilsDeviceOrientationReset(); }

    // A dialog with the standard background (so a close button), shown.
    void openDialog(bool animated = true) {
        // The order matters: the first call puts a new record on top of the stack, the second
        // fills that top record, and the third brings it on screen.
        app->initDialogView();
        app->initDialogBgView("popup_mode_fond mode de jeu.png", "title", {0, 0.15f});
        app->showDialogView(animated);
    }
    eng::Node* layer() const { return app->mDialogLayer.get(); }

    TempDir bundle;
    DialogApp* app = nullptr;
    eng::headless::HeadlessInput input{headless};
};

// The first text anywhere under a node (a button holds its label in a container).
std::string textUnder(const eng::Node* node) {
    for (const auto& child : node->children()) {
        // A label with an empty text ends the search in its own branch only. The caller one level
        // up sees the empty result and goes on with the next child.
        if (auto* label = dynamic_cast<const eng::TextLabel*>(child.get())) return label->text();
        const std::string found = textUnder(child.get());
        if (!found.empty()) return found;
    }
    return "";
}

// Touch priority belongs to the menu, not to the item, hence the step to the parent. The cast is
// unchecked, so pass only items that sit directly in a menu; a dialog's shade is one of them.
eng::Menu* menuOf(eng::Node* item) {
    return static_cast<eng::Menu*>(item->parent());
}

TEST_F(ZuDialogFrame, TheDialogLayerIsTheSecondMasterView) {
    EXPECT_EQ(app->mDialogLayer, app->mMasterView[1]);
    EXPECT_EQ(ZuNodeGetByName("ZuApp"), app);
    EXPECT_EQ(app->mMasterView[0]->contentSize(), eng::Size(640, 960));
}

TEST_F(ZuDialogFrame, DialogsStackTheirTouchesAboveEachOtherAndCloseInOrder) {
    const size_t before = layer()->childCount();
    app->initDialogView();
    // The priority falls by one with each dialog opened here, -2 then -3, and createButton gives a
    // button's menu the value current at that moment. The lower number gets its touches first.
    EXPECT_EQ(app->mTouchPriority, -2);
    ZuDialog* first = app->topDialog();
    eng::MenuItem* a = app->createButton(first->root.get(), "btn.png");
    EXPECT_EQ(menuOf(a)->touchPriority(), -2);
    EXPECT_EQ(menuOf(first->shade.get())->touchPriority(), -2);

    app->initDialogView();
    EXPECT_EQ(app->mTouchPriority, -3);
    ZuDialog* second = app->topDialog();
    eng::MenuItem* b = app->createButton(second->root.get(), "btn.png");
    EXPECT_EQ(menuOf(b)->touchPriority(), -3);
    EXPECT_EQ(layer()->childCount(), before + 4);  // two shades, two roots
    app->showDialogView(false);

    // Holds the root through the close. The record behind second leaves the stack in
    // closeDialogView, so the pointer is not used after it, while the node lives on for its slide.
    const eng::Ref<eng::Node> secondRoot = second->root;
    app->closeDialogView();
    ASSERT_EQ(app->dialogs.size(), 1u);
    EXPECT_EQ(app->topDialog(), first);  // the record left at once
    // Back to the screen's priority even though the first dialog is still open. A button added to
    // that dialog now gets 0 instead of -2, so a dialog's buttons have to be created while it is
    // being built.
    EXPECT_EQ(app->mTouchPriority, 0);
    eng::MenuItem* later = app->createButton(first->root.get(), "btn.png");
    EXPECT_EQ(menuOf(later)->touchPriority(), 0);
    EXPECT_NE(secondRoot->parent(), nullptr);  // still sliding out
    headless.advance(kSlide + 0.05);
    EXPECT_EQ(secondRoot->parent(), nullptr);
    EXPECT_EQ(layer()->childCount(), before + 2);

    app->closeDialogView();
    EXPECT_TRUE(app->dialogs.empty());
    headless.advance(kSlide + 0.05);
    EXPECT_EQ(layer()->childCount(), before);
    app->closeDialogView();  // none left: nothing happens
    // A close with nothing to close must not take the lock either, since no slide would follow to
    // release it and queued services would stay parked.
    EXPECT_EQ(app->getServiceLock(), 0);
}

TEST_F(ZuDialogFrame, TheShadeSwallowsTouchesMeantForTheScreenBelow) {
    int presses = 0;
    eng::MenuItem* screenButton = app->createButton(app->mUsersView.get(), "btn.png");
    screenButton->setCallback([&presses](eng::MenuItem*) { ++presses; });
    const eng::Vec2 at = screenButton->position();
    // This tap proves that the point really hits the button. Without it, the missing presses under
    // the shade could just as well come from a wrong position.
    input.tap(at);
    ASSERT_EQ(presses, 1);

    openDialog();
    headless.advance(kSlide + 0.05);
    input.tap(at);
    input.tap({5, 5});
    EXPECT_EQ(presses, 1);
    EXPECT_NEAR(app->topDialog()->shade->children().back()->displayedOpacity(), 0.4f, 0.01f);

    app->closeDialogView();
    headless.advance(kSlide + 0.05);
    input.tap(at);
    EXPECT_EQ(presses, 2);
}

TEST_F(ZuDialogFrame, TheDialogsOwnButtonsGetTheirTouches) {
    openDialog();
    // The button moves along with the sliding root, so its place is only worth computing once the
    // slide is over.
    headless.advance(kSlide + 0.05);
    eng::MenuItem* close = app->topDialog()->closeButton.get();
    ASSERT_NE(close, nullptr);
    EXPECT_FLOAT_EQ(close->touchAreaScale(), 1.5f);
    // The item is nested in moved nodes and its own position is not a screen position, so its
    // centre is converted to world space before the tap.
    input.tap(close->convertToWorldSpace(
        {close->contentSize().width / 2, close->contentSize().height / 2}));
    EXPECT_TRUE(app->dialogs.empty());
}

TEST_F(ZuDialogFrame, TheServiceLockIsHeldWhileADialogSlides) {
    openDialog(true);
    EXPECT_EQ(app->getServiceLock(), 1);
    EXPECT_EQ(eng::Audio::get().recorder().effectCount("sound_apparition_interface.m4a"), 1);
    // Queued while the lock is held. At 0.2 s of the 0.35 s slide it is still waiting; at 0.4 s
    // the slide is over and the lock is back to 0, and one frame later the service has run.
    app->queueCustomService(7);
    headless.advance(0.2);
    EXPECT_EQ(app->getServiceLock(), 1);
    EXPECT_TRUE(app->customRuns.empty());
    const eng::Ref<eng::Node> root = app->topDialog()->root;
    // (320, 480) is the centre of the 640 x 960 screen, where a dialog comes to rest.
    EXPECT_NE(root->position(), eng::Vec2(320, 480));
    headless.advance(0.2);
    EXPECT_EQ(root->position(), eng::Vec2(320, 480));
    EXPECT_EQ(app->getServiceLock(), 0);
    headless.frame();
    EXPECT_EQ(app->customRuns, std::vector<long>{7});

    app->closeDialogView();
    EXPECT_EQ(app->getServiceLock(), 1);
    headless.advance(kSlide + 0.05);
    EXPECT_EQ(app->getServiceLock(), 0);
    EXPECT_EQ(root->parent(), nullptr);
}

TEST_F(ZuDialogFrame, SlidesComeFromTheLeftInPortraitAndFromBelowInLandscape) {
    struct Case {
        const char* orientation;
        eng::Size screen;
        eng::Vec2 enterFrom, leaveTo;
    };
    // The resting place is the centre of the screen, and the outside positions lie a full screen
    // away from it: 320 - 640 = -320 on the left and 320 + 640 = 960 on the right. In landscape a
    // dialog leaves the way it came, at 320 - 640 = -320 below.
    const Case cases[] = {{"portrait", {640, 960}, {-320, 480}, {960, 480}},
                          {"landscape", {960, 640}, {480, -320}, {480, -320}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        ZuUtilsSetDeviceOrientation(c.orientation);
        // The new orientation takes effect in the frames that follow, and the dialog must be
        // opened after that, or it would be placed for the old screen size.
        headless.frames(2);
        ASSERT_EQ(app->contentSize(), c.screen);
        openDialog(true);
        const eng::Ref<eng::Node> root = app->topDialog()->root;
        headless.frame();
        const eng::Vec2 centre(c.screen.width / 2, c.screen.height / 2);
        // One frame in: still near where it came from.
        EXPECT_LT((root->position() - c.enterFrom).length(), (root->position() - centre).length());
        headless.advance(kSlide + 0.05);
        EXPECT_EQ(root->position(), centre);
        app->closeDialogView();
        // After 0.30 s of 0.35 s the root must be nearer to its exit than to the centre. The
        // further 0.1 s passes the end of the slide, when the root is taken out of the layer.
        headless.advance(kSlide - 0.05);
        EXPECT_LT((root->position() - c.leaveTo).length(), (root->position() - centre).length());
        headless.advance(0.1);
        EXPECT_EQ(root->parent(), nullptr);
    }
}

TEST_F(ZuDialogFrame, AStillDialogTakesNoLockSoServicesKeepStarting) {
    openDialog(false);
    EXPECT_EQ(app->getServiceLock(), 0);
    app->queueCustomService(3);
    // A single frame is enough, with no slide to wait for: the lock was not taken, so the queue is
    // served at once.
    headless.frame();
    EXPECT_EQ(app->customRuns, std::vector<long>{3});
    EXPECT_TRUE(app->topDialog()->shown);
    EXPECT_EQ(eng::Audio::get().recorder().effectCount("sound_apparition_interface.m4a"), 0);
}

TEST_F(ZuDialogFrame, TheBackKeyClosesTheTopDialogFirst) {
    openDialog();
    openDialog();
    ZuDialog* first = app->dialogs.front().get();
    // Both dialogs are still sliding in when the key is pressed. The back key does not wait for a
    // slide, and one press takes one dialog.
    EXPECT_TRUE(input.pressBack());
    ASSERT_EQ(app->dialogs.size(), 1u);
    EXPECT_EQ(app->topDialog(), first);
    EXPECT_TRUE(input.pressBack());
    EXPECT_TRUE(app->dialogs.empty());
    // Neither press got through to the screen's own quit action, which would have left an entry
    // here.
    EXPECT_TRUE(app->calls.empty());
    EXPECT_FALSE(eng::Stage::get().ended());
    headless.advance(1);
    EXPECT_TRUE(input.pressBack());  // no dialog, start screen: the application ends
    EXPECT_TRUE(eng::Stage::get().ended());
    EXPECT_EQ(app->calls, std::vector<std::string>{"settingsHideAction"});
}

TEST_F(ZuDialogFrame, TheBackKeyOnDialogsWithoutCloseButtons) {
    // A progress dialog: its close button has no action, so the key leaves it open.
    openDialog(false);
    app->topDialog()->closeButton->setCallback(nullptr);
    input.pressBack();
    ASSERT_EQ(app->dialogs.size(), 1u);
    // The press clears shown but keeps the record, so the test closes the dialog itself to have an
    // empty stack for the next part.
    EXPECT_FALSE(app->topDialog()->shown);
    app->closeDialogView();

    // Only a main button: the key presses it.
    app->initDialogView();
    int pressed = 0;
    eng::MenuItem* main = app->createButton(app->topDialog()->root.get(), "btn.png");
    main->setCallback([&pressed](eng::MenuItem*) { ++pressed; });
    app->topDialog()->mainButton = main;
    app->showDialogView(false);
    input.pressBack();
    EXPECT_EQ(pressed, 1);
    // The key runs the main button's callback and leaves it at that. Closing is up to the
    // callback, and this one only counts.
    ASSERT_EQ(app->dialogs.size(), 1u);
    app->closeDialogView();

    // Neither: the key closes the dialog.
    app->initDialogView();
    app->showDialogView(false);
    input.pressBack();
    EXPECT_TRUE(app->dialogs.empty());
}

TEST_F(ZuDialogFrame, QuitActionByScreen) {
    struct Case {
        int screen;
        bool transition;
        std::vector<std::string> calls;
        bool ends;
    };
    // Ending the application cannot be undone: that case comes last.
    const Case cases[] = {
        {2, false, {"worldsViewHide", "settingsHideAction"}, false},
        {3, false, {"levelPause", "levelQuit", "settingsHideAction"}, false},
        {3, true, {}, false},
        {1, false, {"settingsHideAction"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        // The recorded calls are compared as a whole, so the entries of the previous case must go
        // first. The third case expects none: during a level transition the key does nothing.
        app->calls.clear();
        app->mScreenState = c.screen;
        app->levelTransition = c.transition;
        app->keyBackClicked();
        EXPECT_EQ(app->calls, c.calls);
        EXPECT_EQ(eng::Stage::get().ended(), c.ends);
    }
}

TEST_F(ZuDialogFrame, BackgroundsGiveTheirCloseButtonAndTitlePlace) {
    app->initDialogView();
    app->initDialogBgView("shop_vies_cadre.png", "lives", {0.1f, 0.1f});
    ZuDialog* d = app->topDialog();
    EXPECT_EQ(ZuNodeGetByName("shop_vies_quit"), d->closeButton.get());
    EXPECT_EQ(ZuNodeGetByName("shop_vies_title"), d->titleNode.get());
    EXPECT_EQ(ZuNodeGetUserData(d->content.get()).position, eng::Vec2(0.1f, 0.1f));
    // The offset is kept free on both sides: 1 - 2 x 0.1 = 0.8 in width and in height.
    EXPECT_EQ(ZuNodeGetUserData(d->content.get()).size, eng::Vec2(0.8f, 0.8f));
    // The default place: inside the band the frames draw under their title.
    EXPECT_EQ(ZuNodeGetUserData(d->titleNode.get()).position, eng::Vec2(2.3f, 0.8f));
    EXPECT_EQ(ZuNodeGetUserData(d->titleNode.get()).grid, eng::Vec2(10, 11));
    app->closeDialogView();
    headless.advance(kSlide + 0.05);
    EXPECT_EQ(ZuNodeGetByName("shop_vies_quit"), nullptr);  // the names went with the root

    app->initDialogView();
    app->initDialogBgView("fond_popup.png", "t", {0, 0});
    // Fetched again, because the record d pointed to left the stack with the close above.
    d = app->topDialog();
    EXPECT_EQ(ZuNodeGetUserData(d->titleNode.get()).position, eng::Vec2(0.9f, 8.7f));
    EXPECT_EQ(ZuNodeGetUserData(d->closeButton.get()).grid, eng::Vec2(100, 100));

    app->initDialogView();
    app->initDialogBgView("", "", {0, 0});
    d = app->topDialog();
    EXPECT_EQ(d->closeButton, nullptr);
    EXPECT_EQ(d->titleNode, nullptr);
    // Without background and title there is neither close button nor title node, but the content
    // can still be found by name. Two dialogs are open at this point, as the fond_popup one was
    // not closed.
    EXPECT_EQ(ZuNodeGetByName("dialog2"), d->content.get());
}

// The description's box in a message dialog, found by its metrics.
ZuNodeUserData descriptionBox(ZuDialog* d) {
    for (const auto& child : d->content->children()) {
        auto* menu = dynamic_cast<eng::Menu*>(child.get());
        eng::MenuItem* item = menu ? menu->firstItem() : nullptr;
        if (!item) continue;
        const ZuNodeUserData data = ZuNodeGetUserData(item);
        // The box has no name, so its grid, its row and the empty name identify it. If message
        // dialogs are laid out differently, these numbers must follow, or the search finds nothing
        // and a default record comes back. Comparing with == works because 2.5 is exact in a
        // float.
        if (data.grid == eng::Vec2(10, 8) && data.position.y == 2.5f && data.name.empty()) {
            return data;
        }
    }
    return {};
}

TEST_F(ZuDialogFrame, MessageDialogsMakeRoomForTheirIcon) {
    app->msgDialog("title", "sub", "text", "", "go");
    ZuNodeUserData text = descriptionBox(app->topDialog());
    EXPECT_FLOAT_EQ(text.position.x, 1.5f);
    EXPECT_FLOAT_EQ(text.size.x, 7);
    ASSERT_NE(app->topDialog()->mainButton, nullptr);
    EXPECT_EQ(textUnder(app->topDialog()->mainButton.get()), "go");

    app->msgDialog("title", "sub", "text", "icon.png", "go");
    text = descriptionBox(app->topDialog());
    // The icon takes its room from the left only. The right edge stays at 8.5 of 10 columns: 1.5 +
    // 7 without an icon, 3.6 + 4.9 with one.
    EXPECT_FLOAT_EQ(text.position.x, 3.6f);
    EXPECT_FLOAT_EQ(text.size.x, 4.9f);

    app->dialogMsg("t", "hello");
    EXPECT_EQ(textUnder(app->topDialog()->mainButton.get()), "Ok");
    app->errorDialog("oops");
    EXPECT_EQ(app->topDialog()->title, "key_error");
    // Nothing was closed in between, so the four message dialogs lie on top of each other.
    EXPECT_EQ(app->dialogs.size(), 4u);
    // The main button closes its dialog.
    headless.advance(kSlide + 0.05);
    app->topDialog()->mainButton->activate();
    EXPECT_EQ(app->dialogs.size(), 3u);
}

// Collects the labels at every depth, parents before their children. Unlike textUnder it does not
// stop at the first one, and it appends to out without clearing it.
void textsUnder(const eng::Node* node, std::vector<std::string>& out) {
    for (const auto& child : node->children()) {
        if (auto* label = dynamic_cast<const eng::TextLabel*>(child.get())) {
            out.push_back(label->text());
        }
        textsUnder(child.get(), out);
    }
}

// Looks for a label whose whole text is equal, not for a part of one. A null dialog shows nothing
// and gives false.
bool showsText(const ZuDialog* dialog, const std::string& text) {
    std::vector<std::string> texts;
    if (dialog) textsUnder(dialog->root.get(), texts);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// The player hears of a save that fails once, in an error dialog over a quiet screen, not at
// every change that fails again; a save that works and then fails again is news again.
TEST_F(ZuDialogFrame, AFailingSaveIsShownOnceUntilASaveWorksAgain) {
    const std::string config = dir.file(ZuApp::kConfigFileName);
    std::remove(config.c_str());
    // A directory under the file's name makes each save fail, even for a user whom file
    // permissions would not stop. A file already there has to be removed first, or mkdir fails.
    ASSERT_EQ(::mkdir(config.c_str(), 0700), 0);
    // Not over another dialog: it waits until that one has gone.
    openDialog(false);
    app->setConfigParam(ConfigParam::music, 0L);
    headless.advance(0.5);
    ASSERT_EQ(app->dialogs.size(), 1u);
    EXPECT_NE(app->topDialog()->title, "key_error");
    app->closeDialogView();
    headless.advance(kSlide + 0.05);
    ASSERT_EQ(app->dialogs.size(), 1u);
    EXPECT_EQ(app->topDialog()->title, "key_error");
    EXPECT_TRUE(showsText(app->topDialog(), "configSaveFailed"));
    // The error dialog slides in as well; the button is pressed only after it has arrived.
    headless.advance(kSlide + 0.05);
    app->topDialog()->mainButton->activate();
    headless.advance(kSlide + 0.05);
    EXPECT_TRUE(app->dialogs.empty());

    for (long i = 0; i < 3; ++i) {
        app->setConfigParam(ConfigParam::sounds, i);
        headless.advance(0.2);
    }
    EXPECT_TRUE(app->dialogs.empty());

    // rmdir accepts only an empty directory, so this also checks that the failed saves left
    // nothing inside it.
    ASSERT_EQ(::rmdir(config.c_str()), 0);
    app->setConfigParam(ConfigParam::sounds, 1L);
    headless.advance(0.2);
    EXPECT_TRUE(app->dialogs.empty());
    EXPECT_TRUE(dir.exists(ZuApp::kConfigFileName));
    // The save that worked left a real file, which must make way before the directory can block
    // the name again.
    std::remove(config.c_str());
    ASSERT_EQ(::mkdir(config.c_str(), 0700), 0);
    app->setConfigParam(ConfigParam::sounds, 0L);
    headless.advance(0.2);
    ASSERT_EQ(app->dialogs.size(), 1u);
    EXPECT_TRUE(showsText(app->topDialog(), "configSaveFailed"));
}

TEST_F(ZuDialogFrame, ASavedGameSetAsideIsShownOnceAtTheNextStart) {
    // The text breaks off inside a closing tag, so it is not well-formed XML. The second
    // application finds it in init(), in the same directory.
    ASSERT_TRUE(dir.write(ZuApp::kConfigFileName, "<config><max_level>40</max_le"));
    auto next = eng::make<DialogApp>();
    ASSERT_TRUE(next->init());
    eng::Stage::get().runScene(ZuApp::scene(next));
    headless.advance(3);
    ASSERT_EQ(next->dialogs.size(), 1u);
    EXPECT_EQ(next->topDialog()->title, "key_error");
    EXPECT_TRUE(showsText(next->topDialog(), "configSetAside"));
    next->topDialog()->mainButton->activate();
    // Long enough for the dialog to slide out and for another one to appear, which must not
    // happen.
    headless.advance(3);
    EXPECT_TRUE(next->dialogs.empty());
}

TEST_F(ZuDialogFrame, TheCrossPromotionIsOfferedOncePerPicture) {
    app->crossPromoAction(nullptr);
    EXPECT_TRUE(app->dialogs.empty());  // no picture yet

    app->crossPromoImageFile = bundle.file("promo.jpg");
    app->crossPromoUrl = "http://127.0.0.1/promo";
    app->crossPromoAction(nullptr);
    ASSERT_EQ(app->dialogs.size(), 1u);
    // Offering the picture uses up its file name. That is why the next call finds nothing to
    // offer, as in the first call of this test.
    EXPECT_TRUE(app->crossPromoImageFile.empty());
    ASSERT_NE(app->topDialog()->closeButton, nullptr);
    app->crossPromoAction(nullptr);  // the same picture again: no second popup
    EXPECT_EQ(app->dialogs.size(), 1u);

    // The picture is the dialog's first button; tapping it opens the address and closes.
    eng::MenuItem* picture = nullptr;
    for (const auto& child : app->topDialog()->content->children()) {
        // Each menu found replaces the one before, so with several menus directly in the content
        // the last would win.
        if (auto* menu = dynamic_cast<eng::Menu*>(child.get())) picture = menu->firstItem();
    }
    ASSERT_NE(picture, nullptr);
    headless.advance(kSlide + 0.05);
    picture->activate();
    EXPECT_EQ(app->calls, std::vector<std::string>{"openUrl http://127.0.0.1/promo"});
    EXPECT_TRUE(app->dialogs.empty());
}

TEST_F(ZuDialogFrame, TheSpinnerTurnsAndGoes) {
    app->hideDialogSpinner();  // no dialog: nothing
    app->showDialogSpinner();
    openDialog(false);
    app->showDialogSpinner();
    const eng::Ref<eng::Node> spinner = app->topDialog()->spinner;
    ASSERT_NE(spinner, nullptr);
    // A second call while one is turning keeps the same node, so its rotation is not restarted and
    // no second spinner piles up.
    app->showDialogSpinner();
    EXPECT_EQ(app->topDialog()->spinner, spinner);
    headless.advance(0.5);
    // 150 degrees in half a second, that is 300 degrees per second or a full turn in 1.2 s.
    EXPECT_NEAR(spinner->rotation(), 150, 1);
    app->hideDialogSpinner();
    // The dialog forgets its spinner at once, while the node stays in the tree a little longer and
    // is gone 0.4 s later. The reference held above keeps it readable after that.
    EXPECT_EQ(app->topDialog()->spinner, nullptr);
    EXPECT_NE(spinner->parent(), nullptr);
    headless.advance(0.4);
    EXPECT_EQ(spinner->parent(), nullptr);
}

}  // namespace
