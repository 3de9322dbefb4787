/*
 * Brings libcurl up once per process, then hands the HTTP client its transport factory and the
 * crash sender its delivery function.
 */
#include "platform/curl/CurlNetwork.h"

#include <curl/curl.h>

#include <mutex>

#include "engine/CrashSender.h"

namespace eng {

void curlInitOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void useCurlNetwork() {
    curlInitOnce();
    Http::get().setTransport(makeCurlTransport);
    CrashSender::get().setDelivery(curlPostCrashReport);
}

}  // namespace eng
