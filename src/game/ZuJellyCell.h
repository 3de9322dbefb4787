#pragma once
// One cell of the board. The level controller owns every cell, by value, in one vector that
// is filled once per level load and never resized until the level is unloaded, so the rest
// of the game keeps plain pointers to cells (selection, hint pair, swap pair).
//
// The scene graph shows a cell's views; the cell also holds a reference on each, so a view
// it names is alive for as long as it names it, attached or not (a hole has no layer to
// attach to). The content and jelly views live in the board clipper (`pieceLayer`), so a
// piece falling in from above shows only over active cells; links, highlights and effects
// live on the level controller (`overLayer`). Copying a cell copies every field, views
// included (the copy shares them). Main thread only.
#include <cstdint>

#include "engine/Geometry.h"
#include "engine/Node.h"

// One view slot of a cell: reads as the node pointer it holds, and keeps that node alive.
class ZuJellyCellView {
public:
    ZuJellyCellView() = default;
    ZuJellyCellView(eng::Node* node) : mNode(node) {}  // NOLINT: reads like the pointer
    operator eng::Node*() const { return mNode.get(); }  // NOLINT
    eng::Node* operator->() const { return mNode.get(); }
    eng::Node* get() const { return mNode.get(); }

private:
    eng::Ref<eng::Node> mNode;
};

// What a cell holds. The same numbers are used in level files, recipes, tips and bonus
// creation.
enum ZuJellyCellId : int32_t {
    kZuCellEmpty = -1,    // nothing; the only target of a falling or sliding piece
    kZuCellGenerate = 0,  // the refill draws a character for it
    kZuCellCharacterFirst = 1,
    kZuCellCharacterLast = 6,
    kZuCellBonusColour = 10,
    kZuCellBomb11 = 11,
    kZuCellBomb12 = 12,
    kZuCellBomb13 = 13,
    kZuCellBomb14 = 14,
    kZuCellCrate = 20,
    kZuCellBlob = 21,
    kZuCellRock = 23,
    kZuCellVortex = 24,
    kZuCellSpider = 25,
    kZuCellCarton = 27,
};

// Link bits along a cell's edges.
constexpr int32_t kZuLinkRight = 1;
constexpr int32_t kZuLinkBottom = 2;

class ZuJellyCell {
public:
    // ---- queries (constant time, no side effects) ----
    // 1..6; does not look at `active`.
    bool isCharacter() const { return id >= kZuCellCharacterFirst && id <= kZuCellCharacterLast; }
    // Active bombs up to `level`: 1 means 11, 2 means 11-12, 3 means 11-13, 4 any bomb.
    bool isBomb(long level) const;
    // Any bomb, or the colour bonus (whose test does not look at `active`).
    bool isBonus() const { return isBomb(4) || id == kZuCellBonusColour; }
    // Active, unlocked, and a character, a bonus, a rock or a carton.
    bool isMovable() const;
    // Both movable, orthogonal neighbours, and no link on the shared edge.
    bool canSwap(const ZuJellyCell& other) const;
    bool hasRightLink() const { return (links & kZuLinkRight) != 0; }
    bool hasBottomLink() const { return (links & kZuLinkBottom) != 0; }
    int column() const { return static_cast<int>(gridPosition.x); }
    int row() const { return static_cast<int>(gridPosition.y); }
    // The centre in the level controller's space: the tile's position plus its menu's.
    // (0, 0) for a cell without a tile.
    eng::Vec2 getPosition() const;

    // ---- content ----
    // Exchanges id, strength and content view; both views jump to their new cell at once
    // (the move animations then start from the old places). Jelly, lock, links and the
    // other views stay with their cells.
    void swapIds(ZuJellyCell& other);

    // ---- views ----
    // Stores the node; a node without a parent joins the slot's layer at the slot's
    // z-order; the node is then placed on the cell. A null node only clears the pointer.
    void setViewJelly(eng::Node* node);
    void setViewJellyFx(eng::Node* node);
    void setViewId(eng::Node* node);
    void setViewIce(eng::Node* node);
    void setViewChaine(eng::Node* node);
    void setViewChaineFxRight(eng::Node* node);
    void setViewChaineFxBottom(eng::Node* node);
    void setViewSelection(eng::Node* node);
    void setViewFx(eng::Node* node);
    // Removes the slot's node from its parent (with cleanup) and clears the slot.
    void clearViewJelly();
    void clearViewJellyFx();
    void clearViewId();
    void clearViewIce();
    void clearViewChaine();
    void clearViewChaineFxRight();
    void clearViewChaineFxBottom();
    void clearViewSelection();
    void clearViewFx();
    // Places a node on the cell; the link view sits towards the cell's lower right edge.
    void updateViewPosition(eng::Node* node) const;
    // Re-places every view that follows the cell after a layout pass (not the link and
    // jelly effects, which play where they started).
    void updatePosition() const;

    // ---- data, in the order the level format and the views use them ----
    ZuJellyCellView viewJelly;
    ZuJellyCellView viewJellyFx;
    ZuJellyCellView viewId;
    ZuJellyCellView viewIce;  // no rule fills it
    ZuJellyCellView viewChaine;
    ZuJellyCellView viewChaineFxRight;
    ZuJellyCellView viewChaineFxBottom;
    ZuJellyCellView viewSelection;
    ZuJellyCellView viewFx;
    bool active = true;
    bool hitThisTurn = false;
    bool touchEnabled = true;
    int32_t jellyLevel = 0;
    int32_t id = 0;
    int32_t strength = 0;
    int32_t locked = 0;
    int32_t links = 0;
    int32_t horizontalRun = 1;
    int32_t verticalRun = 1;
    eng::Vec2 gridPosition;
    eng::Node* tile = nullptr;  // the background tile (a menu item in a menu of its own)
    eng::Node* overLayer = nullptr;
    eng::Node* pieceLayer = nullptr;

private:
    void setView(ZuJellyCellView& slot, eng::Node* node, eng::Node* layer, int z);
    static void clearView(ZuJellyCellView& slot);
};
