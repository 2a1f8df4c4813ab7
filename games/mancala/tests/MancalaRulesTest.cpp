/*
 * Exercises the Mancala rules by playing moves on a TMancalaPosition and comparing the counts, the
 * state and the messages it broadcasts. TryMove accepts or refuses a move; an accepted one puts
 * the state at 12, and each StepOnce then carries the sowing on until the state is 1 or 2 (that
 * player moves) or 3 (game over). A listener logs the messages on the way, and ExpectMessages
 * compares the log with the expected list. Locations 0 to 5 are player 1's pits and 6 its store, 7
 * to 12 player 2's pits and 13 its store; 14 is the hand and 28 no place.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "games/mancala/MancalaPosition.h"
#include "support/MancalaTestSupport.h"

namespace {

using namespace mancala_test;

// The tables fill this by position, so the field order matters: four neighbouring integers would
// swap without a complaint from the compiler.
struct ExpectedMsg {
    int32_t state, classCode, player, resultCode;
    TMancalaMove move;
};

// The size check is fatal because the loop indexes both lists by the expected length. It leaves
// only this helper, though, so a calling test runs on after a mismatch.
void ExpectMessages(const std::vector<TMancalaGameMsg>& actual, const std::vector<ExpectedMsg>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("message " + std::to_string(i));
        EXPECT_EQ(actual[i].mState, expected[i].state);
        EXPECT_EQ(actual[i].mClassCode, expected[i].classCode);
        EXPECT_EQ(actual[i].mPlayer, expected[i].player);
        EXPECT_EQ(actual[i].mResultCode, expected[i].resultCode);
        EXPECT_EQ(actual[i].mMove, expected[i].move);
    }
}

// A step that cannot happen is not rejected by an exception or a flag: Step returns a move of kind
// 0, and the count passed in is kept.
TEST(MancalaMoveTest, StepConstructionRefusesImpossibleArguments) {
    struct Case {
        int32_t kind, location, count;
        TMancalaMove expected;
    };
    // The expected moves read from, to, kind, stones. Step(7, 3, 4) gives {3, 14, 7, 4}, four
    // stones from pit 3 into the hand. In a refused step of a known kind, 28 takes the place of
    // the hand: lifting from store 6 gives {6, 28, 0, 4}. Kind 8 drops exactly one stone, so two
    // are refused, and kind 10 goes into a store, so pit 5 is refused. Kinds 1 and 42 are no
    // steps, and both ends become 28.
    const Case cases[] = {
        {7, 3, 4, {3, 14, 7, 4}},   {7, 6, 4, {6, 28, 0, 4}},   {7, 3, 0, {3, 28, 0, 0}},     {9, 12, 5, {12, 14, 9, 5}},
        {9, 13, 5, {13, 28, 0, 5}}, {8, 13, 1, {14, 13, 8, 1}}, {8, 0, 1, {14, 0, 8, 1}},     {8, 14, 1, {28, 14, 0, 1}},
        {8, 5, 2, {28, 5, 0, 2}},   {10, 6, 6, {14, 6, 10, 6}}, {10, 13, 1, {14, 13, 10, 1}}, {10, 5, 6, {28, 5, 0, 6}},
        {10, 6, 0, {28, 6, 0, 0}},  {1, 3, 2, {28, 28, 0, 2}},  {42, 3, 2, {28, 28, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " at " << c.location << " x" << c.count);
        EXPECT_EQ(TMancalaMove::Step(c.kind, c.location, c.count), c.expected);
    }

    // SetPitMove writes the move even when it returns false: after the store 6 is refused, the
    // move holds from 6 and kind 1. A caller has to look at the result, since the move itself does
    // not show the refusal.
    TMancalaMove move;
    EXPECT_EQ(move, TMancalaMove(28, 28, 2, 0));
    EXPECT_TRUE(move.SetPitMove(12));
    EXPECT_EQ(move, TMancalaMove(12, 28, 1, 0));
    EXPECT_FALSE(move.SetPitMove(6));
    EXPECT_EQ(move, TMancalaMove(6, 28, 1, 0));
    EXPECT_FALSE(move.SetPitMove(-3));
}

// Facing pits add up to 12, so pit 2 faces pit 10 and the mapping is its own inverse. Location 6
// is left out of the loop because 12 - 6 would name the store itself.
TEST(MancalaMoveTest, LocationsOwnersAndNames) {
    for (int32_t pit = 0; pit <= 12; ++pit) {
        if (pit == 6)
            continue;
        EXPECT_EQ(MancalaOpposite(pit), 12 - pit);
        EXPECT_EQ(MancalaOpposite(MancalaOpposite(pit)), pit);
        EXPECT_EQ(MancalaOwner(pit), pit < 6 ? 1 : 2);
    }
    // Stores, the hand, 28 and numbers outside the range have neither a facing pit nor an owner;
    // the answers are 28 and 0, which callers can test for without checking the range first.
    for (int32_t location : {6, 13, 14, 28, -1, 29}) {
        EXPECT_EQ(MancalaOpposite(location), 28);
        EXPECT_EQ(MancalaOwner(location), 0);
    }
    EXPECT_STREQ(MancalaLocationName(3), "slot 3");
    EXPECT_STREQ(MancalaLocationName(6), "Player 1 Store");
    EXPECT_STREQ(MancalaLocationName(13), "Player 2 Store");
    EXPECT_STREQ(MancalaLocationName(28), "bogus");
    EXPECT_STREQ(MancalaMoveKindName(9), "Capture Lift Move");
    EXPECT_STREQ(MancalaStateName(12), "Distributing");
}

// Cursor 28 and step kind 6 are the resting values of the sowing registers; the later tests look
// for the same pair to see that a sowing has ended.
TEST(MancalaPositionTest, NewGameFillsEveryPitAndAnnouncesIt) {
    TMancalaPosition position;
    EXPECT_EQ(position.Cursor(), 28);
    EXPECT_EQ(position.StepKind(), 6);
    EXPECT_EQ(position.Sower(), 0);
    EXPECT_EQ(position.State(), kMancalaPlayer1ToMove);

    // The listener is in place before both SetStonesPerPit and NewGame, and one message is
    // expected from the pair, with player 0 because no player caused it.
    RecordingListener listener;
    position.Add(&listener);
    position.SetStonesPerPit(4);
    position.NewGame();
    for (int32_t pit : {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12})
        EXPECT_EQ(position.Count(pit), 4);
    EXPECT_EQ(position.Count(6), 0);
    EXPECT_EQ(position.Count(13), 0);
    EXPECT_EQ(position.Count(kMancalaHand), 0);
    EXPECT_EQ(position.State(), 1);
    EXPECT_TRUE(position.IsFresh());
    ExpectMessages(listener.messages, {{1, 4, 0, 1, TMancalaMove::Empty()}});

    // IsFresh holds only until a move is played; the refusal test below relies on it staying true
    // when a move is turned down.
    EXPECT_TRUE(PlayMove(position, 0, 1));
    EXPECT_FALSE(position.IsFresh());
}

// Each case plays one move through its steps and checks the position it leaves.
TEST(MancalaPositionTest, MovesSowCaptureGiveExtraTurnsAndEndTheGame) {
    struct Case {
        const char* name;
        Counts before;
        int32_t state, pit;
        Counts after;
        int32_t stateAfter, captureLifts, winner;
    };
    // Counts run from location 0 to 13. In "capture of the facing pit", pit 0 sows its two stones
    // into 1 and 2; pit 2 was empty and faces pit 10 with 5, so 1 + 5 = 6 stones go to store 6 and
    // both pits are left empty. When the facing pit is empty, the last stone stays where it fell.
    // An emptied row ends the game even if the last stone reached the own store, which would
    // otherwise give an extra turn.
    const Case cases[] = {
        {"last stone in own store: extra turn", MakeCounts({4, 4, 4, 4, 4, 4, 0, 4, 4, 4, 4, 4, 4, 0}), 1, 2,
         MakeCounts({4, 4, 0, 5, 5, 5, 1, 4, 4, 4, 4, 4, 4, 0}), 1, 0, 0},
        {"player 1 skips store 13", MakeCounts({3, 3, 3, 3, 3, 9, 0, 3, 3, 3, 3, 3, 3, 0}), 1, 5,
         MakeCounts({4, 4, 3, 3, 3, 0, 1, 4, 4, 4, 4, 4, 4, 0}), 2, 0, 0},
        {"player 2 skips store 6", MakeCounts({3, 3, 3, 3, 3, 3, 0, 3, 3, 3, 3, 3, 9, 0}), 2, 12,
         MakeCounts({4, 4, 4, 4, 4, 4, 0, 4, 4, 3, 3, 3, 0, 1}), 1, 0, 0},
        {"player 2 extra turn", MakeCounts({3, 3, 3, 3, 3, 3, 0, 3, 3, 4, 3, 3, 3, 0}), 2, 9,
         MakeCounts({3, 3, 3, 3, 3, 3, 0, 3, 3, 0, 4, 4, 4, 1}), 2, 0, 0},
        {"capture of the facing pit", MakeCounts({2, 1, 0, 3, 3, 3, 0, 3, 3, 3, 5, 3, 3, 0}), 1, 0,
         MakeCounts({0, 2, 0, 3, 3, 3, 6, 3, 3, 3, 0, 3, 3, 0}), 2, 2, 0},
        {"empty own pit facing an empty pit", MakeCounts({2, 1, 0, 3, 3, 3, 0, 3, 3, 3, 0, 3, 3, 0}), 1, 0,
         MakeCounts({0, 2, 1, 3, 3, 3, 0, 3, 3, 3, 0, 3, 3, 0}), 2, 0, 0},
        {"empty pit of the opponent's row", MakeCounts({3, 3, 3, 3, 3, 3, 0, 3, 0, 3, 3, 3, 3, 0}), 1, 5,
         MakeCounts({3, 3, 3, 3, 3, 0, 1, 4, 1, 3, 3, 3, 3, 0}), 2, 0, 0},
        {"13 stones lap back into the start pit and capture", MakeCounts({13, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 2, 0}), 1, 0,
         MakeCounts({0, 2, 2, 2, 2, 2, 5, 2, 2, 2, 2, 2, 0, 0}), 2, 2, 0},
        {"14 stones: a lap plus one", MakeCounts({1, 1, 1, 14, 1, 1, 0, 1, 1, 1, 1, 1, 1, 0}), 1, 3,
         MakeCounts({2, 2, 2, 1, 3, 2, 1, 2, 2, 2, 2, 2, 2, 0}), 2, 0, 0},
        {"own row emptied into the store ends the game", MakeCounts({0, 0, 0, 0, 0, 1, 10, 3, 3, 3, 3, 3, 3, 5}), 1, 5,
         MakeCounts({0, 0, 0, 0, 0, 0, 11, 3, 3, 3, 3, 3, 3, 5}), 3, 0, 2},
        {"a tie", MakeCounts({0, 0, 0, 0, 0, 1, 14, 1, 1, 1, 1, 1, 1, 9}), 1, 5,
         MakeCounts({0, 0, 0, 0, 0, 0, 15, 1, 1, 1, 1, 1, 1, 9}), 3, 0, 0},
        {"capture that empties the opponent's row", MakeCounts({0, 0, 0, 0, 2, 0, 10, 1, 0, 3, 3, 3, 3, 5}), 2, 7,
         MakeCounts({0, 0, 0, 0, 0, 0, 10, 0, 0, 3, 3, 3, 3, 8}), 3, 2, 2},
        {"player 1 wins with stones left in its row", MakeCounts({0, 0, 0, 0, 0, 9, 20, 0, 0, 0, 0, 0, 1, 5}), 2, 12,
         MakeCounts({0, 0, 0, 0, 0, 9, 20, 0, 0, 0, 0, 0, 0, 6}), 3, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMancalaPosition position;
        position.SetUp(c.before, c.state);
        RecordingListener listener;
        position.Add(&listener);
        // States 1 and 2 are also the numbers of the players to move, so the state before the move
        // serves as the mover.
        const int32_t mover = c.state;
        ASSERT_TRUE(PlayMove(position, c.pit, mover));
        EXPECT_EQ(CountsOf(position), c.after);
        EXPECT_EQ(position.Count(kMancalaHand), 0);
        EXPECT_EQ(position.State(), c.stateAfter);
        // The winner is judged on store plus stones left in the own row, which stay in their pits.
        // In the case "own row emptied into the store ends the game", player 1 has 11 and player 2
        // has 5 + 18 = 23, so 2 wins despite the smaller store. Zero means a tie or a game still
        // going on.
        EXPECT_EQ(position.GetWinner(), c.winner);
        EXPECT_EQ(position.Cursor(), 28);
        EXPECT_EQ(position.StepKind(), 6);
        // A capture sends two lift messages, one for the stone that landed and one for the facing
        // stones, hence captureLifts of 2 for a single capture.
        int32_t lifts = 0;
        for (const TMancalaGameMsg& m : listener.messages) {
            // The messages name the player who sowed, also the last one, whose state may already
            // give the turn to the other side.
            EXPECT_EQ(m.mPlayer, mover);
            EXPECT_EQ(m.mResultCode, 0);
            if (m.mClassCode == kMancalaMsgCaptureLift)
                ++lifts;
        }
        EXPECT_EQ(lifts, c.captureLifts);
        // Only the last message carries the state after the sowing.
        for (size_t i = 0; i + 1 < listener.messages.size(); ++i)
            EXPECT_EQ(listener.messages[i].mState, 12);
        EXPECT_EQ(listener.messages.back().mState, c.stateAfter);
    }
}

// A refused move leaves the counts, the state and the freshness alone, and sends exactly one
// message that repeats the player and the move as offered. The caller's out message carries the
// same class and code.
TEST(MancalaPositionTest, EveryRefusalHasItsCodeAndChangesNothing) {
    struct Case {
        const char* name;
        int32_t state;
        TMancalaMove move;
        int32_t player, code;
    };
    // Each case is meant to meet one reason. Pit 8 belongs to player 2 and holds stones, so only
    // the turn can refuse it; Step(8, 3, 1) is a well-formed drop, refused because players offer
    // pit moves and not steps.
    const Case cases[] = {
        {"own store", 1, TMancalaMove::Pit(6), 1, kMancalaOwnStore},
        {"opponent's store", 1, TMancalaMove::Pit(13), 1, kMancalaOpponentStore},
        {"opponent's pit", 1, TMancalaMove::Pit(9), 1, kMancalaNotOwnPit},
        {"player 2's own store", 2, TMancalaMove::Pit(13), 2, kMancalaOwnStore},
        {"player 2 offering store 6", 2, TMancalaMove::Pit(6), 2, kMancalaOpponentStore},
        {"player 2 offering pit 3", 2, TMancalaMove::Pit(3), 2, kMancalaNotOwnPit},
        {"empty own pit", 1, TMancalaMove::Pit(2), 1, kMancalaEmptyPit},
        {"not this player's turn", 1, TMancalaMove::Pit(8), 2, kMancalaNotYourTurn},
        {"the empty move", 1, TMancalaMove::Empty(), 1, kMancalaNoMove},
        {"a nonsense move", 1, TMancalaMove(3, 28, 0, 0), 1, kMancalaNoMove},
        {"a step offered as a move", 1, TMancalaMove::Step(8, 3, 1), 1, kMancalaStepOffered},
        {"outside the board", 1, TMancalaMove::Pit(20), 1, kMancalaOffBoard},
        {"negative location", 1, TMancalaMove::Pit(-1), 1, kMancalaOffBoard},
        {"game over", 3, TMancalaMove::Pit(1), 1, kMancalaGameIsOver},
        {"nobody moves", 0, TMancalaMove::Pit(1), 1, kMancalaNobodyMoves},
    };
    // Pit 2 is the one empty pit, for the empty-pit case. SetUp takes the state as given, so state
    // 3 can be tried with stones in both rows.
    const Counts start = MakeCounts({3, 3, 0, 3, 3, 3, 0, 3, 3, 3, 3, 3, 3, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMancalaPosition position;
        position.SetUp(start, c.state);
        RecordingListener listener;
        position.Add(&listener);
        TMancalaGameMsg out;
        EXPECT_FALSE(position.TryMove(c.move, c.player, &out));
        EXPECT_EQ(CountsOf(position), start);
        EXPECT_EQ(position.State(), c.state);
        EXPECT_TRUE(position.IsFresh());
        ExpectMessages(listener.messages, {{c.state, kMancalaMsgRefused, c.player, c.code, c.move}});
        EXPECT_EQ(out.mClassCode, kMancalaMsgRefused);
        EXPECT_EQ(out.mResultCode, c.code);
    }
}

// Player 0 is resolved to the side to move for the sowing, so Sower() is 1, but the message keeps
// the 0 that was passed. A listener that needs the real side cannot take it from mPlayer here.
TEST(MancalaPositionTest, MoveWhileSowingIsRefusedAndPlayerZeroMeansSideToMove) {
    TMancalaPosition position;
    RecordingListener listener;
    position.Add(&listener);
    ASSERT_TRUE(position.TryMove(TMancalaMove::Pit(1), 0));
    EXPECT_EQ(listener.messages.back().mClassCode, kMancalaMsgMoveAccepted);
    EXPECT_EQ(listener.messages.back().mPlayer, 0);
    EXPECT_EQ(position.State(), kMancalaDistributing);
    EXPECT_EQ(position.Sower(), 1);

    EXPECT_FALSE(position.TryMove(TMancalaMove::Pit(2), 1));
    EXPECT_EQ(listener.messages.back().mResultCode, kMancalaSowingUnderWay);
    EXPECT_EQ(listener.messages.back().mState, kMancalaDistributing);
    int32_t classCode = 0;
    int32_t code = 0;
    // CheckMove gives the same refusal code as TryMove while stones are on their way, also for
    // player 0.
    EXPECT_FALSE(position.CheckMove(TMancalaMove::Pit(2), 0, classCode, code));
    EXPECT_EQ(code, kMancalaSowingUnderWay);
}

// Pins the order of the steps. Thirteen stones from pit 0 fall into 1 to 12 and, with store 13
// skipped, back into pit 0, which the lift had emptied. That makes a capture: the own stone is
// lifted first, then the 3 in pit 12 (2 and the one just sown), and 4 go to store 6.
TEST(MancalaPositionTest, LapWithCaptureBroadcastsEveryStepInOrder) {
    TMancalaPosition position;
    position.SetUp(MakeCounts({13, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 2, 0}), 1);
    RecordingListener listener;
    position.Add(&listener);
    ASSERT_TRUE(PlayMove(position, 0, 1));

    std::vector<ExpectedMsg> expected = {{12, 6, 1, 0, {0, 28, 1, 0}}, {12, 7, 1, 0, {0, 14, 7, 13}}};
    for (int32_t location : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0})
        expected.push_back({12, 8, 1, 0, {14, location, 8, 1}});
    expected.push_back({12, 9, 1, 0, {0, 14, 9, 1}});
    expected.push_back({12, 9, 1, 0, {12, 14, 9, 3}});
    // The new state, 2, appears only with this last step; until then the messages say 12, so a
    // listener must not take the turn as passed earlier.
    expected.push_back({2, 10, 1, 0, {14, 6, 10, 4}});
    ExpectMessages(listener.messages, expected);
}

// One lap is 13 drops, twelve pits and the own store, so 15 stones from pit 8 end two places
// beyond it, in pit 10. That pit held 1 and got 1 on the first pass, so it is not empty: no
// capture, and the turn goes to player 1.
TEST(MancalaPositionTest, PlayerTwoLapSkipsStoreSixAndPassesItsStartTwice) {
    TMancalaPosition position;
    position.SetUp(MakeCounts({1, 1, 1, 1, 1, 1, 0, 1, 15, 1, 1, 1, 1, 0}), 2);
    RecordingListener listener;
    position.Add(&listener);
    ASSERT_TRUE(PlayMove(position, 8, 2));

    std::vector<ExpectedMsg> expected = {{12, 6, 2, 0, {8, 28, 1, 0}}, {12, 7, 2, 0, {8, 14, 7, 15}}};
    const int32_t drops[] = {9, 10, 11, 12, 13, 0, 1, 2, 3, 4, 5, 7, 8, 9, 10};
    for (size_t i = 0; i < std::size(drops); ++i)
        expected.push_back({i + 1 == std::size(drops) ? 1 : 12, 8, 2, 0, {14, drops[i], 8, 1}});
    ExpectMessages(listener.messages, expected);
    EXPECT_EQ(CountsOf(position), MakeCounts({2, 2, 2, 2, 2, 2, 0, 2, 1, 3, 3, 2, 2, 1}));
}

// In instant mode TryMove returns with the sowing done, so the accepted message already carries
// state 2 and no step messages follow. The result must equal the stepped one, which the lap with a
// capture puts to the test.
TEST(MancalaPositionTest, InstantModeSowsInsideTryMoveWithOneMessage) {
    const Counts start = MakeCounts({13, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 2, 0});
    TMancalaPosition stepped;
    stepped.SetUp(start, 1);
    ASSERT_TRUE(PlayMove(stepped, 0, 1));

    TMancalaPosition instant;
    instant.SetUp(start, 1);
    instant.SetInstant(true);
    RecordingListener listener;
    instant.Add(&listener);
    ASSERT_TRUE(instant.TryMove(TMancalaMove::Pit(0), 1));
    EXPECT_EQ(CountsOf(instant), CountsOf(stepped));
    EXPECT_EQ(instant.State(), 2);
    ExpectMessages(listener.messages, {{2, 6, 1, 0, {0, 28, 1, 0}}});
    instant.StepOnce(); // nothing left to step
    EXPECT_EQ(listener.messages.size(), 1u);
}

// Switching to instant mode halfway makes the next StepOnce drop all stones left in the hand. It
// sends one closing message, of class kMancalaMsgRefused with kMancalaNoMove; its state, not its
// class, tells the listener that the sowing is over.
TEST(MancalaPositionTest, InstantSetDuringSowingFinishesInOneStepAndReportsTheState) {
    TMancalaPosition position;
    RecordingListener listener;
    position.Add(&listener);
    ASSERT_TRUE(position.TryMove(TMancalaMove::Pit(3), 1));
    position.StepOnce(); // the lift
    position.SetInstant(true);
    position.StepOnce();
    EXPECT_EQ(position.State(), 1); // the last stone fell into store 6
    EXPECT_EQ(CountsOf(position), MakeCounts({3, 3, 3, 0, 4, 4, 1, 3, 3, 3, 3, 3, 3, 0}));
    ASSERT_EQ(listener.messages.size(), 3u);
    EXPECT_EQ(listener.messages[2].mClassCode, kMancalaMsgRefused);
    EXPECT_EQ(listener.messages[2].mResultCode, kMancalaNoMove);
    EXPECT_EQ(listener.messages[2].mState, 1);
}

// The hook offers a move from inside the broadcast of another. It gets false and no message: a
// broadcast refusal would call the hook again, which would offer its move again.
TEST(MancalaPositionTest, ListenerCallingTryMoveDuringBroadcastIsRefusedSilently) {
    TMancalaPosition position;
    RecordingListener listener;
    std::vector<bool> nestedResults;
    listener.hook = [&](const TMancalaGameMsg&) { nestedResults.push_back(position.TryMove(TMancalaMove::Pit(0), 0)); };
    position.Add(&listener);
    ASSERT_TRUE(position.TryMove(TMancalaMove::Pit(2), 1));
    ASSERT_EQ(listener.messages.size(), 1u);
    ASSERT_EQ(nestedResults.size(), 1u);
    EXPECT_FALSE(nestedResults[0]);
    EXPECT_EQ(position.Count(0), 3);
}

// The hook calls StepOnce inside every broadcast. Such a nested call must do nothing, so the log
// has to match, message by message, the one of a run without the hook.
TEST(MancalaPositionTest, NestedStepOnceNeitherLosesAStepNorLeavesTheTestOpen) {
    const Counts start = MakeCounts({13, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 2, 0});
    TMancalaPosition reference;
    reference.SetUp(start, 1);
    RecordingListener undisturbed;
    reference.Add(&undisturbed);
    ASSERT_TRUE(PlayMove(reference, 0, 1));

    TMancalaPosition position;
    position.SetUp(start, 1);
    RecordingListener listener;
    std::vector<int32_t> codesAfterNestedStep;
    listener.hook = [&](const TMancalaGameMsg&) {
        position.StepOnce();
        int32_t classCode = 0;
        int32_t code = 0;
        // Store 13 is no legal choice for player 1, so acceptance here would mean the nested step
        // had upset the move check. The -1 marks that outcome, and the loop after the run looks
        // for it.
        if (position.CheckMove(TMancalaMove::Pit(13), 1, classCode, code))
            code = -1;
        codesAfterNestedStep.push_back(code);
    };
    position.Add(&listener);
    ASSERT_TRUE(PlayMove(position, 0, 1));

    ASSERT_EQ(listener.messages.size(), undisturbed.messages.size());
    for (size_t i = 0; i < listener.messages.size(); ++i) {
        EXPECT_EQ(listener.messages[i].mMove, undisturbed.messages[i].mMove);
        EXPECT_EQ(listener.messages[i].mClassCode, undisturbed.messages[i].mClassCode);
    }
    EXPECT_EQ(CountsOf(position), CountsOf(reference));
    for (int32_t code : codesAfterNestedStep)
        EXPECT_NE(code, -1);
    int32_t classCode = 0;
    int32_t code = 0;
    // An own-store refusal, and not one for a sowing under way, shows that the turn has really
    // passed to player 2.
    EXPECT_FALSE(position.CheckMove(TMancalaMove::Pit(13), 2, classCode, code));
    EXPECT_EQ(code, kMancalaOwnStore);
}

// A copy takes over state 12 but not the cursor and the step kind, so it has no sowing to go on
// with. StepOnce must still leave state 12 without moving a stone, or a loop that steps while the
// state is kMancalaDistributing would never end.
TEST(MancalaPositionTest, CopyTakenDuringSowingSettlesInsteadOfSteppingForever) {
    TMancalaPosition live;
    ASSERT_TRUE(live.TryMove(TMancalaMove::Pit(4), 1));
    live.StepOnce();
    TMancalaPosition copy(live); // state 12 without the sowing registers
    EXPECT_EQ(copy.State(), kMancalaDistributing);
    EXPECT_EQ(copy.Cursor(), 28);
    EXPECT_EQ(copy.StepKind(), 6);
    const Counts before = CountsOf(copy);
    RecordingListener listener;
    copy.Add(&listener);
    copy.StepOnce();
    EXPECT_NE(copy.State(), kMancalaDistributing);
    EXPECT_EQ(CountsOf(copy), before);
    ASSERT_EQ(listener.messages.size(), 1u);
    EXPECT_EQ(listener.messages[0].mClassCode, kMancalaMsgRefused);

    TMancalaPosition instantCopy(live);
    instantCopy.SetInstant(true);
    instantCopy.StepOnce();
    EXPECT_NE(instantCopy.State(), kMancalaDistributing);
}

// Listeners belong to one object: a copy starts with none, while Assign and SetPosition keep the
// target's own and tell them with one message. The stones per pit and the freshness come from the
// source.
TEST(MancalaPositionTest, CopiesStaySilentWhileAssignAndSetPositionAnnounceTheReplacedPosition) {
    TMancalaPosition live;
    live.SetStonesPerPit(5);
    live.NewGame();
    ASSERT_TRUE(PlayMove(live, 1, 1));
    RecordingListener liveListener;
    live.Add(&liveListener);

    TMancalaPosition copy(live);
    EXPECT_EQ(CountsOf(copy), CountsOf(live));
    EXPECT_EQ(copy.State(), live.State());
    EXPECT_EQ(copy.StonesPerPit(), 5);
    EXPECT_FALSE(copy.IsFresh());
    EXPECT_EQ(copy.ListenerCount(), 0);
    EXPECT_TRUE(liveListener.messages.empty());

    TMancalaPosition other;
    other.SetInstant(true);
    RecordingListener otherListener;
    other.Add(&otherListener);
    other.Assign(live);
    EXPECT_EQ(CountsOf(other), CountsOf(live));
    EXPECT_FALSE(other.IsInstant());
    ExpectMessages(otherListener.messages, {{live.State(), 5, 0, 1, TMancalaMove::Empty()}});
    // Assigning a position to itself sends nothing, so the log still holds the one message from
    // before.
    other.Assign(other);
    EXPECT_EQ(otherListener.messages.size(), 1u);

    TMancalaPosition fresh;
    live.SetPosition(fresh);
    EXPECT_EQ(CountsOf(live), CountsOf(fresh));
    EXPECT_EQ(live.StonesPerPit(), 3);
    EXPECT_TRUE(live.IsFresh());
    ExpectMessages(liveListener.messages, {{1, 5, 0, 1, TMancalaMove::Empty()}});
}

// Random legal games, stepped as the board steps them: stones are conserved at every step and each
// game ends with one row empty.
TEST(MancalaPositionTest, RandomGamesConserveStonesAndEnd) {
    // The seed is fixed, so a failing game comes back on the next run. The draws use the raw
    // generator with a modulo, since the results of uniform_int_distribution may differ between
    // standard libraries.
    const uint32_t seed = 20261217;
    std::printf("seed %u\n", seed);
    std::mt19937 random(seed);
    for (int32_t stones = 3; stones <= 7; ++stones) {
        for (int32_t game = 0; game < 20; ++game) {
            SCOPED_TRACE(testing::Message() << "stones " << stones << " game " << game);
            TMancalaPosition position;
            TMancalaPosition instant;
            position.SetStonesPerPit(stones);
            instant.SetStonesPerPit(stones);
            position.NewGame();
            instant.NewGame();
            instant.SetInstant(true);
            int32_t moves = 0;
            // The limit of 500 moves keeps a game that does not end from hanging the test; the
            // state check after the loop then fails.
            while (position.State() != kMancalaGameOver && moves < 500) {
                const int32_t side = position.SideToMove();
                ASSERT_NE(side, 0);
                std::vector<int32_t> legal;
                int32_t classCode = 0;
                int32_t code = 0;
                // The scan passes over store 6 as well and relies on CheckMove to refuse it.
                for (int32_t pit = 0; pit < 13; ++pit)
                    if (position.CheckMove(TMancalaMove::Pit(pit), side, classCode, code))
                        legal.push_back(pit);
                // While the game is on, the side to move must have a pit to play. The check is
                // fatal because the modulo below would divide by zero on an empty list.
                ASSERT_FALSE(legal.empty());
                const int32_t pit = legal[random() % legal.size()];
                ASSERT_TRUE(position.TryMove(TMancalaMove::Pit(pit), side));
                while (position.State() == kMancalaDistributing) {
                    position.StepOnce();
                    // The total has to include the hand, or it would drop at the lift: with 3
                    // stones per pit it is 36 after every step.
                    ASSERT_EQ(Total(position), 12 * stones);
                    for (int32_t i = 0; i <= kMancalaHand; ++i)
                        ASSERT_GE(position.Count(i), 0);
                }
                // The twin plays the same move in instant mode, so both ways of sowing are
                // compared after each move and a difference shows at the move that caused it.
                ASSERT_TRUE(instant.TryMove(TMancalaMove::Pit(pit), side));
                ASSERT_EQ(CountsOf(instant), CountsOf(position));
                ASSERT_EQ(instant.State(), position.State());
                ++moves;
            }
            EXPECT_EQ(position.State(), kMancalaGameOver);
            EXPECT_TRUE(position.RowTotal(1) == 0 || position.RowTotal(2) == 0);
            EXPECT_EQ(Total(position), 12 * stones);
        }
    }
}

} // namespace
