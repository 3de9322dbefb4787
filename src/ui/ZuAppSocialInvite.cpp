// New friends: the friend dialogs end with the player's own friend code, to be read out to
// a friend, and a button that opens a field for a friend's code. The game server makes the
// two accounts friends, and the friend dialog asks for its list again. These calls are the
// player's own, made while a dialog is open: they go out at once, outside the queue, and a
// failure is shown instead of retried.
#include "engine/Http.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/ScrollView.h"
#include "engine/TextInput.h"
#include "ui/ZuApp.h"
#include "utils/ZuString.h"
#include "utils/ZuUtilsTrace.h"
#include "utils/ZuXml.h"

namespace {

constexpr const char* kTraceFile = "ui/ZuAppSocialInvite";
constexpr const char* kFont = "FontRaw.fnt";
constexpr const char* kCodePlaceholder = "XXXX-XXXX";
constexpr float kFontShare = 0.45f;
constexpr size_t kCodeLength = 16;
const eng::Vec2 kUnit{1, 1};

// The answer's root element, or none for a failed transfer or a body that is no document.
const ZuXmlNode* answerRoot(const eng::HttpResponse& response, std::unique_ptr<ZuXml>& doc) {
    doc = ZuApp::onHttpRequestGetXML(response);
    return doc ? doc->getRootNode()->getChildByType("root") : nullptr;
}

// The plain sentence of a refusal, "" when the answer is none.
std::string refusal(const ZuXmlNode* root) {
    const ZuXmlNode* errors = root ? root->getChildByType("errors") : nullptr;
    if (!errors || errors->getChildCount() == 0) return "";
    const std::string message = errors->getChildByIndex(0)->getChildValueByType("error_msg");
    return message.empty() ? "fbe:deviceerror" : message;
}

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

void ZuApp::socialCall(const std::string& path, const std::string& query,
                       std::function<void(const ZuXmlNode* root)> done) {
    const std::string token = getServiceParam(ServiceParam::access_token);
    const std::string url = getWebServiceBaseUrl() + path + "?" +
                            getServiceParamUrlRequest("access_token", token) + query;
    auto request = eng::HttpRequest::create(eng::HttpRequest::Method::Get, url);
    // The application may be gone when the answer comes: then nobody reads it.
    std::weak_ptr<int> alive = socialAlive;
    request->setCompletion([alive, done = std::move(done)](eng::HttpRequest&,
                                                           const eng::HttpResponse& response) {
        if (alive.expired()) return;
        std::unique_ptr<ZuXml> doc;
        done(answerRoot(response, doc));
    });
    eng::Http::get().send(request);
}

void ZuApp::socialInvitationStep() {
    friendCode.clear();
    friendCodePending = true;
    socialCall("/m/friend_code.php", "", [this](const ZuXmlNode* root) {
        friendCodePending = false;
        const ZuXmlNode* code = root ? root->getChildByType("friend_code") : nullptr;
        friendCode = code ? code->getAttrValue("code") : "";
        if (friendCode.empty()) eng::log("No friend code in the answer");
        socialInvitationRow();
    });
}

void ZuApp::socialInvitationRow() {
    eng::ScrollView* scroll = friendsScroll();
    if (!scroll || !scroll->container()) return;
    if (eng::Node* old = ZuNodeGetByName("envoi_vies_invite")) ZuNodeDestroy(old);
    eng::MenuItem* row = createImage(scroll->container(), "envoi_vies_ligne_tableau.png");
    if (!row) return;
    ZuNodeSetName(row, "envoi_vies_invite");
    eng::MenuItem* title = createLabel(row, {0.04f, 0.08f}, {0.5f, 0.4f}, kUnit, "my_friend_code",
                                       ZuLabelCenter, false, false, 1);
    setLabelColor(title, mColorTeal);
    eng::MenuItem* code = createLabel(row, {0.04f, 0.45f}, {0.5f, 0.47f}, kUnit, "", ZuLabelCenter,
                                      true, false, 1);
    // A code is shown as it is; without one (no answer) the player reads why.
    setLabelText(code, friendCode.empty() ? localizeText("fbe:deviceerror") : friendCode, false);
    setLabelColor(code, mColorBlue);
    ZuNodeSetName(code, "envoi_vies_invite_code");
    if (eng::MenuItem* add =
            createButton(row, {0.58f, 0.18f}, {0.38f, 0.64f}, kUnit, "envoi_vies_bouton_envoyer.png")) {
        ZuNodeSetName(add, "envoi_vies_invite_add");
        createLabel(add, {0.05f, 0.05f}, {0.9f, 0.9f}, kUnit, "add_friend", ZuLabelCenter, false,
                    true, 1);
        add->setCallback([this](eng::MenuItem* s) { friendCodeDialog(s); });
    }
    nodeApplyLayout(row, true, false);
    nodeFadeIn(row, 1);
    ZuNodeFitScrollContentSize(scroll);
}

void ZuApp::friendCodeDialog(eng::Node* sender) {
    (void)sender;
    ZuTraceScope trace(kTraceFile, "friendCodeDialog");
    eng::Node* content = initKeyboardDialog("add_friend");
    if (!content) return;
    ZuDialog* dialog = topDialog();
    eng::MenuItem* hint = createLabel(content, {0.1f, 0.18f}, {0.8f, 0.12f}, kUnit,
                                      "friend_code_hint", ZuLabelCenter, true, false, 1);
    setLabelColor(hint, mColorTeal);
    if (eng::MenuItem* add =
            createButton(content, {0.1f, 0.67f}, {0.8f, 0.21f}, kUnit, "aide_bouton.png")) {
        ZuNodeSetName(add, "friend_code_add");
        createLabel(add, {0, 0.15f}, {1, 0.7f}, kUnit, "add_friend", ZuLabelCenter, false, true, 1);
        add->setCallback([this](eng::MenuItem* s) { friendCodeAddAction(s); });
        dialog->mainButton = add;
    }
    if (dialog->closeButton) {
        dialog->closeButton->setCallback([this](eng::MenuItem*) {
            mFriendCodeField.reset();
            closeDialogView();
        });
    }
    showDialogView(true);
    eng::MenuItem* holder = createButton(content, {0.2f, 0.3f}, {0.6f, 0.21f}, kUnit, "");
    if (!holder) return;
    const eng::Size box = holder->contentSize();
    mFriendCodeField = eng::TextInput::create(kCodePlaceholder, kFont, box.height * kFontShare, box);
    mFriendCodeField->setPlaceholderColor(mColorGrey);
    mFriendCodeField->setTextColor(mColorDarkTeal);
    mFriendCodeField->setMaxLength(kCodeLength);
    // Above the dialog's shade, which would take the tap otherwise.
    mFriendCodeField->setTouchPriority(mTouchPriority);
    mFriendCodeField->setPosition(box.width / 2, box.height / 2);
    mFriendCodeField->setOnReturn([this](eng::TextInput*) { friendCodeAddAction(nullptr); });
    holder->addChild(mFriendCodeField);
    mFriendCodeField->focus();
}

void ZuApp::friendCodeAddAction(eng::Node* sender) {
    (void)sender;
    if (!mFriendCodeField) return;
    const std::string code = trimmed(mFriendCodeField->text());
    if (code.empty()) return;
    mFriendCodeField.reset();
    closeDialogView();
    socialCall("/m/friend_add.php", getServiceParamUrlRequest("code", code),
               [this](const ZuXmlNode* root) { friendCodeAdded(root); });
}

void ZuApp::friendCodeAdded(const ZuXmlNode* root) {
    const std::string refused = root ? refusal(root) : "fbe:deviceerror";
    if (!refused.empty() || !root->getChildByType("friend")) {
        errorDialog(refused.empty() ? "fbe:deviceerror" : refused);
        return;
    }
    dialogMsg("add_friend", "friend_added");
    // The open friend dialog lists the new friend.
    if (ZuNodeGetByName("sendLivesDialogScroll")) queueService(ServiceWebCreditsShare);
    if (ZuNodeGetByName("requestLivesDialogScroll")) queueService(ServiceWebCreditsRequest);
}
