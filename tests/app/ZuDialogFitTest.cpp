// The level dialogs, the lose offer, the shop, the lives dialogs and the tips on phone and
// tablet shapes, portrait and landscape, read off the headless scene: the panel lies on the
// screen, its buttons on the panel, no two buttons or texts overlap, no text covers the
// mascot, and every text fits its box at a size a player can read on that screen.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "app/ZuDialogKinds.h"
#include "app/ZuOfflineGame.h"
#include "app/ZuSceneBoxes.h"
#include "engine/Files.h"
#include "engine/Host.h"
#include "engine/Menu.h"
#include "engine/TextLabel.h"
#include "game/ZuJellyApp.h"
#include "game/ZuJellyLevelScreenLaunch.h"
#include "game/ZuJellyLevelVC.h"
#include "ui/ZuAppTestSupport.h"
#include "ui/ZuNode.h"
#include "ui/ZuTrack.h"
#include "utils/ZuUtilsLocalize.h"

namespace {

using namespace scenebox;
using dialogkind::Kind;
using dialogkind::KindCase;

// A line of text shorter than this many screen pixels is too small to read, whatever the
// screen: its capitals are then about 8 pixels high.
constexpr float kMinLinePixels = 14;
// Long enough for a dialog to slide in (0.35 s) and a tip to fade in (0.3 s).
constexpr double kSettle = 0.5;
// The panel pictures keep a shadow and a rim round their paper: what lies on the panel
// keeps this share of the panel's short side from its edges.
constexpr float kPanelRim = 0.03f;
// The swap tutorial of level 1 and a tip that waits for OK (it points at the moves).
constexpr int32_t kSwapTip = 100;
constexpr int32_t kOkTip = 101;

const eng::Size kScreens[] = {{360, 640},  {640, 960},  {720, 1560}, {1080, 2400},
                              {1280, 720}, {2400, 1080}, {1024, 768}};

// The badge or logo a dialog shows near its title (level 1 is a score level, the highest
// open one, so its lose offer is the level skip with the star).
struct BadgeCase {
    Kind kind;
    const char* image;
};

const BadgeCase kBadges[] = {
    {Kind::Start, "gamestart_mode_1.png"},
    {Kind::Goal, "popup_mode_1.png"},
    {Kind::EndLost, "gameend_logo_broken_heart.png"},
    {Kind::LoseOffer, "gamestart_etoile_1.png"},
    {Kind::Lives, "shop_vies_et_coins_logo vies.png"},
    {Kind::NoLives, "gameend_logo_broken_heart.png"},
};

const char* badgeOf(Kind kind) {
    for (const BadgeCase& badge : kBadges) {
        if (badge.kind == kind) return badge.image;
    }
    return nullptr;
}

// The pictures of the mascot a dialog shows beside its texts.
bool isMascot(const eng::Node* node) {
    if (ZuNodeGetName(node) == "level_tip_mascot") return true;
    const std::string image = ZuNodeGetUserData(node).imageName;
    return image == "gameend_perso.png" || image == "gameend_perso victoire.png";
}

// A button the player can press: an item in a menu that takes touches.
bool isButton(const eng::Node* node) {
    const auto* item = dynamic_cast<const eng::MenuItem*>(node);
    if (!item || !item->isEnabled()) return false;
    const auto* menu = dynamic_cast<const eng::Menu*>(item->parent());
    return menu && menu->touchEnabled();
}

void collect(eng::Node* node, std::vector<eng::Node*>& buttons, std::vector<eng::Node*>& mascots) {
    if (!node || !node->visible()) return;
    if (isButton(node)) buttons.push_back(node);
    if (isMascot(node)) mascots.push_back(node);
    for (const auto& child : node->children()) collect(child.get(), buttons, mascots);
}

// The parts of a level dialog laid out by name on its panel.
void collectPictures(eng::Node* node, std::vector<eng::Node*>& out) {
    for (const auto& child : node->children()) {
        if (!child->visible()) continue;
        const std::string name = ZuNodeGetName(child.get());
        if (dynamic_cast<eng::MenuItem*>(child.get()) && name.compare(0, 13, "level_dialog_") == 0) {
            out.push_back(child.get());
        }
        collectPictures(child.get(), out);
    }
}

// The pictures a dialog shows that are not buttons: badges, icons, the mascot.
void collectImages(eng::Node* node, const eng::Node* panel, std::vector<eng::Node*>& out) {
    for (const auto& child : node->children()) {
        if (!child->visible()) continue;
        eng::Node* n = child.get();
        if (n != panel && dynamic_cast<eng::MenuItem*>(n) && !isButton(n) &&
            !ZuNodeGetUserData(n).imageName.empty()) {
            out.push_back(n);
        }
        collectImages(n, panel, out);
    }
}

// The nodes under `node` whose name starts with `prefix`.
void collectNamed(eng::Node* node, const std::string& prefix, std::vector<eng::Node*>& out) {
    for (const auto& child : node->children()) {
        if (ZuNodeGetName(child.get()).compare(0, prefix.size(), prefix) == 0) {
            out.push_back(child.get());
        }
        collectNamed(child.get(), prefix, out);
    }
}

class DialogFit : public apptest::AppTest,
                  public ::testing::WithParamInterface<dialogkind::Param> {
protected:
    DialogFit() {
        ZuUtilsDictionaryReset();
        eng::Host::get().reset();
        eng::Host::get().setLogMisses(false);
        eng::Host::get().registerMethod(
            ZuGetJNIBaseUrl(), "getLanguageJNI", "()Ljava/lang/String;",
            [](const eng::HostArgs&) { return eng::HostValue{std::string("en")}; });
        eng::Files::get().setSearchPaths({MORSELMAW_ASSET_DIR, MORSELMAW_DATA_DIR});
        headless.resize(std::get<1>(GetParam()));
    }
    ~DialogFit() override {
        eng::Host::get().reset();
        ZuUtilsDictionaryReset();
        ZuUtilsDeviceOrientationReset();
    }

    void start() {
        game = screentest::startOfflineGame();
        ASSERT_NE(game, nullptr);
        headless.advance(3);
    }

    ZuDialog* top() const { return game->topDialog(); }
    ZuJellyLevelVC* level() const { return game->levelVC; }

    // Level 1 opened and played up to its goal dialog.
    void openLevel() {
        game->levelStart(1);
        headless.advance(1);
        ASSERT_NE(top(), nullptr);
        ASSERT_NE(top()->mainButton, nullptr);
        top()->mainButton->activate();
        headless.advance(4.6);
        ASSERT_NE(level(), nullptr);
        ASSERT_NE(top(), nullptr) << "no goal dialog";
    }
    // The goal dialog closed, and the tip it lets through ended.
    void intoPlay() {
        ASSERT_NO_FATAL_FAILURE(openLevel());
        ASSERT_NE(top()->mainButton, nullptr);
        top()->mainButton->activate();
        headless.advance(1);
        if (level()->currentTip >= 0) level()->tipEndAction(nullptr);
        headless.advance(kSettle);
        ASSERT_EQ(top(), nullptr);
    }

    // Opens the dialog of the case; returns its panel (the picture its elements lie on)
    // and the node holding its elements.
    void open(Kind kind, eng::Node*& panel, eng::Node*& holder) {
        panel = holder = nullptr;
        switch (kind) {
            case Kind::Start:
                game->levelStart(1);
                headless.advance(1);
                break;
            case Kind::Goal:
                ASSERT_NO_FATAL_FAILURE(openLevel());
                break;
            case Kind::EndWon:
            case Kind::EndLost:
                ASSERT_NO_FATAL_FAILURE(intoPlay());
                dialogkind::openEndDialog(level(), kind == Kind::EndWon);
                headless.advance(kSettle);
                break;
            case Kind::LoseOffer:
                ASSERT_NO_FATAL_FAILURE(intoPlay());
                level()->showLoseDialog();
                headless.advance(kSettle);
                break;
            case Kind::Shop:
                game->shopAction(nullptr);
                headless.advance(kSettle);
                break;
            case Kind::Lives:
                game->livesAction(nullptr);
                headless.advance(kSettle);
                break;
            case Kind::NoLives:
                game->popupNoMoreLivesDialog();
                headless.advance(kSettle);
                break;
            case Kind::SwapTip:
            case Kind::OkTip: {
                ASSERT_NO_FATAL_FAILURE(openLevel());
                top()->mainButton->activate();
                headless.advance(1);
                if (kind == Kind::SwapTip) {
                    // Level 1 teaches its first move at once.
                    ASSERT_GE(level()->currentTip, 0) << "the swap tutorial did not show";
                    ASSERT_EQ(level()->tips[static_cast<size_t>(level()->currentTip)].tipId, kSwapTip);
                } else {
                    if (level()->currentTip >= 0) level()->tipEndAction(nullptr);
                    headless.advance(kSettle);
                    ZuJellyLevelTip tip;
                    tip.tipId = kOkTip;
                    tip.titleTid = "tip_101_title";
                    tip.descriptionTid = "tip_101_description";
                    level()->tips.push_back(tip);
                    ASSERT_TRUE(level()->tipShow(static_cast<int32_t>(level()->tips.size() - 1)));
                }
                headless.advance(kSettle);
                ASSERT_NE(level()->tipPopup, nullptr);
                holder = level()->tipPopup;
                panel = ZuNodeGetByName("level_tip_bg");
                ASSERT_NE(panel, nullptr) << "the tip has no named background";
                return;
            }
        }
        ASSERT_NE(top(), nullptr) << "no dialog";
        ASSERT_NE(top()->content, nullptr);
        panel = top()->content.get();
        holder = top()->root.get();
    }

    screentest::OfflineGame* game = nullptr;
};

TEST_P(DialogFit, LiesOnTheScreenAndItsTextsCanBeRead) {
    const Kind kind = std::get<0>(GetParam()).kind;
    ASSERT_NO_FATAL_FAILURE(start());
    // Screen pixels are scene points here: the sizes below are pixels.
    const eng::Size view = eng::Stage::get().visibleSize();
    ASSERT_EQ(view.width, std::get<1>(GetParam()).width);
    ASSERT_EQ(view.height, std::get<1>(GetParam()).height);
    eng::Node* panel = nullptr;
    eng::Node* holder = nullptr;
    ASSERT_NO_FATAL_FAILURE(open(kind, panel, holder));

    const Box screen{0, 0, view.width, view.height};
    const Box picture = worldBox(panel);
    EXPECT_TRUE(picture.inside(screen)) << "the panel " << picture.describe() << " leaves the screen";
    const float rim = kPanelRim * std::min(picture.width(), picture.height());
    const Box panelBox{picture.left + rim, picture.bottom + rim, picture.right - rim,
                       picture.top - rim};

    std::vector<eng::Node*> buttons, mascots;
    collect(holder, buttons, mascots);
    std::vector<eng::TextLabel*> labels;
    collectLabels(holder, labels);
    std::vector<std::pair<eng::Node*, std::string>> parts;  // what must not overlap

    // Only the swap tutorial is ended by the move it teaches rather than by a button.
    if (kind != Kind::SwapTip) {
        EXPECT_FALSE(buttons.empty()) << "nothing to press";
    }
    for (eng::Node* button : buttons) {
        if (!shown(button) || inList(button)) continue;
        const Box box = worldBox(button);
        EXPECT_TRUE(box.inside(panelBox)) << "the button \"" << ZuNodeGetName(button) << "\" "
                                          << box.describe() << " leaves the panel "
                                          << panelBox.describe();
        parts.emplace_back(button, "the button \"" + ZuNodeGetName(button) + "\"");
    }
    // The level dialogs' parts stay on the panel too (a frame running past the panel's
    // edge hangs over the screen below). The corner badges of the other frames straddle
    // their rim on purpose.
    std::vector<eng::Node*> pictures;
    collectPictures(panel, pictures);
    for (eng::Node* picture_ : pictures) {
        if (!shown(picture_) || inList(picture_)) continue;
        const Box box = worldBox(picture_);
        EXPECT_TRUE(box.inside(panelBox)) << "the picture \"" << ZuNodeGetUserData(picture_).imageName
                                          << "\" " << box.describe() << " leaves the panel "
                                          << panelBox.describe();
    }
    // Every picture stays on the screen (a corner badge may straddle the panel's rim, not
    // the screen's edge). A dialog's badge stands clear of its title's band: the band runs
    // across the panel at the title's height, so a badge there covers one of its ends or
    // the title's first letters.
    std::vector<eng::Node*> images;
    collectImages(holder, panel, images);
    const char* badge = badgeOf(kind);
    const eng::Node* title = badge && top() ? top()->titleNode.get() : nullptr;
    const Box titleBox = title && shown(title) ? worldBox(title) : Box{};
    const Box band{picture.left, titleBox.bottom, picture.right, titleBox.top};
    if (badge) {
        EXPECT_FALSE(titleBox.empty()) << "no title";
    }
    bool badgeShown = false;
    for (eng::Node* image : images) {
        if (!shown(image) || inList(image)) continue;
        const Box box = worldBox(image);
        const std::string name = ZuNodeGetUserData(image).imageName;
        const std::string what = "the picture \"" + name + "\"";
        EXPECT_TRUE(box.inside(screen)) << what << " " << box.describe() << " leaves the screen";
        if (!badge || name != badge) continue;
        badgeShown = true;
        if (!titleBox.empty()) {
            EXPECT_FALSE(box.overlaps(band)) << what << " " << box.describe()
                                             << " lies in the title's band " << band.describe();
        }
    }
    if (badge) {
        EXPECT_TRUE(badgeShown) << "the badge \"" << badge << "\" is not shown";
    }
    // The shop's product cards: each title lies inside its card, within the card's rim, and
    // off the card's pictures (the product and the mark of a bought one). A list row out of
    // view counts too: it shows when scrolled to.
    if (kind == Kind::Shop) {
        std::vector<eng::Node*> cards;
        collectNamed(holder, "mShopScrollViewNode_", cards);
        EXPECT_FALSE(cards.empty()) << "the shop lists nothing";
        for (eng::Node* card : cards) {
            const Box cardBox = worldBox(card);
            const float cardRim = kPanelRim * std::min(cardBox.width(), cardBox.height());
            const Box inner{cardBox.left + cardRim, cardBox.bottom + cardRim,
                            cardBox.right - cardRim, cardBox.top - cardRim};
            std::vector<eng::Node*> titles, pictures_;
            collectNamed(card, "mShopScrollView_slot_title", titles);
            collectNamed(card, "mShopScrollView_slot_logo", pictures_);
            collectNamed(card, "mShopScrollView_slot_coche", pictures_);
            ASSERT_EQ(titles.size(), 1u) << ZuNodeGetName(card) << " has no title";
            std::vector<eng::TextLabel*> words;
            collectLabels(titles.front(), words);
            ASSERT_EQ(words.size(), 1u);
            const Box title_ = worldBox(words.front());
            const std::string what = "the title \"" + words.front()->text() + "\" " +
                                     title_.describe();
            EXPECT_TRUE(title_.inside(inner))
                << what << " leaves its card's paper " << inner.describe();
            for (eng::Node* picture_ : pictures_) {
                EXPECT_FALSE(title_.overlaps(worldBox(picture_)))
                    << what << " lies over \"" << ZuNodeGetUserData(picture_).imageName << "\" "
                    << worldBox(picture_).describe();
            }
        }
    }

    size_t texts = 0;
    for (eng::TextLabel* label : labels) {
        if (!shown(label) || label->text().empty()) continue;
        ++texts;
        const std::string what = "\"" + label->text() + "\"";
        const Box box = worldBox(label);
        if (label->parent()) {
            EXPECT_TRUE(box.inside(worldBox(label->parent())))
                << what << " " << box.describe() << " leaves its box "
                << worldBox(label->parent()).describe();
        }
        // A title may lie on a band across the picture's rim.
        if (!inList(label)) {
            EXPECT_TRUE(box.inside(picture)) << what << " " << box.describe()
                                             << " leaves the panel " << picture.describe();
        }
        const float line = box.height() / static_cast<float>(std::max(1, label->lineCount()));
        EXPECT_GE(line, kMinLinePixels) << what << " has lines of " << line << " pixels";
        for (eng::Node* mascot : mascots) {
            if (!shown(mascot)) continue;
            EXPECT_FALSE(box.overlaps(worldBox(mascot)))
                << what << " " << box.describe() << " lies over the mascot "
                << worldBox(mascot).describe();
        }
        parts.emplace_back(label, what);
    }
    EXPECT_GT(texts, 0u) << "no text";

    // A text on its own button belongs there; anything else shares no room.
    for (size_t i = 0; i < parts.size(); ++i) {
        for (size_t j = i + 1; j < parts.size(); ++j) {
            eng::Node* a = parts[i].first;
            eng::Node* b = parts[j].first;
            if (within(a, b) || within(b, a)) continue;
            if (inList(a) != inList(b)) continue;
            const Box ba = worldBox(a), bb = worldBox(b);
            EXPECT_FALSE(ba.overlaps(bb)) << parts[i].second << " " << ba.describe()
                                          << " overlaps " << parts[j].second << " "
                                          << bb.describe();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, DialogFit,
                         ::testing::Combine(::testing::ValuesIn(dialogkind::kKinds),
                                            ::testing::ValuesIn(kScreens)),
                         dialogkind::caseName);

}  // namespace
