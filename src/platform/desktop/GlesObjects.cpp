// GPU-side objects of the GLES2 renderer: the built-in programs and buffers, texture
// uploads, render-target framebuffers and the compiling and linking of game programs.
#include <algorithm>
#include <cstring>
#include <system_error>

#include "engine/Log.h"
#include "engine/TextureStore.h"
#include "platform/desktop/GlesState.h"

namespace eng::desktop {
namespace {

// Pictures up to this size are uploaded whole whatever the frame's budget: a line of
// text or an icon costs little, and showing it a few frames late would be seen.
constexpr size_t kWholeUploadBytes = 256 * 1024;

// Making a big texture costs a driver more than filling it (a software one touches every
// new page in that frame), and pictures that come and go while a view scrolls (the map's
// planets) come at the same sizes: the storage of a texture that goes is kept for the
// next one of its size, up to this much and for about ten seconds of frames.
constexpr size_t kSpareBytes = 16 * 1024 * 1024;
constexpr uint64_t kSpareFrames = 600;
// Storage asked to stand ready is made after this many frames without uploads (two
// seconds), one a frame.
constexpr int kQuietFramesBeforeStorage = 120;

size_t bytesOf(int width, int height) {
    return static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
}

// Creates and destroys the GL objects the renderer draws with, each on first use. ensureReady
// makes the shared buffers, the white texture and the two built-in programs; textureFor, targetFor
// and usable then turn engine textures and programs into GL names, uploading or linking as needed.
// The textures and programs maps record what this context owns, and a failed link or an incomplete
// framebuffer is remembered there, so it is not tried again on every draw. releaseAll empties both
// maps, after which everything is built anew on demand. All of it needs the renderer's GL context
// to be current, apart from releaseAll(false), which makes no GL calls.
const char* const kVertexSource = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_mvp;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = u_mvp * a_position;
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

// Vertex colours are straight alpha; a premultiplied blend needs them premultiplied too.
const char* const kTexturedFragment = R"(
precision lowp float;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
uniform float u_premultiply;
void main() {
    vec4 tint = v_color;
    tint.rgb *= mix(1.0, tint.a, u_premultiply);
    gl_FragColor = tint * texture2D(u_texture, v_texCoord);
}
)";

// Clip masks write only the stencil; texels at or under the threshold leave no mark.
const char* const kMaskFragment = R"(
precision mediump float;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
uniform float u_alphaThreshold;
void main() {
    if (texture2D(u_texture, v_texCoord).a <= u_alphaThreshold) discard;
    gl_FragColor = vec4(1.0);
}
)";

// Two triangles over the whole target in clip space, in the renderer's vertex layout.
const Vertex kFillQuad[4] = {
    {-1, -1, 0, 0, {}},
    {1, -1, 0, 0, {}},
    {-1, 1, 0, 0, {}},
    {1, 1, 0, 0, {}},
};

// GL counts the terminating zero in the log length, so a length of 1 is an empty log. A log "abc"
// reports 4: the buffer gets 4 characters and the final resize cuts it to 3.
std::string shaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    if (length <= 1) return {};
    std::string text(static_cast<size_t>(length), '\0');
    glGetShaderInfoLog(shader, length, nullptr, text.data());
    text.resize(std::strlen(text.c_str()));
    return text;
}

// Works as shaderLog does, but asks the program object, which holds the link messages rather than
// the compile ones.
std::string programLog(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    if (length <= 1) return {};
    std::string text(static_cast<size_t>(length), '\0');
    glGetProgramInfoLog(program, length, nullptr, text.data());
    text.resize(std::strlen(text.c_str()));
    return text;
}

// The compiled shader, or 0 with the compiler's message appended to `errors`.
GLuint compile(GLenum kind, const std::string& source, std::string& errors) {
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    // With no length array GL reads the source up to its first zero character, so anything after
    // an embedded zero would be ignored.
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    errors += kind == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ";
    // The log has to be read before glDeleteShader, since it goes away with the shader. A driver
    // may leave it empty, and the fallback text keeps `errors` useful then.
    const std::string message = shaderLog(shader);
    errors += message.empty() ? "did not compile\n" : message;
    glDeleteShader(shader);
    return 0;
}

// Matches whole words in the space-separated extension list. A plain strstr would find
// "GL_OES_depth" inside "GL_OES_depth24", so the characters on both sides of a hit are checked,
// and the search goes on one character further when they do not fit.
bool extensionPresent(const char* name) {
    const auto* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // GL returns null when the query fails, for instance without a current context; the extension
    // then counts as absent.
    if (!list) return false;
    const size_t length = std::strlen(name);
    for (const char* p = std::strstr(list, name); p; p = std::strstr(p + 1, name)) {
        // The test for the start of the list comes first, so p[-1] is never read in front of the
        // string.
        const bool startsWord = p == list || p[-1] == ' ';
        const bool endsWord = p[length] == ' ' || p[length] == '\0';
        if (startsWord && endsWord) return true;
    }
    return false;
}

// Locations set here take effect only at the next glLinkProgram, so link calls this between
// attaching the shaders and linking. The program's own bindings win.
void bindDefaultAttributes(Program& program, GLuint handle) {
    const std::pair<const char*, int> defaults[] = {
        {"a_position", kSlotPosition}, {"a_color", kSlotColor}, {"a_texCoord", kSlotTexCoord}};
    const auto& own = program.attributes();
    for (const auto& [name, slot] : own) glBindAttribLocation(handle, slot, name.c_str());
    for (const auto& [name, slot] : defaults) {
        bool taken = false;
        // A default is dropped if the program already binds that name or uses that slot. A program
        // that binds "a_pos" to kSlotPosition loses the a_position default but still gets a_color
        // and a_texCoord.
        for (const auto& [ownName, ownSlot] : own) taken |= ownName == name || ownSlot == slot;
        if (!taken) glBindAttribLocation(handle, slot, name);
    }
}

}  // namespace

bool GlesRenderer::State::ensureReady() {
    if (ready) return true;
    // GLES2 itself only draws with 8-bit and 16-bit indices. Without this extension uploadGeometry
    // takes the path that splits batches into 16-bit ranges.
    hasUintIndices = extensionPresent("GL_OES_element_index_uint");
    packedDepthStencil = extensionPresent("GL_OES_packed_depth_stencil");
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);

    GLuint buffers[3] = {};
    glGenBuffers(3, buffers);
    vertexBuffer = buffers[0];
    indexBuffer = buffers[1];
    fillBuffer = buffers[2];
    glBindBuffer(GL_ARRAY_BUFFER, fillBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(kFillQuad), kFillQuad, GL_STATIC_DRAW);

    // One opaque white texel stands in wherever a batch has no usable texture. Multiplying by it
    // leaves the vertex colour as it is, so untextured shapes need no program of their own.
    const uint8_t opaqueWhite[4] = {255, 255, 255, 255};
    glGenTextures(1, &white);
    glBindTexture(GL_TEXTURE_2D, white);
    // The default minifying filter expects mipmaps, and a texture without them would count as
    // incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, opaqueWhite);

    // The Program objects outlive a lost context, since releaseAll clears only their GL handles.
    // They are made once and linked again here for each new context.
    if (!textured) textured = make<Program>(kVertexSource, kTexturedFragment);
    if (!mask) mask = make<Program>(kVertexSource, kMaskFragment);
    // Set before linking and left set if a link fails, so a driver that rejects the built-in
    // shaders is not asked again each frame. Only releaseAll clears it.
    ready = true;
    if (!link(*textured) || !link(*mask)) {
        log("GLES renderer: the built-in programs did not link: %s%s", textured->linkLog.c_str(),
            mask->linkLog.c_str());
    }
    return true;
}

void GlesRenderer::State::releaseAll(bool deleteNames) {
    if (deleteNames) {
        dropSpares(true);
    } else {
        spares.clear();
        spareBytes = 0;
    }
    for (auto& [texture, target] : textures) {
        if (deleteNames) {
            if (target.framebuffer) glDeleteFramebuffers(1, &target.framebuffer);
            if (target.stencil) glDeleteRenderbuffers(1, &target.stencil);
            glDeleteTextures(1, &texture->handle);
        }
        texture->handle = 0;
    }
    textures.clear();
    for (auto& entry : programs) {
        Program* program = entry.first;
        if (deleteNames && program->handle) glDeleteProgram(program->handle);
        program->handle = 0;
        program->linked = false;
    }
    programs.clear();  // may delete programs nobody else held
    if (deleteNames && ready) {
        const GLuint buffers[3] = {vertexBuffer, indexBuffer, fillBuffer};
        glDeleteBuffers(3, buffers);
        glDeleteTextures(1, &white);
    }
    vertexBuffer = indexBuffer = fillBuffer = white = 0;
    currentProgram = nullptr;
    boundTexture = 0;
    ready = false;
}

// ---- textures ----

GLuint GlesRenderer::State::textureFor(Texture* texture) {
    if (!texture) return white;
    const auto slot = texture->handle != 0 ? textures.find(texture) : textures.end();
    const bool known = slot != textures.end();
    if (known && !texture->dirty) {
        if (!slot->second.partial) return texture->handle;
        return uploadRows(*texture, slot->second) ? texture->handle : 0;
    }
    switch (upload(*texture, !known)) {
        case Upload::Done:
            return texture->handle;
        case Upload::Pending:
            return 0;
        case Upload::Failed:
            break;
    }
    return white;
}

Upload GlesRenderer::State::upload(Texture& texture, bool fresh) {
    const int w = texture.width(), h = texture.height();
    if (w <= 0 || h <= 0 || w > maxTextureSize || h > maxTextureSize) {
        if (fresh)
            log("GLES renderer: texture \"%s\" of %dx%d cannot be uploaded", texture.key().c_str(),
                w, h);
        texture.dirty = false;
        return Upload::Failed;
    }
    // Pixels dropped after an earlier upload are decoded again from the file; a frame
    // that keeps to a budget does not wait for them.
    if (texture.pixels().empty() && texture.fromFile && !texture.isTarget) {
        if (!budgeted) {
            TextureStore::get().loadPixels(texture);
        } else if (TextureStore::get().pixelsWithoutWaiting(texture) ==
                   TextureStore::Pixels::Decoding) {
            return Upload::Pending;
        }
    }
    const auto& pixels = texture.pixels();
    const size_t expected = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    const bool hasPixels = pixels.size() == expected;
    if (!pixels.empty() && !hasPixels) {
        log("GLES renderer: texture \"%s\" holds %zu bytes for %dx%d; drawn empty",
            texture.key().c_str(), pixels.size(), w, h);
    }
    // A picture too big for what is left of the frame's budget goes in strips over
    // frames; a small one goes whole, so labels and icons never wait.
    const bool big = budgeted && hasPixels && fresh && expected > kWholeUploadBytes;
    // Render targets get storage of their own: their framebuffers are made for it.
    const GLuint spare = fresh && !texture.isTarget ? takeSpare(w, h) : 0;
    // Making storage for a big picture costs a software driver about as much as copying
    // its pixels (it clears every page of it): it is charged to the budget like them, at
    // most a whole frame's, and made only in a frame that has that much left; the rows
    // follow with what is left over.
    const bool makeFirst = big && spare == 0;
    if (makeFirst && uploadLeft < storageCostOf(w, h)) return Upload::Pending;
    const bool spread = makeFirst || (big && expected > uploadLeft);
    // A texture nobody gave pixels to starts transparent rather than undefined.
    std::vector<uint8_t> blank;
    if (!hasPixels) blank.assign(expected, 0);
    const uint8_t* data = hasPixels ? pixels.data() : blank.data();

    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (fresh) {
        GLuint name = spare;
        const bool reused = name != 0;
        if (!reused) glGenTextures(1, &name);
        texture.handle = name;
        TargetSlot& slot = textures[&texture] = TargetSlot{};
        bindTexture(name);
        const GLint filter = texture.smooth() ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        if (spread) {
            if (!reused) makeStorage(w, h);
            slot.partial = true;
            texture.dirty = false;
            return uploadRows(texture, slot) ? Upload::Done : Upload::Pending;
        }
        if (reused) {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, data);
        } else {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, data);
        }
    } else {
        // New pixels for a texture on the GPU (or on its way there) go whole: a picture
        // that changes is shown changed in one frame.
        textures[&texture].partial = false;
        bindTexture(texture.handle);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, data);
    }
    stats.uploadedBytes += expected;
    uploadLeft -= std::min(uploadLeft, expected);
    texture.dirty = false;
    // The GPU holds the picture now; a copy in memory would only double what an image
    // costs, and the file can give it again.
    if (texture.fromFile && !texture.isTarget) releasePixels(texture);
    return Upload::Done;
}

// The next strip of a texture spread over frames, as much as the frame's budget leaves;
// true once the whole texture is on the GPU.
bool GlesRenderer::State::uploadRows(Texture& texture, TargetSlot& slot) {
    const int w = texture.width(), h = texture.height();
    const size_t row = static_cast<size_t>(w) * 4;
    if (texture.pixels().size() != row * static_cast<size_t>(h)) {
        // The pixels went before the upload was done: start it again.
        keepSpare(texture.handle, w, h);
        if (boundTexture == texture.handle) boundTexture = 0;
        texture.handle = 0;
        textures.erase(&texture);
        return false;
    }
    const int rows = static_cast<int>(std::min<size_t>(uploadLeft / row, static_cast<size_t>(h)));
    const int count = std::min(rows, h - slot.rowsUploaded);
    if (count > 0) {
        bindTexture(texture.handle);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, slot.rowsUploaded, w, count, GL_RGBA,
                        GL_UNSIGNED_BYTE, texture.pixels().data() + row * slot.rowsUploaded);
        slot.rowsUploaded += count;
        const size_t bytes = row * static_cast<size_t>(count);
        stats.uploadedBytes += bytes;
        uploadLeft -= std::min(uploadLeft, bytes);
    }
    if (slot.rowsUploaded < h) return false;
    slot.partial = false;
    if (texture.fromFile && !texture.isTarget) releasePixels(texture);
    return true;
}

GLuint GlesRenderer::State::takeSpare(int width, int height) {
    for (size_t i = spares.size(); i-- > 0;) {
        if (spares[i].width != width || spares[i].height != height) continue;
        const GLuint name = spares[i].name;
        spareBytes -= bytesOf(width, height);
        spares.erase(spares.begin() + static_cast<std::ptrdiff_t>(i));
        return name;
    }
    return 0;
}

void GlesRenderer::State::keepSpare(GLuint name, int width, int height) {
    const size_t bytes = bytesOf(width, height);
    if (bytes > kSpareBytes) {
        glDeleteTextures(1, &name);
        return;
    }
    spares.push_back({name, width, height, framesDrawn});
    spareBytes += bytes;
    while (spareBytes > kSpareBytes) {
        glDeleteTextures(1, &spares.front().name);
        spareBytes -= bytesOf(spares.front().width, spares.front().height);
        spares.erase(spares.begin());
    }
}

void GlesRenderer::State::dropSpares(bool all) {
    // The newest spares of the size kept ready stay, however long they wait.
    int ready = 0;
    for (size_t i = spares.size(); i-- > 0;) {
        const SpareTexture spare = spares[i];
        const bool standsReady =
            spare.width == keptWidth && spare.height == keptHeight && ready < keptCount;
        if (standsReady) ++ready;
        if (!all && (standsReady || framesDrawn - spare.frame <= kSpareFrames)) continue;
        glDeleteTextures(1, &spare.name);
        spareBytes -= bytesOf(spare.width, spare.height);
        spares.erase(spares.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void GlesRenderer::State::releasePixels(Texture& texture) {
    std::vector<uint8_t> pixels;
    pixels.swap(texture.mutablePixels());
    reaper.free(std::move(pixels));
}

// ---- pixels freed off the drawing thread ----

// A browser build without threads frees where it stands.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kReaperThread = false;
#else
constexpr bool kReaperThread = true;
#endif

PixelReaper::~PixelReaper() {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStop = true;
    }
    mWake.notify_one();
    if (mThread.joinable()) mThread.join();
}

void PixelReaper::free(std::vector<uint8_t> pixels) {
    if (pixels.capacity() == 0) return;
    if (!kReaperThread) return;  // freed here, as `pixels` goes
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mWaitingBytes += pixels.capacity();
        mQueue.push_back(std::move(pixels));
        if (!mThread.joinable()) {
            try {
                mThread = std::thread([this] { run(); });
            } catch (const std::system_error&) {
                // No thread to be had: freed here.
                mWaitingBytes = 0;
                mQueue.clear();
                return;
            }
        }
    }
    mWake.notify_one();
}

size_t PixelReaper::waitingBytes() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mWaitingBytes;
}

std::thread::id PixelReaper::lastFreedOn() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mFreedOn;
}

void PixelReaper::run() {
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;) {
        mWake.wait(lock, [this] { return mStop || !mQueue.empty(); });
        if (mQueue.empty()) return;  // stopping with nothing left
        std::vector<std::vector<uint8_t>> batch;
        batch.swap(mQueue);
        lock.unlock();
        size_t bytes = 0;
        for (const auto& pixels : batch) bytes += pixels.capacity();
        batch.clear();
        batch.shrink_to_fit();
        lock.lock();
        mWaitingBytes -= bytes;
        mFreedOn = std::this_thread::get_id();
    }
}

size_t GlesRenderer::State::storageCostOf(int width, int height) const {
    return std::min(bytesOf(width, height), uploadBudget);
}

void GlesRenderer::State::makeKeptStorage() {
    // Only once pictures have stopped coming for a while: made while they come, the storage
    // would cost the very frames it is there to spare.
    quietFrames = stats.uploadedBytes > 0 || stats.storageMade > 0 ? 0 : quietFrames + 1;
    if (keptCount <= 0 || !budgeted || quietFrames < kQuietFramesBeforeStorage ||
        uploadLeft < storageCostOf(keptWidth, keptHeight))
        return;
    int ready = 0;
    for (const SpareTexture& spare : spares) {
        if (spare.width == keptWidth && spare.height == keptHeight) ++ready;
    }
    if (ready >= keptCount || keptWidth > maxTextureSize || keptHeight > maxTextureSize ||
        bytesOf(keptWidth, keptHeight) * static_cast<size_t>(keptCount) > kSpareBytes)
        return;
    GLuint name = 0;
    glGenTextures(1, &name);
    bindTexture(name);
    makeStorage(keptWidth, keptHeight);
    keepSpare(name, keptWidth, keptHeight);
}

void GlesRenderer::State::makeStorage(int width, int height) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    uploadLeft -= std::min(uploadLeft, storageCostOf(width, height));
    ++stats.storageMade;
}

// What the frame's budget leaves over goes to the textures asked for ahead, in the
// order they were asked for; one nobody holds any more is not uploaded.
void GlesRenderer::State::uploadPrepared() {
    size_t kept = 0;
    for (size_t i = 0; i < prepared.size(); ++i) {
        Ref<Texture>& texture = prepared[i];
        bool done = texture->refCount() == 1;
        if (!done && uploadLeft > 0) done = textureFor(texture.get()) != 0;
        if (done) continue;
        if (kept != i) prepared[kept] = std::move(texture);
        ++kept;
    }
    prepared.resize(kept);
}

TargetSlot* GlesRenderer::State::targetFor(Texture& texture) {
    // Getting the white texture back means the upload was refused, and there is nothing to attach
    // a framebuffer to.
    if (textureFor(&texture) == white) return nullptr;
    TargetSlot& slot = textures[&texture];
    // The verdict of the first attempt is kept. An incomplete target gives null each time, without
    // new GL objects or log lines, until the texture is forgotten or everything is released.
    if (slot.framebuffer) return slot.complete ? &slot : nullptr;

    glGenFramebuffers(1, &slot.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, slot.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.handle, 0);
    glGenRenderbuffers(1, &slot.stencil);
    glBindRenderbuffer(GL_RENDERBUFFER, slot.stencil);
    // Clip masks need stencil bits in the target as well, and the buffer must match the texture's
    // size.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, texture.width(), texture.height());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, slot.stencil);
    slot.complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // Some GPUs only take stencil packed with depth.
    if (!slot.complete && packedDepthStencil) {
        // Gives the same renderbuffer new storage. It is still attached as stencil, so only the
        // depth attachment is added before checking again.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, texture.width(),
                              texture.height());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                  slot.stencil);
        slot.complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    // Goes back to the framebuffer the caller found bound, so screenFramebuffer must have been
    // read before this method runs, as renderToTexture does.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(screenFramebuffer));
    if (!slot.complete) {
        log("GLES renderer: render target \"%s\" of %dx%d is not usable", texture.key().c_str(),
            texture.width(), texture.height());
        return nullptr;
    }
    return &slot;
}

// ---- programs ----

ProgramSlot* GlesRenderer::State::slotOf(Program* program) {
    // Looks up without inserting. Indexing the map would add a slot with an empty `keep`, which
    // sweepPrograms later dereferences.
    auto it = programs.find(program);
    return it == programs.end() ? nullptr : &it->second;
}

// The program to draw with: the game's when it links, the built-in one otherwise.
Program* GlesRenderer::State::usable(Program* program) {
    if (!program) return textured.get();
    ProgramSlot* slot = slotOf(program);
    // A program that failed once is drawn with the built-in one from then on, without compiling at
    // each batch. forgetProgram or releaseAll drops the slot and so allows another attempt.
    if (slot && slot->failed) return textured.get();
    if (slot && program->linked && program->handle) return program;
    return link(*program) ? program : textured.get();
}

bool GlesRenderer::State::link(Program& program) {
    if (ProgramSlot* old = slotOf(&program); old && program.handle) {
        glDeleteProgram(program.handle);
    }
    ProgramSlot& slot = programs[&program];
    slot = ProgramSlot{};
    // The slot holds a reference of its own, so the Program cannot be destroyed while its GL
    // handle is in the map. sweepPrograms counts on this reference.
    slot.keep = &program;
    program.handle = 0;
    program.linked = false;
    program.linkLog.clear();

    std::string errors;
    // Both stages are compiled even if the first fails, so linkLog carries the messages of both.
    const GLuint vs = compile(GL_VERTEX_SHADER, program.vertexSource(), errors);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, program.fragmentSource(), errors);
    GLuint handle = 0;
    GLint linked = GL_FALSE;
    if (vs && fs) {
        handle = glCreateProgram();
        glAttachShader(handle, vs);
        glAttachShader(handle, fs);
        bindDefaultAttributes(program, handle);
        glLinkProgram(handle);
        glGetProgramiv(handle, GL_LINK_STATUS, &linked);
        if (linked != GL_TRUE) {
            const std::string message = programLog(handle);
            errors += message.empty() ? "did not link" : message;
        }
    }
    // The shaders are no longer needed by name. GL keeps an attached shader alive until its
    // program is deleted, so this is also right after a successful link.
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    if (linked != GL_TRUE) {
        if (handle) glDeleteProgram(handle);
        slot.failed = true;
        program.linkLog = errors;
        log("GLES renderer: a shader program did not link, drawing with the default: %s",
            errors.c_str());
        return false;
    }
    program.handle = handle;
    program.linked = true;
    // A uniform the shaders do not use gets location -1, and useProgram checks for that before
    // setting it.
    slot.matrix = glGetUniformLocation(handle, kUniformMatrix);
    slot.texture = glGetUniformLocation(handle, kUniformTexture);
    slot.premultiply = glGetUniformLocation(handle, "u_premultiply");
    slot.threshold = glGetUniformLocation(handle, "u_alphaThreshold");
    // glUniform1i acts on the program in use, hence the switch here. currentProgram must follow
    // it, or useProgram would later skip a glUseProgram it needs. Sampler 0 matches the texture
    // unit that resetFrameState selects.
    glUseProgram(handle);
    currentProgram = &program;
    if (slot.texture >= 0) glUniform1i(slot.texture, 0);
    return true;
}

void GlesRenderer::State::sweepPrograms() {
    for (auto it = programs.begin(); it != programs.end();) {
        Program* program = it->first;
        // A count of 1 means the slot's own reference is the last one. The built-in programs are
        // also held by `textured` and `mask`, so they stay.
        if (it->second.keep->refCount() > 1) {
            ++it;
            continue;
        }
        if (program->handle) glDeleteProgram(program->handle);
        program->handle = 0;
        program->linked = false;
        // Cleared before the erase, which drops the last reference; a new Program at the same
        // address could otherwise pass for the one in use.
        if (currentProgram == program) currentProgram = nullptr;
        it = programs.erase(it);
    }
}

GLint GlesRenderer::State::namedLocation(ProgramSlot& slot, GLuint handle,
                                         const std::string& name) {
    // Names that GL does not know are stored too, with -1, so each name is asked for once per
    // link. A new link starts with a fresh slot and so an empty cache.
    for (const auto& [known, location] : slot.named) {
        if (known == name) return location;
    }
    const GLint location = glGetUniformLocation(handle, name.c_str());
    slot.named.emplace_back(name, location);
    return location;
}

}  // namespace eng::desktop
