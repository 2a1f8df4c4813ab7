// The computer player's search at levels 1, 5 and 10 over a fixed set of positions, on the real
// clock (each level's think time applies). One iteration is one move: the reported time is the
// time per move; the counters give nodes per second and the mean depth of the last finished
// iteration.

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "engine/foundation/Random.h"
#include "games/mancala/MancalaPosition.h"
#include "games/mancala/MancalaSearch.h"
#include "games/mancala/tests/support/MancalaTestSupport.h"

namespace {

// The openings of OpeningPositions at three stones per pit with every count scaled by 7/3 (rounded
// down): seven stones per pit, the heaviest games.
std::vector<TMancalaPosition> SevenStonePositions() {
    std::vector<TMancalaPosition> positions;
    for (const TMancalaPosition& three : mancala_test::OpeningPositions()) {
        if (three.StonesPerPit() != 3)
            continue;
        TMancalaPosition seven(three);
        std::array<int32_t, kMancalaBoardLocations> counts{};
        for (int32_t location = 0; location < kMancalaBoardLocations; ++location)
            counts[location] = three.Count(location) * 7 / 3;
        seven.SetStonesPerPit(7);
        seven.SetUp(counts, three.State());
        positions.push_back(seven);
    }
    return positions;
}

void BM_MancalaSearch(benchmark::State& state) {
    const int32_t level = static_cast<int32_t>(state.range(0));
    const bool seven = state.range(1) != 0;
    std::vector<TMancalaPosition> positions = seven ? SevenStonePositions() : mancala_test::OpeningPositions();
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

BENCHMARK(BM_MancalaSearch)->Args({1, 0})->Args({5, 0})->Unit(benchmark::kMillisecond)->UseRealTime();
// Level 10 thinks up to five seconds a move: one pass over the positions.
BENCHMARK(BM_MancalaSearch)->Args({10, 0})->Iterations(18)->Unit(benchmark::kMillisecond)->UseRealTime();
// Level 10 at seven stones per pit (the game whose thinking froze the screen on the main thread):
// one pass over the six openings.
BENCHMARK(BM_MancalaSearch)->Args({10, 1})->Iterations(6)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
