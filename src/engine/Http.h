#pragma once
// The engine's HTTP client. The game hands it requests on the main thread; transfers
// run on one worker thread (libcurl's multi interface); finished results wait in a
// queue until the frame loop calls poll(), which runs each request's completion on the
// main thread. So a completion never runs inside send(), always in a later frame.
//
// Ownership: the client holds a reference to every request from send() until its
// completion has returned; the request's refCount() drops by one then. The worker
// thread never touches reference counts: it works on a copy of what it needs and
// reports back by request id.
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
    // Set by the worker the moment the transfer ends, before the completion is queued.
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

    // Requests sent whose completion has not run yet.
    size_t inFlight() const { return mPending.size(); }

    // Runs the completions of finished transfers, in the order they finished. Main
    // thread; the ticker calls it every frame once anything was sent.
    void poll();

    // Aborts every transfer and joins the worker. Requests still in flight are released
    // without their completions running (at exit the game that would receive them is
    // going away). Safe from the destructor at exit: it does not touch the ticker. The
    // client starts again on the next send().
    void shutdown();

    static constexpr double kDefaultTimeout = 30;
    static constexpr size_t kDefaultMaxResponse = 64u << 20;

private:
    Http();
    struct Worker;

    void startWorker();

    double mConnectTimeout = 0;
    double mTimeout = kDefaultTimeout;
    size_t mMaxResponse = kDefaultMaxResponse;
    std::string mCaFile;
    uint64_t mNextId = 1;
    std::map<uint64_t, Ref<HttpRequest>> mPending;  // main thread only
    std::unique_ptr<Worker> mWorker;
};

}  // namespace eng
