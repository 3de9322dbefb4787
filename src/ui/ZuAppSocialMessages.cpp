// The messages dialog: what friends sent (lives, messages), each row ticked, collected in
// one go; and the lives dialog's social button (connect, or ask friends for lives).
#include <algorithm>

#include "engine/Menu.h"
#include "engine/ScrollView.h"
#include "ui/ZuApp.h"
#include "ui/ZuTrack.h"
#include "utils/ZuUtilsTrace.h"

namespace {

constexpr const char* kTraceFile = "ui/ZuAppSocialMessages";
constexpr const char* kCheck = "envoi_vies_coche_ligne.png";
constexpr int kTagSelectAll = -1;
constexpr int kTagCollect = -2;
constexpr double kLivesButtonDelay = 0.5;
// The outline of the lives dialog's invitation: near black, the only rim its blue button lets
// stand out.
const eng::Color3 kInviteRim{10, 16, 40};

// The server's words on one line: a label wraps at its box's width, and a row's box is low.
std::string oneLine(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == ' ') {
            out += "\xc2\xa0";
        } else {
            out += c;
        }
    }
    return out;
}

void setChecked(ZuRequest& r, bool on) {
    r.selected = on;
    if (r.checkNode) r.checkNode->setVisible(on);
}

}  // namespace

void ZuApp::msgAction(eng::Node* sender) {
    (void)sender;
    ZuTrack("msgAction", "", "");
    ZuTraceScope trace(kTraceFile, "msgAction");
    requests.clear();
    eng::ScrollView* scroll = socialDialogFrame(
        "mRequestsScrollView", "Messages", "messages_logo messages.png", "mRequestsAllCheck",
        "toCollect", [this](eng::MenuItem* s) { msgItemAction(s); });
    ZuDialog* dialog = topDialog();
    if (!dialog) return;
    if (dialog->titleNode) {
        ZuNodeSetName(dialog->titleNode.get(), "envoi_vies_title_msg");
        nodeApplyLayout(dialog->titleNode.get(), true, false);
    }
    if (dialog->closeButton) {
        dialog->closeButton->setCallback([this](eng::MenuItem* s) { msgActionQuit(s); });
    }
    mRequestsScrollView = scroll;
    mRequestsAllCheck = ZuNodeGetByName("mRequestsAllCheck");
    queueService(ServiceWebRequests);
}

void ZuApp::webRequestsUpdated(bool failed, bool hadRows) {
    if (!mRequestsScrollView) return;
    if (failed) {
        socialListError(mRequestsScrollView.get());
        return;
    }
    // Only the dialog's own request builds rows; a later refresh leaves them as they are.
    if (hadRows) return;
    ZuTraceScope trace(kTraceFile, "webRequestsUpdated");
    hideDialogSpinner();
    eng::Node* container = mRequestsScrollView->container();
    if (!container) return;
    for (size_t i = 0; i < requests.size(); ++i) {
        ZuRequest& r = requests[i];
        eng::MenuItem* row = createButton(container, "envoi_vies_ligne_tableau.png");
        if (!row) continue;
        row->setTag(static_cast<int>(i));
        row->setCallback([this](eng::MenuItem* s) { msgItemAction(s); });
        ZuNodeSetName(row, "mRequestsScrollViewButton");
        const std::string picture = socialPicture(r.photo, r.pictureFile);
        eng::MenuItem* check = createImage(row, kCheck);
        ZuNodeSetName(check, "envoi_vies_slot_check");
        r.checkNode = check;
        setChecked(r, true);
        eng::MenuItem* image = createImage(row, picture);
        ZuNodeSetName(image, "envoi_vies_slot_picture");
        r.pictureNode = picture == r.pictureFile ? nullptr : image;
        ZuNodeSetName(createImage(row, "gamestart_cadre_joueur.png"), "envoi_vies_slot_picture_frame");
        eng::MenuItem* title = createLabel(row, "", ZuLabelCenter, false, false, 1);
        setLabelText(title, oneLine(r.title), false);
        setLabelColor(title, mColorTeal);
        ZuNodeSetName(title, "envoi_vies_slot_title");
        eng::MenuItem* description = createLabel(row, "", ZuLabelCenter, false, false, 1);
        setLabelText(description, oneLine(r.description), false);
        setLabelColor(description, mColorBlue);
        ZuNodeSetName(description, "envoi_vies_slot_description");
        ZuNodeSetName(createImage(row, r.type == ZuRequest::kTypeMessage ? "messages_picto message.png"
                                                                         : "envoi_vies_icone_vie.png"),
                      "envoi_vies_slot_icon");
        nodeApplyLayout(row, true, false);
        nodeFadeIn(row, 1);
    }
    nodeApplyLayout(mRequestsScrollView.get(), true, false);
    ZuNodeFitScrollContentSize(mRequestsScrollView.get());
    if (mRequestsAllCheck) mRequestsAllCheck->setVisible(true);
}

void ZuApp::msgItemAction(eng::Node* sender) {
    if (!sender) return;
    const int tag = sender->tag();
    if (tag == kTagCollect) {
        // The ticked rows are read, and their lives given, when the service starts.
        queueService(ServiceWebRequestsClick);
        return;
    }
    if (tag == kTagSelectAll) {
        const bool select = !(mRequestsAllCheck && mRequestsAllCheck->visible());
        if (mRequestsAllCheck) mRequestsAllCheck->setVisible(select);
        for (auto& r : requests) setChecked(r, select);
        return;
    }
    if (tag < 0 || static_cast<size_t>(tag) >= requests.size()) return;
    ZuRequest& r = requests[static_cast<size_t>(tag)];
    setChecked(r, !r.selected);
    const bool all = std::all_of(requests.begin(), requests.end(),
                                 [](const ZuRequest& x) { return x.selected; });
    if (mRequestsAllCheck) mRequestsAllCheck->setVisible(all);
}

void ZuApp::msgActionQuit(eng::Node* sender) {
    (void)sender;
    requests.clear();
    mRequestsScrollView.reset();
    mRequestsAllCheck.reset();
    closeDialogView();
}

void ZuApp::updateLivesDialog() {
    eng::Node* box = ZuNodeGetByName("livesDialog");
    // Only while the lives dialog is the one on top (not while it slides away).
    ZuDialog* top = topDialog();
    if (!box || !top || top->content.get() != box) return;
    eng::MenuItem* made = nullptr;
    if (!socialLinked()) {
        if (ZuNodeGetByName("livesDialogConnectAndInviteButton")) return;
        made = createButton(box, "startup_connexion_facebook.png");
        if (!made) return;
        ZuNodeSetName(made, "livesDialogConnectAndInviteButton");
        // Outlined near black: the button's mid blue leaves a shadow's thin rim too faint for
        // words this small.
        setLabelColor(createLabel(made, {2.5f, 2.5f}, {7.2f, 6}, {10, 10}, "invite_friends_button",
                                  ZuLabelCenter, true, false, 1),
                      kInviteRim);
        made->setCallback([this](eng::MenuItem* s) { fbConnectDialogAction(s); });
    } else {
        if (ZuNodeGetByName("livesDialogConnectAndInviteButton")) {
            // Linked from this dialog: the friends to ask come next, not a success dialog.
            askLivesAction(nullptr);
            return;
        }
        if (ZuNodeGetByName("livesDialogInviteButton")) return;
        made = createButton(box, "invite_your_friends.png");
        if (!made) return;
        ZuNodeSetName(made, "livesDialogInviteButton");
        createButton(made, {0, 0}, {2, 1}, {10, 1}, "messages_logo messages.png");
        createLabel(made, {2, 2.5f}, {7.6f, 6}, {10, 10}, "invite_friends_button", ZuLabelCenter,
                    false, true, 1);
        made->setCallback([this](eng::MenuItem* s) { askLivesAction(s); });
    }
    nodeApplyLayout(made, true, false);
    animatePopupandBreatheWithDelay(made, kLivesButtonDelay);
}
