#pragma once
// An offscreen picture that nodes are drawn into (the tutorial mask with its hole,
// snapshots). Its texture is the canvas's size in points times artPixelsPerPoint() in
// pixels, marked as a render target, and is used like any image: show it with
// Sprite::create(canvas->texture()); texture coordinates address it as an image, v = 0
// at the top edge of the canvas, so a sprite shows it upright.
//
// Drawing: between begin() and end(), visit() collects the draw list of a node (placed by
// its own position, scale and rotation relative to the canvas's bottom-left corner; its
// parent is ignored); end() hands the list to renderer().renderToTexture. Main thread
// only; the headless backend keeps no pixels, so there only the calls happen.
#include "engine/Geometry.h"
#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Render.h"

namespace eng {

class Canvas : public Counted {
public:
    // nullptr (logged) for an empty size or one beyond what a texture may hold.
    static Ref<Canvas> create(Size points);

    const Ref<Texture>& texture() const { return mTexture; }
    Size size() const { return mSize; }

    // Fills the whole canvas with a colour now.
    void clear(Color4 color);
    // Starts collecting; with a colour the canvas is cleared to it first, without one the
    // old contents stay under the new drawing.
    void begin();
    void begin(Color4 clearColor);
    void visit(Node& node);
    void end();
    bool isDrawing() const { return mDrawing; }
    // begin(); visit(node); end(): draws one node over the current contents.
    void draw(Node& node);

private:
    void start(bool clearFirst, Color4 clearColor);

    Ref<Texture> mTexture;
    Size mSize;
    RenderList mList;
    bool mDrawing = false;
    bool mClearFirst = false;
    Color4 mClearColor{0, 0, 0, 0};
};

}  // namespace eng
