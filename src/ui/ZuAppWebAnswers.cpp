// What each answer of the game server does: the registration, the player's record, the
// results the server accepted, downloaded files and pictures, and the records the
// friends, messages and level dialogs show.
#include <vector>

#include "engine/Actions.h"
#include "engine/Files.h"
#include "engine/Http.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Sax.h"
#include "ui/ZuApp.h"
#include "ui/ZuBridge.h"
#include "ui/ZuVC.h"
#include "utils/ZuString.h"
#include "utils/ZuUtilsCrash.h"
#include "utils/ZuUtilsFilename.h"
#include "utils/ZuUtilsTrace.h"
#include "utils/ZuXml.h"

namespace {

constexpr const char* kTraceFile = "ui/ZuApp";
constexpr double kDefaultCrossPromoDelay = 3;

// The user record's attributes the player's copy takes, in the record's order ("levelId"
// only while a sync of it is pending; "id" never).
const ConfigParam kPlayerParams[] = {
    ConfigParam::isVirtualUser, ConfigParam::virtualCurrency, ConfigParam::worldId,
    ConfigParam::levelId,       ConfigParam::universeId,      ConfigParam::remainingShare,
    ConfigParam::remainingTime, ConfigParam::time,            ConfigParam::creditsBonus,
    ConfigParam::nbStars,       ConfigParam::nbDays,          ConfigParam::pearlsSetId,
    ConfigParam::shipVersion,   ConfigParam::nbCards,         ConfigParam::totalCards,
};

// Whether the text is one whole XML document: a cut or broken download is refused even
// when its first elements read fine.
bool isWholeDocument(const std::string& text) {
    // The delegate ignores every event because only the parser's verdict on the whole text matters
    // here. onHttpRequestDumpXML asks for it on top of its own tree read, which by itself only
    // proves that at least one element came out.
    struct Ignore : eng::SaxDelegate {
        void startElement(const char*, const char**) override {}
        void endElement(const char*) override {}
        void text(const char*, size_t) override {}
    } ignore;
    return eng::SaxParser(ignore).parse(text.data(), text.size());
}

// Passes null along instead of failing, so lookups can be chained through optional elements: with
// a null root, child(child(root, "a"), "b") is simply null. The answer handlers below count on
// this when an answer has no root element.
const ZuXmlNode* child(const ZuXmlNode* node, const char* type) {
    return node ? node->getChildByType(type) : nullptr;
}

}  // namespace

// Turns an optional text element into something to display. A missing element gives an empty
// string, and an element without a "tid" gives its own text. With a "tid" the localized text is
// used, unless the lookup returns nothing or just echoes the id, in which case the element's text
// is returned. The fallback member is filled only for the duration of the lookup, so it cannot
// leak into later ones.
std::string ZuApp::answerText(const ZuXmlNode* node) {
    if (!node) return "";
    const std::string id = node->getAttrValue("tid");
    if (id.empty()) return node->getValue();
    // A known text id wins; the server's own text stands in for one we do not know.
    serverTextFallback = node->getValue();
    const std::string text = localizeText(id);
    serverTextFallback.clear();
    return text.empty() || text == id ? node->getValue() : text;
}

// Both share texts are replaced together. An answer without FBRequestData leaves them empty, so
// the texts of an earlier answer are not offered with new data.
void ZuApp::readShareTexts(const ZuXmlNode* root) {
    shareTitle.clear();
    shareMessage.clear();
    const ZuXmlNode* data = child(root, "FBRequestData");
    shareTitle = answerText(child(data, "title"));
    shareMessage = answerText(child(data, "message"));
}

// Saves a downloaded document only after two checks: onHttpRequestGetXML rejects a failed request,
// a status outside 200 to 299 and a tree with no elements, then isWholeDocument rejects a
// truncated text. On false nothing was stored, and callers must keep using the file they already
// had.
bool ZuApp::onHttpRequestDumpXML(const eng::HttpResponse& response, const std::string& path) {
    // Parsed first: a file that is not XML must never replace one that works.
    const std::string body(response.body.begin(), response.body.end());
    if (!onHttpRequestGetXML(response) || !isWholeDocument(body)) {
        eng::log("Invalid XML data for %s", path.c_str());
        return false;
    }
    if (!eng::Files::get().writeAtomic(path, body)) {
        eng::log("can not create file %s", path.c_str());
        return false;
    }
    return true;
}

// Decoding serves purely as a check: the decoded image is dropped and the received bytes are
// written unchanged. Returns the full path of the stored file, or an empty string when the answer,
// the tag or the write fails. The request's tag is the file name, so whoever sends an image
// request chooses where it lands.
std::string ZuApp::onHttpRequestImgCompleted(const eng::HttpRequest& request,
                                             const eng::HttpResponse& response) {
    ZuTraceScope trace(kTraceFile, "onHttpRequestImgCompleted", 0, request.url());
    eng::Image image;
    const bool decoded = response.succeeded && response.status >= 200 && response.status <= 299 &&
                         !response.body.empty() &&
                         eng::decodeImage(reinterpret_cast<const uint8_t*>(response.body.data()),
                                          response.body.size(), image);
    // The tag names a file of ours; it must stay a plain name in the writable directory.
    if (!decoded || !eng::Files::isPlainRelative(request.tag())) {
        eng::log("Unable to load image from HttpRequest: \"%s\" (%s)\n", request.tag().c_str(),
                 request.url().c_str());
        return "";
    }
    const std::string path = eng::Files::get().writableDir() + request.tag();
    if (!eng::Files::get().writeAtomic(path,
                                       std::string(response.body.begin(), response.body.end()))) {
        eng::log("can not create file %s", path.c_str());
        return "";
    }
    // Reached only once the file is on disk, so whoever is told about the tag can load it.
    webImageStored(request.tag());
    // appOpenAnswer sets crossPromoImageFile before it starts the download, and the matching tag
    // is how that picture is recognised here. The promotion therefore waits for its picture first
    // and for the delay after that, and a failed download never starts it.
    if (!crossPromoImageFile.empty() && request.tag() == crossPromoImageFile) {
        runAction(eng::act::chain({eng::act::wait(static_cast<float>(crossPromoDelay)),
                                   eng::act::call([this] { crossPromoAction(nullptr); })}));
    }
    return path;
}

// ---- the player ----

void ZuApp::applyRegistration(const ZuXmlNode* root) {
    // Callers pass the root unchecked, so an answer without one ends here. Each part below is
    // optional as well, and a missing element leaves the stored value as it was.
    if (!root) return;
    if (const ZuXmlNode* id = root->getChildByType("id_inscri")) {
        setServiceParam(ServiceParam::zu_auth_id_inscri, id->getValue());
    }
    if (const ZuXmlNode* key = root->getChildByType("zu_key")) {
        setServiceParam(ServiceParam::zu_auth_key, key->getValue());
    }
    // Comes after the two identity values because it can run refreshUser, which may queue further
    // services.
    setPlayerFromXmlNode(root->getChildByType("player"));
}

void ZuApp::applyUserRecord(const ZuXmlNode& player) {
    setPlayerFromXmlNode(&player);
}

// The one gate for the server's copy of the player, used by the registration, flush, voucher and
// request answers. It either refuses the record as a whole, without refreshing anything, or copies
// the attributes and item quantities and then calls refreshUser. Null is accepted and does
// nothing, so callers can hand over an optional element directly.
void ZuApp::setPlayerFromXmlNode(const ZuXmlNode* node) {
    if (!node) return;
    ZuTraceScope trace(kTraceFile, "setPlayerFromXmlNode");
    // Results the server has not accepted yet win over its copy of the player.
    const ZuXmlNode* pending = getConfigParam("flush_data");
    // For example, with one unsent result in flush_data the record is ignored. flushResults
    // removes the accepted results first and only then offers the player record that came with
    // them.
    if (pending && pending->getChildCount() > 0) return;
    // An empty player on the server never overwrites one we have.
    if (node->getAttrValue("id") == "0" && getConfigParam(getConfigParamLongName(ConfigParam::virtualCurrency))) {
        return;
    }
    for (ConfigParam p : kPlayerParams) {
        // levelId is taken once per sync: the Facebook connect answer raises the flag, and the
        // first accepted record that carries the attribute clears it. A record without the
        // attribute leaves the flag up for a later one.
        if (p == ConfigParam::levelId) {
            if (!levelIdSyncPending || !node->hasAttr("levelId")) continue;
            levelIdSyncPending = false;
        }
        setConfigParamFromXmlNodeAttr(p, node);
    }
    // Only the items listed are written; the quantity of an item absent from the record stays as
    // it is.
    if (const ZuXmlNode* items = node->getChildByType("items")) {
        for (const auto& item : items->children) {
            const std::string id = item.getAttrValue("id");
            if (id.empty()) continue;
            setConfigParam(getPlayerItemConfigParamName(id), item.getAttrValue("quantity"));
        }
    }
    refreshUser();
}

void ZuApp::closeConnectDialog() {
    // The flag makes this safe to call repeatedly. refreshUser and the disconnect answer can both
    // get here for the same dialog, and the second call must not close some other dialog that is
    // open by then.
    if (!connectDialogWaiting) return;
    connectDialogWaiting = false;
    closeDialogView();
}

// Compares the player's kind with the access token and queues whatever brings them into line. A
// virtual player with a token has to be connected, and a linked player without one has to be
// disconnected. The two remaining combinations already agree, so only the waiting dialog is
// closed.
void ZuApp::refreshUser() {
    ZuTraceScope trace(kTraceFile, "refreshUser");
    const bool hasToken = !getServiceParam(ServiceParam::access_token).empty();
    if (getConfigParamAsLong(ConfigParam::isVirtualUser) != 0) {
        if (hasToken) {
            // The flush is queued ahead of the connect, as it is ahead of the disconnect below, so
            // pending results are put in line before the change of account.
            queueService(ServiceWebFlush);
            queueService(ServiceWebFbConnect);
            if (levelHideConnectPrompt()) queueService(ServiceWebRanking);
        } else {
            closeConnectDialog();
        }
    } else if (!hasToken) {
        queueService(ServiceWebFlush);
        queueService(ServiceWebFbDisconnect);
    } else {
        closeConnectDialog();
    }
    // The map may not have been built yet, and its parts can only be updated once it exists.
    if (mWorldsView) {
        worldsViewUpdateLock();
        worldsViewUpdateLives();
        worldsViewUpdateCoins();
        worldsViewUpdateMessages();
        fbSyncUI();
    }
}

// A new token, including an empty one after a logout, is stored before refreshUser reads it. An
// unchanged token does nothing unless force is set, which repeats the refresh and the sync with
// the same token.
void ZuApp::fbSyncState(const std::string& token, bool force) {
    ZuTraceScope trace(kTraceFile, "fbSyncState", force ? 1 : 0);
    if (token != getServiceParam(ServiceParam::access_token)) {
        setServiceParam(ServiceParam::access_token, token);
    } else if (!force) {
        return;
    }
    refreshUser();
    fbSyncAction(nullptr);
}

// ---- the answer of each kind ----

bool ZuApp::webServiceHandleAnswer(const ZuService& service, const eng::HttpRequest& request,
                                   const eng::HttpResponse& response) {
    // Parsing is attempted for every kind, pictures included. For those doc is normally null,
    // which is why the picture cases return true themselves instead of ok.
    const std::unique_ptr<ZuXml> doc = onHttpRequestGetXML(response);
    // The parser's root node is a container; the server's own top element is its child named
    // "root". A well-formed answer without that element gives a doc but a null root, so ok can be
    // true while root is null and the cases must allow for it.
    const ZuXmlNode* root = doc ? doc->getRootNode()->getChildByType("root") : nullptr;
    const std::string writable = eng::Files::get().writableDir();
    bool ok = doc != nullptr;
    switch (service.kind) {
        case ServiceWebInnerBox:
            if (!innerBoxes.empty()) {
                // The box leaves the queue before its dialog opens, and it is shown even if the
                // picture failed, with an empty icon path. Remaining boxes are fetched one at a
                // time, each queueing the next.
                ZuInnerBox box = innerBoxes.front();
                innerBoxes.erase(innerBoxes.begin());
                box.icon = onHttpRequestImgCompleted(request, response);
                msgDialog(box.title, box.subtitle, box.description, box.icon, box.button);
                if (!innerBoxes.empty()) queueService(ServiceWebInnerBox);
            }
            return true;
        case ServiceWebDownloadLanguageVersion:
            ok = root != nullptr;
            if (const ZuXmlNode* languages = child(root, "languages");
                languages && languages->getChildCount() > 0) {
                // Only the first language entry is compared. If its md5 equals languageMd5 nothing
                // is downloaded, and the answer still counts as a success.
                const ZuXmlNode* newest = languages->getChildByIndex(0);
                if (newest->getAttrValue("md5") != languageMd5) {
                    languageContentUrl = newest->getChildValueByType("file");
                    queueService(ServiceWebDownloadLanguageContent);
                }
            }
            return ok;
        case ServiceWebDownloadLanguageContent:
            ok = onHttpRequestDumpXML(response, writable + kRemotePrefix + languageFile);
            // The new texts show from the next screen on.
            if (ok) queueService(ServiceLoadLanguage);
            return ok;
        case ServiceWebAppReassociate:
            applyRegistration(root);
            return ok;
        case ServiceWebFlush:
            if (doc) flushResults(root, response);
            return ok;
        case ServiceWebVoucher:
            // Errors take precedence: when there are any, the first is shown and neither the
            // messages nor the player record in the same answer is used.
            if (const ZuXmlNode* errors = child(root, "errors"); errors && errors->getChildCount()) {
                const std::string message =
                    errors->getChildByIndex(0)->getChildValueByType("error_msg");
                errorDialog(message);
            } else if (root) {
                if (const ZuXmlNode* messages = child(root, "messages");
                    messages && messages->getChildCount()) {
                    innerBoxes.push_back(innerBoxFromXml(*messages->getChildByIndex(0)));
                    queueService(ServiceWebInnerBox);
                }
                setPlayerFromXmlNode(child(root, "player"));
            }
            return ok;
        case ServiceWebFbDisconnect:
            applyRegistration(root);
            closeConnectDialog();
            return ok;
        case ServiceWebFbConnect:
            applyRegistration(root);
            if (doc) levelIdSyncPending = true;
            if (connectDialogWaiting) {
                closeConnectDialog();
                fbConnectSuccessDialog();
            }
            return ok;
        case ServiceWebRanking:
            if (root) {
                readShareTexts(root);
                // The list is rebuilt only from an answer with a root. After a failed one the
                // previous ranking stays and no update is announced.
                ranking.clear();
                if (const ZuXmlNode* rows = child(root, "friends")) {
                    for (const auto& row : rows->children) {
                        ZuAppRankingItem item;
                        item.score = row.getAttrValue("score", 0L);
                        item.name = row.getAttrValue("name");
                        item.img = row.getAttrValue("img");
                        item.id = row.getAttrValue("id");
                        item.addLife = row.getAttrValue("addLife", 0L);
                        item.isPlayer = row.getAttrValue("isPlayer", 0L);
                        if (item.isPlayer != 0) ZuCrashSetPlayerName(item.name);
                        ranking.push_back(item);
                    }
                }
                webRankingUpdated();
            }
            return ok;
        case ServiceWebAppOpen:
            if (doc) appOpenAnswer(root);
            return ok;
        case ServiceWebDownloadShop:
            ok = onHttpRequestDumpXML(response, writable + "remote_shop.xml");
            if (ok) {
                // The setting is switched only after the file has been written, so a failed
                // download leaves the shop on the file it used before. The world below follows the
                // same order.
                setConfigParam(ConfigParam::shop_xml, "remote_shop.xml");
                loadShop();
            }
            return ok;
        case ServiceWebDownloadWorld:
            ok = onHttpRequestDumpXML(response, writable + "remote_world.xml");
            if (ok) {
                setConfigParam(ConfigParam::world_xml, "remote_world.xml");
                loadWorld();
            }
            // Runs whether or not the world was saved, so a failed download still ends the sync.
            // The levels are queued only now, after the new world had its chance to load.
            fbSyncActionDone();
            if (!levelsToDownload.empty()) queueService(ServiceWebDownloadLevels);
            return ok;
        case ServiceWebDownloadLevels:
            if (doc) {
                levelSplitXml(*doc);
                // Cleared only when a document arrived; after a failed answer the list still holds
                // the levels to ask for.
                levelsToDownload.clear();
            }
            return ok;
        case ServiceWebCreditsShare:
        case ServiceWebCreditsRequest:
            if (root) {
                readShareTexts(root);
                friends.clear();
                if (const ZuXmlNode* rows = child(root, "friends")) {
                    for (const auto& row : rows->children) {
                        ZuFriend f;
                        f.name = row.getAttrValue("name");
                        f.id = row.getAttrValue("id");
                        f.img = row.getAttrValue("img");
                        f.selected = row.getAttrValue("selected", 0L);
                        friends.push_back(f);
                    }
                }
            }
            // The argument tells the view that the answer had no root. In that case the friends
            // list was not touched and still holds the earlier rows.
            webFriendsUpdated(root == nullptr);
            return ok;
        case ServiceWebRequests: {
            // Read before the list is cleared, because webRequestsUpdated also needs to know
            // whether there were rows before this answer.
            const bool hadRows = !requests.empty();
            // Rows on screen keep their records: a collect sends what the player ticked.
            if (hadRows && mRequestsScrollView) {
                webRequestsUpdated(root == nullptr, hadRows);
                return ok;
            }
            // Unlike the friends, this list is emptied even when the answer has no root; the first
            // argument of webRequestsUpdated then tells a failure from a list that is really
            // empty.
            requests.clear();
            if (const ZuXmlNode* rows = child(root, "requests")) {
                for (const auto& row : rows->children) {
                    ZuRequest r;
                    r.type = row.getAttrValue("type_request", 0L);
                    r.id = row.getAttrValue("id");
                    r.senderId = row.getAttrValue("idFacebook");
                    r.photo = row.getChildValueByType("photo");
                    const ZuXmlNode* title = row.getChildByType("title");
                    const ZuXmlNode* description = row.getChildByType("description");
                    r.titleKey = title ? title->getAttrValue("tid") : "";
                    r.descriptionKey = description ? description->getAttrValue("tid") : "";
                    r.title = answerText(title);
                    r.description = answerText(description);
                    // Every request starts ticked.
                    r.selected = true;
                    requests.push_back(r);
                }
            }
            worldsViewUpdateMessages();
            webRequestsUpdated(root == nullptr, hadRows);
            return ok;
        }
        case ServiceWebRequestsClick:
            // The ids are forgotten only once the server has answered with a document; otherwise
            // they stay for another attempt. The request list is then fetched again, since the
            // clicked ones may be gone from it.
            if (ok) requestsClickIds.clear();
            if (child(root, "id_inscri")) setPlayerFromXmlNode(child(root, "player"));
            if (ok) queueService(ServiceWebRequests);
            return ok;
        case ServiceWebDownloadAsset:
            if (!pendingAssetUrls.empty()) {
                onHttpRequestImgCompleted(request, response);
                // The front entry goes whether or not its picture could be stored, so one bad
                // picture cannot hold up the others. The names are a second list kept in step by
                // dropping its front too, with its own check in case it is shorter.
                pendingAssetUrls.erase(pendingAssetUrls.begin());
                if (!pendingAssetNames.empty()) pendingAssetNames.erase(pendingAssetNames.begin());
                if (!pendingAssetUrls.empty()) queueService(ServiceWebDownloadAsset);
            }
            return true;
        default:
            return ok;
    }
}

ZuInnerBox ZuApp::innerBoxFromXml(const ZuXmlNode& node) {
    ZuInnerBox box;
    box.title = answerText(node.getChildByType("title"));
    box.subtitle = answerText(node.getChildByType("subtitle"));
    box.description = answerText(node.getChildByType("description"));
    const ZuXmlNode* buttons = node.getChildByType("buttons");
    if (buttons && buttons->getChildCount() > 0) {
        // Only the first button is used, and its text id is kept rather than a translated text.
        // The icon stays unset here; it is filled in when the answer with the picture arrives.
        box.button = buttons->getChildByIndex(0)->getAttrValue("tid");
    }
    box.image = node.getChildValueByType("image");
    return box;
}

void ZuApp::flushResults(const ZuXmlNode* root, const eng::HttpResponse& response) {
    const ZuXmlNode* results = child(root, "flush_results");
    if (!results) {
        const std::string body(response.body.begin(), response.body.end());
        eng::log("error missing return data on http request: %s\n", body.c_str());
        return;
    }
    // This is the stored tree itself, not a copy, so removing a child below changes the pending
    // results directly.
    ZuXmlNode* records = getConfigParam("flush_data");
    bool removed = false;
    for (const auto& result : results->children) {
        if (result.getType() != "result" || !records) continue;
        const std::string id = result.getAttrValue("flush_id");
        int found = -1;
        // The position is looked up afresh for each result because every removal shifts the
        // records behind it. An id with no matching record is skipped.
        for (int i = 0; i < records->getChildCount() && found < 0; ++i) {
            if (records->getChildByIndex(i)->getChildValueByType("flush_id") == id) found = i;
        }
        if (found < 0) continue;
        if (result.getAttrValue("success") == "0") {
            const ZuXmlNode* error = result.getChildByType("error_msg");
            if (error) {
                eng::log("Error clearing flush node for id %s (\"%s\")\n", id.c_str(),
                         error->getValue().c_str());
            } else {
                eng::log("Error clearing flush node for id %s\n", id.c_str());
            }
            // A refused result is kept only if the server asks for a retry. With success "0" and
            // need_retry "1" the record stays for the next flush; with success "0" and no
            // need_retry it is dropped like an accepted one.
            if (result.getAttrValue("need_retry") == "1") continue;
        }
        records->removeChildByIndex(found);
        removed = true;
    }
    if (removed) saveConfigSoon();
    // Has to follow the removals: setPlayerFromXmlNode refuses the record while any pending result
    // is left, so the server's player is taken only when this flush emptied the list.
    setPlayerFromXmlNode(child(root, "player"));
}

void ZuApp::appOpenAnswer(const ZuXmlNode* root) {
    // Whatever it held, this run has now opened: later opens are plain ones.
    struct TypeAfter {
        // Holds a reference and acts in its destructor, so the type changes on every way out,
        // including the early return below. Until then appOpenType keeps its value, and the cross
        // promotion block can still see 1.
        long& type;
        ~TypeAfter() {
            if (type == 1) type = 3;
        }
    } after{appOpenType};
    if (!child(root, "id_inscri")) return;
    applyRegistration(root);
    if (const ZuXmlNode* version = child(root, "version")) {
        setConfigParamFromXmlNodeAttr(ConfigParam::last_version, version);
        setConfigParamFromXmlNodeAttr(ConfigParam::update_available, version);
        setConfigParamFromXmlNodeAttr(ConfigParam::update_mandatory, version);
        checkForUpdates();
    }
    if (const ZuXmlNode* apps = child(root, "checkApp")) {
        // Cleared only when the answer brings a checkApp list; without one the earlier findings
        // stay.
        installedApps.clear();
        for (const auto& app : apps->children) {
            const std::string id = app.getAttrValue("fb_id");
            if (ZuAppIsInstalled(id, app.getAttrValue("android_package_name"))) {
                installedApps.push_back(id);
            }
        }
    }
    // Offers are read on the first open only, since the type is 3 after that. An offer without a
    // delay uses the default of 3, while delay="5" gives 5.
    if (appOpenType == 1) {
        const ZuXmlNode* promo = child(root, "crosspromo");
        const ZuXmlNode* offer =
            child(promo, ZuUtilsDeviceOrientationIsPortrait() ? "phone" : "tablet");
        if (offer) {
            const std::string img = offer->getAttrValue("img");
            crossPromoImageFile = ZuUtilsGetLocalFilenameFromFullUrl(img, ".png");
            crossPromoUrl = offer->getAttrValue("url");
            crossPromoDelay = offer->hasAttr("delay")
                                  ? ZuStringToDouble(offer->getAttrValue("delay"))
                                  : kDefaultCrossPromoDelay;
            downloadImg(img, crossPromoImageFile);
        }
    }
    if (const ZuXmlNode* errors = child(root, "errors")) {
        for (const auto& error : errors->children) {
            // Every listed error is handled in turn, and codes other than 1 and 4 are ignored.
            switch (ZuStringToLong(error.getChildValueByType("error_code"))) {
                case 1:
                    // The server no longer knows this installation of a linked player.
                    if (getConfigParamAsLong(ConfigParam::isVirtualUser) == 0) {
                        queueService(ServiceWebAppReassociate);
                        invokeSync();
                    }
                    break;
                case 4:
                    ZuFbConnect();
                    break;
                default:
                    break;
            }
        }
    }
}

void ZuApp::checkForUpdates() {
    ZuCheckForUpdates();
}
