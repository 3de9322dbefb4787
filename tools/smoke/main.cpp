// Starts the engine on the headless backend, runs a few hundred frames of a small
// scene and prints what happened: the first thing `./play` runs until the window exists.
#include <cstdio>

#include "engine/Node.h"
#include "engine/Stage.h"
#include "engine/Ticker.h"
#include "platform/headless/Headless.h"

namespace {

class SmokeApp : public eng::AppHooks {
public:
    bool didFinishLaunching() override {
        auto scene = eng::Scene::create();
        for (int i = 0; i < 20; ++i) {
            auto n = eng::Node::create();
            n->setContentSize({32, 32});
            n->setPosition(i * 24.0f, 100);
            scene->addChild(n, i % 3);
        }
        scene->schedule("count", 0, [this](float) { ++updates; });
        eng::Stage::get().runScene(scene);
        return true;
    }
    void didEnterBackground() override {}
    void willEnterForeground() override {}
    int updates = 0;
};

}  // namespace

int main() {
    eng::headless::Headless headless({640, 960});
    SmokeApp app;
    if (!headless.launch(app)) {
        std::fprintf(stderr, "the application refused to start\n");
        return 1;
    }
    const double start = headless.clock().now();
    headless.frames(300);
    auto& stage = eng::Stage::get();
    std::printf(
        "morselmaw headless: %llu frames, %.3f s of virtual time, %d updates, %zu nodes in the "
        "scene, "
        "visible %.0f x %.0f points\n",
        static_cast<unsigned long long>(stage.frameCount()), headless.clock().now() - start,
        app.updates, stage.scene()->childCount(), stage.visibleSize().width,
        stage.visibleSize().height);
    return 0;
}
