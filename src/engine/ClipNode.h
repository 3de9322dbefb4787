#pragma once
// Shows its children only where its stencil node draws (or, inverted, only where it does
// not). The stencil is drawn in the clip node's space as if it were a child, into the
// mask only, at full opacity: fading the clip node fades the children, not the mask.
//
// The stencil is held, not adopted: it may be a child of some other node (which then
// also draws it normally, unless hidden there) or belong to no one. A stencil without a
// parent enters and leaves the stage with the clip node, so its actions run (a turning
// gauge needle); one with a parent lives by its parent.
//
// No stencil, or an invisible one, is an empty mask: an inverted clip node shows all of
// its children, a normal one none.
//
// Draw list: clipBegin(inverted, alphaThreshold), the stencil's draws, clipMask(), the
// children as any node draws them, clipEnd().
#include "engine/Node.h"

namespace eng {

class ClipNode : public Node {
public:
    static Ref<ClipNode> create(const Ref<Node>& stencil = nullptr);
    ~ClipNode() override;

    void setStencil(const Ref<Node>& stencil);
    Node* stencil() const { return mStencil.get(); }
    void setInverted(bool inverted) { mInverted = inverted; }
    bool inverted() const { return mInverted; }
    // Stencil texels with alpha at or below the threshold are left out of the mask; 1,
    // the default, keeps every texel the stencil draws.
    void setAlphaThreshold(float threshold) { mAlphaThreshold = threshold; }
    float alphaThreshold() const { return mAlphaThreshold; }

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void visit(RenderList& out, const Affine& parentWorld, float parentOpacity) override;

private:
    bool ownsStencilLife() const { return mStencil && !mStencil->parent(); }

    Ref<Node> mStencil;
    bool mInverted = false;
    float mAlphaThreshold = 1.0f;
};

}  // namespace eng
