// The library's side of the host class com.tandorix.morselmaw.morselmaw: the functions its
// `native` methods are bound to by name. The host's reports (orientation, login outcome,
// share outcome) may come from any of its threads; they are queued and the game acts on
// them on the frame loop (the host's render thread, which also runs nativeRender). The
// renderer's calls (nativeConfigure, nativeInit, nativeRender) come from that thread.
#include <jni.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/ZuAppNative.h"
#include "engine/Clock.h"
#include "engine/Files.h"
#include "engine/Host.h"
#include "engine/Log.h"
#include "engine/Stage.h"
#include "platform/android/JniHost.h"
#include "platform/curl/CurlNetwork.h"

namespace {

using eng::android::JniHost;

// A frame after a long stall (the host paused drawing) moves time by one interval at most
// this many times over, as the desktop loop does.
constexpr double kMaxFrameSteps = 4;

std::string& serverSetting() {
    static std::string server;
    return server;
}

double& lastFrameTime() {
    static double t = 0;
    return t;
}

void report(const char* name, eng::HostArgs args = {}) {
    eng::Host::get().report(name, std::move(args));
}

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    eng::android::installJvmHost(vm);
    // Before any frame, so the game's first request already goes out over the network.
    eng::useCurlNetwork();
    return JNI_VERSION_1_6;
}

JNIEXPORT void JNICALL Java_com_tandorix_morselmaw_morselmaw_setDeviceOrientation(JNIEnv* env,
                                                                                   jclass,
                                                                                   jstring orientation) {
    report("setDeviceOrientation", {JniHost::fromJava(env, orientation)});
}

JNIEXPORT void JNICALL Java_com_tandorix_morselmaw_morselmaw_fbConnectStatusCallback(
    JNIEnv* env, jclass, jstring token) {
    report("fbConnectStatusCallback", {JniHost::fromJava(env, token)});
}

JNIEXPORT void JNICALL Java_com_tandorix_morselmaw_morselmaw_fbShareSuccess(JNIEnv*, jclass) {
    report("fbShareSuccess");
}

JNIEXPORT void JNICALL Java_com_tandorix_morselmaw_morselmaw_fbShareCancel(JNIEnv*, jclass) {
    report("fbShareCancel");
}

// Where the packaged data is read from (folders separated by ':'), where the game writes, and the game server ("" for
// the game's own).
JNIEXPORT void JNICALL Java_com_tandorix_morselmaw_morselmaw_nativeConfigure(JNIEnv* env, jclass,
                                                                              jstring assets,
                                                                              jstring writable,
                                                                              jstring server) {
    eng::Files& files = eng::Files::get();
    // Folders in search order, separated by ':' as in a PATH.
    std::vector<std::string> dirs;
    const std::string list = JniHost::fromJava(env, assets);
    for (size_t start = 0; start < list.size();) {
        const size_t end = std::min(list.find(':', start), list.size());
        if (end > start) dirs.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    if (!dirs.empty()) files.setSearchPaths(dirs);
    const std::string writableDir = JniHost::fromJava(env, writable);
    if (!writableDir.empty()) files.setWritableDir(writableDir);
    serverSetting() = JniHost::fromJava(env, server);
}

JNIEXPORT jboolean JNICALL Java_com_tandorix_morselmaw_morselmaw_nativeInit(JNIEnv*, jclass,
                                                                            jint width,
                                                                            jint height) {
    lastFrameTime() = eng::clockNow();
    return ZuAppNativeInit(width, height, serverSetting()) ? JNI_TRUE : JNI_FALSE;
}

// One frame of the game: time moves by what passed since the last one (one interval for
// the first), then the frame is drawn unless rendering is stopped.
JNIEXPORT void JNICALL Java_com_tandorix_morselmaw_morselmaw_nativeRender(JNIEnv*, jclass) {
    eng::Stage& stage = eng::Stage::get();
    const double now = eng::clockNow();
    const double interval = stage.frameInterval();
    double dt = now - lastFrameTime();
    if (lastFrameTime() <= 0 || dt <= 0) dt = interval;
    dt = std::min(dt, interval * kMaxFrameSteps);
    lastFrameTime() = now;
    stage.frame(dt);
}

JNIEXPORT void JNICALL Java_com_tandorix_morselmaw_morselmaw_nativeOnPause(JNIEnv*, jclass) {
    eng::Stage::get().enterBackground();
}

JNIEXPORT void JNICALL Java_com_tandorix_morselmaw_morselmaw_nativeOnResume(JNIEnv*, jclass) {
    eng::Stage::get().enterForeground();
}

}  // extern "C"
