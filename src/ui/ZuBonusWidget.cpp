// Booster widgets: their construction in the three styles and the count they show.
#include "engine/Menu.h"
#include "ui/ZuApp.h"
#include "utils/ZuString.h"

namespace {

// Products that give a booster product three free uses in every level.
struct FreeUses {
    long booster;
    long giver;
};
// The booster comes first, the giver second: owning product 13 gives product 6 its free uses.
constexpr FreeUses kFreeUses[] = {{6, 13}, {8, 15}};
constexpr long kFreeUsesPerLevel = 3;

}  // namespace

// Adds up three sources: the player's stock, stored by kind, the free uses from purchased givers,
// and the player's free parameter, stored by product id. With 2 in stock for product 6, product 13
// purchased and a free parameter of 1, the result is 2 + 3 + 1 = 6.
long ZuApp::bonusGetCount(long productId, long kind) {
    long count = getConfigParamAsLong(getPlayerItemConfigParamName(kind));
    for (const auto& free : kFreeUses) {
        if (productId == free.booster && isProductPurchased(free.giver)) count += kFreeUsesPerLevel;
    }
    return count + getPlayerFreeParamValue(productId);
}

// Items already used through this widget are taken off the total: 6 available and 2 used shows 4.
long ZuApp::bonusWidgetGetCount(const ZuBonusWidget& widget) {
    return bonusGetCount(widget.productId, widget.kind) -
           static_cast<long>(widget.usedItems.size());
}

void ZuApp::bonusWidgetUpdateCount(ZuBonusWidget& widget) {
    const long count = bonusWidgetGetCount(widget);
    if (widget.countLabel) setLabelText(widget.countLabel.get(), ZuStringConvert(count), false);
    // The count's background appears from 1 upwards and the plus image at exactly 0, so the two
    // are not shown together after an update.
    if (widget.countBackground) widget.countBackground->setVisible(count >= 1);
    if (widget.plusImage) widget.plusImage->setVisible(count == 0);
}

void ZuApp::bonusWidgetInit(ZuBonusWidget& widget, eng::Node* parent, long kind, int style) {
    widget.enabled = true;
    widget.kind = kind;
    widget.productId = getProductId(kZuProductCategoryBooster, kind);
    widget.iconFile = productGetIcon(widget.productId);
    widget.parent = parent;
    // The kind, product and icon name are set before this exit, so a widget without a parent can
    // still be counted; it just gets no nodes.
    if (!parent) return;
    // mAlignment is shared by the whole app and steers the create calls that follow. Both ways out
    // below must put the saved value back, or views built later would be laid out with the
    // widget's setting.
    const eng::Vec2 alignment = mAlignment;

    if (style == kZuBonusWidgetSlot || style == kZuBonusWidgetSlotSelected) {
        // The background is placed under one alignment, its children under another, so the order
        // of these assignments and the create calls matters.
        mAlignment = {2, 2};
        widget.background =
            createImage(parent, style == kZuBonusWidgetSlot ? "partie_slot fond bonus.png"
                                                            : "partie_slot selectionne.png");
        mAlignment = {1, 1};
        eng::Node* back = widget.background.get();
        widget.icon = createImage(back, widget.iconFile);
        if (widget.icon) ZuNodeSetName(widget.icon.get(), "level_bonus_icon");
        widget.countBackground = createImage(back, "partie_slot_compteur_bonus.png");
        if (widget.countBackground) {
            ZuNodeSetName(widget.countBackground.get(), "level_bonus_count_bg");
            // The label starts at "0"; the real number appears only when bonusWidgetUpdateCount
            // runs.
            widget.countLabel =
                createLabel(widget.countBackground.get(), {0.2f, 0.15f}, {0.6f, 0.8f}, {1, 1}, "0",
                            ZuLabelCenter, false, false, 1);
            if (widget.countLabel) setLabelColor(widget.countLabel.get(), mColorBlue);
        }
        widget.plusImage = createImage(back, "map_plus.png");
        if (widget.plusImage) ZuNodeSetName(widget.plusImage.get(), "level_bonus_count_bg");
        mAlignment = alignment;
        return;
    }

    // Styles other than the two slot styles end up here, with a button as the background.
    eng::MenuItem* button = createButton(parent, "gamestart_fond_bonus.png");
    widget.background = button;
    if (button) {
        // The tag carries the product id on the button that is passed to bonusPurchase. The
        // callback captures the app itself, so the app must outlive the button.
        button->setTag(static_cast<int>(widget.productId));
        button->setCallback([this](eng::MenuItem* sender) { bonusPurchase(sender); });
    }
    eng::Node* back = widget.background.get();
    widget.icon = createImage(back, {2, 2}, {6, 6}, {10, 10}, widget.iconFile);
    widget.countBackground =
        createImage(back, {6.5f, 6.5f}, {4, 4}, {10, 10}, "gamestart_nombre bonus.png");
    if (widget.countBackground) {
        widget.countLabel = createLabel(widget.countBackground.get(), {0.2f, 0.15f}, {0.6f, 0.8f},
                                        {1, 1}, "0", ZuLabelCenter, false, true, 1);
    }
    // Same place and size as the count's background, since bonusWidgetUpdateCount shows one in
    // place of the other.
    widget.plusImage = createImage(back, {6.5f, 6.5f}, {4, 4}, {10, 10}, "map_plus.png");
    mAlignment = alignment;
}
