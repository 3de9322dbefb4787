/*
 * Keeps two process-wide queues of frames, one following pushes and pops, the other recording
 * pushes alone. A push goes to both, and each is trimmed from its oldest end; a pop touches just
 * the stack. The reports walk either queue from oldest to newest. Nothing is locked, so calls must
 * stay on one thread.
 */
#include "utils/ZuUtilsTrace.h"

#include "engine/Log.h"

int32_t gZuTraceStackSize = 100;
int32_t gZuTraceStackHistorySize = 100;
bool gZuPrintTrace = false;

namespace {

// A static local is built on first use, so tracing works even from another file's static
// initialisation.
std::deque<ZuTraceFrame>& stack() {
    static std::deque<ZuTraceFrame> s;
    return s;
}

std::deque<ZuTraceFrame>& history() {
    static std::deque<ZuTraceFrame> h;
    return h;
}

std::string baseName(const std::string& file) {
    const size_t slash = file.rfind('/');
    return slash == std::string::npos ? file : file.substr(slash + 1);
}

// The report keeps the slash so each frame reads "/ZuApp.invokeService.5".
std::string fromLastSlash(const std::string& file) {
    const size_t slash = file.rfind('/');
    return slash == std::string::npos ? file : file.substr(slash);
}

// The format must take its arguments in this order: long depth, dashes, file, function, int line,
// detail. The dashes indent nested frames, one for each level.
void logFrame(const char* format, size_t depth, const ZuTraceFrame& f) {
    const std::string dashes(depth, '-');
    eng::log(format, static_cast<long>(depth), dashes.c_str(), baseName(f.file).c_str(),
             f.function.c_str(), static_cast<int>(f.line), f.detail.c_str());
}

std::string asReport(const std::deque<ZuTraceFrame>& frames) {
    std::string out = "<br>";
    for (const auto& f : frames) {
        out += fromLastSlash(f.file);
        out += '.';
        out += f.function;
        out += '.';
        out += std::to_string(f.line);
        if (!f.detail.empty()) {
            out += '.';
            out += f.detail;
        }
        out += "<br>";
    }
    return out;
}

// A capacity of zero or less empties the queue.
void trimTo(std::deque<ZuTraceFrame>& frames, int32_t capacity) {
    const size_t cap = capacity > 0 ? static_cast<size_t>(capacity) : 0;
    while (frames.size() > cap) frames.pop_front();
}

}  // namespace

void ZuUtilsTraceFunction(const std::string& file, const std::string& function, int32_t line,
                          const std::string& detail) {
    ZuTraceFrame frame{file, function, line, detail};
    auto& s = stack();
    // Depth is taken before the push, and the pop logs size minus one, so both lines of a frame
    // show the same depth.
    if (gZuPrintTrace) logFrame("TracePush[%ld]: %s%s:%s(%d,\"%s\")", s.size(), frame);
    // This is a copy because the history still needs the frame, which is moved there last.
    s.push_back(frame);
    if (s.size() > static_cast<size_t>(gZuTraceStackSize > 0 ? gZuTraceStackSize : 0)) {
        eng::log("CallStack overflow");
        trimTo(s, gZuTraceStackSize);
    }
    auto& h = history();
    h.push_back(std::move(frame));
    trimTo(h, gZuTraceStackHistorySize);
}

long ZuUtilsTracePop() {
    auto& s = stack();
    // A pop without a frame is harmless, which matters after an overflow or a reset has removed
    // frames whose pops are still to come.
    if (s.empty()) return 0;
    const long before = static_cast<long>(s.size());
    if (gZuPrintTrace) logFrame("TracePop[%ld]:  %s%s:%s(%d,\"%s\")", s.size() - 1, s.back());
    s.pop_back();
    return before;
}

std::string ZuUtilsTraceGetAsString() {
    return asReport(stack());
}
std::string ZuUtilsTraceHistoryGetAsString() {
    return asReport(history());
}

// The reference is to the live queue, so later pushes, pops and resets show through it.
const std::deque<ZuTraceFrame>& ZuUtilsTraceStack() {
    return stack();
}
const std::deque<ZuTraceFrame>& ZuUtilsTraceHistory() {
    return history();
}

void ZuUtilsTraceReset() {
    stack().clear();
    history().clear();
}
