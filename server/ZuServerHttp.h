#pragma once
// The HTTP edge: the only file that knows the HTTP library. It reads each request into a
// ZuServerRequest, lets ZuServerHandle answer it, and logs one line per request (method,
// path without the query, status, time), so keys, tokens and promotion codes, which only
// travel in queries and bodies, never reach the log. Requests run on a pool of threads.
#include <memory>
#include <string>

#include "ZuServer.h"

struct ZuServerHttpOptions {
    std::string host = "127.0.0.1";
    int port = 8480;  // 0: any free port (see ZuServerHttp::port)
    std::string tlsCert, tlsKey;  // both set: HTTPS
    std::string publicUrl;        // base address handed out in answers; "" from the Host header
    int threads = 64;
    size_t maxBody = 1024 * 1024;
    bool logRequests = true;
};

class ZuServerHttp {
public:
    ZuServerHttp(ZuServerContext& ctx, ZuServerHttpOptions options);
    ~ZuServerHttp();

    // Binds the address; false with `error` set (TLS files unreadable, address taken).
    bool bind(std::string& error);
    int port() const;
    // Serves until stop(); returns at once when bind() did not succeed.
    void run();
    // From any thread (or a signal-watching thread).
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
};

// Whether an address is a loopback one (127.0.0.0/8, ::1, localhost).
bool ZuServerIsLoopback(const std::string& host);
