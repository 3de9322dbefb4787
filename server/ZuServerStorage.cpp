// The storage's queries, shared by both databases: the SQL is the subset both speak
// (INSERT ... ON CONFLICT, RETURNING, CAST), parameters are always bound.
#include "ZuServerStorage.h"

#include <cstdlib>
#include <functional>

#include "ZuServerLog.h"
#include "ZuServerSchema.h"
#include "ZuServerTransaction.h"

namespace {

// Rows carry every column as text, so numbers are parsed here. NULL reads as 0, and so does text
// that does not start with a number.
long num(const std::optional<std::string>& v) { return v ? std::strtol(v->c_str(), nullptr, 10) : 0; }

}  // namespace

std::unique_ptr<ZuServerStorage> ZuServerStorage::open(const std::string& url, std::string& error) {
    auto db = ZuServerSqlOpen(url, error);
    if (!db) return nullptr;
    auto s = std::make_unique<ZuServerStorage>(std::move(db));
    // Connecting once here turns an unreachable database into an error at opening. The lease is
    // declared after `s`, so it is destroyed first and gives its connection back while the pool
    // still exists, on the failed return below too.
    auto c = s->mPool.take();
    if (!c) {
        error = "cannot connect to the database";
        return nullptr;
    }
    // The schema is brought up to date before the storage is handed out, so the queries below can
    // count on their tables and columns.
    if (!ZuServerSchemaMigrate(*c, s->dialect())) {
        error = "cannot bring the database schema up to date";
        return nullptr;
    }
    return s;
}

ZuServerStorage::ZuServerStorage(std::unique_ptr<ZuServerSqlDatabase> db) : mPool(std::move(db)) {}

// Returns the id the database gave the new row. $5 is bound once and used twice, so created_at and
// last_seen_at start out equal. Each attempt takes a fresh lease, and a conflict on the last
// attempt ends in nullopt like any other failure.
std::optional<long> ZuServerStorage::createPlayer(const ZuServerNewPlayer& p) {
    for (int attempt = 0; attempt < kZuServerAttempts; ++attempt) {
        auto c = mPool.take();
        if (!c) return std::nullopt;
        std::vector<ZuServerSqlRow> rows;
        if (c->run("INSERT INTO players (key_hash, device_id, os, app_version, created_at, "
                   "last_seen_at, coins) VALUES ($1, $2, $3, $4, $5, $5, $6) RETURNING id",
                   {p.keyHash, p.deviceId, p.os, p.appVersion, p.now, p.coins}, &rows) &&
            !rows.empty())
            return num(rows[0][0]);
        // Only a lock or serialization conflict is worth another attempt; any other error would
        // come back the same. The question goes to the connection that failed, while its lease is
        // still held.
        if (!c->lastFailureTransient()) return std::nullopt;
    }
    return std::nullopt;
}

// An empty answer has two meanings, and `failed` tells them apart: true when the database could
// not be asked, false when it answered but there is no hash for this id.
std::optional<std::string> ZuServerStorage::keyHash(long playerId, bool& failed) {
    failed = false;
    auto c = mPool.take();
    std::vector<ZuServerSqlRow> rows;
    if (!c || !c->run("SELECT key_hash FROM players WHERE id = $1", {playerId}, &rows)) {
        failed = true;
        return std::nullopt;
    }
    if (rows.empty() || !rows[0][0]) return std::nullopt;
    return rows[0][0];
}

// Reads the player row, then the items, over one connection. If either query fails, `failed` is
// set and no half-filled player is returned; an unknown id gives nullopt with `failed` false. A
// player without items is no error and gets an empty map.
std::optional<ZuServerPlayer> ZuServerStorage::loadPlayer(long playerId, bool& failed) {
    failed = false;
    auto c = mPool.take();
    std::vector<ZuServerSqlRow> rows, items;
    if (!c ||
        !c->run("SELECT id, device_id, created_at, last_seen_at, coins, credits_bonus, level_id, "
                "nb_stars, is_virtual_user FROM players WHERE id = $1",
                {playerId}, &rows) ||
        !c->run("SELECT kind, quantity FROM items WHERE player_id = $1 ORDER BY kind", {playerId},
                &items)) {
        failed = true;
        return std::nullopt;
    }
    if (rows.empty()) return std::nullopt;
    // The indexes below follow the column order of the SELECT above, so a column added or moved
    // there must be moved here too.
    const ZuServerSqlRow& r = rows[0];
    ZuServerPlayer p;
    p.id = num(r[0]);
    p.deviceId = r[1].value_or("");
    p.createdAt = num(r[2]);
    p.lastSeenAt = num(r[3]);
    p.coins = num(r[4]);
    p.creditsBonus = num(r[5]);
    p.levelId = num(r[6]);
    p.nbStars = num(r[7]);
    p.isVirtualUser = num(r[8]);
    for (const auto& i : items) p.items[num(i[0])] = num(i[1]);
    return p;
}

// True means the statement ran, not that a player was found: an UPDATE that matches no row still
// succeeds.
bool ZuServerStorage::touchPlayer(long playerId, long now, const std::string& os,
                                  const std::string& appVersion) {
    auto c = mPool.take();
    return c && c->run("UPDATE players SET last_seen_at = $2, os = $3, app_version = $4 WHERE id = $1",
                       {playerId, now, os, appVersion});
}

// Applies one record in a single transaction, so its coins, lives, items, level result and history
// row are kept together or not at all. In the lambda, returning false reports a failed statement,
// while returning true with `commit` false ends normally with nothing to keep.
ZuServerApplyResult ZuServerStorage::applyRecord(long playerId, const ZuServerRecordEffect& e) {
    ZuServerApplyResult result;
    ZuServerStep step = ZuServerInTransaction(mPool, [&](ZuServerSqlConnection& c, bool& commit) {
        // Starts from a clean result, so nothing set by an earlier run of the lambda can leak into
        // this one.
        result = ZuServerApplyResult();
        std::vector<ZuServerSqlRow> rows;
        // The flush id is claimed first: a replay (or the same record racing in through
        // another server) finds it taken and changes nothing.
        if (!c.run("INSERT INTO flushes (player_id, flush_id, type, outcome, applied_at) "
                   "VALUES ($1, $2, $3, 'applied', $4) ON CONFLICT (player_id, flush_id) DO NOTHING "
                   "RETURNING flush_id",
                   {playerId, e.flushId, e.type, e.now}, &rows))
            return false;
        // DO NOTHING returns no row when the id is already there, which is how a replay shows. The
        // caller then gets the outcome stored the first time, so sending a record again gives the
        // same answer without moving the balances twice.
        if (rows.empty()) {
            result.replay = true;
            std::vector<ZuServerSqlRow> seen;
            if (!c.run("SELECT outcome FROM flushes WHERE player_id = $1 AND flush_id = $2",
                       {playerId, e.flushId}, &seen) || seen.empty())
                return false;
            result.outcome = seen[0][0].value_or("") == "refused" ? ZuServerApplyOutcome::Refused
                                                                   : ZuServerApplyOutcome::Applied;
            commit = false;
            return true;
        }
        // The balance is checked and changed in one statement, so two records cannot both spend
        // the same coins. With 30 coins and a delta of -50 the condition sees -20, no row matches
        // and none is returned. A delta of 0 skips this step and so cannot be refused.
        if (e.coinsDelta != 0) {
            rows.clear();
            if (!c.run("UPDATE players SET coins = coins + CAST($2 AS BIGINT) WHERE id = $1 AND "
                       "coins + CAST($2 AS BIGINT) >= 0 RETURNING coins",
                       {playerId, e.coinsDelta}, &rows))
                return false;
            if (rows.empty()) {
                // Not enough coins: the record is remembered as refused, nothing else moves.
                if (!c.run("UPDATE flushes SET outcome = 'refused' WHERE player_id = $1 AND flush_id = $2",
                           {playerId, e.flushId}))
                    return false;
                result.outcome = ZuServerApplyOutcome::Refused;
                // Committing keeps the claimed flush id with its refused mark. A resend then takes
                // the replay branch and is refused again, even if the player has earned enough
                // coins since.
                commit = true;
                return true;
            }
        }
        // Unlike coins, a shortage of lives does not refuse the record: the balance stops at 0, so
        // 2 with a delta of -5 becomes 0.
        if (e.livesDelta != 0 &&
            !c.run("UPDATE players SET credits_bonus = CASE WHEN credits_bonus + CAST($2 AS BIGINT) > 0 "
                   "THEN credits_bonus + CAST($2 AS BIGINT) ELSE 0 END WHERE id = $1",
                   {playerId, e.livesDelta}))
            return false;
        // A kind the player does not have yet counts as 0, and quantities stop at 0 as well: 2
        // with a delta of 3 gives 5, with -4 it gives 0.
        for (const auto& d : e.itemDeltas) {
            if (!c.run("INSERT INTO items (player_id, kind, quantity) VALUES ($1, $2, CASE WHEN "
                       "CAST($3 AS BIGINT) > 0 THEN CAST($3 AS BIGINT) ELSE 0 END) ON CONFLICT "
                       "(player_id, kind) DO UPDATE SET quantity = CASE WHEN items.quantity + "
                       "CAST($3 AS BIGINT) > 0 THEN items.quantity + CAST($3 AS BIGINT) ELSE 0 END",
                       {playerId, d.first, d.second}))
                return false;
        }
        // Records without a level skip this block. The upsert counts each play and adds 1 to wins
        // for a win, while best_score and stars can only rise, so a poor replay of a level costs
        // nothing.
        if (e.levelId > 0) {
            long win = e.win ? 1 : 0;
            rows.clear();
            if (!c.run("INSERT INTO level_results (player_id, level_id, best_score, stars, wins, plays) "
                       "VALUES ($1, $2, $3, $4, $5, 1) ON CONFLICT (player_id, level_id) DO UPDATE SET "
                       "best_score = CASE WHEN excluded.best_score > level_results.best_score THEN "
                       "excluded.best_score ELSE level_results.best_score END, "
                       "stars = CASE WHEN excluded.stars > level_results.stars THEN excluded.stars "
                       "ELSE level_results.stars END, wins = level_results.wins + excluded.wins, "
                       "plays = level_results.plays + 1 RETURNING wins",
                       {playerId, e.levelId, e.score, e.stars, win}, &rows) ||
                rows.empty())
                return false;
            // `wins` is the count after this record was added. Two losses and then a win give 1,
            // so the reward is paid; the next win gives 2 and pays nothing. A loss after a single
            // win also returns 1, hence the check of e.win.
            bool firstWin = e.win && num(rows[0][0]) == 1;
            long reward = firstWin ? e.firstWinCoins : 0;
            // Winning level 7 offers 8 as the next level, and a loss offers 0. The UPDATE takes
            // the offer only when it is higher than the stored level, so winning level 3 again
            // does not move a player back from 8.
            long nextLevel = e.win ? e.levelId + 1 : 0;
            // Stars are summed again from level_results instead of being adjusted, so this must
            // come after the upsert above to include the new result.
            if (!c.run("UPDATE players SET coins = coins + CAST($2 AS BIGINT), nb_stars = (SELECT "
                       "COALESCE(SUM(stars), 0) FROM level_results WHERE player_id = $1), level_id = "
                       "CASE WHEN CAST($3 AS BIGINT) > level_id THEN CAST($3 AS BIGINT) ELSE level_id END "
                       "WHERE id = $1",
                       {playerId, reward, nextLevel}))
                return false;
        }
        // The history row belongs to the same transaction, so an applied record has one. Replays
        // and refused records have returned before this point and add none.
        if (!c.run("INSERT INTO results (player_id, flush_id, type, level_id, score, win, received_at, "
                   "record) VALUES ($1, $2, $3, $4, $5, $6, $7, $8)",
                   {playerId, e.flushId, e.type, e.levelId, e.score, e.win ? 1L : 0L, e.now, e.record}))
            return false;
        result.outcome = ZuServerApplyOutcome::Applied;
        commit = true;
        return true;
    });
    // The lambda sets its result before the commit takes place, so unless the transaction is
    // reported as done that result may describe changes that were not kept. It is replaced by a
    // default one.
    if (step != ZuServerStep::Done) result = ZuServerApplyResult();
    return result;
}

// Gives the stored outcome, 'applied' or 'refused'. An empty string covers both a flush id not
// seen for this player and a query that failed.
std::string ZuServerStorage::recordOutcome(long playerId, long flushId) {
    auto c = mPool.take();
    std::vector<ZuServerSqlRow> rows;
    if (!c || !c->run("SELECT outcome FROM flushes WHERE player_id = $1 AND flush_id = $2",
                      {playerId, flushId}, &rows) ||
        rows.empty())
        return "";
    return rows[0][0].value_or("");
}

// The voucher is stored under the hash of its code, which redeemVoucher looks up. An expiresAt of
// 0 means it does not expire, and a maxUses of 0 sets no limit on uses.
bool ZuServerStorage::addVoucher(const ZuServerVoucher& v, long now) {
    auto c = mPool.take();
    return c && c->run("INSERT INTO vouchers (code_hash, coins, lives, booster_kind, booster_count, "
                       "expires_at, max_uses, created_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8)",
                       {v.codeHash, v.coins, v.lives, v.boosterKind, v.boosterCount, v.expiresAt,
                        v.maxUses, now});
}

// Looks the voucher up, records the player's use, counts it against the limit and then credits the
// player, all in one transaction. `redeemed` is filled as soon as the voucher is found, so it also
// holds values when the outcome is Expired, AlreadyUsed or UsedUp; callers must go by the outcome.
ZuServerVoucherOutcome ZuServerStorage::redeemVoucher(long playerId, const std::string& codeHash,
                                                      long now, ZuServerVoucher& redeemed) {
    ZuServerVoucherOutcome outcome = ZuServerVoucherOutcome::Failed;
    ZuServerStep step = ZuServerInTransaction(mPool, [&](ZuServerSqlConnection& c, bool& commit) {
        std::vector<ZuServerSqlRow> rows;
        if (!c.run("SELECT id, coins, lives, booster_kind, booster_count, expires_at, max_uses "
                   "FROM vouchers WHERE code_hash = $1",
                   {codeHash}, &rows))
            return false;
        // Set once for the early exits below, which return true with nothing to keep. The last
        // step alone turns it on.
        commit = false;
        if (rows.empty()) {
            outcome = ZuServerVoucherOutcome::Unknown;
            return true;
        }
        const ZuServerSqlRow& r = rows[0];
        long id = num(r[0]);
        redeemed.codeHash = codeHash;
        redeemed.coins = num(r[1]);
        redeemed.lives = num(r[2]);
        redeemed.boosterKind = num(r[3]);
        redeemed.boosterCount = num(r[4]);
        redeemed.expiresAt = num(r[5]);
        redeemed.maxUses = num(r[6]);
        // The expiry second itself is already too late: with expiresAt 1000, a request at 999
        // passes and one at 1000 does not.
        if (redeemed.expiresAt != 0 && now >= redeemed.expiresAt) {
            outcome = ZuServerVoucherOutcome::Expired;
            return true;
        }
        rows.clear();
        // The pair of voucher and player is unique, so a second try by the same player inserts
        // nothing and returns no row. This also holds when two requests arrive together.
        if (!c.run("INSERT INTO voucher_uses (voucher_id, player_id, used_at) VALUES ($1, $2, $3) "
                   "ON CONFLICT (voucher_id, player_id) DO NOTHING RETURNING voucher_id",
                   {id, playerId, now}, &rows))
            return false;
        if (rows.empty()) {
            outcome = ZuServerVoucherOutcome::AlreadyUsed;
            return true;
        }
        rows.clear();
        // The limit is tested and the counter raised in one statement, so players redeeming at
        // once cannot pass it. With max_uses 3, uses goes from 2 to 3 for the third player, and
        // the fourth matches no row.
        if (!c.run("UPDATE vouchers SET uses = uses + 1 WHERE id = $1 AND (max_uses = 0 OR uses < "
                   "max_uses) RETURNING uses",
                   {id}, &rows))
            return false;
        if (rows.empty()) {
            outcome = ZuServerVoucherOutcome::UsedUp;
            return true;  // rolled back: the use above is not kept
        }
        if (!c.run("UPDATE players SET coins = coins + CAST($2 AS BIGINT), credits_bonus = "
                   "credits_bonus + CAST($3 AS BIGINT) WHERE id = $1",
                   {playerId, redeemed.coins, redeemed.lives}))
            return false;
        // The booster is optional and needs both a kind and a count. `excluded` is the row that
        // was offered, so a player with 2 who redeems 3 ends up with 5.
        if (redeemed.boosterKind > 0 && redeemed.boosterCount > 0 &&
            !c.run("INSERT INTO items (player_id, kind, quantity) VALUES ($1, $2, $3) ON CONFLICT "
                   "(player_id, kind) DO UPDATE SET quantity = items.quantity + excluded.quantity",
                   {playerId, redeemed.boosterKind, redeemed.boosterCount}))
            return false;
        outcome = ZuServerVoucherOutcome::Redeemed;
        commit = true;
        return true;
    });
    // An outcome set in the lambda counts only if the transaction was done; a Redeemed whose
    // commit failed must reach the caller as Failed.
    return step == ZuServerStep::Done ? outcome : ZuServerVoucherOutcome::Failed;
}

bool ZuServerStorage::addCrashReport(const ZuServerCrashReport& r) {
    auto c = mPool.take();
    // A report sent without a known player is stored with NULL, not 0, as its player_id.
    // recentCrashReports turns that NULL back into 0 through num().
    ZuServerSqlValue player = r.playerId > 0 ? ZuServerSqlValue(r.playerId) : ZuServerSqlValue();
    return c && c->run("INSERT INTO crash_reports (player_id, device_id, os, app_version, "
                       "received_at, content) VALUES ($1, $2, $3, $4, $5, $6)",
                       {player, r.deviceId, r.os, r.appVersion, r.now, r.content});
}

// All the totals come from one statement with one subquery per table, so a successful run gives a
// single row, even on empty tables. The order of the subqueries fixes the indexes below.
std::optional<ZuServerCounts> ZuServerStorage::counts() {
    auto c = mPool.take();
    std::vector<ZuServerSqlRow> rows;
    if (!c || !c->run("SELECT (SELECT COUNT(*) FROM players), (SELECT COUNT(*) FROM results), "
                      "(SELECT COUNT(*) FROM flushes), (SELECT COUNT(*) FROM vouchers), "
                      "(SELECT COUNT(*) FROM voucher_uses), (SELECT COUNT(*) FROM crash_reports)",
                      {}, &rows) ||
        rows.empty())
        return std::nullopt;
    const ZuServerSqlRow& r = rows[0];
    ZuServerCounts n;
    n.players = num(r[0]);
    n.results = num(r[1]);
    n.flushes = num(r[2]);
    n.vouchers = num(r[3]);
    n.voucherUses = num(r[4]);
    n.crashReports = num(r[5]);
    return n;
}

// Newest reports first, by id, and at most `limit` of them. The list is empty both when there are
// none and when the query fails.
std::vector<ZuServerCrashReport> ZuServerStorage::recentCrashReports(int limit) {
    std::vector<ZuServerCrashReport> out;
    auto c = mPool.take();
    std::vector<ZuServerSqlRow> rows;
    if (!c || !c->run("SELECT player_id, device_id, os, app_version, received_at, content FROM "
                      "crash_reports ORDER BY id DESC LIMIT $1",
                      {static_cast<long>(limit)}, &rows))
        return out;
    for (const auto& r : rows) {
        ZuServerCrashReport cr;
        cr.playerId = num(r[0]);
        cr.deviceId = r[1].value_or("");
        cr.os = r[2].value_or("");
        cr.appVersion = r[3].value_or("");
        cr.now = num(r[4]);
        cr.content = r[5].value_or("");
        out.push_back(std::move(cr));
    }
    return out;
}
