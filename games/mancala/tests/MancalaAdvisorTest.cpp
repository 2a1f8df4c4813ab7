// The Mancala advisor: one row per teaching event with the positions before and after the turn (and
// the edge cases that turn it off), what the advisor keeps of the messages of a game, and the rule
// walk through a 'teb ' table to the announced event.

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "entities/EnumIds.h"
#include "framework/TeachingRules.h"
#include "framework/tests/support/RuleFixtures.h"
#include "games/mancala/MancalaAdvisor.h"
#include "support/MancalaScreenFixture.h"

namespace {

using mancala_test::At;
using mancala_test::Counts;
using mancala_test::MakeCounts;
using mancala_test::MancalaScreen;

// One case of the table: the turn handed to the advisor and what the event's test must answer for
// it. Rows fill it by position, so a new or moved field means changing each row.
struct Row {
    const char* name;
    int32_t event;
    bool childTurn; // the test after the child's turn (else after the computer's)
    // 1 gives the child pits 0-5 and store 6, 2 gives it pits 7-12 and store 13. It sets the
    // advisor's pit bounds and goes into the position after the turn.
    int32_t childSide;
    // Rows 20 and 21 need both boards. In the shared first board the opponent's pit 7 has 1 stone
    // that would end in the empty pit 8, facing the 3 stones of pit 4. If the second board has a
    // stone in pit 8, event 20 holds; if it has pit 4 emptied instead, event 21 holds.
    Counts before;
    Counts after;
    // Moves and capture lifts of the whole turn, extra turns included. Together they separate
    // events 22 and 23, whose rows use the same board before and after: 2 moves with 1 lift is a
    // one-step capture, 3 moves with 2 lifts is a multi-step one, and 2 moves with 2 lifts is not
    // yet multi-step.
    int32_t moves;
    int32_t lifts;
    // Where this is false both sets are expected empty, so a test that fails must not leave pits
    // behind.
    bool applies;
    // The pits the test must report, compared as an exact set. Where two pits would do, rows 27
    // and 28 expect only the lower one: pits 0 and 2 can both capture but the answer is 0, and
    // pits 3 and 5 both end in the store but the answer is 3.
    std::set<int16_t> first;
    // A second group of pits, for events that involve an order of play. In row 29 pit 3 (3 stones)
    // ends in the store and raises pit 4 to 2 stones, which then ends there too, so 3 comes first
    // and 4 second. In row 34 pits 4 (2 stones) and 5 (1 stone) both end in the store, but playing
    // 4 first raises pit 5 to 2 and makes it overshoot; the row expects 5 here.
    std::set<int16_t> second;
};

// The opening board at three stones per pit. Indexes 0-5 are player 1's pits, 6 its store, 7-12
// player 2's pits and 13 its store; pit p faces pit 12 - p, so 4 faces 8. It also fills the first
// board of rows whose test does not look at it.
const Counts kFull = MakeCounts({3, 3, 3, 3, 3, 3, 0, 3, 3, 3, 3, 3, 3, 0});

// Rows often come in pairs that differ in one detail, to pin a limit. Rows 41 and 42 share a board
// where pit 0 (3 stones) ends in the empty pit 3, facing pit 9, while the opponent's pit 10 can
// end in the empty pit 11, facing 4 stones in pit 1: with 6 stones in pit 9 the child captures
// more, with 2 it captures less. In row 25 a store going from 0 to 3 counts as a gain of 2, which
// equals the opponent's 2 and is not enough.
const std::vector<Row>& Rows() {
    static const std::vector<Row> rows = {
        // The opponent's pit 7 had a capture on 8 (facing pit 4).
        {"20 filled",
         kCMPreventedCaptureByFill,
         true,
         1,
         MakeCounts({1, 1, 1, 1, 3, 1, 0, 1, 0, 1, 1, 1, 1, 0}),
         MakeCounts({1, 1, 1, 1, 3, 1, 0, 1, 1, 1, 1, 1, 1, 0}),
         1,
         0,
         true,
         {8},
         {}},
        {"20 still empty",
         kCMPreventedCaptureByFill,
         true,
         1,
         MakeCounts({1, 1, 1, 1, 3, 1, 0, 1, 0, 1, 1, 1, 1, 0}),
         MakeCounts({1, 1, 1, 1, 0, 1, 0, 1, 0, 1, 1, 1, 1, 0}),
         1,
         0,
         false,
         {},
         {}},
        {"21 moved away",
         kCMPreventedCaptureByMove,
         true,
         1,
         MakeCounts({1, 1, 1, 1, 3, 1, 0, 1, 0, 1, 1, 1, 1, 0}),
         MakeCounts({1, 1, 1, 1, 0, 1, 0, 1, 0, 1, 1, 1, 1, 0}),
         1,
         0,
         true,
         {4},
         {}},
        {"21 still there",
         kCMPreventedCaptureByMove,
         true,
         1,
         MakeCounts({1, 1, 1, 1, 3, 1, 0, 1, 0, 1, 1, 1, 1, 0}),
         MakeCounts({1, 1, 1, 1, 3, 1, 0, 1, 0, 1, 1, 1, 1, 0}),
         1,
         0,
         false,
         {},
         {}},
        {"22", kCMMade1StepCapture, true, 1, kFull, kFull, 2, 1, true, {}, {}},
        {"22 no capture", kCMMade1StepCapture, true, 1, kFull, kFull, 2, 0, false, {}, {}},
        {"23", kCMMadeMultiStepCapture, true, 1, kFull, kFull, 3, 2, true, {}, {}},
        {"23 two moves", kCMMadeMultiStepCapture, true, 1, kFull, kFull, 2, 2, false, {}, {}},
        {"24",
         kCMSetup2Captures,
         true,
         1,
         MakeCounts({1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 0}),
         MakeCounts({1, 0, 1, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 0}),
         1,
         0,
         true,
         {0, 2},
         {}},
        {"24 had two already",
         kCMSetup2Captures,
         true,
         1,
         MakeCounts({1, 0, 1, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 0}),
         MakeCounts({1, 0, 1, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 0}),
         1,
         0,
         false,
         {},
         {}},
        // Store 0 -> 5 (gain 4); the opponent's best capture takes pit 4's 2 stones.
        {"25",
         kCMCapturesMoreThanOpp,
         true,
         1,
         MakeCounts({1, 1, 1, 1, 2, 1, 0, 1, 0, 1, 1, 1, 1, 0}),
         MakeCounts({1, 1, 1, 1, 2, 1, 5, 1, 0, 1, 1, 1, 1, 0}),
         1,
         1,
         true,
         {},
         {}},
        {"25 store grew by 1",
         kCMCapturesMoreThanOpp,
         true,
         1,
         MakeCounts({1, 1, 1, 1, 2, 1, 0, 1, 0, 1, 1, 1, 1, 0}),
         MakeCounts({1, 1, 1, 1, 2, 1, 1, 1, 0, 1, 1, 1, 1, 0}),
         1,
         1,
         false,
         {},
         {}},
        {"25 not more",
         kCMCapturesMoreThanOpp,
         true,
         1,
         MakeCounts({1, 1, 1, 1, 2, 1, 0, 1, 0, 1, 1, 1, 1, 0}),
         MakeCounts({1, 1, 1, 1, 2, 1, 3, 1, 0, 1, 1, 1, 1, 0}),
         1,
         1,
         false,
         {},
         {}},
        {"26 never", kOMSetup1StepCapture, true, 1, kFull, kFull, 2, 1, false, {}, {}},

        // After the computer's turn (the position after only).
        {"27 the nearer of two",
         kCCCapture,
         false,
         1,
         kFull,
         MakeCounts({1, 0, 1, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 0}),
         1,
         0,
         true,
         {0},
         {}},
        {"27 none", kCCCapture, false, 1, kFull, kFull, 1, 0, false, {}, {}},
        {"28", kCCDropLastInStore, false, 1, kFull, MakeCounts({1, 1, 1, 3, 1, 1, 0, 1, 1, 1, 1, 1, 1, 0}), 1, 0, true, {3}, {}},
        {"29", kCCSetupRun, false, 1, kFull, MakeCounts({1, 1, 1, 3, 1, 1, 0, 1, 1, 1, 1, 1, 1, 0}), 1, 0, true, {3}, {4}},
        {"30",
         kCCPreventCaptureByFill,
         false,
         1,
         kFull,
         MakeCounts({1, 1, 1, 5, 1, 1, 0, 1, 0, 1, 1, 1, 1, 0}),
         1,
         0,
         true,
         {8},
         {}},
        {"30 pit 0 reaches first",
         kCCPreventCaptureByFill,
         false,
         1,
         kFull,
         MakeCounts({8, 1, 1, 5, 1, 1, 0, 1, 0, 1, 1, 1, 1, 0}),
         1,
         0,
         false,
         {},
         {}},
        {"31",
         kCCPreventCaptureByMove,
         false,
         1,
         kFull,
         MakeCounts({1, 1, 1, 1, 2, 1, 0, 1, 0, 1, 1, 1, 1, 0}),
         1,
         0,
         true,
         {4},
         {}},
        {"31 one stone",
         kCCPreventCaptureByMove,
         false,
         1,
         kFull,
         MakeCounts({1, 1, 1, 1, 1, 1, 0, 1, 0, 1, 1, 1, 1, 0}),
         1,
         0,
         false,
         {},
         {}},
        {"32", kCCWinByStall, false, 1, kFull, MakeCounts({0, 0, 0, 1, 1, 1, 20, 0, 0, 0, 0, 0, 1, 5}), 1, 0, true, {}, {}},
        {"32 behind",
         kCCWinByStall,
         false,
         1,
         kFull,
         MakeCounts({0, 0, 0, 1, 1, 1, 2, 0, 0, 0, 0, 0, 1, 5}),
         1,
         0,
         false,
         {},
         {}},
        {"33",
         kCCDropLastInStoreAndCapture,
         false,
         1,
         kFull,
         MakeCounts({0, 0, 1, 3, 0, 0, 0, 1, 1, 1, 1, 1, 1, 0}),
         1,
         0,
         true,
         {3},
         {}},
        {"33 facing nothing",
         kCCDropLastInStoreAndCapture,
         false,
         1,
         kFull,
         MakeCounts({0, 0, 1, 3, 0, 0, 0, 1, 1, 0, 1, 1, 1, 0}),
         1,
         0,
         false,
         {},
         {}},
        {"34", kCCScrewupRun, false, 1, kFull, MakeCounts({1, 1, 1, 0, 2, 1, 0, 1, 1, 1, 1, 1, 1, 0}), 1, 0, true, {4, 5}, {5}},
        {"34 every one runs on",
         kCCScrewupRun,
         false,
         1,
         kFull,
         MakeCounts({1, 1, 1, 3, 1, 1, 0, 1, 1, 1, 1, 1, 1, 0}),
         1,
         0,
         false,
         {},
         {}},
        {"35",
         kCCIgnoreOppsEmptyHole,
         false,
         1,
         kFull,
         MakeCounts({1, 1, 1, 1, 1, 2, 0, 0, 1, 1, 1, 1, 1, 0}),
         1,
         0,
         true,
         {5},
         {}},
        {"35 one stone",
         kCCIgnoreOppsEmptyHole,
         false,
         1,
         kFull,
         MakeCounts({1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 1, 1, 1, 0}),
         1,
         0,
         false,
         {},
         {}},
        {"36 never", kCCDo36OpeningMove, false, 1, kFull, kFull, 1, 0, false, {}, {}},
        {"37",
         kCCOpenHoleToAllowCapture,
         false,
         1,
         kFull,
         MakeCounts({0, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 0}),
         1,
         0,
         true,
         {2},
         {}},
        {"37 nothing to capture",
         kCCOpenHoleToAllowCapture,
         false,
         1,
         kFull,
         MakeCounts({0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}),
         1,
         0,
         false,
         {},
         {}},
        {"38",
         kCCGoOutButOppIsAhead,
         false,
         1,
         kFull,
         MakeCounts({0, 0, 0, 0, 0, 1, 0, 1, 1, 1, 1, 1, 2, 10}),
         1,
         0,
         true,
         {},
         {}},
        // For side 2 the pit number itself (7-12) is compared: pit 7 would need 9 stones facing it.
        {"38 side 2 compares the raw pit number",
         kCCGoOutButOppIsAhead,
         false,
         2,
         kFull,
         MakeCounts({1, 1, 1, 1, 1, 2, 10, 0, 0, 0, 0, 0, 1, 0}),
         1,
         0,
         false,
         {},
         {}},
        {"39 seven in the last pit",
         kCCFillRightmostPit,
         false,
         1,
         kFull,
         MakeCounts({0, 0, 0, 0, 1, 7, 0, 3, 3, 3, 3, 3, 3, 10}),
         1,
         0,
         true,
         {4},
         {}},
        {"39 an extra turn fills it",
         kCCFillRightmostPit,
         false,
         1,
         kFull,
         MakeCounts({0, 0, 0, 3, 0, 6, 0, 3, 3, 3, 3, 3, 3, 10}),
         1,
         0,
         true,
         {5},
         {3}},
        {"40", kCCSetup2Captures, false, 1, kFull, MakeCounts({2, 1, 1, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 0}), 1, 0, true, {5}, {}},
        {"40 two already",
         kCCSetup2Captures,
         false,
         1,
         kFull,
         MakeCounts({1, 0, 1, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 0}),
         1,
         0,
         false,
         {},
         {}},
        {"41",
         kCCCaptureMoreThanOpp,
         false,
         1,
         kFull,
         MakeCounts({3, 4, 0, 0, 1, 1, 0, 0, 0, 6, 1, 0, 1, 0}),
         1,
         0,
         true,
         {0},
         {}},
        {"41 is less",
         kCCCaptureMoreThanOpp,
         false,
         1,
         kFull,
         MakeCounts({3, 4, 0, 0, 1, 1, 0, 0, 0, 2, 1, 0, 1, 0}),
         1,
         0,
         false,
         {},
         {}},
        {"42",
         kCCCaptureLessThanOpp,
         false,
         1,
         kFull,
         MakeCounts({3, 4, 0, 0, 1, 1, 0, 0, 0, 2, 1, 0, 1, 0}),
         1,
         0,
         true,
         {0},
         {}},
        {"41 two captures",
         kCCCaptureMoreThanOpp,
         false,
         1,
         kFull,
         MakeCounts({1, 0, 1, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 0}),
         1,
         0,
         false,
         {},
         {}},
        {"42 two captures",
         kCCCaptureLessThanOpp,
         false,
         1,
         kFull,
         MakeCounts({1, 0, 1, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 0}),
         1,
         0,
         false,
         {},
         {}},
        {"43", kCCHelpOppCapture, false, 1, kFull, MakeCounts({1, 1, 1, 1, 1, 2, 0, 0, 0, 1, 1, 1, 1, 0}), 1, 0, true, {5}, {}},
        {"43 nothing opens",
         kCCHelpOppCapture,
         false,
         1,
         kFull,
         MakeCounts({1, 1, 1, 1, 1, 2, 0, 0, 1, 1, 1, 1, 1, 0}),
         1,
         0,
         false,
         {},
         {}},
        {"44",
         kCCBlockMultiStepCapture,
         false,
         1,
         kFull,
         MakeCounts({1, 1, 1, 1, 1, 1, 0, 1, 0, 3, 3, 2, 1, 0}),
         1,
         0,
         true,
         {11},
         {4}},
        {"44 no threat", kCCBlockMultiStepCapture, false, 1, kFull, kFull, 1, 0, false, {}, {}},
        {"45",
         kCCSetupMultiStepCapture,
         false,
         1,
         kFull,
         MakeCounts({1, 0, 3, 3, 2, 1, 0, 1, 1, 1, 1, 1, 1, 0}),
         1,
         0,
         true,
         {4},
         {3}},
        {"46",
         kCCSetupCaptureByAddingToHole,
         false,
         1,
         kFull,
         MakeCounts({1, 0, 0, 2, 3, 2, 0, 1, 1, 1, 1, 0, 1, 0}),
         1,
         0,
         true,
         {0},
         {}},
        {"46 nothing facing",
         kCCSetupCaptureByAddingToHole,
         false,
         1,
         kFull,
         MakeCounts({1, 0, 0, 2, 3, 2, 0, 1, 1, 1, 0, 0, 1, 0}),
         1,
         0,
         false,
         {},
         {}},
    };
    return rows;
}

// Adds nothing to the screen fixture; it keeps the table test in a suite apart from the played
// games below, whose fixture supplies a rule table.
class MancalaAdvisorTest : public MancalaScreen {};

// Calls the event tests directly with made-up turns, so neither a rule walk nor a played move
// takes part. A failure here points at one event's test or its pits.
TEST_F(MancalaAdvisorTest, EveryEventsTestWithItsPits) {
    Open();
    // One advisor serves all rows, so pits left over from an earlier row would show up as a wrong
    // set in a later one.
    TMancalaAdvisor advisor(game.get(), 1);
    for (const Row& row : Rows()) {
        // The checks in the loop do not stop at a failure, so the row's name is needed to tell
        // which case failed.
        SCOPED_TRACE(row.name);
        // Set again for every row, because one row plays side 2 and the row after it goes back to
        // side 1.
        advisor.SetPitBounds(row.childSide);
        advisor.SetTurn(At(row.before), At(row.after, row.childSide), row.moves, row.lifts);
        TRule rule = framework_testing::OpenRule(row.event);
        const int32_t result = row.childTurn ? advisor.TestChildEvent(rule) : advisor.TestOpponentEvent(rule);
        // The answer must be exactly 1 or 0, not just any nonzero value.
        EXPECT_EQ(result, row.applies ? 1 : 0);
        // The sets are read before the other walk's test runs on the same advisor, so that they
        // belong to the result just checked.
        EXPECT_EQ(advisor.FirstSet(), row.first);
        EXPECT_EQ(advisor.SecondSet(), row.second);
        // The other walk's tests know nothing of this event.
        EXPECT_EQ(row.childTurn ? advisor.TestOpponentEvent(rule) : advisor.TestChildEvent(rule), 0);
    }
}

// Plays real clicks on a game whose rule table holds two capture rules, so the advisor gathers the
// turn from the game's own messages instead of from SetTurn.
class MancalaAdvisorGame : public MancalaScreen {
protected:
    MancalaAdvisorGame() {
        // The order matters: the multi-step rule stands first and does not hold for a turn of two
        // moves, so the walk has to pass over it and reach the one-step rule.
        std::vector<TTeachingRuleRecord> records = {
            framework_testing::RuleRecord(kRuleTableASelector, framework_testing::OpenRule(kCMMadeMultiStepCapture, 0)),
            framework_testing::RuleRecord(kRuleTableASelector, framework_testing::OpenRule(kCMMade1StepCapture, 1)),
        };
        // Index 1 is the one-step rule. The number marks it, so a test can recognise this rule in
        // the announced event; it has to be set before the records are written into the table
        // below.
        records[1].mRule.mVideoId = 7003;
        // Done in the constructor, which runs before the test body, so the table is listed before
        // any test calls Open.
        extraResources.push_back({{kTeachingRuleTableType, 23201}, WriteTeachingRuleTable(records)});
    }
    // Dereferences the game's pointer, so it is meant for use once a game is running; the tests
    // call Open and Confirm first.
    TMancalaAdvisor& Advisor() { return *game->Advisor(); }
    // The child's pit 5 ends in its store, then pit 1 captures pit 10: two moves with capture lifts.
    void ExtraTurnThenCapture() {
        // Pit 5's single stone drops into store 6 and gives the extra turn. Pit 1's single stone
        // then ends in the empty pit 2, which faces the 4 stones of pit 10. The final 1 puts the
        // child on the move.
        Position().SetUp(MakeCounts({0, 1, 0, 1, 1, 1, 0, 1, 1, 1, 4, 1, 1, 0}), 1);
        // Pit 5 has to go first: the capture from pit 1 ends the child's turn, and a click after
        // it would be refused.
        Pane().JudgeClick(5);
        EXPECT_FALSE(Advisor().IsPending()); // an extra turn raises nothing
        // Ends the turn and leaves the advice pending. Nothing is analysed yet; a test that wants
        // the result calls Analyse itself.
        Pane().JudgeClick(1);
    }
};

// Follows one turn from the clicks through the pending flag and the rule walk to the event in the
// queue, then asks a second time.
TEST_F(MancalaAdvisorGame, AnalysesOncePerTurnAndAnnouncesTheFirstRuleThatHolds) {
    Open();
    Confirm(1, 3);
    ExtraTurnThenCapture();
    ASSERT_TRUE(Advisor().IsPending());
    EXPECT_EQ(Advisor().MovesInTurn(), 2);
    // Only the second move captures, yet it counts as two lifts. With two moves in the turn this
    // is still the one-step event, as in the table row with 2 moves and 2 lifts.
    EXPECT_EQ(Advisor().CaptureLiftsInTurn(), 2);
    EXPECT_EQ(Advisor().Before().Count(0), 3); // the start position, taken when the game began
    // Pit 10 held 4 stones before the capture, so 0 shows that this position was taken after the
    // last move of the turn.
    EXPECT_EQ(Advisor().After().Count(10), 0);
    // Empties the queue of what the two moves posted, so the count of 1 and the event at index 0
    // below concern only what Analyse posts.
    game->GetVOM()->Flush();
    Advisor().Analyse();
    EXPECT_TRUE(Advisor().LastAnalysisAnnounced());
    EXPECT_FALSE(Advisor().IsPending());
    EXPECT_EQ(Pane().AdviceCount(), 1);
    // Stops the test if the queue is not as expected, because the next line reads its first event.
    ASSERT_EQ(game->GetVOM()->Queue().Count(), 1);
    const CVOMEvent* posted = game->GetVOM()->Queue().At(0);
    EXPECT_EQ(posted->mId, kCMMade1StepCapture);
    EXPECT_EQ(posted->mKind, kEventKindMancalaAdvice);
    // The kind checked above marks the event as an advice event, which makes this cast valid. Its
    // value is the video id given to the one-step rule in the fixture, so that rule is the one
    // that fired.
    EXPECT_EQ(static_cast<const TMancalaAdviceEvent*>(posted)->mValue, 7003);
    // Asked again before the next turn ends: nothing.
    Advisor().Analyse();
    // The flag describes the latest call only: it was true after the first analysis and goes back
    // to false when there is nothing pending.
    EXPECT_FALSE(Advisor().LastAnalysisAnnounced());
    EXPECT_EQ(Pane().AdviceCount(), 1);
}

// Plays the same turn as the test above, differing only in the extra arguments to Confirm. The
// fixture sets the game flag on neither rule, so the one-step rule that fired there must stay
// silent here.
TEST_F(MancalaAdvisorGame, WithTheFirstOptionOnlyRulesOfTheGameFlagFire) {
    Open();
    Confirm(1, 3, 0, 1);
    ExtraTurnThenCapture();
    Advisor().Analyse();
    EXPECT_FALSE(Advisor().LastAnalysisAnnounced());
    EXPECT_EQ(Pane().AdviceCount(), 0);
}

TEST_F(MancalaAdvisorGame, ARefusedClickClearsOnlyThePendingFlag) {
    Open();
    Confirm(1, 3);
    ExtraTurnThenCapture();
    // Without this check the test could pass on a flag that had never been set.
    ASSERT_TRUE(Advisor().IsPending());
    // A copy, not a reference, so that the comparison at the end is against the state before the
    // refused click.
    const TMancalaPosition after = Advisor().After();
    Pane().JudgeClick(3); // the computer's turn: refused
    EXPECT_FALSE(Advisor().IsPending());
    EXPECT_EQ(Advisor().MovesInTurn(), 2);
    EXPECT_EQ(Advisor().CaptureLiftsInTurn(), 2);
    EXPECT_EQ(mancala_test::CountsOf(Advisor().After()), mancala_test::CountsOf(after));
}

// Covers a move that ends the game and would otherwise look like a plain extra turn.
TEST_F(MancalaAdvisorGame, TheLastDropOfTheGameIsNotAnalysed) {
    Open();
    Confirm(1, 3);
    // Pit 5 holds the last stone of the child's row. It drops into the store, which goes from 20
    // to 21, and the empty row ends the game.
    Position().SetUp(MakeCounts({0, 0, 0, 0, 0, 1, 20, 1, 1, 1, 1, 1, 1, 9}), 1);
    Pane().JudgeClick(5);
    // An extra turn also leaves nothing pending, so the check below means something only once the
    // game is known to be over.
    ASSERT_EQ(Position().State(), kMancalaGameOver);
    EXPECT_FALSE(Advisor().IsPending());
}

} // namespace
