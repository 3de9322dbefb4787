// The service queue: one ordered list drained by the per-frame update. The first
// `servicesInProgress` entries are the started ones; the rest waits sorted by priority.
#include <algorithm>

#include "engine/Log.h"
#include "ui/ZuApp.h"
#include "utils/ZuTime.h"
#include "utils/ZuUtilsTrace.h"

namespace {

constexpr const char* kTraceFile = "ui/ZuApp";
// A step that queues itself again and completes at once would start for ever within one
// frame; past this many starts the rest waits for the next frame.
constexpr int kMaxStartsPerFrame = 1000;

std::deque<ZuService>& serviceHistory() {
    static std::deque<ZuService> history;
    return history;
}

// The history's text, and the length of each entry's part of it, oldest first.
struct HistoryText {
    std::string text;
    std::deque<size_t> lengths;
};
HistoryText& serviceHistoryText() {
    static HistoryText history;
    return history;
}

void rememberStarted(const ZuService& service, const std::string& description) {
    auto& history = serviceHistory();
    history.push_back(service);
    auto& text = serviceHistoryText();
    const size_t before = text.text.size();
    if (!text.lengths.empty()) text.text += "_";
    text.text += description;
    text.text += "<br>";
    text.lengths.push_back(text.text.size() - before);
    while (history.size() > static_cast<size_t>(ZuApp::kServiceHistorySize)) {
        history.pop_front();
        // The next entry loses the "_" that joined it to the one dropped.
        const size_t cut = text.lengths.front() + (text.lengths.size() > 1 ? 1 : 0);
        text.text.erase(0, cut);
        text.lengths.pop_front();
        if (!text.lengths.empty()) text.lengths.front() -= 1;
    }
}

bool contains(const std::vector<ZuService>& list, const ZuService& service) {
    return std::find(list.begin(), list.end(), service) != list.end();
}

}  // namespace

const std::deque<ZuService>& ZuAppGetServiceHistory() {
    return serviceHistory();
}

const std::string& ZuAppGetServiceHistoryText() {
    return serviceHistoryText().text;
}

void ZuApp::resetServiceState() {
    serviceList.clear();
    servicesInProgress = 0;
    parkedWebServices.clear();
    serviceLock = 0;
    serviceDelayUntil = 0;
    lastServiceTime = 0;
    webRetryDelay = 0;
    webLastFailureTime = 0;
    serviceHistory().clear();
    serviceHistoryText() = HistoryText{};
}

// ---- queueing ----

void ZuApp::queueService(Service kind, long customId) {
    queueService(ZuService(kind, static_cast<int32_t>(customId)));
}

void ZuApp::queueCustomService(long id) {
    queueService(ServiceCustom, id);
}

void ZuApp::queueService(const ZuService& service) {
    // While the server is unreachable every web service waits with the parked ones.
    if (isWebService(service) && !parkedWebServices.empty()) {
        if (!contains(parkedWebServices, service)) parkedWebServices.push_back(service);
        return;
    }
    const long priority = getServicePriority(service);
    auto it = serviceList.begin() + servicesInProgress;
    for (; it != serviceList.end(); ++it) {
        // A waiting duplicate is enough; a running one may be queued again.
        if (*it == service) return;
        if (getServicePriority(*it) > priority) break;
    }
    // Equal priorities keep their order of arrival, so a duplicate can only sit before `it`;
    // the walk above already saw every one of them.
    serviceList.insert(it, service);
    progressAddStep();
}

void ZuApp::removeService(const ZuService& service) {
    auto waiting = std::find(serviceList.begin() + servicesInProgress, serviceList.end(), service);
    if (waiting != serviceList.end()) serviceList.erase(waiting);
    auto parked = std::find(parkedWebServices.begin(), parkedWebServices.end(), service);
    if (parked != parkedWebServices.end()) parkedWebServices.erase(parked);
}

void ZuApp::removeService(Service kind) {
    removeService(ZuService(kind, 0));
}

void ZuApp::clearCustomServices() {
    serviceList.erase(std::remove_if(serviceList.begin() + servicesInProgress, serviceList.end(),
                                     [](const ZuService& s) { return s.kind == ServiceCustom; }),
                      serviceList.end());
}

void ZuApp::invokeSync() {
    queueService(ServiceWebAppOpen);
    queueService(ServiceWebFlush);
    queueService(ServiceWebDownloadShop);
    queueService(ServiceWebDownloadWorld);
    queueService(ServiceWebRequests);
}

void ZuApp::serviceDelay(double seconds) {
    serviceDelayUntil = ZuTimeGetSeconds() + seconds;
}

void ZuApp::incServiceLock() {
    ++serviceLock;
}

void ZuApp::decServiceLock() {
    // An unmatched release would otherwise leave the lock negative, and the queue would
    // stop at the next take instead of at this one.
    if (serviceLock <= 0) {
        eng::log("decServiceLock without incServiceLock");
        return;
    }
    --serviceLock;
}

ZuService ZuApp::getFrontWebService() const {
    for (const auto& s : serviceList) {
        if (isWebService(s)) return s;
    }
    return ZuService(ServiceNone, 0);
}

std::string ZuApp::getServiceDescription(const ZuService& service) const {
    return ZuServiceKindName(service.kind);
}

// ---- running ----

void ZuApp::drainServices(double now) {
    int starts = 0;
    while (!serviceList.empty() && serviceLock == 0 && serviceDelayUntil <= now) {
        if (++starts > kMaxStartsPerFrame) {
            eng::log("service queue: %d starts in one frame, the rest waits", kMaxStartsPerFrame);
            return;
        }
        serviceDelayUntil = 0;
        const size_t nextIndex = static_cast<size_t>(servicesInProgress);
        if (nextIndex >= serviceList.size()) return;
        const ZuService next = serviceList[nextIndex];
        if (servicesInProgress == 0) {
            invokeService(next);
            continue;
        }
        // Urgent local work may overtake the one outstanding web request.
        const ZuService& first = serviceList.front();
        const bool overtakes = servicesInProgress == 1 && isWebService(first) &&
                               !isWebService(next) &&
                               getServicePriority(next) < getServicePriority(first);
        if (!overtakes) return;
        invokeService(next);
    }
}

void ZuApp::invokeService(const ZuService& service) {
    ZuTraceScope trace(kTraceFile, "invokeService", service.kind, getServiceDescription(service));
    rememberStarted(service, getServiceDescription(service));
    updateCrashFacts();
    ++servicesInProgress;
    lastServiceTime = ZuTimeGetSeconds();
    switch (service.kind) {
        case ServiceCustom:
            invokeCustomService(service);
            return;
        case ServiceLoadLanguage:
            loadLanguage();
            validateService(service);
            return;
        case ServiceInitAndShowViews:
            initAndShowViews();
            validateService(service);
            return;
        case ServiceNone:
            validateService(service);
            return;
        default:
            break;
    }
    ZuWebRequest request;
    if (!isWebService(service) || !webServiceBuildRequest(service, request)) {
        validateService(service);
        return;
    }
    invokeWebService(request.url, request.postData, request.tag);
}

void ZuApp::invokeCustomService(const ZuService& service) {
    validateService(service);
}

void ZuApp::initAndShowViews() {
    settingsViewInit();
    buildMainViews();
    // The start screen's music, and effects as the player left them.
    updateBgMusic(1);
    updateSounds();
    progressValidateStep();
}

void ZuApp::validateService(const ZuService& service) {
    const auto startedEnd = serviceList.begin() + servicesInProgress;
    auto it = std::find(serviceList.begin(), startedEnd, service);
    if (it == startedEnd) {
        eng::log("validateService: %s is not running", getServiceDescription(service).c_str());
        return;
    }
    serviceList.erase(it);
    --servicesInProgress;
    progressValidateStep();
}

// ---- web back-off ----

void ZuApp::onHttpRequestCompletedPost(const ZuService& service, bool succeeded) {
    if (succeeded) {
        webRetryDelay = 0;
        validateService(service);
        return;
    }
    const auto startedEnd = serviceList.begin() + servicesInProgress;
    if (std::find(serviceList.begin(), startedEnd, service) == startedEnd) {
        eng::log("onHttpRequestCompletedPost: %s is not running",
                 getServiceDescription(service).c_str());
        return;
    }
    if (webRetryDelay < kWebRetryDoublingLimit) {
        webRetryDelay = webRetryDelay == 0 ? kWebRetryFirstDelay : webRetryDelay * 2;
    }
    webLastFailureTime = ZuTimeGetSeconds();
    // The failed service stays in the list, no longer counted as started, and leaves it
    // with the other web services below. Started services sit at the front and a web
    // service only starts when nothing else runs, so it is the first entry.
    auto failed = std::find(serviceList.begin(), startedEnd, service);
    std::rotate(failed, failed + 1, startedEnd);
    --servicesInProgress;
    parkWebServices();
}

void ZuApp::parkWebServices() {
    // Nothing can be parked while a request was outstanding, so this only appends; it
    // keeps any entry rather than dropping it should that ever change.
    std::vector<ZuService> kept;
    kept.reserve(serviceList.size());
    int32_t startedKept = 0;
    for (size_t i = 0; i < serviceList.size(); ++i) {
        const ZuService& s = serviceList[i];
        if (!isWebService(s) || isStarted(i)) {
            if (isStarted(i)) ++startedKept;
            kept.push_back(s);
            continue;
        }
        if (!contains(parkedWebServices, s)) parkedWebServices.push_back(s);
        progressValidateStep();
    }
    serviceList.swap(kept);
    servicesInProgress = startedKept;
}

void ZuApp::retryParkedWebServices(double now) {
    if (webRetryDelay <= 0 || parkedWebServices.empty()) return;
    if (!(now > webLastFailureTime + webRetryDelay)) return;
    const std::vector<ZuService> parked = std::move(parkedWebServices);
    parkedWebServices.clear();
    for (const auto& s : parked) queueService(s.kind);
}
