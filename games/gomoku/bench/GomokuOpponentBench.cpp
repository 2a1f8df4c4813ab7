// Time for the computer opponent to choose one move, on a fixed set of positions of the 15- and
// 18-line boards at levels 1, 5 and 10. Each iteration is one choice; the positions rotate.

#include <benchmark/benchmark.h>

#include <vector>

#include "games/gomoku/GomokuComputerPlayer.h"

namespace {

// Openings, middle games and crowded boards, played out by two level-6 players under fixed seeds
// and stopped before any stone that would win.
std::vector<TGomokuPosition> FixedPositions(int32_t size) {
    std::vector<TGomokuPosition> positions;
    for (int32_t plies : {2, 8, 16, 30, 50, 80}) {
        TGomokuPosition position;
        position.SetSize(size);
        position.NewGame();
        TGomokuComputerPlayer one, two;
        one.SetPosition(&position);
        one.SetSide(1);
        one.SetLevel(6);
        one.SeedRandom(100u + plies);
        two.SetPosition(&position);
        two.SetSide(2);
        two.SetLevel(6);
        two.SeedRandom(200u + plies);
        for (int32_t i = 0; i < plies; ++i) {
            TGomokuComputerPlayer& mover = position.State() == 1 ? one : two;
            mover.ClearMoveReady();
            if (!mover.GetMove())
                break;
            TGomokuPosition trial(position);
            trial.TryMove(mover.ChosenSlot(), 0);
            if (trial.State() == kGomokuGameOver)
                break;
            position.Assign(trial);
        }
        positions.push_back(position);
    }
    return positions;
}

void BM_ChooseMove(benchmark::State& state) {
    const int32_t size = static_cast<int32_t>(state.range(0));
    const int32_t level = static_cast<int32_t>(state.range(1));
    const std::vector<TGomokuPosition> positions = FixedPositions(size);
    std::vector<TGomokuComputerPlayer> players(positions.size());
    for (size_t i = 0; i < positions.size(); ++i) {
        players[i].SetPosition(&positions[i]);
        players[i].SetSide(positions[i].SideToMove());
        players[i].SetLevel(level);
        players[i].SeedRandom(7u);
    }
    size_t next = 0;
    for (auto _ : state) {
        TGomokuComputerPlayer& player = players[next];
        next = (next + 1) % players.size();
        player.ClearMoveReady();
        benchmark::DoNotOptimize(player.GetMove());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(std::to_string(size) + " lines, level " + std::to_string(level));
}

void BM_BuildEvaluator(benchmark::State& state) {
    const std::vector<TGomokuPosition> positions = FixedPositions(static_cast<int32_t>(state.range(0)));
    size_t next = 0;
    for (auto _ : state) {
        TGomokuEvaluator evaluator(positions[next]);
        benchmark::DoNotOptimize(evaluator.Score(1, 0, 0));
        next = (next + 1) % positions.size();
    }
}

} // namespace

BENCHMARK(BM_ChooseMove)->ArgsProduct({{15, 18}, {1, 5, 10}})->ArgNames({"lines", "level"})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildEvaluator)->Arg(15)->Arg(18)->ArgName("lines")->Unit(benchmark::kMicrosecond);
