#include "ZuServerHttp.h"

#include <httplib.h>

#include <chrono>
#include <ctime>

#include "ZuServerLog.h"

namespace {

ZuServerAnswer toolong() {
    return ZuServerErrorAnswer(413, kZuServerErrorTooLarge, "the request body is too large");
}

}  // namespace

struct ZuServerHttp::Impl {
    ZuServerContext& ctx;
    ZuServerHttpOptions options;
    std::unique_ptr<httplib::Server> server;
    int port = -1;

    Impl(ZuServerContext& c, ZuServerHttpOptions o) : ctx(c), options(std::move(o)) {}

    void send(const ZuServerAnswer& a, httplib::Response& res) {
        res.status = a.status;
        res.set_content(a.body, a.contentType.c_str());
    }

    void handle(const httplib::Request& hr, httplib::Response& res) {
        auto start = std::chrono::steady_clock::now();
        ZuServerRequest req;
        req.method = hr.method;
        std::string target = hr.target;
        size_t q = target.find('?');
        std::string rawPath = target.substr(0, q);
        ZuServerAnswer answer;
        bool ok = ZuServerPercentDecode(rawPath, req.path);
        if (ok && q != std::string::npos) ok = ZuServerParseQuery(target.substr(q + 1), req.query);
        if (!ok) {
            answer = ZuServerErrorAnswer(400, kZuServerErrorBadRequest, "malformed address or query");
            if (req.path.empty()) req.path = "?";
        } else {
            req.body = hr.body;
            // A body that is not a form (the crash report's raw text) leaves `form` empty;
            // handlers that need a form say so.
            if (!hr.body.empty() && !ZuServerParseQuery(hr.body, req.form)) req.form.clear();
            std::string scheme = options.tlsCert.empty() ? "http://" : "https://";
            req.baseUrl = !options.publicUrl.empty() ? options.publicUrl
                                                     : scheme + hr.get_header_value("Host");
            req.now = static_cast<long>(std::time(nullptr));
            answer = ZuServerHandle(req, ctx);
        }
        send(answer, res);
        if (options.logRequests) {
            double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            // The path only: queries and bodies carry keys, tokens and codes.
            ZuServerLog("%s %s %d %.1fms", hr.method.c_str(), ZuServerLogRedact(req.path).c_str(), answer.status, ms);
        }
    }
};

ZuServerHttp::ZuServerHttp(ZuServerContext& ctx, ZuServerHttpOptions options)
    : mImpl(std::make_unique<Impl>(ctx, std::move(options))) {}

ZuServerHttp::~ZuServerHttp() { stop(); }

bool ZuServerHttp::bind(std::string& error) {
    Impl& m = *mImpl;
    const ZuServerHttpOptions& o = m.options;
    if (!o.tlsCert.empty() || !o.tlsKey.empty()) {
        if (o.tlsCert.empty() || o.tlsKey.empty()) {
            error = "HTTPS needs both --tls-cert and --tls-key";
            return false;
        }
        auto tls = std::make_unique<httplib::SSLServer>(o.tlsCert.c_str(), o.tlsKey.c_str());
        if (!tls->is_valid()) {
            error = "cannot load the certificate or key";
            return false;
        }
        m.server = std::move(tls);
    } else {
        m.server = std::make_unique<httplib::Server>();
    }
    httplib::Server& s = *m.server;
    int threads = o.threads > 0 ? o.threads : 1;
    s.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    s.set_payload_max_length(o.maxBody);
    s.set_keep_alive_timeout(5);
    // A game keeps its connection for all the requests of a session; closing it every few
    // requests would cost a new connection each time (and a full listen queue under load).
    s.set_keep_alive_max_count(100000);
    // Answers go out at once, not held back to be merged with more (the game never sends more).
    s.set_tcp_nodelay(true);
    s.set_read_timeout(10, 0);
    s.set_write_timeout(10, 0);
    auto any = [&m](const httplib::Request& req, httplib::Response& res) { m.handle(req, res); };
    s.Get(".*", any);
    s.Post(".*", any);
    s.Put(".*", any);
    s.Delete(".*", any);
    s.Patch(".*", any);
    s.Options(".*", any);
    // Requests the library refuses before any handler (a body over the cap, a request line it
    // cannot read) still get an answer in the game's terms and a log line.
    s.set_error_handler([&m](const httplib::Request& req, httplib::Response& res) {
        if (!res.body.empty()) return;
        ZuServerAnswer a = res.status == 413 ? toolong()
                                             : ZuServerErrorAnswer(res.status, kZuServerErrorBadRequest, "bad request");
        a.status = res.status;
        m.send(a, res);
        if (m.options.logRequests) ZuServerLog("%s %s %d", req.method.c_str(), ZuServerLogRedact(req.path).c_str(), res.status);
    });
    s.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        res.status = 500;
        res.set_content(ZuServerErrorAnswer(500, kZuServerErrorUnavailable, "internal error").body,
                        "text/xml; charset=utf-8");
    });
    if (o.port == 0) {
        m.port = s.bind_to_any_port(o.host.c_str());
    } else if (s.bind_to_port(o.host.c_str(), o.port)) {
        m.port = o.port;
    }
    if (m.port <= 0) {
        error = "cannot listen on " + o.host + ":" + std::to_string(o.port);
        m.port = -1;
        return false;
    }
    return true;
}

int ZuServerHttp::port() const { return mImpl->port; }

void ZuServerHttp::run() {
    if (mImpl->server && mImpl->port > 0) mImpl->server->listen_after_bind();
}

void ZuServerHttp::stop() {
    if (mImpl->server) mImpl->server->stop();
}

bool ZuServerIsLoopback(const std::string& host) {
    return host == "localhost" || host == "::1" || host == "[::1]" || host.rfind("127.", 0) == 0;
}
