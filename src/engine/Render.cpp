/*
 * Collects quads and triangles and groups them into batches without changing the picture. A draw
 * is tested against the current cull rectangle, its vertices are appended, and a batch is found or
 * opened for it; its indices and bounding box are stored in arrival order. Only when the list is
 * read are the indices laid out batch by batch. Clip commands split the list into segments that
 * draws do not cross. The installed renderer is kept here too, with one that draws nothing
 * standing in so there is always an object to call.
 */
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
// Null goes back to the do-nothing renderer. The pointer is borrowed, so a renderer must be
// replaced here before it is destroyed.
void setRenderer(Renderer* r) {
    gRenderer = r ? r : &gNullRenderer;
}

// A name is held once: setting it again overwrites its value in place, so per-frame updates do not
// grow the list.
void Program::setUniform(const std::string& name, float value) {
    for (auto& u : mUniforms) {
        if (u.first == name) {
            u.second = value;
            return;
        }
    }
    mUniforms.emplace_back(name, value);
}

namespace {

// How far back a draw looks for a batch to join: a few batches and a bounded number of
// boxes to test, so a long list of alternating pictures stays linear.
constexpr size_t kLookBackCommands = 16;
constexpr size_t kLookBackItems = 256;

}  // namespace

void RenderList::clear() {
    mVertices.clear();
    mRaw.clear();
    mItems.clear();
    mFirstItem.clear();
    // Must be reset with mCommands, or the unsigned `n - mSegmentStart` in batchFor would wrap
    // around.
    mSegmentStart = 0;
    mIndices.clear();
    mCommands.clear();
    mSettled = true;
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
    // Disjoint rectangles give an empty one instead of a negative size: x ranges 0..100 and
    // 150..200 become width 0 at 150. It is pushed even then, so each push still pairs with one
    // popCull.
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
    // Strict comparisons keep a shape that only touches the edge.
    return x1 < c.minX() || x0 > c.maxX() || y1 < c.minY() || y0 > c.maxY();
}

void RenderList::pushCommand(const RenderCommand& command) {
    mCommands.push_back(command);
    // Runs before the new draw's item is stored, so the entry is the index of that item.
    // mFirstItem stays parallel to mCommands.
    mFirstItem.push_back(static_cast<uint32_t>(mItems.size()));
    if (command.op != RenderOp::Draw) mSegmentStart = mCommands.size();
}

// Returns the command a draw can join, or UINT32_MAX when it needs a new one. With batches A, B
// and a new A draw at x 0..10, B's only box at 20..30 is clear of it, so the draw joins command 0;
// were B's box at 5..15 with overlapping y, it would not.
uint32_t RenderList::batchFor(Texture* texture, Program* program, Blend blend,
                              const Item& item) const {
    const auto same = [&](const RenderCommand& c) {
        return c.op == RenderOp::Draw && c.batch.texture == texture && c.batch.program == program &&
               c.batch.blend == blend;
    };
    const size_t n = mCommands.size();
    if (n == 0) return UINT32_MAX;
    if (same(mCommands[n - 1])) return static_cast<uint32_t>(n - 1);
    if (mWritingMask > 0) return UINT32_MAX;
    // The latest batch of the same state; an earlier one would have more in between.
    size_t target = SIZE_MAX;
    // Stopping at mSegmentStart keeps a draw on its own side of the last clip command.
    for (size_t back = 1; back <= kLookBackCommands && back <= n - mSegmentStart; ++back) {
        if (same(mCommands[n - back])) {
            target = n - back;
            break;
        }
    }
    if (target == SIZE_MAX) return UINT32_MAX;
    // Everything drawn in the batches after it must lie clear of the new draw.
    const size_t from = mFirstItem[target + 1];
    if (mItems.size() - from > kLookBackItems) return UINT32_MAX;
    for (size_t i = from; i < mItems.size(); ++i) {
        const Item& o = mItems[i];
        // Items that joined the target or an earlier batch are drawn no later than the target
        // anyway, so they cannot conflict.
        if (o.command <= target) continue;
        // Boxes that merely share an edge do not overlap, so adjacent tiles can still be
        // reordered.
        if (item.x0 < o.x1 && o.x0 < item.x1 && item.y0 < o.y1 && o.y0 < item.y1) {
            return UINT32_MAX;
        }
    }
    return static_cast<uint32_t>(target);
}

void RenderList::add(Texture* texture, Program* program, Blend blend, const Vertex* v, size_t count,
                     const uint32_t* indices, size_t indexCount) {
    Item item;
    item.x0 = item.x1 = v[0].x;
    item.y0 = item.y1 = v[0].y;
    for (size_t i = 1; i < count; ++i) {
        item.x0 = std::min(item.x0, v[i].x);
        item.x1 = std::max(item.x1, v[i].x);
        item.y0 = std::min(item.y0, v[i].y);
        item.y1 = std::max(item.y1, v[i].y);
    }
    uint32_t command = batchFor(texture, program, blend, item);
    if (command == UINT32_MAX) {
        RenderCommand cmd;
        cmd.batch.texture = texture;
        cmd.batch.program = program;
        cmd.batch.blend = blend;
        pushCommand(cmd);
        command = static_cast<uint32_t>(mCommands.size() - 1);
    }
    item.command = command;
    item.firstRaw = static_cast<uint32_t>(mRaw.size());
    item.count = static_cast<uint32_t>(indexCount);
    mRaw.insert(mRaw.end(), indices, indices + indexCount);
    mItems.push_back(item);
    mCommands[command].batch.indexCount += static_cast<uint32_t>(indexCount);
    mSettled = false;
}

void RenderList::quad(Texture* texture, Program* program, Blend blend, const Vertex (&v)[4]) {
    if (outsideCull(v, 4)) {
        ++mCulled;
        return;
    }
    // Taken before the insert, so the indices are absolute positions in mVertices.
    const auto base = static_cast<uint32_t>(mVertices.size());
    mVertices.insert(mVertices.end(), v, v + 4);
    // Corners are bottom-left, bottom-right, top-left, top-right.
    const uint32_t idx[6] = {base, base + 1, base + 2, base + 2, base + 1, base + 3};
    add(texture, program, blend, v, 4, idx, 6);
}

void RenderList::triangles(Texture* texture, Program* program, Blend blend, const Vertex* v,
                           size_t count) {
    if (count < 3) return;
    if (outsideCull(v, count)) {
        ++mCulled;
        return;
    }
    const auto base = static_cast<uint32_t>(mVertices.size());
    mVertices.insert(mVertices.end(), v, v + count);
    mScratch.resize(count);
    for (uint32_t i = 0; i < count; ++i) mScratch[i] = base + i;
    add(texture, program, blend, v, count, mScratch.data(), count);
}

// Counting sort by batch. If A, B, A each add 6 indices and the second A joins the first, A starts
// at 0 with 12 and B at 12; the items are copied to 0, 12 and 6.
void RenderList::settle() const {
    if (mSettled) return;
    mSettled = true;
    uint32_t next = 0;
    for (RenderCommand& c : mCommands) {
        c.batch.firstIndex = next;
        next += c.op == RenderOp::Draw ? c.batch.indexCount : 0;
    }
    mIndices.resize(next);
    // Each batch's draws keep the order they were added in.
    mCursor.resize(mCommands.size());
    for (size_t i = 0; i < mCommands.size(); ++i) mCursor[i] = mCommands[i].batch.firstIndex;
    for (const Item& item : mItems) {
        std::copy(mRaw.begin() + item.firstRaw, mRaw.begin() + item.firstRaw + item.count,
                  mIndices.begin() + mCursor[item.command]);
        mCursor[item.command] += item.count;
    }
}

void RenderList::clipBegin(bool inverted, float alphaThreshold) {
    RenderCommand cmd;
    cmd.op = RenderOp::ClipBegin;
    cmd.inverted = inverted;
    cmd.alphaThreshold = alphaThreshold;
    pushCommand(cmd);
    ++mClipDepth;
    // Drops at clipMask, while mClipDepth lasts until clipEnd. Nested masks add up, so culling
    // stays off until the outermost mask is complete.
    ++mWritingMask;
}

void RenderList::clipMask() {
    RenderCommand cmd;
    cmd.op = RenderOp::ClipMask;
    pushCommand(cmd);
    if (mWritingMask > 0) --mWritingMask;
}

void RenderList::clipEnd() {
    RenderCommand cmd;
    cmd.op = RenderOp::ClipEnd;
    pushCommand(cmd);
    if (mClipDepth > 0) --mClipDepth;
}

// Needs no settle(), because add keeps the index counts current.
int RenderList::drawCalls() const {
    int n = 0;
    for (const auto& c : mCommands) n += c.op == RenderOp::Draw && c.batch.indexCount > 0;
    return n;
}

}  // namespace eng
