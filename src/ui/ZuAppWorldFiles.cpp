// The level definition files: one "level_<n>.xml" per level in the writable directory,
// produced from the packaged "levels.xml" or from the server's levels answer, and only
// ever replaced by a newer version.
#include "engine/Files.h"
#include "engine/Log.h"
#include "ui/ZuApp.h"
#include "utils/ZuString.h"
#include "utils/ZuUtilsTrace.h"
#include "utils/ZuXml.h"

namespace {

constexpr const char* kTraceFile = "ui/ZuAppWorldFiles";
constexpr const char* kPackagedLevels = "levels.xml";

}  // namespace

std::string ZuApp::levelGetXmlFilename(long n) const {
    // Numbers come from files and the server: no name is made from one that is no level.
    if (!ZuLevelIdIsValid(n)) return "";
    return eng::Files::get().writableDir() + "level_" + ZuStringConvert(n) + ".xml";
}

std::unique_ptr<ZuXml> ZuApp::levelGetXml(long n) {
    ZuTraceScope trace(kTraceFile, "levelGetXml", 0, ZuStringConvert(n));
    const std::string file = levelGetXmlFilename(n);
    if (file.empty()) {
        eng::log("level %ld is no level: no definition", n);
        return nullptr;
    }
    const eng::Files& files = eng::Files::get();
    const bool packaged = files.existsInBundle(kPackagedLevels);
    auto split = [this](long only) {
        ZuXml levels;
        levels.read(kPackagedLevels, true);
        levelSplitXml(levels, only, true);
    };
    if (!files.exists(file) && packaged) split(-1);
    auto xml = std::make_unique<ZuXml>();
    if (files.exists(file)) xml->read(file, true);
    // A file deleted, emptied or damaged after its version was recorded would never be
    // produced again by the versions alone: it is made anew from the levels at hand.
    if ((!files.exists(file) || !xml->getReadError().empty()) && packaged) {
        eng::log("level %ld: %s is missing or damaged; produced again from %s", n, file.c_str(),
                 kPackagedLevels);
        split(n);
        xml = std::make_unique<ZuXml>();
        if (files.exists(file)) xml->read(file, true);
    }
    if (!files.exists(file)) {
        eng::log("no definition for level %ld", n);
        return nullptr;
    }
    return xml;
}

void ZuApp::levelSplitXml(const ZuXml& xml, long only, bool packaged) {
    ZuTraceScope trace(kTraceFile, "levelSplitXml");
    const ZuXmlNode* root = xml.getRootNode()->getChildByType("root");
    const ZuXmlNode* levels = root ? root->getChildByType("levels") : nullptr;
    if (!levels) return;
    for (const auto& level : levels->children) {
        const long n = level.getAttrValue("id", -1L);
        if (only != -1 && n != only) continue;
        const std::string file = levelGetXmlFilename(n);
        if (file.empty()) {
            eng::log("levels file: level id \"%s\" is no level; skipped",
                     level.getAttrValue("id").c_str());
            continue;
        }
        const long version = level.getAttrValue("last_update_config", 0L);
        ZuXmlNode* stored =
            getOrCreateConfigParam(getLevelConfigParamName(n, "last_update_config"));
        // The level asked for is written whatever version is recorded: its file is gone.
        if (only == -1 && !stored->getValue().empty() &&
            ZuStringToLong(stored->getValue()) >= version) {
            continue;
        }
        // The version is recorded only with its file in place: a failed write must leave
        // the level to be produced again, not marked as up to date.
        // Splitting the packaged levels writes every level's file at a first start; a sync
        // for each held that frame for hundreds of milliseconds. Those files need none: the
        // packaged levels stay at hand and a file found missing or damaged is made again
        // from them. A download is synced, since nothing else holds its version.
        const auto flush = packaged ? eng::Files::Flush::kNone : eng::Files::Flush::kSynced;
        if (!eng::Files::get().writeAtomic(file, level.serialize(), 0644, nullptr, flush)) {
            eng::log("can not create file %s", file.c_str());
            continue;
        }
        stored->setValue(version);
    }
    saveConfigSoon();
}
