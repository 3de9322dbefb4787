#include "engine/Menu.h"

#include "engine/ScrollView.h"

namespace eng {
namespace {

// Keeps an object alive through a callback that may drop it; a node nobody holds yet is
// left alone.
template <typename T>
Ref<T> hold(T* object) {
    if (!object || object->refCount() <= 0) return nullptr;
    return Ref<T>(object);
}

// A scroll view that clips its content hides whatever lies outside its view; a button
// scrolled out of sight there must not take a touch.
bool clippedAway(const Node* node, Vec2 scenePoint) {
    for (const Node* n = node->parent(); n; n = n->parent()) {
        const auto* view = dynamic_cast<const ScrollView*>(n);
        if (view && view->clipsToBounds() && !view->viewContains(scenePoint)) return true;
    }
    return false;
}

}  // namespace

// ---- item ----

Ref<MenuItem> MenuItem::create(Callback callback) {
    auto item = make<MenuItem>();
    item->setCallback(std::move(callback));
    return item;
}

Ref<MenuItem> MenuItem::create(const Ref<Node>& normal, const Ref<Node>& selected,
                               const Ref<Node>& disabled, Callback callback) {
    auto item = create(std::move(callback));
    item->setNormalImage(normal);
    item->setSelectedImage(selected);
    item->setDisabledImage(disabled);
    return item;
}

MenuItem::MenuItem() {
    setAnchor({0.5f, 0.5f});
}

void MenuItem::replaceImage(Ref<Node>& slot, const Ref<Node>& image) {
    if (slot == image) return;
    if (slot) removeChild(slot.get(), true);
    slot = image;
    if (image) {
        image->removeFromParent(false);
        image->setAnchor({0, 0});
        image->setPosition(0, 0);
        addChild(image, -1);
    }
    updateImages();
}

void MenuItem::setNormalImage(const Ref<Node>& image) {
    replaceImage(mNormal, image);
    if (image) setContentSize(image->boundingBox().size);
}

void MenuItem::setSelectedImage(const Ref<Node>& image) {
    replaceImage(mSelected, image);
}
void MenuItem::setDisabledImage(const Ref<Node>& image) {
    replaceImage(mDisabled, image);
}

void MenuItem::setEnabled(bool enabled) {
    if (mEnabled == enabled) return;
    mEnabled = enabled;
    if (!enabled) mIsSelected = false;
    updateImages();
}

void MenuItem::select() {
    mIsSelected = true;
    updateImages();
}

void MenuItem::unselect() {
    mIsSelected = false;
    updateImages();
}

void MenuItem::updateImages() {
    Node* shown = mNormal.get();
    if (!mEnabled && mDisabled) shown = mDisabled.get();
    if (mEnabled && mIsSelected && mSelected) shown = mSelected.get();
    if (mSelected) mSelected->setVisible(shown == mSelected.get());
    if (mDisabled) mDisabled->setVisible(shown == mDisabled.get());
    // The normal image is only switched when another image stands in for it, so a
    // normal image hidden on purpose (a layout ghost) stays hidden.
    if (mNormal && (mSelected || mDisabled)) mNormal->setVisible(shown == mNormal.get());
}

void MenuItem::activate() {
    if (!mEnabled || !mCallback) return;
    const Ref<MenuItem> keep = hold(this);
    // The callback may replace itself (a closing dialog clears its buttons' callbacks).
    const Callback callback = mCallback;
    callback(this);
}

Rect MenuItem::touchArea() const {
    const Size s = contentSize();
    const float w = s.width * mTouchAreaScale, h = s.height * mTouchAreaScale;
    return {(s.width - w) * 0.5f, (s.height - h) * 0.5f, w, h};
}

bool MenuItem::hitTest(Vec2 scenePoint) const {
    return touchArea().contains(convertToNodeSpace(scenePoint));
}

// ---- menu ----

Ref<Menu> Menu::create() {
    return make<Menu>();
}

Ref<Menu> Menu::create(const Ref<MenuItem>& item) {
    auto menu = create();
    menu->addItem(item);
    return menu;
}

Menu::Menu() = default;
Menu::~Menu() = default;

std::vector<MenuItem*> Menu::items() const {
    std::vector<MenuItem*> out;
    for (const auto& c : children()) {
        if (auto* item = dynamic_cast<MenuItem*>(c.get())) out.push_back(item);
    }
    return out;
}

MenuItem* Menu::firstItem() const {
    for (const auto& c : children()) {
        if (auto* item = dynamic_cast<MenuItem*>(c.get())) return item;
    }
    return nullptr;
}

void Menu::setTouchEnabled(bool enabled) {
    if (!enabled) stopTracking();
    mTouch.setEnabled(enabled);
}

MenuItem* Menu::itemForTouch(const Touch& touch) const {
    const auto& kids = children();
    // Topmost first: the last child drawn is the one the player sees.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(it->get());
        if (!item || !item->visible() || !item->isEnabled()) continue;
        if (!item->hitTest(touch.location)) continue;
        if (clippedAway(item, touch.location)) continue;
        return item;
    }
    return nullptr;
}

void Menu::track(MenuItem* item) {
    if (item == mTracked.get()) return;
    if (mTracked) mTracked->unselect();
    mTracked = item;
    if (item) item->select();
}

void Menu::stopTracking() {
    if (mTracked) mTracked->unselect();
    mTracked.reset();
    mTracking = false;
}

bool Menu::touchBegan(const Touch& touch) {
    stopTracking();
    MenuItem* item = itemForTouch(touch);
    if (!item) return false;
    mTracking = true;
    track(item);
    return true;
}

void Menu::touchMoved(const Touch& touch) {
    if (!mTracking) return;
    track(itemForTouch(touch));
}

void Menu::touchEnded(const Touch& touch) {
    if (!mTracking) return;
    const Ref<Menu> keep = hold(this);
    const Ref<MenuItem> tracked = mTracked;
    // The end point decides: a touch forwarded without its moves may end off the item.
    const bool onItem = tracked && itemForTouch(touch) == tracked.get();
    stopTracking();
    if (onItem) tracked->activate();
}

void Menu::touchCancelled(const Touch& touch) {
    (void)touch;
    stopTracking();
}

void Menu::onEnter() {
    // Registered before the children enter, so handlers among them come first.
    mTouch.setOnStage(true);
    Node::onEnter();
}

void Menu::onExit() {
    stopTracking();
    mTouch.setOnStage(false);
    Node::onExit();
}

}  // namespace eng
