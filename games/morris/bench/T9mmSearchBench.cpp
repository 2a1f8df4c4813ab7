// The computer player's search on a fixed set of middle-game positions at levels 1, 5 and 10:
// nodes per second and the time each move takes on the real clock.

#include "games/morris/T9mmSearch.h"
#include "games/morris/tests/support/MorrisBenchPositions.h"
#include "games/morris/tests/support/MorrisFixtures.h"

#include "engine/foundation/Random.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace morris_test;

namespace {

void BM_SearchMiddleGame(benchmark::State& state) {
    const int32_t level = static_cast<int32_t>(state.range(0));
    std::vector<T9mmPosition> positions;
    for (const BenchPosition& b : kBenchPositions)
        positions.push_back(MakePosition(b.points, b.state, b.hand1, b.hand2));
    RandomSeedWith(2026);
    T9mmSearch search;
    search.SetClickProbe([] { return false; }); // nobody clicks during a benchmark
    search.SetLevel(level);
    int64_t nodes = 0;
    int64_t moves = 0;
    int64_t cut = 0;
    for (auto _ : state) {
        for (const T9mmPosition& position : positions) {
            search.SetPosition(&position);
            search.SetSide(position.GetSideToMove());
            benchmark::DoNotOptimize(search.ChooseMove(kBenchPlayerTwoMoves));
            nodes += search.GetReport().nodes;
            cut += search.GetReport().deeperIterationCut ? 1 : 0;
            ++moves;
        }
    }
    state.counters["nodes/s"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
    state.counters["nodes/move"] = benchmark::Counter(static_cast<double>(nodes) / static_cast<double>(moves));
    state.counters["s/move"] =
        benchmark::Counter(static_cast<double>(moves), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["timed out"] = benchmark::Counter(static_cast<double>(cut));
}

BENCHMARK(BM_SearchMiddleGame)->Arg(1)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond);

// Heavier than any real turn: the empty board searched to the full depth of the level (a real game
// reaches that depth only after player 2's seventh move, with far fewer empty points).
void BM_SearchEmptyBoardFullDepth(benchmark::State& state) {
    const int32_t level = static_cast<int32_t>(state.range(0));
    const T9mmPosition position;
    RandomSeedWith(2026);
    T9mmSearch search;
    search.SetClickProbe([] { return false; });
    search.SetLevel(level);
    search.SetPosition(&position);
    search.SetSide(1);
    int64_t nodes = 0;
    int64_t moves = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(search.ChooseMove(kBenchPlayerTwoMoves));
        nodes += search.GetReport().nodes;
        ++moves;
    }
    state.counters["nodes/s"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
    state.counters["nodes/move"] = benchmark::Counter(static_cast<double>(nodes) / static_cast<double>(moves));
}

BENCHMARK(BM_SearchEmptyBoardFullDepth)->Arg(1)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond);

} // namespace
