/*
 * Reads a content folder into an immutable snapshot and keeps the latest good one for the request
 * handlers. Loading parses the four catalogue files, which are all required, then derives what the
 * handlers look up: level and product rules, booster kinds, the ready-made world answer and the
 * language texts. The store compares a fingerprint of file names, sizes and times to notice
 * changes, and replaces its shared pointer under a mutex. Handlers keep their own pointer, so a
 * reload never alters a snapshot in use.
 */
#include "ZuServerContent.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "ZuServerLog.h"
#include "utils/ZuString.h"
#include "utils/ZuUtilsMD5.h"

namespace {

// Opened as binary so that the MD5 taken later is that of the exact bytes on disk. An empty file
// still returns true, with empty text; only a failed open returns false.
bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

// The `root` element of an XML file, or false with `error` set.
bool readRoot(const std::string& dir, const std::string& name, ZuXmlNode& root,
              std::map<std::string, std::string>& checksums, std::string& error) {
    std::string text;
    if (!readFile(dir + "/" + name, text)) {
        error = name + " cannot be read";
        return false;
    }
    ZuXml doc;
    doc.read(text, false);
    // A file cut off while being copied in parses in part; serving that part would hand
    // games a catalogue with worlds or levels missing.
    if (!doc.getReadError().empty()) {
        error = name + ": " + doc.getReadError();
        return false;
    }
    const ZuXmlNode* r = doc.getRootNode()->getChildByType("root");
    if (!r) {
        error = name + " has no root element";
        return false;
    }
    // Copied out, because `r` points into `doc`, which ends with this function.
    root = *r;
    // Recorded only once the file has parsed and has a root, so a refused file leaves no checksum
    // behind.
    checksums[name] = ZuUtilsMD5(text);
    return true;
}

std::vector<std::string> textFiles(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            // "textes_" and ".xml" take 11 characters together, so a longer name has at least one
            // character of id between them.
            if (n.rfind("textes_", 0) == 0 && n.size() > 11 && n.compare(n.size() - 4, 4, ".xml") == 0)
                names.push_back(n);
        }
        closedir(d);
    }
    // readdir gives no fixed order; unsorted names could change the fingerprint while no file had
    // changed.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

std::shared_ptr<const ZuServerContent> ZuServerContent::load(const std::string& dir, std::string& error) {
    auto c = std::make_shared<ZuServerContent>();
    ZuXmlNode levelsRoot, languagesRoot;
    if (!readRoot(dir, "world.xml", c->world, c->checksums, error) ||
        !readRoot(dir, "shop.xml", c->shop, c->checksums, error) ||
        !readRoot(dir, "levels.xml", levelsRoot, c->checksums, error) ||
        !readRoot(dir, "langues.xml", languagesRoot, c->checksums, error))
        return nullptr;

    if (const ZuXmlNode* levels = levelsRoot.getChildByType("levels")) {
        for (const ZuXmlNode& l : levels->children) {
            long id = l.getAttrValue("id", -1L);
            // A level without a usable id is skipped, and of two with the same id the later one
            // wins.
            if (id >= 1) c->levels[id] = l;
        }
    }
    if (c->levels.empty()) {
        error = "levels.xml holds no level";
        return nullptr;
    }

    // A level whose definition is newer than the world file says must be announced with
    // the newer version, or the game would never ask for it.
    if (ZuXmlNode* worlds = c->world.getChildByType("worlds")) {
        for (ZuXmlNode& w : worlds->children) {
            ZuXmlNode* levels = w.getChildByType("levels");
            if (!levels) continue;
            for (ZuXmlNode& l : levels->children) {
                long id = l.getAttrValue("id", -1L);
                if (id < 1) continue;
                auto def = c->levels.find(id);
                if (def != c->levels.end()) {
                    long announced = l.getAttrValue("last_update_config", 0L);
                    long defined = def->second.getAttrValue("last_update_config", 0L);
                    // Versions are only ever raised: announced 3 with defined 5 becomes 5, while
                    // announced 5 with defined 3 stays 5.
                    if (defined > announced) l.setAttrValue("last_update_config", defined);
                }
                ZuServerLevelRule rule;
                rule.reward = l.getAttrValue("reward", 0L);
                rule.gameMode = l.getAttrValue("gameMode", 0L);
                if (const ZuXmlNode* s = l.getChildByType("scores"))
                    rule.paliers = ZuStringToLongArray(s->getAttrValue("paliers"));
                // Rules come from the world file, with or without a definition in levels.xml; a
                // level missing from the world has no rule.
                c->levelRules[id] = rule;
            }
        }
    }
    // Must follow the loop above, or the served text would still announce the old versions.
    c->worldBody = c->world.serialize();

    if (const ZuXmlNode* products = c->shop.getChildByType("products")) {
        for (const ZuXmlNode& p : products->children) {
            long id = p.getAttrValue("id", -1L);
            if (id < 0) continue;
            ZuServerProductRule rule;
            rule.categoryId = p.getAttrValue("categoryId", 0L);
            rule.foreignKey = p.getAttrValue("foreignKey", 0L);
            std::string price = p.getAttrValue("virtualCurrency");
            // A missing or empty price leaves -1, which keeps "not sold for coins" apart from a
            // price of "0".
            if (!price.empty()) rule.price = ZuStringToLong(price);
            c->products[id] = rule;
            // Several products can sell the same booster, for instance in packs of different
            // sizes, so each kind is added only once.
            if (rule.categoryId == 1 &&
                std::find(c->boosterKinds.begin(), c->boosterKinds.end(), rule.foreignKey) ==
                    c->boosterKinds.end())
                c->boosterKinds.push_back(rule.foreignKey);
        }
    }

    if (const ZuXmlNode* languages = languagesRoot.getChildByType("languages")) {
        for (const ZuXmlNode& l : languages->children) {
            ZuServerLanguage lang;
            lang.id = l.getAttrValue("id");
            lang.code = l.getChildValueByType("code").substr(0, 2);
            lang.file = "textes_" + lang.id + ".xml";
            ZuXmlNode texts;
            std::string ignored;
            // Unlike the four catalogues, a bad language file costs only that language: it is
            // logged and skipped, and the load goes on.
            if (lang.id.empty() || !readRoot(dir, lang.file, texts, c->checksums, ignored)) {
                ZuServerLog("content: language %s has no readable %s", lang.id.c_str(), lang.file.c_str());
                continue;
            }
            const ZuXmlNode* t = texts.getChildByType("texts");
            // The game stores the file's own checksum attribute after loading it and compares
            // the announced one with it; announcing anything else would download it forever.
            lang.md5 = t ? t->getAttrValue("md5") : "";
            // Without an md5 attribute in the file, the checksum of its bytes as read stands in.
            if (lang.md5.empty()) lang.md5 = c->checksums[lang.file];
            c->texts[lang.file] = texts.serialize();
            c->languages.push_back(lang);
        }
    }
    return c;
}

// "fr_FR" is cut to "fr" before comparing. An empty code skips the first loop's match, so it
// cannot pick a language whose own code is empty. The pointer returned belongs to this snapshot
// and is valid only as long as the snapshot is held.
const ZuServerLanguage* ZuServerContent::language(const std::string& code) const {
    std::string two = code.substr(0, 2);
    for (const auto& l : languages)
        if (!two.empty() && l.code == two) return &l;
    for (const auto& l : languages)
        if (l.code == "en") return &l;
    return languages.empty() ? nullptr : &languages.front();
}

std::unique_ptr<ZuServerContentStore> ZuServerContentStore::open(const std::string& dir, std::string& error) {
    auto s = std::make_unique<ZuServerContentStore>();
    s->mDir = dir;
    s->mContent = ZuServerContent::load(dir, error);
    // A store never exists without content, which is why current() can return its pointer without
    // a null check.
    if (!s->mContent) return nullptr;
    s->mFingerprint = s->fingerprint();
    return s;
}

std::string ZuServerContentStore::fingerprint() const {
    std::string f;
    std::vector<std::string> names = {"world.xml", "shop.xml", "levels.xml", "langues.xml"};
    for (const auto& t : textFiles(mDir)) names.push_back(t);
    for (const auto& n : names) {
        struct stat st {};
        // A missing file is left out of the string, so its removal or return also changes the
        // fingerprint.
        if (stat((mDir + "/" + n).c_str(), &st) != 0) continue;
        // The nanoseconds tell apart two writes within one second that leave the size unchanged.
        f += n + ":" + std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
             std::to_string(st.st_mtim.tv_nsec) + ";";
    }
    return f;
}

std::shared_ptr<const ZuServerContent> ZuServerContentStore::current(long now) {
    std::lock_guard<std::mutex> lock(mMutex);
    // Many requests share a second and only the first pays for the file checks. Testing for a
    // different time, not a later one, keeps the checks going after the clock is set back.
    if (now != mCheckedAt) {
        mCheckedAt = now;
        std::string f = fingerprint();
        if (f != mFingerprint) {
            // Stored before the load is tried, so a broken folder is parsed and logged once, then
            // left alone until a file changes again.
            mFingerprint = f;
            std::string error;
            auto fresh = ZuServerContent::load(mDir, error);
            if (fresh) {
                mContent = fresh;
                ZuServerLog("content: reloaded %s", mDir.c_str());
            } else {
                ZuServerLog("content: keeping the previous files, %s", error.c_str());
            }
        }
    }
    return mContent;
}

std::string ZuServerDefaultContentDir() {
    char exe[4096];
    // readlink writes no terminating zero; the byte held back here leaves room for the one added
    // below.
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        exe[n] = 0;
        std::string path(exe);
        std::string bin = path.substr(0, path.rfind('/'));
        std::string installed = bin + "/../share/morselmaw/data";
        struct stat st {};
        // The installed folder counts only if it holds world.xml; otherwise the folder fixed at
        // build time is used, as when running from a build tree.
        if (stat((installed + "/world.xml").c_str(), &st) == 0) return installed;
    }
    return MORSELMAW_SERVER_CONTENT_DIR;
}
