/*
 * Gives a run a temporary folder named after its process id, so a later run with the same prefix
 * can delete those left by dead processes.
 */
#include "SimScratch.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace sim {

namespace fs = std::filesystem;

namespace {

constexpr const char* kScratchRoot = "/tmp";

// Signal 0 only probes; EPERM means the process exists, so ESRCH alone counts as gone. Zero or
// negative ids would address process groups.
bool processIsGone(long pid) {
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

}  // namespace

void removeAbandonedScratchFolders(const std::string& dir, const std::string& prefix) {
    const std::string lead = prefix + "-";
    std::error_code ec;
    std::vector<fs::path> abandoned;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, lead.size(), lead) != 0) continue;
        char* stop = nullptr;
        const long pid = std::strtol(name.c_str() + lead.size(), &stop, 10);
        // With prefix "run", "run-412-Ab3xYz" yields 412; "run-old-1" has no digits there and is
        // skipped.
        if (stop == name.c_str() + lead.size() || *stop != '-') continue;
        if (processIsGone(pid) && it->is_directory(ec)) abandoned.push_back(it->path());
    }
    // Deleted after the walk, so the directory does not change under the iterator.
    for (const auto& path : abandoned) fs::remove_all(path, ec);
}

ScratchFolder::ScratchFolder(const std::string& prefix) {
    removeAbandonedScratchFolders(kScratchRoot, prefix);
    std::string pattern =
        std::string(kScratchRoot) + "/" + prefix + "-" + std::to_string(::getpid()) + "-XXXXXX";
    // On failure mPath stays empty, and the destructor then removes nothing.
    if (::mkdtemp(pattern.data())) mPath = pattern + "/";
}

ScratchFolder::~ScratchFolder() {
    if (mPath.empty()) return;
    std::error_code ignored;
    fs::remove_all(mPath, ignored);
}

}  // namespace sim
