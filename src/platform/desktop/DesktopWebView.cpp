/*
 * The web view class's host methods work on one shared state: the options, the rectangle, the text
 * and the page node. displayWebView records the rectangle, and updateURL either hands an address
 * to the browser or stores the text and has showPage draw it. showPage splits the text with
 * pageBlocks, stacks the blocks as labels in a scroll view and adds that to the current scene. The
 * rectangle has to be set before the text, because displayWebView redraws only a page that is
 * already up.
 */
#include "platform/desktop/DesktopWebView.h"

#include <algorithm>
#include <cstring>

#include "engine/BitmapFont.h"
#include "engine/Host.h"
#include "engine/Log.h"
#include "engine/Sax.h"
#include "engine/ScrollView.h"
#include "engine/Shapes.h"
#include "engine/Stage.h"
#include "engine/TextLabel.h"
#include "platform/desktop/DesktopHost.h"

namespace eng::desktop {
namespace {

constexpr int64_t kWebViewId = 1;
// Above every screen and dialog of the game, as a host view over the game would be.
constexpr int kPageZOrder = 1 << 20;
constexpr int kPageTouchPriority = -100000;
const Color4 kPageBackground{252, 250, 244, 250};
const Color3 kHeadingColour{20, 98, 101};
const Color3 kTextColour{60, 52, 44};
// Lines per page height, and the margin as a share of the width.
constexpr float kLinesPerHeight = 17;
constexpr float kMinLinePoints = 11;
constexpr float kMarginShare = 0.05f;
constexpr float kHeadingScale = 1.15f;

struct WebViewState {
    WebViewOptions options;
    int x = 0, y = 0, width = 0, height = 0;  // pixels from the top-left corner
    bool placed = false;
    std::string text;
    // Set only while a page is up; displayWebView tests it to decide whether to redraw.
    Ref<Node> page;
};

// Never destroyed: a page still up at exit must not outlive the engine it belongs to.
WebViewState& state() {
    static WebViewState* s = new WebViewState;
    return *s;
}

void removePage() {
    WebViewState& s = state();
    if (s.page) {
        // The reference held in the state keeps the node alive until it has been detached.
        s.page->removeFromParent();
        s.page.reset();
    }
}

// Looking at the end of `out` rather than of this piece collapses runs that span calls: "a \n"
// followed by " b" gives "a b". Leading space is dropped, but one trailing space may remain for
// trim.
void appendCollapsed(std::string& out, const char* text, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        const bool space = c == ' ' || c == '\n' || c == '\r' || c == '\t';
        if (space) {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
}

void trim(std::string& text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    size_t start = 0;
    while (start < text.size() && text[start] == ' ') ++start;
    text.erase(0, start);
}

// Collects parser events into blocks. Elements other than `h` and `p` are ignored, so their text
// falls into the block being built.
class PageReader : public SaxDelegate {
public:
    std::vector<PageBlock> blocks;

    void startElement(const char* name, const char** attrs) override {
        (void)attrs;
        if (std::strcmp(name, "h") == 0 || std::strcmp(name, "p") == 0) {
            // Closing first saves loose text gathered so far as its own paragraph. It also resets
            // mCurrent, so the heading flag must be set afterwards.
            close();
            mOpen = true;
            mCurrent.heading = name[0] == 'h';
        }
    }
    void endElement(const char* name) override {
        if (std::strcmp(name, "h") == 0 || std::strcmp(name, "p") == 0) close();
    }
    void text(const char* text, size_t length) override {
        if (!mOpen) {
            // Loose text between blocks makes a paragraph of its own.
            mCurrent.heading = false;
        }
        appendCollapsed(mCurrent.text, text, length);
        mOpen = true;
    }
    void close() {
        trim(mCurrent.text);
        // Dropping empty blocks keeps the indentation between elements from becoming blank
        // paragraphs.
        if (!mCurrent.text.empty()) blocks.push_back(mCurrent);
        mCurrent = PageBlock{};
        mOpen = false;
    }

private:
    PageBlock mCurrent;
    bool mOpen = false;
};

// Single line breaks join with a space and blank lines end a paragraph: "a\nb\n\nc" gives "a b"
// and "c".
std::vector<PageBlock> plainBlocks(const std::string& text) {
    std::vector<PageBlock> out;
    std::string current;
    size_t pos = 0;
    // Reaching pos equal to the size handles a last empty line; end is then the size too, so pos
    // moves past it and the loop stops.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const bool blank = line.find_first_not_of(" \t") == std::string::npos;
        if (blank) {
            trim(current);
            if (!current.empty()) out.push_back({false, current});
            current.clear();
        } else {
            if (!current.empty()) current += ' ';
            appendCollapsed(current, line.data(), line.size());
        }
        pos = end + 1;
    }
    trim(current);
    if (!current.empty()) out.push_back({false, current});
    return out;
}

// Builds the page over the rectangle, replacing any page shown before.
void showPage() {
    WebViewState& s = state();
    // The old page goes before any check, so a failure below leaves no page rather than an
    // outdated one.
    removePage();
    Scene* scene = Stage::get().scene();
    if (!scene || !s.placed || s.width <= 0 || s.height <= 0) return;
    Ref<BitmapFont> font = FontStore::get().load(s.options.font);
    if (!font || font->lineHeight() <= 0) {
        log("Desktop web view: no font \"%s\" to show the page with", s.options.font.c_str());
        return;
    }
    const Stage& stage = Stage::get();
    const float frameHeight = stage.frameSize().height;
    // The rectangle counts y down from the top, the frame counts it up from the bottom. With a
    // frame 600 high, y 100 and height 200, the edges are 300 and 500.
    const Vec2 low = stage.sceneFromFrame({static_cast<float>(s.x), frameHeight - s.y - s.height});
    const Vec2 high = stage.sceneFromFrame({static_cast<float>(s.x + s.width), frameHeight - s.y});
    const Size size(high.x - low.x, high.y - low.y);
    if (size.width <= 0 || size.height <= 0) return;

    Ref<Node> page = Node::create();
    page->setContentSize(size);
    page->setPosition(low);
    page->addChild(ColorRect::create(kPageBackground, size));

    // A page 340 points high gets lines of 20; one of 170 would get 10 and is raised to 11.
    const float linePoints = std::max(kMinLinePoints, size.height / kLinesPerHeight);
    const float margin = size.width * kMarginShare;
    const float textWidth = size.width - 2 * margin;
    Ref<Node> container = Node::create();
    std::vector<Ref<TextLabel>> labels;
    float total = margin;
    for (const PageBlock& block : pageBlocks(s.text)) {
        const float scale = linePoints * (block.heading ? kHeadingScale : 1) / font->lineHeight();
        // The label is scaled after wrapping, so the wrap width is divided by the scale: at 0.5, a
        // 300-point column wraps at 600 and is drawn 300 wide.
        Ref<TextLabel> label = TextLabel::create(block.text, font, textWidth / scale);
        label->setScale(scale);
        label->setAnchor({0, 1});
        label->setColor(block.heading ? kHeadingColour : kTextColour);
        // Headings after the first block get extra space above: with 20-point lines, 12 on top of
        // the usual 10.
        total += (block.heading && !labels.empty() ? linePoints * 0.6f : 0);
        // The full height is not known yet, so labels are placed downwards from zero and shifted
        // up once it is.
        label->setPosition(margin, -total);
        total += label->contentSize().height * scale + linePoints * 0.5f;
        labels.push_back(label);
    }
    total += margin;
    container->setContentSize({size.width, total});
    for (const Ref<TextLabel>& label : labels) {
        // With a total of 500, a label at -20 moves to 480, which is 20 below the container's top.
        label->setPosition(label->position().x, total + label->position().y);
        container->addChild(label);
    }
    Ref<ScrollView> scroll = ScrollView::create(size, container);
    scroll->setDirection(ScrollDirection::Vertical);
    scroll->setContentSize({size.width, total});
    scroll->setTouchPriority(kPageTouchPriority);
    scroll->setSwallowsTouches(true);
    // The page starts at its top.
    scroll->setContentOffset(scroll->minContainerOffset());
    page->addChild(scroll);
    scene->addChild(page, kPageZOrder);
    s.page = page;
}

void updateUrl(const std::string& text) {
    WebViewState& s = state();
    if (isOpenableUrl(text)) {
        // An address replaces whatever page was showing, so that page does not stay over the game.
        removePage();
        openUrl(text, s.options.opener);
        return;
    }
    // Kept so that displayWebView can rebuild the page for a new rectangle.
    s.text = text;
    showPage();
}

}  // namespace

std::vector<PageBlock> pageBlocks(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    if (text[first] != '<') return plainBlocks(text);
    PageReader reader;
    SaxParser parser(reader);
    // A parse failure discards the blocks read so far and shows the whole text, tags included.
    if (!parser.parse(text.data(), text.size())) return plainBlocks(text);
    // Loose text after the last element has no end tag to store it.
    reader.close();
    return reader.blocks;
}

Node* webViewPage() {
    // A borrowed pointer, not to be kept once the page is removed or rebuilt.
    return state().page.get();
}

void registerWebViewMethods(const WebViewOptions& options) {
    Host& host = Host::get();
    // This must precede the state reset, which would drop the reference but leave the node in the
    // scene.
    removePage();
    state() = WebViewState{};
    state().options = options;
    host.registerMethod(kWebViewClass, "getZuWebView", "()Ljava/lang/Object;",
                        [](const HostArgs&) { return HostValue{HostObject{kWebViewClass, kWebViewId}}; });
    host.registerInstanceMethod(kWebViewClass, "displayWebView", "(IIII)V", [](const HostArgs& a) {
        WebViewState& s = state();
        // Instance calls carry the object in a[0], so four numbers need five arguments; a shorter
        // call changes nothing.
        if (a.size() < 5) return HostValue{};
        s.x = static_cast<int>(hostLong(a[1]));
        s.y = static_cast<int>(hostLong(a[2]));
        s.width = static_cast<int>(hostLong(a[3]));
        s.height = static_cast<int>(hostLong(a[4]));
        s.placed = true;
        if (s.page) showPage();
        return HostValue{};
    });
    host.registerInstanceMethod(kWebViewClass, "updateURL", "(Ljava/lang/String;)V",
                                [](const HostArgs& a) {
                                    updateUrl(a.size() > 1 ? hostString(a[1]) : std::string());
                                    return HostValue{};
                                });
    host.registerInstanceMethod(kWebViewClass, "removeWebView", "()V", [](const HostArgs&) {
        removePage();
        // Until displayWebView places the view again, a new text is stored but not drawn.
        state().placed = false;
        state().text.clear();
        return HostValue{};
    });
}

}  // namespace eng::desktop
