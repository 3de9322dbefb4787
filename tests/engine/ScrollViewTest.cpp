/*
 * Drives scroll views on a headless stage with simulated touches and virtual time, then checks
 * where the content ends up. The fixture runs a scene, addView places a view in it, the input
 * object moves a finger, and the stage advances in frames of 1/60 s. An offset is the container's
 * position inside the view, with y growing upwards: content 300 high in a view 100 high shows its
 * top at -200 and its bottom at 0. The last tests nest a menu in a list, and the two share a
 * pointer that settles whether a touch ends as a press.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

#include "engine/Menu.h"
#include "engine/Node.h"
#include "engine/ScrollView.h"
#include "engine/Touch.h"
#include "platform/headless/Headless.h"
#include "platform/headless/HeadlessInput.h"

namespace {

using eng::Menu;
using eng::MenuItem;
using eng::Node;
using eng::Ref;
using eng::ScrollDirection;
using eng::ScrollView;
using eng::Size;
using eng::Vec2;

// Reads the offset back during the callback, so each entry is the position at the moment of that
// report.
struct Listener : eng::ScrollViewListener {
    std::vector<Vec2> offsets;
    void scrollViewDidScroll(ScrollView* view) override {
        offsets.push_back(view->contentOffset());
    }
};

void expectNear(Vec2 a, Vec2 b, float tolerance = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
}

class ScrollViewTest : public ::testing::Test {
protected:
    ScrollViewTest() : input(headless) {
        scene = eng::Scene::create();
        headless.stage().runScene(scene);
    }

    // A 100 × 100 view at (50, 50) on screen over content of the given size.
    Ref<ScrollView> addView(Size content, ScrollDirection direction) {
        auto view = ScrollView::create({100, 100});
        view->setPosition(50, 50);
        view->setContentSize(content);
        view->setDirection(direction);
        // All views made here report to the same listener, so offsets from two views in one test
        // would be mixed.
        view->setListener(&listener);
        scene->addChild(view);
        return view;
    }

    // Must be declared before input, which is constructed from it; members are initialised in
    // declaration order.
    eng::headless::Headless headless;
    eng::headless::HeadlessInput input;
    Ref<eng::Scene> scene;
    Listener listener;
};

TEST_F(ScrollViewTest, BoundsFollowViewAndContentSizes) {
    auto tall = addView({100, 300}, ScrollDirection::Vertical);
    // The lower bound is view size minus content size: 100 - 300 = -200.
    expectNear(tall->minContainerOffset(), {0, -200});
    expectNear(tall->maxContainerOffset(), {0, 0});
    auto wide = addView({400, 60}, ScrollDirection::Horizontal);
    expectNear(wide->minContainerOffset(), {-300, 40});
    // Short content has one place: against the view's top.
    expectNear(wide->maxContainerOffset(), {0, 40});
}

// A strip of 1000 points whose pictures end at 400: drags and glides stop at 400, the
// content's own size still holds on the other axis and when the extent is cleared.
TEST_F(ScrollViewTest, AScrollExtentEndsTheRangeBeforeTheContentDoes) {
    auto view = addView({1000, 100}, ScrollDirection::Horizontal);
    // A zero leaves that axis to the content, so the height reads back as 100. The lower x bound
    // becomes 100 - 400 = -300.
    view->setScrollExtent({400, 0});
    EXPECT_EQ(view->scrollExtent().width, 400);
    EXPECT_EQ(view->scrollExtent().height, 100);
    expectNear(view->minContainerOffset(), {-300, 0});
    expectNear(view->maxContainerOffset(), {0, 0});
    view->setContentOffset({-250, 0});
    input.drag({140, 100}, {60, 100}, 4, false);  // 80 points left, 30 of them allowed
    expectNear(view->contentOffset(), {-300, 0});
    input.touchUp();
    view->setContentOffset({-200, 0});
    input.drag({140, 100}, {110, 100}, 3);  // a flick of 600 points/s towards the end
    headless.advance(2);
    // The drag itself reaches -230 and the glide covers the last 70 points.
    expectNear(view->contentOffset(), {-300, 0});
    // Code may still place the content beyond the extent.
    view->setContentOffset({-800, 0});
    expectNear(view->contentOffset(), {-800, 0});
    // An extent narrower than the view: a single place, against the left edge.
    view->setScrollExtent({60, 0});
    expectNear(view->minContainerOffset(), {0, 0});
    // An empty extent hands both axes back to the content: 100 - 1000 = -900.
    view->setScrollExtent({});
    expectNear(view->minContainerOffset(), {-900, 0});
}

TEST_F(ScrollViewTest, DragMovesTheContainerWithTheFingerAndStopsAtTheEdges) {
    auto view = addView({100, 300}, ScrollDirection::Vertical);
    view->setContentOffset({0, -200});  // the top of the content
    // The final false keeps the finger down, so the moves below continue the same touch.
    input.drag({100, 60}, {100, 110}, 5, false);
    expectNear(view->contentOffset(), {0, -150});
    input.touchMove({100, 400});  // far past the bottom edge of the content
    expectNear(view->contentOffset(), {0, 0});
    // Movement counts from the finger's last position, not from where the touch began. Measured
    // from the start at y 60, this would be 40 points up and give -160 instead of -200.
    input.touchMove({100, 100});
    expectNear(view->contentOffset(), {0, -200});  // back by 300, clamped at the top
    input.touchUp();
    ASSERT_FALSE(listener.offsets.empty());
    expectNear(listener.offsets.back(), view->contentOffset());
}

struct DirectionCase {
    ScrollDirection direction;
    Vec2 expected;
};

// GoogleTest finds this through argument-dependent lookup when it prints the parameter; without it
// the struct would appear as raw bytes.
void PrintTo(const DirectionCase& c, std::ostream* os) {
    *os << static_cast<int>(c.direction);
}

class DragDirection : public ScrollViewTest, public ::testing::WithParamInterface<DirectionCase> {};

TEST_P(DragDirection, OnlyTheAllowedAxesMove) {
    auto view = addView({300, 300}, GetParam().direction);
    // Each axis ranges from -200 to 0, so -100 leaves room both ways and no clamping hides a
    // result. The finger then moves -20 in x and +30 in y, and a locked axis stays at -100.
    view->setContentOffset({-100, -100});
    input.drag({100, 100}, {80, 130}, 4, false);
    expectNear(view->contentOffset(), GetParam().expected);
    input.touchUp();
}

INSTANTIATE_TEST_SUITE_P(Table, DragDirection,
                         ::testing::Values(DirectionCase{ScrollDirection::Horizontal, {-120, -100}},
                                           DirectionCase{ScrollDirection::Vertical, {-100, -70}},
                                           DirectionCase{ScrollDirection::Both, {-120, -70}}));

TEST_F(ScrollViewTest, TouchOutsideTheViewIsNotTaken) {
    auto view = addView({100, 300}, ScrollDirection::Vertical);
    view->setContentOffset({0, -200});
    // x 20 is left of the view's edge at 50. The same upward travel inside the view would scroll
    // it.
    input.drag({20, 60}, {20, 110}, 5);
    expectNear(view->contentOffset(), {0, -200});
    EXPECT_FALSE(view->isDragging());
}

TEST_F(ScrollViewTest, FlickGlidesWithinBoundsAndComesToRest) {
    auto view = addView({100, 1000}, ScrollDirection::Vertical);
    view->setContentOffset({0, -900});
    input.drag({100, 60}, {100, 90}, 3);  // 10 points a frame, then released
    const float released = view->contentOffset().y;
    EXPECT_TRUE(view->isMoving());
    headless.frames(10);
    const float later = view->contentOffset().y;
    // Ten points is a single frame of travel at the release speed, so passing it shows a real
    // glide.
    EXPECT_GT(later, released + 10);
    headless.advance(5);
    EXPECT_FALSE(view->isMoving());
    const float rest = view->contentOffset().y;
    EXPECT_LE(rest, 0);
    EXPECT_GE(rest, -900);
    headless.frames(5);
    // Compared exactly: once at rest, the view must not creep at all.
    EXPECT_EQ(view->contentOffset().y, rest);
}

TEST_F(ScrollViewTest, GlideStopsDeadAtTheEdge) {
    auto view = addView({100, 300}, ScrollDirection::Vertical);
    view->setContentOffset({0, -50});
    input.drag({100, 60}, {100, 90}, 3);  // released 20 points from the edge at 600 points/s
    headless.advance(1);
    expectNear(view->contentOffset(), {0, 0});
    // Reaching the edge ends the glide itself; it does not go on running against the bound.
    EXPECT_FALSE(view->isMoving());
}

TEST_F(ScrollViewTest, FingerRestingBeforeLiftingLeavesTheContentWhereItIs) {
    auto view = addView({100, 1000}, ScrollDirection::Vertical);
    view->setContentOffset({0, -900});
    input.drag({100, 60}, {100, 90}, 3, false);
    // The same drag without this pause glides, as in the flick test. Here only the 30 dragged
    // points remain: -900 + 30 = -870.
    headless.frames(12);  // 0.2 s without moving
    input.touchUp();
    EXPECT_FALSE(view->isMoving());
    expectNear(view->contentOffset(), {0, -870});
}

TEST_F(ScrollViewTest, AnimatedOffsetArrivesAfterItsDurationOfVirtualTime) {
    auto view = addView({100, 1000}, ScrollDirection::Vertical);
    view->setContentOffset({0, -900});
    // Drops any report from the placement above, so the count below covers the animation alone.
    listener.offsets.clear();
    view->setContentOffset({0, -300}, true);  // 0.15 s: nine frames of 1/60 s
    headless.frames(8);
    const float y = view->contentOffset().y;
    EXPECT_GT(y, -900);
    EXPECT_LT(y, -300);
    EXPECT_TRUE(view->isMoving());
    headless.frame();
    EXPECT_EQ(view->contentOffset(), Vec2(0, -300));
    EXPECT_FALSE(view->isMoving());
    // One report per frame, including the one that lands on the target.
    EXPECT_EQ(listener.offsets.size(), 9u);
    // Each frame moves it further along.
    for (size_t i = 1; i < listener.offsets.size(); ++i) {
        EXPECT_GT(listener.offsets[i].y, listener.offsets[i - 1].y);
    }
}

TEST_F(ScrollViewTest, LongerAnimationAndStopping) {
    auto view = addView({100, 1000}, ScrollDirection::Vertical);
    view->setContentOffsetInDuration({0, -500}, 1.0f);
    headless.frames(59);
    EXPECT_NE(view->contentOffset(), Vec2(0, -500));
    headless.frame();
    EXPECT_EQ(view->contentOffset(), Vec2(0, -500));

    view->setContentOffsetInDuration({0, 0}, 1.0f);
    headless.frames(30);
    view->stop();
    const Vec2 stopped = view->contentOffset();
    // Longer than the half second the animation had left, so a stop that only delayed it would
    // show.
    headless.frames(60);
    EXPECT_EQ(view->contentOffset(), stopped);
}

TEST_F(ScrollViewTest, TouchOnAMovingViewStopsIt) {
    auto view = addView({100, 1000}, ScrollDirection::Vertical);
    view->setContentOffsetInDuration({0, -800}, 1.0f);
    headless.frames(10);
    // Touching down is enough to end the animation; the finger does not have to move.
    input.touchDown({100, 100});
    const Vec2 held = view->contentOffset();
    headless.frames(30);
    EXPECT_EQ(view->contentOffset(), held);
    input.touchUp();
}

TEST_F(ScrollViewTest, DrawingIsClippedToTheViewRectangle) {
    auto view = addView({100, 300}, ScrollDirection::Vertical);
    const auto& list = headless.stage().buildFrame();
    ASSERT_GE(list.commands().size(), 4u);
    EXPECT_EQ(list.commands()[0].op, eng::RenderOp::ClipBegin);
    EXPECT_EQ(list.commands()[1].op, eng::RenderOp::Draw);
    EXPECT_EQ(list.commands()[2].op, eng::RenderOp::ClipMask);
    EXPECT_EQ(list.commands().back().op, eng::RenderOp::ClipEnd);
    // The mask is the view's rectangle on screen.
    const auto& v = list.vertices();
    // The view has no content, so these four vertices are the mask's own quad, with opposite
    // corners at indices 0 and 3.
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(Vec2(v[0].x, v[0].y), Vec2(50, 50));
    EXPECT_EQ(Vec2(v[3].x, v[3].y), Vec2(150, 150));

    // Without clipping there is no mask to draw, and an empty view adds no commands.
    view->setClipsToBounds(false);
    EXPECT_TRUE(headless.stage().buildFrame().commands().empty());
}

TEST_F(ScrollViewTest, ButtonScrolledOutOfSightCannotBePressed) {
    auto view = addView({100, 300}, ScrollDirection::Vertical);
    // The view takes no touches itself, so the taps test whether the menu inside respects the
    // view's rectangle.
    view->setTouchEnabled(false);
    int presses = 0;
    auto image = Node::create();
    image->setContentSize({80, 40});
    auto item = MenuItem::create(image, nullptr, nullptr, [&](MenuItem*) { ++presses; });
    item->setPosition(50, 20);  // container space; the container sits at the view's origin
    view->container()->addChild(Menu::create(item));
    // Offsets set from code are not clamped, so 120 holds although dragging would stop at 0. On
    // screen the button is at 50 + 20 + 120 = 190.
    view->setContentOffset({0, 120});  // the button is now at y 140 in the view: out of sight
    input.tap({100, 190});             // where it would be drawn
    EXPECT_EQ(presses, 0);
    view->setContentOffset({0, 40});  // back in sight at y 60 in the view
    input.tap({100, 110});
    EXPECT_EQ(presses, 1);
}

// The game's subclasses: a button inside a scrolling list lets the list take the touch,
// and the list presses the button when the touch ends without travelling.
class ListView;

// Its touchBegan is defined further down because it uses members of ListView, which is only
// declared at this point.
class ListButtonMenu : public Menu {
public:
    bool touchBegan(const eng::Touch& touch) override;
};

// Keeps where the touch began and, in current, the menu with a press pending. That pointer does
// not own the menu and is null when no button was hit.
class ListView : public ScrollView {
public:
    bool touchBegan(const eng::Touch& touch) override {
        start = toViewSpace(touch.location);
        return ScrollView::touchBegan(touch);
    }
    void touchEnded(const eng::Touch& touch) override {
        // Only the first and last positions count: a finger that wanders off and comes back still
        // presses.
        const Vec2 d = toViewSpace(touch.location) - start;
        if (current) {
            if (d.length() < 10) {
                current->touchEnded(touch);
            } else {
                // Lets the menu drop its press, so the item does not stay selected after a scroll.
                current->touchCancelled(touch);
            }
        }
        // Runs whether or not a button was involved, because the view also has to end its own
        // drag.
        ScrollView::touchEnded(touch);
        // Without this, a later touch that hits no button would press the old one.
        current = nullptr;
    }
    Menu* current = nullptr;
    Vec2 start;
};

bool ListButtonMenu::touchBegan(const eng::Touch& touch) {
    if (!Menu::touchBegan(touch)) return false;
    // The cast gives null when there is no enclosing view or it is not a ListView; the menu then
    // keeps the touch as usual.
    auto* list = dynamic_cast<ListView*>(ScrollView::enclosing(this));
    if (!list) return true;
    // Only one press can be pending in a list, so another menu's earlier one is cancelled first.
    if (list->current && list->current != this) list->current->touchCancelled(touch);
    list->current = this;
    // Although an item was hit, false lets the touch go on to the list, which can then scroll and
    // later pass the end back through current.
    return false;
}

class ScrollingList : public ScrollViewTest, public ::testing::WithParamInterface<float> {};

TEST_P(ScrollingList, ShortDragPressesTheButtonLongerDragScrolls) {
    // ScrollView::create would give a plain ScrollView, so the setup of addView is repeated for
    // the subclass.
    auto list = eng::make<ListView>();
    list->setViewSize({100, 100});
    list->setPosition(50, 50);
    list->setContentSize({100, 400});
    list->setDirection(ScrollDirection::Vertical);
    list->setContentOffset({0, -300});
    scene->addChild(list);
    int presses = 0;
    auto image = Node::create();
    image->setContentSize({80, 40});
    auto item = MenuItem::create(image, nullptr, nullptr, [&](MenuItem*) { ++presses; });
    item->setPosition(50, 350);  // in view at y 50
    auto menu = eng::make<ListButtonMenu>();
    menu->addItem(item);
    list->container()->addChild(menu);

    const float travel = GetParam();
    // Screen y 95 is 45 in the view, close to the button's 350 - 300 = 50.
    input.drag({100, 95}, {100, 95 + travel}, 2, false);
    headless.frames(10);  // no glide: this is about the press
    input.touchUp();
    EXPECT_EQ(presses, travel < 10 ? 1 : 0);
    // The list follows the finger even below the threshold: a travel of 9.5 scrolls to -290.5 and
    // still presses.
    expectNear(list->contentOffset(), {0, -300 + travel});
    EXPECT_FALSE(item->isSelected());
}

// 9.5 and 10 sit on either side of the limit, which counts exactly 10 as a scroll; 0 is a plain
// tap.
INSTANTIATE_TEST_SUITE_P(Travel, ScrollingList, ::testing::Values(0.0f, 6.0f, 9.5f, 10.0f, 25.0f));

}  // namespace
