#pragma once
// Everything the server keeps, behind one interface the handlers call. It holds no player
// state in memory: every call reads and writes the database, so any number of server
// processes can share one PostgreSQL database. Safe to call from every worker thread.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZuServerSql.h"

struct ZuServerPlayer {
    long id = 0;
    std::string deviceId;
    long createdAt = 0;
    long lastSeenAt = 0;
    long coins = 0;
    long creditsBonus = 0;
    long levelId = 1;
    long nbStars = 0;
    long isVirtualUser = 1;
    std::map<long, long> items;  // booster kind -> quantity
};

struct ZuServerNewPlayer {
    std::string keyHash;  // never the key itself
    std::string deviceId, os, appVersion;
    long now = 0;
    long coins = 0;
};

// What one uploaded record does to a player, worked out by the handler from the record and
// the catalogues; the storage applies it in one transaction, once per flush id.
struct ZuServerRecordEffect {
    long flushId = 0;
    std::string type;    // "game_end", "buy_vc", ...
    std::string record;  // the record as received (JSON), kept with the result
    long coinsDelta = 0;       // may be negative: refused when the balance would go below 0
    long livesDelta = 0;       // bonus lives, never below 0
    std::map<long, long> itemDeltas;  // booster kind -> change, quantities never below 0
    // A level result (levelId 0: none). The reward is paid the first time the level is won.
    long levelId = 0;
    long score = 0;
    long stars = 0;
    bool win = false;
    long firstWinCoins = 0;
    long now = 0;
};

enum class ZuServerApplyOutcome {
    Applied,    // applied now
    Refused,    // kept as seen but changed nothing (not enough coins): answered the same again
    Failed,     // a database failure: nothing changed, the client should send it again
};

struct ZuServerApplyResult {
    ZuServerApplyOutcome outcome = ZuServerApplyOutcome::Failed;
    bool replay = false;  // the flush id had been seen before: nothing was applied now
};

struct ZuServerVoucher {
    std::string codeHash;
    long coins = 0, lives = 0, boosterKind = 0, boosterCount = 0;
    long expiresAt = 0;  // 0: never
    long maxUses = 0;    // over all players; 0: no limit
};

enum class ZuServerVoucherOutcome { Redeemed, Unknown, AlreadyUsed, Expired, UsedUp, Failed };

struct ZuServerCrashReport {
    long playerId = 0;  // 0: sent before registration
    std::string deviceId, os, appVersion, content;
    long now = 0;
};

// An account of the game's own social network.
struct ZuServerAccount {
    long id = 0;
    std::string name;      // as shown to friends
    std::string password;  // the stored digest ("pbkdf2-sha256$..."), never the password
    long createdAt = 0;
    long lockedUntil = 0;  // logins refused before this time (too many wrong passwords)
};

// A friend as the social answers show them, with what the caller did towards them lately.
struct ZuServerFriend {
    long id = 0;
    std::string name;
    long bestScore = -1;     // best score of the level asked for over all linked installations; -1 none
    long lastLifeSent = 0;   // when the caller last sent them a life (0 never)
    long lastLifeAsked = 0;  // when the caller last asked them for one
};

// Kinds of requests between friends, as the game's messages dialog tells them apart.
constexpr long kZuServerRequestLife = 2;     // a life sent
constexpr long kZuServerRequestMessage = 3;  // a message: the sender asks for a life

struct ZuServerSocialRequest {
    long id = 0, type = 0, senderId = 0, createdAt = 0;
    std::string senderName;
};

enum class ZuServerFriendCodeOutcome { Made, Already, Own, Unknown, Locked, Failed };

struct ZuServerCounts {
    long players = 0, results = 0, flushes = 0, vouchers = 0, voucherUses = 0, crashReports = 0;
};

class ZuServerStorage {
public:
    // Opens "sqlite:FILE" or "postgresql://..." and brings its schema up to date; nullptr
    // (with `error` set) when that fails.
    static std::unique_ptr<ZuServerStorage> open(const std::string& url, std::string& error);
    explicit ZuServerStorage(std::unique_ptr<ZuServerSqlDatabase> db);

    std::string dialect() { return mPool.database().dialect(); }

    // Registration: the new player's id, nullopt on failure.
    std::optional<long> createPlayer(const ZuServerNewPlayer& p);
    // The stored key hash; nullopt when no such player (or on failure: `failed` tells).
    std::optional<std::string> keyHash(long playerId, bool& failed);
    std::optional<ZuServerPlayer> loadPlayer(long playerId, bool& failed);
    bool touchPlayer(long playerId, long now, const std::string& os, const std::string& appVersion);

    // Accounts. createAccount: the new id; nullopt with `taken` set when the name key is
    // someone's already, without it on a failure.
    std::optional<long> createAccount(const std::string& name, const std::string& nameKey,
                                      const std::string& password, long now, bool& taken);
    std::optional<ZuServerAccount> accountByNameKey(const std::string& nameKey, bool& failed);
    std::optional<ZuServerAccount> loadAccount(long accountId, bool& failed);
    // A wrong password: counted, and after `limit` in a row logins are refused until
    // now + `lockSeconds` (the count then starts again). A right one clears the count.
    bool noteLoginFailure(long accountId, long now, long limit, long lockSeconds);
    bool clearLoginFailures(long accountId);
    bool addAccessToken(long accountId, const std::string& tokenHash, long now, long expiresAt);
    // The account of an access token still valid at `now`.
    std::optional<long> accountOfToken(const std::string& tokenHash, long now, bool& failed);
    // Links an installation to an account (0: unlinks it) and sets its linked flag to match.
    bool linkPlayer(long playerId, long accountId);
    // The account an installation is linked to, 0 when none.
    std::optional<long> linkedAccount(long playerId, bool& failed);

    // Friends. A friend code lets whoever types it befriend its owner until it expires; an
    // account keeps its few newest codes.
    bool addFriendCode(long accountId, const std::string& codeHash, long now, long expiresAt);
    // After `limit` unknown codes in a row the account's tries are refused (Locked) until
    // now + `lockSeconds`; a known code clears the count.
    ZuServerFriendCodeOutcome redeemFriendCode(long accountId, const std::string& codeHash, long now,
                                               long& friendId, long limit, long lockSeconds);
    // Both directions; false when either account does not exist or on a failure.
    bool makeFriends(long a, long b, long now, bool& already);
    // The account's friends (by id), with their best score on `levelId` (0: none asked).
    std::optional<std::vector<ZuServerFriend>> friendsOf(long accountId, long levelId);
    // The best score of an account's installations on a level (-1: never played it).
    std::optional<long> accountBestScore(long accountId, long levelId);
    std::optional<long> playerBestScore(long playerId, long levelId);

    // Requests between friends. sendRequests stores one request of `type` from `senderId` to
    // each recipient who is the sender's friend and got none of that type from them since
    // `notBefore`; the number stored, nullopt on a failure.
    std::optional<int> sendRequests(long senderId, const std::vector<long>& recipients, long type,
                                    long now, long notBefore);
    std::optional<std::vector<ZuServerSocialRequest>> pendingRequests(long accountId, int limit);
    // Marks the account's own pending requests among `ids` collected and gives the player one
    // bonus life per life collected; how many lives, nullopt on a failure.
    std::optional<long> collectRequests(long accountId, long playerId, const std::vector<long>& ids,
                                        long now);

    ZuServerApplyResult applyRecord(long playerId, const ZuServerRecordEffect& effect);
    // The outcome stored for a flush id already seen ("applied" / "refused"), or "".
    std::string recordOutcome(long playerId, long flushId);

    bool addVoucher(const ZuServerVoucher& v, long now);
    ZuServerVoucherOutcome redeemVoucher(long playerId, const std::string& codeHash, long now,
                                         ZuServerVoucher& redeemed);

    bool addCrashReport(const ZuServerCrashReport& r);
    std::optional<ZuServerCounts> counts();
    // The most recent crash reports (newest first), for the administration.
    std::vector<ZuServerCrashReport> recentCrashReports(int limit);

private:
    ZuServerSqlPool mPool;
};
