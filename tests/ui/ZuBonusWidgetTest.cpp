// Booster widgets: the count they show (stored count, this level's uses, free uses and the
// three uses products 13 and 15 give), the plus picture at zero, and the three styles.
#include <gtest/gtest.h>

#include "engine/Menu.h"
#include "engine/TextLabel.h"
#include "ui/ZuAppWorldTestSupport.h"

namespace {

using econtest::parse;

// Fixture for the booster widget tests, in which a widget's count is derived from stored
// configuration, product ownership and the widget's own list of uses. The constructor starts the
// application, loads the shop fixture and makes a node to hang widgets on; the tests then change
// those inputs and read back the number, the label text or the pictures. Start has to come first
// because the later steps work on the running application, and the shop has to be loaded before
// the ownership switch can find a product.
class ZuBonusWidgetTest : public econtest::EconomyTest {
protected:
    ZuBonusWidgetTest() {
        start();
        app->loadShopXml(*parse(econtest::readFixture("shop.xml")));
        parent = app->createSubview(app, "widget_parent");
    }
    // Looks only at direct children of the count label and takes the first text label there. The
    // fallback text makes a missing label show up as a failed comparison instead of a crash.
    std::string countText(const ZuBonusWidget& w) {
        for (const auto& c : w.countLabel->children()) {
            if (auto* l = dynamic_cast<eng::TextLabel*>(c.get())) return l->text();
        }
        return "<no label>";
    }
    // Dereferences the product without a check, so it may be called only with products the shop
    // fixture defines.
    void own(long product, bool owned) { app->getProduct(product)->purchased = owned; }

    eng::Node* parent = nullptr;
};

TEST_F(ZuBonusWidgetTest, CountsAddFreeAndProductGivenUses) {
    struct Case {
        long kind;
        long stored;
        long freeUses;
        bool owns13, owns15;
        size_t used;
        long count;
    };
    // The count is stored + free + 3 for a giving product that is owned - uses in this level.
    // Third row: 2 + 2 + 3 - 1 = 6. The last row has nothing stored and one use, and the result
    // stays at -1 instead of being clamped to zero.
    const Case cases[] = {
        {6, 2, 0, false, false, 0, 2},
        {6, 2, 0, true, false, 0, 5},  // product 13 gives product 6 three uses
        {6, 2, 2, true, false, 1, 6},
        {8, 0, 0, false, true, 0, 3},  // product 15 gives product 8 three
        {8, 0, 0, true, false, 0, 0},  // ... and 13 does nothing for it
        {1, 1, 0, true, true, 0, 1},
        {12, 4, 1, false, false, 2, 3},  // kind 12 is product 2: its free count is product 2's
        {1, 0, 0, false, false, 1, -1},
    };
    // The application is shared by all rows, so each row writes both parameters and both ownership
    // flags again; otherwise product 13 owned in one row would leak into the next.
    for (const auto& c : cases) {
        const long product = app->getProductId(kZuProductCategoryBooster, c.kind);
        app->setConfigParam(ZuApp::getPlayerItemConfigParamName(c.kind), c.stored);
        app->setConfigParam(ZuApp::getPlayerFreeParamName(product), c.freeUses);
        own(13, c.owns13);
        own(15, c.owns15);
        ZuBonusWidget widget;
        app->bonusWidgetInit(widget, parent, c.kind, kZuBonusWidgetSlot);
        widget.usedItems.assign(c.used, 1700000000L);
        EXPECT_EQ(app->bonusWidgetGetCount(widget), c.count) << "kind " << c.kind;
        // The product's own count leaves out the uses of this level: for the third row it is 7
        // where the widget shows 6.
        EXPECT_EQ(app->bonusGetCount(product, c.kind), c.count + static_cast<long>(c.used));
    }
}

TEST_F(ZuBonusWidgetTest, ThePlusPictureShowsOnlyAtZero) {
    ZuBonusWidget widget;
    app->bonusWidgetInit(widget, parent, 1, kZuBonusWidgetLevelStart);
    struct Case {
        long stored;
        size_t used;
        const char* text;
        bool badge, plus;
    };
    // The last row gives 1 - 2 = -1, where both the count badge and the plus are hidden although
    // the label text is still updated.
    const Case cases[] = {{2, 0, "2", true, false},
                          {1, 0, "1", true, false},
                          {0, 0, "0", false, true},
                          {1, 2, "-1", false, false}};
    for (const auto& c : cases) {
        app->setConfigParam(ZuApp::getPlayerItemConfigParamName(1), c.stored);
        widget.usedItems.assign(c.used, 0L);
        app->bonusWidgetUpdateCount(widget);
        EXPECT_EQ(countText(widget), c.text);
        EXPECT_EQ(widget.countBackground->visible(), c.badge) << c.text;
        EXPECT_EQ(widget.plusImage->visible(), c.plus) << c.text;
    }
}

TEST_F(ZuBonusWidgetTest, SlotStylesAndTheLevelStartButton) {
    ZuBonusWidget rest, armed, start;
    app->bonusWidgetInit(rest, parent, 12, kZuBonusWidgetSlot);
    app->bonusWidgetInit(armed, parent, 12, kZuBonusWidgetSlotSelected);
    app->bonusWidgetInit(start, parent, 12, kZuBonusWidgetLevelStart);
    for (const ZuBonusWidget* w : {&rest, &armed, &start}) {
        EXPECT_TRUE(w->enabled);
        EXPECT_EQ(w->kind, 12);
        EXPECT_EQ(w->productId, 2);
        // The picture is named after the product id, 2, and not after the kind, 12.
        EXPECT_EQ(w->iconFile, "product_2_icon.png");
        EXPECT_EQ(w->parent.get(), parent);
        ASSERT_NE(w->countLabel, nullptr);
        ASSERT_NE(w->plusImage, nullptr);
    }
    EXPECT_EQ(ZuNodeGetUserData(rest.background.get()).imageName, "partie_slot fond bonus.png");
    EXPECT_EQ(ZuNodeGetUserData(armed.background.get()).imageName, "partie_slot selectionne.png");
    EXPECT_EQ(ZuNodeGetUserData(rest.background.get()).alignment, (eng::Vec2{2, 2}));
    EXPECT_EQ(ZuNodeGetName(rest.icon.get()), "level_bonus_icon");
    EXPECT_EQ(ZuNodeGetName(rest.countBackground.get()), "level_bonus_count_bg");
    // The plus picture has the same node name as the count background, so a lookup by that name
    // cannot tell the two apart.
    EXPECT_EQ(ZuNodeGetName(rest.plusImage.get()), "level_bonus_count_bg");
    // The creation alignment is given back.
    EXPECT_EQ(app->mAlignment, (eng::Vec2{1, 1}));

    // The level start style is a button for the product's detail dialog.
    auto* button = ZuNodeAsMenuItem(start.background.get());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(ZuNodeGetUserData(button).imageName, "gamestart_fond_bonus.png");
    // The tag holds the product id, while the dialog opened below has a title built with the kind.
    EXPECT_EQ(button->tag(), 2);
    button->activate();
    ASSERT_EQ(app->dialogs.size(), 1u);
    EXPECT_EQ(app->topDialog()->title, "booster_12_nom");
}

TEST_F(ZuBonusWidgetTest, AKindWithoutProduct) {
    ZuBonusWidget widget;
    app->bonusWidgetInit(widget, parent, 77, kZuBonusWidgetSlot);
    EXPECT_EQ(widget.productId, -1);
    EXPECT_EQ(widget.iconFile, "product_-1_icon.png");
    app->bonusWidgetUpdateCount(widget);
    EXPECT_EQ(countText(widget), "0");
}

}  // namespace
