/*
 * Drives the host's web view and address opener over the platform bridge. Each web view call first
 * asks the host for its current view object, then looks up the instance method on it; if either is
 * missing the call does nothing and a line is logged. Showing turns design points into host
 * pixels, places the view and then sends the address, while mRemoved keeps removal to one host
 * call per showing. Opening an address outside the game needs no view object, only a web scheme.
 */
#include "ui/ZuWebView.h"

#include <cctype>
#include <optional>

#include "engine/Host.h"
#include "engine/Log.h"
#include "engine/Stage.h"
#include "ui/ZuTrack.h"

const char* const kZuWebViewJNIPakageName = "com/tandorix/morselmaw/ZuWebView";

namespace {

constexpr const char* kOpenUrlMethod = "openUrlJNI";
constexpr const char* kStringArgVoid = "(Ljava/lang/String;)V";

std::optional<eng::HostObject> getZuWebView() {
    eng::Host& host = eng::Host::get();
    const eng::HostMethod* method =
        host.findMethod(kZuWebViewJNIPakageName, "getZuWebView", "()Ljava/lang/Object;");
    if (!method) return std::nullopt;
    eng::log("jni:getZuWebView have.");
    const eng::HostValue value = host.call(method);
    // A result that is not an object counts as no web view, just like a missing method.
    if (const auto* object = std::get_if<eng::HostObject>(&value)) return *object;
    return std::nullopt;
}

// Calls an instance method of the host's current web view; false when it is missing.
bool callWebView(const char* name, const char* signature, const eng::HostArgs& args) {
    const std::optional<eng::HostObject> view = getZuWebView();
    if (!view) return false;
    eng::Host& host = eng::Host::get();
    const eng::HostMethod* method = host.findInstanceMethod(*view, name, signature);
    if (!method) return false;
    host.callOn(method, *view, args);
    return true;
}

bool startsWithNoCase(const std::string& text, const char* prefix) {
    size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= text.size()) return false;
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

}  // namespace

bool ZuUrlIsWeb(const std::string& url) {
    return startsWithNoCase(url, "http://") || startsWithNoCase(url, "https://");
}

void ZuOpenUrl(const std::string& url) {
    if (!ZuUrlIsWeb(url)) {
        eng::log("ZuOpenUrl: not opening \"%.200s\": only http and https addresses are opened",
                 url.c_str());
        return;
    }
    eng::Host& host = eng::Host::get();
    const eng::HostMethod* method = host.findMethod(ZuGetJNIBaseUrl(), kOpenUrlMethod, kStringArgVoid);
    if (!method) return;
    host.call(method, {url});
}

eng::Ref<ZuWebView> ZuWebView::create() {
    auto view = eng::make<ZuWebView>();
    if (!view->init()) return nullptr;
    return view;
}

ZuWebView::~ZuWebView() {
    removeWebView();
}

ZuWebView::PixelRect ZuWebView::toHostPixels(float x, float y, float width, float height) {
    const eng::Stage& stage = eng::Stage::get();
    const eng::Size frame = stage.frameSize();
    const eng::Size design = stage.designSize();
    const float sx = stage.scaleX() > 0 ? stage.scaleX() : 1;
    const float sy = stage.scaleY() > 0 ? stage.scaleY() : 1;
    // The frame measured in design points; half of what exceeds the design size is the margin
    // beside the design area. With an 800 x 960 frame, a 320 x 480 design and scale 2, `seen` is
    // 400 x 480, the offset (40, 0) and r 0.5, so x = 10 becomes pixel 100 and a width of 100
    // becomes 200.
    const eng::Size seen(frame.width / sx, frame.height / sy);
    const eng::Vec2 offset((seen.width - design.width) / 2, (seen.height - design.height) / 2);
    const float r = frame.height > 0 ? design.height / frame.height : 1;
    PixelRect out;
    out.x = static_cast<int>((x + offset.x) / r);
    out.y = static_cast<int>((y + offset.y) / r);
    out.width = static_cast<int>(width / r);
    out.height = static_cast<int>(height / r);
    return out;
}

void ZuWebView::showWebView(const std::string& text, float x, float y, float width,
                            float height) {
    const PixelRect rect = toHostPixels(x, y, width, height);
    eng::log("jni:showWebView 1.");
    eng::log("jni:showWebView 2.");
    // Cleared before the host is called, so a later removal reaches the host even if placing the
    // view failed.
    mRemoved = false;
    if (!callWebView("displayWebView", "(IIII)V",
                     {long{rect.x}, long{rect.y}, long{rect.width}, long{rect.height}})) {
        eng::log("jni:displayWebView is undefined.");
    }
    updateURL(text);
}

void ZuWebView::updateURL(const std::string& text) {
    if (!callWebView("updateURL", kStringArgVoid, {text})) eng::log("jni:updateURL is undefined.");
}

void ZuWebView::removeWebView() {
    if (mRemoved) return;
    // Set before the call, so a missing host method is logged once and not tried again until the
    // next showWebView.
    mRemoved = true;
    if (!callWebView("removeWebView", "()V", {})) eng::log("jni:removeWebView is undefined.");
}
