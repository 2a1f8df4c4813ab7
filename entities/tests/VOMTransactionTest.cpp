// Transactions: the choice of one response per sequence position (weights, sequence and group
// masks, prerequisites, the VOM-flag condition), the start rules (sequence, delay, shares,
// exclusive units, cues), what a refusal or a removal leaves, and the bounds of gathering.

#include "support/VOMFixture.h"

#include "engine/foundation/Random.h"

namespace vom_transaction_test {

namespace {

using Ids = std::vector<int32_t>;
constexpr int32_t kGame = 12;

class VOMTransactions : public VOMFixture {
protected:
    // Posts the Game event and runs the tick that makes its transaction.
    Ids Chosen() {
        vom->PostEvent(CVOMPlainEvent(kGame, kEventClassGame));
        Tick();
        return CurrentIds();
    }
};

TEST_F(VOMTransactions, WeightedChoiceTakesExactlyTheResponseTheDrawFallsOn) {
    struct Case {
        int32_t draw;
        int32_t chosen;
    };
    const Case cases[] = {{0, 1001}, {29, 1001}, {30, 1002}, {99, 1002}};
    VIN(1).AddResponse({.responseId = 1001, .eventId = kGame, .weight = 30});
    VIN(2).AddResponse({.responseId = 1, .eventId = kGame, .weight = 0}); // never takes part
    VIN(3).AddResponse({.responseId = 1002, .eventId = kGame, .weight = 70});
    for (const Case& c : cases) {
        RandomSeedWith(SeedGiving({{100, c.draw}}));
        EXPECT_EQ(Chosen(), Ids{c.chosen}) << "draw " << c.draw; // one response per position, never two
        vom->Flush();
    }
}

TEST_F(VOMTransactions, EqualWeightsAreChosenAboutEqually) {
    VIN(1).AddResponse({.responseId = 1001, .eventId = kGame, .weight = 1});
    VIN(1).AddResponse({.responseId = 1002, .eventId = kGame, .weight = 1});
    const uint32_t seed = 20260101;
    RandomSeedWith(seed);
    int32_t first = 0;
    for (int32_t i = 0; i < 200; ++i) {
        Ids chosen = Chosen();
        ASSERT_EQ(chosen.size(), 1u) << "seed " << seed;
        first += chosen[0] == 1001 ? 1 : 0;
        vom->Flush();
    }
    EXPECT_GT(first, 70) << "seed " << seed;
    EXPECT_LT(first, 130) << "seed " << seed;
}

struct PlacedResponse {
    int32_t vin;
    TResponseRecord spec;
};

struct ChoiceCase {
    const char* name;
    std::vector<PlacedResponse> responses;
    int32_t vomFlag;
    Ids chosen;
};

TEST_F(VOMTransactions, SequenceGroupPrerequisiteAndConditionRules) {
    const int32_t g = kGame;
    const ChoiceCase cases[] = {
        {"the first position takes sequence mask exactly 1",
         {{1, {.responseId = 1001, .eventId = g, .sequenceMask = 3, .groupMask = 8}}, {1, {.responseId = 1002, .eventId = g}}},
         0,
         {1002, 1001}}, // 3 only fits from the second position on (its group keeps it to one)
        {"each position needs the bit after the last chosen mask",
         {{1, {.responseId = 1001, .eventId = g, .sequenceMask = 1}},
          {2, {.responseId = 1, .eventId = g, .sequenceMask = 2}},
          {3, {.responseId = 2001, .eventId = g, .sequenceMask = 4}},
          {4, {.responseId = 3001, .eventId = g, .sequenceMask = 16}}},
         0,
         {1001, 1, 2001}}, // nothing holds bit 8: gathering stops before 16
        {"a position whose candidates all fail the VOM-flag condition is skipped",
         {{1, {.responseId = 1001, .eventId = g, .sequenceMask = 1}},
          {2, {.responseId = 1, .eventId = g, .sequenceMask = 2, .vomFlagCondition = 2}},
          {3, {.responseId = 2001, .eventId = g, .sequenceMask = 4}}},
         0,
         {1001, 2001}},
        {"with the flag set the condition-2 response takes its place",
         {{1, {.responseId = 1001, .eventId = g, .sequenceMask = 1}},
          {2, {.responseId = 1, .eventId = g, .sequenceMask = 2, .vomFlagCondition = 2}},
          {3, {.responseId = 2001, .eventId = g, .sequenceMask = 4}}},
         1,
         {1001, 1, 2001}},
        {"condition 1 holds only while the flag is clear",
         {{1, {.responseId = 1001, .eventId = g, .sequenceMask = 1, .vomFlagCondition = 1}},
          {2, {.responseId = 1, .eventId = g, .sequenceMask = 1}}},
         1,
         {1}},
        {"a group bit already held excludes a candidate",
         {{1, {.responseId = 1001, .eventId = g, .sequenceMask = 1, .groupMask = 1}},
          {2, {.responseId = 1, .eventId = g, .sequenceMask = 2, .groupMask = 3}}},
         0,
         {1001}},
        {"another group bit does not",
         {{1, {.responseId = 1001, .eventId = g, .sequenceMask = 1, .groupMask = 1}},
          {2, {.responseId = 1, .eventId = g, .sequenceMask = 2, .groupMask = 2}}},
         0,
         {1001, 1}},
        {"a prerequisite directly before is met",
         {{1, {.responseId = 1001, .eventId = g, .sequenceMask = 1}},
          {2, {.responseId = 1, .eventId = g, .sequenceMask = 2, .prerequisite = 1001}}},
         0,
         {1001, 1}},
        {"another response before is not the prerequisite",
         {{1, {.responseId = 1001, .eventId = g, .sequenceMask = 1}},
          {2, {.responseId = 1, .eventId = g, .sequenceMask = 2, .prerequisite = 1005}}},
         0,
         {1001}},
        {"a prerequisite cannot be met by an empty transaction",
         {{1, {.responseId = 1001, .eventId = g, .sequenceMask = 1, .prerequisite = 1001}}},
         0,
         {}},
        {"responses of other events are not candidates", {{1, {.responseId = 1001, .eventId = 99, .sequenceMask = 1}}}, 0, {}},
    };
    for (const ChoiceCase& c : cases) {
        vins.clear();
        for (const PlacedResponse& p : c.responses) {
            VIN(p.vin).AddResponse(p.spec);
        }
        vom->SetVOMFlag(c.vomFlag);
        EXPECT_EQ(Chosen(), c.chosen) << c.name;
        vom->Flush();
        Tick(2);
    }
}

struct LoadCase {
    const char* name;
    int32_t shareA, unitsA, shareB, unitsB, startModeB, delayB;
    bool togetherWithA; // B starts while A still plays
};

TEST_F(VOMTransactions, SharesExclusiveUnitsAndStartModeDecideWhoPlaysTogether) {
    const LoadCase cases[] = {
        {"shares 50 and 50 may play together", 50, 0, 50, 0, 1, 0, true},
        {"shares 60 and 50 never do", 60, 0, 50, 0, 1, 0, false},
        {"one exclusive unit each never do", 0, 1, 0, 1, 1, 0, false},
        {"one exclusive unit beside none may", 0, 1, 40, 0, 1, 0, true},
        {"any other start mode waits for the earlier responses to finish", 0, 0, 0, 0, 0, 0, false},
    };
    for (const LoadCase& c : cases) {
        vins.clear();
        VIN(1).AddResponse(
            {.responseId = 1001, .eventId = kGame, .sequenceMask = 1, .share = c.shareA, .exclusiveUnits = c.unitsA});
        VIN(2).AddResponse({.responseId = 1,
                            .eventId = kGame,
                            .sequenceMask = 2,
                            .startMode = c.startModeB,
                            .startDelay = c.delayB,
                            .share = c.shareB,
                            .exclusiveUnits = c.unitsB});
        log.Clear();
        vom->PostEvent(CVOMPlainEvent(kGame, kEventClassGame));
        Tick(3);
        ASSERT_TRUE(VIN(1).IsPlaying(1001)) << c.name;
        Tick(3);
        EXPECT_EQ(VIN(2).IsPlaying(1), c.togetherWithA) << c.name;
        VIN(1).Finish(1001);
        Tick(3); // once A is done, B plays in every case
        EXPECT_TRUE(VIN(2).IsPlaying(1)) << c.name;
        vom->Flush();
        Tick(2);
    }
}

TEST_F(VOMTransactions, StartModeOneStartsTheDelayAfterThePredecessorStarted) {
    VIN(1).AddResponse({.responseId = 1001, .eventId = kGame, .sequenceMask = 1});
    VIN(2).AddResponse({.responseId = 1, .eventId = kGame, .sequenceMask = 2, .startMode = 1, .startDelay = 500});
    vom->PostEvent(CVOMPlainEvent(kGame, kEventClassGame));
    Tick(3);
    ASSERT_TRUE(VIN(1).IsPlaying(1001));
    const uint32_t aStart = vom->CurrentTransaction()->At(0)->mPlayStart;
    while (!VIN(2).IsPlaying(1)) {
        Tick();
        ASSERT_LE(clock.Now(), aStart + 1000) << "B never started";
    }
    EXPECT_EQ(vom->CurrentTransaction()->At(1)->mPlayStart, aStart + 500);
    EXPECT_TRUE(VIN(1).IsPlaying(1001)); // A still plays
}

TEST_F(VOMTransactions, ACueLetsTheNextResponseStartWithoutWaiting) {
    VIN(1).AddResponse({.responseId = 1001, .eventId = kGame, .sequenceMask = 1});
    VIN(2).AddResponse({.responseId = 1, .eventId = kGame, .sequenceMask = 2, .startMode = 1, .startDelay = 5000, .share = 90});
    vom->PostEvent(CVOMPlainEvent(kGame, kEventClassGame));
    Tick(3);
    ASSERT_TRUE(VIN(1).IsPlaying(1001));
    Tick(2);
    EXPECT_FALSE(VIN(2).IsPlaying(1)); // its delay has not passed
    VIN(1).Cue();
    EXPECT_EQ(vom->CurrentTransaction()->At(1)->mWaitForCue, 0);
    EXPECT_EQ(vom->CurrentTransaction()->At(0)->mWaitForCue, 1);
    Tick();
    EXPECT_TRUE(VIN(2).IsPlaying(1));
    EXPECT_TRUE(VIN(1).IsPlaying(1001));
}

TEST_F(VOMTransactions, ACueWithoutATransactionOrANextResponseChangesNothing) {
    VIN(1).AddResponse({.responseId = 1001, .eventId = kGame, .sequenceMask = 1});
    vom->ReleaseCue(); // idle manager
    vom->PostEvent(CVOMPlainEvent(kGame, kEventClassGame));
    Tick(3);
    VIN(1).Cue(); // nothing waits
    EXPECT_EQ(vom->CurrentTransaction()->At(0)->mWaitForCue, 1);
}

TEST_F(VOMTransactions, AResponseOverTheBudgetOnItsOwnStillStarts) {
    // A share above 100 or more than one exclusive unit can never fit beside anything, but alone it
    // must still play; otherwise its transaction would wait for ever without a time-out.
    VIN(1).AddResponse({.responseId = 1001, .eventId = kGame, .sequenceMask = 1, .share = 150, .exclusiveUnits = 3});
    vom->PostEvent(CVOMPlainEvent(kGame, kEventClassGame));
    Tick(3);
    EXPECT_TRUE(VIN(1).IsPlaying(1001));
}

TEST_F(VOMTransactions, GatherStopsAfter32PositionsWhenASequenceMaskKeepsMatching) {
    // Mask -1 matches every position after itself: without a bound the choice never ends.
    VIN(1).AddResponse({.responseId = 1001, .eventId = kGame, .sequenceMask = 1});
    VIN(1).AddResponse({.responseId = 1002, .eventId = kGame, .sequenceMask = -1});
    TTraceCapture trace;
    Ids chosen = Chosen();
    ASSERT_EQ(chosen.size(), size_t(kMaxSequencePositions));
    EXPECT_EQ(chosen[0], 1001);
    EXPECT_EQ(std::count(chosen.begin(), chosen.end(), 1002), kMaxSequencePositions - 1);
    EXPECT_TRUE(trace.Contains("stopped after 32 positions"));
}

TEST_F(VOMTransactions, GatherSkippingEveryPositionStopsAtTheTopBitOfTheSequence) {
    VIN(1).AddResponse({.responseId = 1001, .eventId = kGame, .sequenceMask = 1, .vomFlagCondition = 2});
    VIN(1).AddResponse({.responseId = 1002, .eventId = kGame, .sequenceMask = -1, .vomFlagCondition = 2});
    EXPECT_EQ(Chosen(), Ids{});
    EXPECT_EQ(static_cast<uint32_t>(vom->CurrentTransaction()->Sequence()), 0x80000000u);
    Tick();
    EXPECT_EQ(vom->CurrentTransaction(), nullptr); // empty, so finished and retired
}

TEST_F(VOMTransactions, RefusedActivationIsNotOfferedAgainNorIsItsPredecessor) {
    VIN(1).AddResponse({.responseId = 1001, .eventId = kGame, .sequenceMask = 1});
    VIN(2).AddResponse({.responseId = 1, .eventId = kGame, .sequenceMask = 2, .startMode = 1});
    VIN(3).AddResponse({.responseId = 2001, .eventId = kGame, .sequenceMask = 2, .startMode = 1});
    VIN(2).mRefuseAccept.insert(1);
    RandomSeedWith(SeedGiving({{1, -1}, {2, 0}})); // the second position first chooses VIN 2's response
    ASSERT_EQ(Chosen(), (Ids{1001, 1}));
    Tick();
    EXPECT_EQ(log.Count("1:StartResponse 1001"), 1); // the accepted predecessor is not offered again
    EXPECT_EQ(log.Count("2:StartResponse 1"), 1);    // the refused one is not chosen again
    EXPECT_EQ(log.Count("3:StartResponse 2001"), 1); // the new choice is offered in the same call
    EXPECT_EQ(CurrentIds(), (Ids{1001, 2001}));
    EXPECT_EQ(log.Of("TransactionStarted").size(), 3u);
}

TEST_F(VOMTransactions, RefusedPlayIsDroppedAndNotChosenAgain) {
    VIN(1).AddResponse({.responseId = 1001, .eventId = kGame, .sequenceMask = 1});
    VIN(2).AddResponse({.responseId = 1, .eventId = kGame, .sequenceMask = 2});
    VIN(2).mRefusePlay.insert(1);
    vom->PostEvent(CVOMPlainEvent(kGame, kEventClassGame));
    Tick(3);
    VIN(1).Finish(1001);
    Tick(2); // B accepted, then refused when asked to play
    EXPECT_EQ(log.Count("2:StartorCompleteResponse 1"), 1);
    EXPECT_EQ(log.Count("2:CancelActivation 1"), 1);
    EXPECT_EQ(CurrentIds(), Ids{1001});
    Tick(10); // without the refusal remembered it would be accepted and refused again on every tick
    EXPECT_EQ(log.Count("2:StartorCompleteResponse 1"), 1);
    EXPECT_EQ(vom->CurrentTransaction(), nullptr);
    EXPECT_EQ(VIN(1).GetVOMState(), kVOMStateIdle);
}

TEST_F(VOMTransactions, RemovingAResponseRecomputesTheMasksInsteadOfTogglingBitsOn) {
    // A click replays an event response of VIN 2 (group 4); as the given first response its masks
    // stay out of the transaction's, so VIN 3's group-4 response may still be chosen.
    VIN(2);
    VIN(3).AddResponse({.responseId = 2001, .eventId = kGame, .sequenceMask = 1, .groupMask = 4});
    const CEventResponse replay = MakeEventResponse({.responseId = 1, .eventId = kGame, .groupMask = 4});
    const CVOMPlainEvent prerequisite(kGame, kEventClassGame);
    vom->ActivateResponse(2, replay, &prerequisite, 0, 0);
    ASSERT_EQ(CurrentIds(), (Ids{1, 2001}));
    ASSERT_EQ(vom->CurrentTransaction()->Mask(), 4);

    vins.erase(2);                      // VIN 2 leaves: its entry and everything behind it go, then the choice is redone
    EXPECT_EQ(CurrentIds(), Ids{2001}); // toggling 4 off twice would have left bit 4 set and excluded it
    EXPECT_EQ(vom->CurrentTransaction()->Mask(), 4);
    EXPECT_EQ(vom->CurrentTransaction()->Sequence(), 1);
}

TEST_F(VOMTransactions, ClickReplayOfAnEventResponseSurvivesARefusalInsideItsTransaction) {
    VIN(1);
    VIN(2).AddResponse({.responseId = 1, .eventId = kGame, .sequenceMask = 2, .startMode = 1});
    VIN(2).mRefuseAccept.insert(1);
    const CEventResponse replay = MakeEventResponse({.responseId = 1001, .eventId = kGame, .sequenceMask = 1});
    const CVOMPlainEvent prerequisite(kGame, kEventClassGame);
    vom->ActivateResponse(1, replay, &prerequisite, 0, 1);
    // VIN 2 refused the start-mode-1 follower while the transaction was being made; the dropped
    // tail must stop at the click's own response.
    EXPECT_EQ(log.Count("2:StartResponse 1"), 1);
    ASSERT_EQ(CurrentIds(), Ids{1001});
    const CResponse* first = vom->CurrentTransaction()->At(0);
    EXPECT_EQ(first->mActivated, 1);
    EXPECT_TRUE(first->HasStarted());
    EXPECT_EQ(log.Count("1:ActivateResponse"), 1);
}

TEST_F(VOMTransactions, TimingsSurviveTheClockWrap) {
    clock.Clock().Set(0xFFFFFFFFu - 120);
    VIN(1).AddResponse({.responseId = 1001, .eventId = kGame, .sequenceMask = 1});
    VIN(2).AddResponse({.responseId = 1, .eventId = kGame, .sequenceMask = 2, .startMode = 1, .startDelay = 200});
    world.SetLastRun(clock.Now()); // the jump is no real passage of time for the tasks
    vom->SetLastRun(clock.Now());
    vom->PostEvent(CVOMPlainEvent(kGame, kEventClassGame));
    Tick(3); // A starts just before the wrap
    ASSERT_TRUE(VIN(1).IsPlaying(1001));
    Tick(2);
    EXPECT_FALSE(VIN(2).IsPlaying(1));
    Tick(3); // 200 ms later, past the wrap
    EXPECT_TRUE(VIN(2).IsPlaying(1));
}

} // namespace

} // namespace vom_transaction_test
