#include "engine/CrashSender.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <thread>

namespace eng {

namespace {

void copyCut(char* to, size_t capacity, const std::string& from) {
    const size_t n = from.size() < capacity - 1 ? from.size() : capacity - 1;
    std::memcpy(to, from.data(), n);
    to[n] = '\0';
}

// All of it, across short writes; an interrupted or failing descriptor ends the attempt.
void writeAll(int fd, const char* data, size_t length) {
    while (length > 0) {
        const ssize_t n = write(fd, data, length);
        if (n <= 0) return;
        data += n;
        length -= static_cast<size_t>(n);
    }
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

bool CrashSender::writeReport(int fd, const char* url, const char* body, size_t length) {
    static const char kHead[] = "crash report (no network to send it to ";
    writeAll(fd, kHead, sizeof kHead - 1);
    // Without the query: it carries the installation's key and the player's access token,
    // which the report itself leaves out too.
    const char* query = std::strchr(url, '?');
    writeAll(fd, url, query ? static_cast<size_t>(query - url) : std::strlen(url));
    writeAll(fd, "):\n", 3);
    writeAll(fd, body, length);
    writeAll(fd, "\n", 1);
    return false;
}

void CrashSender::run() {
    char byte = 0;
    // Blocks until a crash; an interrupted read just waits again.
    while (read(mWake[0], &byte, 1) != 1) {
    }
    const Delivery delivery = mDelivery.load(std::memory_order_acquire);
    const bool delivered = delivery ? delivery(mUrl, mCaFile, mBody, mLength, kTransferMs)
                                    : writeReport(STDERR_FILENO, mUrl, mBody, mLength);
    mDelivered.store(delivered, std::memory_order_release);
    mDone.store(true, std::memory_order_release);
}

}  // namespace eng
