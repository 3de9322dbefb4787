#pragma once
// The desktop backend: one SDL2 window with an OpenGL ES 2.0 context, the GLES renderer
// installed as the engine's renderer, OpenAL sound when the machine has an output, and
// the window's events turned into the engine's:
//   - the drawable size (pixels) is the stage's frame size; drawable ÷ window size is its
//     content scale (set at start and whenever the window moves to a screen of another
//     density); a window taller than wide is portrait;
//   - the left mouse button and real touches are the single touch, in scene points;
//   - Escape and the Android back key are the back key;
//   - closing the window ends the stage;
//   - minimising or losing the focus is the background, restoring it the foreground.
// Main thread only; one Desktop at a time. Like the headless backend it resets nothing
// of the game: the application launches through launch() and runs through run().
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/Geometry.h"
#include "engine/Stage.h"
#include "platform/desktop/FramePacer.h"
#include "platform/desktop/GlesRenderer.h"

struct SDL_Window;
union SDL_Event;

namespace eng {
class AudioDevice;
}

namespace eng::desktop {

class OpenAlDevice;

struct DesktopOptions {
    std::string title = "Morselmaw";
    int width = 480, height = 800;  // window size in screen units
    bool resizable = true;
    bool highDpi = true;
    bool vsync = true;
    bool hidden = false;
    // Opens the named OpenAL output ("" = the system's default). Without one, the engine
    // keeps its recording audio device and the game runs silent.
    bool audio = true;
    std::string audioDevice;
    // Makes the drawing context anew on every return from the background, as a phone
    // does, so the re-upload and shader rebuild paths run on the desktop too.
    bool newContextOnForeground = false;
    // Bytes of pictures uploaded to the GPU per frame at most (GlesRenderer::
    // setUploadBudget); 0 uploads each whole at its first draw, so that a single frame
    // already shows every picture (tests and screenshots want that).
    size_t uploadBytesPerFrame = 0;
};

class Desktop {
public:
    explicit Desktop(DesktopOptions options = {});
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    // Whether the window and its context exist; error() says why not.
    bool ok() const { return mWindow != nullptr && mContext != nullptr; }
    const std::string& error() const { return mError; }

    // Runs the application's launch hook; false when it refused to start.
    bool launch(AppHooks& hooks);
    // Handles every window, input and application event queued since the last call.
    void pumpEvents();
    // Advances the stage by dt seconds and draws; the frame is presented unless a
    // screenshot wants to read it first (then call present()).
    void frame(double dt, bool present = true);
    void present();
    // Frames in real time until the stage ends, each paced by paceFrame(). In the
    // background no frames run and the loop waits for events.
    void run();
    // Sleeps until the next frame is due: one pace interval (the larger of the display's
    // refresh interval and the stage's frame interval) after the last frame() began.
    // Nothing when the frame and its swap already took that long, as with vsync.
    void paceFrame();
    double paceInterval() const { return mPacer.interval(); }
    // Writes the last drawn frame, before it was presented, as an opaque PNG.
    bool saveScreenshot(const std::string& path);

    GlesRenderer& renderer() { return *mRenderer; }
    // When the window showed its first frame (cleared to the stage's colour as soon as it
    // existed, before the game was launched).
    std::chrono::steady_clock::time_point firstFrameShown() const { return mFirstFrameShown; }
    Size windowSize() const;
    // Asks for a new window size (screen units); the frame follows with the resize event.
    void setWindowSize(int width, int height);
    Size drawableSize() const;
    bool portrait() const { return mPortrait; }
    // Told whenever the window's orientation changes, and once at once with the current.
    void setOrientationListener(std::function<void(bool portrait)> listener);
    bool audioOpened() const { return mAudio != nullptr; }

    // Makes the drawing context anew, as after a lost surface or a GPU reset: every
    // texture uploads and every program links again at the next frame.
    bool recreateContext();

    // ---- synthetic events, queued like the real ones (tests) ----
    // Move drags with the button held; Hover moves with it up.
    enum class Phase { Down, Move, Up, Hover };
    enum class WindowChange { Minimised, Restored, FocusLost, FocusGained, Closed };
    // Window units from the top-left corner.
    void pushMouse(Phase phase, float x, float y);
    // Normalised 0..1 over the window, from the top-left corner.
    void pushFinger(Phase phase, int64_t finger, float x, float y);
    void pushBackKey(bool androidBack = false);
    void pushWindow(WindowChange change);

private:
    bool openWindow();
    bool makeContext();
    void openAudio();
    void updateFrameSize();
    void handle(const SDL_Event& event);
    void handleWindow(const SDL_Event& event);
    void handlePointer(const SDL_Event& event);
    void toBackground();
    void toForeground();
    Vec2 framePixels(float windowX, float windowY) const;
    // Drops the pictures no screen has shown for a while and gives freed memory back.
    void trimMemory();
    void showFirstFrame();

    DesktopOptions mOptions;
    std::string mError;
    bool mSdlStarted = false;
    SDL_Window* mWindow = nullptr;
    void* mContext = nullptr;
    std::unique_ptr<GlesRenderer> mRenderer;
    std::unique_ptr<OpenAlDevice> mAudio;
    AudioDevice* mPreviousAudio = nullptr;
    std::function<void(bool)> mOnOrientation;
    bool mPortrait = true;
    bool mOrientationKnown = false;
    float mDensity = 0;  // drawable pixels per window unit
    bool mMinimised = false;
    bool mMouseDown = false;
    bool mDrewLastFrame = false;
    bool mRestartClock = true;
    FramePacer mPacer;
    int mRefreshHz = 0;  // the display's, 0 when unknown
    size_t mTexturesAtTrim = 0;
    std::chrono::steady_clock::time_point mFirstFrameShown;
};

}  // namespace eng::desktop
