#pragma once
// The host calls a desktop answers, registered in the engine's host registry under the
// game's host class, so the bridge code finds them as it would on a phone:
//   "getLanguageJNI"        "()Ljava/lang/String;"  the two-letter code of the locale
//   "isConnected"           "()Z"                   a network interface other than loopback is up
//   "openUrlJNI"            "(Ljava/lang/String;)V" an http or https address opened with xdg-open
//   "getPushTokenJNI"       "()Ljava/lang/String;"  "": no push service on a desktop
//   "getUrlSchemeParamsJNI" "()Ljava/lang/String;"  the launch parameters given to the program
//   "appIsInstalledJNI"     "(…;…;)Z"               false: no phone applications here
//   "trackJNI"              "(…;…;…;)V"             one line in the analytics log
//   "forceUpdateJNI"        "(Ljava/lang/String;)V" the game's own message dialog
//   the social network's "fbIsConnectedJNI", "fbConnectJNI", "fbDisconnectJNI",
//   "fbShareJNI", "fbShareRequestPublishPermissionJNI", "fbShareLevelPlayJNI": answered by
//   the installed SocialHandler (by default: never connected)
// and the web view of DesktopWebView.h (pages drawn in the window, addresses to the
// browser).
//
// Addresses come from the server: only http and https ones without spaces or control
// characters are opened, and they reach the opener as one argument of a program started
// without a shell. The call returns at once; the opener is waited for off the main
// thread. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng::desktop {

inline constexpr const char* kHostClass = "com/tandorix/morselmaw/morselmaw";

struct HostOptions {
    std::string opener = "xdg-open";  // looked up in PATH; gets the address as its argument
    std::string language;             // answered for the device language when set
    std::string urlSchemeParams;      // the launch parameters ("ref=mail&promo=7&")
    // Where analytics events are written; "" for kAnalyticsLogName in the saved-games folder
    // (the engine's writable folder at the time of each event).
    std::string analyticsLog;
    // Shows a mandatory update's message as the game's own dialog; without it the message
    // is only logged.
    std::function<void(const std::string& message)> showUpdate;
};

// Registers every host method and the web view (replacing earlier registrations of them).
void registerHostMethods(const HostOptions& options = {});
// Only the ones a phone's SDKs and store would answer: push token, launch parameters,
// installed applications, analytics, forced update and the social network.
void registerGameMethods(const HostOptions& options = {});

// ---- the social network ----

// What stands for the social network's SDK on a desktop. The game (or a tool) installs
// its own to offer a login and an invitation dialog of its own making; outcomes go back
// as the host's reports, exactly as a phone's SDK would send them:
//   Host::get().report("fbConnectStatusCallback", {token})   ("" when logged out or failed)
//   Host::get().report("fbShareSuccess") / Host::get().report("fbShareCancel")
// The default is a desktop without a social network: never connected, a login or logout
// reports no token at once, a share reports a cancel, no publishing.
class SocialHandler {
public:
    virtual ~SocialHandler() = default;
    virtual bool isConnected() { return false; }
    virtual void connect();
    virtual void disconnect();
    virtual void share(const std::string& message, const std::string& title,
                       const std::string& recipients);
    virtual bool publishPermission() { return false; }
    virtual void publishLevelPlay(const std::string& level) { (void)level; }
};

// Installs the handler the social methods call (nullptr: the default). The registered
// methods look it up at each call, so it may change while the game runs.
void setSocialHandler(std::shared_ptr<SocialHandler> handler);
SocialHandler& socialHandler();

// ---- analytics ----

inline constexpr const char* kAnalyticsLogName = "analytics.log";
// Past this size the log is moved to "<name>.1" (one older file kept) and begins anew.
inline constexpr long kAnalyticsLogMaxBytes = 1 << 20;
// The log line of one event: UTC time, event and its two values, tab-separated. Nothing
// else goes in (no device, player or token); tabs, line breaks and other control
// characters in a value become spaces so one event stays one line, and each field is cut
// at kAnalyticsFieldMaxBytes.
inline constexpr size_t kAnalyticsFieldMaxBytes = 100;
std::string analyticsLine(double epochSeconds, const std::string& event, const std::string& value1,
                          const std::string& value2);
// Appends the line to the log at `path`; false (logged) when it cannot be written.
bool appendAnalytics(const std::string& path, const std::string& line);

// ---- the answers, on their own ----

// The first set of LC_ALL, LC_MESSAGES and LANG, as the C library reads them; "en" for
// the C locale, an unset one or a name that does not start with a two-letter language.
std::string languageFromLocale(const char* lcAll, const char* lcMessages, const char* lang);
std::string deviceLanguage();

// One network interface as the system lists it.
struct NetworkInterface {
    bool up = false;        // up and running
    bool loopback = false;  // the machine talking to itself
    int family = 0;         // AF_INET, AF_INET6, or another (no address of ours)
    unsigned char address[16] = {};
};
// Whether an interface that is up, not loopback, holds an address beyond its own link
// (an IPv4 or IPv6 link-local address alone reaches no server).
bool anyRoutableInterface(const std::vector<NetworkInterface>& interfaces);
// The same for this machine's interfaces; never waits on the network.
bool hasNetworkConnection();

// Whether an address may be handed to the opener.
bool isOpenableUrl(const std::string& url);
// Starts `opener url` and returns without waiting; false (logged) when the address is
// refused or the opener cannot be started.
bool openUrl(const std::string& url, const std::string& opener = "xdg-open");

}  // namespace eng::desktop
