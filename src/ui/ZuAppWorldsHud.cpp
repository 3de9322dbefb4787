// The map's heads-up display (lives with the time to the next life, coins, messages) and
// the layout rows of the start screen and the map, portrait and landscape.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/Menu.h"
#include "engine/ScrollView.h"
#include "ui/ZuApp.h"
#include "utils/ZuString.h"
#include "utils/ZuTime.h"

namespace {

struct Metrics {
    eng::Vec2 position, size, grid;
};

struct Row {
    const char* name;
    Metrics portrait, landscape;
};

// worldsNodeLayout matches these names exactly against the node's own, so a renamed picture needs
// its row renamed too.
const Row kRows[] = {
    {"startup_bouton_jouer.png", {{0.12f, 6.2f}, {0.76f, 1.3f}, {1, 10}},
     {{0.2f, 5.5f}, {0.6f, 2}, {1, 10}}},
    {"startup_pieces.png", {{2, 0}, {2, 2}, {4, 4}}, {{2, 0.5f}, {2, 2.5f}, {4, 4}}},
    {"startup_perso.png", {{0, 0}, {2.5f, 2}, {4, 4}}, {{0, 0}, {2, 4}, {4, 4}}},
    {"startup_logo.png", {{0, 1}, {4, 1.5f}, {4, 4}}, {{1, 0}, {2, 2.5f}, {4, 4}}},
    {"map_vies.png", {{0, 0}, {2, 1}, {5, 12}}, {{0, 0}, {1, 1}, {5, 6}}},
    {"map_coins.png", {{0, 1}, {2, 1}, {5, 12}}, {{0, 1}, {1, 1}, {5, 6}}},
    {"map_messages.png", {{0, 2}, {2, 0.8f}, {5, 12}}, {{0, 2}, {1, 0.8f}, {5, 6}}},
    {"shopButton", {{3.2f, 0}, {1.8f, 2}, {5, 12}}, {{4, 0}, {1, 2}, {5, 6}}},
};

}  // namespace

// A label is rewritten only when its text differs, so a call with nothing new leaves both alone.
void ZuApp::worldsViewUpdateLives() {
    if (!mLivesButton) return;
    const std::string count = ZuStringConvert(playerGetNbLives());
    if (mLivesLabel && getLabelText(mLivesLabel.get()) != count) {
        setLabelText(mLivesLabel.get(), count, false);
    }
    // A moment in seconds on the clock of ZuTimeGetSecondsAsLong, or 0 for no countdown; one
    // already past gives 00:00, not a negative time.
    const long next = getConfigParamAsLong(ConfigParam::localLivesCountdown);
    if (!mLivesTimerLabel) return;
    // No countdown once the lives are full: the last time left would be stale.
    const long left = next == 0 ? 0 : std::max(0L, next - ZuTimeGetSecondsAsLong());
    char text[32];
    // Minutes are not split into hours: 125 seconds show as 02:05, 3700 as 61:40.
    std::snprintf(text, sizeof text, "%02ld:%02ld", left / 60, left % 60);
    if (getLabelText(mLivesTimerLabel.get()) != text) {
        setLabelText(mLivesTimerLabel.get(), text, false);
    }
}

void ZuApp::worldsViewUpdateCoins() {
    if (!mCoinsLabel) return;
    const std::string coins = ZuStringConvert(playerGetNbCoins());
    if (getLabelText(mCoinsLabel.get()) != coins) setLabelText(mCoinsLabel.get(), coins, false);
}

void ZuApp::worldsViewUpdateMessages() {
    if (!mMessagesButton) return;
    // Hidden while there is nothing to read.
    const long count = static_cast<long>(requests.size());
    if (mMessagesLabel) setLabelText(mMessagesLabel.get(), count > 0 ? ZuStringConvert(count) : "", false);
    if (count > 0) {
        nodeShow(mMessagesButton.get());
    } else {
        nodeHide(mMessagesButton.get());
    }
}

// Returns true once the node has been laid out here, false when its name is empty or unknown.
bool ZuApp::worldsNodeLayout(eng::Node* node) {
    const std::string name = ZuNodeGetName(node);
    if (name.empty()) return false;
    for (const Row& row : kRows) {
        if (name != row.name) continue;
        const Metrics& m = mIsPortrait ? row.portrait : row.landscape;
        ZuNodeSetMetrixAndLayout(node, m.position, m.size, m.grid);
        return true;
    }
    if (name == "mWorldsLevelsViewBgLayout") {
        // worldsScrollViewDidScroll adds the same quarter world to turn the scroll offset into a
        // world number, so change both together. With 10 worlds the width is 4 * 10.25 = 41 in
        // portrait, 20.5 in landscape.
        const float worlds = static_cast<float>(mWorldsCount) + 0.25f;
        ZuNodeSetMetrixAndLayout(node, {0, 0}, {(mIsPortrait ? 4 : 2) * worlds, 1}, {1, 1});
        if (mWorldsLevelsView) ZuNodeFitScrollContentSize(mWorldsLevelsView.get());
        return true;
    }
    if (name == "mWorldsViewBg") {
        ZuNodeApplyLayout(node);
        // The earlier sky goes first, so a repeated layout does not stack a second one.
        if (mWorldsSky) ZuNodeDestroy(mWorldsSky.get());
        mWorldsSky = createBgImage(node, "map_ciel.png", true);
        return true;
    }
    return false;
}
