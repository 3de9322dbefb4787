/*
 * Turns a plain asset name into the variant to open by building suffixed names and probing the
 * bundle and the writable directory for each. The orientation and the global suffix feed one
 * general search, which falls back to the name it was given, so a result does not prove that the
 * file exists.
 */
#include "utils/ZuFile.h"

#include "engine/Files.h"

std::string gZuAssetFileSuffix;

bool ZuFileExists(const std::string& path) {
    return eng::Files::get().exists(path);
}

std::string ZuFileGetWritable(const std::string& name) {
    return eng::Files::get().writableDir() + name;
}

std::string ZuFileAddSuffix(const std::string& name, const std::string& suffix) {
    if (name.size() < 4) return name + suffix;
    std::string out = name;
    out.insert(name.size() - 4, suffix);
    return out;
}

std::string ZuFileFind(const std::string& name, const std::string& suffixA,
                       const std::string& suffixB) {
    const eng::Files& files = eng::Files::get();
    // Most specific first: cell.png with "-hd" and "-portrait" tries cell-hd-portrait.png,
    // cell-portrait.png, then cell-hd.png. Orientation therefore outranks resolution.
    const std::string candidates[] = {ZuFileAddSuffix(name, suffixA + suffixB),
                                      ZuFileAddSuffix(name, suffixB),
                                      ZuFileAddSuffix(name, suffixA)};
    for (const auto& candidate : candidates) {
        if (files.existsInBundle(candidate)) return candidate;
        if (files.existsInWritableDir(candidate)) return ZuFileGetWritable(candidate);
    }
    if (files.existsInWritableDir(name)) return ZuFileGetWritable(name);
    return name;
}

std::string ZuFileFindAsset(const std::string& name, bool isPortrait) {
    return ZuFileFind(name, gZuAssetFileSuffix, isPortrait ? "-portrait" : "");
}
