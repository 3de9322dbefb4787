// Addresses and pages handed to the host: only web addresses leave the game, and the web
// view is placed, loaded and taken away through the host's web view object.
#include "ui/ZuWebView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Host.h"
#include "engine/Log.h"
#include "engine/Stage.h"
#include "platform/headless/Headless.h"
#include "ui/ZuTrack.h"

namespace {

// Stands in for the host by registering recorders under its method names, so each test compares
// what crossed the boundary with what was asked for. The constructor hooks up address opening,
// which fills `opened`; the web view methods fill `calls` and exist only once a test calls
// registerWebView().
class WebView : public ::testing::Test {
protected:
    WebView() {
        eng::Host::get().reset();
        eng::Host::get().setLogMisses(false);
        // Registered without an instance, so the address is argument 0; the instance methods below
        // receive their object there instead.
        eng::Host::get().registerMethod(ZuGetJNIBaseUrl(), "openUrlJNI", "(Ljava/lang/String;)V",
                                        [this](const eng::HostArgs& a) {
                                            opened.push_back(eng::hostString(a.at(0)));
                                            return eng::HostValue{};
                                        });
    }
    // The registered callbacks capture `this`; the destructor body runs while `opened` and `calls`
    // still exist.
    ~WebView() override { eng::Host::get().reset(); }

    // Left to the test to call, because one test needs a host that has no web view.
    void registerWebView() {
        eng::Host& host = eng::Host::get();
        const eng::HostObject view{kZuWebViewJNIPakageName, 7};
        host.registerMethod(kZuWebViewJNIPakageName, "getZuWebView", "()Ljava/lang/Object;",
                            [view](const eng::HostArgs&) { return eng::HostValue{view}; });
        // Builds one recorder per method. The returned lambda copies `name` and `this`, so it
        // outlives this function; a call with no arguments beyond the object records the bare
        // name, with no trailing space.
        auto record = [this](const char* name) {
            return [this, name](const eng::HostArgs& a) {
                std::string line = name;
                // The first argument is the object the method is called on.
                for (size_t i = 1; i < a.size(); ++i) line += " " + eng::hostString(a[i]);
                calls.push_back(line);
                return eng::HostValue{};
            };
        };
        host.registerInstanceMethod(kZuWebViewJNIPakageName, "displayWebView", "(IIII)V",
                                    record("displayWebView"));
        host.registerInstanceMethod(kZuWebViewJNIPakageName, "updateURL", "(Ljava/lang/String;)V",
                                    record("updateURL"));
        host.registerInstanceMethod(kZuWebViewJNIPakageName, "removeWebView", "()V",
                                    record("removeWebView"));
    }

    eng::headless::Headless headless;
    std::vector<std::string> opened;
    std::vector<std::string> calls;
};

TEST_F(WebView, OnlyWebAddressesReachTheHost) {
    struct Case {
        const char* url;
        bool opened;
    };
    // The upper-case scheme must pass with its spelling untouched, while "httpx" shows that merely
    // starting with "http" is not enough.
    const Case cases[] = {
        {"https://example.org/help", true},  {"http://example.org/", true},
        {"HTTPS://example.org/", true},      {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},      {"market://details?id=x", false},
        {"", false},                         {"httpx://example.org", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // Cleared per case, or the count would include addresses opened by earlier cases.
        opened.clear();
        ZuOpenUrl(c.url);
        EXPECT_EQ(opened.size(), c.opened ? 1u : 0u);
        if (c.opened && !opened.empty()) EXPECT_EQ(opened[0], c.url);
    }
}

TEST_F(WebView, IsPlacedLoadedAndRemovedOnce) {
    registerWebView();
    {
        // The inner scope drops this reference before the calls are counted, so a second removal
        // on destruction would show up as a fourth entry.
        eng::Ref<ZuWebView> view = ZuWebView::create();
        ASSERT_NE(view, nullptr);
        view->showWebView("<page><p>Hello</p></page>", 10, 20, 100, 50);
        view->removeWebView();
    }
    ASSERT_EQ(calls.size(), 3u);
    // Only the start of the line is compared: the method name and the space before its first
    // argument, not the placement numbers.
    EXPECT_EQ(calls[0].rfind("displayWebView ", 0), 0u) << calls[0];
    EXPECT_EQ(calls[1], "updateURL <page><p>Hello</p></page>");
    // Removed by the call; going away does not remove it again.
    EXPECT_EQ(calls[2], "removeWebView");
}

TEST_F(WebView, AHostWithoutAWebViewShowsNothingAndGoesOn) {
    std::vector<std::string> lines;
    // The sink writes into the local `lines`, so the old one is put back before the function ends,
    // but after the view's scope closes.
    const eng::LogSink old = eng::setLogSink([&](const std::string& l) { lines.push_back(l); });
    {
        eng::Ref<ZuWebView> view = ZuWebView::create();
        ASSERT_NE(view, nullptr);
        view->showWebView("terms", 0, 0, 10, 10);
    }
    eng::setLogSink(old);
    EXPECT_TRUE(calls.empty());
    bool told = false;
    // One matching line is enough; other log lines do not matter.
    for (const std::string& l : lines) told |= l.find("displayWebView is undefined") != std::string::npos;
    EXPECT_TRUE(told);
}

}  // namespace
