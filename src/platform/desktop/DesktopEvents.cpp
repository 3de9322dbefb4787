// Window and input events of the desktop backend, turned into the engine's: frame size,
// background and foreground, single touches and the back key.
#include <SDL.h>

#include "engine/Log.h"
#include "engine/Touch.h"
#include "platform/desktop/Desktop.h"

namespace eng::desktop {
namespace {

// The mouse is touch 0; fingers are numbered from 1.
constexpr int kMouseTouch = 0;

// The low 30 bits of the finger number plus one give 1 to 0x40000000, which fits an int and cannot
// meet the mouse's 0. Finger 0 becomes touch 1, finger 5 touch 6, and a negative id such as -1
// becomes 0x40000000.
int touchIdOf(SDL_FingerID finger) {
    return 1 + static_cast<int>(static_cast<uint64_t>(finger) & 0x3fffffff);
}

// The scancode is tested as well as the key symbol, so a back key counts whatever symbol the
// keyboard layout gives it.
bool isBackKey(const SDL_KeyboardEvent& key) {
    return key.keysym.sym == SDLK_ESCAPE || key.keysym.sym == SDLK_AC_BACK ||
           key.keysym.scancode == SDL_SCANCODE_AC_BACK;
}

}  // namespace

// Empties the queue through handle(). run() calls it ahead of every frame, so the stage steps with
// size, focus and touches already up to date. Does nothing when SDL did not start.
void Desktop::pumpEvents() {
    if (!mSdlStarted) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event);
}

void Desktop::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            // Ending the stage does not stop the pump: events still queued are handled, and run()
            // tests ended() right after pumpEvents().
            Stage::get().end();
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            toBackground();
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            toForeground();
            break;
        case SDL_WINDOWEVENT:
            handleWindow(event);
            break;
        case SDL_RENDER_DEVICE_RESET:
            recreateContext();
            break;
        case SDL_KEYDOWN:
            // A held key sends repeated key-downs; taking just the first makes one press one step
            // back.
            if (event.key.repeat == 0 && isBackKey(event.key)) touchRouter().backKey();
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
            handlePointer(event);
            break;
        default:
            break;
    }
}

void Desktop::handleWindow(const SDL_Event& event) {
    switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            // One resize can arrive as both size events. updateFrameSize() compares with the
            // stored values, so the second changes nothing. A move to another display is included
            // because the pixel density may change while the window size does not.
            updateFrameSize();
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            // Remembered apart from the stage's background state, because a regained focus may end
            // a mere loss of focus but not a minimised state.
            mMinimised = true;
            toBackground();
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            toBackground();
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED:
            mMinimised = false;
            toForeground();
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            // A minimised window can take the focus on some desktops; it stays away.
            if (!mMinimised) toForeground();
            break;
        case SDL_WINDOWEVENT_CLOSE:
            Stage::get().end();
            break;
        default:
            break;
    }
}

// Minimising can also bring a loss of focus, so a second call returns at once and the stage enters
// the background once. The touch is cancelled first, so no touch stays held while the frames stand
// still. With mMouseDown cleared, the late release of that button is ignored in handlePointer().
void Desktop::toBackground() {
    if (Stage::get().inBackground()) return;
    mMouseDown = false;
    touchRouter().cancelTouch();
    Stage::get().enterBackground();
}

// Counterpart of toBackground(), and without effect when the stage is already in front, as when a
// window is first shown.
void Desktop::toForeground() {
    if (!Stage::get().inBackground()) return;
    // The new context comes before the stage wakes, so nothing the stage does on waking meets the
    // old one. If it cannot be made, ok() turns false and run() ends.
    if (mOptions.newContextOnForeground) recreateContext();
    // Set here too because a loss and return of focus within one pumpEvents() never shows run() a
    // background stage. The next step is then one frame interval, not the time away.
    mRestartClock = true;
    Stage::get().enterForeground();
}

// Window units (y down) to frame pixels, where the stage maps pixels to scene points.
Vec2 Desktop::framePixels(float windowX, float windowY) const {
    // With a 480x800 window and a 960x1600 drawable, (100, 50) becomes (200, 100). A window
    // without size returns the point unscaled, which avoids dividing by zero.
    const Size window = windowSize(), pixels = drawableSize();
    if (window.width <= 0 || window.height <= 0) return {windowX, windowY};
    return {windowX * pixels.width / window.width, windowY * pixels.height / window.height};
}

// Expects one of the six pointer types that handle() passes on. The mouse cases return inside the
// switch; what leaves it is a finger event, so reading event.tfinger below is valid.
void Desktop::handlePointer(const SDL_Event& event) {
    TouchRouter& router = touchRouter();
    const Size pixels = drawableSize();
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
            // Mouse events that SDL derives from a touch carry SDL_TOUCH_MOUSEID. Taking them
            // would report the same finger twice, once as the mouse and once as itself.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
                return;
            mMouseDown = true;
            router.touchDown(kMouseTouch, TouchRouter::sceneFromWindow(
                                              framePixels(static_cast<float>(event.button.x),
                                                          static_cast<float>(event.button.y))));
            return;
        case SDL_MOUSEMOTION:
            // A move without the button held is no drag, whatever came before.
            if (event.motion.which == SDL_TOUCH_MOUSEID || !mMouseDown ||
                !(event.motion.state & SDL_BUTTON_LMASK))
                return;
            router.touchMove(kMouseTouch, TouchRouter::sceneFromWindow(
                                              framePixels(static_cast<float>(event.motion.x),
                                                          static_cast<float>(event.motion.y))));
            return;
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT ||
                !mMouseDown)
                return;
            // A release counts only after a press that is still held, so every touchUp() for the
            // mouse follows its touchDown().
            mMouseDown = false;
            router.touchUp(kMouseTouch, TouchRouter::sceneFromWindow(
                                            framePixels(static_cast<float>(event.button.x),
                                                        static_cast<float>(event.button.y))));
            return;
        default:
            break;
    }
    const SDL_TouchFingerEvent& f = event.tfinger;
    // Finger positions are fractions of the window, so the drawable size alone scales them: (0.5,
    // 0.25) on 960x1600 is pixel (480, 400).
    const Vec2 at = TouchRouter::sceneFromWindow({f.x * pixels.width, f.y * pixels.height});
    const int id = touchIdOf(f.fingerId);
    if (event.type == SDL_FINGERDOWN) router.touchDown(id, at);
    if (event.type == SDL_FINGERMOTION) router.touchMove(id, at);
    if (event.type == SDL_FINGERUP) router.touchUp(id, at);
}

// ---- synthetic events ----

void Desktop::pushMouse(Phase phase, float x, float y) {
    // Queues the event; it takes effect at the next pumpEvents(). The zeroed struct leaves the
    // mouse id at 0, which passes the SDL_TOUCH_MOUSEID test in handlePointer().
    if (!mWindow) return;
    SDL_Event e{};
    const Uint32 window = SDL_GetWindowID(mWindow);
    if (phase == Phase::Move || phase == Phase::Hover) {
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = window;
        // handlePointer() reads the held button from this mask, so a Hover is dropped there even
        // after a Down.
        e.motion.state = phase == Phase::Move ? SDL_BUTTON_LMASK : 0;
        // Mouse events hold whole units, so the fraction is cut off: 10.9 becomes 10.
        e.motion.x = static_cast<Sint32>(x);
        e.motion.y = static_cast<Sint32>(y);
    } else {
        e.type = phase == Phase::Down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = window;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = phase == Phase::Down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = static_cast<Sint32>(x);
        e.button.y = static_cast<Sint32>(y);
    }
    SDL_PushEvent(&e);
}

void Desktop::pushFinger(Phase phase, int64_t finger, float x, float y) {
    if (!mWindow) return;
    SDL_Event e{};
    e.type = phase == Phase::Down ? SDL_FINGERDOWN
             : phase == Phase::Up ? SDL_FINGERUP
                                  : SDL_FINGERMOTION;  // Hover is a move for a finger
    e.tfinger.touchId = 1;
    // touchIdOf() turns this number into the touch id, so finger 0 reaches the router as touch 1.
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.pressure = 1;
    e.tfinger.windowID = SDL_GetWindowID(mWindow);
    SDL_PushEvent(&e);
}

// Needs no window. The repeat count stays 0 from the zeroed struct, so handle() takes it as a
// fresh press.
void Desktop::pushBackKey(bool androidBack) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = androidBack ? SDLK_AC_BACK : SDLK_ESCAPE;
    e.key.keysym.scancode = androidBack ? SDL_SCANCODE_AC_BACK : SDL_SCANCODE_ESCAPE;
    if (mWindow) e.key.windowID = SDL_GetWindowID(mWindow);
    SDL_PushEvent(&e);
}

// Queues just the notice; the real window keeps its state. After Minimised, a FocusGained leaves
// the stage in the background until Restored arrives.
void Desktop::pushWindow(WindowChange change) {
    if (!mWindow) return;
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(mWindow);
    switch (change) {
        case WindowChange::Minimised:
            e.window.event = SDL_WINDOWEVENT_MINIMIZED;
            break;
        case WindowChange::Restored:
            e.window.event = SDL_WINDOWEVENT_RESTORED;
            break;
        case WindowChange::FocusLost:
            e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
            break;
        case WindowChange::FocusGained:
            e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
            break;
        case WindowChange::Closed:
            e.window.event = SDL_WINDOWEVENT_CLOSE;
            break;
    }
    SDL_PushEvent(&e);
}

}  // namespace eng::desktop
