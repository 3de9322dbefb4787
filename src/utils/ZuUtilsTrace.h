#pragma once
// The game's own record of what it is doing: a stack of named frames pushed on entry to
// the operations worth knowing about (service starts, web requests and answers, start,
// background and foreground) and popped on every way out, plus a bounded history of the
// most recent frames, popped or not. The crash report sends both.
//
// Main thread only. The stack and the history live for the whole process.
#include <cstdint>
#include <deque>
#include <string>

struct ZuTraceFrame {
    std::string file;      // caller's source path, e.g. "ui/ZuApp"
    std::string function;  // operation, e.g. "invokeService"
    int32_t line = 0;      // caller's number: the service kind, the posted body's length
    std::string detail;    // a service name, an address; may be empty
};

// Capacities of the stack and of the history (100 each).
extern int32_t gZuTraceStackSize;
extern int32_t gZuTraceStackHistorySize;
// When set, every push and pop is logged.
extern bool gZuPrintTrace;

// Pushes a frame. A stack that grows past its capacity (pushes without their pops) logs
// "CallStack overflow" and drops its oldest frame.
void ZuUtilsTraceFunction(const std::string& file, const std::string& function, int32_t line,
                          const std::string& detail);
// Pops the newest frame; the stack size before the pop, or 0 when it was empty.
long ZuUtilsTracePop();

// "<br>" then, oldest first, "/file.function.line[.detail]<br>" per frame.
std::string ZuUtilsTraceGetAsString();
std::string ZuUtilsTraceHistoryGetAsString();

// Signal-safe: appends the stack's (or the history's) report text to `out`, every "&"
// made ".", from copies kept in fixed buffers beside the frames (the newest
// kZuTraceMirrorSize frames, each cut at kZuTraceMirrorFrameSize bytes). Returns the new
// length, at most `capacity`.
constexpr size_t kZuTraceMirrorSize = 100;
constexpr size_t kZuTraceMirrorFrameSize = 240;
size_t ZuUtilsTraceAppendForCrash(char* out, size_t length, size_t capacity, bool history);

const std::deque<ZuTraceFrame>& ZuUtilsTraceStack();
const std::deque<ZuTraceFrame>& ZuUtilsTraceHistory();
// Empties the stack and the history (tests start clean).
void ZuUtilsTraceReset();

// Pushes on construction and pops on destruction, so every way out of a traced scope,
// early returns included, pops exactly once.
class ZuTraceScope {
public:
    ZuTraceScope(const std::string& file, const std::string& function, int32_t line = 0,
                 const std::string& detail = "") {
        ZuUtilsTraceFunction(file, function, line, detail);
    }
    ~ZuTraceScope() { ZuUtilsTracePop(); }
    ZuTraceScope(const ZuTraceScope&) = delete;
    ZuTraceScope& operator=(const ZuTraceScope&) = delete;
};
