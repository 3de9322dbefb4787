#pragma once
// The renderer's demo scene (morselmaw-desktop --demo): a board of generated pieces from
// one atlas, drawn shapes, a normal and an inverted clip, a canvas picture
// and, on request, a swarm of extra sprites for measuring the renderer. Dragging moves
// the piece under the finger; the back key ends the program.
#include "engine/Stage.h"

namespace demo {

class DemoApp : public eng::AppHooks {
public:
    explicit DemoApp(int extraSprites) : mExtraSprites(extraSprites) {}
    bool didFinishLaunching() override;
    void didEnterBackground() override;
    void willEnterForeground() override;

    int backgrounds() const { return mBackgrounds; }
    int foregrounds() const { return mForegrounds; }

private:
    int mExtraSprites;
    int mBackgrounds = 0, mForegrounds = 0;
};

}  // namespace demo
