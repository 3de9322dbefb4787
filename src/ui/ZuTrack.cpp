/*
 * Passes an event and two values, as three strings, to a static Java method looked up on every
 * call by class path, name and signature.
 */
#include "ui/ZuTrack.h"

#include "engine/Host.h"
#include "ui/ZuApp.h"

namespace {

constexpr const char* kTrackMethod = "trackJNI";
constexpr const char* kTrackSignature = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";
constexpr const char* kDefaultAppName = "morselmaw";

}  // namespace

std::string ZuGetJNIBaseUrl() {
    const std::string name = gZuApp && !gZuApp->appName.empty() ? gZuApp->appName : kDefaultAppName;
    // The name is used twice, as the last package and as the class in it.
    return "com/tandorix/" + name + "/" + name;
}

void ZuTrack(const std::string& event, const std::string& value1, const std::string& value2) {
    std::string second = value2;
    if (second.empty()) {
        // With no application object the player counts as not linked, so "0" is sent.
        const bool linked = gZuApp && gZuApp->getConfigParamAsLong(ConfigParam::isVirtualUser) == 0;
        second = linked ? "1" : "0";
    }
    eng::Host& host = eng::Host::get();
    const eng::HostMethod* method =
        host.findMethod(ZuGetJNIBaseUrl(), kTrackMethod, kTrackSignature);
    if (!method) return;
    host.call(method, {event, value1, second});
}
