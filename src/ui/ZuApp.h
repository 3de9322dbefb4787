#pragma once
// The application object: the single layer of the single scene. It owns the player's
// persistent configuration ("config.1.6.xml" in the writable directory), the queue of
// services that the per-frame update drains, the start-up progress count, and going to the
// background and back. The game specialises it as ZuJellyApp.
//
// Everything here runs on the main thread: the per-frame update, touch and key handlers,
// action callbacks and the HTTP completions (which the engine delivers from the frame
// loop). There is one application object per process; `gZuApp` points to it from `init`
// until it is destroyed.
//
// Bodies by concern: ZuAppConfig.cpp (configuration store), ZuAppServices.cpp (the queue),
// ZuAppWeb.cpp (web services as the queue sees them), ZuAppProgress.cpp (progress count),
// ZuAppLifecycle.cpp (start, per-frame update, background and foreground),
// ZuAppLanguage.cpp (the language and its texts).
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/ScrollView.h"
#include "engine/TextInput.h"
#include "engine/Touch.h"
#include "ui/ZuBonusWidget.h"
#include "ui/ZuDialog.h"
#include "ui/ZuLevelInfo.h"
#include "ui/ZuProduct.h"
#include "ui/ZuService.h"
#include "ui/ZuVC.h"
#include "ui/ZuWebRecords.h"
#include "ui/ZuWebView.h"

class ZuXml;
class ZuXmlNode;
class ZuScrollView;
namespace eng {
class HttpRequest;
struct HttpResponse;
}  // namespace eng

// The player's and the application's persistent parameters. The member names are the
// short names (attributes of the server's user record); the file stores the full names.
enum class ConfigParam : int32_t {
    id,
    isVirtualUser,
    localVirtualCurrency,
    virtualCurrency,
    worldId,
    levelId,
    universeId,
    remainingShare,
    remainingTime,
    time,
    creditsBonus,
    localLives,
    localLivesCountdown,
    nbStars,
    nbDays,
    pearlsSetId,
    shipVersion,
    nbCards,
    totalCards,
    last_version,
    update_available,
    update_mandatory,
    flush_id,
    max_level,
    max_world,
    level_info_,
    music,
    sounds,
    world_xml,
    shop_xml,
    fb_last_request_permissions_date,
};
constexpr int32_t kZuConfigParamCount = 31;

// The standard parameters of every request to the game server.
enum class ServiceParam : int32_t {
    zu_auth_id_inscri,
    zu_auth_key,
    device_id,
    access_token,
    os,
    version,
};
constexpr int32_t kZuServiceParamCount = 6;

// A new installation identifier: "a1" and 32 lower-case hex digits, made from the clock
// and the random generator.
std::string ZuGetUniqueId();

// What a web service sends when the queue starts it.
struct ZuWebRequest {
    std::string url;
    std::string postData;  // non-empty: a POST with exactly this form body
    std::string tag;       // carried back with the answer: an image's local file name
};

// The view base of the application layer: the view toolkit's controller. Its share of the
// start and of the per-frame update goes through viewInit() and viewUpdate().
using ZuAppViewBase = ZuVC;

class ZuApp;
// Hands the shop's scroll view moves to the application (its scroll bar follows them).
class ZuAppScrollListener : public eng::ScrollViewListener {
public:
    explicit ZuAppScrollListener(ZuApp& app) : mApp(app) {}
    void scrollViewDidScroll(eng::ScrollView* view) override;

private:
    ZuApp& mApp;
};

class ZuApp : public ZuAppViewBase, public eng::BackKeyHandler {
public:
    static constexpr const char* kConfigFileName = "config.1.6.xml";
    static constexpr int kServiceHistorySize = 20;
    static constexpr double kWebRetryFirstDelay = 0.1;
    // The back-off doubles while it is below this, so it tops out at 102.4 s.
    static constexpr double kWebRetryDoublingLimit = 60;

    ZuApp();
    ~ZuApp() override;

    // ---- start ----
    // A scene holding `app` as its layer, or none when `app` is none (its init failed).
    static eng::Ref<eng::Scene> scene(const eng::Ref<ZuApp>& app);
    // Names the application, sets gZuApp, prepares the start screen and queues the start-up
    // services. False when the application cannot start.
    virtual bool init();

    // ---- configuration: names ----
    static const char* getConfigParamShortName(ConfigParam p);
    static std::string getConfigParamLongName(ConfigParam p);
    static const char* getConfigParamDefault(ConfigParam p);
    static const char* getServiceParamName(ServiceParam p);
    static std::string getPlayerItemConfigParamName(const std::string& id);
    static std::string getPlayerItemConfigParamName(long id);
    static std::string getPlayerFreeParamName(const std::string& text);
    static std::string getPlayerFreeParamName(long productId);
    static std::string getLevelConfigParamName(long levelId, const std::string& key);

    // ---- configuration: the document ----
    // The writable directory followed by "config.1.6.xml".
    std::string getConfigFilename() const;
    // Reads the file on the first call only. A file that is there but does not hold a
    // configuration is moved aside (".unreadable-<seconds>"), never overwritten.
    void readConfig();
    // Rewrites the whole file atomically, readable by the user only. False (logged) when it
    // cannot be written; the values stay in memory and the next write tries again.
    // setConfigParam writes at once outside a frame; the changes of one frame are written
    // together before that frame ends (and at the latest when the application goes).
    bool writeConfig();
    // Writes now the changes waiting for the frame's end, if any (going to the background).
    void flushConfig() {
        if (configWritePending) writeConfig();
    }
    // The `config` element's child of that name, or nullptr; creates nothing.
    ZuXmlNode* getConfigParam(const std::string& name);
    // The same, creating `config` and an empty child when missing; the file is not written.
    ZuXmlNode* getOrCreateConfigParam(const std::string& name);
    std::string getConfigParamAsString(const std::string& name);
    long getConfigParamAsLong(const std::string& name);
    void setConfigParam(const std::string& name, const std::string& text);
    void setConfigParam(const std::string& name, const char* text) {
        setConfigParam(name, std::string(text));
    }
    void setConfigParam(const std::string& name, long n);
    void setConfigParam(const std::string& name, int n) { setConfigParam(name, long{n}); }

    // The stored value, or the table's default only when no such element exists.
    std::string getConfigParamAsString(ConfigParam p);
    long getConfigParamAsLong(ConfigParam p);
    void setConfigParam(ConfigParam p, const std::string& text);
    void setConfigParam(ConfigParam p, const char* text) { setConfigParam(p, std::string(text)); }
    void setConfigParam(ConfigParam p, long n);
    void setConfigParam(ConfigParam p, int n) { setConfigParam(p, long{n}); }
    // The data file a parameter names ("world.xml", "remote_shop.xml"): packaged first, then
    // the writable directory. The name is stored state a download may set, so it must stay a
    // plain file name; "" (logged "Invalid filename %s") when it is not or no such file exists.
    std::string getDataFileFromConfig(ConfigParam p);
    // Copies the node's attribute named with p's short name, when there is one.
    void setConfigParamFromXmlNodeAttr(ConfigParam p, const ZuXmlNode* node);

    // "os" is always "android" and "version" the application's version; the device id is
    // made and stored on first use.
    std::string getServiceParam(ServiceParam p);
    void setServiceParam(ServiceParam p, const std::string& text);

    long getPlayerFreeParamValue(long productId);
    long getPlayerFreeParamValue(const std::string& text);
    long getMaxLevel();
    void setMaxLevel(long level);
    long getMaxWorld();
    void setMaxWorld(long world);
    long playerGetLevelId();
    long playerGetNbLives();  // extra lives plus regenerating ones
    long playerGetNbCoins();  // server balance plus local coins

    // The in-memory document (nullptr before the first access).
    ZuXml* configDocument() const { return config.get(); }

    // ---- configuration: trouble with the file ----
    // False from a failed write until one succeeds; each change tries again.
    bool configSaved() const { return !configWriteFailing; }
    // One line on what went wrong with the file (a write that failed, a file set aside as
    // unreadable), for the tools to print; "" while nothing did.
    const std::string& configTrouble() const { return configTroubleText; }

    // ---- service queue ----
    void queueService(Service kind, long customId = 0);
    void queueService(const ZuService& service);
    void queueCustomService(long id);
    // Removes the first waiting entry equal to the service and the first equal parked one.
    void removeService(const ZuService& service);
    void removeService(Service kind);
    // Removes every waiting custom service.
    void clearCustomServices();
    // Completes a started service. A service that is not among the started ones is left
    // alone (logged): completing a waiting one would corrupt the started count.
    void validateService(const ZuService& service);
    // App open, results upload, shop, world and social requests.
    void invokeSync();
    // No service starts before now + seconds.
    void serviceDelay(double seconds);
    void incServiceLock();
    void decServiceLock();

    bool isWebService(const ZuService& service) const { return ZuServiceIsWeb(service); }
    long getServicePriority(const ZuService& service) const { return ZuServicePriority(service); }
    // The first web service in the list, started or not, or ServiceNone.
    ZuService getFrontWebService() const;
    virtual std::string getServiceDescription(const ZuService& service) const;

    const std::vector<ZuService>& getServiceList() const { return serviceList; }
    int32_t getServicesInProgress() const { return servicesInProgress; }
    const std::vector<ZuService>& getParkedWebServices() const { return parkedWebServices; }
    int32_t getServiceLock() const { return serviceLock; }
    double getServiceDelayUntil() const { return serviceDelayUntil; }
    double getLastServiceTime() const { return lastServiceTime; }
    double getWebRetryDelay() const { return webRetryDelay; }
    double getWebLastFailureTime() const { return webLastFailureTime; }
    // The queue with its lock and timing, as it stands, and back to it: a bot's forecast
    // plays a move on and then takes it back.
    struct ServiceQueueState {
        std::vector<ZuService> list;
        int32_t inProgress = 0;
        int32_t lock = 0;
        double delayUntil = 0;
        double lastServiceTime = 0;
    };
    ServiceQueueState serviceQueueState() const {
        return {serviceList, servicesInProgress, serviceLock, serviceDelayUntil, lastServiceTime};
    }
    void restoreServiceQueueState(const ServiceQueueState& state) {
        serviceList = state.list;
        servicesInProgress = state.inProgress;
        serviceLock = state.lock;
        serviceDelayUntil = state.delayUntil;
        lastServiceTime = state.lastServiceTime;
    }

    // ---- web services, as far as the queue is concerned ----
    // The game server's scheme and host: "https://" + host by default. Plain "http" is
    // kept only for a loopback host (the local server); for any other host it becomes
    // "https", so the installation key and the access token never travel in clear.
    std::string getWebServiceBaseUrl() const;
    // The game server's host name ("host:port" is accepted); the scheme is then "http"
    // for a loopback host and "https" otherwise.
    void setServerHost(const std::string& host);
    // "scheme://host[:port]" with an "http" or "https" scheme; false (logged, nothing
    // changed) for anything else.
    bool setServerUrl(const std::string& url);
    std::string getServerHost() const;
    // True for "localhost", 127.x.x.x and [::1], with or without a port.
    static bool isLoopbackHost(const std::string& host);
    // name=value& with the value percent-encoded, also when it is empty.
    static std::string getServiceParamUrlRequest(const std::string& name, const std::string& value);
    // The standard parameter as name=value&, or "" when its value is empty.
    std::string getServiceParamUrlRequest(ServiceParam p);
    // The pending result records as one URL-safe JSON object with the device's facts.
    std::string getFlushPayload();
    // Sends one request to the game server; its answer comes back through
    // onHttpRequestCompleted. A non-empty `postData` makes it a POST with that body.
    void invokeWebService(const std::string& url, const std::string& postData,
                          const std::string& tag = "");
    // Fetches a picture into the writable directory under `localName`, through the queue.
    void downloadImg(const std::string& url, const std::string& localName);
    // The record of a share of lives the host has just been asked for: sent once the host
    // reports the share done (fbShareValidate), forgotten when it reports it cancelled.
    void prepareInvitationRecord(bool livesSent, const std::vector<std::string>& recipientIds);
    // Hands the crash report what it would say now: its address and the player's facts.
    void updateCrashFacts();
    void fbShareValidate();
    void fbShareCancel();

    // What the requests carry besides the standard parameters.
    std::string promoCode;               // the code typed into the promotion field
    std::vector<std::string> installedApps;  // promoted applications found installed
    std::vector<ZuInnerBox> innerBoxes;      // in-app messages waiting to be shown
    std::vector<std::string> pendingAssetUrls, pendingAssetNames;  // image downloads
    std::vector<ZuRequest> requests;         // the messages dialog's social requests
    std::vector<ZuFriend> friends;           // the send-lives and ask-lives dialogs' rows
    std::vector<ZuAppRankingItem> ranking;   // the level dialog's friends' ranking
    std::string invitationUrl;               // prepared by a share, "" when none
    // The ids an accept of requests sends, until the server has taken them: a retry sends
    // the same ids and gives no life twice.
    std::vector<std::string> requestsClickIds;
    // The completion of every request the queue sent: the answer belongs to the front web
    // service, which must be the started one.
    void onHttpRequestCompleted(eng::HttpRequest& request, const eng::HttpResponse& response);
    // The end of a web service: completes it, or parks every web service with back-off.
    void onHttpRequestCompletedPost(const ZuService& service, bool succeeded);
    // ---- answers (ZuAppWebAnswers.cpp) ----
    // Writes the body to `path` when it is an XML document with an element; false (logged,
    // nothing written) otherwise, so a broken download never replaces a working file.
    bool onHttpRequestDumpXML(const eng::HttpResponse& response, const std::string& path);
    // Stores a downloaded picture under the request's tag in the writable directory and
    // returns its path; "" (logged) when the body is no picture.
    std::string onHttpRequestImgCompleted(const eng::HttpRequest& request,
                                          const eng::HttpResponse& response);
    // Applies the server's user record, unless local results are still waiting to be
    // accepted or the record is an empty player while we have one.
    void setPlayerFromXmlNode(const ZuXmlNode* node);
    // Re-synchronises after a change of the social link.
    void refreshUser();
    // The host's report of the social login state.
    void fbSyncState(const std::string& token, bool force);
    // The registration block: installation id and key, then the user record.
    void applyRegistration(const ZuXmlNode* root);
    // A text of an answer: its text id localised, else the server's text.
    std::string answerText(const ZuXmlNode* node);

    std::string shareTitle, shareMessage;  // the social share's texts, from the server
    double crossPromoDelay = 3;            // seconds before the promotion popup
    bool connectDialogWaiting = false;     // the social connect dialog waits for the server
    bool levelIdSyncPending = false;       // the next user record also sets "levelId"

    // The body as text when the transfer succeeded with a 2xx status, else none.
    static bool onHttpRequestGetResponseStringData(const eng::HttpResponse& response,
                                                   std::string& out);
    // The answer as a document with at least one top-level element, else nullptr.
    static std::unique_ptr<ZuXml> onHttpRequestGetXML(const eng::HttpResponse& response);

    // ---- progress count of the start-up services ----
    void progressActivate();
    void progressAddStep();
    void progressValidateStep();
    void progressUpdate();
    void progressDeactivate();
    // Held back (hidden) while the bar is up, revealed when it goes; at once otherwise.
    void progressAddPopupNode(const eng::Ref<eng::Node>& node);
    bool isProgressActive() const { return progressActive; }
    int32_t getProgressTotal() const { return progressTotal; }
    int32_t getProgressDone() const { return progressDone; }
    double getProgressShown() const { return progressShown; }
    // The percentage label's text ("0%" .. "100%").
    std::string getProgressLabelText() const;

    // ---- localisation (ZuAppLanguage.cpp) ----
    // The device's two-letter language code: "en" unless the host's "getLanguageJNI"
    // answers.
    std::string getLanguage();
    // The first language of a language list ("langues.xml": root/languages) whose "code"
    // starts with `code`: `id` its "id", `md5` the checksum last loaded for it ("md5_" + id
    // in the configuration) or else its own "md5". False, both left alone, when none does.
    bool getLanguageFromXml(const ZuXml& xml, const std::string& code, std::string& id,
                            std::string& md5);
    // A text id's displayed form. While a level is open the level's goal text is the
    // fallback, otherwise serverTextFallback.
    std::string localizeText(const std::string& text) override;

    static constexpr const char* kLanguageListFile = "langues.xml";
    static constexpr const char* kRemotePrefix = "remote_";
    std::string languageId = "1";
    std::string languageMd5;                  // checksum of the installed text file
    std::string languageFile = "textes_1.xml";
    std::string languageContentUrl;           // the newest file's address, from the server
    // Holds a server text while its text id is localised (answers carry both).
    std::string serverTextFallback;

    // ---- per-frame update, background and foreground ----
    void update(float dt) override;
    // The first frame after returning from the background.
    void listenBackToForeground();
    // The engine's back key (registered by init).
    void keyBackClicked() override;
    eng::Node* keyNode() override { return this; }
    // Called by ZuAppPause / ZuAppResume.
    virtual void levelPause() {}
    virtual void levelResume() {}

    // ---- application state used by several parts ----
    std::string appName;     // "morselmaw" once the game's init has run
    std::string appVersion;  // sent as "version"
    long appOpenType = 1;    // 1 after a start or a return to the foreground, then 3
    int mScreenState = 0;    // 0 nothing shown yet, 1 start screen, 2 world map, 3 level
    bool levelTransition = false;
    // Set by a loading stage that refuses the level (its file cannot be played).
    bool levelRefused = false;
    // Set when a level has ended; the next frame opens its end dialog.
    bool endDialogPending = false;
    // The two master containers; the level controller is added to mUsersView.
    eng::Ref<eng::Node> mMasterView[2];
    eng::Ref<eng::Node> mUsersView;

    // ---- dialog frame (ZuAppDialogs.cpp) ----
    // Pushes a dialog: its shade and root in mDialogLayer, touches above everything below.
    void initDialogView();
    // The top dialog's content area (the background picture inset by `inset`, or an empty
    // container), its close button and its title.
    void initDialogBgView(const std::string& background, const std::string& title, eng::Vec2 inset);
    // Animated: slides in holding the service lock until it arrives; else fades in.
    void showDialogView(bool animated);
    // Closes the top dialog (nothing without one): it leaves the stack at once and slides
    // out holding the service lock.
    void closeDialogView();
    void dialogQuitAction(eng::Node* sender);
    void showDialogSpinner();
    void hideDialogSpinner();
    void keyBackClickedAction(eng::Node* sender);
    // Leaves the current screen: the map goes back to the start screen, a level ends, the
    // start screen ends the application.
    void quitAction(eng::Node* sender);
    void dialogMsg(const std::string& title, const std::string& text);
    void errorDialog(const std::string& text);
    // An in-app message from the server.
    void msgDialog(const std::string& title, const std::string& subtitle,
                   const std::string& description, const std::string& icon,
                   const std::string& buttonText);
    // The cross-promotion popup, offered once per downloaded picture.
    void crossPromoAction(eng::Node* node);
    void crossPromoClickAction(eng::Node* node);
    // The top dialog, or nullptr.
    ZuDialog* topDialog() const { return dialogs.empty() ? nullptr : dialogs.back().get(); }

    std::vector<std::unique_ptr<ZuDialog>> dialogs;  // last = top
    eng::Ref<eng::Node> mDialogLayer;                // the second master view
    std::string crossPromoImageFile;                 // stored promotion picture, "" when none
    std::string crossPromoUrl;

    // ---- screens that later parts fill in; the back key and quitAction call them ----
    // ---- settings overlay, music and sound (ZuAppSettings.cpp) ----
    // The gear at the bottom of every screen opens a panel (music, sound, settings, social,
    // quit) by sliding all screens up; a running level pauses while it is open.
    void settingsShowAction(eng::Node* sender);
    virtual void settingsHideAction(eng::Node* sender);
    void musicAction(eng::Node* sender);
    void soundAction(eng::Node* sender);
    void updateSounds();
    // The social panel button's action (the social link fills it in).
    virtual void fbDisconnectDialogAction(eng::Node* sender);
    // The overlay's layout rows ("settings_N", "reglages_fond.png"); false for other nodes.
    bool settingsNodeLayout(eng::Node* node);
    // A new dialog whose content keeps to the upper half of the screen, the lower half being
    // the on-screen keyboard's; its content, or nullptr when it could not be made.
    eng::Node* initKeyboardDialog(const std::string& title);
    // The level dialogs' rows that move with the orientation ("level_dialog_..."); false
    // for other nodes.
    bool levelDialogNodeLayout(eng::Node* node);
    // Builds the overlay in the first master view (once; initAndShowViews calls it).
    void settingsViewInit();
    // How far the panel reaches below the screen: the lift of the screens while it is open.
    float settingsPanelOverhang() const;
    static constexpr float kSettingsSlideSeconds = 0.35f;
    static constexpr float kSettingsShadeOpacity = 0.4f;
    bool mSettingsShown = false;
    eng::Ref<eng::MenuItem> mSettingsShade;
    eng::Ref<eng::MenuItem> mSettingsPanel;
    eng::Ref<eng::MenuItem> mSettingsOpenButton;
    eng::Ref<eng::MenuItem> mSettingsCloseButton;
    eng::Ref<eng::MenuItem> mMusicOnButton;
    eng::Ref<eng::MenuItem> mMusicOffButton;
    eng::Ref<eng::MenuItem> mSoundOnButton;
    eng::Ref<eng::MenuItem> mSoundOffButton;
    eng::Ref<eng::MenuItem> mSettingsDialogButton;
    eng::Ref<eng::MenuItem> mFbDisconnectButton;
    eng::Ref<eng::MenuItem> mQuitButton;
    // The music file playing or to play when music is on ("" before the first choice).
    std::string bgMusicFile;

    // ---- settings dialog, terms and privacy pages, promotion code (ZuAppSettingsDialogs.cpp),
    // help (ZuAppHelp.cpp) ----
    void settingsAction(eng::Node* sender);
    void settingsConditionsAction(eng::Node* sender);
    void settingsPolicyAction(eng::Node* sender);
    void settingsPromoAction(eng::Node* sender);
    void settingsPromoRedeemAction(eng::Node* sender);
    void settingsPromoQuitAction(eng::Node* sender);
    void dialogWebQuitAction(eng::Node* sender);
    // The terms or privacy dialog: the packaged page `file` in the host's web view.
    void settingsWebPage(const std::string& title, const std::string& file);
    void helpAction(eng::Node* sender);
    void helpActionStep(eng::Node* sender);
    void helpActionShowExtra(eng::Node* sender);
    eng::Ref<ZuWebView> mWebView;
    eng::Ref<eng::TextInput> mPromoCodeField;  // its text becomes promoCode
    int helpStep = 1;
    eng::Ref<eng::MenuItem> mHelpText;
    eng::Ref<eng::MenuItem> mHelpImage;
    eng::Ref<eng::MenuItem> mHelpNextLabel;
    eng::Ref<eng::MenuItem> mHelpVersionLabel;
    eng::Ref<eng::MenuItem> mHelpDeviceLabel;

    // ---- layout rows of the application's own views (ZuAppViews.cpp) ----
    bool nodeLayout(eng::Node* node) override;

    // ==== progression and economy ====
    // ---- world and level catalogue (ZuAppWorld.cpp, ZuAppWorldFiles.cpp) ----
    // Reads the world file named by "world_xml" (packaged, else in the writable directory).
    void loadWorld();
    void loadWorldXml(const ZuXml& xml);
    // The record of level n, creating the records up to n; nullptr outside 1..230.
    ZuLevelInfo* getLevelInfo(long n);
    size_t getLevelInfoCount() const { return levelInfos.size(); }
    static long getLevelCountPerWorlds() { return kZuLevelCountPerWorld; }
    static long getLevelCount() { return kZuLevelCount; }
    // Unlocks every level up to n; true when level n was locked until now.
    bool unlockLevel(long n);
    // Refreshes a level's map button from its record (nothing without a button).
    void levelUpdateState(ZuLevelInfo* info);
    void levelUpdateState(int index);
    // Writable directory + "level_" + n + ".xml"; "" for a number that is no level.
    std::string levelGetXmlFilename(long n) const;
    // Level n's definition, producing its file from the packaged "levels.xml" when missing,
    // and again when it is damaged; none when it cannot be had.
    std::unique_ptr<ZuXml> levelGetXml(long n);
    // Stores each level of a levels document in its own file when it is newer; with `only`
    // set, that level alone, whatever version is recorded. `packaged`: the document is the
    // packaged levels, which damaged files are made again from, so they go unsynced.
    void levelSplitXml(const ZuXml& xml, long only = -1, bool packaged = false);
    // The world whose graphics a world uses.
    static long levelGetMirrorWorldIndex(long world);
    ZuWorld& getWorld();
    // Levels whose definition is older than the world file announces.
    std::vector<long> levelsToDownload;

    // ---- start screen and world map (ZuAppStart.cpp, ZuAppWorlds.cpp: building;
    // ZuAppWorldsScroll.cpp: scrolling, curtain, centring, screen switches;
    // ZuAppWorldsHud.cpp: lives, coins, messages and the layout rows) ----
    static constexpr long kWorldsCount = kZuWorldCount;
    // Seconds of the slide between the start screen and the map.
    static constexpr float kScreenSlideSeconds = 1.0f;
    // Builds the start screen once (mStartView under mUsersView).
    void startViewLoad();
    // Shows the start screen (mScreenState 1), faded in.
    virtual void startViewShow();
    // The start screen's Play button: the map slides in.
    void playAction(eng::Node* sender);
    // Builds the whole map once, hidden: sky, planets' strip, every world's path, the HUD,
    // and the start screen's Play button. Level buttons come with the scrolling.
    void worldsViewLoad();
    // The start screen's Play button, made last by worldsViewLoad.
    void worldsViewLoadPlayButton();
    // One world's path image; its level buttons are made while it is near the view.
    void worldsViewLoadWorld(long index);
    // World `index`'s level buttons (and the clouds between them) along its path's
    // spline, made now unless they exist; released again, their levels' map fields
    // cleared, by worldsViewReleaseLevels.
    void worldsViewLoadLevels(long index);
    void worldsViewReleaseLevels(long index);
    bool worldsViewLevelsMade(long index) const;
    // The map slides in from the right over the start screen (mScreenState 2); the first
    // level is unlocked when it is not.
    void worldsViewShow();
    // Back from the map to the start screen (mScreenState 1).
    virtual void worldsViewHide();
    bool worldsViewVisible() const;
    // The curtain over the worlds beyond the last reachable one, rebuilt when that moves.
    virtual void worldsViewUpdateLock();
    // Scrolls the map so the player's current level is in the middle (never past the
    // map's left edge); animated unless `force`, nothing when already centred there.
    void worldsViewUpdateLevel(bool force);
    virtual void worldsViewUpdateLives();
    virtual void worldsViewUpdateCoins();
    virtual void worldsViewUpdateMessages();
    void worldsViewUpdateShares() {}
    // Left and right x of world `index`'s path image in the levels container.
    eng::Vec2 getWorldsWorldsOffset(long index) const;
    // The width of one planet picture in map-view widths.
    double worldsMapSizeRatio() const;
    static double getWorldsWidthFactor() { return 2.0; }
    double worldsMapWidth() const { return 2.0 * contentSize().width; }
    // The map's share of the scroll delegate: planets near the visible part made, far
    // ones released, far paths hidden, and the planets' parallax.
    void worldsScrollViewDidScroll(eng::ScrollView* view);
    // Asks the renderer to keep storage ready for planet pictures while the map shows.
    void worldsViewKeepPlanetStorage();
    // Brings the worlds' level buttons in line with the view: those of worlds on the
    // screen are made at once; otherwise one world's are made (a screen ahead) or released
    // (far away) per call. False when nothing is left to do.
    bool worldsViewLevelsStep(bool onScreenOnly);
    void nodeLayoutPost(eng::Node* node) override;
    // The rows of the start screen and the map; false for other nodes.
    bool worldsNodeLayout(eng::Node* node);
    // The lives dialog from the HUD; the send-lives button (hidden until friends exist).
    // Both belong to the social features, which fill them in.
    virtual void sendLivesAction(eng::Node* sender);
    virtual void msgAction(eng::Node* sender);

    // ---- the social link, friends' ranking, lives exchange and messages
    // (ZuAppSocial.cpp: link and its dialogs; ZuAppSocialRanking.cpp: ranking rows and
    // pictures; ZuAppSocialLives.cpp: friend dialogs and sharing; ZuAppSocialMessages.cpp:
    // messages, collecting, the lives dialog's button) ----
    // Linked on the server: "isVirtualUser" is 0.
    bool socialLinked();
    // Start screen, map and lives dialog brought in line with the link.
    void fbSyncUI();
    void fbSyncAction(eng::Node* sender);
    void fbSyncActionStart();
    void fbConnectDialogAction(eng::Node* sender);
    void fbConnectDialogOkAction(eng::Node* node);
    void fbDisconnectDialogOkAction(eng::Node* sender);
    // "Connected": the link was made while no one waited for the map to change.
    void fbConnectSuccessDialog();
    void shareLife(eng::Node* sender);
    void askLivesAction(eng::Node* sender);
    void shareLivesDialog(const std::string& name, const std::string& titleKey);
    void shareLivesItemAction(eng::Node* sender);
    void shareLivesActionQuit(eng::Node* sender);
    // Invites friends through the host: lives sent (force, or the send dialog open) or
    // asked for (the ask dialog open); nothing when neither is.
    void shareLives(const std::vector<std::string>& ids, bool force);
    void msgItemAction(eng::Node* sender);
    void msgActionQuit(eng::Node* sender);
    // The rows of the level dialog's ranking strip, built from `ranking`.
    void rankingRowsBuild();
    // The picture a row shows now: the downloaded file when it is here, else the
    // placeholder, with the download queued. `pictureFile` gets the file's local name.
    std::string socialPicture(const std::string& url, std::string& pictureFile);
    // The frame of the friend and message dialogs: list, select-all with its check named
    // `allCheckName`, the validate button; both buttons call `action` (tags -1 and -2).
    // The list, or none.
    eng::ScrollView* socialDialogFrame(const std::string& scrollName, const std::string& title,
                                       const std::string& logo, const std::string& allCheckName,
                                       const std::string& validateText,
                                       const std::function<void(eng::MenuItem*)>& action);
    // No answer came: the list says so.
    void socialListError(eng::ScrollView* scroll);
    // The open friend dialog's list and select-all check, or none.
    eng::ScrollView* friendsScroll();
    eng::Node* friendsAllCheck();
    // Hands the host the first ids (at most kShareBatch); the rest wait for its answer.
    void shareLivesBatch(const std::vector<std::string>& ids);
    // The friend dialog's way to new friends: the player's own code and a field for one.
    void socialInvitationStep();
    void socialInvitationRow();
    // A call of the player's own to the social network, outside the queue, with the access
    // token; `done` gets the answer's root, or none when no document came.
    void socialCall(const std::string& path, const std::string& query,
                    std::function<void(const ZuXmlNode* root)> done);
    void friendCodeDialog(eng::Node* sender);
    void friendCodeAddAction(eng::Node* sender);
    void friendCodeAdded(const ZuXmlNode* root);
    std::string friendCode;           // the player's own code, "" until the server gave one
    bool friendCodePending = false;   // asked for and not answered yet
    eng::Ref<eng::TextInput> mFriendCodeField;
    // Expires with the application: an answer arriving later is dropped.
    std::shared_ptr<int> socialAlive = std::make_shared<int>(0);
    // The game's own login and invitation screens (ZuAppSocialDesktop.cpp): the login asks
    // the game server for an access token and reports it as a host would.
    void socialLogin(const std::string& name, const std::string& password);
    void socialLoginDialog();
    void socialLoginClose();
    // The names of the friends with these ids (joined by ","), for the invitation screen.
    std::string socialRecipientNames(const std::string& recipients);
    void socialShareDialog(const std::string& message, const std::string& names);
    eng::Ref<eng::TextInput> mLoginNameField, mLoginPasswordField;
    // The place of the friend rows, request rows and ranking rows; false for other nodes.
    bool socialNodeLayout(eng::Node* node);
    // The friend grid's columns and visible rows for n friends.
    static eng::Vec2 friendGridShape(size_t n, bool portrait);
    static constexpr size_t kShareBatch = 45;
    std::vector<std::string> shareRecipientsLeft;  // set aside beyond the first batch
    bool shareLivesSent = true;  // the kind of the share under way: lives sent, or asked
    eng::Ref<eng::Node> mFbConnectButton;
    eng::Ref<eng::Node> mFbSyncIndicator;
    eng::Ref<eng::ScrollView> mRequestsScrollView;
    eng::Ref<eng::Node> mRequestsAllCheck;

    eng::Ref<eng::Node> mStartView;
    eng::Ref<eng::Node> mPlayButton;
    eng::Ref<eng::Node> mWorldsView;
    eng::Ref<eng::Node> mWorldsViewBg;
    eng::Ref<eng::Node> mWorldsSky;
    eng::Ref<eng::ScrollView> mWorldsWorldsView;
    eng::Ref<eng::ScrollView> mWorldsLevelsView;
    eng::Ref<eng::Node> mWorldsLevelsViewBgLayout;
    std::vector<eng::Ref<eng::Node>> mWorldsPaths;    // one per world
    std::vector<eng::Ref<eng::Node>> mWorldsPlanets;  // none while the world is far from view
    // Planet pictures asked for before their world comes near, decoded and uploaded
    // meanwhile.
    std::vector<eng::Ref<eng::Texture>> mWorldsPlanetsAhead;
    eng::Ref<eng::Node> mWorldsLockView;
    long mWorldsFirstLocked = 0;
    long mWorldsCount = kWorldsCount;
    long mCenteredLevel = 0;
    eng::Ref<eng::Node> mLivesButton;
    eng::Ref<eng::Node> mLivesLabel;
    eng::Ref<eng::Node> mLivesTimerLabel;
    eng::Ref<eng::Node> mCoinsLabel;
    eng::Ref<eng::Node> mMessagesButton;
    eng::Ref<eng::Node> mMessagesLabel;
    eng::Ref<eng::Node> mShopButton;
    eng::Ref<eng::Node> mSendLivesButton;
    eng::Ref<eng::Node> mSettingsView;

    // ---- lives and coins (ZuAppLives.cpp) ----
    static constexpr long kLifeSeconds = 1200;
    static constexpr long kLocalLivesMax = 5;
    // One life to the regenerating pool (true) or to the extra lives; false when none was
    // added (a full regenerating pool).
    bool playerIncreaseLifeCount(bool regenerating);
    // Takes one life; true when it came from the regenerating pool.
    bool playerDecreaseLifeCount();
    // Spends coins, the device's first; the part taken from the server balance.
    long playerDecreaseNbCoins(long amount);
    void popupNoMoreLivesDialog();
    void livesAction(eng::Node* sender);
    // The lives dialog's social button (connect, or ask friends).
    virtual void updateLivesDialog();

    // ---- shop catalogue and boosters (ZuAppShop.cpp, ZuAppShopDialogs.cpp, ZuBonusWidget.cpp) --
    // Reads the catalogue named by "shop_xml" (packaged, else in the writable directory).
    void loadShop();
    void loadShopXml(const ZuXml& xml);
    ZuProduct* getProduct(long id);
    ZuProductCategory* getProductCategory(long id);
    bool isProductPurchased(long id);
    // Products won in play, by id, comma-separated: owned until a shop file from the server
    // says so itself, so a restart before that keeps them.
    static constexpr const char* kOwnedProductsParam = "owned_products";
    void ownedProductKeep(long id);
    // The first product of that category and foreign key, or -1.
    long getProductId(long categoryId, long foreignKey) const;
    // Ordered by rank; the pointers are valid until the catalogue changes.
    std::vector<ZuProduct*> getProductsByCategory(long categoryId);
    static std::string productGetIcon(long id);
    static std::string productGetIconBig(long id);
    // Whether the catalogue gives the player that world.
    bool isWorldOwned(long world) const;
    void bonusWidgetInit(ZuBonusWidget& widget, eng::Node* parent, long kind, int style);
    void bonusWidgetUpdateCount(ZuBonusWidget& widget);
    // Stored count minus this level's uses, plus the free and product-given uses.
    virtual long bonusWidgetGetCount(const ZuBonusWidget& widget);
    // The uses a booster kind offers now: what bonusWidgetGetCount shows before any use.
    long bonusGetCount(long productId, long kind);
    void bonusPurchase(eng::Node* sender);
    // The product's detail dialog; an owned product not yet announced is announced.
    void bonusPurchaseWithId(long productId);
    void bonusPurchaseOk(eng::Node* sender);
    // Completes a coin purchase of the product whose decimal id is `idText`.
    void purchaseProductEnded(const std::string& idText);
    void shopAction(eng::Node* sender);
    void shopActionQuit(eng::Node* sender);
    void scrollViewDidScroll(eng::ScrollView* view);
    // The shop dialog's rows and the detail dialog's places.
    bool shopNodeLayout(eng::Node* node);
    // The server's user record carried by a catalogue; the web answers apply it.
    virtual void applyUserRecord(const ZuXmlNode& player);

    std::vector<ZuProductCategory> productCategories;
    std::vector<ZuProduct> products;  // file order
    std::vector<ZuAppShopItem> shopItems;
    eng::Ref<eng::ScrollView> mShopScrollView;
    eng::Ref<eng::Node> mShopScrollBar;
    eng::Ref<eng::Node> mShopScrollBarCursor;

    // ---- level start and end (ZuAppLevel.cpp, ZuAppLevelEnd.cpp) ----
    static constexpr long kLevelLoadStages = 5;
    // The configuration parameter keeping a won reward until the next level start.
    static constexpr const char* kPendingRewardParam = "pending_reward_product";
    static constexpr double kLevelStageSeconds = 0.5;
    void levelAction(eng::Node* sender);
    void levelStart(long n);
    void levelVcInit();
    void levelActionPlay(eng::Node* sender);
    void levelDialogPopupCleanup();
    void levelDialogPopupQuitAction(eng::Node* sender);
    void levelViewPreShow();
    void levelViewShow();
    void levelRefusedReturnToMap();
    void levelViewDidAppear();
    void levelViewStartDialogQuitAction(eng::Node* sender);
    // Settles the level that stopped: result record, boosters, stars, coins, life,
    // unlocking. Nothing when no move was made.
    void levelEnd();
    void requestEndDialog() { endDialogPending = true; }
    // Unloads the level screen (its steps, board and sheets); the game does the work.
    virtual void levelViewUnload() {}
    void levelActionPlayNext(eng::Node* sender);
    void levelActionReplay(eng::Node* sender);
    void levelClose(long next);
    void levelViewDidDisAppear();
    void levelVcClear();
    // Appends one "item_used" entry per booster use of the level, slot by slot.
    void setFlushItemUsed(ZuXmlNode& node, const ZuLevelResult& result);
    // Makes the level's booster uses permanent: free uses first, then owned boosters.
    void updateItemUsedParams(const ZuLevelResult& result);
    // Chooses the music of a screen kind - 1 start screen and map, 2 level, 3 a level's end
    // dialog; anything else keeps the current one - and plays it in a loop while "music" is
    // on (ZuAppSettings.cpp).
    virtual void updateBgMusic(long kind);
    // The level controller being opened, played or closed, or none.
    virtual eng::Node* levelVcNode() const { return nullptr; }

    long currentLevelId = 1;
    long currentWorldId = 1;
    ZuLevelInfo* currentLevelInfo = nullptr;
    long levelLoadStep = 0;
    long nextLevelId = -1;
    long pendingRewardProduct = -1;
    // A level screen has been loaded (or is loading) under the controller.
    bool levelViewLoaded = false;
    // The level opened last has been settled; a level is settled once.
    bool levelSettled = false;

protected:
    // Starts a service: trace, history, count, dispatch.
    void invokeService(const ZuService& service);
    // ServiceCustom: completes at once; the game runs its own steps.
    virtual void invokeCustomService(const ZuService& service);
    // ServiceInitAndShowViews: builds the main views, then counts one progress step.
    void initAndShowViews();

    // ---- the places where later parts of the game plug in ----
    // The view toolkit's share of init and of the per-frame update (ZuAppViews.cpp).
    virtual void viewInit();
    virtual void viewUpdate(float dt);
    // Localisation: choosing the language (and reading its installed texts, so the first
    // screens already speak it) at init; loading its texts again as a service, after a
    // newer file may have been downloaded.
    virtual void initLanguage();
    virtual void loadLanguage();
    // Settings overlay, shop and world loading, start music, world map.
    virtual void buildMainViews();
    // The level's end dialog, opened on the frame after endDialogPending was set.
    virtual void levelEndDialogPopup();
    // Lives regeneration, once per frame.
    virtual void livesUpdate();
    // Shader programs lost with the drawing context (ZuAppViews.cpp).
    virtual void reloadShaders();
    // The progress bar's views: created, redrawn with the shown fraction, removed
    // (ZuAppProgressViews.cpp).
    virtual void progressViewCreate();
    virtual void progressViewUpdate(double shown);
    virtual void progressViewRemove();
    // Places the bar's views for the orientation; false for other nodes.
    bool progressNodeLayout(eng::Node* node);
    // While a level is on screen and cannot animate, the back key is ignored; the level
    // controller answers once it exists.
    virtual bool levelBlocksBackKey();
    // Ends and closes the level the player quits (levelEnd, then levelClose with -1).
    virtual void levelQuit();
    // ---- the game's level controller (the game's application fills these in) ----
    // A new controller for level n and its record, not yet placed; none when it cannot
    // start.
    virtual eng::Ref<eng::Node> newLevelVC(long n, ZuLevelInfo& info) {
        (void)n;
        (void)info;
        return nullptr;
    }
    // The controller is going; the game lets go of it.
    virtual void levelVcForget() {}
    // The controller's start (true) or end dialog, and its stars lit from the record.
    virtual void levelDialogPopup(bool start) { (void)start; }
    virtual void levelDialogPopupUpdate() {}
    // The start or end dialog is closing: the controller forgets its widgets there.
    virtual void levelDialogForget() {}
    // Whether the level may take a touch (and the back key) now.
    virtual bool levelCanAnimate() const { return true; }
    // One loading stage of the level screen: 0 goes on with the next one after half a
    // second. The default is the last stage: the level screen fades in.
    virtual long levelViewLoad(long step);
    // What the stopped level tells the settling; false without a level.
    virtual bool levelGetResult(ZuLevelResult& out) {
        (void)out;
        return false;
    }
    // After a coin purchase: the level's boosters show the new counts, and a lose dialog
    // offering that product takes the answer.
    virtual void levelPostPurchase(long productId) { (void)productId; }
    virtual std::unique_ptr<ZuLevelInfo> newLevelInfo();
    virtual std::unique_ptr<ZuWorld> newWorld();
    // Opens an address through the host (the platform bridge).
    virtual void openUrl(const std::string& url);
    // The progress bar's views while it is shown.
    eng::Ref<eng::Node> progressView;   // the background image
    eng::Ref<eng::Node> progressFill;   // the fill image, inside the clipper
    eng::Ref<eng::Node> progressClip;   // "mProgressFull"
    eng::Ref<eng::Node> progressMask;   // the clipper's stencil, moved as the bar fills
    eng::Ref<eng::Node> progressLabel;  // "mProgressLabel"
    // Reveals a held-back view; the toolkit animates it in.
    virtual void progressPopupNodeShow(eng::Node* node);
    // The request a web service sends; false when it has nothing to send and completes at
    // once. The queries and bodies of each kind are built here.
    virtual bool webServiceBuildRequest(const ZuService& service, ZuWebRequest& out);
    // Applies an answer to the front web service; true when it counts as a success.
    virtual bool webServiceHandleAnswer(const ZuService& service, const eng::HttpRequest& request,
                                        const eng::HttpResponse& response);
    // The screens the answers refresh; the friends, messages, level and map screens fill
    // these in. `failed`: no answer came, an open dialog says so.
    virtual void webRankingUpdated();
    virtual void webFriendsUpdated(bool failed);
    // `hadRows`: the list held requests before this answer refilled it.
    virtual void webRequestsUpdated(bool failed, bool hadRows);
    // A picture was stored: rows waiting for that file show it.
    virtual void webImageStored(const std::string& file);
    // The synchronisation indicator turns into the done mark and fades.
    virtual void fbSyncActionDone();
    // Fades out the level screen's connect prompt; false when none is shown.
    virtual bool levelHideConnectPrompt();

private:
    void drainServices(double now);
    void retryParkedWebServices(double now);
    bool isStarted(size_t index) const { return index < static_cast<size_t>(servicesInProgress); }
    void parkWebServices();
    void readShareTexts(const ZuXmlNode* root);
    ZuInnerBox innerBoxFromXml(const ZuXmlNode& node);
    void flushResults(const ZuXmlNode* root, const eng::HttpResponse& response);
    void appOpenAnswer(const ZuXmlNode* root);
    void checkForUpdates();
    void closeConnectDialog();
    void resetServiceState();
    bool keepAsideUnreadableConfig(const std::string& path, const char* why);

    // Configuration.
    std::unique_ptr<ZuXml> config;
    ZuXmlNode* configRoot(bool create);
    // The player hears of a failing file once per failure (not at every write of it), in
    // an error dialog shown as soon as the screen can take one.
    enum class ConfigNotice { none, saveFailed, setAside };
    bool configWriteFailing = false;
    // Changes made during a frame are saved together once, before the frame ends.
    bool configWritePending = false;
    void saveConfigSoon();
    std::string configTroubleText;
    ConfigNotice configNotice = ConfigNotice::none;
    void configNoticeShow();

    // Queue.
    std::vector<ZuService> serviceList;
    int32_t servicesInProgress = 0;
    std::vector<ZuService> parkedWebServices;
    int32_t serviceLock = 0;
    double serviceDelayUntil = 0;
    double lastServiceTime = 0;
    double webRetryDelay = 0;
    double webLastFailureTime = 0;

    // Web. A request may outlive the application; its completion holds this handle, which
    // the destructor empties, so an answer arriving later finds no application to call.
    struct Handle : eng::Counted {
        ZuApp* app = nullptr;
    };
    std::string serverHost;
    std::string serverScheme;  // "" until a URL names one
    eng::Ref<Handle> handle;

    // Catalogue: level records by number - 1, the game-wide record, owned worlds.
    std::vector<std::unique_ptr<ZuLevelInfo>> levelInfos;
    std::unique_ptr<ZuWorld> world;
    std::vector<long> ownedWorlds;
    ZuAppScrollListener shopScrollListener{*this};
    // Shop dialog helpers (ZuAppShopDialogs.cpp).
    void shopAddRow(eng::Node* list, const ZuProduct& product, size_t row);

    // Progress.
    bool progressActive = false;
    int32_t progressTotal = 0;
    int32_t progressDone = 0;
    double progressShown = 0;
    std::vector<eng::Ref<eng::Node>> progressPopupNodes;
};

// The one application object, from its init until it is destroyed.
extern ZuApp* gZuApp;
// Set on the return to the foreground; the next frame calls listenBackToForeground().
extern bool gZuAppDidComeBackFromBackground;

// The last 20 services started, oldest first (the crash report sends them).
const std::deque<ZuService>& ZuAppGetServiceHistory();
// The same as the report's text, "kind<br>_kind<br>...", kept up to date as services start.
const std::string& ZuAppGetServiceHistoryText();

// Background and foreground: rendering stops and restarts, the level pauses and resumes.
// The backend stops stepping frames while the stage is in the background.
void ZuAppPause();
void ZuAppResume();
