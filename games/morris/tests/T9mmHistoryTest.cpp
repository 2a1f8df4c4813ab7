// The Morris move history on the headless screen: how many moves an undo takes back in each kind
// of game, redo, the live position rebuilt by replaying (the count of player 2's moves kept), the
// buttons, and the undo and redo that have nothing to do.

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <vector>

#include "framework/ButtonBar.h"
#include "games/morris/tests/support/MorrisModuleFixture.h"

namespace {

using morris_test::MorrisModuleTest;

// Fixture that plays both sides. A child's move goes through the pane like a click, the computer's
// straight to the board, and both end up in the same history. After an undo the tests compare the
// live position with a fresh replay of the undo list.
class T9mmHistoryTest : public MorrisModuleTest {
protected:
    T9mmHistory& History() { return *Board().History(); }
    // The extra last element holds the game state, so one comparison covers both where the men are
    // and whose turn it is.
    std::array<int32_t, k9mmLocationCount + 1> Snapshot() {
        std::array<int32_t, k9mmLocationCount + 1> s{};
        for (int32_t i = 0; i < k9mmLocationCount; ++i)
            s[size_t(i)] = Position().GetLocation(i);
        s[k9mmLocationCount] = Position().GetState();
        return s;
    }
    // The live position is the one the undo list replays to from a new game.
    void ExpectLiveEqualsReplay() {
        // A default position matches the games started in these tests, which use nine men and no
        // flying. With other rules it would have to be configured before the replay.
        T9mmPosition replay;
        // Each entry is played for the player recorded with it, so a wrong player in the list
        // fails here even if the men would land on the right points.
        for (const T9mmHistoryEntry& e : History().UndoList())
            ASSERT_EQ(replay.TryMove(T9mmMove(e.from, e.to, k9mmWholeMove), e.player), 1);
        for (int32_t i = 0; i < k9mmLocationCount; ++i)
            EXPECT_EQ(Position().GetLocation(i), replay.GetLocation(i)) << "location " << i;
        EXPECT_EQ(Position().GetState(), replay.GetState());
    }
    // A refused move is a fatal failure, but ASSERT_EQ leaves just this helper; the test that
    // called it carries on.
    void Child(const T9mmMove& move) { ASSERT_EQ(Pane().ClickMove(move), 1); }
    // The computer is player 2 throughout, so its men come from k9mmHand2 and its captures go to
    // k9mmLost1.
    void Computer(const T9mmMove& move) { Board().VINMakeComputerMove(move, 2); }
    TButtonBarButton* Button(int32_t command) { return module->FindButtonBar()->FindButton(command); }
};

TEST_F(T9mmHistoryTest, UndoAfterTheComputersReplyTakesBackBothMovesAndRedoPlaysThemAgain) {
    Open();
    StartGame(2);
    Child({k9mmHand1, 0, 0});
    Computer({k9mmHand2, 16, 0});
    ASSERT_EQ(History().UndoList().size(), 2u);
    const auto after = Snapshot();
    // The two placements are forgotten here, so that the list below holds what the undo moved and
    // nothing else.
    Pane().pieceMoves.clear();
    Board().UndoMove();
    EXPECT_TRUE(History().UndoList().empty());
    EXPECT_EQ(History().RedoList().size(), 2u);
    EXPECT_EQ(Board().mCurrentPlayer, 1);
    EXPECT_EQ(Position().GetHand(1), 9);
    ExpectLiveEqualsReplay();
    // The men go back, the computer's first.
    ASSERT_EQ(Pane().pieceMoves.size(), 2u);
    // Points 16 and 0 are the starting ends, because an undo runs each move backwards from the
    // board to the hand.
    EXPECT_EQ(Pane().pieceMoves[0], (T9mmStandInController::PieceMove{16, k9mmHand2, kUndoMoveId, 1}));
    EXPECT_EQ(Pane().pieceMoves[1], (T9mmStandInController::PieceMove{0, k9mmHand1, kUndoMoveId, 1}));
    EXPECT_TRUE(Button(kUndoButtonCommand)->IsDisabled());
    EXPECT_FALSE(Button(kRedoButtonCommand)->IsDisabled());

    Board().RedoMove();
    EXPECT_EQ(Snapshot(), after);
    EXPECT_EQ(History().UndoList().size(), 2u);
    EXPECT_TRUE(History().RedoList().empty());
    EXPECT_EQ(Board().mCurrentPlayer, 1);
    EXPECT_EQ(Board().TeacherState(), 8);
    EXPECT_FALSE(Button(kUndoButtonCommand)->IsDisabled());
    EXPECT_TRUE(Button(kRedoButtonCommand)->IsDisabled());
}

TEST_F(T9mmHistoryTest, UndoAfterTheComputersMillTakesBackItsCaptureToo) {
    Open();
    StartGame(2);
    Child({k9mmHand1, 0, 0});
    Computer({k9mmHand2, 16, 0});
    Child({k9mmHand1, 1, 0});
    Computer({k9mmHand2, 17, 0});
    Child({k9mmHand1, 8, 0});
    Computer({k9mmHand2, 18, 0});
    // The men on 16, 17 and 18 form a mill, so the computer moves a second time and takes the man
    // on point 0. This capture is a history entry of its own, the seventh.
    Computer({0, k9mmLost1, 0});
    ASSERT_EQ(History().UndoList().size(), 7u);
    const int32_t playerTwoMoves = Position().GetPlayerTwoMoves();
    Board().UndoMove();
    // Three entries go back: the capture, the placement on 18 and the child's placement on 8.
    // Seven become four, the man on 0 stands again and point 8 is empty.
    EXPECT_EQ(History().UndoList().size(), 4u);
    EXPECT_EQ(History().RedoList().size(), 3u);
    EXPECT_EQ(Position().GetLost(1), 0);
    EXPECT_EQ(Position().GetLocation(0), 1);
    EXPECT_EQ(Position().GetLocation(8), 0);
    EXPECT_EQ(Position().GetPlayerTwoMoves(), playerTwoMoves) << "the replay keeps the count";
    ExpectLiveEqualsReplay();

    // A new move drops what could have been replayed.
    Child({k9mmHand1, 9, 0});
    EXPECT_TRUE(History().RedoList().empty());
    EXPECT_TRUE(Button(kRedoButtonCommand)->IsDisabled());
}

TEST_F(T9mmHistoryTest, EachUndoOfTwoChildrenTakesBackOneMove) {
    Open();
    StartGame(2, 1);
    Child({k9mmHand1, 0, 0});
    Child({k9mmHand2, 16, 0});
    Child({k9mmHand1, 1, 0});
    // With two children there is no reply to skip, so each undo removes one entry and hands the
    // turn to the player who made it: first player 1, then player 2.
    Board().UndoMove();
    EXPECT_EQ(History().UndoList().size(), 2u);
    EXPECT_EQ(Board().mCurrentPlayer, 1);
    ExpectLiveEqualsReplay();
    Board().UndoMove();
    EXPECT_EQ(History().UndoList().size(), 1u);
    EXPECT_EQ(Board().mCurrentPlayer, 2);
    ExpectLiveEqualsReplay();
    Board().RedoMove();
    EXPECT_EQ(History().UndoList().size(), 2u);
    EXPECT_EQ(Board().mCurrentPlayer, 1);
}

TEST_F(T9mmHistoryTest, UndoOnTheComputersTurnTakesBackTheChildsMove) {
    Open();
    StartGame(2);
    Child({k9mmHand1, 0, 0});
    Computer({k9mmHand2, 16, 0});
    Child({k9mmHand1, 1, 0});
    ASSERT_EQ(Board().mCurrentPlayer, 2);
    // The computer has not answered yet, so only the child's placement on point 1 goes: three
    // entries become two. Taking back a pair here would also remove the computer's earlier move.
    EXPECT_EQ(History().Undo(2, 1), 1);
    EXPECT_EQ(History().UndoList().size(), 2u);
    ExpectLiveEqualsReplay();
}

TEST_F(T9mmHistoryTest, AnEmptyUndoOrRedoChangesNothing) {
    Open();
    StartGame(2);
    const auto before = Snapshot();
    // Both calls return 1 with an empty list, so the result does not tell whether a move was taken
    // back or replayed. The unchanged snapshot and the empty list of piece moves show that nothing
    // happened.
    EXPECT_EQ(History().Undo(1, 0), 1);
    EXPECT_EQ(History().Redo(1, 0), 1);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_TRUE(Pane().pieceMoves.empty());
}

TEST_F(T9mmHistoryTest, ANewGameEmptiesBothLists) {
    Open();
    StartGame(2);
    Child({k9mmHand1, 0, 0});
    Computer({k9mmHand2, 16, 0});
    Board().UndoMove();
    // Makes sure the redo list holds something before the new game, as otherwise finding it empty
    // afterwards would prove nothing.
    ASSERT_FALSE(History().RedoList().empty());
    StartGame(2);
    EXPECT_TRUE(History().UndoList().empty());
    EXPECT_TRUE(History().RedoList().empty());
    EXPECT_TRUE(Button(kUndoButtonCommand)->IsDisabled());
    EXPECT_TRUE(Button(kRedoButtonCommand)->IsDisabled());
}

} // namespace
