// Results: the flush uploads the records the game keeps until the server has taken them —
// level ends ("game_end", with the boosters used) and coin purchases ("buy_vc"). Each record
// is applied once by its flush id, in its own transaction, so a record sent again (the
// answer was lost, the server was killed after the commit) is answered but not applied again.
#include <nlohmann/json.hpp>

#include "ZuServer.h"
#include "ZuServerLog.h"
#include "utils/ZuUtilsMD5.h"

using nlohmann::json;

namespace {

constexpr long kMaxRecords = 1000;

// A whole number given as a JSON number or as decimal text.
bool wholeNumber(const json& v, long& out) {
    if (v.is_number_integer()) {
        out = v.get<long>();
        return true;
    }
    if (v.is_string()) {
        auto id = ZuServerParseId(v.get<std::string>());
        if (id) out = *id;
        return id.has_value();
    }
    return false;
}

long field(const json& data, const char* name, long fallback = 0) {
    long n = fallback;
    if (data.is_object() && data.contains(name)) wholeNumber(data[name], n);
    return n;
}

struct Verdict {
    bool ok = false;
    std::string error;  // when not ok: the record is refused without retry
};

long starsFor(long score, bool win, const ZuServerLevelRule& rule) {
    if (!win) return 0;
    long stars = 0;
    for (long threshold : rule.paliers)
        if (threshold > 0 && score >= threshold) ++stars;
    if (stars < 1) stars = 1;
    return stars > 3 ? 3 : stars;
}

Verdict gameEnd(const json& data, const ZuServerContent& content, ZuServerRecordEffect& e) {
    long level = field(data, "id_level");
    auto rule = content.levelRules.find(level);
    if (rule == content.levelRules.end()) return {false, "unknown level"};
    e.levelId = level;
    e.win = field(data, "win") == 1;
    e.score = field(data, "score_infos_total");
    if (e.score < 0) e.score = 0;
    e.stars = starsFor(e.score, e.win, rule->second);
    e.firstWinCoins = rule->second.reward;
    // A bonus life (type_life 1) spent on a lost level is gone; a win gives it back.
    if (field(data, "type_life") == 1 && !e.win) e.livesDelta = -1;
    if (data.contains("item_used")) {
        const json& used = data["item_used"];
        if (!used.is_array()) return {false, "item_used is not a list"};
        for (const json& u : used) {
            long kind = 0;
            if (!u.is_object() || !u.contains("id") || !wholeNumber(u["id"], kind))
                return {false, "an item_used entry has no booster id"};
            e.itemDeltas[kind] -= 1;
        }
    }
    return {true, ""};
}

Verdict buyVc(const json& data, const ZuServerContent& content, const std::string& deviceId,
              ZuServerRecordEffect& e) {
    if (!data.is_object() || !data.contains("id_produit")) return {false, "no product"};
    const json& idValue = data["id_produit"];
    long product = 0;
    if (!wholeNumber(idValue, product)) return {false, "the product id is not a number"};
    std::string idText = idValue.is_string() ? idValue.get<std::string>() : std::to_string(product);
    auto rule = content.products.find(product);
    if (rule == content.products.end() || rule->second.price < 0)
        return {false, "this product cannot be bought with coins"};
    std::string signature = data.contains("signature") && data["signature"].is_string()
                                ? data["signature"].get<std::string>()
                                : "";
    if (signature != ZuUtilsMD5(ZuUtilsMD5(idText + deviceId))) return {false, "bad signature"};
    e.coinsDelta = -rule->second.price;
    if (rule->second.categoryId == 1) e.itemDeltas[rule->second.foreignKey] += 1;
    return {true, ""};
}

ZuXmlNode* addResult(ZuXmlNode& results, long flushId, bool success, bool retry, const std::string& error) {
    ZuXmlNode* r = results.appendChild("result");
    r->setAttrValue("flush_id", flushId);
    r->setAttrValue("success", success ? 1L : 0L);
    if (!success) {
        r->setAttrValue("need_retry", retry ? 1L : 0L);
        r->appendChild("error_msg")->setValue(error);
    }
    return r;
}

}  // namespace

ZuServerAnswer ZuServerFlush(const ZuServerRequest& req, ZuServerContext& ctx) {
    ZuServerAuth auth = ZuServerAuthenticate(req, ctx.storage);
    if (auth.status != ZuServerAuth::Status::Player) return ZuServerAuthFailure(auth.status);

    auto dataField = req.form.find("data");
    if (dataField == req.form.end())
        return ZuServerErrorAnswer(400, kZuServerErrorBadRequest, "the body has no data field");
    json payload = json::parse(dataField->second, nullptr, false);
    if (payload.is_discarded() || !payload.is_object() || !payload.contains("flush_data") ||
        !payload["flush_data"].is_array())
        return ZuServerErrorAnswer(400, kZuServerErrorBadRequest,
                                   "data is not the results JSON (an object with a flush_data list)");
    const json& records = payload["flush_data"];
    if (static_cast<long>(records.size()) > kMaxRecords)
        return ZuServerErrorAnswer(413, kZuServerErrorTooLarge, "too many records in one flush");
    // Every record must at least carry its flush id and type before anything is applied:
    // a payload we cannot answer record by record changes nothing.
    for (const json& r : records) {
        long id = 0;
        if (!r.is_object() || !r.contains("flush_id") || !wholeNumber(r["flush_id"], id) ||
            !r.contains("type") || !r["type"].is_string())
            return ZuServerErrorAnswer(400, kZuServerErrorBadRequest,
                                       "every record needs a numeric flush_id and a type");
    }

    bool failed = false;
    auto player = ctx.storage.loadPlayer(auth.playerId, failed);
    if (!player) return ZuServerAuthFailure(failed ? ZuServerAuth::Status::Failed : ZuServerAuth::Status::Refused);
    auto content = ctx.content.current(req.now);

    ZuXmlNode root("root");
    ZuXmlNode* results = root.appendChild("flush_results");
    for (const json& r : records) {
        ZuServerRecordEffect e;
        wholeNumber(r["flush_id"], e.flushId);
        e.type = r["type"].get<std::string>();
        e.record = r.dump(-1, ' ', false, json::error_handler_t::replace);
        e.now = req.now;
        static const json kNoData = json::object();
        const json& data = r.contains("data") ? r["data"] : kNoData;
        Verdict v;
        if (e.type == "game_end")
            v = gameEnd(data, *content, e);
        else if (e.type == "buy_vc")
            v = buyVc(data, *content, player->deviceId, e);
        else
            v = {false, "unknown record type"};
        if (!v.ok) {
            // Kept on the device it would hold back the player's record for ever; refused
            // without retry, the game drops it and logs why.
            addResult(*results, e.flushId, false, false, v.error);
            continue;
        }
        ZuServerApplyResult applied = ctx.storage.applyRecord(auth.playerId, e);
        switch (applied.outcome) {
        case ZuServerApplyOutcome::Applied: addResult(*results, e.flushId, true, false, ""); break;
        case ZuServerApplyOutcome::Refused: addResult(*results, e.flushId, false, false, "not enough coins"); break;
        case ZuServerApplyOutcome::Failed: addResult(*results, e.flushId, false, true, "the server is busy, send it again"); break;
        }
    }
    ZuServerAnswer failure;
    if (!ZuServerAppendLoadedPlayer(root, auth.playerId, ctx, req.now, *content, failure)) return failure;
    return ZuServerAnswer::xml(root);
}
