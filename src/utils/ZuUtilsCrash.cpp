/*
 * Turns a fatal signal into one form-encoded report and hands it to the sending thread. While the
 * game runs normally, the setters copy names and numbers into fixed storage. buildReport joins
 * that storage with the trace's own fixed copies and allocates nothing, so the handler can run it.
 * In abortHandler the first entry sends, entering threads then wait on shared atomics, and the
 * process ends from there. ZuCrashInstallHandler starts the sender before it registers the
 * handler.
 */
#include "utils/ZuUtilsCrash.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "engine/CrashSender.h"
#include "utils/ZuUtilsTrace.h"

namespace {

constexpr double kCrashWaitSeconds = 3;
constexpr size_t kTextSize = 512;
constexpr size_t kHistorySize = 8192;

// Fixed copies of the facts; written on the main thread, read by the handler.
struct Facts {
    char playerName[kTextSize];
    char installationId[kTextSize];
    char deviceId[kTextSize];
    char serviceHistory[kHistorySize];
    // Atomic because a handler can interrupt the main thread, or run on another one, while a
    // number is being stored.
    std::atomic<long> width, height, currentLevel, currentMap, levelsPlayed;
};
Facts gFacts{};

// The crash state.
std::atomic<bool> gCrashReported{false};
// Stays false when the sender refuses the request, so the handler then ends without waiting.
std::atomic<bool> gCrashRequestSent{false};
std::atomic<bool> gCrashDone{false};
std::atomic<int> gHandlerEntries{0};
// Monotonic seconds; 0 means that the first entry has not finished sending yet.
std::atomic<double> gCrashDeadline{0};
long gPreparedGeneration = 0;

// Keeps at most capacity - 1 bytes and always terminates: a 600-byte name in a 512-byte field
// keeps its first 511 bytes. The cut counts bytes, so it may fall inside a UTF-8 character.
void copyCut(char* to, size_t capacity, const std::string& from) {
    const size_t n = std::min(from.size(), capacity - 1);
    std::memcpy(to, from.data(), n);
    to[n] = '\0';
}

// Signal-safe appenders into a fixed buffer; they stop at its end.
struct Out {
    char* buffer;
    size_t capacity;
    size_t length = 0;

    void text(const char* s) {
        while (*s && length < capacity) buffer[length++] = *s++;
    }
    // Every "&" made ".": it would end the form value on the server's side.
    void field(const char* s) {
        for (; *s && length < capacity; ++s) buffer[length++] = *s == '&' ? '.' : *s;
    }
    void number(long n) {
        char digits[24];
        int count = 0;
        // Negated as unsigned, because the lowest long has no positive counterpart and negating it
        // directly would overflow.
        unsigned long u = n < 0 ? 0UL - static_cast<unsigned long>(n) : static_cast<unsigned long>(n);
        do {
            // Digits come out lowest first, so 120 is stored as 0, 2, 1 and the last loop writes
            // them backwards.
            digits[count++] = static_cast<char>('0' + u % 10);
            u /= 10;
        } while (u && count < 24);
        if (n < 0) text("-");
        while (count > 0 && length < capacity) buffer[length++] = digits[--count];
    }
};

// The monotonic clock does not jump when the system time is set, so the wait keeps its length.
double monotonicSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

void say(const char* text) {
    const ssize_t ignored = write(2, text, std::strlen(text));
    (void)ignored;
}

// Literal markup goes through text, while names and identifiers go through field, which keeps an
// "&" from ending the value. A full buffer cuts the report's end, so the short facts come before
// the long stacks.
size_t buildReport(const char* signalName, char* buffer, size_t capacity) {
    Out out{buffer, capacity};
    out.text("content=");
    out.text("<br>SIGNAL.");
    out.field(signalName);
    out.text("<br>levelsPlayed.");
    out.number(gFacts.levelsPlayed.load());
    out.text("<br>resolution.");
    out.number(gFacts.width.load());
    out.text(".");
    out.number(gFacts.height.load());
    if (gFacts.playerName[0]) {
        out.text("<br>user.");
        out.field(gFacts.playerName);
    }
    out.text("<br>currentLevel.");
    out.number(gFacts.currentLevel.load());
    out.text("<br>currentMap.");
    out.number(gFacts.currentMap.load());
    out.text("<br>zu_auth_id_inscri.");
    out.field(gFacts.installationId);
    out.text("<br>deviceId.");
    out.field(gFacts.deviceId);
    out.text("<br><br>ServiceStack<br>");
    out.field(gFacts.serviceHistory);
    out.text("<br>CallStack<br>");
    // The trace writes behind what is already in the buffer and returns the new length, which must
    // be stored back before anything else is appended.
    out.length = ZuUtilsTraceAppendForCrash(buffer, out.length, capacity, false);
    out.text("<br>CallHistory<br>");
    out.length = ZuUtilsTraceAppendForCrash(buffer, out.length, capacity, true);
    return out.length;
}

const char* signalNameOf(int signal) {
    switch (signal) {
        case SIGSEGV:
            return "SIGSEGV";
        case SIGILL:
            return "SIGILL";
        case SIGFPE:
            return "SIGFPE";
        default:
            return "";
    }
}

}  // namespace

// Leaves the player name and the level count alone: they have their own setters and survive each
// new preparation.
void ZuCrashPrepare(const ZuCrashFacts& facts) {
    eng::CrashSender::get().prepare(facts.url, facts.caFile);
    gFacts.width = facts.width;
    gFacts.height = facts.height;
    gFacts.currentLevel = facts.currentLevel;
    gFacts.currentMap = facts.currentMap;
    copyCut(gFacts.installationId, kTextSize, facts.installationId);
    copyCut(gFacts.deviceId, kTextSize, facts.deviceId);
    copyCut(gFacts.serviceHistory, kHistorySize, facts.serviceHistory);
    ++gPreparedGeneration;
}

long ZuCrashPreparedGeneration() {
    return gPreparedGeneration;
}

void ZuCrashSetServiceHistory(const std::string& history) {
    copyCut(gFacts.serviceHistory, kHistorySize, history);
}

void ZuCrashSetPlayerName(const std::string& name) {
    copyCut(gFacts.playerName, kTextSize, name);
}

std::string ZuCrashGetPlayerName() {
    return gFacts.playerName;
}

void ZuCrashCountLevelPlayed() {
    gFacts.levelsPlayed.fetch_add(1);
}

long ZuCrashGetLevelsPlayed() {
    return gFacts.levelsPlayed.load();
}

std::string ZuCrashReportBody(const char* signalName) {
    std::string out(eng::CrashSender::kMaxBody, '\0');
    // Built in a buffer of the sender's full size, then shrunk to the length written, so the text
    // is cut where a sent one would be.
    out.resize(buildReport(signalName, &out[0], out.size()));
    return out;
}

void ZuSendState(const char* signalName, bool waitForIt) {
    eng::CrashSender& sender = eng::CrashSender::get();
    // Written straight into the sender's own buffer, so no second copy is needed.
    const size_t length = buildReport(signalName, sender.body(), eng::CrashSender::kMaxBody);
    const bool sent = sender.send(length);
    if (waitForIt) gCrashRequestSent = sent;
}

void abortHandler(int signal) {
    if (signal == SIGABRT) _exit(signal);
    // The atomic increment gives 0 to exactly one entry, so two threads faulting together still
    // produce one report.
    const int entry = gHandlerEntries.fetch_add(1);
    if (entry == 0) {
        const char* name = signalNameOf(signal);
        ZuSendState(name, true);
        gCrashReported = true;
        say("App is Dying: \"");
        say(name);
        say("\"\n");
        // Stored last: a nonzero deadline releases the other entries, which by then must find
        // gCrashRequestSent settled.
        gCrashDeadline = monotonicSeconds() + kCrashWaitSeconds;
    }
    // Waiting here rather than returning: a signal sent from outside does not come back
    // by itself, and a fault that does would only spin through the handler.
    const eng::CrashSender& sender = eng::CrashSender::get();
    const timespec pause{0, 10 * 1000 * 1000};
    // Another thread's fault waits for the first entry to have sent.
    while (gCrashDeadline.load() == 0) nanosleep(&pause, nullptr);
    while (!gCrashDone) {
        // Checked every 10 milliseconds. A refused request ends the loop on the first pass, a
        // finished one on the next check, and a stalled one once the deadline has passed.
        gCrashDone = !gCrashRequestSent || sender.done() || monotonicSeconds() > gCrashDeadline;
        if (!gCrashDone) nanosleep(&pause, nullptr);
    }
    // Skips exit handlers and static destructors, which could touch the state that caused the
    // fault.
    _exit(signal);
}

void ZuCrashInstallHandler() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    eng::CrashSender::get().start();
    // A stack of its own: a stack overflow leaves none to run the handler on.
    static char altStack[64 * 1024];
    // Static storage, since the system keeps using this memory after the function returns.
    // sigaltstack registers it for the calling thread, and SA_ONSTACK below makes the handler use
    // it.
    stack_t ss{};
    ss.ss_sp = altStack;
    ss.ss_size = sizeof altStack;
    sigaltstack(&ss, nullptr);
    struct sigaction action {};
    action.sa_handler = abortHandler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_ONSTACK;
    for (int s : {SIGABRT, SIGSEGV, SIGILL, SIGFPE}) sigaction(s, &action, nullptr);
}
