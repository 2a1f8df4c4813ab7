// The Mancala move history: what Undo and Redo take back and play again (the computer's extra
// turns together with the child's move before them; one move in two-player games), the view
// updates in order from the message loop, a finished game taken back, an empty list, and updates
// still queued when the history goes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/GameStream.h"
#include "games/mancala/MancalaHistory.h"
#include "support/MancalaScreenFixture.h"

namespace mancala_history_test {

using mancala_test::MancalaScreen;

// Plays short fixed games and compares the history's two lists, the stones on the board and the
// lines the pane logs. A move enters the undo list as it is played; undoing shifts entries to the
// redo list and changes the position at once, while the matching view updates wait in the message
// loop. A test therefore checks the position directly, but has to call Views, which runs the loop,
// before it can see what the pane was told. Pits reduces a list to its pit numbers, front entry
// first.
std::vector<int32_t> Pits(const std::deque<TMancalaHistoryEntry>& list) {
    std::vector<int32_t> pits;
    for (const TMancalaHistoryEntry& entry : list)
        pits.push_back(entry.pit);
    return pits;
}

class MancalaHistoryTest : public MancalaScreen {
protected:
    TMancalaHistory& History() { return *Board().History(); }
    // The child sows pit 0; the computer answers with pit 10 (an extra turn), then pit 9.
    void ChildThenComputerWithExtraTurn() {
        Pane().JudgeClick(0);
        // The move is handed to the board directly, so no search or waiting time is involved and
        // the pits are fixed. Three stones from pit 10 end in player 2's store, which keeps the
        // turn; three from pit 9 end one place short, in pit 12, which gives it back.
        Board().VINMakeComputerMove(TMancalaMove::Pit(10), 2);
        ASSERT_EQ(Position().SideToMove(), 2);
        Board().VINMakeComputerMove(TMancalaMove::Pit(9), 2);
        ASSERT_EQ(Position().SideToMove(), 1);
        ASSERT_EQ(Pits(History().UndoList()), (std::vector<int32_t>{0, 10, 9}));
        // Updates left over from these three moves are run and their lines dropped, so a later
        // Views call reports only undo and redo.
        RunDeferredCalls();
        Pane().ClearLog();
    }
    // Runs the queued updates first, since none of their lines exist before that, and keeps only
    // undo, redo and game-over lines. Clearing the log makes each call return just what happened
    // since the previous one.
    std::vector<std::string> Views() {
        RunDeferredCalls();
        std::vector<std::string> views;
        for (const std::string& line : Pane().Log())
            if (line.rfind("undone", 0) == 0 || line.rfind("redone", 0) == 0 || line.rfind("game over", 0) == 0)
                views.push_back(line);
        Pane().ClearLog();
        return views;
    }
};

TEST_F(MancalaHistoryTest, RecordsEachMoveAsItsSowingBegins) {
    Open();
    Confirm(1, 3);
    ChildThenComputerWithExtraTurn();
    const auto& list = History().UndoList();
    EXPECT_EQ(list[0], (TMancalaHistoryEntry{0, kMancalaDistLift, 1, 3, 0, 0}));
    EXPECT_EQ(list[1], (TMancalaHistoryEntry{10, kMancalaDistLift, 2, 3, 0, 0}));
    // The fifth value is the mover's store before the move: 1 here, because the sowing from pit 10
    // has just dropped a stone there, and 0 in the two entries above.
    EXPECT_EQ(list[2], (TMancalaHistoryEntry{9, kMancalaDistLift, 2, 3, 1, 0}));
    EXPECT_TRUE(History().RedoList().empty());
}

TEST_F(MancalaHistoryTest, UndoTakesTheComputersExtraTurnsWithTheChildsMoveAndRedoPlaysThemAgain) {
    Open();
    Confirm(1, 3);
    const auto start = mancala_test::CountsOf(Position());
    ChildThenComputerWithExtraTurn();
    const auto end = mancala_test::CountsOf(Position());

    Board().UndoMove();
    EXPECT_EQ(Board().mCurrentPlayer, 1);
    EXPECT_EQ(mancala_test::CountsOf(Position()), start);
    EXPECT_TRUE(History().UndoList().empty());
    // Moves are taken back newest first, 9 then 10 then 0, yet the redo list ends up in playing
    // order, with the next move to replay at its front.
    EXPECT_EQ(Pits(History().RedoList()), (std::vector<int32_t>{0, 10, 9}));
    EXPECT_EQ(Views(),
              (std::vector<std::string>{"undone pit 9 stones 3 player 2 store 1", "undone pit 10 stones 3 player 2 store 0",
                                        "undone pit 0 stones 3 player 1 store 0"}));

    Board().RedoMove();
    EXPECT_EQ(Board().mCurrentPlayer, 1);
    EXPECT_EQ(mancala_test::CountsOf(Position()), end);
    EXPECT_EQ(Views(),
              (std::vector<std::string>{"redone pit 0 stones 3 player 1 captured 0", "redone pit 10 stones 3 player 2 captured 0",
                                        "redone pit 9 stones 3 player 2 captured 0"}));
}

TEST_F(MancalaHistoryTest, UndoRightAfterTheChildsMoveTakesBackThatMove) {
    Open();
    Confirm(1, 3);
    Pane().JudgeClick(2);
    ASSERT_EQ(Board().mCurrentPlayer, 2);
    // The computer has not answered yet, so the last entry is the child's own move and nothing
    // before it is touched.
    Board().UndoMove();
    EXPECT_EQ(Board().mCurrentPlayer, 1);
    EXPECT_TRUE(History().UndoList().empty());
    EXPECT_EQ(Position().Count(2), 3);
    EXPECT_EQ(Views(), std::vector<std::string>{"undone pit 2 stones 3 player 1 store 0"});
}

TEST_F(MancalaHistoryTest, TwoPlayersUndoOneMoveAtATime) {
    Open();
    Confirm(1, 3, 1);
    Pane().JudgeClick(0);
    Pane().JudgeClick(10); // an extra turn for player 2
    Pane().JudgeClick(9);
    ASSERT_EQ(Pits(History().UndoList()), (std::vector<int32_t>{0, 10, 9}));
    // Pits 10 and 9 are both player 2's moves, but each undo removes just one of them, with one
    // view update apiece.
    for (const std::vector<int32_t>& left : {std::vector<int32_t>{0, 10}, {0}, {}}) {
        Board().UndoMove();
        EXPECT_EQ(Pits(History().UndoList()), left);
        EXPECT_EQ(Views().size(), 1u);
    }
    EXPECT_EQ(Board().mCurrentPlayer, 1);
}

TEST_F(MancalaHistoryTest, UndoAndRedoOnEmptyListsDoNothing) {
    Open();
    Confirm(1, 3);
    mancala_test::RecordingListener seen;
    Position().Add(&seen);
    // With nothing to take back or replay, the player passed in comes back unchanged, and the
    // listener on the position hears no message.
    EXPECT_EQ(History().Undo(1, 0), 1);
    EXPECT_EQ(History().Redo(2, 1), 2);
    EXPECT_TRUE(seen.messages.empty());
    EXPECT_TRUE(Views().empty());
}

TEST_F(MancalaHistoryTest, UndoOfAFinishedGameLeavesTheEndDisplayAndRedoShowsItAgain) {
    Open();
    Confirm(1, 3, 1);
    // Clicks the first legal pit for whichever side is to move; the limit of 200 keeps a game that
    // fails to end from hanging the test.
    for (int32_t guard = 0; guard < 200 && Position().State() != kMancalaGameOver; ++guard)
        Pane().JudgeClick(FirstLegalPit());
    ASSERT_EQ(Position().State(), kMancalaGameOver);
    Pane().ShowGameOver();
    Views();
    Board().UndoMove();
    EXPECT_NE(Position().State(), kMancalaGameOver);
    EXPECT_FALSE(Pane().ShowsGameOver());
    Views();
    Board().RedoMove();
    EXPECT_EQ(Position().State(), kMancalaGameOver);
    const std::vector<std::string> views = Views();
    // Replaying the last move gives two lines in order: the redone move, then the end display.
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views.back(), "game over shown");
}

TEST_F(MancalaHistoryTest, UpdatesStillQueuedWhenTheHistoryGoesAreCancelled) {
    Open();
    Confirm(1, 3);
    auto history = std::make_unique<TMancalaHistory>(game.get());
    // This second history listens to the same position as the board's own, so the single click
    // below is recorded in both.
    history->Attach(nullptr, &Position(), &Position());
    Pane().JudgeClick(0);
    ASSERT_EQ(history->UndoList().size(), 1u);
    history->Undo(2, 1);
    EXPECT_EQ(history->QueuedUpdates(), 1);
    Board().History()->Undo(2, 1); // the board's own history queues one too
    // Destroyed while its update is still queued and before Views runs the message loop. The one
    // line that remains comes from the board's own history.
    history.reset();
    const std::vector<std::string> views = Views();
    EXPECT_EQ(views, std::vector<std::string>{"undone pit 0 stones 3 player 1 store 0"});
}

TEST_F(MancalaHistoryTest, ALoadedListReplaysAndDisablesRedo) {
    Open();
    Confirm(1, 3);
    ChildThenComputerWithExtraTurn();
    std::vector<uint8_t> bytes;
    TGameBytesWriter writer(bytes);
    History().Save(writer);
    EXPECT_EQ(bytes.size(), 4u + 4u + 3 * 22); // the stream header, the count, three entries
    // Undoing first puts the board back at the start and fills the redo list, so the checks after
    // loading can hold only if Load replays the moves and empties that list.
    Board().UndoMove();
    TGameBytesReader reader(bytes, "history");
    History().Load(reader);
    EXPECT_EQ(Pits(History().UndoList()), (std::vector<int32_t>{0, 10, 9}));
    EXPECT_TRUE(History().RedoList().empty());
    // Pit 10 was emptied by its own move and then received one stone from pit 9, so 1 shows that
    // the moves were replayed in order.
    EXPECT_EQ(Position().Count(10), 1);
    EXPECT_EQ(Position().SideToMove(), 1);
}

} // namespace mancala_history_test
