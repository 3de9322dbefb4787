// Node records, the name registry, sizes and the engine kinds the layout recognises.
#include "ui/ZuNode.h"

#include <vector>

#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "engine/TextLabel.h"

// Holds no references, so an entry has to go before its node does; releaseRecord and
// ZuNodeDeleteUserData both see to that.
std::map<std::string, eng::Node*> gNodes;

namespace {

// A name leaves the registry only while it still points at this node: a later node that
// took the name keeps it.
void forgetName(const eng::Node* node, const std::string& name) {
    if (name.empty()) return;
    auto it = gNodes.find(name);
    if (it != gNodes.end() && it->second == node) gNodes.erase(it);
}

// The cast is unchecked: a node whose user data is anything but a ZuNodeUserData must not reach
// these functions.
ZuNodeUserData* recordOf(const eng::Node* node) {
    return node ? static_cast<ZuNodeUserData*>(node->userData()) : nullptr;
}

// Runs when a node is destroyed without going through ZuNodeDestroy (a parent dropped it,
// the scene ended): the record goes and the registry forgets the node.
void releaseRecord(eng::Node* node, void* data) {
    auto* record = static_cast<ZuNodeUserData*>(data);
    forgetName(node, record->name);
    delete record;
}

// Finds the record or creates it. The release hook is installed along with it, so a record that is
// not deleted explicitly still goes with its node.
ZuNodeUserData& attachRecord(eng::Node* node) {
    if (ZuNodeUserData* record = recordOf(node)) return *record;
    auto* record = new ZuNodeUserData();
    node->setUserData(record);
    node->setUserDataRelease(&releaseRecord);
    return *record;
}

}  // namespace

// ---- records ----

void ZuNodeInitUserData(eng::Node* node) {
    if (node) attachRecord(node);
}

bool ZuNodeHasUserData(const eng::Node* node) {
    return recordOf(node) != nullptr;
}

ZuNodeUserData ZuNodeGetUserData(const eng::Node* node) {
    const ZuNodeUserData* record = recordOf(node);
    return record ? *record : ZuNodeUserData();
}

// Overwrites the whole record, name included, without touching gNodes. A new name has to go
// through ZuNodeSetName, or the registry keeps the old one.
void ZuNodeSetUserData(eng::Node* node, const ZuNodeUserData& data) {
    if (!node) return;
    attachRecord(node) = data;
}

void ZuNodeDeleteUserData(eng::Node* node, bool recursive) {
    if (!node) return;
    if (recursive) {
        // Children first; a copy, so nothing here depends on the child list staying put.
        const std::vector<eng::Ref<eng::Node>> children = node->children();
        for (const auto& child : children) ZuNodeDeleteUserData(child.get(), true);
    }
    ZuNodeUserData* record = recordOf(node);
    if (!record) return;
    // The registry entry goes first, while the record still holds the name to look it up by.
    forgetName(node, record->name);
    // With the pointer and the hook cleared, the node's later destruction cannot free the record a
    // second time.
    node->setUserData(nullptr);
    node->setUserDataRelease(nullptr);
    delete record;
}

eng::Node* ZuNodeGetRoot(eng::Node* node) {
    if (!node) return nullptr;
    while (node->parent()) node = node->parent();
    return node;
}

// ---- names ----

void ZuNodeSetName(eng::Node* node, const std::string& name) {
    if (!node) return;
    // Works on a copy and writes it back, which also gives a record to a node that had none. An
    // empty name leaves the node unregistered.
    ZuNodeUserData data = ZuNodeGetUserData(node);
    forgetName(node, data.name);
    data.name = name;
    // Takes the name over from any earlier holder. That node keeps the text in its record, but
    // lookups now lead here.
    if (!name.empty()) gNodes[name] = node;
    ZuNodeSetUserData(node, data);
}

std::string ZuNodeGetName(const eng::Node* node) {
    const ZuNodeUserData* record = recordOf(node);
    return record ? record->name : std::string();
}

eng::Node* ZuNodeGetByName(const std::string& name) {
    if (name.empty()) return nullptr;
    auto it = gNodes.find(name);
    return it == gNodes.end() ? nullptr : it->second;
}

void ZuNodePrintDescription(const eng::Node* node, const std::string& title) {
    const char* heading = title.empty() ? "Node description" : title.c_str();
    if (const ZuNodeUserData* record = recordOf(node)) {
        eng::log("%s: \"%s\"", heading, record->name.c_str());
        return;
    }
    eng::log("%s: Raw Node %p", heading, static_cast<const void*>(node));
}

// ---- engine kinds ----

eng::ScrollView* ZuNodeAsScrollView(eng::Node* node) {
    return dynamic_cast<eng::ScrollView*>(node);
}
eng::Menu* ZuNodeAsMenu(eng::Node* node) {
    return dynamic_cast<eng::Menu*>(node);
}
eng::MenuItem* ZuNodeAsMenuItem(eng::Node* node) {
    return dynamic_cast<eng::MenuItem*>(node);
}
eng::TextLabel* ZuNodeAsLabel(eng::Node* node) {
    return dynamic_cast<eng::TextLabel*>(node);
}
eng::Sprite* ZuNodeButtonSprite(eng::Node* node) {
    eng::MenuItem* item = ZuNodeAsMenuItem(node);
    return item ? dynamic_cast<eng::Sprite*>(item->normalImage()) : nullptr;
}

// ---- sizes ----

eng::Size ZuNodeGetViewSize(const eng::Node* node) {
    if (!node) return {};
    // The content size of a scroll view is what ZuNodeFitScrollContentSize changes; boxes measured
    // against it would shift as the list grows.
    if (const auto* view = dynamic_cast<const eng::ScrollView*>(node)) return view->viewSize();
    return node->contentSize();
}

void ZuNodeSetViewSize(eng::Node* node, eng::Size size) {
    if (!node) return;
    if (eng::ScrollView* view = ZuNodeAsScrollView(node)) {
        view->setViewSize(size);
        return;
    }
    node->setContentSize(size);
}

eng::Node* ZuNodeGetLayoutReference(const eng::Node* node) {
    eng::Node* ref = node ? node->parent() : nullptr;
    if (!ref) return nullptr;
    // A button's box is measured against the parent of its menu; a menu that has no parent yet
    // serves as the reference itself.
    if (ZuNodeAsMenu(ref) && ref->parent()) ref = ref->parent();
    // Nodes in a list hang in its container. Returning the view makes the grid span the visible
    // area: button, menu, container, scroll view yields the scroll view.
    if (eng::ScrollView* view = ZuNodeAsScrollView(ref->parent())) return view;
    return ref;
}
