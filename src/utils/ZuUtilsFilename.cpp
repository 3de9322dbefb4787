/*
 * Derives file names from addresses in two ways: by keeping the last path segment, or by squeezing
 * the whole address into its letters and digits. The first can return an empty name, also when the
 * address ends in a slash, so callers must be ready for that.
 */
#include "utils/ZuUtilsFilename.h"

std::string ZuUtilsGetLocalFilenameFromUrl(const std::string& url) {
    const size_t slash = url.rfind('/');
    std::string name = slash == std::string::npos ? url : url.substr(slash + 1);
    // The name comes from the server and is joined to the writable directory.
    if (name == "." || name == "..") return "";
    return name;
}

std::string ZuUtilsGetLocalFilenameFromFullUrl(const std::string& url,
                                               const std::string& extension) {
    std::string name;
    name.reserve(url.size() + extension.size());
    for (const char c : url) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        // Slashes and dots are dropped too, so "a/b-1.png" becomes "ab1png" before the extension
        // is added.
        if (letter || digit) name.push_back(c);
    }
    return name + extension;
}

std::string ZuUtilsGetLocalJPGFilenameFromFullUrl(const std::string& url) {
    return ZuUtilsGetLocalFilenameFromFullUrl(url, ".jpg");
}
