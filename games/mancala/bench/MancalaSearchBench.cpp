// The computer player's search at levels 1, 5 and 10 over a fixed set of positions, on the real
// clock (each level's think time applies). One iteration is one move: the reported time is the
// time per move; the counters give nodes per second and the mean depth of the last finished
// iteration.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/foundation/Random.h"
#include "games/mancala/MancalaPosition.h"
#include "games/mancala/MancalaSearch.h"

namespace {

bool PlayWholeMove(TMancalaPosition& position, int32_t pit, int32_t side) {
    if (!position.TryMove(TMancalaMove::Pit(pit), side)) return false;
    while (position.State() == kMancalaDistributing) position.StepOnce();
    return true;
}

// Openings and midgames with 3, 4 and 6 stones per pit.
std::vector<TMancalaPosition> BenchPositions() {
    const std::vector<std::vector<int32_t>> openings = {
        {}, {2}, {2, 5, 10}, {0, 9, 1, 12, 4}, {3, 8, 2, 11, 5, 7, 0}, {1, 7, 4, 12, 0, 10, 2, 9, 5}};
    std::vector<TMancalaPosition> positions;
    for (int32_t stones : {3, 4, 6}) {
        for (const std::vector<int32_t>& opening : openings) {
            TMancalaPosition position;
            position.SetStonesPerPit(stones);
            position.NewGame();
            for (int32_t pit : opening) {
                const int32_t side = position.SideToMove();
                if (side == 0) break;
                if (!PlayWholeMove(position, pit, side)) {
                    for (int32_t other = side == 1 ? 0 : 7; other < (side == 1 ? 6 : 13); ++other)
                        if (PlayWholeMove(position, other, side)) break;
                }
            }
            if (position.SideToMove() != 0) positions.push_back(position);
        }
    }
    return positions;
}

void BM_MancalaSearch(benchmark::State& state) {
    const int32_t level = static_cast<int32_t>(state.range(0));
    std::vector<TMancalaPosition> positions = BenchPositions();
    TMancalaSearch search([] { return false; });
    search.SetLevel(level);
    RandomSeedWith(12345);
    int64_t nodes = 0;
    int64_t depthSum = 0;
    int64_t moves = 0;
    size_t next = 0;
    for (auto _ : state) {
        TMancalaPosition& position = positions[next];
        next = (next + 1) % positions.size();
        search.SetPosition(&position);
        search.SetSide(position.SideToMove());
        search.StartClock();
        const bool found = search.Search();
        benchmark::DoNotOptimize(found);
        nodes += search.NodeCount();
        depthSum += search.DepthReached();
        ++moves;
    }
    state.counters["nodes/s"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
    state.counters["nodes/move"] = static_cast<double>(nodes) / static_cast<double>(moves);
    state.counters["depth"] = static_cast<double>(depthSum) / static_cast<double>(moves);
}

BENCHMARK(BM_MancalaSearch)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();
// Level 10 thinks up to five seconds a move: one pass over the positions.
BENCHMARK(BM_MancalaSearch)->Arg(10)->Iterations(18)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
