// The world and level catalogue: one record per level, filled from the world file and the
// player's own record, which levels are unlocked, and how each level's map button looks.
#include <algorithm>

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "ui/ZuApp.h"
#include "utils/ZuFile.h"
#include "utils/ZuString.h"
#include "utils/ZuUtilsTrace.h"
#include "utils/ZuWorlds.h"
#include "utils/ZuXml.h"

namespace {

// Keeps one record per level in levelInfos, with level n at index n - 1, and paints the map
// buttons from those records. getLevelInfo makes missing records on demand, loadWorldXml lays a
// world file over them, and unlockLevel opens further ones as the player advances. The player's
// maximum level and stored stars are merged in after the file's values, so a file cannot take
// progress back. Levels whose definition is newer in the file are gathered in levelsToDownload.
// Painting is left to levelUpdateState, which does nothing for a level without a button.
constexpr const char* kTraceFile = "ui/ZuAppWorld";
const eng::Color3 kUnlockedNumber{58, 188, 211};
const eng::Color3 kLockedNumber{166, 166, 166};

// Values outside the range stop at its ends instead of wrapping: where long has 64 bits,
// 3000000000 becomes 2147483647 and not a negative number.
int32_t toInt32(long v) {
    return static_cast<int32_t>(std::clamp<long>(v, INT32_MIN, INT32_MAX));
}

std::vector<int32_t> toInt32(const std::vector<long>& values) {
    std::vector<int32_t> out;
    out.reserve(values.size());
    for (long v : values) out.push_back(toInt32(v));
    return out;
}

// A missing attribute leaves the field alone, so the defaults set by getLevelInfo, such as a
// maxLose of 12, or the values of an earlier file survive.
void readInt(const ZuXmlNode& e, const char* name, int32_t& field) {
    if (e.hasAttr(name)) field = toInt32(e.getAttrValue(name, 0L));
}

// Any number other than zero counts as true; a missing attribute changes nothing.
void readBool(const ZuXmlNode& e, const char* name, bool& field) {
    if (e.hasAttr(name)) field = e.getAttrValue(name, 0L) != 0;
}

// More than three stars still show the three-star badge. Zero or less gives an empty name, which
// levelUpdateState takes as no badge.
std::string starsBadgeOf(long stars) {
    if (stars >= 3) return "map_3 etoiles.png";
    if (stars == 2) return "map_2 etoiles.png";
    if (stars == 1) return "map_1 etoiles.png";
    return "";
}

}  // namespace

// ---- records ----

std::unique_ptr<ZuLevelInfo> ZuApp::newLevelInfo() {
    return std::make_unique<ZuLevelInfo>();
}

std::unique_ptr<ZuWorld> ZuApp::newWorld() {
    return std::make_unique<ZuWorld>();
}

ZuWorld& ZuApp::getWorld() {
    if (!world) world = newWorld();
    // Should newWorld return null, a plain world takes its place, so the returned reference is
    // valid in every case.
    if (!world) world = std::make_unique<ZuWorld>();
    return *world;
}

// Returns null only for a number that is no level. Otherwise the list grows up to n: asking for
// level 40 with 10 records makes 11 to 40, so there are no gaps. Each record is held by its own
// pointer, so growth does not move the ones already handed out.
ZuLevelInfo* ZuApp::getLevelInfo(long n) {
    if (!ZuLevelIdIsValid(n)) return nullptr;
    const auto wanted = static_cast<size_t>(n);
    if (levelInfos.size() < wanted) {
        const long maxLevel = getMaxLevel();
        while (levelInfos.size() < wanted) {
            std::unique_ptr<ZuLevelInfo> info = newLevelInfo();
            if (!info) info = std::make_unique<ZuLevelInfo>();
            // The number of the record about to be added: with 10 records present, k is 11.
            const auto k = static_cast<long>(levelInfos.size()) + 1;
            info->world = toInt32(ZuLevelWorldOf(k));
            info->id = toInt32(k);
            info->shopElementId = -1;
            info->maxLose = 12;
            info->gameMode = 0;
            // A level the player reached stays playable even before any world file says
            // so (a record made by a lookup, a world file without "unlocked").
            info->unlocked = k <= maxLevel;
            levelInfos.push_back(std::move(info));
        }
    }
    return levelInfos[wanted - 1].get();
}

// ---- the world file ----

void ZuApp::buildMainViews() {
    // The booster products must be known before the world file names them.
    loadShop();
    loadWorld();
    worldsViewLoad();
}

void ZuApp::loadWorld() {
    ZuTraceScope trace(kTraceFile, "loadWorld");
    const std::string name = getDataFileFromConfig(ConfigParam::world_xml);
    // With no world file configured, the records stay as they are.
    if (name.empty()) return;
    ZuXml xml;
    xml.read(name, true);
    loadWorldXml(xml);
}

namespace {

// Applies one level element of a world file to its record.
void applyLevelElement(ZuApp& app, const ZuXmlNode& e, long maxLevel) {
    const long n = e.getAttrValue("id", -1L);
    if (!ZuLevelIdIsValid(n)) {
        eng::log("world file: level id %ld is no level; skipped", n);
        return;
    }
    // No null check is needed: the id was tested above, and getLevelInfo returns null for nothing
    // else.
    ZuLevelInfo* info = app.getLevelInfo(n);
    info->id = toInt32(n);
    info->declared = true;
    readInt(e, "rank", info->rank);
    readInt(e, "sight", info->sight);
    readInt(e, "max_lose", info->maxLose);
    if (e.hasAttr("items_allowed")) {
        // The list is replaced, not extended, when a file is applied again. Only boosters the shop
        // knows are kept, which is why buildMainViews loads the shop first.
        info->itemsAllowed.clear();
        for (long id : ZuStringToLongArray(e.getAttrValue("items_allowed"))) {
            if (app.getProductId(kZuProductCategoryBooster, id) != -1) {
                info->itemsAllowed.push_back(toInt32(id));
            }
        }
    }
    readBool(e, "quickplay", info->quickplay);
    readBool(e, "unlocked", info->unlocked);
    // Levels the player reached are unlocked whatever the file says, or leaves unsaid.
    if (n <= maxLevel) info->unlocked = true;
    readInt(e, "nbStars", info->nbStars);
    // The player's own best counts too, with or without the attribute.
    const long stored = app.getConfigParamAsLong(ZuApp::getLevelConfigParamName(n, "nbStars"));
    // The larger count wins: one star in the file and three stored give three.
    info->nbStars = std::max(info->nbStars, toInt32(stored));
    if (e.hasAttr("last_update_config")) {
        info->lastUpdateConfig = toInt32(e.getAttrValue("last_update_config", 0L));
        const std::string name = ZuApp::getLevelConfigParamName(n, "last_update_config");
        const ZuXmlNode* have = app.getConfigParam(name);
        // A level with no recorded version, or with a lower one, is due for download: recorded 100
        // against 120 in the file is, an equal version is not. The search below keeps a file
        // applied twice from listing the level twice.
        const bool older = !have || ZuStringToLong(have->getValue()) < info->lastUpdateConfig;
        auto& list = app.levelsToDownload;
        if (older && std::find(list.begin(), list.end(), n) == list.end()) list.push_back(n);
    }
    readInt(e, "id_version", info->idVersion);
    readBool(e, "bonus", info->bonus);
    readBool(e, "fury", info->fury);
    readInt(e, "gameMode", info->gameMode);
    readInt(e, "reward", info->reward);
    readInt(e, "lockItems", info->lockItems);
    readInt(e, "shopElementId", info->shopElementId);
    if (const ZuXmlNode* scores = e.getChildByType("scores")) {
        info->scoreMax = toInt32(scores->getAttrValue("max", 0L));
        // Without "paliers" the record gets three zeros, so the list is not left empty. A level
        // without a scores element keeps what it had.
        info->paliers = toInt32(ZuStringToLongArray(scores->getAttrValue("paliers", "0, 0, 0")));
    }
    if (const ZuXmlNode* goals = e.getChildByType("goals")) {
        // Each goal overwrites the one before, so the last of the group stays; a single "goal"
        // element next to the group is read afterwards and wins over it.
        for (const auto& goal : goals->children) {
            info->goal = goal.getValue();
            info->goalTid = goal.getAttrValue("tid");
        }
    }
    if (const ZuXmlNode* goal = e.getChildByType("goal")) {
        info->goal = goal->getValue();
        info->goalTid = goal->getAttrValue("tid");
    }
    // The overload takes the position in the list, one less than the level's number.
    app.levelUpdateState(static_cast<int>(n - 1));
}

}  // namespace

void ZuApp::loadWorldXml(const ZuXml& xml) {
    ZuTraceScope trace(kTraceFile, "loadWorldXml");
    if (const ZuXmlNode* root = xml.getRootNode()->getChildByType("root")) {
        // Read once for the whole file and handed to each level.
        const long maxLevel = getMaxLevel();
        if (const ZuXmlNode* worlds = root->getChildByType("worlds")) {
            for (const auto& w : worlds->children) {
                const ZuXmlNode* levels = w.getChildByType("levels");
                if (!levels) continue;
                for (const auto& level : levels->children)
                    applyLevelElement(*this, level, maxLevel);
            }
        }
        const ZuXmlNode* settings = root->getChildByType("config");
        if (const ZuXmlNode* scores = settings ? settings->getChildByType("scores") : nullptr) {
            getWorld().loadWorldXmlScores(*scores);
        }
    }
    // The locks are refreshed even when the file has no root, and after all levels have been
    // applied.
    worldsViewUpdateLock();
    if (levelVcNode()) levelDialogPopupUpdate();
}

// ---- unlocking ----

bool ZuApp::unlockLevel(long n) {
    ZuTraceScope trace(kTraceFile, "unlockLevel", 0, ZuStringConvert(n));
    // Tells whether level n itself was locked before the call; levels opened on the way to it do
    // not count.
    bool wasLocked = false;
    const long maxLevel = getMaxLevel();
    // Nothing is opened for a level already reached or for one that has no record yet; this
    // function does not create records.
    if (n >= 1 && static_cast<size_t>(n) <= levelInfos.size() && maxLevel < n) {
        wasLocked = !getLevelInfo(n)->unlocked;
        // All the levels in between open too: with a maximum of 5, unlocking 8 opens 6, 7 and 8.
        // The lower bound of 1 keeps the loop on real levels if the maximum is below zero.
        for (long k = std::max(maxLevel + 1, 1L); k <= n; ++k) {
            ZuLevelInfo* info = getLevelInfo(k);
            info->unlocked = true;
            levelUpdateState(info);
        }
        setMaxLevel(n);
    }
    worldsViewUpdateLock();
    return wasLocked;
}

long ZuApp::levelGetMirrorWorldIndex(long w) {
    return ZuWorldGetMirrorIndex(w);
}

// ---- the level's map button ----

void ZuApp::levelUpdateState(int index) {
    if (index < 0 || static_cast<size_t>(index) >= levelInfos.size()) return;
    levelUpdateState(levelInfos[static_cast<size_t>(index)].get());
}

void ZuApp::levelUpdateState(ZuLevelInfo* info) {
    // A level whose button is not on the map needs no painting; its record keeps the state until
    // worldsViewLoadLevels makes the button and calls here.
    if (!info || !info->mapButton) return;
    eng::Node* overlay = info->mapOverlay ? info->mapOverlay.get() : info->mapButton.get();

    const std::string badge = starsBadgeOf(info->nbStars);
    // The name of the image last shown is compared, so repeated calls with the same stars neither
    // rebuild the badge nor restart its fade.
    if (badge != info->mapStarsImage) {
        if (info->mapStars) nodeFadeOutAndDestroy(info->mapStars.get());
        info->mapStars = nullptr;
        info->mapStarsImage = badge;
        if (!badge.empty()) {
            info->mapStars = createImage(overlay, {0, -0.1f}, {1, 0.35f}, {1, 1}, badge);
            if (info->mapStars) {
                nodeSetZOrder(info->mapStars.get(), 1);
                nodeFadeIn(info->mapStars.get());
            }
        }
    }

    std::string logo = "map_logo lvl " + ZuStringConvert(info->gameMode) + ".png";
    // A game mode without a picture of its own shows no logo, instead of trying to create one from
    // a missing file.
    if (!ZuFileExists(ZuFileFindAsset(logo))) logo.clear();
    if (logo != info->mapLogoImage) {
        if (info->mapLogo) nodeFadeOutAndDestroy(info->mapLogo.get());
        info->mapLogo = nullptr;
        info->mapLogoImage = logo;
        if (!logo.empty()) {
            info->mapLogo = createImage(overlay, {1, 1}, {1, 1}, {3, 3}, logo);
            if (info->mapLogo) nodeSetZOrder(info->mapLogo.get(), 1);
        }
    }

    if (eng::MenuItem* button = ZuNodeAsMenuItem(info->mapButton.get())) {
        button->unselect();
        nodeSetEnabled(button, info->unlocked, true);
        button->setEnabled(info->unlocked);
    }
    // This stands outside the image check because a level can be unlocked while its logo stays the
    // same.
    if (info->mapLogo) nodeSetEnabled(info->mapLogo.get(), info->unlocked, true);
    if (info->mapLabel) {
        setLabelColor(info->mapLabel.get(), info->unlocked ? kUnlockedNumber : kLockedNumber);
    }
}
