// The Morris board on the headless screen with the scene-less play pane: the gates of the child's
// clicks, the end of a game, the turn events of two children, the mill announcement and its hold
// on the computer player, the refused clicks that must not become moves, and the board behaviours
// of the response tables.

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "entities/EnumIds.h"
#include "entities/Response.h"
#include "entities/VOM.h"
#include "entities/VOMEvent.h"
#include "framework/Teacher.h"
#include "games/morris/T9mmAdviceEvent.h"
#include "games/morris/T9mmGameMsg.h"
#include "games/morris/T9mmTeachers.h"
#include "games/morris/tests/support/MorrisFixtures.h"
#include "games/morris/tests/support/MorrisModuleFixture.h"

namespace {

using morris_test::MakePosition;
using morris_test::MorrisModuleTest;
using morris_test::TraceLines;

// An event of a kind no board behaviour acts on: the board only traces what it is asked.
class TraceOnlyEvent final : public CVOMEvent {
public:
    // The id stays free while the kind is fixed, so a row can give this event the same id as a
    // real one (kEMUserTurn in the behaviour test). Any difference in what the board does then
    // comes from the kind.
    explicit TraceOnlyEvent(int32_t id) : CVOMEvent(kEventKindTraceOnly, id, kEventClassGame) {}
    TraceOnlyEvent(const TraceOnlyEvent&) = default;
    // Copies with the full derived type, so a copy held through a base pointer still reports the
    // trace-only kind.
    std::unique_ptr<CVOMEvent> Clone() const override { return std::make_unique<TraceOnlyEvent>(*this); }
};

// Setup drops a test straight into the middle of a game instead of clicking its way there. In the
// point strings x is a man of player 1 and o one of player 2, and the blanks are not counted: the
// first character of the third group is point 16.
class T9mmBoardTest : public MorrisModuleTest {
protected:
    // A game at `level` whose rules stand at the drawn position, with the players made (the
    // computer first or not) and the player to move current.
    void Setup(const char* points, int32_t state, int32_t hand1, int32_t hand2, int32_t computerFirst = 0, int32_t twoPlayer = 0,
               int16_t level = 1) {
        Open();
        StartGame(level, twoPlayer);
        // Assign changes the rules' position underneath the board. What the board keeps for
        // itself, the players and the side to move, does not follow from that, so the next two
        // lines bring it in line with the drawn state.
        Position().Assign(MakePosition(points, state, hand1, hand2));
        Board().InitializePlayers(computerFirst);
        Board().mCurrentPlayer = int16_t(Position().GetSideToMove());
    }
    int32_t TeacherChosen() { return Board().Teacher()->ChosenEvent(); }
};

// ---- the gates of the child's clicks ----------------------------------------------------------

struct PickRow {
    const char* name;
    const char* points;
    int32_t state, hand1, hand2, computerFirst, twoPlayer;
    // The state the board must have reached before the pick is tried. It makes sure that a row
    // tests the gate it is named after and does not get its answer from another one.
    int32_t teacherState;
    // The man clicked: a hand or a point. Against the computer the near hand, k9mmHand1, is the
    // child's even when the child is side 2, as the row with the computer first shows. With two
    // players, player 2 takes from the far hand instead.
    int32_t man;
    // Filled in for captures alone, where the man alone does not say what is meant: {16,
    // k9mmLost2, 0} takes the man on point 16 off to player 2's lost pile. The placing and moving
    // rows leave it empty.
    T9mmMove move;
    int32_t expected;
};

const PickRow kPickRows[] = {
    {"child places, near hand", "........ ........ ........", k9mmPlayer1Place, 9, 9, 0, 0, 8, k9mmHand1, {}, 1},
    {"child places, far hand", "........ ........ ........", k9mmPlayer1Place, 9, 9, 0, 0, 8, k9mmHand2, {}, 0},
    {"computer places", "........ ........ ........", k9mmPlayer1Place, 9, 9, 1, 0, 9, k9mmHand1, {}, 0},
    {"computer first, child places from the near hand",
     "x....... ........ ........",
     k9mmPlayer2Place,
     8,
     9,
     1,
     0,
     8,
     k9mmHand1,
     {},
     1},
    {"child moves its own man", "xx...... ........ oo......", k9mmPlayer1Move, 0, 0, 0, 0, 10, 1, {}, 1},
    {"child moves the computer's man", "xx...... ........ oo......", k9mmPlayer1Move, 0, 0, 0, 0, 10, 16, {}, 0},
    {"child captures a free man", "xxx..... ........ oo......", k9mmPlayer1Capture, 0, 0, 0, 0, 12, 16, {16, k9mmLost2, 0}, 1},
    {"child captures its own man", "xxx..... ........ oo......", k9mmPlayer1Capture, 0, 0, 0, 0, 12, 0, {0, k9mmLost2, 0}, 0},
    {"computer captures", "ooo..... ........ xx......", k9mmPlayer2Capture, 0, 0, 0, 0, 13, 16, {16, k9mmLost1, 0}, 0},
    {"player 2 places from the far hand", "x....... ........ ........", k9mmPlayer2Place, 8, 9, 0, 1, 15, k9mmHand2, {}, 1},
    {"player 2 places from the near hand", "x....... ........ ........", k9mmPlayer2Place, 8, 9, 0, 1, 15, k9mmHand1, {}, 0},
    {"player 1 moves", "xx...... ........ oo......", k9mmPlayer1Move, 0, 0, 0, 1, 16, 1, {}, 1},
};

// The answer depends on whose turn it is and on what that turn allows. With "xx...... ........
// oo......" and the child to move, point 1 holds an x and can be picked, while point 16 holds an o
// and cannot. In the capture state this turns round: 16 can be picked and the child's own man on 0
// cannot.
TEST_F(T9mmBoardTest, CanPickPieceFollowsTheTeachersState) {
    for (const PickRow& row : kPickRows) {
        SCOPED_TRACE(row.name);
        Setup(row.points, row.state, row.hand1, row.hand2, row.computerFirst, row.twoPlayer);
        // Fatal on purpose: with the wrong teacher state the pick below would say nothing about
        // this row. A failure here also ends the test, so the later rows are not run.
        ASSERT_EQ(Board().TeacherState(), row.teacherState);
        EXPECT_EQ(Board().CanPickPiece(row.man, row.move), row.expected);
    }
}

struct ValidRow {
    const char* name;
    const char* points;
    int32_t state, hand1, hand2;
    T9mmMove move;
    int32_t expected;
};

// One player, the computer plays side 2.
const ValidRow kValidRows[] = {
    {"the child places", "........ ........ ........", k9mmPlayer1Place, 9, 9, {k9mmHand1, 0, 0}, 1},
    {"the child places on a man", "o....... ........ ........", k9mmPlayer1Place, 9, 8, {k9mmHand1, 0, 0}, 0},
    {"the computer's placing turn", "x....... ........ ........", k9mmPlayer2Place, 8, 9, {k9mmHand2, 1, 0}, 0},
    {"the computer's moving turn", "xx...... ........ oo......", k9mmPlayer2Move, 0, 0, {16, 23, 0}, 0},
    {"the computer's capture", "ooo..... ........ xx......", k9mmPlayer2Capture, 0, 0, {16, k9mmLost1, 0}, 0},
};

// Two separate reasons for a refusal are covered. Placing on point 0 under an o fails by the rules
// although it is the child's turn. The three computer rows fail because of the turn: {k9mmHand2,
// 1, 0}, for example, puts a man from a hand of 9 on an empty point with side 2 to place.
TEST_F(T9mmBoardTest, TheChildsMovesAreRefusedOnTheComputersTurnAndOtherwiseCheckedByTheRules) {
    for (const ValidRow& row : kValidRows) {
        SCOPED_TRACE(row.name);
        Setup(row.points, row.state, row.hand1, row.hand2);
        EXPECT_EQ(Board().VINISValidChildMove(row.move), row.expected);
    }
    // No game at all.
    Board().Restart(*module->GetLevelRecord());
    // Checked first, so that the refusal on the next line can be put down to the missing game.
    EXPECT_EQ(Board().TeacherState(), kTeacherNoGame);
    EXPECT_EQ(Board().VINISValidChildMove(T9mmMove(k9mmHand1, 5, 0)), 0);
}

// Setup is not used here because it makes the players itself, and this test needs a started game
// that has none yet. The click has to create them, play the child's man as side 1 and hand the
// turn to the computer, all before it returns.
TEST_F(T9mmBoardTest, TheChildsFirstMoveMakesThePlayersWithTheComputerSecond) {
    Open();
    StartGame(3);
    EXPECT_EQ(Board().mPlayersCreated, 0);
    ASSERT_EQ(Pane().ClickMove(T9mmMove(k9mmHand1, 5, 0)), 1);
    EXPECT_EQ(Board().mPlayersCreated, 1);
    EXPECT_EQ(Board().mComputerSide, 2);
    EXPECT_EQ(Board().IsComputerFirst(), 0);
    EXPECT_EQ(Board().mCurrentPlayer, 2);
    EXPECT_EQ(Board().mComputersTurn, 1);
    EXPECT_EQ(Board().TeacherState(), k9mmTeacherComputerPlaces);
    EXPECT_EQ(Board().IsGameInProgress(), 1);
}

// ---- the end of a game ------------------------------------------------------------------------

TEST_F(T9mmBoardTest, TheChildsCaptureThatLeavesTwoMenWinsAndIsRecorded) {
    // The three o men on 16, 17 and 18 form a mill, yet one may be taken because player 2 has no
    // man outside it. With both hands empty the capture leaves two men, which ends the game.
    Setup("xxx..... ........ ooo.....", k9mmPlayer1Capture, 0, 0);
    const uint16_t bitsBefore = module->GetLevelRecord()->resultBits;
    ASSERT_EQ(Pane().ClickMove(T9mmMove(16, k9mmLost2, 0)), 1);
    EXPECT_EQ(Position().GetState(), k9mmPlayer1Won);
    EXPECT_EQ(TeacherChosen(), kGOWinByCapture);
    EXPECT_EQ(Board().TeacherState(), kTeacherNoGame);
    EXPECT_EQ(Board().mGameInProgress, 0);
    EXPECT_NE(module->GetLevelRecord()->resultBits, bitsBefore);
    // The turn passes on even after the winning move, so mCurrentPlayer names the loser here and
    // must not be read as the winner.
    EXPECT_EQ(Board().mCurrentPlayer, 2);
}

TEST_F(T9mmBoardTest, TheComputersCaptureThatLeavesTwoMenLosesByCapture) {
    Setup("xxx..... ........ ooo.....", k9mmPlayer2Capture, 0, 0);
    // The computer's move is handed to the board directly, without waiting for the driver. It
    // takes the man on point 0 from a player with three men and an empty hand, so the game is lost
    // as soon as the call returns.
    Board().VINMakeComputerMove(T9mmMove(0, k9mmLost1, 0), 2);
    EXPECT_EQ(Position().GetState(), k9mmPlayer2Won);
    EXPECT_EQ(TeacherChosen(), kGOLoseByCapture);
    EXPECT_EQ(Board().mComputersTurn, 0);
    EXPECT_EQ(Board().mGameInProgress, 0);
    ASSERT_FALSE(Pane().markedTargets.empty());
    // The computer's move is also marked on the pane, even when it is the last one of the game.
    EXPECT_EQ(Pane().markedTargets.back(), T9mmMove(0, k9mmLost1, 0));
}

TEST_F(T9mmBoardTest, TwoChildrensGameEndsWithThePlayersResultAndRecordsNothing) {
    Setup("xxx..... ........ ooo.....", k9mmPlayer1Capture, 0, 0, 0, 1);
    // A copy and not the pointer: the board could write to the record behind the pointer, and the
    // comparison below would then set the record against itself.
    const TLevelRecord before = *module->GetLevelRecord();
    ASSERT_EQ(Pane().ClickMove(T9mmMove(16, k9mmLost2, 0)), 1);
    EXPECT_EQ(TeacherChosen(), kGO2PPlayer1Wins);
    EXPECT_EQ(*module->GetLevelRecord(), before);
}

// ---- two children's turns ----------------------------------------------------------------------

TEST_F(T9mmBoardTest, EachTurnOfTwoChildrenPostsItsEventButNotBetweenAMillAndItsCapture) {
    Open();
    StartGame(1, 1);
    Run(300);
    // Drops what was announced while the game opened, so that the events seen from here on come
    // from the clicks.
    recorder->seen.clear();
    ASSERT_EQ(Pane().ClickMove(T9mmMove(k9mmHand1, 0, 0)), 1);
    Run(300);
    EXPECT_TRUE(recorder->Saw(kCM2PTurnCompletePlayer1));
    // Three clicks follow without running the messages in between. They put player 1 on 0 and 1
    // and player 2 on 16 and 17, so that point 2 is left to close the row and 16 is there to be
    // captured.
    ASSERT_EQ(Pane().ClickMove(T9mmMove(k9mmHand2, 16, 0)), 1);
    ASSERT_EQ(Pane().ClickMove(T9mmMove(k9mmHand1, 1, 0)), 1);
    ASSERT_EQ(Pane().ClickMove(T9mmMove(k9mmHand2, 17, 0)), 1);
    Run(300);
    EXPECT_TRUE(recorder->Saw(kCM2PTurnCompletePlayer2));
    // Needed for the check that no turn event comes after the mill: player 1's earlier turns have
    // already left kCM2PTurnCompletePlayer1 in the list.
    recorder->seen.clear();
    // Player 1 closes the top row: no turn event until the capture.
    ASSERT_EQ(Pane().ClickMove(T9mmMove(k9mmHand1, 2, 0)), 1);
    // Closing a mill keeps the turn with the same player, who still has to capture. The turn is
    // complete only with that second click.
    EXPECT_EQ(Board().mCurrentPlayer, 1);
    EXPECT_EQ(Board().TeacherState(), k9mmTeacherPlayer1Captures);
    Run(300);
    EXPECT_FALSE(recorder->Saw(kCM2PTurnCompletePlayer1));
    EXPECT_TRUE(recorder->Saw(kCM2PMadeMill));
    ASSERT_EQ(Pane().ClickMove(T9mmMove(16, k9mmLost2, 0)), 1);
    Run(300);
    // The list was not cleared since the check that this event was absent, so it must come from
    // the capture.
    EXPECT_TRUE(recorder->Saw(kCM2PTurnCompletePlayer1));
    EXPECT_EQ(Board().mCurrentPlayer, 2);
}

// ---- the mill announcement ---------------------------------------------------------------------

TEST_F(T9mmBoardTest, TheChildsMillsAreAnnouncedFirstThenAsMillsWithTheirPoints) {
    // Each side has two men on the board and seven in hand. The man placed on point 2 closes the
    // row 0, 1, 2.
    Setup("xx...... ........ oo......", k9mmPlayer1Place, 7, 7);
    ASSERT_EQ(Pane().ClickMove(T9mmMove(k9mmHand1, 2, 0)), 1);
    // The announcement is posted, never run inside the move, and the computer waits for it.
    EXPECT_EQ(Board().PendingMessageCount(), 1);
    EXPECT_TRUE(players.IsSuspended());
    Run(300);
    EXPECT_FALSE(players.IsSuspended());
    // Running the announcement uses up the mill point, which goes back to -1. ChildMadeMill stays
    // set and is what makes the child's next mill a plain one.
    EXPECT_EQ(Board().MillPoint(), -1);
    EXPECT_EQ(Board().ChildMadeMill(), 1);
    ASSERT_EQ(Pane().highlightLists.size(), 2u);
    // The first list is the closed row itself. That a second list follows is checked above, but
    // not what it holds.
    EXPECT_EQ(Pane().highlightLists[0], (std::vector<int32_t>{0, 1, 2}));
    ASSERT_TRUE(recorder->Saw(kCMFirstMill));
    for (const auto& e : recorder->seen)
        if (e.id == kCMFirstMill) {
            // The first mill must come as an advice event, the kind that can carry points to
            // highlight, and not as a plain event with the same id.
            EXPECT_EQ(e.kind, kEventKind9mmAdvice);
        }

    // A later mill of the child is a plain one.
    Position().Assign(MakePosition("....xx.. ........ oo......", k9mmPlayer1Place, 5, 7));
    // The new position was put in behind the board's back, so the current player is set by hand
    // and the teacher is told again. Otherwise both would still stand where the last click left
    // them. The man placed on 6 then closes 4, 5, 6.
    Board().mCurrentPlayer = 1;
    Board().NotifyTeacherOfState();
    ASSERT_EQ(Pane().ClickMove(T9mmMove(k9mmHand1, 6, 0)), 1);
    Run(300);
    EXPECT_TRUE(recorder->Saw(kCMMadeMill));
}

TEST_F(T9mmBoardTest, TheComputersMillIsAnnouncedOnceTheCharactersAreIdle) {
    Setup("x.x..... ........ oo......", k9mmPlayer2Place, 7, 7);
    // Set by hand because the move below is given to the board directly and not played by the
    // driver.
    Board().mComputersTurn = 1;
    Board().VINMakeComputerMove(T9mmMove(k9mmHand2, 18, 0), 2);
    EXPECT_EQ(Position().GetState(), k9mmPlayer2Capture);
    EXPECT_EQ(Board().TeacherState(), k9mmTeacherComputerCaptures);
    // Unlike the child's mill, which is posted at once, this one is parked as a deferred command,
    // with point 18 kept as the one that closed 16, 17, 18. It is taken up when the characters
    // report idle.
    EXPECT_EQ(Board().mDeferredCommand, kBoardCommandMill);
    EXPECT_EQ(Board().MillPoint(), 18);
    Board().OnVOMBusyChanged(kVOMStateIdle);
    EXPECT_EQ(Board().mDeferredCommand, kBoardCommandNone);
    Run(300);
    EXPECT_TRUE(recorder->Saw(kOMFirstMill));
    EXPECT_EQ(Board().OpponentMadeMill(), 1);
    // Each side has its own flag, so the computer's first mill does not use up the child's first
    // announcement.
    EXPECT_EQ(Board().ChildMadeMill(), 0);
    EXPECT_FALSE(players.IsSuspended());
}

// The hold on the computer player is normally lifted when the announcement runs. The player object
// outlives the board, so a board that goes away first has to lift the hold itself, or the computer
// would stay suspended.
TEST_F(T9mmBoardTest, ABoardDeletedWithItsAnnouncementPendingLetsTheComputerPlayAgain) {
    Setup("xx...... ........ oo......", k9mmPlayer1Place, 7, 7);
    ASSERT_EQ(Pane().ClickMove(T9mmMove(k9mmHand1, 2, 0)), 1);
    ASSERT_TRUE(players.IsSuspended());
    Close();
    EXPECT_FALSE(players.IsSuspended());
    RunDeferredCalls(); // the cancelled message does nothing
}

// ---- refused clicks -----------------------------------------------------------------------------

struct RejectRow {
    const char* name;
    const char* points;
    int32_t state, hand1, hand2, computerFirst, twoPlayer;
    int16_t level;
    // Legal by the rules in both rows: side 2 is to place, has nine men in hand and the target
    // point is empty. Passing such a click to the rules as it stands would therefore play it.
    T9mmMove click;
};

// Clicks the play pane reports as refused that the rules would take as they stand.
const RejectRow kRejectRows[] = {
    {"two players, player 2's near-hand man beside point 5",
     "x....... ........ ........",
     k9mmPlayer2Place,
     8,
     9,
     0,
     1,
     6,
     {k9mmHand2, 5, 0}},
    {"computer first, a far-hand man beside point 7",
     "x....... ........ ........",
     k9mmPlayer2Place,
     8,
     9,
     1,
     0,
     9,
     {k9mmHand2, 7, 0}},
};

TEST_F(T9mmBoardTest, ARefusedClickIsNeverPlayedEvenWhenTheRulesWouldTakeIt) {
    for (const RejectRow& row : kRejectRows) {
        SCOPED_TRACE(row.name);
        Setup(row.points, row.state, row.hand1, row.hand2, row.computerFirst, row.twoPlayer, row.level);
        // Keeps copies of the messages, so they can be examined after the call that sent them has
        // returned.
        struct Catch : T9mmMsgListener {
            void Notify(const T9mmGameMsg* msg) override { seen.push_back(*msg); }
            std::vector<T9mmGameMsg> seen;
        } listener;
        // Added after Setup so that only the messages of the refused click are counted. It must be
        // removed again before the loop body ends, because the listener lives on the stack and the
        // position would be left with a dangling pointer.
        Position().Add(&listener);
        const size_t historyBefore = Board().History()->UndoList().size();
        Board().ReportRejectedMove(row.click);
        Position().Remove(&listener);
        EXPECT_EQ(Position().GetHand(2), 9);
        EXPECT_EQ(Position().GetLocation(row.click.to), 0);
        EXPECT_EQ(Position().GetState(), k9mmPlayer2Place);
        EXPECT_EQ(Board().History()->UndoList().size(), historyBefore);
        // The teacher hears of a click on nothing.
        ASSERT_EQ(listener.seen.size(), 1u);
        // The click must not look like a played move in any way: the class is not that of a whole
        // move, the result says no move, and the from and to of the click are replaced by an empty
        // move.
        EXPECT_NE(listener.seen[0].mClassCode, k9mmMsgWholeMove);
        EXPECT_EQ(listener.seen[0].mResultCode, kGameMsgNoMove);
        EXPECT_EQ(listener.seen[0].GetMove(), T9mmMove());
    }
}

// Here the rules themselves refuse the click, since point 0 holds an o, and the teacher is given
// that reason. Repeating the same mistake chooses a second event, so the order of the two calls
// matters.
TEST_F(T9mmBoardTest, ARefusedClickReachesTheTeacherAsTheRulesRefuseIt) {
    Setup("o....... ........ ........", k9mmPlayer1Place, 9, 8);
    Board().ReportRejectedMove(T9mmMove(k9mmHand1, 0, 0));
    EXPECT_EQ(TeacherChosen(), kCTToOccupied);
    Board().ReportRejectedMove(T9mmMove(k9mmHand1, 0, 0));
    EXPECT_EQ(TeacherChosen(), kCTToOccupied2);
}

// ---- board behaviours ---------------------------------------------------------------------------

enum class Carry { Plain, Advice, Move, Lifted, NothingLifted, TraceOnly };
// What must be left behind on the pane or in the trace. CompleteAtOnce means that the board
// reports the behaviour complete itself, with no highlight and no man moved.
enum class Does { CompleteAtOnce, Highlight, MovesMan, ReturnsAll, PromptsForVideo };

struct BehaviorRow {
    int32_t id;
    // The kind of event that is current when the behaviour runs. The same id can act or not
    // depending on it: 1005005 highlights 3, 4, 5 with the advice, but completes at once with a
    // plain event, which has no points to show.
    Carry carry;
    Does does;
    std::vector<int32_t> locations; // highlight; the man's from and to for MovesMan
    // Compared for highlights alone; the other rows leave it at 0.
    int32_t hold;
};

// The advice carries {3, 4, 5} and {7, 8}; the move is {25, 9, 0}, the lifted one {5, 9, 2} and
// the one before anything was lifted {5, 9, 1}; player 1 is to place.
const BehaviorRow kBehaviorRows[] = {
    {1005001, Carry::Plain, Does::CompleteAtOnce, {}, 0},
    {1005002, Carry::Plain, Does::Highlight, {k9mmHand1}, kHandHighlightMs},
    {1005003,
     Carry::Plain,
     Does::Highlight,
     {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20},
     kPointHighlightMs},
    {1005005, Carry::Advice, Does::Highlight, {3, 4, 5}, kPointHighlightMs},
    {1005005, Carry::Plain, Does::CompleteAtOnce, {}, 0},
    {1005006, Carry::Advice, Does::Highlight, {3, 4, 5}, kPointHighlightMs},
    {1005007, Carry::Advice, Does::Highlight, {3, 4, 5}, kPointHighlightMs},
    {1005008, Carry::Advice, Does::Highlight, {3, 4, 5}, kPointHighlightMs},
    {1005013, Carry::Advice, Does::Highlight, {3, 4, 5}, kPointHighlightMs},
    {1005018, Carry::Advice, Does::Highlight, {3, 4, 5}, kPointHighlightMs},
    {1005019, Carry::Advice, Does::Highlight, {3, 4, 5}, kPointHighlightMs},
    {1005020, Carry::Advice, Does::Highlight, {3, 4, 5}, kPointHighlightMs},
    {1005021, Carry::Advice, Does::Highlight, {3, 4, 5}, kPointHighlightMs},
    {1005022, Carry::Advice, Does::Highlight, {3, 4, 5}, kPointHighlightMs},
    {1005023, Carry::Advice, Does::Highlight, {3, 4, 5}, kPointHighlightMs},
    {1005024, Carry::Advice, Does::Highlight, {3, 4, 5}, kPointHighlightMs},
    {1005025, Carry::Advice, Does::Highlight, {3, 4, 5}, kPointHighlightMs},
    {1005026, Carry::Advice, Does::Highlight, {3, 4, 5}, kPointHighlightMs},
    {1005027, Carry::Advice, Does::Highlight, {3, 4, 5}, kPointHighlightMs},
    {1005028, Carry::Advice, Does::Highlight, {3, 4, 5}, kPointHighlightMs},
    {1005029, Carry::Advice, Does::Highlight, {3, 4, 5}, kPointHighlightMs},
    {1005030, Carry::Advice, Does::Highlight, {3, 4, 5}, kPointHighlightMs},
    {1005031, Carry::Advice, Does::Highlight, {3, 4, 5}, kPointHighlightMs},
    {1005034, Carry::Advice, Does::Highlight, {3, 4, 5}, kPointHighlightMs},
    {1005035, Carry::Advice, Does::Highlight, {3, 4, 5}, kPointHighlightMs},
    {1005036, Carry::Advice, Does::Highlight, {3, 4, 5}, kPointHighlightMs},
    {1005037, Carry::Advice, Does::Highlight, {3, 4, 5}, kPointHighlightMs},
    {1005038, Carry::Advice, Does::Highlight, {7, 8}, kPointHighlightMs},
    {1005039, Carry::Plain, Does::CompleteAtOnce, {}, 0},
    {1005039, Carry::Advice, Does::Highlight, {7, 8}, kPointHighlightMs},
    {1005011, Carry::Move, Does::MovesMan, {k9mmHand2, 9}, 0},
    {1005012, Carry::Move, Does::MovesMan, {k9mmHand2, 9}, 0},
    {1005014, Carry::Move, Does::MovesMan, {k9mmHand2, 9}, 0},
    {1005015, Carry::Move, Does::MovesMan, {k9mmHand2, 9}, 0},
    {1005016, Carry::Move, Does::MovesMan, {k9mmHand2, 9}, 0},
    // The payload's phase decides which ends the man is moved between.
    {1005011, Carry::Lifted, Does::MovesMan, {5, k9mmNoLocation}, 0},
    {1005012, Carry::NothingLifted, Does::MovesMan, {k9mmNoLocation, k9mmNoLocation}, 0},
    {1005011, Carry::Plain, Does::CompleteAtOnce, {}, 0},
    {1005017, Carry::Plain, Does::ReturnsAll, {}, 0},
    {1005033, Carry::Plain, Does::PromptsForVideo, {}, 0},
    {1005041, Carry::Advice, Does::CompleteAtOnce, {}, 0},
    {1005099, Carry::Plain, Does::CompleteAtOnce, {}, 0},
    {1005005, Carry::TraceOnly, Does::CompleteAtOnce, {}, 0},
    {1005011, Carry::TraceOnly, Does::CompleteAtOnce, {}, 0},
};

TEST_F(T9mmBoardTest, BehavioursHighlightMoveOrCompleteAtOnceByTheirTable) {
    // The o on point 1 is why the list expected for 1005003 goes from 0 to 2. That list also stops
    // after twenty points, at 20, although 21 to 23 are empty too.
    Setup(".o...... ........ ........", k9mmPlayer1Place, 9, 8);
    // Two separate lists of points: most of the advice rows expect the first, while 1005038 and
    // 1005039 expect the second.
    T9mmAdviceEvent advice(kCMFirstMill, 0);
    for (int32_t p : {3, 4, 5})
        advice.AddPoint(p);
    for (int32_t p : {7, 8})
        advice.AddSecondPoint(p);
    const CVOM9mmMsgEvent moved(kOTOppPlacePiece, kEventClassSpecial,
                                T9mmGameMsg(k9mmPlayer1Place, k9mmMsgWholeMove, 2, k9mmAccepted, T9mmMove(k9mmHand2, 9, 0)));
    // Builds a capture event around a partial move. Both uses have the same ends, 5 and 9, and
    // differ in the third field alone: lifted gives a move from 5 to no location, nothing lifted
    // gives no location at both ends.
    auto carrying = [](const T9mmMove& move) {
        return CVOM9mmMsgEvent(kOTOppCapture, kEventClassSpecial,
                               T9mmGameMsg(k9mmPlayer1Move, k9mmMsgPartialMove, 2, k9mmAccepted, move));
    };
    const CVOM9mmMsgEvent lifted = carrying(T9mmMove(5, 9, k9mmLifted));
    const CVOM9mmMsgEvent nothingLifted = carrying(T9mmMove(5, 9, k9mmNothingLifted));
    const CVOMPlainEvent plain(kEMUserTurn, kEventClassGame);
    for (const BehaviorRow& row : kBehaviorRows) {
        SCOPED_TRACE(std::to_string(row.id) + " carry " + std::to_string(int(row.carry)));
        switch (row.carry) {
        case Carry::Plain: Board().NewEvent(plain); break;
        case Carry::Advice: Board().NewEvent(advice); break;
        case Carry::Move: Board().NewEvent(moved); break;
        case Carry::Lifted: Board().NewEvent(lifted); break;
        case Carry::NothingLifted: Board().NewEvent(nothingLifted); break;
        case Carry::TraceOnly: Board().NewEvent(TraceOnlyEvent(kEMUserTurn)); break;
        }
        // The rows share one board and one pane, so what an earlier row recorded would spoil the
        // counts and the first entries checked below.
        Pane().highlights.clear();
        Pane().pieceMoves.clear();
        Pane().returnedAll.clear();
        TraceLines trace;
        Board().ExhibitForcedBehavior(row.id);
        switch (row.does) {
        case Does::CompleteAtOnce:
            EXPECT_EQ(trace.Count("BEHAVIOR COMPLETE"), 1);
            EXPECT_TRUE(Pane().highlights.empty());
            EXPECT_TRUE(Pane().pieceMoves.empty());
            if (row.carry == Carry::TraceOnly) {
                // The event reaches the board's own handling, which traces the request, before the
                // behaviour is completed without effect.
                EXPECT_EQ(trace.Count("Nine MM board was asked to Exhibit Forced Behavior"), 1);
            }
            break;
        case Does::Highlight:
            ASSERT_EQ(Pane().highlights.size(), 1u);
            EXPECT_EQ(Pane().highlights[0].locations, row.locations);
            EXPECT_EQ(Pane().highlights[0].responseId, row.id);
            EXPECT_EQ(Pane().highlights[0].holdMs, row.hold);
            break;
        case Does::MovesMan:
            ASSERT_EQ(Pane().pieceMoves.size(), 1u);
            // The last value asks for an animated move, and the row's id goes along as the
            // response the move belongs to.
            EXPECT_EQ(Pane().pieceMoves[0], (T9mmStandInController::PieceMove{row.locations[0], row.locations[1], row.id, 1}));
            break;
        case Does::ReturnsAll:
            EXPECT_EQ(Pane().returnedAll, std::vector<int32_t>{row.id});
            // The new game is deferred and not started on the spot, while the men are still being
            // returned.
            EXPECT_EQ(Board().mDeferredCommand, kBoardCommandNewGame);
            break;
        case Does::PromptsForVideo:
            EXPECT_EQ(trace.Count("BEHAVIOR COMPLETE"), 1);
            EXPECT_EQ(Board().mPromptRequest, row.id);
            break;
        }
    }
}

TEST_F(T9mmBoardTest, TheOpponentsMovesAreShownOnlyWhileTheTurnIsOpen) {
    Setup(".o...... ........ ........", k9mmPlayer1Place, 9, 8);
    Board().NewEvent(
        CVOM9mmMsgEvent(kOTOppPlacePiece, kEventClassSpecial,
                        T9mmGameMsg(k9mmPlayer1Place, k9mmMsgWholeMove, 2, k9mmAccepted, T9mmMove(k9mmHand2, 9, 0))));
    // Pausing closes the turn: the event still holds a move to show, but the behaviour must leave
    // the men alone.
    Board().PausePlay();
    Board().ExhibitForcedBehavior(k9mmBehaviorOppPlaceMove);
    EXPECT_TRUE(Pane().pieceMoves.empty());
    Board().ResumePlay();
    // With the first option set the man jumps there.
    TLevelRecord record = *module->GetLevelRecord();
    // The option is changed in a copy and reaches the board through Restart. The move is still
    // shown afterwards, so the current event has to survive the restart.
    record.firstOption = 1;
    Board().Restart(record);
    Board().ExhibitForcedBehavior(k9mmBehaviorOppPlaceMove);
    ASSERT_EQ(Pane().pieceMoves.size(), 1u);
    EXPECT_EQ(Pane().pieceMoves[0].animate, 0);
}

TEST_F(T9mmBoardTest, OtherBehavioursLetTheComputerStartCountTheHandAndBlinkTheButtons) {
    Setup("........ ........ ........", k9mmPlayer1Place, 9, 9);
    // Setup has already made the players with the computer second. They are removed and the flag
    // is reset so that the behaviour finds a board where the side is still to be chosen.
    Board().DeletePlayers();
    Board().mPlayersCreated = 0;
    Board().NewEvent(CVOMPlainEvent(kEMNoGame, kEventClassGame));
    Board().ExhibitForcedBehavior(k9mmBehaviorOppMovesFirst);
    EXPECT_EQ(Board().mComputerSide, 1);
    EXPECT_EQ(Board().IsComputerFirst(), 1);
    ASSERT_NE(Board().Driver(), nullptr);
    EXPECT_TRUE(Board().Driver()->PlaysSide(1));

    Pane().handCount = 5;
    Board().ExhibitForcedBehavior(k9mmBehaviorDecrementBucketCounter);
    EXPECT_EQ(Pane().handCount, 4);
    EXPECT_EQ(Pane().countPending, 0);

    Board().ExhibitForcedBehavior(k9mmBehaviorHilitePlayButton);
    TButtonBar* bar = module->FindButtonBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->FindButton(kPlayButtonCommand)->IsHiliting());
    // Checked before the rules behaviour runs, to show that each of the two behaviours blinks its
    // own button.
    EXPECT_FALSE(bar->FindButton(kRulesButtonCommand)->IsHiliting());
    Board().ExhibitForcedBehavior(k9mmBehaviorHiliteRulesButton);
    EXPECT_TRUE(bar->FindButton(kRulesButtonCommand)->IsHiliting());
}

// In a capture state the legal-move map marks the men the child may take: not those of a mill
// while a free man is left.
TEST_F(T9mmBoardTest, TheCapturableMenAreThoseTheChildMayTake) {
    // Player 2 has a mill on 16, 17, 18 and a free man on 20, so 20 is the one man offered.
    // Without it the mill would be open to capture, as in the test where the child wins.
    Setup("xxx..... ........ ooo.o...", k9mmPlayer1Capture, 6, 5);
    Board().NewEvent(CVOMPlainEvent(kEMUserTurn, kEventClassGame));
    Board().ExhibitForcedBehavior(k9mmBehaviorHiliteOppCapturable);
    ASSERT_EQ(Pane().highlights.size(), 1u);
    EXPECT_EQ(Pane().highlights[0].locations, std::vector<int32_t>{20});
    EXPECT_EQ(Pane().highlights[0].holdMs, kPointHighlightMs);
}

TEST_F(T9mmBoardTest, FinishingABehaviourPutsTheManInPlaceAtOnce) {
    Setup(".o...... ........ ........", k9mmPlayer1Place, 9, 8);
    Board().NewEvent(
        CVOM9mmMsgEvent(kOTOppPlacePiece, kEventClassSpecial,
                        T9mmGameMsg(k9mmPlayer1Place, k9mmMsgWholeMove, 2, k9mmAccepted, T9mmMove(k9mmHand2, 9, 0))));
    // Finishing stands for a behaviour that is cut short: the man goes to the same place as when
    // it is exhibited, but without animation, and INT_MAX takes the place of the response id.
    Board().FinishForcedBehavior(k9mmBehaviorOppPieceCaptured);
    ASSERT_EQ(Pane().pieceMoves.size(), 1u);
    EXPECT_EQ(Pane().pieceMoves[0], (T9mmStandInController::PieceMove{k9mmHand2, 9, INT_MAX, 0}));
    Board().FinishForcedBehavior(k9mmBehaviorClearBoard);
    EXPECT_EQ(Pane().returnedAll, std::vector<int32_t>{INT_MAX});
    EXPECT_EQ(Board().mDeferredCommand, kBoardCommandNewGame);
    Board().FinishForcedBehavior(k9mmBehaviorFirst); // nothing
    EXPECT_EQ(Pane().pieceMoves.size(), 1u);
    // The computer's own moves only while its turn is open.
    Board().FinishForcedBehavior(k9mmBehaviorOppLeapMove);
    ASSERT_EQ(Pane().pieceMoves.size(), 2u);
    EXPECT_EQ(Pane().pieceMoves[1], (T9mmStandInController::PieceMove{k9mmHand2, 9, INT_MAX, 0}));
    Board().PausePlay();
    Board().FinishForcedBehavior(k9mmBehaviorOppSlideMove);
    EXPECT_EQ(Pane().pieceMoves.size(), 2u);
    // The pause holds back the computer's moves but not the choice of who begins: the side changes
    // from 2 to 1 although play is paused.
    Board().FinishForcedBehavior(k9mmBehaviorOppMovesFirst);
    EXPECT_EQ(Board().mComputerSide, 1);
}

// A character clicked after it answered the computer's placement plays that answer again: the
// manager announces the event once more (its class raised) and the board's behaviours of it run
// again. The man was shown when the event first came, so the replay moves no man, clears nothing,
// chooses no players and counts no hand; a highlight still blinks.
TEST_F(T9mmBoardTest, AnEventAClickPlaysAgainShowsItsMoveOnlyOnce) {
    Setup(".o...... ........ ........", k9mmPlayer1Place, 9, 8);
    const CVOM9mmMsgEvent placed(kOTOppPlacePiece, kEventClassSpecial,
                                 T9mmGameMsg(k9mmPlayer1Place, k9mmMsgWholeMove, 2, k9mmAccepted, T9mmMove(k9mmHand2, 1, 0)));
    const int32_t behaviours[] = {k9mmBehaviorOppPlaceMove,       k9mmBehaviorOppSlideMove,          k9mmBehaviorOppLeapMove,
                                  k9mmBehaviorChildPieceCaptured, k9mmBehaviorOppPieceCaptured,      k9mmBehaviorClearBoard,
                                  k9mmBehaviorOppMovesFirst,      k9mmBehaviorDecrementBucketCounter};
    CVOM& manager = *module->GetVOM();
    for (const int32_t id : behaviours) {
        SCOPED_TRACE(id);
        // First the event itself: the behaviour acts.
        Board().NewEvent(placed);
        // Puts the computer back on side 2, because k9mmBehaviorOppMovesFirst changes it to 1 and
        // the later checks read that side as a sign that a behaviour acted.
        Board().InitializePlayers(0);
        Board().mDeferredCommand = kBoardCommandNone;
        Pane().pieceMoves.clear();
        Pane().returnedAll.clear();
        Pane().handCount = 8;
        Board().ExhibitForcedBehavior(id);
        // The behaviours leave different traces, so one sign is enough: a man moved, the men
        // returned, the computer on side 1, or the hand count down from 8 to 7. This first half
        // shows that the silence checked below comes from the replay.
        const bool acted =
            !Pane().pieceMoves.empty() || !Pane().returnedAll.empty() || Board().mComputerSide == 1 || Pane().handCount == 7;
        EXPECT_TRUE(acted);

        // Then a click on a character plays its answer to that event again.
        Board().InitializePlayers(0);
        Board().mDeferredCommand = kBoardCommandNone;
        Pane().pieceMoves.clear();
        Pane().returnedAll.clear();
        Pane().handCount = 8;
        manager.ActivateResponse(morris_test::kRecorderVINId, MakeDefaultClickResponse(), &placed, 0, 0);
        ASSERT_NE(Board().CurrentEvent(), nullptr);
        // The raised class is how a replayed event is told from a first one, so it has to be in
        // place before the behaviour is tried.
        ASSERT_GT(Board().CurrentEvent()->mClass, kRaisedClassOffset);
        TraceLines trace;
        Board().ExhibitForcedBehavior(id);
        // Finishing is tried as well because it could put the man in place by another path. The
        // single completion counted below covers both calls.
        Board().FinishForcedBehavior(id);
        EXPECT_EQ(trace.Count("BEHAVIOR COMPLETE"), 1) << "the replayed behaviour completes at once";
        EXPECT_TRUE(Pane().pieceMoves.empty());
        EXPECT_TRUE(Pane().returnedAll.empty());
        EXPECT_EQ(Board().mDeferredCommand, kBoardCommandNone);
        EXPECT_EQ(Board().mComputerSide, 2) << "the players stay";
        EXPECT_EQ(Pane().handCount, 8);
        manager.Flush();
    }
    // A highlight of the replayed event still blinks.
    manager.ActivateResponse(morris_test::kRecorderVINId, MakeDefaultClickResponse(), &placed, 0, 0);
    Pane().highlights.clear();
    Board().ExhibitForcedBehavior(k9mmBehaviorHiliteChildUnplayed);
    EXPECT_EQ(Pane().highlights.size(), 1u);
}

TEST_F(T9mmBoardTest, IdleSoundsPlayOnlyWhileNothingWaitsToBePlayed) {
    Setup("........ ........ ........", k9mmPlayer1Place, 9, 9);
    Run(500);
    Board().OnVOMBusyChanged(kVOMStateIdle);
    // Running the messages may already have played some rounds, so the count starts afresh here.
    Pane().idleSoundRounds = 0;
    Board().Tick();
    EXPECT_EQ(Pane().idleSoundRounds, 1);
    Pane().deferredChildMove = 1;
    Board().Tick();
    EXPECT_EQ(Pane().idleSoundRounds, 1);
    // Cleared again so that the busy characters are the one thing left to keep the sounds from
    // playing in the last step.
    Pane().deferredChildMove = 0;
    Board().OnVOMBusyChanged(kVOMStateBusy);
    Board().Tick();
    EXPECT_EQ(Pane().idleSoundRounds, 1);
}

// Setup has started the game and made the players, but that is not enough: the answer follows the
// men on the board. Putting one x on point 0 changes it, with no move played.
TEST_F(T9mmBoardTest, AGameWithNoManOnTheBoardIsNotInProgress) {
    Setup("........ ........ ........", k9mmPlayer1Place, 9, 9);
    EXPECT_EQ(Board().IsGameInProgress(), 0);
    Position().Assign(MakePosition("x....... ........ ........", k9mmPlayer2Place, 8, 9));
    EXPECT_EQ(Board().IsGameInProgress(), 1);
}

} // namespace
