// The start-up progress bar's views: a background, the fill inside an inverted clipper
// whose stencil covers the part not yet done, and the percentage. The count behind them is
// ZuAppProgress.cpp.
#include "engine/Menu.h"
#include "ui/ZuApp.h"

namespace {

constexpr const char* kProgressView = "mProgressView";
constexpr const char* kProgressFull = "mProgressFull";
constexpr const char* kProgressLabel = "mProgressLabel";

// The stencil hides the fill from the done share onwards; it follows the fill's size,
// which a turn of the screen may have changed.
void placeMask(eng::Node* fill, eng::Node* mask, double shown) {
    const eng::Size s = fill->contentSize();
    const eng::Vec2 p = fill->position();
    mask->setContentSize(s);
    mask->setPosition(p.x + s.width * static_cast<float>(shown - 0.5), p.y - s.height * 0.5f);
}

}  // namespace

bool ZuApp::progressNodeLayout(eng::Node* node) {
    if (ZuNodeGetName(node) != kProgressView) return false;
    if (mIsPortrait) {
        ZuNodeSetMetrixAndLayout(node, {0.15f, 0.85f}, {0.7f, 0.05f}, {1, 1});
    } else {
        ZuNodeSetMetrixAndLayout(node, {0.3f, 0.86f}, {0.4f, 0.07f}, {1, 1});
    }
    return true;
}

void ZuApp::progressViewCreate() {
    if (progressView) return;
    eng::MenuItem* bar = createImage(this, "progressBg.png");
    if (!bar) return;
    ZuNodeSetName(bar, kProgressView);
    nodeApplyLayout(bar, false, false);
    eng::MenuItem* fill = createImage(bar, "progressFg.png");
    eng::Node* mask = nodeConvertToClipper(fill, bar);
    ZuNodeSetName(fill->parent(), kProgressFull);
    eng::MenuItem* label = createLabel(bar, "0%", ZuLabelCenter, true, false, 1);
    ZuNodeSetName(label, kProgressLabel);
    progressView = bar;
    progressFill = fill;
    progressClip = fill->parent();
    progressMask = mask;
    progressLabel = label;
    if (mask) placeMask(fill, mask, 0);
}

void ZuApp::progressViewUpdate(double shown) {
    if (!progressView || !progressFill || !progressMask) return;
    placeMask(progressFill.get(), progressMask.get(), shown);
    const std::string text = getProgressLabelText();
    if (getLabelText(progressLabel.get()) != text) setLabelText(progressLabel.get(), text, false);
}

void ZuApp::progressViewRemove() {
    if (!progressView) return;
    eng::Ref<eng::Node> bar = std::move(progressView);
    progressFill.reset();
    progressClip.reset();
    progressMask.reset();
    progressLabel.reset();
    nodeFadeOutAndDestroy(bar.get());
}
