/*
 * Settles whether a touch on a button in a list was a tap or a drag: the touched menu registers
 * itself as current, and the end or cancellation of the touch here finishes its press.
 */
#include "ui/ZuScrollView.h"

#include "ui/ZuMenu.h"

eng::Ref<ZuScrollView> ZuScrollView::create(eng::Size viewSize) {
    auto view = eng::make<ZuScrollView>();
    view->setViewSize(viewSize);
    return view;
}

void ZuScrollView::setCurrentMenu(ZuMenu* menu) {
    // The same menu again keeps its press; only a different one cancels it.
    if (mCurrentMenu.get() == menu) return;
    if (mCurrentMenu) {
        const eng::Ref<ZuMenu> previous = std::move(mCurrentMenu);
        previous->touchCancelled(eng::Touch());
    }
    mCurrentMenu = menu;
}

void ZuScrollView::cancelCurrentMenu(const eng::Touch& touch) {
    const eng::Ref<ZuMenu> menu = std::move(mCurrentMenu);
    mCurrentMenu.reset();
    if (menu) menu->touchCancelled(touch);
}

bool ZuScrollView::touchBegan(const eng::Touch& touch) {
    mTouchStartLocation = toViewSpace(touch.location);
    if (eng::ScrollView::touchBegan(touch)) return true;
    // Nobody will end this touch for the button: drop its pressed look now.
    cancelCurrentMenu(touch);
    return false;
}

void ZuScrollView::touchEnded(const eng::Touch& touch) {
    const eng::Vec2 end = toViewSpace(touch.location);
    const float distance = (end - mTouchStartLocation).length();
    // The local reference keeps the menu alive while its callback runs, even if that removes it
    // from the scene.
    const eng::Ref<ZuMenu> menu = std::move(mCurrentMenu);
    mCurrentMenu.reset();
    if (menu) {
        // Only the distance between first and last point counts; at exactly kPressDistance the
        // press is cancelled.
        if (distance < kPressDistance) {
            menu->touchEnded(touch);
        } else {
            menu->touchCancelled(touch);
        }
    }
    eng::ScrollView::touchEnded(touch);
}

void ZuScrollView::touchCancelled(const eng::Touch& touch) {
    cancelCurrentMenu(touch);
    eng::ScrollView::touchCancelled(touch);
}
