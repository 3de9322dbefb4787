// The player's language: the device's code, the language list packaged with the game, the
// text file of the chosen language (a downloaded "remote_" copy over the packaged one) and
// the displayed form of a text id. Whatever is missing or broken, the game speaks English or
// at least its built-in texts, and says why in one log line.
#include "engine/Files.h"
#include "engine/Host.h"
#include "engine/Log.h"
#include "ui/ZuApp.h"
#include "ui/ZuTrack.h"
#include "utils/ZuFile.h"
#include "utils/ZuUtilsLocalize.h"
#include "utils/ZuUtilsTrace.h"
#include "utils/ZuXml.h"

namespace {

constexpr const char* kTraceFile = "ui/ZuAppLanguage";
constexpr const char* kDefaultLanguage = "en";
constexpr const char* kHostLanguageMethod = "getLanguageJNI";
constexpr const char* kHostLanguageSignature = "()Ljava/lang/String;";

const ZuXmlNode* languagesOf(const ZuXml& xml) {
    const ZuXmlNode* root = xml.getRootNode()->getChildByType("root");
    return root ? root->getChildByType("languages") : nullptr;
}

const ZuXmlNode* textsOf(const ZuXml& xml) {
    const ZuXmlNode* root = xml.getRootNode()->getChildByType("root");
    return root ? root->getChildByType("texts") : nullptr;
}

}  // namespace

std::string ZuApp::getLanguage() {
    ZuTraceScope trace(kTraceFile, "getLanguage");
    std::string code = kDefaultLanguage;
    eng::Host& host = eng::Host::get();
    if (host.deviceLanguage() == "fr") code = "fr";
    if (const eng::HostMethod* method =
            host.findMethod(ZuGetJNIBaseUrl(), kHostLanguageMethod, kHostLanguageSignature)) {
        code = eng::hostString(host.call(method));
    }
    return code;
}

bool ZuApp::getLanguageFromXml(const ZuXml& xml, const std::string& code, std::string& id,
                               std::string& md5) {
    const ZuXmlNode* languages = languagesOf(xml);
    if (!languages) return false;
    for (const ZuXmlNode& language : languages->children) {
        if (language.getChildValueByType("code").substr(0, 2) != code) continue;
        id = language.getAttrValue("id");
        md5 = getConfigParamAsString("md5_" + id);
        if (md5.empty()) md5 = language.getAttrValue("md5");
        return true;
    }
    return false;
}

void ZuApp::initLanguage() {
    ZuTraceScope trace(kTraceFile, "initLanguage");
    languageId = "1";
    languageMd5.clear();
    ZuXml list;
    if (eng::Files::get().existsInBundle(kLanguageListFile)) list.read(kLanguageListFile, true);
    const std::string device = getLanguage();
    if (!languagesOf(list)) {
        eng::log("language list %s is missing or lists no language: texts of language %s",
                 kLanguageListFile, languageId.c_str());
    } else if (!getLanguageFromXml(list, device, languageId, languageMd5)) {
        if (getLanguageFromXml(list, kDefaultLanguage, languageId, languageMd5)) {
            eng::log("device language \"%s\" is not in %s: English texts", device.c_str(),
                     kLanguageListFile);
        } else {
            eng::log("neither \"%s\" nor English is in %s: texts of language %s", device.c_str(),
                     kLanguageListFile, languageId.c_str());
        }
    }
    languageFile = "textes_" + languageId + ".xml";
    // The first screens are built before the queue loads the texts: they must speak the
    // language already.
    loadLanguage();
}

void ZuApp::loadLanguage() {
    ZuTraceScope trace(kTraceFile, "loadLanguage", 0, languageFile);
    // The packaged file first, a downloaded one over it: a newer file replaces every text
    // it has, and one that was cut short, lacks a text or is no XML at all leaves the
    // packaged texts in place, so no screen ever shows a bare id.
    ZuXml packaged;
    if (eng::Files::get().existsInBundle(languageFile)) packaged.read(languageFile, true);
    std::string md5;
    if (ZuUtilsFillDictionnary(&packaged)) {
        md5 = textsOf(packaged)->getAttrValue("md5");
    } else {
        eng::log("text file %s is missing or holds no texts: built-in texts only",
                 languageFile.c_str());
    }
    const std::string remoteName = kRemotePrefix + languageFile;
    const std::string remote = ZuFileGetWritable(remoteName);
    if (eng::Files::get().exists(remote)) {
        ZuXml downloaded;
        downloaded.read(remote, true);
        if (ZuUtilsFillDictionnary(&downloaded)) {
            md5 = textsOf(downloaded)->getAttrValue("md5");
        } else {
            eng::log("downloaded %s holds no texts: the packaged texts stay", remoteName.c_str());
        }
    }
    if (md5.empty()) return;
    languageMd5 = md5;
    if (getConfigParamAsString("md5_" + languageId) != md5) setConfigParam("md5_" + languageId, md5);
}

std::string ZuApp::localizeText(const std::string& text) {
    const bool levelOpen = levelVcNode() && currentLevelInfo;
    return ZuUtilslocalizeText(text, levelOpen ? currentLevelInfo->goal : serverTextFallback);
}
