// Pieces shared by several answers: errors and the player's record.
#include "ZuServer.h"

// Builds root/errors/error with the code and message as child elements. The HTTP status goes only
// to the answer, so the two numbers are chosen separately: 400 and 401 carry different codes,
// while 503 and 500 share one.
ZuServerAnswer ZuServerErrorAnswer(int status, int code, const std::string& message) {
    ZuXmlNode root("root");
    ZuXmlNode* error = root.appendChild("errors")->appendChild("error");
    error->appendChild("error_code")->setValue(static_cast<long>(code));
    error->appendChild("error_msg")->setValue(message);
    return ZuServerAnswer::xml(root, status);
}

// Anonymous counts as a failure only for callers that insist on an installation; the catalogue
// calls let it through before they get here. Player is no failure, so it leaves the switch and
// ends at the 500 below.
ZuServerAnswer ZuServerAuthFailure(ZuServerAuth::Status status) {
    switch (status) {
    case ZuServerAuth::Status::Anonymous:
        return ZuServerErrorAnswer(401, kZuServerErrorInstallation, "this call needs a registered installation");
    case ZuServerAuth::Status::Malformed:
        return ZuServerErrorAnswer(400, kZuServerErrorBadRequest, "zu_auth_id_inscri must be a number, given with zu_auth_key");
    case ZuServerAuth::Status::Refused:
        return ZuServerErrorAnswer(401, kZuServerErrorInstallation, "unknown installation or wrong key");
    case ZuServerAuth::Status::Failed:
        return ZuServerErrorAnswer(503, kZuServerErrorUnavailable, "the server cannot reach its database, try again later");
    case ZuServerAuth::Status::Player:
        break;
    }
    return ZuServerErrorAnswer(500, kZuServerErrorUnavailable, "unexpected");
}

void ZuServerAppendPlayer(ZuXmlNode& root, const ZuServerPlayer& p, const ZuServerContent& content,
                          long now) {
    ZuXmlNode* player = root.appendChild("player");
    // A stored level below 1 is shown as level 1, which also keeps the world number from dropping
    // below 1.
    long level = p.levelId < 1 ? 1 : p.levelId;
    // Ten levels to a world: level 10 gives 9 / 10 + 1 = 1 and level 11 gives 2. From level 231 on
    // the result would be 24 or more, so it is held at 23.
    long world = (level - 1) / 10 + 1;
    if (world > 23) world = 23;
    // Days count from 1: a player created 90000 seconds ago is on day 2. A missing creation time,
    // or one not yet past, gives 1 instead of a zero or negative count.
    long days = p.createdAt > 0 && now > p.createdAt ? (now - p.createdAt) / 86400 + 1 : 1;
    player->setAttrValue("id", p.id);
    player->setAttrValue("isVirtualUser", p.isVirtualUser);
    player->setAttrValue("virtualCurrency", p.coins);
    player->setAttrValue("worldId", world);
    player->setAttrValue("levelId", level);
    player->setAttrValue("universeId", 1L);
    player->setAttrValue("remainingShare", 0L);
    player->setAttrValue("remainingTime", 0L);
    player->setAttrValue("time", 1200L);
    player->setAttrValue("creditsBonus", p.creditsBonus);
    player->setAttrValue("nbStars", p.nbStars);
    player->setAttrValue("nbDays", days);
    player->setAttrValue("pearlsSetId", 0L);
    player->setAttrValue("shipVersion", 0L);
    player->setAttrValue("nbCards", 0L);
    player->setAttrValue("totalCards", 0L);
    // Every booster kind is listed, 0 included, so a booster used up on another device
    // reads 0 here too.
    std::map<long, long> items;
    for (long kind : content.boosterKinds) items[kind] = 0;
    // Held quantities overwrite the zeros, so this loop must come second. A kind the player holds
    // that the shop no longer sells is still listed.
    for (const auto& i : p.items) items[i.first] = i.second;
    ZuXmlNode* list = player->appendChild("items");
    for (const auto& i : items) {
        ZuXmlNode* item = list->appendChild("item");
        item->setAttrValue("id", i.first);
        item->setAttrValue("quantity", i.second);
    }
}

bool ZuServerAppendLoadedPlayer(ZuXmlNode& root, long playerId, ZuServerContext& ctx, long now,
                                const ZuServerContent& content, ZuServerAnswer& failure) {
    bool failed = false;
    auto player = ctx.storage.loadPlayer(playerId, failed);
    if (!player) {
        // An empty result has two causes, and `failed` separates them: a database error answers
        // 503, so the game can retry, while a missing player answers 401. On both paths `root` is
        // left as it was.
        failure = ZuServerAuthFailure(failed ? ZuServerAuth::Status::Failed : ZuServerAuth::Status::Refused);
        return false;
    }
    ZuServerAppendPlayer(root, *player, content, now);
    return true;
}
