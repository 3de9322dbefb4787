// The configuration store: one small XML file holding all of the player's state, read once
// and rewritten whole after every change.
#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Sax.h"
#include "engine/Ticker.h"
#include "ui/ZuApp.h"
#include "utils/ZuRand.h"
#include "utils/ZuString.h"
#include "utils/ZuTime.h"
#include "utils/ZuUtilsMD5.h"
#include "utils/ZuUtilsTrace.h"
#include "utils/ZuXml.h"

namespace {

constexpr const char* kTraceFile = "ui/ZuApp";
// Parameters are stored as direct children of this element. A parsed document that lacks it is
// treated as holding no configuration at all.
constexpr const char* kConfigElement = "config";
// The file holds the installation key and the social access token.
constexpr int kConfigFileMode = 0600;

// The long name is the element name in the stored file, the short name is the attribute name
// looked for on incoming nodes, and the default is the text returned while nothing has been
// stored.
struct ConfigParamInfo {
    const char* shortName;
    const char* longName;
    const char* defaultValue;
};

// Rows are picked by the numeric value of ConfigParam, so their order must follow the enumerators
// exactly. Inserting a row in the middle without moving the enumerator would read and write other
// parameters' values. The level_info_ row serves as a prefix for per-level names.
const ConfigParamInfo kConfigParams[kZuConfigParamCount] = {
    {"id", "player_id", "0"},
    {"isVirtualUser", "player_isVirtualUser", "1"},
    {"localVirtualCurrency", "player_localVirtualCurrency", "0"},
    {"virtualCurrency", "player_virtualCurrency", "1000"},
    {"worldId", "player_worldId", "1"},
    {"levelId", "player_levelId", "1"},
    {"universeId", "player_universeId", "1"},
    {"remainingShare", "player_remainingShare", "0"},
    {"remainingTime", "player_remainingTime", "0"},
    {"time", "player_time", "1200"},
    {"creditsBonus", "player_creditsBonus", "0"},
    {"localLives", "player_localLives", "5"},
    {"localLivesCountdown", "player_localLivesCountdown", "0"},
    {"nbStars", "player_nbStars", "0"},
    {"nbDays", "player_nbDays", "1"},
    {"pearlsSetId", "player_pearlsSetId", "0"},
    {"shipVersion", "player_shipVersion", "0"},
    {"nbCards", "player_nbCards", "0"},
    {"totalCards", "player_totalCards", "0"},
    {"last_version", "version_last_version", "1.0.0"},
    {"update_available", "version_update_available", "0"},
    {"update_mandatory", "version_update_mandatory", "0"},
    {"flush_id", "flush_id", "0"},
    {"max_level", "max_level", "1"},
    {"max_world", "max_world", "1"},
    {"level_info_", "level_info_", "0"},
    {"music", "music", "1"},
    {"sounds", "sounds", "1"},
    {"world_xml", "world_xml", "world.xml"},
    {"shop_xml", "shop_xml", "shop.xml"},
    {"fb_last_request_permissions_date", "fb_last_request_permissions_date", "0"},
};

// Indexed by ServiceParam in the same way. The os and version entries keep the later positions
// aligned even though setServiceParam never stores them.
const char* const kServiceParamNames[kZuServiceParamCount] = {
    "zu_auth_id_inscri", "zu_auth_key", "device_id", "access_token", "os", "version",
};

// The file is the player's to edit, and a server may send anything: a number read from it
// stays within a range no count, time or identifier of the game comes near, so the sums and
// steps made with a few of them (a reward on top of the coins, a loss counted) cannot
// overflow.
// 10^15, or the whole range where a long has 32 bits (the browser build).
constexpr long kConfigNumberLimit =
    static_cast<long>(std::min<long long>(1000000000000000LL, LONG_MAX));

long clampConfigNumber(long n, long lowest = -kConfigNumberLimit) {
    return std::clamp(n, lowest, kConfigNumberLimit);
}

// Parameters that count from 1: a level or world below it names nothing.
long lowestOf(ConfigParam p) {
    switch (p) {
        case ConfigParam::levelId:
        case ConfigParam::max_level:
        case ConfigParam::max_world:
            return 1;
        default:
            return -kConfigNumberLimit;
    }
}

// An out-of-range value falls back to row 0, so the returned reference is valid for any input, but
// such a value then stands for player_id.
const ConfigParamInfo& info(ConfigParam p) {
    const auto i = static_cast<int32_t>(p);
    return kConfigParams[(i >= 0 && i < kZuConfigParamCount) ? i : 0];
}

// Only the shape matters: the identifier must be unique per installation, not secret.
constexpr const char* kUniqueIdSeed = "M20140611093000000000000000001";
constexpr const char* kUniqueIdAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

}  // namespace

// The id hashes the fixed seed, the current seconds and 30 random characters. The random part is
// what separates two installations that generate their id within the same second.
std::string ZuGetUniqueId() {
    std::string text = kUniqueIdSeed;
    text += ZuStringConvert(ZuTimeGetSecondsAsLong());
    for (int i = 0; i < 30; ++i) text += kUniqueIdAlphabet[ZuRandI(61)];
    const std::string id = "a1" + ZuUtilsMD5(text);
    ZuTraceScope trace(kTraceFile, "ZuGetUniqueId", 0, id);
    return id;
}

// ---- names ----

const char* ZuApp::getConfigParamShortName(ConfigParam p) {
    return info(p).shortName;
}
std::string ZuApp::getConfigParamLongName(ConfigParam p) {
    return info(p).longName;
}
const char* ZuApp::getConfigParamDefault(ConfigParam p) {
    return info(p).defaultValue;
}

// Unlike info(), an out-of-range value gives an empty name here and not the first entry.
const char* ZuApp::getServiceParamName(ServiceParam p) {
    const auto i = static_cast<int32_t>(p);
    return (i >= 0 && i < kZuServiceParamCount) ? kServiceParamNames[i] : "";
}

std::string ZuApp::getPlayerItemConfigParamName(const std::string& id) {
    return "player_item_" + id;
}
std::string ZuApp::getPlayerItemConfigParamName(long id) {
    return getPlayerItemConfigParamName(ZuStringConvert(id));
}
std::string ZuApp::getPlayerFreeParamName(const std::string& text) {
    return "player_free_" + text;
}
// The extra "product_" keeps numeric products apart from free-text names: 7 gives
// player_free_product_7, while the text "7" gives player_free_7.
std::string ZuApp::getPlayerFreeParamName(long productId) {
    return "player_free_product_" + ZuStringConvert(productId);
}
// Level 12 with key "score" gives level_info_12_score. The underscore after the number keeps level
// 1 and level 12 from sharing a prefix that ends the same way.
std::string ZuApp::getLevelConfigParamName(long levelId, const std::string& key) {
    return std::string(info(ConfigParam::level_info_).longName) + ZuStringConvert(levelId) + "_" +
           key;
}

// ---- the document ----

std::string ZuApp::getConfigFilename() const {
    return eng::Files::get().writableDir() + kConfigFileName;
}

bool ZuApp::keepAsideUnreadableConfig(const std::string& path, const char* why) {
    // Seconds alone could collide when two bad starts happen within one second.
    std::string aside = path + ".unreadable-" + ZuStringConvert(ZuTimeGetSecondsAsLong());
    for (int n = 1; eng::Files::get().exists(aside) && n < 100; ++n) {
        aside = path + ".unreadable-" + ZuStringConvert(ZuTimeGetSecondsAsLong()) + "-" +
                ZuStringConvert(n);
    }
    // The player's progress is gone from their point of view: they are told, once.
    configNotice = ConfigNotice::setAside;
    if (std::rename(path.c_str(), aside.c_str()) != 0) {
        configTroubleText = "config file " + path + " " + why +
                            " and cannot be moved aside; starting from defaults";
        eng::log("%s", configTroubleText.c_str());
        return false;
    }
    configTroubleText =
        "config file " + path + " " + why + "; kept as " + aside + ", starting from defaults";
    eng::log("%s", configTroubleText.c_str());
    return true;
}

void ZuApp::configNoticeShow() {
    // A dialog over a sliding one, a loading level or the start-up bar would be lost among
    // them; the notice waits for a quiet screen.
    if (configNotice == ConfigNotice::none || !mDialogLayer || !dialogs.empty() || progressActive ||
        levelTransition || serviceLock > 0) {
        return;
    }
    if (configNotice == ConfigNotice::saveFailed) {
        errorDialog("configSaveFailed");
    } else {
        errorDialog("configSetAside");
    }
    configNotice = ConfigNotice::none;
}

namespace {

// The temporary file of an atomic write of the configuration or of a level file
// (".config.1.6.xml.tmp.X", ".level_12.xml.tmp.X").
bool isStaleTemporaryFile(const char* name) {
    const std::string prefix = std::string(".") + ZuApp::kConfigFileName + ".tmp.";
    if (std::strncmp(name, prefix.c_str(), prefix.size()) == 0) return true;
    constexpr const char kLevel[] = ".level_";
    if (std::strncmp(name, kLevel, sizeof kLevel - 1) != 0) return false;
    const char* at = name + sizeof kLevel - 1;
    if (!std::isdigit(static_cast<unsigned char>(*at))) return false;
    while (std::isdigit(static_cast<unsigned char>(*at))) ++at;
    return std::strncmp(at, ".xml.tmp.", 9) == 0;
}

// A write cut short by a crash leaves its temporary file behind; nothing else will ever
// remove it.
void removeStaleTemporaryFiles(const std::string& dir) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return;
    std::vector<std::string> stale;
    while (const dirent* e = ::readdir(d)) {
        if (isStaleTemporaryFile(e->d_name)) stale.push_back(e->d_name);
    }
    ::closedir(d);
    for (const auto& name : stale) std::remove((dir + name).c_str());
}

}  // namespace

// Loads on the first call and returns at once afterwards. On every path config ends up non-null,
// which configRoot relies on when it dereferences it.
void ZuApp::readConfig() {
    if (config) return;
    // Created before anything can fail, so each early return below leaves an empty document and
    // the load is not attempted again.
    config = std::make_unique<ZuXml>();
    // Without a writable directory a relative name would be looked up among the packaged
    // files and written wherever the process happens to run.
    if (eng::Files::get().writableDir().empty()) {
        eng::log("no writable directory: the configuration lives in memory only");
        return;
    }
    removeStaleTemporaryFiles(eng::Files::get().writableDir());
    const std::string path = getConfigFilename();
    // A missing file is the normal first start: nothing is moved aside and the defaults apply.
    if (!eng::Files::get().exists(path)) return;
    std::vector<uint8_t> bytes;
    if (!eng::Files::get().readAll(path, bytes)) {
        keepAsideUnreadableConfig(path, "cannot be read");
        return;
    }
    // The document's own reader forgives malformed input; here a half-read file must not
    // pass for the player's state, so the parser's verdict is checked.
    ZuSAXDelegator delegator(config.get());
    eng::SaxParser parser(delegator);
    const bool parsed = parser.parse(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Both conditions are needed, since a well-formed document with some other top element parses
    // without error yet carries no parameters.
    if (parsed && config->getRootNode()->getChildByType(kConfigElement)) return;
    // The delegator fills the tree while parsing, so a failed parse can leave some parameters
    // behind. Dropping the tree keeps the next setter from saving that fragment as the full state.
    config = std::make_unique<ZuXml>();
    keepAsideUnreadableConfig(path, parsed ? "holds no configuration" : "is not well-formed");
}

bool ZuApp::writeConfig() {
    configWritePending = false;
    if (!config || eng::Files::get().writableDir().empty()) return false;
    const std::string path = getConfigFilename();
    std::string why;
    if (eng::Files::get().writeAtomic(path, config->getRootNode()->getFlattenValue(),
                                      kConfigFileMode, &why)) {
        if (configWriteFailing) {
            eng::log("config file %s saved again", path.c_str());
            configWriteFailing = false;
            configTroubleText.clear();
            if (configNotice == ConfigNotice::saveFailed) configNotice = ConfigNotice::none;
        }
        return true;
    }
    eng::log("can not create file %s", path.c_str());
    if (!configWriteFailing) {
        configWriteFailing = true;
        configTroubleText = "config file " + path + " cannot be saved (" + why +
                            "); the game goes on and tries again at the next change";
        configNotice = ConfigNotice::saveFailed;
    }
    return false;
}

// With create false, null means that nothing has been stored yet, so plain reads do not add an
// element to the document.
ZuXmlNode* ZuApp::configRoot(bool create) {
    readConfig();
    ZuXmlNode* root = config->getRootNode()->getChildByType(kConfigElement);
    if (!root && create) root = config->getRootNode()->appendChild(kConfigElement);
    return root;
}

// The node belongs to the document and must not be deleted by the caller. Null means never stored,
// which differs from a stored empty value.
ZuXmlNode* ZuApp::getConfigParam(const std::string& name) {
    ZuXmlNode* root = configRoot(false);
    return root ? root->getChildByType(name) : nullptr;
}

ZuXmlNode* ZuApp::getOrCreateConfigParam(const std::string& name) {
    ZuXmlNode* root = configRoot(true);
    ZuXmlNode* node = root->getChildByType(name);
    return node ? node : root->appendChild(name);
}

// Lookup by free name has no default: an absent parameter and an empty one both give an empty
// string.
std::string ZuApp::getConfigParamAsString(const std::string& name) {
    const ZuXmlNode* node = getConfigParam(name);
    return node ? node->getValue() : std::string();
}

long ZuApp::getConfigParamAsLong(const std::string& name) {
    const ZuXmlNode* node = getConfigParam(name);
    return node ? clampConfigNumber(ZuStringToLong(node->getValue())) : 0;
}

void ZuApp::setConfigParam(const std::string& name, const std::string& text) {
    getOrCreateConfigParam(name)->setValue(text);
    saveConfigSoon();
}

void ZuApp::saveConfigSoon() {
    configWritePending = true;
    // Start-up and a level's end change dozens of values in one frame; the file is
    // rewritten (and synced) once for all of them, still before the frame is over.
    const eng::Ref<Handle> self = handle;
    const std::string key = "config " + std::to_string(reinterpret_cast<uintptr_t>(this));
    const bool later = eng::ticker().atFrameEnd(key, [self] {
        if (self->app && self->app->configWritePending) self->app->writeConfig();
    });
    if (!later) writeConfig();
}

void ZuApp::setConfigParam(const std::string& name, long n) {
    setConfigParam(name, ZuStringConvert(n));
}

// ---- enumerated parameters ----

std::string ZuApp::getConfigParamAsString(ConfigParam p) {
    // The default replaces only an absent node; a value stored as empty is returned as empty.
    const ZuXmlNode* node = getConfigParam(info(p).longName);
    return node ? node->getValue() : std::string(info(p).defaultValue);
}

long ZuApp::getConfigParamAsLong(ConfigParam p) {
    return clampConfigNumber(ZuStringToLong(getConfigParamAsString(p)), lowestOf(p));
}

void ZuApp::setConfigParam(ConfigParam p, const std::string& text) {
    setConfigParam(std::string(info(p).longName), text);
}

void ZuApp::setConfigParam(ConfigParam p, long n) {
    setConfigParam(std::string(info(p).longName), n);
}

// A missing attribute leaves the stored value alone, so partial nodes update only what they carry.
// An attribute levelId="4" is saved under player_levelId.
void ZuApp::setConfigParamFromXmlNodeAttr(ConfigParam p, const ZuXmlNode* node) {
    if (!node || !node->hasAttr(info(p).shortName)) return;
    setConfigParam(p, node->getAttrValue(info(p).shortName));
}

std::string ZuApp::getServiceParam(ServiceParam p) {
    switch (p) {
        case ServiceParam::os:
            return "android";
        case ServiceParam::version:
            return appVersion;
        case ServiceParam::device_id:
            // The identifier is generated on first request and stored right away, so later calls
            // return the same one. The test is for the node's presence, not for its text.
            if (!getConfigParam(getServiceParamName(p))) {
                setConfigParam(getServiceParamName(p), ZuGetUniqueId());
            }
            return getConfigParamAsString(getServiceParamName(p));
        default:
            // Service parameters have no defaults; one that was never set reads as an empty
            // string.
            return getConfigParamAsString(getServiceParamName(p));
    }
}

void ZuApp::setServiceParam(ServiceParam p, const std::string& text) {
    // The two derived values are never stored: a stored one would shadow nothing but
    // would still be written to the file.
    if (p == ServiceParam::os || p == ServiceParam::version) return;
    setConfigParam(getServiceParamName(p), text);
}

// ---- convenience accessors ----

long ZuApp::getPlayerFreeParamValue(long productId) {
    return getConfigParamAsLong(getPlayerFreeParamName(productId));
}
long ZuApp::getPlayerFreeParamValue(const std::string& text) {
    return getConfigParamAsLong(getPlayerFreeParamName(text));
}
long ZuApp::getMaxLevel() {
    return getConfigParamAsLong(ConfigParam::max_level);
}
void ZuApp::setMaxLevel(long level) {
    setConfigParam(ConfigParam::max_level, level);
}
long ZuApp::getMaxWorld() {
    return getConfigParamAsLong(ConfigParam::max_world);
}
void ZuApp::setMaxWorld(long world) {
    setConfigParam(ConfigParam::max_world, world);
}
long ZuApp::playerGetLevelId() {
    return getConfigParamAsLong(ConfigParam::levelId);
}
// Lives are the sum of two separately stored counters; with nothing saved that is 0 + 5 = 5. Coins
// below work alike, starting at 1000 + 0.
long ZuApp::playerGetNbLives() {
    return getConfigParamAsLong(ConfigParam::creditsBonus) +
           getConfigParamAsLong(ConfigParam::localLives);
}
long ZuApp::playerGetNbCoins() {
    return getConfigParamAsLong(ConfigParam::virtualCurrency) +
           getConfigParamAsLong(ConfigParam::localVirtualCurrency);
}

// Turns a stored file name into one that can be opened, or returns an empty string when the name
// is refused or no such file exists.
std::string ZuApp::getDataFileFromConfig(ConfigParam p) {
    std::string name = getConfigParamAsString(p);
    const eng::Files& files = eng::Files::get();
    // The name is checked before it is joined to the writable directory, so that a stored value
    // cannot lead outside it.
    if (!eng::Files::isPlainRelative(name)) {
        eng::log("Invalid filename %s", name.c_str());
        return "";
    }
    // The packaged copy wins: if world.xml is in the bundle its name is returned unchanged,
    // otherwise the writable directory is put in front and that path must exist.
    if (!files.existsInBundle(name)) name = files.writableDir() + name;
    if (!files.exists(name)) {
        eng::log("Invalid filename %s", name.c_str());
        return "";
    }
    return name;
}
