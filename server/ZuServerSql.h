#pragma once
// The thin layer the storage speaks to a database through. Every statement is prepared
// once per connection and run with bound parameters, written $1, $2, ... in the text (both
// databases accept that form), so nothing from a request ever becomes part of SQL.
// A connection belongs to one thread at a time; ZuServerSqlPool hands them out.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct ZuServerSqlValue {
    enum class Kind { Null, Int, Text };
    Kind kind = Kind::Null;
    long long i = 0;
    std::string s;

    ZuServerSqlValue() = default;
    ZuServerSqlValue(long long n) : kind(Kind::Int), i(n) {}
    ZuServerSqlValue(long n) : kind(Kind::Int), i(n) {}
    ZuServerSqlValue(int n) : kind(Kind::Int), i(n) {}
    ZuServerSqlValue(std::string text) : kind(Kind::Text), s(std::move(text)) {}
    ZuServerSqlValue(const char* text) : kind(Kind::Text), s(text) {}
};

// One row: each column as text, nullopt for NULL.
using ZuServerSqlRow = std::vector<std::optional<std::string>>;

class ZuServerSqlConnection {
public:
    virtual ~ZuServerSqlConnection() = default;
    // Runs one statement with its parameters; the rows it returns go to `rows` when given.
    // False on any error (logged without the parameters, which may hold secrets).
    virtual bool run(const std::string& sql, const std::vector<ZuServerSqlValue>& params,
                     std::vector<ZuServerSqlRow>* rows = nullptr) = 0;
    // Several statements without parameters: the schema only.
    virtual bool script(const std::string& sql) = 0;
    // A write transaction. begin() takes the write lock at once where the database has one,
    // so two writers never dead-lock upgrading a read lock.
    virtual bool begin() = 0;
    virtual bool commit() = 0;
    virtual void rollback() = 0;
    // Whether the last failure was a lock or serialization conflict worth retrying.
    virtual bool lastFailureTransient() const = 0;
    // False once the connection is broken; the pool then drops it.
    virtual bool healthy() const = 0;
};

class ZuServerSqlDatabase {
public:
    virtual ~ZuServerSqlDatabase() = default;
    virtual std::unique_ptr<ZuServerSqlConnection> connect() = 0;
    // "sqlite" or "postgresql": picks the schema's dialect.
    virtual std::string dialect() const = 0;
};

// "sqlite:FILE" or "postgresql://..."; nullptr (with `error` set) for anything else.
std::unique_ptr<ZuServerSqlDatabase> ZuServerSqlOpen(const std::string& url, std::string& error);
std::unique_ptr<ZuServerSqlDatabase> ZuServerSqliteOpen(const std::string& file, std::string& error);
std::unique_ptr<ZuServerSqlDatabase> ZuServerPostgresOpen(const std::string& url, std::string& error);

// Idle connections kept for reuse; a lease gives its connection back when it goes.
class ZuServerSqlPool {
public:
    explicit ZuServerSqlPool(std::unique_ptr<ZuServerSqlDatabase> db) : mDb(std::move(db)) {}

    class Lease {
    public:
        Lease(ZuServerSqlPool* pool, std::unique_ptr<ZuServerSqlConnection> c)
            : mPool(pool), mConn(std::move(c)) {}
        Lease(Lease&&) = default;
        ~Lease() {
            if (mConn) mPool->giveBack(std::move(mConn));
        }
        explicit operator bool() const { return mConn != nullptr; }
        ZuServerSqlConnection* operator->() { return mConn.get(); }
        ZuServerSqlConnection& operator*() { return *mConn; }

    private:
        ZuServerSqlPool* mPool;
        std::unique_ptr<ZuServerSqlConnection> mConn;
    };

    // An idle connection or a new one; an empty lease when the database cannot be reached.
    Lease take();
    ZuServerSqlDatabase& database() { return *mDb; }

private:
    void giveBack(std::unique_ptr<ZuServerSqlConnection> c);

    std::unique_ptr<ZuServerSqlDatabase> mDb;
    std::mutex mMutex;
    std::vector<std::unique_ptr<ZuServerSqlConnection>> mIdle;
};
