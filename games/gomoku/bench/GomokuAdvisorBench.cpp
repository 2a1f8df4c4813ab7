// Time for one advisor analysis on the 18-line board with about 100 stones, the rule tables
// listing every event that has a test: the walk over table B after the computer's stone (events
// 200006-200019) and over table A after the child's (200020-200024). Rules whose test finds
// nothing do not stop a walk, so a position where few fire runs nearly every test.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "framework/TeachingRules.h"
#include "framework/tests/support/FakeUser.h"
#include "framework/tests/support/RuleFixtures.h"
#include "framework/tests/support/VideoFixtures.h"
#include "games/gomoku/GomokuAdvisor.h"
#include "games/gomoku/GomokuComputerPlayer.h"
#include "games/gomoku/GomokuGame.h"
#include "platform/machine/Machine.h"
#include "platform/testing/HeadlessSession.h"

namespace {

// Played out by two level-6 players under fixed seeds; a stone that would win is replaced by one on
// a slot drawn at random where it does not, so the game goes on to the wanted number of stones.
TGomokuPosition CrowdedPosition(int32_t stones, uint32_t seed) {
    TGomokuPosition position;
    position.SetSize(18);
    position.NewGame();
    TGomokuComputerPlayer one, two;
    for (auto [player, side] : {std::pair{&one, 1}, std::pair{&two, 2}}) {
        player->SetPosition(&position);
        player->SetSide(side);
        player->SetLevel(6);
        player->SeedRandom(seed + uint32_t(side));
    }
    TGomokuRandom draw(seed);
    for (int32_t placed = 0, tries = 0; placed < stones && tries < 10000; ++tries) {
        TGomokuComputerPlayer& mover = position.State() == 1 ? one : two;
        mover.ClearMoveReady();
        TGomokuSlot slot = mover.GetMove() ? mover.ChosenSlot() : TGomokuSlot::None();
        TGomokuPosition trial(position);
        if (!trial.TryMove(slot, 0) || trial.State() == kGomokuGameOver) {
            trial.Assign(position);
            slot = TGomokuSlot::At(draw.Next() % 18, draw.Next() % 18);
            if (!trial.TryMove(slot, 0) || trial.State() == kGomokuGameOver)
                continue;
        }
        position.Assign(trial);
        ++placed;
    }
    return position;
}

struct TBenchWorld {
    TBenchWorld() {
        std::vector<TTeachingRuleRecord> records;
        for (int32_t id = 200020; id <= 200024; ++id)
            records.push_back(
                framework_testing::RuleRecord(kRuleTableASelector, framework_testing::OpenRule(id, int16_t(id % 16))));
        for (int32_t id = 200006; id <= 200019; ++id)
            records.push_back(
                framework_testing::RuleRecord(kRuleTableBSelector, framework_testing::OpenRule(id, int16_t(id % 16))));
        framework_testing::InstallLibrary({{{kTeachingRuleTableType, kGomokuTebBase + 6}, WriteTeachingRuleTable(records)}});
        module.GetLevelRecord()->level = 6;
        advisor = std::make_unique<TGomokuAdvisor>(module);
    }
    platform::HeadlessSession session{1000};
    platform::ScopedTestMachine machine;
    framework_testing::FakeUser user{"C:\\TSQ\\Kid00000"};
    TGomokuGame module;
    std::unique_ptr<TGomokuAdvisor> advisor;
};

void BM_AdvisorAnalysis18Lines100Stones(benchmark::State& state) {
    TBenchWorld world;
    std::vector<TGomokuPosition> positions;
    for (uint32_t seed : {11u, 23u, 37u, 41u})
        positions.push_back(CrowdedPosition(100, seed));
    size_t next = 0;
    int32_t raised = 0;
    for (auto _ : state) {
        const TGomokuPosition& position = positions[next++ % positions.size()];
        world.advisor->SetCurrentPosition(position);
        const TGomokuSlot last = TGomokuSlot::At(9, 9);
        const TGomokuAdviceEvent opponent = world.advisor->AdviseOnOpponentMove(last);
        const TGomokuAdviceEvent child = world.advisor->AdviseOnChildMove(last);
        raised += (opponent.mId != kGomokuNoAdvice) + (child.mId != kGomokuNoAdvice);
        benchmark::DoNotOptimize(raised);
    }
    state.counters["stones"] = double(18 * 18 - positions[0].StonesLeft(1) - positions[0].StonesLeft(2));
}
BENCHMARK(BM_AdvisorAnalysis18Lines100Stones)->Unit(benchmark::kMillisecond);

} // namespace
