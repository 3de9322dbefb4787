#pragma once
// A real HTTP/1.1 server for tests, on 127.0.0.1 at an ephemeral port, with its own
// thread. It records every request it receives and answers each one through a handler
// the test installs; a handler may also make the server drop the connection or keep it
// open without ever answering.
//
//   test::LoopbackHttpServer server;
//   server.setHandler([](const test::HttpExchange& r) {
//       if (r.path == "/m/app_open.php") return test::HttpReply::ok("<xml>...</xml>");
//       if (r.path == "/slow") return test::HttpReply::silent();   // never answers
//       if (r.path == "/broken") return test::HttpReply::drop();   // closes, no answer
//       return test::HttpReply::withStatus(404, "missing");
//   });
//   send a request to server.url("/m/app_open.php?x=1") ...
//   ASSERT_TRUE(server.waitForRequests(1, 5.0));
//   EXPECT_EQ(server.requests()[0].query, "x=1");
//
// The handler runs on the server's thread: keep it short and make it only read state
// the test set up before (or guard it). Without a handler every request gets 200 and an
// empty body. Connections are kept alive between requests unless the client asks to
// close. Silent connections stay open until the server stops. The destructor stops the
// server; stopping closes every connection and joins the thread, never waiting on a
// client.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace test {

// One request as the server received it.
struct HttpExchange {
    std::string method;  // "GET", "POST", ...
    std::string target;  // path and query as sent: "/m/app.php?a=1"
    std::string path;    // before the '?'
    std::string query;   // after the '?', "" when none (not decoded)
    std::vector<std::pair<std::string, std::string>> headers;  // in order, as sent
    std::string body;

    // The first header of that name (any case), "" when absent.
    std::string header(const std::string& name) const;
    bool hasHeader(const std::string& name) const;
};

// What the server does with a request.
struct HttpReply {
    enum class Kind { Answer, Drop, Silent };
    Kind kind = Kind::Answer;
    int status = 200;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;  // beyond Content-Length

    static HttpReply ok(std::string body = "");
    static HttpReply withStatus(int code, std::string body = "");
    // 302 with a Location header.
    static HttpReply redirect(std::string location);
    // Closes the connection without answering.
    static HttpReply drop();
    // Keeps the connection open and never answers (until the server stops).
    static HttpReply silent();
    HttpReply& header(std::string name, std::string value);
};

class LoopbackHttpServer {
public:
    using Request = HttpExchange;
    using Response = HttpReply;
    using Handler = std::function<HttpReply(const HttpExchange&)>;

    LoopbackHttpServer();
    explicit LoopbackHttpServer(Handler handler);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // False when the socket could not be opened (the reason was printed).
    bool running() const { return mListen >= 0; }
    uint16_t port() const { return mPort; }
    // "http://127.0.0.1:<port>"
    std::string baseUrl() const;
    // baseUrl() + pathAndQuery (which starts with '/').
    std::string url(const std::string& pathAndQuery) const;

    // Replaces the handler for requests that arrive from now on.
    void setHandler(Handler handler);

    // Every complete request received so far, in arrival order.
    std::vector<HttpExchange> requests() const;
    size_t requestCount() const;
    // Waits (real time) until at least `count` requests arrived; false on time-out.
    bool waitForRequests(size_t count, double seconds) const;
    // Connections currently open (silent ones included).
    size_t openConnections() const;

    // Closes every connection and joins the thread. Idempotent.
    void stop();

private:
    struct Connection;
    void run();
    void acceptAll();
    bool readFrom(Connection& c);
    bool handleInput(Connection& c);
    bool writeTo(Connection& c);

    int mListen = -1;
    int mWakeRead = -1, mWakeWrite = -1;
    uint16_t mPort = 0;
    std::thread mThread;
    std::vector<std::unique_ptr<Connection>> mConnections;  // server thread only

    mutable std::mutex mMutex;
    mutable std::condition_variable mArrived;
    Handler mHandler;
    std::vector<HttpExchange> mRequests;
    size_t mOpen = 0;
};

// A port on 127.0.0.1 where nothing listens (bound once, then released), for tests of
// refused connections.
uint16_t closedLoopbackPort();

}  // namespace test
