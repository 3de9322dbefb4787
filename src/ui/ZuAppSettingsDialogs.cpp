// The settings dialog and its entries: the terms and privacy pages shown in the host's web
// view, and the promotion-code entry whose code the voucher request sends.
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/TextInput.h"
#include "ui/ZuApp.h"
#include "utils/ZuUtilsTrace.h"

namespace {

// Fills dialogs from the engine's widgets: a list of rows leading to further actions, a framed
// page drawn by the host's web view, and a text field for a promotion code. settingsAction builds
// the list from a table, and a row's tap runs the member function stored with it. The page and
// code entries close the current dialog before opening their own. The web view and the text field
// are also held in members of ZuApp, so both dialogs replace the close button's callback with one
// that lets go of that member before closing.
constexpr const char* kTraceFile = "ui/ZuAppSettingsDialogs";
const eng::Vec2 kFrameGrid{591, 596};
constexpr const char* kPromoPlaceholder = "XXXX-XXX";
constexpr const char* kPromoFont = "FontRaw.fnt";
// Of the field's height: at half, the placeholder is wider than the field.
constexpr float kPromoFontShare = 0.45f;
const eng::Color3 kPromoPlaceholderColor{166, 166, 166};
const eng::Color3 kPromoTextColor{0, 0, 0};

// One entry of the settings list. y is the slot's top in kFrameGrid units, and label serves both
// as the text key and as the end of the slot's node name.
struct SettingsRow {
    float y;
    const char* label;
    const char* picture;
    void (ZuApp::*action)(eng::Node*);
};

// The tops are 115 apart, exactly a slot's height, so the slots touch without overlapping. The
// last one ends at 443 + 115 = 558, inside the grid's 596; a fifth row at this spacing would not
// fit.
const SettingsRow kSettingsRows[] = {
    {98, "paramsSettingsTerms", "settings_picto_conditions.png", &ZuApp::settingsConditionsAction},
    {213, "paramsSettingsPrivacy", "settings_picto_privacy.png", &ZuApp::settingsPolicyAction},
    {328, "paramsSettingsHelp", "settings_picto_help.png", &ZuApp::helpAction},
    {443, "paramsSettingsPromo", "settings_picto_code_promo.png", &ZuApp::settingsPromoAction},
};

}  // namespace

void ZuApp::settingsAction(eng::Node* sender) {
    (void)sender;
    ZuTraceScope trace(kTraceFile, "settingsAction");
    initDialogView();
    initDialogBgView("settings_cadre.png", "paramsSettingsTitle", {0.05f, 0.05f});
    ZuDialog* dialog = topDialog();
    if (!dialog || !dialog->content) return;
    eng::Node* content = dialog->content.get();
    createImage(content, {-0.2f, -0.2f}, {1, 1}, {6, 6}, "settings_logo.png");
    for (const SettingsRow& row : kSettingsRows) {
        // Positions and sizes here are in the frame art's units, so the list scales with the
        // frame.
        eng::MenuItem* slot =
            createButton(content, {39, row.y}, {497, 115}, kFrameGrid, "settings_slot.png");
        if (!slot) continue;
        ZuNodeSetName(slot, std::string("settings_row_") + row.label);
        // Two fifths of the slot: at less, a landscape screen draws the rows too small to read.
        eng::MenuItem* label = createLabel(slot, {112, 0.3f}, {325, 0.4f}, {497, 1}, row.label,
                                           ZuLabelLeft, false, false, 0);
        setLabelColor(label, mColorDarkTeal);
        // The picture spans 11 to 103 across the slot, which leaves a gap of 9 before the label's
        // left edge at 112.
        createImage(slot, {11, 11}, {92, 92}, {497, 115}, row.picture);
        // The lambda captures this copy of the member pointer by value, so it depends on no loop
        // variable when the tap comes later.
        const auto action = row.action;
        slot->setCallback([this, action](eng::MenuItem* s) { (this->*action)(s); });
    }
    showDialogView(true);
}

// ---- terms and privacy ----

namespace {

// The page of a packaged file, handed whole to the host's web view as its address.
std::string packagedPage(const std::string& name) {
    std::string text;
    // The read is tried only for a file that exists. Either failure is logged and gives an empty
    // string, which the caller still passes on as the address.
    if (!eng::Files::get().existsInBundle(name) || !eng::Files::get().readText(name, text)) {
        eng::log("No page \"%s\" in the package", name.c_str());
        return "";
    }
    return text;
}

}  // namespace

// Shared by the terms and privacy entries. title is a text key and file a packaged file's name.
// The web view is no child of the dialog, so its rectangle has to be computed from a node laid out
// inside the frame.
void ZuApp::settingsWebPage(const std::string& title, const std::string& file) {
    closeDialogView();
    initDialogView();
    initDialogBgView("webview.png", title, {0.05f, 0.05f});
    ZuDialog* dialog = topDialog();
    if (!dialog || !dialog->content) return;
    if (dialog->closeButton) {
        // Closing must go through dialogWebQuitAction, or the host's view would stay on screen
        // after its frame has gone.
        dialog->closeButton->setCallback([this](eng::MenuItem* s) { dialogWebQuitAction(s); });
    }
    // It has no picture and no callback: it only marks the page's rectangle within the frame so
    // that it can be measured.
    eng::MenuItem* area = createButton(dialog->content.get(), {41, 97}, {494, 460}, kFrameGrid, "");
    if (area) ZuNodeSetName(area, "settings_page_area");
    if (area && mMasterView[0]) {
        // The host wants the rectangle from the screen's top-left corner, in points.
        const eng::Size size = area->contentSize();
        const eng::Vec2 bottomLeft = area->convertToWorldSpace({0, 0});
        const eng::Vec2 topRight = area->convertToWorldSpace({size.width, size.height});
        const float width = topRight.x - bottomLeft.x, height = topRight.y - bottomLeft.y;
        const float centreY = (bottomLeft.y + topRight.y) / 2;
        // World heights grow upward while the host counts downward, hence the flip. On a screen
        // 1000 high, an area from 200 to 800 has height 600 and centre 500, so top is 1000 - 500 -
        // 300 = 200.
        const float top = mMasterView[0]->contentSize().height - centreY - height / 2;
        mWebView = ZuWebView::create();
        if (mWebView) mWebView->showWebView(packagedPage(file), bottomLeft.x, top, width, height);
    }
    showDialogView(false);
}

void ZuApp::settingsConditionsAction(eng::Node* sender) {
    (void)sender;
    ZuTraceScope trace(kTraceFile, "settingsConditionsAction");
    settingsWebPage("paramsSettingsTerms", "terms.xml");
}

void ZuApp::settingsPolicyAction(eng::Node* sender) {
    (void)sender;
    ZuTraceScope trace(kTraceFile, "settingsPolicyAction");
    settingsWebPage("paramsSettingsPrivacy", "privacy.xml");
}

void ZuApp::dialogWebQuitAction(eng::Node* sender) {
    (void)sender;
    // The view may be null, when the area or the view could not be made; the dialog closes all the
    // same.
    if (mWebView) {
        mWebView->removeWebView();
        mWebView.reset();
    }
    closeDialogView();
}

// ---- promotion code ----

void ZuApp::settingsPromoAction(eng::Node* sender) {
    (void)sender;
    ZuTraceScope trace(kTraceFile, "settingsPromoAction");
    closeDialogView();
    eng::Node* content = initKeyboardDialog("promoCodeTitle");
    if (!content) return;
    ZuDialog* dialog = topDialog();

    // As wide as the dialog allows: the longer languages would otherwise shrink it past reading.
    eng::MenuItem* title = createLabel(content, {0.1f, 0.18f}, {0.8f, 0.12f}, {1, 1},
                                       "promoCodeEnterTitle", ZuLabelCenter, true, false, 0);
    setLabelColor(title, mColorTeal);
    eng::MenuItem* redeem = createButton(content, {0.1f, 0.67f}, {0.8f, 0.21f}, {1, 1}, "aide_bouton.png");
    if (redeem) {
        ZuNodeSetName(redeem, "promo_redeem");
        createLabel(redeem, {0, 0.15f}, {1, 0.7f}, {1, 1}, "promoCodeValidate", ZuLabelCenter, false,
                    true, 0);
        redeem->setCallback([this](eng::MenuItem* s) { settingsPromoRedeemAction(s); });
        dialog->mainButton = redeem;
    }
    if (dialog->closeButton) {
        dialog->closeButton->setCallback([this](eng::MenuItem* s) { settingsPromoQuitAction(s); });
    }
    showDialogView(true);

    // An empty box for the field, from 0.3 to 0.51 of the content's height, between the title,
    // which ends at 0.3, and the redeem button, which starts at 0.67.
    eng::MenuItem* holder = createButton(content, {0.2f, 0.3f}, {0.6f, 0.21f}, {1, 1}, "");
    if (!holder) return;
    const eng::Size box = holder->contentSize();
    // The field fills the holder, and its text size follows the box: a height of 100 gives 45.
    mPromoCodeField =
        eng::TextInput::create(kPromoPlaceholder, kPromoFont, box.height * kPromoFontShare, box);
    mPromoCodeField->setPlaceholderColor(kPromoPlaceholderColor);
    mPromoCodeField->setTextColor(kPromoTextColor);
    // Above the dialog's shade, which would take the tap otherwise.
    mPromoCodeField->setTouchPriority(mTouchPriority);
    mPromoCodeField->setPosition(box.width / 2, box.height / 2);
    // The keyboard's return key redeems, as the button does.
    mPromoCodeField->setOnReturn([this](eng::TextInput*) { settingsPromoRedeemAction(nullptr); });
    holder->addChild(mPromoCodeField);
    mPromoCodeField->focus();
}

void ZuApp::settingsPromoRedeemAction(eng::Node* sender) {
    ZuTraceScope trace(kTraceFile, "settingsPromoRedeemAction");
    if (!mPromoCodeField) return;
    // The text is copied out first because settingsPromoQuitAction drops the field. With the field
    // gone, a second call stops at the check above, so one entry queues one voucher request.
    promoCode = mPromoCodeField->text();
    settingsPromoQuitAction(sender);
    queueService(ServiceWebVoucher);
}

void ZuApp::settingsPromoQuitAction(eng::Node* sender) {
    (void)sender;
    if (mPromoCodeField) {
        // Focus is given up while the field still exists; after the reset there would be nothing
        // left to call.
        mPromoCodeField->blur();
        mPromoCodeField.reset();
    }
    closeDialogView();
}
