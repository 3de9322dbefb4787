#include "engine/Render.h"

#include <algorithm>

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
    mCulls.clear();
    mCulled = 0;
}

void RenderList::pushCull(const Rect& r) {
    if (mCulls.empty()) {
        mCulls.push_back(r);
        return;
    }
    const Rect& o = mCulls.back();
    const float x0 = std::max(o.minX(), r.minX()), y0 = std::max(o.minY(), r.minY());
    const float x1 = std::min(o.maxX(), r.maxX()), y1 = std::min(o.maxY(), r.maxY());
    mCulls.push_back(Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)));
}

void RenderList::popCull() {
    if (!mCulls.empty()) mCulls.pop_back();
}

bool RenderList::outsideCull(const Vertex* v, size_t count) const {
    // A mask being drawn must stay whole, whatever it covers.
    if (mCulls.empty() || mWritingMask > 0 || count == 0) return false;
    float x0 = v[0].x, x1 = v[0].x, y0 = v[0].y, y1 = v[0].y;
    for (size_t i = 1; i < count; ++i) {
        x0 = std::min(x0, v[i].x);
        x1 = std::max(x1, v[i].x);
        y0 = std::min(y0, v[i].y);
        y1 = std::max(y1, v[i].y);
    }
    const Rect& c = mCulls.back();
    return x1 < c.minX() || x0 > c.maxX() || y1 < c.minY() || y0 > c.maxY();
}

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
    if (outsideCull(v, 4)) {
        ++mCulled;
        return;
    }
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
    if (outsideCull(v, count)) {
        ++mCulled;
        return;
    }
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
