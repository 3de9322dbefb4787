// The HTTP client's queue of requests, whichever transport carries them.
#include "engine/Http.h"

#include "engine/Log.h"
#include "engine/Ticker.h"

namespace eng {

// ---- Without a transport -------------------------------------------------------------

HttpNoTransport::HttpNoTransport(std::string reason) : mReason(std::move(reason)) {}

void HttpNoTransport::start(HttpTransfer transfer) {
    if (!mLogged) {
        // Once: the game retries its requests for as long as it runs, and every retry
        // would say the same.
        log("Http: %s; every request fails", mReason.c_str());
        mLogged = true;
    }
    if (transfer.done) transfer.done->store(true, std::memory_order_release);
    HttpResult result;
    result.id = transfer.id;
    result.response.error = mReason;
    mFinished.push_back(std::move(result));
}

std::vector<HttpResult> HttpNoTransport::takeFinished() {
    std::vector<HttpResult> out;
    out.swap(mFinished);
    return out;
}

// ---- The client ----------------------------------------------------------------------

Http& Http::get() {
    static Http http;
    return http;
}

Http::Http() = default;

Http::~Http() {
    shutdown();
}

void Http::setTransport(HttpTransportFactory factory) {
    shutdown();
    mFactory = std::move(factory);
}

void Http::send(const Ref<HttpRequest>& request) {
    if (!request) return;
    if (request->inFlight()) {
        log("Http: request \"%s\" is already in flight", request->tag().c_str());
        return;
    }
    if (!mTransport) {
        if (mFactory) mTransport = mFactory();
        if (!mTransport) mTransport = std::make_unique<HttpNoTransport>(kNoTransport);
    }
    // Re-registering is cheap and survives a ticker that was cleared between sessions.
    ticker().addSystem("http", [](float) { Http::get().poll(); });

    const uint64_t id = mNextId++;
    request->mSendId = id;
    request->mTransferDone.store(false, std::memory_order_release);
    mPending.emplace(id, request);

    HttpTransfer transfer;
    transfer.id = id;
    transfer.method = request->method();
    transfer.url = request->url();
    transfer.body = request->body();
    transfer.headers = request->headers();
    transfer.connectTimeout = mConnectTimeout;
    transfer.timeout = mTimeout;
    transfer.maxResponse = mMaxResponse;
    transfer.caFile = mCaFile;
    transfer.done = &request->mTransferDone;
    mTransport->start(std::move(transfer));
}

void Http::poll() {
    if (!mTransport) return;
    std::vector<HttpResult> done = mTransport->takeFinished();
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
    mTransport.reset();
    std::map<uint64_t, Ref<HttpRequest>> dropped;
    dropped.swap(mPending);
    for (auto& entry : dropped) entry.second->mSendId = 0;
}

}  // namespace eng
