/*
 * Lets a test drive the server in two ways: by direct calls, or as a forked child that writes to a
 * log file. For direct calls ServerWorld opens a storage and a content store, joins them in a
 * context, and hands the requests it builds to ZuServerHandle. registerDevice comes first for a
 * flush, since the id and key it reads become the flush's query. ServerProcess asks for port 0 by
 * default, so started() has to succeed before port() means anything. A skipped or failed setup
 * leaves storage null, so check ready() before using ctx.
 */
#include "ServerTestSupport.h"

#include <libpq-fe.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "utils/ZuJson.h"
#include "utils/ZuUtilsMD5.h"

std::string ServerTestPostgresUrl() {
    const char* url = std::getenv("MORSELMAW_TEST_POSTGRES_URL");
    return url && *url ? url : MORSELMAW_TEST_POSTGRES_DEFAULT;
}

namespace {

// GTEST_SKIP returns without a value, so it needs a void function; ServerTestNeedPostgres returns
// bool and cannot use it directly.
void skipPostgres() { GTEST_SKIP() << "MORSELMAW_SKIP_POSTGRES=1: PostgreSQL tests skipped"; }

}  // namespace

bool ServerTestSkipPostgres() {
    const char* skip = std::getenv("MORSELMAW_SKIP_POSTGRES");
    return skip && std::string(skip) == "1";
}

bool ServerTestNeedPostgres() {
    if (ServerTestSkipPostgres()) {
        // The skip only leaves skipPostgres, so the false below has to make the caller return.
        skipPostgres();
        return false;
    }
    return true;
}

std::string ServerTestPostgresSchemaUrl() {
    static std::atomic<int> counter{0};
    // The process id separates test programs running side by side and the counter separates calls
    // within one: process 4242 gets t4242_0, then t4242_1.
    std::string schema = "t" + std::to_string(getpid()) + "_" + std::to_string(counter++);
    std::string base = ServerTestPostgresUrl();
    PGconn* c = PQconnectdb(base.c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        ADD_FAILURE() << "cannot reach the test PostgreSQL: " << PQerrorMessage(c);
        PQfinish(c);
        return "";
    }
    // The drop clears a schema left by an earlier process with the same id. An error stops the
    // whole string, so the one result checked below covers the three statements.
    std::string sql = "SET client_min_messages TO WARNING; DROP SCHEMA IF EXISTS " + schema +
                      " CASCADE; CREATE SCHEMA " + schema;
    PGresult* r = PQexec(c, sql.c_str());
    bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    PQfinish(c);
    if (!ok) {
        ADD_FAILURE() << "cannot create schema " << schema;
        return "";
    }
    // %3D is an encoded '=', so the server receives -csearch_path=t4242_0 and unqualified table
    // names resolve in that schema.
    return base + (base.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + schema;
}

std::string ServerTestDatabaseName(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

ServerWorld::ServerWorld(const std::string& db, const std::string& contentDir) {
    if (db == "postgresql") {
        if (!ServerTestNeedPostgres()) return;
        url = ServerTestPostgresSchemaUrl();
        if (url.empty()) return;
    } else {
        // dir is declared before storage and so destroyed after it: the folder outlives the open
        // database.
        url = "sqlite:" + dir.file("server.sqlite");
    }
    std::string error;
    storage = ZuServerStorage::open(url, error);
    if (!storage) {
        ADD_FAILURE() << "storage " << db << ": " << error;
        return;
    }
    content = ZuServerContentStore::open(contentDir.empty() ? std::string(MORSELMAW_SOURCE_DIR) + "/data" : contentDir,
                                         error);
    if (!content) {
        ADD_FAILURE() << "content: " << error;
        // Resetting storage makes ready() false, so a content failure looks to the test like a
        // storage failure.
        storage.reset();
        return;
    }
    ctx = std::make_unique<ZuServerContext>(ZuServerContext{*storage, *content, ZuServerSettings()});
}

ZuServerRequest ServerWorld::get(const std::string& path, std::map<std::string, std::string> query) const {
    ZuServerRequest r;
    r.method = "GET";
    r.path = path;
    r.query = std::move(query);
    r.baseUrl = "http://127.0.0.1:8480";
    r.now = now;
    return r;
}

ZuServerRequest ServerWorld::post(const std::string& path, std::map<std::string, std::string> query,
                                  const std::string& body) const {
    ZuServerRequest r = get(path, std::move(query));
    r.method = "POST";
    r.body = body;
    // A body that does not parse as a form leaves form empty rather than half filled; the raw text
    // stays in r.body.
    if (!ZuServerParseQuery(body, r.form)) r.form.clear();
    return r;
}

ZuServerAnswer ServerWorld::send(const ZuServerRequest& req) { return ZuServerHandle(req, *ctx); }

ServerWorld::Installation ServerWorld::registerDevice(const std::string& device) {
    Installation who;
    who.device = device;
    ZuXmlNode root = ServerTestRoot(
        send(get("/m/app_open.php", {{"device_id", device}, {"os", "android"}, {"version", "1.21"},
                                     {"push_token", ""}, {"type", "1"}})));
    // strtol gives 0 for text without digits, which the check below reports; the Installation is
    // returned even then.
    who.id = std::strtol(root.getChildValueByType("id_inscri").c_str(), nullptr, 10);
    who.key = root.getChildValueByType("zu_key");
    EXPECT_GT(who.id, 0) << "registration of " << device;
    return who;
}

std::string ServerWorld::flushBody(const std::string& device, const ZuXmlNode& flushData) {
    std::string out;
    ZuJsonSerializerAppendChar(out, '{');
    ZuJsonSerializerAppendObjectBegin(out, "config_data");
    ZuJsonSerializerAppendValue(out, "call_locale_date", 1700000000L);
    ZuJsonSerializerAppendChar(out, ',');
    ZuJsonSerializerAppendValue(out, "device_id", device);
    ZuJsonSerializerAppendObjectEnd(out);
    ZuJsonSerializerAppendChar(out, ',');
    out += flushData.getAsJsonUrl();
    ZuJsonSerializerAppendChar(out, '}');
    return "data=" + out + "&";
}

ZuServerAnswer ServerWorld::flush(const Installation& who, const ZuXmlNode& flushData) {
    return send(post("/m/flush.php", who.auth(), flushBody(who.device, flushData)));
}

// Appends one record with fixed dates 300 seconds apart and the same score in both score fields.
// Without items, item_used is still there but empty.
void ServerTestAddGameEnd(ZuXmlNode& flushData, long flushId, long level, bool win, long score,
                          std::vector<ServerTestItemUse> items, long typeLife) {
    ZuXmlNode* r = flushData.appendArrayItem();
    r->appendChild("flush_id")->setValue(flushId);
    r->appendChild("type")->setValue("game_end");
    ZuXmlNode* d = r->appendChild("data");
    d->appendChild("id_level")->setValue(level);
    d->appendChild("id_version")->setValue(1L);
    d->appendChild("type_life")->setValue(typeLife);
    d->appendChild("id_part")->setValue(1234L);
    d->appendChild("date_start")->setValue(1700000000L);
    d->appendChild("date_fin")->setValue(1700000300L);
    d->appendChild("score_infos_in_game")->setValue(score);
    d->appendChild("score_infos_total")->setValue(score);
    d->appendChild("framerate")->setValue(0L);
    d->appendChild("remaining_strokes")->setValue(3L);
    d->appendChild("win")->setValue(win ? 1L : 0L);
    ZuXmlNode* used = d->appendChild("item_used");
    for (const auto& i : items) {
        ZuXmlNode* u = used->appendArrayItem();
        u->appendChild("id")->setValue(i.kind);
        u->appendChild("date")->setValue(i.date);
    }
}

// The signature is stored as given, so a test can pass one from ServerTestSignature or a wrong one
// on purpose.
void ServerTestAddBuy(ZuXmlNode& flushData, long flushId, const std::string& product,
                      const std::string& signature) {
    ZuXmlNode* r = flushData.appendArrayItem();
    r->appendChild("flush_id")->setValue(flushId);
    r->appendChild("type")->setValue("buy_vc");
    ZuXmlNode* d = r->appendChild("data");
    d->appendChild("id_produit")->setValue(product);
    d->appendChild("date")->setValue(1700000100L);
    d->appendChild("signature")->setValue(signature);
}

ZuXmlNode ServerTestRoot(const ZuServerAnswer& a) {
    ZuXml doc;
    doc.read(a.body, false);
    const ZuXmlNode* root = doc.getRootNode()->getChildByType("root");
    return root ? *root : ZuXmlNode();
}

// Escapes just these seven characters and copies the rest, '%' and '&' included: {"a":1} becomes
// %7B%22a%22%3A1%7D.
std::string ServerTestUrlJson(const std::string& json) {
    std::string out;
    for (char c : json) {
        switch (c) {
        case '"': out += "%22"; break;
        case ',': out += "%2C"; break;
        case ':': out += "%3A"; break;
        case '[': out += "%5B"; break;
        case ']': out += "%5D"; break;
        case '{': out += "%7B"; break;
        case '}': out += "%7D"; break;
        default: out += c;
        }
    }
    return out;
}

std::string ServerTestSignature(const std::string& product, const std::string& device) {
    return ZuUtilsMD5(ZuUtilsMD5(product + device));
}

std::string ServerTestReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

ServerProcess::ServerProcess(std::vector<std::string> args, const std::string& logFile,
                             const std::vector<std::string>& env)
    : mLogFile(logFile) {
    bool listen = false;
    for (const auto& a : args) listen = listen || a == "--listen" || a == "admin" || a == "--help";
    if (!listen) {
        args.push_back("--listen");
        args.push_back("127.0.0.1:0");
    }
    std::vector<std::string> argv{MORSELMAW_SERVER_BIN};
    argv.insert(argv.end(), args.begin(), args.end());
    // Everything the child needs is made before the fork: a forked copy of a threaded
    // process may only call async-signal-safe functions.
    std::vector<std::string> envs = env;
    // The caller's entries come first, so a lookup that takes the first match prefers them to
    // inherited ones of the same name.
    for (char** e = environ; *e; ++e) envs.push_back(*e);
    // These arrays point into the strings of argv and envs, so neither vector may change from here
    // to the exec.
    std::vector<char*> rawArgs, rawEnv;
    for (auto& a : argv) rawArgs.push_back(a.data());
    rawArgs.push_back(nullptr);
    for (auto& e : envs) rawEnv.push_back(e.data());
    rawEnv.push_back(nullptr);
    // Truncating keeps started() from matching an old start line. Close-on-exec drops this
    // descriptor in the child, while the dup2 copies stay open.
    int fd = open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // A failed fork leaves -1, which the other methods treat as no process.
    mPid = fork();
    if (mPid == 0) {
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        execve(rawArgs[0], rawArgs.data(), rawEnv.data());
        // _exit skips the exit handlers and buffered output copied from the test process; wait()
        // then reports 127.
        _exit(127);
    }
    if (fd >= 0) close(fd);
}

ServerProcess::~ServerProcess() {
    if (mPid <= 0) return;
    ::kill(mPid, SIGTERM);
    // Allows 100 waits of 20 ms, about two seconds, before the SIGKILL.
    for (int i = 0; i < 100; ++i) {
        if (waitpid(mPid, nullptr, WNOHANG) == mPid) return;
        usleep(20000);
    }
    ::kill(mPid, SIGKILL);
    waitpid(mPid, nullptr, 0);
}

bool ServerProcess::started() {
    if (mPid <= 0) return false;
    // The comma after the port is part of the match, so a half-written line such as "...:401" is
    // not taken for port 401.
    static const std::regex kStart("morselmaw-server on https?://[^ ]*:([0-9]+),");
    // Generous: a sanitizer build on a busy machine starts slowly. This only bounds a hang.
    for (int i = 0; i < 3000; ++i) {
        std::smatch m;
        std::string text = log();
        if (std::regex_search(text, m, kStart)) {
            mPort = std::stoi(m[1]);
            return true;
        }
        int status = 0;
        if (waitpid(mPid, &status, WNOHANG) == mPid) {
            // waitpid has reaped the child and its id may be reused, so it must not be signalled
            // or waited for again.
            mPid = -1;
            return false;
        }
        usleep(10000);
    }
    return false;
}

void ServerProcess::kill(int signal) {
    // The guard matters: kill with -1 would signal every process the user may signal.
    if (mPid > 0) ::kill(mPid, signal);
}

// Blocks without a time limit and forgets the process, so a second call gives -1 and the
// destructor does nothing.
int ServerProcess::wait() {
    if (mPid <= 0) return -1;
    int status = 0;
    waitpid(mPid, &status, 0);
    mPid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ServerProcess::log() const { return ServerTestReadFile(mLogFile); }

int ServerTestRunProgram(const std::vector<std::string>& args, std::string& out,
                         const std::vector<std::string>& env) {
    TempDir tmp;
    std::string file = tmp.file("out.txt");
    ServerProcess p(args, file, env);
    // Waiting before the file is read makes the output complete.
    int status = p.wait();
    out = ServerTestReadFile(file);
    return status;
}
