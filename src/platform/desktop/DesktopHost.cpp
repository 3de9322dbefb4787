/*
 * Answers the engine's host calls with what a desktop system offers: the locale from the
 * environment, the system's list of network interfaces, and a separately started program for web
 * addresses. registerHostMethods copies the options it needs into callbacks, which call the plain
 * functions above it. The decisions about locale names and interfaces take their input as
 * arguments, apart from the code that queries the system. Opening an address goes through the
 * check, the spawn and a detached waiting thread, in that order.
 */
#include "platform/desktop/DesktopHost.h"

#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "engine/Host.h"
#include "engine/Log.h"
#include "platform/desktop/DesktopWebView.h"

extern char** environ;

namespace eng::desktop {
namespace {

// Compares plain ranges, so the answer does not depend on the process locale and a byte of a
// multi-byte character is simply no letter.
bool asciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Addresses are in network order, so the prefix sits in the first bytes: 169.254.x.x, or
// fe80::/10. The mask keeps the top two bits of the second byte: 0xbf & 0xc0 is 0x80, so febf::
// counts, while fec0:: gives 0xc0 and does not. Any family but AF_INET is read as IPv6, so the
// caller must filter out others first.
bool linkLocal(const NetworkInterface& i) {
    if (i.family == AF_INET) return i.address[0] == 169 && i.address[1] == 254;
    return i.address[0] == 0xfe && (i.address[1] & 0xc0) == 0x80;
}

NetworkInterface describe(const ifaddrs& entry) {
    NetworkInterface i;
    i.up = (entry.ifa_flags & IFF_UP) && (entry.ifa_flags & IFF_RUNNING);
    i.loopback = entry.ifa_flags & IFF_LOOPBACK;
    // An entry can come without an address; its family then stays 0, which anyRoutableInterface
    // skips.
    if (!entry.ifa_addr) return i;
    i.family = entry.ifa_addr->sa_family;
    if (i.family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(entry.ifa_addr);
        std::memcpy(i.address, &v4->sin_addr, 4);
    } else if (i.family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(entry.ifa_addr);
        std::memcpy(i.address, &v6->sin6_addr, 16);
    }
    return i;
}

// The opener runs on its own: its own process group (a Ctrl-C in the game's terminal
// does not close the browser it started), no input, default signals.
bool spawnDetached(const std::string& program, const std::string& argument, pid_t& pid) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    // Blocked and ignored signals are inherited by a spawned program; the empty mask and the
    // default set undo that, and take effect only through the flags set below.
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // Group 0 makes a new group whose id is the child's own pid.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(
        &attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // argv needs writable strings, hence the copies.
    std::string name = program, url = argument;
    char* argv[] = {name.data(), url.data(), nullptr};
    const int result = posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself rather than setting errno.
    if (result != 0) {
        log("Desktop host: \"%s\" could not be started: %s", program.c_str(),
            std::strerror(result));
        return false;
    }
    return true;
}

}  // namespace

// The first non-empty candidate decides alone: LC_ALL "C" with LANG "de_DE" gives "en". The letter
// tests stop at the terminator, so the third character is read only when two letters precede it.
// "fil_PH" has a letter there and also gives "en".
std::string languageFromLocale(const char* lcAll, const char* lcMessages, const char* lang) {
    const char* name = nullptr;
    for (const char* candidate : {lcAll, lcMessages, lang}) {
        if (candidate && *candidate) {
            name = candidate;
            break;
        }
    }
    // "fr_FR.UTF-8", "de_DE@euro", "pt-BR", "fr": two letters, then the end or a separator.
    if (!name || !asciiLetter(name[0]) || !asciiLetter(name[1])) return "en";
    const char after = name[2];
    if (after != '\0' && after != '_' && after != '.' && after != '@' && after != '-') return "en";
    return {lower(name[0]), lower(name[1])};
}

std::string deviceLanguage() {
    return languageFromLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                              std::getenv("LANG"));
}

bool anyRoutableInterface(const std::vector<NetworkInterface>& interfaces) {
    for (const NetworkInterface& i : interfaces) {
        if (!i.up || i.loopback) continue;
        if (i.family != AF_INET && i.family != AF_INET6) continue;
        if (!linkLocal(i)) return true;
    }
    return false;
}

bool hasNetworkConnection() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        // Nothing to go on: let the game try, as a phone without the check would.
        return true;
    }
    std::vector<NetworkInterface> interfaces;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        interfaces.push_back(describe(*entry));
    }
    // describe() copied the address bytes, so the list can go before the check.
    freeifaddrs(list);
    return anyRoutableInterface(interfaces);
}

bool isOpenableUrl(const std::string& url) {
    return isWebAddress(url);
}

bool openUrl(const std::string& url, const std::string& opener) {
    if (!isOpenableUrl(url)) {
        log("Desktop host: not opening \"%.200s\": only http and https addresses are opened",
            url.c_str());
        return false;
    }
    pid_t pid = -1;
    if (!spawnDetached(opener, url, pid)) return false;
    // Openers may take a while (or stay while the browser runs); the wait for their end
    // happens away from the frame loop, so no exited opener lingers.
    std::thread([pid] {
        // A signal can interrupt the wait, so EINTR tries again; any other result ends the thread.
        // The pid is captured by value because openUrl has returned by then.
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

void registerHostMethods(const HostOptions& options) {
    Host& host = Host::get();
    const std::string language = options.language;
    host.setDeviceLanguage(language.empty() ? deviceLanguage() : language);
    host.registerMethod(kHostClass, "getLanguageJNI", "()Ljava/lang/String;",
                        [language](const HostArgs&) {
                            // Without a set language the environment is read again at each call.
                            return HostValue{language.empty() ? deviceLanguage() : language};
                        });
    host.registerMethod(kHostClass, "isConnected", "()Z",
                        [](const HostArgs&) { return HostValue{hasNetworkConnection()}; });
    // Copied because the callback outlives options, which may be a temporary.
    const std::string opener = options.opener;
    host.registerMethod(kHostClass, "openUrlJNI", "(Ljava/lang/String;)V",
                        [opener](const HostArgs& args) {
                            openUrl(hostString(args.empty() ? HostValue{} : args[0]), opener);
                            return HostValue{};
                        });
    registerGameMethods(options);
    WebViewOptions web;
    web.opener = opener;
    registerWebViewMethods(web);
}

}  // namespace eng::desktop
