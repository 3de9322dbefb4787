// Buttons inside a scrolling list: a drag of 10 or more scrolls without pressing, a
// shorter one presses. Outside a list a button takes its touches itself.
#include <gtest/gtest.h>

#include <vector>

#include "engine/Menu.h"
#include "platform/headless/HeadlessInput.h"
#include "ui/ZuMenu.h"
#include "ui/ZuScrollView.h"
#include "ui/ZuVC.h"
#include "ui/ZuVCTestSupport.h"

namespace {

class ZuVCTouch : public uitest::UiTest {
protected:
    // The picture goes into the packaged folder before any test creates a button from it. The base
    // constructor has already pointed the file search at that folder, and the mounted scene keeps
    // the controller alive behind the raw pointer.
    ZuVCTouch() {
        uitest::writePng(bundle, "btn.png", 64, 64);
        vc = mount(eng::make<ZuVC>());
    }

    // Eight buttons in a row, four to a screen width: the list is two screens wide.
    ZuScrollView* list() {
        ZuScrollView* view = vc->createScrollView(vc, "mList");
        for (int i = 0; i < 8; ++i) {
            eng::MenuItem* item = vc->createButton(view->container(), {static_cast<float>(i), 0},
                                                   {1, 1}, {4, 1}, "btn.png");
            item->setCallback([this, i](eng::MenuItem*) { pressed.push_back(i); });
            items.push_back(item);
        }
        // Layout runs once all eight buttons are in the container, so the list's size can take in
        // every one of them.
        vc->nodeApplyLayout(view, true, false);
        return view;
    }

    ZuVC* vc = nullptr;
    // Button numbers in the order their callbacks ran, so a double press or a wrong button shows
    // up as well as a missing one.
    std::vector<int> pressed;
    std::vector<eng::MenuItem*> items;
    eng::headless::HeadlessInput input{headless};
};

TEST_F(ZuVCTouch, TheListFitsItsButtons) {
    ZuScrollView* view = list();
    EXPECT_EQ(view->contentSize(), eng::Size(1280, 960));
    // Four columns on a 640-point width make cells of 160, so button 1 is centred at 1.5 * 160 =
    // 240, and eight cells give the 1280 above.
    EXPECT_EQ(items[1]->position(), eng::Vec2(240, 480));
    EXPECT_EQ(view->contentOffset(), eng::Vec2(0, 0));
}

TEST_F(ZuVCTouch, ADragOfTenOrMoreScrollsAShorterOnePresses) {
    struct Case {
        float dx, dy;
        bool presses;
        eng::Vec2 offset;  // right after the finger lifts
    };
    // The straight-line distance decides: (-6, 6) is about 8.5 long and presses, while (8, -8) is
    // about 11.3 and does not, though neither axis reaches 10. The list follows the finger even
    // below the limit, but only sideways, and a drag to the right at offset 0 leaves it there.
    const Case cases[] = {
        {0, 0, true, {0, 0}},      {-9, 0, true, {-9, 0}},    {-6, 6, true, {-6, 0}},
        {-10, 0, false, {-10, 0}}, {-30, 0, false, {-30, 0}}, {0, 12, false, {0, 0}},
        {8, -8, false, {0, 0}},
    };
    ZuScrollView* view = list();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        view->setContentOffset({0, 0});
        pressed.clear();
        const eng::Vec2 start(240, 480);  // on button 1
        input.drag(start, start + eng::Vec2(c.dx, c.dy), 4);
        EXPECT_EQ(pressed, c.presses ? std::vector<int>{1} : std::vector<int>{});
        // Checked before any further frame runs, because a glide could still move the list after
        // the finger lifts.
        EXPECT_EQ(view->contentOffset(), c.offset);
        EXPECT_FALSE(items[1]->isSelected());
        EXPECT_EQ(view->currentMenu(), nullptr);
        headless.frames(120);  // any glide ends
    }
}

TEST_F(ZuVCTouch, TheButtonLooksPressedWhileTheListHasTheTouch) {
    ZuScrollView* view = list();
    input.touchDown({240, 480});
    EXPECT_TRUE(items[1]->isSelected());
    EXPECT_NE(view->currentMenu(), nullptr);
    EXPECT_TRUE(eng::touchRouter().hasClaim(view));
    // Forty points to the left is past the limit, so the highlight goes and the later lift presses
    // nothing.
    input.touchMove({200, 480});
    input.touchUp();
    EXPECT_FALSE(items[1]->isSelected());
    EXPECT_TRUE(pressed.empty());
}

TEST_F(ZuVCTouch, OutsideAListTheButtonClaimsTheTouch) {
    eng::MenuItem* item = vc->createButton(vc, {0, 0}, {1, 1}, {4, 4}, "btn.png");
    item->setCallback([this](eng::MenuItem*) { pressed.push_back(9); });
    auto* menu = static_cast<ZuMenu*>(item->parent());
    const eng::Vec2 centre = item->position();
    input.touchDown(centre);
    EXPECT_TRUE(eng::touchRouter().hasClaim(menu));
    // The button reaches 80 points either side of its centre, so 30 keeps the finger on it. The
    // same move inside a list would have cancelled the press.
    input.touchMove(centre + eng::Vec2(30, 0));  // still on the 160-point button
    input.touchUp();
    EXPECT_EQ(pressed, std::vector<int>{9});
}

TEST_F(ZuVCTouch, ImagesAndEmptyNamesTakeNoTouches) {
    eng::MenuItem* image = vc->createImage(vc, {0, 0}, {1, 1}, {4, 4}, "btn.png");
    eng::MenuItem* empty = vc->createButton(vc, {1, 0}, {1, 1}, {4, 4}, "", true);
    EXPECT_FALSE(static_cast<eng::Menu*>(image->parent())->touchEnabled());
    EXPECT_FALSE(static_cast<eng::Menu*>(empty->parent())->touchEnabled());
    input.touchDown(image->position());
    EXPECT_FALSE(eng::touchRouter().hasClaim(static_cast<eng::Menu*>(image->parent())));
    input.touchUp();
}

}  // namespace
