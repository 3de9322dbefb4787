// Records, the name registry and destruction: the registry never holds a node that is
// gone, the last node given a name wins, and a node whose own pending fade-out destroys it
// goes exactly once.
#include <gtest/gtest.h>

#include "engine/Actions.h"
#include "engine/Menu.h"
#include "engine/Shapes.h"
#include "ui/ZuNode.h"
#include "ui/ZuVCTestSupport.h"

namespace {

// Small node trees are built here, their nodes are given records or names, and then something
// goes: a record, a parent's reference, a node or the rest of a running action. Name lookups and
// child counts show what is left. A local reference keeps its node alive, so several tests reset
// theirs first and go on with a raw pointer or a name, leaving the parent as the owner.
class ZuNodeRegistry : public uitest::UiTest {};

TEST_F(ZuNodeRegistry, RecordsAreCopiesUntilStoredBack) {
    auto node = eng::Node::create();
    EXPECT_FALSE(ZuNodeHasUserData(node.get()));
    // A node without a record reads as a default one with a 1 by 1 grid. The read itself creates
    // nothing, as the repeated check after the edit shows.
    EXPECT_EQ(ZuNodeGetUserData(node.get()).grid, eng::Vec2(1, 1));
    ZuNodeUserData copy = ZuNodeGetUserData(node.get());
    copy.margin = 5;
    EXPECT_FALSE(ZuNodeHasUserData(node.get()));
    ZuNodeSetUserData(node.get(), copy);
    EXPECT_EQ(ZuNodeGetUserData(node.get()).margin, 5);
    ZuNodeInitUserData(node.get());  // already there: left alone
    EXPECT_EQ(ZuNodeGetUserData(node.get()).margin, 5);
}

TEST_F(ZuNodeRegistry, TheLastNodeNamedWins) {
    auto first = eng::Node::create(), second = eng::Node::create();
    ZuNodeSetName(first.get(), "mShop");
    ZuNodeSetName(second.get(), "mShop");
    EXPECT_EQ(ZuNodeGetByName("mShop"), second.get());
    // A name leads to one node, but it is also kept in each node's own record, so the displaced
    // node still reports it.
    EXPECT_EQ(ZuNodeGetName(first.get()), "mShop");
    // The first one's record going does not take the name from the second.
    ZuNodeDeleteUserData(first.get(), false);
    EXPECT_EQ(ZuNodeGetByName("mShop"), second.get());
    // Renaming has to give up the old name as well as take the new one, or "mShop" would still
    // lead to this node.
    ZuNodeSetName(second.get(), "mOther");
    EXPECT_EQ(ZuNodeGetByName("mShop"), nullptr);
    EXPECT_EQ(ZuNodeGetByName("mOther"), second.get());
    EXPECT_EQ(ZuNodeGetByName(""), nullptr);
    EXPECT_EQ(ZuNodeGetByName("nobody"), nullptr);
}

TEST_F(ZuNodeRegistry, ANodeDroppedByItsParentLeavesTheRegistry) {
    auto parent = eng::Node::create();
    auto child = eng::Node::create();
    parent->addChild(child);
    ZuNodeSetName(child.get(), "mChild");
    // Leaves the parent with the last reference. With this one still held, removeAllChildren would
    // detach the child without ending it.
    child.reset();
    ASSERT_NE(ZuNodeGetByName("mChild"), nullptr);
    parent->removeAllChildren();
    EXPECT_EQ(ZuNodeGetByName("mChild"), nullptr);
    // Looks into the map itself, because a lookup that returns null would not reveal an entry left
    // behind under the name.
    EXPECT_EQ(gNodes.count("mChild"), 0u);
}

TEST_F(ZuNodeRegistry, RecursiveDeletionClearsTheSubtree) {
    auto root = eng::Node::create();
    auto a = eng::Node::create(), b = eng::Node::create();
    root->addChild(a);
    a->addChild(b);
    ZuNodeSetName(root.get(), "r");
    ZuNodeSetName(a.get(), "a");
    ZuNodeSetName(b.get(), "b");
    // With the flag set, the deletion goes down from its starting node: a and b lose their
    // records, while r above them keeps its name. The nodes themselves stay alive, so b can still
    // be asked for its name and answers with an empty one.
    ZuNodeDeleteUserData(a.get(), true);
    EXPECT_EQ(ZuNodeGetByName("a"), nullptr);
    EXPECT_EQ(ZuNodeGetByName("b"), nullptr);
    EXPECT_EQ(ZuNodeGetByName("r"), root.get());
    EXPECT_FALSE(ZuNodeHasUserData(b.get()));
    EXPECT_EQ(ZuNodeGetName(b.get()), "");
}

TEST_F(ZuNodeRegistry, DescriptionNamesTheNodeOrItsAddress) {
    auto named = eng::Node::create(), raw = eng::Node::create();
    ZuNodeSetName(named.get(), "mWorldsView");
    // An empty label falls back to "Node description". The second call shows a given label in its
    // place and, as that node has no name, its address in hexadecimal.
    ZuNodePrintDescription(named.get(), "");
    ZuNodePrintDescription(raw.get(), "Dialog");
    EXPECT_TRUE(log.contains("Node description: \"mWorldsView\""));
    EXPECT_TRUE(log.contains("Dialog: Raw Node 0x"));
}

TEST_F(ZuNodeRegistry, ReferenceSkipsTheWrappingMenu) {
    auto screen = eng::Node::create();
    auto item = eng::MenuItem::create();
    auto menu = eng::Menu::create(item);
    screen->addChild(menu);
    // The item's direct parent is the menu made around it, so its reference lies one level further
    // up. The screen has no parent and therefore no reference, though it is the root for the item.
    EXPECT_EQ(ZuNodeGetLayoutReference(item.get()), screen.get());
    EXPECT_EQ(ZuNodeGetLayoutReference(screen.get()), nullptr);
    EXPECT_EQ(ZuNodeGetRoot(item.get()), screen.get());
}

TEST_F(ZuNodeRegistry, DestroyingAnItemTakesItsMenu) {
    auto screen = eng::Node::create();
    auto item = eng::MenuItem::create();
    screen->addChild(eng::Menu::create(item));
    ZuNodeSetName(item.get(), "mButton");
    // Removing the item alone would leave an empty menu under the screen, and the count would be
    // 1. The test still holds the item, so its name is dropped by this call and not by the end of
    // the node.
    ZuNodeDestroy(item.get());
    EXPECT_EQ(screen->childCount(), 0u);
    EXPECT_EQ(ZuNodeGetByName("mButton"), nullptr);
}

// The toolkit's fade-out-and-destroy: a tagged chain whose last step destroys the node.
TEST_F(ZuNodeRegistry, ANodeWhosePendingFadeOutDestroysItGoesOnce) {
    auto vc = eng::make<ZuVC>();
    mount(vc);
    eng::Node* screen = vc->createSubview(vc.get(), "screen");
    eng::Ref<eng::ColorRect> layer = eng::ColorRect::create({0, 0, 0, 255}, {10, 10});
    auto panel = eng::Node::create();
    panel->addChild(layer);
    screen->addChild(panel);
    auto sibling = eng::Node::create();
    screen->addChild(sibling);
    ZuNodeSetName(panel.get(), "mPanel");
    vc->nodeFadeOutAndDestroy(panel.get());
    headless.frames(3);  // the fade is under way
    eng::Node* raw = panel.get();
    // The screen still holds the panel, so raw stays valid up to the destroy call. The layer's
    // reference is kept on purpose, to read its opacity and parent once the panel is gone.
    panel.reset();

    ZuNodeDestroy(raw);  // completes the fade, whose callback destroys the panel
    ASSERT_EQ(screen->childCount(), 1u);
    EXPECT_EQ(screen->children().front().get(), sibling.get());
    EXPECT_EQ(ZuNodeGetByName("mPanel"), nullptr);
    EXPECT_EQ(layer->opacity(), 0);  // the fade ran to its end before the panel went
    EXPECT_EQ(layer->parent(), nullptr);
    // Gives any step left over from the fade time to run; it must not touch the sibling.
    headless.frames(30);
    EXPECT_EQ(screen->childCount(), 1u);
}

TEST_F(ZuNodeRegistry, ResumingReportsWhenACallbackReleasedTheNode) {
    auto parent = eng::Node::create();
    auto kept = eng::Node::create(), dropped = eng::Node::create();
    parent->addChild(kept);
    parent->addChild(dropped);
    for (eng::Node* n : {kept.get(), dropped.get()}) {
        const bool drop = n == dropped.get();
        // The callback sits behind a wait of one second and no frame is run here, so only the
        // resume call can bring it on.
        auto chain =
            eng::act::chain({eng::act::wait(1), eng::act::callWithNode([drop](eng::Node* x) {
                                 if (drop) x->removeFromParent();
                             })});
        chain->setTag(kZuNodeTagPosition);
        n->runAction(chain);
    }
    eng::Node* rawKept = kept.get();
    eng::Node* rawDropped = dropped.get();
    kept.reset();
    dropped.reset();
    // False means that the node outlived its callbacks, so it may still be read on the next line.
    EXPECT_FALSE(ZuNodeResumeAllAnimations(rawKept));
    EXPECT_EQ(rawKept->runningActionCount(), 0u);
    // True means that the pointer is dead from here on, which is why the last check goes through
    // the parent.
    EXPECT_TRUE(ZuNodeResumeAllAnimations(rawDropped));
    EXPECT_EQ(parent->childCount(), 1u);
}

}  // namespace
