// CPU cost of a frame of the GLES2 renderer for a screen of 300 sprites from one atlas
// (the generated pieces sheet of world 1, tinted, faded, turned and scaled), over a
// gradient background:
//   - RendererBuildList: the scene walked into a draw list, batches merged (no GL);
//   - RendererBuildListBoardOfTwoSheets: the same for a board whose cells alternate two
//     sheets, which the list batches by sheet;
//   - RendererFrame: that plus the renderer turning the list into GL calls on a real
//     context (hidden window; an Xvfb of our own when there is no display). Presenting
//     the frame is left out of the timing: with a software GL that is where the pixels
//     are drawn, which is the GPU's work on real hardware.
// Counters: draw calls and vertices per frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/Files.h"
#include "engine/Shapes.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrames.h"
#include "engine/Stage.h"
#include "engine/TextureStore.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/VirtualDisplay.h"

namespace {

constexpr int kSprites = 300;
constexpr const char* kSheet = "world_1_0.plist";

// The sprites of the screen; false when the generated assets are not there.
bool buildScreen(eng::Scene& scene) {
    eng::Files::get().setSearchPaths({MORSELMAW_ASSET_DIR});
    if (!eng::SpriteFrames::get().addSheet(kSheet)) return false;
    const eng::Size view = eng::Stage::get().visibleSize();
    scene.addChild(eng::GradientRect::create({40, 60, 130, 255}, {10, 12, 28, 255}, view), -1);
    for (int i = 0; i < kSprites; ++i) {
        char name[64];
        std::snprintf(name, sizeof(name), "ss_worlds_1_Piece%dFixe_%d.png", 1 + i % 6, (i / 6) % 8);
        eng::Ref<eng::Sprite> s = eng::Sprite::createWithFrameName(name);
        if (!s) return false;
        s->setPosition(static_cast<float>((i * 37) % static_cast<int>(view.width)),
                       static_cast<float>((i * 61) % static_cast<int>(view.height)));
        s->setScale(0.5f + static_cast<float>(i % 5) * 0.15f);
        s->setRotation(static_cast<float>(i % 12) * 30);
        s->setColor({255, static_cast<uint8_t>(155 + i % 100), 255});
        s->setOpacity(static_cast<uint8_t>(160 + i % 96));
        scene.addChild(s);
    }
    return true;
}

void cleanUp() {
    eng::Stage::get().reset();
    eng::SpriteFrames::get().clear();
    eng::TextureStore::get().clear();
    eng::Files::get().reset();
}

void RendererBuildList(benchmark::State& state) {
    eng::Stage::get().reset();
    eng::Stage::get().setFrameSize({480, 800});
    eng::Ref<eng::Scene> scene = eng::Scene::create();
    eng::Stage::get().runScene(scene);
    if (!buildScreen(*scene)) {
        state.SkipWithError("the generated assets are missing: build the morselmaw_assets target");
        cleanUp();
        return;
    }
    int drawCalls = 0;
    size_t vertices = 0;
    for (auto _ : state) {
        const eng::RenderList& list = eng::Stage::get().buildFrame();
        drawCalls = list.drawCalls();
        vertices = list.vertices().size();
        benchmark::DoNotOptimize(list.commands().data());
    }
    state.counters["draw_calls"] = drawCalls;
    state.counters["vertices"] = static_cast<double>(vertices);
    cleanUp();
}
BENCHMARK(RendererBuildList)->Unit(benchmark::kMicrosecond);

// A 9 × 9 board as the level screen draws it: each cell a piece from one sheet, then its
// overlay (jelly, a frame) from another, cell after cell. The list batches the pieces
// together and the overlays together, since no overlay covers another cell's piece.
void RendererBuildListBoardOfTwoSheets(benchmark::State& state) {
    eng::Stage::get().reset();
    eng::Stage::get().setFrameSize({480, 800});
    eng::Files::get().setSearchPaths({MORSELMAW_ASSET_DIR});
    eng::Ref<eng::Scene> scene = eng::Scene::create();
    eng::Stage::get().runScene(scene);
    const eng::Ref<eng::Texture> pieces = eng::TextureStore::get().load("world_1_0.png");
    const eng::Ref<eng::Texture> overlays = eng::TextureStore::get().load("level_ext_0.png");
    if (!pieces || !overlays) {
        state.SkipWithError("the generated assets are missing: build the morselmaw_assets target");
        cleanUp();
        return;
    }
    constexpr float kCell = 50;
    for (int i = 0; i < 81; ++i) {
        const eng::Vec2 at{20 + kCell * static_cast<float>(i % 9) + kCell / 2,
                           150 + kCell * static_cast<float>(i / 9) + kCell / 2};
        for (const auto& texture : {pieces, overlays}) {
            eng::Ref<eng::Sprite> s = eng::Sprite::create(texture, eng::Rect(0, 0, 46, 46));
            s->setPosition(at.x, at.y);
            scene->addChild(s);
        }
    }
    int drawCalls = 0;
    for (auto _ : state) {
        const eng::RenderList& list = eng::Stage::get().buildFrame();
        drawCalls = list.drawCalls();
        benchmark::DoNotOptimize(list.commands().data());
    }
    state.counters["draw_calls"] = drawCalls;
    cleanUp();
}
BENCHMARK(RendererBuildListBoardOfTwoSheets)->Unit(benchmark::kMicrosecond);

void RendererFrame(benchmark::State& state) {
    eng::desktop::VirtualDisplay display;
    std::string why;
    if (!eng::desktop::VirtualDisplay::haveDisplay() && !display.start(1024, 1024, &why)) {
        state.SkipWithError(("no display and no Xvfb: " + why).c_str());
        return;
    }
    eng::Stage::get().reset();
    eng::desktop::DesktopOptions options;
    options.width = 480;
    options.height = 800;
    options.hidden = true;
    options.vsync = false;
    options.audio = false;
    auto desktop = std::make_unique<eng::desktop::Desktop>(options);
    if (!desktop->ok()) {
        state.SkipWithError(("no GL window: " + desktop->error()).c_str());
        return;
    }
    eng::Ref<eng::Scene> scene = eng::Scene::create();
    eng::Stage::get().runScene(scene);
    if (!buildScreen(*scene)) {
        state.SkipWithError("the generated assets are missing: build the morselmaw_assets target");
        scene.reset();
        cleanUp();
        return;
    }
    eng::desktop::GlesRenderer& renderer = desktop->renderer();
    const eng::RenderView view = eng::Stage::get().renderView();
    // The first frame uploads the atlas; that is no part of a frame's cost.
    renderer.render(eng::Stage::get().buildFrame(), view);
    desktop->present();
    double glMilliseconds = 0;
    for (auto _ : state) {
        renderer.render(eng::Stage::get().buildFrame(), view);
        glMilliseconds += renderer.lastStats().cpuMilliseconds;
        state.PauseTiming();
        desktop->present();
        state.ResumeTiming();
    }
    state.counters["draw_calls"] = renderer.lastStats().drawCalls;
    state.counters["vertices"] = static_cast<double>(renderer.lastStats().vertices);
    state.counters["gl_submit_ms"] =
        benchmark::Counter(glMilliseconds, benchmark::Counter::kAvgIterations);
    scene.reset();
    // The textures go while the renderer that holds their GL names is there.
    cleanUp();
    desktop.reset();
}
BENCHMARK(RendererFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
