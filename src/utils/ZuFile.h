#pragma once
// Asset lookup over the high-resolution and portrait variants of a file, packaged files
// first, then the writable directory (where downloaded packages and files land).
#include <string>

// "-hd" on screens of at least 480 x 480 points, else ""; set once at application start.
extern std::string gZuAssetFileSuffix;

// Whether the file exists: an absolute path, or a name in the bundle or the writable dir.
bool ZuFileExists(const std::string& path);
// The writable directory followed by the name.
std::string ZuFileGetWritable(const std::string& name);
// The suffix inserted before the last four characters (the extension): cell.png with "-hd"
// gives cell-hd.png. A name of fewer than four characters has no extension to keep and
// gets the suffix at its end.
std::string ZuFileAddSuffix(const std::string& name, const std::string& suffix);
// The first existing candidate of: name+suffixA+suffixB in the bundle, then in the writable
// directory; name+suffixB likewise; name+suffixA likewise; name in the writable directory;
// otherwise `name` unchanged. Bundle hits are returned as names (the engine resolves them
// over its search path), writable hits as full paths.
std::string ZuFileFind(const std::string& name, const std::string& suffixA,
                       const std::string& suffixB);
// ZuFileFind(name, gZuAssetFileSuffix, "-portrait" when `isPortrait`, else ""). The caller
// passes the device orientation the view toolkit keeps.
std::string ZuFileFindAsset(const std::string& name, bool isPortrait);
