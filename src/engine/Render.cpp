/*
 * Turns quads and triangle lists into vertices, indices and an ordered stream of commands. Both
 * drawing methods first ask batchFor for a batch, then append their data and raise that batch's
 * count, so a batch covers one contiguous run of indices. Clip calls push into the same stream,
 * which splits batches at clip boundaries. The current renderer is a global pointer that falls
 * back to a do-nothing object.
 */
#include "engine/Render.h"

namespace eng {
namespace {

class NullRenderer : public Renderer {
public:
    void render(const RenderList&, const RenderView&) override {}
    void renderToTexture(Texture&, const RenderList&, Size, Color4, bool) override {}
    void forgetTexture(Texture&) override {}
    void forgetProgram(Program&) override {}
    std::vector<uint8_t> readPixels(int& w, int& h) override {
        w = h = 0;
        return {};
    }
};

NullRenderer gNullRenderer;
Renderer* gRenderer = &gNullRenderer;

}  // namespace

Renderer& renderer() {
    return *gRenderer;
}
// The pointer is borrowed: nothing here deletes it, so a renderer must be replaced, or reset with
// null, before it is destroyed.
void setRenderer(Renderer* r) {
    gRenderer = r ? r : &gNullRenderer;
}

void Program::setUniform(const std::string& name, float value) {
    for (auto& u : mUniforms) {
        if (u.first == name) {
            u.second = value;
            return;
        }
    }
    mUniforms.emplace_back(name, value);
}

void RenderList::clear() {
    mVertices.clear();
    mIndices.clear();
    mCommands.clear();
    mClipDepth = 0;
    mWritingMask = 0;
}

// Only the last command is examined, since merging into an earlier one would change the painting
// order. Two quads with equal state in an empty list give one command with firstIndex 0 and
// indexCount 12.
DrawBatch& RenderList::batchFor(Texture* texture, Program* program, Blend blend) {
    if (!mCommands.empty()) {
        RenderCommand& last = mCommands.back();
        if (last.op == RenderOp::Draw && last.batch.texture == texture &&
            last.batch.program == program && last.batch.blend == blend) {
            return last.batch;
        }
    }
    RenderCommand cmd;
    cmd.batch.texture = texture;
    cmd.batch.program = program;
    cmd.batch.blend = blend;
    cmd.batch.firstIndex = static_cast<uint32_t>(mIndices.size());
    mCommands.push_back(cmd);
    return mCommands.back().batch;
}

void RenderList::quad(Texture* texture, Program* program, Blend blend, const Vertex (&v)[4]) {
    // The reference stays valid below because only the vertex and index arrays grow, not
    // mCommands.
    DrawBatch& b = batchFor(texture, program, blend);
    const auto base = static_cast<uint32_t>(mVertices.size());
    mVertices.insert(mVertices.end(), v, v + 4);
    // Corners are bottom-left, bottom-right, top-left, top-right.
    const uint32_t idx[6] = {base, base + 1, base + 2, base + 2, base + 1, base + 3};
    mIndices.insert(mIndices.end(), idx, idx + 6);
    b.indexCount += 6;
}

void RenderList::triangles(Texture* texture, Program* program, Blend blend, const Vertex* v,
                           size_t count) {
    if (count < 3) return;
    DrawBatch& b = batchFor(texture, program, blend);
    const auto base = static_cast<uint32_t>(mVertices.size());
    mVertices.insert(mVertices.end(), v, v + count);
    for (uint32_t i = 0; i < count; ++i) mIndices.push_back(base + i);
    b.indexCount += static_cast<uint32_t>(count);
}

void RenderList::clipBegin(bool inverted, float alphaThreshold) {
    RenderCommand cmd;
    cmd.op = RenderOp::ClipBegin;
    cmd.inverted = inverted;
    cmd.alphaThreshold = alphaThreshold;
    mCommands.push_back(cmd);
    ++mClipDepth;
    ++mWritingMask;
}

void RenderList::clipMask() {
    RenderCommand cmd;
    cmd.op = RenderOp::ClipMask;
    mCommands.push_back(cmd);
    // The clip depth stays raised until clipEnd, but the mask count drops here. A mask opened
    // while another is being written keeps inClipMask true until both are complete.
    if (mWritingMask > 0) --mWritingMask;
}

void RenderList::clipEnd() {
    RenderCommand cmd;
    cmd.op = RenderOp::ClipEnd;
    mCommands.push_back(cmd);
    if (mClipDepth > 0) --mClipDepth;
}

int RenderList::drawCalls() const {
    int n = 0;
    for (const auto& c : mCommands) n += c.op == RenderOp::Draw && c.batch.indexCount > 0;
    return n;
}

}  // namespace eng
