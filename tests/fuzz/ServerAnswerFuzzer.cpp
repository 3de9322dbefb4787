// Server answers of any shape through the application's completion of a web request: the
// first byte picks the web service that is waiting for its answer, the rest is the body
// handed to `onHttpRequestCompleted` with status 200. No crash, no hang, and the queue is
// left consistent (the service is done or parked, nothing is counted as running).
#include <cstdlib>

#include "FuzzSupport.h"
#include "engine/Files.h"
#include "engine/Http.h"
#include "engine/Stage.h"
#include "platform/headless/Headless.h"
#include "ui/ZuApp.h"

namespace {

// The application without its views; what an answer changes is the configuration, the
// catalogue files and the queue.
class AnswerApp : public ZuApp {
protected:
    void viewInit() override {}
    void viewUpdate(float) override {}
    void startViewShow() override {}
    void buildMainViews() override {}
    void levelEndDialogPopup() override {}
    void livesUpdate() override {}
    void reloadShaders() override {}
    void progressViewCreate() override {}
    void progressViewRemove() override {}
};

constexpr Service kAnswered[] = {
    ServiceWebInnerBox,        ServiceWebDownloadLanguageVersion,
    ServiceWebDownloadLanguageContent, ServiceWebAppReassociate,
    ServiceWebFlush,           ServiceWebVoucher,
    ServiceWebFbDisconnect,    ServiceWebFbConnect,
    ServiceWebRanking,         ServiceWebAppOpen,
    ServiceWebDownloadShop,    ServiceWebDownloadWorld,
    ServiceWebDownloadLevels,  ServiceWebCreditsShare,
    ServiceWebCreditsRequest,  ServiceWebRequests,
    ServiceWebRequestsClick,   ServiceWebDownloadAsset,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    if (size == 0) return 0;
    const Service kind = kAnswered[data[0] % (sizeof kAnswered / sizeof kAnswered[0])];
    const std::string body = fuzz::text(data + 1, size - 1);

    eng::headless::Headless headless;
    headless.clock().set(1700000000.0);
    eng::Files::get().reset();
    eng::Files::get().setWritableDir(fuzz::scratchDir());
    {
        auto app = eng::make<AnswerApp>();
        // Port 9 on loopback: the request that goes out is refused, never answered.
        app->setServerHost("127.0.0.1:9");
        eng::Stage::get().runScene(ZuApp::scene(app));
        app->scheduleUpdate();
        app->queueService(kind);
        for (int frame = 0; frame < 3 && app->getServicesInProgress() == 0; ++frame) {
            headless.frame();
        }
        const bool started =
            app->getServicesInProgress() > 0 && app->isWebService(app->getServiceList().front());
        if (started) {
            auto request = eng::HttpRequest::create(eng::HttpRequest::Method::Get,
                                                    "http://127.0.0.1:9/m/answer.php");
            eng::HttpResponse response;
            response.succeeded = true;
            response.status = 200;
            response.body.assign(body.begin(), body.end());
            app->onHttpRequestCompleted(*request, response);
            if (app->getServicesInProgress() < 0) std::abort();
            // What the answer queued runs for a few frames, as it would in the game.
            for (int frame = 0; frame < 5; ++frame) headless.frame();
        }
        eng::Http::get().shutdown();
        eng::Stage::get().reset();
    }
    eng::Files::get().reset();
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(fuzz::scratchDir(), ignored)) {
        std::filesystem::remove_all(entry.path(), ignored);
    }
    return 0;
}
