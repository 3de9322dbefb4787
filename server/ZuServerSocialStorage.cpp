// The storage of the social network: accounts, access tokens, friendships, friend codes and
// the lives and messages friends send each other. Same rules as the rest of the storage:
// bound parameters only, no state in memory, writes that belong together in one transaction.
#include <cstdlib>

#include "ZuServerStorage.h"
#include "ZuServerTransaction.h"

namespace {

// Reads a column as a number. NULL becomes 0, which linkedAccount relies on to report an
// installation without an account.
long num(const std::optional<std::string>& v) { return v ? std::strtol(v->c_str(), nullptr, 10) : 0; }

// How many friend codes an account keeps valid at once (the newest).
constexpr long kFriendCodesKept = 5;

// Columns are taken by position, so a SELECT whose rows come here must list id, name, password,
// created_at and locked_until in this order.
ZuServerAccount account(const ZuServerSqlRow& r) {
    ZuServerAccount a;
    a.id = num(r[0]);
    a.name = r[1].value_or("");
    a.password = r[2].value_or("");
    a.createdAt = num(r[3]);
    a.lockedUntil = num(r[4]);
    return a;
}

}  // namespace

// An empty result has two meanings: the name exists already when `taken` is set, otherwise the
// database failed. ZuServerLogin goes on with a password check in the first case and gives up in
// the second.
std::optional<long> ZuServerStorage::createAccount(const std::string& name, const std::string& nameKey,
                                                   const std::string& password, long now, bool& taken) {
    taken = false;
    // Only a transient failure is tried again, with a connection taken anew. Any other failure
    // would come back the same, so it ends the loop at once.
    for (int attempt = 0; attempt < kZuServerAttempts; ++attempt) {
        auto c = mPool.take();
        if (!c) return std::nullopt;
        std::vector<ZuServerSqlRow> rows;
        // The conflict clause lets the database decide between two simultaneous logins with one
        // new name: the loser gets no row back instead of an error, and that is how `taken` is
        // known.
        if (c->run("INSERT INTO accounts (name, name_key, password, created_at) VALUES ($1, $2, $3, $4) "
                   "ON CONFLICT (name_key) DO NOTHING RETURNING id",
                   {name, nameKey, password, now}, &rows)) {
            if (rows.empty()) {
                taken = true;
                return std::nullopt;
            }
            return num(rows[0][0]);
        }
        if (!c->lastFailureTransient()) return std::nullopt;
    }
    return std::nullopt;
}

// `failed` tells an unknown name from a database that did not answer. The caller must look at it
// before it treats an empty result as a free name, since login then makes an account.
std::optional<ZuServerAccount> ZuServerStorage::accountByNameKey(const std::string& nameKey, bool& failed) {
    failed = false;
    auto c = mPool.take();
    std::vector<ZuServerSqlRow> rows;
    if (!c || !c->run("SELECT id, name, password, created_at, locked_until FROM accounts WHERE name_key = $1", {nameKey},
                      &rows)) {
        failed = true;
        return std::nullopt;
    }
    if (rows.empty()) return std::nullopt;
    return account(rows[0]);
}

// As with the lookup by name, an empty result with `failed` unset means there is no such account.
std::optional<ZuServerAccount> ZuServerStorage::loadAccount(long accountId, bool& failed) {
    failed = false;
    auto c = mPool.take();
    std::vector<ZuServerSqlRow> rows;
    if (!c || !c->run("SELECT id, name, password, created_at, locked_until FROM accounts WHERE id = $1", {accountId}, &rows)) {
        failed = true;
        return std::nullopt;
    }
    if (rows.empty()) return std::nullopt;
    return account(rows[0]);
}

// Counts and locks in one statement, so simultaneous wrong passwords are not lost between a read
// and a write. Both CASE expressions see the old row. With a limit of 5 and a lock of 900 seconds,
// the fifth failure finds failed_logins at 4, sets locked_until to now + 900 and puts the counter
// back to 0, so a new run starts after the lock.
bool ZuServerStorage::noteLoginFailure(long accountId, long now, long limit, long lockSeconds) {
    auto c = mPool.take();
    return c && c->run("UPDATE accounts SET locked_until = CASE WHEN failed_logins + 1 >= $3 THEN "
                       "CAST($2 AS BIGINT) + CAST($4 AS BIGINT) ELSE locked_until END, failed_logins = CASE "
                       "WHEN failed_logins + 1 >= $3 THEN 0 ELSE failed_logins + 1 END WHERE id = $1",
                       {accountId, now, limit, lockSeconds});
}

// The second condition spares a write on the usual login, where there is nothing to clear. No
// matching row still counts as success.
bool ZuServerStorage::clearLoginFailures(long accountId) {
    auto c = mPool.take();
    return c && c->run("UPDATE accounts SET failed_logins = 0 WHERE id = $1 AND failed_logins <> 0", {accountId});
}

// Tokens that are still valid are kept, so an account can be logged in from several devices at
// once. Only the digest is stored, and accountOfToken must be given a digest made the same way.
bool ZuServerStorage::addAccessToken(long accountId, const std::string& tokenHash, long now, long expiresAt) {
    auto c = mPool.take();
    // Expired tokens of the account go at the same time, so the table does not grow for ever.
    return c &&
           c->run("DELETE FROM access_tokens WHERE account_id = $1 AND expires_at <= $2", {accountId, now}) &&
           c->run("INSERT INTO access_tokens (token_hash, account_id, created_at, expires_at) "
                  "VALUES ($1, $2, $3, $4)",
                  {tokenHash, accountId, now, expiresAt});
}

std::optional<long> ZuServerStorage::accountOfToken(const std::string& tokenHash, long now, bool& failed) {
    failed = false;
    auto c = mPool.take();
    std::vector<ZuServerSqlRow> rows;
    // A token is refused from the very second in expires_at, which matches the `<=` that
    // addAccessToken deletes by. An expired token and an unknown one look alike to the caller.
    if (!c || !c->run("SELECT account_id FROM access_tokens WHERE token_hash = $1 AND expires_at > $2",
                      {tokenHash, now}, &rows)) {
        failed = true;
        return std::nullopt;
    }
    if (rows.empty()) return std::nullopt;
    return num(rows[0][0]);
}

// Links an installation to an account, or unlinks it when accountId is 0. The flag is_virtual_user
// is written in the same statement, so it cannot disagree with account_id after this call.
bool ZuServerStorage::linkPlayer(long playerId, long accountId) {
    auto c = mPool.take();
    ZuServerSqlValue account = accountId > 0 ? ZuServerSqlValue(accountId) : ZuServerSqlValue();
    std::vector<ZuServerSqlRow> rows;
    // An UPDATE that matches no row is not an error in SQL. Asking for the id back turns an
    // unknown player into false.
    return c &&
           c->run("UPDATE players SET account_id = $2, is_virtual_user = $3 WHERE id = $1 RETURNING id",
                  {playerId, account, accountId > 0 ? 0L : 1L}, &rows) &&
           !rows.empty();
}

// There are three results to tell apart: empty with `failed` set is a database failure, empty
// without it is an unknown player, and 0 is a known player without an account.
std::optional<long> ZuServerStorage::linkedAccount(long playerId, bool& failed) {
    failed = false;
    auto c = mPool.take();
    std::vector<ZuServerSqlRow> rows;
    if (!c || !c->run("SELECT account_id FROM players WHERE id = $1", {playerId}, &rows)) {
        failed = true;
        return std::nullopt;
    }
    if (rows.empty()) return std::nullopt;
    return num(rows[0][0]);
}

bool ZuServerStorage::addFriendCode(long accountId, const std::string& codeHash, long now, long expiresAt) {
    ZuServerStep step = ZuServerInTransaction(mPool, [&](ZuServerSqlConnection& c, bool& commit) {
        // The new code goes in before the clean-up, so it is counted among the five that are kept.
        // An account with five valid codes that makes a sixth loses its oldest one.
        if (!c.run("INSERT INTO friend_codes (code_hash, account_id, created_at, expires_at) "
                   "VALUES ($1, $2, $3, $4)",
                   {codeHash, accountId, now, expiresAt}))
            return false;
        // Expired codes go, and all but the newest few.
        if (!c.run("DELETE FROM friend_codes WHERE account_id = $1 AND (expires_at <= $2 OR code_hash NOT IN "
                   "(SELECT code_hash FROM friend_codes WHERE account_id = $1 ORDER BY created_at DESC, "
                   "code_hash LIMIT $3))",
                   {accountId, now, kFriendCodesKept}))
            return false;
        // The body reports through two values: returning false means a statement failed, while
        // `commit` says whether the writes are to be kept.
        commit = true;
        return true;
    });
    return step == ZuServerStep::Done;
}

namespace {

// Both rows of a friendship; `already` when they were friends before. False on a failure.
bool befriend(ZuServerSqlConnection& c, long a, long b, long now, bool& already) {
    // A friendship is two mirrored rows, because friendsOf looks only at rows whose account_id is
    // the asking account. Call this inside a transaction, or a failure of the second INSERT could
    // leave a friendship only one side sees.
    std::vector<ZuServerSqlRow> rows;
    if (!c.run("INSERT INTO friendships (account_id, friend_id, since) VALUES ($1, $2, $3) "
               "ON CONFLICT (account_id, friend_id) DO NOTHING RETURNING account_id",
               {a, b, now}, &rows))
        return false;
    // No row returned means the conflict clause skipped the INSERT, so the pair existed. Only the
    // a to b direction is asked; the second INSERT adds the mirror row if it is not there.
    already = rows.empty();
    return c.run("INSERT INTO friendships (account_id, friend_id, since) VALUES ($1, $2, $3) "
                 "ON CONFLICT (account_id, friend_id) DO NOTHING",
                 {b, a, now});
}

}  // namespace

// Tries a friend code for an account, with the lock, the failure count and the friendship in one
// transaction. `friendId` is set only once a code is found. The code's row is not removed, so
// other accounts can use it too until it expires or newer codes push it out.
ZuServerFriendCodeOutcome ZuServerStorage::redeemFriendCode(long accountId, const std::string& codeHash,
                                                            long now, long& friendId, long limit,
                                                            long lockSeconds) {
    ZuServerFriendCodeOutcome outcome = ZuServerFriendCodeOutcome::Failed;
    ZuServerStep step = ZuServerInTransaction(mPool, [&](ZuServerSqlConnection& c, bool& commit) {
        std::vector<ZuServerSqlRow> rows;
        if (!c.run("SELECT code_locked_until FROM accounts WHERE id = $1", {accountId}, &rows) || rows.empty())
            return false;
        // A try during the lock writes nothing: it neither counts as a failure nor makes the lock
        // longer. The code is not looked up either, so the answer does not tell whether it was
        // right.
        commit = false;
        if (num(rows[0][0]) > now) {
            outcome = ZuServerFriendCodeOutcome::Locked;
            return true;
        }
        rows.clear();
        if (!c.run("SELECT account_id FROM friend_codes WHERE code_hash = $1 AND expires_at > $2",
                   {codeHash, now}, &rows))
            return false;
        if (rows.empty()) {
            outcome = ZuServerFriendCodeOutcome::Unknown;
            // A wrong code must be committed although no friendship comes of it, or the failure
            // count would be rolled back and the lock never reached. With a limit of 10 and a lock
            // of 900 seconds, the tenth unknown code in a row sets code_locked_until to now + 900
            // and the counter to 0.
            commit = true;
            return c.run("UPDATE accounts SET code_locked_until = CASE WHEN code_failures + 1 >= $3 THEN "
                         "CAST($2 AS BIGINT) + CAST($4 AS BIGINT) ELSE code_locked_until END, code_failures = "
                         "CASE WHEN code_failures + 1 >= $3 THEN 0 ELSE code_failures + 1 END WHERE id = $1",
                         {accountId, now, limit, lockSeconds});
        }
        if (!c.run("UPDATE accounts SET code_failures = 0 WHERE id = $1 AND code_failures <> 0", {accountId}))
            return false;
        commit = true;
        friendId = num(rows[0][0]);
        if (friendId == accountId) {
            outcome = ZuServerFriendCodeOutcome::Own;
            return true;
        }
        bool already = false;
        if (!befriend(c, accountId, friendId, now, already)) return false;
        outcome = already ? ZuServerFriendCodeOutcome::Already : ZuServerFriendCodeOutcome::Made;
        return true;
    });
    // The outcome is set inside the body, before the commit, so it may already say Made when the
    // commit fails. It therefore counts only if the whole transaction is done.
    return step == ZuServerStep::Done ? outcome : ZuServerFriendCodeOutcome::Failed;
}

bool ZuServerStorage::makeFriends(long a, long b, long now, bool& already) {
    already = false;
    // An account is not its own friend; without this test, befriend could be asked for a row that
    // points at itself.
    if (a == b) return false;
    bool exist = false;
    ZuServerStep step = ZuServerInTransaction(mPool, [&](ZuServerSqlConnection& c, bool& commit) {
        std::vector<ZuServerSqlRow> rows;
        // The ids differ, so a count of 2 proves both accounts exist. With one missing the count
        // is 1, and the body ends without a commit and without an error; `exist` then makes the
        // result false.
        if (!c.run("SELECT COUNT(*) FROM accounts WHERE id = $1 OR id = $2", {a, b}, &rows) || rows.empty())
            return false;
        exist = num(rows[0][0]) == 2;
        if (!exist) return true;
        if (!befriend(c, a, b, now, already)) return false;
        commit = true;
        return true;
    });
    return step == ZuServerStep::Done && exist;
}

// Gets each friend with the best score on one level and the times of the last life sent and asked,
// in a single query. The score is the highest over the installations linked to the friend's
// account. The dialogs pass level 0, as they do not use the score.
std::optional<std::vector<ZuServerFriend>> ZuServerStorage::friendsOf(long accountId, long levelId) {
    auto c = mPool.take();
    std::vector<ZuServerSqlRow> rows;
    if (!c || !c->run("SELECT a.id, a.name, COALESCE((SELECT MAX(r.best_score) FROM level_results r JOIN players p "
                      "ON p.id = r.player_id WHERE p.account_id = a.id AND r.level_id = $2), -1), "
                      "COALESCE((SELECT MAX(s.created_at) FROM social_requests s WHERE s.sender_id = $1 AND "
                      "s.recipient_id = a.id AND s.type = $3), 0), "
                      "COALESCE((SELECT MAX(s.created_at) FROM social_requests s WHERE s.sender_id = $1 AND "
                      "s.recipient_id = a.id AND s.type = $4), 0) "
                      "FROM friendships f JOIN accounts a ON a.id = f.friend_id WHERE f.account_id = $1 "
                      "ORDER BY a.id",
                      {accountId, levelId, kZuServerRequestLife, kZuServerRequestMessage}, &rows))
        return std::nullopt;
    // Where nothing is found the query gives -1 for the score, which keeps "never played" apart
    // from a real 0, and 0 for the times, which is long enough ago to pass the callers' one-day
    // test.
    std::vector<ZuServerFriend> out;
    for (const auto& r : rows) {
        ZuServerFriend f;
        f.id = num(r[0]);
        f.name = r[1].value_or("");
        f.bestScore = num(r[2]);
        f.lastLifeSent = num(r[3]);
        f.lastLifeAsked = num(r[4]);
        out.push_back(std::move(f));
    }
    return out;
}

// Takes the best result over the installations linked to the account, or -1 when none has played
// the level. An aggregate without GROUP BY gives one row even then, so no row at all is treated as
// a failure.
std::optional<long> ZuServerStorage::accountBestScore(long accountId, long levelId) {
    auto c = mPool.take();
    std::vector<ZuServerSqlRow> rows;
    if (!c || !c->run("SELECT COALESCE(MAX(r.best_score), -1) FROM level_results r JOIN players p ON "
                      "p.id = r.player_id WHERE p.account_id = $1 AND r.level_id = $2",
                      {accountId, levelId}, &rows) ||
        rows.empty())
        return std::nullopt;
    return num(rows[0][0]);
}

// The same for a single installation, which the ranking uses when no account is linked.
std::optional<long> ZuServerStorage::playerBestScore(long playerId, long levelId) {
    auto c = mPool.take();
    std::vector<ZuServerSqlRow> rows;
    if (!c || !c->run("SELECT COALESCE(MAX(best_score), -1) FROM level_results WHERE player_id = $1 AND "
                      "level_id = $2",
                      {playerId, levelId}, &rows) ||
        rows.empty())
        return std::nullopt;
    return num(rows[0][0]);
}

// Returns how many requests were stored. Recipients who are not friends, or were asked or sent to
// too recently, are passed over without an error: with 5 recipients and 3 rows stored, the caller
// reports 2 as skipped.
std::optional<int> ZuServerStorage::sendRequests(long senderId, const std::vector<long>& recipients, long type,
                                                 long now, long notBefore) {
    int stored = 0;
    ZuServerStep step = ZuServerInTransaction(mPool, [&](ZuServerSqlConnection& c, bool& commit) {
        // The count starts again with the body, so a body that is run a second time does not add
        // to the number of the first run.
        stored = 0;
        for (long to : recipients) {
            // Only to a friend of the sender, and at most once per period and kind.
            std::vector<ZuServerSqlRow> rows;
            // A request blocks the next one while its created_at is above notBefore. With a period
            // of 86400, one stored at 1000 still blocks at 87399, where notBefore is 999, and no
            // longer at 87400. The dialogs pre-select friends by the same boundary, so the two
            // must change together.
            if (!c.run("INSERT INTO social_requests (sender_id, recipient_id, type, created_at) "
                       "SELECT CAST($1 AS BIGINT), CAST($2 AS BIGINT), CAST($3 AS BIGINT), CAST($4 AS BIGINT) WHERE EXISTS (SELECT 1 FROM friendships WHERE account_id = $1 "
                       "AND friend_id = $2) AND NOT EXISTS (SELECT 1 FROM social_requests WHERE sender_id = $1 "
                       "AND recipient_id = $2 AND type = $3 AND created_at > $5) RETURNING id",
                       {senderId, to, type, now, notBefore}, &rows))
                return false;
            stored += rows.empty() ? 0 : 1;
        }
        commit = true;
        return true;
    });
    if (step != ZuServerStep::Done) return std::nullopt;
    return stored;
}

std::optional<std::vector<ZuServerSocialRequest>> ZuServerStorage::pendingRequests(long accountId, int limit) {
    auto c = mPool.take();
    std::vector<ZuServerSqlRow> rows;
    // A collected_at of 0 marks a request still waiting. The highest ids come first, so when there
    // are more than `limit` the oldest stay hidden until newer ones are collected.
    if (!c || !c->run("SELECT s.id, s.type, s.sender_id, s.created_at, a.name FROM social_requests s JOIN "
                      "accounts a ON a.id = s.sender_id WHERE s.recipient_id = $1 AND s.collected_at = 0 "
                      "ORDER BY s.id DESC LIMIT $2",
                      {accountId, static_cast<long>(limit)}, &rows))
        return std::nullopt;
    std::vector<ZuServerSocialRequest> out;
    for (const auto& r : rows) {
        ZuServerSocialRequest q;
        q.id = num(r[0]);
        q.type = num(r[1]);
        q.senderId = num(r[2]);
        q.createdAt = num(r[3]);
        q.senderName = r[4].value_or("");
        out.push_back(std::move(q));
    }
    return out;
}

// Marks requests as collected and credits their lives in one transaction, so a failed credit
// leaves the requests waiting and they can be collected again. Returns the number of lives found.
std::optional<long> ZuServerStorage::collectRequests(long accountId, long playerId, const std::vector<long>& ids,
                                                     long now) {
    long lives = 0;
    ZuServerStep step = ZuServerInTransaction(mPool, [&](ZuServerSqlConnection& c, bool& commit) {
        lives = 0;
        for (long id : ids) {
            // The recipient check is in the statement itself: another account's request id
            // matches no row, and a request is collected once.
            std::vector<ZuServerSqlRow> rows;
            if (!c.run("UPDATE social_requests SET collected_at = $3 WHERE id = $1 AND recipient_id = $2 AND "
                       "collected_at = 0 RETURNING type",
                       {id, accountId, now}, &rows))
                return false;
            // Messages that ask for a life are marked collected too, but only a life counts. One
            // life and two messages among the ids give a credit of 1.
            if (!rows.empty() && num(rows[0][0]) == kZuServerRequestLife) ++lives;
        }
        // The sum is added within the statement, so a change to credits_bonus made meanwhile
        // elsewhere is not overwritten by an older value. With no lives the player's row is left
        // untouched.
        if (lives > 0 &&
            !c.run("UPDATE players SET credits_bonus = credits_bonus + CAST($2 AS BIGINT) WHERE id = $1 AND "
                   "account_id = $3",
                   {playerId, lives, accountId}))
            return false;
        commit = true;
        return true;
    });
    if (step != ZuServerStep::Done) return std::nullopt;
    return lives;
}
