/*
 * Sends simulated touches to button menus on a headless stage and checks which callbacks run and
 * how the buttons look. The fixture runs a scene and registers a catch-all handler behind the
 * menus, so a touch ends up either in a press counter or in the floor's counter. Tests build
 * buttons in the scene, drive them through the shared input object, then compare the counters. A
 * press counts on release, not on touch down, so the order of down, move and up matters. Two
 * tables repeat one check over several hit areas and several ways to switch a button off.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "engine/Menu.h"
#include "engine/Node.h"
#include "engine/Touch.h"
#include "platform/headless/Headless.h"
#include "platform/headless/HeadlessInput.h"

namespace {

using eng::Menu;
using eng::MenuItem;
using eng::Node;
using eng::Ref;
using eng::Size;
using eng::Vec2;

// A bare node with a size is enough for an image, as the checks look at size, visibility and
// parent, not at drawing.
Ref<Node> picture(Size size) {
    auto n = Node::create();
    n->setContentSize(size);
    return n;
}

// Claims whatever reaches it, to show a touch the menu let through.
struct Floor : eng::TouchHandler {
    int touches = 0;
    // The comma operator counts first and then yields true, which claims the touch. Moves and
    // releases add nothing, so one tap counts as one.
    bool touchBegan(const eng::Touch&) override { return ++touches, true; }
};

class MenuTest : public ::testing::Test {
protected:
    MenuTest() : input(headless) {
        scene = eng::Scene::create();
        headless.stage().runScene(scene);
        // Lower priorities are asked first. The menus here use 0 and -2, so at 100 the floor gets
        // only what they refuse.
        eng::touchRouter().add(&floor, 100, true);
    }

    // A 40 × 20 button centred on `centre`, in its own menu, counting presses in `count`.
    Ref<MenuItem> addButton(Vec2 centre, int* count, int priority = 0) {
        // The three pictures are separate nodes because each is shown and hidden on its own. The
        // callback keeps the pointer, so the counter must outlive the last press.
        auto item = MenuItem::create(picture({40, 20}), picture({40, 20}), picture({40, 20}),
                                     [count](MenuItem*) { ++*count; });
        item->setPosition(centre);
        // Priority belongs to the menu, so a menu per button lets buttons compete. The scene keeps
        // the menu and the menu keeps the item, so callers may drop the returned reference.
        auto menu = Menu::create(item);
        menu->setTouchPriority(priority);
        scene->addChild(menu);
        return item;
    }

    // Must stay above the input, which is built from it: members are constructed in declaration
    // order.
    eng::headless::Headless headless;
    eng::headless::HeadlessInput input;
    Ref<eng::Scene> scene;
    Floor floor;
    int presses = 0;
};

TEST_F(MenuTest, TapInsideActivatesOnceWithThePressedLookWhileDown) {
    auto item = addButton({100, 100}, &presses);
    int seen = 0;
    // Replaces the counting callback from addButton, so this test counts in its own variable.
    item->setCallback([&](MenuItem* sender) {
        EXPECT_EQ(sender, item.get());
        ++seen;
    });
    input.touchDown({110, 105});
    EXPECT_TRUE(item->isSelected());
    EXPECT_TRUE(item->selectedImage()->visible());
    EXPECT_FALSE(item->normalImage()->visible());
    EXPECT_EQ(seen, 0);
    input.touchUp();
    EXPECT_EQ(seen, 1);
    EXPECT_FALSE(item->isSelected());
    EXPECT_TRUE(item->normalImage()->visible());
    EXPECT_FALSE(item->selectedImage()->visible());
    EXPECT_EQ(floor.touches, 0);
}

TEST_F(MenuTest, ReleaseOutsideDoesNotActivate) {
    auto item = addButton({100, 100}, &presses);
    input.touchDown({100, 100});
    // The right edge is at x 120, so this move leaves the button and clears the selection. The
    // release then finds nothing selected to activate.
    input.touchMove({200, 100});
    EXPECT_FALSE(item->isSelected());
    input.touchUp();
    EXPECT_EQ(presses, 0);
}

TEST_F(MenuTest, SlidingOffAndBackOnStillPresses) {
    auto item = addButton({100, 100}, &presses);
    input.touchDown({100, 100});
    input.touchMove({200, 100});
    // The menu still owns the touch after the finger slid off, so coming back inside selects the
    // item again.
    input.touchMove({105, 95});
    EXPECT_TRUE(item->isSelected());
    input.touchUp();
    EXPECT_EQ(presses, 1);
}

TEST_F(MenuTest, SlidingFromOneItemToAnotherPressesTheOneUnderTheFinger) {
    int left = 0, right = 0;
    auto a = MenuItem::create(picture({40, 20}), nullptr, nullptr, [&](MenuItem*) { ++left; });
    auto b = MenuItem::create(picture({40, 20}), nullptr, nullptr, [&](MenuItem*) { ++right; });
    a->setPosition(50, 50);
    b->setPosition(150, 50);
    // Both items share one menu, which claims the touch as a whole and can pass the selection on.
    // With separate menus the first would keep the touch. The items cover x 30..70 and 130..170.
    auto menu = Menu::create();
    menu->addItem(a);
    menu->addItem(b);
    scene->addChild(menu);
    input.drag({50, 50}, {150, 50}, 4);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(right, 1);
}

struct AreaCase {
    float scale;
    Vec2 point;
    bool hits;
};

// The test library finds this overload by argument type and prints the case readably when it
// fails.
void PrintTo(const AreaCase& c, std::ostream* os) {
    *os << "scale " << c.scale << " at (" << c.point.x << ", " << c.point.y << ")";
}

// Adds only the parameter interface, because MenuTest already brings the Test base class and a
// second one would clash.
class TouchArea : public MenuTest, public ::testing::WithParamInterface<AreaCase> {};

// The button covers x 80..120, y 90..110; 1.5 × grows that to x 70..130, y 85..115.
TEST_P(TouchArea, ScaleGrowsTheHitRectangleAboutTheCentre) {
    auto item = addButton({100, 100}, &presses);
    item->setTouchAreaScale(GetParam().scale);
    input.tap(GetParam().point);
    EXPECT_EQ(presses, GetParam().hits ? 1 : 0);
    // Exactly one of the two counters rises: a miss must fall through to the floor, and a hit must
    // not.
    EXPECT_EQ(floor.touches, GetParam().hits ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TouchArea,
    ::testing::Values(AreaCase{1.0f, {119, 100}, true}, AreaCase{1.0f, {125, 100}, false},
                      AreaCase{1.5f, {125, 100}, true}, AreaCase{1.0f, {100, 113}, false},
                      AreaCase{1.5f, {100, 113}, true}, AreaCase{1.5f, {75, 87}, true},
                      AreaCase{1.5f, {131, 100}, false}, AreaCase{1.5f, {100, 84}, false},
                      AreaCase{0.5f, {85, 100}, false}));

struct IgnoredCase {
    const char* title;
    std::function<void(Menu*, MenuItem*)> arrange;
};

void PrintTo(const IgnoredCase& c, std::ostream* os) {
    *os << c.title;
}

class IgnoredButton : public MenuTest, public ::testing::WithParamInterface<IgnoredCase> {};

TEST_P(IgnoredButton, TouchPassesThroughToWhatLiesBelow) {
    auto item = addButton({100, 100}, &presses);
    // The cast holds because addButton puts the item directly into a Menu. The local reference
    // keeps the item alive when a case removes that menu, so its selection can still be read.
    GetParam().arrange(static_cast<Menu*>(item->parent()), item.get());
    input.tap({100, 100});
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(floor.touches, 1);
    EXPECT_FALSE(item->isSelected());
}

INSTANTIATE_TEST_SUITE_P(
    Table, IgnoredButton,
    ::testing::Values(
        IgnoredCase{"item disabled", [](Menu*, MenuItem* i) { i->setEnabled(false); }},
        IgnoredCase{"item hidden", [](Menu*, MenuItem* i) { i->setVisible(false); }},
        IgnoredCase{"menu hidden", [](Menu* m, MenuItem*) { m->setVisible(false); }},
        IgnoredCase{"menu touch off", [](Menu* m, MenuItem*) { m->setTouchEnabled(false); }},
        IgnoredCase{"menu off stage", [](Menu* m, MenuItem*) { m->removeFromParent(); }}),
    [](const ::testing::TestParamInfo<IgnoredCase>& info) {
        // Test names allow no spaces, so "item disabled" becomes "itemdisabled". Titles must still
        // differ once the spaces are gone.
        std::string name;
        for (const char* c = info.param.title; *c; ++c) {
            // The cast matters because isalnum is undefined for negative char values.
            if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
        }
        return name;
    });

TEST_F(MenuTest, DisabledItemShowsItsDisabledImageAndIgnoresActivation) {
    auto item = addButton({100, 100}, &presses);
    item->setEnabled(false);
    EXPECT_TRUE(item->disabledImage()->visible());
    EXPECT_FALSE(item->normalImage()->visible());
    // A direct call bypasses hit testing, so activation itself has to check the enabled state.
    item->activate();
    EXPECT_EQ(presses, 0);
    item->setEnabled(true);
    EXPECT_TRUE(item->normalImage()->visible());
    EXPECT_FALSE(item->disabledImage()->visible());
    item->activate();  // by code, as the back key presses a close button
    EXPECT_EQ(presses, 1);
}

TEST_F(MenuTest, ItemWithoutExtraImagesLeavesAHiddenNormalImageHidden) {
    // A layout ghost: the normal picture only reserves space.
    auto ghost = picture({40, 20});
    auto item = MenuItem::create(ghost, nullptr, nullptr, [&](MenuItem*) { ++presses; });
    item->setPosition(100, 100);
    // Hidden only after the item took it, so a press or release that refreshed the images would
    // wrongly reveal it. The touch still lands, because the hit area does not depend on the
    // picture being visible.
    ghost->setVisible(false);
    scene->addChild(Menu::create(item));
    input.touchDown({100, 100});
    EXPECT_FALSE(ghost->visible());
    input.touchUp();
    EXPECT_FALSE(ghost->visible());
    EXPECT_EQ(presses, 1);
}

TEST_F(MenuTest, ItemSizeFollowsTheNormalImageAndImagesSitBehindOtherChildren) {
    auto item = MenuItem::create();
    auto label = Node::create();
    item->addChild(label);
    auto image = picture({30, 12});
    image->setScale(2);
    // The item takes the scaled size: 30 × 12 at scale 2 gives 60 × 24. The image gets z -1, which
    // puts it ahead of the label although the label was added first.
    item->setNormalImage(image);
    EXPECT_EQ(item->contentSize(), Size(60, 24));
    EXPECT_EQ(item->children().front().get(), image.get());
    EXPECT_EQ(image->zOrder(), -1);
    item->setNormalImage(picture({10, 10}));
    EXPECT_EQ(image->parent(), nullptr);  // the old image is gone
}

TEST_F(MenuTest, LaterButtonInTheSamePlaceWinsUnlessTheOtherHasALowerPriority) {
    int screen = 0, dialog = 0, later = 0;
    // Added first, yet it wins the first tap, since -2 goes before 0. The third button also has
    // -2, and among equals the newest is asked first, so it takes the second tap.
    addButton({100, 100}, &dialog, -2);
    addButton({100, 100}, &screen, 0);
    input.tap({100, 100});
    EXPECT_EQ(dialog, 1);
    EXPECT_EQ(screen, 0);
    addButton({100, 100}, &later, -2);
    input.tap({100, 100});
    EXPECT_EQ(later, 1);
    EXPECT_EQ(dialog, 1);
}

TEST_F(MenuTest, CallbackMayDestroyItsOwnMenu) {
    auto item = addButton({100, 100}, &presses);
    MenuItem* raw = item.get();
    raw->setCallback([&](MenuItem* sender) {
        ++presses;
        sender->parent()->removeFromParent();
    });
    // Without this the test's own reference would keep the item alive and hide a use after
    // destruction. Now the callback removes the last lasting owner while the touch is still being
    // handled.
    item.reset();
    input.tap({100, 100});
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(scene->childCount(), 0u);
    EXPECT_EQ(eng::touchRouter().handlerCount(), 1u);  // only the floor is left
}

TEST_F(MenuTest, CallbackMayClearItselfWhileRunning) {
    auto item = addButton({100, 100}, &presses);
    std::string trace = "start";
    item->setCallback([&trace](MenuItem* sender) {
        sender->setCallback(nullptr);
        trace += ", ran";  // captures still valid: the running copy is kept
    });
    input.tap({100, 100});
    // The second tap finds no callback, so the trace gains nothing more.
    input.tap({100, 100});
    EXPECT_EQ(trace, "start, ran");
}

TEST_F(MenuTest, MenuLeavingTheStageMidTouchDropsThePress) {
    auto item = addButton({100, 100}, &presses);
    // Keeps the menu alive after removal, so the test covers leaving the stage rather than being
    // destroyed.
    Ref<Node> menu(item->parent());
    input.touchDown({100, 100});
    menu->removeFromParent();
    EXPECT_FALSE(item->isSelected());
    input.touchUp();
    EXPECT_EQ(presses, 0);
}

TEST_F(MenuTest, MenuItemUnderARotatedAndScaledParentIsHitInItsOwnSpace) {
    auto holder = Node::create();
    holder->setPosition(200, 200);
    holder->setScale(2);
    holder->setRotation(90);  // clockwise: the item's +x points down on screen
    scene->addChild(holder);
    auto item =
        MenuItem::create(picture({40, 20}), nullptr, nullptr, [&](MenuItem*) { ++presses; });
    item->setPosition(30, 0);  // 60 points below the holder's origin on screen
    auto menu = Menu::create(item);
    holder->addChild(menu);
    // The item's centre: 30 × 2 = 60 points down from (200, 200), as y grows upwards. The second
    // tap, at (260, 200), is where the item would be without the rotation, so it must miss.
    input.tap({200, 140});
    EXPECT_EQ(presses, 1);
    input.tap({260, 200});
    EXPECT_EQ(presses, 1);
}

}  // namespace
