// Our own social network behind the game's social calls. A player makes an account with a
// name and a password (login), the game keeps the access token it gets and links its
// installation with fb_connect; friends are made by typing a friend's code. Every other
// social call is proved by the installation's key, and acts for the account that
// installation is linked to, never for an account named in the request.
#include <algorithm>
#include <cctype>

#include "ZuServer.h"
#include "ZuServerVouchers.h"
#include "utils/ZuString.h"

namespace {

constexpr long kTokenLifetime = 90L * 86400;       // an access token, from its login
constexpr long kFriendCodeLifetime = 7L * 86400;   // a friend code, from its making
// Friend codes are 60 bits ("ABCD-EFGH-JKLM"): with millions of codes valid at once a
// guesser still needs about 2^38 tries for any one of them, and each account gets only a
// few unknown codes in a row before its tries are refused for a while.
constexpr int kFriendCodeGroups = 3;
constexpr long kFriendCodeTries = 10;
constexpr long kFriendCodeLock = 15L * 60;
constexpr long kGiftPeriod = 86400;                // one life sent (or asked) per friend and day
constexpr int kRequestsShown = 100;
constexpr size_t kMaxRecipients = 50;  // the game invites at most 45 friends at once
constexpr size_t kMaxNameChars = 24;
constexpr size_t kMinPassword = 8, kMaxPassword = 128;
// Wrong passwords in a row before a name's logins are refused for a while: guessing over
// the network then takes years, and the slow digest is not worked for a locked name.
constexpr long kLoginTries = 5;
constexpr long kLoginLock = 15L * 60;

std::string pictureUrl(const ZuServerRequest& req, long accountId) {
    return req.baseUrl + "/m/picture/" + std::to_string(accountId) + ".png";
}

void appendAccount(ZuXmlNode& parent, const std::string& type, long id, const std::string& name,
                   const ZuServerRequest& req) {
    ZuXmlNode* a = parent.appendChild(type);
    a->setAttrValue("id", id);
    a->setAttrValue("name", name);
    a->setAttrValue("img", pictureUrl(req, id));
}

ZuServerAnswer unavailable() {
    return ZuServerAuthFailure(ZuServerAuth::Status::Failed);
}

// The digest an access token is kept and looked up by.
std::string tokenDigest(const std::string& token) { return ZuServerAuthHash("token:" + token); }

bool isHex(const std::string& text, size_t size) {
    if (text.size() != size) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// The account whose access token the request carries; false with the answer set otherwise.
bool tokenAccount(const ZuServerRequest& req, ZuServerContext& ctx, long& accountId, ZuServerAnswer& failure) {
    std::string token = req.param("access_token");
    // A token of the wrong form is not even looked up; the digest is still taken so both
    // refusals cost the same.
    std::string digest = tokenDigest(token);
    bool failed = false;
    std::optional<long> id;
    if (isHex(token, 64)) id = ctx.storage.accountOfToken(digest, req.now, failed);
    if (failed) {
        failure = unavailable();
        return false;
    }
    if (!id) {
        failure = ZuServerErrorAnswer(401, kZuServerErrorToken, "unknown or expired access token, log in again");
        return false;
    }
    accountId = *id;
    return true;
}

// The installation proved by its key and the account it is linked to (0: none).
bool caller(const ZuServerRequest& req, ZuServerContext& ctx, long& playerId, long& accountId,
            ZuServerAnswer& failure) {
    ZuServerAuth auth = ZuServerAuthenticate(req, ctx.storage);
    if (auth.status != ZuServerAuth::Status::Player) {
        failure = ZuServerAuthFailure(auth.status);
        return false;
    }
    bool failed = false;
    auto account = ctx.storage.linkedAccount(auth.playerId, failed);
    if (!account) {
        failure = ZuServerAuthFailure(failed ? ZuServerAuth::Status::Failed : ZuServerAuth::Status::Refused);
        return false;
    }
    playerId = auth.playerId;
    accountId = *account;
    return true;
}

bool linkedCaller(const ZuServerRequest& req, ZuServerContext& ctx, long& playerId, long& accountId,
                  ZuServerAnswer& failure) {
    if (!caller(req, ctx, playerId, accountId, failure)) return false;
    if (accountId == 0) {
        failure = ZuServerErrorAnswer(403, kZuServerErrorNotLinked, "this installation is not linked to an account");
        return false;
    }
    return true;
}

// The registration block, which the game applies after each change of the link and after
// collecting: its player then holds the lives collected.
ZuServerAnswer registration(const ZuServerRequest& req, ZuServerContext& ctx, long playerId) {
    auto content = ctx.content.current(req.now);
    ZuXmlNode root("root");
    ZuServerAnswer failure;
    if (!ZuServerAppendRegistration(root, playerId, req.param("zu_auth_key"), ctx, req, *content, failure))
        return failure;
    return ZuServerAnswer::xml(root);
}

// The texts the game puts into its invitation dialog.
void appendShareTexts(ZuXmlNode& root, bool sending) {
    ZuXmlNode* data = root.appendChild("FBRequestData");
    // Each child is filled before the next is appended (appending may move the first).
    ZuXmlNode* title = data->appendChild("title");
    title->setAttrValue("tid", sending ? "share_lives_title" : "ask_lives_title");
    title->setValue(sending ? "A life for you" : "Lives wanted");
    ZuXmlNode* message = data->appendChild("message");
    message->setAttrValue("tid", sending ? "share_lives_message" : "ask_lives_message");
    message->setValue(sending ? "Here is a life to keep playing!" : "Could you send me a life?");
}

// A comma-separated list of ids; false when a piece is not an id or there are too many.
bool idList(const std::string& text, size_t max, std::vector<long>& out) {
    for (const std::string& piece : ZuStringSplit(text, ',')) {
        if (piece.empty()) continue;
        auto id = ZuServerParseId(piece);
        if (!id || out.size() >= max) return false;
        if (std::find(out.begin(), out.end(), *id) == out.end()) out.push_back(*id);
    }
    return true;
}

// Trimmed, valid UTF-8 without control characters, 1 to 24 characters; "" otherwise.
std::string cleanName(const std::string& raw) {
    size_t a = raw.find_first_not_of(' '), b = raw.find_last_not_of(' ');
    if (a == std::string::npos) return "";
    std::string name = raw.substr(a, b - a + 1);
    if (ZuServerUtf8Text(name) != name) return "";
    size_t chars = 0;
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f) return "";
        if ((c & 0xC0) != 0x80) ++chars;
    }
    return chars <= kMaxNameChars ? name : "";
}

// Names are told apart without regard to ASCII case or repeated blanks.
std::string nameKey(const std::string& name) {
    std::string key;
    for (char c : name) {
        if (c == ' ' && !key.empty() && key.back() == ' ') continue;
        key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return key;
}

std::string friendCodeDigest(const std::string& code) {
    std::string normal;
    for (char c : ZuServerVoucherNormalize(code))
        if (c != '-') normal += c;
    return ZuServerAuthHash("friend:" + normal);
}

}  // namespace

ZuServerTokenCheck ZuServerAccessTokenCheck(const std::string& token, long playerId, long now,
                                            ZuServerStorage& storage) {
    if (!isHex(token, 64)) return ZuServerTokenCheck::Refused;
    bool failed = false;
    auto linked = storage.linkedAccount(playerId, failed);
    auto owner = failed ? std::nullopt : storage.accountOfToken(tokenDigest(token), now, failed);
    if (failed) return ZuServerTokenCheck::Failed;
    return owner && linked && *owner == *linked ? ZuServerTokenCheck::Valid : ZuServerTokenCheck::Refused;
}

ZuServerAnswer ZuServerLogin(const ZuServerRequest& req, ZuServerContext& ctx) {
    std::string name = cleanName(req.param("name"));
    std::string password = req.param("password");
    if (name.empty())
        return ZuServerErrorAnswer(200, kZuServerErrorAccountForm, "A name has 1 to 24 characters.");
    if (password.size() < kMinPassword || password.size() > kMaxPassword)
        return ZuServerErrorAnswer(200, kZuServerErrorAccountForm, "A password has 8 to 128 characters.");
    std::string key = nameKey(name);
    bool failed = false, created = false;
    auto account = ctx.storage.accountByNameKey(key, failed);
    if (failed) return unavailable();
    long id = 0;
    if (!account) {
        std::string digest = ZuServerAuthPasswordDigest(password, ctx.settings.passwordRounds);
        if (digest.empty()) return unavailable();
        bool taken = false;
        auto made = ctx.storage.createAccount(name, key, digest, req.now, taken);
        if (made) {
            id = *made;
            created = true;
        } else if (taken) {
            // Made by someone else a moment ago: this is then a login to that account.
            account = ctx.storage.accountByNameKey(key, failed);
            if (!account) return unavailable();
        } else {
            return unavailable();
        }
    }
    if (!created) {
        if (account->lockedUntil > req.now)
            return ZuServerErrorAnswer(200, kZuServerErrorLoginLocked,
                                       "Too many wrong passwords for this name. Try again in a few minutes.");
        if (!ZuServerAuthPasswordMatches(password, account->password)) {
            if (!ctx.storage.noteLoginFailure(account->id, req.now, kLoginTries, kLoginLock)) return unavailable();
            return ZuServerErrorAnswer(200, kZuServerErrorLogin, "Wrong password for this name.");
        }
        if (!ctx.storage.clearLoginFailures(account->id)) return unavailable();
        id = account->id;
        name = account->name;
    }
    std::string token = ZuServerAuthNewToken();
    if (token.empty() || !ctx.storage.addAccessToken(id, tokenDigest(token), req.now, req.now + kTokenLifetime))
        return unavailable();
    ZuXmlNode root("root");
    appendAccount(root, "account", id, name, req);
    root.getChildByType("account")->setAttrValue("created", created ? 1L : 0L);
    root.appendChild("access_token")->setValue(token);
    return ZuServerAnswer::xml(root);
}

ZuServerAnswer ZuServerAccountShow(const ZuServerRequest& req, ZuServerContext& ctx) {
    long id = 0;
    ZuServerAnswer failure;
    if (!tokenAccount(req, ctx, id, failure)) return failure;
    bool failed = false;
    auto account = ctx.storage.loadAccount(id, failed);
    if (!account) return unavailable();
    ZuXmlNode root("root");
    appendAccount(root, "account", id, account->name, req);
    return ZuServerAnswer::xml(root);
}

ZuServerAnswer ZuServerFriendCode(const ZuServerRequest& req, ZuServerContext& ctx) {
    long id = 0;
    ZuServerAnswer failure;
    if (!tokenAccount(req, ctx, id, failure)) return failure;
    std::string code = ZuServerNewTypedCode(kFriendCodeGroups);
    long expires = req.now + kFriendCodeLifetime;
    if (code.empty() || !ctx.storage.addFriendCode(id, friendCodeDigest(code), req.now, expires))
        return unavailable();
    ZuXmlNode root("root");
    ZuXmlNode* c = root.appendChild("friend_code");
    c->setAttrValue("code", code);
    c->setAttrValue("expires_at", expires);
    return ZuServerAnswer::xml(root);
}

ZuServerAnswer ZuServerFriendAdd(const ZuServerRequest& req, ZuServerContext& ctx) {
    long id = 0;
    ZuServerAnswer failure;
    if (!tokenAccount(req, ctx, id, failure)) return failure;
    std::string code = req.param("code");
    long friendId = 0;
    // An empty or overlong code is looked up like any other, so it counts as a wrong one.
    if (code.size() > 32) code.resize(32);
    auto outcome =
        ctx.storage.redeemFriendCode(id, friendCodeDigest(code), req.now, friendId, kFriendCodeTries, kFriendCodeLock);
    switch (outcome) {
    case ZuServerFriendCodeOutcome::Made:
    case ZuServerFriendCodeOutcome::Already: break;
    case ZuServerFriendCodeOutcome::Unknown:
        return ZuServerErrorAnswer(200, kZuServerErrorFriendCode, "This friend code is not valid.");
    case ZuServerFriendCodeOutcome::Own:
        return ZuServerErrorAnswer(200, kZuServerErrorOwnCode, "This is your own friend code.");
    case ZuServerFriendCodeOutcome::Locked:
        return ZuServerErrorAnswer(200, kZuServerErrorFriendCodeLocked,
                                   "Too many friend codes that were not valid. Try again in a few minutes.");
    case ZuServerFriendCodeOutcome::Failed: return unavailable();
    }
    bool failed = false;
    auto other = ctx.storage.loadAccount(friendId, failed);
    if (!other) return unavailable();
    ZuXmlNode root("root");
    appendAccount(root, "friend", friendId, other->name, req);
    root.getChildByType("friend")->setAttrValue(
        "already", outcome == ZuServerFriendCodeOutcome::Already ? 1L : 0L);
    return ZuServerAnswer::xml(root);
}

bool ZuServerIsPicturePath(const std::string& path) {
    const std::string prefix = "/m/picture/";
    if (path.rfind(prefix, 0) != 0 || path.size() <= prefix.size() + 4) return false;
    if (path.compare(path.size() - 4, 4, ".png") != 0) return false;
    return ZuServerParseId(path.substr(prefix.size(), path.size() - prefix.size() - 4)).has_value();
}

ZuServerAnswer ZuServerPicture(const ZuServerRequest& req, ZuServerContext& ctx) {
    const std::string prefix = "/m/picture/";
    auto id = ZuServerParseId(req.path.substr(prefix.size(), req.path.size() - prefix.size() - 4));
    bool failed = false;
    auto account = id ? ctx.storage.loadAccount(*id, failed) : std::nullopt;
    if (failed) return unavailable();
    if (!account) return ZuServerErrorAnswer(404, kZuServerErrorNotFound, "no such picture");
    ZuServerAnswer a;
    a.contentType = "image/png";
    a.body = ZuServerPicturePng(*id);
    if (a.body.empty()) return unavailable();
    return a;
}

ZuServerAnswer ZuServerFbConnect(const ZuServerRequest& req, ZuServerContext& ctx) {
    long playerId = 0, linked = 0, accountId = 0;
    ZuServerAnswer failure;
    // The installation first: a token alone never reaches an installation's data.
    if (!caller(req, ctx, playerId, linked, failure)) return failure;
    if (!tokenAccount(req, ctx, accountId, failure)) return failure;
    if (!ctx.storage.linkPlayer(playerId, accountId)) return unavailable();
    return registration(req, ctx, playerId);
}

ZuServerAnswer ZuServerFbDisconnect(const ZuServerRequest& req, ZuServerContext& ctx) {
    long playerId = 0, linked = 0;
    ZuServerAnswer failure;
    if (!caller(req, ctx, playerId, linked, failure)) return failure;
    if (!ctx.storage.linkPlayer(playerId, 0)) return unavailable();
    return registration(req, ctx, playerId);
}

ZuServerAnswer ZuServerFriendsRanking(const ZuServerRequest& req, ZuServerContext& ctx) {
    long playerId = 0, accountId = 0;
    ZuServerAnswer failure;
    if (!caller(req, ctx, playerId, accountId, failure)) return failure;
    auto level = ZuServerParseId(req.param("level_id"));
    if (!level || *level < 1)
        return ZuServerErrorAnswer(400, kZuServerErrorBadRequest, "level_id must be a level number");
    struct Row {
        long score;
        std::string name, id, img;
        bool addLife, isPlayer;
    };
    std::vector<Row> rows;
    if (accountId == 0) {
        // Not linked: the player alone, without an id, which the game does not rank.
        auto best = ctx.storage.playerBestScore(playerId, *level);
        if (!best) return unavailable();
        rows.push_back({std::max(*best, 0L), "", "", "", false, true});
    } else {
        bool failed = false;
        auto me = ctx.storage.loadAccount(accountId, failed);
        auto best = ctx.storage.accountBestScore(accountId, *level);
        auto friends = ctx.storage.friendsOf(accountId, *level);
        if (!me || !best || !friends) return unavailable();
        rows.push_back({std::max(*best, 0L), me->name, std::to_string(accountId), pictureUrl(req, accountId),
                        false, true});
        for (const ZuServerFriend& f : *friends) {
            if (f.bestScore < 0) continue;  // friends who never played this level are not ranked
            rows.push_back({f.bestScore, f.name, std::to_string(f.id), pictureUrl(req, f.id),
                            f.lastLifeSent <= req.now - kGiftPeriod, false});
        }
        std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
            if (a.score != b.score) return a.score > b.score;
            return a.isPlayer && !b.isPlayer;
        });
    }
    ZuXmlNode root("root");
    appendShareTexts(root, true);
    ZuXmlNode* list = root.appendChild("friends");
    for (const Row& r : rows) {
        ZuXmlNode* f = list->appendChild("friend");
        f->setAttrValue("score", r.score);
        f->setAttrValue("name", r.name);
        f->setAttrValue("img", r.img);
        f->setAttrValue("id", r.id);
        f->setAttrValue("addLife", r.addLife ? 1L : 0L);
        f->setAttrValue("isPlayer", r.isPlayer ? 1L : 0L);
    }
    return ZuServerAnswer::xml(root);
}

namespace {

// The friends offered in the send-lives (`sending`) or ask-lives dialog: pre-selected are
// those who can be sent a life, or asked for one, again.
ZuServerAnswer friendsDialog(const ZuServerRequest& req, ZuServerContext& ctx, bool sending) {
    long playerId = 0, accountId = 0;
    ZuServerAnswer failure;
    if (!caller(req, ctx, playerId, accountId, failure)) return failure;
    std::vector<ZuServerFriend> friends;
    if (accountId != 0) {
        auto list = ctx.storage.friendsOf(accountId, 0);
        if (!list) return unavailable();
        friends = std::move(*list);
    }
    ZuXmlNode root("root");
    appendShareTexts(root, sending);
    ZuXmlNode* list = root.appendChild("friends");
    for (const ZuServerFriend& f : friends) {
        long last = sending ? f.lastLifeSent : f.lastLifeAsked;
        ZuXmlNode* n = list->appendChild("friend");
        n->setAttrValue("id", f.id);
        n->setAttrValue("name", f.name);
        n->setAttrValue("img", pictureUrl(req, f.id));
        n->setAttrValue("selected", last <= req.now - kGiftPeriod ? 1L : 0L);
    }
    return ZuServerAnswer::xml(root);
}

}  // namespace

ZuServerAnswer ZuServerCreditsShare(const ZuServerRequest& req, ZuServerContext& ctx) {
    return friendsDialog(req, ctx, true);
}

ZuServerAnswer ZuServerCreditsRequest(const ZuServerRequest& req, ZuServerContext& ctx) {
    return friendsDialog(req, ctx, false);
}

ZuServerAnswer ZuServerRequests(const ZuServerRequest& req, ZuServerContext& ctx) {
    long playerId = 0, accountId = 0;
    ZuServerAnswer failure;
    if (!caller(req, ctx, playerId, accountId, failure)) return failure;
    std::vector<ZuServerSocialRequest> pending;
    if (accountId != 0) {
        auto list = ctx.storage.pendingRequests(accountId, kRequestsShown);
        if (!list) return unavailable();
        pending = std::move(*list);
    }
    ZuXmlNode root("root");
    ZuXmlNode* list = root.appendChild("requests");
    for (const ZuServerSocialRequest& q : pending) {
        bool life = q.type == kZuServerRequestLife;
        ZuXmlNode* r = list->appendChild("request");
        r->setAttrValue("type_request", q.type);
        r->setAttrValue("id", q.id);
        r->setAttrValue("idFacebook", q.senderId);
        r->appendChild("photo")->setValue(pictureUrl(req, q.senderId));
        ZuXmlNode* title = r->appendChild("title");
        title->setAttrValue("tid", "");
        title->setValue(q.senderName);
        ZuXmlNode* description = r->appendChild("description");
        description->setAttrValue("tid", life ? "request_life_sent" : "request_life_asked");
        description->setValue(life ? "sent you a life" : "asks you for a life");
    }
    return ZuServerAnswer::xml(root);
}

ZuServerAnswer ZuServerRequestsCollect(const ZuServerRequest& req, ZuServerContext& ctx) {
    long playerId = 0, accountId = 0;
    ZuServerAnswer failure;
    if (!linkedCaller(req, ctx, playerId, accountId, failure)) return failure;
    std::vector<long> ids;
    if (!idList(req.param("ids"), kRequestsShown * 2, ids))
        return ZuServerErrorAnswer(400, kZuServerErrorBadRequest, "ids must be request numbers joined by ','");
    if (!ctx.storage.collectRequests(accountId, playerId, ids, req.now)) return unavailable();
    return registration(req, ctx, playerId);
}

ZuServerAnswer ZuServerInvitations(const ZuServerRequest& req, ZuServerContext& ctx) {
    long playerId = 0, accountId = 0;
    ZuServerAnswer failure;
    if (!linkedCaller(req, ctx, playerId, accountId, failure)) return failure;
    std::string type = req.param("type");
    if (type != "2" && type != "3")
        return ZuServerErrorAnswer(400, kZuServerErrorBadRequest, "type must be 3 (lives sent) or 2 (lives asked)");
    std::vector<long> to;
    if (!idList(req.param("tos"), kMaxRecipients, to))
        return ZuServerErrorAnswer(400, kZuServerErrorBadRequest, "tos must be at most 50 account ids joined by ','");
    long kind = type == "3" ? kZuServerRequestLife : kZuServerRequestMessage;
    auto sent = ctx.storage.sendRequests(accountId, to, kind, req.now, req.now - kGiftPeriod);
    if (!sent) return unavailable();
    ZuXmlNode root("root");
    ZuXmlNode* n = root.appendChild("invitations");
    n->setAttrValue("sent", static_cast<long>(*sent));
    n->setAttrValue("skipped", static_cast<long>(to.size()) - *sent);
    return ZuServerAnswer::xml(root);
}
