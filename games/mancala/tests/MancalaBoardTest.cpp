// The Mancala board: the end of a game (teacher events and level results by winner, players and
// level), the refused clicks, the players' set-up with the computer first, and which forced
// behaviours wait for the play pane and which complete at once.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "entities/EnumIds.h"
#include "framework/LevelRecord.h"
#include "games/mancala/MancalaTeachers.h"
#include "support/MancalaScreenFixture.h"

namespace mancala_board_test {

using mancala_test::MakeCounts;
using mancala_test::MancalaScreen;

// Reads the queue by index and takes nothing out, so a test can call it repeatedly on the same
// queue. A second call without a flush in between still shows the ids of earlier clicks.
std::vector<int32_t> QueuedIds(CVOM& vom) {
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < vom.Queue().Count(); ++i)
        ids.push_back(vom.Queue().At(i)->mId);
    return ids;
}

// A linear search that tells only whether the id is present: neither order nor duplicates matter
// to the callers.
bool Has(const std::vector<int32_t>& ids, int32_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

class MancalaBoardTest : public MancalaScreen {};

TEST_F(MancalaBoardTest, GameOverByWinnerPlayersAndLevel) {
    // Each row gives the record and stores before one last move and the event and result bits
    // expected after it. Player 1 has 1 stone in pit 5 and player 2 has one in each of six pits,
    // so the stores decide the winner. With 20 and 9 the totals end as 21 against 15, with 5 and
    // 24 as 6 against 30, and with 17 and 12 as 18 against 18.
    struct Case {
        const char* name;
        int32_t twoPlayer;
        uint16_t resultBits; // before the game
        int32_t store1;      // with pit 5's last stone, player 1's row empties
        int32_t store2;
        int32_t resultEvent;
        // In a one-player game a first win turns 0 into 1, and a win on top of 1 raises the level
        // instead. A loss or a tie replaces the 1 with 2. Games of two players leave the bits as
        // they were.
        uint16_t bitsAfter;
        int16_t levelAfter;
    };
    const Case cases[] = {
        {"child wins", 0, 0, 20, 9, kGOChildWins, 1, 2 /*unused*/},
        {"child wins the level", 0, 1, 20, 9, kGOCompleteLevel, kLevelJustAdvanced, 3},
        {"computer wins", 0, 1, 5, 24, kGOOppWins, 2, 2},
        {"tie counts as lost", 0, 1, 17, 12, kGODraw, 2, 2},
        {"two players: player 1", 1, 0, 20, 9, kGO2PPlayer1Wins, 0, 2},
        {"two players: player 2", 1, 0, 5, 24, kGO2PPlayer2Wins, 0, 2},
        {"two players: tie", 1, 0, 17, 12, kGO2PDraw, 0, 2},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Confirming again for each row puts the level back to 2, so a rise to 3 in one row does
        // not carry over into the next.
        Confirm(2, 3, c.twoPlayer);
        // Set after Confirm and before the click, because the end of the game decides between a
        // plain win and a completed level from these bits.
        game->GetLevelRecord()->resultBits = c.resultBits;
        Position().SetUp(MakeCounts({0, 0, 0, 0, 0, 1, c.store1, 1, 1, 1, 1, 1, 1, c.store2}), 1);
        Board().InitializePlayers(0);
        // Drops what the set-up posted, so the ids read below come from the click.
        game->GetVOM()->Flush();
        // The single stone of pit 5 goes into store 6 and leaves row 0 to 5 empty, which ends the
        // game.
        Pane().JudgeClick(5);
        ASSERT_EQ(Position().State(), kMancalaGameOver);
        const std::vector<int32_t> ids = QueuedIds(*game->GetVOM());
        EXPECT_TRUE(Has(ids, c.twoPlayer ? kGO2PPlayer1SideEmpty : kGOChildSideEmpty));
        EXPECT_TRUE(Has(ids, c.resultEvent));
        EXPECT_EQ(game->GetLevelRecord()->resultBits, c.twoPlayer ? c.resultBits : c.bitsAfter);
        // The level is compared only where a level is completed; in the other rows levelAfter is
        // not read.
        if (c.resultEvent == kGOCompleteLevel) {
            EXPECT_EQ(game->GetLevelRecord()->level, c.levelAfter);
        }
        EXPECT_EQ(Board().mGameInProgress, 0);
        // The last stone fell into player 1's own store, which during a game keeps the turn, yet
        // once the game is over player 2 is current.
        EXPECT_EQ(Board().mCurrentPlayer, 2);
    }
}

TEST_F(MancalaBoardTest, AnExtraTurnKeepsThePlayerAndPostsNoTurnEvent) {
    Open();
    Confirm(1, 3, 1);
    // Pit 5 holds one stone and so ends in store 6, an extra turn. Pit 0 holds three and ends in
    // pit 3, which is filled, so that move passes the turn without a capture.
    Position().SetUp(MakeCounts({3, 3, 3, 3, 3, 1, 0, 3, 3, 3, 3, 3, 3, 0}), 1);
    Board().InitializePlayers(0);
    game->GetVOM()->Flush();
    Pane().JudgeClick(5);
    EXPECT_EQ(Board().mCurrentPlayer, 1);
    EXPECT_FALSE(Has(QueuedIds(*game->GetVOM()), kCM2PTurnCompletePlayer1));
    // The queue is not flushed between the two clicks, so the turn event found afterwards must
    // come from this second one, as it was absent just before.
    Pane().JudgeClick(0);
    EXPECT_EQ(Board().mCurrentPlayer, 2);
    EXPECT_TRUE(Has(QueuedIds(*game->GetVOM()), kCM2PTurnCompletePlayer1));
}

TEST_F(MancalaBoardTest, AClickWhileTheComputerThinksIsRefusedWithoutAChange) {
    Open();
    Confirm(1, 3);
    Pane().JudgeClick(2); // the child's move; the computer is to move now
    ASSERT_EQ(Board().mTeacher->State(), kTeacherComputerTurn);
    // Taken after the child's move and before the refused click, so the comparison at the end
    // covers the refused click alone.
    const auto before = mancala_test::CountsOf(Position());
    game->GetVOM()->Flush();
    // Added only now, so the child's accepted move is not among the recorded messages and exactly
    // one is expected.
    mancala_test::RecordingListener seen;
    Position().Add(&seen);
    // Pit 9 lies in the row of the side to move, so the refusal is not about a pit of the wrong
    // row: it comes because the computer, not the child, has the turn.
    Pane().JudgeClick(9);
    ASSERT_EQ(seen.messages.size(), 1u);
    EXPECT_EQ(seen.messages[0].mClassCode, kMancalaMsgRefused);
    EXPECT_EQ(seen.messages[0].mResultCode, kMancalaNoMove);
    EXPECT_EQ(mancala_test::CountsOf(Position()), before);
    EXPECT_TRUE(Has(QueuedIds(*game->GetVOM()), kOTClickBoard));
}

// Passing 1 to InitializePlayers gives the computer side 1, the side that moves first. The rows
// are swapped on the pane so that the child, now side 2, still has the near row.
TEST_F(MancalaBoardTest, TheComputerFirstMakesTheChildPlayerTwoOnTheNearSide) {
    Open();
    Confirm(1, 3);
    EXPECT_FALSE(Board().IsGameInProgress());
    Board().InitializePlayers(1);
    EXPECT_EQ(Board().mComputerSide, 1);
    EXPECT_TRUE(Pane().RowsSwapped());
    EXPECT_EQ(Board().mComputersTurn, 1);
    ASSERT_NE(Board().Driver(), nullptr);
    // The driver holds a search only for the side the computer plays; asking for the child's side
    // gives null.
    EXPECT_NE(Board().Driver()->Search(1), nullptr);
    EXPECT_EQ(Board().Driver()->Search(2), nullptr);
    EXPECT_EQ(Board().mTeacher->State(), kTeacherComputerTurn);
    // Fresh until the first move, so leaving now offers no save.
    EXPECT_FALSE(Board().IsGameInProgress());
    // The computer moves (again after each extra turn) until the child is to move.
    for (int32_t guard = 0; guard < 100 && Board().mTeacher->State() != kTeacherChildTurn; ++guard)
        Step(1000);
    // The first sown move is what turns the fresh game into one in progress; the same call
    // answered false before the loop.
    EXPECT_TRUE(Board().IsGameInProgress());
    EXPECT_EQ(Board().mTeacher->State(), kTeacherChildTurn);
    EXPECT_EQ(Position().SideToMove(), 2);
}

// ---- forced behaviours --------------------------------------------------------------------------

class RecordingBoard : public TMancalaBoard {
public:
    using TMancalaBoard::TMancalaBoard;
    // Notes the id and then passes it on, so the base class still does its own work at the end of
    // a behaviour and the test changes nothing but the record.
    int32_t OnAnimationComplete(int32_t id) override {
        completed.push_back(id);
        return TMancalaBoard::OnAnimationComplete(id);
    }
    // Ids in the order they were reported, duplicates included, so comparing with a list of one id
    // also proves that the behaviour was reported just once.
    std::vector<int32_t> completed;
};

// An event of a kind that gives the board nothing to act on. Even the counting of the stones,
// which waits on the pane for a plain event, completes at once with this one.
class KindTenEvent : public CVOMEvent {
public:
    KindTenEvent() : CVOMEvent(10, 300009, kEventClassGame) {}
    KindTenEvent(const KindTenEvent&) = default;
    std::unique_ptr<CVOMEvent> Clone() const override { return std::make_unique<KindTenEvent>(*this); }
};

// Puts a recording board in place of the game's own on the play pane. Both work on the same
// position, level record and controller, so the behaviours see the game that Confirm set up.
class MancalaBehaviors : public MancalaScreen {
protected:
    void SetUp() override {
        MancalaScreen::SetUp();
        Open();
        Confirm(1, 3);
        board = std::make_unique<RecordingBoard>(game->Position(), *game->GetLevelRecord(), game.get(), game->Controller());
        board->Attach(game->GetVOM(), game->AnimLayer(), 0, 0, 0, 0, 0);
        Pane().SetBoard(board.get());
        // Held animations stay in the pane's running list until CompleteAnimations is called,
        // which lets a test tell a behaviour that waits from one that is already over.
        Pane().HoldAnimations(true);
    }
    void TearDown() override {
        // The pane is given back the game's board before the recording board is destroyed, so it
        // is not left pointing at a deleted object.
        Pane().SetBoard(game->Board());
        board.reset();
        MancalaScreen::TearDown();
    }
    // Exhibits the behaviour for the event; answers whether it completed at once and whether it
    // waits on the pane.
    std::pair<bool, bool> Exhibit(int32_t id, const CVOMEvent& event) {
        board->completed.clear();
        // Ends what the previous call left running. Those endings are reported to the board too,
        // which is why the record is cleared again afterwards.
        Pane().CompleteAnimations();
        board->completed.clear();
        // The event has to reach the board first, since the behaviour takes its move or its pits
        // from the event last announced.
        board->NewEvent(event);
        board->ExhibitForcedBehavior(id);
        const bool atOnce = board->completed == std::vector<int32_t>{id};
        const bool waits = std::find(Pane().Running().begin(), Pane().Running().end(), id) != Pane().Running().end();
        return {atOnce, waits};
    }
    std::unique_ptr<RecordingBoard> board;
};

TEST_F(MancalaBehaviors, WaitOrCompleteByIdAndPayload) {
    const TMancalaGameMsg move(12, kMancalaMsgMoveAccepted, 1, 0, TMancalaMove::Pit(2));
    const CVOMMancalaMsgEvent withMove(kCTChildMove, kEventClassSpecial, move);
    // The same event class and id as withMove but with a null message, to show that the missing
    // move, not the kind of event, makes the behaviour complete at once.
    const CVOMMancalaMsgEvent withoutMove(kCTChildMove, kEventClassSpecial, std::unique_ptr<TMancalaGameMsg>());
    // Carries two lists of pits: the plain highlight uses the first, here pit 2, and the
    // second-order highlight uses the second, here pits 4 and 5.
    const TMancalaAdviceEvent advice(kCCCapture, 0, {2}, {4, 5});
    const CVOMPlainEvent plain(kCCCapture, kEventClassGame);
    const KindTenEvent kindTen;
    struct Case {
        int32_t id;
        const CVOMEvent* event;
        bool waits;
    };
    // Several ids appear twice with different events, because the payload decides: a regular child
    // move waits when it has a move and completes at once without one. The last id belongs to no
    // known behaviour and must complete too, or the response would never end.
    const Case cases[] = {
        {kMancalaBoardDoNothing, &withMove, false},
        {kMancalaBoardHilitePlayableHoles, &plain, true},
        {kMancalaBoardChildMoveRegular, &withMove, true},
        {kMancalaBoardChildMoveRegular, &withoutMove, false},
        {kMancalaBoardOppMoveRegular, &withMove, true},
        {kMancalaBoardChildMoveQuickPlay, &withMove, true},
        {kMancalaBoardOppMoveQuickPlay, &plain, false},
        {kMancalaBoardBoardSetUp, &plain, false},
        {kMancalaBoardOppCapture, &withMove, true},
        {kMancalaBoardChildCapture, &withoutMove, false},
        {kMancalaBoardHilitePlayButton, &plain, false},
        {kMancalaBoardHiliteRulesButton, &plain, false},
        {kMancalaBoardStoreFlashOnLastStone, &withMove, true},
        {kMancalaBoardMoveChildStonesToStore, &plain, true},
        {kMancalaBoardMoveOppStonesToStore, &plain, true},
        {kMancalaBoardPlayer2PiecesToStore, &plain, true},
        {kMancalaBoardPlayer1PiecesToStore, &plain, true},
        {kMancalaBoardStonesGetCounted, &plain, true},
        {kMancalaBoardHiliteNonEmptyChildPits, &advice, true},
        {kMancalaBoardHiliteNonEmptyChildPits, &plain, false},
        {kMancalaBoardHiliteOppEmptyHole, &advice, true},
        {kMancalaBoardHiliteOppEmptyHole, &withMove, false},
        {kMancalaBoardSecondOrderHilite, &advice, true},
        {kMancalaBoardChildMoveRegular, &kindTen, false},
        {kMancalaBoardStonesGetCounted, &kindTen, false},
        {1205099, &plain, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " kind " << c.event->mKind);
        const auto [atOnce, waits] = Exhibit(c.id, *c.event);
        // The two checks are opposites on purpose: a behaviour that neither waited nor completed
        // would hang its response, and one that did both would be reported twice.
        EXPECT_EQ(waits, c.waits);
        EXPECT_EQ(atOnce, !c.waits);
    }
    // The waiting ones complete when the pane reports their end.
    Exhibit(kMancalaBoardChildMoveRegular, withMove);
    // The record was still empty for this waiting behaviour, so the single id found next comes
    // from the pane's report.
    Pane().CompleteAnimations();
    EXPECT_EQ(board->completed, std::vector<int32_t>{kMancalaBoardChildMoveRegular});
}

TEST_F(MancalaBehaviors, WhatThePaneIsAskedFor) {
    const TMancalaGameMsg move(12, kMancalaMsgMoveAccepted, 2, 0, TMancalaMove::Pit(9));
    const CVOMMancalaMsgEvent withMove(kOTOppPlacePiece, kEventClassSpecial, move);
    const TMancalaAdviceEvent advice(kCCCapture, 0, {2}, {4, 5});
    Pane().ClearLog();
    Exhibit(kMancalaBoardOppMoveRegular, withMove);
    Exhibit(kMancalaBoardOppCapture, withMove);
    Exhibit(kMancalaBoardHiliteNonEmptyChildPits, advice);
    Exhibit(kMancalaBoardSecondOrderHilite, advice);
    // The pits come from the position and not from the event: the move names pit 9, yet the pits
    // lit are 0 to 5.
    Exhibit(kMancalaBoardHilitePlayableHoles, withMove); // player 1 to move in the start position
    // The capture names store 13 because the mover is player 2, and the last number of the sow and
    // capture lines is 1 while animations are on.
    EXPECT_EQ(Pane().Log(),
              (std::vector<std::string>{"sow 1205004 pit 9 player 2 animate 1", "capture 1205006 pit 9 store 13 animate 1",
                                        "hilite 1205017 pits 2", "hilite 1205022 pits 4,5", "hilite 1205002 pits 0,1,2,3,4,5"}));
    // The set-up behaviour leaves the new game to the board's deferred command.
    Exhibit(kMancalaBoardBoardSetUp, withMove);
    EXPECT_EQ(board->mDeferredCommand, kBoardCommandNewGame);
}

// A character clicked after it answered a move plays that answer again: the manager announces the
// event once more with its class raised. The stones were sown when the event first came, so the
// replay sows, captures, collects and counts nothing, sets up no game and chooses no players; a
// highlight still blinks.
TEST_F(MancalaBehaviors, AnEventAClickPlaysAgainMovesNoStoneAgain) {
    const TMancalaGameMsg move(12, kMancalaMsgMoveAccepted, 2, 0, TMancalaMove::Pit(9));
    const CVOMMancalaMsgEvent withMove(kOTOppPlacePiece, kEventClassSpecial, move);
    // Only the clone gets the raised class; withMove keeps its own and serves again as the first
    // announcement in each round.
    std::unique_ptr<CVOMEvent> replayed = withMove.Clone();
    replayed->mClass += kRaisedClassOffset;
    const int32_t acting[] = {kMancalaBoardChildMoveRegular,     kMancalaBoardOppMoveRegular,
                              kMancalaBoardChildMoveQuickPlay,   kMancalaBoardOppMoveQuickPlay,
                              kMancalaBoardBoardSetUp,           kMancalaBoardOppCapture,
                              kMancalaBoardChildCapture,         kMancalaBoardMoveChildStonesToStore,
                              kMancalaBoardMoveOppStonesToStore, kMancalaBoardPlayer2PiecesToStore,
                              kMancalaBoardPlayer1PiecesToStore, kMancalaBoardStonesGetCounted,
                              kMancalaBoardOppMovesFirst};
    for (const int32_t id : acting) {
        SCOPED_TRACE(id);
        board->mDeferredCommand = kBoardCommandNone;
        // Players and computer side are cleared, so a replay that did choose who moves first would
        // show up as a side other than 0.
        board->DeletePlayers();
        board->mComputerSide = 0;
        // Done before the log and the record are cleared, since ending an animation may itself
        // report to the board.
        Pane().CompleteAnimations();
        Pane().ClearLog();
        board->completed.clear();
        board->NewEvent(withMove);
        board->ResponseActivated(*replayed, 0, 0); // the manager's announcement of the click's event
        board->ExhibitForcedBehavior(id);
        // Finishing must not report a second time: the record still has to hold the id exactly
        // once.
        board->FinishForcedBehavior(id);
        EXPECT_EQ(board->completed, std::vector<int32_t>{id}) << "completes at once";
        EXPECT_TRUE(Pane().Log().empty());
        EXPECT_TRUE(Pane().Running().empty());
        EXPECT_EQ(board->mDeferredCommand, kBoardCommandNone);
        EXPECT_EQ(board->mComputerSide, 0);
    }
    const TMancalaAdviceEvent advice(kCCCapture, 0, {2}, {4, 5});
    std::unique_ptr<CVOMEvent> replayedAdvice = advice.Clone();
    replayedAdvice->mClass += kRaisedClassOffset;
    Pane().ClearLog();
    board->ResponseActivated(*replayedAdvice, 0, 0);
    board->ExhibitForcedBehavior(kMancalaBoardHiliteNonEmptyChildPits);
    EXPECT_EQ(Pane().Log(), std::vector<std::string>{"hilite 1205017 pits 2"});
}

// A response cut short while the pane animates is marked so that its end is not reported; the
// pane finishes without reports, so the mark stays until the manager next cancels or completes a
// response with nothing running, which clears it.
TEST_F(MancalaBehaviors, CancellingWithNothingRunningClearsTheMarkOfTheLastCut) {
    const CVOMPlainEvent plain(kCCCapture, kEventClassGame);
    for (const bool complete : {false, true}) {
        SCOPED_TRACE(complete ? "complete" : "cancel");
        // Ends the response by one of the manager's two ways, so that both go through the same two
        // steps below.
        auto endIt = [&] {
            if (complete)
                board->CompleteInProgressResponse(kMancalaBoardStonesGetCounted);
            else
                EXPECT_EQ(board->CancelResponse(kMancalaBoardStonesGetCounted), 1);
        };
        Exhibit(kMancalaBoardStonesGetCounted, plain);
        ASSERT_EQ(board->BlocksRandomActions(), 1);
        // The first call cuts the running animation and sets the mark; the second, with nothing
        // running, clears it. The next round therefore starts without a mark.
        endIt();
        EXPECT_EQ(board->BlocksRandomActions(), 0);
        EXPECT_EQ(board->IsCancellingInProgressResponse(), 1);
        endIt();
        EXPECT_EQ(board->IsCancellingInProgressResponse(), 0);
    }
}

TEST_F(MancalaBehaviors, TheFirstOptionFlagTurnsTheAnimationsOff) {
    Confirm(1, 3, 0, 1);
    // Built after the flag was confirmed, unlike the fixture's board, which was made in SetUp with
    // animations on.
    RecordingBoard quick(game->Position(), *game->GetLevelRecord(), game.get(), game->Controller());
    quick.Attach(game->GetVOM(), game->AnimLayer(), 0, 0, 0, 0, 0);
    Pane().SetBoard(&quick);
    Pane().ClearLog();
    quick.NewEvent(CVOMPlainEvent(kCCCapture, kEventClassGame));
    quick.ExhibitForcedBehavior(kMancalaBoardStonesGetCounted);
    EXPECT_EQ(Pane().Log(), std::vector<std::string>{"count 1205015 animate 0"});
    // The local board is destroyed at the end of this test, so the pane must be pointed back at
    // the fixture's board first.
    Pane().SetBoard(board.get());
}

} // namespace mancala_board_test
