#pragma once
// File access for the whole game: the packaged assets (a search path of directories,
// downloaded packages in front of the shipped ones), the writable directory that holds
// the configuration and every downloaded file, and whole-file reads and atomic writes.
// Main thread only; one instance for the process (Files::get()).
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class Files {
public:
    static Files& get();

    // A name that stays below the folder it is looked up in: not empty, not absolute,
    // no ".." part. Names that come from data files or the server must pass it.
    static bool isPlainRelative(const std::string& name);

    // Packaged-asset search path, tried in order (downloaded packages may be put in front).
    // Every directory is kept with a trailing '/'.
    void setSearchPaths(std::vector<std::string> dirs);
    void addSearchPath(const std::string& dir, bool front);
    const std::vector<std::string>& searchPaths() const { return mSearchPaths; }

    // The writable directory (always returned with a trailing '/'); created if missing.
    void setWritableDir(const std::string& dir);
    const std::string& writableDir() const { return mWritableDir; }

    // An absolute path is returned unchanged; a relative name resolves to the first search
    // path holding it, else to the writable directory when it holds it, else "". A relative
    // name that climbs out with ".." never resolves: names may come from the network.
    std::string fullPath(const std::string& name) const;
    // In the search path only. The search path's folders are taken to change only through
    // here: a file put there by other means is seen once the search path is set again.
    bool existsInBundle(const std::string& name) const;
    bool existsInWritableDir(const std::string& name) const;
    bool exists(const std::string& pathOrName) const;  // absolute path, bundle or writable dir

    // No file the game reads comes near this; a bigger one (or an endless device) is
    // refused rather than read until memory runs out.
    static constexpr size_t kMaxReadBytes = 256u << 20;

    // Whole file; false (and a log line naming the path) when missing, unreadable or
    // longer than `maxBytes`.
    bool readAll(const std::string& pathOrName, std::vector<uint8_t>& out,
                 size_t maxBytes = kMaxReadBytes) const;
    bool readText(const std::string& pathOrName, std::string& out) const;

    // Writes to a temporary file in the same directory, flushes, fsyncs, renames over `path`
    // (and fsyncs the directory): readers see the old or the new content, never a torn file.
    // `mode` is the permission of the new file (0600 for secrets), not reduced by the umask.
    // A relative `path` is taken inside the writable directory. A symbolic link at `path`
    // is followed: the file it names is replaced (created when missing) and the link stays.
    // On failure `why`, when given, receives the reason.
    // `Flush::kNone` skips the syncs, for files that can be made again from what the game
    // carries. The rename still keeps readers from a half-written file while the game runs,
    // but after a crash the file may be empty or damaged: the caller must check what it
    // reads and make such a file again.
    enum class Flush { kSynced, kNone };
    bool writeAtomic(const std::string& path, const std::string& bytes, int mode = 0644,
                     std::string* why = nullptr, Flush flush = Flush::kSynced);

    // The syncs made by writes so far (files and directories), for tests that a batch of
    // writes costs what it should.
    uint64_t syncCount() const { return mSyncCount; }

    void reset();  // tests: empty search path, no writable dir

    // Moves whenever the search path or the writable directory changes or a file is written
    // through here, so whoever keeps what a name resolved to knows when to look again.
    uint64_t generation() const { return mGeneration; }

private:
    Files() = default;
    // The first search path folder holding `name`, or -1.
    int bundleIndex(const std::string& name) const;

    std::vector<std::string> mSearchPaths;
    // Names looked up in the search path at mBundleGeneration, and where they were.
    mutable std::unordered_map<std::string, int> mBundle;
    mutable uint64_t mBundleGeneration = 0;
    std::string mWritableDir;
    uint64_t mGeneration = 0;
    uint64_t mSyncCount = 0;
};

}  // namespace eng
