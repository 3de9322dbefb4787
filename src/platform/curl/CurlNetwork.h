#pragma once
// The network of the desktop and the phone, on libcurl: the HTTP client's transport and the
// crash report's delivery. A program that links this library calls useCurlNetwork() once at
// start; one that does not (the simulator) links no network library at all.
#include <cstddef>
#include <memory>

#include "engine/Http.h"

namespace eng {

// Makes libcurl carry the HTTP client's requests and the crash report. Main thread, before
// the first request; requests already in flight are dropped (Http::setTransport).
void useCurlNetwork();

std::unique_ptr<HttpTransport> makeCurlTransport();

// The crash sender's delivery (CrashSender::Delivery): one POST, on the sender's thread.
bool curlPostCrashReport(const char* url, const char* caFile, const char* body, size_t length,
                         long timeoutMs);

// libcurl's process-wide set-up, done once and kept to the end: the crash sender's thread
// may need it at any moment.
void curlInitOnce();

}  // namespace eng
