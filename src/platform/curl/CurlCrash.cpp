// The crash report's delivery on libcurl: one POST from the crash sender's thread, with
// the little time the dying process grants it.
#include <curl/curl.h>

#include "platform/curl/CurlNetwork.h"

namespace eng {

namespace {

size_t discard(char*, size_t size, size_t count, void*) {
    return size * count;
}

}  // namespace

bool curlPostCrashReport(const char* url, const char* caFile, const char* body, size_t length,
                         long timeoutMs) {
    CURL* easy = curl_easy_init();
    if (!easy) return false;
    curl_easy_setopt(easy, CURLOPT_URL, url);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (caFile[0]) curl_easy_setopt(easy, CURLOPT_CAINFO, caFile);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(length));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, discard);
    // No waiting for a "100 Continue": the report has little time.
    curl_slist* headers = curl_slist_append(nullptr, "Expect:");
    if (headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    bool delivered = false;
    if (curl_easy_perform(easy) == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        delivered = status >= 200 && status <= 299;
    }
    curl_easy_cleanup(easy);
    curl_slist_free_all(headers);
    return delivered;
}

}  // namespace eng
