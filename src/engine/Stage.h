#pragma once
// The frame loop's owner: runs the root scene, keeps the frame interval and the screen
// metrics, steps time and hands each frame to the renderer. A backend drives it by
// calling `frame(dt)` (the desktop loop with real time, the headless one with virtual
// time) and reports launch, background and foreground through the application hooks.
#include <functional>

#include "engine/Geometry.h"
#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Render.h"

namespace eng {

// Implemented by the application; called on the main thread.
class AppHooks {
public:
    virtual ~AppHooks() = default;
    // The drawing surface exists; returns false when the application cannot start.
    virtual bool didFinishLaunching() = 0;
    virtual void didEnterBackground() = 0;
    virtual void willEnterForeground() = 0;
};

// How the design size maps onto the frame when their aspect ratios differ.
enum class Fit {
    Exact,     // each axis scaled on its own: everything visible, shapes may stretch
    ShowAll,   // one scale, the whole design visible, borders on one axis
    NoBorder,  // one scale, the frame filled, part of the design cut on one axis
    Resize,    // the design size follows the frame (one point per pixel / content scale)
};

class Stage {
public:
    static Stage& get();

    void setHooks(AppHooks* hooks) { mHooks = hooks; }
    AppHooks* hooks() const { return mHooks; }
    // Backend events, forwarded to the hooks.
    bool launch();
    void enterBackground();
    void enterForeground();
    bool inBackground() const { return mInBackground; }

    // Replaces the running scene (the old one leaves the stage).
    void runScene(const Ref<Scene>& scene);
    Scene* scene() const { return mScene.get(); }

    void setFrameInterval(double seconds) { mFrameInterval = seconds; }
    double frameInterval() const { return mFrameInterval; }

    // Frame (pixels), design resolution and content scale (pixels per point at Resize).
    void setFrameSize(Size pixels);
    Size frameSize() const { return mFrameSize; }
    void setDesignSize(Size points, Fit fit);
    Size designSize() const { return mDesignSize; }
    Fit fit() const { return mFit; }
    void setContentScale(float pixelsPerPoint);
    float contentScale() const { return mContentScale; }
    // Pixels per design point on each axis.
    float scaleX() const { return mScaleX; }
    float scaleY() const { return mScaleY; }
    // The part of the design space the frame shows, in points.
    Size visibleSize() const { return mVisibleSize; }
    Vec2 visibleOrigin() const { return mVisibleOrigin; }
    // Where that part lands in the frame: pixels from the frame's bottom-left corner,
    // whole pixels. It is the whole frame except at ShowAll, where the design is centred
    // between two bars of clear colour.
    Rect viewport() const { return mViewport; }
    // The frame's mapping as the renderer gets it (the clear colour included).
    RenderView renderView() const;
    // Frame pixels, from the bottom-left corner, to scene points and back, through the
    // viewport.
    Vec2 sceneFromFrame(Vec2 pixels) const;
    Vec2 frameFromScene(Vec2 points) const;
    // Called when the screen metrics change (resize, rotation), after they are updated.
    void setResizeListener(std::function<void()> fn) { mOnResize = std::move(fn); }

    // Rendering can be stopped around blocking host calls; time still advances.
    void stopRendering() { mRendering = false; }
    void startRendering() { mRendering = true; }
    bool isRendering() const { return mRendering; }
    void setClearColor(Color4 c) { mClear = c; }
    Color4 clearColor() const { return mClear; }

    // Ends the application: the backend's loop stops after the current frame.
    void end() { mEnded = true; }
    bool ended() const { return mEnded; }

    // One frame: advances time by dt seconds, then draws when rendering.
    void frame(double dt);
    // Builds the frame's draw list without rendering (tests count draw calls).
    const RenderList& buildFrame();
    uint64_t frameCount() const { return mFrames; }
    // Seconds of frame time since start.
    double time() const { return mTime; }
    int lastDrawCalls() const { return mLastDrawCalls; }

    // Forgets the scene, metrics and clear colour (tests start from a clean stage).
    void reset();

private:
    void recompute();

    AppHooks* mHooks = nullptr;
    Ref<Scene> mScene;
    double mFrameInterval = 1.0 / 60.0;
    Size mFrameSize{480, 800};
    Size mDesignSize{480, 800};
    Fit mFit = Fit::Resize;
    float mContentScale = 1;
    float mScaleX = 1, mScaleY = 1;
    Size mVisibleSize{480, 800};
    Vec2 mVisibleOrigin;
    Rect mViewport{0, 0, 480, 800};
    std::function<void()> mOnResize;
    bool mRendering = true;
    bool mEnded = false;
    bool mInBackground = false;
    Color4 mClear{0, 0, 0, 255};
    uint64_t mFrames = 0;
    double mTime = 0;
    int mLastDrawCalls = 0;
    RenderList mList;
};

}  // namespace eng
