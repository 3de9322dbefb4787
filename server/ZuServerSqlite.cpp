// The embedded database: one file in WAL mode, one connection per worker thread. The writers
// of one process take turns on a mutex (SQLite allows one writer at a time anyway), so they
// queue in order instead of sleeping in SQLite's busy handler; another process (an admin
// command) is still waited for by the busy timeout.
#include <sqlite3.h>

#include <cstdio>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "ZuServerLog.h"
#include "ZuServerSql.h"

namespace {

constexpr int kBusyTimeoutMs = 10000;

class SqliteConnection : public ZuServerSqlConnection {
public:
    SqliteConnection(sqlite3* db, std::mutex& writer) : mDb(db), mWriter(writer) {}
    ~SqliteConnection() override {
        for (auto& s : mStatements) sqlite3_finalize(s.second);
        sqlite3_close(mDb);
    }

    bool run(const std::string& sql, const std::vector<ZuServerSqlValue>& params,
             std::vector<ZuServerSqlRow>* rows) override {
        sqlite3_stmt* st = prepared(sql);
        if (!st) return false;
        // A write outside a transaction of ours takes its turn like a transaction does.
        std::unique_lock<std::mutex> turn(mWriter, std::defer_lock);
        if (!mTurn.owns_lock() && !sqlite3_stmt_readonly(st)) turn.lock();
        for (size_t i = 0; i < params.size(); ++i) {
            std::string name = "$" + std::to_string(i + 1);
            int index = sqlite3_bind_parameter_index(st, name.c_str());
            if (index == 0) continue;  // a parameter the statement does not use
            const ZuServerSqlValue& v = params[i];
            int rc = SQLITE_OK;
            switch (v.kind) {
            case ZuServerSqlValue::Kind::Null: rc = sqlite3_bind_null(st, index); break;
            case ZuServerSqlValue::Kind::Int: rc = sqlite3_bind_int64(st, index, v.i); break;
            case ZuServerSqlValue::Kind::Text:
                rc = sqlite3_bind_text(st, index, v.s.data(), static_cast<int>(v.s.size()),
                                       SQLITE_TRANSIENT);
                break;
            }
            if (rc != SQLITE_OK) return fail(st, rc);
        }
        for (;;) {
            int rc = sqlite3_step(st);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) return fail(st, rc);
            if (!rows) continue;
            ZuServerSqlRow row;
            int n = sqlite3_column_count(st);
            for (int c = 0; c < n; ++c) {
                if (sqlite3_column_type(st, c) == SQLITE_NULL) {
                    row.emplace_back(std::nullopt);
                } else {
                    const unsigned char* t = sqlite3_column_text(st, c);
                    row.emplace_back(std::string(reinterpret_cast<const char*>(t),
                                                 static_cast<size_t>(sqlite3_column_bytes(st, c))));
                }
            }
            rows->push_back(std::move(row));
        }
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        mTransient = false;
        return true;
    }

    bool script(const std::string& sql) override {
        char* msg = nullptr;
        int rc = sqlite3_exec(mDb, sql.c_str(), nullptr, nullptr, &msg);
        if (rc != SQLITE_OK) {
            ZuServerLog("sqlite: %s", msg ? msg : sqlite3_errstr(rc));
            sqlite3_free(msg);
            mTransient = rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
            return false;
        }
        return true;
    }

    bool begin() override {
        mTurn = std::unique_lock<std::mutex>(mWriter);
        if (script("BEGIN IMMEDIATE")) return true;
        mTurn.unlock();
        return false;
    }
    bool commit() override {
        bool ok = script("COMMIT");
        // A failed COMMIT leaves the transaction open: the rollback that follows ends the turn.
        if (ok) mTurn.unlock();
        return ok;
    }
    void rollback() override {
        if (!sqlite3_get_autocommit(mDb)) sqlite3_exec(mDb, "ROLLBACK", nullptr, nullptr, nullptr);
        if (mTurn.owns_lock()) mTurn.unlock();
    }
    bool lastFailureTransient() const override { return mTransient; }
    bool healthy() const override { return true; }

private:
    sqlite3_stmt* prepared(const std::string& sql) {
        auto it = mStatements.find(sql);
        if (it != mStatements.end()) return it->second;
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v3(mDb, sql.c_str(), static_cast<int>(sql.size()),
                                    SQLITE_PREPARE_PERSISTENT, &st, nullptr);
        if (rc != SQLITE_OK) {
            ZuServerLog("sqlite: cannot prepare a statement: %s", sqlite3_errmsg(mDb));
            mTransient = rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
            return nullptr;
        }
        mStatements.emplace(sql, st);
        return st;
    }

    bool fail(sqlite3_stmt* st, int rc) {
        mTransient = rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
        ZuServerLog("sqlite: %s", sqlite3_errmsg(mDb));
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        return false;
    }

    sqlite3* mDb;
    std::mutex& mWriter;
    std::unique_lock<std::mutex> mTurn;  // held from begin() to commit() or rollback()
    std::map<std::string, sqlite3_stmt*> mStatements;
    bool mTransient = false;
};

class SqliteDatabase : public ZuServerSqlDatabase {
public:
    explicit SqliteDatabase(std::string file) : mFile(std::move(file)) {}

    std::unique_ptr<ZuServerSqlConnection> connect() override {
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(mFile.c_str(), &db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        if (rc != SQLITE_OK) {
            ZuServerLog("sqlite: cannot open %s: %s", mFile.c_str(),
                        db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
            sqlite3_close(db);
            return nullptr;
        }
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        auto c = std::make_unique<SqliteConnection>(db, mWriter);
        // WAL lets readers go on while one writer commits. NORMAL writes every commit to the
        // log before answering, so a killed or crashed server loses nothing it answered for;
        // only a power cut can undo the last commits since the log was last synced. Syncing
        // at every commit (FULL) would cap the server at the disk's syncs per second; who
        // needs that guarantee runs PostgreSQL.
        // The log is copied into the database file by a thread of its own (below), not by
        // whichever writer happens to fill it: that copy syncs the disk, and a writer doing it
        // would hold every other one waiting.
        if (!c->script("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON; "
                       "PRAGMA wal_autocheckpoint=0;"))
            return nullptr;
        std::call_once(mCheckpointStarted, [this] { mCheckpointer = std::thread([this] { checkpoints(); }); });
        return c;
    }
    ~SqliteDatabase() override {
        {
            std::lock_guard<std::mutex> lock(mStopMutex);
            mStop = true;
        }
        mStopChanged.notify_all();
        if (mCheckpointer.joinable()) mCheckpointer.join();
    }
    std::string dialect() const override { return "sqlite"; }

private:
    // A passive checkpoint every 200 ms: it copies what no reader still needs and never
    // blocks a writer.
    void checkpoints() {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(mFile.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
            ZuServerLog("sqlite: the checkpoint thread cannot open %s", mFile.c_str());
            sqlite3_close(db);
            return;
        }
        std::unique_lock<std::mutex> lock(mStopMutex);
        while (!mStopChanged.wait_for(lock, std::chrono::milliseconds(200), [this] { return mStop; }))
            sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        sqlite3_close(db);
    }

    std::string mFile;
    std::mutex mWriter;
    std::once_flag mCheckpointStarted;
    std::thread mCheckpointer;
    std::mutex mStopMutex;
    std::condition_variable mStopChanged;
    bool mStop = false;
};

}  // namespace

std::unique_ptr<ZuServerSqlDatabase> ZuServerSqliteOpen(const std::string& file, std::string& error) {
    if (file.empty()) {
        error = "sqlite: no file named";
        return nullptr;
    }
    return std::make_unique<SqliteDatabase>(file);
}
