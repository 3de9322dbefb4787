/*
 * Derives a service's name, web test and queue priority from the numeric value of its kind, so
 * renumbering the enumeration changes all three.
 */
#include "ui/ZuService.h"

namespace {

// Indexed by kind, so the entries must keep the enumeration's order; a missing one at the end
// would compile and leave a null pointer.
const char* const kKindNames[kZuServiceKindCount] = {
    "ServiceCustom",
    "ServiceWebInnerBox",
    "ServiceWebDownloadLanguageVersion",
    "ServiceWebDownloadLanguageContent",
    "ServiceLoadLanguage",
    "ServiceInitAndShowViews",
    "ServiceWebAppReassociate",
    "ServiceWebFlush",
    "ServiceWebVoucher",
    "ServiceWebFbDisconnect",
    "ServiceWebFbConnect",
    "ServiceWebRanking",
    "ServiceWebAppOpen",
    "ServiceWebDownloadShop",
    "ServiceWebDownloadWorld",
    "ServiceWebDownloadLevels",
    "ServiceWebCreditsShare",
    "ServiceWebCreditsRequest",
    "ServiceWebRequests",
    "ServiceWebRequestsClick",
    "ServiceWebDownloadAsset",
    "ServiceNone",
};

// Custom ids must not exceed 1000 to run ahead of the first built-in kind, which gets 1000 + 1 =
// 1001.
constexpr long kBuiltInPriorityBase = 1000;

}  // namespace

const char* ZuServiceKindName(Service kind) {
    if (kind < 0 || kind >= kZuServiceKindCount) return "";
    return kKindNames[kind];
}

bool ZuServiceIsWeb(const ZuService& service) {
    const int32_t k = service.kind;
    return (k >= ServiceWebInnerBox && k <= ServiceWebDownloadLanguageContent) ||
           (k >= ServiceWebAppReassociate && k <= ServiceWebDownloadAsset);
}

long ZuServicePriority(const ZuService& service) {
    if (service.kind == ServiceCustom) return service.customId;
    return kBuiltInPriorityBase + static_cast<long>(service.kind);
}
