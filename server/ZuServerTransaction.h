#pragma once
// A write transaction run again when the database reports a conflict: shared by the parts
// of the storage (players and results, accounts and friends).
#include "ZuServerSql.h"

constexpr int kZuServerAttempts = 8;

enum class ZuServerStep { Done, Fail };

// Runs `body(connection, commit)` inside a transaction. `body` returns false on a database
// failure; true with `commit` set keeps the changes, true without it rolls them back (a
// request that was answered without a change).
template <typename Body>
ZuServerStep ZuServerInTransaction(ZuServerSqlPool& pool, Body body) {
    for (int attempt = 0; attempt < kZuServerAttempts; ++attempt) {
        auto c = pool.take();
        if (!c) return ZuServerStep::Fail;
        if (!c->begin()) {
            if (c->lastFailureTransient()) continue;
            return ZuServerStep::Fail;
        }
        bool commit = false;
        bool ok = body(*c, commit);
        if (ok && commit && c->commit()) return ZuServerStep::Done;
        if (ok && !commit) {
            c->rollback();
            return ZuServerStep::Done;
        }
        bool transient = c->lastFailureTransient();
        c->rollback();
        if (!transient) return ZuServerStep::Fail;
    }
    return ZuServerStep::Fail;
}
