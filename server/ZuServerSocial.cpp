// Social calls — the social link, friends' ranking, lives sent and asked for, requests and
// invitations — come with the friends release. Until then they answer plainly that they are
// not served, so a game that calls them parks and retries instead of reading a wrong answer.
#include "ZuServer.h"

ZuServerAnswer ZuServerSocialNotYet(const ZuServerRequest& req, ZuServerContext& ctx) {
    (void)req;
    (void)ctx;
    return ZuServerErrorAnswer(501, kZuServerErrorNotYet, "social features are not served yet");
}
