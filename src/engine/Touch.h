#pragma once
// Input routing: touches, the back key and typed text. A backend reports the finger it
// sees (scene points, y up) and the back key to the router, typed text to the keyboard;
// they hand them on to registered handlers, on the main thread.
// The game is played with one finger: while a touch is down, other fingers are ignored.
//
// Who is asked first: handlers go by ascending priority (a lower value is asked
// earlier), so a dialog's buttons at -3 come before the dialog under it at -2 and the
// screens at 0. Among equal priorities the handler registered last is asked first:
// what was added last sits on top — a dialog's buttons before its full-screen shade,
// the buttons of a scroll view before the scroll view itself, a tip's button before the
// level controller under it. Changing a handler's priority keeps its place among equals.
//
// A handler claims a touch by returning true from touchBegan; only claimers hear
// moved, ended and cancelled. A claimer that swallows stops the touch there; one that
// does not lets the handlers after it be asked too.
//
// Handlers may be added or removed from inside any callback: a handler added during a
// touch is asked from the next touch on; a removed one hears nothing more. A handler
// living on a node is asked only while that node is running and visible together with
// all its ancestors, and the node is kept alive while it handles the event.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Geometry.h"

namespace eng {

class Node;

struct Touch {
    int id = 0;
    Vec2 location;  // now, scene points
    Vec2 previous;  // at the previous event of this touch
    Vec2 start;     // where the touch began
};

class TouchHandler {
public:
    TouchHandler() = default;
    TouchHandler(const TouchHandler&) = delete;
    TouchHandler& operator=(const TouchHandler&) = delete;
    // A handler that goes away is forgotten by the router.
    virtual ~TouchHandler();

    // True claims the touch.
    virtual bool touchBegan(const Touch& touch) = 0;
    virtual void touchMoved(const Touch& touch) { (void)touch; }
    virtual void touchEnded(const Touch& touch) { (void)touch; }
    // The touch was taken away (by the system, or because this handler's node left the
    // stage or was hidden while it held the touch): undo any pressed look.
    virtual void touchCancelled(const Touch& touch) { (void)touch; }
    // The node this handler lives on, or nullptr for a handler that is not a node.
    virtual Node* touchNode() { return nullptr; }
};

// Receives the back key. Only the handler registered last (whose node, if any, is
// running) gets it.
class BackKeyHandler {
public:
    BackKeyHandler() = default;
    BackKeyHandler(const BackKeyHandler&) = delete;
    BackKeyHandler& operator=(const BackKeyHandler&) = delete;
    virtual ~BackKeyHandler();

    virtual void keyBackClicked() = 0;
    virtual Node* keyNode() { return nullptr; }
};

class TouchRouter {
public:
    // ---- handlers ----
    // Registers (or re-registers with new settings, keeping its place among equals).
    void add(TouchHandler* handler, int priority, bool swallows);
    void remove(TouchHandler* handler);
    bool contains(const TouchHandler* handler) const;
    void setPriority(TouchHandler* handler, int priority);
    // The registered priority, or 0 for a handler that is not registered.
    int priorityOf(const TouchHandler* handler) const;
    size_t handlerCount() const;
    // Whether the handler holds the current touch.
    bool hasClaim(const TouchHandler* handler) const;

    // ---- backend side ----
    void touchDown(int id, Vec2 point);
    void touchMove(int id, Vec2 point);
    void touchUp(int id, Vec2 point);
    // The system took the finger: claimers hear touchCancelled.
    void touchCancel(int id);
    // Cancels whatever touch is down (entering the background, a modal host dialog).
    void cancelTouch();
    bool touchActive() const { return mActiveId >= 0; }
    const Touch& currentTouch() const { return mTouch; }

    // Window pixels (y down from the top edge) to scene points, following the stage's
    // mapping of the scene onto the frame.
    static Vec2 sceneFromWindow(Vec2 pixels);

    // ---- back key ----
    void addBackKeyHandler(BackKeyHandler* handler);
    void removeBackKeyHandler(BackKeyHandler* handler);
    // Gives the key to the last registered eligible handler; false when nobody took it.
    bool backKey();

    // Forgets the current touch without telling anyone (tests start clean).
    void resetTouch();

private:
    struct Entry {
        TouchHandler* handler = nullptr;  // nullptr once removed during a walk
        Node* node = nullptr;
        int priority = 0;
        uint64_t order = 0;  // registration sequence, later is larger
        bool swallows = true;
        bool claimed = false;
    };
    struct KeyEntry {
        BackKeyHandler* handler = nullptr;
        Node* node = nullptr;
    };
    enum class Phase { Moved, Ended, Cancelled };

    Entry* find(const TouchHandler* handler);
    const Entry* find(const TouchHandler* handler) const;
    void beginWalk() { ++mWalking; }
    void endWalk();
    void tidy();
    void deliverBegan();
    void deliver(Phase phase);
    void finishTouch();

    std::vector<Entry> mEntries;  // sorted by priority, then later registration first
    std::vector<KeyEntry> mKeys;
    uint64_t mNextOrder = 0;
    int mWalking = 0;
    bool mDirty = false;
    int mActiveId = -1;
    Touch mTouch;
};

TouchRouter& touchRouter();

// Keeps a node-borne handler registered exactly while its node is on stage and touch is
// enabled. The owner calls setOnStage from its onEnter and onExit.
class TouchRegistration {
public:
    explicit TouchRegistration(TouchHandler* handler) : mHandler(handler) {}
    ~TouchRegistration();
    TouchRegistration(const TouchRegistration&) = delete;
    TouchRegistration& operator=(const TouchRegistration&) = delete;

    void setOnStage(bool onStage);
    void setEnabled(bool enabled);
    bool enabled() const { return mEnabled; }
    void setPriority(int priority);
    int priority() const { return mPriority; }
    void setSwallows(bool swallows);
    bool swallows() const { return mSwallows; }
    bool registered() const;

private:
    void update();

    TouchHandler* mHandler;
    int mPriority = 0;
    bool mSwallows = true;
    bool mEnabled = true;
    bool mOnStage = false;
};

// Takes typed text while it holds the keyboard focus (the text field).
class TextReceiver {
public:
    TextReceiver() = default;
    TextReceiver(const TextReceiver&) = delete;
    TextReceiver& operator=(const TextReceiver&) = delete;
    // A receiver that goes away gives up the focus.
    virtual ~TextReceiver();

    virtual void insertText(const std::string& utf8) = 0;
    virtual void deleteBackward() = 0;
};

// Where the backend's keyboard events go: to the one receiver with the focus.
class Keyboard {
public:
    TextReceiver* focused() const { return mFocused; }
    // To the focused receiver; nothing happens without one.
    void insertText(const std::string& utf8);
    void deleteBackward();
    // Moves the focus (nullptr: nobody has it).
    void setFocus(TextReceiver* receiver);
    // Drops the focus if this receiver holds it.
    void clearFocus(const TextReceiver* receiver);
    // The backend shows its keyboard (starts text input) when the focus arrives and
    // hides it when nobody holds the focus any more.
    void setVisibilityListener(std::function<void(bool visible)> fn) {
        mOnVisibility = std::move(fn);
    }
    bool visible() const { return mFocused != nullptr; }

private:
    TextReceiver* mFocused = nullptr;  // borrowed; a receiver clears it when it goes
    std::function<void(bool)> mOnVisibility;
};

Keyboard& keyboard();

}  // namespace eng
