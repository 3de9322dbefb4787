// The browser host: the game on a full-window canvas of the page that loaded it. The game
// server is the one that served the page. The page's address may carry options, which it
// hands over as arguments:
//   ?lang=fr|en     answers the game's question for the device language
//   ?level=N        opens level N's start dialog once the game has started
//   ?autoplay=1     plays the hinted moves and presses the dialogs' main buttons
//   ?seed=S         the boards' randomness starts from S
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/ZuAppDelegate.h"
#include "engine/Files.h"
#include "engine/Http.h"
#include "engine/Stage.h"
#include "game/ZuJellyLevelScreenLaunch.h"
#include "platform/web/Web.h"
#include "platform/web/WebHost.h"
#include "platform/web/WebHttp.h"
#include "platform/web/WebStorage.h"
#include "utils/ZuRand.h"

namespace {

EM_JS(char*, web_page_origin, (), {
    const origin = window.location.origin;
    const n = lengthBytesUTF8(origin) + 1;
    const p = _malloc(n);
    stringToUTF8(origin, p, n);
    return p;
});

EM_JS(void, web_report_failure, (const char* why), {
    console.error("morselmaw: " + UTF8ToString(why));
    if (typeof window.morselmawFailed === "function") window.morselmawFailed(UTF8ToString(why));
});

struct Options {
    std::string language;
    long level = 0;
    bool autoplay = false;
    bool seeded = false;
    long seed = 0;
};

bool parseLong(const char* text, long& out) {
    char* end = nullptr;
    out = std::strtol(text, &end, 10);
    return end && end != text && *end == '\0';
}

// Unknown or malformed options are reported and left out: a page address is easy to get
// wrong and the game still starts.
Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i], value = argv[i + 1];
        long n = 0;
        if (name == "lang" && (value == "fr" || value == "en")) {
            o.language = value;
        } else if (name == "level" && parseLong(value.c_str(), n) && n > 0) {
            o.level = n;
        } else if (name == "autoplay") {
            o.autoplay = value != "0";
        } else if (name == "seed" && parseLong(value.c_str(), n)) {
            o.seed = n;
            o.seeded = true;
        } else {
            std::fprintf(stderr, "morselmaw: option %s=%s ignored\n", name.c_str(), value.c_str());
        }
    }
    return o;
}

// Lives as long as the page: main() returns while the browser runs the frames.
std::unique_ptr<eng::web::Web> gWeb;
std::unique_ptr<ZuAppDelegate> gApp;

}  // namespace

int main(int argc, char** argv) {
    const Options o = parse(argc, argv);
    eng::Files& files = eng::Files::get();
    // The page's package puts the art and the data files there.
    files.setSearchPaths({"/assets", "/data"});
    files.setWritableDir(eng::web::kWritableDir);
    eng::web::registerHostMethods(o.language);
    eng::Http::get().setTransport(eng::web::makeFetchTransport);
    gWeb = std::make_unique<eng::web::Web>();
    if (!gWeb->ok()) {
        web_report_failure(gWeb->error().c_str());
        return 1;
    }
    char* origin = web_page_origin();
    gApp = std::make_unique<ZuAppDelegate>(origin ? origin : "");
    std::free(origin);
    if (o.seeded) ZuRandSeed(o.seed);
    ZuJellyAppFollowStageSize();
    if (o.level > 0) ZuJellyAppOpenLevelWhenReady(o.level);
    if (o.autoplay) ZuJellyAppAutoplay(true);
    if (!gWeb->launch(*gApp)) {
        web_report_failure("the game refused to start");
        return 1;
    }
    eng::web::keepWritableDirSaved();
    gWeb->run();
    return 0;
}
