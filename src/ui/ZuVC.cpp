// The controller's start and per-frame update, its hooks' defaults and the node helpers.
#include "ui/ZuVC.h"

#include <algorithm>
#include <vector>

#include "engine/ClipNode.h"
#include "engine/Menu.h"
#include "engine/Shapes.h"
#include "engine/Sprite.h"
#include "ui/ZuShaders.h"
#include "utils/ZuUtilsLocalize.h"

namespace {

// A sprite showing what `from` shows, in its place: a stand-in image for an item slot.
eng::Ref<eng::Sprite> copySprite(const eng::Sprite* from) {
    eng::Ref<eng::Sprite> copy = eng::Sprite::createWithFrame(from->frameRef());
    if (!copy) copy = eng::Sprite::create();
    copy->setScaleX(from->scaleX());
    copy->setScaleY(from->scaleY());
    copy->setProgram(from->programRef());
    return copy;
}

}  // namespace

bool ZuVC::init() {
    ZuNodeInitUserData(this);
    checkOrientationChanges();
    return true;
}

void ZuVC::update(float dt) {
    (void)dt;
    checkOrientationChanges();
}

bool ZuVC::nodeLayout(eng::Node* node) {
    (void)node;
    return false;
}

void ZuVC::nodeLayoutPost(eng::Node* node) {
    (void)node;
}

std::string ZuVC::localizeText(const std::string& text) {
    return ZuUtilslocalizeText(text, "");
}

// ---- node helpers ----

void ZuVC::nodeShow(eng::Node* node) {
    if (node) node->setVisible(true);
}

void ZuVC::nodeHide(eng::Node* node) {
    if (node) node->setVisible(false);
}

void ZuVC::nodeDestroy(eng::Node* node) {
    ZuNodeDestroy(node);
}

void ZuVC::nodeDestroy(const std::string& name) {
    ZuNodeDestroy(ZuNodeGetByName(name));
}

void ZuVC::nodeSetZOrder(eng::Node* node, int z) {
    if (!node || !node->parent()) return;
    eng::Node* target = node;
    if (ZuNodeAsMenuItem(node) && ZuNodeAsMenu(node->parent())) target = node->parent();
    if (target->parent()) target->parent()->reorderChild(target, z);
}

void ZuVC::nodeRecenter(eng::Node* node) {
    eng::Node* parent = node ? node->parent() : nullptr;
    if (!parent) return;
    const eng::Size s = parent->contentSize();
    node->setPosition(parent->position() + eng::Vec2(s.width * 0.5f, s.height * 0.5f));
}

void ZuVC::nodeSetEnabled(eng::Node* node, bool enabled, bool grey) {
    eng::MenuItem* item = ZuNodeAsMenuItem(node);
    eng::Sprite* normal = ZuNodeButtonSprite(node);
    if (!item || !normal) return;
    if (!grey) {
        // A disabled look identical to the normal one: the state changes, the picture not.
        item->setDisabledImage(copySprite(normal));
        item->setEnabled(enabled);
        return;
    }
    if (item->disabledImage()) {
        item->setEnabled(enabled);
        return;
    }
    // Back to the engine's tinted texture, the program sprites are made with, so the
    // button fades and tints again like its neighbours.
    normal->setProgram(enabled ? nullptr : ZuGetShader(ZuShaderTypeGray));
}

void ZuVC::nodeVoid(eng::MenuItem* sender) {
    (void)sender;
}

void ZuVC::nodeClearAllButtonCallbacks(eng::Node* node) {
    if (!node) return;
    if (eng::MenuItem* item = ZuNodeAsMenuItem(node)) item->setCallback(&ZuVC::nodeVoid);
    for (const auto& child : node->children()) {
        if (child->visible()) nodeClearAllButtonCallbacks(child.get());
    }
}

eng::Sprite* ZuVC::getButtonSprite(eng::Node* node) {
    if (!node) return nullptr;
    for (const auto& child : node->children()) {
        if (auto* sprite = dynamic_cast<eng::Sprite*>(child.get())) return sprite;
    }
    return nullptr;
}

eng::Node* ZuVC::nodeUpdateClipperStencil(eng::Node* clipper, eng::Node* node) {
    auto* clip = dynamic_cast<eng::ClipNode*>(clipper);
    if (!clip || !node) return nullptr;
    const eng::Size s = node->contentSize();
    eng::Ref<eng::ColorRect> stencil = eng::ColorRect::create({255, 255, 255, 255}, s);
    stencil->setPosition(node->position() - eng::Vec2(s.width * 0.5f, s.height * 0.5f));
    clip->setStencil(stencil);
    return stencil.get();
}

eng::Node* ZuVC::nodeConvertToClipper(eng::Node* node, eng::Node* newParent) {
    if (!node || !newParent) return nullptr;
    eng::Ref<eng::ClipNode> clip = eng::ClipNode::create();
    clip->setInverted(true);
    eng::Node* stencil = nodeUpdateClipperStencil(clip.get(), node);
    const eng::Ref<eng::Node> keep(node);
    node->removeFromParent(false);
    clip->addChild(keep);
    // The clipping node spans its new parent and follows it through every layout pass,
    // so the node inside keeps a reference of the right size.
    clip->setContentSize(newParent->contentSize());
    ZuNodeInitUserData(clip.get());
    newParent->addChild(clip);
    ZuNodeApplyLayout(clip.get());
    return stencil;
}

bool ZuVC::nodeResumeAllAnimations(eng::Node* node) {
    return ZuNodeResumeAllAnimations(node);
}

void ZuVC::setSpriteSize(eng::Sprite* sprite, eng::Vec2 size) {
    if (!sprite) return;
    sprite->setScale(1);
    sprite->setPosition(size.x * 0.5f, size.y * 0.5f);
    const eng::Size box = sprite->boundingBox().size;
    // A sprite with no picture has nothing to cover the size with.
    if (box.width <= 0 || box.height <= 0) return;
    sprite->setScale(std::max(size.x / box.width, size.y / box.height));
}
