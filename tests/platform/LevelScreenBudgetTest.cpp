// What one frame of the level screen costs the renderer while a cascade runs on a nine by
// nine board with three booster slots: the draw calls of every frame of ten moves stay
// within the budget (the flying stars draw in one batch above the explosions, the pieces
// in the clipper in as few as their sheets allow).
#include "LevelScreenTest.h"

namespace lstest {
namespace {

constexpr int kDrawCallBudget = 25;

TEST_F(LevelScreenWindow, ACascadeOnANineByNineBoardStaysWithinTheDrawCallBudget) {
    start(480, 800);
    app()->setConfigParam(ZuApp::getPlayerItemConfigParamName(1), 3L);
    openAndPlay(6);
    ASSERT_EQ(level()->columns, 9);
    ASSERT_EQ(level()->rows, 9);
    int most = 0, frames = 0, moves = 0;
    for (; moves < 10; ++moves) {
        settle();
        if (!level()->running || !playHint()) break;
        for (int f = 0; f < 120; ++f) {
            run(kFrame);
            most = std::max(most, eng::Stage::get().buildFrame().drawCalls());
            ++frames;
        }
    }
    EXPECT_EQ(moves, 10);
    EXPECT_LE(most, kDrawCallBudget) << "over " << frames << " frames";
    EXPECT_GT(most, 10) << "the whole screen was drawn";
}

}  // namespace
}  // namespace lstest
