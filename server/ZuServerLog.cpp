/*
 * Writes time-stamped lines to standard error behind an atomic on/off switch; logging does not
 * call the redaction helper, so callers apply it to their arguments first.
 */
#include "ZuServerLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

static std::atomic<bool> gLogEnabled{true};

void ZuServerLogSetEnabled(bool on) { gLogEnabled = on; }

void ZuServerLog(const char* format, ...) {
    if (!gLogEnabled) return;
    char line[1024];
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    size_t n = std::strftime(line, sizeof line, "%Y-%m-%dT%H:%M:%SZ ", &tm);
    va_list args;
    va_start(args, format);
    // The message gets what the stamp left of the 1024 bytes; a longer one is cut off there.
    std::vsnprintf(line + n, sizeof line - n, format, args);
    va_end(args);
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    std::fprintf(stderr, "%s\n", line);
}

std::string ZuServerLogRedact(const std::string& text) {
    auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
    std::string out;
    for (size_t i = 0; i < text.size();) {
        size_t j = i;
        while (j < text.size() && hex(text[j])) ++j;
        if (j - i >= 16) {
            out += "[redacted]";
        } else {
            // Right after a redacted run this branch meets an empty run and just copies the
            // character that ended it.
            out.append(text, i, j - i);
            if (j < text.size()) out += text[j];
            ++j;
        }
        i = j;
    }
    return out;
}
