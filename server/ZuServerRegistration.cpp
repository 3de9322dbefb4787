// Registration: a new installation gets its id and key on its first app open; later app
// opens check them and hand back the player, the version block and the app checks.
#include <cctype>

#include "ZuServer.h"
#include "ZuServerLog.h"
#include "utils/ZuString.h"

bool ZuServerAppendRegistration(ZuXmlNode& root, long playerId, const std::string& key, ZuServerContext& ctx,
                                const ZuServerRequest& req, const ZuServerContent& content,
                                ZuServerAnswer& failure) {
    root.appendChild("id_inscri")->setValue(playerId);
    root.appendChild("zu_key")->setValue(key);
    return ZuServerAppendLoadedPlayer(root, playerId, ctx, req.now, content, failure);
}

namespace {

constexpr size_t kMaxDeviceId = 64;

// Dotted versions compared number by number: "1.10" is newer than "1.9".
int compareVersions(const std::string& a, const std::string& b) {
    auto split = [](const std::string& t) {
        std::vector<long> out;
        for (const auto& piece : ZuStringSplit(t, '.')) out.push_back(ZuStringToLong(piece));
        return out;
    };
    std::vector<long> x = split(a), y = split(b);
    size_t n = x.size() > y.size() ? x.size() : y.size();
    for (size_t i = 0; i < n; ++i) {
        long p = i < x.size() ? x[i] : 0, q = i < y.size() ? y[i] : 0;
        if (p != q) return p < q ? -1 : 1;
    }
    return 0;
}

bool validDeviceId(const std::string& id) {
    if (id.empty() || id.size() > kMaxDeviceId) return false;
    for (char c : id)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.')) return false;
    return true;
}

void appendVersion(ZuXmlNode& root, const ZuServerRequest& req, const ZuServerSettings& s) {
    std::string mine = ZuServerAsciiText(req.param("version"), 32);
    std::string last = s.lastVersion.empty() ? mine : s.lastVersion;
    ZuXmlNode* v = root.appendChild("version");
    v->setAttrValue("last_version", last);
    v->setAttrValue("update_available", compareVersions(mine, last) < 0 ? 1L : 0L);
    bool mandatory = !s.minVersion.empty() && compareVersions(mine, s.minVersion) < 0;
    v->setAttrValue("update_mandatory", mandatory ? 1L : 0L);
}

// A fresh installation for this device: its id and a new key (only the key's digest is kept).
ZuServerAnswer registerInstallation(const ZuServerRequest& req, ZuServerContext& ctx, bool appOpen) {
    std::string device = req.param("device_id");
    if (!validDeviceId(device))
        return ZuServerErrorAnswer(400, kZuServerErrorBadRequest,
                                   "device_id must be 1 to 64 letters, digits, '-', '_' or '.'");
    std::string key = ZuServerAuthNewKey();
    if (key.empty()) return ZuServerErrorAnswer(503, kZuServerErrorUnavailable, "no random key could be made");
    ZuServerNewPlayer np;
    np.keyHash = ZuServerAuthHash(key);
    np.deviceId = device;
    np.os = ZuServerAsciiText(req.param("os"), 32);
    np.appVersion = ZuServerAsciiText(req.param("version"), 32);
    np.now = req.now;
    np.coins = ctx.settings.startCoins;
    auto id = ctx.storage.createPlayer(np);
    if (!id) return ZuServerAuthFailure(ZuServerAuth::Status::Failed);
    auto content = ctx.content.current(req.now);
    ZuXmlNode root("root");
    ZuServerAnswer failure;
    if (!ZuServerAppendRegistration(root, *id, key, ctx, req, *content, failure)) return failure;
    if (appOpen) {
        appendVersion(root, req, ctx.settings);
        root.appendChild("checkApp");
        root.appendChild("errors");
    }
    return ZuServerAnswer::xml(root);
}

}  // namespace

ZuServerAnswer ZuServerAppOpen(const ZuServerRequest& req, ZuServerContext& ctx) {
    ZuServerAuth auth = ZuServerAuthenticate(req, ctx.storage);
    switch (auth.status) {
    case ZuServerAuth::Status::Anonymous: return registerInstallation(req, ctx, true);
    case ZuServerAuth::Status::Refused:
        // Said in the answer's own terms, so a linked game re-associates; an answer without
        // "id_inscri" changes nothing on the device.
        return ZuServerErrorAnswer(200, kZuServerErrorInstallation, "unknown installation or wrong key");
    case ZuServerAuth::Status::Player: break;
    default: return ZuServerAuthFailure(auth.status);
    }
    ctx.storage.touchPlayer(auth.playerId, req.now, ZuServerAsciiText(req.param("os"), 32),
                            ZuServerAsciiText(req.param("version"), 32));
    auto content = ctx.content.current(req.now);
    ZuXmlNode root("root");
    ZuServerAnswer failure;
    // The key is the one the caller has just proved it holds; the game stores whatever the
    // block says, so leaving it out would wipe the key on the device.
    if (!ZuServerAppendRegistration(root, auth.playerId, req.param("zu_auth_key"), ctx, req, *content, failure))
        return failure;
    appendVersion(root, req, ctx.settings);
    root.appendChild("checkApp");
    ZuXmlNode* errors = root.appendChild("errors");
    const ZuXmlNode* player = root.getChildByType("player");
    // A linked player whose token is missing, expired or not its account's logs in again;
    // a database that cannot be asked right now is no reason to send it there.
    if (player && player->getAttrValue("isVirtualUser", 1L) == 0 &&
        ZuServerAccessTokenCheck(req.param("access_token"), auth.playerId, req.now, ctx.storage) ==
            ZuServerTokenCheck::Refused) {
        ZuXmlNode* e = errors->appendChild("error");
        e->appendChild("error_code")->setValue(static_cast<long>(kZuServerErrorSocialLogin));
        e->appendChild("error_msg")->setValue("the linked account needs a new social login");
    }
    return ZuServerAnswer::xml(root);
}

ZuServerAnswer ZuServerAppReassociate(const ZuServerRequest& req, ZuServerContext& ctx) {
    // Only the device id comes with this call. Handing an existing installation's data to
    // whoever names its device id would give any player's progress away, so the device
    // gets a fresh installation; a linked player's progress comes back through the link.
    return registerInstallation(req, ctx, false);
}
