/*
 * Checks which render commands a clip node emits and how it looks after its stencil. A visit opens
 * a clip, draws the stencil, marks the mask as complete, draws the children and closes the clip.
 * The drawing tests reduce that list to a string of letters and compare it, then look at single
 * commands or vertices where needed. The last test runs a scene to see when a stencil starts,
 * animates and stops.
 */
#include "engine/ClipNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DrawTestUtil.h"
#include "engine/Actions.h"
#include "engine/Shapes.h"
#include "engine/Sprite.h"
#include "engine/TextureStore.h"
#include "platform/headless/Headless.h"

namespace {

using eng::Ref;
using eng::RenderOp;

class ClipNodeTest : public drawtest::DrawTest {
protected:
    eng::Texture* textureOf(const eng::RenderCommand& c) const { return c.batch.texture; }
};

// The commands as letters: B(egin) M(ask) E(nd), and D for a draw.
std::string shape(const eng::RenderList& list) {
    std::string s;
    for (const auto& c : list.commands()) {
        s += c.op == RenderOp::ClipBegin  ? 'B'
             : c.op == RenderOp::ClipMask ? 'M'
             : c.op == RenderOp::ClipEnd  ? 'E'
                                          : 'D';
    }
    return s;
}

// The node is visited as a root, with an identity transform and full opacity, so vertices come out
// in the space its position is given in.
eng::RenderList drawn(eng::Node& node) {
    eng::RenderList list;
    node.visit(list, eng::Affine::identity(), 1.0f);
    return list;
}

TEST_F(ClipNodeTest, EmitsMaskThenClippedChildren) {
    auto stencilTexture = eng::makeTexture(8, 8);
    auto childTexture = eng::makeTexture(4, 4);
    auto stencil = eng::Sprite::create(stencilTexture);
    for (const bool inverted : {false, true}) {
        SCOPED_TRACE(inverted);
        auto clip = eng::ClipNode::create(stencil);
        clip->setInverted(inverted);
        clip->setAlphaThreshold(0.05f);
        // The 8-wide stencil is centred on the clip node's origin, so its left edge lands at 40 -
        // 4 = 36.
        clip->setPosition(40, 30);
        clip->addChild(eng::Sprite::create(childTexture));
        auto list = drawn(*clip);
        // The first D is the stencil and the second the child, which is why the textures are read
        // from commands 1 and 3. The inversion flag and the threshold travel on the opening
        // command.
        EXPECT_EQ(shape(list), "BDMDE");
        EXPECT_EQ(list.commands()[0].inverted, inverted);
        EXPECT_FLOAT_EQ(list.commands()[0].alphaThreshold, 0.05f);
        EXPECT_EQ(textureOf(list.commands()[1]), stencilTexture.get());
        EXPECT_EQ(textureOf(list.commands()[3]), childTexture.get());
        EXPECT_EQ(list.clipDepth(), 0);
        // The stencil is placed in the clip node's space.
        EXPECT_FLOAT_EQ(list.vertices()[0].x, 40 - 4);
    }
}

TEST_F(ClipNodeTest, StencilMaskIgnoresFadingWhileChildrenFade) {
    auto stencil = eng::ColorRect::create({255, 255, 255, 255}, {10, 10});
    auto clip = eng::ClipNode::create(stencil);
    // Zero opacity is the extreme case: the child is still emitted, only with alpha 0. If the mask
    // faded too, its alpha would drop below what the clip lets through.
    clip->setOpacity(0);
    clip->addChild(eng::ColorRect::create({255, 0, 0, 255}, {5, 5}));
    auto list = drawn(*clip);
    ASSERT_EQ(shape(list), "BDMDE");
    EXPECT_EQ(list.vertices()[0].color.a, 255);  // mask
    EXPECT_EQ(list.vertices()[4].color.a, 0);    // child
}

TEST_F(ClipNodeTest, MissingOrHiddenStencilIsAnEmptyMask) {
    auto child = eng::Sprite::create(eng::makeTexture(4, 4));
    auto hidden = eng::Sprite::create(eng::makeTexture(8, 8));
    hidden->setVisible(false);
    struct Case {
        const char* name;
        Ref<eng::Node> stencil;
        bool inverted;
        const char* expected;
    };
    // An empty mask lets nothing through, so a normal clip emits no commands at all. Inverted, it
    // lets everything through, so the child is drawn plainly and no clip commands are spent on it.
    const Case cases[] = {
        {"none, normal", nullptr, false, ""},
        {"none, inverted", nullptr, true, "D"},
        {"hidden, normal", hidden, false, ""},
        {"hidden, inverted", hidden, true, "D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto clip = eng::ClipNode::create(c.stencil);
        clip->setInverted(c.inverted);
        // The same child serves all four cases, so it has to leave the previous clip node before
        // it joins the next.
        child->removeFromParent();
        clip->addChild(child);
        EXPECT_EQ(shape(drawn(*clip)), c.expected);
    }
}

TEST_F(ClipNodeTest, NestedClipsCloseInOrderAndHiddenClipDrawsNothing) {
    auto inner = eng::ClipNode::create(eng::ColorRect::create({0, 0, 0, 255}, {4, 4}));
    inner->addChild(eng::ColorRect::create({0, 0, 0, 255}, {2, 2}));
    auto outer = eng::ClipNode::create(eng::ColorRect::create({0, 0, 0, 255}, {8, 8}));
    outer->addChild(inner);
    auto list = drawn(*outer);
    // The outer clip opens with BDM, its only child is the whole inner clip BDMDE, and the last E
    // closes the outer one. Begins and ends balance, so the depth returns to 0.
    EXPECT_EQ(shape(list), "BDMBDMDEE");
    EXPECT_EQ(list.clipDepth(), 0);
    outer->setVisible(false);
    EXPECT_EQ(shape(drawn(*outer)), "");
}

TEST_F(ClipNodeTest, StencilWithoutParentRunsItsActionsWithTheClipNode) {
    eng::headless::Headless headless;
    auto scene = eng::Scene::create();
    auto needle = eng::Node::create();
    auto clip = eng::ClipNode::create(needle);
    scene->addChild(clip);
    headless.stage().runScene(scene);
    // The stencil is not a child of anything in the scene, so it can only have been started by the
    // clip node.
    EXPECT_TRUE(needle->isRunning());
    needle->runAction(eng::act::rotateTo(0.5f, -90));
    // A quarter of a second is half of the 0.5 s turn, so the needle stands at half of -90.
    headless.advance(0.25);
    EXPECT_NEAR(needle->rotation(), -45, 1e-3);
    clip->removeFromParent();
    EXPECT_FALSE(needle->isRunning());
    EXPECT_EQ(needle->runningActionCount(), 0u);  // cleaned up with the clip node

    // A stencil that has its own parent lives by that parent.
    auto holder = eng::Node::create();
    holder->setVisible(false);
    auto zone = eng::Node::create();
    holder->addChild(zone);
    auto clip2 = eng::ClipNode::create(zone);
    scene->addChild(clip2);
    // clip2 is already in the running scene, but the zone has a parent outside it and must wait
    // until that parent enters.
    EXPECT_FALSE(zone->isRunning());
    scene->addChild(holder);
    EXPECT_TRUE(zone->isRunning());
    // The holder is still in the scene, so the clip node's departure must not stop a stencil it
    // doesn't run.
    clip2->removeFromParent();
    EXPECT_TRUE(zone->isRunning());
}

}  // namespace
