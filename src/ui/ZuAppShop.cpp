// The shop catalogue (categories and products merged from the packaged file and the
// server's copy, with the player's ownership) and buying with coins.
#include <algorithm>

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "ui/ZuApp.h"
#include "ui/ZuTrack.h"
#include "utils/ZuString.h"
#include "utils/ZuTime.h"
#include "utils/ZuUtilsMD5.h"
#include "utils/ZuUtilsTrace.h"
#include "utils/ZuXml.h"

namespace {

// Keeps the product catalogue in memory and carries out purchases paid in coins. loadShopXml
// merges a parsed file into productCategories and products, derives ownedWorlds from them, and
// then reapplies the locally stored list of won products. bonusPurchaseOk checks the price against
// the player's coins and hands over to purchaseProductEnded, which raises the item count, appends
// a signed record for the server, takes the coins and queues the requests. The lookups return
// pointers into the vectors, so they hold only until a load adds an entry.
constexpr const char* kTraceFile = "ui/ZuAppShop";

int32_t toInt32(long v) {
    // Values outside the 32-bit range stop at its ends instead of wrapping: where long is 64 bits,
    // 3000000000 becomes 2147483647.
    return static_cast<int32_t>(std::clamp<long>(v, INT32_MIN, INT32_MAX));
}

// An absent attribute leaves the field as it was, so a file that gives only some attributes
// updates a product without wiping the others. The fallback comes into play only when the
// attribute is present.
void readInt(const ZuXmlNode& e, const char* name, int32_t& field, long fallback = 0) {
    if (e.hasAttr(name)) field = toInt32(e.getAttrValue(name, fallback));
}

void readBool(const ZuXmlNode& e, const char* name, bool& field) {
    if (e.hasAttr(name)) field = e.getAttrValue(name, 0L) != 0;
}

}  // namespace

// ---- reading ----

void ZuApp::loadShop() {
    ZuTraceScope trace(kTraceFile, "loadShop");
    const std::string name = getDataFileFromConfig(ConfigParam::shop_xml);
    // With no file name there is nothing to merge, and the catalogue stays as it is.
    if (name.empty()) return;
    ZuXml xml;
    xml.read(name, true);
    loadShopXml(xml);
}

// Merges by id: known entries are updated, new ones appended, and none is removed. Categories are
// read before products because a product needs its category's prefix to form its text keys.
void ZuApp::loadShopXml(const ZuXml& xml) {
    ZuTraceScope trace(kTraceFile, "loadShopXml");
    const ZuXmlNode* root = xml.getRootNode()->getChildByType("root");
    if (!root) return;
    if (const ZuXmlNode* player = root->getChildByType("player")) applyUserRecord(*player);

    if (const ZuXmlNode* categories = root->getChildByType("categories")) {
        for (const auto& e : categories->children) {
            const long id = e.getAttrValue("id", 0L);
            ZuProductCategory* category = getProductCategory(id);
            if (!category) {
                productCategories.push_back(ZuProductCategory{toInt32(id), ""});
                // Taken after the push, since growing the vector may move its elements.
                category = &productCategories.back();
            }
            if (e.hasAttr("prefix")) category->prefix = e.getAttrValue("prefix");
        }
    }

    std::vector<long> confirmed;
    if (const ZuXmlNode* list = root->getChildByType("products")) {
        for (const auto& e : list->children) {
            const long id = e.getAttrValue("id", 0L);
            // Noted before the category check below, so a product whose category is unknown still
            // counts as confirmed.
            if (e.getAttrValue("purchased", 0L) != 0) confirmed.push_back(id);
            ZuProduct* product = getProduct(id);
            if (!product) {
                ZuProduct fresh;
                fresh.id = toInt32(id);
                products.push_back(fresh);
                product = &products.back();
            }
            product->categoryId = toInt32(e.getAttrValue("categoryId", 0L));
            const ZuProductCategory* category = getProductCategory(product->categoryId);
            // Without a known category, the product keeps just its id and category id from this
            // pass; its other fields are left alone.
            if (!category) continue;
            readInt(e, "foreignKey", product->foreignKey);
            if (!category->prefix.empty()) {
                // The foreign key must already have been read, as it is part of the name. Prefix
                // "bonus" and key 3 give "bonus_3_nom" and "bonus_3_description".
                const std::string key =
                    category->prefix + "_" + ZuStringConvert(product->foreignKey);
                product->nameKey = key + "_nom";
                product->descriptionKey = key + "_description";
            } else {
                const ZuXmlNode* title = e.getChildByType("title");
                if (title && title->hasAttr("tid")) product->nameKey = title->getAttrValue("tid");
                const ZuXmlNode* text = e.getChildByType("description");
                if (text && text->hasAttr("tid"))
                    product->descriptionKey = text->getAttrValue("tid");
            }
            readBool(e, "unlocked", product->unlocked);
            if (e.hasAttr("virtualCurrency"))
                product->coinPrice = e.getAttrValue("virtualCurrency");
            readBool(e, "purchased", product->purchased);
            readInt(e, "rank", product->rank);
            readInt(e, "nbByPack", product->nbByPack);
            readInt(e, "stars", product->stars);
            readInt(e, "maxUsage", product->maxUsage, 1);
            if (product->categoryId == kZuProductCategoryWorld) {
                const long w = product->foreignKey;
                auto at = std::find(ownedWorlds.begin(), ownedWorlds.end(), w);
                // A world counts as owned only with both flags set. Searching first keeps
                // ownedWorlds free of duplicates, and a world that loses either flag is taken out
                // again.
                const bool owned = product->unlocked && product->purchased;
                if (owned && at == ownedWorlds.end()) ownedWorlds.push_back(w);
                if (!owned && at != ownedWorlds.end()) ownedWorlds.erase(at);
            }
        }
    }
    // Won products the server has not confirmed yet stay owned (and announced).
    std::string kept;
    // This runs after the products were read, because a "purchased" of 0 in the file would
    // otherwise undo the ownership set here. With "12,15" stored and 12 confirmed, 12 is dropped
    // and "15" is kept.
    for (const std::string& word : ZuStringSplit(getConfigParamAsString(std::string(kOwnedProductsParam)), ',')) {
        const long id = ZuStringToLong(word);
        if (id <= 0 || std::find(confirmed.begin(), confirmed.end(), id) != confirmed.end())
            continue;
        // An id the catalogue doesn't know yet is still kept in the list, so a later load can
        // apply it.
        if (ZuProduct* product = getProduct(id)) {
            product->purchased = true;
            product->unlocked = true;
        }
        kept += (kept.empty() ? "" : ",") + ZuStringConvert(id);
    }
    if (kept != getConfigParamAsString(std::string(kOwnedProductsParam))) setConfigParam(std::string(kOwnedProductsParam), kept);
    worldsViewUpdateLock();
}

// Adds a won product to the stored list that loadShopXml reads back. Ids are compared as numbers
// and an id already listed is not added twice: 15 turns "12" into "12,15" and an empty list into
// "15".
void ZuApp::ownedProductKeep(long id) {
    const std::string list = getConfigParamAsString(std::string(kOwnedProductsParam));
    for (const std::string& word : ZuStringSplit(list, ',')) {
        if (ZuStringToLong(word) == id) return;
    }
    setConfigParam(std::string(kOwnedProductsParam), list + (list.empty() ? "" : ",") + ZuStringConvert(id));
}

// ---- lookups ----

ZuProduct* ZuApp::getProduct(long id) {
    for (auto& p : products) {
        if (p.id == id) return &p;
    }
    return nullptr;
}

ZuProductCategory* ZuApp::getProductCategory(long id) {
    for (auto& c : productCategories) {
        if (c.id == id) return &c;
    }
    return nullptr;
}

bool ZuApp::isProductPurchased(long id) {
    const ZuProduct* p = getProduct(id);
    return p && p->purchased;
}

// The reverse lookup, from category and foreign key to product id. The first match in catalogue
// order wins, and -1 means none.
long ZuApp::getProductId(long categoryId, long foreignKey) const {
    for (const auto& p : products) {
        if (p.categoryId == categoryId && p.foreignKey == foreignKey) return p.id;
    }
    return -1;
}

std::vector<ZuProduct*> ZuApp::getProductsByCategory(long categoryId) {
    std::vector<ZuProduct*> out;
    for (auto& p : products) {
        if (p.categoryId == categoryId) out.push_back(&p);
    }
    // The stable sort keeps products of equal rank in catalogue order, so the list doesn't shuffle
    // between openings.
    std::stable_sort(out.begin(), out.end(),
                     [](const ZuProduct* a, const ZuProduct* b) { return a->rank < b->rank; });
    return out;
}

std::string ZuApp::productGetIcon(long id) {
    return "product_" + ZuStringConvert(id) + "_icon.png";
}

std::string ZuApp::productGetIconBig(long id) {
    return "product_" + ZuStringConvert(id) + "_icon_big.png";
}

bool ZuApp::isWorldOwned(long w) const {
    return std::find(ownedWorlds.begin(), ownedWorlds.end(), w) != ownedWorlds.end();
}

// ---- buying with coins ----

void ZuApp::bonusPurchaseOk(eng::Node* sender) {
    ZuTrack("bonusPurchaseOk", "", "");
    ZuTraceScope trace(kTraceFile, "bonusPurchaseOk");
    closeDialogView();
    const eng::MenuItem* item = ZuNodeAsMenuItem(sender);
    const ZuProduct* product = item ? getProduct(item->tag()) : nullptr;
    if (!product || product->coinPrice.empty()) return;
    const long price = ZuStringToLong(product->coinPrice);
    // A negative price would pass the coin check below and then add coins when it was subtracted.
    if (price < 0) {
        eng::log("product %d has a negative price; not sold", static_cast<int>(product->id));
        return;
    }
    // A balance equal to the price is enough.
    if (playerGetNbCoins() < price) {
        // The player pressed Buy: silence would look like a lost tap or a lost purchase.
        dialogMsg("jelly_shop", "not_enough_coins");
        return;
    }
    purchaseProductEnded(ZuStringConvert(product->id));
}

// Completes a purchase whose price has already been checked; it does not look at the balance
// itself. The id is matched as text, and the same text goes into the record and its signature.
void ZuApp::purchaseProductEnded(const std::string& idText) {
    ZuTraceScope trace(kTraceFile, "purchaseProductEnded", 0, idText);
    const ZuProduct* found = nullptr;
    for (const auto& p : products) {
        if (ZuStringConvert(p.id) == idText) found = &p;
        if (found) break;
    }
    if (!found) {
        eng::log("Invalid product to purchase %s", idText.c_str());
        return;
    }
    // A copy: the refreshes below may reload the catalogue.
    const ZuProduct product = *found;
    // The item's count is stored per foreign key, not per product id, so products sharing a
    // foreign key add to the same count.
    const std::string item = getPlayerItemConfigParamName(product.foreignKey);
    setConfigParam(item, getConfigParamAsLong(item) + 1);

    // Made first: a device id made on first use adds to the configuration, which would move
    // the record below.
    const std::string deviceId = getServiceParam(ServiceParam::device_id);
    // One array entry per purchase. It carries the current flush_id, which is raised further down
    // so that the next record gets another number: a record made at 7 leaves 8 in the
    // configuration.
    ZuXmlNode* record = getOrCreateConfigParam("flush_data")->appendArrayItem();
    record->appendChild("flush_id")->setValue(getConfigParamAsLong(ConfigParam::flush_id));
    record->appendChild("type")->setValue("buy_vc");
    ZuXmlNode* data = record->appendChild("data");
    data->appendChild("id_produit")->setValue(idText);
    data->appendChild("date")->setValue(ZuTimeGetSecondsAsLong());
    // Digested twice, over the id text followed directly by the device id. The id must have the
    // same form here as in "id_produit".
    data->appendChild("signature")->setValue(ZuUtilsMD5(ZuUtilsMD5(idText + deviceId)));

    playerDecreaseNbCoins(ZuStringToLong(product.coinPrice));
    worldsViewUpdateCoins();
    // Also writes the file with the new record.
    setConfigParam(ConfigParam::flush_id, getConfigParamAsLong(ConfigParam::flush_id) + 1);
    // The purchase record is queued ahead of the catalogue request, whose answer is merged into
    // the products' ownership.
    queueService(ServiceWebFlush);
    queueService(ServiceWebDownloadShop);

    if (levelVcNode()) levelPostPurchase(product.id);
    // The null sender is fine, as shopActionQuit ignores it.
    if (mShopScrollView) shopActionQuit(nullptr);
}
