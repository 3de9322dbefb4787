/*
 * Answers host calls with browser functions. registerHostMethods puts lambdas into the Host
 * registry; they read their arguments as strings, call small JavaScript functions and wrap the
 * outcome in a HostValue. The language override is copied into its lambda at registration, so it
 * stays valid after registration returns.
 */
#include "platform/web/WebHost.h"

#include <emscripten.h>

#include <cctype>
#include <cstdlib>

#include "engine/Host.h"
#include "engine/Log.h"

namespace eng::web {
namespace {

// The returned buffer is allocated on the module's heap and belongs to the caller, who must free
// it.
EM_JS(char*, web_browser_language, (), {
    const tag = (navigator.languages && navigator.languages[0]) || navigator.language || "";
    const n = lengthBytesUTF8(tag) + 1;
    const p = _malloc(n);
    stringToUTF8(tag, p, n);
    return p;
});

// Only an explicit false counts as offline; a browser that leaves the property undefined reads as
// online.
EM_JS(int, web_online, (), { return navigator.onLine === false ? 0 : 1; });

EM_JS(void, web_open_tab, (const char* url), {
    window.open(UTF8ToString(url), "_blank", "noopener,noreferrer");
});

EM_JS(void, web_track, (const char* event, const char* first, const char* second), {
    console.log("morselmaw analytics: " + JSON.stringify([UTF8ToString(event), UTF8ToString(first),
                                                          UTF8ToString(second)]));
});

// An argument the caller left out is read as a default HostValue, never past the end of the list.
std::string arg(const HostArgs& args, size_t i) {
    return hostString(i < args.size() ? args[i] : HostValue{});
}

}  // namespace

std::string languageFromTag(const std::string& tag) {
    // A third letter means a longer language code, which cutting would turn into another language:
    // "fil-PH" gives "en", not "fi".
    if (tag.size() < 2 || !std::isalpha(static_cast<unsigned char>(tag[0])) ||
        !std::isalpha(static_cast<unsigned char>(tag[1])) ||
        (tag.size() > 2 && std::isalpha(static_cast<unsigned char>(tag[2])))) {
        return "en";
    }
    std::string code = tag.substr(0, 2);
    for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return code;
}

void registerHostMethods(const std::string& language) {
    Host& host = Host::get();
    host.registerMethod(kHostClass, "getLanguageJNI", "()Ljava/lang/String;",
                        [language](const HostArgs&) {
                            // The override is answered exactly as given, without going through
                            // languageFromTag.
                            if (!language.empty()) return HostValue{language};
                            char* tag = web_browser_language();
                            const std::string code = languageFromTag(tag ? tag : "");
                            std::free(tag);
                            return HostValue{code};
                        });
    host.registerMethod(kHostClass, "isConnected", "()Z",
                        [](const HostArgs&) { return HostValue{web_online() != 0}; });
    host.registerMethod(kHostClass, "openUrlJNI", "(Ljava/lang/String;)V", [](const HostArgs& a) {
        const std::string url = arg(a, 0);
        // The check comes before window.open, so an address with another scheme is only logged.
        if (isWebAddress(url)) {
            web_open_tab(url.c_str());
        } else {
            log("Web: address not opened: \"%s\"", url.c_str());
        }
        return HostValue{};
    });
    host.registerMethod(kHostClass, "trackJNI",
                        "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
                        [](const HostArgs& a) {
                            web_track(arg(a, 0).c_str(), arg(a, 1).c_str(), arg(a, 2).c_str());
                            return HostValue{};
                        });
}

}  // namespace eng::web
