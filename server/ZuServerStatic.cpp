// The files of a folder served under "/" for paths no web service takes (the browser
// build's page, its script, its WebAssembly and its asset package). The path comes from
// anyone who can reach the server, so it is checked before the disk is touched: only
// plain names below the folder, no "." or ".." parts, no hidden files, no backslashes or
// control bytes; and the file found must still lie inside the folder once symbolic links
// are resolved. Anything else is the same "not found" as a missing file, so a probe learns
// nothing about what lies outside.
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "ZuServer.h"

namespace {

// Largest file served: the browser build's asset package stays well below it.
constexpr long long kMaxStaticBytes = 1024LL * 1024 * 1024;

struct MediaType {
    const char* extension;
    const char* type;
};

const MediaType kMediaTypes[] = {
    {".html", "text/html; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".wasm", "application/wasm"},
    {".data", "application/octet-stream"},
    {".css", "text/css; charset=utf-8"},
    {".png", "image/png"},
    {".jpg", "image/jpeg"},
    {".svg", "image/svg+xml"},
    {".json", "application/json"},
    {".txt", "text/plain; charset=utf-8"},
    {".xml", "text/xml; charset=utf-8"},
};

bool endsWith(const std::string& text, const char* suffix) {
    const std::string s(suffix);
    return text.size() >= s.size() && text.compare(text.size() - s.size(), s.size(), s) == 0;
}

ZuServerAnswer notFound() {
    return ZuServerErrorAnswer(404, kZuServerErrorNotFound, "unknown address");
}

std::string realPath(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

}  // namespace

bool ZuServerStaticName(const std::string& path, std::string& name) {
    if (path.empty() || path[0] != '/') return false;
    name = path.substr(1);
    if (name.empty() || name.back() == '/') name += "index.html";
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        const std::string part = name.substr(start, end - start);
        // Empty parts ("a//b") are refused too: one address, one file.
        if (part.empty() || part[0] == '.') return false;
        for (const char c : part) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x20 || byte == 0x7f || c == '\\' || c == ':') return false;
        }
        start = end + 1;
    }
    return true;
}

const char* ZuServerStaticType(const std::string& name) {
    for (const MediaType& m : kMediaTypes)
        if (endsWith(name, m.extension)) return m.type;
    return "application/octet-stream";
}

ZuServerAnswer ZuServerStaticFile(const ZuServerRequest& req, const std::string& dir) {
    std::string name;
    if (dir.empty() || !ZuServerStaticName(req.path, name)) return notFound();
    const std::string root = realPath(dir);
    if (root.empty()) return notFound();
    const std::string file = realPath(root + "/" + name);
    if (file.size() <= root.size() + 1 || file.compare(0, root.size() + 1, root + "/") != 0)
        return notFound();
    struct stat st {};
    if (stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxStaticBytes)
        return notFound();
    if (req.method != "GET" && req.method != "HEAD")
        return ZuServerErrorAnswer(405, kZuServerErrorMethod, "this address takes GET");
    std::ifstream in(file, std::ios::binary);
    std::ostringstream body;
    body << in.rdbuf();
    if (!in && !in.eof()) return ZuServerErrorAnswer(500, kZuServerErrorUnavailable, "unreadable file");
    ZuServerAnswer a;
    a.contentType = ZuServerStaticType(name);
    a.body = body.str();
    return a;
}
