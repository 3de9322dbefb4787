#pragma once
// A scrolling list whose buttons still work: a touch that begins on a button inside makes
// that button's menu the current one, and the end of the touch decides. Ending closer than
// kPressDistance (view coordinates) to where it began presses the button; a longer drag
// only scrolled, and the button's touch is cancelled. Main thread.
#include "engine/ScrollView.h"

class ZuMenu;

class ZuScrollView : public eng::ScrollView {
public:
    static constexpr float kPressDistance = 10;

    static eng::Ref<ZuScrollView> create(eng::Size viewSize);

    // The menu a touch began on; a previous current menu's touch is cancelled. Held until
    // the touch is over, so a button removed mid-touch is still safe to tell.
    void setCurrentMenu(ZuMenu* menu);
    ZuMenu* currentMenu() const { return mCurrentMenu.get(); }
    // Where the current (or last) touch began, view coordinates.
    eng::Vec2 touchStartLocation() const { return mTouchStartLocation; }

    bool touchBegan(const eng::Touch& touch) override;
    void touchEnded(const eng::Touch& touch) override;
    void touchCancelled(const eng::Touch& touch) override;

private:
    void cancelCurrentMenu(const eng::Touch& touch);

    eng::Vec2 mTouchStartLocation;
    eng::Ref<ZuMenu> mCurrentMenu;
};
