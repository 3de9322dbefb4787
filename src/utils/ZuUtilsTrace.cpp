/*
 * Keeps each pushed frame twice: in deques that the normal program reads, and as rendered text in
 * fixed rings that a signal handler can read. A push updates the stack and its ring first, then
 * the history and its ring; a pop touches only the stack. Counters of positions tie the rings to
 * the deques, so whatever changes a deque must adjust them too. ZuUtilsTraceAppendForCrash reads
 * just the rings and counters.
 */
#include "utils/ZuUtilsTrace.h"

#include <algorithm>
#include <cstring>

#include "engine/Log.h"

int32_t gZuTraceStackSize = 100;
int32_t gZuTraceStackHistorySize = 100;
bool gZuPrintTrace = false;

namespace {

// Built on first use, so a push made while other static objects are being constructed finds it
// ready.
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

void logFrame(const char* format, size_t depth, const ZuTraceFrame& f) {
    const std::string dashes(depth, '-');
    eng::log(format, static_cast<long>(depth), dashes.c_str(), baseName(f.file).c_str(),
             f.function.c_str(), static_cast<int>(f.line), f.detail.c_str());
}

// Allocates as it grows, so it serves normal code only; the crash path uses the rendered copies.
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

// Fixed copies of the frames for the crash report, rendered at push time. Positions count
// every frame ever pushed; slot = position % size. The stack's frames are the positions
// [stackBottom, stackTop), the history's the last `historyCount` ones.
struct Mirror {
    char frames[kZuTraceMirrorSize][kZuTraceMirrorFrameSize];
    // Bytes used in each slot; the frames carry no terminating zero.
    size_t length[kZuTraceMirrorSize];
};
Mirror gStackMirror{}, gHistoryMirror{};
size_t gStackBottom = 0, gStackTop = 0, gHistoryTop = 0, gHistoryCount = 0;

// The string work and the "&" replacement happen here, at push time, which leaves plain byte
// copying for the handler.
void mirrorFrame(Mirror& m, size_t position, const ZuTraceFrame& f) {
    const size_t slot = position % kZuTraceMirrorSize;
    std::string text = fromLastSlash(f.file) + "." + f.function + "." + std::to_string(f.line);
    if (!f.detail.empty()) text += "." + f.detail;
    for (char& c : text) {
        if (c == '&') c = '.';
    }
    const size_t n = std::min(text.size(), kZuTraceMirrorFrameSize);
    std::memcpy(m.frames[slot], text.data(), n);
    m.length[slot] = n;
}

size_t appendBytes(char* out, size_t length, size_t capacity, const char* text, size_t n) {
    // Must come before the subtraction below, which would wrap round if length were past capacity.
    // With length 510 and capacity 512, a 4-byte text adds 2 bytes and returns 512.
    if (length >= capacity) return length;
    if (n > capacity - length) n = capacity - length;
    std::memcpy(out + length, text, n);
    return length + n;
}

void trimTo(std::deque<ZuTraceFrame>& frames, int32_t capacity) {
    // A negative capacity counts as 0 and empties the deque instead of becoming a huge unsigned
    // limit.
    const size_t cap = capacity > 0 ? static_cast<size_t>(capacity) : 0;
    while (frames.size() > cap) frames.pop_front();
}

}  // namespace

void ZuUtilsTraceFunction(const std::string& file, const std::string& function, int32_t line,
                          const std::string& detail) {
    ZuTraceFrame frame{file, function, line, detail};
    auto& s = stack();
    // Logged before the push, with the depth below the new frame. The pop logs size - 1, so a
    // frame's two lines show the same depth and indentation.
    if (gZuPrintTrace) logFrame("TracePush[%ld]: %s%s:%s(%d,\"%s\")", s.size(), frame);
    s.push_back(frame);
    mirrorFrame(gStackMirror, gStackTop++, frame);
    if (s.size() > static_cast<size_t>(gZuTraceStackSize > 0 ? gZuTraceStackSize : 0)) {
        eng::log("CallStack overflow");
        trimTo(s, gZuTraceStackSize);
    }
    // Derived from the trimmed size. With a capacity of 100, the 101st push without a pop gives
    // top 101 and bottom 1, and its text has replaced the oldest one in slot 0.
    gStackBottom = gStackTop - s.size();
    mirrorFrame(gHistoryMirror, gHistoryTop++, frame);
    auto& h = history();
    // Moved only here, after both copies were rendered and the stack took its own, because the
    // move may leave the frame's strings empty.
    h.push_back(std::move(frame));
    trimTo(h, gZuTraceStackHistorySize);
    gHistoryCount = h.size();
}

long ZuUtilsTracePop() {
    auto& s = stack();
    if (s.empty()) return 0;
    const long before = static_cast<long>(s.size());
    if (gZuPrintTrace) logFrame("TracePop[%ld]:  %s%s:%s(%d,\"%s\")", s.size() - 1, s.back());
    s.pop_back();
    // The text stays in its slot, but positions from gStackTop on are not read, and the next push
    // overwrites it.
    --gStackTop;
    return before;
}

std::string ZuUtilsTraceGetAsString() {
    return asReport(stack());
}
std::string ZuUtilsTraceHistoryGetAsString() {
    return asReport(history());
}

const std::deque<ZuTraceFrame>& ZuUtilsTraceStack() {
    return stack();
}
const std::deque<ZuTraceFrame>& ZuUtilsTraceHistory() {
    return history();
}

void ZuUtilsTraceReset() {
    stack().clear();
    history().clear();
    // Zeroed counters are enough to hide the old text in the rings.
    gStackBottom = gStackTop = gHistoryTop = gHistoryCount = 0;
}

size_t ZuUtilsTraceAppendForCrash(char* out, size_t length, size_t capacity, bool fromHistory) {
    const Mirror& m = fromHistory ? gHistoryMirror : gStackMirror;
    const size_t top = fromHistory ? gHistoryTop : gStackTop;
    size_t first = fromHistory ? top - std::min(gHistoryCount, top) : gStackBottom;
    // No more frames than the ring has slots, or a slot would be read twice. A history with top
    // 250 and count 100 starts at position 150, reading slots 50 to 99 and then 0 to 49.
    if (top - first > kZuTraceMirrorSize) first = top - kZuTraceMirrorSize;
    length = appendBytes(out, length, capacity, "<br>", 4);
    for (size_t p = first; p < top; ++p) {
        const size_t slot = p % kZuTraceMirrorSize;
        length = appendBytes(out, length, capacity, m.frames[slot], m.length[slot]);
        length = appendBytes(out, length, capacity, "<br>", 4);
    }
    return length;
}
