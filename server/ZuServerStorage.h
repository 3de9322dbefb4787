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
    // Sets the linked flag (the social link calls it; tests too).
    bool setVirtualUser(long playerId, long isVirtualUser);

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
