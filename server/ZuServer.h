#pragma once
// The game server's handlers: each takes a parsed request and what it may use (storage,
// catalogues, settings) and returns the answer document. Nothing here knows about sockets,
// so the tests drive the handlers directly; ZuServerHttp puts them behind HTTP.
#include <string>

#include "ZuServerAuth.h"
#include "ZuServerContent.h"
#include "ZuServerRequest.h"
#include "ZuServerStorage.h"

struct ZuServerSettings {
    // Newest application version announced to the game ("" announces the caller's own, so
    // no update), and the oldest one still allowed to play ("" none).
    std::string lastVersion;
    std::string minVersion;
    // Coins of a new player, as the game starts with.
    long startCoins = 1000;
    // Rounds of the password digest; tests lower it, the digest records its own.
    int passwordRounds = 100000;
    // Files served under "/" for paths no web service takes ("" serves none).
    std::string staticDir;
};

struct ZuServerContext {
    ZuServerStorage& storage;
    ZuServerContentStore& content;
    ZuServerSettings settings;
};

// Error codes of `root`/"errors": the game acts on 1 (re-associate) and 4 (social login);
// the others are for people reading answers and logs.
enum ZuServerError {
    kZuServerErrorInstallation = 1,  // unknown installation or wrong key
    kZuServerErrorBadRequest = 2,
    kZuServerErrorNotFound = 3,
    kZuServerErrorSocialLogin = 4,  // a linked player came without a valid access token
    kZuServerErrorUnavailable = 5,  // the database could not be reached
    kZuServerErrorMethod = 6,
    kZuServerErrorTooLarge = 7,
    kZuServerErrorVoucherUnknown = 10,
    kZuServerErrorVoucherUsed = 11,
    kZuServerErrorVoucherExpired = 12,
    kZuServerErrorVoucherUsedUp = 13,
    kZuServerErrorToken = 20,       // unknown or expired access token
    kZuServerErrorNotLinked = 21,   // the installation is not linked to an account
    kZuServerErrorLogin = 22,       // wrong password for that name
    kZuServerErrorFriendCode = 23,  // unknown or expired friend code
    kZuServerErrorOwnCode = 24,     // one's own friend code
    kZuServerErrorAccountForm = 25, // a name or password the server does not take
    kZuServerErrorLoginLocked = 26, // too many wrong passwords in a row: logins refused a while
    kZuServerErrorFriendCodeLocked = 27,  // too many unknown friend codes in a row
};

// Routes one request to its handler: unknown paths, wrong methods and malformed queries
// get their error answer here.
ZuServerAnswer ZuServerHandle(const ZuServerRequest& req, ZuServerContext& ctx);

// Registration (ZuServerRegistration.cpp)
ZuServerAnswer ZuServerAppOpen(const ZuServerRequest& req, ZuServerContext& ctx);
ZuServerAnswer ZuServerAppReassociate(const ZuServerRequest& req, ZuServerContext& ctx);
// Results (ZuServerResults.cpp)
ZuServerAnswer ZuServerFlush(const ZuServerRequest& req, ZuServerContext& ctx);
// Vouchers (ZuServerVouchers.cpp)
ZuServerAnswer ZuServerVoucherRedeem(const ZuServerRequest& req, ZuServerContext& ctx);
// Catalogues (ZuServerCatalogues.cpp)
ZuServerAnswer ZuServerShop(const ZuServerRequest& req, ZuServerContext& ctx);
ZuServerAnswer ZuServerWorld(const ZuServerRequest& req, ZuServerContext& ctx);
ZuServerAnswer ZuServerLevels(const ZuServerRequest& req, ZuServerContext& ctx);
ZuServerAnswer ZuServerLanguages(const ZuServerRequest& req, ZuServerContext& ctx);
ZuServerAnswer ZuServerLanguageFile(const ZuServerRequest& req, ZuServerContext& ctx);
// Social network (ZuServerSocial.cpp): accounts and friends of our own, and the game's
// social calls answered from them.
ZuServerAnswer ZuServerLogin(const ZuServerRequest& req, ZuServerContext& ctx);
ZuServerAnswer ZuServerAccountShow(const ZuServerRequest& req, ZuServerContext& ctx);
ZuServerAnswer ZuServerFriendCode(const ZuServerRequest& req, ZuServerContext& ctx);
ZuServerAnswer ZuServerFriendAdd(const ZuServerRequest& req, ZuServerContext& ctx);
ZuServerAnswer ZuServerPicture(const ZuServerRequest& req, ZuServerContext& ctx);
ZuServerAnswer ZuServerFbConnect(const ZuServerRequest& req, ZuServerContext& ctx);
ZuServerAnswer ZuServerFbDisconnect(const ZuServerRequest& req, ZuServerContext& ctx);
ZuServerAnswer ZuServerFriendsRanking(const ZuServerRequest& req, ZuServerContext& ctx);
ZuServerAnswer ZuServerCreditsShare(const ZuServerRequest& req, ZuServerContext& ctx);
ZuServerAnswer ZuServerCreditsRequest(const ZuServerRequest& req, ZuServerContext& ctx);
ZuServerAnswer ZuServerRequests(const ZuServerRequest& req, ZuServerContext& ctx);
ZuServerAnswer ZuServerRequestsCollect(const ZuServerRequest& req, ZuServerContext& ctx);
ZuServerAnswer ZuServerInvitations(const ZuServerRequest& req, ZuServerContext& ctx);
// Whether an access token belongs to the account an installation is linked to.
enum class ZuServerTokenCheck { Valid, Refused, Failed };
ZuServerTokenCheck ZuServerAccessTokenCheck(const std::string& token, long playerId, long now,
                                            ZuServerStorage& storage);
// "/m/picture/<account id>.png": the account's picture.
bool ZuServerIsPicturePath(const std::string& path);
// The picture of an account, made from its id: the same PNG every time.
std::string ZuServerPicturePng(long accountId);
// Reports (ZuServerReports.cpp)
ZuServerAnswer ZuServerErrorLog(const ZuServerRequest& req, ZuServerContext& ctx);

// Static files (ZuServerStatic.cpp). The file of `dir` a request path names (a path
// ending in "/" names its index.html), or "not found" for a path that is no plain name
// below `dir` or a file that lies outside it once links are followed.
ZuServerAnswer ZuServerStaticFile(const ZuServerRequest& req, const std::string& dir);
// The relative name a path stands for; false for one that may not be served.
bool ZuServerStaticName(const std::string& path, std::string& name);
// The media type answered for a file name.
const char* ZuServerStaticType(const std::string& name);

// Shared pieces of answers (ZuServerAnswers.cpp).
ZuServerAnswer ZuServerErrorAnswer(int status, int code, const std::string& message);
// The `player` element of the game's user record, with an "items" entry per booster kind.
void ZuServerAppendPlayer(ZuXmlNode& root, const ZuServerPlayer& p, const ZuServerContent& content,
                          long now);
// The registration block (id, key, player) of an installation whose key `key` is.
bool ZuServerAppendRegistration(ZuXmlNode& root, long playerId, const std::string& key, ZuServerContext& ctx,
                                const ZuServerRequest& req, const ZuServerContent& content,
                                ZuServerAnswer& failure);
// The answer to a request whose installation check did not pass (`status` not Player).
ZuServerAnswer ZuServerAuthFailure(ZuServerAuth::Status status);
// Loads the authenticated player and appends it; false (answer set) when that fails.
bool ZuServerAppendLoadedPlayer(ZuXmlNode& root, long playerId, ZuServerContext& ctx, long now,
                                const ZuServerContent& content, ZuServerAnswer& failure);
