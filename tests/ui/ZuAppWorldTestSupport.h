#pragma once
// What the catalogue, lives, shop and level tests share: an application whose map hooks
// are counted, a packaged-asset folder with the catalogue fixtures and the pictures and
// fonts the dialogs use, the host's analytics recorded, and small readers of the
// configuration.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Files.h"
#include "engine/Host.h"
#include "engine/Stage.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempDir.h"
#include "ui/ZuApp.h"
#include "ui/ZuAppTestSupport.h"
#include "ui/ZuTrack.h"
#include "ui/ZuVCTestSupport.h"
#include "utils/ZuXml.h"

namespace econtest {

constexpr const char* kTrackSignature = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";

inline std::string fixturePath(const std::string& name) {
    return std::string(MORSELMAW_TEST_FIXTURES) + "/catalogue/" + name;
}

inline std::string readFixture(const std::string& name) {
    std::string text;
    eng::Files::get().readText(fixturePath(name), text);
    return text;
}

inline std::unique_ptr<ZuXml> parse(const std::string& text) {
    auto xml = std::make_unique<ZuXml>();
    xml->read(text, false);
    return xml;
}

// A world record that keeps the score rules' element it was given.
struct RecordingWorld : ZuWorld {
    std::vector<std::string> scoreTypes;
    void loadWorldXmlScores(const ZuXmlNode& scores) override {
        for (const auto& s : scores.children) scoreTypes.push_back(s.getAttrValue("type"));
    }
};

class EconomyApp : public ZuApp {
public:
    int lockUpdates = 0;
    int livesUpdates = 0;
    int coinUpdates = 0;
    std::vector<long> music;

    EconomyApp() { setServerHost("127.0.0.1:" + std::to_string(test::closedLoopbackPort())); }
    // Nothing goes to the game server: its refusals arrive in real time and would re-queue
    // parked services (and progress steps) at a frame that depends on the machine's load.
    bool webServiceBuildRequest(const ZuService&, ZuWebRequest&) override { return false; }

    void worldsViewUpdateLock() override { ++lockUpdates; }
    void worldsViewUpdateLives() override { ++livesUpdates; }
    void worldsViewUpdateCoins() override { ++coinUpdates; }
    void updateBgMusic(long kind) override { music.push_back(kind); }
    RecordingWorld& recordingWorld() { return static_cast<RecordingWorld&>(getWorld()); }

    using ZuApp::livesUpdate;

    // What a stopped level would report; none until a test sets one.
    bool hasResult = false;
    ZuLevelResult result;

protected:
    bool levelGetResult(ZuLevelResult& out) override {
        if (hasResult) out = result;
        return hasResult;
    }
    std::unique_ptr<ZuWorld> newWorld() override { return std::make_unique<RecordingWorld>(); }
    void invokeCustomService(const ZuService& service) override { validateService(service); }
};

// The pictures the dialogs and widgets of this part ask for.
inline const std::vector<std::string>& dialogPictures() {
    static const std::vector<std::string> names = {
        "dialog_quit.png",
        "gamestart_jouer.png",
        "aide_fond.png",
        "button_red.png",
        "shop_vies_cadre.png",
        "shop_bonus_fond.png",
        "shop_bonus_rond.png",
        "shop_bonus_prix.png",
        "shop_cadre shop.png",
        "shop_fond scroll.png",
        "shop_barre scroll.png",
        "shop_fond item.png",
        "shop_details.png",
        "shop_fond coche.png",
        "shop_coche.png",
        "map_nuage cadenas.png",
        "map_cadenas.png",
        "map_plus.png",
        "gamestart_fond_bonus.png",
        "gamestart_fond_gamestar_bonus.png",
        "gamestart_nombre bonus.png",
        "partie_slot fond bonus.png",
        "partie_slot selectionne.png",
        "partie_slot_compteur_bonus.png",
        "popup_mode_fond mode de jeu.png",
        "map_1 etoiles.png",
        "map_2 etoiles.png",
        "map_3 etoiles.png",
        "map_logo lvl 1.png",
        "map_button.png",
        "product_1_icon.png",
        "product_6_icon.png",
    };
    return names;
}

// A clean engine and writable folder (AppTest), a packaged folder holding the pictures,
// fonts and catalogue fixtures, an application not yet started, and "trackJNI" recorded.
class EconomyTest : public apptest::AppTest {
protected:
    EconomyTest() {
        eng::Files::get().setSearchPaths({bundle.path()});
        for (const auto& name : dialogPictures()) uitest::writePng(bundle, name, 40, 40);
        for (const char* font : {"FontRaw.fnt", "FontWithOutline.fnt", "FontWithShadow.fnt"}) {
            uitest::writeFont(bundle, font);
        }
        eng::Host::get().reset();
        eng::Host::get().setLogMisses(false);
        eng::Host::get().registerMethod(ZuGetJNIBaseUrl(), "trackJNI", kTrackSignature,
                                        [this](const eng::HostArgs& a) {
                                            std::string line;
                                            for (const auto& v : a) {
                                                if (!line.empty()) line += ' ';
                                                line += eng::hostString(v);
                                            }
                                            tracked.push_back(line);
                                            return eng::HostValue{};
                                        });
        made = eng::make<EconomyApp>();
        app = made.get();
    }
    ~EconomyTest() override {
        eng::Host::get().reset();
        ZuUtilsDeviceOrientationReset();
    }

    // Initialised and on stage, the start-up progress bar gone.
    void start() {
        ASSERT_TRUE(app->init());
        eng::Stage::get().runScene(ZuApp::scene(made));
        headless.advance(3);
    }
    // Copies a catalogue fixture into the packaged folder.
    void package(const std::string& name) { ASSERT_TRUE(bundle.write(name, readFixture(name))); }

    long config(const std::string& name) { return app->getConfigParamAsLong(name); }
    long config(ConfigParam p) { return app->getConfigParamAsLong(p); }
    // The configuration as the file holds it now.
    std::string configFile() const { return dir.read(ZuApp::kConfigFileName); }
    ZuXmlNode* flushRecord(int i) {
        ZuXmlNode* records = app->getConfigParam("flush_data");
        if (!records || i >= records->getChildCount()) return nullptr;
        return records->getChildByIndex(i);
    }
    int flushRecordCount() {
        ZuXmlNode* records = app->getConfigParam("flush_data");
        return records ? records->getChildCount() : 0;
    }
    std::vector<std::string> queuedKinds() const { return apptest::names(app->getServiceList()); }
    // Waiting, running or parked after a failed request.
    std::vector<std::string> pendingKinds() const {
        std::vector<ZuService> all = app->getServiceList();
        const auto& parked = app->getParkedWebServices();
        all.insert(all.end(), parked.begin(), parked.end());
        return apptest::names(all);
    }

    TempDir bundle;
    std::vector<std::string> tracked;
    eng::Ref<EconomyApp> made;
    EconomyApp* app = nullptr;
};

}  // namespace econtest
