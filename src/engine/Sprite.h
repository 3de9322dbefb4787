#pragma once
// A node that shows one picture: a whole image file, a rectangle of a texture, or a
// named frame of a loaded sheet. The node's colour tints it, its opacity (times its
// ancestors') fades it.
//
// Size: the content size is the frame's untrimmed size in points (pixels ÷
// artPixelsPerPoint() when the frame is set). A trimmed frame draws only its trimmed
// rectangle, placed where it sat in the untrimmed picture, so trimming never moves the
// picture. Setting a content size by hand moves the anchor point but does not stretch
// the picture; scale does. The anchor starts at the centre: a sprite's position is where
// its picture's middle goes.
#include <string>

#include "engine/Node.h"
#include "engine/Render.h"
#include "engine/SpriteFrames.h"

namespace eng {

// Drawables that a game-chosen shader program can draw (grey buttons, outlined labels).
// nullptr means the backend's default tinted-texture program.
class Shaded {
public:
    virtual ~Shaded() = default;
    void setProgram(const Ref<Program>& program) { mProgram = program; }
    Program* program() const { return mProgram.get(); }
    const Ref<Program>& programRef() const { return mProgram; }

protected:
    Ref<Program> mProgram;
};

// Opacity 0..1 as a vertex alpha byte.
inline uint8_t alphaByte(float opacity) {
    const float o = opacity < 0 ? 0 : opacity > 1 ? 1 : opacity;
    return static_cast<uint8_t>(o * 255.0f + 0.5f);
}

class Sprite : public Node, public Shaded {
public:
    // An empty sprite: no picture, draws nothing until it gets a frame.
    static Ref<Sprite> create();
    Sprite() { setAnchor({0.5f, 0.5f}); }
    ~Sprite() override;
    // The whole picture of an image file (through the texture store); nullptr when the
    // file cannot be loaded (logged).
    static Ref<Sprite> create(const std::string& file);
    // The whole texture, or a rectangle of it in pixels (y down), optionally stored
    // turned 90° clockwise as in sheets. nullptr for a null texture.
    static Ref<Sprite> create(const Ref<Texture>& texture);
    static Ref<Sprite> create(const Ref<Texture>& texture, Rect pixels, bool rotated = false);
    // nullptr for a null frame.
    static Ref<Sprite> createWithFrame(const Ref<SheetFrame>& frame);
    // A frame of the loaded sheets; nullptr when no sheet holds it (logged).
    static Ref<Sprite> createWithFrameName(const std::string& name);

    void setFrame(const Ref<SheetFrame>& frame);
    SheetFrame* frame() const {
        syncFrame();
        return mFrame.get();
    }
    const Ref<SheetFrame>& frameRef() const {
        syncFrame();
        return mFrame;
    }
    // Shows the whole texture.
    void setTexture(const Ref<Texture>& texture);
    // Shows a rectangle of the current texture (pixels, y down), untrimmed.
    void setTextureRect(Rect pixels, bool rotated = false);
    Texture* texture() const {
        syncFrame();
        return mFrame ? mFrame->texture() : nullptr;
    }

    void setFlipX(bool flip) { mFlipX = flip; }
    void setFlipY(bool flip) { mFlipY = flip; }
    bool flipX() const { return mFlipX; }
    bool flipY() const { return mFlipY; }

    // Alpha blending by default; premultiplied for a premultiplied texture.
    void setBlend(Blend blend);
    Blend blend() const;

    // The four corners drawn, in node space (points): bottom-left, bottom-right,
    // top-left, top-right; with their texture coordinates.
    void quad(Vertex (&v)[4]) const;

    void draw(RenderList& out, const Affine& world, float opacity) override;

private:
    friend class PlayAnimation;
    // A loop that follows time shows the frame of the moment before the frame is used.
    void syncFrame() const {
        if (mTimeLoop) mTimeLoop->catchUp();
    }

    Ref<SheetFrame> mFrame;
    PlayAnimation* mTimeLoop = nullptr;  // the loop following time on this sprite
    float mPointsPerPixel = 1;
    bool mFlipX = false, mFlipY = false;
    bool mBlendSet = false;
    Blend mBlend = Blend::Alpha;
};

}  // namespace eng
