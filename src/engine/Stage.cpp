/*
 * Maps a design space onto the frame and runs one scene in it. Changes of frame size, design size
 * or content scale go through `recompute`, which derives the scales, viewport and visible area,
 * then passes the visible size to the scene and calls the resize listener. `frame` steps the
 * ticker first, then draws the scene unless rendering is stopped or the application is in the
 * background. The coordinate conversions use the same viewport and visible area as `renderView`,
 * so touches agree with the picture.
 */
#include "engine/Stage.h"

#include <algorithm>
#include <cmath>

#include "engine/Render.h"
#include "engine/Ticker.h"

namespace eng {

Stage& Stage::get() {
    static Stage s;
    return s;
}

bool Stage::launch() {
    return mHooks ? mHooks->didFinishLaunching() : false;
}

void Stage::enterBackground() {
    // Repeated events stop here, so the hook runs once per transition; the flag changes first, so
    // the hook already sees the new state.
    if (mInBackground) return;
    mInBackground = true;
    if (mHooks) mHooks->didEnterBackground();
}

void Stage::enterForeground() {
    if (!mInBackground) return;
    mInBackground = false;
    if (mHooks) mHooks->willEnterForeground();
}

void Stage::runScene(const Ref<Scene>& scene) {
    if (scene == mScene) return;
    // `old` keeps the outgoing scene alive through its exit calls once `mScene` has let go of it.
    Ref<Scene> old = mScene;
    mScene = scene;
    if (old && old->isRunning()) {
        old->onExit();
        old->cleanup();
    }
    if (mScene) {
        mScene->setContentSize(mVisibleSize);
        mScene->onEnter();
    }
}

void Stage::setFrameSize(Size pixels) {
    mFrameSize = pixels;
    recompute();
}

void Stage::setDesignSize(Size points, Fit fit) {
    mDesignSize = points;
    mFit = fit;
    recompute();
}

void Stage::setContentScale(float pixelsPerPoint) {
    // `recompute` divides by this value at Resize, so zero and negative scales become 1.
    mContentScale = pixelsPerPoint > 0 ? pixelsPerPoint : 1;
    recompute();
}

void Stage::recompute() {
    const float fw = std::max(1.0f, mFrameSize.width), fh = std::max(1.0f, mFrameSize.height);
    if (mFit == Fit::Resize) {
        // At Resize the design size is a result: a 960×1600 frame at content scale 2 gives
        // 480×800, replacing whatever `setDesignSize` stored.
        mDesignSize = {fw / mContentScale, fh / mContentScale};
    }
    const float dw = std::max(1.0f, mDesignSize.width), dh = std::max(1.0f, mDesignSize.height);
    mScaleX = fw / dw;
    mScaleY = fh / dh;
    // A 480×800 design in a 1080×1920 frame has axis scales 2.25 and 2.4; ShowAll takes 2.25 and
    // NoBorder 2.4.
    if (mFit == Fit::ShowAll) mScaleX = mScaleY = std::min(mScaleX, mScaleY);
    if (mFit == Fit::NoBorder) mScaleX = mScaleY = std::max(mScaleX, mScaleY);
    mViewport = {0, 0, fw, fh};
    if (mFit == Fit::ShowAll) {
        mVisibleSize = mDesignSize;
        mVisibleOrigin = {};
        // Whole pixels, so the bars have clean edges and touches map like the picture.
        const float w = std::max(1.0f, std::round(dw * mScaleX));
        const float h = std::max(1.0f, std::round(dh * mScaleY));
        // In that example the picture is 1080×1800, so the viewport starts at (0, 60).
        mViewport = {std::round((fw - w) * 0.5f), std::round((fh - h) * 0.5f), w, h};
    } else {
        // With NoBorder the same frame shows 1080 / 2.4 = 450 of the 480 points across, starting
        // at x = 15.
        mVisibleSize = {std::min(dw, fw / mScaleX), std::min(dh, fh / mScaleY)};
        mVisibleOrigin = {(dw - mVisibleSize.width) * 0.5f, (dh - mVisibleSize.height) * 0.5f};
    }
    if (mScene) mScene->setContentSize(mVisibleSize);
    if (mOnResize) mOnResize();
}

RenderView Stage::renderView() const {
    RenderView view;
    view.points = mVisibleSize;
    view.origin = mVisibleOrigin;
    view.pixels = mFrameSize;
    view.viewport = mViewport;
    view.clear = mClear;
    return view;
}

Vec2 Stage::sceneFromFrame(Vec2 pixels) const {
    const Rect& v = mViewport;
    if (v.size.width <= 0 || v.size.height <= 0) return pixels;
    return {mVisibleOrigin.x + (pixels.x - v.minX()) * mVisibleSize.width / v.size.width,
            mVisibleOrigin.y + (pixels.y - v.minY()) * mVisibleSize.height / v.size.height};
}

Vec2 Stage::frameFromScene(Vec2 points) const {
    const Rect& v = mViewport;
    if (mVisibleSize.width <= 0 || mVisibleSize.height <= 0) return points;
    return {v.minX() + (points.x - mVisibleOrigin.x) * v.size.width / mVisibleSize.width,
            v.minY() + (points.y - mVisibleOrigin.y) * v.size.height / mVisibleSize.height};
}

const RenderList& Stage::buildFrame() {
    mList.clear();
    if (mScene) mScene->visit(mList, Affine::identity(), 1.0f);
    return mList;
}

void Stage::frame(double dt) {
    ++mFrames;
    mTime += dt;
    ticker().update(static_cast<float>(dt));
    if (!mRendering || mInBackground) return;
    buildFrame();
    mLastDrawCalls = mList.drawCalls();
    renderer().render(mList, renderView());
}

void Stage::reset() {
    if (mScene && mScene->isRunning()) {
        mScene->onExit();
        mScene->cleanup();
    }
    // The scene and listener go before `recompute`, so neither hears of the reset. The design size
    // needs no assignment, as Resize derives it from the frame.
    mScene.reset();
    mHooks = nullptr;
    mOnResize = nullptr;
    mRendering = true;
    mEnded = false;
    mInBackground = false;
    mFrames = 0;
    mTime = 0;
    mFrameInterval = 1.0 / 60.0;
    mFit = Fit::Resize;
    mContentScale = 1;
    mFrameSize = {480, 800};
    mClear = {0, 0, 0, 255};
    recompute();
}

}  // namespace eng
