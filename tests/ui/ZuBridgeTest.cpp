// The game's side of the host bridge on a started application: each wrapper calls its host
// method with the right arguments and reads its answer, falls back to its default when the
// host lacks the method, stops rendering around the host's own screens, and the host's
// reports reach the game on the frame loop, never from the thread that reported.
#include "ui/ZuBridge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "engine/Host.h"
#include "engine/TextLabel.h"
#include "ui/ZuAppTestSupport.h"
#include "ui/ZuTrack.h"
#include "ui/ZuVCTestSupport.h"

namespace {

// Exercises the bridge functions on a running application, with lambdas registered on eng::Host
// playing the Java side. Calls go out through the Zu... wrappers and are read back as text from
// the host's record; answers that come later enter through report(), which queues them until
// headless.frame() runs them. The effects are read from the app's parameters and dialogs and from
// the stage's rendering flag. Host, stage and device orientation are shared by the whole process,
// so the fixture resets the host before each test, and the host and the orientation after it.
class BridgeApp : public ZuApp {
public:
    // The address names a loopback port with no listener, so even a request that got past the
    // override below would stay on this machine.
    BridgeApp() { setServerHost("127.0.0.1:" + std::to_string(test::closedLoopbackPort())); }
    // Nothing goes to the game server: its refusals would re-queue work at a frame that
    // depends on the machine's load.
    bool webServiceBuildRequest(const ZuService&, ZuWebRequest&) override { return false; }
};

class Bridge : public apptest::AppTest {
protected:
    Bridge() {
        // The folder has to be on the search path, and the pictures and fonts written, before
        // init() and the first frames ask for them.
        eng::Files::get().setSearchPaths({bundle.path()});
        for (const char* name : {"dialog_quit.png", "fond_popup_loader.png",
                                 "popup_mode_fond mode de jeu.png", "fond_popup.png", "btn.png"}) {
            uitest::writePng(bundle, name, 60, 40);
        }
        for (const char* font : {"FontRaw.fnt", "FontWithOutline.fnt", "FontWithShadow.fnt"}) {
            uitest::writeFont(bundle, font);
        }
        eng::Host::get().reset();
        // Many tests leave host methods out on purpose, so the misses are not worth logging.
        eng::Host::get().setLogMisses(false);
        auto made = eng::make<BridgeApp>();
        // EXPECT because the ASSERT macros cannot be used in a constructor.
        EXPECT_TRUE(made->init());
        eng::Stage::get().runScene(ZuApp::scene(made));
        // The local reference ends with this constructor, so the running scene is what keeps the
        // application alive behind this raw pointer.
        app = made.get();
        app->mScreenState = 1;
        headless.advance(3);  // the progress bar fills and goes
        // Connects the host's reports to the game; the tests that use report() depend on it.
        ZuBridgeListen();
        // Drops whatever start-up called, so a test can compare the complete list of calls with
        // its own.
        eng::Host::get().clearCalls();
    }
    ~Bridge() override {
        // The registered lambdas and the last reported orientation would otherwise carry over into
        // the next test.
        eng::Host::get().reset();
        ZuUtilsDeviceOrientationReset();
    }

    // Registers a host method answering `value` (an empty value for a void method).
    void answer(const char* name, const char* signature, eng::HostValue value = {}) {
        // Name and signature must both be those the wrapper asks for. The value is copied into the
        // lambda, which outlives this call.
        eng::Host::get().registerMethod(ZuGetJNIBaseUrl(), name, signature,
                                        [value](const eng::HostArgs&) { return value; });
    }
    // Gives each call as the method's name with its quoted arguments, in calling order. Calls to a
    // method that is not registered do not appear.
    std::vector<std::string> calls() const {
        std::vector<std::string> out;
        for (const auto& c : eng::Host::get().calls()) out.push_back(c.text());
        return out;
    }
    bool dialogSays(const std::string& title) const {
        return app->topDialog() && app->topDialog()->title == title;
    }
    // Whether the top dialog shows this text in one of its labels.
    bool dialogShows(const std::string& text) const {
        return app->topDialog() && shows(app->topDialog()->root.get(), text);
    }
    // Searches depth first through the children; the node passed in is not itself compared. The
    // text has to match a whole label.
    static bool shows(const eng::Node* node, const std::string& text) {
        for (const auto& child : node->children()) {
            if (auto* label = dynamic_cast<const eng::TextLabel*>(child.get())) {
                if (label->text() == text) return true;
            }
            if (shows(child.get(), text)) return true;
        }
        return false;
    }

    TempDir bundle;
    BridgeApp* app = nullptr;
};

// The defaults differ by question: connection and publish permission count as given, while login
// and installed applications count as absent.
TEST_F(Bridge, AHostWithoutTheMethodsGivesTheDefaultsAndKeepsDrawing) {
    EXPECT_EQ(ZuGetPushToken(), "");
    EXPECT_EQ(ZuGetUrlSchemeParams(), "");
    EXPECT_TRUE(ZuIsConnected(true));
    EXPECT_FALSE(ZuFbIsConnected());
    EXPECT_TRUE(ZuFbShareRequestPublishPermission());
    EXPECT_FALSE(ZuAppIsInstalled("1", "org.example.app"));
    ZuFbConnect();
    ZuFbShare("m", "t", "a");
    ZuFbShareLevelPlay(3);
    // With no host screen opened, no report would come to resume drawing, so the wrappers must not
    // have stopped it.
    EXPECT_TRUE(eng::Stage::get().isRendering());
    EXPECT_TRUE(calls().empty());
    EXPECT_TRUE(app->dialogs.empty());
}

TEST_F(Bridge, AnswersAndArgumentsCrossAsTheHostGivesThem) {
    answer("getPushTokenJNI", "()Ljava/lang/String;", std::string("tok-1"));
    answer("getUrlSchemeParamsJNI", "()Ljava/lang/String;", std::string("ref=mail&x=1&"));
    answer("isConnected", "()Z", true);
    answer("fbIsConnectedJNI", "()Z", true);
    answer("fbShareRequestPublishPermissionJNI", "()Z", false);
    answer("fbShareLevelPlayJNI", "(Ljava/lang/String;)V");
    // Looks at the second argument alone, so a wrapper that swapped the two would get false for
    // both applications.
    eng::Host::get().registerMethod(
        ZuGetJNIBaseUrl(), "appIsInstalledJNI", "(Ljava/lang/String;Ljava/lang/String;)Z",
        [](const eng::HostArgs& a) { return eng::hostString(a.at(1)) == "org.example.mine"; });

    EXPECT_EQ(ZuGetPushToken(), "tok-1");
    EXPECT_EQ(ZuGetUrlSchemeParams(), "ref=mail&x=1&");
    EXPECT_TRUE(ZuIsConnected(true));
    EXPECT_TRUE(ZuFbIsConnected());
    EXPECT_FALSE(ZuFbShareRequestPublishPermission());
    EXPECT_TRUE(ZuAppIsInstalled("77", "org.example.mine"));
    EXPECT_FALSE(ZuAppIsInstalled("78", "org.example.other"));
    // The level number crosses as text: 124 arrives as "124".
    ZuFbShareLevelPlay(124);
    const std::vector<std::string> expected = {
        "getPushTokenJNI()",
        "getUrlSchemeParamsJNI()",
        "isConnected()",
        "fbIsConnectedJNI()",
        "fbShareRequestPublishPermissionJNI()",
        "appIsInstalledJNI(\"77\", \"org.example.mine\")",
        "appIsInstalledJNI(\"78\", \"org.example.other\")",
        "fbShareLevelPlayJNI(\"124\")",
    };
    EXPECT_EQ(calls(), expected);
    // The connection check was allowed to show its message, but being connected it had no reason
    // to.
    EXPECT_TRUE(app->dialogs.empty());
}

TEST_F(Bridge, OfflineTheCallerMayTellThePlayer) {
    answer("isConnected", "()Z", false);
    // The argument decides whether being offline opens a dialog; the returned answer is false
    // either way.
    EXPECT_FALSE(ZuIsConnected(false));
    EXPECT_TRUE(app->dialogs.empty());
    EXPECT_FALSE(ZuIsConnected(true));
    EXPECT_TRUE(dialogSays("key_error"));
}

TEST_F(Bridge, TheHostsOwnScreensStopRenderingUntilItReportsBack) {
    const char* kTrack = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";
    answer("trackJNI", kTrack);
    answer("fbConnectJNI", "()V");
    answer("fbShareJNI", kTrack);
    app->setConfigParam(ConfigParam::isVirtualUser, 1L);

    ZuFbConnect();
    EXPECT_FALSE(eng::Stage::get().isRendering());
    // Reporting only queues the token. The frame below then stores it and resumes drawing, so
    // reports have to be run even while rendering is stopped.
    eng::Host::get().report("fbConnectStatusCallback", {std::string("token-9")});
    EXPECT_EQ(app->getServiceParam(ServiceParam::access_token), "");  // not before a frame
    headless.frame();
    EXPECT_TRUE(eng::Stage::get().isRendering());
    EXPECT_EQ(app->getServiceParam(ServiceParam::access_token), "token-9");

    ZuFbShare("Come and play", "Lives", "f1,f2");
    EXPECT_FALSE(eng::Stage::get().isRendering());
    eng::Host::get().report("fbShareCancel");
    headless.frame();
    EXPECT_TRUE(eng::Stage::get().isRendering());
    // The tracking call comes before the host's screen opens, and neither the login report nor the
    // cancel adds a call of its own.
    const std::vector<std::string> expected = {
        "trackJNI(\"ZuFbConnect\", \"\", \"0\")",
        "fbConnectJNI()",
        "trackJNI(\"ZuFbShare\", \"\", \"0\")",
        "fbShareJNI(\"Come and play\", \"Lives\", \"f1,f2\")",
    };
    EXPECT_EQ(calls(), expected);
}

TEST_F(Bridge, ALogoutForgetsTheTokenWithOrWithoutTheHost) {
    // The round without the method has to come first, because the method stays registered once
    // answer() has added it.
    for (const bool hostHasIt : {false, true}) {
        SCOPED_TRACE(hostHasIt);
        if (hostHasIt) answer("fbDisconnectJNI", "()V");
        app->setServiceParam(ServiceParam::access_token, "held");
        ZuFbDisconnect();
        // The token is gone as soon as the call returns, before any report or frame.
        EXPECT_EQ(app->getServiceParam(ServiceParam::access_token), "");
        // Drawing stops only when the host has a logout to run; otherwise nothing would be
        // covering the game.
        EXPECT_EQ(eng::Stage::get().isRendering(), !hostHasIt);
        // The host then reports the logged-out state, which resumes drawing.
        eng::Host::get().report("fbConnectStatusCallback", {std::string()});
        headless.frame();
        EXPECT_TRUE(eng::Stage::get().isRendering());
    }
    // One entry for two rounds: the first had no method to call, and trackJNI is not registered in
    // this test.
    EXPECT_EQ(calls(), std::vector<std::string>{"fbDisconnectJNI()"});
}

TEST_F(Bridge, ReportsFromAnotherThreadRunOnTheFrameLoopInOrder) {
    // The prepared address serves as a marker: it stays filled until the queued cancel really
    // runs.
    app->prepareInvitationRecord(true, {"f1"});
    ASSERT_FALSE(app->invitationUrl.empty());
    eng::Stage::get().stopRendering();
    std::thread host([] {
        eng::Host::get().report("setDeviceOrientation", {std::string("portrait")});
        eng::Host::get().report("fbShareCancel");
        eng::Host::get().report("setDeviceOrientation", {std::string("landscape")});
        eng::Host::get().report("setDeviceOrientation", {std::string("portrait")});
    });
    // Joining first makes the checks below certain: all four reports have been made, and no frame
    // has run yet.
    host.join();
    // Nothing ran on the host's thread.
    EXPECT_FALSE(app->invitationUrl.empty());
    EXPECT_FALSE(eng::Stage::get().isRendering());
    // The three orientation reports are kept apart rather than merged, which with the cancel makes
    // four. The single frame below empties the whole queue.
    EXPECT_EQ(eng::Host::get().pendingReports(), 4u);
    headless.frame();
    EXPECT_EQ(eng::Host::get().pendingReports(), 0u);
    EXPECT_TRUE(app->invitationUrl.empty());  // the share was cancelled
    EXPECT_TRUE(eng::Stage::get().isRendering());
    EXPECT_TRUE(ZuUtilsDeviceOrientationIsPortrait());  // the last one holds
}

// No invitation is prepared here. If resuming depended on one, a late or repeated report would
// leave the screen frozen.
TEST_F(Bridge, ACancelWithNoSharePendingStillResumesDrawing) {
    eng::Stage::get().stopRendering();
    eng::Host::get().report("fbShareCancel");
    headless.frame();
    EXPECT_TRUE(eng::Stage::get().isRendering());
    // Stopped again because the cancel has just resumed drawing, and the success report must do so
    // by itself.
    eng::Stage::get().stopRendering();
    eng::Host::get().report("fbShareSuccess");
    headless.frame();
    EXPECT_TRUE(eng::Stage::get().isRendering());
}

TEST_F(Bridge, AMandatoryUpdateGoesToTheHostOrToTheGamesOwnDialog) {
    struct Case {
        long mandatory;
        bool hostHasIt;
        bool hostCalled;
        bool dialog;
    };
    // Without a mandatory update nothing happens, whether or not the host has the method. With
    // one, exactly one side tells the player: the host if it can, else the game's dialog.
    const Case cases[] = {
        {0, true, false, false},
        {0, false, false, false},
        {1, true, true, false},
        {1, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mandatory << " " << c.hostHasIt);
        // Removes the method and the recorded calls of the row before; the last row needs
        // forceUpdateJNI to be missing again.
        eng::Host::get().reset();
        eng::Host::get().setLogMisses(false);
        while (!app->dialogs.empty()) app->closeDialogView();
        // The row in which the host takes over leaves drawing stopped with no report to resume it,
        // so the next row has to start it again.
        eng::Stage::get().startRendering();
        if (c.hostHasIt) answer("forceUpdateJNI", "(Ljava/lang/String;)V");
        app->setConfigParam(ConfigParam::update_mandatory, c.mandatory);
        ZuCheckForUpdates();
        // The host and the game's own dialog must show the same localized text, so both are
        // compared with this one.
        const std::string message = app->localizeText("update_the_app");
        EXPECT_EQ(calls(), c.hostCalled ? std::vector<std::string>{"forceUpdateJNI(\"" + message +
                                                                  "\")"}
                                        : std::vector<std::string>{});
        EXPECT_EQ(eng::Stage::get().isRendering(), !c.hostCalled);
        EXPECT_EQ(dialogShows(message), c.dialog);
        EXPECT_EQ(app->dialogs.size(), c.dialog ? 1u : 0u);
    }
}

}  // namespace
