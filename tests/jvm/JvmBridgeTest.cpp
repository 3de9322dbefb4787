// The game library on a real Java virtual machine, as an Android host runs it: the JVM loads
// the host class, which loads the library; the game's host calls go through JNI to the
// host's Java methods, and the host's Java code calls the library's exported functions
// back. The host's answers are a recording stand-in for the SDKs (RecordingServices), so
// the test sees the arguments that reached Java and sets the answers that come back.
#include <jni.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/ZuAppNative.h"
#include "engine/Host.h"
#include "engine/Log.h"
#include "engine/Stage.h"
#include "platform/android/JniHost.h"
#include "ui/ZuApp.h"
#include "ui/ZuBridge.h"
#include "ui/ZuTrack.h"
#include "ui/ZuVC.h"
#include "ui/ZuWebView.h"
#include "utils/ZuUtilsTrace.h"

namespace {

namespace fs = std::filesystem;

// A loopback port where nothing listens: the game's requests fail at once, never leave
// the machine.
int closedLoopbackPort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
}

// One JVM for the process (a JVM cannot be made twice), with the game started in it.
class Jvm {
public:
    static Jvm& get() {
        static Jvm jvm;
        return jvm;
    }
    JNIEnv* env = nullptr;
    JavaVM* vm = nullptr;
    jclass host = nullptr;
    jclass recorder = nullptr;
    bool started = false;
    fs::path writable;

    // Calls a static void method of the host class with no arguments or one int pair.
    void callHost(const char* name, const char* sig, ...) {
        jmethodID m = env->GetStaticMethodID(host, name, sig);
        ASSERT_NE(m, nullptr) << name;
        va_list args;
        va_start(args, sig);
        env->CallStaticVoidMethodV(host, m, args);
        va_end(args);
        ASSERT_FALSE(env->ExceptionCheck()) << name;
    }
    jboolean surfaceCreated(int width, int height) {
        jmethodID m = env->GetStaticMethodID(host, "onSurfaceCreated", "(II)Z");
        return env->CallStaticBooleanMethod(host, m, width, height);
    }
    void frame() { callHost("onDrawFrame", "()V"); }
    // The host's calls since the last take, one per line.
    std::vector<std::string> take() {
        jmethodID m = env->GetStaticMethodID(recorder, "take", "()Ljava/lang/String;");
        auto text = static_cast<jstring>(env->CallStaticObjectMethod(recorder, m));
        const std::string all = eng::android::JniHost::fromJava(env, text);
        env->DeleteLocalRef(text);
        std::vector<std::string> lines;
        size_t start = 0;
        while (!all.empty() && start <= all.size()) {
            const size_t end = all.find('\n', start);
            lines.push_back(all.substr(start, end == std::string::npos ? end : end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
        return lines;
    }
    void setString(const char* field, const std::string& value) {
        jfieldID f = env->GetStaticFieldID(recorder, field, "Ljava/lang/String;");
        jstring s = eng::android::JniHost::toJava(env, value);
        env->SetStaticObjectField(recorder, f, s);
        env->DeleteLocalRef(s);
    }
    void setBool(const char* field, bool value) {
        env->SetStaticBooleanField(recorder, env->GetStaticFieldID(recorder, field, "Z"),
                                   value ? JNI_TRUE : JNI_FALSE);
    }

private:
    Jvm() {
        std::string classPath = std::string("-Djava.class.path=") + MORSELMAW_HOST_JAR + ":" +
                                MORSELMAW_HOST_TEST_JAR;
        std::string libraryPath = std::string("-Djava.library.path=") + MORSELMAW_ANDROID_DIR;
        std::vector<JavaVMOption> options(4);
        options[0].optionString = classPath.data();
        options[1].optionString = libraryPath.data();
        options[2].optionString = const_cast<char*>("-Xmx128m");
        options[3].optionString = const_cast<char*>("-Xrs");
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = static_cast<jint>(options.size());
        args.options = options.data();
        args.ignoreUnrecognized = JNI_FALSE;
        void* e = nullptr;
        if (JNI_CreateJavaVM(&vm, &e, &args) != JNI_OK) return;
        env = static_cast<JNIEnv*>(e);
        // Loading the host class loads the library, whose JNI_OnLoad makes the JVM the host.
        host = static_cast<jclass>(env->NewGlobalRef(env->FindClass("com/tandorix/morselmaw/morselmaw")));
        recorder = static_cast<jclass>(
            env->NewGlobalRef(env->FindClass("com/tandorix/morselmaw/RecordingServices")));
        if (!host || !recorder || env->ExceptionCheck()) {
            env->ExceptionDescribe();
            return;
        }
        jmethodID install = env->GetStaticMethodID(recorder, "install", "()V");
        env->CallStaticVoidMethod(recorder, install);

        char pattern[] = "/tmp/morselmaw-jvm-XXXXXX";
        writable = mkdtemp(pattern);
        jstring assets = eng::android::JniHost::toJava(env, MORSELMAW_ASSET_DIRS);
        jstring dir = eng::android::JniHost::toJava(env, writable.string());
        jstring server =
            eng::android::JniHost::toJava(env, "127.0.0.1:" + std::to_string(closedLoopbackPort()));
        callHost("configure", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", assets,
                 dir, server);
        started = surfaceCreated(640, 960) == JNI_TRUE;
    }
    ~Jvm() {
        std::error_code ignored;
        if (!writable.empty()) fs::remove_all(writable, ignored);
    }
};

// The game goes before the process ends, while the engine it registered with is still there.
class GameTeardown : public ::testing::Environment {
public:
    void TearDown() override {
        eng::Stage::get().reset();
        ZuAppNativeReset();
    }
};
const auto* const kGameTeardown = ::testing::AddGlobalTestEnvironment(new GameTeardown);

class JvmBridge : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(jvm.env, nullptr) << "the JVM did not start";
        ASSERT_TRUE(jvm.started) << "the game did not start in the JVM";
        ASSERT_NE(gZuApp, nullptr);
        previous = eng::setLogSink([this](const std::string& line) { logged.push_back(line); });
        gZuApp->appName = "morselmaw";
        eng::Stage::get().startRendering();
        jvm.frame();
        jvm.take();
        eng::Host::get().clearCalls();
    }
    void TearDown() override {
        gZuApp->appName = "morselmaw";
        eng::setLogSink(previous);
    }
    bool loggedPart(const std::string& part) const {
        for (const auto& l : logged) {
            if (l.find(part) != std::string::npos) return true;
        }
        return false;
    }

    Jvm& jvm = Jvm::get();
    eng::LogSink previous;
    std::vector<std::string> logged;
};

TEST_F(JvmBridge, TheGamesCallsReachJavaWithTheirArgumentsAndGetItsAnswers) {
    // A character beyond the basic plane and an accented one survive both ways.
    jvm.setString("pushToken", "t\xC3\xB6k-\xF0\x9F\x98\x80");
    jvm.setString("urlSchemeParams", "ref=mail&x=1&");
    jvm.setBool("connected", false);
    jvm.setBool("socialConnected", true);
    jvm.setBool("publishPermission", true);
    jvm.setString("installedPackage", "org.example.mine");
    gZuApp->setConfigParam(ConfigParam::isVirtualUser, 0L);

    EXPECT_EQ(ZuGetPushToken(), "t\xC3\xB6k-\xF0\x9F\x98\x80");
    EXPECT_EQ(ZuGetUrlSchemeParams(), "ref=mail&x=1&");
    EXPECT_FALSE(ZuIsConnected(false));
    EXPECT_TRUE(ZuFbIsConnected());
    EXPECT_TRUE(ZuFbShareRequestPublishPermission());
    EXPECT_TRUE(ZuAppIsInstalled("77", "org.example.mine"));
    EXPECT_FALSE(ZuAppIsInstalled("78", "org.example.other"));
    ZuFbShareLevelPlay(124);
    ZuTrack("levelStart", "12", "");
    ZuTrack("levelEnd", "12", "3");
    ZuOpenUrl("https://example.org/help?a=1");
    const std::vector<std::string> expected = {
        "pushToken",
        "urlSchemeParams",
        "isConnected",
        "socialConnected",
        "publishPermission",
        "appIsInstalled 77|org.example.mine",
        "appIsInstalled 78|org.example.other",
        "publishLevelPlay 124",
        "track levelStart|12|1",
        "track levelEnd|12|3",
        "openUrl https://example.org/help?a=1",
    };
    EXPECT_EQ(jvm.take(), expected);
    jvm.setString("pushToken", "");
    jvm.setBool("connected", true);
}

TEST_F(JvmBridge, JavaCallsTheExportedFunctionsBackAndTheGameActsOnTheFrameLoop) {
    gZuApp->setConfigParam(ConfigParam::isVirtualUser, 1L);
    jvm.setString("loginToken", "token-7");
    ZuFbConnect();
    // The host answered at once, inside the call; the game has not acted on it yet.
    EXPECT_FALSE(eng::Stage::get().isRendering());
    EXPECT_EQ(eng::Host::get().pendingReports(), 1u);
    EXPECT_NE(gZuApp->getServiceParam(ServiceParam::access_token), "token-7");
    jvm.frame();
    EXPECT_TRUE(eng::Stage::get().isRendering());
    EXPECT_EQ(gZuApp->getServiceParam(ServiceParam::access_token), "token-7");

    // Share outcomes come from another Java thread.
    gZuApp->prepareInvitationRecord(true, {"f1", "f2"});
    jvm.setBool("shareSucceeds", false);
    ZuFbShare("Come and play", "Lives \xE2\x99\xA5", "f1,f2");
    EXPECT_FALSE(eng::Stage::get().isRendering());
    EXPECT_FALSE(gZuApp->invitationUrl.empty());
    ZuUtilsTraceReset();
    jvm.frame();
    EXPECT_TRUE(eng::Stage::get().isRendering());
    EXPECT_TRUE(gZuApp->invitationUrl.empty());  // cancelled: nothing is sent
    EXPECT_NE(ZuUtilsTraceHistoryGetAsString().find("ZuBridge.fbShareCancel"), std::string::npos);
    EXPECT_EQ(ZuUtilsTraceHistoryGetAsString().find("fbShareSuccess"), std::string::npos);

    jvm.setBool("shareSucceeds", true);
    ZuFbShare("again", "t", "f3");
    EXPECT_FALSE(eng::Stage::get().isRendering());
    ZuUtilsTraceReset();
    jvm.frame();
    EXPECT_TRUE(eng::Stage::get().isRendering());
    EXPECT_NE(ZuUtilsTraceHistoryGetAsString().find("ZuBridge.fbShareSuccess"), std::string::npos);
    EXPECT_EQ(ZuUtilsTraceHistoryGetAsString().find("fbShareCancel"), std::string::npos);

    // The device turns; each report holds from the next frame.
    for (const char* orientation : {"landscape", "portrait"}) {
        jstring text = eng::android::JniHost::toJava(jvm.env, orientation);
        jmethodID rotate =
            jvm.env->GetStaticMethodID(jvm.recorder, "rotate", "(Ljava/lang/String;)V");
        jvm.env->CallStaticVoidMethod(jvm.recorder, rotate, text);
        jvm.env->DeleteLocalRef(text);
        ASSERT_FALSE(jvm.env->ExceptionCheck());
        EXPECT_EQ(ZuUtilsDeviceOrientationIsPortrait(), std::string(orientation) == "landscape");
        jvm.frame();
        EXPECT_EQ(ZuUtilsDeviceOrientationIsPortrait(), std::string(orientation) == "portrait");
    }
    const std::vector<std::string> expected = {
        "track ZuFbConnect||0",
        "socialConnect",
        "track ZuFbShare||0",
        "socialShare Come and play|Lives \xE2\x99\xA5|f1,f2",
        "track ZuFbShare||0",
        "socialShare again|t|f3",
    };
    EXPECT_EQ(jvm.take(), expected);
}

TEST_F(JvmBridge, AHostClassWithoutTheMethodsGivesTheDefaults) {
    gZuApp->appName = "bare";  // com/tandorix/bare/bare
    EXPECT_EQ(ZuGetJNIBaseUrl(), "com/tandorix/bare/bare");
    EXPECT_EQ(ZuGetPushToken(), "bare-token");
    EXPECT_TRUE(ZuIsConnected(false));  // its isConnected takes an argument: not the game's
    EXPECT_FALSE(ZuFbIsConnected());
    EXPECT_EQ(ZuGetUrlSchemeParams(), "");
    EXPECT_TRUE(ZuFbShareRequestPublishPermission());
    EXPECT_FALSE(ZuAppIsInstalled("1", "org.example.app"));  // it throws
    EXPECT_TRUE(loggedPart("appIsInstalledJNI(Ljava/lang/String;Ljava/lang/String;)Z threw"));
    EXPECT_FALSE(jvm.env->ExceptionCheck());
    ZuFbConnect();
    ZuFbShare("m", "t", "r");
    EXPECT_TRUE(eng::Stage::get().isRendering());  // nothing covers the game

    gZuApp->appName = "absent";  // no such class at all
    EXPECT_EQ(ZuGetPushToken(), "");
    EXPECT_TRUE(ZuIsConnected(false));
    EXPECT_FALSE(jvm.env->ExceptionCheck());
    EXPECT_TRUE(jvm.take().empty());  // the recording host heard none of it
}

TEST_F(JvmBridge, TheWebViewIsPlacedLoadedAndRemovedThroughItsJavaObject) {
    eng::Stage& stage = eng::Stage::get();
    const eng::Size frame = stage.frameSize();
    const eng::Size design = stage.designSize();
    const eng::Fit fit = stage.fit();
    stage.setFrameSize({960, 1600});
    stage.setDesignSize({480, 800}, eng::Fit::ShowAll);
    {
        eng::Ref<ZuWebView> view = ZuWebView::create();
        view->showWebView("terms.xml", 41, 97, 494, 460);
        view->updateURL("privacy.xml");
    }
    stage.setFrameSize(frame);
    stage.setDesignSize(design, fit);
    const std::vector<std::string> expected = {
        "webViewShow 82,194,988,920",
        "webViewLoad terms.xml",
        "webViewLoad privacy.xml",
        "webViewRemove",
    };
    EXPECT_EQ(jvm.take(), expected);
    // The same Java object every time: one held reference.
    ASSERT_NE(eng::android::jvmHost(), nullptr);
    EXPECT_EQ(eng::android::jvmHost()->heldObjects(), 1u);
    EXPECT_TRUE(loggedPart("jni:getZuWebView have."));
}

TEST_F(JvmBridge, ANewSurfaceRebuildsTheGraphicsOfTheRunningGame) {
    ZuApp* running = gZuApp;
    gZuAppDidComeBackFromBackground = false;
    EXPECT_EQ(jvm.surfaceCreated(800, 480), JNI_TRUE);
    EXPECT_EQ(gZuApp, running);
    EXPECT_EQ(eng::Stage::get().frameSize(), eng::Size(800, 480));
    EXPECT_TRUE(gZuAppDidComeBackFromBackground);
    jvm.frame();
    EXPECT_FALSE(gZuAppDidComeBackFromBackground);  // the frame took up the return
    EXPECT_EQ(jvm.surfaceCreated(640, 960), JNI_TRUE);
    jvm.frame();
}

}  // namespace
