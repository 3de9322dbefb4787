#pragma once
// The view of one booster: its icon, the count of uses the player has, or a plus sign
// when there is none. Built by ZuApp::bonusWidgetInit in one of three styles (the level's
// slot at rest, the armed slot, the level start dialog); counted by
// ZuApp::bonusWidgetGetCount. The nodes belong to the scene graph; the widget keeps them
// reachable so that refreshing a count after its dialog closed is harmless.
#include <string>
#include <vector>

#include "engine/Node.h"

// The styles of bonusWidgetInit.
constexpr int kZuBonusWidgetSlot = 1;          // a level's booster slot at rest
constexpr int kZuBonusWidgetSlotSelected = 2;  // the same slot while the booster is armed
constexpr int kZuBonusWidgetLevelStart = 3;    // any other value: the level start dialog

struct ZuBonusWidget {
    std::string iconFile;  // "product_" + product id + "_icon.png"
    eng::Ref<eng::Node> parent;
    eng::Ref<eng::Node> background;  // slot picture, or the button of the level start style
    eng::Ref<eng::Node> icon;
    eng::Ref<eng::Node> countBackground;
    eng::Ref<eng::Node> countLabel;
    eng::Ref<eng::Node> plusImage;  // shown instead of the count at 0
    long productId = -1;            // the booster's category-1 product
    long kind = 0;                  // the booster kind, the product's foreign key
    bool enabled = false;
    std::vector<long> usedItems;  // when each use in the running level was made
};
