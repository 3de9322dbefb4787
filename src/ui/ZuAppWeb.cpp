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

}  // namespace

void ZuApp::invokeWebService(const std::string& url, const std::string& postData,
                             const std::string& tag) {
    ZuTraceScope trace(kTraceFile, "invokeWebService", static_cast<int32_t>(postData.size()),
                       withoutQuery(url));
    const auto method =
        postData.empty() ? eng::HttpRequest::Method::Get : eng::HttpRequest::Method::Post;
    auto request = eng::HttpRequest::create(method, url, tag);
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
    const bool ok = webServiceHandleAnswer(front, request, response);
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
