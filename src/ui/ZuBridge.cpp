/*
 * Carries calls between the game and its host, in both directions. Outgoing calls look a host
 * method up by name and JNI signature, and fall back to a default answer or do nothing when the
 * host lacks it. Calls that open a host screen stop the rendering and return at once; the outcome
 * arrives later through the listeners set up by ZuBridgeListen, which start the rendering again
 * and pass the result to gZuApp. Those listeners must therefore be registered before such a call
 * is made.
 */
#include "ui/ZuBridge.h"

#include "engine/Host.h"
#include "engine/Stage.h"
#include "ui/ZuApp.h"
#include "ui/ZuTrack.h"
#include "utils/ZuString.h"
#include "utils/ZuUtilsTrace.h"

namespace {

constexpr const char* kTraceFile = "ui/ZuBridge";
// JNI signatures: no argument returning a string, and one string returning nothing. The lookup
// uses them along with the name, so they must match the host's declaration.
constexpr const char* kString = "()Ljava/lang/String;";
constexpr const char* kOneString = "(Ljava/lang/String;)V";

// Null when the host has no such method; callers check before calling.
const eng::HostMethod* hostMethod(const char* name, const char* signature) {
    return eng::Host::get().findMethod(ZuGetJNIBaseUrl(), name, signature);
}

std::string hostText(const char* name) {
    const eng::HostMethod* m = hostMethod(name, kString);
    return m ? eng::hostString(eng::Host::get().call(m)) : std::string();
}

// The fallback is the answer when the method is missing, so each caller picks the one that suits
// its question.
bool hostAsk(const char* name, bool fallback) {
    const eng::HostMethod* m = hostMethod(name, "()Z");
    return m ? eng::hostBool(eng::Host::get().call(m), fallback) : fallback;
}

// Calls a host method that covers the game with the host's own screens: nothing is drawn
// until the host reports back (or, for an update, ever again).
bool callCovering(const char* name, const char* signature, const eng::HostArgs& args = {}) {
    // Looked up before the rendering stops: with no method to call, no report would come back to
    // start it again.
    const eng::HostMethod* m = hostMethod(name, signature);
    if (!m) return false;
    // Stopped before the call, so that a report arriving during the call is not undone by a late
    // stop.
    eng::Stage::get().stopRendering();
    eng::Host::get().call(m, args);
    return true;
}

std::string argText(const eng::HostArgs& args) {
    return args.empty() ? std::string() : eng::hostString(args[0]);
}

}  // namespace

std::string ZuGetPushToken() {
    return hostText("getPushTokenJNI");
}

std::string ZuGetUrlSchemeParams() {
    return hostText("getUrlSchemeParamsJNI");
}

bool ZuIsConnected(bool showError) {
    ZuTraceScope trace(kTraceFile, "ZuIsConnected", showError ? 1 : 0);
    // A host without this method counts as connected, so no error dialog appears.
    const bool connected = hostAsk("isConnected", true);
    if (!connected && showError && gZuApp) gZuApp->dialogMsg("key_error", "fbe:deviceerror");
    return connected;
}

bool ZuFbIsConnected() {
    ZuTraceScope trace(kTraceFile, "ZuFbIsConnected");
    return hostAsk("fbIsConnectedJNI", false);
}

void ZuFbConnect() {
    ZuTrack("ZuFbConnect", "", "");
    ZuTraceScope trace(kTraceFile, "ZuFbConnect");
    callCovering("fbConnectJNI", "()V");
}

void ZuFbDisconnect() {
    ZuTrack("ZuFbDisconnect", "", "");
    ZuTraceScope trace(kTraceFile, "ZuFbDisconnect");
    callCovering("fbDisconnectJNI", "()V");
    // The empty token is handed over at once, without waiting for the host's report.
    if (gZuApp) gZuApp->fbSyncState("", true);
}

// The outcome comes back through the fbShareSuccess or fbShareCancel listener.
void ZuFbShare(const std::string& first, const std::string& second,
               const std::string& recipients) {
    ZuTrack("ZuFbShare", "", "");
    ZuTraceScope trace(kTraceFile, "ZuFbShare");
    callCovering("fbShareJNI", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
                 {first, second, recipients});
}

bool ZuFbShareRequestPublishPermission() {
    return hostAsk("fbShareRequestPublishPermissionJNI", true);
}

// Unlike ZuFbShare, this leaves the rendering running.
void ZuFbShareLevelPlay(long level) {
    if (const eng::HostMethod* m = hostMethod("fbShareLevelPlayJNI", kOneString)) {
        eng::Host::get().call(m, {ZuStringConvert(level)});
    }
}

bool ZuAppIsInstalled(const std::string& id, const std::string& packageName) {
    const eng::HostMethod* m =
        hostMethod("appIsInstalledJNI", "(Ljava/lang/String;Ljava/lang/String;)Z");
    return m && eng::hostBool(eng::Host::get().call(m, {id, packageName}));
}

// Does nothing while update_mandatory is 0. The game's own dialog appears only when the host has
// no forceUpdateJNI.
void ZuCheckForUpdates() {
    if (!gZuApp || gZuApp->getConfigParamAsLong(ConfigParam::update_mandatory) == 0) return;
    const std::string message = gZuApp->localizeText("update_the_app");
    if (callCovering("forceUpdateJNI", kOneString, {message})) return;
    ZuShowUpdateDialog(message);
}

void ZuShowUpdateDialog(const std::string& message) {
    // The message is a sentence: it goes in the dialog's body, which has room for it, with
    // the title bar left empty.
    if (gZuApp) gZuApp->msgDialog("", "", message, "", "Ok");
}

void ZuFbConnectStatusCallback(const std::string& token) {
    if (gZuApp) gZuApp->fbSyncState(token, true);
}

void ZuBridgeListen() {
    eng::Host& host = eng::Host::get();
    host.listen("setDeviceOrientation",
                [](const eng::HostArgs& args) { ZuUtilsSetDeviceOrientation(argText(args)); });
    host.listen("fbConnectStatusCallback", [](const eng::HostArgs& args) {
        ZuTraceScope trace(kTraceFile, "fbConnectStatusCallback");
        // Rendering restarts before the result is handled, and does so even when gZuApp is null.
        eng::Stage::get().startRendering();
        ZuFbConnectStatusCallback(argText(args));
    });
    host.listen("fbShareSuccess", [](const eng::HostArgs&) {
        ZuTraceScope trace(kTraceFile, "fbShareSuccess");
        eng::Stage::get().startRendering();
        if (gZuApp) gZuApp->fbShareValidate();
    });
    host.listen("fbShareCancel", [](const eng::HostArgs&) {
        ZuTraceScope trace(kTraceFile, "fbShareCancel");
        eng::Stage::get().startRendering();
        if (gZuApp) gZuApp->fbShareCancel();
    });
}
