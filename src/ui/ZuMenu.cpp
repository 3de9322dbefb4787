/*
 * Settles, touch by touch, whether a button or the scrolling list around it gets the touch,
 * looking the list up through the parents each time.
 */
#include "ui/ZuMenu.h"

#include "engine/Sprite.h"
#include "ui/ZuScrollView.h"
#include "utils/ZuUtilsSound.h"

namespace {

// The innermost list wins when lists are nested; null when no ancestor is one.
ZuScrollView* enclosingList(const eng::Node* node) {
    for (eng::Node* n = node->parent(); n; n = n->parent()) {
        if (auto* view = dynamic_cast<ZuScrollView*>(n)) return view;
    }
    return nullptr;
}

}  // namespace

eng::Ref<ZuMenu> ZuMenu::create(const eng::Ref<eng::MenuItem>& item) {
    auto menu = eng::make<ZuMenu>();
    if (item) menu->addItem(item);
    return menu;
}

bool ZuMenu::touchBegan(const eng::Touch& touch) {
    // The base class goes first, so a touch it declines never replaces the list's current menu.
    if (!eng::Menu::touchBegan(touch)) return false;
    ZuScrollView* list = enclosingList(this);
    if (!list) return true;
    list->setCurrentMenu(this);
    return false;
}

void ZuMenu::touchEnded(const eng::Touch& touch) {
    eng::MenuItem* item = selectedItem();
    // As the menu decides: the touch must end on the item it started on.
    if (isTracking() && item && itemForTouch(touch) == item && item->isEnabled() &&
        item->callback() && dynamic_cast<eng::Sprite*>(item->normalImage())) {
        ZuUtilsPlaySound(kButtonSound);
    }
    // Comes last because the sound check reads the selection and tracking of a touch still in
    // progress.
    eng::Menu::touchEnded(touch);
}
