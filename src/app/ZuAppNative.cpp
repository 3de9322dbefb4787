/*
 * Connects the host's drawing surface to the engine's stage. The delegate doubles as the record
 * that a first call was made: without one ZuAppNativeInit launches, with one it restores drawing
 * and resumes.
 */
#include "app/ZuAppNative.h"

#include <memory>

#include "app/ZuAppDelegate.h"
#include "engine/Log.h"
#include "engine/Render.h"
#include "engine/Stage.h"
#include "ui/ZuShaders.h"
#include "utils/ZuUtilsTrace.h"

namespace {

constexpr const char* kTraceFile = "app/ZuAppNative";

// Owns the delegate; the stage is handed only a raw pointer.
std::unique_ptr<ZuAppDelegate>& delegate() {
    static std::unique_ptr<ZuAppDelegate> d;
    return d;
}

bool& running() {
    static bool r = false;
    return r;
}

}  // namespace

bool ZuAppNativeInit(int width, int height, const std::string& serverHost) {
    ZuTraceScope trace(kTraceFile, "nativeInit", 0);
    eng::Stage& stage = eng::Stage::get();
    if (width > 0 && height > 0) {
        stage.setFrameSize(eng::Size(static_cast<float>(width), static_cast<float>(height)));
    }
    if (delegate()) {
        // Renderer objects are forgotten before the shaders are rebuilt and the game resumes, so
        // neither meets handles of the lost context.
        eng::renderer().contextLost();
        ZuShadersRebuild(stage.scene());
        // The come-to-foreground notification, whether or not the host said it went away.
        if (stage.inBackground()) {
            stage.enterForeground();
        } else {
            delegate()->willEnterForeground();
        }
        // Still the first launch's result: a failed start is not retried until ZuAppNativeReset.
        return running();
    }
    delegate() = std::make_unique<ZuAppDelegate>(serverHost);
    // Installed before launch, which reports through these hooks.
    stage.setHooks(delegate().get());
    running() = stage.launch();
    if (!running()) eng::log("nativeInit: the application did not start");
    return running();
}

bool ZuAppNativeRunning() {
    return running();
}

void ZuAppNativeReset() {
    // Unhooked before the delegate is destroyed, or the stage would keep a dangling pointer; hooks
    // installed by others stay.
    if (eng::Stage::get().hooks() == delegate().get()) eng::Stage::get().setHooks(nullptr);
    delegate().reset();
    running() = false;
}
