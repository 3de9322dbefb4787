#pragma once
// A queued unit of work of the application (see ZuApp's service queue): what to do and,
// for the game's own steps, which one. Plain value, copied freely.
#include <cstdint>
#include <string>

// The kinds, in priority order among the built-in ones. Web kinds end in a request to the
// game server and complete only once its answer has been handled.
enum Service : int32_t {
    ServiceCustom = 0,
    ServiceWebInnerBox = 1,
    ServiceWebDownloadLanguageVersion = 2,
    ServiceWebDownloadLanguageContent = 3,
    ServiceLoadLanguage = 4,
    ServiceInitAndShowViews = 5,
    ServiceWebAppReassociate = 6,
    ServiceWebFlush = 7,
    ServiceWebVoucher = 8,
    ServiceWebFbDisconnect = 9,
    ServiceWebFbConnect = 10,
    ServiceWebRanking = 11,
    ServiceWebAppOpen = 12,
    ServiceWebDownloadShop = 13,
    ServiceWebDownloadWorld = 14,
    ServiceWebDownloadLevels = 15,
    ServiceWebCreditsShare = 16,
    ServiceWebCreditsRequest = 17,
    ServiceWebRequests = 18,
    ServiceWebRequestsClick = 19,
    ServiceWebDownloadAsset = 20,
    ServiceNone = 21,
};

constexpr int32_t kZuServiceKindCount = 22;

struct ZuService {
    Service kind = ServiceNone;
    int32_t customId = 0;  // the game's step for ServiceCustom, 0 for every built-in kind

    ZuService() = default;
    ZuService(Service k, int32_t id = 0) : kind(k), customId(id) {}

    bool operator==(const ZuService& o) const { return kind == o.kind && customId == o.customId; }
    bool operator!=(const ZuService& o) const { return !(*this == o); }
};

// "ServiceCustom" .. "ServiceNone"; "" for a value outside the enumeration.
const char* ZuServiceKindName(Service kind);
// Kinds 1-3 and 6-20.
bool ZuServiceIsWeb(const ZuService& service);
// Smaller runs first: a custom service's id, else its kind plus 1000, so the game's own
// steps always come before the built-in work.
long ZuServicePriority(const ZuService& service);
