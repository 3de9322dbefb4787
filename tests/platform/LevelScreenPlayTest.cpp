// Levels played in the window with the mouse, as a player would: the start dialog's Play,
// the goal dialog's OK, moves by clicking two neighbouring pieces, the end banner, the end
// dialog and its Next or Replay; the result record in the configuration file; and the
// window turned while pieces are falling.
#include <map>
#include <vector>
#include "LevelScreenTest.h"

#include "utils/ZuXml.h"

namespace lstest {
namespace {

class LevelScreenPlay : public LevelScreenWindow {
protected:
    // The "game_end" records in the configuration file as it is on disk.
    std::vector<std::map<std::string, std::string>> recordsOnDisk() {
        std::vector<std::map<std::string, std::string>> out;
        ZuXml xml;
        if (!xml.read(dir.read(ZuApp::kConfigFileName), false)) return out;
        const ZuXmlNode* config = xml.getRootNode()->getChildByType("config");
        const ZuXmlNode* records = config ? config->getChildByType("flush_data") : nullptr;
        if (!records) return out;
        for (const auto& record : records->children) {
            if (record.getChildValueByType("type") != "game_end") continue;
            std::map<std::string, std::string> fields;
            if (const ZuXmlNode* data = record.getChildByType("data")) {
                for (const auto& field : data->children) fields[field.type] = field.getValue();
            }
            out.push_back(fields);
        }
        return out;
    }

    // Hinted moves by clicks until the level stops (or `most` moves).
    int playUntilStopped(int most) {
        int moves = 0;
        while (moves < most && level() && level()->running) {
            settle();
            if (!level()->running || !playHint()) break;
            ++moves;
            run(0.3);
        }
        return moves;
    }

    void waitForDialog(const std::string& title, double most = 15) {
        for (double t = 0; t < most; t += 0.1) {
            if (top() && top()->title == title && top()->shown && app()->getServiceLock() == 0)
                break;
            run(0.1);
        }
        ASSERT_NE(top(), nullptr) << "no dialog; wanted " << title;
        ASSERT_EQ(top()->title, title);
        run(0.3);
    }
};

TEST_F(LevelScreenPlay, LevelOneToItsEndDialogThenTheNextLevel) {
    start(360, 640);
    openAndPlay(1);
    ASSERT_TRUE(level()->running);
    EXPECT_FALSE(level()->paused);
    EXPECT_EQ(playUntilStopped(10), 3) << "level 1 has three moves";
    EXPECT_EQ(level()->movesLeft, 0);
    waitForDialog("youWin");
    EXPECT_TRUE(level()->won);

    const auto records = recordsOnDisk();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].at("id_level"), "1");
    EXPECT_EQ(records[0].at("win"), "1");
    EXPECT_EQ(records[0].at("remaining_strokes"), "0");
    EXPECT_EQ(records[0].at("score_infos_total"), std::to_string(level()->score));
    EXPECT_GE(app()->getConfigParamAsLong(ZuApp::getLevelConfigParamName(1, "nbStars")), 1);

    clickMain();  // Next
    waitForDialog("Level 2");
    ASSERT_NE(level(), nullptr);
    EXPECT_EQ(level()->levelInfo.levelId, 2);
    EXPECT_EQ(level()->mLevelView, nullptr) << "the start dialog comes before the screen";
}

TEST_F(LevelScreenPlay, ALostLevelIsLeftAndReplayed) {
    start(360, 640);
    openAndPlay(7);
    EXPECT_EQ(playUntilStopped(5), 1);
    for (int i = 0; i < 100 && !ZuNodeGetByName("level_end_banner_quit"); ++i) run(0.1);
    eng::Node* leave = ZuNodeGetByName("level_end_banner_quit");
    ASSERT_NE(leave, nullptr) << "the lose dialog";
    run(0.5);
    clickNode(leave);
    waitForDialog("youLose");
    const auto records = recordsOnDisk();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].at("id_level"), "7");
    EXPECT_EQ(records[0].at("win"), "0");

    clickMain();  // Replay
    waitForDialog("Level 7");
    EXPECT_EQ(level()->levelInfo.levelId, 7);
}

TEST_F(LevelScreenPlay, TurningTheWindowWhilePiecesFallKeepsEveryPieceOnItsCell) {
    start(360, 640);
    openAndPlay(6);
    settle();
    const int portraitCell = level()->cellSize;
    ASSERT_TRUE(playHint());
    run(0.2);  // the swap is over; then pieces fall into the gap
    bool falling = false;
    for (int i = 0; i < 120 && !falling; ++i) {
        run(kFrame);
        falling = level()->motionEndsAt() > clock.now() + 0.05;
    }
    ASSERT_TRUE(falling);
    resize(640, 360);
    EXPECT_FALSE(ZuUtilsDeviceOrientationIsPortrait());
    settle();
    // Nine rows in a lower area, nine columns in a narrower one: the board takes the cells
    // its new area holds.
    const eng::Node* area = level()->mBoardArea;
    const eng::Size areaSize = area->contentSize();
    EXPECT_EQ(level()->cellSize, level()
                                     ->boardGeometryFor(static_cast<int>(areaSize.width),
                                                        static_cast<int>(areaSize.height))
                                     .cellSize);
    EXPECT_LE(level()->cellSize, portraitCell);

    // Every piece sits on its cell, and the board inside its area.
    const eng::Vec2 low = level()->convertToNodeSpace(area->convertToWorldSpace({0, 0}));
    for (const auto& cell : level()->cells) {
        if (!cell.viewId) continue;
        const eng::Vec2 at = cell.getPosition();
        EXPECT_NEAR(cell.viewId->position().x, at.x, 0.5f);
        EXPECT_NEAR(cell.viewId->position().y, at.y, 0.5f);
        EXPECT_GT(at.y, low.y);
        EXPECT_LT(at.y, low.y + areaSize.height);
    }
    // The booster slots went to the right-hand column.
    ASSERT_FALSE(level()->boosterWidgets.empty());
    const eng::Vec2 slot = windowPointOf(level()->boosterWidgets[0].button);
    EXPECT_GT(slot.x, 640 * 0.85f);

    // And a move still plays after the turn.
    const int before = level()->movesLeft;
    ASSERT_TRUE(playHint());
    settle();
    EXPECT_EQ(level()->movesLeft, before - 1);
}

TEST_F(LevelScreenPlay, TheBackKeyLeavesAPlayedLevelButNotWhileATipWaits) {
    start(360, 640);
    openAndPlay(5);  // its tip waits for OK, holding the service lock
    run(0.5);
    ASSERT_NE(level()->tipOkButton, nullptr);
    desktop->pushBackKey();
    run(1);
    ASSERT_NE(level(), nullptr) << "ignored while the level cannot animate";
    EXPECT_NE(level()->tipOkButton, nullptr);
    clickNode(level()->tipOkButton);
    run(0.5);
    EXPECT_EQ(level()->currentTip, -1);

    settle();
    ASSERT_TRUE(playHint());
    settle();
    EXPECT_EQ(level()->movesPlayed, 1);
    desktop->pushBackKey();
    run(1.5);
    EXPECT_EQ(level(), nullptr) << "quit: the level closed";
    const auto records = recordsOnDisk();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].at("id_level"), "5");
    EXPECT_EQ(records[0].at("win"), "0");
}

// The tip's mask, pixel by pixel against the same frame drawn without it: the screen is
// darkened by the mask's opacity everywhere but in the hole, where the board shows as it
// is. A wrong blend of the hole or of the mask cannot pass.
TEST_F(LevelScreenPlay, TheTipMaskDarkensAllButItsHole) {
    start(360, 640);
    openAndPlay(5);  // its tip's hole goes round the recipe's counter
    run(1.0);        // the mask has faded in
    ASSERT_GE(level()->currentTip, 0);
    ASSERT_NE(level()->tipMask, nullptr);
    ASSERT_NE(level()->tipPopup, nullptr);
    ASSERT_FALSE(level()->receipes.empty());
    ASSERT_NE(level()->receipes[0].viewCount, nullptr);
    // Only the mask may differ between the two pictures: the popup and its arrow go first.
    level()->tipPopup->setVisible(false);
    eng::Image masked, plain;
    ASSERT_TRUE(shoot(out.file("tip-masked.png"), masked));
    level()->tipMask->setVisible(false);
    ASSERT_TRUE(shoot(out.file("tip-plain.png"), plain));
    ASSERT_EQ(masked.width, plain.width);
    ASSERT_EQ(masked.height, plain.height);

    // The mean of each channel over a square of 9 × 9 pixels around a window point.
    auto mean = [](const eng::Image& image, eng::Vec2 at, int channel) {
        double sum = 0;
        int count = 0;
        for (int y = static_cast<int>(at.y) - 4; y <= static_cast<int>(at.y) + 4; ++y) {
            for (int x = static_cast<int>(at.x) - 4; x <= static_cast<int>(at.x) + 4; ++x) {
                if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
                sum += image.rgba[(static_cast<size_t>(y) * image.width + x) * 4 + channel];
                ++count;
            }
        }
        return count ? sum / count : -1;
    };
    const eng::Vec2 hole = windowPointOf(level()->receipes[0].viewCount);
    // Far from the hole: the grass at the bottom, the board's middle, the left edge.
    const eng::Vec2 outside[] = {{180, 610}, {180, 330}, {12, 450}};
    for (int channel = 0; channel < 3; ++channel) {
        SCOPED_TRACE("channel " + std::to_string(channel));
        EXPECT_NEAR(mean(masked, hole, channel), mean(plain, hole, channel), 3.0)
            << "the hole shows the screen as it is";
        for (const eng::Vec2& at : outside) {
            // 70 % opaque black over the screen keeps 30 % of it.
            EXPECT_NEAR(mean(masked, at, channel), 0.3 * mean(plain, at, channel), 3.0)
                << "at " << at.x << "," << at.y;
        }
    }
    // The comparison means something only where the screen is not black already.
    EXPECT_GT(mean(plain, outside[0], 0) + mean(plain, outside[0], 1), 60);
}

}  // namespace
}  // namespace lstest
