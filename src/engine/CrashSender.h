#pragma once
// One HTTP POST that a fatal-signal handler can send. Everything is made before any crash:
// a thread of its own waits on a pipe, and the address, the trusted authorities and a body
// buffer of fixed size are filled in beforehand. The handler only copies bytes into the
// buffer, writes one byte to the pipe and polls an atomic flag: nothing there allocates,
// locks or touches stdio. The thread hands the report to the program's delivery (a POST
// on libcurl where the program links the network), outside signal context, and raises the
// flag when it is over (sent or not). A program without a delivery writes the report to
// standard error instead.
#include <atomic>
#include <cstddef>
#include <string>

namespace eng {

class CrashSender {
public:
    static constexpr size_t kMaxUrl = 4096;
    static constexpr size_t kMaxBody = 256 * 1024;
    // Time the transfer may take; the handler gives up waiting a little later anyway.
    static constexpr long kTransferMs = 2500;

    // Carries one report to `url` (trusting the authorities in `caFile`, "" for the
    // system's) within about `timeoutMs`; true when the server took it. Runs on the
    // sender's thread, never in signal context.
    using Delivery = bool (*)(const char* url, const char* caFile, const char* body,
                              size_t length, long timeoutMs);

    static CrashSender& get();

    // Who carries the report; nullptr = written to standard error, reported as not
    // delivered. Main thread, before a crash.
    void setDelivery(Delivery delivery) { mDelivery.store(delivery, std::memory_order_release); }
    // What a program without a delivery does with a report: writes it to `fd` after a line
    // naming the address it was meant for (without its query, which holds the player's
    // credentials). False: nothing was delivered.
    static bool writeReport(int fd, const char* url, const char* body, size_t length);

    // Starts the waiting thread; later calls do nothing. Main thread.
    void start();
    // Where the report goes and which authorities its https certificate must chain to
    // ("" for the system's); the address is cut at kMaxUrl. Main thread, any time before.
    void prepare(const std::string& url, const std::string& caFile);

    // Signal-safe. The body buffer a handler fills; at most kMaxBody bytes.
    char* body() { return mBody; }
    // Signal-safe. Sends the first `length` bytes of body() once; false when it was
    // already sent, nothing was prepared or the thread is not running.
    bool send(size_t length);
    // Signal-safe. The transfer is over (whatever its outcome).
    bool done() const { return mDone.load(std::memory_order_acquire); }
    // The server answered with a 2xx status.
    bool delivered() const { return mDelivered.load(std::memory_order_acquire); }

private:
    CrashSender() = default;
    void run();

    std::atomic<Delivery> mDelivery{nullptr};
    int mWake[2] = {-1, -1};
    std::atomic<bool> mStarted{false};
    std::atomic<bool> mTriggered{false};
    std::atomic<bool> mDone{false};
    std::atomic<bool> mDelivered{false};
    // Written by the main thread before a crash, read by the sending thread after one;
    // the pipe orders the two.
    char mUrl[kMaxUrl] = {};
    char mCaFile[kMaxUrl] = {};
    char mBody[kMaxBody] = {};
    size_t mLength = 0;
};

}  // namespace eng
