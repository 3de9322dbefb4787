/*
 * Refuses to start a level without its application, and answers product ownership by searching the
 * owned list afresh each time.
 */
#include "game/ZuLevelVC.h"

#include <algorithm>

#include "engine/Log.h"

bool ZuLevelVC::init() {
    if (!ZuVC::init()) return false;
    if (!app) {
        eng::log("level controller without an application");
        return false;
    }
    return true;
}

bool ZuLevelVC::isProductPurchased(long productId) const {
    return std::find(ownedProducts.begin(), ownedProducts.end(), productId) != ownedProducts.end();
}
