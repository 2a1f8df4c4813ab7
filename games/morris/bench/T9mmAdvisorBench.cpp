// One coach analysis per whole move over the positions of seeded random games (placing, moving
// and flying), with rule tables that list every event that has a test at chance 100, so a walk
// tries test after test until one holds. One iteration is one walk: table A after the child's
// move, table B after the computer's.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "engine/foundation/Random.h"
#include "entities/EnumIds.h"
#include "framework/TeachingRules.h"
#include "framework/tests/support/ButtonFixtures.h"
#include "framework/tests/support/RuleFixtures.h"
#include "games/morris/T9mmAdvisor.h"
#include "games/morris/T9mmGame.h"
#include "games/morris/T9mmMoveGenerator.h"
#include "platform/machine/Machine.h"
#include "platform/testing/HeadlessSession.h"

namespace {

// Records whole random games up front, then times one coach on them. Each record keeps the
// position on both sides of a move and the message TryMove filled in. The benchmark installs its
// rule tables before it builds the game and the coach, then cycles through the records, giving
// each SetMove the analysis left by the turn before.
struct CoachTurn {
    T9mmPosition before;
    T9mmPosition after;
    T9mmGameMsg msg;
};

// The whole moves of seeded games, flying allowed, both sides choosing moves at random.
std::vector<CoachTurn> CoachTurns() {
    std::vector<CoachTurn> turns;
    // The fixed seed gives the same number sequence on every run. One generator serves all six
    // games, so each continues the sequence rather than restarting it.
    std::mt19937 pick(9);
    for (int32_t game = 0; game < 6; ++game) {
        T9mmPosition position;
        position.Configure(T9mmRulesConfig(9, 1));
        position.Reset();
        // Random play may shuffle men without finishing, so the cap bounds a game at 200 moves and
        // the whole set at 1200.
        for (int32_t ply = 0; ply < 200 && !position.IsGameOver(); ++ply) {
            std::vector<T9mmMove> legal;
            for (T9mmMoveGenerator gen(position); gen.HasMove(); gen++)
                legal.push_back(gen.GetMove());
            // Must come before the pick below, which takes a remainder by the list's size and
            // would divide by zero on an empty list.
            if (legal.empty())
                break;
            // Copied now because TryMove plays the move on position itself, which then serves as
            // the turn's after side.
            const T9mmPosition before = position;
            const int32_t player = position.GetSideToMove();
            T9mmGameMsg msg;
            // Any result but 1 drops this turn and ends only this game; the turns already stored
            // stay.
            if (position.TryMove(legal[pick() % legal.size()], player, &msg) != 1)
                break;
            turns.push_back({before, position, msg});
        }
    }
    return turns;
}

void BM_MorrisCoachAnalysis(benchmark::State& state) {
    platform::HeadlessSession session{1000};
    platform::ScopedTestMachine machine;
    const int32_t childEvents[] = {kCCReduceOppToThree,         kCMBlockedMill,
                                   kCMBlockedMillMadeMill,      kCMMovedFromMill,
                                   kCMMadeMillCanTakeMillMaker, kCMFirstOpenFork,
                                   kCMBlockedMillReform,        kCMMadeMillCanTakeBlocker,
                                   kCMFirstDoubleMill,          kCMBlockedMoveOutProtected,
                                   kCMBlockedMoveInDoubleMill};
    const int32_t opponentEvents[] = {kCCWinByBlock,
                                      kCCMake2InARow,
                                      kCCBlockAndMakeMill,
                                      kCCBlockMillReform,
                                      kCCMakeFork1,
                                      kCCMoveOutMillOp1ToMill,
                                      kCCMoveInDoubleMill,
                                      kCCBlockMoveOutProtected,
                                      kCCDoubleMill1Move,
                                      kCCBlockDoubleMill,
                                      kCCBlockMoveInDoubleMill,
                                      kOMBlockedMill,
                                      kOMMovedFromMill,
                                      kOMTookMillMaker,
                                      kOMMadeOpenFork,
                                      kOMBlockedMillReform,
                                      kOMFirstDoubleMill,
                                      kOMBlockedMoveOutProtected,
                                      kOMBlockedMoveInDoubleMill,
                                      kCCMakeMill,
                                      kCCBlockMill};
    std::vector<TTeachingRuleRecord> records;
    // Runs on through both loops, so no two rules share a bucket: the 11 child events get 0 to 10
    // and the 21 opponent events 11 to 31.
    int16_t bucket = 0;
    for (int32_t id : childEvents) {
        TRule rule = framework_testing::OpenRule(id, bucket++);
        rule.mGameFlag = 1;
        records.push_back(framework_testing::RuleRecord(kRuleTableASelector, rule));
    }
    for (int32_t id : opponentEvents) {
        TRule rule = framework_testing::OpenRule(id, bucket++);
        rule.mGameFlag = 1;
        records.push_back(framework_testing::RuleRecord(kRuleTableBSelector, rule));
    }
    framework_testing::TResourceList resources;
    // The same records go in under ten consecutive ids, so the rules do not differ between levels
    // 1 and 10.
    for (int32_t level = 1; level <= 10; ++level)
        resources.push_back({{kTeachingRuleTableType, k9mmTebBase + level}, WriteTeachingRuleTable(records)});
    framework_testing::InstallLibrary(resources);
    RandomSeedWith(12345);
    T9mmGame game(nullptr);
    T9mmAdvisor coach(game);
    // Built outside the timed loop, so playing the games does not count towards the result.
    const std::vector<CoachTurn> turns = CoachTurns();
    size_t next = 0;
    int64_t announced = 0;
    for (auto _ : state) {
        const CoachTurn& turn = turns[next];
        // Wraps to the first turn after the last: with 3 turns the index goes 0, 1, 2, 0.
        next = (next + 1) % turns.size();
        coach.SetMove(turn.before, turn.after, turn.msg, coach.CurrentAnalysis());
        const T9mmAdviceEvent event = turn.msg.mPlayer == coach.ChildSide() ? coach.AdviseOnChildMove(turn.msg.GetMove())
                                                                            : coach.AdviseOnOpponentMove(turn.msg.GetMove());
        // Counted only for the share reported below: 30 advised walks in 40 iterations give 0.75.
        announced += event.mId != k9mmNoAdvice ? 1 : 0;
        benchmark::DoNotOptimize(event.mId);
    }
    state.counters["turns"] = double(turns.size());
    state.counters["advised"] = double(announced) / double(state.iterations());
}

} // namespace

BENCHMARK(BM_MorrisCoachAnalysis)->Unit(benchmark::kMillisecond);
