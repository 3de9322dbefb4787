// The HTTP client's transport in the browser build: every transfer is one fetch() of the
// page, so the browser's own connection handling, certificates and same-origin rules
// apply. The answer is handed back by request id and waits in a queue until the client's
// poll takes it at a frame, as on the desktop: a completion never runs inside send().
//
// The browser decides the connection time-out itself; the whole-transfer time-out and the
// answer size limit are enforced here. Headers the browser forbids a page to set are
// dropped by the browser, not by us.
#include <emscripten.h>

#include <cstring>
#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "engine/Http.h"
#include "platform/web/WebHttp.h"

namespace eng {
namespace {

struct Finished {
    uint64_t id = 0;
    HttpResponse response;
};

std::deque<Finished>& finishedQueue() {
    static std::deque<Finished> queue;
    return queue;
}

// Request ids of transfers that were given up (the transport went): their answers are
// dropped.
uint64_t gDroppedBelow = 0;

}  // namespace
}  // namespace eng

// Called by the page when a fetch is over. `status` 0 with `error` set is a transport
// failure; `body` belongs to the caller of this function.
extern "C" EMSCRIPTEN_KEEPALIVE void morselmaw_http_done(double id, int status, char* body,
                                                         int length, const char* error) {
    const auto requestId = static_cast<uint64_t>(id);
    if (requestId >= eng::gDroppedBelow) {
        eng::Finished f;
        f.id = requestId;
        if (error && *error) {
            f.response.succeeded = false;
            f.response.error = error;
        } else {
            f.response.succeeded = true;
            f.response.status = status;
            f.response.body.assign(body, body + length);
        }
        eng::finishedQueue().push_back(std::move(f));
    }
}

namespace eng {
namespace {

// Headers arrive as "Name: value" lines joined by "\n" (a line holding a line break was
// refused when it was added).
EM_JS(void, web_http_fetch,
      (double id, int post, const char* url, const char* headers, const char* body, int bodyLength,
       double timeoutMs, double maxBytes),
      {
          const done = function(status, bytes, error) {
              const size = bytes ? bytes.length : 0;
              const ptr = _malloc(Math.max(1, size));
              if (bytes) HEAPU8.set(bytes, ptr);
              const errLen = lengthBytesUTF8(error) + 1;
              const err = _malloc(errLen);
              stringToUTF8(error, err, errLen);
              _morselmaw_http_done(id, status, ptr, size, err);
              _free(ptr);
              _free(err);
          };
          const init = {method : post ? "POST" : "GET", headers : {}, credentials : "omit"};
          const lines = UTF8ToString(headers).split("\n");
          for (const line of lines) {
              const colon = line.indexOf(":");
              if (colon > 0) init.headers[line.slice(0, colon).trim()] = line.slice(colon + 1).trim();
          }
          if (post) init.body = HEAPU8.slice(body, body + bodyLength);
          const abort = new AbortController();
          init.signal = abort.signal;
          let timer = 0;
          if (timeoutMs > 0) timer = setTimeout(function() { abort.abort(); }, timeoutMs);
          let target;
          try {
              target = new URL(UTF8ToString(url), document.baseURI).href;
          } catch (e) {
              setTimeout(function() { done(0, null, "malformed address"); }, 0);
              return;
          }
          fetch(target, init)
              .then(function(r) {
                  const declared = Number(r.headers.get("Content-Length") || 0);
                  if (maxBytes > 0 && declared > maxBytes) {
                      abort.abort();
                      throw new Error("answer larger than the limit");
                  }
                  return r.arrayBuffer().then(function(b) {
                      if (maxBytes > 0 && b.byteLength > maxBytes) {
                          throw new Error("answer larger than the limit");
                      }
                      return [r.status, new Uint8Array(b)];
                  });
              })
              .then(function(got) {
                  clearTimeout(timer);
                  done(got[0], got[1], "");
              }, function(e) {
                  clearTimeout(timer);
                  const why = abort.signal.aborted && !(e && e.message === "answer larger than the limit")
                                  ? "timed out"
                                  : String(e && e.message ? e.message : e);
                  done(0, null, why || "transfer failed");
              });
      });

// ---- The transport -------------------------------------------------------------------

class FetchTransport : public HttpTransport {
public:
    ~FetchTransport() override {
        // A fetch cannot be called back; what it answers later is not ours any more.
        if (mLastId >= gDroppedBelow) gDroppedBelow = mLastId + 1;
        finishedQueue().clear();
    }

    void start(HttpTransfer transfer) override {
        mLastId = transfer.id;
        mDone[transfer.id] = transfer.done;
        std::string headers;
        for (const std::string& line : transfer.headers) headers += line + "\n";
        web_http_fetch(static_cast<double>(transfer.id),
                       transfer.method == HttpRequest::Method::Post ? 1 : 0, transfer.url.c_str(),
                       headers.c_str(), transfer.body.data(), static_cast<int>(transfer.body.size()),
                       transfer.timeout * 1000.0, static_cast<double>(transfer.maxResponse));
    }

    std::vector<HttpResult> takeFinished() override {
        std::vector<HttpResult> out;
        for (auto& f : finishedQueue()) {
            const auto it = mDone.find(f.id);
            if (it != mDone.end()) {
                if (it->second) it->second->store(true, std::memory_order_release);
                mDone.erase(it);
            }
            HttpResult r;
            r.id = f.id;
            r.response = std::move(f.response);
            out.push_back(std::move(r));
        }
        finishedQueue().clear();
        return out;
    }

private:
    uint64_t mLastId = 0;
    std::map<uint64_t, std::atomic<bool>*> mDone;
};

}  // namespace

std::unique_ptr<HttpTransport> web::makeFetchTransport() {
    return std::make_unique<FetchTransport>();
}

}  // namespace eng
