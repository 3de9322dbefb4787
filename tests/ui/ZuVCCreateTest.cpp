// The creation helpers and node helpers: what each builds, how it is laid out, what takes
// touches, and how missing pictures are reported.
#include <gtest/gtest.h>

#include "engine/ClipNode.h"
#include "engine/Menu.h"
#include "engine/Shapes.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrames.h"
#include "engine/TextLabel.h"
#include "engine/TextureStore.h"
#include "ui/ZuMenu.h"
#include "ui/ZuScrollView.h"
#include "ui/ZuShaders.h"
#include "ui/ZuVC.h"
#include "ui/ZuVCTestSupport.h"

namespace {

// The cast is unchecked, so the item must sit directly under a menu, which is how the creation
// helpers leave it. Touch flag, touch priority and z order are read from that menu, not from the
// item.
eng::Menu* menuOf(eng::MenuItem* item) {
    return static_cast<eng::Menu*>(item->parent());
}

class ZuVCCreate : public uitest::UiTest {
protected:
    // The picture and fonts are written before the controller is mounted, so the helpers find them
    // by bare name. btn.png is twice as wide as high; the sizes expected below follow from that
    // ratio and from the 640 x 960 subview that serves as parent.
    ZuVCCreate() {
        uitest::writePng(bundle, "btn.png", 40, 20);
        uitest::writeFont(bundle, "FontRaw.fnt");
        uitest::writeFont(bundle, "FontWithShadow.fnt");
        uitest::writeFont(bundle, "FontWithOutline.fnt");
        vc = mount(eng::make<ZuVC>());
        screen = vc->createSubview(vc, "screen");
    }
    ZuVC* vc = nullptr;
    eng::Node* screen = nullptr;
};

TEST_F(ZuVCCreate, AnImageWithoutANameIsAnEmptyTouchlessItemLaidOutLikeAnImage) {
    eng::MenuItem* item = vc->createImage(screen, "");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->normalImage(), nullptr);
    EXPECT_FALSE(menuOf(item)->touchEnabled());
    // With no picture to fit, the item keeps its whole box, here the full parent. Its position is
    // the box's centre, half of 640 and half of 960.
    EXPECT_EQ(item->contentSize(), eng::Size(640, 960));
    EXPECT_EQ(item->position(), eng::Vec2(320, 480));
    EXPECT_NE(dynamic_cast<ZuMenu*>(item->parent()), nullptr);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(ZuVCCreate, AMissingPictureIsReportedAndStillLaidOut) {
    // The three pairs are cell, span and grid. One cell of a 2 x 2 grid over 640 x 960 is 320 x
    // 480, and the item keeps all of it because there is no picture whose shape could shrink it.
    eng::MenuItem* item = vc->createButton(screen, {0, 0}, {1, 1}, {2, 2}, "nothing.png");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(log.contains("Missing image asset \"nothing.png\""));
    EXPECT_TRUE(log.contains("Unable to load image \"nothing.png\" into texture"));
    EXPECT_EQ(item->normalImage(), nullptr);
    EXPECT_EQ(item->contentSize(), eng::Size(320, 480));
    // The record keeps the requested name even though nothing was loaded under it.
    EXPECT_EQ(ZuNodeGetUserData(item).name, "nothing.png");
}

TEST_F(ZuVCCreate, ButtonsCarryThePressLookAndTheirRecords) {
    // These members act as defaults that createButton picks up while it builds the item, so they
    // have to be set before the call. Margin and alignment end up in the item's record, priority
    // and z order on its menu.
    vc->mMargin = 4;
    vc->mAlignment = {0, 2};
    vc->mTouchPriority = -3;
    vc->mButtonZOrder = 7;
    eng::MenuItem* item = vc->createButton(screen, {1, 0}, {1, 1}, {2, 2}, "btn.png");
    const ZuNodeUserData data = ZuNodeGetUserData(item);
    EXPECT_EQ(data.name, "btn.png");
    EXPECT_EQ(data.imageName, "btn.png");
    EXPECT_EQ(data.imageFile, "btn.png");
    EXPECT_EQ(data.margin, 4);
    EXPECT_EQ(data.alignment, eng::Vec2(0, 2));
    EXPECT_EQ(data.position, eng::Vec2(1, 0));
    EXPECT_EQ(menuOf(item)->touchPriority(), -3);
    EXPECT_EQ(menuOf(item)->zOrder(), 7);
    EXPECT_TRUE(menuOf(item)->touchEnabled());
    auto* selected = static_cast<eng::Sprite*>(item->selectedImage());
    auto* disabled = static_cast<eng::Sprite*>(item->disabledImage());
    ASSERT_NE(selected, nullptr);
    ASSERT_NE(disabled, nullptr);
    // Both extra looks reuse the button's one picture: pressed is only tinted darker, while
    // disabled gets a lighter tint plus the grey shader.
    EXPECT_EQ(selected->color(), (eng::Color3{100, 100, 100}));
    EXPECT_EQ(disabled->color(), (eng::Color3{150, 150, 150}));
    EXPECT_EQ(disabled->program(), ZuGetShader(ZuShaderTypeGray).get());
    // The box is 314 x 474 at (322, 4) from the top; 40 x 20 fits it 314 x 157, at its bottom.
    const eng::Rect r = uitest::pictureRect(item);
    // The cell starts at x 320 and is 320 x 480. The margin of 4 counts in full at the screen's
    // edge and by half between cells, so x is 320 + 2 = 322, the width 320 - 2 - 4 = 314 and the
    // height 480 - 4 - 2 = 474.
    EXPECT_FLOAT_EQ(r.minX(), 322);
    EXPECT_FLOAT_EQ(r.size.width, 314);
    EXPECT_FLOAT_EQ(r.size.height, 157);
    // Alignment y of 2 puts the picture on the box's lower edge. Y grows upwards here, so that
    // edge is the screen height less the top margin and the box height, which gives 482.
    EXPECT_FLOAT_EQ(r.minY(), 960 - 4 - 474);

    // The same picture made as an image gets neither extra look and takes no touches, although the
    // defaults set above still apply.
    eng::MenuItem* image = vc->createImage(screen, "btn.png");
    EXPECT_EQ(image->selectedImage(), nullptr);
    EXPECT_EQ(image->disabledImage(), nullptr);
    EXPECT_FALSE(menuOf(image)->touchEnabled());
}

TEST_F(ZuVCCreate, PicturesComeFromTheSheetsWhenNoFileHasTheName) {
    // No file called piece.png is written to the bundle, so the picture can only come from this
    // registered frame. The record then holds the frame's name where a file name would otherwise
    // be.
    eng::SpriteFrames::get().add("piece.png", eng::SheetFrame::create(eng::makeTexture(30, 30)));
    eng::MenuItem* item = vc->createImage(screen, "piece.png");
    ASSERT_NE(item->normalImage(), nullptr);
    EXPECT_EQ(item->normalImage()->contentSize(), eng::Size(30, 30));
    EXPECT_EQ(ZuNodeGetUserData(item).imageFile, "piece.png");
}

TEST_F(ZuVCCreate, GhostStretchedAndPointSizedImages) {
    // A ghost is laid out like a visible image, 40 x 20 scaled by 16 to 640 x 320, with only its
    // picture hidden. The second layout pass checks that laying out again does not show it.
    eng::MenuItem* ghost = vc->createGhostImage(screen, "btn.png");
    EXPECT_FALSE(ghost->normalImage()->visible());
    vc->nodeApplyLayout(screen, true, false);
    EXPECT_FALSE(ghost->normalImage()->visible());
    EXPECT_EQ(ghost->contentSize(), eng::Size(640, 320));  // still takes its place

    eng::MenuItem* stretched = vc->createImageStretched(screen, {0, 0}, {1, 1}, {1, 1}, "btn.png");
    // Each axis is scaled by itself, 640 / 40 = 16 and 960 / 20 = 48, so the picture's shape is
    // given up to cover the box.
    EXPECT_FLOAT_EQ(stretched->normalImage()->scaleX(), 16);
    EXPECT_FLOAT_EQ(stretched->normalImage()->scaleY(), 48);

    eng::MenuItem* sized = vc->createImage(screen, "btn.png", {200, 100});
    EXPECT_EQ(sized->contentSize(), eng::Size(200, 100));
    // A box given in points starts at the parent's top left corner, so its centre is at x 200 / 2
    // = 100 and y 960 - 100 / 2 = 910.
    EXPECT_EQ(sized->position(), eng::Vec2(100, 910));
}

TEST_F(ZuVCCreate, ColouredButtonsCoverTheirBoxAndTakeTouchesWhenAsked) {
    eng::MenuItem* on =
        vc->createButtonColored(screen, {0, 0}, {1, 1}, {2, 1}, {10, 20, 30, 128}, true);
    eng::MenuItem* off = vc->createButtonColored(screen, {10, 20, 30, 255}, false);
    EXPECT_TRUE(menuOf(on)->touchEnabled());
    EXPECT_FALSE(menuOf(off)->touchEnabled());
    // The colour layer is expected to be the item's last child. It starts at the item's own origin
    // and covers one column of the 2 x 1 grid, 320 x 960; the colour's fourth number becomes its
    // opacity.
    auto* layer = dynamic_cast<eng::ColorRect*>(on->children().back().get());
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->contentSize(), eng::Size(320, 960));
    EXPECT_EQ(layer->position(), eng::Vec2(0, 0));
    EXPECT_EQ(layer->opacity(), 128);
}

TEST_F(ZuVCCreate, LabelsSitByTheirAlignment) {
    // An edge of -1 means that the row does not check it. Zero is a real edge, which is why the
    // checks below ask for >= 0.
    struct Case {
        int alignment;
        float left, right;  // the text's edges in the container
    };
    const Case cases[] = {{ZuLabelLeft, 0, -1}, {ZuLabelCenter, -1, -1}, {ZuLabelRight, -1, 400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alignment);
        // A 640 x 960 grid over a parent of that size makes each cell one point, so the span of
        // 400 x 100 is the container's size in points.
        eng::MenuItem* box = vc->createLabel(screen, {0, 0}, {400, 100}, {640, 960}, "AB",
                                             c.alignment, false, true, 1);
        auto* text = static_cast<eng::TextLabel*>(box->children().back().get());
        EXPECT_EQ(text->font()->name().find("FontWithShadow") != std::string::npos, true);
        const float width = text->contentSize().width * text->scale();
        // The anchor differs with the alignment, so the position alone does not tell where the
        // text starts. The left edge is the position less the anchor's share of the scaled width.
        const float lo = text->position().x - text->anchor().x * width;
        if (c.left >= 0) {
            EXPECT_FLOAT_EQ(lo, c.left);
        }
        if (c.right >= 0) {
            EXPECT_FLOAT_EQ(lo + width, c.right);
        }
        if (c.alignment == ZuLabelCenter) {
            EXPECT_FLOAT_EQ(lo + width / 2, 200);
        }
        EXPECT_FALSE(menuOf(box)->touchEnabled());
        // The alignment constant is stored as the x part of the record's alignment, which lets a
        // later layout pass place the text again.
        EXPECT_EQ(ZuNodeGetUserData(box).alignment.x, static_cast<float>(c.alignment));
    }
}

TEST_F(ZuVCCreate, OutlinedLabelsAreBlueInvertedAndWiderSetOut) {
    eng::MenuItem* plain = vc->createLabel(screen, "AB", ZuLabelCenter, false, false, 1);
    eng::MenuItem* outlined = vc->createLabel(screen, "AB", ZuLabelCenter, true, false, 1);
    auto* p = static_cast<eng::TextLabel*>(plain->children().back().get());
    auto* o = static_cast<eng::TextLabel*>(outlined->children().back().get());
    EXPECT_EQ(o->color(), vc->mColorBlue);
    EXPECT_EQ(o->program(), ZuGetShader(ZuShaderTypeColorInverted).get());
    EXPECT_EQ(p->program(), nullptr);
    // These widths are before scaling, so they compare the glyph advances and not the fit: two
    // glyphs at 10 give 20, and two at 14 give 28.
    EXPECT_FLOAT_EQ(p->contentSize().width, 20);
    EXPECT_FLOAT_EQ(o->contentSize().width, 28);  // 4 more per glyph
}

TEST_F(ZuVCCreate, LabelTextColourAndPrice) {
    // The brackets show whether a text went through localizeText. Creation localizes its key,
    // while setLabelText does so only when its last argument is true.
    struct Localizing : ZuVC {
        std::string localizeText(const std::string& text) override { return "<" + text + ">"; }
    };
    auto local = eng::make<Localizing>();
    eng::MenuItem* box = local->createLabel(screen, "key", ZuLabelCenter, false, false, 1);
    EXPECT_EQ(local->getLabelText(box), "<key>");
    local->setLabelText(box, "other", true);
    EXPECT_EQ(local->getLabelText(box), "<other>");
    local->setLabelText(box, "AB AB AB AB", false);
    EXPECT_EQ(local->getLabelText(box), "AB AB AB AB");
    auto* text = static_cast<eng::TextLabel*>(box->children().back().get());
    // At 10 points a glyph the eight letters alone take 80, which caps the scale at 640 / 80 = 8.
    // The spaces push it below that, so a scale left over from the shorter text would fail here.
    EXPECT_LT(text->scale(), 8.0f);  // fitted again to the new text
    local->setLabelColor(box, vc->mColorRed);
    EXPECT_EQ(text->color(), vc->mColorRed);
    // Only the currency goes through localizeText; the amount is put in front unchanged.
    EXPECT_EQ(local->getLocalizedPrice(250, "coins"), "250 <coins>");
    // A node that holds no label gives an empty text, so callers need not check the kind of node
    // first.
    EXPECT_EQ(vc->getLabelText(screen), "");
}

TEST_F(ZuVCCreate, SubviewsAndScrollViewsCoverTheirParent) {
    eng::Node* sub = vc->createSubview(screen, "mSub");
    EXPECT_EQ(sub->contentSize(), eng::Size(640, 960));
    EXPECT_EQ(ZuNodeGetUserData(sub).name, "mSub");
    EXPECT_EQ(ZuNodeGetByName("mSub"), nullptr);  // named in the record only
    vc->mTouchPriority = -2;
    ZuScrollView* list = vc->createScrollView(screen, "mList");
    EXPECT_EQ(list->viewSize(), eng::Size(640, 960));
    // The content starts out exactly as large as the view, so there is nothing to scroll until it
    // is made larger.
    EXPECT_EQ(list->contentSize(), eng::Size(640, 960));
    EXPECT_EQ(list->touchPriority(), -2);
}

TEST_F(ZuVCCreate, BackgroundsFillAndMayBeCutByABand) {
    eng::Node* plain = vc->createBgImage(screen, "btn.png", false);
    auto* item = dynamic_cast<eng::MenuItem*>(plain);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(ZuNodeGetUserData(item).scaleMode, ZuNodeScaleFill);
    // Covering the height takes 960 / 20 = 48, where fitting by width would stop at 640 / 40 = 16
    // and leave bands uncovered.
    EXPECT_FLOAT_EQ(item->normalImage()->scaleY(), 48);  // 20 high covers 960

    // With the band the call returns the clipper instead of the item, so the result must not be
    // cast to a menu item. The inverted stencil cuts its shape out of the picture, whose menu is
    // the clipper's only child.
    eng::Node* clipped = vc->createBgImage(screen, "btn.png", true);
    auto* clip = dynamic_cast<eng::ClipNode*>(clipped);
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->inverted());
    EXPECT_NE(dynamic_cast<eng::ShapeNode*>(clip->stencil()), nullptr);
    EXPECT_EQ(clip->contentSize(), eng::Size(640, 960));
    ASSERT_EQ(clip->childCount(), 1u);
    EXPECT_NE(dynamic_cast<eng::Menu*>(clip->children().front().get()), nullptr);
}

TEST_F(ZuVCCreate, EnablingWithAndWithoutGrey) {
    eng::MenuItem* button = vc->createButton(screen, "btn.png");
    // The first flag is the enabled state, the second asks for grey. Without grey the item is
    // still disabled, but its disabled picture takes the frame and colour of the normal one, so it
    // looks unchanged.
    vc->nodeSetEnabled(button, false, false);
    EXPECT_FALSE(button->isEnabled());
    auto* normal = static_cast<eng::Sprite*>(button->normalImage());
    auto* stand = static_cast<eng::Sprite*>(button->disabledImage());
    EXPECT_EQ(stand->frame(), normal->frame());
    EXPECT_EQ(stand->color(), normal->color());
    EXPECT_TRUE(stand->visible());

    eng::MenuItem* image = vc->createImage(screen, "btn.png");  // no disabled picture
    // Without a disabled picture the item itself stays enabled and the grey shader goes on the
    // normal picture. Enabling it again has to take that shader off, or the image would stay grey.
    vc->nodeSetEnabled(image, false, true);
    EXPECT_TRUE(image->isEnabled());
    EXPECT_EQ(static_cast<eng::Sprite*>(image->normalImage())->program(),
              ZuGetShader(ZuShaderTypeGray).get());
    vc->nodeSetEnabled(image, true, true);
    EXPECT_EQ(static_cast<eng::Sprite*>(image->normalImage())->program(), nullptr);

    eng::MenuItem* other = vc->createButton(screen, "btn.png");
    vc->nodeSetEnabled(other, false, true);
    EXPECT_FALSE(other->isEnabled());
    EXPECT_TRUE(other->disabledImage()->visible());
}

TEST_F(ZuVCCreate, ClearedButtonsDoNothingInVisibleParts) {
    eng::Node* panel = vc->createSubview(screen, "panel");
    eng::Node* hidden = vc->createSubview(screen, "hidden");
    hidden->setVisible(false);
    int taps = 0;
    eng::MenuItem* a = vc->createButton(panel, "btn.png");
    eng::MenuItem* b = vc->createButton(hidden, "btn.png");
    a->setCallback([&taps](eng::MenuItem*) { ++taps; });
    b->setCallback([&taps](eng::MenuItem*) { ++taps; });
    // The walk starts at screen and passes over hidden subtrees, so b keeps its callback. Both
    // buttons share one counter, which must stay at 0 after a and reach 1 after b.
    vc->nodeClearAllButtonCallbacks(screen);
    a->activate();
    EXPECT_EQ(taps, 0);
    b->activate();
    EXPECT_EQ(taps, 1);
}

TEST_F(ZuVCCreate, ClippersStencilsZOrderAndSpriteSizes) {
    eng::MenuItem* fill = vc->createImage(screen, {0, 0}, {1, 1}, {2, 2}, "btn.png");
    // The conversion takes the item out of its menu and puts it under a clipper that hangs
    // directly from the given parent. From then on menuOf would be wrong for it.
    eng::Node* stencil = vc->nodeConvertToClipper(fill, screen);
    auto* clip = dynamic_cast<eng::ClipNode*>(fill->parent());
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->inverted());
    EXPECT_EQ(clip->stencil(), stencil);
    EXPECT_EQ(stencil->contentSize(), fill->contentSize());
    // The stencil is placed by its lower left corner and the item by its centre, hence the half
    // size taken off.
    EXPECT_EQ(stencil->position(), fill->position() - eng::Vec2(fill->contentSize().width / 2,
                                                                fill->contentSize().height / 2));
    EXPECT_EQ(clip->parent(), screen);
    vc->nodeApplyLayout(screen, true, false);  // the fill keeps a reference of the screen's size
    // The cell is 320 x 480 as before the conversion, and the 2:1 picture fits it at 320 x 160.
    EXPECT_EQ(fill->contentSize(), eng::Size(320, 160));

    eng::MenuItem* item = vc->createButton(screen, "btn.png");
    // The order is set on the item's menu, because the menus are what lie side by side under the
    // screen.
    vc->nodeSetZOrder(item, 5);
    EXPECT_EQ(item->parent()->zOrder(), 5);

    eng::Ref<eng::Sprite> sprite = vc->createSprite("btn.png", {100, 100});
    EXPECT_FLOAT_EQ(sprite->scale(), 5);  // covers: 20 high becomes 100
    EXPECT_EQ(sprite->position(), eng::Vec2(50, 50));
    // An empty name still gives a sprite, left at its natural scale since there is no picture size
    // to divide by.
    eng::Ref<eng::Sprite> none = vc->createSprite("", {100, 100});
    EXPECT_EQ(none->scale(), 1);
}

}  // namespace
