// Reports: the crash report the game sends from its fatal-signal handler, kept with its
// time and installation. The body is "content=" and raw text (not form-encoded), so it is
// taken as it stands.
#include "ZuServer.h"

namespace {

constexpr size_t kMaxReport = 256 * 1024;

}  // namespace

ZuServerAnswer ZuServerErrorLog(const ZuServerRequest& req, ZuServerContext& ctx) {
    // A report may come before registration: it is then kept without an installation. One
    // that names an installation must prove it, so nobody files reports under another's name.
    ZuServerAuth auth = ZuServerAuthenticate(req, ctx.storage);
    if (auth.status != ZuServerAuth::Status::Anonymous && auth.status != ZuServerAuth::Status::Player)
        return ZuServerAuthFailure(auth.status);
    std::string content = req.body;
    if (content.rfind("content=", 0) == 0) content.erase(0, 8);
    if (content.empty()) return ZuServerErrorAnswer(400, kZuServerErrorBadRequest, "the report is empty");
    if (content.size() > kMaxReport) return ZuServerErrorAnswer(413, kZuServerErrorTooLarge, "the report is too long");
    ZuServerCrashReport r;
    r.playerId = auth.playerId;
    r.deviceId = ZuServerAsciiText(req.param("device_id"), 64);
    r.os = ZuServerAsciiText(req.param("os"), 32);
    r.appVersion = ZuServerAsciiText(req.param("version"), 32);
    r.content = ZuServerUtf8Text(content);
    r.now = req.now;
    if (!ctx.storage.addCrashReport(r)) return ZuServerAuthFailure(ZuServerAuth::Status::Failed);
    ZuXmlNode root("root");
    root.appendChild("stored")->setValue(1L);
    return ZuServerAnswer::xml(root);
}
