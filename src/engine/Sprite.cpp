/*
 * Turns a sheet frame into a tinted, textured quad in the render list. The factories that take a
 * picture end in setFrame, which fixes the pixel scale and the content size; draw later gets
 * node-space corners and texture coordinates from quad and transforms the corners. When a loop
 * follows time on the sprite, syncFrame lets it put in the frame of the moment first, so even a
 * const read can replace mFrame.
 */
#include "engine/Sprite.h"

#include <utility>

#include "engine/Log.h"
#include "engine/TextureStore.h"

namespace eng {

Ref<Sprite> Sprite::create() {
    return make<Sprite>();
}

Sprite::~Sprite() {
    // The node's actions stop after this part of it is gone: the loop lets go first.
    if (mTimeLoop) {
        // With both fields cleared, the loop's later stop() neither restores a frame nor writes
        // mTimeLoop through the dead sprite.
        mTimeLoop->mFollowing = false;
        mTimeLoop->mSprite = nullptr;
    }
}

Ref<Sprite> Sprite::create(const std::string& file) {
    Ref<Texture> texture = TextureStore::get().load(file);
    if (!texture) return nullptr;
    return create(texture);
}

Ref<Sprite> Sprite::create(const Ref<Texture>& texture) {
    if (!texture) return nullptr;
    return createWithFrame(SheetFrame::create(texture));
}

Ref<Sprite> Sprite::create(const Ref<Texture>& texture, Rect pixels, bool rotated) {
    if (!texture) return nullptr;
    return createWithFrame(SheetFrame::create(texture, pixels, rotated));
}

Ref<Sprite> Sprite::createWithFrame(const Ref<SheetFrame>& frame) {
    if (!frame) return nullptr;
    Ref<Sprite> s = make<Sprite>();
    s->setFrame(frame);
    return s;
}

Ref<Sprite> Sprite::createWithFrameName(const std::string& name) {
    Ref<SheetFrame> frame = SpriteFrames::get().find(name);
    if (!frame) {
        log("Missing sprite frame \"%s\"", name.c_str());
        return nullptr;
    }
    return createWithFrame(frame);
}

void Sprite::setFrame(const Ref<SheetFrame>& frame) {
    mFrame = frame;
    // The scale is taken once and kept for drawing until the next setFrame. At 2 pixels per point
    // a 128 by 64 picture becomes 64 by 32 points; a null frame gives a zero size.
    mPointsPerPixel = 1.0f / artPixelsPerPoint();
    const Size source = frame ? frame->sourceSize() : Size();
    setContentSize({source.width * mPointsPerPixel, source.height * mPointsPerPixel});
}

void Sprite::setTexture(const Ref<Texture>& texture) {
    setFrame(texture ? SheetFrame::create(texture) : nullptr);
}

void Sprite::setTextureRect(Rect pixels, bool rotated) {
    syncFrame();
    if (!mFrame) return;
    setFrame(SheetFrame::create(mFrame->sourceRef(), pixels, rotated));
}

void Sprite::setBlend(Blend blend) {
    mBlend = blend;
    mBlendSet = true;
}

Blend Sprite::blend() const {
    // An explicit choice wins over the texture's, even when it is plain alpha on a premultiplied
    // texture.
    if (mBlendSet) return mBlend;
    const Texture* t = texture();
    return t && t->premultiplied() ? Blend::Premultiplied : Blend::Alpha;
}

void Sprite::quad(Vertex (&v)[4]) const {
    // Cleared first, so a sprite without a picture still hands back defined vertices.
    for (auto& corner : v) corner = Vertex();
    syncFrame();
    if (!mFrame || !mFrame->texture()) return;
    const Rect r = mFrame->rect();
    const Size source = mFrame->sourceSize();
    const Vec2 offset = mFrame->offset();
    // Where the trimmed picture sat in the untrimmed one, pixels, y up; a flip mirrors
    // that place too.
    const float ox = mFlipX ? -offset.x : offset.x;
    const float oy = mFlipY ? -offset.y : offset.y;
    // For a source 100 pixels wide, trimmed to 60 with offset 10, the left edge is 20 + 10 = 30
    // and the right edge 90. Flipped, the offset is -10 and the span 10 to 70, its mirror image.
    const float left = ((source.width - r.size.width) * 0.5f + ox) * mPointsPerPixel;
    const float bottom = ((source.height - r.size.height) * 0.5f + oy) * mPointsPerPixel;
    const float right = left + r.size.width * mPointsPerPixel;
    const float top = bottom + r.size.height * mPointsPerPixel;
    v[0].x = left, v[0].y = bottom;
    v[1].x = right, v[1].y = bottom;
    v[2].x = left, v[2].y = top;
    v[3].x = right, v[3].y = top;

    const float tw = static_cast<float>(mFrame->texture()->width());
    const float th = static_cast<float>(mFrame->texture()->height());
    const float x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
    if (!mFrame->rotated()) {
        // v grows downwards in the texture while y grows upwards on screen.
        v[0].u = x / tw, v[0].v = (y + h) / th;
        v[1].u = (x + w) / tw, v[1].v = (y + h) / th;
        v[2].u = x / tw, v[2].v = y / th;
        v[3].u = (x + w) / tw, v[3].v = y / th;
    } else {
        // Turned 90° clockwise: the picture's left edge runs along the region's top,
        // its top edge down the region's right side.
        v[0].u = x / tw, v[0].v = y / th;
        // Here w and h are the upright size, so the region is h wide and w tall. A 30 by 20
        // picture at (100, 50) covers x 100 to 120 and y 50 to 80, and its bottom-right corner
        // samples (100, 80).
        v[1].u = x / tw, v[1].v = (y + w) / th;
        v[2].u = (x + h) / tw, v[2].v = y / th;
        v[3].u = (x + h) / tw, v[3].v = (y + w) / th;
    }
    auto swapUv = [&](int a, int b) {
        std::swap(v[a].u, v[b].u);
        std::swap(v[a].v, v[b].v);
    };
    // The positions stay put and only the texture coordinates trade places. As this comes after
    // the rotated case is resolved, flips act on the upright picture.
    if (mFlipX) swapUv(0, 1), swapUv(2, 3);
    if (mFlipY) swapUv(0, 2), swapUv(1, 3);
}

void Sprite::draw(RenderList& out, const Affine& world, float opacity) {
    syncFrame();
    if (!mFrame || !mFrame->texture()) return;
    Vertex v[4];
    quad(v);
    // The alpha comes from the opacity passed in; the alpha of the node's colour is not used.
    const Color4 c{color().r, color().g, color().b, alphaByte(opacity)};
    for (auto& corner : v) {
        const Vec2 p = world.apply({corner.x, corner.y});
        corner.x = p.x;
        corner.y = p.y;
        corner.color = c;
    }
    out.quad(mFrame->texture(), mProgram.get(), blend(), v);
}

}  // namespace eng
