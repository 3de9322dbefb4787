#pragma once
// A fresh directory under /tmp for one test, removed with everything in it when the object
// goes. Tests that touch files (the configuration, downloads, atomic writes) use one each so
// they never see each other's files.
#include <string>
#include <vector>

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // With a trailing '/'; empty if the directory could not be made.
    const std::string& path() const { return mPath; }
    std::string file(const std::string& name) const { return mPath + name; }

    // Writes `content` to `name` (sub-directories are created); false on failure.
    bool write(const std::string& name, const std::string& content) const;
    // The whole file, or "" when it cannot be read.
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;
    // The names of the entries directly inside the directory (or `sub` inside it), sorted.
    std::vector<std::string> list(const std::string& sub = "") const;

private:
    std::string mPath;
};
