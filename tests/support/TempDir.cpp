/*
 * Keeps a test's files under one uniquely named directory and deletes the whole tree at
 * destruction. An empty mPath records that creation failed.
 */
#include "support/TempDir.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::string pattern = "/tmp/morselmaw-test-XXXXXX";
    // mkdtemp replaces the X characters in place, so the real name is in pattern only after the
    // call.
    if (::mkdtemp(&pattern[0])) mPath = pattern + "/";
}

TempDir::~TempDir() {
    if (mPath.empty()) return;
    std::error_code ec;
    fs::remove_all(mPath, ec);
}

bool TempDir::write(const std::string& name, const std::string& content) const {
    if (mPath.empty()) return false;
    const fs::path target = mPath + name;
    std::error_code ec;
    // The error is not looked at here: without the parent directory the open below fails and the
    // result is false.
    fs::create_directories(target.parent_path(), ec);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    return static_cast<bool>(out);
}

std::string TempDir::read(const std::string& name) const {
    std::ifstream in(mPath + name, std::ios::binary);
    if (!in) return "";
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool TempDir::exists(const std::string& name) const {
    std::error_code ec;
    return !mPath.empty() && fs::exists(mPath + name, ec);
}

std::vector<std::string> TempDir::list(const std::string& sub) const {
    std::vector<std::string> names;
    std::error_code ec;
    // A directory that cannot be opened sets ec, which ends the loop before the first entry.
    for (fs::directory_iterator it(mPath + sub, ec), end; !ec && it != end; it.increment(ec)) {
        names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}
