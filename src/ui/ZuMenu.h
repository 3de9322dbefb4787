#pragma once
// The toolkit's button holder: every button, image and label container is a ZuMenu with
// exactly one item. Inside a scrolling list it lets the list have the touch, so that a
// drag scrolls and only a tap presses (the list decides, see ZuScrollView). Main thread.
#include "engine/Menu.h"

class ZuMenu : public eng::Menu {
public:
    static eng::Ref<ZuMenu> create(const eng::Ref<eng::MenuItem>& item);

    // A touch on one of the items: outside a ZuScrollView the menu claims it; inside one it
    // becomes the list's current menu (keeping the pressed look) and declines, so the list
    // receives the touch.
    bool touchBegan(const eng::Touch& touch) override;
    // A tap that presses a picture button clicks (colour buttons such as dialog shades and
    // label containers stay silent).
    void touchEnded(const eng::Touch& touch) override;

    static constexpr const char* kButtonSound = "sound_bouton.m4a";
};
