// Settling a level that stopped: the result record for the game server, the boosters
// spent, the win/lose balance, the stars, the coins of a first win, the life given back,
// the next level unlocked and the product that comes with it.
#include <algorithm>

#include "engine/Log.h"
#include "engine/Stage.h"
#include "ui/ZuApp.h"
#include "ui/ZuTrack.h"
#include "utils/ZuString.h"
#include "utils/ZuTime.h"
#include "utils/ZuUtilsTrace.h"
#include "utils/ZuXml.h"

namespace {

constexpr const char* kTraceFile = "ui/ZuAppLevelEnd";
constexpr long kIdPart = 1234;

// Products that give a booster product three free uses in every level.
struct FreeUses {
    long booster;
    long giver;
};
constexpr FreeUses kFreeUses[] = {{6, 13}, {8, 15}};
constexpr long kFreeUsesPerLevel = 3;

// 1 below t2, 2 from t2, 3 from t3; a missing threshold is never reached.
long starsOf(long score, const std::vector<int32_t>& paliers) {
    if (paliers.size() >= 3 && score >= paliers[2]) return 3;
    if (paliers.size() >= 2 && score >= paliers[1]) return 2;
    return 1;
}

void addNumber(ZuXmlNode& parent, const char* name, long value) {
    parent.appendChild(name)->setValue(value);
}

}  // namespace

void ZuApp::setFlushItemUsed(ZuXmlNode& node, const ZuLevelResult& result) {
    for (const auto& slot : result.boosters) {
        for (long date : slot.dates) {
            ZuXmlNode* item = node.appendArrayItem();
            item->appendChild("id")->setValue(slot.kind);
            addNumber(*item, "date", date);
        }
    }
}

void ZuApp::updateItemUsedParams(const ZuLevelResult& result) {
    for (const auto& slot : result.boosters) {
        long uses = static_cast<long>(slot.dates.size());
        for (const auto& free : kFreeUses) {
            if (slot.productId == free.booster && isProductPurchased(free.giver)) {
                uses -= kFreeUsesPerLevel;
            }
        }
        const long freeCount = getPlayerFreeParamValue(slot.productId);
        if (freeCount > 0 && uses > 0) {
            setConfigParam(getPlayerFreeParamName(slot.productId),
                           freeCount - std::min(uses, freeCount));
            uses -= freeCount;
        }
        if (uses <= 0) continue;
        const std::string item = getPlayerItemConfigParamName(slot.kind);
        setConfigParam(item, getConfigParamAsLong(item) - uses);
    }
}

void ZuApp::levelEnd() {
    ZuLevelResult result;
    // A level left before its first move leaves no trace; a level is settled only once
    // (the back key during the win banner must not settle it again).
    if (!levelGetResult(result) || result.movesPlayed == 0 || levelSettled) return;
    ZuTraceScope trace(kTraceFile, "levelEnd", 0, ZuStringConvert(currentLevelId));
    levelSettled = true;
    ZuTrack("levelEnd", "", "");

    const long flushId = getConfigParamAsLong(ConfigParam::flush_id);
    ZuXmlNode* record = getOrCreateConfigParam("flush_data")->appendArrayItem();
    addNumber(*record, "flush_id", flushId);
    record->appendChild("type")->setValue("game_end");
    ZuXmlNode* data = record->appendChild("data");
    addNumber(*data, "id_level", currentLevelId);
    addNumber(*data, "id_version", result.levelVersion);
    addNumber(*data, "type_life", result.lifeTaken ? 0 : 1);
    addNumber(*data, "id_part", kIdPart);
    addNumber(*data, "date_start", static_cast<long>(result.startTime));
    addNumber(*data, "date_fin", ZuTimeGetSecondsAsLong());
    addNumber(*data, "score_infos_in_game", result.inGameScore);
    addNumber(*data, "score_infos_total", result.score);
    addNumber(*data, "framerate", static_cast<long>(eng::Stage::get().frameInterval()));
    addNumber(*data, "remaining_strokes", result.remainingStrokes);
    addNumber(*data, "win", result.won ? 1 : 0);
    setFlushItemUsed(*data->appendChild("item_used"), result);
    // Also writes the file with the new record.
    setConfigParam(ConfigParam::flush_id, flushId + 1);
    queueService(ServiceWebFlush);
    queueService(ServiceWebAppOpen);
    queueService(ServiceWebDownloadWorld);

    updateItemUsedParams(result);
    const std::string balance = getLevelConfigParamName(currentLevelId, "nbWinLose");
    setConfigParam(balance, getConfigParamAsLong(balance) + (result.won ? 1 : -1));

    if (!result.won) {
        ZuTrack("levelLost", ZuStringConvert(currentLevelId), "");
        return;
    }
    ZuTrack("levelWon", ZuStringConvert(currentLevelId), "");
    ZuLevelInfo* info = getLevelInfo(currentLevelId);
    const std::string starsName = getLevelConfigParamName(currentLevelId, "nbStars");
    const long before = getConfigParamAsLong(starsName);
    if (before == 0 && info) {
        setConfigParam(ConfigParam::virtualCurrency,
                       getConfigParamAsLong(ConfigParam::virtualCurrency) + info->reward);
        worldsViewUpdateCoins();
    }
    const ZuLevelInfo* thresholds = currentLevelInfo ? currentLevelInfo : info;
    const long stars =
        starsOf(result.score, thresholds ? thresholds->paliers : std::vector<int32_t>{});
    if (stars > before) {
        setConfigParam(starsName, stars);
        if (info) {
            info->nbStars = static_cast<int32_t>(std::max<long>(info->nbStars, stars));
            levelUpdateState(info);
        }
    }
    playerIncreaseLifeCount(result.lifeTaken);
    if (currentLevelId < getLevelCount() && unlockLevel(currentLevelId + 1) && info &&
        info->shopElementId != -1 && getProduct(info->shopElementId)) {
        pendingRewardProduct = info->shopElementId;
        // Kept in the file too: the unlock that earned it happens only once, so a reward
        // held in memory alone would be lost with the application.
        setConfigParam(kPendingRewardParam, pendingRewardProduct);
    }
}
