// The embedded database: one file in WAL mode, one connection per worker thread. Writers
// take the lock at BEGIN IMMEDIATE and wait for each other (busy timeout) rather than fail.
#include <sqlite3.h>

#include <cstdio>
#include <map>

#include "ZuServerLog.h"
#include "ZuServerSql.h"

namespace {

constexpr int kBusyTimeoutMs = 10000;

class SqliteConnection : public ZuServerSqlConnection {
public:
    explicit SqliteConnection(sqlite3* db) : mDb(db) {}
    ~SqliteConnection() override {
        for (auto& s : mStatements) sqlite3_finalize(s.second);
        sqlite3_close(mDb);
    }

    bool run(const std::string& sql, const std::vector<ZuServerSqlValue>& params,
             std::vector<ZuServerSqlRow>* rows) override {
        sqlite3_stmt* st = prepared(sql);
        if (!st) return false;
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

    bool begin() override { return script("BEGIN IMMEDIATE"); }
    bool commit() override { return script("COMMIT"); }
    void rollback() override {
        if (!sqlite3_get_autocommit(mDb)) sqlite3_exec(mDb, "ROLLBACK", nullptr, nullptr, nullptr);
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
        auto c = std::make_unique<SqliteConnection>(db);
        // WAL lets readers go on while one writer commits. FULL syncs the log at every
        // commit: a result we answered "success" for survives even a power cut.
        if (!c->script("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;"))
            return nullptr;
        return c;
    }
    std::string dialect() const override { return "sqlite"; }

private:
    std::string mFile;
};

}  // namespace

std::unique_ptr<ZuServerSqlDatabase> ZuServerSqliteOpen(const std::string& file, std::string& error) {
    if (file.empty()) {
        error = "sqlite: no file named";
        return nullptr;
    }
    return std::make_unique<SqliteDatabase>(file);
}
