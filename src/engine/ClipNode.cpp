/*
 * Brackets the node's content in the draw list between clip commands, with the stencil's draws
 * first to form the mask. A stencil without a parent gets its enter, exit and cleanup calls from
 * here, and the isRunning() tests keep it from being entered or exited twice.
 */
#include "engine/ClipNode.h"

namespace eng {

Ref<ClipNode> ClipNode::create(const Ref<Node>& stencil) {
    Ref<ClipNode> clip = make<ClipNode>();
    clip->setStencil(stencil);
    return clip;
}

ClipNode::~ClipNode() {
    // A stencil someone else still holds must not keep ticking off stage.
    if (ownsStencilLife() && mStencil->isRunning()) mStencil->onExit();
}

void ClipNode::setStencil(const Ref<Node>& stencil) {
    if (stencil == mStencil) return;
    // The old stencil must exit before the assignment below, which may release its last reference.
    if (ownsStencilLife() && mStencil->isRunning()) mStencil->onExit();
    mStencil = stencil;
    if (isRunning() && ownsStencilLife() && !mStencil->isRunning()) mStencil->onEnter();
}

void ClipNode::onEnter() {
    Node::onEnter();
    if (ownsStencilLife() && !mStencil->isRunning()) mStencil->onEnter();
}

void ClipNode::onExit() {
    if (ownsStencilLife() && mStencil->isRunning()) mStencil->onExit();
    Node::onExit();
}

void ClipNode::cleanup() {
    Node::cleanup();
    if (ownsStencilLife()) mStencil->cleanup();
}

void ClipNode::visit(RenderList& out, const Affine& parentWorld, float parentOpacity) {
    if (!visible()) return;
    if (!mStencil || !mStencil->visible()) {
        if (mInverted) Node::visit(out, parentWorld, parentOpacity);
        return;
    }
    // These references keep both nodes alive if a visit drops the last outside one.
    Ref<Node> self(this);
    Ref<Node> stencil = mStencil;
    const Affine world = parentWorld * nodeToParent();
    // Node opacity runs to 255, list opacity to 1: a parent at 0.5 and a node at 51 give 0.1.
    const float opacity = parentOpacity * (Node::opacity() / 255.0f);
    out.clipBegin(mInverted, mAlphaThreshold);
    stencil->visit(out, world, 1.0f);
    out.clipMask();
    sortChildren();
    visitChildren(out, world, opacity, true);
    draw(out, world, opacity);
    visitChildren(out, world, opacity, false);
    out.clipEnd();
}

}  // namespace eng
