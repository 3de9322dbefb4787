// The host methods a phone answers with its SDKs and its store, answered on a desktop:
// nothing to push, no phone applications, analytics into a local file, the update as the
// game's own dialog, and the social network through a replaceable handler.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "engine/Clock.h"
#include "engine/Files.h"
#include "engine/Host.h"
#include "engine/Log.h"
#include "engine/Stage.h"
#include "platform/desktop/DesktopHost.h"

namespace eng::desktop {
namespace {

// Each method name and signature is bound to a lambda that reads its arguments by position and
// returns a HostValue. Option values are copied into the lambdas at registration, while the social
// handler is looked up at call time and can be replaced later. Tracking runs through
// analyticsPath, analyticsLine and appendAnalytics, whose shared mutex keeps writers apart. The
// default social handler answers connect, disconnect and share through Host reports rather than
// return values.
constexpr const char* kText = "()Ljava/lang/String;";
constexpr const char* kOneText = "(Ljava/lang/String;)V";
constexpr const char* kThreeTexts = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";

// Returned by reference so that setSocialHandler can assign through it; the local static is built
// on first use, whatever the order of static initialisation.
std::shared_ptr<SocialHandler>& installedSocial() {
    static std::shared_ptr<SocialHandler> handler;
    return handler;
}

// An argument the caller left out reads as empty text instead of indexing past the end.
std::string arg(const HostArgs& args, size_t i) {
    return i < args.size() ? hostString(args[i]) : std::string();
}

std::string field(const std::string& value) {
    // Cut before a character that would not fit whole.
    size_t cut = std::min(value.size(), kAnalyticsFieldMaxBytes);
    // UTF-8 continuation bytes look like 10xxxxxx. If the limit falls on the third byte of a
    // character, cut steps back two bytes to its lead byte, and the whole character is dropped. A
    // value that fits has cut equal to its size, so nothing is read past the end.
    while (cut > 0 && cut < value.size() && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    std::string out = value.substr(0, cut);
    for (char& c : out) {
        const auto byte = static_cast<unsigned char>(c);
        // Tabs and newlines separate the log's columns and records, so leaving them in would split
        // an event. The unsigned byte keeps UTF-8 bytes from 0x80 up from comparing as negative
        // and being blanked.
        if (byte < 0x20 || byte == 0x7f) c = ' ';
    }
    return out;
}

std::string analyticsPath(const HostOptions& options) {
    if (!options.analyticsLog.empty()) return options.analyticsLog;
    const std::string& dir = Files::get().writableDir();
    // The empty path makes appendAnalytics return false, and the check also has to come before
    // dir.back(), which needs a non-empty string.
    if (dir.empty()) return {};
    return dir + (dir.back() == '/' ? "" : "/") + kAnalyticsLogName;
}

std::mutex& analyticsMutex() {
    static std::mutex m;
    return m;
}

}  // namespace

void SocialHandler::connect() {
    Host::get().report("fbConnectStatusCallback", {std::string()});
}

void SocialHandler::disconnect() {
    Host::get().report("fbConnectStatusCallback", {std::string()});
}

void SocialHandler::share(const std::string&, const std::string&, const std::string&) {
    Host::get().report("fbShareCancel");
}

void setSocialHandler(std::shared_ptr<SocialHandler> handler) {
    // Installing null brings back the default handler, since socialHandler falls back whenever the
    // pointer is empty.
    installedSocial() = std::move(handler);
}

SocialHandler& socialHandler() {
    static SocialHandler none;
    // The reference carries no ownership, so callers fetch it for each call instead of keeping it
    // across a replacement.
    return installedSocial() ? *installedSocial() : none;
}

std::string analyticsLine(double epochSeconds, const std::string& event, const std::string& value1,
                          const std::string& value2) {
    // The cast drops the fraction: 0.9 is stamped 1970-01-01T00:00:00Z.
    const auto seconds = static_cast<time_t>(epochSeconds);
    tm utc{};
    gmtime_r(&seconds, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return std::string(stamp) + "\t" + field(event) + "\t" + field(value1) + "\t" +
           field(value2) + "\n";
}

bool appendAnalytics(const std::string& path, const std::string& line) {
    if (path.empty()) return false;
    std::lock_guard<std::mutex> lock(analyticsMutex());
    struct stat st {};
    // Rotation happens before the write, and only if this line would take the file past the limit;
    // landing exactly on it is allowed. A failed stat, as for a file not yet made, skips it.
    if (stat(path.c_str(), &st) == 0 && st.st_size + static_cast<long>(line.size()) >
                                            kAnalyticsLogMaxBytes) {
        const std::string older = path + ".1";
        // One older log is kept, as rename replaces an earlier ".1" on POSIX. If it fails, the
        // line still goes to the current file.
        if (std::rename(path.c_str(), older.c_str()) != 0) {
            log("Desktop host: the analytics log %s could not be moved aside", path.c_str());
        }
    }
    std::FILE* f = std::fopen(path.c_str(), "a");
    if (!f) {
        log("Desktop host: the analytics log %s cannot be written", path.c_str());
        return false;
    }
    const bool ok = std::fwrite(line.data(), 1, line.size(), f) == line.size();
    // fclose stands first so the file is closed even after a short write; its result counts
    // because buffered bytes may only fail to reach the disk here.
    return std::fclose(f) == 0 && ok;
}

void registerGameMethods(const HostOptions& options) {
    Host& host = Host::get();
    const std::string cls = kHostClass;
    host.registerMethod(cls, "getPushTokenJNI", kText,
                        [](const HostArgs&) { return HostValue{std::string()}; });
    const std::string params = options.urlSchemeParams;
    host.registerMethod(cls, "getUrlSchemeParamsJNI", kText,
                        [params](const HostArgs&) { return HostValue{params}; });
    host.registerMethod(cls, "appIsInstalledJNI", "(Ljava/lang/String;Ljava/lang/String;)Z",
                        [](const HostArgs&) { return HostValue{false}; });
    // The path is worked out again for each event, and a failed write is not passed on to the
    // game.
    host.registerMethod(cls, "trackJNI", kThreeTexts, [options](const HostArgs& a) {
        appendAnalytics(analyticsPath(options),
                        analyticsLine(clockNow(), arg(a, 0), arg(a, 1), arg(a, 2)));
        return HostValue{};
    });
    const auto showUpdate = options.showUpdate;
    host.registerMethod(cls, "forceUpdateJNI", kOneText, [showUpdate](const HostArgs& a) {
        // No store screen covers the game here: the game stays on screen with its message.
        Stage::get().startRendering();
        if (showUpdate) {
            showUpdate(arg(a, 0));
        } else {
            log("Desktop host: a mandatory update: %s", arg(a, 0).c_str());
        }
        return HostValue{};
    });

    // The handler is fetched inside the lambda, so one installed after registration is used too.
    host.registerMethod(cls, "fbIsConnectedJNI", "()Z",
                        [](const HostArgs&) { return HostValue{socialHandler().isConnected()}; });
    host.registerMethod(cls, "fbConnectJNI", "()V", [](const HostArgs&) {
        socialHandler().connect();
        return HostValue{};
    });
    host.registerMethod(cls, "fbDisconnectJNI", "()V", [](const HostArgs&) {
        socialHandler().disconnect();
        return HostValue{};
    });
    host.registerMethod(cls, "fbShareJNI", kThreeTexts, [](const HostArgs& a) {
        socialHandler().share(arg(a, 0), arg(a, 1), arg(a, 2));
        return HostValue{};
    });
    host.registerMethod(cls, "fbShareRequestPublishPermissionJNI", "()Z", [](const HostArgs&) {
        return HostValue{socialHandler().publishPermission()};
    });
    host.registerMethod(cls, "fbShareLevelPlayJNI", kOneText, [](const HostArgs& a) {
        socialHandler().publishLevelPlay(arg(a, 0));
        return HostValue{};
    });
}

}  // namespace eng::desktop
