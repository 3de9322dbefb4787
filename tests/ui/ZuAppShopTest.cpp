// The shop catalogue and buying with coins: merging catalogues (prefix keys, attributes a
// later file leaves out, ownership of worlds), the detail dialog and its announcement,
// the purchase record with its signature, and the shop list with its rows and scroll bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "engine/Menu.h"
#include "engine/ScrollView.h"
#include "engine/TextLabel.h"
#include "game/ZuJellyRules.h"
#include "ui/ZuAppWorldTestSupport.h"
#include "utils/ZuUtilsMD5.h"

namespace {

using econtest::parse;

// Checks the shop from catalogue to purchase. The fixtures build on each other: the base one
// merges a catalogue document into the application, one adds a started application with a known
// balance for buying, and another fills category 2 with made-up products for the list. Later
// documents merge into products already held, and the dialogs, rows and purchases work from that
// shared list, so the order of loads and changes decides what a test sees. Purchases are judged by
// the configuration, the flush records and the services left pending.
class ZuAppShop : public econtest::EconomyTest {
protected:
    void loadFixture() { app->loadShopXml(*parse(econtest::readFixture("shop.xml"))); }
};

TEST_F(ZuAppShop, FixtureMergesCategoriesAndProducts) {
    loadFixture();
    ASSERT_EQ(app->productCategories.size(), 4u);
    EXPECT_EQ(app->getProductCategory(1)->prefix, "booster");
    EXPECT_EQ(app->getProductCategory(2)->prefix, "");
    EXPECT_EQ(app->getProductCategory(9), nullptr);

    // A prefixed category names its products after the prefix and the foreign key.
    const ZuProduct* star = app->getProduct(3);
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(star->nameKey, "booster_3_nom");
    EXPECT_EQ(star->descriptionKey, "booster_3_description");
    // Product 2 has foreign key 12, so the name is built from 12 and not from the product id.
    EXPECT_EQ(app->getProduct(2)->nameKey, "booster_12_nom");
    // Without a prefix the title and description elements do.
    EXPECT_EQ(app->getProduct(13)->nameKey, "product_13_title");
    EXPECT_EQ(app->getProduct(13)->descriptionKey, "product_13_text");
    EXPECT_EQ(app->getProduct(20)->descriptionKey, "");

    // Attributes, defaults and fallbacks.
    const ZuProduct* one = app->getProduct(1);
    EXPECT_EQ(one->coinPrice, "100");
    EXPECT_EQ(one->nbByPack, 1);
    EXPECT_TRUE(one->unlocked);
    EXPECT_FALSE(one->purchased);
    EXPECT_EQ(app->getProduct(6)->maxUsage, 2);
    EXPECT_EQ(star->maxUsage, 0);  // present but empty reads 0
    EXPECT_EQ(app->getProduct(13)->stars, 3);
    EXPECT_FALSE(app->getProduct(20)->unlocked);
    EXPECT_EQ(app->getProduct(20)->coinPrice, "");

    // A product of an unknown category keeps its id and category only.
    const ZuProduct* orphan = app->getProduct(500);
    ASSERT_NE(orphan, nullptr);
    EXPECT_EQ(orphan->categoryId, 9);
    EXPECT_EQ(orphan->foreignKey, 0);
    EXPECT_EQ(orphan->coinPrice, "");
    EXPECT_EQ(orphan->nameKey, "");

    // Lookups.
    EXPECT_EQ(app->getProductId(1, 12), 2);
    // The arguments are category and foreign key: 12 finds product 2, while 2 is a product id, no
    // foreign key in category 1, and gives -1.
    EXPECT_EQ(app->getProductId(1, 2), -1);
    EXPECT_EQ(app->getProductId(3, 43), 43);
    std::vector<long> listed;
    for (const ZuProduct* p : app->getProductsByCategory(2)) listed.push_back(p->id);
    EXPECT_EQ(listed, (std::vector<long>{15, 13, 20}));
    EXPECT_FALSE(app->isProductPurchased(13));
    EXPECT_FALSE(app->isProductPurchased(999));

    // A world is owned when its product is both purchased and unlocked.
    EXPECT_TRUE(app->isWorldOwned(4));
    EXPECT_FALSE(app->isWorldOwned(5));
    EXPECT_EQ(app->lockUpdates, 1);
}

TEST_F(ZuAppShop, ALaterCatalogueChangesOnlyWhatItSays) {
    loadFixture();
    // Category 1 gets another prefix, category 5 and product 60 are new, and products 1, 104 and
    // 105 carry few attributes, so what is left out must keep its fixture value.
    app->loadShopXml(*parse(
        "<root><categories><c id=\"1\" prefix=\"bonus\"/><c id=\"5\"/></categories><products>"
        "<p id=\"1\" categoryId=\"1\" purchased=\"1\"/>"
        "<p id=\"104\" categoryId=\"4\" unlocked=\"0\"/>"
        "<p id=\"105\" categoryId=\"4\" unlocked=\"1\"/>"
        "<p id=\"60\" categoryId=\"5\" foreignKey=\"2\"/>"
        "</products></root>"));
    const ZuProduct* one = app->getProduct(1);
    EXPECT_TRUE(one->purchased);
    EXPECT_EQ(one->coinPrice, "100");
    EXPECT_EQ(one->foreignKey, 1);
    EXPECT_EQ(one->rank, 1);
    // The new prefix renames it.
    EXPECT_EQ(one->nameKey, "bonus_1_nom");
    EXPECT_FALSE(app->isWorldOwned(4));
    EXPECT_TRUE(app->isWorldOwned(5));
    // Nothing is removed, new entries are appended.
    EXPECT_EQ(app->products.size(), 15u);
    EXPECT_EQ(app->products.back().id, 60);
    EXPECT_EQ(app->productCategories.size(), 5u);
}

TEST_F(ZuAppShop, DocumentsWithoutRootChangeNothing) {
    // The outermost element is categories instead of root, so the whole document is passed over
    // and not even the world locks are updated.
    app->loadShopXml(*parse("<categories><c id=\"1\"/></categories>"));
    EXPECT_TRUE(app->productCategories.empty());
    EXPECT_EQ(app->lockUpdates, 0);
}

TEST_F(ZuAppShop, LoadShopReadsThePackagedOrTheDownloadedFile) {
    package("shop.xml");
    app->loadShop();
    EXPECT_EQ(app->getProduct(1)->coinPrice, "100");
    ASSERT_TRUE(dir.write("remote_shop.xml",
                          "<root><categories/><products><p id=\"1\" categoryId=\"1\" "
                          "virtualCurrency=\"80\"/></products></root>"));
    app->setConfigParam(ConfigParam::shop_xml, "remote_shop.xml");
    app->loadShop();
    EXPECT_EQ(app->getProduct(1)->coinPrice, "80");
    // One name has no file, the other climbs out of the folder. Clearing the log in each round
    // makes sure the message comes from this name.
    for (const char* name : {"nothing.xml", "../shop.xml"}) {
        log.clear();
        app->setConfigParam(ConfigParam::shop_xml, name);
        app->loadShop();
        EXPECT_TRUE(log.contains("Invalid filename")) << name;
    }
    // Still 80: a refused name neither empties the catalogue nor falls back on the packaged price
    // of 100.
    EXPECT_EQ(app->getProduct(1)->coinPrice, "80");
}

class ZuAppShopBuying : public ZuAppShop {
protected:
    // With localVirtualCurrency at 0, playerGetNbCoins() gives what a test puts in
    // virtualCurrency: 149 set is 149 read.
    ZuAppShopBuying() {
        start();
        loadFixture();
        app->setConfigParam(ConfigParam::localVirtualCurrency, 0L);
    }
    // The detail dialog's buy button, pressed.
    void pressBuy() {
        eng::Node* buy = ZuNodeGetByName("shop_bonus_buy");
        ASSERT_NE(buy, nullptr);
        headless.advance(1);
        ZuNodeAsMenuItem(buy)->activate();
    }
};

// Product 2 costs 150 and gives one piece of kind 12. A balance of exactly 150 is enough: coins go
// to 0, player_item_12 from 2 to 3, and flush_id from 6 to 7, while the record keeps the 6.
TEST_F(ZuAppShopBuying, BuyingAtExactlyTheBalance) {
    app->setConfigParam(ConfigParam::virtualCurrency, 150L);
    app->setConfigParam(ConfigParam::flush_id, 6L);
    app->setConfigParam(app->getPlayerItemConfigParamName(12), 2L);
    // Start-up left its own uploads parked; only the purchase's are looked at.
    app->removeService(ServiceWebFlush);
    app->removeService(ServiceWebDownloadShop);
    app->bonusPurchaseWithId(2);
    ASSERT_EQ(app->dialogs.size(), 1u);
    pressBuy();
    // pressBuy() moves the clock before it activates the button, not after, so this reading
    // matches the date written in the record.
    const long boughtAt = static_cast<long>(headless.clock().now());

    EXPECT_EQ(app->playerGetNbCoins(), 0);
    EXPECT_EQ(config("player_item_12"), 3);  // the kind, not the product id
    EXPECT_EQ(config(ConfigParam::flush_id), 7);
    EXPECT_EQ(app->dialogs.size(), 0u);
    ASSERT_EQ(flushRecordCount(), 1);
    const ZuXmlNode* record = flushRecord(0);
    EXPECT_EQ(record->getChildValueByType("flush_id"), "6");
    EXPECT_EQ(record->getChildValueByType("type"), "buy_vc");
    const ZuXmlNode* data = record->getChildByType("data");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->getChildValueByType("id_produit"), "2");
    EXPECT_EQ(data->getChildValueByType("date"), std::to_string(boughtAt));
    const std::string device = app->getServiceParam(ServiceParam::device_id);
    // The signed text is the product id followed directly by the device id, hashed twice; the
    // order and the missing separator matter.
    EXPECT_EQ(data->getChildValueByType("signature"), ZuUtilsMD5(ZuUtilsMD5("2" + device)));
    const std::vector<std::string> pending = pendingKinds();
    for (const char* kind : {"ServiceWebFlush", "ServiceWebDownloadShop"}) {
        EXPECT_NE(std::find(pending.begin(), pending.end(), kind), pending.end()) << kind;
    }
    // The record is in the file, not only in memory.
    EXPECT_NE(configFile().find("<type>buy_vc</type>"), std::string::npos);
    EXPECT_EQ(tracked[0], "bonusPurchaseWithId 2 0");
    EXPECT_EQ(tracked[1], "bonusPurchaseOk  0");
}

TEST_F(ZuAppShopBuying, OneCoinShortBuysNothing) {
    app->setConfigParam(ConfigParam::virtualCurrency, 149L);
    app->bonusPurchaseWithId(2);
    pressBuy();
    EXPECT_EQ(app->playerGetNbCoins(), 149);
    EXPECT_EQ(config("player_item_12"), 0);
    EXPECT_EQ(flushRecordCount(), 0);
    // Said, not dropped silently.
    ASSERT_EQ(app->dialogs.size(), 1u);
    // The product's own dialog is gone; the one left carries the shop's title, so the count of one
    // alone would not tell them apart.
    EXPECT_EQ(app->topDialog()->title, "jelly_shop");
}

TEST_F(ZuAppShopBuying, ThePriceIsShownOnlyWhenItCanBePaid) {
    app->setConfigParam(ConfigParam::virtualCurrency, 149L);
    app->bonusPurchaseWithId(2);
    eng::Node* price = ZuNodeGetByName("shop_bonus_price");
    ASSERT_NE(price, nullptr);
    const size_t bare = price->children().size();
    app->closeDialogView();
    app->setConfigParam(ConfigParam::virtualCurrency, 150L);
    app->bonusPurchaseWithId(2);
    price = ZuNodeGetByName("shop_bonus_price");
    ASSERT_NE(price, nullptr);
    EXPECT_EQ(price->children().size(), bare + 2);  // the amount and the coin logo
}

TEST_F(ZuAppShopBuying, CompletingAnUnknownProductDoesNothing) {
    // A lenient number reader such as strtol would take 02, 2 with a leading space and 2x for
    // product 2. The id must match its exact spelling, so these fail like the unknown 999 and the
    // empty text.
    for (const char* id : {"999", "02", " 2", "2x", ""}) {
        log.clear();
        app->purchaseProductEnded(id);
        EXPECT_TRUE(log.contains("Invalid product to purchase")) << "\"" << id << "\"";
    }
    EXPECT_EQ(flushRecordCount(), 0);
    EXPECT_EQ(app->playerGetNbCoins(), 1000);
    EXPECT_EQ(config(ConfigParam::flush_id), 0);
}

TEST_F(ZuAppShopBuying, AnOwnedProductIsAnnouncedOnce) {
    ZuProduct* product = app->getProduct(15);
    // Purchased but not yet unlocked is the state that triggers the announcement; showing it sets
    // unlocked, so the second opening takes the ordinary path.
    product->purchased = true;
    product->unlocked = false;
    app->bonusPurchaseWithId(15);
    ZuDialog* dialog = app->topDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title, "bonus_unlock_title");
    EXPECT_TRUE(product->unlocked);
    EXPECT_NE(ZuNodeGetByName("shop_bonus_description_long"), nullptr);
    EXPECT_EQ(ZuNodeGetByName("shop_bonus_buy"), nullptr);
    EXPECT_EQ(ZuNodeGetByName("shop_bonus_price"), nullptr);
    app->closeDialogView();
    headless.advance(1);
    // Once announced it shows its name and price area, but no buy button: it is owned.
    app->bonusPurchaseWithId(15);
    EXPECT_EQ(app->topDialog()->title, "product_15_title");
    EXPECT_NE(ZuNodeGetByName("shop_bonus_price"), nullptr);
    EXPECT_EQ(ZuNodeGetByName("shop_bonus_buy"), nullptr);
}

TEST_F(ZuAppShopBuying, UnknownOrLockedProductsOfferNoPurchase) {
    app->bonusPurchaseWithId(999);
    EXPECT_EQ(app->dialogs.size(), 0u);
    app->bonusPurchaseWithId(20);  // not unlocked
    ASSERT_EQ(app->dialogs.size(), 1u);
    EXPECT_EQ(ZuNodeGetByName("shop_bonus_buy"), nullptr);
}

class ZuAppShopList : public ZuAppShop {
protected:
    // The fixture catalogue is not loaded, so the rows come from addShopProducts() alone.
    ZuAppShopList() { start(); }
    // Ids rise from 70 while ranks fall from count, so the list shows them in reverse. The second
    // product is locked and the third purchased: with count 3, 70 has rank 3, 71 is locked at rank
    // 2, and 72 is owned at rank 1.
    void addShopProducts(int count) {
        std::string products;
        for (int i = 0; i < count; ++i) {
            products += "<p id=\"" + std::to_string(70 + i) + "\" categoryId=\"2\" rank=\"" +
                        std::to_string(count - i) + "\"" + (i == 1 ? " unlocked=\"0\"" : "") +
                        (i == 2 ? " purchased=\"1\"" : "") + "/>";
        }
        app->loadShopXml(*parse("<root><categories><c id=\"2\"/></categories><products>" +
                                products + "</products></root>"));
    }
    eng::Node* row(int r) {
        char name[40];
        std::snprintf(name, sizeof name, "mShopScrollViewNode_%02d", r);
        return ZuNodeGetByName(name);
    }
};

TEST_F(ZuAppShopList, RowsInRankOrderWithTheirMarks) {
    addShopProducts(3);
    app->shopAction(nullptr);
    ASSERT_NE(app->mShopScrollView, nullptr);
    EXPECT_EQ(app->shopItems.size(), 3u);
    // Ranks 3, 2, 1 for ids 70, 71, 72: the last product comes first.
    for (int r = 0; r < 3; ++r) ASSERT_NE(row(r), nullptr) << r;
    // Walks the row's subtree with a stack of its own, as the button may sit at some depth. The
    // tag holds the product id; -1 means no button was found.
    auto detailTag = [](eng::Node* rowNode) {
        std::vector<eng::Node*> stack{rowNode};
        while (!stack.empty()) {
            eng::Node* n = stack.back();
            stack.pop_back();
            if (ZuNodeGetName(n) == "mShopScrollView_slot_detailButton")
                return ZuNodeAsMenuItem(n)->tag();
            for (const auto& c : n->children()) stack.push_back(c.get());
        }
        return -1;
    };
    EXPECT_EQ(detailTag(row(0)), 72);
    EXPECT_EQ(detailTag(row(1)), 71);
    EXPECT_EQ(detailTag(row(2)), 70);
    // Looks exactly two levels down, at the children of the row's menus, so marks must stay at
    // that depth to be found.
    auto has = [](eng::Node* rowNode, const std::string& name) {
        for (const auto& menu : rowNode->children()) {
            for (const auto& c : menu->children()) {
                if (ZuNodeGetName(c.get()) == name) return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(has(row(0), "mShopScrollView_slot_coche"));  // owned
    EXPECT_TRUE(has(row(1), "mShopScrollView_slot_lock"));   // not unlocked
    EXPECT_TRUE(has(row(1), "mShopScrollView_slot_cloud"));
    EXPECT_FALSE(has(row(2), "mShopScrollView_slot_lock"));
    EXPECT_FALSE(has(row(2), "mShopScrollView_slot_coche"));

    app->shopActionQuit(nullptr);
    EXPECT_EQ(app->mShopScrollView, nullptr);
    EXPECT_EQ(app->dialogs.size(), 0u);
}

TEST_F(ZuAppShopList, PortraitRowsBeyondTheThirdGoAboveTheView) {
    struct Case {
        int rows;
        float firstY;
    };
    // The first row starts at 0.05 less one for each row past three: 5 rows give 0.05 - 2 = -1.95.
    // Rows 0 and 1 are then above the view and rows 2 to 4 sit at 0.05, 1.05 and 2.05.
    for (const Case c : {Case{2, 0.05f}, Case{3, 0.05f}, Case{5, -1.95f}}) {
        // Loading merges by id, so without this the earlier case's products, and attributes left
        // out now, would carry over.
        app->products.clear();
        addShopProducts(c.rows);
        app->shopAction(nullptr);
        for (int r = 0; r < c.rows; ++r) {
            const ZuNodeUserData data = ZuNodeGetUserData(row(r));
            EXPECT_FLOAT_EQ(data.position.y, c.firstY + static_cast<float>(r)) << c.rows << " rows";
            EXPECT_EQ(data.grid, (eng::Vec2{1, 3}));
        }
        app->shopActionQuit(nullptr);
        headless.advance(1);
    }
}

TEST_F(ZuAppShopList, TheCursorFollowsTheScrolling) {
    addShopProducts(6);
    app->shopAction(nullptr);
    headless.advance(1);
    eng::ScrollView* view = app->mShopScrollView.get();
    ASSERT_NE(view, nullptr);
    // d is negative when the rows are taller than the view. An offset of d shows the first row and
    // 0 the last, so the list opens at d.
    const float d = view->viewSize().height - view->contentSize().height;
    ASSERT_LT(d, 0);
    const float bar = app->mShopScrollBar->contentSize().height;
    const float mark = app->mShopScrollBarCursor->contentSize().height;
    // The list opens on its first row, with the cursor at the top.
    EXPECT_FLOAT_EQ(view->contentOffset().y, d);
    EXPECT_FLOAT_EQ(app->mShopScrollBarCursor->position().y, bar - mark / 3);
    view->setContentOffset({0, 0});  // the last row at the bottom
    EXPECT_NEAR(app->mShopScrollBarCursor->position().y, mark / 3, 1e-4);
    view->setContentOffset({0, d});
    EXPECT_FLOAT_EQ(app->mShopScrollBarCursor->position().y, bar - mark / 3);
    view->setContentOffset({0, d / 2});
    // The cursor moves in a straight line between bar - mark / 3 and mark / 3. With bar 300 and
    // mark 60 that is 280 at the top, 20 at the bottom and 280 - 0.5 * 260 = 150 halfway.
    EXPECT_NEAR(app->mShopScrollBarCursor->position().y,
                (bar - mark / 3) - 0.5f * (bar - 2 * mark / 3), 1e-3);
    app->shopActionQuit(nullptr);
}

TEST_F(ZuAppShopList, BuyingWithTheShopOpenClosesIt) {
    addShopProducts(2);
    app->shopAction(nullptr);
    app->loadShopXml(
        *parse("<root><products><p id=\"71\" categoryId=\"2\" "
               "virtualCurrency=\"10\" unlocked=\"1\"/></products></root>"));
    app->purchaseProductEnded("71");
    EXPECT_EQ(app->mShopScrollView, nullptr);
    EXPECT_EQ(app->playerGetNbCoins(), 990);
}

// The lose dialog's offers (extra moves, extra time, skipping the level) sold from the
// packaged shop add no booster: their foreign key names none.
TEST_F(ZuAppShop, ThePackagedOffersAddNoBooster) {
    std::string text;
    // Reads data/shop.xml from the source tree, not the fixture, so a change to that catalogue can
    // change the outcome here.
    ASSERT_TRUE(eng::Files::get().readText(std::string(MORSELMAW_SOURCE_DIR) + "/data/shop.xml", text));
    app->loadShopXml(*parse(text));
    std::vector<long> kinds;
    for (const auto& p : app->products) {
        if (p.categoryId == kZuProductCategoryBooster) kinds.push_back(p.foreignKey);
    }
    // With no booster kinds collected, the inner loop below would check nothing and pass.
    ASSERT_FALSE(kinds.empty());
    app->setConfigParam(ConfigParam::virtualCurrency, 10000L);
    for (const long offer : {kZuProductExtraMoves, kZuProductExtraTime, kZuProductSkipLevel}) {
        ASSERT_NE(app->getProduct(offer), nullptr) << offer;
        app->purchaseProductEnded(std::to_string(offer));
        for (const long kind : kinds) {
            EXPECT_EQ(config(ZuApp::getPlayerItemConfigParamName(kind)), 0)
                << "offer " << offer << " gave booster " << kind;
        }
    }
    // The three prices, 510 in total, leave 9490 coins. They are repeated here by hand, so
    // changing one in data/shop.xml means changing this line too.
    EXPECT_EQ(config(ConfigParam::virtualCurrency), 10000 - 120 - 90 - 300);
}

}  // namespace
