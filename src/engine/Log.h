#pragma once
// The engine's printf-style debug log. Lines go to standard error unless a sink is
// installed (tests capture lines to assert on the messages the game logs).
#include <functional>
#include <string>

namespace eng {

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

using LogSink = std::function<void(const std::string& line)>;
// Replaces the sink; an empty one restores standard error. Returns the previous sink.
LogSink setLogSink(LogSink sink);

}  // namespace eng
