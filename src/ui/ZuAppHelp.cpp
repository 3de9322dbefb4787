// The help dialog: three pages of a text and a picture, turned by its button, which reads
// "Ok" on the last one. The first page shows the version, and a tap on its picture reveals
// the installation's device identifier (what a player reads out to support).
#include "engine/Menu.h"
#include "ui/ZuApp.h"
#include "utils/ZuUtilsTrace.h"

namespace {

// Builds the help dialog once and then swaps its contents in place. helpAction opens the dialog
// with page one and wires two callbacks: the picture's, which reveals the hidden device label, and
// the button's, which runs helpActionStep. Both handlers work through the mHelp references and the
// helpStep counter, so helpAction has to run first to set them.
constexpr const char* kTraceFile = "ui/ZuAppHelp";
constexpr int kHelpLastStep = 3;
const eng::Vec2 kThirds{1, 3};
const char* const kHelpTexts[kHelpLastStep] = {"help_1", "help_2", "help_3"};
const char* const kHelpPictures[kHelpLastStep] = {"aide_tuto1.png", "aide_tuto2.png",
                                                  "aide_tuto3.png"};

}  // namespace

void ZuApp::helpAction(eng::Node* sender) {
    (void)sender;
    ZuTraceScope trace(kTraceFile, "helpAction");
    closeDialogView();
    initDialogView();
    initDialogBgView("aide_fond.png", "how_to_play", {0, 0});
    // Counts pages from 1 while the arrays count from 0, so helpStep is also the index of the page
    // that follows the one on screen.
    helpStep = 1;
    ZuDialog* dialog = topDialog();
    if (!dialog || !dialog->content) return;
    eng::Node* content = dialog->content.get();
    mHelpText = createLabel(content, {0.1f, 0.5f}, {0.8f, 0.5f}, kThirds, kHelpTexts[0], ZuLabelCenter,
                            false, false, 3);
    setLabelColor(mHelpText.get(), mColorBlue);
    mHelpImage = createButton(content, {0.1f, 1}, {0.8f, 1}, kThirds, kHelpPictures[0]);
    if (mHelpImage) {
        mHelpImage->setCallback([this](eng::MenuItem* s) { helpActionShowExtra(s); });
    }
    mHelpVersionLabel = createLabel(content, {0.1f, 2}, {0.8f, 0.2f}, kThirds,
                                    "Version: " + getServiceParam(ServiceParam::version),
                                    ZuLabelCenter, false, false, 0);
    setLabelColor(mHelpVersionLabel.get(), mColorBlue);
    mHelpDeviceLabel = createLabel(content, {0.1f, 2.2f}, {0.8f, 0.1f}, kThirds,
                                   getServiceParam(ServiceParam::device_id), ZuLabelCenter, false,
                                   false, 0);
    setLabelColor(mHelpDeviceLabel.get(), mColorBlue);
    // Built hidden with the rest of page one, so the tap on the picture only has to fade it in.
    nodeHide(mHelpDeviceLabel.get());
    eng::MenuItem* next = createButton(content, {0.15f, 4.8f}, {0.7f, 0.8f}, {1, 6}, "aide_bouton.png");
    if (next) {
        ZuNodeSetName(next, "help_next");
        next->setCallback([this](eng::MenuItem* s) { helpActionStep(s); });
        mHelpNextLabel =
            createLabel(next, {0, 0.15f}, {1, 0.7f}, {1, 1}, "next", ZuLabelCenter, false, true, 0);
        dialog->mainButton = next;
    }
    showDialogView(true);
}

void ZuApp::helpActionShowExtra(eng::Node* sender) {
    (void)sender;
    // The visibility test keeps a second tap from starting the fade again.
    if (mHelpDeviceLabel && !mHelpDeviceLabel->visible()) nodeFadeIn(mHelpDeviceLabel.get(), 1);
}

void ZuApp::helpActionStep(eng::Node* sender) {
    (void)sender;
    ZuTraceScope trace(kTraceFile, "helpActionStep", helpStep);
    ZuDialog* dialog = topDialog();
    // On the last page, or when the dialog or its content is gone, the tap closes instead of
    // turning. Past this test helpStep is 1 or 2, which keeps the array index below in range.
    if (helpStep >= kHelpLastStep || !dialog || !dialog->content) {
        mHelpText.reset();
        mHelpImage.reset();
        mHelpNextLabel.reset();
        closeDialogView();
        ++helpStep;
        return;
    }
    eng::Node* content = dialog->content.get();
    // The button and its label are not in this list because they stay for every page. The version
    // and device labels are not rebuilt, so they appear on page one only.
    for (eng::Ref<eng::MenuItem>* old : {&mHelpText, &mHelpImage, &mHelpVersionLabel, &mHelpDeviceLabel}) {
        if (*old) nodeDestroy(old->get());
        old->reset();
    }
    const int page = helpStep;  // the next page's index
    mHelpText = createLabel(content, {0.1f, 0.25f}, {0.8f, 0.5f}, kThirds, kHelpTexts[page],
                            ZuLabelCenter, false, false, 3);
    setLabelColor(mHelpText.get(), mColorBlue);
    mHelpImage = createImage(content, {0.12f, 0}, {0.76f, 1}, {1, 1}, kHelpPictures[page]);
    // Turning from page two, helpStep is 2 and 2 + 1 equals 3, so the label changes as page three
    // appears.
    if (helpStep + 1 == kHelpLastStep && mHelpNextLabel) setLabelText(mHelpNextLabel.get(), "Ok");
    ++helpStep;
}
