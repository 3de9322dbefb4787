#pragma once
// The player's hands for headless runs: touches in scene points, the back key and typing,
// fed to the engine exactly as a device backend would. Frames run through the harness
// between the steps of a drag, so scroll views, menus and the game see real time pass.
#include <string>

#include "engine/Geometry.h"
#include "platform/headless/Headless.h"

namespace eng::headless {

class HeadlessInput {
public:
    static constexpr int kFinger = 0;

    // Starts from no touch down.
    explicit HeadlessInput(Headless& headless);
    // A finger still down is lifted where it is.
    ~HeadlessInput();
    HeadlessInput(const HeadlessInput&) = delete;
    HeadlessInput& operator=(const HeadlessInput&) = delete;

    void touchDown(Vec2 point);
    void touchMove(Vec2 point);
    void touchUp(Vec2 point);
    // Lifts the finger where it last was.
    void touchUp();
    // The system takes the touch away.
    void touchCancel();
    bool fingerIsDown() const { return mDown; }
    Vec2 lastPoint() const { return mLast; }

    // Another finger, by id; the router ignores it while the first one is down.
    void fingerDown(int finger, Vec2 point);
    void fingerMove(int finger, Vec2 point);
    void fingerUp(int finger, Vec2 point);

    // Down, `framesHeld` frames, up at the same point.
    void tap(Vec2 point, int framesHeld = 1);
    // Down at `from`, then `steps` times: one frame, a move a step closer to `to`. The
    // finger lifts at `to` right after the last move (a flick) unless `release` is false.
    void drag(Vec2 from, Vec2 to, int steps, bool release = true);

    // True when a handler took the key.
    bool pressBack();
    // Typing into the focused text field: text, the delete key, the return key.
    void typeText(const std::string& utf8);
    void pressDelete(int times = 1);
    void pressReturn();

private:
    Headless& mHeadless;
    Vec2 mLast;
    bool mDown = false;
};

}  // namespace eng::headless
