/*
 * Turns scripted gestures into calls on the engine's touch router and keyboard. The single-finger
 * methods track whether the finger is down and where, which the destructor and the touchUp without
 * a point rely on. tap() and drag() are built from them and run frames through the harness, which
 * must outlive this object.
 */
#include "platform/headless/HeadlessInput.h"

#include "engine/Touch.h"

namespace eng::headless {

HeadlessInput::HeadlessInput(Headless& headless) : mHeadless(headless) {
    touchRouter().resetTouch();
}

HeadlessInput::~HeadlessInput() {
    if (mDown) touchUp();
}

void HeadlessInput::touchDown(Vec2 point) {
    mDown = true;
    mLast = point;
    touchRouter().touchDown(kFinger, point);
}

void HeadlessInput::touchMove(Vec2 point) {
    mLast = point;
    touchRouter().touchMove(kFinger, point);
}

void HeadlessInput::touchUp(Vec2 point) {
    mDown = false;
    mLast = point;
    touchRouter().touchUp(kFinger, point);
}

void HeadlessInput::touchUp() {
    touchUp(mLast);
}

void HeadlessInput::touchCancel() {
    mDown = false;
    touchRouter().touchCancel(kFinger);
}

// Fingers given by id bypass mDown and mLast, so the destructor does not lift them.
void HeadlessInput::fingerDown(int finger, Vec2 point) {
    touchRouter().touchDown(finger, point);
}
void HeadlessInput::fingerMove(int finger, Vec2 point) {
    touchRouter().touchMove(finger, point);
}
void HeadlessInput::fingerUp(int finger, Vec2 point) {
    touchRouter().touchUp(finger, point);
}

void HeadlessInput::tap(Vec2 point, int framesHeld) {
    touchDown(point);
    mHeadless.frames(framesHeld);
    touchUp(point);
}

void HeadlessInput::drag(Vec2 from, Vec2 to, int steps, bool release) {
    if (steps < 1) steps = 1;
    touchDown(from);
    for (int i = 1; i <= steps; ++i) {
        mHeadless.frame();
        // With 4 steps from x = 0 to 100 the moves land on 25, 50, 75 and 100; the last t is
        // exactly 1.
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        touchMove(from + (to - from) * t);
    }
    if (release) touchUp(to);
}

bool HeadlessInput::pressBack() {
    return touchRouter().backKey();
}

void HeadlessInput::typeText(const std::string& utf8) {
    keyboard().insertText(utf8);
}

void HeadlessInput::pressDelete(int times) {
    for (int i = 0; i < times; ++i) keyboard().deleteBackward();
}

void HeadlessInput::pressReturn() {
    keyboard().insertText("\n");
}

}  // namespace eng::headless
