// Connection reuse shared by both databases, and the choice of database from its URL.
#include "ZuServerSql.h"

// Reuses the connection given back last. The lock ends before connect() runs, so a slow connect
// does not hold up other threads.
ZuServerSqlPool::Lease ZuServerSqlPool::take() {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!mIdle.empty()) {
            auto c = std::move(mIdle.back());
            mIdle.pop_back();
            return Lease(this, std::move(c));
        }
    }
    return Lease(this, mDb->connect());
}

void ZuServerSqlPool::giveBack(std::unique_ptr<ZuServerSqlConnection> c) {
    // A connection that reports itself broken is destroyed here instead of joining the idle list.
    if (!c->healthy()) return;
    std::lock_guard<std::mutex> lock(mMutex);
    mIdle.push_back(std::move(c));
}

std::unique_ptr<ZuServerSqlDatabase> ZuServerSqlOpen(const std::string& url, std::string& error) {
    // Seven characters are cut, so sqlite:game.db opens game.db.
    if (url.rfind("sqlite:", 0) == 0) return ZuServerSqliteOpen(url.substr(7), error);
    if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0)
        return ZuServerPostgresOpen(url, error);
    error = "the database must be sqlite:FILE or postgresql://...";
    return nullptr;
}
