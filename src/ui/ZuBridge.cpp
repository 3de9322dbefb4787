#include "ui/ZuBridge.h"

#include "engine/Host.h"
#include "engine/Stage.h"
#include "ui/ZuTrack.h"
#include "utils/ZuUtilsTrace.h"

namespace {

constexpr const char* kString = "()Ljava/lang/String;";

const eng::HostMethod* hostMethod(const char* name, const char* signature) {
    return eng::Host::get().findMethod(ZuGetJNIBaseUrl(), name, signature);
}

std::string hostText(const char* name) {
    const eng::HostMethod* m = hostMethod(name, kString);
    return m ? eng::hostString(eng::Host::get().call(m)) : std::string();
}

}  // namespace

std::string ZuGetPushToken() {
    return hostText("getPushTokenJNI");
}

std::string ZuGetUrlSchemeParams() {
    return hostText("getUrlSchemeParamsJNI");
}

bool ZuAppIsInstalled(const std::string& id, const std::string& packageName) {
    const eng::HostMethod* m =
        hostMethod("appIsInstalledJNI", "(Ljava/lang/String;Ljava/lang/String;)Z");
    return m && eng::hostBool(eng::Host::get().call(m, {id, packageName}));
}

void ZuFbConnect() {
    ZuTrack("ZuFbConnect", "", "");
    ZuTraceScope trace("ui/ZuBridge", "ZuFbConnect");
    const eng::HostMethod* m = hostMethod("fbConnectJNI", "()V");
    if (!m) return;
    // The host covers the game with its login screens; its status report resumes us.
    eng::Stage::get().stopRendering();
    eng::Host::get().call(m);
}

bool ZuForceUpdate(const std::string& message) {
    const eng::HostMethod* m = hostMethod("forceUpdateJNI", "(Ljava/lang/String;)V");
    if (!m) return false;
    eng::Stage::get().stopRendering();
    eng::Host::get().call(m, {message});
    return true;
}
