#pragma once
// The shop catalogue's records, held by value by the application in file order. Ownership
// (`purchased`) is game state: the catalogue file states it and level rewards grant it.
#include <cstdint>
#include <string>

// Categories the game uses.
constexpr int32_t kZuProductCategoryBooster = 1;  // one product per booster kind
constexpr int32_t kZuProductCategoryShop = 2;     // listed in the shop dialog
constexpr int32_t kZuProductCategoryWorld = 4;    // foreignKey is the world number

struct ZuProductCategory {
    int32_t id = 0;
    // When not empty the category's products take their text keys from it.
    std::string prefix;
};

struct ZuProduct {
    int32_t categoryId = 0;
    int32_t id = 0;
    // Not owned: whether it can be bought. Owned: whether its ownership was announced.
    bool unlocked = true;
    std::string coinPrice;  // decimal text; empty when coins cannot buy it
    bool purchased = false;
    int32_t foreignKey = 0;  // booster kind (category 1) or world number (category 4)
    int32_t rank = 0;        // order within the category, ascending
    int32_t nbByPack = 0;
    int32_t stars = 0;
    int32_t maxUsage = 0;
    std::string nameKey;
    std::string descriptionKey;
};

// One row of the open shop dialog; only the number of rows matters to the layout.
struct ZuAppShopItem {
    int32_t id = 0;
    std::string title;
    std::string description;
    std::string icon;
    std::string price;
    bool purchased = false;
    bool unlocked = false;
    int32_t rank = 0;
};
