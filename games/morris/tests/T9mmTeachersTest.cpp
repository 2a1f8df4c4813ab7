// The Morris teachers on their own (no board, no event queue): the rules' states to the teacher's,
// the refusals by legality code in both kinds of game, the events of accepted moves, the reminders
// and the end of a game.

#include <gtest/gtest.h>

#include <string>

#include "entities/EnumIds.h"
#include "framework/WorldTaskLists.h"
#include "games/morris/T9mmTeachers.h"
#include "games/morris/tests/support/MorrisFixtures.h"
#include "platform/testing/HeadlessSession.h"

namespace {

using morris_test::MakePosition;

// The fixture holds one real T9mmPosition, and the helpers build teachers on it. A test either
// hands a teacher a made-up message or plays a real move on the position and lets the broadcast
// reach the teacher. Teachers are locals of the tests, so they are gone before the position and
// the task lists they were built against.
class T9mmTeachersTest : public testing::Test {
protected:
    // Only the timer list is published; the other three slots stay null. This has to happen before
    // a test builds a teacher.
    void SetUp() override { PublishWorldTaskLists({&timers, nullptr, nullptr, nullptr}); }
    // Clearing the published pointers here matters because `timers` is a fixture member and is
    // destroyed after TearDown; otherwise the world would keep a dangling pointer into the next
    // test.
    void TearDown() override { PublishWorldTaskLists({}); }

    // A one-player teacher listening to the position, in the state the rules state gives.
    std::unique_ptr<T9mmOnePlayerTeacher> OnePlayer(int32_t rulesState, int32_t computerFirst = 0) {
        auto teacher = std::make_unique<T9mmOnePlayerTeacher>(nullptr, position, nullptr);
        // The side must be set before the state is given, because the same rules state maps
        // differently: k9mmPlayer1Place gives 8 when the computer plays side 2 and 9 when it plays
        // side 1.
        teacher->SetComputerFirst(computerFirst);
        teacher->OnGameStateChanged(rulesState);
        // Listening starts last, so the starting state comes from the direct call above and the
        // position's messages drive the teacher only from here on.
        teacher->Listen<kTeacherSink9mmMoves>(position);
        return teacher;
    }
    std::unique_ptr<T9mmTwoPlayerTeacher> TwoPlayer(int32_t rulesState) {
        auto teacher = std::make_unique<T9mmTwoPlayerTeacher>(nullptr, position, nullptr);
        teacher->OnGameStateChanged(rulesState);
        teacher->Listen<kTeacherSink9mmMoves>(position);
        return teacher;
    }
    // Builds the rejection by hand instead of provoking it with TryMove, so a row can pair any
    // legality code with any state and move. Nothing checks that the position would really have
    // refused the move with that code.
    static T9mmGameMsg Refusal(int32_t result, const T9mmMove& move, int32_t state = k9mmPlayer1Place) {
        return T9mmGameMsg(state, k9mmMsgRejected, 1, result, move);
    }

    platform::HeadlessSession session{1000};
    TTaskList frame;
    // Takes the address of `frame`, so `frame` must stay declared above it: it is then built first
    // and destroyed last.
    TTaskList timers{100, false, false, &frame};
    T9mmPosition position;
};

struct StateRow {
    int32_t rulesState;
    int32_t onePlayer;         // the computer plays side 2
    int32_t onePlayerComputer; // the computer plays side 1
    int32_t twoPlayers;
    // Expected DragAnnounced() value: 1 once the moving phase counts as announced, 0 before that.
    int32_t drag;
};

// The one-player states depend on who holds the turn, not on the side number. k9mmPlayer2Capture,
// for example, gives 13 when the computer is side 2 and 12 when it is side 1, while a two-player
// game gives 19 for it.
TEST_F(T9mmTeachersTest, TheRulesStatesMapToTheTeachersStates) {
    const StateRow rows[] = {
        {k9mmPlayer1Move, 10, 11, 16, 1},    {k9mmPlayer1Jump, 10, 11, 16, 1},    {k9mmPlayer2Move, 11, 10, 17, 1},
        {k9mmPlayer2Jump, 11, 10, 17, 1},    {k9mmPlayer1Place, 8, 9, 14, 0},     {k9mmPlayer2Place, 9, 8, 15, 0},
        {k9mmPlayer1Capture, 12, 13, 18, 0}, {k9mmPlayer2Capture, 13, 12, 19, 0}, {k9mmPlayer1Won, 1, 1, 1, 1},
        {k9mmPlayer2Won, 1, 1, 1, 1},
    };
    for (const StateRow& row : rows) {
        SCOPED_TRACE(row.rulesState);
        // Each expectation builds its own teacher, so neither the state nor the drag flag can
        // carry over from the line before.
        EXPECT_EQ(OnePlayer(row.rulesState)->State(), row.onePlayer);
        EXPECT_EQ(OnePlayer(row.rulesState)->DragAnnounced(), row.drag);
        EXPECT_EQ(OnePlayer(row.rulesState, 1)->State(), row.onePlayerComputer);
        EXPECT_EQ(TwoPlayer(row.rulesState)->State(), row.twoPlayers);
    }
    // Other states leave the teacher where it is; a capture with both hands empty counts as moving.
    auto teacher = OnePlayer(k9mmPlayer1Place);
    // The state stays at 8, but PreviousState() is expected to read 8 as well: an unknown state
    // still moves the current state into the previous one. The end-of-game test relies on the same
    // shift when it reports a state twice.
    teacher->OnGameStateChanged(k9mmUnusedState);
    EXPECT_EQ(teacher->State(), 8);
    EXPECT_EQ(teacher->PreviousState(), 8);
    // Both hands are 0 here. In the table above the same capture state left the flag at 0, with
    // the fixture's position still untouched, so the hands make the difference.
    position.Assign(MakePosition("xxx..... ........ oo......", k9mmPlayer1Capture, 0, 0));
    teacher->OnGameStateChanged(k9mmPlayer1Capture);
    EXPECT_EQ(teacher->DragAnnounced(), 1);
}

// One refused click and the events it should choose. Both refusal tests use it; the two-player
// rows repeat the same event in `first` and `then`.
struct RefusalRow {
    const char* name;
    int32_t rulesState; // for the teacher's state (computer on side 2)
    // Drawn for MakePosition. It matters where the choice depends on what stands on the clicked
    // point, not just on the code.
    const char* points;
    // The legality code put into the message; the rules do not compute it in these tests.
    int32_t result;
    T9mmMove move;
    int32_t first;
    int32_t then; // the choice when the same click comes again
};

// A refusal is explained by its code together with the teacher's state, the move's source and what
// stands there. Repeating the click switches to the second wording where there is one.
TEST_F(T9mmTeachersTest, OnePlayerRefusalsChooseByLegalityCode) {
    // Several codes appear more than once because they split. k9mmSourceNotOwn from point 0, which
    // holds an 'o', gives kCTClickOpp, but from the empty point 3 it gives kDRClickEmpty.
    // k9mmBadTarget gives a kPL event while placing and a kDR event while moving. k9mmBadSource
    // gives the board event when the move's third value is 2 and the empty-point event when it is
    // 0.
    const RefusalRow rows[] = {
        {"occupied",
         k9mmPlayer1Place,
         "o....... ........ ........",
         k9mmTargetOccupied,
         {24, 0, 0},
         kCTToOccupied,
         kCTToOccupied2},
        {"bad target placing",
         k9mmPlayer1Place,
         "........ ........ ........",
         k9mmBadTarget,
         {24, 26, 0},
         kPLClickBoard,
         kPLClickBoard2},
        {"bad target moving",
         k9mmPlayer1Move,
         "x....... ........ o.......",
         k9mmBadTarget,
         {0, 26, 0},
         kDRClickBoard,
         kDRClickBoard2},
        {"the computer's man",
         k9mmPlayer1Place,
         "o....... ........ ........",
         k9mmSourceNotOwn,
         {0, 1, 0},
         kCTClickOpp,
         kCTClickOpp2},
        {"an empty source",
         k9mmPlayer1Move,
         "x....... ........ o.......",
         k9mmSourceNotOwn,
         {3, 1, 0},
         kDRClickEmpty,
         kDRClickEmpty2},
        {"a hand that is not the child's",
         k9mmPlayer1Place,
         "........ ........ ........",
         k9mmNotFromOwnHand,
         {25, 0, 0},
         kCTClickOpp,
         kCTClickOpp2},
        {"a point while placing",
         k9mmPlayer1Place,
         "x....... ........ ........",
         k9mmNotFromOwnHand,
         {0, 1, 0},
         kCTToOccupied,
         kCTToOccupied2},
        {"bad source, partial",
         k9mmPlayer1Move,
         "x....... ........ o.......",
         k9mmBadSource,
         {3, 28, 2},
         kDRClickBoard,
         kDRClickBoard2},
        {"bad source, whole",
         k9mmPlayer1Move,
         "x....... ........ o.......",
         k9mmBadSource,
         {3, 4, 0},
         kDRClickEmpty,
         kDRClickEmpty2},
        {"bad source while capturing, partial",
         k9mmPlayer1Capture,
         "xxx..... ........ o.......",
         k9mmBadSource,
         {5, 28, 2},
         kMMClickBoard,
         kMMClickBoard2},
        {"bad source while capturing",
         k9mmPlayer1Capture,
         "xxx..... ........ o.......",
         k9mmBadSource,
         {5, 27, 0},
         kMMClickEmpty,
         kMMClickEmpty2},
        {"not adjacent", k9mmPlayer1Move, "x....... ........ o.......", k9mmNotAdjacent, {0, 12, 0}, kDRBadJump, kDRBadJump},
        {"own man", k9mmPlayer1Capture, "xxx..... ........ o.......", k9mmCaptureOwnMan, {0, 27, 0}, kMMClickOwn, kMMClickOwn2},
        {"empty point",
         k9mmPlayer1Capture,
         "xxx..... ........ o.......",
         k9mmCaptureEmptyPoint,
         {5, 27, 0},
         kMMClickEmpty,
         kMMClickEmpty2},
        {"protected",
         k9mmPlayer1Capture,
         "xxx..... ........ ooo.....",
         k9mmCaptureProtectedByMill,
         {16, 27, 0},
         kMMClickOppMill,
         kMMClickOppMill2},
        {"not your turn",
         k9mmPlayer2Place,
         "x....... ........ ........",
         k9mmNotYourTurn,
         {24, 1, 0},
         kOTClickBoard,
         kOTClickBoard2},
        {"the computer's turn", k9mmPlayer2Place, "x....... ........ ........", k9mmBadTarget, {24, 26, 0}, kNilEvent, kNilEvent},
    };
    for (const RefusalRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Five men in each hand keep the placing rows plausible; MakePosition books the remainder
        // as lost. For "o......." that is 9 - 5 - 1 = 3 lost for side 2 and 9 - 5 - 0 = 4 for side
        // 1.
        position.Assign(MakePosition(row.points, row.rulesState, 5, 5));
        // A new teacher per row, since the teacher remembers the last choice and a repeat left
        // over from the previous row would skip the first wording.
        auto teacher = OnePlayer(row.rulesState);
        teacher->HandleEvent(Refusal(row.result, row.move, row.rulesState));
        EXPECT_EQ(teacher->ChosenEvent(), row.first);
        teacher->HandleEvent(Refusal(row.result, row.move, row.rulesState));
        EXPECT_EQ(teacher->ChosenEvent(), row.then);
        // The third identical click shows that the second wording stays; the choice does not swing
        // back to the first.
        teacher->HandleEvent(Refusal(row.result, row.move, row.rulesState));
        EXPECT_EQ(teacher->ChosenEvent(), row.then);
    }
}

// OnePlayer() is no use here because it reports a rules state, which would take the teacher out of
// kTeacherStarting.
TEST_F(T9mmTeachersTest, AClickOnTheOpponentsManBeforeTheGameAsksForTheGame) {
    auto teacher = std::make_unique<T9mmOnePlayerTeacher>(nullptr, position, nullptr);
    teacher->Listen<kTeacherSink9mmMoves>(position);
    // Reset comes after Listen, so the next check also shows that resetting the position does not
    // move the teacher on.
    position.Reset();
    EXPECT_EQ(teacher->State(), kTeacherStarting);
    // The message carries Refusal's default state, k9mmPlayer1Place, yet the answer is a kSG
    // event. The same code and move give kCTClickOpp while placing, so the teacher's own state
    // decides, not the one in the message.
    teacher->HandleEvent(Refusal(k9mmNotFromOwnHand, {25, 0, 0}));
    EXPECT_EQ(teacher->ChosenEvent(), kSGClickOpp);
    teacher->HandleEvent(Refusal(k9mmBadTarget, {24, 26, 0}));
    EXPECT_EQ(teacher->ChosenEvent(), kSGClickBoard);
}

// With two players a repeated click gets the same event again, and some codes get none. A
// k9mmSourceNotOwn on the opponent's man at point 16 is passed over, where the one-player teacher
// would answer.
TEST_F(T9mmTeachersTest, TwoPlayerRefusalsChooseByLegalityCode) {
    const RefusalRow rows[] = {
        {"occupied",
         k9mmPlayer1Place,
         "o....... ........ ........",
         k9mmTargetOccupied,
         {24, 0, 0},
         kPT2PToOccupied,
         kPT2PToOccupied},
        {"background while placing",
         k9mmPlayer1Place,
         "........ ........ ........",
         k9mmBadTarget,
         {24, 26, 0},
         kPL2PClickBackground,
         kPL2PClickBackground},
        {"background while moving",
         k9mmPlayer2Move,
         "x....... ........ o.......",
         k9mmBadTarget,
         {16, 26, 0},
         kDR2PClickBackground,
         kDR2PClickBackground},
        {"bad source while moving",
         k9mmPlayer1Move,
         "x....... ........ o.......",
         k9mmBadSource,
         {3, 4, 0},
         kDR2PClickBackground,
         kDR2PClickBackground},
        {"capture, partial",
         k9mmPlayer1Capture,
         "xxx..... ........ o.......",
         k9mmBadSource,
         {5, 28, 2},
         kMM2PClickBoard,
         kMM2PClickBoard},
        {"capture, whole",
         k9mmPlayer2Capture,
         "xx...... ........ ooo.....",
         k9mmBadSource,
         {5, 26, 0},
         kMM2PClickEmpty,
         kMM2PClickEmpty},
        {"own man",
         k9mmPlayer1Capture,
         "xxx..... ........ o.......",
         k9mmCaptureOwnMan,
         {0, 27, 0},
         kMM2PClickOwn,
         kMM2PClickOwn},
        {"empty",
         k9mmPlayer1Capture,
         "xxx..... ........ o.......",
         k9mmCaptureEmptyPoint,
         {5, 27, 0},
         kMM2PClickEmpty,
         kMM2PClickEmpty},
        {"protected",
         k9mmPlayer1Capture,
         "xxx..... ........ ooo.....",
         k9mmCaptureProtectedByMill,
         {16, 27, 0},
         kMM2PClickOppMill,
         kMM2PClickOppMill},
        {"not adjacent", k9mmPlayer1Move, "x....... ........ o.......", k9mmNotAdjacent, {0, 12, 0}, kNilEvent, kNilEvent},
        {"not own", k9mmPlayer1Move, "x....... ........ o.......", k9mmSourceNotOwn, {16, 17, 0}, kNilEvent, kNilEvent},
    };
    for (const RefusalRow& row : rows) {
        SCOPED_TRACE(row.name);
        position.Assign(MakePosition(row.points, row.rulesState, 5, 5));
        // The same teacher receives both refusals of a row, so the second check is a true repeat
        // and not a first click again.
        auto teacher = TwoPlayer(row.rulesState);
        teacher->HandleEvent(Refusal(row.result, row.move, row.rulesState));
        EXPECT_EQ(teacher->ChosenEvent(), row.first);
        teacher->HandleEvent(Refusal(row.result, row.move, row.rulesState));
        EXPECT_EQ(teacher->ChosenEvent(), row.then);
    }
}

// How a refusal is routed shows in the event's class: the teacher's table explains it as a Clock
// event (even when it chooses none), a refusal after the game is a click that made no move, the
// two-player teacher passes over some refusals without a word, and codes no table knows go the
// base's way.
struct RoutingRow {
    const char* name;
    bool twoPlayers;
    int32_t rulesState;
    int32_t result;
    T9mmMove move;
    int32_t chosen;
    // The class DispatchEvent should leave in its by-reference argument.
    int32_t eventClass;
};

TEST_F(T9mmTeachersTest, ARefusalsRouteDecidesItsEventClass) {
    // Two pairs of rows carry the point of the test. "explained with no event" and "passed over"
    // both choose kNilEvent and differ only in class, Clock against Game. The two "goes the base's
    // way" rows differ in both: k9mmNotYourTurn ends as a Clock event, k9mmNoMoveInState stays a
    // Game event.
    const RoutingRow rows[] = {
        {"explained", false, k9mmPlayer1Place, k9mmTargetOccupied, {24, 0, 0}, kCTToOccupied, kEventClassClock},
        {"explained with no event", false, k9mmPlayer2Move, k9mmBadTarget, {16, 26, 0}, kNilEvent, kEventClassClock},
        {"game over, one player", false, k9mmPlayer1Won, k9mmGameIsOver, {24, 3, 0}, kBAClickBoard, kEventClassClock},
        {"not your turn goes the base's way",
         false,
         k9mmPlayer1Place,
         k9mmNotYourTurn,
         {25, 3, 0},
         kOTClickBoard,
         kEventClassClock},
        {"no move in the state goes the base's way",
         false,
         k9mmPlayer1Place,
         k9mmNoMoveInState,
         {24, 3, 0},
         kNilEvent,
         kEventClassGame},
        {"passed over", true, k9mmPlayer1Move, k9mmNotAdjacent, {0, 12, 0}, kNilEvent, kEventClassGame},
        {"game over, two players", true, k9mmPlayer2Won, k9mmGameIsOver, {24, 3, 0}, kBAClickBoard, kEventClassClock},
        {"explained, two players", true, k9mmPlayer1Place, k9mmTargetOccupied, {24, 0, 0}, kPT2PToOccupied, kEventClassClock},
    };
    for (const RoutingRow& row : rows) {
        SCOPED_TRACE(row.name);
        // One drawing serves every row: side 2 has a man on point 0, which makes {24, 0, 0} an
        // occupied target, and side 1 has one on point 16.
        position.Assign(MakePosition("o....... ........ x.......", row.rulesState, 5, 5));
        std::unique_ptr<TTeacher> teacher;
        if (row.twoPlayers)
            teacher = TwoPlayer(row.rulesState);
        else
            teacher = OnePlayer(row.rulesState);
        // The class starts as kEventClassGame, so a row expecting Game shows that the teacher did
        // not turn it into something else, and a row expecting Clock shows that it did.
        int32_t eventClass = kEventClassGame;
        int32_t postNow = 0;
        // DispatchEvent is used instead of HandleEvent because it exposes the class and the
        // post-now flag through its reference arguments.
        teacher->DispatchEvent(Refusal(row.result, row.move, row.rulesState), eventClass, postNow);
        EXPECT_EQ(teacher->ChosenEvent(), row.chosen);
        EXPECT_EQ(eventClass, row.eventClass);
        EXPECT_EQ(postNow, 0);
    }
}

TEST_F(T9mmTeachersTest, TheChildsLastPlacementAnnouncesTheMovingPhaseOnce) {
    // The computer plays side 1; the child places its last man.
    position.Assign(MakePosition("x.x.x.x. .x.x.x.x .o.o.o.o", k9mmPlayer2Place, 0, 1));
    // With the computer on side 1, the child is side 2, so k9mmPlayer2Place is the child's turn.
    auto teacher = OnePlayer(k9mmPlayer2Place, 1);
    ASSERT_EQ(teacher->State(), k9mmTeacherChildPlaces);
    // The man goes to the empty point 1, between two 'x' men, so it closes no mill and no capture
    // comes in between. Side 2's hand drops from 1 to 0 while side 1's is already 0, so placing is
    // over and side 1 moves next. ASSERT stops the test if the move is refused, as the checks
    // below would then mean nothing.
    ASSERT_EQ(position.TryMove(T9mmMove(k9mmHand2, 0 + 1, 0), 2), 1);
    EXPECT_EQ(teacher->ChosenEvent(), kPLStartDragPhase);
    EXPECT_EQ(teacher->State(), k9mmTeacherComputerMoves);
    EXPECT_EQ(teacher->DragAnnounced(), 1);
}

TEST_F(T9mmTeachersTest, TheComputersMovesAndCapturesAreAnnounced) {
    // The computer (side 2) slides; the child's turn follows.
    position.Assign(MakePosition("xx.xx... ........ ooo.o...", k9mmPlayer2Move, 0, 0));
    auto teacher = OnePlayer(k9mmPlayer2Move);
    // Sliding from 20 to 21 closes no new mill, so the turn passes straight to the child.
    ASSERT_EQ(position.TryMove(T9mmMove(20, 21, 0), 2), 1);
    EXPECT_EQ(teacher->ChosenEvent(), kOTOppSlideMove);
    EXPECT_EQ(teacher->State(), k9mmTeacherChildMoves);

    // The child closes a mill by a slide and takes a man.
    position.Assign(MakePosition("xx.x.... ........ oo.o...o", k9mmPlayer1Move, 0, 0));
    // The position was replaced under a teacher that is already listening, so the test tells it
    // the new state itself.
    teacher->OnGameStateChanged(k9mmPlayer1Move);
    // The slide from 3 to 2 completes the row 0, 1, 2, so side 1 keeps the turn to capture.
    ASSERT_EQ(position.TryMove(T9mmMove(3, 2, 0), 1), 1);
    EXPECT_EQ(teacher->State(), k9mmTeacherChildCaptures);
    // Point 16 can be taken because 18 and 22 are empty, so it stands in no mill. Side 2 goes from
    // four men to three, which is enough for the game to go on with the computer's move.
    ASSERT_EQ(position.TryMove(T9mmMove(16, k9mmLost2, 0), 1), 1);
    EXPECT_EQ(teacher->ChosenEvent(), kMMCapturePiece);
    EXPECT_EQ(teacher->State(), k9mmTeacherComputerMoves);
}

TEST_F(T9mmTeachersTest, ACaptureThatEndsThePlacingPhaseAnnouncesTheMovingPhase) {
    // The child (side 1) closes a mill with its last man and takes one of the computer's men.
    position.Assign(MakePosition("xx...... .x.x.x.x oo.o.o.o", k9mmPlayer1Place, 1, 0));
    auto teacher = OnePlayer(k9mmPlayer1Place);
    // The last man in either hand lands on point 2 and completes 0, 1, 2, so the capture comes
    // before the turn passes.
    ASSERT_EQ(position.TryMove(T9mmMove(k9mmHand1, 2, 0), 1), 1);
    ASSERT_EQ(teacher->State(), k9mmTeacherChildCaptures);
    // Both hands are empty by now, but the announcement is held back until the capture is done.
    EXPECT_EQ(teacher->DragAnnounced(), 0);
    ASSERT_EQ(position.TryMove(T9mmMove(16, k9mmLost2, 0), 1), 1);
    // The announcement takes the place of kMMCapturePiece, which the same kind of capture chooses
    // in the test above when the moving phase has already begun.
    EXPECT_EQ(teacher->ChosenEvent(), kPLStartDragPhase);
    EXPECT_EQ(teacher->DragAnnounced(), 1);
    EXPECT_EQ(teacher->State(), k9mmTeacherComputerMoves);
}

// One finished game. `result` names the winning side, and `computerFirst` decides whether that
// side is the child or the computer.
struct GameOverRow {
    const char* name;
    int32_t previousRulesState; // the state the teacher was in before the last move
    int32_t computerFirst;
    const char* points; // the men left
    int32_t result;
    int32_t expected;
};

TEST_F(T9mmTeachersTest, TheEndOfAOnePlayerGameIsToldByHowItWasWon) {
    // Rows for a win by capture have a capture state before the end and two men left on the losing
    // side; rows for a block have a moving state and four men left. The same kTeacherSide1Won is a
    // win for the child when the computer is side 2 and a loss when the computer is side 1.
    const GameOverRow rows[] = {
        {"child takes the last but two", k9mmPlayer1Capture, 0, "xxx..... ........ oo......", kTeacherSide1Won, kGOWinByCapture},
        {"child blocks", k9mmPlayer1Move, 0, "xxx..... ........ ooo.o...", kTeacherSide1Won, kGOWinByBlock},
        {"computer first blocks the child", k9mmPlayer1Move, 1, "xxx..... ........ ooo.o...", kTeacherSide1Won, kGOLoseByBlock},
        {"computer takes the last but two", k9mmPlayer2Capture, 0, "xx...... ........ ooo.....", kTeacherSide2Won,
         kGOLoseByCapture},
        {"computer blocks", k9mmPlayer2Move, 0, "xxx.x... ........ ooo.....", kTeacherSide2Won, kGOLoseByBlock},
        {"computer first, the child blocks it", k9mmPlayer2Move, 1, "xxx.x... ........ ooo.....", kTeacherSide2Won,
         kGOWinByBlock},
        {"a draw", k9mmPlayer1Move, 0, "xxx..... ........ ooo.....", kTeacherDraw, kNilEvent},
        {"level complete", k9mmPlayer1Move, 0, "xxx..... ........ ooo.....", kTeacherLevelComplete, kGOCompleteLevel},
    };
    for (const GameOverRow& row : rows) {
        SCOPED_TRACE(row.name);
        // The rules state is k9mmPlayer1Won in every row, even where side 2 wins or the game is
        // drawn, so the outcome must come from the argument of GameOver.
        position.Assign(MakePosition(row.points, k9mmPlayer1Won, 0, 0));
        auto teacher = OnePlayer(row.previousRulesState, row.computerFirst);
        // The helper has reported this state once, which leaves the teacher's starting state as
        // the previous one. Reporting it again makes the previous state match the row.
        teacher->OnGameStateChanged(row.previousRulesState); // previous = current
        teacher->GameOver(row.result);
        EXPECT_EQ(teacher->ChosenEvent(), row.expected);
        EXPECT_EQ(teacher->State(), kTeacherNoGame);
    }
}

// The idle handlers are called directly and the clock never advances, so this covers which event
// is lined up, not when it comes due.
TEST_F(T9mmTeachersTest, RemindersComeOnlyOnTheChildsTurnOfAOnePlayerGame) {
    struct Row {
        int32_t rulesState;
        int32_t first;
        int32_t then;
    };
    // The computer plays side 2 here, so the three player 1 states are the child's turns and the
    // three player 2 states must line up nothing.
    for (const Row& row : {Row{k9mmPlayer1Place, kPLWait30, kPLWait60}, Row{k9mmPlayer1Move, kDRWait30, kDRWait60},
                           Row{k9mmPlayer1Capture, kMMWait20, kMMWait40}, Row{k9mmPlayer2Place, kNilEvent, kNilEvent},
                           Row{k9mmPlayer2Move, kNilEvent, kNilEvent}, Row{k9mmPlayer2Capture, kNilEvent, kNilEvent}}) {
        SCOPED_TRACE(row.rulesState);
        auto teacher = OnePlayer(row.rulesState);
        teacher->RestartIdleTimer();
        EXPECT_EQ(teacher->PendingIdleEvent(), row.first);
        if (row.first == kNilEvent)
            continue;
        // The first expiry moves on to the later reminder, and the second one below keeps it
        // there.
        teacher->OnIdleTimer();
        EXPECT_EQ(teacher->PendingIdleEvent(), row.then);
        teacher->OnIdleTimer();
        EXPECT_EQ(teacher->PendingIdleEvent(), row.then);
    }
    // One placing, one moving and one capturing state, taken from both sides, stand for the
    // two-player game, where no turn gets a reminder.
    for (int32_t state : {k9mmPlayer1Place, k9mmPlayer2Move, k9mmPlayer1Capture}) {
        auto teacher = TwoPlayer(state);
        teacher->RestartIdleTimer();
        EXPECT_EQ(teacher->PendingIdleEvent(), kNilEvent);
    }
}

} // namespace
