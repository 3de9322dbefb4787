// Web services as the queue sees them: a started web service sends one request to the game
// server, and the single completion handler reports its outcome back to the queue.
#include "engine/Http.h"
#include "engine/Log.h"
#include "ui/ZuApp.h"
#include "utils/ZuUtilsTrace.h"
#include "utils/ZuXml.h"

namespace {

constexpr const char* kTraceFile = "ui/ZuApp";

std::string withoutQuery(const std::string& url) {
    return url.substr(0, url.find('?'));
}

// Server paths of the kinds that talk to the game server.
const char* webServicePath(Service kind) {
    switch (kind) {
        case ServiceWebDownloadLanguageVersion:
            return "/m/seed/langues.php?";
        case ServiceWebAppReassociate:
            return "/m/app_reassociate.php?";
        case ServiceWebFlush:
            return "/m/flush.php?";
        case ServiceWebVoucher:
            return "/m/voucher.php?";
        case ServiceWebFbDisconnect:
            return "/m/fb_deconnect.php?";
        case ServiceWebFbConnect:
            return "/m/fb_connect.php?";
        case ServiceWebRanking:
            return "/m/friends_top_ranking.php?";
        case ServiceWebAppOpen:
            return "/m/app_open.php?";
        case ServiceWebDownloadShop:
            return "/m/shop.php?";
        case ServiceWebDownloadWorld:
            return "/m/world.php?";
        case ServiceWebDownloadLevels:
            return "/m/seed/levels.php?";
        case ServiceWebCreditsShare:
            return "/m/credits_share.php?";
        case ServiceWebCreditsRequest:
            return "/m/credits_request.php?";
        case ServiceWebRequests:
            return "/m/requests.php?";
        case ServiceWebRequestsClick:
            return "/m/requests_clic.php?";
        default:
            return nullptr;
    }
}

}  // namespace

std::string ZuApp::getServerHost() const {
    if (!serverHost.empty()) return serverHost;
    return appName + ".example.net";
}

std::string ZuApp::getWebServiceBaseUrl() const {
    return "http://" + getServerHost();
}

void ZuApp::invokeWebService(const std::string& url, const std::string& postData) {
    ZuTraceScope trace(kTraceFile, "invokeWebService", static_cast<int32_t>(postData.size()),
                       withoutQuery(url));
    const auto method =
        postData.empty() ? eng::HttpRequest::Method::Get : eng::HttpRequest::Method::Post;
    auto request = eng::HttpRequest::create(method, url);
    if (!postData.empty()) request->setBody(postData);
    request->setCompletion([h = handle](eng::HttpRequest& r, const eng::HttpResponse& response) {
        if (!h->app) {
            eng::log("answer from %s arrived after the application went",
                     withoutQuery(r.url()).c_str());
            return;
        }
        h->app->onHttpRequestCompleted(r, response);
    });
    eng::Http::get().send(request);
}

void ZuApp::onHttpRequestCompleted(eng::HttpRequest& request, const eng::HttpResponse& response) {
    const ZuService front = getFrontWebService();
    ZuTraceScope trace(kTraceFile, "onHttpRequestCompleted", front.kind,
                       withoutQuery(request.url()));
    // The answer is taken as the front web service's; only a started one has a request
    // out. Anything else (a request sent outside the queue) must not touch the counts.
    size_t index = 0;
    while (index < serviceList.size() && serviceList[index] != front) ++index;
    if (front.kind == ServiceNone || !isStarted(index)) {
        eng::log("answer from %s matches no running web service",
                 withoutQuery(request.url()).c_str());
        return;
    }
    const bool ok = webServiceHandleAnswer(front, response);
    onHttpRequestCompletedPost(front, ok);
}

bool ZuApp::onHttpRequestGetResponseStringData(const eng::HttpResponse& response,
                                               std::string& out) {
    // An error page is no answer, whatever its body holds.
    if (!response.succeeded || response.status < 200 || response.status > 299) return false;
    out.assign(response.body.begin(), response.body.end());
    return true;
}

std::unique_ptr<ZuXml> ZuApp::onHttpRequestGetXML(const eng::HttpResponse& response) {
    std::string text;
    if (!onHttpRequestGetResponseStringData(response, text)) return nullptr;
    auto doc = std::make_unique<ZuXml>();
    doc->read(text, false);
    if (doc->getRootNode()->getChildCount() == 0) return nullptr;
    return doc;
}

bool ZuApp::webServiceBuildRequest(const ZuService& service, ZuWebRequest& out) {
    switch (service.kind) {
        case ServiceWebFlush: {
            const ZuXmlNode* records = getConfigParam("flush_data");
            if (!records || records->getChildCount() == 0) return false;
            break;
        }
        case ServiceWebRanking:
        case ServiceWebRequests:
            // Social services mean nothing to a player without a linked account.
            if (getConfigParamAsLong(ConfigParam::isVirtualUser) != 0) return false;
            break;
        default:
            break;
    }
    const char* path = webServicePath(service.kind);
    // Image downloads, the language file, levels and accepted requests have nothing to
    // fetch until an answer has named what to fetch.
    if (!path || service.kind == ServiceWebDownloadLevels ||
        service.kind == ServiceWebRequestsClick) {
        return false;
    }
    out.url = getWebServiceBaseUrl() + path;
    out.postData.clear();
    return true;
}

bool ZuApp::webServiceHandleAnswer(const ZuService& service, const eng::HttpResponse& response) {
    (void)service;
    return onHttpRequestGetXML(response) != nullptr;
}
