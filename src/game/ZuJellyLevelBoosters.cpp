// Boosters: the player's bought helpers. Touching a booster widget with stock arms it (the
// time booster applies at once); the next touch on a cell, or a drag from the widget that
// ends on a cell, applies it there. Applying charges one use to both widgets of the slot
// and turns the cell into a bonus, upgrades a bomb, or hands back ten seconds.
#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/Actions.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrames.h"
#include "engine/TextLabel.h"
#include "game/ZuJellyLevelVC.h"
#include "utils/ZuString.h"
#include "utils/ZuTime.h"

namespace {

// Keeps each booster slot as two widgets at the same index, one in boosterWidgets and one in
// boosterWidgetsArmed, and visibility picks which of the two shows. activeBoosterIndex carries the
// choice from boosterTouchBegan through boosterTouchMoved to boosterTouchEnded, and applyBonus
// reads the slot from it, so it must be set before that call and cleared only after. A non-null
// boosterDragImage is what tells a drag from a tap. Uses do not lower the stock: they are appended
// to usedItems, and the count is worked out from both.
constexpr float kDragFadeSeconds = 0.2f;

// Plain pieces pass, and so do bonuses other than the colour bonus and Bomb14. applyBonus relies
// on this when it adds 1 to a bonus id, since those two must not be stepped further.
bool holdsPlainOrUpgradable(const ZuJellyCell& cell) {
    if (cell.isCharacter()) return true;
    return cell.isBonus() && cell.id != kZuCellBonusColour && cell.id != kZuCellBomb14;
}

}  // namespace

// ---- counts ----

long ZuJellyLevelVC::bonusWidgetGetCount(const ZuJellyBoosterWidget& widget) const {
    // A stock of 5 with 2 entries in usedItems gives 3. The result is not clamped, so callers test
    // for <= 0 and not for 0 alone.
    return widget.stock - static_cast<long>(widget.usedItems.size());
}

// The cast gives null for a missing label or another kind of node, and the count is then simply
// not drawn.
void ZuJellyLevelVC::bonusWidgetUpdateCount(ZuJellyBoosterWidget& widget) {
    auto* label = dynamic_cast<eng::TextLabel*>(widget.countLabel);
    if (label) label->setText(ZuStringConvert(bonusWidgetGetCount(widget)));
}

// The start dialog's widgets are of another type, so the application redraws their counts; without
// an application they are skipped.
void ZuJellyLevelVC::postPurchaseCallback() {
    for (auto& widget : boosterWidgets) bonusWidgetUpdateCount(widget);
    for (auto& widget : boosterWidgetsArmed) bonusWidgetUpdateCount(widget);
    if (app) {
        for (auto& widget : startWidgets) app->bonusWidgetUpdateCount(widget);
    }
}

void ZuJellyLevelVC::bonusPurchaseWithId(long productId) {
    // The shop's purchase dialog plugs in here.
    eng::log("booster %ld: no shop to buy it from", productId);
}

// ---- slots ----

size_t ZuJellyLevelVC::addBoosterSlot(long productId, const std::string& kind,
                                      const std::string& imageFile, long stock, eng::Vec2 centre,
                                      float side) {
    // Called twice, so both widgets of a slot share product, picture, stock and place; they differ
    // only in that the armed one starts hidden.
    auto make = [&](bool armed) {
        ZuJellyBoosterWidget widget;
        widget.productId = productId;
        widget.kind = kind;
        widget.imageFile = imageFile;
        widget.stock = stock;
        auto button = eng::MenuItem::create();
        button->setContentSize({side, side});
        button->setPosition(centre);
        // The level controller takes the widgets' touches itself.
        auto menu = eng::Menu::create(button);
        menu->setTouchEnabled(false);
        addChild(menu, 4);
        widget.button = button.get();
        widget.view = button.get();
        widget.view->setVisible(!armed);
        return widget;
    };
    // Both lists must grow together, because one slot index is used for both. The value returned
    // is that index, 0 for the first slot.
    boosterWidgets.push_back(make(false));
    boosterWidgetsArmed.push_back(make(true));
    return boosterWidgets.size() - 1;
}

// The borders count as outside: with a side of 80, x = 0 and x = 80 miss while 0.5 hits.
// Visibility is not looked at, so a caller that cares has to test it.
bool ZuJellyLevelVC::boosterWidgetHit(const ZuJellyBoosterWidget& widget, eng::Vec2 scenePoint) {
    if (!widget.button) return false;
    const eng::Vec2 p = widget.button->convertToNodeSpace(scenePoint);
    const eng::Size size = widget.button->contentSize();
    return 0 < p.x && p.x < size.width && 0 < p.y && p.y < size.height;
}

// Changes only what is seen: activeBoosterIndex is left alone, so a slot can look at rest and
// still be armed.
void ZuJellyLevelVC::boosterShowRest(size_t slot) {
    if (slot >= boosterWidgets.size() || slot >= boosterWidgetsArmed.size()) return;
    if (boosterWidgets[slot].view) boosterWidgets[slot].view->setVisible(true);
    if (boosterWidgetsArmed[slot].view) boosterWidgetsArmed[slot].view->setVisible(false);
}

// Changes only the state; the widgets keep their look until boosterShowRest is called for them.
void ZuJellyLevelVC::boosterDisarm() {
    activeBooster = nullptr;
    activeBoosterIndex = -1;
}

// ---- touches on the widgets ----

void ZuJellyLevelVC::boosterTouchBegan(eng::Vec2 scenePoint) {
    for (size_t i = 0; i < boosterWidgets.size() && i < boosterWidgetsArmed.size(); ++i) {
        ZuJellyBoosterWidget& rest = boosterWidgets[i];
        // An armed slot has its resting widget hidden, so a second touch on it counts as outside
        // and gives it back its resting look.
        const bool inside = boosterWidgetHit(rest, scenePoint) && rest.view && rest.view->visible();
        if (!inside) {
            // An armed booster touched outside stays armed but looks at rest.
            boosterShowRest(i);
            continue;
        }
        if (bonusWidgetGetCount(rest) <= 0) {
            bonusPurchaseWithId(rest.productId);
        } else if (rest.productId == kZuProductMoreTime) {
            // applyBonus finds the slot through the index, so it is set just for this call. The
            // null cell is accepted because the time product is not among those that need one.
            activeBoosterIndex = static_cast<int32_t>(i);
            applyBonus(nullptr);
            activeBoosterIndex = -1;
        } else {
            rest.view->setVisible(false);
            if (boosterWidgetsArmed[i].view) boosterWidgetsArmed[i].view->setVisible(true);
            activeBooster =
                boosterWidgetsArmed[i].button ? boosterWidgetsArmed[i].button : rest.button;
            activeBoosterIndex = static_cast<int32_t>(i);
            clearSelection();
        }
    }
}

void ZuJellyLevelVC::boosterTouchMoved(eng::Vec2 point) {
    if (activeBoosterIndex < 0) return;
    const eng::Vec2 d = point - touchStart;
    const double distance = std::sqrt(d.x * d.x + d.y * d.y);
    // Small movements stay a tap: with a tileSize of 80, a distance of 8 is ignored and 9 starts
    // the drag. The test runs on each move, so a picture dragged back close to the start stays
    // where it last was.
    if (distance <= static_cast<double>(tileSize) / 10) return;
    if (!boosterDragImage) {
        const std::string& file = boosterWidgets[static_cast<size_t>(activeBoosterIndex)].imageFile;
        eng::Ref<eng::Sprite> image;
        if (eng::SpriteFrames::get().contains(file)) {
            image = eng::Sprite::createWithFrameName(file);
        } else if (frameExists(file)) {
            image = eng::Sprite::create(file);
        }
        // An empty sprite still has to exist here, because boosterTouchEnded recognises a drag by
        // boosterDragImage being set.
        if (!image) image = eng::Sprite::create();
        const eng::Size size = image->contentSize();
        // Stretches the picture to one cell: a width of 128 at a cellSize of 64 gives a scale of
        // 0.5. A picture without a size gets a content size instead, which avoids dividing by
        // zero.
        if (size.width > 0 && size.height > 0) {
            image->setScaleX(static_cast<float>(cellSize) / size.width);
            image->setScaleY(static_cast<float>(cellSize) / size.height);
        } else {
            image->setContentSize({static_cast<float>(cellSize), static_cast<float>(cellSize)});
        }
        addChild(image, 8);
        boosterDragImage = image.get();
    }
    boosterDragImage->setPosition(point);
}

// Returns true when the release ended a drag. On false the booster stays armed, ready for a touch
// on a cell.
bool ZuJellyLevelVC::boosterTouchEnded(eng::Vec2 point, eng::Vec2 scenePoint) {
    if (activeBoosterIndex >= 0 && boosterDragImage) {
        // The member is emptied before the fade starts, so a new drag can build its own picture
        // while this one is still fading.
        eng::Node* image = std::exchange(boosterDragImage, nullptr);
        image->runAction(
            eng::act::chain({eng::act::fadeOut(kDragFadeSeconds), eng::act::detach(true)}));
        // This must come before boosterDisarm, which clears the index applyBonus reads. A drag
        // that ends off the cells, or on a cell applyBonus refuses, costs no use but disarms all
        // the same.
        if (ZuJellyCell* cell = pickCell(point)) applyBonus(cell);
        boosterDisarm();
        for (size_t i = 0; i < boosterWidgets.size(); ++i) boosterShowRest(i);
        return true;
    }
    // The slot under the finger is left out, so a booster armed by this same touch keeps its armed
    // look.
    for (size_t i = 0; i < boosterWidgets.size(); ++i) {
        if (!boosterWidgetHit(boosterWidgets[i], scenePoint)) boosterShowRest(i);
    }
    return false;
}

// ---- applying ----

void ZuJellyLevelVC::applyBonus(ZuJellyCell* cell) {
    if (activeBoosterIndex < 0 ||
        static_cast<size_t>(activeBoosterIndex) >= boosterWidgets.size()) {
        return;
    }
    const auto slot = static_cast<size_t>(activeBoosterIndex);
    ZuJellyBoosterWidget& widget = boosterWidgets[slot];
    const long product = widget.productId;
    // The cell is checked before anything is charged, so a refused cell costs nothing. The range
    // test needs the bomb products' ids to stay contiguous, from line bomb to colour bomb.
    if (product >= kZuProductLineBomb && product <= kZuProductColourBomb) {
        if (!cell || !cell->isCharacter() || !cell->isMovable()) return;
    } else if (product == kZuProductUpgrade) {
        if (!cell || !cell->isMovable() || !holdsPlainOrUpgradable(*cell)) return;
    }
    if (bonusWidgetGetCount(widget) <= 0) return;

    const long now = ZuTimeGetSecondsAsLong();
    // The same entry goes to both widgets of the slot, so their counts agree whichever one is
    // showing.
    widget.usedItems.push_back(now);
    bonusWidgetUpdateCount(widget);
    if (slot < boosterWidgetsArmed.size()) {
        boosterWidgetsArmed[slot].usedItems.push_back(now);
        bonusWidgetUpdateCount(boosterWidgetsArmed[slot]);
    }

    // Staying at kZuCellEmpty means that no cell changes, which is how the time booster gets past
    // the block below.
    int32_t becomes = kZuCellEmpty;
    switch (product) {
        case kZuProductLineBomb:
            becomes = kZuCellBomb11;
            break;
        case kZuProductCrossBomb:
            becomes = kZuCellBomb12;
            break;
        case kZuProductStarBomb:
            becomes = kZuCellBomb13;
            break;
        case kZuProductWideBomb:
            becomes = kZuCellBomb14;
            break;
        case kZuProductColourBomb:
            becomes = kZuCellBonusColour;
            break;
        case kZuProductMoreTime:
            updateTime(kZuBoosterTimeGiveBack);
            break;
        case kZuProductUpgrade:
            // The check above has ruled out a null cell. A bonus moves to the next id, so the
            // bombs' ids must stay in the order of their upgrades.
            becomes = cell->isCharacter() ? kZuCellBomb11 : cell->id + 1;
            break;
        default:
            break;
    }
    if (cell && becomes != kZuCellEmpty) {
        cell->id = becomes;
        // At strength 0 the new bonus meets the strength <= 1 test in cellExplode, so its first
        // explosion can count for a recipe.
        cell->strength = 0;
        cell->clearViewId();
        cellPopulate(cell, false);
    }
    queueStep(ZuServiceIdJellyMergeBonuses);
}
