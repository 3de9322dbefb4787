// Start, the per-frame update, the back key, and going to the background and back.
#include "engine/Stage.h"
#include "engine/Touch.h"
#include "ui/ZuApp.h"
#include "utils/ZuFile.h"
#include "utils/ZuTime.h"
#include "utils/ZuUtilsCrash.h"
#include "utils/ZuUtilsTrace.h"
#include "utils/ZuXml.h"

ZuApp* gZuApp = nullptr;
bool gZuAppDidComeBackFromBackground = false;

namespace {
constexpr const char* kTraceFile = "ui/ZuApp";
// Screens at least this many points on both sides get the high-resolution assets.
constexpr float kHdMinPoints = 480;
}  // namespace

ZuApp::ZuApp() : handle(eng::make<Handle>()) {
    handle->app = this;
}

ZuApp::~ZuApp() {
    // Changes of the frame under way are not lost with the application.
    if (configWritePending) writeConfig();
    // The back-key registration goes with the handler base.
    handle->app = nullptr;
    if (gZuApp == this) gZuApp = nullptr;
}

eng::Ref<eng::Scene> ZuApp::scene(const eng::Ref<ZuApp>& app) {
    ZuTraceScope trace(kTraceFile, "scene");
    if (!app) return nullptr;
    ZuCrashInstallHandler();
    auto scene = eng::Scene::create();
    scene->addChild(app);
    return scene;
}

bool ZuApp::init() {
    // The layer covers what the screen shows.
    setContentSize(eng::Stage::get().visibleSize());
    viewInit();
    ZuTraceScope trace(kTraceFile, "init");
    gZuApp = this;
    const eng::Size size = contentSize();
    gZuAssetFileSuffix = (size.width >= kHdMinPoints && size.height >= kHdMinPoints) ? "-hd" : "";
    resetServiceState();
    // Full-box views of the toolkit, so a turn of the screen lays them out again.
    for (auto& master : mMasterView) master = createSubview(this, "mMasterView");
    mUsersView = createSubview(mMasterView[0].get(), "mUsersView");
    mDialogLayer = mMasterView[1];

    // The start screen is the first to show texts: the language comes before it.
    initLanguage();
    startViewShow();
    progressActivate();
    scheduleUpdate();
    queueService(ServiceInitAndShowViews);
    invokeSync();
    queueService(ServiceWebDownloadLanguageVersion);
    queueService(ServiceLoadLanguage);
    eng::touchRouter().addBackKeyHandler(this);
    return true;
}

void ZuApp::update(float dt) {
    const double now = ZuTimeGetSeconds();
    viewUpdate(dt);
    progressUpdate();
    if (gZuAppDidComeBackFromBackground) {
        gZuAppDidComeBackFromBackground = false;
        listenBackToForeground();
    }
    if (endDialogPending) {
        levelEndDialogPopup();
        endDialogPending = false;
    }
    livesUpdate();
    configNoticeShow();
    retryParkedWebServices(now);
    drainServices(now);
}

void ZuApp::listenBackToForeground() {
    reloadShaders();
    appOpenType = 1;
    invokeSync();
}

void ZuAppPause() {
    if (gZuApp) gZuApp->flushConfig();
    eng::Stage::get().stopRendering();
    if (gZuApp) gZuApp->levelPause();
}

void ZuAppResume() {
    eng::Stage::get().startRendering();
    if (gZuApp) gZuApp->levelResume();
}
