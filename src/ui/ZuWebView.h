#pragma once
// The host's web view and its address opener, reached through the platform bridge: the
// host class "com/tandorix/<app>/ZuWebView" hands out its current web view object, which
// is placed over a rectangle of the screen and given a text to load. A host without these
// methods shows nothing; each missing one is logged and the game goes on.
#include <string>

#include "engine/Object.h"

extern const char* const kZuWebViewJNIPakageName;

// Opens an address outside the game through the host's "openUrlJNI". Only http and https
// addresses are handed over; anything else is logged and dropped.
void ZuOpenUrl(const std::string& url);
bool ZuUrlIsWeb(const std::string& url);

// One host web view. It keeps nothing of its own: every call fetches the host's current
// web view object again. Going away removes the host's web view.
class ZuWebView : public eng::Counted {
public:
    static eng::Ref<ZuWebView> create();
    bool init() { return true; }
    ~ZuWebView() override;

    // Shows the web view over the rectangle (design points, top-left corner from the
    // screen's top-left) and loads `text` as its address.
    void showWebView(const std::string& text, float x, float y, float width, float height);
    void updateURL(const std::string& text);
    void removeWebView();

    // The rectangle in the host's pixels for a rectangle in design points.
    struct PixelRect {
        int x = 0, y = 0, width = 0, height = 0;
    };
    static PixelRect toHostPixels(float x, float y, float width, float height);

private:
    bool mRemoved = false;
};
