#pragma once
// Buttons. A MenuItem is a node showing one of three images (normal, selected while the
// finger is on it, disabled) and running a callback when pressed; a Menu is the node that
// takes touches for the items among its children. The toolkit wraps every button in its
// own menu, so a menu usually holds one item.
//
// A menu claims a touch that begins on one of its enabled, visible items, shows that item
// selected, follows the finger (the item under it is the selected one, none when the
// finger is off every item) and activates the item under the finger when the touch ends.
// Subclasses may change which touches the menu takes by overriding the touch methods;
// the touch methods also work when called directly (a scroll view forwarding the end of
// a touch that the menu declined).
#include <functional>
#include <vector>

#include "engine/Node.h"
#include "engine/Touch.h"

namespace eng {

class MenuItem : public Node {
public:
    using Callback = std::function<void(MenuItem*)>;

    static Ref<MenuItem> create(Callback callback = nullptr);
    // Any of the images may be null; the item's size follows the normal image.
    static Ref<MenuItem> create(const Ref<Node>& normal, const Ref<Node>& selected,
                                const Ref<Node>& disabled, Callback callback = nullptr);
    // Anchored at its centre.
    MenuItem();

    void setCallback(Callback callback) { mCallback = std::move(callback); }
    const Callback& callback() const { return mCallback; }

    // The images are children of the item, behind its other children (z -1), with their
    // lower-left corner on the item's origin. Replacing one removes the old one.
    void setNormalImage(const Ref<Node>& image);
    void setSelectedImage(const Ref<Node>& image);
    void setDisabledImage(const Ref<Node>& image);
    Node* normalImage() const { return mNormal.get(); }
    Node* selectedImage() const { return mSelected.get(); }
    Node* disabledImage() const { return mDisabled.get(); }

    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return mEnabled; }
    // The pressed look while a finger is on the item.
    virtual void select();
    virtual void unselect();
    bool isSelected() const { return mIsSelected; }
    // Runs the callback as a tap would: nothing when disabled or without a callback.
    virtual void activate();

    // Enlarges (or shrinks) the rectangle that takes touches about the item's centre;
    // 1 is the item's own size.
    void setTouchAreaScale(float scale) { mTouchAreaScale = scale > 0 ? scale : 1; }
    float touchAreaScale() const { return mTouchAreaScale; }
    // The touch rectangle in the item's own space.
    Rect touchArea() const;
    // Whether a scene point lies in the touch rectangle.
    bool hitTest(Vec2 scenePoint) const;

protected:
    // Shows the image that matches the state.
    virtual void updateImages();

private:
    void replaceImage(Ref<Node>& slot, const Ref<Node>& image);

    Callback mCallback;
    Ref<Node> mNormal, mSelected, mDisabled;
    bool mEnabled = true;
    bool mIsSelected = false;
    float mTouchAreaScale = 1;
};

class Menu : public Node, public TouchHandler {
public:
    static Ref<Menu> create();
    static Ref<Menu> create(const Ref<MenuItem>& item);
    Menu();
    ~Menu() override;

    // Items are ordinary children; plain nodes may sit among them and are ignored.
    void addItem(const Ref<MenuItem>& item, int z = 0, int tag = kNoTag) { addChild(item, z, tag); }
    std::vector<MenuItem*> items() const;
    // The first item, or nullptr (the toolkit's one-button menus).
    MenuItem* firstItem() const;

    // ---- touch settings ----
    // A menu with touch disabled is not registered and takes no touches; disabling it
    // drops the pressed look of a touch in progress.
    void setTouchEnabled(bool enabled);
    bool touchEnabled() const { return mTouch.enabled(); }
    void setTouchPriority(int priority) { mTouch.setPriority(priority); }
    int touchPriority() const { return mTouch.priority(); }
    void setSwallowsTouches(bool swallows) { mTouch.setSwallows(swallows); }
    bool swallowsTouches() const { return mTouch.swallows(); }

    // ---- touch handling (overridable) ----
    // The item a touch is on: the topmost enabled, visible item whose touch area holds the
    // point, or nullptr. An item inside a clipping scroll view is not hit where the scroll
    // view cuts it off.
    virtual MenuItem* itemForTouch(const Touch& touch) const;
    // Selects the item under the touch and claims it; false when no item is hit. A new
    // touch ends any tracking still open from an earlier one.
    bool touchBegan(const Touch& touch) override;
    void touchMoved(const Touch& touch) override;
    // Activates the selected item when the touch ends on it.
    void touchEnded(const Touch& touch) override;
    void touchCancelled(const Touch& touch) override;
    Node* touchNode() override { return this; }

    MenuItem* selectedItem() const { return mTracked.get(); }
    bool isTracking() const { return mTracking; }

    void onEnter() override;
    void onExit() override;

private:
    void track(MenuItem* item);
    void stopTracking();

    TouchRegistration mTouch{this};
    Ref<MenuItem> mTracked;  // the item shown selected while tracking
    bool mTracking = false;
};

}  // namespace eng
