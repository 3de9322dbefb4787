// The game's five shader programs compiled and drawn by the GLES2 renderer: each gives
// the picture its look says, with the renderer's attribute slots and built-in uniforms.
#include <gtest/gtest.h>

#include "WindowTest.h"
#include "ui/ZuShaders.h"

namespace test {
namespace {

using eng::Blend;
using eng::Color4;

// One row of the table: a 2 × 2 texture filled with `texel` is drawn with `vertex` through the
// program of `type`, composed with `blend`, and the middle of the window must come out as
// `expected`. Channels run from 0 to 255.
struct ShaderCase {
    // Becomes the last part of the test's name, as in
    // `Looks/GameShaders.ProgramGivesItsLook/ColorTints`, so it must be unique in the table and
    // hold only letters, digits and underscores, or googletest refuses the suite.
    const char* name;
    // Picks both the vertex and the fragment source, so the two always come from the same program.
    int type;
    // Must be written in the form `blend` expects: half-transparent white is {255, 255, 255, 128}
    // for `Alpha` but {128, 128, 128, 128} for `Premultiplied`.
    Color4 texel;
    // Straight, not premultiplied, under either blend: red at half opacity is {255, 0, 0, 128} in
    // both. What the alpha does depends on the program: it fades the colour programs, is the
    // amount of white for burn, and changes nothing for the default and grey ones.
    Color4 vertex;  // the node's colour and opacity
    Blend blend;
    // The background shows through as black, so a fade reads as a darker colour: 255 at opacity
    // 128 gives 255 × 128 / 255 = 128. A fully transparent texel leaves {0, 0, 0, 255}.
    Color4 expected;  // over opaque black
};

// `WindowTest` already brings the googletest fixture base, so only the parameter interface is
// added here; `TestWithParam` would bring in a second one.
class GameShaders : public WindowTest, public ::testing::WithParamInterface<ShaderCase> {};

// The colour arithmetic is tested apart from geometry and filtering: one flat quad fills the
// window, so a single pixel in the middle stands for the whole result.
TEST_P(GameShaders, ProgramGivesItsLook) {
    const ShaderCase& c = GetParam();
    // Held in a local, like the texture below, because the rect is given only raw pointers and
    // both objects have to live until the draw is over.
    auto program =
        eng::make<eng::Program>(ZuShaderVertexSource(c.type), ZuShaderFragmentSource(c.type));
    // GL applies attribute bindings when a program is linked, so both are set before the draw. The
    // names must match those in the shader source, and the numbers must match the slots the
    // renderer feeds.
    program->addAttribute("a_position", 0);
    program->addAttribute("a_texCoord", 2);
    // All four texels are equal, so smoothing between them cannot change the sampled colour.
    auto texture = solidTexture(2, 2, c.texel);
    eng::RenderList list;
    addRect(list, {0, 0, 64, 64}, c.vertex, texture.get(), c.blend, program.get());
    // No clear colour is passed: the expected values rely on the default, opaque black.
    const Pixels p = draw(list);
    // Checked after the draw, when the link result is known, and before the pixel. A program that
    // fails to link is drawn with the renderer's default, which also tints, so `ColorTints` would
    // still come out green and hide the failure.
    ASSERT_TRUE(program->linked) << program->linkLog;
    // The default tolerance is used rather than 0, since fades do not land on whole numbers: 255 ×
    // (128 / 255) × (128 / 255) is about 64.25, written as 64 in the table.
    EXPECT_TRUE(near(p.at(32, 32), c.expected));
}

// The inverted cases fit texel + (1 − texel) × colour: a 128 grey texel with green keeps red and
// blue at 128 and brings green to 128 + 127 = 255. With a premultiplied texel the room left for
// the colour is measured against its alpha, not against 1: {128, 128, 128, 128} is white at half
// alpha, so it takes no red and stays 128 grey. Grey expects the plain mean, (30 + 60 + 90) / 3 =
// 60. Burn is checked at both ends of the opacity, and on a transparent texel, which must not turn
// white.
INSTANTIATE_TEST_SUITE_P(Looks, GameShaders,
                         ::testing::Values(ShaderCase{"DefaultIgnoresTheNode",
                                                      ZuShaderTypeDefault,
                                                      {200, 100, 50, 255},
                                                      {0, 0, 255, 60},
                                                      Blend::Alpha,
                                                      {200, 100, 50, 255}},
                                           ShaderCase{"ColorTints",
                                                      ZuShaderTypeColor,
                                                      {255, 255, 255, 255},
                                                      {0, 255, 0, 255},
                                                      Blend::Alpha,
                                                      {0, 255, 0, 255}},
                                           ShaderCase{"ColorFades",
                                                      ZuShaderTypeColor,
                                                      {255, 0, 0, 255},
                                                      {255, 255, 255, 128},
                                                      Blend::Alpha,
                                                      {128, 0, 0, 255}},
                                           ShaderCase{"InvertedGivesDarkPartsTheColour",
                                                      ZuShaderTypeColorInverted,
                                                      {0, 0, 0, 255},
                                                      {255, 0, 0, 255},
                                                      Blend::Premultiplied,
                                                      {255, 0, 0, 255}},
                                           ShaderCase{"InvertedKeepsLightParts",
                                                      ZuShaderTypeColorInverted,
                                                      {255, 255, 255, 255},
                                                      {255, 0, 0, 255},
                                                      Blend::Premultiplied,
                                                      {255, 255, 255, 255}},
                                           // File textures and labels are straight alpha
                                           // and drawn with the alpha blend: half a white
                                           // texel over black is half grey, not a quarter.
                                           ShaderCase{"InvertedHalfTransparentTexel",
                                                      ZuShaderTypeColorInverted,
                                                      {255, 255, 255, 128},
                                                      {255, 0, 0, 255},
                                                      Blend::Alpha,
                                                      {128, 128, 128, 255}},
                                           ShaderCase{"InvertedFadesLinearlyWithOpacity",
                                                      ZuShaderTypeColorInverted,
                                                      {0, 0, 0, 255},
                                                      {255, 0, 0, 128},
                                                      Blend::Alpha,
                                                      {128, 0, 0, 255}},
                                           ShaderCase{"InvertedHalfTexelAtHalfOpacity",
                                                      ZuShaderTypeColorInverted,
                                                      {255, 255, 255, 128},
                                                      {0, 0, 255, 128},
                                                      Blend::Alpha,
                                                      {64, 64, 64, 255}},
                                           ShaderCase{"InvertedMixedTexelTakesPartOfTheColour",
                                                      ZuShaderTypeColorInverted,
                                                      {128, 128, 128, 255},
                                                      {0, 255, 0, 255},
                                                      Blend::Alpha,
                                                      {128, 255, 128, 255}},
                                           // A premultiplied texture (a drawn picture) gives
                                           // the same look under the premultiplied blend.
                                           ShaderCase{"InvertedPremultipliedHalfTexel",
                                                      ZuShaderTypeColorInverted,
                                                      {128, 128, 128, 128},
                                                      {255, 0, 0, 255},
                                                      Blend::Premultiplied,
                                                      {128, 128, 128, 255}},
                                           ShaderCase{"InvertedPremultipliedAtHalfOpacity",
                                                      ZuShaderTypeColorInverted,
                                                      {0, 0, 0, 255},
                                                      {255, 0, 0, 128},
                                                      Blend::Premultiplied,
                                                      {128, 0, 0, 255}},
                                           ShaderCase{"GreyAtAnyColour",
                                                      ZuShaderTypeGray,
                                                      {30, 60, 90, 255},
                                                      {255, 0, 0, 40},
                                                      Blend::Alpha,
                                                      {60, 60, 60, 255}},
                                           ShaderCase{"BurnAtOpacityZeroIsTheTexture",
                                                      ZuShaderTypeBurn,
                                                      {100, 50, 0, 255},
                                                      {255, 255, 255, 0},
                                                      Blend::Alpha,
                                                      {100, 50, 0, 255}},
                                           ShaderCase{"BurnAtFullOpacityIsWhite",
                                                      ZuShaderTypeBurn,
                                                      {100, 50, 0, 255},
                                                      {255, 255, 255, 255},
                                                      Blend::Alpha,
                                                      {255, 255, 255, 255}},
                                           ShaderCase{"BurnLeavesTransparentTexelsAlone",
                                                      ZuShaderTypeBurn,
                                                      {100, 50, 0, 0},
                                                      {255, 255, 255, 255},
                                                      Blend::Alpha,
                                                      {0, 0, 0, 255}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace test
