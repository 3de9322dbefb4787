// Drawing a RenderList with GLES2: one vertex and one index upload per list, one
// glDrawElements per batch, clip masks in the stencil buffer.
//
// Clipping keeps one rule: inside the innermost active clip, the stencil holds its
// nesting level. A clip's mask raises the level where it draws (a normal clip), or the
// whole enclosing region is raised first and the mask lowers it again (an inverted clip).
// Either way, the region to draw in is "stencil == level", so clips nest to any mix.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>

#include "engine/Log.h"
#include "platform/desktop/GlesState.h"

namespace eng::desktop {
namespace {

// bindGeometry reads two float pairs and four colour bytes, 8 + 8 + 4 = 20. Padding or a new field
// in Vertex stops the build here instead of passing unnoticed.
static_assert(sizeof(Vertex) == 20, "the vertex layout below expects 20-byte vertices");
constexpr GLsizei kStride = sizeof(Vertex);
// The deepest level the stencil can count: GL_INCR stops at 255, so one more clip could not be
// told from its parent.
constexpr int kMaxClipLevel = 255;  // an 8-bit stencil

// The scene rectangle (origin, points) to clip space; render targets are drawn upside
// down so that their first row in memory is the top of the picture, as for every other
// texture.
void projection(float (&m)[16], Vec2 origin, Size points, bool flipY) {
    // At least one point each way, so an empty size does not divide by zero.
    const float w = std::max(1.0f, points.width), h = std::max(1.0f, points.height);
    std::fill(std::begin(m), std::end(m), 0.0f);
    m[0] = 2.0f / w;
    m[5] = (flipY ? -2.0f : 2.0f) / h;
    m[10] = 1;
    // Column-major, so entries 12 and 13 are the translation. With origin.x = 50 and w = 200, x =
    // 50 gives 0.5 - 1.5 = -1, the left edge, and x = 250 gives 2.5 - 1.5 = 1, the right edge.
    m[12] = -1.0f - 2.0f * origin.x / w;
    m[13] = flipY ? 1.0f + 2.0f * origin.y / h : -1.0f - 2.0f * origin.y / h;
    m[15] = 1;
}

// The view's viewport in whole pixels; an empty one is the whole framebuffer.
void viewportOf(const RenderView& view, GLint (&out)[4]) {
    const Rect& v = view.viewport;
    if (v.size.width <= 0 || v.size.height <= 0) {
        out[0] = out[1] = 0;
        out[2] = static_cast<GLint>(view.pixels.width);
        out[3] = static_cast<GLint>(view.pixels.height);
        return;
    }
    out[0] = static_cast<GLint>(std::lround(v.minX()));
    out[1] = static_cast<GLint>(std::lround(v.minY()));
    // A thin viewport still gets one pixel: a width of 0.3 rounds to 0 and is raised to 1.
    out[2] = static_cast<GLint>(std::max(1L, std::lround(v.size.width)));
    out[3] = static_cast<GLint>(std::max(1L, std::lround(v.size.height)));
}

// For stencilFill, whose vertices are already in clip space.
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

}  // namespace

// ---- the renderer's face ----

GlesRenderer::GlesRenderer() : mState(std::make_unique<State>()) {}

// The queued references go first, while the state they belong to is still whole. The global
// pointer is cleared only if it still names this renderer, so a successor that was already set
// stays in place.
GlesRenderer::~GlesRenderer() {
    mState->prepared.clear();
    mState->releaseAll(mState->ready);
    mState->textured.reset();
    mState->mask.reset();
    if (&eng::renderer() == this) setRenderer(nullptr);
}

// Draws one frame into whatever framebuffer is bound on entry: clear, draw the list, then spend
// what is left of the frame on prepared textures and kept storage. The framebuffer and viewport
// are remembered in the state, because renderToTexture puts the viewport back and readPixels reads
// from that framebuffer.
void GlesRenderer::render(const RenderList& list, const RenderView& view) {
    const auto start = std::chrono::steady_clock::now();
    State& s = *mState;
    s.ensureReady();
    s.sweepPrograms();
    ++s.framesDrawn;
    s.dropSpares(false);
    // Asked of GL rather than taken to be 0, since the host may present through a framebuffer
    // object of its own.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &s.screenFramebuffer);
    s.screenWidth = static_cast<int>(view.pixels.width);
    s.screenHeight = static_cast<int>(view.pixels.height);
    // The clear covers the whole frame (the bars of a letterboxed picture too); the
    // drawing stays inside the viewport.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(view.clear.r / 255.0f, view.clear.g / 255.0f, view.clear.b / 255.0f,
                 view.clear.a / 255.0f);
    // glClear obeys the stencil write mask, so all eight bits must be writable for every pixel to
    // return to level 0.
    glStencilMask(0xFF);
    glClearStencil(0);
    const auto clearStart = std::chrono::steady_clock::now();
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // Kept in a local until the list is drawn, because drawList resets the whole of stats.
    const double clearMilliseconds = millisecondsSince(clearStart);
    viewportOf(view, s.screenViewport);
    glViewport(s.screenViewport[0], s.screenViewport[1], s.screenViewport[2], s.screenViewport[3]);
    // A budget of 0 means no limit, which SIZE_MAX stands for while the frame runs.
    s.budgeted = s.uploadBudget > 0;
    s.uploadLeft = s.budgeted ? s.uploadBudget : SIZE_MAX;
    // The list comes before uploadPrepared, so textures visible in this frame have first claim on
    // the upload budget.
    s.drawList(list, view.origin, view.points, false);
    s.uploadPrepared();
    s.makeKeptStorage();
    s.rendered = true;
    s.stats.clearMilliseconds = clearMilliseconds;
    s.stats.cpuMilliseconds = millisecondsSince(start);
}

// Draws a list into a texture and then restores the framebuffer and the last screen viewport. Its
// drawList resets stats too, so lastStats describes whichever list was drawn last, on screen or in
// a target.
void GlesRenderer::renderToTexture(Texture& target, const RenderList& list, Size points,
                                   Color4 clear, bool clearFirst) {
    const auto start = std::chrono::steady_clock::now();
    State& s = *mState;
    s.ensureReady();
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &s.screenFramebuffer);
    // What is drawn into a target stays there: the target and every texture it shows go
    // whole, whatever the frame's budget.
    const bool budgeted = s.budgeted;
    // Saved with the budgeted flag and put back at the end, so drawing a target takes nothing from
    // the frame's allowance.
    const size_t uploadLeft = s.uploadLeft;
    s.budgeted = false;
    s.uploadLeft = SIZE_MAX;
    if (TargetSlot* slot = s.targetFor(target)) {
        glBindFramebuffer(GL_FRAMEBUFFER, slot->framebuffer);
        glViewport(0, 0, target.width(), target.height());
        // The stencil is cleared even when the old picture is kept: drawList starts at clip level
        // 0 and would clip wrongly against levels left by an earlier list.
        GLbitfield bits = GL_STENCIL_BUFFER_BIT;
        if (clearFirst) {
            glClearColor(clear.r / 255.0f, clear.g / 255.0f, clear.b / 255.0f, clear.a / 255.0f);
            bits |= GL_COLOR_BUFFER_BIT;
        }
        glStencilMask(0xFF);
        glClearStencil(0);
        glClear(bits);
        s.drawList(list, {}, points, true);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(s.screenFramebuffer));
        // Without this, later screen drawing would be squeezed into the target's size. A viewport
        // without width is not restored.
        if (s.screenViewport[2] > 0) {
            glViewport(s.screenViewport[0], s.screenViewport[1], s.screenViewport[2],
                       s.screenViewport[3]);
        }
    }
    s.budgeted = budgeted;
    s.uploadLeft = uploadLeft;
    s.stats.cpuMilliseconds = millisecondsSince(start);
}

// Drops the GPU side of a texture. One without an entry is left as it is, handle included. The
// entry is erased last, because its framebuffer and stencil names are needed until then.
void GlesRenderer::forgetTexture(Texture& texture) {
    State& s = *mState;
    auto it = s.textures.find(&texture);
    if (it == s.textures.end()) return;
    if (it->second.framebuffer) glDeleteFramebuffers(1, &it->second.framebuffer);
    if (it->second.stencil) glDeleteRenderbuffers(1, &it->second.stencil);
    if (texture.handle) {
        if (texture.isTarget) {
            glDeleteTextures(1, &texture.handle);
        } else {
            // An ordinary texture's storage is handed on with its size for reuse, while a target's
            // is deleted outright.
            s.keepSpare(texture.handle, texture.width(), texture.height());
        }
    }
    // GL may give the same name out again. A stale cached binding would then make bindTexture skip
    // a bind that is needed.
    if (s.boundTexture == texture.handle) s.boundTexture = 0;
    texture.handle = 0;
    s.textures.erase(it);
}

void GlesRenderer::forgetProgram(Program& program) {
    State& s = *mState;
    auto it = s.programs.find(&program);
    if (it == s.programs.end()) return;
    if (program.handle) glDeleteProgram(program.handle);
    // useProgram compares pointers, so a new Program at the same address could pass for the
    // current one and never be bound.
    if (s.currentProgram == &program) s.currentProgram = nullptr;
    program.handle = 0;
    program.linked = false;
    // Moving the reference out puts off its release until the function returns, after the map
    // entry is gone and the last use of program is over.
    Ref<Program> keep = std::move(it->second.keep);  // the caller may hold the last reference
    s.programs.erase(it);
}

// Returns the last frame as RGBA, top row first, and leaves the screen framebuffer bound. Before
// the first render, or after a lost context, the result is empty and both sizes are 0.
std::vector<uint8_t> GlesRenderer::readPixels(int& width, int& height) {
    State& s = *mState;
    width = height = 0;
    if (!s.rendered || s.screenWidth <= 0 || s.screenHeight <= 0) return {};
    width = s.screenWidth;
    height = s.screenHeight;
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> pixels(row * static_cast<size_t>(height));
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(s.screenFramebuffer));
    // Rows must be exactly width * 4 bytes. With an alignment of 8 left by other code, a row 3
    // pixels wide would take 16 bytes instead of 12 and overrun the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL hands the bottom row first.
    std::vector<uint8_t> swap(row);
    // Swaps rows from the outside in. With a height of 5, rows 0 and 4 swap, then 1 and 3, and row
    // 2 stays where it is.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* top = pixels.data() + static_cast<size_t>(y) * row;
        uint8_t* bottom = pixels.data() + static_cast<size_t>(height - 1 - y) * row;
        std::copy(top, top + row, swap.data());
        std::copy(bottom, bottom + row, top);
        std::copy(swap.data(), swap.data() + row, bottom);
    }
    return pixels;
}

// Unlike readPixels, this needs no row swap: renderToTexture draws with flipY, so the first row in
// memory is already the top. A texture with no complete target gives an empty result.
std::vector<uint8_t> GlesRenderer::readTexture(Texture& target) {
    State& s = *mState;
    auto it = s.textures.find(&target);
    if (it == s.textures.end() || !it->second.complete) return {};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &s.screenFramebuffer);
    std::vector<uint8_t> pixels(static_cast<size_t>(target.width()) *
                                static_cast<size_t>(target.height()) * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, it->second.framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, target.width(), target.height(), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(s.screenFramebuffer));
    return pixels;
}

// Queues a texture for upload at the end of a coming frame. Targets are skipped, as their picture
// is drawn rather than uploaded, and so is a texture that is fully uploaded and unchanged.
void GlesRenderer::prepare(Texture& texture) {
    State& s = *mState;
    if (texture.isTarget) return;
    const auto slot = texture.handle != 0 ? s.textures.find(&texture) : s.textures.end();
    if (slot != s.textures.end() && !slot->second.partial && !texture.dirty) return;
    // The queue holds a texture once, however often it is asked for.
    for (const Ref<Texture>& waiting : s.prepared) {
        if (waiting.get() == &texture) return;
    }
    // The queue holds a reference, so the texture outlives its caller while it waits.
    s.prepared.emplace_back(&texture);
}

void GlesRenderer::keepStorageFor(int width, int height, int count) {
    State& s = *mState;
    // One value of zero or less switches the whole request off: 512 x 512 with a count of 0 is
    // stored as 0, 0, 0.
    const bool none = width <= 0 || height <= 0 || count <= 0;
    s.keptWidth = none ? 0 : width;
    s.keptHeight = none ? 0 : height;
    s.keptCount = none ? 0 : count;
}

size_t GlesRenderer::pixelsToFree() const {
    return mState->reaper.waitingBytes();
}

std::thread::id GlesRenderer::pixelsFreedOn() const {
    return mState->reaper.lastFreedOn();
}

std::array<int, 3> GlesRenderer::storageKept() const {
    return {mState->keptWidth, mState->keptHeight, mState->keptCount};
}

// Read at the start of the next render(); 0 lifts the limit.
void GlesRenderer::setUploadBudget(size_t bytesPerFrame) {
    mState->uploadBudget = bytesPerFrame;
}

// Zero means that nothing is queued by prepare and no texture is partly uploaded.
size_t GlesRenderer::uploadsPending() const {
    size_t pending = mState->prepared.size();
    for (const auto& entry : mState->textures) pending += entry.second.partial ? 1 : 0;
    return pending;
}

void GlesRenderer::contextLost() {
    mState->releaseAll(false);
    // The picture went with the context, so readPixels returns nothing until render() has run
    // again.
    mState->rendered = false;
}

const RenderStats& GlesRenderer::lastStats() const {
    return mState->stats;
}
size_t GlesRenderer::textureCount() const {
    return mState->textures.size();
}
size_t GlesRenderer::programCount() const {
    return mState->programs.size();
}
void GlesRenderer::setShortIndices(bool shortIndices) {
    // Takes effect with the next list, where uploadGeometry chooses the index width.
    mState->forceShortIndices = shortIndices;
}

// ---- one list ----

void GlesRenderer::State::resetFrameState() {
    // Other code may have changed GL state between lists, so everything the drawing relies on is
    // set outright instead of being assumed.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_DITHER);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glActiveTexture(GL_TEXTURE0);
    glEnableVertexAttribArray(kSlotPosition);
    glEnableVertexAttribArray(kSlotColor);
    glEnableVertexAttribArray(kSlotTexCoord);
    // The cached state is forgotten as well. Each cache gets a value that stands for nothing
    // bound, so the first batch sets its program, texture and blend for real.
    currentProgram = nullptr;
    boundTexture = 0;
    blendState = -1;
    boundBase = UINT32_MAX;
    // Level 0 matches the stencil only because render and renderToTexture clear it before they
    // call drawList.
    clipLevel = 0;
    skippedClips = 0;
    writingMask = false;
    stats = RenderStats{};
}

void GlesRenderer::State::drawList(const RenderList& list, Vec2 origin, Size points, bool flipY) {
    resetFrameState();
    projection(matrix, origin, points, flipY);
    // A fresh serial marks the matrix copy in every program as out of date. Each program then
    // loads the new one when it is first used in this list.
    matrixSerial = nextSerial++;
    stats.vertices = list.vertices().size();
    stats.indices = list.indices().size();
    if (list.commands().empty() || list.vertices().empty()) return;
    uploadGeometry(list);

    const auto& commands = list.commands();
    // The position matters as well as the command: drawBatch uses it to find the ranges planRanges
    // made for that batch.
    for (size_t i = 0; i < commands.size(); ++i) {
        const RenderCommand& c = commands[i];
        switch (c.op) {
            case RenderOp::Draw:
                drawBatch(i, c.batch);
                break;
            case RenderOp::ClipBegin:
                clipBegin(c.inverted, c.alphaThreshold);
                break;
            case RenderOp::ClipMask:
                clipMask();
                break;
            case RenderOp::ClipEnd:
                clipEnd();
                break;
        }
    }
    // A list that left clips open must not leak them into the next one.
    glDisable(GL_STENCIL_TEST);
    // glClear obeys the colour mask, so a list that ended while writing a clip mask would
    // otherwise keep the next clear from touching the picture.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void GlesRenderer::State::uploadGeometry(const RenderList& list) {
    const auto& vertices = list.vertices();
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)),
                 vertices.data(), GL_STREAM_DRAW);
    // Must be settled before planRanges, which reads it and fills shortIndices for the upload
    // below.
    shortPath = forceShortIndices || !hasUintIndices;
    planRanges(list);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    if (shortPath) {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(shortIndices.size() * sizeof(uint16_t)),
                     shortIndices.data(), GL_STREAM_DRAW);
    } else {
        const auto& indices = list.indices();
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                     GL_STREAM_DRAW);
    }
    bindGeometry(vertexBuffer, 0);
}

// Splits each batch into ranges of whole triangles whose vertices lie within 65536 of the
// range's lowest one, and writes their indices relative to it. With 32-bit indices every
// batch is a single range.
void GlesRenderer::State::planRanges(const RenderList& list) {
    const auto& commands = list.commands();
    const auto& indices = list.indices();
    ranges.clear();
    // One entry more than there are commands, so the ranges of command i run from rangeStart[i] up
    // to rangeStart[i + 1]. A draw with two ranges, a clip mask and a draw with one range give 0,
    // 2, 2, 3.
    rangeStart.assign(commands.size() + 1, 0);
    // The short indices keep the positions of the originals, so a range's first index means the
    // same in either buffer.
    if (shortPath) shortIndices.resize(indices.size());
    for (size_t i = 0; i < commands.size(); ++i) {
        rangeStart[i] = static_cast<uint32_t>(ranges.size());
        const DrawBatch& b = commands[i].batch;
        if (commands[i].op != RenderOp::Draw || b.indexCount == 0) continue;
        const uint32_t end =
            std::min<uint32_t>(b.firstIndex + b.indexCount, static_cast<uint32_t>(indices.size()));
        if (!shortPath) {
            ranges.push_back({b.firstIndex, end - b.firstIndex, 0});
            continue;
        }
        uint32_t first = b.firstIndex;
        // Each pass takes as many triangles as fit. For (0, 1, 2), (3, 65000, 65535), (65536,
        // 65537, 65538), the first two span 65535 and form a range with base 0. The third would
        // stretch the span to 65538, so it starts a range with base 65536 and is written as 0, 1,
        // 2.
        while (first < end) {
            uint32_t lo = UINT32_MAX, hi = 0, last = first;
            while (last + 3 <= end) {
                // The bounds are tried on copies, so a triangle that does not fit leaves lo and hi
                // as they were for the range being closed.
                uint32_t tlo = lo, thi = hi;
                for (uint32_t k = last; k < last + 3; ++k) {
                    tlo = std::min(tlo, indices[k]);
                    thi = std::max(thi, indices[k]);
                }
                if (thi - tlo > 0xFFFF) break;
                lo = tlo, hi = thi, last += 3;
            }
            // One or two leftover indices end here too. Without the break, first would never
            // advance and the loop would not finish.
            if (last == first) break;  // a triangle spanning more than 16 bits: cannot draw
            for (uint32_t k = first; k < last; ++k) {
                shortIndices[k] = static_cast<uint16_t>(indices[k] - lo);
            }
            ranges.push_back({first, last - first, lo});
            first = last;
        }
    }
    // The closing entry gives the last command an end for its ranges.
    rangeStart[commands.size()] = static_cast<uint32_t>(ranges.size());
}

// Points the attributes at a buffer, starting at vertex base. GLES2 draws have no base vertex, so
// the pointers move instead: base 100 shifts each by 100 * 20 = 2000 bytes.
void GlesRenderer::State::bindGeometry(GLuint buffer, uint32_t base) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const auto offset = [base](size_t field) {
        return reinterpret_cast<const void*>(static_cast<size_t>(base) * sizeof(Vertex) + field);
    };
    glVertexAttribPointer(kSlotPosition, 2, GL_FLOAT, GL_FALSE, kStride,
                          offset(offsetof(Vertex, x)));
    glVertexAttribPointer(kSlotTexCoord, 2, GL_FLOAT, GL_FALSE, kStride,
                          offset(offsetof(Vertex, u)));
    // Normalized, so a colour byte of 255 reaches the shader as 1.0.
    glVertexAttribPointer(kSlotColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride,
                          offset(offsetof(Vertex, color)));
    // Only the list's own buffer is remembered by base. After the fill buffer, the mark makes the
    // next drawBatch bind again.
    boundBase = buffer == vertexBuffer ? base : UINT32_MAX;
}

// Draws one batch, either to the picture or, between ClipBegin and ClipMask, to the stencil alone.
// Clip commands and empty batches have no ranges.
void GlesRenderer::State::drawBatch(size_t commandIndex, const DrawBatch& batch) {
    const uint32_t from = rangeStart[commandIndex], to = rangeStart[commandIndex + 1];
    if (from == to) return;
    // A picture still on its way is left out of the frame rather than shown in part.
    const GLuint texture = textureFor(batch.texture);
    if (texture == 0) {
        ++stats.waitingDraws;
        return;
    }
    // While a mask is written, the mask program replaces the batch's own. Blending is left alone
    // then, as colour writes are off.
    useProgram(writingMask ? nullptr : batch.program, batch.blend, writingMask);
    bindTexture(texture);
    if (!writingMask) applyBlend(batch.blend);
    const GLenum type = shortPath ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    const size_t indexSize = shortPath ? sizeof(uint16_t) : sizeof(uint32_t);
    for (uint32_t r = from; r < to; ++r) {
        const DrawRange& range = ranges[r];
        // With 32-bit indices every base is 0, so this rebinds only on the short path, when a
        // range starts from another vertex.
        if (boundBase != range.base) bindGeometry(vertexBuffer, range.base);
        // With a buffer bound, the pointer argument is a byte offset: first index 6 is byte 12
        // with short indices and 24 with 32-bit ones.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(range.count), type,
                       reinterpret_cast<const void*>(range.first * indexSize));
        ++stats.drawCalls;
    }
}

void GlesRenderer::State::useProgram(Program* program, Blend blend, bool forMask) {
    Program* p = forMask ? mask.get() : usable(program);
    ProgramSlot* slot = slotOf(p);
    if (!slot || !p->handle) return;
    if (currentProgram != p) {
        glUseProgram(p->handle);
        currentProgram = p;
    }
    // Uniform values stay with their program object, so the matrix is loaded once per program and
    // list, not once per batch.
    if (slot->matrix >= 0 && slot->matrixSerial != matrixSerial) {
        glUniformMatrix4fv(slot->matrix, 1, GL_FALSE, matrix);
        slot->matrixSerial = matrixSerial;
    }
    if (slot->premultiply >= 0) {
        // Set on every call, because two batches may share a program and differ in blend.
        glUniform1f(slot->premultiply, blend == Blend::Premultiplied ? 1.0f : 0.0f);
    }
    if (slot->threshold >= 0) glUniform1f(slot->threshold, maskThreshold);
    // Sent for each batch, since the values may change while the program stays bound. A negative
    // location is a uniform the linked program does not use.
    for (const auto& [name, value] : p->uniforms()) {
        const GLint location = namedLocation(*slot, p->handle, name);
        if (location >= 0) glUniform1f(location, value);
    }
}

void GlesRenderer::State::applyBlend(Blend blend) {
    const int state = static_cast<int>(blend);
    if (state == blendState) return;
    blendState = state;
    if (blend == Blend::Opaque) {
        glDisable(GL_BLEND);
        return;
    }
    glEnable(GL_BLEND);
    // The target's alpha always composes as "over", so render targets end up holding
    // premultiplied pictures whatever the blend of what was drawn into them.
    switch (blend) {
        case Blend::Alpha:
            // Source alpha 0.5 over target alpha 0.5 gives 0.5 + 0.5 * 0.5 = 0.75. Using
            // GL_SRC_ALPHA for the alpha channel too would give only 0.5.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                GL_ONE_MINUS_SRC_ALPHA);
            break;
        case Blend::Premultiplied:
            glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case Blend::Additive:
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case Blend::Erase:
            // The source colour adds nothing; its alpha only scales down what is there. Alpha 0.25
            // leaves 75% of the target's colour and alpha.
            glBlendFuncSeparate(GL_ZERO, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case Blend::Opaque:
            break;
    }
}

void GlesRenderer::State::bindTexture(GLuint handle) {
    if (handle == boundTexture) return;
    glBindTexture(GL_TEXTURE_2D, handle);
    boundTexture = handle;
}

// ---- clipping ----

void GlesRenderer::State::clipBegin(bool inverted, float alphaThreshold) {
    if (clipLevel >= kMaxClipLevel || skippedClips > 0) {
        // Counted so that clipEnd can pair each ignored begin with its own end and leave the real
        // levels alone.
        ++skippedClips;
        if (!warnedTooDeep)
            log("GLES renderer: clips nested deeper than %d are ignored", kMaxClipLevel);
        warnedTooDeep = true;
        return;
    }
    glEnable(GL_STENCIL_TEST);
    glStencilMask(0xFF);
    // The mask's shapes must change the stencil without showing in the picture.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    writingMask = true;
    if (inverted) {
        // Raise the whole enclosing region; the mask then lowers what it covers.
        glStencilFunc(GL_EQUAL, clipLevel, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
        stencilFill();
        glStencilFunc(GL_EQUAL, clipLevel + 1, 0xFF);
        // At level 0 the fill takes the region from 0 to 1, and the mask takes what it covers back
        // to 0. Drawing at level 1 then lands outside the mask. A lowered pixel no longer equals
        // 1, so overlapping shapes lower it only once.
        glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
    } else {
        glStencilFunc(GL_EQUAL, clipLevel, 0xFF);
        // A raised pixel no longer equals the enclosing level, so overlapping mask shapes raise it
        // only once. Pixels outside the enclosing clip hold lower values and never match.
        glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    }
    // Thresholds of 1 and above become -1, the value stencilFill passes for its full quad.
    maskThreshold = alphaThreshold < 1.0f ? alphaThreshold : -1.0f;
    // Raised last, because the stencil functions above compare with the enclosing level.
    ++clipLevel;
}

// Ends the mask and starts the clipped content: colour is written again, the stencil is only
// tested. A second ClipMask in the same clip does nothing.
void GlesRenderer::State::clipMask() {
    if (skippedClips > 0 || !writingMask) return;
    writingMask = false;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilFunc(GL_EQUAL, clipLevel, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void GlesRenderer::State::clipEnd() {
    // Ignored clips are the innermost ones, so their ends arrive first. An end without a begin
    // falls through to the level check and is dropped.
    if (skippedClips > 0) {
        --skippedClips;
        return;
    }
    if (clipLevel == 0) return;
    --clipLevel;
    // The clip may end before its ClipMask came, so mask writing is switched off here as well.
    writingMask = false;
    // Everything above the enclosing level goes back to it.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    // GL_LESS passes where the reference is below the stored value, and GL_REPLACE writes the
    // reference. Returning to level 1 turns 2 into 1 and leaves 0 and 1 as they are.
    glStencilFunc(GL_LESS, clipLevel, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    stencilFill();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    // Outside all clips there is nothing left to test against.
    if (clipLevel == 0) {
        glDisable(GL_STENCIL_TEST);
        return;
    }
    glStencilFunc(GL_EQUAL, clipLevel, 0xFF);
}

// Runs the caller's stencil function and operation over the whole viewport. Both callers have
// switched colour writes off, so only the stencil changes.
void GlesRenderer::State::stencilFill() {
    Program* p = mask.get();
    ProgramSlot* slot = slotOf(p);
    if (!slot || !p->handle) return;
    if (currentProgram != p) {
        glUseProgram(p->handle);
        currentProgram = p;
    }
    glUniformMatrix4fv(slot->matrix, 1, GL_FALSE, kIdentity);
    // The mask program now holds the identity instead of the list's matrix. Serial 0 makes
    // useProgram load the real one before the next mask shape.
    slot->matrixSerial = 0;
    glUniform1f(slot->threshold, -1.0f);
    bindTexture(white);
    bindGeometry(fillBuffer, 0);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // Later batches expect the list's vertices, so the attributes go back to them at base 0.
    bindGeometry(vertexBuffer, 0);
    ++stats.stencilFills;
}

}  // namespace eng::desktop
