// The social network's own screens where no phone host shows them (the desktop program):
// the login - one of the accounts already used on this computer, or a name and a password,
// which the game server's login answers with an access token - and the confirmation of an
// invitation to friends. They answer the host methods the game calls ("fbConnectJNI",
// "fbShareJNI", "fbDisconnectJNI") and report back the way a phone host does, through the
// host's reports, so the game's own flow is the same.
#include "ui/ZuAppSocialDesktop.h"

#include <algorithm>

#include "engine/Actions.h"
#include "engine/Files.h"
#include "engine/Host.h"
#include "engine/Http.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/Stage.h"
#include "engine/TextInput.h"
#include "ui/ZuApp.h"
#include "ui/ZuTrack.h"
#include "utils/ZuString.h"
#include "utils/ZuUtilsTrace.h"
#include "utils/ZuXml.h"

namespace {

// Draws the login and invitation screens inside the game and answers through host reports.
// ZuSocialDesktopInstall registers the handlers that open them. The login dialog ends in one of
// three ways: a remembered account reports its stored token directly, a name and password go to
// the server through socialLogin, and closing reports an empty token. A successful server login
// stores its token in the accounts file before reporting it, so the next dialog can offer that
// account. The invitation dialog reports either success or cancellation.
constexpr const char* kTraceFile = "ui/ZuAppSocialDesktop";
constexpr const char* kAccountsFile = "social_accounts.xml";
constexpr const char* kFont = "FontRaw.fnt";
constexpr const char* kBackground = "popup_mode_fond mode de jeu.png";
// Limits the buttons in the dialog, not the file: older accounts stay stored and can move up again
// after a new login.
constexpr size_t kAccountsShown = 3;
constexpr size_t kNameLength = 24;
constexpr size_t kPasswordLength = 128;
constexpr float kFontShare = 0.45f;
const eng::Vec2 kUnit{1, 1};

// Changes the letters A to Z only; other bytes, such as those of accented letters in UTF-8, pass
// through unchanged. Used for comparing names, not for storing them.
std::string lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// The one way a login result reaches the game. An empty token means no login, and serves for a
// failed login, a cancelled dialog and a disconnect alike.
void reportLogin(const std::string& token) {
    eng::Host::get().report("fbConnectStatusCallback", {token});
}

// Places a text input in the middle of an imageless button, which supplies the laid-out box. The
// text height follows the box: 40 high gives 40 * 0.45 = 18. Returns null if the holder could not
// be made, so callers must check before using the field.
eng::Ref<eng::TextInput> field(ZuApp& app, eng::Node* content, eng::Vec2 position,
                               const std::string& placeholder, size_t length) {
    eng::MenuItem* holder = app.createButton(content, position, {0.8f, 0.13f}, kUnit, "");
    if (!holder) return nullptr;
    const eng::Size box = holder->contentSize();
    eng::Ref<eng::TextInput> input = eng::TextInput::create(app.localizeText(placeholder), kFont,
                                                            box.height * kFontShare, box);
    input->setPlaceholderColor(app.mColorGrey);
    input->setTextColor(app.mColorDarkTeal);
    input->setMaxLength(length);
    input->setTouchPriority(app.mTouchPriority);
    input->setPosition(box.width / 2, box.height / 2);
    // The holder has the input as its child, while the returned reference lets the dialog read the
    // text; socialLoginClose gives that reference up.
    holder->addChild(input);
    return input;
}

}  // namespace

// ---- the accounts used here ----

std::vector<ZuSocialAccount> ZuSocialAccountsRead() {
    // Returns the accounts in file order, which is newest first. A missing file or a missing
    // "accounts" node gives an empty list, as on the first start.
    std::vector<ZuSocialAccount> out;
    const std::string path = eng::Files::get().writableDir() + kAccountsFile;
    if (!eng::Files::get().exists(path)) return out;
    ZuXml xml;
    xml.read(path, true);
    const ZuXmlNode* root = xml.getRootNode()->getChildByType("accounts");
    if (!root) return out;
    for (const auto& a : root->children) {
        ZuSocialAccount account{a.getAttrValue("name"), a.getValue()};
        // An entry without a name or a token is skipped: it would give a button with no text or a
        // report that means no login.
        if (!account.name.empty() && !account.token.empty()) out.push_back(account);
    }
    return out;
}

// Rewrites the whole file with this account in front and returns whether the write succeeded.
bool ZuSocialAccountsRemember(const ZuSocialAccount& account) {
    std::vector<ZuSocialAccount> accounts = ZuSocialAccountsRead();
    accounts.erase(std::remove_if(accounts.begin(), accounts.end(),
                                  [&](const ZuSocialAccount& a) {
                                      // Names are compared without regard to case, so logging in
                                      // as "Anna" replaces a stored "anna", and the new spelling
                                      // and token are kept.
                                      return lower(a.name) == lower(account.name);
                                  }),
                   accounts.end());
    // The newest first.
    accounts.insert(accounts.begin(), account);
    ZuXml xml;
    ZuXmlNode* root = xml.getRootNode()->appendChild("accounts");
    for (const auto& a : accounts) {
        ZuXmlNode* node = root->appendChild("account");
        node->setAttrValue("name", a.name);
        node->setValue(a.token);
    }
    // Tokens are the keys to the accounts: readable by the user only, like the saved game.
    return eng::Files::get().writeAtomic(eng::Files::get().writableDir() + kAccountsFile,
                                         xml.getRootNode()->getFlattenValue(), 0600);
}

// ---- login ----

void ZuApp::socialLogin(const std::string& name, const std::string& password) {
    ZuTraceScope trace(kTraceFile, "socialLogin");
    const std::string body = getServiceParamUrlRequest("name", name) +
                             getServiceParamUrlRequest("password", password);
    auto request =
        eng::HttpRequest::create(eng::HttpRequest::Method::Post, getWebServiceBaseUrl() + "/m/login.php");
    request->setBody(body);
    // The answer may come after the app object is gone. The weak pointer tells the callback so,
    // and it must be tested before anything is reached through the captured pointer.
    std::weak_ptr<int> alive = socialAlive;
    request->setCompletion([this, alive](eng::HttpRequest&, const eng::HttpResponse& response) {
        if (alive.expired()) return;
        std::unique_ptr<ZuXml> doc = onHttpRequestGetXML(response);
        const ZuXmlNode* root = doc ? doc->getRootNode()->getChildByType("root") : nullptr;
        const std::string token = root ? root->getChildValueByType("access_token") : "";
        // An unreadable answer, a missing root and a missing token all end up here as an empty
        // token, so one branch handles every failure. The server's first error message is shown if
        // there is one, otherwise a general text.
        if (token.empty()) {
            const ZuXmlNode* errors = root ? root->getChildByType("errors") : nullptr;
            const std::string message =
                errors && errors->getChildCount() > 0
                    ? errors->getChildByIndex(0)->getChildValueByType("error_msg")
                    : "";
            // No login: the waiting dialog goes, and the player reads why.
            reportLogin("");
            errorDialog(message.empty() ? "fbe:deviceerror" : message);
            return;
        }
        // The token came out of root, so root cannot be null from here on.
        const ZuXmlNode* account = root->getChildByType("account");
        const std::string shown = account ? account->getAttrValue("name") : "";
        // An account without a name is stored as "?", since reading would drop an empty one. Such
        // accounts share a single entry, the latest replacing the one before. If storing fails,
        // the login still goes ahead; only the shortcut for next time is lost.
        if (!ZuSocialAccountsRemember({shown.empty() ? "?" : shown, token})) {
            eng::log("The account could not be kept for the next login");
        }
        reportLogin(token);
    });
    eng::Http::get().send(request);
}

void ZuApp::socialLoginDialog() {
    ZuTraceScope trace(kTraceFile, "socialLoginDialog");
    initDialogView();
    initDialogBgView(kBackground, "connection", {0, 0.05f});
    ZuDialog* dialog = topDialog();
    if (!dialog || !dialog->content) return;
    eng::Node* content = dialog->content.get();
    ZuNodeSetName(content, "socialLoginDialog");
    const std::vector<ZuSocialAccount> accounts = ZuSocialAccountsRead();
    const size_t shown = std::min(accounts.size(), kAccountsShown);
    for (size_t i = 0; i < shown; ++i) {
        // Copied, because the callback below runs long after the local list is gone.
        const ZuSocialAccount account = accounts[i];
        eng::MenuItem* button = createButton(content, {0.15f, 0.2f + 0.12f * static_cast<float>(i)},
                                             {0.7f, 0.1f}, kUnit, "gamestart_jouer.png");
        if (!button) continue;
        ZuNodeSetName(button, "socialLoginAccount" + ZuStringConvert(static_cast<long>(i)));
        eng::MenuItem* label = createLabel(button, {1, 1}, {8, 8}, {10, 10}, "", ZuLabelCenter,
                                           false, true, 1);
        setLabelText(label, account.name, false);
        button->setCallback([this, account](eng::MenuItem*) {
            socialLoginClose();
            // The stored token is reported as it is, without a request to the login page.
            reportLogin(account.token);
        });
    }
    // The fields move down with the number of accounts. With two, their buttons start at 0.2 and
    // 0.32, the name field at 0.22 + 0.24 = 0.46, the password field at 0.61 and the login button
    // at 0.78.
    const float top = 0.22f + 0.12f * static_cast<float>(shown);
    mLoginNameField = field(*this, content, {0.1f, top}, "login_name", kNameLength);
    mLoginPasswordField = field(*this, content, {0.1f, top + 0.15f}, "login_password", kPasswordLength);
    // Someone may be looking over the player's shoulder.
    if (mLoginPasswordField) mLoginPasswordField->setSecret(true);
    if (eng::MenuItem* login =
            createButton(content, {0.1f, top + 0.32f}, {0.8f, 0.12f}, kUnit, "aide_bouton.png")) {
        ZuNodeSetName(login, "socialLoginButton");
        createLabel(login, {0.05f, 0.1f}, {0.9f, 0.8f}, kUnit, "to_login", ZuLabelCenter, false,
                    true, 1);
        login->setCallback([this](eng::MenuItem*) {
            // Both texts are copied before socialLoginClose, which lets go of the fields. If
            // either is empty the press does nothing and the dialog stays open.
            const std::string name = mLoginNameField ? mLoginNameField->text() : "";
            const std::string password = mLoginPasswordField ? mLoginPasswordField->text() : "";
            if (name.empty() || password.empty()) return;
            socialLoginClose();
            socialLogin(name, password);
        });
        dialog->mainButton = login;
    }
    // The report is needed here because the game's own progress dialog has a close button that
    // does nothing; it waits for an answer.
    if (dialog->closeButton) {
        dialog->closeButton->setCallback([this](eng::MenuItem*) {
            // Cancelled: the game hears there is no login.
            socialLoginClose();
            reportLogin("");
        });
    }
    showDialogView(true);
    if (mLoginNameField) mLoginNameField->focus();
}

// Every way out of the login dialog passes through here, so the members don't hold on to the
// fields of a closed dialog.
void ZuApp::socialLoginClose() {
    mLoginNameField.reset();
    mLoginPasswordField.reset();
    closeDialogView();
}

// ---- the invitation ----

std::string ZuApp::socialRecipientNames(const std::string& recipients) {
    // Who the friends are: their names, as the friend dialog or the ranking listed them.
    std::string names;
    for (const auto& id : ZuStringSplit(recipients, ',')) {
        std::string name = id;
        for (const auto& f : friends) {
            if (f.id == id) name = f.name;
        }
        for (const auto& r : ranking) {
            if (r.id == id) name = r.name;
        }
        names += (names.empty() ? "" : ", ") + name;
    }
    return names;
}

void ZuApp::socialShareDialog(const std::string& message, const std::string& names) {
    ZuTraceScope trace(kTraceFile, "socialShareDialog");
    initDialogView();
    initDialogBgView(kBackground, "toSend", {0.1f, 0.2f});
    ZuDialog* dialog = topDialog();
    if (!dialog || !dialog->content) return;
    eng::Node* content = dialog->content.get();
    ZuNodeSetName(content, "socialShareDialog");
    eng::MenuItem* text = createLabel(content, {0.1f, 0.2f}, {0.8f, 0.3f}, kUnit, "", ZuLabelCenter,
                                      false, false, 3);
    // The names go on a line of their own under the message; without a message they stand alone,
    // with no empty line above.
    const std::string shown = message.empty() ? names : message + '\n' + names;
    setLabelText(text, shown, false);
    setLabelColor(text, mColorTeal);
    if (eng::MenuItem* send =
            createButton(content, {0.2f, 0.62f}, {0.6f, 0.2f}, kUnit, "gamestart_jouer.png")) {
        ZuNodeSetName(send, "socialShareSend");
        createLabel(send, {1, 1}, {8, 8}, {10, 10}, "toSend", ZuLabelCenter, false, true, 1);
        // Sending closes the dialog and reports success; this handler makes no request of its own.
        // The close button reports a cancellation, so the game gets an answer either way.
        send->setCallback([this](eng::MenuItem*) {
            closeDialogView();
            eng::Host::get().report("fbShareSuccess");
        });
        dialog->mainButton = send;
    }
    if (dialog->closeButton) {
        dialog->closeButton->setCallback([this](eng::MenuItem*) {
            closeDialogView();
            eng::Host::get().report("fbShareCancel");
        });
    }
    showDialogView(true);
}

// The handlers capture no app and look up gZuApp when they are called, so they can be registered
// before the app exists and do nothing with it while it is null.
void ZuSocialDesktopInstall() {
    eng::Host& host = eng::Host::get();
    const std::string cls = ZuGetJNIBaseUrl();
    // The game stopped drawing for a host that covers it; here the game draws the screens.
    host.registerMethod(cls, "fbConnectJNI", "()V", [](const eng::HostArgs&) {
        eng::Stage::get().startRendering();
        if (gZuApp) gZuApp->socialLoginDialog();
        return eng::HostValue{};
    });
    host.registerMethod(cls, "fbShareJNI",
                        "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
                        [](const eng::HostArgs& a) {
                            eng::Stage::get().startRendering();
                            const std::string message = a.empty() ? "" : eng::hostString(a[0]);
                            // The recipients are the third argument and the second is not used. A
                            // call with fewer arguments gives an empty list instead of reading
                            // past the end.
                            const std::string recipients = a.size() < 3 ? "" : eng::hostString(a[2]);
                            if (!gZuApp) return eng::HostValue{};
                            // Named now, shown after the friend dialog that asked has closed.
                            const std::string names = gZuApp->socialRecipientNames(recipients);
                            gZuApp->runAction(eng::act::call([message, names] {
                                // Tested again because the app may have gone between the call and
                                // this deferred step.
                                if (gZuApp) gZuApp->socialShareDialog(message, names);
                            }));
                            return eng::HostValue{};
                        });
    host.registerMethod(cls, "fbDisconnectJNI", "()V", [](const eng::HostArgs&) {
        // Logged out at once; the report resumes the drawing.
        reportLogin("");
        return eng::HostValue{};
    });
}
