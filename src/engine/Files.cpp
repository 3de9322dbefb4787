#include "engine/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/Log.h"

namespace eng {
namespace {

// Closes a descriptor on every exit path.
class Fd {
public:
    explicit Fd(int fd) : mFd(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { close(); }
    int get() const { return mFd; }
    bool valid() const { return mFd >= 0; }
    // Reports the result of close(2): on some file systems a write error shows only here.
    bool close() {
        if (mFd < 0) return true;
        const int rc = ::close(mFd);
        // Cleared even when close fails, so the destructor can't close the same number again after
        // it has been reused for another file.
        mFd = -1;
        return rc == 0;
    }

private:
    int mFd = -1;
};

std::string withSlash(std::string dir) {
    // An empty name stays empty; adding a slash would turn it into the root directory.
    if (!dir.empty() && dir.back() != '/') dir.push_back('/');
    return dir;
}

bool isAbsolute(const std::string& path) {
    return !path.empty() && path[0] == '/';
}

bool isRegularFile(const std::string& path) {
    struct stat st;
    // stat follows symbolic links, so a link to a regular file counts, while directories and
    // devices don't.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string parentDir(const std::string& path) {
    const size_t slash = path.rfind('/');
    // "a.txt" gives ".", "/a.txt" gives "/" and "/x/a.txt" gives "/x".
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool writeFully(int fd, const char* data, size_t size) {
    while (size > 0) {
        // write may take only part of the data: if 4 of 10 bytes go out, the next round continues
        // at byte 4 with 6 left.
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

int fsyncRetry(int fd) {
    int rc;
    do {
        rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    return rc;
}

// The rename is only durable once the directory entry itself reaches the disk.
void syncDirectory(const std::string& dir) {
    // Opened only to obtain a descriptor for fsync. A failure is just logged, because the rename
    // has already taken effect.
    Fd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid() || fsyncRetry(fd.get()) != 0) {
        log("Files: can not sync directory %s: %s", dir.c_str(), std::strerror(errno));
    }
}

}  // namespace

Files& Files::get() {
    static Files files;
    return files;
}

void Files::setSearchPaths(std::vector<std::string> dirs) {
    ++mGeneration;
    mSearchPaths.clear();
    for (auto& dir : dirs) mSearchPaths.push_back(withSlash(std::move(dir)));
}

void Files::addSearchPath(const std::string& dir, bool front) {
    ++mGeneration;
    if (front) {
        mSearchPaths.insert(mSearchPaths.begin(), withSlash(dir));
    } else {
        mSearchPaths.push_back(withSlash(dir));
    }
}

void Files::setWritableDir(const std::string& dir) {
    ++mGeneration;
    mWritableDir = withSlash(dir);
    if (mWritableDir.empty()) return;
    std::error_code ec;
    // Made absolute once: paths built from it are themselves taken inside the writable
    // directory when relative, which would put a relative directory inside itself.
    if (mWritableDir[0] != '/') {
        const std::filesystem::path absolute = std::filesystem::absolute(mWritableDir, ec);
        if (!ec) mWritableDir = withSlash(absolute.lexically_normal().string());
    }
    std::filesystem::create_directories(mWritableDir, ec);
    if (ec)
        log("Files: can not create directory %s: %s", mWritableDir.c_str(), ec.message().c_str());
}

bool Files::isPlainRelative(const std::string& name) {
    if (name.empty() || name[0] == '/') return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        // Compares whole components, so "a/../b" is refused but "a..b" passes.
        if (name.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

// The packaged files do not change while the game runs: what the search path holds is
// looked up on disk once a name until the search path changes or a file is written here
// (a screen making its buttons asks for the same few pictures' variants hundreds of times).
int Files::bundleIndex(const std::string& name) const {
    if (mBundleGeneration != mGeneration) {
        mBundle.clear();
        mBundleGeneration = mGeneration;
    }
    if (const auto it = mBundle.find(name); it != mBundle.end()) return it->second;
    int index = -1;
    for (size_t i = 0; i < mSearchPaths.size() && index < 0; ++i) {
        if (isRegularFile(mSearchPaths[i] + name)) index = static_cast<int>(i);
    }
    mBundle.emplace(name, index);
    return index;
}

std::string Files::fullPath(const std::string& name) const {
    if (isAbsolute(name)) return name;
    if (!isPlainRelative(name)) return "";
    const int index = bundleIndex(name);
    if (index >= 0) return mSearchPaths[static_cast<size_t>(index)] + name;
    return existsInWritableDir(name) ? mWritableDir + name : "";
}

bool Files::existsInBundle(const std::string& name) const {
    if (isAbsolute(name) || !isPlainRelative(name)) return false;
    return bundleIndex(name) >= 0;
}

bool Files::existsInWritableDir(const std::string& name) const {
    if (mWritableDir.empty() || isAbsolute(name) || !isPlainRelative(name)) return false;
    return isRegularFile(mWritableDir + name);
}

bool Files::exists(const std::string& pathOrName) const {
    // Tested here because fullPath() returns absolute paths unchecked.
    if (isAbsolute(pathOrName)) return isRegularFile(pathOrName);
    return !fullPath(pathOrName).empty();
}

bool Files::readAll(const std::string& pathOrName, std::vector<uint8_t>& out,
                    size_t maxBytes) const {
    out.clear();
    const std::string path = fullPath(pathOrName);
    if (path.empty()) {
        log("Files: can not find %s", pathOrName.c_str());
        return false;
    }
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        log("Files: can not open %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    auto tooBig = [&] {
        log("Files: %s is larger than %zu bytes; not read", path.c_str(), maxBytes);
        out.clear();
        return false;
    };
    struct stat st;
    if (::fstat(fd.get(), &st) == 0 && st.st_size > 0) {
        if (static_cast<uint64_t>(st.st_size) > maxBytes) return tooBig();
        out.reserve(static_cast<size_t>(st.st_size));
    }
    uint8_t chunk[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            log("Files: can not read %s: %s", path.c_str(), std::strerror(errno));
            out.clear();
            return false;
        }
        if (n == 0) return true;
        // Devices and pipes have no size to check beforehand.
        if (static_cast<size_t>(n) > maxBytes - out.size()) return tooBig();
        out.insert(out.end(), chunk, chunk + n);
    }
}

bool Files::readText(const std::string& pathOrName, std::string& out) const {
    std::vector<uint8_t> bytes;
    const bool ok = readAll(pathOrName, bytes);
    // readAll() leaves the bytes empty on failure, so the text is emptied as well.
    out.assign(bytes.begin(), bytes.end());
    return ok;
}

namespace {

// Where a write to `path` must land: the file at the end of a chain of symbolic links,
// so that a link the player made (to a synchronised folder, say) keeps working and the file
// it names gets the new content. "" for a chain that loops.
std::string followLinks(const std::string& path) {
    std::string target = path;
    // The kernel's own limit on links in one lookup.
    constexpr int kMaxLinks = 40;
    for (int hop = 0; hop <= kMaxLinks; ++hop) {
        struct stat st;
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return target;
        std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 0) + 256, '\0');
        const ssize_t n = ::readlink(target.c_str(), &link[0], link.size());
        if (n < 0) return target;
        link.resize(static_cast<size_t>(n));
        target = isAbsolute(link) ? link : parentDir(target) + "/" + link;
    }
    return "";
}

}  // namespace

bool Files::writeAtomic(const std::string& path, const std::string& bytes, int mode,
                        std::string* why, Flush flush) {
    const bool synced = flush == Flush::kSynced;
    const auto fail = [why](const std::string& reason) {
        if (why) *why = reason;
        return false;
    };
    std::string named = path;
    if (!isAbsolute(path) && !mWritableDir.empty()) {
        if (!isPlainRelative(path)) {
            log("Files: refusing to write %s", path.c_str());
            return fail("not a plain file name");
        }
        named = mWritableDir + path;
    }
    const std::string target = followLinks(named);
    if (target.empty()) {
        log("can not create file %s: too many levels of symbolic links", named.c_str());
        return fail("too many levels of symbolic links");
    }
    const std::string dir = parentDir(target);
    const size_t slash = target.rfind('/');
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    if (base.empty()) {
        log("can not create file %s", target.c_str());
        return fail("no file name");
    }
    std::string temp = dir + "/." + base + ".tmp.XXXXXX";
    Fd fd(::mkostemp(&temp[0], O_CLOEXEC));
    if (!fd.valid()) {
        const int error = errno;
        log("can not create file %s: %s", target.c_str(), std::strerror(error));
        return fail(std::strerror(error));
    }
    // mkstemp creates 0600 whatever the umask; the file gets exactly the mode asked for.
    const bool written = ::fchmod(fd.get(), static_cast<mode_t>(mode & 07777)) == 0 &&
                         writeFully(fd.get(), bytes.data(), bytes.size()) &&
                         (!synced || fsyncRetry(fd.get()) == 0);
    const int writeErrno = errno;
    if (!fd.close() || !written) {
        const int error = written ? errno : writeErrno;
        log("Files: can not write %s: %s", target.c_str(), std::strerror(error));
        ::unlink(temp.c_str());
        return fail(std::strerror(error));
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int error = errno;
        log("Files: can not replace %s: %s", target.c_str(), std::strerror(error));
        ::unlink(temp.c_str());
        return fail(std::strerror(error));
    }
    // A new file may now stand before one of the same name further down the search path.
    ++mGeneration;
    if (synced) {
        mSyncCount += 2;
        syncDirectory(dir);
    }
    return true;
}

void Files::reset() {
    ++mGeneration;
    mSearchPaths.clear();
    mWritableDir.clear();
}

}  // namespace eng
