/*
 * Runs a small HTTP server on one background thread that polls a wake pipe, the listening socket
 * and its client sockets, none of which block. Bytes gather in a connection's input buffer until a
 * whole request is there; it is then recorded, passed to the handler and answered through an
 * output buffer that drains as the socket allows. The read, handle and write steps return false to
 * have the poll loop close the connection. The connection list belongs to the server thread, while
 * the handler, the recorded requests and the open count are shared with the test under one mutex.
 */
#include "support/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace test {
namespace {

// Applies while the blank line that ends the headers has not arrived; more input than this without
// it is answered with 431.
constexpr size_t kMaxHeaderBytes = 64 * 1024;
constexpr size_t kMaxBodyBytes = 32u << 20;
constexpr size_t kMaxConnections = 512;
// A time-out merely starts another round. Stopping does not wait for it, because the wake pipe
// ends the poll at once.
constexpr int kPollMs = 200;

// Compares without regard to case, as HTTP header names require. The casts matter: tolower is
// undefined for a negative char other than EOF.
bool sameText(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// Strips the optional blanks around a header value; a value of blanks alone becomes "".
std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.substr(b, e - b);
}

const char* reasonOf(int status) {
    switch (status) {
        case 100:
            return "Continue";
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 204:
            return "No Content";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 413:
            return "Payload Too Large";
        case 431:
            return "Request Header Fields Too Large";
        case 500:
            return "Internal Server Error";
        case 501:
            return "Not Implemented";
        case 503:
            return "Service Unavailable";
        default:
            // Clients act on the number, so an unlisted status still goes out with its own code
            // and this filler.
            return "Status";
    }
}

// Content-Length and Connection are written here for each answer, so a handler that adds either
// one sends it twice. The exact body length is what lets a client find the end of an answer on a
// kept connection.
std::string formatReply(const HttpReply& r, bool close) {
    std::string out = "HTTP/1.1 " + std::to_string(r.status) + " " + reasonOf(r.status) + "\r\n";
    out += "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
    for (const auto& [name, value] : r.headers) out += name + ": " + value + "\r\n";
    out += close ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
    out += "\r\n";
    out += r.body;
    return out;
}

// Parses the request line and headers of `head` (without the blank line).
bool parseHead(const std::string& head, HttpExchange& ex, std::string& version) {
    size_t lineEnd = head.find("\r\n");
    const std::string first = head.substr(0, lineEnd);
    const size_t a = first.find(' ');
    // Without the check, npos + 1 would wrap to 0 and the search would start over from the
    // beginning.
    const size_t b = a == std::string::npos ? a : first.find(' ', a + 1);
    if (a == std::string::npos || b == std::string::npos) return false;
    ex.method = first.substr(0, a);
    ex.target = first.substr(a + 1, b - a - 1);
    version = first.substr(b + 1);
    // "/m/app.php?a=1" splits into "/m/app.php" and "a=1". Without a '?', substr takes npos as "to
    // the end", so the path is the whole target.
    const size_t q = ex.target.find('?');
    ex.path = ex.target.substr(0, q);
    ex.query = q == std::string::npos ? "" : ex.target.substr(q + 1);
    size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    while (pos < head.size()) {
        lineEnd = head.find("\r\n", pos);
        if (lineEnd == std::string::npos) lineEnd = head.size();
        const std::string line = head.substr(pos, lineEnd - pos);
        // After the last header this lies two past the end of head, which the loop condition
        // tolerates.
        pos = lineEnd + 2;
        const size_t colon = line.find(':');
        // A line with no name before the colon, or no colon, fails the whole request, and the
        // caller answers 400.
        if (colon == std::string::npos || colon == 0) return false;
        ex.headers.emplace_back(line.substr(0, colon), trim(line.substr(colon + 1)));
    }
    return true;
}

bool parseLength(const std::string& text, size_t& out) {
    // Twelve digits at most keep the value below 10^12, so a 64-bit size_t cannot overflow below.
    // Signs and blanks are refused too, and out stays untouched on failure.
    if (text.empty() || text.size() > 12) return false;
    size_t v = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return false;
        v = v * 10 + static_cast<size_t>(ch - '0');
    }
    out = v;
    return true;
}

}  // namespace

// ---- Exchange and reply --------------------------------------------------------------

std::string HttpExchange::header(const std::string& name) const {
    for (const auto& [n, v] : headers) {
        if (sameText(n, name)) return v;
    }
    return "";
}

bool HttpExchange::hasHeader(const std::string& name) const {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& h) { return sameText(h.first, name); });
}

HttpReply HttpReply::ok(std::string body) {
    return withStatus(200, std::move(body));
}

HttpReply HttpReply::withStatus(int code, std::string body) {
    HttpReply r;
    r.status = code;
    r.body = std::move(body);
    return r;
}

HttpReply HttpReply::redirect(std::string location) {
    // The client is expected to follow the location, so the body stays empty.
    HttpReply r = withStatus(302);
    r.header("Location", std::move(location));
    return r;
}

HttpReply HttpReply::drop() {
    HttpReply r;
    r.kind = Kind::Drop;
    return r;
}

HttpReply HttpReply::silent() {
    HttpReply r;
    r.kind = Kind::Silent;
    return r;
}

// Returns the reply itself so that calls can be chained. Names are not checked for duplicates;
// they are sent in the order added.
HttpReply& HttpReply::header(std::string name, std::string value) {
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
}

// ---- Server --------------------------------------------------------------------------

struct LoopbackHttpServer::Connection {
    explicit Connection(int f) : fd(f) {}
    ~Connection() { ::close(fd); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    int fd;
    std::string in, out;
    bool silent = false;      // never answer again; input is discarded
    bool closeAfter = false;  // close once `out` is written
    // Set once the interim 100 has been sent for the current request, so that later pieces of its
    // body do not trigger another.
    bool sentContinue = false;
};

LoopbackHttpServer::LoopbackHttpServer() : LoopbackHttpServer(Handler{}) {}

// Each failure returns before mListen is set, so running() stays false and no thread starts;
// stop() still closes whatever the pipe opened. The thread starts last, when the fields it reads
// are in place.
LoopbackHttpServer::LoopbackHttpServer(Handler handler) : mHandler(std::move(handler)) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0) {
        std::fprintf(stderr, "LoopbackHttpServer: pipe: %s\n", std::strerror(errno));
        return;
    }
    mWakeRead = pipeFds[0];
    mWakeWrite = pipeFds[1];
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        std::fprintf(stderr, "LoopbackHttpServer: socket: %s\n", std::strerror(errno));
        return;
    }
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one; getsockname below reads back which.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(fd, 128) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        // Printed before the close, which could overwrite errno.
        std::fprintf(stderr, "LoopbackHttpServer: bind/listen: %s\n", std::strerror(errno));
        ::close(fd);
        return;
    }
    mListen = fd;
    mPort = ntohs(addr.sin_port);
    mThread = std::thread([this] { run(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    stop();
}

std::string LoopbackHttpServer::baseUrl() const {
    return "http://127.0.0.1:" + std::to_string(mPort);
}

std::string LoopbackHttpServer::url(const std::string& pathAndQuery) const {
    return baseUrl() + pathAndQuery;
}

void LoopbackHttpServer::setHandler(Handler handler) {
    std::lock_guard<std::mutex> lock(mMutex);
    mHandler = std::move(handler);
}

std::vector<HttpExchange> LoopbackHttpServer::requests() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mRequests;
}

size_t LoopbackHttpServer::requestCount() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mRequests.size();
}

bool LoopbackHttpServer::waitForRequests(size_t count, double seconds) const {
    // A unique_lock, because the wait has to release the mutex for the server thread to record
    // anything. The condition is tested first, so requests that came earlier count and a count of
    // 0 returns at once.
    std::unique_lock<std::mutex> lock(mMutex);
    return mArrived.wait_for(lock, std::chrono::duration<double>(seconds),
                             [&] { return mRequests.size() >= count; });
}

size_t LoopbackHttpServer::openConnections() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mOpen;
}

// The order matters: the thread must have ended before its connections and the descriptors it
// polls are released. A handler must not call this, as the thread would then join itself. Recorded
// requests remain readable afterwards.
void LoopbackHttpServer::stop() {
    if (mThread.joinable()) {
        const char byte = 1;
        while (::write(mWakeWrite, &byte, 1) < 0 && errno == EINTR) {
        }
        mThread.join();
    }
    mConnections.clear();
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mOpen = 0;
    }
    for (int* fd : {&mListen, &mWakeRead, &mWakeWrite}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
}

void LoopbackHttpServer::run() {
    std::vector<pollfd> fds;
    for (;;) {
        fds.clear();
        fds.push_back({mWakeRead, POLLIN, 0});
        fds.push_back({mListen, POLLIN, 0});
        for (const auto& c : mConnections) {
            // Writability is asked for only with output waiting; an idle socket is nearly always
            // writable and would make the poll return at once, over and over.
            fds.push_back({c->fd, static_cast<short>(POLLIN | (c->out.empty() ? 0 : POLLOUT)), 0});
        }
        const int n = ::poll(fds.data(), fds.size(), kPollMs);
        if (n < 0 && errno != EINTR) break;
        if (fds[0].revents & POLLIN) break;
        // Taken before accepting, because new connections are appended and have no entry in fds
        // until the next round.
        const size_t polled = mConnections.size();
        if (fds[1].revents & POLLIN) acceptAll();
        for (size_t i = 0; i < polled; ++i) {
            Connection& c = *mConnections[i];
            // The first two entries are the pipe and the listener, so connection i sits at i + 2.
            const short ev = fds[i + 2].revents;
            bool keep = true;
            if (ev & (POLLIN | POLLHUP | POLLERR)) keep = readFrom(c);
            if (keep && (ev & POLLOUT)) keep = writeTo(c);
            // Leaves a null in place, so the remaining indices still match fds; the nulls are
            // removed after the loop.
            if (!keep) mConnections[i].reset();
        }
        const auto before = mConnections.size();
        mConnections.erase(std::remove(mConnections.begin(), mConnections.end(), nullptr),
                           mConnections.end());
        if (mConnections.size() != before) {
            std::lock_guard<std::mutex> lock(mMutex);
            mOpen = mConnections.size();
        }
    }
}

void LoopbackHttpServer::acceptAll() {
    for (;;) {
        const int fd = ::accept4(mListen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        // Over the limit the client is accepted and closed at once; left in the queue, it would
        // keep the listener readable and the loop spinning.
        if (mConnections.size() >= kMaxConnections) {
            ::close(fd);
            continue;
        }
        mConnections.push_back(std::make_unique<Connection>(fd));
        std::lock_guard<std::mutex> lock(mMutex);
        mOpen = mConnections.size();
    }
}

// False when the connection is to be closed.
bool LoopbackHttpServer::readFrom(Connection& c) {
    char buf[16 * 1024];
    for (;;) {
        const ssize_t got = ::recv(c.fd, buf, sizeof buf, 0);
        if (got == 0) return false;
        if (got < 0) {
            if (errno == EINTR) continue;
            return errno == EAGAIN || errno == EWOULDBLOCK ? handleInput(c) : false;
        }
        if (!c.silent) c.in.append(buf, static_cast<size_t>(got));
    }
}

// Takes as many complete requests from the buffer as it holds, so pipelined ones are answered in
// order. An incomplete one stays untouched and is parsed afresh when more bytes come.
bool LoopbackHttpServer::handleInput(Connection& c) {
    while (!c.silent && !c.closeAfter) {
        const size_t headEnd = c.in.find("\r\n\r\n");
        if (headEnd == std::string::npos) {
            if (c.in.size() <= kMaxHeaderBytes) break;
            c.out += formatReply(HttpReply::withStatus(431), true);
            c.closeAfter = true;
            break;
        }
        HttpExchange ex;
        std::string version;
        size_t length = 0;
        const bool parsed = parseHead(c.in.substr(0, headEnd), ex, version);
        const std::string lengthText = parsed ? ex.header("Content-Length") : "";
        if (!parsed || (!lengthText.empty() && !parseLength(lengthText, length))) {
            c.out += formatReply(HttpReply::withStatus(400), true);
            c.closeAfter = true;
            break;
        }
        // The body is not read in either case, so the start of a next request could not be found
        // and the connection has to close. If both apply, 413 wins.
        if (ex.hasHeader("Transfer-Encoding") || length > kMaxBodyBytes) {
            c.out += formatReply(HttpReply::withStatus(length > kMaxBodyBytes ? 413 : 501), true);
            c.closeAfter = true;
            break;
        }
        // The 4 is the blank line's "\r\n\r\n". For "POST /m HTTP/1.1", "Content-Length: 5" and
        // "hello", headEnd is 35, the body starts at 39 and total is 44.
        const size_t total = headEnd + 4 + length;
        if (c.in.size() < total) {
            if (!c.sentContinue && sameText(ex.header("Expect"), "100-continue")) {
                c.out += "HTTP/1.1 100 Continue\r\n\r\n";
                c.sentContinue = true;
            }
            break;
        }
        ex.body = c.in.substr(headEnd + 4, length);
        c.in.erase(0, total);
        c.sentContinue = false;

        // The handler is copied under the lock but called outside it, so it may itself use
        // setHandler() or requests() without deadlock. The request is recorded first, so a waiting
        // test can wake before the answer is sent.
        Handler handler;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mRequests.push_back(ex);
            handler = mHandler;
        }
        mArrived.notify_all();
        const HttpReply reply = handler ? handler(ex) : HttpReply::ok();
        if (reply.kind == HttpReply::Kind::Drop) return false;
        if (reply.kind == HttpReply::Kind::Silent) {
            c.silent = true;
            c.in.clear();
            break;
        }
        const bool close = sameText(ex.header("Connection"), "close") || version == "HTTP/1.0";
        c.out += formatReply(reply, close);
        c.closeAfter = close;
    }
    // Tries to send right away; what does not fit waits for the poll loop.
    return c.out.empty() ? true : writeTo(c);
}

bool LoopbackHttpServer::writeTo(Connection& c) {
    while (!c.out.empty()) {
        // MSG_NOSIGNAL turns a write to a vanished client into an error, instead of a SIGPIPE that
        // would end the test program.
        const ssize_t sent = ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR) continue;
            // A full socket buffer is no failure: the rest stays in out and goes on when the poll
            // reports room, even if the connection is to close afterwards.
            return errno == EAGAIN || errno == EWOULDBLOCK;
        }
        c.out.erase(0, static_cast<size_t>(sent));
    }
    return !c.closeAfter;
}

// Gives 0 when no port could be had.
uint16_t closedLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
        port = ntohs(addr.sin_port);
    }
    ::close(fd);  // bound but never listening: connecting is refused
    return port;
}

}  // namespace test
