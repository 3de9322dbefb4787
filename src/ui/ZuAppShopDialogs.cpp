// The shop's dialogs: a product's detail dialog (with its buy button, or the announcement
// of a product the player was just given), and the shop list opened from the map with its
// scroll bar. Also the layout rows of both.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/Menu.h"
#include "ui/ZuApp.h"
#include "ui/ZuScrollView.h"
#include "ui/ZuTrack.h"
#include "utils/ZuString.h"
#include "utils/ZuUtilsTrace.h"

namespace {

// Shows products and places their widgets for portrait and landscape. shopAction builds the
// scrolling list, and a row's details button leads through bonusPurchase to bonusPurchaseWithId,
// which shows one product with its price, a buy button or an announcement. Many widgets are
// created without a box and given a node name instead; shopNodeLayout finds their place from that
// name, so names must be set before the layout pass. The list, its bar and the cursor are held in
// members that scrollViewDidScroll reads and shopActionQuit clears.
constexpr const char* kTraceFile = "ui/ZuAppShopDialogs";
constexpr const char* kRowPrefix = "mShopScrollViewNode_";
// How many cards fill the list's visible length; the 3 in the row grids of shopNodeLayout has to
// agree with it.
constexpr size_t kRowsInView = 3;
const eng::Color4 kListBackground{213, 237, 240, 255};

// One named widget's box in each orientation. Position and size are counted in units of the grid,
// which divides the reference box: "shop_bonus_quit" at 391 of 484 starts about 81 percent across
// in portrait.
struct Row {
    const char* name;
    eng::Vec2 portraitPosition, portraitSize, portraitGrid;
    eng::Vec2 landscapePosition, landscapeSize, landscapeGrid;
};

// The detail dialog's grids are the art's size in pixels.
const eng::Vec2 kDetailPortrait{484, 773};
// Landscape has art of its own with other proportions, so its numbers can't be derived from the
// portrait ones.
const eng::Vec2 kDetailLandscape{769, 478};

// Searched by exact name, and the first match wins. In portrait the detail dialog's parts stack
// closely: the short description ends at 457 + 89 = 546, just above the price at 547, while the
// long one ends at 627, above the button's place at 630, and so takes the price's room.
const Row kRows[] = {
    {"shop_bonus_rond",
     {65, 95},
     {320, 320},
     kDetailPortrait,
     {104, 115},
     {271, 271},
     kDetailLandscape},
    {"shop_bonus_description_long",
     {50, 457},
     {355, 170},
     kDetailPortrait,
     {395, 180},
     {330, 120},
     kDetailLandscape},
    {"shop_bonus_description",
     {50, 457},
     {355, 89},
     kDetailPortrait,
     {395, 160},
     {330, 80},
     kDetailLandscape},
    {"shop_bonus_price",
     {42, 547},
     {377, 70},
     kDetailPortrait,
     {442, 267},
     {217, 71},
     kDetailLandscape},
    {"shop_bonus_buy",
     {42, 630},
     {377, 70},
     kDetailPortrait,
     {442, 360},
     {217, 70},
     kDetailLandscape},
    {"shop_bonus_quit",
     {391, 11},
     {55, 55},
     kDetailPortrait,
     {705, 36},
     {51, 51},
     kDetailLandscape},
    {"mShopScrollView_bg", {52, 99}, {506, 813}, {656, 983}, {66, 99}, {828, 444}, {952, 620}},
    {"mShopScrollView_scroll_bar",
     {573, 100},
     {28, 808},
     {656, 983},
     {7, 86},
     {87, 10},
     {100, 100}},
    {"mShopScrollView_scroll_bar_cursor",
     {-0.5f, 0},
     {2, 0.1f},
     {1, 1},
     {0.1f, -0.5f},
     {0.1f, 2},
     {1, 1}},
    // From the frame's top-left corner: reaching past it, the mascot left the screen where
    // the frame fills the screen's height or width. Small enough to keep off the first
    // row's title.
    {"mShopScrollView_icon", {0, 0}, {1.2f, 1.2f}, {6, 6}, {0, 0}, {1.1f, 1.1f}, {6, 6}},
    {"mShopScrollView_quit", {582, 23}, {51, 51}, {656, 983}, {879, 23}, {51, 51}, {952, 620}},
    // The lives dialogs' hearts stand under their title's band; sideways, where the frame is
    // low, the lives dialog's beside its count.
    {"shop_vies_logo", {4, 16}, {20, 7.5f}, {100, 100}, {5, 20}, {15, 22}, {100, 100}},
    {"no_more_lives_logo", {5, 16.5f}, {20, 8}, {100, 100}, {8, 25}, {15, 25}, {100, 100}},
    // The lives dialog closes from its frame's top-right corner.
    {"shop_vies_quit", {532, 28}, {56, 56}, {620, 958}, {856, 28}, {56, 56}, {952, 645}},
    {"mShopScrollView_title", {114, 12}, {406, 64}, {656, 983}, {210, 12}, {556, 60}, {952, 620}},
    // A card's title runs across its top, inside the card's rim (across the rim it was
    // written over the card's edge); the product's picture, the details button and the mark
    // of a bought product stand under it.
    {"mShopScrollView_slot_title",
     {0.08f, 0.7f},
     {0.84f, 1.8f},
     {1, 10},
     {0.08f, 0.45f},
     {0.84f, 1.3f},
     {1, 10}},
    {"mShopScrollView_slot_logo", {30, 68}, {168, 168}, {481, 259}, {0, 0.19f}, {1, 0.45f}, {1, 1}},
    {"mShopScrollView_slot_detailButton",
     {0, 0.8f},
     {0.3f, 0.3f},
     {1, 1},
     {0.7f, 0.8f},
     {0.3f, 0.3f},
     {1, 1}},
    {"mShopScrollView_slot_coche",
     {288, 90},
     {106, 106},
     {481, 259},
     {0.3f, 0.65f},
     {0.4f, 0.3f},
     {1, 1}},
    {"mShopScrollView_slot_cloud", {0, 0}, {1, 1}, {1, 1}, {0, 0}, {1, 1}, {1, 1}},
    {"mShopScrollView_slot_lock", {0, 0.2f}, {1, 0.8f}, {1, 2}, {0, 0.2f}, {1, 0.8f}, {1, 2}},
};

std::string rowName(size_t r) {
    char text[32];
    // Row 3 becomes "mShopScrollViewNode_03". The prefix has 20 characters, so the buffer leaves
    // ample room for the digits, and shopNodeLayout turns them back into the row number.
    std::snprintf(text, sizeof text, "%s%02zu", kRowPrefix, r);
    return text;
}

}  // namespace

// ---- layout rows ----

bool ZuApp::shopNodeLayout(eng::Node* node) {
    // Returns true when it has placed the node and false when the node's box is not decided here.
    const std::string name = ZuNodeGetName(node);
    if (name.empty()) return false;
    if (name.compare(0, std::strlen(kRowPrefix), kRowPrefix) == 0) {
        const auto r = static_cast<float>(ZuStringToLong(name.substr(std::strlen(kRowPrefix))));
        const size_t rows = shopItems.size();
        // In portrait the rows beyond three are shifted up past the view's top edge, so that the
        // last row ends at its bottom. With 5 rows the shift is 2: row 0 starts at -1.95 and row 4
        // at 2.05. shopItems must therefore be complete before the layout runs.
        const float above = rows > kRowsInView ? static_cast<float>(rows - kRowsInView) : 0;
        if (mIsPortrait) {
            ZuNodeSetMetrixAndLayout(node, {0.05f, r + 0.05f - above}, {0.9f, 0.9f}, {1, 3});
        } else {
            // Sideways, the rows run to the right from the left edge and need no shift. A card
            // takes 0.9 of its cell, with a margin of 0.05 on each side.
            ZuNodeSetMetrixAndLayout(node, {r + 0.05f, 0.05f}, {0.9f, 0.9f}, {3, 1});
        }
        return true;
    }
    if (name == "mShopScrollView") {
        // Only the scroll direction follows the orientation here; the view's box is not set, hence
        // the false below.
        if (auto* view = ZuNodeAsScrollView(node)) {
            view->setDirection(mIsPortrait ? eng::ScrollDirection::Vertical
                                           : eng::ScrollDirection::Horizontal);
        }
        return false;
    }
    for (const auto& row : kRows) {
        if (name != row.name) continue;
        if (mIsPortrait) {
            ZuNodeSetMetrixAndLayout(node, row.portraitPosition, row.portraitSize,
                                     row.portraitGrid);
        } else {
            ZuNodeSetMetrixAndLayout(node, row.landscapePosition, row.landscapeSize,
                                     row.landscapeGrid);
        }
        return true;
    }
    return false;
}

// ---- the detail dialog ----

void ZuApp::bonusPurchase(eng::Node* sender) {
    const eng::MenuItem* item = ZuNodeAsMenuItem(sender);
    // The tag holds the product id, set by shopAddRow on the details button.
    if (item) bonusPurchaseWithId(item->tag());
}

// Opens the dialog of one product in one of three forms: an announcement for a product given but
// not yet unlocked, a description with price and buy button for one on sale, or description and
// price plate alone for the others. An unknown id opens nothing.
void ZuApp::bonusPurchaseWithId(long productId) {
    ZuProduct* product = getProduct(productId);
    if (!product) return;
    ZuTrack("bonusPurchaseWithId", ZuStringConvert(productId), "");
    ZuTraceScope trace(kTraceFile, "bonusPurchaseWithId", 0, ZuStringConvert(productId));

    std::string title = product->nameKey;
    std::string text = product->descriptionKey;
    bool priceArea = true;
    // Purchased yet still locked marks a product the player was given. Unlocking it here makes the
    // announcement appear once; the next opening takes the ordinary path.
    if (product->purchased && !product->unlocked) {
        product->unlocked = true;
        title = "bonus_unlock_title";
        // Localized here rather than passed on as a key, because the product's own name must first
        // replace "p_title" in the sentence.
        text = localizeText("bonus_unlock_description");
        ZuStringReplace(text, "p_title", localizeText(product->nameKey));
        priceArea = false;
    }
    // Copied after the unlocking above, so the tests below see the new state.
    const ZuProduct shown = *product;

    initDialogView();
    initDialogBgView("shop_bonus_fond.png", title, {0.1f, 0.1f});
    ZuDialog* dialog = topDialog();
    if (!dialog || !dialog->content) return;
    eng::Node* content = dialog->content.get();
    eng::MenuItem* round = createImage(content, "shop_bonus_rond.png");
    if (round) {
        ZuNodeSetName(round, "shop_bonus_rond");
        createImage(round, {0.1f, 0.1f}, {0.8f, 0.8f}, {1, 1}, productGetIconBig(shown.id));
    }

    // The text is the same widget in both forms. Its name alone decides whether it gets the tall
    // box or the short one that leaves room for the price.
    eng::MenuItem* label = createLabel(content, text, ZuLabelCenter, false, false, 3);
    if (label) setLabelColor(label, mColorBlue);
    if (!priceArea) {
        if (label) ZuNodeSetName(label, "shop_bonus_description_long");
    } else {
        if (label) ZuNodeSetName(label, "shop_bonus_description");
        eng::MenuItem* price = createImage(content, "shop_bonus_prix.png");
        if (price) ZuNodeSetName(price, "shop_bonus_price");
        const long cost = ZuStringToLong(shown.coinPrice);
        // The amount and the coin picture are drawn only when a price is set and the player's
        // coins cover it. With a price of 50, 50 coins are enough.
        if (price && !shown.coinPrice.empty() && playerGetNbCoins() >= cost) {
            eng::MenuItem* amount = createLabel(price, {0.1f, 0.1f}, {0.8f, 0.8f}, {1, 1},
                                                shown.coinPrice, ZuLabelCenter, true, false, 1);
            if (amount) setLabelColor(amount, mColorOrange);
            createImage(price, {185, 5}, {60, 60}, {217, 71}, "shop_vies_et_coins_logo coins.png");
        }
    }

    // A product on sale is unlocked and not yet purchased. An announced product is purchased by
    // now, so it gets no buy button.
    if (!shown.purchased && shown.unlocked) {
        // Boosters can be held in numbers, so the round picture carries a badge with the count.
        if (shown.categoryId == kZuProductCategoryBooster && round) {
            eng::MenuItem* badge =
                createImage(round, {2.8f, 3}, {1.2f, 1.2f}, {4, 4}, "gamestart_nombre bonus.png");
            // While a level is played its widgets count the uses; the stored count would
            // mislead.
            const bool playing = levelVcNode() && levelViewLoaded;
            const long owned =
                playing ? 0 : getConfigParamAsLong(getPlayerItemConfigParamName(shown.foreignKey));
            createLabel(badge, {0.2f, 0.15f}, {0.6f, 0.8f}, {1, 1}, ZuStringConvert(owned),
                        ZuLabelCenter, false, true, 1);
        }
        eng::MenuItem* buy = createButton(content, "gamestart_jouer.png");
        if (buy) {
            ZuNodeSetName(buy, "shop_bonus_buy");
            createLabel(buy, {1, 1}, {8, 8}, {10, 10}, "toBuy", ZuLabelCenter, false, true, 1);
            // bonusPurchaseOk reads the product back from this tag.
            buy->setTag(shown.id);
            buy->setCallback([this](eng::MenuItem* sender) { bonusPurchaseOk(sender); });
            dialog->mainButton = buy;
        }
    }
    // Must follow the naming above: the picture, texts and buttons made without a box receive
    // theirs in this pass.
    nodeApplyLayout(content, true, false);
    showDialogView(true);
}

// ---- the shop list ----

void ZuAppScrollListener::scrollViewDidScroll(eng::ScrollView* view) {
    mApp.scrollViewDidScroll(view);
}

// Serves two lists, told apart by comparing the view's address. For the shop it moves the cursor
// along the bar; a call for another view, or without bar and cursor, does nothing.
void ZuApp::scrollViewDidScroll(eng::ScrollView* view) {
    if (view && view == mWorldsLevelsView.get()) {
        worldsScrollViewDidScroll(view);
        return;
    }
    if (!view || view != mShopScrollView.get() || !mShopScrollBarCursor || !mShopScrollBar) return;
    eng::Node* cursor = mShopScrollBarCursor.get();
    const eng::Size bar = mShopScrollBar->contentSize();
    const eng::Size mark = cursor->contentSize();
    const eng::Vec2 offset = view->contentOffset();
    eng::Vec2 at = cursor->position();
    if (mIsPortrait) {
        // d is the content's overhang as a negative number. The offset runs from d at the list's
        // top to 0 at its bottom, and r from 0 to 1 with it. A view of 300 over 500 of content
        // gives d = -200, so an offset of -50 gives r = 0.75. Content that fits gives r = 0 and
        // avoids dividing by zero.
        const float d = view->viewSize().height - view->contentSize().height;
        const float r = d >= 0 ? 0 : (std::clamp(offset.y, d, 0.0f) - d) / (0 - d);
        // The ends lie a third of the cursor's height inside the bar. With a bar of 300 and a
        // cursor of 30, the position goes from 290 at the top down to 10.
        at.y = (bar.height - mark.height / 3) - r * (bar.height - 2 * mark.height / 3);
    } else {
        const eng::Node* parent = view->parent();
        // The visible width is taken from the view's parent here, not from the view itself.
        // Content of 900 in a parent of 600 leaves room for 300, and an offset of -75 gives r =
        // 0.25, counted from the left.
        const float room = view->contentSize().width - (parent ? parent->contentSize().width : 0);
        const float r = room > 0 ? std::clamp(-offset.x / room, 0.0f, 1.0f) : 0;
        at.x = mark.width / 3 + r * (bar.width - 2 * mark.width / 3);
    }
    cursor->setPosition(at);
}

// Builds the list in a fixed order: frame, bar and cursor, scroll view, rows, then layout, fitting
// and the first cursor update. Later steps rely on the names, members and row count set by the
// earlier ones.
void ZuApp::shopAction(eng::Node* sender) {
    (void)sender;
    ZuTrack("shopAction", "", "");
    ZuTraceScope trace(kTraceFile, "shopAction");
    initDialogView();
    ZuDialog* dialog = topDialog();
    if (!dialog) return;
    initDialogBgView("shop_cadre shop.png", "shop", {0, 0});
    if (!dialog->content) return;
    // The frame's place for the list, made after the opaque frame picture so the list is
    // drawn over it rather than hidden under it.
    eng::MenuItem* frame = createGhostImage(dialog->root.get(), "shop_cadre shop.png");
    if (!frame) return;
    eng::Node* content = dialog->content.get();

    eng::MenuItem* bar = createImage(content, "shop_fond scroll.png");
    // The cursor is a child of the bar, so its position is relative to the bar and moves with it
    // when the layout changes.
    eng::MenuItem* cursor = bar ? createImage(bar, "shop_barre scroll.png") : nullptr;
    if (bar) ZuNodeSetName(bar, "mShopScrollView_scroll_bar");
    if (cursor) ZuNodeSetName(cursor, "mShopScrollView_scroll_bar_cursor");
    mShopScrollBar = bar;
    mShopScrollBarCursor = cursor;
    eng::MenuItem* background = createButtonColored(frame, kListBackground, false);
    if (background) ZuNodeSetName(background, "mShopScrollView_bg");
    ZuScrollView* view = createScrollView(background, "mShopScrollView");
    if (!view) return;
    ZuNodeSetName(view, "mShopScrollView");
    // Set before the first scroll notice, because scrollViewDidScroll ignores a view that is not
    // this one.
    mShopScrollView = view;

    // Entries left from an earlier opening would raise the row count and shift the portrait rows
    // too far up.
    shopItems.clear();
    const std::vector<ZuProduct*> listed = getProductsByCategory(kZuProductCategoryShop);
    for (const ZuProduct* product : listed) {
        // The entry is added before the row is made, so the row's index is the size minus one,
        // starting at 0.
        shopItems.emplace_back();
        shopAddRow(view->container(), *product, shopItems.size() - 1);
    }

    // Over the list, whose top edge it overlaps; the frame's place has the picture's box.
    if (eng::MenuItem* character = createImage(frame, "map_perso_shop_0.png")) {
        ZuNodeUserData data = ZuNodeGetUserData(character);
        data.transitionAnimated = true;
        ZuNodeSetUserData(character, data);
        ZuNodeSetName(character, "mShopScrollView_icon");
    }
    view->setListener(&shopScrollListener);
    if (dialog->closeButton) {
        // Closing goes through shopActionQuit so that the listener and the list's members are
        // cleared along with the dialog.
        dialog->closeButton->setCallback([this](eng::MenuItem* s) { shopActionQuit(s); });
    }
    // Started from the root, because the list hangs from the frame's place there and not from the
    // content.
    nodeApplyLayout(dialog->root.get(), true, false);
    // The content can be fitted only once the rows have their boxes, so this follows the layout.
    ZuNodeFitScrollContentSize(view);
    // The cursor starts where the fitted list shows.
    view->notifyScrolled();
    showDialogView(true);
}

// Builds one card. A purchased product gets a tick, an unlocked one stays plain, and a locked one
// is disabled and covered with a cloud and a padlock. The index only goes into the node name, from
// which the layout derives the place.
void ZuApp::shopAddRow(eng::Node* list, const ZuProduct& product, size_t r) {
    eng::MenuItem* row = createImage(list, "shop_fond item.png");
    if (!row) return;
    ZuNodeSetName(row, rowName(r));
    if (!product.unlocked) nodeSetEnabled(row, false, true);
    eng::MenuItem* title = createLabel(row, product.nameKey, ZuLabelCenter, true, false, 1);
    if (title) {
        ZuNodeSetName(title, "mShopScrollView_slot_title");
        // Outlined dark on the white card; a locked product's name is greyed out.
        setLabelColor(title, product.unlocked ? mColorDarkTeal : mColorGrey);
    }
    eng::MenuItem* logo = createImage(row, productGetIconBig(product.id));
    // The button is a child of the picture, so its box in the layout table is relative to the
    // picture and not to the card.
    eng::MenuItem* details = logo ? createButton(logo, "shop_details.png") : nullptr;
    if (logo) ZuNodeSetName(logo, "mShopScrollView_slot_logo");
    if (details) {
        ZuNodeSetName(details, "mShopScrollView_slot_detailButton");
        details->setTag(product.id);
        details->setCallback([this](eng::MenuItem* sender) { bonusPurchase(sender); });
    }
    if (product.purchased) {
        if (eng::MenuItem* check = createImage(row, "shop_fond coche.png")) {
            ZuNodeSetName(check, "mShopScrollView_slot_coche");
            createImage(check, {0, 0}, {1, 1}, {1, 1}, "shop_coche.png");
        }
        // Leaving here spares a purchased product the cloud and padlock even while it is still
        // locked. Its details button is not disabled below either, and opening it leads to the
        // announcement in bonusPurchaseWithId.
        return;
    }
    if (product.unlocked) return;
    // The picture and its button were made after the row was disabled above, so they are disabled
    // separately.
    if (logo) nodeSetEnabled(logo, false, true);
    if (details) nodeSetEnabled(details, false, true);
    if (eng::MenuItem* cloud = createImage(row, "map_nuage cadenas.png")) {
        ZuNodeSetName(cloud, "mShopScrollView_slot_cloud");
    }
    // Added after the cloud so that it is drawn over it.
    if (eng::MenuItem* lock = createImage(row, "map_cadenas.png")) {
        ZuNodeSetName(lock, "mShopScrollView_slot_lock");
    }
}

void ZuApp::shopActionQuit(eng::Node* sender) {
    (void)sender;
    // The listener is removed while the view can still be reached; once the members are null, a
    // late scroll notice finds nothing to move. The members are cleared before the dialog that
    // holds the nodes is closed.
    if (mShopScrollView) mShopScrollView->setListener(nullptr);
    mShopScrollView = nullptr;
    mShopScrollBar = nullptr;
    mShopScrollBarCursor = nullptr;
    closeDialogView();
}
