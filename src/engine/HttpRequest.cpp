// What every transfer engine of the HTTP client shares (the desktop's on libcurl, the
// browser's on fetch): the request itself and the client's settings.
#include "engine/Http.h"
#include "engine/Log.h"

namespace eng {

// ---- Requests ------------------------------------------------------------------------

HttpRequest::HttpRequest(Method method, std::string url, std::string tag)
    : mMethod(method), mUrl(std::move(url)), mTag(std::move(tag)) {}

Ref<HttpRequest> HttpRequest::create(Method method, std::string url, std::string tag) {
    return Ref<HttpRequest>(new HttpRequest(method, std::move(url), std::move(tag)));
}

void HttpRequest::setBody(std::string body) {
    mBody = std::move(body);
}

void HttpRequest::addHeader(std::string line) {
    if (line.find_first_of("\r\n") != std::string::npos) {
        log("HttpRequest: header refused, it holds a line break (tag \"%s\")", mTag.c_str());
        return;
    }
    mHeaders.push_back(std::move(line));
}

void HttpRequest::setCompletion(Completion fn) {
    mCompletion = std::move(fn);
}

// ---- Settings ------------------------------------------------------------------------

void Http::setConnectTimeout(double seconds) {
    mConnectTimeout = seconds > 0 ? seconds : 0;
}

void Http::setTimeout(double seconds) {
    mTimeout = seconds > 0 ? seconds : 0;
}

}  // namespace eng
