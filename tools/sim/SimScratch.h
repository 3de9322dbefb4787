#pragma once
// Private folders of a run under /tmp ("/tmp/<prefix>-<pid>-XXXXXX"), removed with the
// object. A run killed before it could remove its own leaves it behind; the next run of the
// same kind removes every folder whose process is gone.
#include <string>

namespace sim {

class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& prefix);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    // With a trailing slash; "" when the folder could not be made.
    const std::string& path() const { return mPath; }

private:
    std::string mPath;
};

// Removes the folders "<dir>/<prefix>-<pid>-*" of processes that no longer run.
void removeAbandonedScratchFolders(const std::string& dir, const std::string& prefix);

}  // namespace sim
