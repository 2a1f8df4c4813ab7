// The computer player's search at levels 1, 5 and 10 over a fixed set of positions, on the real
// clock (each level's think time applies). One iteration is one move: the reported time is the
// time per move; the counters give nodes per second and the mean depth of the last finished
// iteration.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/foundation/Random.h"
#include "games/mancala/MancalaPosition.h"
#include "games/mancala/MancalaSearch.h"
#include "games/mancala/tests/support/MancalaTestSupport.h"

namespace {

void BM_MancalaSearch(benchmark::State& state) {
    const int32_t level = static_cast<int32_t>(state.range(0));
    std::vector<TMancalaPosition> positions = mancala_test::OpeningPositions();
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
