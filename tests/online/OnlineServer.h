#pragma once
// The game server program (morselmaw-server) for the game's own tests: a process on a free
// loopback port over an SQLite file of the test, serving a content folder the test made.
// It can be stopped and started again on the same port and database, and its admin
// commands read what it stored.
#include <string>
#include <vector>

namespace online {

class ServerProgram {
public:
    // `dir` holds the database, the log and (unless `content` names one) a content folder
    // made of the catalogue fixtures and the game's language files. `extra` goes on the
    // command line (TLS options).
    explicit ServerProgram(std::string dir, std::vector<std::string> extra = {});
    ~ServerProgram();
    ServerProgram(const ServerProgram&) = delete;
    ServerProgram& operator=(const ServerProgram&) = delete;

    // Starts it (on the port it had before, when it ran already) and waits for its start
    // line; false when it did not start.
    bool start();
    // SIGTERM, then waits for it to end.
    void stop();
    bool running() const { return mPid > 0; }
    int port() const { return mPort; }
    // "http://127.0.0.1:<port>" (https with TLS options).
    std::string url() const;
    // Runs "morselmaw-server admin --db ... args" and returns what it printed.
    std::string admin(const std::vector<std::string>& args) const;
    std::string log() const;
    const std::string& contentDir() const { return mContent; }

private:
    std::string mDir, mContent, mDb, mLog;
    std::vector<std::string> mExtra;
    int mPid = -1;
    int mPort = 0;
    bool mTls = false;
};

// Runs a program to its end with its output in `out`; its exit status, -1 when it did not
// end normally.
int runProgram(const std::vector<std::string>& argv, std::string& out);

}  // namespace online
