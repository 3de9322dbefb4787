// Frame cost of the action library on a busy screen: a board's worth of pieces (and
// more) each running eased moves, stepped by the ticker as the frame loop does.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/Actions.h"
#include "engine/Ease.h"
#include "engine/Node.h"
#include "engine/Stage.h"
#include "engine/Ticker.h"
#include "platform/headless/Headless.h"

namespace {

using eng::Node;
using eng::Ref;
namespace act = eng::act;

constexpr float kFrame = 1.0f / 60.0f;

Ref<eng::Action> swing() {
    return act::loopForever(
        act::chain({act::eased(act::moveBy(0.5f, {10, 0}), eng::EaseKind::InOut, 3),
                    act::eased(act::moveBy(0.5f, {-10, 0}), eng::EaseKind::OutElastic)}));
}

struct Screen {
    eng::headless::Headless headless;
    Ref<eng::Scene> scene = eng::Scene::create();
    std::vector<Node*> nodes;

    explicit Screen(int count) {
        headless.stage().runScene(scene);
        for (int i = 0; i < count; ++i) {
            Ref<Node> n = Node::create();
            n->setPosition(static_cast<float>(i % 40) * 12, static_cast<float>(i / 40) * 12);
            scene->addChild(n);
            nodes.push_back(n.get());
        }
    }
};

// One frame of the ticker with `range(0)` nodes each running a forever loop of two eased
// moves.
void BM_TickEasedMoveLoops(benchmark::State& state) {
    Screen screen(static_cast<int>(state.range(0)));
    for (Node* n : screen.nodes) n->runAction(swing());
    for (auto _ : state) eng::ticker().update(kFrame);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TickEasedMoveLoops)->Arg(100)->Arg(1000)->Arg(5000);

// The same actions stepped node by node without the ticker: what the ticker's walk adds.
void BM_StepActionsDirectly(benchmark::State& state) {
    Screen screen(static_cast<int>(state.range(0)));
    for (Node* n : screen.nodes) n->runAction(swing());
    for (auto _ : state) {
        for (Node* n : screen.nodes) n->stepActions(kFrame);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StepActionsDirectly)->Arg(1000);

// Short one-shot chains (move, fade, callback) that start the next chain from their
// callback: the cost of building, running and dropping actions all the time, as falling
// pieces do.
void BM_TickChurningChains(benchmark::State& state) {
    Screen screen(static_cast<int>(state.range(0)));
    std::function<void(Node*)> again = [&again](Node* n) {
        n->setOpacity(255);
        n->runAction(act::chain({act::eased(act::moveBy(0.1f, {0, -12}), eng::EaseKind::In, 3),
                                 act::fadeOut(0.05f), act::callWithNode(again)}));
    };
    for (Node* n : screen.nodes) again(n);
    for (auto _ : state) eng::ticker().update(kFrame);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TickChurningChains)->Arg(1000);

// A whole headless frame (ticker and draw list) for the eased loops.
void BM_StageFrameEasedMoveLoops(benchmark::State& state) {
    Screen screen(static_cast<int>(state.range(0)));
    for (Node* n : screen.nodes) n->runAction(swing());
    for (auto _ : state) screen.headless.frame();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StageFrameEasedMoveLoops)->Arg(1000);

void BM_EaseCurves(benchmark::State& state) {
    const auto kind = static_cast<eng::EaseKind>(state.range(0));
    float t = 0, sum = 0;
    for (auto _ : state) {
        t += 0.001f;
        if (t >= 1) t = 0;
        sum += eng::ease(kind, t);
        benchmark::DoNotOptimize(sum);
    }
    state.SetLabel(eng::easeName(kind));
}
BENCHMARK(BM_EaseCurves)
    ->Arg(static_cast<int>(eng::EaseKind::InOut))
    ->Arg(static_cast<int>(eng::EaseKind::OutElastic))
    ->Arg(static_cast<int>(eng::EaseKind::OutBounce));

}  // namespace
