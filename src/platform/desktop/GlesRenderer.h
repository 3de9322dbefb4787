#pragma once
// The OpenGL ES 2.0 renderer: turns the stage's RenderList into draw calls. The desktop
// window uses it today; the same code is meant for WebGL and Android later, so it sticks
// to plain ES 2.0 and only uses extensions it can do without.
//
// Called on the main thread with the drawing context current. It owns the GL objects of
// every texture and program it has drawn: a texture's `handle` is its GL texture, a
// program's `handle` its GL program. Textures made with eng::makeTexture tell it when they
// go; any other texture must be forgotten (forgetTexture) before it is destroyed. Programs
// are held by the renderer while linked; one that nobody else holds any more is deleted
// at the next frame. When the context is lost, contextLost() resets every handle so the
// next frame uploads and links again.
//
// Programs of the game see the vertex attributes "a_position" (slot 0), "a_color" (slot
// 1, normalised bytes) and "a_texCoord" (slot 2), and get the uniforms "u_mvp" (points to
// clip space) and "u_texture" (texture unit 0) plus the float uniforms of
// Program::uniforms() at every draw.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "engine/Render.h"

namespace eng::desktop {

inline constexpr const char* kUniformMatrix = "u_mvp";
inline constexpr const char* kUniformTexture = "u_texture";
inline constexpr int kSlotPosition = 0;
inline constexpr int kSlotColor = 1;
inline constexpr int kSlotTexCoord = 2;

// What the last render() or renderToTexture() did.
struct RenderStats {
    int drawCalls = 0;     // draws of the list's batches
    int stencilFills = 0;  // full-target quads that set up or tear down a clip
    size_t vertices = 0;
    size_t indices = 0;
    size_t uploadedBytes = 0;  // pixels sent to the GPU
    int waitingDraws = 0;      // batches left out because their texture is on its way
    // Big textures given storage of their own (not a spare's), charged to the budget.
    int storageMade = 0;
    double cpuMilliseconds = 0;  // time spent inside the call, GPU work not included
    // Of that, the frame's clear: under a software GL on X it is the first call after the
    // last swap and waits there for the display server to take the previous frame.
    double clearMilliseconds = 0;
};

class GlesRenderer final : public Renderer {
public:
    // Needs no context yet: GL objects are made at the first draw.
    GlesRenderer();
    // Deletes its GL objects (the context must still be current) and resets the handles
    // of every texture and program it knew. Uninstalls itself if it is the renderer.
    ~GlesRenderer() override;
    GlesRenderer(const GlesRenderer&) = delete;
    GlesRenderer& operator=(const GlesRenderer&) = delete;

    // Clears the whole frame, then draws the view's scene rectangle onto its viewport
    // (nothing reaches the bars of a letterboxed frame).
    void render(const RenderList& list, const RenderView& view) override;
    void renderToTexture(Texture& target, const RenderList& list, Size points, Color4 clear,
                         bool clearFirst) override;
    void forgetTexture(Texture& texture) override;
    void forgetProgram(Program& program) override;
    // The screen as last rendered; call it before the frame is presented (after a swap
    // the back buffer's content is undefined).
    std::vector<uint8_t> readPixels(int& width, int& height) override;
    // What a render target holds now (RGBA, top row first); empty for a texture that was
    // never rendered into.
    std::vector<uint8_t> readTexture(Texture& target);

    // The drawing context went away with everything in it: forget every GL name without
    // deleting it, so textures upload and programs link again at the next draw.
    void contextLost() override;
    // Uploads a texture with what later frames' budgets leave over (see setUploadBudget).
    void prepare(Texture& texture) override;
    void keepStorageFor(int width, int height, int count) override;
    // Bytes of uploaded pixels still waiting to be freed, and the thread that freed the
    // last of them (tests).
    size_t pixelsToFree() const;
    std::thread::id pixelsFreedOn() const;
    // The storage asked for by keepStorageFor: width, height and count (tests).
    std::array<int, 3> storageKept() const;
    // At most this many bytes of pictures go to the GPU in one frame, in strips of rows,
    // so a big sheet shown for the first time takes a few frames instead of stalling one;
    // until all of it is there its draws are left out. Pictures whose pixels are still
    // decoding are left out too rather than waited for. Small pictures (text, icons) go
    // whole even past the budget. 0, the default, uploads each texture whole at its first
    // draw, waiting for its pixels. Render targets always get whole textures.
    void setUploadBudget(size_t bytesPerFrame);
    // Textures drawn or prepared that are not yet wholly on the GPU.
    size_t uploadsPending() const;

    const RenderStats& lastStats() const;
    // Objects the renderer currently holds on the GPU side.
    size_t textureCount() const;
    size_t programCount() const;
    // Draw with 16-bit indices as on GPUs without 32-bit index support (tests).
    void setShortIndices(bool shortIndices);

    struct State;

private:
    std::unique_ptr<State> mState;
};

}  // namespace eng::desktop
