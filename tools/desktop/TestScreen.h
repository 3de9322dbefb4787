#pragma once
// The renderer's test screen, drawn from the generated assets: loose pictures and a sheet
// frame (tinted, faded, turned, flipped), the three bitmap fonts, a sprite seen through
// a round clip, a veil with a hole (an inverted clip), a clip cut by a picture's alpha, a
// picture drawn into a canvas and shown twice, the game's five shader programs, and a
// button that lights a lamp when pressed. Nothing moves, so a screenshot is the same on
// every run: the golden-image tests compare against it.
//
// The design is 360 × 640 points shown whole (letterboxed) in any window.
#include "engine/Geometry.h"
#include "engine/Stage.h"

namespace demo {

inline constexpr eng::Size kTestScreenDesign{360, 640};
// Where the button sits in the design, and the lamp it lights.
inline constexpr eng::Rect kTestScreenButton{228, 170, 120, 40};
inline constexpr eng::Rect kTestScreenLamp{268, 116, 40, 40};

class TestScreenApp : public eng::AppHooks {
public:
    bool didFinishLaunching() override;
    void didEnterBackground() override {}
    void willEnterForeground() override {}
};

}  // namespace demo
