// The GLES2 renderer on a real context: where things land, how they blend, clipping,
// render targets, programs and the index paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "support/TempDir.h"
#include "WindowTest.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/TextureStore.h"

namespace test {
namespace {

using eng::Blend;
using eng::Color4;
using eng::Rect;
using eng::RenderList;
using eng::Size;

// Records rects, masks and textures in a render list, draws the list into a 64 × 64 window and
// checks the pixels that come back. Window pixels and list coordinates both have y growing
// upwards, so a high y is near the top, while texture memory starts with the top row. Flat colours
// are compared with tolerance 0 and mixed ones with the helper's default. Where pixels cannot tell
// the whole story, the tests also read the renderer's draw count and texture count, or the state
// it leaves on programs and textures.
constexpr Color4 kBlack{0, 0, 0, 255};
constexpr Color4 kRed{255, 0, 0, 255};
constexpr Color4 kGreen{0, 255, 0, 255};
constexpr Color4 kBlue{0, 0, 255, 255};
constexpr Color4 kWhite{255, 255, 255, 255};

using GlesRenderer = WindowTest;

// ---- placement ----

struct PlacementCase {
    const char* name;
    Size points;  // across the 64 × 64 window
    Rect rect;    // in points
};

class RectPlacement : public WindowTest, public ::testing::WithParamInterface<PlacementCase> {};

// Predicts the covered pixels from the scale between points and pixels, then checks the entire
// window, so a rect that is one pixel too large fails as surely as one that is too small.
TEST_P(RectPlacement, ColouredRectCoversExactlyItsPixels) {
    const PlacementCase& c = GetParam();
    RenderList list;
    addRect(list, c.rect, kRed);
    const Pixels p = draw(list, c.points);
    ASSERT_EQ(p.width, kSide);
    // The axes scale separately. TwoPixelsPerPoint has 64 / 32 = 2 on both, so {4, 2, 8, 20}
    // covers x 8 to 24 and y 4 to 44; StretchedAcross has 2 across and 1 up, so its rect covers x
    // 0 to 32 and y 40 to 64.
    const float sx = kSide / c.points.width, sy = kSide / c.points.height;
    // The cast truncates, which is exact only because the cases land on whole pixels. A rect with
    // a fractional edge would need GL's pixel-centre rule here instead.
    const int x0 = static_cast<int>(c.rect.minX() * sx), x1 = static_cast<int>(c.rect.maxX() * sx);
    const int y0 = static_cast<int>(c.rect.minY() * sy), y1 = static_cast<int>(c.rect.maxY() * sy);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            // The lower edge is included and the upper one is not, so rects that share an edge
            // neither overlap nor leave a gap.
            const bool inside = x >= x0 && x < x1 && y >= y0 && y < y1;
            // An assert rather than an expect: it stops at the first wrong pixel instead of
            // reporting up to 4096 of them.
            ASSERT_TRUE(near(p.at(x, y), inside ? kRed : kBlack, 0)) << "at " << x << ", " << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Views, RectPlacement,
    ::testing::Values(PlacementCase{"OnePointPerPixel", {64, 64}, {8, 16, 16, 24}},
                      PlacementCase{"TwoPixelsPerPoint", {32, 32}, {4, 2, 8, 20}},
                      PlacementCase{"StretchedAcross", {32, 64}, {0, 40, 16, 24}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GlesRenderer, TextureShowsUprightWithItsFirstRowOnTop) {
    // Top row red, green; bottom row blue, white.
    std::vector<uint8_t> px = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    auto t = eng::makeTexture(2, 2, px);
    // Without smoothing each texel fills a flat 32 × 32 quarter, which is what lets the four
    // samples be compared exactly.
    t->setSmooth(false);
    RenderList list;
    addRect(list, {0, 0, 64, 64}, kWhite, t.get());
    const Pixels p = draw(list);
    // y 50 is in the upper half of the window, so these two samples must show the first row of the
    // data.
    EXPECT_TRUE(near(p.at(10, 50), kRed, 0));
    EXPECT_TRUE(near(p.at(50, 50), kGreen, 0));
    EXPECT_TRUE(near(p.at(10, 10), kBlue, 0));
    EXPECT_TRUE(near(p.at(50, 10), kWhite, 0));
}

// ---- blending ----

struct BlendCase {
    const char* name;
    Blend blend;
    Color4 texel;
    Color4 vertex;
    Color4 expected;  // over opaque blue
};

class Blending : public WindowTest, public ::testing::WithParamInterface<BlendCase> {};

// The rect hides the whole blue background, so the middle pixel holds just the blend of texel,
// vertex colour and blue.
TEST_P(Blending, TexturedQuadComposesOverWhatIsThere) {
    const BlendCase& c = GetParam();
    auto t = solidTexture(2, 2, c.texel);
    RenderList list;
    addRect(list, {0, 0, 64, 64}, c.vertex, t.get(), c.blend);
    const Pixels p = draw(list, {64, 64}, kBlue);
    EXPECT_TRUE(near(p.at(32, 32), c.expected));
}

// AlphaHalf: red is 255 × 128/255 = 128 and blue keeps 255 × 127/255 = 127. Its alpha of 255 is
// 128 + 127, so source alpha must be added unscaled; scaling it by itself as well would leave
// about 191. AdditiveHalf adds the same 128 red but takes nothing from blue. PremultipliedFaded
// turns the vertex colour into 128 in all four channels before multiplying by red.
// OpaqueIgnoresAlpha writes the source as it is, alpha 128 included.
INSTANTIATE_TEST_SUITE_P(
    Modes, Blending,
    ::testing::Values(
        BlendCase{"AlphaHalf", Blend::Alpha, {255, 0, 0, 128}, kWhite, {128, 0, 127, 255}},
        BlendCase{"AlphaTinted", Blend::Alpha, kWhite, {0, 255, 0, 255}, kGreen},
        BlendCase{
            "AlphaFadedByOpacity", Blend::Alpha, kRed, {255, 255, 255, 64}, {64, 0, 191, 255}},
        BlendCase{"PremultipliedHalf",
                  Blend::Premultiplied,
                  {128, 0, 0, 128},
                  kWhite,
                  {128, 0, 127, 255}},
        // The straight vertex colour is premultiplied before it meets the texel.
        BlendCase{"PremultipliedFaded",
                  Blend::Premultiplied,
                  kRed,
                  {255, 255, 255, 128},
                  {128, 0, 127, 255}},
        BlendCase{"AdditiveHalf", Blend::Additive, {255, 0, 0, 128}, kWhite, {128, 0, 255, 255}},
        BlendCase{"OpaqueIgnoresAlpha", Blend::Opaque, {255, 0, 0, 128}, kWhite, {255, 0, 0, 128}}),
    [](const auto& info) { return std::string(info.param.name); });

// The rects overlap from x 24 to 40. Plain rects recorded in a row share one batch, so order has
// to hold inside a single draw too.
TEST_F(GlesRenderer, LaterDrawsCoverEarlierOnes) {
    RenderList list;
    addRect(list, {0, 0, 40, 64}, kRed);
    addRect(list, {24, 0, 40, 64}, kGreen);
    const Pixels p = draw(list);
    EXPECT_TRUE(near(p.at(10, 32), kRed, 0));
    // x 32 is in the overlap; the samples on either side show that each rect is there by itself.
    EXPECT_TRUE(near(p.at(32, 32), kGreen, 0));
    EXPECT_TRUE(near(p.at(60, 32), kGreen, 0));
}

// ---- clipping ----

// Clips by quadrants of the window: masks are the left half or the bottom half.
struct ClipLevel {
    bool leftHalf;  // else the bottom half
    // Content then shows outside the mask instead of inside it.
    bool inverted;
};
struct ClipCase {
    const char* name;
    // Outermost clip first; each later one is opened inside those before it.
    std::vector<ClipLevel> levels;
    bool topLeft, topRight, bottomLeft, bottomRight;  // where the content shows
};

class Clipping : public WindowTest, public ::testing::WithParamInterface<ClipCase> {};

// Opens the levels one inside another, draws content over the whole window and samples one point
// per quarter. What shows must be the intersection of the levels, each taken as its mask or the
// mask's outside.
TEST_P(Clipping, ContentShowsOnlyWhereEveryClipLetsItThrough) {
    const ClipCase& c = GetParam();
    RenderList list;
    for (const ClipLevel& level : c.levels) {
        // What is recorded from here to clipMask shapes the clip and is not shown. Threshold 1
        // keeps the mask's whole quad, whatever its alpha.
        list.clipBegin(level.inverted, 1.0f);
        addRect(list, level.leftHalf ? Rect{0, 0, 32, 64} : Rect{0, 0, 64, 32}, kWhite);
        // Ends the mask; later rects are content, or the mask of a clip nested in this one.
        list.clipMask();
    }
    addRect(list, {0, 0, 64, 64}, kGreen);
    // Each begin needs its own end; one too few would leave the red square below still clipped.
    for (size_t i = 0; i < c.levels.size(); ++i) list.clipEnd();
    // Nothing after the last clip end is clipped.
    addRect(list, {30, 30, 4, 4}, kRed);
    const Pixels p = draw(list);
    EXPECT_TRUE(near(p.at(10, 54), c.topLeft ? kGreen : kBlack, 0)) << "top left";
    EXPECT_TRUE(near(p.at(54, 54), c.topRight ? kGreen : kBlack, 0)) << "top right";
    EXPECT_TRUE(near(p.at(10, 10), c.bottomLeft ? kGreen : kBlack, 0)) << "bottom left";
    EXPECT_TRUE(near(p.at(54, 10), c.bottomRight ? kGreen : kBlack, 0)) << "bottom right";
    EXPECT_TRUE(near(p.at(32, 32), kRed, 0)) << "after the clips";
    // One draw for each mask, one for the green content and one for the red square: 3 with a
    // single clip, 4 with two. Opening or closing a clip must not add draws of its own.
    EXPECT_EQ(gl().lastStats().drawCalls, 2 + static_cast<int>(c.levels.size()));
}

// The nested cases cover each pairing of normal and inverted. InvertedInNormal keeps the left half
// and then drops the bottom half, leaving the top left; NormalInInverted keeps the right half and
// then its bottom, leaving the bottom right.
INSTANTIATE_TEST_SUITE_P(
    Masks, Clipping,
    ::testing::Values(
        ClipCase{"Normal", {{true, false}}, true, false, true, false},
        ClipCase{"Inverted", {{true, true}}, false, true, false, true},
        ClipCase{"NormalInNormal", {{true, false}, {false, false}}, false, false, true, false},
        ClipCase{"InvertedInNormal", {{true, false}, {false, true}}, true, false, false, false},
        ClipCase{"NormalInInverted", {{true, true}, {false, false}}, false, false, false, true},
        ClipCase{"InvertedInInverted", {{true, true}, {false, true}}, false, true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GlesRenderer, ClipEndRestoresTheEnclosingClip) {
    RenderList list;
    list.clipBegin(false, 1.0f);
    addRect(list, {0, 0, 32, 64}, kWhite);  // left half
    list.clipMask();
    list.clipBegin(false, 1.0f);
    addRect(list, {0, 0, 64, 32}, kWhite);  // bottom half
    list.clipMask();
    // Inside both clips, so it can show only in the bottom left quarter.
    addRect(list, {0, 0, 64, 64}, kRed);
    list.clipEnd();
    addRect(list, {0, 32, 64, 32}, kGreen);  // top half, still inside the left clip
    list.clipEnd();
    const Pixels p = draw(list);
    // The last two samples tell the failures apart: a top left that stays black means the inner
    // clip outlived its end, and green in the top right means ending it dropped the outer clip
    // too.
    EXPECT_TRUE(near(p.at(10, 10), kRed, 0));
    EXPECT_TRUE(near(p.at(54, 10), kBlack, 0));
    EXPECT_TRUE(near(p.at(10, 54), kGreen, 0));
    EXPECT_TRUE(near(p.at(54, 54), kBlack, 0));
}

struct ThresholdCase {
    const char* name;
    float threshold;
    bool inverted;
    bool left, right;  // where the content shows
};

class AlphaThreshold : public WindowTest, public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(AlphaThreshold, MaskKeepsOnlyTexelsAboveTheThreshold) {
    const ThresholdCase& c = GetParam();
    // Left texel transparent, right texel opaque, stretched over the window.
    auto mask = eng::makeTexture(2, 1, {255, 255, 255, 0, 255, 255, 255, 255});
    // Smoothing would turn the step between the two texels into a ramp of alpha and move the
    // mask's edge with the threshold.
    mask->setSmooth(false);
    RenderList list;
    list.clipBegin(c.inverted, c.threshold);
    addRect(list, {0, 0, 64, 64}, kWhite, mask.get());
    list.clipMask();
    addRect(list, {0, 0, 64, 64}, kGreen);
    list.clipEnd();
    const Pixels p = draw(list);
    EXPECT_TRUE(near(p.at(10, 32), c.left ? kGreen : kBlack, 0)) << "left";
    EXPECT_TRUE(near(p.at(54, 32), c.right ? kGreen : kBlack, 0)) << "right";
}

// Zero drops the texel with alpha 0, so the comparison is strictly greater. By that rule nothing
// could pass at 1, yet OneKeepsTheQuad expects both sides: 1 turns the alpha test off.
// HalfInverted swaps the sides of Half.
INSTANTIATE_TEST_SUITE_P(Thresholds, AlphaThreshold,
                         ::testing::Values(ThresholdCase{"Half", 0.5f, false, false, true},
                                           ThresholdCase{"Zero", 0.0f, false, false, true},
                                           ThresholdCase{"OneKeepsTheQuad", 1.0f, false, true,
                                                         true},
                                           ThresholdCase{"HalfInverted", 0.5f, true, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- render targets ----

TEST_F(GlesRenderer, RenderTargetDrawnAsTextureShowsUpright) {
    auto target = eng::makeTexture(16, 16);
    // Set before the first use, so that the renderer treats the texture as something to draw into.
    target->isTarget = true;
    RenderList inside;
    addRect(inside, {0, 8, 16, 8}, kRed);  // the top half of the target
    // The clear is fully transparent, so the half that is not drawn must come back with alpha 0.
    gl().renderToTexture(*target, inside, {16, 16}, {0, 0, 0, 0}, true);

    const std::vector<uint8_t> held = gl().readTexture(*target);
    ASSERT_EQ(held.size(), 16u * 16u * 4u);
    EXPECT_EQ(held[0], 255) << "the first row in memory is the top of the picture";
    // The index is 1024 - 4 + 3 = 1023, the alpha byte of the last pixel.
    EXPECT_EQ(held[held.size() - 4 + 3], 0) << "the last row stays transparent";

    RenderList list;
    // Drawing onto transparent black leaves colours already scaled by their alpha, so the target
    // composes as premultiplied; plain alpha blending would scale them a second time.
    addRect(list, {0, 0, 64, 64}, kWhite, target.get(), Blend::Premultiplied);
    const Pixels p = draw(list, {64, 64}, kBlue);
    // Both directions are checked, memory above and screen here: two flips that cancel would pass
    // one of them alone.
    EXPECT_TRUE(near(p.at(32, 50), kRed, 0));
    EXPECT_TRUE(near(p.at(32, 10), kBlue, 0));
}

TEST_F(GlesRenderer, RenderTargetKeepsItsPictureWhenNotCleared) {
    auto target = eng::makeTexture(8, 8);
    target->isTarget = true;
    RenderList left, right;
    addRect(left, {0, 0, 4, 8}, kRed);
    addRect(right, {4, 0, 4, 8}, kGreen);
    gl().renderToTexture(*target, left, {8, 8}, {0, 0, 0, 255}, true);
    // The last argument keeps the first picture. The clear colour is still passed and must be
    // ignored; using it would turn the red column black.
    gl().renderToTexture(*target, right, {8, 8}, {0, 0, 0, 255}, false);
    const std::vector<uint8_t> held = gl().readTexture(*target);
    ASSERT_EQ(held.size(), 8u * 8u * 4u);
    EXPECT_EQ(held[0], 255);          // left column red
    EXPECT_EQ(held[7 * 4 + 1], 255);  // right column green
}

// ---- programs ----

const char* const kVertex = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
uniform mat4 u_mvp;
varying mediump vec2 v_texCoord;
void main() { gl_Position = u_mvp * a_position; v_texCoord = a_texCoord; }
)";

// The test sets only u_amount; u_mvp has to come from the renderer, or the rect would not land on
// the window.
TEST_F(GlesRenderer, GameProgramGetsItsUniformsAtEachDraw) {
    auto program = eng::make<eng::Program>(kVertex, R"(
precision lowp float;
uniform float u_amount;
void main() { gl_FragColor = vec4(u_amount, 0.0, 1.0 - u_amount, 1.0); }
)");
    program->addAttribute("a_position", 0);
    program->addAttribute("a_texCoord", 2);
    // Set before any draw, when the program is not linked yet, so the value has to be held until
    // there is a program to send it to.
    program->setUniform("u_amount", 0.25f);
    RenderList list;
    addRect(list, {0, 0, 64, 64}, kWhite, nullptr, Blend::Alpha, program.get());
    // 0.25 × 255 is 63.75, hence red 64, and the remaining 191.25 gives blue 191.
    EXPECT_TRUE(near(draw(list).at(32, 32), {64, 0, 191, 255}));
    EXPECT_TRUE(program->linked);
    EXPECT_NE(program->handle, 0u);

    // The same list is drawn again without being rebuilt, so uniforms must be read when drawing,
    // not when recording.
    program->setUniform("u_amount", 1.0f);
    EXPECT_TRUE(near(draw(list).at(32, 32), kRed));
    // Forgetting clears the linked mark as well, so the program no longer passes for one that is
    // ready to use.
    gl().forgetProgram(*program);
    EXPECT_FALSE(program->linked);
}

TEST_F(GlesRenderer, ProgramThatDoesNotLinkKeepsItsLogAndDrawsWithTheDefault) {
    std::vector<std::string> lines;
    // The sink writes into a local vector, so the old one must be put back before that vector
    // goes.
    auto old = eng::setLogSink([&](const std::string& l) { lines.push_back(l); });
    // The vertex source is the one that works in the test above; the undeclared name makes the
    // fragment stage fail, and the log must say which stage it was.
    auto broken = eng::make<eng::Program>(kVertex, "void main() { gl_FragColor = nonsense; }");
    // Green comes from the texture alone, so seeing it shows that the default program drew the
    // rect.
    auto t = solidTexture(1, 1, kGreen);
    RenderList list;
    addRect(list, {0, 0, 64, 64}, kWhite, t.get(), Blend::Alpha, broken.get());
    const Pixels first = draw(list);
    // The second draw meets the same broken program and must neither try it again aloud nor add to
    // the log.
    draw(list);
    eng::setLogSink(old);
    EXPECT_FALSE(broken->linked);
    EXPECT_EQ(broken->handle, 0u);
    EXPECT_NE(broken->linkLog.find("fragment"), std::string::npos) << broken->linkLog;
    EXPECT_TRUE(near(first.at(32, 32), kGreen, 0));
    // Every logged line is counted, so an unrelated message during either draw fails this as well.
    EXPECT_EQ(lines.size(), 1u) << "a failed program is reported once, not every frame";
}

// ---- textures ----

TEST_F(GlesRenderer, DirtyTextureIsUploadedAgain) {
    auto t = solidTexture(2, 2, kRed);
    RenderList list;
    addRect(list, {0, 0, 64, 64}, kWhite, t.get());
    EXPECT_TRUE(near(draw(list).at(32, 32), kRed, 0));
    // Read after the first draw, which is what uploads the texture and gives it a handle.
    const uint32_t handle = t->handle;
    auto& px = t->mutablePixels();
    // Pixels are four bytes in the order red, green, blue, alpha; swapping the first two turns
    // opaque red into opaque green.
    for (size_t i = 0; i < px.size(); i += 4) px[i] = 0, px[i + 1] = 255;
    // Marks the changed pixels for upload; the next draw sends them and clears the mark.
    t->dirty = true;
    EXPECT_TRUE(near(draw(list).at(32, 32), kGreen, 0));
    EXPECT_FALSE(t->dirty);
    EXPECT_EQ(t->handle, handle) << "updated in place";
}

TEST_F(GlesRenderer, TexturesThatGoAreForgotten) {
    // The renderer may already hold textures, so the test compares with this count and not with
    // zero.
    const size_t before = gl().textureCount();
    {
        // Declared before the list, so it is destroyed after it and the list never outlives the
        // texture it points to.
        auto t = solidTexture(2, 2, kRed);
        RenderList list;
        addRect(list, {0, 0, 8, 8}, kWhite, t.get());
        draw(list);
        EXPECT_EQ(gl().textureCount(), before + 1);
    }
    // No draw happens in between: the entry must go with the texture itself, not at the next
    // frame.
    EXPECT_EQ(gl().textureCount(), before);
}

// GL leaves a texture created without data undefined, so the renderer has to supply transparent
// content for the blue to stay untouched.
TEST_F(GlesRenderer, TextureWithoutPixelsDrawsTransparent) {
    auto t = eng::makeTexture(4, 4);
    RenderList list;
    addRect(list, {0, 0, 64, 64}, kWhite, t.get());
    EXPECT_TRUE(near(draw(list, {64, 64}, kBlue).at(32, 32), kBlue, 0));
}

// A 2 × 2 picture file of the given pixels (top row first).
bool writeTwoByTwoPng(TempDir& dir, const char* name, std::vector<uint8_t> rgba) {
    eng::Image image;
    image.width = image.height = 2;
    image.rgba = std::move(rgba);
    std::vector<uint8_t> png;
    return eng::encodePng(image, png) && dir.write(name, std::string(png.begin(), png.end()));
}

// A picture read from a file lives on the GPU only: the window decodes it on a worker
// thread, the first upload takes the pixels, its memory copy goes once uploaded (freed on
// another thread) and comes back from the file when a lost context needs it again.
TEST_F(GlesRenderer, FileTextureDropsItsPixelsOnceUploadedAndDecodesThemAfterALostContext) {
    TempDir dir;
    // Top row red, green; bottom row blue, white.
    ASSERT_TRUE(writeTwoByTwoPng(
        dir, "quad.png", {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}));
    auto t = eng::TextureStore::get().load(dir.file("quad.png"));
    ASSERT_TRUE(t);
    ASSERT_EQ(t->width(), 2);
    ASSERT_TRUE(t->pixels().empty()) << "the window decodes in the background";
    t->setSmooth(false);
    RenderList list;
    addRect(list, {0, 0, 64, 64}, kWhite, t.get());
    for (const char* when : {"first upload", "after a lost context"}) {
        SCOPED_TRACE(when);
        const Pixels p = draw(list);
        EXPECT_TRUE(near(p.at(10, 50), kRed, 0));
        EXPECT_TRUE(near(p.at(50, 50), kGreen, 0));
        EXPECT_TRUE(near(p.at(10, 10), kBlue, 0));
        EXPECT_TRUE(near(p.at(50, 10), kWhite, 0));
        EXPECT_TRUE(t->pixels().empty());
        EXPECT_EQ(t->pixels().capacity(), 0u);
        // Freed off the drawing thread (freeing megabytes costs the thread that does it), at
        // that thread's own pace, not a game clock's: it is given up to five seconds.
        for (int i = 0; i < 500 && gl().pixelsToFree() > 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(gl().pixelsToFree(), 0u);
        EXPECT_NE(gl().pixelsFreedOn(), std::thread::id());
        EXPECT_NE(gl().pixelsFreedOn(), std::this_thread::get_id());
        gl().contextLost();
    }
    eng::TextureStore::get().remove(t.get());
}

// Pictures made in memory have no file to come back from: they keep their pixels.
TEST_F(GlesRenderer, MadeTextureKeepsItsPixelsAfterUpload) {
    auto t = solidTexture(2, 2, kRed);
    RenderList list;
    addRect(list, {0, 0, 64, 64}, kWhite, t.get());
    draw(list);
    gl().contextLost();
    EXPECT_TRUE(near(draw(list).at(32, 32), kRed, 0));
    EXPECT_EQ(t->pixels().size(), 16u);
}

// ---- uploads spread over frames ----

// 512 × 512 pixels (or `width` across), the top half `top` and the bottom half `bottom`:
// a megabyte, four frames' worth of the budget below.
eng::Ref<eng::Texture> bigTwoColourTexture(Color4 top = kRed, Color4 bottom = kGreen,
                                           int width = 512) {
    constexpr int kBigSide = 512;
    std::vector<uint8_t> px;
    px.reserve(static_cast<size_t>(width) * kBigSide * 4);
    for (int y = 0; y < kBigSide; ++y) {
        const Color4 c = y < kBigSide / 2 ? top : bottom;
        for (int x = 0; x < width; ++x) px.insert(px.end(), {c.r, c.g, c.b, c.a});
    }
    auto t = eng::makeTexture(width, kBigSide, std::move(px));
    t->setSmooth(false);
    return t;
}
constexpr size_t kBigBytes = 512 * 512 * 4;
constexpr size_t kBudget = 300 * 1024;

// A big picture gets its storage in a frame of its own, goes up in strips within the
// frame's budget and is left out of the frames until it is whole, never shown in part; a
// small one beside it shows from the first frame; a picture drawn into a render target
// goes whole at once.
TEST_F(GlesRenderer, BigTextureGoesUpWithinTheBudgetAndShowsOnlyWhole) {
    gl().setUploadBudget(kBudget);
    auto big = bigTwoColourTexture();
    auto small = solidTexture(2, 2, kWhite);
    RenderList list;
    addRect(list, {0, 0, 32, 64}, kWhite, big.get());
    addRect(list, {32, 0, 32, 64}, kWhite, small.get());
    size_t uploaded = 0;
    int frames = 0;
    Pixels p;
    for (; frames < 10; ++frames) {
        p = draw(list, {64, 64}, kBlue);
        const eng::desktop::RenderStats& stats = gl().lastStats();
        EXPECT_TRUE(near(p.at(48, 32), kWhite, 0)) << "frame " << frames;
        if (stats.waitingDraws == 0) break;
        EXPECT_LE(stats.uploadedBytes, kBudget + 16) << "frame " << frames;
        EXPECT_EQ(stats.storageMade, frames == 0 ? 1 : 0) << "frame " << frames;
        if (frames == 0) {
            EXPECT_EQ(stats.uploadedBytes, 16u) << "no rows beside the storage";
        }
        uploaded += stats.uploadedBytes;
        EXPECT_TRUE(near(p.at(16, 60), kBlue, 0)) << "nothing of it before it is whole";
        EXPECT_TRUE(near(p.at(16, 4), kBlue, 0)) << "nothing of it before it is whole";
    }
    uploaded += gl().lastStats().uploadedBytes;
    EXPECT_EQ(frames, 4) << "storage, then a megabyte at 300 KiB a frame: whole in the fifth";
    EXPECT_EQ(uploaded, kBigBytes + 16) << "every row once, the small picture once";
    EXPECT_TRUE(near(p.at(16, 60), kRed, 0));
    EXPECT_TRUE(near(p.at(16, 4), kGreen, 0));
    EXPECT_EQ(gl().uploadsPending(), 0u);

    auto other = bigTwoColourTexture();
    auto target = eng::makeTexture(64, 64);
    target->isTarget = true;
    RenderList into;
    addRect(into, {0, 0, 64, 64}, kWhite, other.get());
    gl().renderToTexture(*target, into, {64, 64}, kBlue, true);
    const std::vector<uint8_t> held = gl().readTexture(*target);
    ASSERT_EQ(held.size(), 64u * 64 * 4);
    EXPECT_EQ(gl().lastStats().waitingDraws, 0);
    // Row 0 of the target is the picture's top.
    EXPECT_EQ(held[0], 255);
    EXPECT_EQ(held[1], 0);
    EXPECT_EQ(held[(63 * 64) * 4 + 1], 255);
    EXPECT_EQ(held[(63 * 64) * 4 + 2], 0);
}

// A picture asked for ahead goes up with what the frames leave over, so the frame that
// first draws it uploads nothing and shows it whole; one nobody holds any more is not
// uploaded.
TEST_F(GlesRenderer, PreparedTextureIsWholeAtItsFirstDraw) {
    gl().setUploadBudget(kBudget);
    auto big = bigTwoColourTexture();
    gl().prepare(*big);
    gl().prepare(*big);  // asked twice, uploaded once
    gl().prepare(*bigTwoColourTexture());
    RenderList nothing;
    addRect(nothing, {0, 0, 4, 4}, kWhite);
    size_t uploaded = 0;
    int frames = 0;
    for (; frames < 20 && gl().uploadsPending() > 0; ++frames) {
        draw(nothing);
        EXPECT_LE(gl().lastStats().uploadedBytes, kBudget);
        uploaded += gl().lastStats().uploadedBytes;
    }
    EXPECT_EQ(gl().uploadsPending(), 0u);
    EXPECT_EQ(uploaded, kBigBytes);
    EXPECT_GT(frames, 1);
    RenderList list;
    addRect(list, {0, 0, 64, 64}, kWhite, big.get());
    const Pixels p = draw(list, {64, 64}, kBlue);
    EXPECT_EQ(gl().lastStats().uploadedBytes, 0u);
    EXPECT_EQ(gl().lastStats().waitingDraws, 0);
    EXPECT_TRUE(near(p.at(32, 60), kRed, 0));
    EXPECT_TRUE(near(p.at(32, 4), kGreen, 0));
}

// How a picture drawn over the window frame after frame came to show: the frames it was
// left out of, the storage made meanwhile and the last picture.
struct Arrival {
    int frames = 0;
    int storageMade = 0;
    Pixels last;
};

// Draws a picture over the window frame after frame, for at most 20 frames, until it shows.
class GlesRendererStorage : public WindowTest {
protected:
    Arrival drawUntilShown(eng::Texture& t) {
        RenderList list;
        addRect(list, {0, 0, 64, 64}, kWhite, &t);
        Arrival a;
        for (; a.frames < 20; ++a.frames) {
            a.last = draw(list, {64, 64}, kBlue);
            a.storageMade += gl().lastStats().storageMade;
            if (gl().lastStats().waitingDraws == 0) break;
        }
        return a;
    }
};

// The storage of a big picture that goes is kept for the next of its size, which then
// goes up from its first frame and shows its own pixels, not the one before's; a small
// picture's storage is taken too. One of another size, one after the spares have waited
// ten seconds of frames, and one after a lost context make storage of their own.
TEST_F(GlesRendererStorage, ATextureThatGoesLeavesItsStorageToTheNextOfItsSize) {
    gl().setUploadBudget(kBudget);
    {
        auto first = bigTwoColourTexture();
        const Arrival a = drawUntilShown(*first);
        EXPECT_EQ(a.frames, 4);
        EXPECT_EQ(a.storageMade, 1);
    }
    {
        auto next = bigTwoColourTexture(kWhite, kBlack);
        const Arrival a = drawUntilShown(*next);
        EXPECT_EQ(a.frames, 3) << "no frame for storage";
        EXPECT_EQ(a.storageMade, 0);
        EXPECT_TRUE(near(a.last.at(32, 60), kWhite, 0));
        EXPECT_TRUE(near(a.last.at(32, 4), kBlack, 0));
    }
    {
        auto narrower = bigTwoColourTexture(kRed, kGreen, 500);
        EXPECT_EQ(drawUntilShown(*narrower).storageMade, 1) << "another size";
    }
    {
        auto red = solidTexture(2, 2, kRed);
        drawUntilShown(*red);
    }
    {
        auto green = solidTexture(2, 2, kGreen);
        const Arrival a = drawUntilShown(*green);
        EXPECT_EQ(a.frames, 0);
        EXPECT_TRUE(near(a.last.at(32, 32), kGreen, 0));
    }
    RenderList nothing;
    addRect(nothing, {0, 0, 4, 4}, kWhite);
    for (int i = 0; i < 601; ++i) draw(nothing);
    {
        auto late = bigTwoColourTexture();
        EXPECT_EQ(drawUntilShown(*late).storageMade, 1) << "the spare went";
    }
    gl().contextLost();
    {
        auto afterLoss = bigTwoColourTexture(kGreen, kRed);
        const Arrival a = drawUntilShown(*afterLoss);
        EXPECT_EQ(a.storageMade, 1) << "names of a lost context are not handed out";
        EXPECT_TRUE(near(a.last.at(32, 60), kGreen, 0));
        EXPECT_TRUE(near(a.last.at(32, 4), kRed, 0));
    }
}

// Storage asked to stand ready is made once no picture has gone up for two seconds of
// frames, one a frame, and does not age; pictures of its size then go up without a storage
// frame, and while they keep coming it is not made again. Let go, it ages like any spare.
TEST_F(GlesRendererStorage, StorageAskedForStandsReadyOncePicturesPause) {
    gl().setUploadBudget(kBudget);
    gl().keepStorageFor(512, 512, 2);
    RenderList nothing;
    addRect(nothing, {0, 0, 4, 4}, kWhite);
    std::vector<int> madeAt;
    for (int i = 0; i < 130; ++i) {
        draw(nothing);
        if (gl().lastStats().storageMade > 0) madeAt.push_back(i);
        EXPECT_LE(gl().lastStats().storageMade, 1);
    }
    EXPECT_EQ(madeAt, (std::vector<int>{119, 120}));
    int madeLater = 0;
    for (int i = 0; i < 700; ++i) {
        draw(nothing);
        madeLater += gl().lastStats().storageMade;
    }
    EXPECT_EQ(madeLater, 0) << "what stands ready does not age";

    auto first = bigTwoColourTexture();
    auto second = bigTwoColourTexture(kWhite, kBlack);
    auto third = bigTwoColourTexture(kGreen, kRed);
    const Arrival a = drawUntilShown(*first);
    const Arrival b = drawUntilShown(*second);
    const Arrival c = drawUntilShown(*third);
    EXPECT_EQ(a.frames, 3);
    EXPECT_EQ(a.storageMade, 0);
    EXPECT_EQ(b.frames, 3);
    EXPECT_EQ(b.storageMade, 0);
    EXPECT_EQ(c.storageMade, 1) << "not made again while pictures keep coming";
    EXPECT_TRUE(near(b.last.at(32, 60), kWhite, 0));
    EXPECT_TRUE(near(b.last.at(32, 4), kBlack, 0));

    gl().keepStorageFor(0, 0, 0);
    first = second = third = nullptr;
    for (int i = 0; i < 601; ++i) draw(nothing);
    auto late = bigTwoColourTexture();
    EXPECT_EQ(drawUntilShown(*late).storageMade, 1) << "let go, the spares aged";
}

// Storage is charged to the frame's budget like the pixels it will hold, at most a whole
// frame's, and the rows go up with what it leaves: two pictures of a megabyte get their
// storage one a frame under a budget of 300 KiB; under one of 2 MiB a frame holds a
// megabyte's storage and rows, or two smaller pictures' storage.
TEST_F(GlesRenderer, BigTexturesMakeTheirStorageWithinTheBudget) {
    const struct {
        size_t budget;
        int width;       // each case its own size: the first case's storage is kept as spares
        int firstFrame;  // storage made in the first frame
        int most;        // in any frame
        int frames;      // frames both were left out of
    } cases[] = {
        {kBudget, 512, 1, 1, 9},
        // Storage and rows of the first (2 MB), the second's next frame.
        {2 * 1024 * 1024, 500, 1, 1, 1},
        // 600 KiB each: storage and rows of the first, the second's storage and some rows.
        {2 * 1024 * 1024, 300, 2, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.budget);
        gl().setUploadBudget(c.budget);
        auto a = bigTwoColourTexture(kRed, kGreen, c.width);
        auto b = bigTwoColourTexture(kWhite, kBlack, c.width);
        RenderList list;
        addRect(list, {0, 0, 32, 64}, kWhite, a.get());
        addRect(list, {32, 0, 32, 64}, kWhite, b.get());
        int made = 0, most = 0, first = -1, frames = 0;
        Pixels p;
        for (; frames < 20; ++frames) {
            p = draw(list, {64, 64}, kBlue);
            const eng::desktop::RenderStats& stats = gl().lastStats();
            EXPECT_LE(stats.uploadedBytes, c.budget) << "frame " << frames;
            if (first < 0) first = stats.storageMade;
            most = std::max(most, stats.storageMade);
            made += stats.storageMade;
            if (stats.waitingDraws == 0) break;
        }
        EXPECT_EQ(made, 2);
        EXPECT_EQ(first, c.firstFrame);
        EXPECT_EQ(most, c.most);
        EXPECT_EQ(frames, c.frames);
        EXPECT_TRUE(near(p.at(16, 60), kRed, 0));
        EXPECT_TRUE(near(p.at(48, 4), kBlack, 0));
    }
}

TEST_F(GlesRenderer, FileTextureUnderTheBudgetShowsOnlyOnceDecoded) {
    TempDir dir;
    ASSERT_TRUE(writeTwoByTwoPng(
        dir, "halves.png", {255, 0, 0, 255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255}));
    gl().setUploadBudget(kBudget);
    auto t = eng::TextureStore::get().load(dir.file("halves.png"));
    ASSERT_TRUE(t);
    t->setSmooth(false);
    RenderList list;
    addRect(list, {0, 0, 64, 64}, kWhite, t.get());
    for (const char* when : {"first upload", "after a lost context"}) {
        SCOPED_TRACE(when);
        Pixels p;
        for (int i = 0; i < 5000; ++i) {
            p = draw(list, {64, 64}, kBlue);
            if (gl().lastStats().waitingDraws == 0) break;
            ASSERT_TRUE(near(p.at(32, 60), kBlue, 0));
            ASSERT_TRUE(near(p.at(32, 4), kBlue, 0));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(gl().lastStats().waitingDraws, 0);
        EXPECT_TRUE(near(p.at(32, 60), kRed, 0));
        EXPECT_TRUE(near(p.at(32, 4), kGreen, 0));
        EXPECT_TRUE(t->pixels().empty());
        gl().contextLost();
    }
    eng::TextureStore::get().remove(t.get());
}

// ---- geometry paths ----

TEST_F(GlesRenderer, ShortIndicesSplitABatchTooBigForThem) {
    // Forces the 16-bit path, whatever index size the context could use.
    gl().setShortIndices(true);
    RenderList list;
    // 17000 quads are 68000 vertices: more than 16-bit indices reach in one draw.
    for (int i = 0; i < 16999; ++i) addRect(list, {0, 0, 1, 1}, kRed);
    // Its vertices start at 16999 × 4 = 67996. Cut to 16 bits that becomes 2460, which belongs to
    // a red quad in the corner, so green appears only if the second part counts from its own base.
    addRect(list, {32, 32, 32, 32}, kGreen);
    // The list holds a single batch, so the second draw counted below can come only from the
    // renderer's split.
    ASSERT_EQ(list.drawCalls(), 1);
    const Pixels p = draw(list);
    EXPECT_TRUE(near(p.at(48, 48), kGreen, 0));
    EXPECT_TRUE(near(p.at(0, 0), kRed, 0));
    // 65536 vertices are 16384 quads, so the other 616 need one more draw.
    EXPECT_EQ(gl().lastStats().drawCalls, 2);
}

TEST_F(GlesRenderer, ManyBatchesDrawOnePerBatch) {
    auto a = solidTexture(1, 1, kRed), b = solidTexture(1, 1, kGreen);
    RenderList list;
    // Each stripe overlaps the one before, so none may join an earlier batch.
    for (int i = 0; i < 64; ++i) {
        addRect(list, {static_cast<float>(i), 0, 2, 64}, kWhite, (i % 2 ? b : a).get());
    }
    const Pixels p = draw(list);
    EXPECT_EQ(gl().lastStats().drawCalls, 64);
    EXPECT_TRUE(near(p.at(10, 5), kRed, 0));
    EXPECT_TRUE(near(p.at(11, 5), kGreen, 0));
}

// A draw that joins an earlier batch of its texture lies clear of what came between;
// one that overlaps it stays after it and on top.
TEST_F(GlesRenderer, DrawsBatchedOutOfTheirOrderShowTheSamePicture) {
    auto a = solidTexture(1, 1, kRed), b = solidTexture(1, 1, kGreen);
    RenderList list;
    addRect(list, {0, 0, 8, 64}, kWhite, a.get());
    addRect(list, {4, 0, 8, 64}, kWhite, b.get());
    addRect(list, {20, 0, 8, 64}, kWhite, a.get());  // clear of the green: joins the first
    addRect(list, {8, 0, 8, 64}, kWhite, a.get());   // over the green: after it
    const Pixels p = draw(list);
    EXPECT_EQ(gl().lastStats().drawCalls, 3);
    EXPECT_TRUE(near(p.at(2, 5), kRed, 0));
    EXPECT_TRUE(near(p.at(6, 5), kGreen, 0));
    EXPECT_TRUE(near(p.at(10, 5), kRed, 0));
    EXPECT_TRUE(near(p.at(24, 5), kRed, 0));
    EXPECT_FALSE(near(p.at(18, 5), kRed, 0));  // nothing drawn between the two
}

}  // namespace
}  // namespace test
