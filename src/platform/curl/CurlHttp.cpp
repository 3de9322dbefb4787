// The HTTP client's transport on libcurl: transfers run on one worker thread of their own
// (libcurl's multi interface), and finished results wait in a queue until the client's
// poll takes them on the main thread.
#include <curl/curl.h>

#include <cctype>
#include <mutex>
#include <thread>

#include "engine/Http.h"
#include "engine/Log.h"
#include "platform/curl/CurlNetwork.h"

namespace eng {

namespace {

// Lets a Transfer free its curl handle on each way out, including a setup that fails halfway.
struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// One request with the storage curl works on while it runs. configure() gives curl the address of
// this object, of its error buffer and of the body, so a Transfer must stay at one address until
// its handle is done; that is why it lives behind a unique_ptr.
struct Transfer {
    HttpTransfer job;
    std::unique_ptr<CURL, EasyDeleter> easy;
    std::unique_ptr<curl_slist, SlistDeleter> headers;
    std::vector<char> received;
    bool tooLarge = false;
    char errors[CURL_ERROR_SIZE] = {};
};

size_t onData(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // `received` never grows past maxResponse, so the subtraction cannot wrap. With a limit of 100
    // and 90 bytes received, a chunk of 10 still fits, while one of 20 is refused whole.
    if (n > t->job.maxResponse - t->received.size()) {
        t->tooLarge = true;
        return 0;  // makes curl fail the transfer with a write error
    }
    t->received.insert(t->received.end(), data, data + n);
    return n;
}

bool addHeaderLine(Transfer& t, const std::string& line) {
    curl_slist* next = curl_slist_append(t.headers.get(), line.c_str());
    // A failed append leaves the existing list as it was, still owned by `t`.
    if (!next) return false;
    // Appending returns the head of the list, which is new only for the first line.
    if (!t.headers) t.headers.reset(next);
    return true;
}

// Compares the start of each line without regard to case, so `name` should include the colon:
// "Expect:" matches "expect: 100-continue" but not "Expected: 1".
bool hasHeader(const std::vector<std::string>& headers, const char* name) {
    const size_t n = std::char_traits<char>::length(name);
    for (const auto& h : headers) {
        if (h.size() < n) continue;
        bool same = true;
        for (size_t i = 0; i < n && same; ++i) same = std::tolower(h[i]) == std::tolower(name[i]);
        if (same) return true;
    }
    return false;
}

// Every option that matters for safety is set here: only http and https, also after a
// redirect; TLS peer and host verification always on; no signals (we are not
// the main thread); and a handle being resolved is not waited for at shutdown.
bool configure(Transfer& t) {
    CURL* e = t.easy.get();
    // The first option that fails skips the rest and makes the result false, so begin() never
    // starts a transfer with part of its settings missing.
    bool ok = curl_easy_setopt(e, CURLOPT_URL, t.job.url.c_str()) == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L) == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L) == CURLE_OK;
    // The job's timeouts are in seconds and curl takes milliseconds: 2.5 becomes 2500. The second
    // one limits the whole transfer, connecting included.
    ok = ok && curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(t.job.connectTimeout * 1000)) == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(t.job.timeout * 1000)) == CURLE_OK;
    // Stops a response early when the server announces too large a size; onData() enforces the
    // same limit on the bytes that actually arrive.
    ok = ok && curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE,
                                static_cast<curl_off_t>(t.job.maxResponse)) == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errors) == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onData) == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_WRITEDATA, &t) == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_PRIVATE, &t) == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_USERAGENT, "Morselmaw/0.1") == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "") == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK;
    // Without a file of its own, the job is verified against curl's default certificates.
    if (!t.job.caFile.empty()) {
        ok = ok && curl_easy_setopt(e, CURLOPT_CAINFO, t.job.caFile.c_str()) == CURLE_OK;
    }
    for (const auto& line : t.job.headers) ok = ok && addHeaderLine(t, line);
    if (t.job.method == HttpRequest::Method::Post) {
        // Without this, curl pauses large posts waiting for a "100 Continue".
        if (!hasHeader(t.job.headers, "Expect:")) ok = ok && addHeaderLine(t, "Expect:");
        ok = ok && curl_easy_setopt(e, CURLOPT_POST, 1L) == CURLE_OK;
        // The explicit size lets the body contain zero bytes. curl does not copy what POSTFIELDS
        // points to, so the body has to stay unchanged in the job until the transfer ends.
        ok = ok && curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                                    static_cast<curl_off_t>(t.job.body.size())) == CURLE_OK;
        ok = ok && curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.job.body.data()) == CURLE_OK;
    }
    if (t.headers) ok = ok && curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers.get()) == CURLE_OK;
    return ok;
}

HttpResponse responseOf(Transfer& t, CURLcode code) {
    HttpResponse r;
    long status = 0;
    curl_easy_getinfo(t.easy.get(), CURLINFO_RESPONSE_CODE, &status);
    r.status = status;
    // Success means that the exchange completed, whatever the status: a 404 page arrives as
    // succeeded, with status 404 and its body. A failed transfer hands over no partial body.
    r.succeeded = code == CURLE_OK;
    if (r.succeeded) {
        r.body = std::move(t.received);
    } else if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        r.error = "response larger than " + std::to_string(t.job.maxResponse) + " bytes";
    } else {
        // The buffer starts zeroed, so an empty one means curl wrote no details and the general
        // text for the code is used.
        r.error = t.errors[0] ? t.errors : curl_easy_strerror(code);
    }
    return r;
}

HttpResult failure(const HttpTransfer& job, const char* why) {
    HttpResult r;
    r.id = job.id;
    r.response.error = why;
    return r;
}

// Shared between the main thread (start, takeFinished, the destructor) and the worker: the
// queues and the stop flag under `mMutex`; the multi handle belongs to the worker, except
// for curl_multi_wakeup, which libcurl allows from any thread.
class CurlTransport : public HttpTransport {
public:
    CurlTransport();
    ~CurlTransport() override;
    void start(HttpTransfer transfer) override;
    std::vector<HttpResult> takeFinished() override;

private:
    void run();
    void begin(HttpTransfer job);
    void collect();
    void finish(Transfer& t, HttpResult result);
    void abortAll();

    std::mutex mMutex;
    // Jobs handed over by start() that the worker has not picked up yet.
    std::vector<HttpTransfer> mIncoming;
    std::vector<HttpResult> mFinished;
    bool mStopping = false;
    // Set in the constructor before the worker exists and not changed afterwards, so both threads
    // read the pointer without the lock.
    CURLM* mMulti = nullptr;
    std::thread mThread;

    // Worker thread only.
    std::map<CURL*, std::unique_ptr<Transfer>> mTransfers;
};

CurlTransport::CurlTransport() {
    curlInitOnce();
    mMulti = curl_multi_init();
    if (!mMulti) {
        log("Http: cannot create the transfer engine; requests will fail");
        return;
    }
    // Started in the constructor's body, when all members are already built, including those
    // declared after the thread.
    mThread = std::thread([this] { run(); });
}

CurlTransport::~CurlTransport() {
    if (mMulti) {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            // The order matters: raise the flag, wake the worker from its poll, and wait for it to
            // end. The worker takes its handles out of the multi handle on its way out, so the
            // cleanup below finds none in use.
            mStopping = true;
        }
        curl_multi_wakeup(mMulti);
        if (mThread.joinable()) mThread.join();
        curl_multi_cleanup(mMulti);
    }
}

void CurlTransport::start(HttpTransfer job) {
    // Without an engine the request still gets an answer: a failure that takeFinished() returns
    // like any other result.
    if (!mMulti) {
        if (job.done) job.done->store(true, std::memory_order_release);
        std::lock_guard<std::mutex> lock(mMutex);
        mFinished.push_back(failure(job, "no transfer engine"));
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mIncoming.push_back(std::move(job));
    }
    // Wakes the worker after the job is queued. If it is not polling at this moment, its next poll
    // returns at once, so the job does not wait out the timeout.
    curl_multi_wakeup(mMulti);
}

std::vector<HttpResult> CurlTransport::takeFinished() {
    std::vector<HttpResult> done;
    std::lock_guard<std::mutex> lock(mMutex);
    // Swapping keeps the lock short and leaves an empty queue, so a result is handed out once.
    done.swap(mFinished);
    return done;
}

void CurlTransport::run() {
    for (;;) {
        std::vector<HttpTransfer> jobs;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            if (mStopping) break;
            // Takes the whole queue, so one wakeup is enough for several starts. The jobs are
            // begun after the lock is released because begin() may call finish(), which locks the
            // same mutex.
            jobs.swap(mIncoming);
        }
        for (auto& job : jobs) begin(std::move(job));
        int running = 0;
        curl_multi_perform(mMulti, &running);
        collect();
        // Sleeps until there is network activity, a wakeup, or 1000 ms have passed.
        curl_multi_poll(mMulti, nullptr, 0, 1000, nullptr);
    }
    abortAll();
}

void CurlTransport::begin(HttpTransfer job) {
    auto t = std::make_unique<Transfer>();
    t->job = std::move(job);
    t->easy.reset(curl_easy_init());
    if (!t->easy || !configure(*t)) {
        // Setup failures go through the same queue as finished transfers, so the client sees them
        // in its poll.
        finish(*t, failure(t->job, "cannot set up the transfer"));
        return;
    }
    if (curl_multi_add_handle(mMulti, t->easy.get()) != CURLM_OK) {
        finish(*t, failure(t->job, "cannot start the transfer"));
        return;
    }
    CURL* key = t->easy.get();
    // The map owns the transfer while curl runs it; collect() finds it again by its handle.
    mTransfers.emplace(key, std::move(t));
}

void CurlTransport::collect() {
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(mMulti, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        const auto it = mTransfers.find(msg->easy_handle);
        if (it == mTransfers.end()) continue;
        const CURLcode code = msg->data.result;  // msg is invalid once the handle is removed
        // Taken out of the map but kept alive to the end of this pass: the handle has to leave the
        // multi handle before it is freed, and responseOf() still reads from it.
        std::unique_ptr<Transfer> t = std::move(it->second);
        mTransfers.erase(it);
        curl_multi_remove_handle(mMulti, t->easy.get());
        HttpResult r;
        r.id = t->job.id;
        r.response = responseOf(*t, code);
        finish(*t, std::move(r));
    }
}

// Must be called without mMutex held, since it locks it and the mutex is not recursive.
void CurlTransport::finish(Transfer& t, HttpResult result) {
    if (t.job.done) t.job.done->store(true, std::memory_order_release);
    std::lock_guard<std::mutex> lock(mMutex);
    mFinished.push_back(std::move(result));
}

// Runs on the worker after its loop ends. Transfers cut off here raise their done flag but queue
// no result.
void CurlTransport::abortAll() {
    for (auto& [easy, t] : mTransfers) {
        curl_multi_remove_handle(mMulti, easy);
        if (t->job.done) t->job.done->store(true, std::memory_order_release);
    }
    // Frees the easy handles, which is allowed now that the loop has detached them.
    mTransfers.clear();
}

}  // namespace

// Each call gives a separate transport with its own worker. It is never null: if curl's engine
// cannot be created, the transport answers requests with failures.
std::unique_ptr<HttpTransport> makeCurlTransport() {
    return std::make_unique<CurlTransport>();
}

}  // namespace eng
