// The level screen on phones and tablets of every shape, read off the scene graph on the
// headless backend with the packaged levels and the generated assets: every part of the
// heads-up display lies on the screen, apart from the board and from every other part,
// every booster the level allows has its slot on the screen, every text fits its frame, and
// the board keeps a margin of a quarter cell to the screen's edges.
#include <gtest/gtest.h>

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
using scenebox::worldBox;

struct Screen {
    eng::Size pixels;
    const char* name;
};

// From a tall phone held upright to one held sideways, and a tablet.
const Screen kScreens[] = {
    {{640, 960}, "Phone2x3"},
    {{720, 1560}, "Phone9x19"},
    {{1080, 2400}, "Phone9x20"},
    {{1280, 720}, "Phone16x9Landscape"},
    {{2400, 1080}, "Phone20x9Landscape"},
    {{1024, 768}, "Tablet4x3Landscape"},
};

// A score level, recipes (a rock among them), jelly with a hole, and the levels that
// allow the most boosters (with jelly, recipes and locks).
const long kLevels[] = {1, 22, 42, 82, 150, 230};

class OfflineGame : public ZuJellyApp {
public:
    OfflineGame() { setServerHost("127.0.0.1:" + std::to_string(test::closedLoopbackPort())); }

protected:
    bool webServiceBuildRequest(const ZuService&, ZuWebRequest&) override { return false; }
};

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

class LevelScreenFit : public apptest::AppTest,
                       public ::testing::WithParamInterface<std::tuple<Screen, long>> {
protected:
    LevelScreenFit() {
        eng::Host::get().reset();
        eng::Host::get().setLogMisses(false);
        eng::Host::get().registerMethod(ZuGetJNIBaseUrl(), "getLanguageJNI", "()Ljava/lang/String;",
                                        [](const eng::HostArgs&) { return eng::HostValue{"en"}; });
        eng::Files::get().setSearchPaths({MORSELMAW_ASSET_DIR, MORSELMAW_DATA_DIR});
        headless.resize(std::get<0>(GetParam()).pixels);
    }
    ~LevelScreenFit() override {
        eng::Host::get().reset();
        ZuUtilsDeviceOrientationReset();
    }

    // The level's screen as the player first sees it: its start dialog played, its goal
    // dialog and any tip closed.
    ZuJellyLevelVC* open(long levelId) {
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
        if (level && level->currentTip >= 0) level->tipEndAction(nullptr);
        headless.advance(3);
        return level;
    }

    OfflineGame* game = nullptr;
};

TEST_P(LevelScreenFit, EveryPartOnTheScreenApartFromTheBoardAndEachOther) {
    ZuJellyAppFollowStageSize();
    auto made = eng::make<OfflineGame>();
    ASSERT_TRUE(made->init());
    eng::Stage::get().runScene(ZuApp::scene(made));
    game = made.get();
    headless.advance(3);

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

        // The parts of the heads-up display, each with what it draws.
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
        const ZuLevelInfo* info = game->getLevelInfo(levelId);
        ASSERT_NE(info, nullptr);
        size_t sold = 0;
        for (const int32_t kind : info->itemsAllowed) {
            if (game->getProductId(kZuProductCategoryBooster, kind) != -1) ++sold;
        }
        ASSERT_EQ(level->restWidgets.size(), sold) << "a slot for every booster the level allows";
        for (const ZuBonusWidget& w : level->restWidgets) {
            addPart("booster " + std::to_string(w.kind), w.parent.get());
        }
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
        }

        for (size_t i = 0; i < parts.size(); ++i) {
            const Part& p = parts[i];
            ASSERT_FALSE(p.box.empty()) << p.name << " draws nothing";
            EXPECT_TRUE(p.box.inside(screen))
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

INSTANTIATE_TEST_SUITE_P(Screens, LevelScreenFit,
                         ::testing::Combine(::testing::ValuesIn(kScreens),
                                            ::testing::ValuesIn(kLevels)),
                         [](const ::testing::TestParamInfo<std::tuple<Screen, long>>& info) {
                             return std::string(std::get<0>(info.param).name) + "Level" +
                                    std::to_string(std::get<1>(info.param));
                         });

}  // namespace
