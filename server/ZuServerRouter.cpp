// Which handler answers which path, and the errors of requests no handler takes.
#include <cstring>

#include "ZuServer.h"

namespace {

using Handler = ZuServerAnswer (*)(const ZuServerRequest&, ZuServerContext&);

// One row of the routing table: a path, the single method it takes and the function that answers
// it. ZuServerHandle copies the method pointer out of the row, so it must point at text that
// outlives the call, as the literals in the table do.
struct Route {
    const char* path;
    const char* method;
    Handler handler;
};

// Paths are compared whole and the first equal row wins, so a second row for the same path would
// not be reached.
const Route kRoutes[] = {
    {"/m/app_open.php", "GET", ZuServerAppOpen},
    {"/m/app_reassociate.php", "GET", ZuServerAppReassociate},
    {"/m/flush.php", "POST", ZuServerFlush},
    {"/m/voucher.php", "GET", ZuServerVoucherRedeem},
    {"/m/shop.php", "GET", ZuServerShop},
    {"/m/world.php", "GET", ZuServerWorld},
    {"/m/seed/levels.php", "GET", ZuServerLevels},
    {"/m/seed/langues.php", "GET", ZuServerLanguages},
    {"/m/errorlog.php", "POST", ZuServerErrorLog},
    {"/m/login.php", "POST", ZuServerLogin},
    {"/m/account.php", "GET", ZuServerAccountShow},
    {"/m/friend_code.php", "GET", ZuServerFriendCode},
    {"/m/friend_add.php", "GET", ZuServerFriendAdd},
    {"/m/fb_connect.php", "GET", ZuServerFbConnect},
    {"/m/fb_deconnect.php", "GET", ZuServerFbDisconnect},
    {"/m/friends_top_ranking.php", "GET", ZuServerFriendsRanking},
    {"/m/credits_share.php", "GET", ZuServerCreditsShare},
    {"/m/credits_request.php", "GET", ZuServerCreditsRequest},
    {"/m/requests.php", "GET", ZuServerRequests},
    {"/m/requests_clic.php", "POST", ZuServerRequestsCollect},
    {"/m/invitations.php", "GET", ZuServerInvitations},
};

// "/m/seed/textes_<id>.xml": the language files the language answer links to.
bool isLanguageFile(const std::string& path) {
    const std::string prefix = "/m/seed/textes_";
    // The prefix has 15 characters, so a path needs at least 20: "/m/seed/textes_.xml" has 19 and
    // is refused for want of a digit. This also keeps the suffix test from reading into the
    // prefix.
    if (path.rfind(prefix, 0) != 0 || path.size() <= prefix.size() + 4) return false;
    if (path.compare(path.size() - 4, 4, ".xml") != 0) return false;
    for (size_t i = prefix.size(); i < path.size() - 4; ++i)
        if (path[i] < '0' || path[i] > '9') return false;
    return true;
}

}  // namespace

ZuServerAnswer ZuServerHandle(const ZuServerRequest& req, ZuServerContext& ctx) {
    Handler handler = nullptr;
    const char* method = nullptr;
    for (const Route& r : kRoutes) {
        if (req.path == r.path) {
            handler = r.handler;
            method = r.method;
            break;
        }
    }
    if (!handler && isLanguageFile(req.path)) {
        handler = ZuServerLanguageFile;
        method = "GET";
    }
    if (!handler && ZuServerIsPicturePath(req.path)) {
        handler = ZuServerPicture;
        method = "GET";
    }
    // Static files are served only outside "/m/", so a mistyped game address ends as a 404. The
    // method check below is not reached for them.
    if (!handler && !ctx.settings.staticDir.empty() && req.path.rfind("/m/", 0) != 0)
        return ZuServerStaticFile(req, ctx.settings.staticDir);
    if (!handler) return ZuServerErrorAnswer(404, kZuServerErrorNotFound, "unknown address");
    // Handler and method are set together above, so method is not null here. A GET for
    // "/m/login.php" gets a 405 that names POST.
    if (req.method != method)
        return ZuServerErrorAnswer(405, kZuServerErrorMethod, std::string("this address takes ") + method);
    return handler(req, ctx);
}
