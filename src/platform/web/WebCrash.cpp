// The crash report sender of the browser build. A page has no threads of ours to wait
// beside it and no fatal signals either (a fault in the game ends its run with an
// exception the page sees), so the report goes out at once with a synchronous request,
// the one way a page can still learn the server's answer while the game is stopping.
#include <emscripten.h>

#include <signal.h>

#include <cerrno>
#include <cstring>

#include "engine/CrashSender.h"

namespace eng {
namespace {

EM_JS(int, web_crash_post, (const char* url, const char* body, int length, int timeoutMs), {
    try {
        const xhr = new XMLHttpRequest();
        xhr.open("POST", UTF8ToString(url), false);
        xhr.send(HEAPU8.slice(body, body + length));
        return xhr.status;
    } catch (e) {
        return 0;
    }
});

void copyCut(char* dst, size_t cap, const std::string& src) {
    const size_t n = src.size() < cap - 1 ? src.size() : cap - 1;
    std::memcpy(dst, src.data(), n);
    dst[n] = '\0';
}

}  // namespace

CrashSender& CrashSender::get() {
    static CrashSender sender;
    return sender;
}

void CrashSender::start() {
    mStarted.store(true, std::memory_order_release);
}

void CrashSender::prepare(const std::string& url, const std::string& caFile) {
    copyCut(mUrl, sizeof mUrl, url);
    copyCut(mCaFile, sizeof mCaFile, caFile);  // the browser trusts its own authorities
}

bool CrashSender::send(size_t length) {
    if (!mStarted.load(std::memory_order_acquire) || mUrl[0] == '\0') return false;
    if (mTriggered.exchange(true)) return false;
    mLength = length < kMaxBody ? length : kMaxBody;
    const int status =
        web_crash_post(mUrl, mBody, static_cast<int>(mLength), static_cast<int>(kTransferMs));
    mDelivered.store(status >= 200 && status <= 299, std::memory_order_release);
    mDone.store(true, std::memory_order_release);
    return true;
}

}  // namespace eng

// The browser's C library has no alternate signal stack (a page gets no fatal signals to
// run on one); the crash handler's request for one fails as on a system without it.
extern "C" int sigaltstack(const stack_t*, stack_t*) {
    errno = ENOSYS;
    return -1;
}
