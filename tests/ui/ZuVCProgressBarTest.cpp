// The start-up progress bar's views: the fill shows exactly the done share through its
// inverted clipper, the label follows the count, the bar turns with the screen, and when it
// goes the views held back pop in.
#include <gtest/gtest.h>

#include "engine/ClipNode.h"
#include "engine/Menu.h"
#include "support/LoopbackHttpServer.h"
#include "ui/ZuAppTestSupport.h"
#include "ui/ZuVCTestSupport.h"

namespace {

class BarApp : public ZuApp {
public:
    BarApp() { setServerHost("127.0.0.1:" + std::to_string(test::closedLoopbackPort())); }
    // Nothing goes to the game server: its refusals arrive in real time and would re-queue
    // parked services (and progress steps) at a frame that depends on the machine's load.
    bool webServiceBuildRequest(const ZuService&, ZuWebRequest&) override { return false; }
};

class ZuVCProgressBar : public apptest::AppTest {
protected:
    ZuVCProgressBar() {
        eng::Files::get().setSearchPaths({bundle.path()});
        uitest::writePng(bundle, "progressBg.png", 400, 40);
        uitest::writePng(bundle, "progressFg.png", 400, 40);
        uitest::writeFont(bundle, "FontWithOutline.fnt");
        auto made = eng::make<BarApp>();
        EXPECT_TRUE(made->init());
        eng::Stage::get().runScene(ZuApp::scene(made));
        app = made.get();
    }
    ~ZuVCProgressBar() override { ZuUtilsDeviceOrientationReset(); }

    eng::MenuItem* fill() const {
        auto* clip = ZuNodeGetByName("mProgressFull");
        return clip ? static_cast<eng::MenuItem*>(clip->children().front().get()) : nullptr;
    }
    // The part of the fill the inverted clipper lets through, from the fill's left edge.
    float shownWidth() const {
        auto* clip = static_cast<eng::ClipNode*>(ZuNodeGetByName("mProgressFull"));
        const eng::MenuItem* f = fill();
        const float left = f->position().x - f->contentSize().width / 2;
        return clip->stencil()->position().x - left;
    }
    std::string labelText() const {
        auto* box = ZuNodeGetByName("mProgressLabel");
        return box ? app->getLabelText(box) : "";
    }
    void finishAllSteps() {
        for (int i = 0; i < app->getProgressTotal(); ++i) app->progressValidateStep();
    }

    TempDir bundle;
    BarApp* app = nullptr;
};

TEST_F(ZuVCProgressBar, TheBarShowsTheDoneShare) {
    ASSERT_TRUE(app->isProgressActive());
    eng::Node* bar = ZuNodeGetByName("mProgressView");
    ASSERT_NE(bar, nullptr);
    // Portrait row: 0.7 of the width, near the bottom.
    EXPECT_EQ(bar->contentSize(), eng::Size(448, 44.8f));
    auto* clip = dynamic_cast<eng::ClipNode*>(ZuNodeGetByName("mProgressFull"));
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->inverted());
    EXPECT_EQ(labelText(), "0%");
    EXPECT_FLOAT_EQ(shownWidth(), 0);
    EXPECT_EQ(clip->stencil()->contentSize(), fill()->contentSize());

    app->progressValidateStep();
    for (int i = 0; i < 5; ++i) {
        headless.frame();
        if (!app->isProgressActive()) break;
        SCOPED_TRACE(i);
        const float w = fill()->contentSize().width;
        EXPECT_NEAR(shownWidth(), w * app->getProgressShown(), 1e-3);
        EXPECT_EQ(labelText(), app->getProgressLabelText());
    }
    EXPECT_GT(app->getProgressShown(), 0);
}

TEST_F(ZuVCProgressBar, TheBarTurnsWithTheScreen) {
    ZuUtilsSetDeviceOrientation("landscape");
    headless.frame();
    eng::Node* bar = ZuNodeGetByName("mProgressView");
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->contentSize().width, 0.4f * 960);
    EXPECT_EQ(fill()->contentSize(), bar->contentSize());
    auto* clip = static_cast<eng::ClipNode*>(ZuNodeGetByName("mProgressFull"));
    EXPECT_EQ(clip->stencil()->contentSize(), fill()->contentSize());
}

TEST_F(ZuVCProgressBar, WhenFullTheBarGoesAndHeldViewsPopIn) {
    eng::MenuItem* held = app->createButton(app->mUsersView.get(), {0, 0}, {1, 1}, {4, 4}, "x.png");
    app->progressAddPopupNode(held);
    EXPECT_FALSE(held->visible());
    finishAllSteps();
    headless.advance(1);  // 2 % a frame: full within 50 frames
    EXPECT_FALSE(app->isProgressActive());
    EXPECT_TRUE(held->visible());
    EXPECT_NE(held->getActionByTag(kZuNodeTagPopup), nullptr);
    headless.advance(0.4);
    EXPECT_EQ(ZuNodeGetByName("mProgressView"), nullptr);
    EXPECT_EQ(ZuNodeGetByName("mProgressFull"), nullptr);
    EXPECT_EQ(ZuNodeGetByName("mProgressLabel"), nullptr);

    eng::MenuItem* late = app->createButton(app->mUsersView.get(), {1, 0}, {1, 1}, {4, 4}, "x.png");
    app->progressAddPopupNode(late);  // no bar: at once
    EXPECT_NE(late->getActionByTag(kZuNodeTagPopup), nullptr);
}

}  // namespace
