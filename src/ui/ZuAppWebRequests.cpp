// What each web service sends: the server address, the standard parameters, the query and
// body of every kind, and the requests sent outside the queue.
#include <cctype>

#include "engine/Http.h"
#include "engine/Log.h"
#include "ui/ZuApp.h"
#include "ui/ZuBridge.h"
#include "utils/ZuJson.h"
#include "utils/ZuString.h"
#include "utils/ZuTime.h"
#include "utils/ZuUtilsCrash.h"
#include "utils/ZuXml.h"

namespace {

// Turns the application's state into request addresses and bodies. webServiceBuildRequest takes a
// service's kind and fills one ZuWebRequest, usually from the base address that
// getWebServiceBaseUrl derives from serverHost and serverScheme; a false return means that kind
// has nothing to send. Parameters end in "&" so that pieces can simply be put one after another.
// An invitation waits in invitationUrl between prepareInvitationRecord and either fbShareValidate,
// which sends it, or fbShareCancel, which drops it. updateCrashFacts readies the error report's
// address ahead of time from the same parameters.
constexpr const char* kDefaultServerHostSuffix = ".example.net";

std::string lowerCase(std::string text) {
    // The inner cast is needed because std::tolower is undefined for negative values, which a
    // plain char outside ASCII can be.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The host without its port ("[::1]:80" -> "[::1]", "h:80" -> "h").
std::string hostName(const std::string& host) {
    // A bracketed address has colons of its own, so it is cut after "]" and not at the first
    // colon. With no "]", npos + 1 wraps to 0 and the name comes out empty, which matches no
    // loopback name.
    if (!host.empty() && host[0] == '[') return host.substr(0, host.find(']') + 1);
    // Without a port, find gives npos and substr returns the whole host.
    return host.substr(0, host.find(':'));
}

// The separator goes only between items: {"3", "7"} with "," gives "3,7", one item stands alone
// and an empty list gives "". Items are not encoded here, so callers with free text encode them
// first.
std::string join(const std::vector<std::string>& items, const std::string& separator) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out += separator;
        out += items[i];
    }
    return out;
}

// The host's launch parameters, each value encoded: the text comes from whoever opened
// the application, so it must not be able to add or change our own parameters.
std::string encodedLaunchParams(const std::string& text) {
    std::string out;
    for (const auto& piece : ZuStringSplit(text, '&')) {
        if (piece.empty()) continue;
        // Only the first "=" divides a piece, so "x=y=z" is name "x" with value "y=z", whose
        // second "=" is then encoded. A piece without "=" becomes a name with an empty value:
        // "a=1&b" gives "a=1&b=&".
        const size_t eq = piece.find('=');
        const std::string name = piece.substr(0, eq);
        const std::string value = eq == std::string::npos ? "" : piece.substr(eq + 1);
        out += ZuStringUrlEncode(name) + "=" + ZuStringUrlEncode(value) + "&";
    }
    return out;
}

}  // namespace

// ---- the server's address ----

bool ZuApp::isLoopbackHost(const std::string& host) {
    // Host names ignore case and the port plays no part, so "LOCALHOST:8080" is compared as
    // "localhost".
    const std::string name = lowerCase(hostName(host));
    if (name == "localhost" || name == "[::1]") return true;
    // 127.0.0.0/8, written as four decimal parts. Every service started asks about the
    // server's host: a name that cannot be one is turned away before it is taken apart.
    if (name.compare(0, 4, "127.") != 0) return false;
    const auto parts = ZuStringSplit(name, '.');
    // Exactly four parts are required: "127.1" is refused, and so is a longer name such as
    // "127.0.0.1.example.net", which only begins like a loopback address.
    if (parts.size() != 4 || parts[0] != "127") return false;
    for (const auto& part : parts) {
        // Three characters at most keep the later conversion to a small number, whatever the
        // length of the host.
        if (part.empty() || part.size() > 3) return false;
        for (char c : part) {
            // Digits are checked before the conversion, so a part like "1a" is refused rather than
            // read as some number.
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        }
        if (ZuStringToLong(part) > 255) return false;
    }
    return true;
}

// Clearing the scheme hands the choice back to getWebServiceBaseUrl, so a scheme from an earlier
// setServerUrl does not stick to the new host. An empty host brings back the default name in
// getServerHost.
void ZuApp::setServerHost(const std::string& host) {
    serverHost = host;
    serverScheme.clear();
}

bool ZuApp::setServerUrl(const std::string& url) {
    const size_t sep = url.find("://");
    const std::string scheme = sep == std::string::npos ? "" : lowerCase(url.substr(0, sep));
    std::string host = sep == std::string::npos ? "" : url.substr(sep + 3);
    while (!host.empty() && host.back() == '/') host.pop_back();
    // The services append their own paths to the host, so it may not hold a path, query, fragment,
    // user part or white space. Trailing slashes are already gone: "h/" passes as "h", while "h/x"
    // is refused.
    const bool plainHost = !host.empty() && host.find_first_of("/?#@ \t\r\n") == std::string::npos;
    if ((scheme != "http" && scheme != "https") || !plainHost) {
        eng::log("Invalid server address \"%s\"", url.c_str());
        return false;
    }
    serverHost = host;
    serverScheme = scheme;
    return true;
}

// A host that was set wins; otherwise the name is appName followed by the default suffix.
std::string ZuApp::getServerHost() const {
    if (!serverHost.empty()) return serverHost;
    return appName + kDefaultServerHostSuffix;
}

std::string ZuApp::getWebServiceBaseUrl() const {
    const std::string host = getServerHost();
    const bool loopback = isLoopbackHost(host);
    std::string scheme = serverScheme.empty() ? (loopback ? "http" : "https") : serverScheme;
    if (scheme == "http" && !loopback) scheme = "https";
    return scheme + "://" + host;
}

// ---- parameters ----

std::string ZuApp::getServiceParamUrlRequest(const std::string& name, const std::string& value) {
    // Only the value is encoded; the name is written as given, so it must already be fit for a
    // query. An empty value still gives "name=&".
    return name + "=" + ZuStringUrlEncode(value) + "&";
}

// Unlike the overload taking a name and a value, this one leaves an empty parameter out
// altogether, so a request may carry fewer parameters than its builder lists.
std::string ZuApp::getServiceParamUrlRequest(ServiceParam p) {
    const std::string value = getServiceParam(p);
    if (value.empty()) return "";
    return getServiceParamUrlRequest(getServiceParamName(p), value);
}

// Writes one JSON object by hand: config_data with the time and the device id, then the stored
// records after a comma. ServiceWebFlush checks that there are records before calling, which keeps
// that comma from ending the object with nothing behind it.
std::string ZuApp::getFlushPayload() {
    std::string out;
    ZuJsonSerializerAppendChar(out, '{');
    ZuJsonSerializerAppendObjectBegin(out, "config_data");
    ZuJsonSerializerAppendValue(out, "call_locale_date", ZuTimeGetSecondsAsLong());
    ZuJsonSerializerAppendChar(out, ',');
    ZuJsonSerializerAppendValue(out, "device_id", getServiceParam(ServiceParam::device_id));
    ZuJsonSerializerAppendObjectEnd(out);
    ZuJsonSerializerAppendChar(out, ',');
    if (const ZuXmlNode* records = getConfigParam("flush_data")) out += records->getAsJsonUrl();
    ZuJsonSerializerAppendChar(out, '}');
    return out;
}

// ---- the request of each kind ----

bool ZuApp::webServiceBuildRequest(const ZuService& service, ZuWebRequest& out) {
    using P = ServiceParam;
    const std::string base = getWebServiceBaseUrl();
    // The five parameters that many kinds share, in a fixed order; the empty ones drop out.
    auto std5 = [this] {
        return getServiceParamUrlRequest(P::zu_auth_id_inscri) +
               getServiceParamUrlRequest(P::zu_auth_key) + getServiceParamUrlRequest(P::device_id) +
               getServiceParamUrlRequest(P::os) + getServiceParamUrlRequest(P::version);
    };
    // The first two of the standard five, for kinds that place other parameters before os and
    // version.
    auto auth = [this] {
        return getServiceParamUrlRequest(P::zu_auth_id_inscri) +
               getServiceParamUrlRequest(P::zu_auth_key);
    };
    auto osVersion = [this] {
        return getServiceParamUrlRequest(P::os) + getServiceParamUrlRequest(P::version);
    };
    // Read once for the kinds that are refused to a virtual user, ranking and requests.
    const bool virtualUser = getConfigParamAsLong(ConfigParam::isVirtualUser) != 0;
    // The result is reset first, so no tag or body from an earlier use of the same object can go
    // out with this request.
    out = ZuWebRequest();
    switch (service.kind) {
        case ServiceWebDownloadLanguageVersion:
            // Sends the language and the system only; nothing here identifies the player.
            out.url = base + "/m/seed/langues.php?" +
                      getServiceParamUrlRequest("code_langue", getLanguage()) +
                      getServiceParamUrlRequest(P::os);
            return true;
        case ServiceWebDownloadLanguageContent: {
            if (languageContentUrl.empty()) return false;
            // This address is used whole, without the base address or any parameter of ours.
            out.url = languageContentUrl;
            return true;
        }
        case ServiceWebAppReassociate:
            out.url = base + "/m/app_reassociate.php?" + getServiceParamUrlRequest(P::device_id) +
                      osVersion();
            return true;
        case ServiceWebFlush: {
            const ZuXmlNode* records = getConfigParam("flush_data");
            // Without stored records there is nothing to flush, so the request is refused before
            // the payload is built.
            if (!records || records->getChildCount() == 0) return false;
            out.url = base + "/m/flush.php?" + auth() + osVersion();
            out.postData = "data=" + getFlushPayload() + "&";
            return true;
        }
        case ServiceWebVoucher:
            out.url = base + "/m/voucher.php?" + getServiceParamUrlRequest("voucher", promoCode) +
                      std5();
            return true;
        case ServiceWebFbDisconnect:
            out.url = base + "/m/fb_deconnect.php?" + std5();
            return true;
        case ServiceWebFbConnect:
            out.url = base + "/m/fb_connect.php?" + auth() + getServiceParamUrlRequest(P::device_id) +
                      getServiceParamUrlRequest(P::access_token) + osVersion();
            return true;
        case ServiceWebRanking:
            // Friends' scores mean nothing to a player without a linked account.
            if (virtualUser) return false;
            out.url = base + "/m/friends_top_ranking.php?" + auth() +
                      getServiceParamUrlRequest(P::device_id) +
                      getServiceParamUrlRequest("level_id", ZuStringConvert(currentLevelId)) +
                      osVersion();
            return true;
        case ServiceWebAppOpen: {
            std::vector<std::string> apps;
            // Encoding comes before joining; encoding the joined text would turn the separating
            // commas into part of the value.
            for (const auto& a : installedApps) apps.push_back(ZuStringUrlEncode(a));
            out.url = base + "/m/app_open.php?" + auth() + getServiceParamUrlRequest(P::device_id) +
                      getServiceParamUrlRequest(P::access_token) + osVersion() +
                      getServiceParamUrlRequest("push_token", ZuGetPushToken()) +
                      getServiceParamUrlRequest("type", ZuStringConvert(appOpenType));
            // Each name is encoded on its own, so the commas stay separators.
            if (!apps.empty()) out.url += "app_installed=" + join(apps, ",") + "&";
            // The launch parameters come last and through encodedLaunchParams, so an "&" or "="
            // inside one of their values cannot start a parameter of its own.
            out.url += encodedLaunchParams(ZuGetUrlSchemeParams());
            return true;
        }
        case ServiceWebDownloadShop:
            out.url = base + "/m/shop.php?" + std5();
            return true;
        case ServiceWebDownloadWorld:
            out.url = base + "/m/world.php?" + std5();
            return true;
        case ServiceWebDownloadLevels: {
            if (levelsToDownload.empty()) return false;
            std::vector<std::string> ids;
            for (long id : levelsToDownload) ids.push_back(ZuStringConvert(id));
            // The ids are numbers and need no encoding: levels 12 and 15 give "id_levels=12,15&".
            out.url = base + "/m/seed/levels.php?" + std5() + "id_levels=" + join(ids, ",") + "&";
            return true;
        }
        case ServiceWebCreditsShare:
            out.url = base + "/m/credits_share.php?" + std5();
            return true;
        case ServiceWebCreditsRequest:
            out.url = base + "/m/credits_request.php?" + std5();
            return true;
        case ServiceWebRequests:
            if (virtualUser) return false;
            out.url = base + "/m/requests.php?" + std5();
            return true;
        case ServiceWebRequestsClick: {
            // The selection is turned into ids only while the list is empty. Building the request
            // again with ids still waiting sends the same ones and does not add the lives a second
            // time. This function does not empty the list.
            if (requestsClickIds.empty()) {
                for (auto& r : requests) {
                    if (!r.selected) continue;
                    // Clearing the mark keeps the row from being collected again by a later
                    // request.
                    r.selected = false;
                    requestsClickIds.push_back(r.id);
                    // A friend's life is an extra life, where the server counts it too: the
                    // user record its answer brings then holds the same life, not a second
                    // one, and a full regenerating pool does not swallow it.
                    if (r.type == ZuRequest::kTypeLifeSent) playerIncreaseLifeCount(false);
                }
            }
            // The rows are taken: the dialog goes, sent or not.
            if (mRequestsScrollView) msgActionQuit(nullptr);
            // Nothing was selected and nothing is waiting, so no request goes out, although the
            // dialog has already been closed.
            if (requestsClickIds.empty()) return false;
            std::vector<std::string> ids;
            for (const auto& id : requestsClickIds) ids.push_back(ZuStringUrlEncode(id));
            const std::string list = join(ids, ",");
            // The same encoded list goes into both the query and the body.
            out.url = base + "/m/requests_clic.php?" + auth() +
                      getServiceParamUrlRequest(P::device_id) + "ids=" + list + "&" + osVersion();
            out.postData = "ids=" + list + "&";
            return true;
        }
        case ServiceWebInnerBox:
            // Only the first box's image is fetched, under one fixed tag; an empty image address
            // counts as nothing to send.
            if (innerBoxes.empty()) return false;
            out.url = innerBoxes.front().image;
            out.tag = "innerBoxIcon.png";
            return !out.url.empty();
        case ServiceWebDownloadAsset:
            // The two lists run in parallel, address and local name at the same position, and the
            // front pair is the one requested. Nothing is removed from them here.
            if (pendingAssetUrls.empty() || pendingAssetNames.empty()) return false;
            out.url = pendingAssetUrls.front();
            out.tag = pendingAssetNames.front();
            return !out.url.empty();
        default:
            // An unlisted kind is not an error: the caller gets false and an empty request.
            return false;
    }
}

// Each call adds one address, one name and one queued service. Both lists must grow together,
// since webServiceBuildRequest pairs their fronts by position alone.
void ZuApp::downloadImg(const std::string& url, const std::string& localName) {
    pendingAssetUrls.push_back(url);
    pendingAssetNames.push_back(localName);
    queueService(ServiceWebDownloadAsset);
}

// ---- the crash report ----

namespace {

// What the report's facts are made of, as read at the last service started.
struct CrashInputs {
    std::string baseUrl, installationId, key, deviceId, accessToken, version, caFile;
    long width = 0, height = 0, currentLevel = 0, currentMap = 0;
    // Every field has to be compared here. One added to the struct but not to this test could
    // change without the report being prepared again.
    bool operator==(const CrashInputs& o) const {
        return baseUrl == o.baseUrl && installationId == o.installationId && key == o.key &&
               deviceId == o.deviceId && accessToken == o.accessToken && version == o.version &&
               caFile == o.caFile && width == o.width && height == o.height &&
               currentLevel == o.currentLevel && currentMap == o.currentMap;
    }
};

}  // namespace

// Gathers the current inputs, compares them with those of the last preparation, and either
// refreshes the service history alone or rebuilds all the facts. The static state makes both the
// comparison and the result common to the whole process.
void ZuApp::updateCrashFacts() {
    using P = ServiceParam;
    // Every service started comes here: the address and the facts are made again only when
    // something they are made of changed (or someone else prepared the report since).
    static CrashInputs last;
    static long lastGeneration = -1;
    CrashInputs now;
    now.baseUrl = getWebServiceBaseUrl();
    now.installationId = getServiceParam(P::zu_auth_id_inscri);
    now.key = getServiceParam(P::zu_auth_key);
    // Read as stored: a report must not make the device id (and write the file) itself.
    now.deviceId = getConfigParamAsString(getServiceParamName(P::device_id));
    now.accessToken = getServiceParam(P::access_token);
    now.version = getServiceParam(P::version);
    now.caFile = eng::Http::get().caFile();
    now.width = static_cast<long>(contentSize().width);
    now.height = static_cast<long>(contentSize().height);
    now.currentLevel = currentLevelId;
    now.currentMap = currentWorldId;
    if (lastGeneration == ZuCrashPreparedGeneration() && now == last) {
        // The history grows with the services while the other facts stay the same, so it is
        // replaced on its own without rebuilding the address.
        ZuCrashSetServiceHistory(ZuAppGetServiceHistoryText());
        return;
    }
    ZuCrashFacts facts;
    // As getServiceParamUrlRequest(p) would write them: an empty one is left out.
    const auto param = [](P p, const std::string& value) {
        return value.empty() ? std::string() : getServiceParamUrlRequest(getServiceParamName(p), value);
    };
    // os is not among the compared inputs; it is read only when the address is rebuilt for another
    // reason.
    facts.url = now.baseUrl + "/m/errorlog.php?" + param(P::zu_auth_id_inscri, now.installationId) +
                param(P::zu_auth_key, now.key) + param(P::device_id, now.deviceId) +
                param(P::access_token, now.accessToken) + getServiceParamUrlRequest(P::os) +
                param(P::version, now.version);
    facts.caFile = now.caFile;
    facts.width = now.width;
    facts.height = now.height;
    facts.currentLevel = now.currentLevel;
    facts.currentMap = now.currentMap;
    facts.installationId = now.installationId;
    facts.deviceId = now.deviceId;
    facts.serviceHistory = ZuAppGetServiceHistoryText();
    ZuCrashPrepare(facts);
    // The inputs are moved only now, after the facts have been copied from them.
    last = std::move(now);
    // The generation is read after ZuCrashPrepare, so that this preparation is not taken at the
    // next call for one made elsewhere.
    lastGeneration = ZuCrashPreparedGeneration();
}

// ---- sent outside the queue ----

void ZuApp::prepareInvitationRecord(bool livesSent, const std::vector<std::string>& recipientIds) {
    using P = ServiceParam;
    std::vector<std::string> ids;
    for (const auto& id : recipientIds) ids.push_back(ZuStringUrlEncode(id));
    // The address is only stored here; fbShareValidate sends it once the share is confirmed. The
    // kind is "3" for lives sent and "2" otherwise. The ids are joined with an encoded comma, so
    // "a" and "b" give "tos=a%2Cb&".
    invitationUrl = getWebServiceBaseUrl() + "/m/invitations.php?" +
                    getServiceParamUrlRequest(P::zu_auth_id_inscri) +
                    getServiceParamUrlRequest(P::zu_auth_key) +
                    getServiceParamUrlRequest(P::device_id) + getServiceParamUrlRequest(P::os) +
                    getServiceParamUrlRequest(P::version) +
                    getServiceParamUrlRequest("type", livesSent ? "3" : "2") + "tos=" +
                    join(ids, "%2C") + "&";
}

// Sends the prepared record once and then starts the next batch. With no record prepared it does
// nothing at all, not even for the friends still left.
void ZuApp::fbShareValidate() {
    if (invitationUrl.empty()) return;
    // Nobody waits for the answer: the share already happened on the host's side.
    auto request = eng::HttpRequest::create(eng::HttpRequest::Method::Get, invitationUrl);
    // Cleared as soon as the request holds the address, so a second confirmation of the same share
    // returns at the top and is not recorded twice.
    invitationUrl.clear();
    eng::Http::get().send(request);
    // The friends beyond the host's batch are invited next, with the same kind.
    if (!shareRecipientsLeft.empty()) {
        // The list is taken out of the member first, because shareLivesBatch may fill that member
        // again while it works through this one.
        const std::vector<std::string> left = std::move(shareRecipientsLeft);
        shareRecipientsLeft.clear();
        shareLivesBatch(left);
    }
}

// Dropping the address is enough: a later fbShareValidate finds it empty and neither sends the
// record nor starts another batch.
void ZuApp::fbShareCancel() {
    invitationUrl.clear();
}
