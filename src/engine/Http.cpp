#include "engine/Http.h"

#include <curl/curl.h>

#include <cctype>
#include <mutex>
#include <thread>

#include "engine/Log.h"
#include "engine/Ticker.h"

namespace eng {

// ---- The worker ----------------------------------------------------------------------

namespace {

// What the worker needs of a request: a copy, so it never touches the request itself
// (whose reference count belongs to the main thread), apart from the lock-free flag.
struct Job {
    uint64_t id = 0;
    HttpRequest::Method method = HttpRequest::Method::Get;
    std::string url, body, caFile;
    std::vector<std::string> headers;
    long connectTimeoutMs = 0;
    long timeoutMs = 0;
    size_t maxResponse = 0;
    std::atomic<bool>* done = nullptr;
};

struct Result {
    uint64_t id = 0;
    HttpResponse response;
};

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

struct Transfer {
    Job job;
    std::unique_ptr<CURL, EasyDeleter> easy;
    std::unique_ptr<curl_slist, SlistDeleter> headers;
    std::vector<char> received;
    bool tooLarge = false;
    char errors[CURL_ERROR_SIZE] = {};
};

size_t onData(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (n > t->job.maxResponse - t->received.size()) {
        t->tooLarge = true;
        return 0;  // makes curl fail the transfer with a write error
    }
    t->received.insert(t->received.end(), data, data + n);
    return n;
}

bool addHeaderLine(Transfer& t, const std::string& line) {
    curl_slist* next = curl_slist_append(t.headers.get(), line.c_str());
    if (!next) return false;
    // Appending returns the head of the list, which is new only for the first line.
    if (!t.headers) t.headers.reset(next);
    return true;
}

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
    bool ok = curl_easy_setopt(e, CURLOPT_URL, t.job.url.c_str()) == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L) == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, t.job.connectTimeoutMs) == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, t.job.timeoutMs) == CURLE_OK;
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
    if (!t.job.caFile.empty()) {
        ok = ok && curl_easy_setopt(e, CURLOPT_CAINFO, t.job.caFile.c_str()) == CURLE_OK;
    }
    for (const auto& line : t.job.headers) ok = ok && addHeaderLine(t, line);
    if (t.job.method == HttpRequest::Method::Post) {
        // Without this, curl pauses large posts waiting for a "100 Continue".
        if (!hasHeader(t.job.headers, "Expect:")) ok = ok && addHeaderLine(t, "Expect:");
        ok = ok && curl_easy_setopt(e, CURLOPT_POST, 1L) == CURLE_OK;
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
    r.succeeded = code == CURLE_OK;
    if (r.succeeded) {
        r.body = std::move(t.received);
    } else if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        r.error = "response larger than " + std::to_string(t.job.maxResponse) + " bytes";
    } else {
        r.error = t.errors[0] ? t.errors : curl_easy_strerror(code);
    }
    return r;
}

Result failure(const Job& job, const char* why) {
    Result r;
    r.id = job.id;
    r.response.error = why;
    return r;
}

}  // namespace

// Shared between the main thread (send, poll, shutdown) and the worker: the queues and
// the stop flag under `mutex`; the multi handle belongs to the worker, except for
// curl_multi_wakeup, which libcurl allows from any thread.
struct Http::Worker {
    std::mutex mutex;
    std::vector<Job> incoming;
    std::vector<Result> finished;
    bool stopping = false;
    CURLM* multi = nullptr;
    std::thread thread;

    // Worker thread only.
    std::map<CURL*, std::unique_ptr<Transfer>> transfers;

    void run();
    void start(Job job);
    void collect();
    void finish(Transfer& t, Result result);
    void abortAll();
};

void Http::Worker::run() {
    for (;;) {
        std::vector<Job> jobs;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (stopping) break;
            jobs.swap(incoming);
        }
        for (auto& job : jobs) start(std::move(job));
        int running = 0;
        curl_multi_perform(multi, &running);
        collect();
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    abortAll();
}

void Http::Worker::start(Job job) {
    auto t = std::make_unique<Transfer>();
    t->job = std::move(job);
    t->easy.reset(curl_easy_init());
    if (!t->easy || !configure(*t)) {
        finish(*t, failure(t->job, "cannot set up the transfer"));
        return;
    }
    if (curl_multi_add_handle(multi, t->easy.get()) != CURLM_OK) {
        finish(*t, failure(t->job, "cannot start the transfer"));
        return;
    }
    CURL* key = t->easy.get();
    transfers.emplace(key, std::move(t));
}

void Http::Worker::collect() {
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        const auto it = transfers.find(msg->easy_handle);
        if (it == transfers.end()) continue;
        const CURLcode code = msg->data.result;  // msg is invalid once the handle is removed
        std::unique_ptr<Transfer> t = std::move(it->second);
        transfers.erase(it);
        curl_multi_remove_handle(multi, t->easy.get());
        Result r;
        r.id = t->job.id;
        r.response = responseOf(*t, code);
        finish(*t, std::move(r));
    }
}

void Http::Worker::finish(Transfer& t, Result result) {
    if (t.job.done) t.job.done->store(true, std::memory_order_release);
    std::lock_guard<std::mutex> lock(mutex);
    finished.push_back(std::move(result));
}

void Http::Worker::abortAll() {
    for (auto& [easy, t] : transfers) {
        curl_multi_remove_handle(multi, easy);
        if (t->job.done) t->job.done->store(true, std::memory_order_release);
    }
    transfers.clear();
}

// ---- The client ----------------------------------------------------------------------

Http& Http::get() {
    static Http http;
    return http;
}

Http::Http() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
}

Http::~Http() {
    shutdown();
    curl_global_cleanup();
}

void Http::startWorker() {
    mWorker = std::make_unique<Worker>();
    mWorker->multi = curl_multi_init();
    if (!mWorker->multi) {
        log("Http: cannot create the transfer engine; requests will fail");
        return;
    }
    Worker* w = mWorker.get();
    mWorker->thread = std::thread([w] { w->run(); });
}

void Http::send(const Ref<HttpRequest>& request) {
    if (!request) return;
    if (request->inFlight()) {
        log("Http: request \"%s\" is already in flight", request->tag().c_str());
        return;
    }
    if (!mWorker) startWorker();
    // Re-registering is cheap and survives a ticker that was cleared between sessions.
    ticker().addSystem("http", [](float) { Http::get().poll(); });

    const uint64_t id = mNextId++;
    request->mSendId = id;
    request->mTransferDone.store(false, std::memory_order_release);
    mPending.emplace(id, request);

    Job job;
    job.id = id;
    job.method = request->method();
    job.url = request->url();
    job.body = request->body();
    job.headers = request->headers();
    job.connectTimeoutMs = static_cast<long>(mConnectTimeout * 1000);
    job.timeoutMs = static_cast<long>(mTimeout * 1000);
    job.maxResponse = mMaxResponse;
    job.caFile = mCaFile;
    job.done = &request->mTransferDone;

    if (!mWorker->multi) {
        request->mTransferDone.store(true, std::memory_order_release);
        std::lock_guard<std::mutex> lock(mWorker->mutex);
        mWorker->finished.push_back(failure(job, "no transfer engine"));
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mWorker->mutex);
        mWorker->incoming.push_back(std::move(job));
    }
    curl_multi_wakeup(mWorker->multi);
}

void Http::poll() {
    if (!mWorker) return;
    std::vector<Result> done;
    {
        std::lock_guard<std::mutex> lock(mWorker->mutex);
        done.swap(mWorker->finished);
    }
    for (auto& result : done) {
        const auto it = mPending.find(result.id);
        if (it == mPending.end()) continue;  // dropped by a shutdown inside a completion
        Ref<HttpRequest> request = std::move(it->second);
        mPending.erase(it);
        // Cleared first, so a completion may send its request again (a retry).
        request->mSendId = 0;
        const HttpRequest::Completion fn = request->completion();
        if (fn) fn(*request, result.response);
        // `request` goes here: the client's reference ends after the completion ran.
    }
}

void Http::shutdown() {
    if (mWorker) {
        {
            std::lock_guard<std::mutex> lock(mWorker->mutex);
            mWorker->stopping = true;
        }
        if (mWorker->multi) {
            curl_multi_wakeup(mWorker->multi);
            if (mWorker->thread.joinable()) mWorker->thread.join();
            curl_multi_cleanup(mWorker->multi);
        }
        mWorker.reset();
    }
    std::map<uint64_t, Ref<HttpRequest>> dropped;
    dropped.swap(mPending);
    for (auto& entry : dropped) entry.second->mSendId = 0;
}

}  // namespace eng
