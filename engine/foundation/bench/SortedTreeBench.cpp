// Sorted tree costs: insertion with equal keys drawn at random, positional access and erasure,
// against the pool-allocated node path.
#include "engine/foundation/Random.h"
#include "engine/foundation/SortedTree.h"

#include <benchmark/benchmark.h>

static void BM_TreeInsertErase(benchmark::State& state) {
    const int n = int(state.range(0));
    // Seeded once, outside the timed loop: runs repeat, while successive iterations continue the
    // same random sequence.
    RandomSeedWith(12345);
    for (auto _ : state) {
        TOrderedTree<int> tree;
        // For n = 1000 the bound is 251, so a key occurs about four times on average.
        for (int i = 0; i < n; ++i)
            tree.InsertValue(RandomBelow(n / 4 + 1));
        while (tree.Count() > 0)
            tree.Erase(tree.At(RandomBelow(tree.Count())));
        benchmark::DoNotOptimize(tree.Count());
    }
    // An insertion and its later erasure count as one item.
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TreeInsertErase)->Arg(1000)->Arg(30000);

static void BM_TreeAt(benchmark::State& state) {
    const int n = int(state.range(0));
    TOrderedTree<int> tree;
    // Ascending distinct keys, inserted before timing starts, so only the lookups are measured.
    for (int i = 0; i < n; ++i)
        tree.InsertValue(i);
    RandomSeedWith(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(tree.At(RandomBelow(n)));
}
BENCHMARK(BM_TreeAt)->Arg(1000)->Arg(30000);
