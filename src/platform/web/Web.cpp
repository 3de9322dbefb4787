// Canvas, WebGL context, frame loop and page events of the browser backend.
#include "platform/web/Web.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/TextureStore.h"
#include "engine/Touch.h"
#include "platform/desktop/GlesRenderer.h"
#include "platform/web/WebAudio.h"

namespace eng::web {
namespace {

// The mouse is touch 0; fingers are numbered from 1, as on the desktop.
constexpr int kMouseTouch = 0;

// The page shows the figures and the tests read them; a frame that cannot reach the page
// changes nothing in the game.
EM_JS(void, web_publish_stats, (double frames, double firstMs, double fps, int drawCalls), {
    const s = window.morselmawStats || (window.morselmawStats = {});
    s.frames = frames;
    s.firstFrameMs = firstMs;
    s.fps = fps;
    s.drawCalls = drawCalls;
    if (frames === 1) {
        // tick() publishes the frame numbered 1 in a call of its own, so this branch runs once for
        // a Web object.
        console.log("morselmaw: first frame after " + Math.round(firstMs) + " ms");
        if (typeof window.morselmawFirstFrame === "function") window.morselmawFirstFrame();
    }
});

// performance.now() counts from the start of the page's load, which is what makes firstFrameMs
// include download and start-up time.
EM_JS(double, web_page_age_ms, (), { return performance.now(); });

// The canvas fills the window; its drawing buffer has as many pixels as the screen shows.
EM_JS(void, web_fit_canvas, (const char* selector), {
    const canvas = document.querySelector(UTF8ToString(selector));
    if (!canvas) return;
    const ratio = window.devicePixelRatio || 1;
    const w = Math.max(1, Math.round(canvas.clientWidth * ratio));
    const h = Math.max(1, Math.round(canvas.clientHeight * ratio));
    if (canvas.width !== w) canvas.width = w;
    if (canvas.height !== h) canvas.height = h;
});

// The callbacks below are registered with null user data, so they reach the object through this
// pointer. The constructor sets it and the destructor clears it; each callback tests it first,
// because the registrations are not undone.
Web* gWeb = nullptr;

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void*) {
    // The browser reports button 0 on plain moves too, so they pass this test and pointer() drops
    // the ones made without a press. Other buttons return false and keep their browser behaviour.
    if (!gWeb || e->button != 0) return EM_FALSE;
    Web::Phase phase = Web::Phase::Move;
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) phase = Web::Phase::Down;
    if (type == EMSCRIPTEN_EVENT_MOUSEUP) phase = Web::Phase::Up;
    gWeb->pointer(phase, kMouseTouch, static_cast<double>(e->targetX),
                  static_cast<double>(e->targetY));
    return EM_TRUE;
}

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void*) {
    if (!gWeb) return EM_FALSE;
    Web::Phase phase = Web::Phase::Move;
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART) phase = Web::Phase::Down;
    if (type == EMSCRIPTEN_EVENT_TOUCHEND) phase = Web::Phase::Up;
    if (type == EMSCRIPTEN_EVENT_TOUCHCANCEL) phase = Web::Phase::Cancel;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        // The list also holds fingers that did not take part in this event; passing those on would
        // press or lift them again.
        if (!t.isChanged) continue;
        // Adding 1 keeps fingers clear of kMouseTouch: identifier 0 becomes touch 1. The mask
        // keeps the id positive and the addition from overflowing, whatever number the browser
        // picks.
        gWeb->pointer(phase, 1 + static_cast<int>(t.identifier & 0x3fffffff),
                      static_cast<double>(t.targetX), static_cast<double>(t.targetY));
    }
    // Taken, so the browser neither scrolls nor makes mouse clicks of the touches.
    return EM_TRUE;
}

EM_BOOL onKey(int, const EmscriptenKeyboardEvent* e, void*) {
    if (!gWeb || e->repeat) return EM_FALSE;
    const std::string key = e->key;
    if (key != "Escape") return EM_FALSE;
    gWeb->backKey();
    return EM_TRUE;
}

EM_BOOL onResize(int, const EmscriptenUiEvent*, void*) {
    if (gWeb) gWeb->resized();
    return EM_FALSE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    if (gWeb) gWeb->visibility(e->hidden != 0);
    return EM_FALSE;
}

EM_BOOL onContextLost(int, const void*, void*) {
    if (gWeb) gWeb->contextLost();
    return EM_TRUE;  // prevents the default: the browser may then give the context back
}

EM_BOOL onContextRestored(int, const void*, void*) {
    if (gWeb) gWeb->contextRestored();
    return EM_TRUE;
}

}  // namespace

// Order matters here: the canvas gets its size before the context is made on it, and the renderer
// is created once that context is current. When makeContext() fails the constructor stops with no
// renderer, no callbacks and no sound; ok() is then false and error() has the reason, and
// renderer() must not be called.
Web::Web(WebOptions options) : mOptions(std::move(options)) {
    gWeb = this;
    web_fit_canvas(mOptions.canvas.c_str());
    if (!makeContext()) {
        log("Web: %s", mError.c_str());
        return;
    }
    mRenderer = std::make_unique<desktop::GlesRenderer>();
    setRenderer(mRenderer.get());
    // Drawables keep their pixels so the renderer can upload them (again after a lost
    // context).
    TextureStore::get().setKeepPixels(true);
    const char* canvas = mOptions.canvas.c_str();
    emscripten_set_mousedown_callback(canvas, nullptr, EM_TRUE, onMouse);
    emscripten_set_mousemove_callback(canvas, nullptr, EM_TRUE, onMouse);
    // A button let go outside the canvas still ends the touch.
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onMouse);
    emscripten_set_touchstart_callback(canvas, nullptr, EM_TRUE, onTouch);
    emscripten_set_touchmove_callback(canvas, nullptr, EM_TRUE, onTouch);
    emscripten_set_touchend_callback(canvas, nullptr, EM_TRUE, onTouch);
    emscripten_set_touchcancel_callback(canvas, nullptr, EM_TRUE, onTouch);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onKey);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onResize);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, onVisibility);
    emscripten_set_webglcontextlost_callback(canvas, nullptr, EM_FALSE, onContextLost);
    emscripten_set_webglcontextrestored_callback(canvas, nullptr, EM_FALSE, onContextRestored);
    // No resize event arrives for the size the window already has, so the stage gets its first
    // frame size and content scale from this call.
    resized();
    if (mOptions.audio) {
        mAudio = std::make_unique<WebAudioDevice>();
        mAudio->install();
    }
}

// Takes things down in reverse: sound first, then the renderer while its context still exists,
// then the context. The engine's renderer is cleared just when it is still this one, so a renderer
// installed later stays in place.
Web::~Web() {
    if (mAudio) {
        mAudio->uninstall();
        mAudio.reset();
    }
    if (mRenderer) {
        if (&eng::renderer() == mRenderer.get()) setRenderer(nullptr);
        mRenderer.reset();
    }
    if (mContext) emscripten_webgl_destroy_context(mContext);
    if (gWeb == this) gWeb = nullptr;
}

bool Web::makeContext() {
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_FALSE;
    attrs.stencil = EM_TRUE;  // clipping draws its masks into the stencil
    attrs.antialias = EM_FALSE;
    attrs.premultipliedAlpha = EM_FALSE;
    // Screenshots (tests) read the frame after it was drawn.
    attrs.preserveDrawingBuffer = EM_TRUE;
    attrs.majorVersion = 1;
    attrs.minorVersion = 0;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
        emscripten_webgl_create_context(mOptions.canvas.c_str(), &attrs);
    if (context <= 0) {
        mError = "no WebGL context on the canvas \"" + mOptions.canvas + "\"";
        return false;
    }
    if (emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) {
        emscripten_webgl_destroy_context(context);
        mError = "the WebGL context cannot be made current";
        return false;
    }
    // Stored after both steps succeeded, since ok() is just a test for a non-zero handle.
    mContext = static_cast<int>(context);
    return true;
}

bool Web::launch(AppHooks& hooks) {
    Stage::get().setHooks(&hooks);
    return Stage::get().launch();
}

Size Web::canvasPixels() const {
    int w = 0, h = 0;
    emscripten_get_canvas_element_size(mOptions.canvas.c_str(), &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

void Web::resized() {
    web_fit_canvas(mOptions.canvas.c_str());
    const Size pixels = canvasPixels();
    if (pixels.width <= 0 || pixels.height <= 0) return;
    Stage& stage = Stage::get();
    const float density = static_cast<float>(emscripten_get_device_pixel_ratio());
    if (density > 0 && density != mDensity) {
        mDensity = density;
        stage.setContentScale(density);
    }
    if (stage.frameSize() != pixels) stage.setFrameSize(pixels);
    mPortrait = pixels.height > pixels.width;
    mOrientationKnown = true;
}

void Web::pointer(Phase phase, int id, double cssX, double cssY) {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(mOptions.canvas.c_str(), &cssW, &cssH);
    const Size pixels = canvasPixels();
    Vec2 at{static_cast<float>(cssX), static_cast<float>(cssY)};
    if (cssW > 0 && cssH > 0) {
        // CSS pixels are scaled to drawing-buffer pixels, which sceneFromWindow() takes: on a
        // canvas 400 CSS pixels wide with an 800 pixel buffer, x = 100 becomes 200. With an
        // element size of zero the division is skipped.
        at = {static_cast<float>(cssX * pixels.width / cssW),
              static_cast<float>(cssY * pixels.height / cssH)};
    }
    // A press or a release is a gesture, after which the browser lets a page sound.
    if (mAudio && (phase == Phase::Down || phase == Phase::Up)) mAudio->unlock();
    TouchRouter& router = touchRouter();
    const Vec2 scene = TouchRouter::sceneFromWindow(at);
    switch (phase) {
        case Phase::Down:
            if (id == kMouseTouch) mMouseDown = true;
            router.touchDown(id, scene);
            break;
        case Phase::Move:
            // A move without the button held is no drag.
            if (id == kMouseTouch && !mMouseDown) return;
            router.touchMove(id, scene);
            break;
        case Phase::Up:
            if (id == kMouseTouch) {
                // The release is watched on the whole window, so one can arrive for a press made
                // elsewhere on the page or already cancelled by visibility(); the router must not
                // see it.
                if (!mMouseDown) return;
                mMouseDown = false;
            }
            router.touchUp(id, scene);
            break;
        case Phase::Cancel:
            router.touchCancel(id);
            break;
    }
}

void Web::backKey() {
    if (mAudio) mAudio->unlock();
    touchRouter().backKey();
}

void Web::visibility(bool hidden) {
    Stage& stage = Stage::get();
    // Compared with the stage's own state, so a repeated event does nothing. The touch is
    // cancelled before the stage goes to the background, because its release may happen while the
    // page is hidden and go unseen.
    if (hidden && !stage.inBackground()) {
        mMouseDown = false;
        touchRouter().cancelTouch();
        stage.enterBackground();
        if (mAudio) mAudio->suspend(true);
    } else if (!hidden && stage.inBackground()) {
        mLastMs = -1;  // one normal step after the pause, not a leap
        if (mAudio) mAudio->suspend(false);
        stage.enterForeground();
    }
}

void Web::contextLost() {
    // frame() returns early while this is set, so game time stands still and nothing is drawn on
    // the dead context. tick() goes on updating mLastMs, so the first step after the restore is an
    // ordinary one.
    mContextGone = true;
    if (mRenderer) mRenderer->contextLost();
    log("Web: the WebGL context was lost");
}

void Web::contextRestored() {
    // The same context handle holds the new drawing state; the renderer uploads and links
    // everything again at its next frame.
    mContextGone = false;
    emscripten_webgl_make_context_current(mContext);
    log("Web: the WebGL context is back");
}

void Web::frame(double dt) {
    // ok() also stands for mRenderer being there: the constructor makes it right after the
    // context.
    if (!ok() || mContextGone) return;
    Stage& stage = Stage::get();
    stage.frame(dt);
    if (!stage.isRendering() || stage.inBackground()) return;
    ++mStats.frames;
    mStats.drawCalls = mRenderer->lastStats().drawCalls;
    if (mStats.frames == 1) mStats.firstFrameMs = web_page_age_ms();
}

int Web::onAnimationFrame(double nowMs, void* self) {
    // run() passes a bare pointer to itself, so the Web must outlive the loop, which ends when
    // this returns false.
    auto* web = static_cast<Web*>(self);
    web->tick(nowMs);
    return Stage::get().ended() ? EM_FALSE : EM_TRUE;
}

void Web::tick(double nowMs) {
    Stage& stage = Stage::get();
    if (stage.inBackground()) {
        mLastMs = -1;
        return;
    }
    // After -1 there is no earlier time to measure from, so a step of the stage's interval is
    // used. Otherwise callbacks at 1000 and 1016 ms give 0.016 s, while a gap of 400 ms exceeds
    // the limit and is replaced by one interval.
    double dt = mLastMs < 0 ? stage.frameInterval() : (nowMs - mLastMs) / 1000.0;
    // After a stall (a hidden tab, a slow load) the game takes one normal step.
    if (dt > 0.25 || dt <= 0) dt = stage.frameInterval();
    mLastMs = nowMs;
    const long before = mStats.frames;
    frame(dt);
    if (mSecondStartMs < 0) mSecondStartMs = nowMs;
    if (mStats.frames != before) ++mFramesThisSecond;
    if (nowMs - mSecondStartMs >= 1000) {
        mStats.fps = static_cast<double>(mFramesThisSecond) * 1000.0 / (nowMs - mSecondStartMs);
        mFramesThisSecond = 0;
        mSecondStartMs = nowMs;
    }
    // mFramesThisSecond is 0 after a drawn frame only if the block above has just closed a second,
    // so the page is updated for the first frame and then about once a second.
    if (mStats.frames != before && (mStats.frames == 1 || mFramesThisSecond == 0)) {
        web_publish_stats(static_cast<double>(mStats.frames), mStats.firstFrameMs, mStats.fps,
                          mStats.drawCalls);
    }
}

void Web::run() {
    emscripten_request_animation_frame_loop(&Web::onAnimationFrame, this);
}

}  // namespace eng::web
