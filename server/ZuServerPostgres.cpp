// PostgreSQL through libpq: one connection per worker thread, each statement prepared once
// per connection under a name of its own and run with text parameters.
#include <libpq-fe.h>

#include <cstring>
#include <map>

#include "ZuServerLog.h"
#include "ZuServerSql.h"

namespace {

// Owns the PGconn and closes it on destruction. The statement names live and die with it, because
// PostgreSQL keeps prepared statements per session.
class PostgresConnection : public ZuServerSqlConnection {
public:
    explicit PostgresConnection(PGconn* c) : mConn(c) {}
    ~PostgresConnection() override { PQfinish(mConn); }

    // Appends to `rows` without clearing it; `rows` may be null, and a statement that returns no
    // tuples leaves it alone.
    bool run(const std::string& sql, const std::vector<ZuServerSqlValue>& params,
             std::vector<ZuServerSqlRow>* rows) override {
        const std::string* name = prepared(sql, static_cast<int>(params.size()));
        if (!name) return false;
        // Sized up front and kept until the call returns, since `values` holds bare pointers into
        // these strings.
        std::vector<std::string> texts(params.size());
        std::vector<const char*> values(params.size());
        for (size_t i = 0; i < params.size(); ++i) {
            const ZuServerSqlValue& v = params[i];
            if (v.kind == ZuServerSqlValue::Kind::Null) {
                values[i] = nullptr;
                continue;
            }
            texts[i] = v.kind == ZuServerSqlValue::Kind::Int ? std::to_string(v.i) : v.s;
            values[i] = texts[i].c_str();
        }
        PGresult* r = PQexecPrepared(mConn, name->c_str(), static_cast<int>(params.size()),
                                     values.data(), nullptr, nullptr, 0);
        bool ok = check(r);
        if (ok && rows && PQresultStatus(r) == PGRES_TUPLES_OK) {
            int n = PQntuples(r), m = PQnfields(r);
            for (int i = 0; i < n; ++i) {
                ZuServerSqlRow row;
                for (int c = 0; c < m; ++c) {
                    // PQgetvalue gives an empty string for NULL too, so only this test keeps the
                    // two apart.
                    if (PQgetisnull(r, i, c))
                        row.emplace_back(std::nullopt);
                    else
                        row.emplace_back(std::string(PQgetvalue(r, i, c),
                                                     static_cast<size_t>(PQgetlength(r, i, c))));
                }
                rows->push_back(std::move(row));
            }
        }
        PQclear(r);
        return ok;
    }

    // PQexec takes several statements separated by semicolons, which a prepared statement cannot
    // hold.
    bool script(const std::string& sql) override {
        PGresult* r = PQexec(mConn, sql.c_str());
        bool ok = check(r);
        PQclear(r);
        return ok;
    }

    bool begin() override { return script("BEGIN"); }
    bool commit() override { return script("COMMIT"); }
    // Does nothing outside a transaction. It bypasses check(), so lastFailureTransient() still
    // describes the statement that failed, not the ROLLBACK.
    void rollback() override {
        if (PQtransactionStatus(mConn) != PQTRANS_IDLE) PQclear(PQexec(mConn, "ROLLBACK"));
    }
    bool lastFailureTransient() const override { return mTransient; }
    bool healthy() const override { return PQstatus(mConn) == CONNECTION_OK; }

private:
    // Names run s0, s1, s2 by map size; a failed prepare adds no entry, so its name is used again.
    // The returned pointer stays good because std::map does not move its elements on insertion.
    const std::string* prepared(const std::string& sql, int nParams) {
        auto it = mNames.find(sql);
        if (it != mNames.end()) return &it->second;
        std::string name = "s" + std::to_string(mNames.size());
        PGresult* r = PQprepare(mConn, name.c_str(), sql.c_str(), nParams, nullptr);
        bool ok = check(r);
        PQclear(r);
        if (!ok) return nullptr;
        return &mNames.emplace(sql, name).first->second;
    }

    // Sets mTransient on each call, success included, and leaves clearing `r` to the caller. A
    // null result, which libpq gives when out of memory or unable to send, counts as fatal.
    bool check(PGresult* r) {
        ExecStatusType s = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        if (s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK) {
            mTransient = false;
            return true;
        }
        const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
        // Serialization failures and dead-locks are worth another try; so is a unique
        // violation raced by another server inserting the same row.
        mTransient = state && (std::strcmp(state, "40001") == 0 || std::strcmp(state, "40P01") == 0 ||
                               std::strcmp(state, "23505") == 0);
        // A lost connection often comes without an SQLSTATE, so it is marked transient here
        // whatever the code said.
        if (!healthy()) mTransient = true;
        ZuServerLog("postgresql: %s", r ? PQresultErrorMessage(r) : PQerrorMessage(mConn));
        return false;
    }

    PGconn* mConn;
    std::map<std::string, std::string> mNames;
    bool mTransient = false;
};

class PostgresDatabase : public ZuServerSqlDatabase {
public:
    explicit PostgresDatabase(std::string url) : mUrl(std::move(url)) {}

    // PQconnectdb normally returns an object even when connecting fails, so it must still be
    // finished; PQfinish accepts null. Each success hands the caller a connection of its own.
    std::unique_ptr<ZuServerSqlConnection> connect() override {
        PGconn* c = PQconnectdb(mUrl.c_str());
        if (!c || PQstatus(c) != CONNECTION_OK) {
            // libpq's message names host and port, never the password.
            ZuServerLog("postgresql: cannot connect: %s", c ? PQerrorMessage(c) : "out of memory");
            PQfinish(c);
            return nullptr;
        }
        PQclear(PQexec(c, "SET client_min_messages TO WARNING"));
        return std::make_unique<PostgresConnection>(c);
    }
    std::string dialect() const override { return "postgresql"; }

private:
    std::string mUrl;
};

}  // namespace

// Nothing is contacted here and `error` is left as it was: a wrong url or unreachable server first
// shows as a null connect().
std::unique_ptr<ZuServerSqlDatabase> ZuServerPostgresOpen(const std::string& url, std::string& error) {
    (void)error;
    return std::make_unique<PostgresDatabase>(url);
}
