#pragma once
// What the application tests share: a clean headless engine with a virtual clock, a fresh
// writable directory, the log captured, and an application whose hooks and custom services
// the test controls.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/Files.h"
#include "engine/Http.h"
#include "engine/Log.h"
#include "engine/Stage.h"
#include "platform/headless/Headless.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempDir.h"
#include "ui/ZuApp.h"
#include "utils/ZuUtilsTrace.h"

namespace apptest {

// Captures every log line for the lifetime of the object.
class LogCapture {
public:
    LogCapture() {
        mPrevious = eng::setLogSink([this](const std::string& line) { mLines.push_back(line); });
    }
    ~LogCapture() { eng::setLogSink(mPrevious); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return mLines; }
    bool contains(const std::string& part) const {
        for (const auto& l : mLines) {
            if (l.find(part) != std::string::npos) return true;
        }
        return false;
    }
    void clear() { mLines.clear(); }

private:
    std::vector<std::string> mLines;
    eng::LogSink mPrevious;
};

// An application whose custom services do what the test says: by default they complete at
// once; `hold` keeps listed ids running until the test completes them. Hook calls are
// recorded in order.
class ProbeApp : public ZuApp {
public:
    using Custom = std::function<void(ProbeApp&, const ZuService&)>;

    std::vector<std::string> calls;
    std::vector<int32_t> customRuns;
    std::vector<int32_t> hold;
    Custom onCustom;

    // Never the real server: a loopback port where nothing listens, unless a test says so.
    ProbeApp() { setServerHost("127.0.0.1:" + std::to_string(test::closedLoopbackPort())); }

    void finish(const ZuService& s) { validateService(s); }
    void finishCustom(int32_t id) { validateService(ZuService(ServiceCustom, id)); }

    std::string getServiceDescription(const ZuService& s) const override {
        if (s.kind == ServiceCustom) return "C" + std::to_string(s.customId);
        return ZuApp::getServiceDescription(s);
    }

protected:
    void invokeCustomService(const ZuService& service) override {
        customRuns.push_back(service.customId);
        if (onCustom) {
            onCustom(*this, service);
            return;
        }
        for (int32_t id : hold) {
            if (id == service.customId) return;
        }
        validateService(service);
    }
    void viewInit() override { calls.push_back("viewInit"); }
    void viewUpdate(float) override { calls.push_back("viewUpdate"); }
    void startViewShow() override { calls.push_back("startViewShow"); }
    void initLanguage() override { calls.push_back("initLanguage"); }
    void loadLanguage() override { calls.push_back("loadLanguage"); }
    void buildMainViews() override { calls.push_back("buildMainViews"); }
    void levelEndDialogPopup() override { calls.push_back("levelEndDialogPopup"); }
    void livesUpdate() override { calls.push_back("livesUpdate"); }
    void reloadShaders() override { calls.push_back("reloadShaders"); }
    void progressViewCreate() override { calls.push_back("progressViewCreate"); }
    void progressViewRemove() override {
        calls.push_back("progressViewRemove");
        // Nothing may still be running or waiting to run but parked web work on its way out.
        removedWithWorkLeft = getServicesInProgress() > 0;
        for (const auto& s : getServiceList()) removedWithWorkLeft |= !isWebService(s);
    }

public:
    bool removedWithWorkLeft = false;
};

// A clean engine, a writable directory of its own, the log captured, HTTP stopped after.
class AppTest : public ::testing::Test {
protected:
    // An exact binary fraction keeps virtual-time sums exact.
    static constexpr double kEpoch = 1700000000.0;

    AppTest() {
        headless.clock().set(kEpoch);
        eng::Files::get().reset();
        eng::Files::get().setWritableDir(dir.path());
        ZuUtilsTraceReset();
        gZuAppDidComeBackFromBackground = false;
        eng::Http::get().setTimeout(10);
    }
    ~AppTest() override {
        eng::Http::get().shutdown();
        eng::Http::get().setTimeout(eng::Http::kDefaultTimeout);
        eng::Stage::get().reset();
        eng::Files::get().reset();
        gZuAppDidComeBackFromBackground = false;
    }

    // Puts the application on stage with its per-frame update running, without its init.
    template <typename App>
    App* mount(const eng::Ref<App>& app) {
        eng::Stage::get().runScene(ZuApp::scene(app));
        app->scheduleUpdate();
        return app.get();
    }

    // Lets the HTTP client deliver answers, without moving the virtual clock, until at most
    // `inFlight` requests remain; false after five real seconds.
    static bool deliverAnswers(size_t inFlight = 0) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            eng::Http::get().poll();
            if (eng::Http::get().inFlight() <= inFlight) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    TempDir dir;
    LogCapture log;
    eng::headless::Headless headless;
};

// The services started so far, read from the trace history (the application traces every
// start with the service's description).
inline std::vector<std::string> startedFromTrace() {
    std::vector<std::string> out;
    for (const auto& f : ZuUtilsTraceHistory()) {
        if (f.function == "invokeService") out.push_back(f.detail);
    }
    return out;
}

// The kinds of a list of services, for readable comparisons.
inline std::vector<std::string> names(const std::vector<ZuService>& list) {
    std::vector<std::string> out;
    for (const auto& s : list) {
        out.push_back(s.kind == ServiceCustom ? "C" + std::to_string(s.customId)
                                              : ZuServiceKindName(s.kind));
    }
    return out;
}
template <typename Seq>
std::vector<std::string> namesOf(const Seq& seq) {
    return names(std::vector<ZuService>(seq.begin(), seq.end()));
}

// Decodes %XX escapes (what the server does with a query value or a form body).
inline std::string percentDecode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace apptest
