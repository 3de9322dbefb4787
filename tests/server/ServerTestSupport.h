#pragma once
// What the server tests share: a server context over a fresh database (SQLite in a
// temporary folder, or a schema of its own in the PostgreSQL of the run), requests built
// the way the game builds them, and answers read back with the game's own XML reader.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ZuServer.h"
#include "support/TempDir.h"

// The PostgreSQL URL of the run: MORSELMAW_TEST_POSTGRES_URL when set, else the throw-away
// cluster ctest starts for the server tests (scripts/test-postgres.sh). The PostgreSQL tests
// are skipped only when MORSELMAW_SKIP_POSTGRES=1 asks for it.
std::string ServerTestPostgresUrl();
// Whether MORSELMAW_SKIP_POSTGRES=1 asks to skip the PostgreSQL tests.
bool ServerTestSkipPostgres();
// Records the skip and returns false when asked to skip; true when the test may go on.
bool ServerTestNeedPostgres();
// A URL whose connections work in a schema of their own, fresh for this test.
std::string ServerTestPostgresSchemaUrl();

// The database kinds a contract test runs on.
std::string ServerTestDatabaseName(const ::testing::TestParamInfo<std::string>& info);

class ServerWorld {
public:
    // `db` "sqlite" or "postgresql"; `contentDir` "" for the game's data/.
    explicit ServerWorld(const std::string& db, const std::string& contentDir = "");

    bool ready() const { return storage != nullptr; }

    ZuServerRequest get(const std::string& path, std::map<std::string, std::string> query) const;
    ZuServerRequest post(const std::string& path, std::map<std::string, std::string> query,
                         const std::string& body) const;
    ZuServerAnswer send(const ZuServerRequest& req);

    // Registers a device; id and key of the new installation.
    struct Installation {
        long id = 0;
        std::string key, device;
        std::map<std::string, std::string> auth() const {
            return {{"zu_auth_id_inscri", std::to_string(id)}, {"zu_auth_key", key}, {"os", "android"},
                    {"version", "1.21"}, {"device_id", device}};
        }
    };
    Installation registerDevice(const std::string& device);

    // The flush body the game posts, made by the game's own JSON-in-URL writer from a
    // "flush_data" element: "data=" + {"config_data":{...},"flush_data":[...]} + "&".
    static std::string flushBody(const std::string& device, const ZuXmlNode& flushData);
    ZuServerAnswer flush(const Installation& who, const ZuXmlNode& flushData);

    TempDir dir;
    std::string url;
    std::unique_ptr<ZuServerStorage> storage;
    std::unique_ptr<ZuServerContentStore> content;
    std::unique_ptr<ZuServerContext> ctx;
    long now = 1700000000;
};

// Result records as the game appends them to "flush_data".
struct ServerTestItemUse {
    long kind, date;
};
void ServerTestAddGameEnd(ZuXmlNode& flushData, long flushId, long level, bool win, long score,
                          std::vector<ServerTestItemUse> items = {}, long typeLife = 0);
void ServerTestAddBuy(ZuXmlNode& flushData, long flushId, const std::string& product,
                      const std::string& signature);

// The `root` element of an answer; an empty node when the answer is not such a document.
ZuXmlNode ServerTestRoot(const ZuServerAnswer& a);
// The JSON of a record made URL-safe the way the game's writer does it.
std::string ServerTestUrlJson(const std::string& json);
// md5(md5(product + device)), the signature of a coin purchase.
std::string ServerTestSignature(const std::string& product, const std::string& device);
std::string ServerTestReadFile(const std::string& path);

// A morselmaw-server process on a free loopback port, its log in a file; stopped (SIGTERM,
// then SIGKILL) when it goes.
class ServerProcess {
public:
    // `args` after the program name; "--listen 127.0.0.1:0" is added when none is given
    // (except for admin and --help). `env` ("NAME=value") goes before the test's own.
    ServerProcess(std::vector<std::string> args, const std::string& logFile,
                  const std::vector<std::string>& env = {});
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Waits for the start line; false when the process ended or never said where it listens.
    bool started();
    int port() const { return mPort; }
    void kill(int signal);
    // The exit status once it ended (waits); -1 when killed by a signal.
    int wait();
    std::string log() const;

private:
    int mPid = -1;
    int mPort = -1;
    std::string mLogFile;
};

// Runs the server program with `args` to its end; its output (stdout and stderr) in `out`.
int ServerTestRunProgram(const std::vector<std::string>& args, std::string& out,
                         const std::vector<std::string>& env = {});
