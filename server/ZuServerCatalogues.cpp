// Catalogues: the shop, the world, level definitions by id and the language files, all
// from the content folder. Anyone may read them; a caller that names an installation must
// prove it, and then gets its player record with the shop.
#include "ZuServer.h"
#include "utils/ZuString.h"

namespace {

// The installation check of a call that may also come before registration.
bool checkOptionalAuth(const ZuServerRequest& req, ZuServerContext& ctx, ZuServerAuth& auth,
                       ZuServerAnswer& failure) {
    // Success covers two cases, so a caller that wants the player must still look at auth.status;
    // playerId stays 0 for an anonymous call.
    auth = ZuServerAuthenticate(req, ctx.storage);
    if (auth.status == ZuServerAuth::Status::Anonymous || auth.status == ZuServerAuth::Status::Player)
        return true;
    failure = ZuServerAuthFailure(auth.status);
    return false;
}

}  // namespace

ZuServerAnswer ZuServerShop(const ZuServerRequest& req, ZuServerContext& ctx) {
    ZuServerAuth auth;
    ZuServerAnswer failure;
    if (!checkOptionalAuth(req, ctx, auth, failure)) return failure;
    // Holding the shared pointer keeps this snapshot alive until the answer is built, even if the
    // store swaps in a newer one meanwhile.
    auto content = ctx.content.current(req.now);
    // A copy, because the player element may be appended to it and the snapshot is shared with
    // other requests.
    ZuXmlNode root = content->shop;
    // If the record cannot be loaded the whole call fails; the shop is not sent without the player
    // it should carry.
    if (auth.status == ZuServerAuth::Status::Player &&
        !ZuServerAppendLoadedPlayer(root, auth.playerId, ctx, req.now, *content, failure))
        return failure;
    return ZuServerAnswer::xml(root);
}

ZuServerAnswer ZuServerWorld(const ZuServerRequest& req, ZuServerContext& ctx) {
    ZuServerAuth auth;
    ZuServerAnswer failure;
    if (!checkOptionalAuth(req, ctx, auth, failure)) return failure;
    auto content = ctx.content.current(req.now);
    ZuServerAnswer a;
    // The text was serialized when the content was loaded, so no XML is built here. The check
    // above only turns away bad credentials; the world is the same for everyone.
    a.body = content->worldBody;
    return a;
}

ZuServerAnswer ZuServerLevels(const ZuServerRequest& req, ZuServerContext& ctx) {
    ZuServerAuth auth;
    ZuServerAnswer failure;
    if (!checkOptionalAuth(req, ctx, auth, failure)) return failure;
    std::vector<long> ids;
    for (const std::string& piece : ZuStringSplit(req.param("id_levels"), ',')) {
        // "3,,5" and a trailing comma are accepted, but one piece that is not a number, as in
        // "3,x", refuses the whole request.
        if (piece.empty()) continue;
        auto id = ZuServerParseId(piece);
        if (!id) return ZuServerErrorAnswer(400, kZuServerErrorBadRequest, "id_levels must be level numbers joined by ','");
        ids.push_back(*id);
    }
    auto content = ctx.content.current(req.now);
    ZuXmlNode root("root");
    ZuXmlNode* levels = root.appendChild("levels");
    std::vector<long> sent;
    for (long id : ids) {
        auto l = content->levels.find(id);
        // Ids without a definition are left out without an error, so the answer can hold fewer
        // levels than were asked for.
        if (l == content->levels.end()) continue;
        bool already = false;
        // Repeats are dropped and the order of the request is kept: "7,5,7" sends 7, then 5.
        for (long s : sent) already = already || s == id;
        if (already) continue;
        sent.push_back(id);
        levels->children.push_back(l->second);
    }
    return ZuServerAnswer::xml(root);
}

ZuServerAnswer ZuServerLanguages(const ZuServerRequest& req, ZuServerContext& ctx) {
    auto content = ctx.content.current(req.now);
    // The lookup falls back to English and then to the first language, so the 404 means that no
    // language was loaded at all.
    const ZuServerLanguage* lang = content->language(req.param("code_langue"));
    if (!lang) return ZuServerErrorAnswer(404, kZuServerErrorNotFound, "no language file is served");
    ZuXmlNode root("root");
    ZuXmlNode* l = root.appendChild("languages")->appendChild("language");
    l->setAttrValue("id", lang->id);
    l->setAttrValue("md5", lang->md5);
    l->appendChild("code")->setValue(lang->code);
    // The last part of this address is the key of content->texts, which ZuServerLanguageFile cuts
    // out of the path again; the two must stay in step.
    l->appendChild("file")->setValue(req.baseUrl + "/m/seed/" + lang->file);
    return ZuServerAnswer::xml(root);
}

ZuServerAnswer ZuServerLanguageFile(const ZuServerRequest& req, ZuServerContext& ctx) {
    auto content = ctx.content.current(req.now);
    // Only the part after the last '/' counts, and it is looked up among the loaded texts, never
    // opened as a file, so a request cannot reach anything else in the folder.
    std::string name = req.path.substr(req.path.rfind('/') + 1);
    auto t = content->texts.find(name);
    if (t == content->texts.end()) return ZuServerErrorAnswer(404, kZuServerErrorNotFound, "no such language file");
    ZuServerAnswer a;
    a.body = t->second;
    return a;
}
