// The layout model on hand-built nodes: metrics to box, the scale modes with each
// alignment, label fitting, scroll content fitting.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Menu.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "engine/TextLabel.h"
#include "engine/TextureStore.h"
#include "ui/ZuNode.h"
#include "ui/ZuVCTestSupport.h"

namespace {

using uitest::pictureRect;

// A reference node of 400 x 300 holding what the cases lay out.
eng::Ref<eng::Node> reference() {
    auto ref = eng::Node::create();
    ref->setContentSize({400, 300});
    return ref;
}

// An image button (menu + item with a sprite of w x h pixels) inside `parent`.
eng::MenuItem* imageButton(eng::Node* parent, int w, int h) {
    auto sprite = eng::Sprite::create(eng::makeTexture(w, h));
    auto item = eng::MenuItem::create(sprite, nullptr, nullptr);
    auto menu = eng::Menu::create(item);
    parent->addChild(menu);
    ZuNodeInitUserData(item.get());
    return item.get();
}

TEST(ZuNodeLayout, MetricsToBox) {
    struct Case {
        const char* name;
        eng::Vec2 position, size, grid;
        double margin;
        eng::Vec2 at;  // engine position (lower-left corner, y up)
        eng::Size box;
    };
    const Case cases[] = {
        {"whole grid, margin 10", {0, 0}, {1, 1}, {1, 1}, 10, {10, 10}, {380, 280}},
        {"whole grid, no margin", {0, 0}, {1, 1}, {1, 1}, 0, {0, 0}, {400, 300}},
        {"bottom half", {0, 1}, {1, 1}, {1, 2}, 0, {0, 0}, {400, 150}},
        {"top half", {0, 0}, {1, 1}, {1, 2}, 0, {0, 150}, {400, 150}},
        {"pixel grid", {100, 50}, {200, 100}, {400, 300}, 0, {100, 150}, {200, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto ref = reference();
        auto node = eng::Node::create();
        ref->addChild(node);
        ZuNodeUserData data;
        data.position = c.position;
        data.size = c.size;
        data.grid = c.grid;
        data.margin = c.margin;
        ZuNodeSetUserData(node.get(), data);
        ZuNodeApplyLayout(node.get());
        EXPECT_EQ(node->position(), c.at);
        EXPECT_EQ(node->contentSize(), c.box);
    }
}

TEST(ZuNodeLayout, TwoBoxesOnAGridOfTwoKeepTheMarginEverywhere) {
    for (double m : {0.0, 8.0, 25.0}) {
        SCOPED_TRACE(m);
        auto ref = reference();
        eng::Node* boxes[2];
        for (int i = 0; i < 2; ++i) {
            auto node = eng::Node::create();
            ref->addChild(node);
            ZuNodeUserData data;
            data.position = {static_cast<float>(i), 0};
            data.grid = {2, 1};
            data.margin = m;
            ZuNodeSetUserData(node.get(), data);
            ZuNodeApplyLayout(node.get());
            boxes[i] = node.get();
        }
        const eng::Rect a = boxes[0]->boundingBox(), b = boxes[1]->boundingBox();
        EXPECT_FLOAT_EQ(a.minX(), m);
        EXPECT_FLOAT_EQ(b.minX() - a.maxX(), m);
        EXPECT_FLOAT_EQ(400 - b.maxX(), m);
        EXPECT_FLOAT_EQ(a.minY(), m);
        EXPECT_FLOAT_EQ(300 - a.maxY(), m);
    }
}

// Boxes of 100 x 100 at the reference's top-left corner (y down 0..100, i.e. y up 200..300).
TEST(ZuNodeLayout, ScaleModesAndAlignment) {
    struct Case {
        const char* name;
        int imageW, imageH;
        int mode;
        eng::Vec2 alignment;
        eng::Rect picture;  // where the picture is drawn, y up
        float sx, sy;
    };
    const Case cases[] = {
        // A wide picture keeps the box's width and shrinks in height.
        {"fit wide, top", 200, 100, ZuNodeScaleFit, {1, 0}, {0, 250, 100, 50}, 0.5f, 0.5f},
        {"fit wide, centre", 200, 100, ZuNodeScaleFit, {1, 1}, {0, 225, 100, 50}, 0.5f, 0.5f},
        {"fit wide, bottom", 200, 100, ZuNodeScaleFit, {1, 2}, {0, 200, 100, 50}, 0.5f, 0.5f},
        {"fit tall, left", 100, 200, ZuNodeScaleFit, {0, 1}, {0, 200, 50, 100}, 0.5f, 0.5f},
        {"fit tall, centre", 100, 200, ZuNodeScaleFit, {1, 1}, {25, 200, 50, 100}, 0.5f, 0.5f},
        {"fit tall, right", 100, 200, ZuNodeScaleFit, {2, 1}, {50, 200, 50, 100}, 0.5f, 0.5f},
        // The overflowing picture covers the box, placed by the alignment.
        {"fill wide, centre", 200, 100, ZuNodeScaleFill, {1, 1}, {-50, 200, 200, 100}, 1, 1},
        {"fill wide, left", 200, 100, ZuNodeScaleFill, {0, 1}, {0, 200, 200, 100}, 1, 1},
        {"fill wide, right", 200, 100, ZuNodeScaleFill, {2, 1}, {-100, 200, 200, 100}, 1, 1},
        {"fill tall, top", 100, 200, ZuNodeScaleFill, {1, 0}, {0, 100, 100, 200}, 1, 1},
        {"fill tall, centre", 100, 200, ZuNodeScaleFill, {1, 1}, {0, 150, 100, 200}, 1, 1},
        {"fill tall, bottom", 100, 200, ZuNodeScaleFill, {1, 2}, {0, 200, 100, 200}, 1, 1},
        {"stretch", 200, 50, ZuNodeScaleStretch, {1, 1}, {0, 200, 100, 100}, 0.5f, 2},
        {"unknown mode keeps scale 1", 200, 50, 7, {1, 1}, {0, 200, 200, 50}, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto ref = reference();
        eng::MenuItem* item = imageButton(ref.get(), c.imageW, c.imageH);
        ZuNodeApplyLayout(item, {0, 0}, {100, 100}, c.alignment, c.mode);
        const eng::Rect r = pictureRect(item);
        EXPECT_FLOAT_EQ(r.minX(), c.picture.minX());
        EXPECT_FLOAT_EQ(r.minY(), c.picture.minY());
        EXPECT_FLOAT_EQ(r.size.width, c.picture.size.width);
        EXPECT_FLOAT_EQ(r.size.height, c.picture.size.height);
        EXPECT_FLOAT_EQ(item->normalImage()->scaleX(), c.sx);
        EXPECT_FLOAT_EQ(item->normalImage()->scaleY(), c.sy);
    }
}

TEST(ZuNodeLayout, ARelayoutStartsFromTheUnscaledPicture) {
    auto ref = reference();
    eng::MenuItem* item = imageButton(ref.get(), 200, 100);
    ZuNodeApplyLayout(item, {0, 0}, {100, 100}, {1, 1}, ZuNodeScaleFit);
    ZuNodeApplyLayout(item, {0, 0}, {400, 300}, {1, 1}, ZuNodeScaleFit);
    EXPECT_FLOAT_EQ(item->normalImage()->scaleX(), 2);
    EXPECT_EQ(item->contentSize(), eng::Size(400, 200));
}

TEST(ZuNodeLayout, ADegenerateBoxShowsNothingAndStaysFinite) {
    auto ref = reference();
    eng::MenuItem* item = imageButton(ref.get(), 200, 100);
    ZuNodeUserData data = ZuNodeGetUserData(item);
    data.margin = 500;  // wider than the reference
    ZuNodeSetUserData(item, data);
    ZuNodeApplyLayout(item);
    EXPECT_TRUE(std::isfinite(item->position().x));
    EXPECT_TRUE(std::isfinite(item->position().y));
    EXPECT_FLOAT_EQ(item->normalImage()->scaleX(), 0);
}

TEST(ZuNodeLayout, NodesInAScrollViewUseItsVisibleSize) {
    auto view = eng::ScrollView::create({200, 100});
    view->setContentSize({1000, 1000});
    auto ref = reference();
    ref->addChild(view);
    eng::MenuItem* item = imageButton(view->container(), 10, 10);
    EXPECT_EQ(ZuNodeGetLayoutReference(item), view.get());
    ZuNodeApplyLayout(item);
    EXPECT_EQ(item->contentSize(), eng::Size(100, 100));
    EXPECT_EQ(item->position(), eng::Vec2(100, 50));
}

class ZuNodeLabel : public uitest::UiTest {
protected:
    ZuNodeLabel() { uitest::writeFont(bundle, "Test.fnt"); }

    // A label in a container of the given size, laid out.
    eng::TextLabel* label(eng::Size container, const std::string& text, int lineCount) {
        box = eng::Node::create();
        box->setContentSize(container);
        auto l = eng::TextLabel::create(text, "Test.fnt");
        box->addChild(l);
        ZuNodeUserData data;
        data.lineCount = lineCount;
        ZuNodeSetUserData(l.get(), data);
        ZuNodeApplyLayout(l.get());
        return l.get();
    }
    eng::Ref<eng::Node> box;
};

TEST_F(ZuNodeLabel, ScaleFromLineCountTextAndRoom) {
    struct Case {
        const char* name;
        eng::Size container;
        const char* text;
        int lineCount;
        float scale;
    };
    const float shrunk = static_cast<float>(1.25 * std::pow(0.95, 10));
    const Case cases[] = {
        // 0.8 x 100 / (64 x 2): one line feed counts as two lines.
        {"one line feed, counted", {400, 100}, "AB\nAB", 0, 0.625f},
        {"one line", {400, 100}, "AB", 0, 1.25f},
        {"fitted for three lines", {400, 100}, "AB", 3, static_cast<float>(80.0 / 192)},
        // 80 points of text in 60: shrinks by 5 % steps until it fits.
        {"too wide, shrinks", {60, 100}, "ABABABAB", 0, shrunk},
        // Fitted for one line, five are there: the area bound sqrt(40 x 200 / (20 x 100))
        // = 2 is below the line share 2.5, and fills the parent exactly.
        {"area bound", {40, 200}, "AB\nAB\nAB\nAB\nAB", 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        eng::TextLabel* l = label(c.container, c.text, c.lineCount);
        EXPECT_NEAR(l->scale(), c.scale, 1e-5);
        EXPECT_EQ(l->position(), eng::Vec2(c.container.width / 2, c.container.height / 2));
        EXPECT_LE(l->contentSize().width * l->scale(), c.container.width + 1e-3f);
        EXPECT_LE(l->contentSize().height * l->scale(), c.container.height + 1e-3f);
        EXPECT_FLOAT_EQ(l->lineWidth(), c.container.width);
    }
}

TEST_F(ZuNodeLabel, ScaleNeverExceedsTheLineShareOfTheParent) {
    for (float h : {32.0f, 128.0f, 640.0f}) {
        SCOPED_TRACE(h);
        eng::TextLabel* l = label({4000, h}, "A\nB", 0);
        EXPECT_LE(l->scale(), 0.8f * h / 128 + 1e-6f);
    }
}

TEST_F(ZuNodeLabel, AnEmptyTextGetsAFiniteScale) {
    eng::TextLabel* l = label({200, 100}, "", 0);
    EXPECT_TRUE(std::isfinite(l->scale()));
    EXPECT_GT(l->scale(), 0);
}

// A menu holding one item of the given position and size in the scroll view's container.
void button(eng::ScrollView* view, eng::Vec2 p, eng::Size s) {
    auto item = eng::MenuItem::create();
    item->setContentSize(s);
    item->setPosition(p);
    view->container()->addChild(eng::Menu::create(item));
}

TEST(ZuNodeLayout, ScrollContentFitting) {
    struct Case {
        const char* name;
        std::vector<std::pair<eng::Vec2, eng::Size>> buttons;
        eng::Size content;
        eng::Vec2 offset;
    };
    const Case cases[] = {
        // The left gap is repeated on the right; the height never drops below the view.
        {"a row", {{{50, 50}, {40, 40}}, {{350, 50}, {40, 40}}}, {400, 100}, {0, 0}},
        // A column taller than the view keeps its bottom gap at the top; the top shows.
        {"a tall column", {{{50, 50}, {40, 40}}, {{50, 250}, {40, 40}}}, {100, 300}, {0, -200}},
        {"content left of zero", {{{-30, 50}, {40, 40}}, {{60, 50}, {40, 40}}}, {130, 100}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = eng::ScrollView::create({200, 100});
        for (const auto& [p, s] : c.buttons) button(view.get(), p, s);
        view->setContentOffset({-7, -3});
        ZuNodeFitScrollContentSize(view.get());
        EXPECT_EQ(view->contentSize(), c.content);
        EXPECT_EQ(view->contentOffset(), c.offset);
    }
}

TEST(ZuNodeLayout, ScrollContentFittingLeavesAnUnchangedSizeAndAnEmptyListAlone) {
    auto view = eng::ScrollView::create({200, 100});
    view->setContentSize({123, 45});
    view->container()->addChild(eng::Menu::create());  // a menu without a button
    view->container()->addChild(eng::Node::create());
    view->setContentOffset({-7, -3});
    ZuNodeFitScrollContentSize(view.get());
    EXPECT_EQ(view->contentSize(), eng::Size(123, 45));
    EXPECT_EQ(view->contentOffset(), eng::Vec2(-7, -3));

    button(view.get(), {50, 50}, {40, 40});
    ZuNodeFitScrollContentSize(view.get());
    view->setContentOffset({-7, 0});
    ZuNodeFitScrollContentSize(view.get());  // same size: the player's scroll stays
    EXPECT_EQ(view->contentOffset(), eng::Vec2(-7, 0));
}

}  // namespace
