// Sending lives to friends and asking them for lives: the friend dialog with its grid of
// check marks, and the invitation the host's network dialog sends, which the game server
// records.
#include <algorithm>

#include "engine/Menu.h"
#include "engine/ScrollView.h"
#include "ui/ZuApp.h"
#include "ui/ZuBridge.h"
#include "ui/ZuScrollView.h"
#include "ui/ZuTrack.h"
#include "utils/ZuUtilsTrace.h"

namespace {

// Runs the dialogs in which the player picks friends to send lives to or to ask for lives. Opening
// one empties friends, builds the frame and queues a web service; webFriendsUpdated fills the grid
// when the answer comes, and taps come back to shareLivesItemAction, which tells them apart by
// tag. The node names of the scroll and of the select-all mark are shared state: they tell whether
// a friend dialog is open and which kind, so they must last until the share has read them. Sending
// goes through shareLives to shareLivesBatch, which hands one batch to the host.
constexpr const char* kTraceFile = "ui/ZuAppSocialLives";
constexpr const char* kFrame = "envoi_vies_cadre.png";
constexpr const char* kCheck = "envoi_vies_coche_ligne.png";
const eng::Color4 kListColour{213, 237, 240, 255};
const eng::Vec2 kUnit{1, 1};
// Rows carry their index, from 0 up, as their tag, so the two buttons take negative ones. The
// messages dialog gets its buttons from socialDialogFrame too and compares them with its own -1
// and -2, so both files must change together.
constexpr int kTagSelectAll = -1;
constexpr int kTagSend = -2;

// count must not exceed ids.size(), which is not checked here. The ids 7 and 8 with count 2 give
// "7,8"; count 0 gives an empty string.
std::string joined(const std::vector<std::string>& ids, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        if (i > 0) out += ",";
        out += ids[i];
    }
    return out;
}

// The mark's visibility is the selection: a tap changes it and leaves ZuFriend::selected alone,
// which sets the mark when the rows are built. A friend without a mark counts as not ticked.
bool checked(const eng::Ref<eng::Node>& check) {
    return check && check->visible();
}

}  // namespace

// Both buttons get the same action, which must tell them apart by tag. The result is null when the
// dialog or its scroll view could not be made, so callers have to test it. The close button is
// left to the caller, who gives it the cleanup its own list needs.
eng::ScrollView* ZuApp::socialDialogFrame(const std::string& scrollName, const std::string& title,
                                          const std::string& logo, const std::string& allCheckName,
                                          const std::string& validateText,
                                          const std::function<void(eng::MenuItem*)>& action) {
    initDialogView();
    initDialogBgView(kFrame, title, {0, 0});
    ZuDialog* dialog = topDialog();
    if (!dialog || !dialog->content) return nullptr;
    // The frame's place: over the background, whose picture is opaque, so the list shows.
    eng::MenuItem* ghost = createGhostImage(dialog->root.get(), kFrame);
    eng::MenuItem* listBg = createButtonColored(ghost, kListColour, false);
    // The name goes on before the layout because socialNodeLayout finds a node's place by its
    // name.
    ZuNodeSetName(listBg, "envoi_vies_scroll_bg");
    nodeApplyLayout(listBg, false, false);
    ZuScrollView* scroll = createScrollView(listBg, scrollName);
    if (scroll) {
        scroll->setDirection(eng::ScrollDirection::Vertical);
        ZuNodeSetName(scroll, scrollName);
    }
    eng::Node* content = dialog->content.get();
    createImage(content, {0, 0}, kUnit, {6, 6}, logo);
    eng::MenuItem* all = createButton(content, "envoi_vies_bouton_select_all.png");
    if (all) {
        ZuNodeSetName(all, "envoi_vies_select_all");
        all->setTag(kTagSelectAll);
        all->setCallback(action);
        eng::MenuItem* check = createImage(all, {0.4f, 0}, kUnit, {6, 1}, kCheck);
        ZuNodeSetName(check, allCheckName);
        nodeHide(check);
        createLabel(all, {0.2f, 0.2f}, {0.8f, 0.6f}, kUnit, "selectAll", ZuLabelCenter, false, true,
                    1);
    }
    eng::MenuItem* validate = createButton(content, "envoi_vies_bouton_envoyer.png");
    if (validate) {
        ZuNodeSetName(validate, "envoi_vies_validate");
        validate->setTag(kTagSend);
        validate->setCallback(action);
        createLabel(validate, {0.1f, 0.2f}, {0.8f, 0.6f}, kUnit, validateText, ZuLabelCenter, false,
                    true, 1);
    }
    nodeApplyLayout(dialog->root.get(), true, false);
    if (all) animatePopupandBreatheWithDelay(all, 0);
    if (validate) animatePopupandBreatheWithDelay(validate, 0);
    showDialogView(true);
    // Turns until the list's answer comes: webFriendsUpdated, webRequestsUpdated or
    // socialListError hides it.
    showDialogSpinner();
    return scroll;
}

void ZuApp::socialListError(eng::ScrollView* scroll) {
    hideDialogSpinner();
    if (!scroll || !scroll->container()) return;
    eng::MenuItem* label = createLabel(scroll->container(), {0.15f, 0.1f}, {0.7f, 0.8f}, kUnit,
                                       "fbe:deviceerror", ZuLabelCenter, false, false, 3);
    setLabelColor(label, mColorTeal);
}

void ZuApp::sendLivesAction(eng::Node* sender) {
    (void)sender;
    ZuTrack("sendLivesAction", "", "");
    // The dialog comes before the request, since webFriendsUpdated drops an answer when it finds
    // no friend scroll by name. The "send" or "request" in the name later decides what the share
    // is recorded as.
    shareLivesDialog("sendLivesDialog", "shareCredits");
    queueService(ServiceWebCreditsShare);
}

// updateLivesDialog also calls this, with a null sender, once the account is linked.
void ZuApp::askLivesAction(eng::Node* sender) {
    (void)sender;
    ZuTrack("askLivesAction", "", "");
    // The lives dialog it comes from gives way.
    closeDialogView();
    shareLivesDialog("requestLivesDialog", "requestCredits");
    queueService(ServiceWebCreditsRequest);
}

// Only "sendLivesDialog" and "requestLivesDialog" work as name: friendsScroll, friendsAllCheck,
// shareLives and shareLivesActionQuit look for these words with "Scroll" or "AllCheck" added.
void ZuApp::shareLivesDialog(const std::string& name, const std::string& titleKey) {
    ZuTraceScope trace(kTraceFile, "shareLivesDialog");
    friends.clear();
    socialDialogFrame(name + "Scroll", titleKey, "envoi_vies_logo_envoyer_des_vies.png",
                      name + "AllCheck", "toSend",
                      [this](eng::MenuItem* s) { shareLivesItemAction(s); });
    if (ZuDialog* dialog = topDialog(); dialog && dialog->closeButton) {
        dialog->closeButton->setCallback([this](eng::MenuItem* s) { shareLivesActionQuit(s); });
    }
    // The player's code and the friend list are asked for separately and may arrive in either
    // order. If the list is first, friendCodePending holds the invitation row back until the
    // code's answer adds it; if the code is first, webFriendsUpdated wipes that row and builds it
    // again below the friends.
    socialInvitationStep();
}

eng::ScrollView* ZuApp::friendsScroll() {
    eng::Node* scroll = ZuNodeGetByName("sendLivesDialogScroll");
    if (!scroll) scroll = ZuNodeGetByName("requestLivesDialogScroll");
    return ZuNodeAsScrollView(scroll);
}

eng::Node* ZuApp::friendsAllCheck() {
    eng::Node* check = ZuNodeGetByName("sendLivesDialogAllCheck");
    return check ? check : ZuNodeGetByName("requestLivesDialogAllCheck");
}

void ZuApp::webFriendsUpdated(bool failed) {
    eng::ScrollView* scroll = friendsScroll();
    if (!scroll) return;
    ZuTraceScope trace(kTraceFile, "webFriendsUpdated");
    if (failed) {
        socialListError(scroll);
        return;
    }
    hideDialogSpinner();
    eng::Node* container = scroll->container();
    if (!container) return;
    // A later answer replaces the rows of an earlier one.
    const std::vector<eng::Ref<eng::Node>> old = container->children();
    // The loop walks a copy that holds references, so changes to the container's own list cannot
    // upset it.
    for (const auto& child : old) ZuNodeDestroy(child.get());
    bool all = true;
    for (size_t i = 0; i < friends.size(); ++i) {
        ZuFriend& f = friends[i];
        eng::MenuItem* row = createButton(container, "slot_amis.png");
        if (!row) continue;
        // The index serves twice: shareLivesItemAction finds the friend by it, and
        // socialNodeLayout works out the grid cell from it. It has to be set before the row's
        // layout.
        row->setTag(static_cast<int>(i));
        row->setCallback([this](eng::MenuItem* s) { shareLivesItemAction(s); });
        ZuNodeSetName(row, "envoi_vies_slot");
        const std::string picture = socialPicture(f.img, f.pictureFile);
        eng::MenuItem* check = createImage(row, {0.08f, 0.23f}, {0.3f, 0.3f}, kUnit, kCheck);
        f.checkNode = check;
        if (check) check->setVisible(f.selected != 0);
        all = all && f.selected != 0;
        eng::MenuItem* image = createImage(row, {0.5f, 0.15f}, {0.4f, 0.45f}, kUnit, picture);
        // Kept only while the placeholder shows, so that webImageStored can lay the picture over
        // it when the download ends.
        f.pictureNode = picture == f.pictureFile ? nullptr : image;
        createImage(row, {0.4f, 0.05f}, {0.6f, 0.65f}, kUnit, "gamestart_cadre_joueur.png");
        eng::MenuItem* label =
            createLabel(row, {0.1f, 0.75f}, {0.8f, 0.25f}, kUnit, "", ZuLabelCenter, false, false, 1);
        // A name is shown as it is, never taken for a text id.
        setLabelText(label, f.name, false);
        setLabelColor(label, mColorBlue);
        nodeApplyLayout(row, true, false);
        nodeFadeIn(row, 1);
    }
    if (eng::Node* allCheck = friendsAllCheck()) allCheck->setVisible(all);
    nodeApplyLayout(scroll, true, false);
    ZuNodeFitScrollContentSize(scroll);
    // The way to more friends follows them (once the player's code is known).
    if (!friendCodePending) socialInvitationRow();
}

void ZuApp::shareLivesItemAction(eng::Node* sender) {
    if (!sender) return;
    eng::Node* allCheck = friendsAllCheck();
    const int tag = sender->tag();
    if (tag == kTagSend) {
        std::vector<std::string> ids;
        for (const auto& f : friends) {
            if (checked(f.checkNode)) ids.push_back(f.id);
        }
        // Share first, quit second: shareLives reads the kind from the select-all mark's name, and
        // quitting blanks that name and empties friends. With nothing ticked the host is not asked
        // and the dialog still closes.
        shareLives(ids, false);
        shareLivesActionQuit(nullptr);
        return;
    }
    if (tag == kTagSelectAll) {
        const bool select = !(allCheck && allCheck->visible());
        if (allCheck) allCheck->setVisible(select);
        for (auto& f : friends) {
            if (f.checkNode) f.checkNode->setVisible(select);
        }
        return;
    }
    if (tag < 0 || static_cast<size_t>(tag) >= friends.size()) return;
    ZuFriend& f = friends[static_cast<size_t>(tag)];
    if (f.checkNode) f.checkNode->setVisible(!f.checkNode->visible());
    const bool all = std::all_of(friends.begin(), friends.end(),
                                 [](const ZuFriend& x) { return checked(x.checkNode); });
    if (allCheck) allCheck->setVisible(all);
}

void ZuApp::shareLivesActionQuit(eng::Node* sender) {
    (void)sender;
    friends.clear();
    pendingAssetUrls.clear();
    pendingAssetNames.clear();
    // The dialog's names go with it at once: a share reads them to know its kind.
    for (const char* name : {"sendLivesDialogScroll", "sendLivesDialogAllCheck",
                             "requestLivesDialogScroll", "requestLivesDialogAllCheck"}) {
        // Blanked rather than left to the closing dialog, whose nodes may outlive this call. From
        // here friendsScroll finds nothing, so a late list or friend code is ignored.
        if (eng::Node* node = ZuNodeGetByName(name)) ZuNodeSetName(node, "");
    }
    closeDialogView();
    removeService(ServiceWebCreditsShare);
    removeService(ServiceWebCreditsRequest);
}

// force records the share as lives sent whatever dialog is open; otherwise the open dialog
// decides, and with none nothing is sent. Recipients left over from an earlier share are dropped
// in each case.
void ZuApp::shareLives(const std::vector<std::string>& ids, bool force) {
    ZuTrack("shareLives", "", "");
    shareRecipientsLeft.clear();
    if (force || ZuNodeGetByName("sendLivesDialogAllCheck")) {
        shareLivesSent = true;
    } else if (ZuNodeGetByName("requestLivesDialogAllCheck")) {
        shareLivesSent = false;
    } else {
        return;
    }
    shareLivesBatch(ids);
}

void ZuApp::shareLivesBatch(const std::vector<std::string>& ids) {
    const size_t count = std::min(ids.size(), kShareBatch);
    // ids must not be shareRecipientsLeft itself: a vector cannot be assigned from its own range,
    // and ids is read again below. If kShareBatch were 50, 120 ids would send the first 50 and
    // keep 70 here.
    shareRecipientsLeft.assign(ids.begin() + static_cast<long>(count), ids.end());
    if (count == 0) return;
    const std::vector<std::string> batch(ids.begin(), ids.begin() + static_cast<long>(count));
    // Ready before the host is asked: a host may report the share done before it returns.
    prepareInvitationRecord(shareLivesSent, batch);
    ZuFbShare(shareMessage, shareTitle, joined(batch, count));
}
