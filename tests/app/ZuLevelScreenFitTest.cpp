// The level screen on phones and tablets of every shape, read off the scene graph on the
// headless backend with the packaged levels and the generated assets: every part of the
// heads-up display and the settings corner lie on the screen, the parts apart from the
// board and from each other, every booster the level allows has its slot on the screen,
// every text fits its frame and the score reads nearly as large as the moves, and the board keeps
// a margin of a quarter cell to the screen's edges. The tips keep off the display and off
// what their hole shows, with a text box wide enough for their text.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "app/ZuSceneBoxes.h"
#include "engine/Host.h"
#include "engine/Stage.h"
#include "game/ZuJellyApp.h"
#include "game/ZuJellyLevelScreenLaunch.h"
#include "game/ZuJellyLevelVC.h"
#include "ui/ZuAppTestSupport.h"
#include "ui/ZuNode.h"
#include "ui/ZuTrack.h"

namespace {

using scenebox::Box;
using scenebox::drawnBox;
using scenebox::within;
using scenebox::worldBox;

struct Screen {
    eng::Size pixels;
    const char* name;
};

// From a small phone to a tall one, held upright and sideways, and a tablet.
const Screen kScreens[] = {
    {{360, 640}, "Phone9x16"},
    {{640, 360}, "Phone16x9SmallLandscape"},
    {{640, 960}, "Phone2x3"},
    {{720, 1560}, "Phone9x19"},
    {{1080, 2400}, "Phone9x20"},
    {{1280, 720}, "Phone16x9Landscape"},
    {{2400, 1080}, "Phone20x9Landscape"},
    {{1024, 768}, "Tablet4x3Landscape"},
};

// The score's lines are at least this share of the moves left's. No line of text is
// shorter than this many points, whatever the screen (the dialogs' rule): its capitals
// are then about 8 points high.
constexpr float kScoreToMovesLine = 0.75f;
constexpr float kMinLinePoints = 14;

// A score level, recipes (a rock among them), jelly with a hole, and the levels that
// allow the most boosters (with jelly, recipes and locks).
const long kLevels[] = {1, 22, 42, 82, 150, 230};

class OfflineGame : public ZuJellyApp {
public:
    OfflineGame() { setServerHost("127.0.0.1:" + std::to_string(test::closedLoopbackPort())); }

protected:
    bool webServiceBuildRequest(const ZuService&, ZuWebRequest&) override { return false; }
};

// The screen's edges are exact: a part may touch one, never cross it. (The slack that
// frames allow their contents hid a settings button a pixel off the screen.)
bool onScreen(const Box& b, const Box& screen) {
    constexpr float kFloat = 0.01f;
    return b.left >= screen.left - kFloat && b.bottom >= screen.bottom - kFloat &&
           b.right <= screen.right + kFloat && b.top <= screen.top + kFloat;
}

// The height of one line of a label's text on the screen.
float lineHeight(const eng::TextLabel* label) {
    return worldBox(label).height() / static_cast<float>(std::max(1, label->lineCount()));
}

// The text a label container shows (a created label holds its text in a child).
const eng::TextLabel* textOf(const eng::Node* node) {
    if (!node) return nullptr;
    if (auto* label = dynamic_cast<const eng::TextLabel*>(node)) return label;
    for (const auto& child : node->children()) {
        if (const eng::TextLabel* label = textOf(child.get())) return label;
    }
    return nullptr;
}

struct Part {
    std::string name;
    const eng::Node* node;
    Box box;
};

void collectLabels(const eng::Node* node, std::vector<const eng::TextLabel*>& out) {
    if (!node || !node->visible() || node->opacity() == 0) return;
    if (auto* label = dynamic_cast<const eng::TextLabel*>(node)) out.push_back(label);
    for (const auto& child : node->children()) collectLabels(child.get(), out);
}

class LevelScreenBase : public apptest::AppTest {
protected:
    LevelScreenBase() {
        eng::Host::get().reset();
        eng::Host::get().setLogMisses(false);
        eng::Host::get().registerMethod(ZuGetJNIBaseUrl(), "getLanguageJNI", "()Ljava/lang/String;",
                                        [](const eng::HostArgs&) { return eng::HostValue{"en"}; });
        eng::Files::get().setSearchPaths({MORSELMAW_ASSET_DIR, MORSELMAW_DATA_DIR});
    }
    ~LevelScreenBase() override {
        eng::Host::get().reset();
        ZuUtilsDeviceOrientationReset();
    }

    // The level's screen as the player first sees it: its start dialog played, its goal
    // dialog and any tip closed.
    ZuJellyLevelVC* open(long levelId, bool keepTip = false) {
        game->levelStart(levelId);
        headless.advance(1);
        if (ZuDialog* dialog = game->topDialog(); dialog && dialog->mainButton) {
            dialog->mainButton->activate();
        }
        headless.advance(5);
        while (game->topDialog()) {
            game->closeDialogView();
            headless.advance(0.5);
        }
        ZuJellyLevelVC* level = game->levelVC;
        if (keepTip) return level;
        if (level && level->currentTip >= 0) level->tipEndAction(nullptr);
        headless.advance(3);
        return level;
    }

    void startGame() {
        ZuJellyAppFollowStageSize();
        auto made = eng::make<OfflineGame>();
        ASSERT_TRUE(made->init());
        eng::Stage::get().runScene(ZuApp::scene(made));
        game = made.get();
        headless.advance(3);
    }

    // The parts of the heads-up display that show, each with what it draws.
    std::vector<Part> hudParts(ZuJellyLevelVC* level) {
        std::vector<Part> parts;
        auto addPart = [&](const std::string& name, const eng::Node* node) {
            if (!node || !node->visible()) return;
            parts.push_back({name, node, drawnBox(node)});
        };
        addPart("moves and score dial", level->mMovesPanel);
        if (level->receipes.empty()) {
            addPart("goal slot", level->mGoalSlot);
        } else {
            for (const ZuJellyReceipe& r : level->receipes) {
                addPart("recipe slot " + ZuNodeGetName(r.viewButton), r.viewButton);
            }
        }
        for (const ZuBonusWidget& w : level->restWidgets) {
            addPart("booster " + std::to_string(w.kind), w.parent.get());
        }
        return parts;
    }

    OfflineGame* game = nullptr;
};

class LevelScreenFit : public LevelScreenBase,
                       public ::testing::WithParamInterface<std::tuple<Screen, long>> {
protected:
    LevelScreenFit() { headless.resize(std::get<0>(GetParam()).pixels); }
};

TEST_P(LevelScreenFit, EveryPartOnTheScreenApartFromTheBoardAndEachOther) {
    ASSERT_NO_FATAL_FAILURE(startGame());

    const eng::Size view = eng::Stage::get().visibleSize();
    const Box screen{0, 0, view.width, view.height};
    {
        const long levelId = std::get<1>(GetParam());
        ZuJellyLevelVC* level = open(levelId);
        ASSERT_NE(level, nullptr);
        ASSERT_NE(level->mLevelView, nullptr);

        // The board: its tiles, and the drawn outline behind them.
        Box board;
        float cell = 0;
        for (const ZuJellyCell& c : level->cells) {
            if (!c.active || !c.tile) continue;
            const Box tile = worldBox(c.tile);
            board.add(tile);
            cell = tile.width();
        }
        ASSERT_FALSE(board.empty());
        const float margin = cell / 4;
        EXPECT_TRUE(board.left >= margin - scenebox::kSlack &&
                    board.right <= screen.right - margin + scenebox::kSlack &&
                    board.bottom >= margin - scenebox::kSlack &&
                    board.top <= screen.top - margin + scenebox::kSlack)
            << "the board " << board.describe() << " keeps less than a quarter cell (" << margin
            << ") to the screen's edges";
        ASSERT_NE(level->bgShape.sprite, nullptr);
        const Box outline = drawnBox(level->bgShape.sprite.get());
        EXPECT_TRUE(board.inside(outline) &&
                    outline.inside(Box{board.left - cell, board.bottom - cell, board.right + cell,
                                       board.top + cell}))
            << "the drawn board " << outline.describe() << " is not around the tiles "
            << board.describe();

        const std::vector<Part> parts = hudParts(level);
        const ZuLevelInfo* info = game->getLevelInfo(levelId);
        ASSERT_NE(info, nullptr);
        size_t sold = 0;
        for (const int32_t kind : info->itemsAllowed) {
            if (game->getProductId(kZuProductCategoryBooster, kind) != -1) ++sold;
        }
        ASSERT_EQ(level->restWidgets.size(), sold) << "a slot for every booster the level allows";
        EXPECT_EQ(parts.size(), 1 + (level->receipes.empty() ? 1 : level->receipes.size()) + sold)
            << "a part of the display is hidden";
        // The application's settings corner stays over every screen, the level's too: no
        // part of the level's display may lie under it.
        if (const eng::Node* gear = ZuNodeGetByName("mSettingsOpenButton");
            gear && gear->visible()) {
            const Box corner = drawnBox(gear);
            for (const Part& p : parts) {
                EXPECT_FALSE(p.box.overlaps(corner))
                    << p.name << " " << p.box.describe() << " lies under the settings corner "
                    << corner.describe();
            }
            // The button and the plate it stands on are on the screen, whole.
            for (const auto& child : gear->parent()->children()) {
                if (child.get() != gear &&
                    ZuNodeGetUserData(child.get()).imageName != "reglages_bouton_fond.png") {
                    continue;
                }
                const Box box = drawnBox(child.get());
                EXPECT_TRUE(onScreen(box, screen))
                    << "the settings corner's \"" << ZuNodeGetUserData(child.get()).imageName
                    << "\" " << box.describe() << " leaves the screen " << screen.describe();
            }
        }

        // The score and its target read nearly as large as the moves left, and no smaller
        // than the dialogs' texts.
        const eng::TextLabel* moves = textOf(level->mMovesLabel);
        ASSERT_NE(moves, nullptr);
        if (level->levelInfo.gameMode == 1) {
            for (const char* name : {"level_slot_star_score_label", "level_slot_star_label"}) {
                const eng::TextLabel* text = textOf(ZuNodeGetByName(name));
                ASSERT_NE(text, nullptr) << name;
                EXPECT_GE(lineHeight(text), kScoreToMovesLine * lineHeight(moves))
                    << "\"" << text->text() << "\" has lines of " << lineHeight(text)
                    << " points, the moves \"" << moves->text() << "\" " << lineHeight(moves);
                EXPECT_GE(lineHeight(text), kMinLinePoints)
                    << "\"" << text->text() << "\" has lines of " << lineHeight(text) << " points";
            }
        }

        for (size_t i = 0; i < parts.size(); ++i) {
            const Part& p = parts[i];
            ASSERT_FALSE(p.box.empty()) << p.name << " draws nothing";
            EXPECT_TRUE(onScreen(p.box, screen))
                << p.name << " " << p.box.describe() << " leaves the screen " << screen.describe();
            EXPECT_FALSE(p.box.overlaps(board))
                << p.name << " " << p.box.describe() << " covers the board " << board.describe();
            for (size_t j = i + 1; j < parts.size(); ++j) {
                EXPECT_FALSE(p.box.overlaps(parts[j].box))
                    << p.name << " " << p.box.describe() << " overlaps " << parts[j].name << " "
                    << parts[j].box.describe();
            }
            std::vector<const eng::TextLabel*> labels;
            collectLabels(p.node, labels);
            for (const eng::TextLabel* label : labels) {
                if (label->text().empty() || !label->parent()) continue;
                const Box box = worldBox(label);
                const Box frame = worldBox(label->parent());
                EXPECT_TRUE(box.inside(frame))
                    << p.name << ": \"" << label->text() << "\" " << box.describe()
                    << " leaves its frame " << frame.describe();
            }
        }
    }
}

// A level's tip and what its hole shows: a part of the display, or the two pieces of the
// move it teaches (none).
struct TipCase {
    long level;
    int32_t tipId;
    const char* name;
    const eng::Node* (*hole)(const ZuJellyLevelVC&);
};

const TipCase kTips[] = {
    {1, 100, "FirstSwap", [](const ZuJellyLevelVC&) -> const eng::Node* { return nullptr; }},
    {1, 101, "MovesLeft",
     [](const ZuJellyLevelVC& l) -> const eng::Node* { return l.mMovesCentre; }},
    {9, 2, "FirstRecipe",
     [](const ZuJellyLevelVC& l) -> const eng::Node* {
         return l.receipes.empty() ? nullptr : l.receipes[0].viewCount;
     }},
    {6, 8, "Jelly", [](const ZuJellyLevelVC& l) -> const eng::Node* { return l.mJellyLabel; }},
};

// The share of the screen's short side a tip's text takes across at least: narrower, a
// few words a line at a small size. (The picture keeps its shape and its mascot a third
// of its width; on a small phone the first swap's tip has about 0.42 beside its pieces.)
constexpr float kTipTextWidthShare = 0.4f;

class TipFit : public LevelScreenBase,
               public ::testing::WithParamInterface<std::tuple<Screen, size_t>> {
protected:
    TipFit() { headless.resize(std::get<0>(GetParam()).pixels); }
};

TEST_P(TipFit, KeepsOffTheDisplayAndWhatItShowsWithRoomForItsText) {
    const TipCase tipCase = kTips[std::get<1>(GetParam())];
    ASSERT_NO_FATAL_FAILURE(startGame());
    const eng::Size view = eng::Stage::get().visibleSize();
    const Box screen{0, 0, view.width, view.height};
    const float shortSide = std::min(view.width, view.height);
    ZuJellyLevelVC* level = open(tipCase.level, true);
    ASSERT_NE(level, nullptr);
    headless.advance(1);
    auto onScreenTip = [&]() {
        return level->currentTip >= 0 ? level->tips[static_cast<size_t>(level->currentTip)].tipId
                                      : -1;
    };
    if (onScreenTip() != tipCase.tipId) {
        if (level->currentTip >= 0) level->tipEndAction(nullptr);
        headless.advance(1);
        size_t index = 0;
        while (index < level->tips.size() && level->tips[index].tipId != tipCase.tipId) ++index;
        ASSERT_LT(index, level->tips.size()) << "the level has no tip " << tipCase.tipId;
        ASSERT_TRUE(level->tipShow(static_cast<int32_t>(index)));
    }
    headless.advance(0.5);
    ASSERT_EQ(onScreenTip(), tipCase.tipId);

    // What the hole shows: the part of the display the tip talks about, or the two pieces.
    std::vector<std::pair<std::string, Box>> shownThrough;
    const eng::Node* target = tipCase.hole(*level);
    if (target) {
        shownThrough.emplace_back("what the tip points at", drawnBox(target));
    } else {
        ASSERT_NE(level->hintCellA, nullptr);
        ASSERT_NE(level->hintCellB, nullptr);
        shownThrough.emplace_back("the first piece to swap", worldBox(level->hintCellA->tile));
        shownThrough.emplace_back("the second piece to swap", worldBox(level->hintCellB->tile));
    }
    // The rest of the display stays in sight, apart from the part the tip points at.
    std::vector<std::pair<std::string, Box>> clear = shownThrough;
    for (const Part& p : hudParts(level)) {
        if (target && within(target, p.node)) continue;
        clear.emplace_back(p.name, p.box);
    }

    if (level->tipArrow) {
        const Box arrow = worldBox(level->tipArrow);
        EXPECT_TRUE(onScreen(arrow, screen))
            << "the arrow " << arrow.describe() << " leaves the screen " << screen.describe();
        clear.emplace_back("the arrow", arrow);
    }

    const eng::Node* picture = ZuNodeGetByName("level_tip_bg");
    const eng::Node* mascot = ZuNodeGetByName("level_tip_mascot");
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(mascot, nullptr);
    for (const auto& [what, box] : {std::make_pair(std::string("the tip"), worldBox(picture)),
                                    std::make_pair(std::string("its mascot"), worldBox(mascot))}) {
        EXPECT_TRUE(onScreen(box, screen))
            << what << " " << box.describe() << " leaves the screen " << screen.describe();
        for (const auto& [name, other] : clear) {
            EXPECT_FALSE(box.overlaps(other))
                << what << " " << box.describe() << " covers " << name << " " << other.describe();
        }
    }

    // The description: the longest text of the tip, wide enough and fitting its box.
    std::vector<const eng::TextLabel*> labels;
    collectLabels(level->tipPopup, labels);
    const eng::TextLabel* text = nullptr;
    for (const eng::TextLabel* label : labels) {
        if (!text || label->text().size() > text->text().size()) text = label;
    }
    ASSERT_NE(text, nullptr);
    ASSERT_NE(text->parent(), nullptr);
    const Box frame = worldBox(text->parent());
    EXPECT_GE(frame.width(), kTipTextWidthShare * shortSide)
        << "the text box " << frame.describe() << " of \"" << text->text() << "\"";
    const Box box = worldBox(text);
    EXPECT_TRUE(box.inside(frame)) << "\"" << text->text() << "\" " << box.describe()
                                   << " leaves its box " << frame.describe();
    EXPECT_GE(lineHeight(text), kMinLinePoints)
        << "\"" << text->text() << "\" has lines of " << lineHeight(text) << " points on "
        << text->lineCount() << " lines";
}

INSTANTIATE_TEST_SUITE_P(Screens, TipFit,
                         ::testing::Combine(::testing::ValuesIn(kScreens),
                                            ::testing::Range(size_t{0}, std::size(kTips))),
                         [](const ::testing::TestParamInfo<std::tuple<Screen, size_t>>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    kTips[std::get<1>(info.param)].name;
                         });

INSTANTIATE_TEST_SUITE_P(Screens, LevelScreenFit,
                         ::testing::Combine(::testing::ValuesIn(kScreens),
                                            ::testing::ValuesIn(kLevels)),
                         [](const ::testing::TestParamInfo<std::tuple<Screen, long>>& info) {
                             return std::string(std::get<0>(info.param).name) + "Level" +
                                    std::to_string(std::get<1>(info.param));
                         });

}  // namespace
