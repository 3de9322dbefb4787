/*
 * Collects node drawing into one render list and hands it to the renderer when the pass ends. The
 * clear flag and colour are kept beside the list, so a clear made during a pass changes that pass,
 * while one made outside it goes to the texture at once.
 */
#include "engine/Canvas.h"

#include <cmath>

#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/TextureStore.h"

namespace eng {

Ref<Canvas> Canvas::create(Size points) {
    const float scale = artPixelsPerPoint();
    // The small subtraction stops float noise from adding a pixel: 100.0004 becomes 99.9994 and
    // rounds up to 100, not 101.
    const double w = std::ceil(static_cast<double>(points.width) * scale - 1e-3);
    const double h = std::ceil(static_cast<double>(points.height) * scale - 1e-3);
    // Written as a negated range test so that a NaN size, which fails every comparison, is refused
    // too.
    if (!(w >= 1 && h >= 1 && w <= kImageMaxSide && h <= kImageMaxSide)) {
        log("Canvas size %.1f x %.1f points is not drawable", points.width, points.height);
        return nullptr;
    }
    Ref<Canvas> canvas = make<Canvas>();
    canvas->mSize = points;
    canvas->mTexture = makeTexture(static_cast<int>(w), static_cast<int>(h));
    canvas->mTexture->isTarget = true;
    // What a transparent target holds after drawing is premultiplied; marking it so lets
    // a sprite showing it pick the matching blend by itself.
    canvas->mTexture->setPremultiplied(true);
    return canvas;
}

void Canvas::clear(Color4 color) {
    if (mDrawing) {
        // Inside begin/end the clear applies to the pass being collected.
        mClearFirst = true;
        mClearColor = color;
        mList.clear();
        return;
    }
    // An empty list with the clear flag set makes this pass a plain fill.
    mList.clear();
    renderer().renderToTexture(*mTexture, mList, mSize, color, true);
}

void Canvas::start(bool clearFirst, Color4 clearColor) {
    if (mDrawing) {
        log("Canvas: begin while already drawing; the earlier drawing is kept");
        return;
    }
    mDrawing = true;
    mClearFirst = clearFirst;
    mClearColor = clearColor;
    mList.clear();
}

void Canvas::begin() {
    start(false, {0, 0, 0, 0});
}
void Canvas::begin(Color4 clearColor) {
    start(true, clearColor);
}

void Canvas::visit(Node& node) {
    if (!mDrawing) {
        log("Canvas: visit outside begin/end ignored");
        return;
    }
    node.visit(mList, Affine::identity(), 1.0f);
}

void Canvas::end() {
    if (!mDrawing) return;
    mDrawing = false;
    renderer().renderToTexture(*mTexture, mList, mSize, mClearColor, mClearFirst);
    mList.clear();
}

void Canvas::draw(Node& node) {
    // Inside an open pass begin() is refused, so the node joins the list already collected and
    // end() submits it all.
    begin();
    visit(node);
    end();
}

}  // namespace eng
