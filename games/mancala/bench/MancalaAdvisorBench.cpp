// One advisor analysis per turn over the positions of seeded 7-stone games, with rule tables that
// list every event that has a test (so a walk tries tests until one holds). One iteration is one
// analysis after the child's turn or after the computer's, alternately.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "engine/foundation/Random.h"
#include "framework/TeachingRules.h"
#include "framework/tests/support/RuleFixtures.h"
#include "framework/tests/support/VideoFixtures.h"
#include "games/mancala/MancalaAdvisor.h"
#include "games/mancala/MancalaPosition.h"
#include "games/mancala/tests/support/MancalaTestSupport.h"
#include "platform/machine/Machine.h"
#include "platform/testing/HeadlessSession.h"

namespace {

struct Turn {
    TMancalaPosition before;
    TMancalaPosition after;
    bool childMoved;
};

// The turns of seeded games with 7 stones per pit, both players choosing pits at random.
std::vector<Turn> Turns() {
    std::vector<Turn> turns;
    std::mt19937 pick(7);
    for (int32_t game = 0; game < 8; ++game) {
        TMancalaPosition position;
        position.SetStonesPerPit(7);
        position.NewGame();
        TMancalaPosition start = position;
        while (position.SideToMove() != 0) {
            const int32_t side = position.SideToMove();
            std::vector<int32_t> legal;
            for (int32_t pit = side == 1 ? 0 : 7; pit < (side == 1 ? 6 : 13); ++pit)
                if (position.Count(pit) > 0)
                    legal.push_back(pit);
            mancala_test::PlayMove(position, legal[pick() % legal.size()], side);
            if (position.SideToMove() != side) {
                turns.push_back({start, position, side == 1});
                start = position;
            }
        }
    }
    return turns;
}

void BM_MancalaAdvisorAnalysis(benchmark::State& state) {
    platform::HeadlessSession session{1000};
    platform::ScopedTestMachine machine;
    std::vector<TTeachingRuleRecord> records;
    for (int32_t id = 300020; id <= 300046; ++id) {
        TRule rule = framework_testing::OpenRule(id, int16_t((id - 300020) % 16));
        rule.mGameFlag = 1;
        records.push_back(framework_testing::RuleRecord(id <= 300026 ? kRuleTableASelector : kRuleTableBSelector, rule));
    }
    framework_testing::InstallLibrary({{{kTeachingRuleTableType, 23205}, WriteTeachingRuleTable(records)}});
    RandomSeedWith(12345);
    TMancalaAdvisor advisor(nullptr, 5);
    advisor.SetPitBounds(1);
    const std::vector<Turn> turns = Turns();
    const TMancalaGameMsg move;
    size_t next = 0;
    int64_t announced = 0;
    for (auto _ : state) {
        const Turn& turn = turns[next];
        next = (next + 1) % turns.size();
        advisor.SetTurn(turn.before, turn.after, 1, 0);
        const TMancalaAdviceEvent event = turn.childMoved ? advisor.AdviseOnChildMove(move) : advisor.AdviseOnOpponentMove(move);
        announced += event.mId != kNilEvent ? 1 : 0;
        benchmark::DoNotOptimize(event.mId);
    }
    state.counters["turns"] = double(turns.size());
    state.counters["advised"] = double(announced) / double(state.iterations());
}
BENCHMARK(BM_MancalaAdvisorAnalysis)->Unit(benchmark::kMicrosecond);

} // namespace
