// Turning the headless screen from portrait to landscape: the root turns, every node is
// laid out again (hook rows by orientation included), image buttons swap to their
// landscape pictures, and nodes marked for it slide from their old places.
#include <gtest/gtest.h>

#include "engine/Menu.h"
#include "engine/TextLabel.h"
#include "ui/ZuScrollView.h"
#include "ui/ZuVC.h"
#include "ui/ZuVCTestSupport.h"

namespace {

class ZuVCOrientation : public uitest::UiTest {
protected:
    ZuVCOrientation() {
        uitest::writePng(bundle, "bg-portrait.png", 100, 200);
        uitest::writePng(bundle, "bg.png", 200, 100);
        uitest::writePng(bundle, "btn.png", 50, 50);
        uitest::writeFont(bundle, "FontRaw.fnt");
        auto controller = eng::make<uitest::HookVC>();
        controller->portrait["mPanel"] = {{0, 0}, {1, 1}, {1, 2}};   // top half
        controller->landscape["mPanel"] = {{0, 0}, {1, 1}, {2, 1}};  // left half
        vc = mount(controller);
    }
    uitest::HookVC* vc = nullptr;
};

TEST_F(ZuVCOrientation, AtStartTheOrientationComesFromTheControllersShape) {
    EXPECT_FALSE(ZuUtilsDeviceOrientationNeedsInit());
    EXPECT_TRUE(ZuUtilsDeviceOrientationIsPortrait());
    EXPECT_TRUE(vc->mIsPortrait);
    EXPECT_FALSE(vc->mOrientationChanged);
    EXPECT_TRUE(ZuNodeHasUserData(vc));
}

TEST_F(ZuVCOrientation, TurningToLandscapeLaysEverythingOutAgain) {
    ZuNodeSetName(vc, "mRoot");
    eng::Node* screen = vc->createSubview(vc, "mScreen");
    eng::MenuItem* bg = vc->createImage(screen, "bg.png");
    eng::Node* panel = vc->createSubview(screen, "mPanel");
    ZuNodeSetName(panel, "mPanel");
    vc->nodeApplyLayout(panel, false, false);
    eng::MenuItem* label =
        vc->createLabel(panel, {0, 0}, {1, 1}, {1, 1}, "AB", ZuLabelRight, false, false, 1);
    ZuScrollView* list = vc->createScrollView(panel, "mList");
    eng::MenuItem* slider = vc->createButton(screen, {0, 3}, {1, 1}, {4, 4}, "btn.png");
    ZuNodeUserData data = ZuNodeGetUserData(slider);
    data.transitionAnimated = true;
    ZuNodeSetUserData(slider, data);

    // Portrait, 640 x 960: the portrait picture, the panel over the top half.
    EXPECT_EQ(ZuNodeGetUserData(bg).imageFile, "bg-portrait.png");
    EXPECT_EQ(bg->contentSize(), eng::Size(480, 960));  // 100 x 200 fitted into 640 x 960
    EXPECT_EQ(panel->position(), eng::Vec2(0, 480));
    EXPECT_EQ(panel->contentSize(), eng::Size(640, 480));
    EXPECT_EQ(list->viewSize(), eng::Size(640, 480));
    const eng::Vec2 sliderBefore = slider->position();
    const eng::Node* portraitPicture = bg->normalImage();

    ZuUtilsSetDeviceOrientation("landscape");
    vc->posts.clear();
    headless.frame();

    EXPECT_FALSE(vc->mIsPortrait);
    EXPECT_TRUE(vc->mOrientationChanged);
    EXPECT_EQ(eng::Stage::get().frameSize(), eng::Size(960, 640));
    EXPECT_EQ(eng::Stage::get().scene()->contentSize(), eng::Size(960, 640));
    EXPECT_EQ(vc->contentSize(), eng::Size(960, 640));
    EXPECT_EQ(screen->contentSize(), eng::Size(960, 640));
    // The picture swapped to the landscape file and was fitted again.
    EXPECT_EQ(ZuNodeGetUserData(bg).imageFile, "bg.png");
    EXPECT_NE(bg->normalImage(), portraitPicture);
    EXPECT_EQ(bg->normalImage()->contentSize(), eng::Size(200, 100));
    EXPECT_EQ(bg->contentSize(), eng::Size(960, 480));
    EXPECT_EQ(bg->normalImage()->zOrder(), -1);
    // The hook's landscape row: the left half.
    EXPECT_EQ(panel->position(), eng::Vec2(0, 0));
    EXPECT_EQ(panel->contentSize(), eng::Size(480, 640));
    EXPECT_EQ(list->viewSize(), eng::Size(480, 640));
    EXPECT_EQ(label->contentSize(), eng::Size(480, 640));
    // Right-aligned text against the container's right edge.
    auto* text = static_cast<eng::TextLabel*>(label->children().back().get());
    EXPECT_FLOAT_EQ(text->position().x, 480);
    EXPECT_EQ(text->anchor(), eng::Vec2(1, 0.5f));
    // Every node went through the pass, the hooks saw each one after its layout.
    EXPECT_GE(vc->posts.size(), 8u);
    EXPECT_EQ(vc->posts.back(), "mRoot");
    // The marked node starts where it was and slides to its new place in half a second.
    EXPECT_EQ(ZuNodeGetUserData(slider).savedPosition, sliderBefore);
    const eng::Vec2 target(120, 80);
    EXPECT_NE(slider->position(), target);
    EXPECT_NE(slider->getActionByTag(kZuNodeTagPosition), nullptr);
    headless.advance(0.55);
    EXPECT_EQ(slider->position(), target);
    headless.advance(2.1);
    EXPECT_FLOAT_EQ(slider->rotation(), 0);
}

TEST_F(ZuVCOrientation, NoSwapWhenTheScreenAlreadyHasTheShape) {
    eng::Node* screen = vc->createSubview(vc, "mScreen");
    headless.resize({960, 640});  // the device already turned the surface
    ZuUtilsSetDeviceOrientation("landscape");
    headless.frame();
    EXPECT_FALSE(vc->mIsPortrait);
    EXPECT_FALSE(vc->mOrientationChanged);
    EXPECT_EQ(eng::Stage::get().frameSize(), eng::Size(960, 640));
    EXPECT_EQ(screen->contentSize(), eng::Size(640, 960));
}

TEST_F(ZuVCOrientation, AChildControllerLaysOutItsOwnSubtreeWithItsHooks) {
    auto child = eng::make<uitest::HookVC>();
    child->landscape["mInner"] = {{0, 0}, {1, 1}, {3, 1}};
    vc->addChild(child);
    child->setContentSize({640, 960});
    ZuNodeInitUserData(child.get());
    eng::Node* inner = child->createSubview(child.get(), "mInner");
    ZuNodeSetName(inner, "mInner");
    ZuUtilsSetDeviceOrientation("landscape");
    headless.frame();
    EXPECT_EQ(inner->contentSize(), eng::Size(320, 640));
    EXPECT_FALSE(child->mIsPortrait);
}

}  // namespace
