/*
 * Decides whether a board cell's content may move or trade places, and keeps the cell's view nodes
 * attached to the scene and in position. The view setters go through setView, which fills the
 * slot, attaches a parentless node to a layer and places it using the tile's position. The clear
 * methods go through clearView, which takes the node out of the scene. swapIds joins the two
 * halves: it exchanges content data and then hands the content views over through the same setter.
 */
#include "game/ZuJellyCell.h"

#include <utility>

#include "engine/Node.h"

namespace {

// Layers and z-orders of the view slots: jelly under the content inside the clipper,
// everything drawn over the pieces on the level controller.
constexpr int kZJelly = 1;
// Z-orders compare among siblings, so 1 to 3 rank views within pieceLayer and 4 to 7 rank those
// within overLayer.
constexpr int kZJellyFx = 2;
constexpr int kZId = 3;
constexpr int kZIce = 4;
constexpr int kZChaine = 5;
constexpr int kZSelection = 6;
constexpr int kZFx = 7;

// Where the link picture sits relative to the cell's centre, in tile sizes.
constexpr float kChaineShiftX = 0.37f;
constexpr float kChaineShiftY = 0.21f;

}  // namespace

bool ZuJellyCell::isBomb(long level) const {
    if (!active || level < 1) return false;
    switch (id) {
        case kZuCellBomb11:
            return true;
        case kZuCellBomb12:
            return level >= 2;
        case kZuCellBomb13:
            return level >= 3;
        case kZuCellBomb14:
            return level >= 4;
        default:
            return false;
    }
}

// The active test is needed up front because isCharacter and the colour bonus ignore that flag.
// Any nonzero lock pins the piece.
bool ZuJellyCell::isMovable() const {
    if (!active) return false;
    if (isCharacter() || isBonus() || id == kZuCellRock || id == kZuCellCarton) return locked == 0;
    return false;
}

bool ZuJellyCell::canSwap(const ZuJellyCell& other) const {
    if (!isMovable() || !other.isMovable()) return false;
    const eng::Vec2 a = gridPosition;
    const eng::Vec2 b = other.gridPosition;
    // A link on the shared edge belongs to the left or the upper cell of the pair.
    if (b.x == a.x + 1 && b.y == a.y) return !hasRightLink();
    if (b.y == a.y + 1 && b.x == a.x) return !hasBottomLink();
    if (b.x == a.x - 1 && b.y == a.y) return !other.hasRightLink();
    if (b.y == a.y - 1 && b.x == a.x) return !other.hasBottomLink();
    // Diagonal or distant cells, and a cell paired with itself, match none of the four cases.
    return false;
}

eng::Vec2 ZuJellyCell::getPosition() const {
    if (!tile) return {};
    const eng::Node* menu = tile->parent();
    // One parent level is added, so the result holds while the menu sits directly in the level
    // controller, unscaled and unrotated.
    return tile->position() + (menu ? menu->position() : eng::Vec2{});
}

void ZuJellyCell::swapIds(ZuJellyCell& other) {
    std::swap(id, other.id);
    std::swap(strength, other.strength);
    // Held while the slots change hands, so neither view is released on the way.
    const eng::Ref<eng::Node> mine(viewId.get());
    const eng::Ref<eng::Node> theirs(other.viewId.get());
    viewId = nullptr;
    other.viewId = nullptr;
    // A view that already has a parent keeps it and just moves; one that had no layer to join is
    // attached to this cell's pieceLayer now.
    setViewId(theirs.get());
    other.setViewId(mine.get());
}

// ---- views ----

void ZuJellyCell::setView(ZuJellyCellView& slot, eng::Node* node, eng::Node* layer, int z) {
    // The slot is filled before the node is placed, because updateViewPosition recognises the link
    // view by comparing the node with viewChaine. Overwriting a slot releases the reference but
    // does not detach the old node, so clear the slot first when replacing an attached view.
    slot = node;
    if (!node) return;
    if (!node->parent() && layer) layer->addChild(node, z);
    updateViewPosition(node);
}

void ZuJellyCell::clearView(ZuJellyCellView& slot) {
    // The slot's reference keeps the node alive through its removal.
    const eng::Ref<eng::Node> node(slot.get());
    // Emptied before the removal, so code run by the node's cleanup already sees a free slot.
    slot = nullptr;
    if (node) node->removeFromParent(true);
}

void ZuJellyCell::setViewJelly(eng::Node* node) {
    setView(viewJelly, node, pieceLayer, kZJelly);
}
void ZuJellyCell::setViewJellyFx(eng::Node* node) {
    setView(viewJellyFx, node, pieceLayer, kZJellyFx);
}
void ZuJellyCell::setViewId(eng::Node* node) {
    setView(viewId, node, pieceLayer, kZId);
}
void ZuJellyCell::setViewIce(eng::Node* node) {
    setView(viewIce, node, overLayer, kZIce);
}
void ZuJellyCell::setViewChaine(eng::Node* node) {
    setView(viewChaine, node, overLayer, kZChaine);
}
void ZuJellyCell::setViewChaineFxRight(eng::Node* node) {
    setView(viewChaineFxRight, node, overLayer, kZChaine);
}
void ZuJellyCell::setViewChaineFxBottom(eng::Node* node) {
    setView(viewChaineFxBottom, node, overLayer, kZChaine);
}
void ZuJellyCell::setViewSelection(eng::Node* node) {
    setView(viewSelection, node, overLayer, kZSelection);
}
void ZuJellyCell::setViewFx(eng::Node* node) {
    setView(viewFx, node, overLayer, kZFx);
}

void ZuJellyCell::clearViewJelly() {
    clearView(viewJelly);
}
void ZuJellyCell::clearViewJellyFx() {
    clearView(viewJellyFx);
}
void ZuJellyCell::clearViewId() {
    clearView(viewId);
}
void ZuJellyCell::clearViewIce() {
    clearView(viewIce);
}
void ZuJellyCell::clearViewChaine() {
    clearView(viewChaine);
}
void ZuJellyCell::clearViewChaineFxRight() {
    clearView(viewChaineFxRight);
}
void ZuJellyCell::clearViewChaineFxBottom() {
    clearView(viewChaineFxBottom);
}
void ZuJellyCell::clearViewSelection() {
    clearView(viewSelection);
}
void ZuJellyCell::clearViewFx() {
    clearView(viewFx);
}

void ZuJellyCell::updateViewPosition(eng::Node* node) const {
    if (!node) return;
    eng::Vec2 p = getPosition();
    // With a 100 by 100 tile the link view lands 37 right of and 21 below the centre, as y grows
    // upwards. The two link effects stay on the centre.
    if (node == viewChaine && tile) {
        const eng::Size t = tile->contentSize();
        p.x += kChaineShiftX * t.width;
        p.y -= kChaineShiftY * t.height;
    }
    node->setPosition(p);
}

void ZuJellyCell::updatePosition() const {
    // Empty slots pass null, which updateViewPosition ignores.
    updateViewPosition(viewJelly);
    updateViewPosition(viewId);
    updateViewPosition(viewIce);
    updateViewPosition(viewChaine);
    updateViewPosition(viewSelection);
    updateViewPosition(viewFx);
}
