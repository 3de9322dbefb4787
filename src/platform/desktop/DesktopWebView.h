#pragma once
// The desktop host's web view, under the game's web view class: the game places it over a
// rectangle of the screen and hands it a text to load. An http or https address goes to
// the system browser (as "openUrlJNI" does); anything else is a page the game ships (the
// terms and the privacy policy), drawn in the window itself as scrolling text over the
// rectangle, so it reads the same with or without a browser and without a network.
//   "getZuWebView"   static   "()Ljava/lang/Object;"  the one web view object
//   "displayWebView" instance "(IIII)V"               x, y, width, height in pixels from
//                                                     the window's top-left corner
//   "updateURL"      instance "(Ljava/lang/String;)V" loads an address or shows a page
//   "removeWebView"  instance "()V"                   takes the page away
// A page is XML (`page` holding `h` headings and `p` paragraphs) or plain text. Main thread.
#include <string>
#include <vector>

#include "engine/Node.h"

namespace eng::desktop {

inline constexpr const char* kWebViewClass = "com/tandorix/morselmaw/ZuWebView";

struct WebViewOptions {
    std::string opener = "xdg-open";
    std::string font = "FontRaw.fnt";  // the page's text, through the asset search path
};

void registerWebViewMethods(const WebViewOptions& options = {});

// One block of a page: a heading or a paragraph.
struct PageBlock {
    bool heading = false;
    std::string text;
};
// The blocks of a page text: the `h` and `p` elements of an XML page in order (other
// elements' text joins the paragraph around them), or the paragraphs of plain text split at
// blank lines. Malformed XML shows as plain text rather than not at all.
std::vector<PageBlock> pageBlocks(const std::string& text);

// The page on screen now (tests), or nullptr.
Node* webViewPage();

}  // namespace eng::desktop
