// Every screen and dialog of the game, in English and in French, in portrait 640x960 and
// landscape 1280x720, on the headless backend with the packaged texts and the generated
// assets: no visible label shows a text id, leaves its frame or the screen, or is too small
// to read. What a player sees is read off the scene itself, so a screen that builds its
// texts some new way is checked too.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/ZuOfflineGame.h"
#include "app/ZuSceneBoxes.h"
#include "engine/Files.h"
#include "engine/Host.h"
#include "engine/Menu.h"
#include "engine/ScrollView.h"
#include "engine/TextLabel.h"
#include "game/ZuJellyApp.h"
#include "game/ZuJellyLevelScreenLaunch.h"
#include "game/ZuJellyLevelVC.h"
#include "ui/ZuAppTestSupport.h"
#include "ui/ZuNode.h"
#include "ui/ZuTrack.h"
#include "ui/ZuVC.h"
#include "utils/ZuUtilsLocalize.h"
#include "utils/ZuXml.h"

namespace {

using scenebox::Box;
using scenebox::collectLabels;
using scenebox::inList;
using scenebox::shown;
using scenebox::within;
using scenebox::worldBox;

struct Setting {
    const char* language;   // what the device says
    const char* textFile;   // the packaged texts of that language
    eng::Size pixels;
    const char* name;
};

const Setting kSettings[] = {
    {"en", "textes_1.xml", {640, 960}, "EnglishPortrait"},
    {"en", "textes_1.xml", {1280, 720}, "EnglishLandscape"},
    {"fr", "textes_2.xml", {640, 960}, "FrenchPortrait"},
    {"fr", "textes_2.xml", {1280, 720}, "FrenchLandscape"},
};

constexpr const char* kEnglishTexts = "textes_1.xml";
// A line smaller than this share of the screen's short side cannot be read on a phone
// (16 pixels of 640).
constexpr float kMinLineShare = 0.025f;
// The swap tutorial of level 1, over the move its board starts with.
constexpr int32_t kFirstLevelSwapTip = 100;
// Long enough for a dialog to slide in or out (0.35 s) and a tip to fade (0.3 s).
constexpr double kSettle = 0.5;

// A word put together like a text id: one token with an underscore, a capital after a
// small letter, or a digit after a letter ("game_finished", "toPlay", "gameMode4").
bool looksLikeId(const std::string& text) {
    static const std::regex id("[A-Za-z][A-Za-z0-9]*([_][A-Za-z0-9_]*|[a-z][A-Z][A-Za-z0-9]*|"
                               "[A-Za-z][0-9][A-Za-z0-9]*)");
    return std::regex_match(text, id);
}


class ScreenTexts : public apptest::AppTest, public ::testing::WithParamInterface<Setting> {
protected:
    ScreenTexts() {
        const Setting& s = GetParam();
        ZuUtilsDictionaryReset();
        eng::Host::get().reset();
        eng::Host::get().setLogMisses(false);
        const std::string language = s.language;
        eng::Host::get().registerMethod(
            ZuGetJNIBaseUrl(), "getLanguageJNI", "()Ljava/lang/String;",
            [language](const eng::HostArgs&) { return eng::HostValue{language}; });
        eng::Files::get().setSearchPaths({MORSELMAW_ASSET_DIR, MORSELMAW_DATA_DIR});
        headless.resize(s.pixels);
        readTexts(std::string(MORSELMAW_DATA_DIR) + "/" + s.textFile, ids);
        if (std::string(s.textFile) != kEnglishTexts) {
            // An English text that differs from this language's own shows a text this
            // language lacks, filled in from the English built into the game.
            std::map<std::string, std::string> english;
            readTexts(std::string(MORSELMAW_DATA_DIR) + "/" + kEnglishTexts, english);
            for (const auto& [id, text] : english) {
                const auto own = ids.find(id);
                if (own == ids.end() || own->second != text) foreign[text] = id;
            }
        }
    }
    ~ScreenTexts() override {
        eng::Host::get().reset();
        ZuUtilsDictionaryReset();
        ZuUtilsDeviceOrientationReset();
    }

    static void readTexts(const std::string& path, std::map<std::string, std::string>& ids) {
        ZuXml xml;
        xml.read(path, true);
        const ZuXmlNode* root = xml.getRootNode()->getChildByType("root");
        const ZuXmlNode* texts = root ? root->getChildByType("texts") : nullptr;
        ASSERT_NE(texts, nullptr) << path;
        for (const ZuXmlNode& t : texts->children) ids[t.getAttrValue("id")] = t.getValue();
    }

    // The tips of the packaged levels, as the level files give them.
    static std::vector<ZuJellyLevelTip> packagedTips() {
        ZuXml xml;
        xml.read(std::string(MORSELMAW_DATA_DIR) + "/levels.xml", true);
        std::vector<ZuJellyLevelTip> out;
        const ZuXmlNode* root = xml.getRootNode()->getChildByType("root");
        const ZuXmlNode* levels = root ? root->getChildByType("levels") : nullptr;
        if (!levels) return out;
        for (const ZuXmlNode& level : levels->children) {
            const ZuXmlNode* tips = level.getChildByType("tips");
            if (!tips) continue;
            for (const ZuXmlNode& item : tips->children) {
                ZuJellyLevelTip tip;
                tip.tipId = static_cast<int32_t>(item.getAttrValue("id", 0L));
                if (const ZuXmlNode* t = item.getChildByType("title")) tip.titleTid = t->getAttrValue("tid");
                if (const ZuXmlNode* d = item.getChildByType("description")) {
                    tip.descriptionTid = d->getAttrValue("tid");
                }
                out.push_back(tip);
            }
        }
        return out;
    }

    void start() {
        game = screentest::startOfflineGame();
        ASSERT_NE(game, nullptr);
    }

    // Every visible label of the scene against the rules; `screen` names the place. The
    // labels of `slidAside`, a view pushed partly off the screen on purpose to make room,
    // may leave the screen with it.
    void check(const std::string& screen, bool hasText = true, const eng::Node* slidAside = nullptr) {
        SCOPED_TRACE(screen);
        eng::Scene* scene = eng::Stage::get().scene();
        ASSERT_NE(scene, nullptr);
        std::vector<eng::TextLabel*> labels;
        collectLabels(scene, labels);
        const eng::Size view = eng::Stage::get().visibleSize();
        const Box screenBox{0, 0, view.width, view.height};
        const float minLine = kMinLineShare * std::min(view.width, view.height);
        size_t checked = 0;
        for (eng::TextLabel* label : labels) {
            if (!shown(label) || label->text().empty()) continue;
            ++checked;
            const std::string& text = label->text();
            const auto key = ids.find(text);
            EXPECT_FALSE(key != ids.end() && key->second != text)
                << "shows the text id \"" << text << "\" instead of \"" << key->second << "\"";
            EXPECT_FALSE(looksLikeId(text)) << "shows \"" << text << "\", which reads as an id";
            const auto english = foreign.find(text);
            EXPECT_FALSE(english != foreign.end())
                << "shows \"" << text << "\", the English of " << english->second;
            const Box box = worldBox(label);
            if (label->parent()) {
                EXPECT_TRUE(box.inside(worldBox(label->parent())))
                    << "\"" << text << "\" " << box.describe() << " leaves its frame "
                    << worldBox(label->parent()).describe();
            }
            EXPECT_TRUE(inList(label) || within(label, slidAside) || box.inside(screenBox))
                << "\"" << text << "\" " << box.describe() << " leaves the screen";
            const float line = (box.top - box.bottom) / static_cast<float>(std::max(1, label->lineCount()));
            EXPECT_GE(line, minLine) << "\"" << text << "\" has lines of " << line
                                     << " points, too small to read";
        }
        if (hasText) EXPECT_GT(checked, 0u) << "no text on the screen";
    }

    // The level dialogs' score bar keeps its picture's shape, narrower than its place in
    // landscape: a label set over it (its middle on the bar) lies wholly on the bar.
    void checkOnBar(const std::string& screen) {
        SCOPED_TRACE(screen);
        const eng::Node* bar = ZuNodeGetByName("level_dialog_bar");
        ASSERT_NE(bar, nullptr);
        const Box barBox = worldBox(bar);
        std::vector<eng::TextLabel*> labels;
        ASSERT_NE(top(), nullptr);
        collectLabels(top()->content.get(), labels);
        size_t onBar = 0;
        for (eng::TextLabel* label : labels) {
            if (!shown(label) || label->text().empty()) continue;
            const Box box = worldBox(label);
            const float x = (box.left + box.right) / 2, y = (box.bottom + box.top) / 2;
            if (x < barBox.left || x > barBox.right || y < barBox.bottom || y > barBox.top) continue;
            ++onBar;
            EXPECT_TRUE(box.inside(barBox)) << "\"" << label->text() << "\" " << box.describe()
                                            << " runs over the bar " << barBox.describe();
        }
        // The words and the number.
        EXPECT_EQ(onBar, 2u);
    }

    // The ranking's landscape art is a tall column: in landscape its frame must stand as
    // one, with the prompt and the Connect button inside it rather than beside or over it.
    void checkRanking(const std::string& screen) {
        SCOPED_TRACE(screen);
        const eng::Node* frame = ZuNodeGetByName("level_dialog_ranking_frame");
        const eng::Node* prompt = ZuNodeGetByName("level_dialog_ranking_prompt");
        const eng::Node* connect = ZuNodeGetByName("level_dialog_ranking_connect");
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(prompt, nullptr);
        ASSERT_NE(connect, nullptr);
        // Portrait keeps its wide frame with the prompt and the button set along it.
        const eng::Size view = eng::Stage::get().visibleSize();
        if (view.width <= view.height) return;
        const Box box = worldBox(frame);
        EXPECT_GE(box.top - box.bottom, box.right - box.left)
            << "the ranking frame " << box.describe() << " is wider than tall";
        EXPECT_TRUE(worldBox(prompt).inside(box))
            << "the prompt " << worldBox(prompt).describe() << " leaves the ranking frame " << box.describe();
        EXPECT_TRUE(worldBox(connect).inside(box))
            << "Connect " << worldBox(connect).describe() << " leaves the ranking frame " << box.describe();
    }

    ZuDialog* top() const { return game->topDialog(); }
    ZuJellyLevelVC* level() const { return game->levelVC; }
    void pressMain() {
        ASSERT_NE(top(), nullptr);
        ASSERT_NE(top()->mainButton, nullptr);
        top()->mainButton->activate();
    }
    // The top dialog closed and gone.
    void closeTop() {
        ASSERT_NE(top(), nullptr);
        game->closeDialogView();
        headless.advance(kSettle);
    }

    std::map<std::string, std::string> ids;  // the language file: id -> text
    std::map<std::string, std::string> foreign;  // English text -> its id, where the language differs
    screentest::OfflineGame* game = nullptr;
};

TEST_P(ScreenTexts, TheStartUpAndTheDialogsOutsideALevel) {
    start();
    headless.frames(2);
    check("start-up progress");
    headless.advance(3);

    game->popupNoMoreLivesDialog();
    headless.advance(kSettle);
    check("no more lives");
    while (top()) closeTop();
    game->livesAction(nullptr);
    headless.advance(kSettle);
    check("lives");
    while (top()) closeTop();
    game->shopAction(nullptr);
    headless.advance(kSettle);
    check("shop");
    while (top()) closeTop();
    // The detail dialog of every product of the shop, boosters and rule products.
    ASSERT_FALSE(game->products.empty());
    std::vector<long> productIds;
    for (const ZuProduct& product : game->products) productIds.push_back(product.id);
    for (const long product : productIds) {
        game->bonusPurchaseWithId(product);
        headless.advance(kSettle);
        ASSERT_NE(top(), nullptr) << "product " << product;
        check("product " + std::to_string(product));
        while (top()) closeTop();
    }
    game->dialogMsg("key_error", "configSaveFailed");
    headless.advance(kSettle);
    check("message dialog");
    closeTop();
    game->errorDialog("configSetAside");
    headless.advance(kSettle);
    check("error dialog");
    closeTop();
}

TEST_P(ScreenTexts, TheLevelItsDialogsTipsAndEnd) {
    start();
    headless.advance(3);

    game->levelStart(1);
    headless.advance(1);
    check("level start dialog");
    checkOnBar("level start dialog");
    checkRanking("level start dialog");
    // Turned while it is open, and back: the rows follow the screen.
    for (const char* turn : {"turned", "turned back"}) {
        const bool portrait = ZuUtilsDeviceOrientationIsPortrait();
        ZuUtilsSetDeviceOrientation(portrait ? "landscape" : "portrait");
        headless.advance(1);
        check(std::string("level start dialog, ") + turn);
        checkRanking(std::string("level start dialog, ") + turn);
    }
    pressMain();
    headless.advance(0.6);
    ASSERT_NE(level(), nullptr);
    // The loading display is pictures only; what matters is that nothing is cut there.
    ASSERT_NE(level()->mLoadingView, nullptr);
    check("loading display", false);
    headless.advance(4);
    ASSERT_NE(top(), nullptr);
    check("goal dialog");
    pressMain();
    headless.advance(1);
    check("level screen");
    if (level()->currentTip >= 0) level()->tipEndAction(nullptr);
    headless.advance(1);

    // The goal dialog of every goal kind.
    const std::pair<int32_t, const char*> goals[] = {
        {1, "goal_score"}, {2, "goal_jelly"}, {3, "goal_time"}, {4, "goal_receipe"}};
    ASSERT_NE(game->currentLevelInfo, nullptr);
    const ZuLevelInfo played = *game->currentLevelInfo;
    for (const auto& [mode, goal] : goals) {
        game->currentLevelInfo->gameMode = mode;
        game->currentLevelInfo->goalTid = goal;
        game->levelViewDidAppear();
        headless.advance(kSettle);
        check(std::string("goal dialog of ") + goal);
        closeTop();
    }
    *game->currentLevelInfo = played;

    // Every tip of every packaged level, shown on this one.
    level()->tips = packagedTips();
    ASSERT_FALSE(level()->tips.empty());
    for (int32_t i = 0; i < static_cast<int32_t>(level()->tips.size()); ++i) {
        ZuJellyLevelTip& tip = level()->tips[static_cast<size_t>(i)];
        const std::string name = "tip " + tip.titleTid;
        // A swap tutorial shows only over the move it was written for: its texts are shown
        // over the move of level 1's own tutorial, in the same box.
        if (!level()->tipShow(i)) {
            tip.tipId = kFirstLevelSwapTip;
            ASSERT_TRUE(level()->tipShow(i)) << name;
        }
        headless.advance(kSettle);
        check(name);
        level()->tipEndAction(nullptr);
        headless.advance(kSettle);
    }

    level()->score = 123456;
    level()->showWinBanner();
    headless.advance(0.6);
    check("win banner");
    headless.advance(3);
    while (top()) closeTop();

    for (const bool won : {true, false}) {
        level()->won = won;
        level()->dialogPopup(false);
        headless.advance(kSettle);
        check(won ? "end dialog, won" : "end dialog, lost");
        checkOnBar(won ? "end dialog, won" : "end dialog, lost");
        checkRanking(won ? "end dialog, won" : "end dialog, lost");
        closeTop();
    }
    level()->showLoseDialog();
    headless.advance(kSettle);
    check("lose offer");
    while (top()) closeTop();
}

TEST_P(ScreenTexts, TheStartScreenTheMapAndTheSettings) {
    start();
    headless.advance(3);
    check("start screen");
    game->playAction(nullptr);
    headless.advance(2);
    ASSERT_TRUE(game->worldsViewVisible());
    check("world map and its HUD");

    // One allowed booster, then the most any packaged level allows.
    for (const long levelId : {6L, 80L}) {
        game->levelStart(levelId);
        headless.advance(1);
        ASSERT_NE(top(), nullptr) << "level " << levelId;
        check("level start dialog with boosters, level " + std::to_string(levelId));
        // Its close button leaves the level as well as the dialog.
        ASSERT_NE(top()->closeButton, nullptr);
        top()->closeButton->activate();
        headless.advance(1);
        ASSERT_EQ(game->levelVcNode(), nullptr);
    }

    game->settingsShowAction(nullptr);
    headless.advance(1);
    // The map slides up to show the panel under it, its HUD in part off the screen.
    check("settings overlay", true, game->mMasterView[0].get());
    game->settingsHideAction(nullptr);
    headless.advance(1);

    game->settingsAction(nullptr);
    headless.advance(kSettle);
    check("settings dialog");
    closeTop();

    game->helpAction(nullptr);
    headless.advance(kSettle);
    for (int step = 1; step <= 3; ++step) {
        ASSERT_NE(top(), nullptr) << "help page " << step;
        check("help page " + std::to_string(step));
        if (step < 3) pressMain();
        headless.advance(kSettle);
    }
    while (top()) closeTop();

    game->settingsConditionsAction(nullptr);
    headless.advance(kSettle);
    check("terms page");
    while (top()) closeTop();
    game->settingsPolicyAction(nullptr);
    headless.advance(kSettle);
    check("privacy page");
    while (top()) closeTop();

    game->settingsPromoAction(nullptr);
    headless.advance(kSettle);
    check("promotion code");
    while (top()) closeTop();
}

INSTANTIATE_TEST_SUITE_P(Settings, ScreenTexts, ::testing::ValuesIn(kSettings),
                         [](const ::testing::TestParamInfo<Setting>& info) {
                             return std::string(info.param.name);
                         });

TEST(ScreenTextIds, TheIdPatternTellsIdsFromWords) {
    for (const char* id : {"toPlay", "game_start_objective", "gameMode4", "Goal_receipe",
                           "tip_100_title", "bannerWin", "levelbuy_1_nom", "key_ok"}) {
        EXPECT_TRUE(looksLikeId(id)) << id;
    }
    for (const char* word : {"Play", "OK", "Score", "Level 4", "Niveau réussi !", "5 000",
                             "+10 moves", "Delicious!", "x3", "3"}) {
        EXPECT_FALSE(looksLikeId(word)) << word;
    }
}

}  // namespace
