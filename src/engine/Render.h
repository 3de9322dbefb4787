#pragma once
// What the scene graph hands to a backend each frame. Nodes never call a graphics API:
// they append quads and triangles to a RenderList, which merges draws that share
// texture, program and blend into one batch. A backend (desktop GLES2, headless) turns
// the list into draw calls, or just counts them.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Object.h"

namespace eng {

// Pixels of an image on the GPU side. The headless backend keeps only the size; pixels
// are kept when a backend needs to upload them (or to read them back for tests).
class Texture : public Counted {
public:
    Texture(int width, int height, std::vector<uint8_t> rgba = {}, bool premultiplied = false)
        : mWidth(width), mHeight(height), mPixels(std::move(rgba)), mPremultiplied(premultiplied) {}

    int width() const { return mWidth; }
    int height() const { return mHeight; }
    // Straight or premultiplied RGBA rows, top row first; empty when not kept.
    const std::vector<uint8_t>& pixels() const { return mPixels; }
    std::vector<uint8_t>& mutablePixels() { return mPixels; }
    bool premultiplied() const { return mPremultiplied; }
    // Render targets hold premultiplied pictures whatever drew into them.
    void setPremultiplied(bool premultiplied) { mPremultiplied = premultiplied; }
    const std::string& key() const { return mKey; }
    void setKey(std::string key) { mKey = std::move(key); }
    // Linear filtering unless a texture asks for nearest (pixel-exact tests, masks).
    bool smooth() const { return mSmooth; }
    void setSmooth(bool smooth) { mSmooth = smooth; }
    // A picture packed into an atlas stands for its rectangle (pixels, y down) of the
    // atlas texture: drawables show that rectangle instead, so the pictures of one atlas
    // batch together (TextureStore::addAtlas). It keeps no pixels of its own; drawn as
    // itself it is decoded from the file its key names.
    Texture* atlas() const { return mAtlas.get(); }
    const Ref<Texture>& atlasRef() const { return mAtlas; }
    Rect atlasRect() const { return mAtlasRect; }
    void setAtlas(const Ref<Texture>& atlas, Rect rect) {
        mAtlas = atlas;
        mAtlasRect = rect;
    }

    // Backend-owned handle; 0 until the backend uploads the texture, reset to 0 when the
    // drawing context is lost so the next draw uploads it again.
    uint32_t handle = 0;
    // Set by whoever changed `pixels` after upload.
    bool dirty = false;
    // A texture that a render target draws into.
    bool isTarget = false;
    // Decoded from the image file its key names, which can be read again: a backend may
    // drop the pixels once they are uploaded and ask the texture store for them again
    // after a lost drawing context.
    bool fromFile = false;

private:
    int mWidth = 0, mHeight = 0;
    std::vector<uint8_t> mPixels;
    bool mPremultiplied = false;
    std::string mKey;
    bool mSmooth = true;
    Ref<Texture> mAtlas;
    Rect mAtlasRect;
};

// A shader program: sources and named attribute slots. Compiling and linking is the
// backend's business; the headless backend only keeps the object.
class Program : public Counted {
public:
    Program(std::string vertexSource, std::string fragmentSource)
        : mVertexSource(std::move(vertexSource)), mFragmentSource(std::move(fragmentSource)) {}

    const std::string& vertexSource() const { return mVertexSource; }
    const std::string& fragmentSource() const { return mFragmentSource; }
    // Attribute names bound to slots before linking, e.g. ("a_position", 0).
    void addAttribute(std::string name, int slot) {
        mAttributes.emplace_back(std::move(name), slot);
    }
    const std::vector<std::pair<std::string, int>>& attributes() const { return mAttributes; }
    // A float uniform set by the game (effect strength, time); sent at each draw.
    void setUniform(const std::string& name, float value);
    const std::vector<std::pair<std::string, float>>& uniforms() const { return mUniforms; }

    uint32_t handle = 0;  // backend's linked program, 0 when not (or no longer) linked
    bool linked = false;  // true once a backend linked it
    std::string linkLog;  // what the backend reported when linking failed

private:
    std::string mVertexSource, mFragmentSource;
    std::vector<std::pair<std::string, int>> mAttributes;
    std::vector<std::pair<std::string, float>> mUniforms;
};

enum class Blend : uint8_t {
    Alpha,          // src_alpha, one_minus_src_alpha (straight alpha)
    Premultiplied,  // one, one_minus_src_alpha
    Additive,       // src_alpha, one
    Opaque,         // no blending
    Erase,          // zero, one_minus_src_alpha: the picture's alpha is taken out of the target
};

struct Vertex {
    float x = 0, y = 0;  // points, scene coordinates
    float u = 0, v = 0;  // texture coordinates, v = 0 at the top row
    Color4 color;        // tint × opacity, straight alpha
};

struct DrawBatch {
    Texture* texture = nullptr;  // nullptr draws plain colour
    Program* program = nullptr;  // nullptr uses the backend's default program
    Blend blend = Blend::Alpha;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

enum class RenderOp : uint8_t {
    Draw,       // draw `batch`
    ClipBegin,  // following draws write the clip mask only (stencil)
    ClipMask,   // mask complete: following draws are clipped by it
    ClipEnd,    // restore the enclosing clip
};

struct RenderCommand {
    RenderOp op = RenderOp::Draw;
    DrawBatch batch;
    bool inverted = false;  // ClipBegin: draw where the mask is not
    float alphaThreshold =
        1.0f;  // ClipBegin: mask texels with alpha <= threshold are discarded (< 1 enables)
};

// Batching: a draw joins the last batch of the same texture, program and blend even when
// other batches came between, as long as its bounding box overlaps nothing drawn in
// those batches. Pictures that do not overlap blend the same in any order, so the frame
// is unchanged while a board of pieces from two sheets, or a bar of icons between its
// labels, becomes one draw per sheet. Draws never move across a clip command, nor while
// a clip mask is drawn.
class RenderList {
public:
    void clear();
    void quad(Texture* texture, Program* program, Blend blend, const Vertex (&v)[4]);
    // Triangles as a vertex list (three per triangle).
    void triangles(Texture* texture, Program* program, Blend blend, const Vertex* v, size_t count);
    void clipBegin(bool inverted, float alphaThreshold);
    void clipMask();
    void clipEnd();
    // While a cull rectangle (scene points) is set, quads and triangles lying wholly outside
    // it are dropped: a clipped scroll view shows nothing there, so its far content costs
    // neither vertices nor draw calls. Nested rectangles intersect.
    void pushCull(const Rect& sceneRect);
    void popCull();
    int culled() const { return mCulled; }

    const std::vector<Vertex>& vertices() const { return mVertices; }
    // Indices batch by batch: each Draw command's firstIndex/indexCount range.
    const std::vector<uint32_t>& indices() const {
        settle();
        return mIndices;
    }
    const std::vector<RenderCommand>& commands() const {
        settle();
        return mCommands;
    }
    // Number of Draw commands, i.e. the draw calls a backend will make.
    int drawCalls() const;
    int clipDepth() const { return mClipDepth; }
    // Whether draws currently go into a clip mask rather than to the screen.
    bool inClipMask() const { return mWritingMask > 0; }

private:
    // One quad or triangle list as it was added: its batch, its indices in mRaw, its box.
    struct Item {
        uint32_t command = 0;
        uint32_t firstRaw = 0, count = 0;
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    // Appends the indices (absolute vertex numbers) of a draw whose vertices are v.
    void add(Texture* texture, Program* program, Blend blend, const Vertex* v, size_t count,
             const uint32_t* indices, size_t indexCount);
    uint32_t batchFor(Texture* texture, Program* program, Blend blend, const Item& item) const;
    void pushCommand(const RenderCommand& command);
    bool outsideCull(const Vertex* v, size_t count) const;
    // Lays the indices out batch by batch once the list is read.
    void settle() const;

    std::vector<Vertex> mVertices;
    std::vector<uint32_t> mRaw;  // indices in the order they were added
    std::vector<Item> mItems;
    std::vector<uint32_t> mFirstItem;  // per command: the first item added after it began
    size_t mSegmentStart = 0;          // first command after the last clip command
    mutable std::vector<uint32_t> mIndices;
    mutable std::vector<RenderCommand> mCommands;
    mutable std::vector<uint32_t> mCursor;
    mutable bool mSettled = true;
    std::vector<uint32_t> mScratch;
    int mClipDepth = 0;
    int mWritingMask = 0;
    std::vector<Rect> mCulls;
    int mCulled = 0;
};

// Where a frame goes. The scene rectangle (origin, points) is drawn onto the viewport,
// a rectangle of the framebuffer in pixels from its bottom-left corner; outside it the
// frame only shows the clear colour (the bars of a letterboxed picture). An empty
// viewport is the whole framebuffer. The viewport may reach past the framebuffer's
// edges when the picture is cropped.
struct RenderView {
    Size points;  // the scene's extent across the viewport
    Size pixels;  // framebuffer size
    Rect viewport;
    Vec2 origin;  // the scene point at the viewport's bottom-left corner
    Color4 clear{0, 0, 0, 255};
};

// Implemented by each backend.
class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void render(const RenderList& list, const RenderView& view) = 0;
    // Draws a list into a texture (render targets); `target.isTarget` is true.
    virtual void renderToTexture(Texture& target, const RenderList& list, Size points, Color4 clear,
                                 bool clearFirst) = 0;
    // Frees backend objects of a texture or program about to be destroyed.
    virtual void forgetTexture(Texture& texture) = 0;
    virtual void forgetProgram(Program& program) = 0;
    // Reads back the last frame (RGBA, top row first); empty when unsupported.
    virtual std::vector<uint8_t> readPixels(int& width, int& height) = 0;
    // The drawing context went away with everything in it: the backend forgets its
    // objects so the next frame uploads and links again. Nothing for a backend without one.
    virtual void contextLost() {}
    // A texture a screen will draw soon: a backend that spreads uploads over frames
    // uploads it with what its frames leave over, so its first draw finds it ready.
    virtual void prepare(Texture& texture) { (void)texture; }
    // A screen that streams pictures of one size (the map's planets) asks for storage for
    // `count` of them to stand ready, so the first ones to come in while it moves find it
    // made; a count of 0 lets it go. Nothing for a backend that makes none.
    virtual void keepStorageFor(int width, int height, int count) {
        (void)width;
        (void)height;
        (void)count;
    }
};

// The installed renderer (a do-nothing one until a backend installs its own).
Renderer& renderer();
void setRenderer(Renderer* renderer);

}  // namespace eng
