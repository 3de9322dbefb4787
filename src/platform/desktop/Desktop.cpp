// Window, drawing context and frame loop of the desktop backend.
#include "platform/desktop/Desktop.h"

#include <GLES2/gl2.h>
#include <SDL.h>

#include <malloc.h>
#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#define MORSELMAW_LEAK_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MORSELMAW_LEAK_CHECKER 1
#endif
#endif
#if defined(MORSELMAW_LEAK_CHECKER)
#include <dlfcn.h>
#include <link.h>
#include <sanitizer/lsan_interface.h>

#include <cstring>
#endif

#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/TextureStore.h"
#include "platform/desktop/OpenAlDevice.h"

namespace eng::desktop {
namespace {

// What the system libraries allocate while they start (the GL driver probed and
// unloaded again, the session bus) lives until the process ends and is no leak of ours;
// the leak checker leaves it out. A no-op in builds without the checker.
class DriverStartup {
public:
#if defined(MORSELMAW_LEAK_CHECKER)
    DriverStartup() {
        __lsan_disable();
    }
    ~DriverStartup() {
        __lsan_enable();
    }
#else
    DriverStartup() {}
#endif
    DriverStartup(const DriverStartup&) = delete;
    DriverStartup& operator=(const DriverStartup&) = delete;
};

// The GL driver is unloaded at exit, before the leak checker looks; what its globals
// still pointed to then looks leaked. Pinning the loaded driver keeps those globals in
// view. Only in builds with the checker.
void pinDrivers() {
#if defined(MORSELMAW_LEAK_CHECKER)
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const char* name = info->dlpi_name;
            if (name && (std::strstr(name, "_dri.so") || std::strstr(name, "libgallium"))) {
                dlopen(name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            }
            return 0;
        },
        nullptr);
#endif
}

}  // namespace

Desktop::Desktop(DesktopOptions options) : mOptions(std::move(options)) {
    // Pictures are large short-lived blocks (decoded on worker threads, then copied by the
    // GL driver). Left to itself, malloc raises its mapping threshold at the first such
    // free and serves the later ones from the heap, where freed blocks stay resident;
    // a fixed threshold keeps them mapped, so they go back to the system when freed.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    // Touches are handled as touches; SDL must not make mouse clicks of them, nor the
    // other way round.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    const DriverStartup startup;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        mError = std::string("SDL could not start: ") + SDL_GetError();
        log("Desktop: %s", mError.c_str());
        return;
    }
    mSdlStarted = true;
    if (!openWindow()) {
        log("Desktop: %s", mError.c_str());
        return;
    }
    mRenderer = std::make_unique<GlesRenderer>();
    setRenderer(mRenderer.get());
    mRenderer->setUploadBudget(mOptions.uploadBytesPerFrame);
    // Drawables must keep their pixels so the renderer can upload them; they are decoded
    // on worker threads while a screen is built and uploaded by the frame that draws them.
    TextureStore::get().setKeepPixels(true);
    TextureStore::get().setDecodeInBackground(true);
    updateFrameSize();
    // The window shows a frame of its own at once, before the game builds its first
    // screen, rather than whatever the system leaves in a new window.
    showFirstFrame();
    if (mOptions.audio) openAudio();
}

void Desktop::showFirstFrame() {
    if (!ok()) return;
    const Color4 clear = Stage::get().renderView().clear;
    glClearColor(clear.r / 255.0f, clear.g / 255.0f, clear.b / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(mWindow);
    mFirstFrameShown = std::chrono::steady_clock::now();
}

Desktop::~Desktop() {
    TextureStore::get().setDecodeInBackground(false);
    if (mAudio) {
        mAudio->uninstall();
        mAudio.reset();
    }
    // The renderer deletes its GL objects, so the context must still be there.
    if (mRenderer) {
        if (&eng::renderer() == mRenderer.get()) setRenderer(nullptr);
        mRenderer.reset();
    }
    if (mContext) SDL_GL_DeleteContext(mContext);
    if (mWindow) SDL_DestroyWindow(mWindow);
    if (mSdlStarted) SDL_Quit();
}

bool Desktop::openWindow() {
    // EGL is what the phone and browser builds will have; GLX stays the fallback.
    for (const char* forceEgl : {"1", "0"}) {
        SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, forceEgl);
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        Uint32 flags = SDL_WINDOW_OPENGL;
        flags |= mOptions.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
        if (mOptions.resizable) flags |= SDL_WINDOW_RESIZABLE;
        if (mOptions.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
        mWindow =
            SDL_CreateWindow(mOptions.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             std::max(1, mOptions.width), std::max(1, mOptions.height), flags);
        if (mWindow && makeContext()) return true;
        mError = std::string("no OpenGL ES 2.0 window: ") + SDL_GetError();
        if (mWindow) SDL_DestroyWindow(mWindow);
        mWindow = nullptr;
    }
    return false;
}

bool Desktop::makeContext() {
    const DriverStartup startup;
    mContext = SDL_GL_CreateContext(mWindow);
    if (!mContext) return false;
    if (SDL_GL_MakeCurrent(mWindow, mContext) != 0) {
        SDL_GL_DeleteContext(mContext);
        mContext = nullptr;
        return false;
    }
    if (mOptions.vsync) SDL_GL_SetSwapInterval(1);
    pinDrivers();
    return true;
}

bool Desktop::recreateContext() {
    if (!mWindow) return false;
    if (mRenderer) mRenderer->contextLost();
    if (mContext) SDL_GL_DeleteContext(mContext);
    mContext = nullptr;
    if (!makeContext()) {
        mError = std::string("the drawing context could not be made again: ") + SDL_GetError();
        log("Desktop: %s", mError.c_str());
        return false;
    }
    mDrewLastFrame = false;
    return true;
}

void Desktop::openAudio() {
    mAudio = OpenAlDevice::open(mOptions.audioDevice);
    if (!mAudio) return;  // the engine's recording device stays: a silent game
    mAudio->install();
}

bool Desktop::launch(AppHooks& hooks) {
    Stage::get().setHooks(&hooks);
    return Stage::get().launch();
}

Size Desktop::windowSize() const {
    int w = 0, h = 0;
    if (mWindow) SDL_GetWindowSize(mWindow, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

void Desktop::setWindowSize(int width, int height) {
    if (mWindow) SDL_SetWindowSize(mWindow, std::max(1, width), std::max(1, height));
}

Size Desktop::drawableSize() const {
    int w = 0, h = 0;
    if (mWindow) SDL_GL_GetDrawableSize(mWindow, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

void Desktop::setOrientationListener(std::function<void(bool portrait)> listener) {
    mOnOrientation = std::move(listener);
    if (mOnOrientation && mOrientationKnown) mOnOrientation(mPortrait);
}

void Desktop::updateFrameSize() {
    const Size window = windowSize(), pixels = drawableSize();
    if (pixels.width <= 0 || pixels.height <= 0) return;
    Stage& stage = Stage::get();
    // The game may choose its own content scale (for its art); it is only replaced when
    // the window's pixel density itself changes.
    const float density = window.width > 0 ? pixels.width / window.width : 1.0f;
    if (density != mDensity) {
        mDensity = density;
        stage.setContentScale(density);
    }
    if (stage.frameSize() != pixels) stage.setFrameSize(pixels);
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(mWindow);
    mRefreshHz =
        display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
    const bool portrait = pixels.height > pixels.width;
    if (mOrientationKnown && portrait == mPortrait) return;
    mPortrait = portrait;
    mOrientationKnown = true;
    if (mOnOrientation) mOnOrientation(mPortrait);
}

namespace {

// How long a picture no screen shows stays cached, in frame time: long enough for a
// dialog opened again or the next level's screen to find it.
constexpr double kIdleTextureSeconds = 5;

double secondsNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

void Desktop::frame(double dt, bool presentNow) {
    if (!ok()) return;
    mPacer.frameBegins(secondsNow());
    Stage& stage = Stage::get();
    stage.frame(dt);
    // Twice a second, pictures no screen has shown for a while leave the texture cache.
    if (stage.frameCount() % 30 == 0) trimMemory();
    mDrewLastFrame = stage.isRendering() && !stage.inBackground();
    if (presentNow) present();
}

void Desktop::present() {
    // Swapping a frame that was not drawn would show whatever the buffer held.
    if (ok() && mDrewLastFrame) SDL_GL_SwapWindow(mWindow);
}

void Desktop::trimMemory() {
    const size_t removed = TextureStore::get().removeIdle(Stage::get().time(), kIdleTextureSeconds);
    const size_t held = mRenderer ? mRenderer->textureCount() : 0;
    if (removed == 0 && held == mTexturesAtTrim) return;
    mTexturesAtTrim = held;
#if defined(__GLIBC__)
    // Decoded pictures are freed once uploaded and textures as they go, but the heap
    // keeps the pages until asked to give them back.
    malloc_trim(0);
#endif
}

void Desktop::paceFrame() {
    mPacer.setInterval(desktop::paceInterval(mRefreshHz, Stage::get().frameInterval()));
    const double sleep = mPacer.sleepAfterPresent(secondsNow());
    if (sleep > 0) std::this_thread::sleep_for(std::chrono::duration<double>(sleep));
}

void Desktop::run() {
    Stage& stage = Stage::get();
    Uint64 last = SDL_GetPerformanceCounter();
    const double tick = 1.0 / static_cast<double>(SDL_GetPerformanceFrequency());
    while (ok() && !stage.ended()) {
        pumpEvents();
        if (stage.ended()) break;
        if (stage.inBackground()) {
            SDL_WaitEventTimeout(nullptr, 100);
            mRestartClock = true;
            continue;
        }
        const Uint64 now = SDL_GetPerformanceCounter();
        double dt = static_cast<double>(now - last) * tick;
        last = now;
        // After a stall (background, a debugger, a slow load) the game takes one normal
        // step rather than a leap.
        if (mRestartClock || dt > 0.25) dt = stage.frameInterval();
        mRestartClock = false;
        frame(dt);
        paceFrame();
    }
}

bool Desktop::saveScreenshot(const std::string& path) {
    if (!mRenderer) return false;
    Image image;
    image.rgba = mRenderer->readPixels(image.width, image.height);
    if (image.rgba.empty()) {
        log("Desktop: no frame to save as \"%s\"", path.c_str());
        return false;
    }
    for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    std::vector<uint8_t> png;
    if (!encodePng(image, png)) {
        log("Desktop: the screenshot could not be encoded");
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    out.close();
    if (!out) {
        log("Desktop: the screenshot could not be written to \"%s\"", path.c_str());
        return false;
    }
    return true;
}

}  // namespace eng::desktop
