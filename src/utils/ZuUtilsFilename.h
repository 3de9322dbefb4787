#pragma once
// Local file names for things downloaded from the network (files named by the server,
// pictures of friends). The result is always a plain name inside the writable directory.
#include <string>

// The part after the last "/" ("." and ".." give "": they name no file).
std::string ZuUtilsGetLocalFilenameFromUrl(const std::string& url);
// The address with every character that is not an ASCII letter or digit removed, followed
// by `extension` (".png").
std::string ZuUtilsGetLocalFilenameFromFullUrl(const std::string& url,
                                               const std::string& extension);
// The same with ".jpg".
std::string ZuUtilsGetLocalJPGFilenameFromFullUrl(const std::string& url);
