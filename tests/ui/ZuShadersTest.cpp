// The five programs' slots: one program per type shared by every request, the rebuild that
// moves nodes from current programs to fresh spares, and the commit that makes later
// requests return the new ones.
#include <gtest/gtest.h>

#include <string>

#include "engine/Sprite.h"
#include "engine/TextLabel.h"
#include "ui/ZuShaders.h"
#include "ui/ZuVC.h"
#include "ui/ZuVCTestSupport.h"

namespace {

// Programs are requested by type and mode, then compared by pointer to tell a shared one from a
// new one. Asking for a spare fills a second slot, a commit moves it into the current one, and
// ZuShadersRebuild does this for the types while it switches the nodes of a tree. The number of
// programs created is compared exactly, so a test that reads it depends on starting with empty
// slots.
class ZuShaders : public uitest::UiTest {};

TEST_F(ZuShaders, TwoRequestsReturnOneProgramMadeOnce) {
    for (int type = 0; type < kZuShaderTypeCount; ++type) {
        SCOPED_TRACE(type);
        // Sets the count back for each type. Without it the second turn would read 2 and say
        // nothing about whether its two requests shared a program.
        ZuShadersReset();
        eng::Ref<eng::Program> a = ZuGetShader(type);
        eng::Ref<eng::Program> b = ZuGetShader(type, ZuShaderModeCurrent);
        ASSERT_TRUE(a);
        EXPECT_EQ(a, b);
        EXPECT_EQ(ZuShadersCreatedCount(), 1);
        EXPECT_EQ(ZuShaderTypeOfCurrent(a.get()), type);
    }
    // The named helpers have to hand out the program of the slot. One built on their own would not
    // be recognised as current and would miss the rebuild.
    EXPECT_EQ(ZuUtilsGetShaderTextureGray(), ZuGetShader(ZuShaderTypeGray));
    EXPECT_EQ(ZuUtilsGetShaderTextureBurn(), ZuGetShader(ZuShaderTypeBurn));
    // Types run from 0 to 4, so 5 and -1 lie just outside on either side. Both give an empty
    // reference.
    EXPECT_FALSE(ZuGetShader(5));
    EXPECT_FALSE(ZuGetShader(-1));
}

TEST_F(ZuShaders, SourcesBindTheEnginesSlots) {
    for (int type = 0; type < kZuShaderTypeCount; ++type) {
        SCOPED_TRACE(type);
        eng::Ref<eng::Program> p = ZuGetShader(type);
        const auto& attributes = p->attributes();
        ASSERT_EQ(attributes.size(), 2u);
        // Compared by index, so the order of the list counts as well as the slots: position at 0,
        // texture coordinates at 2.
        EXPECT_EQ(attributes[0], std::make_pair(std::string("a_position"), 0));
        EXPECT_EQ(attributes[1], std::make_pair(std::string("a_texCoord"), 2));
        // Default and gray are the two types left over. For them the same comparisons demand that
        // the colour names are absent from both sources.
        const bool coloured = type == ZuShaderTypeColor || type == ZuShaderTypeColorInverted ||
                              type == ZuShaderTypeBurn;
        EXPECT_EQ(p->vertexSource().find("a_color") != std::string::npos, coloured);
        EXPECT_EQ(p->fragmentSource().find("v_color") != std::string::npos, coloured);
        EXPECT_NE(p->vertexSource().find("u_mvp"), std::string::npos);
        EXPECT_NE(p->fragmentSource().find("u_texture"), std::string::npos);
        EXPECT_NE(p->fragmentSource().find("precision lowp float"), std::string::npos);
    }
    EXPECT_EQ(ZuShaderFragmentSource(9), "");
}

TEST_F(ZuShaders, SpareAndCommit) {
    eng::Ref<eng::Program> current = ZuGetShader(ZuShaderTypeColor);
    eng::Ref<eng::Program> spare = ZuGetShader(ZuShaderTypeColor, ZuShaderModeSpare);
    ASSERT_TRUE(spare);
    EXPECT_NE(spare, current);
    // A spare that is already waiting is returned again; another one would raise the final count
    // from 2 to 3.
    EXPECT_EQ(ZuGetShader(ZuShaderTypeColor, ZuShaderModeSpare), spare);
    // A commit returns nothing even when it succeeds, so the new program has to be fetched with an
    // ordinary request afterwards.
    EXPECT_FALSE(ZuGetShader(ZuShaderTypeColor, ZuShaderModeCommit));
    EXPECT_EQ(ZuGetShader(ZuShaderTypeColor), spare);
    // The replaced program is still alive through the local reference, but it no longer belongs to
    // a type and reads as -1.
    EXPECT_EQ(ZuShaderTypeOfCurrent(current.get()), -1);
    EXPECT_EQ(ZuShadersCreatedCount(), 2);
}

TEST_F(ZuShaders, TheRebuildMovesEachNodeToTheNewProgram) {
    auto root = eng::Node::create();
    auto own = eng::make<eng::Program>("v", "f");  // the engine's, not one of ours
    struct Drawn {
        int type;  // -1: the engine's program; -2: none
        eng::Ref<eng::Sprite> sprite;
    };
    // Gray stands at 3 and at 5, so that two nodes which shared a program can be checked to share
    // its replacement too.
    Drawn drawn[] = {{ZuShaderTypeColor, nullptr},
                     {ZuShaderTypeColorInverted, nullptr},
                     {ZuShaderTypeDefault, nullptr},
                     {ZuShaderTypeGray, nullptr},
                     {ZuShaderTypeBurn, nullptr},
                     {ZuShaderTypeGray, nullptr},
                     {-1, nullptr},
                     {-2, nullptr}};
    eng::Node* parent = root.get();
    for (auto& d : drawn) {
        d.sprite = eng::Sprite::create();
        if (d.type >= 0) d.sprite->setProgram(ZuGetShader(d.type));
        if (d.type == -1) d.sprite->setProgram(own);
        parent->addChild(d.sprite);
        parent = d.sprite.get();  // nested: the walk goes down the whole tree
    }
    // Holding the old programs keeps their addresses from being used again, so a differing pointer
    // below really means a different program.
    eng::Ref<eng::Program> old[kZuShaderTypeCount];
    for (int t = 0; t < kZuShaderTypeCount; ++t) old[t] = ZuGetShader(t);

    ZuShadersRebuild(root.get());

    for (const auto& d : drawn) {
        SCOPED_TRACE(d.type);
        // The two negative markers have to be dealt with before d.type is used as an index into
        // old.
        if (d.type == -1) {
            EXPECT_EQ(d.sprite->program(), own.get());
            continue;
        }
        if (d.type == -2) {
            EXPECT_EQ(d.sprite->program(), nullptr);
            continue;
        }
        EXPECT_NE(d.sprite->program(), old[d.type].get());
        EXPECT_EQ(d.sprite->program(), ZuGetShader(d.type).get());
    }
    EXPECT_EQ(drawn[3].sprite->program(), drawn[5].sprite->program());  // one new grey
    for (int t = 0; t < kZuShaderTypeCount; ++t) EXPECT_EQ(ZuShaderTypeOfCurrent(old[t].get()), -1);
    // Five old programs and five new ones make 10. One replacement per node instead of per type
    // would give 11, as gray is used twice.
    EXPECT_EQ(ZuShadersCreatedCount(), 2 * kZuShaderTypeCount);
}

TEST_F(ZuShaders, TheToolkitsLooksFollowTheRebuild) {
    uitest::writePng(bundle, "btn.png", 40, 40);
    uitest::writeFont(bundle, "FontWithOutline.fnt");
    auto* vc = mount(eng::make<ZuVC>());
    eng::MenuItem* title = vc->createLabel(vc, "title", ZuLabelCenter, true, false, 0);
    eng::MenuItem* button = vc->createButton(vc, "btn.png");
    // The casts depend on how the toolkit builds its controls: the text is the last child of the
    // label's item, and the disabled look of a button is a sprite.
    auto* text = static_cast<eng::TextLabel*>(title->children().back().get());
    auto* disabled = static_cast<eng::Sprite*>(button->disabledImage());
    eng::Ref<eng::Program> oldInverted = ZuGetShader(ZuShaderTypeColorInverted);
    ASSERT_EQ(text->program(), oldInverted.get());
    ASSERT_EQ(disabled->program(), ZuGetShader(ZuShaderTypeGray).get());

    // The test sets no program itself; the toolkit chose them. The walk from the controller
    // therefore has to reach the label's text and the button's disabled image.
    ZuShadersRebuild(vc);

    EXPECT_NE(text->program(), oldInverted.get());
    EXPECT_EQ(text->program(), ZuGetShader(ZuShaderTypeColorInverted).get());
    EXPECT_EQ(disabled->program(), ZuGetShader(ZuShaderTypeGray).get());
    // New buttons get the new programs.
    eng::MenuItem* later = vc->createButton(vc, "btn.png");
    EXPECT_EQ(static_cast<eng::Sprite*>(later->disabledImage())->program(), disabled->program());
}

}  // namespace
