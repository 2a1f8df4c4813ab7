/*
 * Puts a teacher into a known state, feeds it messages, clicks, timer runs and broadcasts, and
 * checks which event it posts, in what form, and which state it ends in. A test first calls Make,
 * which builds the teacher on the fixture's event queue and timer list, and may then force a
 * state. Tests of a single choice read the queue with TakePosted, which empties it; the reminder
 * tests call Idle instead, so that queued events reach the board and the timer may run again.
 * Large sets of cases sit in tables whose rows become separately named tests.
 */
#include "framework/tests/support/TeacherFixture.h"

#include "engine/foundation/Notifier.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using framework_testing::ClickMsg;
using framework_testing::MoveMsg;
using framework_testing::NewGameMsg;
using framework_testing::ReplacedMsg;
using framework_testing::TeacherFixture;
using framework_testing::TPostedEvent;
using framework_testing::TSeenEvent;
using framework_testing::TTestGameMsg;
using framework_testing::TTraceLines;

// Used in two ways: as the value ChosenEvent must return, and as the mark in a row that the queue
// must stay empty.
constexpr int32_t kNone = kNilEvent;

// ---------------------------------------------------------------------------------------------
// One message in one state: the event chosen, its class, whether it went out at once (a plain
// event) or with the message, and the state after.

struct TMessageCase {
    // Becomes the last part of the test's name, so it must be unique within the table and hold
    // letters, digits and underscores alone.
    const char* name;
    int32_t players;       // 1 against the computer, 2 two children
    int32_t computerFirst; // one player: 1 when the computer plays side 1
    // The state forced before the message. It is also the expected PreviousState, even when the
    // message leaves the state alone.
    int32_t state;
    TTestGameMsg message;
    int32_t event; // kNone: nothing posted
    // Compared only when an event is expected; rows with kNone fill this and postNow with 0.
    int32_t eventClass;
    // 1 expects a plain event without a message, 0 a payload event that carries a copy of the
    // message.
    int32_t postNow;
    int32_t next;
};

// googletest finds this by argument lookup and prints the row's name in a failure in place of its
// raw bytes.
std::ostream& operator<<(std::ostream& os, const TMessageCase& c) { return os << c.name; }

// This and kOther are copied into the table below, so they must be defined above it: objects in
// one source file are initialised from top to bottom.
const TTestGameMsg kRejected = ClickMsg();
// The last argument is the result code. The rows that use this message expect no event and an
// unchanged state.
const TTestGameMsg kOther(1, 3, 1, kGameMsgOtherOutcome);

// States run from 1 to 7: no game, starting, game over, child's turn, computer's turn, player 1,
// player 2. The side to move is read together with computerFirst. In OneReplacedSide2ComputerFirst
// the computer plays side 1, so side 2 is the child and state 2 goes to 4; with computerFirst 0
// the same message goes to 5. The value 2 for computerFirst is neither setting and is treated like
// 0. A message that does not fit the state leaves it unchanged and posts nothing.
const TMessageCase kMessageCases[] = {
    // New game: only from state 1, greeting at once with class Special.
    {"OneNewGame", 1, 0, 1, NewGameMsg(), kSGDialog, kEventClassSpecial, 1, 2},
    {"OneNewGameComputerFirst", 1, 1, 1, NewGameMsg(), kSGDialog, kEventClassSpecial, 1, 2},
    {"OneNewGameWhileStarting", 1, 0, 2, NewGameMsg(), kNone, 0, 0, 2},
    {"OneNewGameDuringChildTurn", 1, 0, 4, NewGameMsg(), kNone, 0, 0, 4},
    {"TwoNewGame", 2, 0, 1, NewGameMsg(), kSGDialog, kEventClassSpecial, 1, 6},
    {"TwoNewGameDuringGame", 2, 0, 7, NewGameMsg(), kNone, 0, 0, 7},
    // The class code routes before the result code.
    {"NewGameWithRefusalResult", 1, 0, 1, TTestGameMsg(1, kGameMsgNewGame, 1, kGameMsgNoMove), kSGDialog, kEventClassSpecial, 1,
     2},
    // A replaced position: the rules' state names the turn.
    {"OneReplacedSide1", 1, 0, 2, ReplacedMsg(1), kNone, 0, 0, 4},
    {"OneReplacedSide2", 1, 0, 2, ReplacedMsg(2), kNone, 0, 0, 5},
    {"OneReplacedSide1ComputerFirst", 1, 1, 2, ReplacedMsg(1), kNone, 0, 0, 5},
    {"OneReplacedSide2ComputerFirst", 1, 1, 2, ReplacedMsg(2), kNone, 0, 0, 4},
    {"OneReplacedOver", 1, 0, 4, ReplacedMsg(3), kNone, 0, 0, 1},
    {"OneReplacedUnknownState", 1, 0, 4, ReplacedMsg(12), kNone, 0, 0, 4},
    {"OneReplacedUnsetComputerFirst", 1, 2, 2, ReplacedMsg(1), kNone, 0, 0, 4},
    {"TwoReplacedSide1", 2, 0, 1, ReplacedMsg(1), kNone, 0, 0, 6},
    {"TwoReplacedSide2", 2, 0, 6, ReplacedMsg(2), kNone, 0, 0, 7},
    {"TwoReplacedOver", 2, 0, 7, ReplacedMsg(3), kNone, 0, 0, 1},
    // Moves: the child's move passes the turn silently; the computer's is announced with it.
    {"OneChildMoves", 1, 0, 4, MoveMsg(2), kNone, 0, 0, 5},
    {"OneChildWins", 1, 0, 4, MoveMsg(3), kNone, 0, 0, 3},
    {"OneComputerMoves", 1, 0, 5, MoveMsg(1), kOTOppPlacePiece, kEventClassSpecial, 0, 4},
    {"OneComputerWins", 1, 0, 5, MoveMsg(3), kOTOppPlacePiece, kEventClassSpecial, 0, 3},
    {"OneMoveWhileStarting", 1, 0, 2, MoveMsg(2), kNone, 0, 0, 2},
    {"OneMoveWithNoGame", 1, 0, 1, MoveMsg(2), kNone, 0, 0, 1},
    {"TwoMoveMade", 2, 0, 6, MoveMsg(2), kNone, 0, 0, 6},
    // Useless clicks, class Clock, with the message.
    {"BaseClickNoGame", 1, 0, 1, kRejected, kBAClickBoard, kEventClassClock, 0, 1},
    {"OneClickStarting", 1, 0, 2, kRejected, kSGClickBoard, kEventClassClock, 0, 2},
    {"OneClickChildTurn", 1, 0, 4, kRejected, kCTClickBackground, kEventClassClock, 0, 4},
    {"OneClickComputerTurn", 1, 0, 5, kRejected, kOTClickBoard, kEventClassClock, 0, 5},
    {"OneClickGameOver", 1, 0, 3, kRejected, kNone, 0, 0, 3},
    {"TwoClickNoGame", 2, 0, 1, kRejected, kBAClickBoard, kEventClassClock, 0, 1},
    {"TwoClickPlayer1", 2, 0, 6, kRejected, kPT2PClickBackground, kEventClassClock, 0, 6},
    {"TwoClickPlayer2", 2, 0, 7, kRejected, kPT2PClickBackground, kEventClassClock, 0, 7},
    {"TwoClickGameOver", 2, 0, 3, kRejected, kNone, 0, 0, 3},
    // The third outcome and unknown results are the games' affair.
    {"OneOtherResult", 1, 0, 4, kOther, kNone, 0, 0, 4},
    {"TwoOtherResult", 2, 0, 6, kOther, kNone, 0, 0, 6},
    {"OneUnknownResult", 1, 0, 4, TTestGameMsg(1, 3, 1, 7), kNone, 0, 0, 4},
};

// WithParamInterface is used because TeacherFixture already derives from googletest's Test;
// TestWithParam would bring in a second Test base.
class TeacherMessageTable : public TeacherFixture, public ::testing::WithParamInterface<TMessageCase> {};

// Runs one row: force the state, send one message, then compare the state, the choice and the
// queue.
TEST_P(TeacherMessageTable, ChoosesPostsAndMoves) {
    const TMessageCase& c = GetParam();
    TTeacher& t = Make(c.players, c.computerFirst);
    // Forcing the state skips the messages that would lead there, so a row depends on no other
    // transition.
    SetState(c.state);

    t.HandleEvent(c.message);

    EXPECT_EQ(t.State(), c.next);
    // Handling a message records the old state even when nothing changes: TwoNewGameDuringGame
    // starts in 7, stays in 7 and must report 7 here.
    EXPECT_EQ(t.PreviousState(), c.state);
    EXPECT_EQ(t.ChosenEvent(), c.event);
    const std::vector<TPostedEvent> posted = TakePosted();
    // The state checks above have already run, so silent rows still prove their transition before
    // the test returns.
    if (c.event == kNone) {
        EXPECT_TRUE(posted.empty());
        return;
    }
    // This must be an ASSERT: with an empty queue the test has to stop before posted[0] is read.
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].id, c.event);
    EXPECT_EQ(posted[0].eventClass, c.eventClass);
    if (c.postNow) {
        EXPECT_EQ(posted[0].kind, kEventKindPlain);
        EXPECT_FALSE(posted[0].hasMessage);
    } else {
        // The event waits for the characters together with its message, so the copy must show the
        // same state and result as the message sent.
        EXPECT_EQ(posted[0].kind, kEventKindPayload);
        ASSERT_TRUE(posted[0].hasMessage);
        EXPECT_EQ(posted[0].messageState, c.message.mState);
        EXPECT_EQ(posted[0].messageResult, c.message.mResultCode);
    }
}

// The lambda turns the row's name into the test's name, which lets a single row be run with a
// filter; two rows with the same name would be refused.
INSTANTIATE_TEST_SUITE_P(Teachers, TeacherMessageTable, ::testing::ValuesIn(kMessageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Useless clicks in a row: the first, then the second choice for as long as the clicks go on.

struct TClickCase {
    const char* name;
    int32_t players;
    int32_t state;
    // One expected event for each click, so the length of this list also sets how many clicks are
    // sent.
    std::vector<int32_t> events;
};

std::ostream& operator<<(std::ostream& os, const TClickCase& c) { return os << c.name; }

// Four clicks are enough to show that the second choice repeats and the series neither ends nor
// wraps round. A two-player turn has a single choice, so its first and later clicks give the same
// id.
const TClickCase kClickCases[] = {
    {"NoGame", 1, 1, {kBAClickBoard, kBAClickBoard2, kBAClickBoard2, kBAClickBoard2}},
    {"Starting", 1, 2, {kSGClickBoard, kSGClickBoard2, kSGClickBoard2, kSGClickBoard2}},
    {"ChildTurn", 1, 4, {kCTClickBackground, kCTClickBackground2, kCTClickBackground2, kCTClickBackground2}},
    {"ComputerTurn", 1, 5, {kOTClickBoard, kOTClickBoard2, kOTClickBoard2, kOTClickBoard2}},
    {"TwoPlayers", 2, 6, {kPT2PClickBackground, kPT2PClickBackground, kPT2PClickBackground, kPT2PClickBackground}},
    {"TwoPlayersNoGame", 2, 1, {kBAClickBoard, kBAClickBoard2, kBAClickBoard2, kBAClickBoard2}},
};

class TeacherClickSequence : public TeacherFixture, public ::testing::WithParamInterface<TClickCase> {};

// Sends one click for each expected event to the same teacher, whose memory of its last choice
// decides between the first and the second id.
TEST_P(TeacherClickSequence, FirstThenSecondChoice) {
    const TClickCase& c = GetParam();
    TTeacher& t = Make(c.players);
    SetState(c.state);
    std::vector<int32_t> events;
    for (size_t i = 0; i < c.events.size(); ++i) {
        t.HandleEvent(ClickMsg());
        // Taking whatever was posted after each click means that a missing or an extra event
        // changes the collected list and fails the final comparison.
        for (const TPostedEvent& e : TakePosted()) {
            events.push_back(e.id);
            EXPECT_EQ(e.eventClass, kEventClassClock);
            EXPECT_TRUE(e.hasMessage);
        }
    }
    EXPECT_EQ(events, c.events);
}

INSTANTIATE_TEST_SUITE_P(Teachers, TeacherClickSequence, ::testing::ValuesIn(kClickCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The message between the clicks posts nothing and keeps the state, yet it ends the series. Four
// messages therefore give three events, and the last is the first choice again.
TEST_F(TeacherFixture, AnyOtherMessageBetweenClicksStartsTheClicksAgain) {
    TTeacher& t = Make(1);
    std::vector<int32_t> events;
    for (const TTestGameMsg& message : {ClickMsg(), ClickMsg(), kOther, ClickMsg()}) {
        t.HandleEvent(message); // the third chooses nothing
        for (const int32_t id : TakePostedIds())
            events.push_back(id);
    }
    EXPECT_EQ(events, (std::vector<int32_t>{kBAClickBoard, kBAClickBoard2, kBAClickBoard}));
}

// The series belongs to the state in which it began. The first click in the computer's turn
// follows a click in the child's turn and still gets the first choice, kOTClickBoard.
TEST_F(TeacherFixture, ClicksOfAnotherStateDoNotContinueTheSeries) {
    TTeacher& t = Make(1);
    std::vector<int32_t> events;
    for (const int32_t state : {kTeacherChildTurn, kTeacherComputerTurn, kTeacherComputerTurn}) {
        // The third round sets the state that is already in force; this must not break the series,
        // since the click after it expects the second choice.
        SetState(state);
        t.HandleEvent(ClickMsg());
        for (const int32_t id : TakePostedIds())
            events.push_back(id);
    }
    EXPECT_EQ(events, (std::vector<int32_t>{kCTClickBackground, kOTClickBoard, kOTClickBoard2}));
}

// ---------------------------------------------------------------------------------------------
// Game over: the result as each side sees it, class Game, posted at once, state 1.

struct TGameOverCase {
    const char* name;
    int32_t players;
    int32_t computerFirst;
    // 0 means side 1 won, 1 side 2 won, 2 a draw and 3 a completed level; the sides are those of
    // the rules, not child and computer.
    int32_t result;
    int32_t event;
};

std::ostream& operator<<(std::ostream& os, const TGameOverCase& c) { return os << c.name; }

// With one player, computerFirst turns a side into a person: result 0 with computerFirst 1 means
// the computer's side won, so kGOOppWins is expected, while the same result with computerFirst 0
// gives kGOChildWins. A draw or a completed level does not depend on it. Two players have no event
// for a completed level, and the unknown result 9 has none either.
const TGameOverCase kGameOverCases[] = {
    {"OneSide1Wins", 1, 0, 0, kGOChildWins},
    {"OneSide2Wins", 1, 0, 1, kGOOppWins},
    {"OneDraw", 1, 0, 2, kGODraw},
    {"OneLevelComplete", 1, 0, 3, kGOCompleteLevel},
    {"ComputerFirstSide1Wins", 1, 1, 0, kGOOppWins},
    {"ComputerFirstSide2Wins", 1, 1, 1, kGOChildWins},
    {"ComputerFirstDraw", 1, 1, 2, kGODraw},
    {"ComputerFirstLevelComplete", 1, 1, 3, kGOCompleteLevel},
    {"OneUnknownResult", 1, 0, 9, kNone},
    {"TwoSide1Wins", 2, 0, 0, kGO2PPlayer1Wins},
    {"TwoSide2Wins", 2, 0, 1, kGO2PPlayer2Wins},
    {"TwoDraw", 2, 0, 2, kGO2PDraw},
    {"TwoLevelComplete", 2, 0, 3, kNone},
};

class TeacherGameOverTable : public TeacherFixture, public ::testing::WithParamInterface<TGameOverCase> {};

// Calls GameOver directly and checks that the state returns to no game for every row, including
// those whose result is not announced.
TEST_P(TeacherGameOverTable, AnnouncesTheResult) {
    const TGameOverCase& c = GetParam();
    TTeacher& t = Make(c.players, c.computerFirst);
    // With one player the winning move has already led to the game-over state. With two, a move
    // leaves the state as it is, so the game can end while a player's turn is still set.
    const int32_t during = c.players == 1 ? kTeacherGameOver : kTeacherPlayer2Turn;
    SetState(during);

    t.GameOver(c.result);

    EXPECT_EQ(t.State(), kTeacherNoGame);
    EXPECT_EQ(t.PreviousState(), during);
    EXPECT_EQ(t.ChosenEvent(), c.event);
    // The reminders of a screen without a game start at once.
    EXPECT_EQ(t.PendingIdleEvent(), kBAWait20);
    // The test never calls RestartIdleTimer and a new teacher's timer is suspended, so GameOver
    // itself must have set it running.
    EXPECT_FALSE(t.IdleTimer().IsSuspended());
    const std::vector<TPostedEvent> posted = TakePosted();
    // An unannounced result still has to pass the state and timer checks above.
    if (c.event == kNone) {
        EXPECT_TRUE(posted.empty());
        return;
    }
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].id, c.event);
    EXPECT_EQ(posted[0].eventClass, kEventClassGame);
    // A plain event carries no message: GameOver is given a bare result code, so there is nothing
    // to copy.
    EXPECT_EQ(posted[0].kind, kEventKindPlain);
}

INSTANTIATE_TEST_SUITE_P(Teachers, TeacherGameOverTable, ::testing::ValuesIn(kGameOverCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Construction, the plain post and the board's direct state changes.

TEST_F(TeacherFixture, StartsWithNoGameAndASuspendedTimerInTheWorldsTimerList) {
    TTeacher& t = Make(1);
    EXPECT_EQ(t.State(), kTeacherNoGame);
    // 0 lies outside the states 1 to 7, so it can stand for no earlier state.
    EXPECT_EQ(t.PreviousState(), 0);
    EXPECT_EQ(t.ChosenEvent(), kNone);
    EXPECT_EQ(t.PreviousChosenEvent(), kNone);
    EXPECT_EQ(t.PendingIdleEvent(), kNone);
    // The teacher posts into the fixture's queue, which is what lets TakePosted see its events.
    EXPECT_EQ(t.EventQueue(), &vom);
    EXPECT_TRUE(timers.Contains(&t.IdleTimer()));
    EXPECT_TRUE(t.IdleTimer().IsSuspended());
    EXPECT_EQ(t.IdleTimer().Interval(), kTeacherTimerIntervalMs);
    // Members are numbered from 1. A sink is null until Listen connects the member.
    for (int32_t member = 1; member <= kTeacherSinkCount; ++member)
        EXPECT_EQ(t.Sink(member), nullptr);

    // The board's pointer is cleared by hand right after the teacher is destroyed, so that it does
    // not point at a dead object. The empty list shows that the timer took itself out when the
    // teacher went.
    teacher.reset();
    board.mTeacher = nullptr;
    EXPECT_EQ(timers.Count(), 0);
}

TEST_F(TeacherFixture, WithoutAWorldTheTimerIsInNoList) {
    // The empty lists are published before Make so that the teacher is built without a world to
    // join.
    PublishWorldTaskLists({});
    TTeacher& t = Make(2);
    EXPECT_EQ(t.IdleTimer().List(), nullptr);
    t.RestartIdleTimer(); // still harmless
    // 100 s is two and a half times the 40 s interval, so a timer that did run would have posted
    // by now.
    Advance(100000);
    EXPECT_TRUE(TakePosted().empty());
}

// The trace prefix does not follow the event class: the first event has class Game and is still
// traced as SPECIAL EVENT.
TEST_F(TeacherFixture, PostEventIsAPlainEventTracedAsSpecial) {
    TTraceLines trace;
    TTeacher& t = Make(1);
    t.PostEvent(kXMGameInProgress, kEventClassGame);
    std::vector<TPostedEvent> posted = TakePosted();
    t.PostEvent(kCM2PTurnCompletePlayer1, kEventClassSpecial);
    const std::vector<TPostedEvent> second = TakePosted();
    // The queue was emptied between the two posts, so both lists are joined to check the events in
    // the order they were posted.
    posted.insert(posted.end(), second.begin(), second.end());
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].kind, kEventKindPlain);
    EXPECT_EQ(posted[0].id, kXMGameInProgress);
    EXPECT_EQ(posted[0].eventClass, kEventClassGame);
    EXPECT_EQ(posted[1].id, kCM2PTurnCompletePlayer1);
    EXPECT_EQ(posted[1].eventClass, kEventClassSpecial);
    EXPECT_TRUE(trace.Contains("SPECIAL EVENT: XMGameInProgress"));
    EXPECT_TRUE(trace.Contains("SPECIAL EVENT: CM2PTurnCompletePlayer1"));
}

// Calls the board's entry point directly, with no message involved. The argument names the side to
// move, or 3 for a finished game, and computerFirst decides whose turn that is.
TEST_F(TeacherFixture, BoardStateChangesRememberThePreviousState) {
    TTeacher& one = Make(1, 1);
    one.OnGameStateChanged(1);
    EXPECT_EQ(one.State(), kTeacherComputerTurn);
    one.OnGameStateChanged(2);
    EXPECT_EQ(one.State(), kTeacherChildTurn);
    EXPECT_EQ(one.PreviousState(), kTeacherComputerTurn);
    // The same argument 2 gave the child's turn above; now that the computer plays side 2 it gives
    // the computer's turn.
    one.SetComputerFirst(0);
    one.OnGameStateChanged(2);
    EXPECT_EQ(one.State(), kTeacherComputerTurn);
    one.OnGameStateChanged(3);
    EXPECT_EQ(one.State(), kTeacherNoGame);
    EXPECT_EQ(one.PreviousState(), kTeacherComputerTurn);
    EXPECT_TRUE(TakePosted().empty()); // a state change posts nothing
}

// ---------------------------------------------------------------------------------------------
// Reminders. The world's timer list runs every 100 ms; the manager runs only when the test says the
// characters have answered (Idle), and the board then lets the teacher's timer run again.

struct TReminderCase {
    const char* name;
    int32_t players;
    int32_t computerFirst;
    std::vector<TTestGameMsg> setup; // messages before the series starts
    std::vector<int32_t> reminders;  // the first four, 40 s apart; empty: none at all
};

std::ostream& operator<<(std::ostream& os, const TReminderCase& c) { return os << c.name; }

// The numbers in the event names are not the measured delays: the test expects 40 s before each
// reminder listed here. The last reminder of a series repeats, after three different ones without
// a game or while starting, and after two in the child's turn. An empty list marks a state in
// which the teacher stays silent.
const TReminderCase kReminderCases[] = {
    {"NoGame", 1, 0, {}, {kBAWait20, kBAWait40, kBAWait60, kBAWait60}},
    {"NoGameTwoPlayers", 2, 0, {}, {kBAWait20, kBAWait40, kBAWait60, kBAWait60}},
    {"Starting", 1, 0, {NewGameMsg()}, {kSGWait20, kSGWait40, kSGWait60, kSGWait60}},
    {"ChildTurn", 1, 0, {NewGameMsg(), ReplacedMsg(1)}, {kCTWait30, kCTWait60, kCTWait60, kCTWait60}},
    {"ChildTurnComputerFirst", 1, 1, {NewGameMsg(), ReplacedMsg(2)}, {kCTWait30, kCTWait60, kCTWait60, kCTWait60}},
    {"ComputerTurn", 1, 0, {NewGameMsg(), ReplacedMsg(2)}, {}},
    {"ComputerTurnComputerFirst", 1, 1, {NewGameMsg(), ReplacedMsg(1)}, {}},
    {"GameOverMessage", 1, 0, {NewGameMsg(), ReplacedMsg(1), MoveMsg(3)}, {}},
    {"Player1Turn", 2, 0, {NewGameMsg()}, {}},
    {"Player2Turn", 2, 0, {NewGameMsg(), ReplacedMsg(2)}, {}},
};

class TeacherReminderSequence : public TeacherFixture, public ::testing::WithParamInterface<TReminderCase> {};

// Plays the setup messages, restarts the timer and measures the time to each reminder. Idle is
// needed after each one, because the timer stays suspended until the characters have answered.
TEST_P(TeacherReminderSequence, FortySecondsApartWhileNobodyActs) {
    const TReminderCase& c = GetParam();
    TTeacher& t = Make(c.players, c.computerFirst);
    for (const TTestGameMsg& message : c.setup)
        t.HandleEvent(message);
    // Lets events posted by the setup, such as the greeting, reach the board. Clearing mSeen
    // afterwards leaves a record in which only the series can appear.
    Idle();
    board.mSeen.clear();
    t.RestartIdleTimer(); // the board restarts, or the child clicks

    if (c.reminders.empty()) {
        // UntilReminder returns the time that passed, or its limit if no reminder came. 400 s is
        // ten intervals, so getting the limit back means silence.
        EXPECT_EQ(UntilReminder(400000), 400000u);
        Idle();
        EXPECT_TRUE(board.mSeen.empty());
        return;
    }
    for (size_t i = 0; i < c.reminders.size(); ++i) {
        EXPECT_EQ(UntilReminder(400000), 40000u) << "reminder " << i;
        Idle();
    }
    // The order of the ids is checked here, the timing in the loop above.
    EXPECT_EQ(Reminders(), c.reminders);
    // The id is compared with itself, so this checks the kind and the class: reminders come as
    // timer events of class Game.
    for (const TSeenEvent& e : board.mSeen)
        EXPECT_EQ(e, (TSeenEvent{kEventKindTimer, e.id, kEventClassGame}));
}

INSTANTIATE_TEST_SUITE_P(Teachers, TeacherReminderSequence, ::testing::ValuesIn(kReminderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Posting a reminder suspends the timer, and Idle stands for the moment when the characters are
// done. Without that pause, reminders would pile up in the queue behind a long answer.
TEST_F(TeacherFixture, AReminderWaitsForTheCharactersToFinishTheLastOne) {
    TTeacher& t = Make(1);
    t.RestartIdleTimer();
    EXPECT_EQ(UntilReminder(100000), 40000u);
    // The characters are still answering kBAWait20: however long, nothing more comes.
    EXPECT_EQ(UntilReminder(300000), 300000u);
    EXPECT_TRUE(t.IdleTimer().IsSuspended());
    // The next reminder is chosen as soon as the last one is posted, not when the timer resumes.
    EXPECT_EQ(t.PendingIdleEvent(), kBAWait40);
    // Idle at last: more than 40 s have passed since kBAWait20, so the next comes on the next run.
    Idle();
    // 100 ms is a single run of the timer list, so the overdue reminder comes at the first chance
    // and no new 40 s wait begins.
    EXPECT_EQ(UntilReminder(1000), 100u);
    Idle();
    EXPECT_EQ(Reminders(), (std::vector<int32_t>{kBAWait20, kBAWait40}));
}

TEST_F(TeacherFixture, IdleSoonAfterAReminderStillWaitsTheFullInterval) {
    TTeacher& t = Make(1);
    t.RestartIdleTimer();
    EXPECT_EQ(UntilReminder(100000), 40000u);
    // The characters answer for 15 s. The interval is counted from the last reminder and not from
    // the end of the answer, so 40 s less 15 s leaves the 25 s expected below.
    Advance(15000);
    Idle();
    EXPECT_EQ(UntilReminder(100000), 25000u); // 40 s after the first reminder
}

// After two reminders and 20 s of the third wait, a restart throws away both the time waited and
// the place in the series: the next reminder takes a full 40 s and is the first one again.
TEST_F(TeacherFixture, AClickStartsTheSeriesAgain) {
    TTeacher& t = Make(1);
    t.RestartIdleTimer();
    EXPECT_EQ(UntilReminder(100000), 40000u);
    Idle();
    EXPECT_EQ(UntilReminder(100000), 40000u);
    Idle();
    Advance(20000);
    t.RestartIdleTimer(); // the child clicks
    EXPECT_EQ(UntilReminder(100000), 40000u);
    Idle();
    EXPECT_EQ(Reminders(), (std::vector<int32_t>{kBAWait20, kBAWait40, kBAWait20}));
}

// Follows the turn to the computer and back. The child's series must fall silent in between and
// then begin anew, not go on where it stopped.
TEST_F(TeacherFixture, TheChildsMoveStopsTheRemindersAndTheComputersMoveStartsThemAgain) {
    TTeacher& t = Make(1);
    t.HandleEvent(NewGameMsg());
    t.HandleEvent(ReplacedMsg(1));
    Idle();
    t.RestartIdleTimer();
    EXPECT_EQ(UntilReminder(100000), 40000u);
    Idle();
    Advance(10000);

    t.RestartIdleTimer(); // the click that moves
    // The order matters: the click has just set up a reminder for the child's turn, and the move
    // must cancel it.
    t.HandleEvent(MoveMsg(2));
    ASSERT_EQ(t.State(), kTeacherComputerTurn);
    Idle();
    EXPECT_EQ(UntilReminder(300000), 300000u);

    t.HandleEvent(MoveMsg(1)); // the computer moves; the board restarts the timer
    t.RestartIdleTimer();
    ASSERT_EQ(t.State(), kTeacherChildTurn);
    Idle();
    EXPECT_EQ(UntilReminder(100000), 40000u);
    Idle();
    // The second reminder is kCTWait30 again and not kCTWait60, because the child's new turn
    // starts its own series.
    EXPECT_EQ(Reminders(), (std::vector<int32_t>{kCTWait30, kCTWait30}));
    EXPECT_EQ(board.mSeen.back(), (TSeenEvent{kEventKindTimer, kCTWait30, kEventClassGame}));
}

TEST_F(TeacherFixture, AChildTurnReminderNeverReachesTheComputersTurn) {
    // The child's click restarts the series for the child's turn; the move it makes hands the turn
    // to the computer, which may think longer than the reminder's delay.
    TTeacher& t = Make(1);
    t.HandleEvent(NewGameMsg());
    t.HandleEvent(ReplacedMsg(1));
    t.RestartIdleTimer();
    // Makes sure that a reminder is pending, since its absence after the move would otherwise
    // prove nothing.
    ASSERT_EQ(t.PendingIdleEvent(), kCTWait30);
    t.HandleEvent(MoveMsg(2));
    EXPECT_EQ(t.PendingIdleEvent(), kNone);
    Idle();
    EXPECT_EQ(UntilReminder(300000), 300000u);
    Idle();
    EXPECT_TRUE(Reminders().empty());
}

// The new game comes 30 s into a wait without a game. The reminder of that old wait must not
// appear; the series for the starting state takes its place.
TEST_F(TeacherFixture, ANewGameStartsTheStartingRemindersAfterTheGreeting) {
    TTeacher& t = Make(1);
    t.RestartIdleTimer();
    Advance(30000);
    t.HandleEvent(NewGameMsg());
    // Not before the greeting is over, however long it lasts.
    EXPECT_EQ(UntilReminder(60000), 60000u);
    Idle();
    // The 60 s spent on the greeting already exceed the 40 s interval, so the first reminder is
    // due on the very next 100 ms run.
    EXPECT_EQ(UntilReminder(1000), 100u);
    Idle();
    EXPECT_EQ(board.mSeen, (std::vector<TSeenEvent>{{kEventKindPlain, kSGDialog, kEventClassSpecial},
                                                    {kEventKindTimer, kSGWait20, kEventClassGame}}));
}

// 30 s of the child's turn have passed when the game ends. The reminder comes a full 40 s after
// the end and not 10 s after it, so GameOver starts a fresh interval.
TEST_F(TeacherFixture, AGameOverStartsTheNoGameReminders) {
    TTeacher& t = Make(1);
    t.HandleEvent(NewGameMsg());
    t.HandleEvent(ReplacedMsg(1));
    Idle();
    board.mSeen.clear();
    t.RestartIdleTimer();
    Advance(30000);
    t.HandleEvent(MoveMsg(3));
    // The winning move posts nothing itself; the result is announced by this call, which must
    // therefore follow it.
    t.GameOver(kTeacherSide1Won);
    Idle();
    EXPECT_EQ(UntilReminder(100000), 40000u);
    Idle();
    EXPECT_EQ(Reminders(), (std::vector<int32_t>{kBAWait20}));
    // The result comes first on the board and the reminder follows, since mSeen was cleared before
    // the game ended.
    EXPECT_EQ(board.mSeen.front(), (TSeenEvent{kEventKindPlain, kGOChildWins, kEventClassGame}));
}

TEST_F(TeacherFixture, ASuspendedTimerListPostsNoReminder) {
    TTeacher& t = Make(1);
    t.RestartIdleTimer();
    // Time goes on while the list stands still: 200 s pass, five intervals, and no timer is run.
    timers.SetSuspended(true);
    EXPECT_EQ(UntilReminder(200000), 200000u);
    timers.SetSuspended(false);
    t.RestartIdleTimer(); // as the board's resume does
    // The restart begins a new interval, so the 200 s spent suspended do not make a reminder due
    // at once.
    EXPECT_EQ(UntilReminder(100000), 40000u);
}

// Two players get no reminders during a turn, so neither a restart nor a resume has anything to
// wait for.
TEST_F(TeacherFixture, AResumeWithNoReminderPendingLeavesTheTimerSuspended) {
    TTeacher& t = Make(2);
    t.HandleEvent(NewGameMsg());
    t.RestartIdleTimer();
    t.ResumeIdleTimer();
    EXPECT_TRUE(t.IdleTimer().IsSuspended());
    // A stray run of the timer posts nothing.
    t.OnIdleTimer();
    EXPECT_EQ(TakePostedIds(), (std::vector<int32_t>{kSGDialog}));
}

TEST_F(TeacherFixture, RemindersAreTracedAsTimerEvents) {
    TTraceLines trace;
    TTeacher& t = Make(1);
    t.RestartIdleTimer();
    // The returned time is not needed here. The trace is written when the reminder is posted, so
    // no Idle is required either.
    UntilReminder(100000);
    EXPECT_TRUE(trace.Contains("TIMER EVENT: BAWait20"));
}

TEST_F(TeacherFixture, AMessageOfAnotherGameTravelsWithoutACopy) {
    // Another game's message reaching this game's teacher: the event still goes out, carrying none.
    struct TOtherGameMsg final : TGameMsg {
        // Derives from TGameMsg but not from TTestGameMsg, so HandleEvent accepts it while the
        // teacher's own message type does not match.
        TOtherGameMsg() : TGameMsg(1, 3, 1, kGameMsgNoMove) {}
    };
    TTeacher& t = Make(2);
    SetState(kTeacherPlayer1Turn);
    t.HandleEvent(TOtherGameMsg());
    ASSERT_EQ(vom.Queue().Count(), 1);
    EXPECT_EQ(vom.Queue().At(0)->mKind, kEventKindPayload);
    EXPECT_EQ(vom.Queue().At(0)->mId, kPT2PClickBackground);
    // The kind says payload, yet there is none. A reader of such an event has to test the pointer
    // before using it.
    EXPECT_EQ(vom.Queue().At(0)->GetPayload(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// The listener members.

using TPointerMsgNotifier = TNotifierOf<const TTestGameMsg*>; // as a game whose rules send pointers
using TValueMsgNotifier = TNotifierOf<TTestGameMsg>;          // as one that sends copies
using TEventNotifier = TNotifierOf<const CVOMEvent*>;
using TPlainEventNotifier = TNotifierOf<CVOMPlainEvent>;

// One teacher listens to three notifiers at once, one sending pointers and two sending copies. The
// messages act on a single state: the first starts a game, the second gives the computer the turn,
// the third is its move.
TEST_F(TeacherFixture, MoveMembersPassEveryGamesMessagesToHandleEvent) {
    TTeacher& t = Make(1);
    TPointerMsgNotifier morris;
    TValueMsgNotifier gomoku;
    TValueMsgNotifier mancala;
    t.Listen<kTeacherSink9mmMoves>(morris);
    t.Listen<kTeacherSinkGomokuMoves>(gomoku);
    t.Listen<kTeacherSinkMancalaMoves>(mancala);

    const TTestGameMsg newGame = NewGameMsg();
    morris.Broadcast(&newGame);
    // A notifier of pointers can send null, and the state check below shows that it changes
    // nothing.
    morris.Broadcast(nullptr); // ignored
    EXPECT_EQ(t.State(), kTeacherStarting);
    std::vector<TPostedEvent> posted = TakePosted();
    gomoku.Broadcast(ReplacedMsg(2));
    EXPECT_EQ(t.State(), kTeacherComputerTurn);
    // 77 goes into a field of the test game's message that the teacher has no use for; it is there
    // to be found again in the posted copy.
    mancala.Broadcast(MoveMsg(1, 77));
    EXPECT_EQ(t.State(), kTeacherChildTurn);
    const std::vector<TPostedEvent> more = TakePosted();
    posted.insert(posted.end(), more.begin(), more.end());
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].id, kSGDialog);
    EXPECT_EQ(posted[1].id, kOTOppPlacePiece);
    ASSERT_TRUE(posted[1].hasMessage);
    EXPECT_EQ(posted[1].messageTag, 77); // the game's own field travels with the copy
}

// A game's advice event (kind 8), which copies itself like every event the manager queues.
class TAdviceEvent final : public CVOMEvent {
public:
    TAdviceEvent(int32_t id, int32_t eventClass) : CVOMEvent(kEventKindMancalaAdvice, id, eventClass) {}
    // Builds the copy from the full type, so a caller that holds only a CVOMEvent pointer still
    // gets a complete advice event and not a cut-down base object.
    std::unique_ptr<CVOMEvent> Clone() const override { return std::make_unique<TAdviceEvent>(*this); }
};

// One listener member that passes on events: its number, the prefix of its trace line and whether
// it stops the reminder timer. The clock member, 8, is the one that leaves the timer running.
struct TEventMemberCase {
    int32_t member;
    const char* trace;
    bool stopsTimer;
};

class TeacherEventMembers : public TeacherFixture, public ::testing::WithParamInterface<TEventMemberCase> {
protected:
    // Listen takes the member as a template argument, which must be known at compile time, so the
    // row's number is turned into a call here. Any number outside 4 to 8 connects member 9.
    void Connect(int32_t member, TEventNotifier& notifier) {
        switch (member) {
        case 4: teacher->Listen<4>(notifier); break;
        case 5: teacher->Listen<5>(notifier); break;
        case 6: teacher->Listen<6>(notifier); break;
        case 7: teacher->Listen<7>(notifier); break;
        case 8: teacher->Listen<8>(notifier); break;
        default: teacher->Listen<9>(notifier); break;
        }
    }
};

// Connects the row's member, broadcasts one event and checks that it reaches the queue with its
// kind, id and class unchanged.
TEST_P(TeacherEventMembers, PostTheEventAsItIs) {
    const TEventMemberCase& c = GetParam();
    TTraceLines trace;
    TTeacher& t = Make(1);
    // A new teacher's timer is suspended, so it has to be running first; otherwise the check of
    // stopsTimer would pass for every member that stops it, whatever the member did.
    t.RestartIdleTimer();
    ASSERT_FALSE(t.IdleTimer().IsSuspended());
    TEventNotifier notifier;
    Connect(c.member, notifier);
    EXPECT_NE(t.Sink(c.member), nullptr);

    const TAdviceEvent advice(kCCPlayMovie, kEventClassSpecial);
    notifier.Broadcast(&advice);

    const std::vector<TPostedEvent> posted = TakePosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].kind, kEventKindMancalaAdvice);
    EXPECT_EQ(posted[0].id, kCCPlayMovie);
    EXPECT_EQ(posted[0].eventClass, kEventClassSpecial);
    EXPECT_EQ(t.IdleTimer().IsSuspended(), c.stopsTimer);
    EXPECT_TRUE(trace.Contains(std::string(c.trace) + ": CCPlayMovie"));
    // Events passed on by a member bypass the teacher's own choice, so neither the state nor the
    // chosen event may change.
    EXPECT_EQ(t.State(), kTeacherNoGame);
    EXPECT_EQ(t.ChosenEvent(), kNone);
}

INSTANTIATE_TEST_SUITE_P(Teachers, TeacherEventMembers,
                         ::testing::Values(TEventMemberCase{4, "9mm TEACHER EVENT", true},
                                           TEventMemberCase{5, "Gomoku TEACHER EVENT", true},
                                           TEventMemberCase{6, "Mancala TEACHER EVENT", true},
                                           TEventMemberCase{7, "SPECIAL EVENT", true}, TEventMemberCase{8, "CLOCK EVENT", false},
                                           TEventMemberCase{9, "GAME EVENT", true}),
                         [](const auto& info) { return "Member" + std::to_string(info.param.member); });

TEST_F(TeacherFixture, AnEventMemberTakesEventsByValueToo) {
    TTeacher& t = Make(2);
    TPlainEventNotifier notifier;
    t.Listen<kTeacherSinkGame>(notifier);
    // The event is a temporary that is gone after this statement, so what TakePostedIds finds
    // below must be a copy.
    notifier.Broadcast(CVOMPlainEvent(kXMNoGameInProgress, kEventClassGame));
    EXPECT_EQ(TakePostedIds(), (std::vector<int32_t>{kXMNoGameInProgress}));
}

// A member listens to one notifier at a time. Connections end when the member is connected
// elsewhere, when StopListening is called and when the teacher is destroyed.
TEST_F(TeacherFixture, MembersLeaveTheirNotifiers) {
    TTeacher& t = Make(1);
    TValueMsgNotifier first;
    TValueMsgNotifier second;
    TEventNotifier advice;
    t.Listen<kTeacherSinkMancalaMoves>(first);
    t.Listen<kTeacherSinkMancalaTeaching>(advice);
    EXPECT_EQ(first.ListenerCount(), 1);

    // Connecting the member again moves it.
    t.Listen<kTeacherSinkMancalaMoves>(second);
    EXPECT_EQ(first.ListenerCount(), 0);
    EXPECT_EQ(second.ListenerCount(), 1);
    // The first notifier has no listener left, so a message that would start a game has no effect.
    first.Broadcast(NewGameMsg());
    EXPECT_EQ(t.State(), kTeacherNoGame);

    t.StopListening(kTeacherSinkMancalaMoves);
    EXPECT_EQ(second.ListenerCount(), 0);
    EXPECT_EQ(t.Sink(kTeacherSinkMancalaMoves), nullptr);
    t.StopListening(0); // no such member
    t.StopListening(10);

    // The advice member was never disconnected, so the count of 0 below shows that destroying the
    // teacher does it.
    teacher.reset();
    board.mTeacher = nullptr;
    EXPECT_EQ(advice.ListenerCount(), 0);
}

// Covers the opposite order of destruction: the notifier goes out of scope while the member is
// still connected to it.
TEST_F(TeacherFixture, ANotifierGoingFirstLeavesTheMemberHarmless) {
    TTeacher& t = Make(1);
    {
        TValueMsgNotifier rules;
        t.Listen<kTeacherSinkGomokuMoves>(rules);
    }
    // The sink outlives its notifier and merely has none left, so disconnecting it afterwards
    // touches no dead object.
    EXPECT_EQ(t.Sink(kTeacherSinkGomokuMoves)->NotifierCount(), 0);
    t.StopListening(kTeacherSinkGomokuMoves);
}

} // namespace
