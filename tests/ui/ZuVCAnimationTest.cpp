// The animation helpers' timings: staggered pop-ups, fades that reach the drawables once,
// position animations that finish the previous one, the easings table and breathing.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/Ease.h"
#include "engine/Menu.h"
#include "engine/Shapes.h"
#include "engine/Sprite.h"
#include "ui/ZuVC.h"
#include "ui/ZuVCTestSupport.h"
#include "utils/ZuTime.h"

namespace {

// A helper of the mounted ZuVC is called, the headless clock is moved on by frames or seconds, and
// node properties or returned delays are read at that moment. The times are chosen to fall shortly
// before or after a step, so a changed duration in a helper shows up here. Pop-ups share
// gLastPopupAnimation across nodes and breathing follows the wall clock, so for these the moment
// of the call matters too.
class ZuVCAnimation : public uitest::UiTest {
protected:
    // The picture is written before a test body can make an item from it. The base fixture is
    // complete by now, so bundle and mount can be used here.
    ZuVCAnimation() {
        uitest::writePng(bundle, "btn.png", 64, 64);
        vc = mount(eng::make<ZuVC>());
    }
    ZuVC* vc = nullptr;
};

TEST_F(ZuVCAnimation, FivePopupsInOneFrameStartAFifteenthOfASecondApart) {
    std::vector<eng::MenuItem*> nodes;
    for (int i = 0; i < 5; ++i) {
        nodes.push_back(vc->createImage(vc, {static_cast<float>(i), 0}, {1, 1}, {5, 5}, "btn.png"));
    }
    const double t0 = ZuTimeGetSeconds();
    // The five calls ask for no delay of their own, yet each is placed 0.15 s after the one
    // before: 0.15, 0.30, 0.45, 0.60 and 0.75 s. Until its turn a node is hidden.
    for (auto* n : nodes) vc->animatePopupWithDelay(n, 0);
    for (auto* n : nodes) EXPECT_FALSE(n->visible());

    // -1 marks a node not seen yet, so that only the first frame in which it is visible is
    // recorded.
    std::vector<double> started(5, -1);
    for (int frame = 0; frame < 60; ++frame) {
        headless.frame();
        for (int i = 0; i < 5; ++i) {
            if (started[i] < 0 && nodes[i]->visible()) started[i] = ZuTimeGetSeconds() - t0;
        }
    }
    const double frame = eng::Stage::get().frameInterval();
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(started[i], 0.15 * (i + 1) - 1e-6);
        // A start can only be noticed at a frame, so it may be up to one frame late but never
        // early. The small tolerance is for rounding.
        EXPECT_LT(started[i], 0.15 * (i + 1) + frame + 1e-6);
    }
}

TEST_F(ZuVCAnimation, PopupDelaysFollowTheLastScheduledOne) {
    const double now = ZuTimeGetSeconds();
    // Seconds since the epoch carry about 1e-7 s of rounding.
    EXPECT_NEAR(vc->animatePopupIncrementDelay(0), 0.15, 1e-6);
    EXPECT_NEAR(vc->animatePopupIncrementDelay(0), 0.30, 1e-6);
    // The last pop-up is due at 0.30, the next free place is 0.45, and the requested 0.5 comes on
    // top of that: 0.95.
    EXPECT_NEAR(vc->animatePopupIncrementDelay(0.5), 0.95, 1e-6);
    headless.sleep(5);  // long after: back to the minimum spacing
    EXPECT_NEAR(vc->animatePopupIncrementDelay(0), 0.15, 1e-6);
    // Counts from the present time and replaces the 0.15 just booked. The clock has slept for 5 s
    // since now was read, hence now + 5 + 2, and the next pop-up follows at 2 + 0.15.
    vc->animatePopupDelay(2);
    EXPECT_NEAR(gLastPopupAnimation, now + 5 + 2, 1e-6);
    EXPECT_NEAR(vc->animatePopupIncrementDelay(0), 2.15, 1e-6);
}

TEST_F(ZuVCAnimation, APopupGrowsBackToItsScaleAndSwingsToUpright) {
    eng::MenuItem* item = vc->createImage(vc, "btn.png");
    item->setScale(0.8f);
    vc->animatePopup(item);
    EXPECT_TRUE(item->visible());
    EXPECT_EQ(item->scale(), 0);
    EXPECT_EQ(item->rotation(), 10);
    EXPECT_NE(item->getActionByTag(kZuNodeTagPopup), nullptr);
    // The item's scale is 0 at this point. Taking it as the goal would leave the item invisible
    // for good, so the 0.8 has to be remembered from the first call.
    vc->animatePopup(item);  // again mid-way: heads for the same scale
    headless.advance(2.1);
    EXPECT_FLOAT_EQ(item->scale(), 0.8f);
    EXPECT_FLOAT_EQ(item->rotation(), 0);
    EXPECT_EQ(item->getActionByTag(kZuNodeTagPopup), nullptr);
}

TEST_F(ZuVCAnimation, FadesReachEachDrawableOnce) {
    // A colour button: menu, item, colour rectangle. Drawn opacity is the product along the
    // path, so only the drawable may carry the fade.
    eng::MenuItem* button = vc->createButtonColored(vc, {0, 0, 0, 255}, false);
    auto* layer = static_cast<eng::ColorRect*>(button->children().back().get());
    vc->animateAlpha(button->parent(), 0, 0.4f, 0.35f);
    headless.advance(0.5);
    // 0.4 * 255 = 102. If the item above had faded as well, the drawn opacity would be 0.4 * 0.4 =
    // 0.16.
    EXPECT_EQ(layer->opacity(), 102);
    EXPECT_NEAR(layer->displayedOpacity(), 0.4f, 0.01f);
    EXPECT_EQ(button->opacity(), 255);

    vc->nodeFadeOutAndHide(button);
    EXPECT_TRUE(button->visible());
    // The two readings lie on either side of the fade's end: at 0.2 s it is still running, at 0.4
    // s it is over. The node is hidden only then, since hiding it sooner would cut the fade off.
    headless.advance(0.2);
    EXPECT_TRUE(button->visible());
    EXPECT_GT(layer->opacity(), 0);
    headless.advance(0.2);
    EXPECT_FALSE(button->visible());
    EXPECT_EQ(layer->opacity(), 0);
}

TEST_F(ZuVCAnimation, SetAlphaFinishesThePendingFadeFirst) {
    eng::MenuItem* button = vc->createButtonColored(vc, {0, 0, 0, 255}, false);
    bool done = false;
    vc->animateAlpha(button, 1, 0, 10, eng::act::call([&done] { done = true; }));
    // The fade has 10 s to go. Left running, it would overwrite the new value in later frames, so
    // it is brought to its end first, and its callback runs with it.
    vc->setAlpha(button, 0.5f);
    EXPECT_TRUE(done);
    auto* layer = static_cast<eng::ColorRect*>(button->children().back().get());
    // 0.5 * 255 = 127.5, cut down to 127.
    EXPECT_EQ(layer->opacity(), 127);
}

TEST_F(ZuVCAnimation, APositionAnimationFinishesThePreviousOne) {
    eng::MenuItem* item = vc->createImage(vc, "btn.png");
    int arrived = 0;
    vc->animatePosition(item, {0, 0}, {100, 0}, 1, eng::act::call([&arrived] { ++arrived; }));
    headless.advance(0.25);
    vc->animatePosition(item, {0, 50}, {0, 100}, 1, nullptr, 0.5f, ZuEasingOut);
    EXPECT_EQ(arrived, 1);  // the first one's callback ran when it was cut short
    // The new starting position is taken at once, although the move itself waits for half a
    // second.
    EXPECT_EQ(item->position(), eng::Vec2(0, 50));
    headless.advance(0.45);
    EXPECT_EQ(item->position(), eng::Vec2(0, 50));  // still in its leading wait
    // Makes 1.55 s in all, just past the wait of 0.5 s and the move of 1 s.
    headless.advance(1.1);
    EXPECT_EQ(item->position(), eng::Vec2(0, 100));
}

TEST_F(ZuVCAnimation, EasingsTable) {
    using eng::EaseKind;
    // The position in this list is the number a caller passes, for example 0 for InBack and 16 for
    // Out, so reordering either side changes the look of existing calls.
    const EaseKind kinds[] = {
        EaseKind::InBack,    EaseKind::InOutBack,    EaseKind::OutBack,    EaseKind::Bounce,
        EaseKind::InBounce,  EaseKind::InOutBounce,  EaseKind::OutBounce,  EaseKind::Elastic,
        EaseKind::InElastic, EaseKind::InOutElastic, EaseKind::OutElastic, EaseKind::InExpo,
        EaseKind::InOutExpo, EaseKind::OutExpo,      EaseKind::In,         EaseKind::InOut,
        EaseKind::Out,       EaseKind::InSine,       EaseKind::InOutSine,  EaseKind::OutSine,
    };
    for (int e = 0; e < 20; ++e) {
        SCOPED_TRACE(e);
        eng::Ref<eng::TimedAction> move = eng::act::moveTo(1, {1, 0});
        const eng::Ref<eng::TimedAction> wrapped = ZuVC::easeAction(move, e);
        auto* eased = dynamic_cast<eng::Eased*>(wrapped.get());
        ASSERT_NE(eased, nullptr);
        EXPECT_EQ(eased->kind(), kinds[e]);
        EXPECT_EQ(eased->inner(), move.get());
    }
    // The rate-3 family: ease out at t = 0.5 is 0.5^(1/3).
    auto out = ZuVC::easeAction(eng::act::moveTo(1, {1, 0}), ZuEasingOut);
    auto node = eng::Node::create();
    node->runAction(out);
    node->stepActions(0.5f);
    // The cube root of 0.5 is about 0.794, so the node has covered most of the way after half of
    // the time.
    EXPECT_NEAR(node->position().x, std::cbrt(0.5), 1e-4);
    // -1 and 20 lie just outside the table. The very same action comes back unwrapped, so an
    // unknown easing still leaves a usable move.
    for (int e : {-1, 20, 99}) {
        eng::Ref<eng::TimedAction> move = eng::act::moveTo(1, {1, 0});
        EXPECT_EQ(ZuVC::easeAction(move, e).get(), move.get());
    }
}

TEST_F(ZuVCAnimation, BreathingStartsOnTheWallClockHalfSecond) {
    eng::MenuItem* item = vc->createImage(vc, {0, 0}, {1, 1}, {4, 4}, "btn.png");
    // 0.3 s into a second: 0.7 s remain, so the inverted swing starts 0.2 s from now.
    headless.clock().set(kEpoch + 0.3);
    vc->animateBreathe(item);
    EXPECT_EQ(ZuNodeGetUserData(item).baseScale, eng::Vec2(1, 1));
    // 0.15 s is still within the 0.2 s of waiting; the next advance brings the total to 0.65 s,
    // well into the swing.
    headless.advance(0.15);
    EXPECT_EQ(item->scaleX(), 1);
    headless.advance(0.5);
    // The inverted swing first narrows x and stretches y by 0.003 of the screen's width.
    const float f = 640 * 0.003f;
    EXPECT_LT(item->scaleX(), 1);
    EXPECT_GT(item->scaleY(), 1);
    // The swing is a length, 640 * 0.003 = 1.92, and dividing it by the item's width gives the
    // largest change in scale. Only the limit is checked, because the swing may be anywhere on its
    // course.
    EXPECT_GE(item->scaleX(), 1 - f / item->contentSize().width - 1e-5f);
}

TEST_F(ZuVCAnimation, BreathingAfterAPopupSwingsAroundThePopupsScale) {
    eng::MenuItem* item = vc->createImage(vc, {0, 0}, {1, 1}, {4, 4}, "btn.png");
    item->setScale(2);
    vc->animatePopupandBreathe(item);
    headless.advance(4);
    // A pop-up starts from scale 0, so the base for breathing must be the scale the item had
    // before, here 2. The swing grows with that base, hence the 2 * f below.
    const eng::Vec2 base = ZuNodeGetUserData(item).baseScale;
    EXPECT_EQ(base, eng::Vec2(2, 2));
    const float f = 640 * 0.003f / item->contentSize().width;
    EXPECT_NEAR(item->scaleX(), 2, 2 * f + 1e-4f);
    EXPECT_NEAR(item->scaleY(), 2, 2 * f + 1e-4f);
}

TEST_F(ZuVCAnimation, ZoomInOutReturnsToItsScaleAndItsFlashGoes) {
    eng::MenuItem* item = vc->createImage(vc, {0, 0}, {1, 1}, {4, 4}, "btn.png");
    bool done = false;
    // The item already has children of its own, so the flash is counted against this number.
    const size_t before = item->childCount();
    vc->animateZoomInOut(item, 0.4f, eng::act::call([&done] { done = true; }), 0, true);
    EXPECT_EQ(item->childCount(), before + 1);  // the flash
    // Half of the 0.4 s: the zoom is at its peak of 1.3 and turns back.
    headless.advance(0.2);
    EXPECT_NEAR(item->scale(), 1.3f, 1e-4f);
    headless.advance(0.25);
    EXPECT_TRUE(done);
    EXPECT_FLOAT_EQ(item->scale(), 1);
    headless.advance(0.5);  // the flash has faded in and out
    EXPECT_EQ(item->childCount(), before);
}

}  // namespace
