// The board's costs: one match resolution of a full 9 x 9 board, and whole moves played
// through the simulator (touches, swap, resolution, refill, cascades, move count) with the
// virtual clock jumping over animation time, and the lookahead's forecasts of a move. The
// moves and forecasts are reported per second ("items_per_second").
#if __has_include("SimSession.h")
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "SimSession.h"
#include "game/ZuJellyLevelVC.h"

namespace {

const std::string kBoard = std::string(MORSELMAW_LEVEL_FIXTURES) + "/board_9x9.xml";

// The first swap, row-major, that the level would keep.
bool findMove(ZuJellyLevelVC& level, sim::Move& out) {
    for (int r = 0; r < level.rows; ++r) {
        for (int c = 0; c < level.columns; ++c) {
            ZuJellyCell* a = level.getCell(c, r);
            for (ZuJellyCell* b : {level.getCell(c + 1, r), level.getCell(c, r + 1)}) {
                if (!level.cellSwapMatchTest(a, b)) continue;
                out = {c, r, b->column(), b->row()};
                return true;
            }
        }
    }
    return false;
}

bool startLevel(sim::Session& session, long moves, long seed, const std::string& assets = "") {
    sim::LevelConfig config;
    config.seeded = true;
    config.seed = seed;
    config.assetsDir = assets;
    std::string error;
    if (!session.loadFile(kBoard, config, error)) return false;
    session.level().movesLeft = static_cast<int32_t>(moves);
    return true;
}

void BM_ResolveFullBoard(benchmark::State& state) {
    sim::Session session;
    if (!startLevel(session, 1000, 11)) {
        state.SkipWithError("level did not load");
        return;
    }
    ZuJellyLevelVC& level = session.level();
    for (auto _ : state) {
        benchmark::DoNotOptimize(level.resolve(true));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ResolveFullBoard);

// Without assets the views have no frames to play; with them every piece runs its looping
// animation, as in the game.
void playMoves(benchmark::State& state, const std::string& assets) {
    sim::Session session;
    if (!startLevel(session, 1 << 30, 12, assets)) {
        state.SkipWithError("level did not load");
        return;
    }
    long played = 0;
    for (auto _ : state) {
        sim::Move move;
        if (!findMove(session.level(), move)) {
            state.SkipWithError("no move left on the board");
            return;
        }
        bool accepted = false;
        std::string error;
        if (!session.play(move, accepted, error) || !accepted) {
            state.SkipWithError(error.empty() ? "a found move was refused" : error.c_str());
            return;
        }
        ++played;
    }
    state.SetItemsProcessed(played);
    state.counters["frames_per_move"] =
        benchmark::Counter(static_cast<double>(session.frameCount()) / static_cast<double>(played));
}
void BM_SettledMoves(benchmark::State& state) {
    playMoves(state, "");
}
BENCHMARK(BM_SettledMoves)->Unit(benchmark::kMicrosecond);

void BM_SettledMovesWithAssets(benchmark::State& state) {
    const std::string assets = MORSELMAW_ASSET_DIR;
    if (!std::filesystem::exists(assets + "/level_0.plist")) {
        state.SkipWithError("no generated assets in the build");
        return;
    }
    playMoves(state, assets);
}
BENCHMARK(BM_SettledMovesWithAssets)->Unit(benchmark::kMicrosecond);
// One forecast of the lookahead bot: a move played on the settled board and taken back.
// The board stays the same, so every iteration forecasts the same move with another refill.
void BM_Forecast(benchmark::State& state) {
    sim::Session session;
    if (!startLevel(session, 1 << 30, 13)) {
        state.SkipWithError("level did not load");
        return;
    }
    sim::Move move;
    if (!findMove(session.level(), move)) {
        state.SkipWithError("no move on the board");
        return;
    }
    long seed = 0;
    for (auto _ : state) {
        bool kept = false;
        std::string error;
        if (!session.forecast(move, ++seed, [&](bool accepted) { kept = accepted; }, error) ||
            !kept) {
            state.SkipWithError(error.empty() ? "the forecast move was refused" : error.c_str());
            return;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Forecast)->Unit(benchmark::kMicrosecond);

// A fixed count of moves, so an instruction counter (callgrind) gives the same total on a
// loaded machine as on a quiet one.
BENCHMARK(BM_SettledMovesWithAssets)->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_ResolveFullBoard)->Iterations(200000);

}  // namespace
#endif
