/*
 * Copies the in-memory writable directory to persistent storage when the Files generation has
 * moved since the last save request. The ticker system and the page's hide events both end in
 * saveWritableDir. The save itself is asynchronous, with its state kept on the window object.
 */
#include "platform/web/WebStorage.h"

#include <emscripten.h>

#include <cstdint>

#include "engine/Files.h"
#include "engine/Ticker.h"

namespace eng::web {
namespace {

uint64_t gSavedGeneration = 0;

// One save at a time; a save asked for meanwhile runs when the current one is over.
EM_JS(void, web_storage_save, (), {
    const s = window.morselmawStorage || (window.morselmawStorage = {busy : false, again : false, saves : 0});
    const run = function() {
        s.busy = true;
        // Cleared before the sync starts, so a request made during it is still seen when it ends.
        s.again = false;
        FS.syncfs(false, function(err) {
            s.busy = false;
            if (err) {
                console.warn("morselmaw: the saved games could not be stored: " + err);
            } else {
                s.saves += 1;
            }
            if (s.again) run();
        });
    };
    if (s.busy) {
        // Requests during a save merge: three calls while busy cause one further run.
        s.again = true;
    } else {
        run();
    }
});

EM_JS(int, web_storage_saves, (), {
    return window.morselmawStorage ? window.morselmawStorage.saves : 0;
});

EM_JS(void, web_storage_on_hide, (), {
    document.addEventListener("visibilitychange", function() {
        if (document.visibilityState === "hidden") _morselmaw_storage_save();
    });
    window.addEventListener("pagehide", function() { _morselmaw_storage_save(); });
});

}  // namespace

void saveWritableDir() {
    gSavedGeneration = Files::get().generation();
    web_storage_save();
}

int writableDirSaves() {
    return web_storage_saves();
}

void keepWritableDirSaved() {
    // The present content is the baseline, so the first tick saves nothing unless a file has
    // changed.
    gSavedGeneration = Files::get().generation();
    web_storage_on_hide();
    ticker().addSystem("web.storage", [](float) {
        if (Files::get().generation() != gSavedGeneration) saveWritableDir();
    });
}

}  // namespace eng::web

extern "C" EMSCRIPTEN_KEEPALIVE void morselmaw_storage_save() {
    eng::web::saveWritableDir();
}
