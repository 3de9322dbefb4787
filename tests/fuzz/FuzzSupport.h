#pragma once
// What every fuzzing harness shares: the engine's log kept quiet (a malformed input is
// expected to be logged, and printing every line would drown the fuzzer's own report),
// and a private writable folder for code that saves files.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/Log.h"

namespace fuzz {

inline void quietLog() {
    static const bool once = [] {
        eng::setLogSink([](const std::string&) {});
        return true;
    }();
    (void)once;
}

// A folder of this process's own under the system's temporary folder, removed at exit.
inline const std::string& scratchDir() {
    static const std::string dir = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "morselmaw-fuzz-XXXXXX").string();
        const char* made = ::mkdtemp(pattern.data());
        std::string path = made ? made : "";
        if (!path.empty()) {
            static std::string removeAtExit;
            removeAtExit = path;
            std::atexit([] {
                std::error_code ignored;
                std::filesystem::remove_all(removeAtExit, ignored);
            });
        }
        return path;
    }();
    return dir;
}

inline std::string text(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace fuzz
