#pragma once
// The catalogues the server hands out: the world, shop, levels and language files of a
// content folder (the game's data/ by default). A snapshot is read whole and never changes;
// the store swaps in a new one when a file in the folder changes, so a newer levels.xml or
// world.xml dropped in is served within a second, and a broken one is refused (logged)
// while the previous snapshot stays in use.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "utils/ZuXml.h"

struct ZuServerLevelRule {
    long reward = 0;              // coins for the first win
    std::vector<long> paliers;    // star thresholds
    long gameMode = 0;
};

struct ZuServerProductRule {
    long categoryId = 0;
    long foreignKey = 0;
    long price = -1;  // coins; -1 when it cannot be bought with coins
};

struct ZuServerLanguage {
    std::string id, code, md5, file;  // file: "textes_<id>.xml"
};

struct ZuServerContent {
    ZuXmlNode world;   // the world file's `root`, each level's last_update_config raised to
                       // that of its definition in levels.xml
    ZuXmlNode shop;    // the shop file's `root`
    std::map<long, ZuXmlNode> levels;  // level id -> its `level` element
    std::vector<ZuServerLanguage> languages;
    std::map<std::string, std::string> texts;  // file name -> document as served
    std::map<long, ZuServerLevelRule> levelRules;
    std::map<long, ZuServerProductRule> products;
    std::vector<long> boosterKinds;  // foreign keys of category 1, in file order
    std::string worldBody;           // the world answer, written once
    std::map<std::string, std::string> checksums;  // file name -> MD5 of the file as found

    // Reads a content folder; nullptr with `error` naming the faulty file.
    static std::shared_ptr<const ZuServerContent> load(const std::string& dir, std::string& error);
    // The language for a two-letter code, else English, else the first; nullptr when none.
    const ZuServerLanguage* language(const std::string& code) const;
};

class ZuServerContentStore {
public:
    // Fails (nullptr, `error` set) when the folder cannot be read at all.
    static std::unique_ptr<ZuServerContentStore> open(const std::string& dir, std::string& error);

    // The current snapshot, reloading first when a file changed (checked once a second).
    std::shared_ptr<const ZuServerContent> current(long now);
    const std::string& dir() const { return mDir; }

private:
    std::string fingerprint() const;

    std::string mDir;
    std::mutex mMutex;
    std::shared_ptr<const ZuServerContent> mContent;
    std::string mFingerprint;
    long mCheckedAt = 0;
};

// The folder served when --content is not given: the game's data/.
std::string ZuServerDefaultContentDir();
