#pragma once
// The host calls a desktop can answer, registered in the engine's host registry under
// the game's host class, so the bridge code finds them as it would on a phone:
//   "getLanguageJNI" "()Ljava/lang/String;"  the two-letter code of the locale
//   "isConnected"    "()Z"                   a network interface other than loopback is up
//   "openUrlJNI"     "(Ljava/lang/String;)V" an http or https address opened with xdg-open
// and the web view of DesktopWebView.h (pages drawn in the window, addresses to the
// browser). Every other host method stays missing, and the bridge falls back to its
// defaults.
//
// Addresses come from the server: only http and https ones without spaces or control
// characters are opened, and they reach the opener as one argument of a program started
// without a shell. The call returns at once; the opener is waited for off the main
// thread. Main thread only.
#include <string>
#include <vector>

namespace eng::desktop {

inline constexpr const char* kHostClass = "com/tandorix/morselmaw/morselmaw";

struct HostOptions {
    std::string opener = "xdg-open";  // looked up in PATH; gets the address as its argument
    std::string language;             // answered for the device language when set
};

// Registers the three methods and the web view (replacing earlier registrations of them).
void registerHostMethods(const HostOptions& options = {});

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
