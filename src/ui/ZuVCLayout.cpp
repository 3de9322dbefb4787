// The layout pass over a subtree, the orientation check and the transition animation that
// follows a turn of the screen.
#include <vector>

#include "engine/Ease.h"
#include "engine/Menu.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "engine/Stage.h"
#include "engine/TextLabel.h"
#include "engine/TextureStore.h"
#include "ui/ZuVC.h"
#include "utils/ZuFile.h"
#include "utils/ZuRand.h"

namespace {

constexpr float kTransitionMoveSeconds = 0.5f;
constexpr float kTransitionMoveRate = 3;

// A new picture for an item slot, keeping what the old one had been given.
eng::Ref<eng::Sprite> replacement(const eng::Ref<eng::Texture>& texture, eng::Node* old) {
    eng::Ref<eng::Sprite> sprite = eng::Sprite::create(texture);
    if (auto* previous = dynamic_cast<eng::Sprite*>(old)) {
        sprite->setProgram(previous->programRef());
        sprite->setOpacity(previous->opacity());
        sprite->setColor(previous->color());
    }
    return sprite;
}

}  // namespace

void ZuVC::swapImageVariant(eng::MenuItem* item) {
    ZuNodeUserData data = ZuNodeGetUserData(item);
    if (data.imageFile.empty() || !ZuNodeButtonSprite(item)) return;
    const std::string file = ZuFileFindAsset(data.imageName);
    // The lookup hands back the plain name when it finds no variant, so the file must be shown to
    // exist before it replaces a working picture.
    if (file == data.imageFile || !ZuFileExists(file)) return;
    eng::Ref<eng::Texture> texture = eng::TextureStore::get().load(file);
    // Loading comes before any change: after a failed load the item keeps its pictures and
    // recorded file name, and the next pass tries again.
    if (!texture) return;
    data.imageFile = file;
    ZuNodeSetUserData(item, data);
    item->setNormalImage(replacement(texture, item->normalImage()));
    if (item->selectedImage()) item->setSelectedImage(replacement(texture, item->selectedImage()));
    if (item->disabledImage()) item->setDisabledImage(replacement(texture, item->disabledImage()));
    applyPressLook(item);
}

// Lays out one node and, if asked, its subtree. The order matters: the picture is swapped and the
// old position saved before the node moves, and the scroll fit, label shift and nodeLayoutPost
// wait until the children are done.
void ZuVC::nodeApplyLayout(eng::Node* node, bool recursive, bool passDown) {
    if (!node) return;
    // A nested controller runs the pass with its own hooks; the `other != this` test stops the
    // delegated call from delegating again.
    if (auto* other = dynamic_cast<ZuVC*>(node); other && other != this) {
        // Its hooks choose metrics by orientation: it learns the turn before laying out.
        other->mIsPortrait = mIsPortrait;
        other->nodeApplyLayout(node, recursive, passDown);
        return;
    }
    // Hooks may replace or destroy nodes; this one stays valid to the end of its pass.
    const eng::Ref<eng::Node> keep(node->refCount() > 0 ? node : nullptr);
    if (eng::MenuItem* item = ZuNodeAsMenuItem(node)) swapImageVariant(item);
    if (ZuNodeHasUserData(node)) {
        ZuNodeUserData data = ZuNodeGetUserData(node);
        data.savedPosition = node->position();
        ZuNodeSetUserData(node, data);
    }
    const bool hooked = ZuNodeGetUserData(node).layoutHookEnabled;
    if (!hooked || !nodeLayout(node)) {
        ZuNodeApplyLayout(node);
        if (eng::TextLabel* label = ZuNodeAsLabel(node)) ZuLabelFitLines(label);
    }

    if (recursive) {
        // The copied list holds references, so a hook that adds or removes children neither upsets
        // this loop nor destroys a child still waiting in it.
        const std::vector<eng::Ref<eng::Node>> children = node->children();
        for (const auto& child : children) nodeApplyLayout(child.get(), true, passDown);
    }
    if (eng::ScrollView* view = ZuNodeAsScrollView(node)) {
        view->stop();
        ZuNodeFitScrollContentSize(view);
        view->notifyScrolled();
    }
    eng::Node* parent = node->parent();
    if (ZuNodeAsLabel(node) && parent && ZuNodeHasUserData(parent)) {
        // With a parent 200 wide, alignment 0 moves the label 100 left, 2 moves it 100 right and
        // other values leave it. The shift is relative, so it relies on the position having been
        // set anew earlier in this pass.
        const float half = parent->contentSize().width * 0.5f;
        const float alignX = ZuNodeGetUserData(parent).alignment.x;
        if (alignX == 0) node->setPosition(node->position() - eng::Vec2(half, 0));
        if (alignX == 2) node->setPosition(node->position() + eng::Vec2(half, 0));
    }
    nodeLayoutPost(node);
}

void ZuVC::checkOrientationChanges() {
    if (ZuUtilsDeviceOrientationNeedsInit()) {
        const eng::Size own = contentSize();
        // Until an orientation has been set, the controller's own shape decides; a square counts
        // as portrait.
        ZuUtilsSetDeviceOrientation(own.width > own.height ? "landscape" : "portrait");
    }
    const bool portrait = ZuUtilsDeviceOrientationIsPortrait();
    if (portrait == mIsPortrait) return;
    mIsPortrait = portrait;
    mOrientationChanged = false;

    eng::Node* root = ZuNodeGetRoot(this);
    const eng::Size rs = root->contentSize();
    // When the root already has the right shape, only mIsPortrait is brought up to date and no
    // layout runs. A square root is never a mismatch.
    const bool mismatch = portrait ? rs.width > rs.height : rs.height > rs.width;
    if (!mismatch) return;
    mOrientationChanged = true;

    const eng::Size turned(rs.height, rs.width);
    eng::Stage& stage = eng::Stage::get();
    if (root == stage.scene()) {
        const eng::Size frame = stage.frameSize();
        stage.setFrameSize({frame.height, frame.width});
        if (stage.fit() != eng::Fit::Resize) {
            const eng::Size design = stage.designSize();
            stage.setDesignSize({design.height, design.width}, stage.fit());
        }
    }
    root->setContentSize(turned);
    // The root has its new size before the layout pass reads it. The animation comes last because
    // it needs both the positions the pass saved and the ones it set.
    nodeApplyLayout(this, true, true);
    nodeApplyTransitionAnimation(this);
}

void ZuVC::nodeApplyTransitionAnimation(eng::Node* node) {
    if (!node) return;
    const ZuNodeUserData data = ZuNodeGetUserData(node);
    if (data.transitionAnimated) {
        // The layout has already put the node at its target, so it is set back to savedPosition
        // and moved from there. Run without a layout pass before it, this would start from a stale
        // position.
        const eng::Vec2 target = node->position();
        node->setPosition(data.savedPosition);
        eng::Ref<eng::Chain> move =
            eng::act::chain({eng::act::eased(eng::act::moveTo(kTransitionMoveSeconds, target),
                                             eng::EaseKind::Out, kTransitionMoveRate)});
        move->setTag(kZuNodeTagPosition);
        node->runAction(move);
        // The start angle is a whole number from -45 to 105, both included. The swing back to 0
        // takes a random time of 0 to 2 seconds in steps of 0.001.
        node->setRotation(static_cast<float>(ZuRandI(150) - 45));
        node->runAction(eng::act::eased(eng::act::rotateTo(static_cast<float>(ZuRandD(2.0)), 0),
                                        eng::EaseKind::OutElastic));
    }
    const std::vector<eng::Ref<eng::Node>> children = node->children();
    for (const auto& child : children) nodeApplyTransitionAnimation(child.get());
}
