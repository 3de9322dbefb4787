// Creation helpers: buttons, images, backgrounds, coloured buttons, sub-views, scroll
// views and sprites, each registered with the layout model and laid out at once.
#include "engine/ClipNode.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/Shapes.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrames.h"
#include "engine/TextureStore.h"
#include "ui/ZuMenu.h"
#include "ui/ZuScrollView.h"
#include "ui/ZuShaders.h"
#include "ui/ZuVC.h"
#include "utils/ZuFile.h"

namespace {

// The texture wins and the frame is the fallback, so the caller must hold at least one of them.
// loadSprite calls this once for each image it hands out, because a tint or shader set on the
// pressed or disabled picture must not show on the normal one.
eng::Ref<eng::Sprite> spriteOf(const eng::Ref<eng::Texture>& texture,
                               const eng::Ref<eng::SheetFrame>& frame) {
    return texture ? eng::Sprite::create(texture) : eng::Sprite::createWithFrame(frame);
}

// Falls back to the name itself when the lookup finds no path, so that the log line still says
// which image failed.
std::string fullPathOf(const std::string& name) {
    const std::string path = eng::Files::get().fullPath(name);
    return path.empty() ? name : path;
}

// The full box of the parent with the controller's margin and alignment.
void setBox(eng::Node* node, eng::Vec2 position, eng::Vec2 size, eng::Vec2 grid, int margin,
            eng::Vec2 alignment) {
    // Reads the stored record, changes the box fields and writes it back. Starting from a fresh
    // record would lose the name, imageName and imageFile that createRawButtonInternal has put
    // there.
    ZuNodeUserData data = ZuNodeGetUserData(node);
    data.position = position;
    data.size = size;
    data.grid = grid;
    data.margin = margin;
    data.alignment = alignment;
    ZuNodeSetUserData(node, data);
}

// Position 0,0 and size 1,1 in a grid of 1 by 1 is one cell that covers the whole parent.
const eng::Vec2 kOrigin{0, 0};
const eng::Vec2 kUnit{1, 1};

}  // namespace

// Needs no check by the caller: an item created without selected or disabled images fails the
// casts and is left as it is.
void ZuVC::applyPressLook(eng::MenuItem* item) {
    static const eng::Color3 kSelectedTint{100, 100, 100};
    static const eng::Color3 kDisabledTint{150, 150, 150};
    if (auto* selected = dynamic_cast<eng::Sprite*>(item->selectedImage())) {
        selected->setColor(kSelectedTint);
    }
    if (auto* disabled = dynamic_cast<eng::Sprite*>(item->disabledImage())) {
        disabled->setColor(kDisabledTint);
        disabled->setProgram(ZuGetShader(ZuShaderTypeGray));
    }
}

// `name` is rewritten before anything is looked up, so it holds the resolved name even on failure.
// The two out sprites are written on success alone; after a nullptr result they keep what the
// caller had in them.
eng::Ref<eng::Sprite> ZuVC::loadSprite(std::string& name, eng::Ref<eng::Sprite>* selectedOut,
                                       eng::Ref<eng::Sprite>* disabledOut) {
    name = ZuFileFindAsset(name);
    eng::Ref<eng::Texture> texture;
    eng::Ref<eng::SheetFrame> frame;
    if (ZuFileExists(name)) texture = eng::TextureStore::get().load(name);
    // The sheets are searched when no texture came from a file, and under the resolved name, not
    // the one the caller passed.
    if (!texture) frame = eng::SpriteFrames::get().find(name);
    if (!texture && !frame) {
        eng::log("Missing image asset \"%s\"", name.c_str());
        return nullptr;
    }
    if (selectedOut) *selectedOut = spriteOf(texture, frame);
    if (disabledOut) *disabledOut = spriteOf(texture, frame);
    return spriteOf(texture, frame);
}

// Builds the chain parent, menu, item and returns the item, so item->parent() is the menu and not
// `parent`. No layout is done here: the caller completes the record first and then applies the
// layout.
eng::MenuItem* ZuVC::createRawButtonInternal(eng::Node* parent, const std::string& name,
                                             bool enabled) {
    if (!parent) {
        eng::log("No parent for the button \"%s\"", name.c_str());
        return nullptr;
    }
    ZuNodeUserData data;
    data.name = name;
    // Kept even when the picture is missing: the node may be renamed for its layout row.
    data.imageName = name;
    eng::Ref<eng::MenuItem> item;
    if (!name.empty()) {
        // A copy, because loadSprite overwrites its argument: imageName keeps the requested name
        // while imageFile gets the resolved one.
        std::string file = name;
        eng::Ref<eng::Sprite> selected, disabled;
        // A disabled button gets neither a selected nor a disabled sprite, so plain images cost
        // one sprite instead of three.
        eng::Ref<eng::Sprite> normal =
            loadSprite(file, enabled ? &selected : nullptr, enabled ? &disabled : nullptr);
        if (normal) {
            item = eng::MenuItem::create(normal, selected, disabled);
            data.imageFile = file;
            applyPressLook(item.get());
        } else {
            eng::log("Unable to load image \"%s\" into texture", fullPathOf(file).c_str());
        }
    }
    // An empty name or a missing picture still yields an item, so the caller has a node to lay out
    // and to add children to, as createLabel does with its text.
    if (!item) item = eng::MenuItem::create();
    ZuNodeSetUserData(item.get(), data);
    eng::Ref<ZuMenu> menu = ZuMenu::create(item);
    menu->setTouchPriority(mTouchPriority);
    menu->setPosition(0, 0);
    // An empty name leaves touches off even when `enabled` is true; createButtonColored turns them
    // on afterwards.
    menu->setTouchEnabled(enabled && !name.empty());
    // The z-order goes to the menu because the menu, not the item, is the sibling of the parent's
    // other children.
    parent->addChild(menu, mButtonZOrder);
    return item.get();
}

eng::MenuItem* ZuVC::createButton(eng::Node* parent, eng::Vec2 position, eng::Vec2 size,
                                  eng::Vec2 grid, const std::string& name, bool enabled) {
    eng::MenuItem* item = createRawButtonInternal(parent, name, enabled);
    if (!item) return nullptr;
    setBox(item, position, size, grid, mMargin, mAlignment);
    nodeApplyLayout(item, false, false);
    return item;
}

eng::MenuItem* ZuVC::createButton(eng::Node* parent, const std::string& name) {
    return createButton(parent, kOrigin, kUnit, kUnit, name, true);
}

// An image is a button created disabled: its menu takes no touches and it has no pressed look.
eng::MenuItem* ZuVC::createImage(eng::Node* parent, eng::Vec2 position, eng::Vec2 size,
                                 eng::Vec2 grid, const std::string& name) {
    return createButton(parent, position, size, grid, name, false);
}

eng::MenuItem* ZuVC::createImage(eng::Node* parent, const std::string& name) {
    return createImage(parent, kOrigin, kUnit, kUnit, name);
}

eng::MenuItem* ZuVC::createImage(eng::Node* parent, const std::string& name,
                                 eng::Vec2 sizeInPoints) {
    eng::MenuItem* item = createImage(parent, name);
    // This also covers a null parent, which is dereferenced on the next line.
    if (!item) return nullptr;
    const eng::Size ps = parent->contentSize();
    // With the parent's size in points as the grid, one cell is one point: in a parent of 320 by
    // 480, a size of 64 by 48 takes 64/320 = 0.2 of the width and 48/480 = 0.1 of the height. The
    // item was already laid out as a full box, hence the second layout.
    setBox(item, kOrigin, sizeInPoints, {ps.width, ps.height}, mMargin, mAlignment);
    ZuNodeApplyLayout(item);
    return item;
}

eng::MenuItem* ZuVC::createGhostImage(eng::Node* parent, eng::Vec2 position, eng::Vec2 size,
                                      eng::Vec2 grid, const std::string& name) {
    eng::MenuItem* item = createRawButtonInternal(parent, name, false);
    if (!item) return nullptr;
    setBox(item, position, size, grid, mMargin, mAlignment);
    // Read again after setBox so that the new box is kept, and written before the layout so that
    // the first pass already sees the flag.
    ZuNodeUserData data = ZuNodeGetUserData(item);
    data.hideImage = true;
    ZuNodeSetUserData(item, data);
    nodeApplyLayout(item, false, false);
    return item;
}

eng::MenuItem* ZuVC::createGhostImage(eng::Node* parent, const std::string& name) {
    return createGhostImage(parent, kOrigin, kUnit, kUnit, name);
}

eng::MenuItem* ZuVC::createImageStretched(eng::Node* parent, eng::Vec2 position, eng::Vec2 size,
                                          eng::Vec2 grid, const std::string& name) {
    // Starts from the raw helper because createButton would lay the item out before the scale mode
    // is set.
    eng::MenuItem* item = createRawButtonInternal(parent, name, false);
    if (!item) return nullptr;
    setBox(item, position, size, grid, mMargin, mAlignment);
    ZuNodeUserData data = ZuNodeGetUserData(item);
    data.scaleMode = ZuNodeScaleStretch;
    ZuNodeSetUserData(item, data);
    nodeApplyLayout(item, false, false);
    return item;
}

eng::Node* ZuVC::createBgImage(eng::Node* parent, const std::string& name, bool clip) {
    eng::MenuItem* item = createRawButtonInternal(parent, name, false);
    if (!item) return nullptr;
    // No setBox here: the record keeps its default box, and the controller's margin and alignment
    // do not apply to backgrounds.
    ZuNodeUserData data = ZuNodeGetUserData(item);
    data.scaleMode = ZuNodeScaleFill;
    ZuNodeSetUserData(item, data);
    nodeApplyLayout(item, false, false);
    if (!clip) return item;

    // A band as high as the parent, centred on its lower edge, cut out of the picture.
    const eng::Vec2 p = parent->position();
    const eng::Size s = parent->contentSize();
    eng::Ref<eng::ShapeNode> band = eng::ShapeNode::create();
    // For a parent of 400 by 300 at (200, 150), the segment runs from (-200, 0) to (600, 0) with a
    // radius of 150, so it covers heights from -150 to 150 and overshoots the parent on both
    // sides.
    band->drawSegment({p.x - s.width, p.y - s.height * 0.5f},
                      {p.x + s.width, p.y - s.height * 0.5f}, s.height * 0.5f, {0, 0, 0, 255});
    eng::Ref<eng::ClipNode> clipper = eng::ClipNode::create(band);
    // Inverted, the picture shows outside the band; otherwise it would show inside it alone.
    clipper->setInverted(true);
    // Moves the menu that wraps the item, not the item alone. This reference keeps the menu alive
    // between leaving the old parent and joining the clipper.
    const eng::Ref<eng::Node> image(item->parent());
    image->removeFromParent(false);
    clipper->addChild(image);
    clipper->setContentSize(s);
    ZuNodeUserData clipData;
    clipData.scaleMode = ZuNodeScaleFill;
    ZuNodeSetUserData(clipper.get(), clipData);
    parent->addChild(clipper);
    // Recursive, unlike the layouts above, because the picture now sits inside the clipper and has
    // to be laid out again within it.
    nodeApplyLayout(clipper.get(), true, false);
    return clipper.get();
}

eng::MenuItem* ZuVC::createButtonColored(eng::Node* parent, eng::Vec2 position, eng::Vec2 size,
                                         eng::Vec2 grid, eng::Color4 colour, bool enabled) {
    eng::MenuItem* item = createButton(parent, position, size, grid, "", true);
    if (!item) return nullptr;
    // The empty name left the menu's touches off, so they are set here from `enabled`.
    if (auto* menu = ZuNodeAsMenu(item->parent())) menu->setTouchEnabled(enabled);
    // createButton has already laid the item out, so its content size is the final one for the
    // given box.
    eng::Ref<eng::ColorRect> layer = eng::ColorRect::create(colour, item->contentSize());
    // Its own full box keeps the colour the size of the button through later layouts.
    ZuNodeInitUserData(layer.get());
    item->addChild(layer);
    ZuNodeApplyLayout(layer.get());
    return item;
}

eng::MenuItem* ZuVC::createButtonColored(eng::Node* parent, eng::Color4 colour, bool enabled) {
    return createButtonColored(parent, kOrigin, kUnit, kUnit, colour, enabled);
}

eng::Node* ZuVC::createSubview(eng::Node* parent, const std::string& name) {
    if (!parent) return nullptr;
    eng::Ref<eng::Node> view = eng::Node::create();
    view->setContentSize(parent->contentSize());
    ZuNodeUserData data;
    data.name = name;
    ZuNodeSetUserData(view.get(), data);
    parent->addChild(view);
    // Comes after addChild, since the box is resolved against the parent. The parent's reference
    // is also what keeps the view alive once the local one ends.
    ZuNodeApplyLayout(view.get());
    return view.get();
}

ZuScrollView* ZuVC::createScrollView(eng::Node* parent, const std::string& name) {
    if (!parent) return nullptr;
    const eng::Size size = parent->contentSize();
    eng::Ref<ZuScrollView> view = ZuScrollView::create(size);
    view->setContentSize(size);
    view->setPosition(0, 0);
    // Touch priority is copied at creation; changing mTouchPriority later does not reach this
    // view.
    view->setTouchPriority(mTouchPriority);
    ZuNodeUserData data;
    data.name = name;
    ZuNodeSetUserData(view.get(), data);
    parent->addChild(view);
    ZuNodeApplyLayout(view.get());
    return view.get();
}

// Unlike the helpers above, this adds the sprite to no parent and writes no layout record; the
// caller holds the returned reference.
eng::Ref<eng::Sprite> ZuVC::createSprite(const std::string& name, eng::Vec2 size) {
    eng::Ref<eng::Sprite> sprite;
    // Sheets come first here, under the name as given; the asset variants are tried for the file
    // lookup alone. loadSprite goes the other way round.
    if (eng::Ref<eng::SheetFrame> frame = eng::SpriteFrames::get().find(name)) {
        sprite = eng::Sprite::createWithFrame(frame);
    } else if (!name.empty()) {
        sprite = eng::Sprite::create(ZuFileFindAsset(name));
    }
    // The engine logged what was missing; an empty sprite keeps the caller's tree whole.
    if (!sprite) sprite = eng::Sprite::create();
    setSpriteSize(sprite.get(), size);
    return sprite;
}
