// Completing pending animations at once and destroying view nodes. A pending fade or move
// often ends in a callback that hides, moves or destroys the node; completing it before the
// node goes keeps those callbacks' effects (a released service lock, a cleared field) and
// tells the caller when one of them already took the node away.
#include <vector>

#include "engine/Actions.h"
#include "engine/Menu.h"
#include "ui/ZuNode.h"

void ZuNodeResumeAnimations(eng::Node* node, int tag) {
    eng::finishChainByTag(node, tag);
}

bool ZuNodeResumeAllAnimations(eng::Node* node) {
    if (!node) return false;
    // Nobody owns it yet: there is no reference a callback could take away.
    if (node->refCount() <= 0) {
        ZuNodeResumeAnimations(node, kZuNodeTagOpacity);
        ZuNodeResumeAnimations(node, kZuNodeTagPosition);
        return false;
    }
    eng::Ref<eng::Node> keep(node);
    const int before = node->refCount();
    ZuNodeResumeAnimations(node, kZuNodeTagOpacity);
    ZuNodeResumeAnimations(node, kZuNodeTagPosition);
    const int after = node->refCount();
    // Dropping the last reference here is what "released" means for the caller.
    keep.reset();
    return after == 1 && after < before;
}

void ZuNodeDestroy(eng::Node* node) {
    if (!node) return;
    eng::Node* parent = node->parent();
    if (ZuNodeAsMenuItem(node) && parent && ZuNodeAsMenu(parent)) {
        ZuNodeDestroy(parent);
        return;
    }
    ZuNodeDeleteUserData(node, true);
    {
        // Held for the walk only: a child's callback may change the child list.
        const std::vector<eng::Ref<eng::Node>> children = node->children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            ZuNodeResumeAllAnimations(it->get());
        }
    }
    if (ZuNodeResumeAllAnimations(node)) return;
    node->removeFromParent(true);
}
