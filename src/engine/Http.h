#pragma once
// The engine's HTTP client. The game hands it requests on the main thread; a transport
// carries them out (libcurl on a worker thread on the desktop and the phone, fetch() in the
// browser); finished results wait until the frame loop calls poll(), which runs each
// request's completion on the main thread. So a completion never runs inside send(),
// always in a later frame. A program that links no transport still gets every completion:
// a failure naming the missing network, as on a device without one.
//
// Ownership: the client holds a reference to every request from send() until its
// completion has returned; the request's refCount() drops by one then. A transport never
// touches reference counts: it works on a copy of what it needs and reports back by
// request id.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"

namespace eng {

struct HttpResponse {
    bool succeeded = false;  // transfer completed (any HTTP status)
    long status = 0;         // HTTP status, 0 when no answer
    std::vector<char> body;
    std::string error;  // transport error text when !succeeded
};

class HttpRequest : public Counted {
public:
    enum class Method { Get, Post };
    // Called on the main thread once the transfer is over, successful or not.
    using Completion = std::function<void(HttpRequest& request, const HttpResponse& response)>;

    static Ref<HttpRequest> create(Method method, std::string url, std::string tag = "");

    void setBody(std::string body);  // POST body, sent as-is
    // "Name: value". A line holding a carriage return or line feed is refused (logged):
    // it would smuggle further headers into the request.
    void addHeader(std::string line);
    void setCompletion(Completion fn);

    const std::string& url() const { return mUrl; }
    const std::string& tag() const { return mTag; }
    Method method() const { return mMethod; }
    const std::string& body() const { return mBody; }
    const std::vector<std::string>& headers() const { return mHeaders; }
    const Completion& completion() const { return mCompletion; }

    // True from send() until the completion has run.
    bool inFlight() const { return mSendId != 0; }
    // Set by the transport the moment the transfer ends, before the completion is queued.
    // Lock-free, so a fatal-signal handler may poll it while the main thread is stuck
    // and the frame loop (and with it the refCount drop) will never come.
    bool transferDone() const { return mTransferDone.load(std::memory_order_acquire); }

private:
    friend class Http;
    HttpRequest(Method method, std::string url, std::string tag);

    Method mMethod;
    std::string mUrl, mTag, mBody;
    std::vector<std::string> mHeaders;
    Completion mCompletion;
    uint64_t mSendId = 0;
    std::atomic<bool> mTransferDone{false};
};

// What a transport needs of one request: a copy, so that no other thread ever touches the
// request itself, apart from the lock-free flag it raises when the transfer is over.
struct HttpTransfer {
    uint64_t id = 0;
    HttpRequest::Method method = HttpRequest::Method::Get;
    std::string url, body, caFile;
    std::vector<std::string> headers;
    double connectTimeout = 0;  // seconds, 0 = the transport's default
    double timeout = 0;         // seconds for the whole transfer, 0 = no limit
    size_t maxResponse = 0;     // an answer longer than this fails
    std::atomic<bool>* done = nullptr;
};

struct HttpResult {
    uint64_t id = 0;
    HttpResponse response;
};

// Carries transfers out. Destroying a transport aborts what still runs and waits for its
// threads; results not taken yet are dropped.
class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    // Main thread. Starts a transfer; its result comes back from takeFinished() later,
    // and `done` is raised before it is there.
    virtual void start(HttpTransfer transfer) = 0;
    // Main thread. The results of transfers finished since the last call, in the order
    // they finished.
    virtual std::vector<HttpResult> takeFinished() = 0;
};

using HttpTransportFactory = std::function<std::unique_ptr<HttpTransport>()>;

// The transport of a program without network: every request fails with `reason` at the
// next poll, and the reason is logged once, at the first request, not once per request or
// per retry.
class HttpNoTransport : public HttpTransport {
public:
    explicit HttpNoTransport(std::string reason);
    void start(HttpTransfer transfer) override;
    std::vector<HttpResult> takeFinished() override;

private:
    std::string mReason;
    bool mLogged = false;
    std::vector<HttpResult> mFinished;
};

class Http {
public:
    static Http& get();
    ~Http();
    Http(const Http&) = delete;
    Http& operator=(const Http&) = delete;

    // Queues the request; the client holds a reference until the completion has run, so
    // the request's refCount drops when it is finished. Completions run on the main
    // thread from the frame loop (a Ticker system), never inside send(). A request that
    // is already in flight is not sent twice (logged). Main thread.
    void send(const Ref<HttpRequest>& request);

    // Time allowed to establish the connection; 0 = the library default. Applies to
    // requests sent afterwards.
    void setConnectTimeout(double seconds);
    double connectTimeout() const { return mConnectTimeout; }
    // Time allowed for the whole transfer, so a server that accepts and then stays
    // silent cannot hold a request forever; 0 = no limit. Default 30 s.
    void setTimeout(double seconds);
    double timeout() const { return mTimeout; }
    // Certificate authorities trusted for https, as a PEM file; "" = the system's.
    // Certificates are always checked: a server whose certificate does not chain to one
    // of these, or names another host, fails the transfer. Applies to later requests.
    void setCaFile(std::string path) { mCaFile = std::move(path); }
    const std::string& caFile() const { return mCaFile; }
    // Answers longer than this fail (an untrusted server cannot exhaust memory).
    void setMaxResponseSize(size_t bytes) { mMaxResponse = bytes; }
    size_t maxResponseSize() const { return mMaxResponse; }

    // Who carries the requests sent from now on; the transport in use, with whatever it
    // still carries, is shut down first (as by shutdown()). An empty factory leaves the
    // program without network (see HttpNoTransport). Main thread.
    void setTransport(HttpTransportFactory factory);
    // The failure every request of a program without a transport gets.
    static constexpr const char* kNoTransport = "no network transport in this program";

    // Requests sent whose completion has not run yet.
    size_t inFlight() const { return mPending.size(); }

    // Runs the completions of finished transfers, in the order they finished. Main
    // thread; the ticker calls it every frame once anything was sent.
    void poll();

    // Aborts every transfer and stops the transport. Requests still in flight are released
    // without their completions running (at exit the game that would receive them is
    // going away). Safe from the destructor at exit: it does not touch the ticker. The
    // client starts again on the next send().
    void shutdown();

    static constexpr double kDefaultTimeout = 30;
    static constexpr size_t kDefaultMaxResponse = 64u << 20;

private:
    Http();

    double mConnectTimeout = 0;
    double mTimeout = kDefaultTimeout;
    size_t mMaxResponse = kDefaultMaxResponse;
    std::string mCaFile;
    uint64_t mNextId = 1;
    std::map<uint64_t, Ref<HttpRequest>> mPending;  // main thread only
    HttpTransportFactory mFactory;
    std::unique_ptr<HttpTransport> mTransport;  // made at the first send after a shutdown
};

}  // namespace eng
