#include "engine/Ticker.h"

#include <algorithm>

#include "engine/Node.h"

namespace eng {

Ticker& ticker() {
    static Ticker t;
    return t;
}

void Ticker::add(Node* node) {
    if (node->mTickerSlot >= 0) return;
    node->mTickerSlot = static_cast<int64_t>(mNodes.size());
    mNodes.push_back(node);
}

void Ticker::remove(Node* node) {
    if (node->mTickerSlot < 0) return;
    mNodes[static_cast<size_t>(node->mTickerSlot)] = nullptr;  // compacted after the walk
    node->mTickerSlot = -1;
}

bool Ticker::contains(const Node* node) const {
    return node->mTickerSlot >= 0;
}

void Ticker::compact() {
    size_t out = 0;
    for (Node* n : mNodes) {
        if (!n) continue;
        n->mTickerSlot = static_cast<int64_t>(out);
        mNodes[out++] = n;
    }
    mNodes.resize(out);
}

size_t Ticker::nodeCount() const {
    return static_cast<size_t>(
        std::count_if(mNodes.begin(), mNodes.end(), [](Node* n) { return n; }));
}

void Ticker::addSystem(const std::string& key, std::function<void(float)> fn) {
    for (auto& s : mSystems) {
        if (s.key == key) {
            s.fn = std::move(fn);
            return;
        }
    }
    mSystems.push_back({key, std::move(fn)});
}

void Ticker::removeSystem(const std::string& key) {
    for (auto& s : mSystems) {
        if (s.key == key) s.fn = nullptr;
    }
}

bool Ticker::atFrameEnd(const std::string& key, std::function<void()> fn) {
    if (!mInFrame) return false;
    for (const auto& e : mFrameEnd) {
        if (e.key == key) return true;
    }
    mFrameEnd.push_back({key, std::move(fn)});
    return true;
}

void Ticker::runFrameEnd() {
    // A function may ask for more frame-end work; it runs in this frame too.
    for (size_t i = 0; i < mFrameEnd.size(); ++i) {
        const std::function<void()> fn = std::move(mFrameEnd[i].fn);
        mFrameEnd[i].fn = nullptr;
        if (fn) fn();
    }
    mFrameEnd.clear();
}

void Ticker::update(float dt) {
    struct InFrame {
        explicit InFrame(Ticker& t) : ticker(t), outermost(!t.mInFrame) { ticker.mInFrame = true; }
        ~InFrame() {
            if (!outermost) return;
            ticker.runFrameEnd();
            ticker.mInFrame = false;
        }
        Ticker& ticker;
        bool outermost;
    } inFrame(*this);
    dt *= mTimeScale;
    mTime += dt;
    ++mFrames;
    for (size_t i = 0; i < mSystems.size(); ++i) {
        auto fn = mSystems[i].fn;  // a system may remove itself
        if (fn) fn(dt);
    }
    mSystems.erase(
        std::remove_if(mSystems.begin(), mSystems.end(), [](const System& s) { return !s.fn; }),
        mSystems.end());

    // The walk holds a reference to each node for the length of its step, so a callback
    // that drops a node (its own or another) never frees one that is still being stepped.
    // A nested update (a tool stepping frames from inside a callback) keeps its own list.
    std::vector<Ref<Node>> snapshot;
    snapshot.swap(mSnapshot);
    snapshot.clear();
    for (Node* n : mNodes) {
        if (n) snapshot.emplace_back(n);
    }
    for (auto& n : snapshot) {
        if (!contains(n.get()) || n->paused()) continue;
        n->tickActions(dt);
        if (!contains(n.get()) || n->paused()) continue;
        n->stepSchedules(dt);
    }
    snapshot.clear();
    if (mSnapshot.capacity() < snapshot.capacity()) mSnapshot.swap(snapshot);
    compact();
}

}  // namespace eng
