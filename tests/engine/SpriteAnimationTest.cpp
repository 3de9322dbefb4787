#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "DrawTestUtil.h"
#include "engine/Actions.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrames.h"
#include "engine/TextureStore.h"
#include "engine/Ticker.h"
#include "platform/headless/Headless.h"

namespace {

using eng::Ref;

class SpriteAnimationTest : public drawtest::DrawTest {
protected:
    void SetUp() override {
        // GoogleTest calls just the most derived SetUp, so the base class's has to be called by
        // hand.
        DrawTest::SetUp();
        sheet = eng::makeTexture(64, 16);
        for (int i = 0; i < 4; ++i) {
            frames.push_back(eng::SheetFrame::create(sheet, eng::Rect(float(i) * 16, 0, 16, 16)));
        }
        original = eng::SheetFrame::create(sheet, eng::Rect(0, 0, 8, 8));
        scene = eng::Scene::create();
        sprite = eng::Sprite::createWithFrame(original);
        scene->addChild(sprite);
        headless.stage().runScene(scene);
    }
    // Gives the index 0 to 3 of the animation frame on show, -2 for the original and -1 for
    // anything else. It compares objects and not rectangles, so the original stays distinct
    // although it overlaps frame 0 on the sheet.
    int shown() const {
        for (size_t i = 0; i < frames.size(); ++i) {
            if (sprite->frame() == frames[i].get()) return static_cast<int>(i);
        }
        return sprite->frame() == original.get() ? -2 : -1;
    }

    eng::headless::Headless headless;  // 1/60 s frames
    Ref<eng::Texture> sheet;
    std::vector<Ref<eng::SheetFrame>> frames;
    Ref<eng::SheetFrame> original;
    Ref<eng::Scene> scene;
    Ref<eng::Sprite> sprite;
};

TEST_F(SpriteAnimationTest, EachFrameShowsForItsDelayAndTheLastStays) {
    auto animation = eng::Animation::create(frames, 0.1f);
    EXPECT_FLOAT_EQ(animation->duration(), 0.4f);
    sprite->runAction(eng::PlayAnimation::create(animation));
    EXPECT_EQ(shown(), 0);  // the first frame shows from the start
    // Frame i shows from 6i frames (0.1 s each) on.
    const std::vector<int> expected = {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2};
    // After f + 1 display frames the index is (f + 1) / 6 rounded down: 5 frames give 0, 6 give 1,
    // 12 give 2.
    for (size_t f = 0; f < expected.size(); ++f) {
        headless.frame();
        EXPECT_EQ(shown(), expected[f]) << "after frame " << f + 1;
    }
    headless.frames(11);  // 23 frames: still the last frame's time
    EXPECT_EQ(shown(), 3);
    EXPECT_EQ(sprite->runningActionCount(), 1u);
    // The action leaves the sprite in the very frame that completes its duration, and the last
    // picture stays.
    headless.frame();  // 24 frames = 0.4 s
    EXPECT_EQ(sprite->runningActionCount(), 0u);
    headless.frames(10);
    EXPECT_EQ(shown(), 3);
}

TEST_F(SpriteAnimationTest, RestoresTheOriginalFrameWhenAsked) {
    sprite->runAction(eng::PlayAnimation::create(eng::Animation::create(frames, 0.1f), true));
    // One frame short of the end the last picture still shows; the original returns with the 24th
    // frame.
    headless.frames(23);
    EXPECT_EQ(shown(), 3);
    headless.frame();
    EXPECT_EQ(shown(), -2);
    // Stopped early, it restores as well.
    auto* a =
        sprite->runAction(eng::PlayAnimation::create(eng::Animation::create(frames, 0.1f), true));
    // Seven frames are about 0.117 s, so the second picture is up when the action is stopped.
    headless.frames(7);
    EXPECT_EQ(shown(), 1);
    sprite->stopAction(a);
    EXPECT_EQ(shown(), -2);
}

TEST_F(SpriteAnimationTest, ComposesInChainsAndLoopsOnTime) {
    int calledAtFrame = -1;
    // The callback reads this by reference. The loop below sets it before running each frame, so
    // it holds the number of the frame in progress, counted from 1.
    int frameNo = 0;
    sprite->runAction(
        eng::act::chain({eng::PlayAnimation::create(eng::Animation::create(frames, 1.0f / 15)),
                         eng::act::call([&] { calledAtFrame = frameNo; })}));
    // Four frames at 15 per second last 16 display frames; the call runs on the 16th.
    for (frameNo = 1; frameNo <= 20; ++frameNo) headless.frame();
    EXPECT_EQ(calledAtFrame, 16);
    EXPECT_EQ(shown(), 3);

    // Two loops in the animation itself: eight frame changes, then done.
    auto twice = eng::PlayAnimation::create(eng::Animation::create(frames, 0.1f, 2));
    EXPECT_FLOAT_EQ(twice->duration(), 0.8f);
    sprite->runAction(twice);
    // 24 frames complete the first pass at 0.4 s, and at that moment the picture is already back
    // to the first.
    headless.frames(24);
    EXPECT_EQ(shown(), 0);  // the second pass has started
    // 47 of 48 frames: the second pass shows its last picture and the action is still running.
    headless.frames(23);
    EXPECT_EQ(shown(), 3);
    EXPECT_EQ(sprite->runningActionCount(), 1u);
    headless.frame();
    EXPECT_EQ(sprite->runningActionCount(), 0u);

    // For ever: never done, cycles with the time.
    auto forever = eng::PlayAnimation::create(eng::Animation::create(frames, 0.1f, 0));
    // A loop count of 0 means endless, which the action reports as a negative duration.
    EXPECT_LT(forever->duration(), 0);
    sprite->runAction(forever);
    // 10.05 s is 25 passes of 0.4 s with 0.05 s over, which falls within the first picture's 0.1
    // s.
    headless.advance(10.05);
    EXPECT_EQ(shown(), 0);
    EXPECT_EQ(sprite->runningActionCount(), 1u);
}

TEST_F(SpriteAnimationTest, FinishingAtOnceLandsOnTheLastFrame) {
    int calls = 0;
    auto chain = eng::act::chain({eng::PlayAnimation::create(eng::Animation::create(frames, 0.2f)),
                                  eng::act::call([&] { ++calls; })});
    sprite->runAction(chain);
    headless.frame();
    // One frame into 0.8 s, finishing must both jump to the last picture and run the call that
    // follows in the chain, once.
    EXPECT_TRUE(eng::finishNow(sprite.get(), chain.get()));
    EXPECT_EQ(shown(), 3);
    EXPECT_EQ(calls, 1);
}

TEST_F(SpriteAnimationTest, NamesResolveToSheetFramesOrFilesAndMissingOnesAreLeftOut) {
    eng::SpriteFrames::get().add("walk_0.png", frames[0]);
    eng::SpriteFrames::get().add("walk_1.png", frames[1]);
    drawtest::LogCapture logs;
    // A name that cannot be resolved is logged and dropped while the others keep their order, so
    // walk_1.png moves up to index 1.
    auto animation = eng::Animation::fromNames({"walk_0.png", "walk_gone.png", "walk_1.png"}, 0.1f);
    ASSERT_EQ(animation->frames().size(), 2u);
    EXPECT_EQ(animation->frames()[1], frames[1]);
    EXPECT_TRUE(logs.contains("walk_gone.png"));

    // An empty animation is over at once and leaves the sprite alone; so is one on a
    // node that is not a sprite.
    sprite->runAction(eng::PlayAnimation::create(eng::Animation::create({}, 0.1f)));
    headless.frame();
    EXPECT_EQ(sprite->runningActionCount(), 0u);
    EXPECT_EQ(shown(), -2);
    auto plain = eng::Node::create();
    scene->addChild(plain);
    plain->runAction(eng::PlayAnimation::create(eng::Animation::create(frames, 0.1f)));
    headless.frames(30);
    EXPECT_EQ(plain->runningActionCount(), 0u);
}

// A loop alone on its sprite is not stepped every frame but shows, whenever its frame is
// read, what stepping it would have shown. Its twin runs beside a long wait, so it is
// stepped frame by frame; both live through the same story, read only now and then.
TEST_F(SpriteAnimationTest, ALoneLoopShowsWhatSteppingWouldHaveShown) {
    auto animation = eng::Animation::create(frames, 0.07f, 0);
    auto alone = eng::Sprite::createWithFrame(original);
    auto twin = eng::Sprite::createWithFrame(original);
    scene->addChild(alone);
    scene->addChild(twin);
    headless.frames(3);
    twin->runAction(eng::act::wait(1000));
    alone->runAction(eng::PlayAnimation::create(animation));
    twin->runAction(eng::PlayAnimation::create(animation));
    auto index = [&](const Ref<eng::Sprite>& s) {
        for (size_t i = 0; i < frames.size(); ++i) {
            if (s->frame() == frames[i].get()) return static_cast<int>(i);
        }
        return -1;
    };
    EXPECT_FALSE(eng::ticker().contains(alone.get()));

    struct Step {
        const char* what;
        std::function<void(eng::Sprite&)> apply;
        bool aloneTicks;  // whether the loop's sprite must be stepped by the ticker after it
    };
    auto both = [&](const std::function<void(eng::Sprite&)>& f) {
        f(*alone);
        f(*twin);
    };
    const std::vector<Step> story = {
        {"17 frames", [&](eng::Sprite&) { headless.frames(17); }, false},
        {"paused for 13 frames",
         [&](eng::Sprite&) {
             both([](eng::Sprite& s) { s.setPaused(true); });
             headless.frames(13);
             both([](eng::Sprite& s) { s.setPaused(false); });
         },
         false},
        {"5 frames", [&](eng::Sprite&) { headless.frames(5); }, false},
        {"off the stage for 9 frames",
         [&](eng::Sprite&) {
             both([](eng::Sprite& s) { s.removeFromParent(false); });
             headless.frames(9);
             scene->addChild(alone);
             scene->addChild(twin);
         },
         false},
        {"a move beside it, half done",
         [&](eng::Sprite&) {
             both([](eng::Sprite& s) { s.runAction(eng::act::wait(0.3f)); });
             headless.frames(9);
         },
         true},
        {"the move over", [&](eng::Sprite&) { headless.frames(20); }, false},
        {"stepped by hand", [&](eng::Sprite&) { both([](eng::Sprite& s) { s.stepActions(0.05f); }); },
         false},
        {"4 seconds", [&](eng::Sprite&) { headless.advance(4.0); }, false},
    };
    for (const Step& step : story) {
        step.apply(*alone);
        EXPECT_EQ(eng::ticker().contains(alone.get()), step.aloneTicks) << step.what;
        EXPECT_EQ(index(alone), index(twin)) << step.what;
    }
    // Every frame read for a while: both go through each frame of the loop.
    std::vector<int> seen(frames.size(), 0);
    for (int f = 0; f < 60; ++f) {
        headless.frame();
        ASSERT_EQ(index(alone), index(twin)) << "frame " << f;
        ASSERT_GE(index(alone), 0);
        ++seen[static_cast<size_t>(index(alone))];
    }
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_GE(seen[i], 3) << "frame " << i;
}

// Frames of different sizes change the sprite's size as they show, so such a loop is
// stepped every frame and the size is right without anything reading the frame.
TEST_F(SpriteAnimationTest, ALoopOfFramesOfDifferentSizesIsSteppedEveryFrame) {
    const std::vector<Ref<eng::SheetFrame>> mixed = {
        eng::SheetFrame::create(sheet, eng::Rect(0, 0, 16, 16)),
        eng::SheetFrame::create(sheet, eng::Rect(16, 0, 8, 12))};
    sprite->runAction(eng::PlayAnimation::create(eng::Animation::create(mixed, 0.05f, 0)));
    EXPECT_TRUE(eng::ticker().contains(sprite.get()));
    for (int f = 1; f <= 12; ++f) {
        headless.frame();
        // 3 display frames (1/60 s) per animation frame.
        const bool second = (f / 3) % 2 == 1;
        EXPECT_EQ(sprite->contentSize().width, second ? 8.0f : 16.0f) << "frame " << f;
    }
}

// A sprite may go while its loop is still held elsewhere; the loop then shows nothing.
TEST_F(SpriteAnimationTest, ALoopOutlivesItsSprite) {
    Ref<eng::PlayAnimation> loop =
        eng::PlayAnimation::create(eng::Animation::create(frames, 0.1f, 0));
    {
        auto gone = eng::Sprite::createWithFrame(original);
        scene->addChild(gone);
        gone->runAction(loop);
        headless.frames(8);
        EXPECT_EQ(loop->currentIndex(), 1);
        gone->removeFromParent(false);
    }
    headless.frames(8);
    EXPECT_EQ(loop->currentIndex(), 1);
}

}  // namespace
