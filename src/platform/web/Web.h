#pragma once
// The browser backend: one full-window canvas with a WebGL 1 context drawn by the same
// OpenGL ES 2 renderer as the desktop, frames on the browser's animation frames, and the
// page's events turned into the engine's:
//   - the canvas's drawing-buffer size (CSS size × device pixel ratio) is the stage's
//     frame size, the pixel ratio its content scale; a canvas taller than wide is
//     portrait; a resized window resizes the canvas;
//   - the left mouse button and the first finger on the canvas are the single touch;
//   - Escape is the back key;
//   - a hidden page is the background, a visible one the foreground;
//   - a lost WebGL context is made again and everything uploads anew.
// Sound goes through Web Audio (WebAudio.h); the writable directory lives in the
// browser's persistent storage and is saved after every write (WebStorage.h).
// Main thread only; one Web at a time.
#include <memory>
#include <string>

#include "engine/Geometry.h"
#include "engine/Stage.h"

namespace eng::desktop {
class GlesRenderer;
}

namespace eng::web {

class WebAudioDevice;

struct WebOptions {
    std::string canvas = "#canvas";  // CSS selector of the canvas element
    bool audio = true;
};

// Figures the page can read (window.morselmawStats) and the tests wait on.
struct WebStats {
    long frames = 0;
    double firstFrameMs = -1;  // from the page's start to the first presented frame
    double fps = 0;            // frames in the last whole second
    int drawCalls = 0;
};

class Web {
public:
    explicit Web(WebOptions options = {});
    ~Web();
    Web(const Web&) = delete;
    Web& operator=(const Web&) = delete;

    bool ok() const { return mContext != 0; }
    const std::string& error() const { return mError; }

    bool launch(AppHooks& hooks);
    // Hands the frame loop to the browser; returns at once (the page keeps running).
    void run();
    // One frame of dt seconds (the loop calls it; tests may too).
    void frame(double dt);

    desktop::GlesRenderer& renderer() { return *mRenderer; }
    Size canvasPixels() const;
    const WebStats& stats() const { return mStats; }

    // ---- event handlers, called from the page's callbacks ----
    enum class Phase { Down, Move, Up, Cancel };
    // CSS pixels from the canvas's top-left corner.
    void pointer(Phase phase, int id, double cssX, double cssY);
    void backKey();
    void visibility(bool hidden);
    void resized();
    void contextLost();
    void contextRestored();

private:
    bool makeContext();
    void tick(double nowMs);
    static int onAnimationFrame(double nowMs, void* self);

    WebOptions mOptions;
    std::string mError;
    int mContext = 0;  // EMSCRIPTEN_WEBGL_CONTEXT_HANDLE
    std::unique_ptr<desktop::GlesRenderer> mRenderer;
    std::unique_ptr<WebAudioDevice> mAudio;
    bool mPortrait = true;
    bool mOrientationKnown = false;
    float mDensity = 0;
    bool mMouseDown = false;
    double mLastMs = -1;
    double mSecondStartMs = -1;
    long mFramesThisSecond = 0;
    bool mContextGone = false;
    WebStats mStats;
};

}  // namespace eng::web
