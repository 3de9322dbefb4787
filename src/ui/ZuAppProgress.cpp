// The start-up progress count: the share of start-up services completed (or parked),
// shown as a bar that fills by at most 2 % a frame and goes once it is full.
#include <algorithm>
#include <cmath>

#include "ui/ZuApp.h"
#include "utils/ZuString.h"

namespace {
constexpr double kProgressStepPerFrame = 0.02;
}

void ZuApp::progressActivate() {
    if (!progressActive) {
        progressActive = true;
        progressViewCreate();
    }
    progressTotal = 0;
    progressDone = 0;
    progressShown = 0;
    // The bar's own step, counted done when the main views are built.
    progressAddStep();
}

void ZuApp::progressAddStep() {
    if (!progressActive) return;
    ++progressTotal;
    progressUpdate();
}

void ZuApp::progressValidateStep() {
    if (!progressActive) return;
    progressDone = std::min(progressDone + 1, progressTotal);
    progressUpdate();
}

void ZuApp::progressUpdate() {
    if (!progressActive) return;
    const double target =
        progressTotal > 0 ? std::min(1.0, static_cast<double>(progressDone) / progressTotal) : 0;
    if (target > progressShown)
        progressShown = std::min(progressShown + kProgressStepPerFrame, target);
    progressViewUpdate(progressShown);
    if (progressShown >= 1.0) progressDeactivate();
}

void ZuApp::progressDeactivate() {
    progressDone = progressTotal;
    if (progressActive) {
        progressActive = false;
        progressViewRemove();
    }
    const auto nodes = std::move(progressPopupNodes);
    progressPopupNodes.clear();
    for (const auto& node : nodes) progressPopupNodeShow(node.get());
}

void ZuApp::progressAddPopupNode(const eng::Ref<eng::Node>& node) {
    if (!node) return;
    if (!progressActive) {
        progressPopupNodeShow(node.get());
        return;
    }
    node->setVisible(false);
    progressPopupNodes.push_back(node);
}

void ZuApp::progressPopupNodeShow(eng::Node* node) {
    animatePopupandBreathe(node);
}

std::string ZuApp::getProgressLabelText() const {
    // A hair above the product keeps 0.58 from reading as 57 %.
    return ZuStringConvert(static_cast<long>(std::floor(progressShown * 100 + 1e-9))) + "%";
}
