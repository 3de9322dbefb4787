#pragma once
// The GLES2 renderer's insides, shared by its source files only (it pulls in the GL
// headers, which nothing outside the desktop backend may see).
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/desktop/GlesRenderer.h"

namespace eng::desktop {

// A linked program and where its uniforms live. The slot holds a reference: a program
// the game drops is deleted at the next frame (sweepPrograms), never left dangling.
struct ProgramSlot {
    Ref<Program> keep;
    GLint matrix = -1;
    GLint texture = -1;
    GLint premultiply = -1;  // programs that declare it: 1 when the blend is premultiplied
    GLint threshold = -1;    // the built-in mask program only
    // Uniform locations of Program::uniforms(), looked up once per name.
    std::vector<std::pair<std::string, GLint>> named;
    // Which projection the matrix uniform holds, so it is sent only when it changes.
    uint64_t matrixSerial = 0;
    bool failed = false;  // did not link: drawn with the built-in program instead
};

// What the renderer keeps of a texture beside its GL name: the objects a render target
// needs, and how far an upload spread over frames has come.
struct TargetSlot {
    GLuint framebuffer = 0;
    GLuint stencil = 0;
    bool complete = false;
    bool partial = false;  // rows [0, rowsUploaded) are on the GPU, the texture is not drawn
    int rowsUploaded = 0;
};

// The storage of a texture that went, kept for a while for the next one of its size.
struct SpareTexture {
    GLuint name = 0;
    int width = 0, height = 0;
    uint64_t frame = 0;  // the frame it went in
};

// Frees pictures' pixels on a thread of its own: handing megabytes back to the system
// costs the freeing thread about half a millisecond to over one for a planet's 2 MiB (the
// mapping goes for every thread of the process, the driver's too), where the copy to the
// GPU took 0.05 ms. Started at the first pixels; stopped and joined when it goes.
class PixelReaper {
public:
    PixelReaper() = default;
    PixelReaper(const PixelReaper&) = delete;
    PixelReaper& operator=(const PixelReaper&) = delete;
    ~PixelReaper();
    void free(std::vector<uint8_t> pixels);
    // Bytes handed over and not yet freed, and the thread that freed the last (tests).
    size_t waitingBytes() const;
    std::thread::id lastFreedOn() const;

private:
    void run();

    mutable std::mutex mMutex;
    std::condition_variable mWake;
    std::vector<std::vector<uint8_t>> mQueue;
    size_t mWaitingBytes = 0;
    std::thread::id mFreedOn;
    bool mStop = false;
    std::thread mThread;
};

// How an upload went: the texture can be drawn, is still on its way, or cannot be had.
enum class Upload { Done, Pending, Failed };

// One glDrawElements: indices [first, first + count) with vertex `base` at attribute 0
// (16-bit indices are rebased per range so each fits).
struct DrawRange {
    uint32_t first = 0;
    uint32_t count = 0;
    uint32_t base = 0;
};

struct GlesRenderer::State {
    // ---- objects (GlesObjects.cpp) ----
    bool ensureReady();
    void releaseAll(bool deleteNames);
    // The texture's GL name to draw with; 0 while it is on its way (the draw is left out).
    GLuint textureFor(Texture* texture);
    Upload upload(Texture& texture, bool fresh);
    bool uploadRows(Texture& texture, TargetSlot& slot);
    void uploadPrepared();
    // A spare name with storage of this size, or 0; keeping one; dropping those unused
    // for a while (all of them with `all`).
    GLuint takeSpare(int width, int height);
    void keepSpare(GLuint name, int width, int height);
    void dropSpares(bool all);
    // Makes one storage that keepStorageFor asked for when the frame has room for it.
    void makeKeptStorage();
    // Takes a texture's pixels once they are on the GPU and has them freed off this thread.
    void releasePixels(Texture& texture);
    // What making storage of that size takes from a frame's upload budget.
    size_t storageCostOf(int width, int height) const;
    // Gives the bound texture new storage of that size and charges it to the frame.
    void makeStorage(int width, int height);
    TargetSlot* targetFor(Texture& texture);
    Program* usable(Program* program);
    bool link(Program& program);
    ProgramSlot* slotOf(Program* program);
    void sweepPrograms();
    GLint namedLocation(ProgramSlot& slot, GLuint handle, const std::string& name);

    // ---- drawing (GlesRenderer.cpp) ----
    void drawList(const RenderList& list, Vec2 origin, Size points, bool flipY);
    void uploadGeometry(const RenderList& list);
    void planRanges(const RenderList& list);
    void bindGeometry(GLuint buffer, uint32_t base);
    void drawBatch(size_t commandIndex, const DrawBatch& batch);
    void useProgram(Program* program, Blend blend, bool forMask);
    void applyBlend(Blend blend);
    void bindTexture(GLuint handle);
    void clipBegin(bool inverted, float alphaThreshold);
    void clipMask();
    void clipEnd();
    void stencilFill();
    void resetFrameState();

    bool ready = false;
    bool hasUintIndices = false;
    bool forceShortIndices = false;
    bool packedDepthStencil = false;
    GLint maxTextureSize = 0;
    GLuint vertexBuffer = 0, indexBuffer = 0, fillBuffer = 0;
    GLuint white = 0;
    Ref<Program> textured, mask;

    // Every uploaded texture; textures tell the renderer when they go (makeTexture).
    std::unordered_map<Texture*, TargetSlot> textures;
    std::unordered_map<Program*, ProgramSlot> programs;

    // Uploads: bytes a frame may upload (0: every texture whole at its first draw), what
    // is left of them in this frame, whether this list keeps to them (render targets do
    // not: what is drawn into them stays), and the textures to upload ahead.
    size_t uploadBudget = 0;
    size_t uploadLeft = SIZE_MAX;
    bool budgeted = false;
    std::vector<Ref<Texture>> prepared;

    // Storage of textures that went, newest last, and the frames drawn so far (their clock).
    std::vector<SpareTexture> spares;
    size_t spareBytes = 0;
    uint64_t framesDrawn = 0;
    // Spares of this size, up to this many, stand ready and do not age (keepStorageFor).
    int keptWidth = 0, keptHeight = 0, keptCount = 0;
    int quietFrames = 0;  // frames in a row that uploaded nothing
    PixelReaper reaper;

    // Per-call scratch, kept to avoid allocating each frame.
    std::vector<uint16_t> shortIndices;
    std::vector<DrawRange> ranges;
    std::vector<uint32_t> rangeStart;  // per command: its first range; one extra at the end

    // The frame being drawn.
    float matrix[16] = {};
    uint64_t matrixSerial = 0;
    uint64_t nextSerial = 1;
    Program* currentProgram = nullptr;
    GLuint boundTexture = 0;
    int blendState = -1;
    uint32_t boundBase = UINT32_MAX;
    bool shortPath = false;
    // Clip nesting: the stencil value inside the innermost clip, and whether its mask is
    // being drawn (colour writes off, mask program on).
    int clipLevel = 0;
    int skippedClips = 0;  // nested past what the stencil holds: ignored
    bool writingMask = false;
    float maskThreshold = -1;

    GLint screenFramebuffer = 0;
    int screenWidth = 0, screenHeight = 0;
    GLint screenViewport[4] = {0, 0, 0, 0};  // x, y, width, height in pixels
    bool rendered = false;
    RenderStats stats;
    bool warnedTooDeep = false;
};

}  // namespace eng::desktop
