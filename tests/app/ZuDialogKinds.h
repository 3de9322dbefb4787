// The dialogs the screen tests open, one case each, and the names of the cases over a list
// of screen shapes ("Start_360x640").
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "engine/Geometry.h"
#include "game/ZuJellyLevelVC.h"

namespace dialogkind {

enum class Kind { Start, Goal, EndWon, EndLost, LoseOffer, Shop, Lives, NoLives, SwapTip, OkTip };

struct KindCase {
    Kind kind;
    const char* name;
};

// Every dialog; the tips last, since not every test opens them.
const KindCase kKinds[] = {
    {Kind::Start, "Start"},         {Kind::Goal, "Goal"},       {Kind::EndWon, "EndWon"},
    {Kind::EndLost, "EndLost"},     {Kind::LoseOffer, "LoseOffer"}, {Kind::Shop, "Shop"},
    {Kind::Lives, "Lives"},         {Kind::NoLives, "NoLives"}, {Kind::SwapTip, "SwapTip"},
    {Kind::OkTip, "OkTip"},
};
constexpr size_t kTips = 2;

using Param = std::tuple<KindCase, eng::Size>;

inline std::string caseName(const ::testing::TestParamInfo<Param>& info) {
    const eng::Size s = std::get<1>(info.param);
    return std::string(std::get<0>(info.param).name) + "_" +
           std::to_string(static_cast<int>(s.width)) + "x" +
           std::to_string(static_cast<int>(s.height));
}

// The end dialog of the level being played, won or lost, with a score of six digits (the
// widest the bar shows).
inline void openEndDialog(ZuJellyLevelVC* level, bool won) {
    level->score = 123456;
    level->won = won;
    level->dialogPopup(false);
}

}  // namespace dialogkind
