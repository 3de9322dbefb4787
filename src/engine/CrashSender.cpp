#include "engine/CrashSender.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <thread>

namespace eng {

namespace {

size_t discard(char*, size_t size, size_t count, void*) {
    return size * count;
}

void copyCut(char* to, size_t capacity, const std::string& from) {
    const size_t n = from.size() < capacity - 1 ? from.size() : capacity - 1;
    std::memcpy(to, from.data(), n);
    to[n] = '\0';
}

}  // namespace

CrashSender& CrashSender::get() {
    static CrashSender sender;
    return sender;
}

void CrashSender::start() {
    if (mStarted.exchange(true)) return;
    if (pipe2(mWake, O_CLOEXEC) != 0) {
        mWake[0] = mWake[1] = -1;
        mStarted = false;
        return;
    }
    curl_global_init(CURL_GLOBAL_DEFAULT);
    // Detached: it lives as long as the process and never holds anything at exit.
    std::thread([this] { run(); }).detach();
}

void CrashSender::prepare(const std::string& url, const std::string& caFile) {
    copyCut(mUrl, sizeof mUrl, url);
    copyCut(mCaFile, sizeof mCaFile, caFile);
}

bool CrashSender::send(size_t length) {
    if (!mStarted.load(std::memory_order_acquire) || mWake[1] < 0 || mUrl[0] == '\0') return false;
    if (mTriggered.exchange(true)) return false;
    mLength = length < kMaxBody ? length : kMaxBody;
    const char byte = 1;
    return write(mWake[1], &byte, 1) == 1;
}

void CrashSender::run() {
    char byte = 0;
    // Blocks until a crash; an interrupted read just waits again.
    while (read(mWake[0], &byte, 1) != 1) {
    }
    CURL* easy = curl_easy_init();
    if (easy) {
        curl_easy_setopt(easy, CURLOPT_URL, mUrl);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        if (mCaFile[0]) curl_easy_setopt(easy, CURLOPT_CAINFO, mCaFile);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, kTransferMs);
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(mLength));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, mBody);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, discard);
        // No waiting for a "100 Continue": the report has little time.
        curl_slist* headers = curl_slist_append(nullptr, "Expect:");
        if (headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
        if (curl_easy_perform(easy) == CURLE_OK) {
            long status = 0;
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            mDelivered.store(status >= 200 && status <= 299, std::memory_order_release);
        }
        curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
    }
    mDone.store(true, std::memory_order_release);
}

}  // namespace eng
