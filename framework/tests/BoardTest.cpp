// The board base: busy reports and the deferred command, undo and redo, the board's part of the
// saved game, suspend and resume, the no-input timer, the leave during reactions, and the board's
// hold on the current-board globals and on its queued work.

#include "framework/tests/support/BoardFixture.h"
#include "framework/tests/support/ReadingErrors.h"

#include "entities/EnumIds.h"
#include "framework/BoardMessage.h"
#include "framework/LevelRecord.h"
#include "platform/base/DebugPrint.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace board_testing;

namespace {

// Compares whole entries, not parts of them, so "undo 2 1" has to match exactly.
bool Has(const TCalls& calls, const std::string& call) { return std::find(calls.begin(), calls.end(), call) != calls.end(); }

// Collects the traced lines while it lives.
class TTraces {
public:
    TTraces()
            : mWas(platform::IsTraceEnabled()),
              mSink([this](platform::TraceChannel, const std::string& line) { lines.push_back(line); }) {
        platform::SetTraceEnabled(true);
    }
    // The body runs before the members are destroyed, so tracing returns to its earlier setting
    // while the sink is still in place.
    ~TTraces() { platform::SetTraceEnabled(mWas); }
    // Counts lines that contain the text. A line with the text in it twice still counts once.
    int32_t Count(const std::string& text) const {
        return int32_t(
            std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
    }
    // Declared before mSink, whose callback writes here: the vector is built first and destroyed
    // last.
    std::vector<std::string> lines;

private:
    bool mWas;
    platform::ScopedTraceSink mSink;
};

class BoardTest : public BoardFixture {};

// ---- busy reports and deferred commands --------------------------------------------------------

TEST_F(BoardTest, OnlyIdleAndBusyAreStoredAndBroadcast) {
    Install();
    MakeBoard();
    for (int32_t code : {1, 2, 3, 0, 2})
        board->SetVOMState(code);
    // Of the reports 1, 2, 3, 0, 2 the 1 and the 0 get through. The last 2 leaves the state idle.
    EXPECT_EQ(busy.codes, (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(board->GetVOMState(), kVOMStateIdle);
    board->SetVOMState(kVOMStateBusy);
    board->SetVOMState(kVOMStateSpecialEnded);
    EXPECT_EQ(board->GetVOMState(), kVOMStateBusy) << "a Special end does not count as idle";
}

TEST_F(BoardTest, TheDeferredCommandWaitsForTheIdleReportThenRunsOnce) {
    // One deferred command with the places where its effect can show: a message to the main
    // window, an entry in the log, or the command left as it was.
    struct Case {
        int32_t command;
        std::vector<std::string> posted; // to the main window
        std::string call;                // what the board, module or scene was asked ("" none)
        int32_t left;                    // the command afterwards
    };
    const std::vector<Case> cases = {
        {kBoardCommandQuit, {"exit"}, "", 0},
        {kBoardCommandMainMenu, {"MMOD"}, "", 0},
        {kBoardCommandAdult, {"ADLT"}, "", 0},
        {kBoardCommandNewGame, {}, "new game", 0},
        {kBoardCommandOptions, {}, "options panel", 0},
        {7, {}, "game command 7", 0},
        {8, {}, "game command 8", 0},
        {9, {}, "game command 9", 0},
        {4, {}, "", 4},   // unknown: stays
        {42, {}, "", 42}, // unknown: stays
    };
    Install();
    MakeBoard();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        calls.clear();
        board->mDeferredCommand = c.command;
        // Each of these reports leaves the command waiting, the end of a Special included; the
        // Step gives wrongly started work the time to appear.
        for (int32_t code : {kVOMStateBusy, kVOMStateSpecialStarted, kVOMStateSpecialEnded}) {
            board->SetVOMState(code);
            Step(50);
            EXPECT_EQ(board->mDeferredCommand, c.command) << "nothing runs while busy (report " << code << ")";
        }
        EXPECT_TRUE(Posted().empty());
        board->SetVOMState(kVOMStateIdle);
        // Checked before the Step: the command is cleared within the idle report, although part of
        // its effect arrives later from the frame list or the message queue.
        EXPECT_EQ(board->mDeferredCommand, c.left);
        Step(50); // the new game's frame task, the options panel's posted command
        EXPECT_EQ(Posted(), c.posted);
        if (!c.call.empty()) {
            EXPECT_EQ(std::count(calls.begin(), calls.end(), c.call), 1) << "exactly once";
        }
        board->SetVOMState(kVOMStateIdle);
        Step(50);
        // Posted() hands over what has gathered since it was last asked, so the messages checked
        // above do not count again here.
        EXPECT_TRUE(Posted().empty()) << "a second idle report runs nothing more";
        // The unknown commands 4 and 42 are still stored at this point.
        board->mDeferredCommand = 0;
        board->ResumeEverything(); // the options panel suspended everything
    }
}

TEST_F(BoardTest, CommandZeroReArmsThePendingTeacherReminder) {
    Install();
    MakeBoard();
    teacher->RestartIdleTimer(); // no game: the 40 s reminder is pending
    ASSERT_TRUE(teacher->HasPendingIdleEvent());
    // Suspended by hand to stand for the time after a reminder. The busy report must leave it so,
    // and the idle report releases it because no command is waiting.
    teacher->IdleTimer().SetSuspended(true); // as after a reminder
    board->SetVOMState(kVOMStateBusy);
    EXPECT_TRUE(teacher->IdleTimer().IsSuspended());
    board->SetVOMState(kVOMStateIdle);
    EXPECT_FALSE(teacher->IdleTimer().IsSuspended());
}

// ---- undo and redo -----------------------------------------------------------------------------

TEST_F(BoardTest, UndoOfTheMoveThatEndedAOnePlayerGameDropsItsResultAndTheReadyMove) {
    Install();
    MakeBoard();
    board->mPlayerCount = 1;
    board->InitializePlayers(0); // the computer plays side 2
    board->mCurrentPlayer = 2;
    board->gameOver = 1;
    board->mGameInProgress = 0;
    // The newest result is the lowest bit. Undo shifts it out, 0b010 to 0b001, and recording the
    // loss again shifts a 0 in, giving 0b010 once more.
    module->record.resultBits = 0b010;
    // The board is not handed this driver and finds it as the current one. A move it has ready
    // belongs to the position before the undo, so the undo has to clear the flag.
    TIdleDriver driver;
    driver.mMoveReady = 1;
    // The history's answer is the player to move afterwards, and the board takes it as its current
    // player.
    history.undoAnswer = 1;
    calls.clear();

    board->UndoMove();

    EXPECT_EQ(driver.mMoveReady, 0);
    EXPECT_EQ(module->record.resultBits, 0b001);
    EXPECT_TRUE(Has(calls, "undo 2 1")) << "the current player and whether the computer plays it";
    EXPECT_EQ(board->mCurrentPlayer, 1);
    EXPECT_EQ(board->mGameInProgress, 1);
    // Worked out anew from the player who has the turn: that is now 1, and the computer plays side
    // 2.
    EXPECT_EQ(board->mComputersTurn, 0);
    EXPECT_TRUE(Has(calls, "notify teacher"));
    EXPECT_TRUE(Queued().empty()) << "no turn event with one player";

    // Redo of it records the result again: the child lost.
    board->mCurrentPlayer = 1;
    history.redoAnswer = 2;
    board->winner = 2;
    calls.clear();
    board->RedoMove();
    // The teacher is told before the result is recorded, and the whole list is compared so that
    // this order is held.
    EXPECT_EQ(calls, (TCalls{"redo 1 0", "notify teacher", "record result 0"}));
    EXPECT_EQ(module->record.resultBits, 0b010);
    EXPECT_EQ(board->mGameInProgress, 0);
    // The redo gives the turn to player 2, the computer's side, yet the value stays 0 because the
    // game is over.
    EXPECT_EQ(board->mComputersTurn, 0);
}

TEST_F(BoardTest, RedoOfAWinRecordsAWinAndAnOpenGameRecordsNothing) {
    Install();
    MakeBoard();
    board->mPlayerCount = 1;
    board->InitializePlayers(1); // the computer plays side 1
    board->gameOver = 1;
    // The winner is compared with the computer's side and not with a fixed player: with the
    // computer on side 1, a win of side 2 is the child's and is recorded as 1.
    board->winner = 2;
    board->RedoMove();
    EXPECT_TRUE(Has(calls, "record result 1"));

    calls.clear();
    board->gameOver = 0;
    // The game is open now, so no result may be recorded. Giving the turn to player 1 makes it the
    // computer's.
    history.redoAnswer = 1;
    board->mCurrentPlayer = 2;
    board->RedoMove();
    EXPECT_FALSE(Has(calls, "record result 0"));
    EXPECT_FALSE(Has(calls, "record result 1"));
    EXPECT_EQ(board->mComputersTurn, 1) << "player 1 is the computer's side";
}

TEST_F(BoardTest, UndoWithoutAnyDriverAndWithAnOpenGameKeepsTheResults) {
    Install();
    MakeBoard();
    board->mPlayerCount = 1;
    board->InitializePlayers(0);
    module->record.resultBits = 0b011;
    // No driver is current in this test, so the undo has to skip the ready move without touching a
    // null pointer.
    ASSERT_EQ(CurrentComputerPlayerDriver(), nullptr);
    board->UndoMove();
    // The game is still open, so the newest bit belongs to an earlier game and must not be
    // dropped.
    EXPECT_EQ(module->record.resultBits, 0b011);
    EXPECT_FALSE(Has(calls, "drop result"));
}

TEST_F(BoardTest, TwoPlayerUndoAndRedoPostTheTurnEventOfThePlayerWhoLostTheTurn) {
    struct Case {
        bool redo;
        int16_t before;
        int16_t after;
        // The event names the player who had the turn before the call, so 1->2 gives player 1's
        // event. If the turn stays with the same player, as in 2->2, nothing is queued.
        std::vector<int32_t> queued;
    };
    const std::vector<Case> cases = {
        {false, 1, 2, {kCM2PTurnCompletePlayer1}}, {false, 2, 1, {kCM2PTurnCompletePlayer2}}, {false, 2, 2, {}},
        {true, 1, 2, {kCM2PTurnCompletePlayer1}},  {true, 2, 1, {kCM2PTurnCompletePlayer2}},  {true, 1, 1, {}},
    };
    Install();
    MakeBoard();
    module->record.twoPlayer = 1;
    board->mPlayerCount = 2;
    board->InitializePlayers(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.redo ? "redo " : "undo ") + std::to_string(c.before) + "->" + std::to_string(c.after));
        // Empties the queue of the last row's event, so that Queued() shows this row's alone.
        vom->Flush();
        board->mCurrentPlayer = c.before;
        history.undoAnswer = history.redoAnswer = c.after;
        c.redo ? board->RedoMove() : board->UndoMove();
        EXPECT_EQ(board->mCurrentPlayer, c.after);
        EXPECT_EQ(Queued(), c.queued);
        if (!c.queued.empty()) {
            EXPECT_EQ(vom->Queue().At(0)->mClass, kEventClassSpecial);
        }
    }
}

// ---- the board's part of the saved game --------------------------------------------------------

TEST_F(BoardTest, BoardBytesRoundTrip) {
    Install();
    MakeBoard();
    board->mPlayerCount = 1;
    board->InitializePlayers(1);
    board->mGameInProgress = 1;
    board->mComputersTurn = 1;
    // Player 2 has the move although the computer plays side 1 and the turn is marked as its own.
    // The mismatch shows whether the values are stored as they are or worked out from each other.
    board->mCurrentPlayer = 2;
    history.moves = {5, -3, 17};
    std::vector<uint8_t> bytes;
    {
        TGameBytesWriter writer(bytes);
        board->SaveBoard(writer);
    }
    // The numbers are stored low byte first. The history begins with a four-byte count, 3, and
    // then has two bytes for each move, so -3 becomes 0xFD 0xFF. Together that makes 4 + 4 + 6 +
    // 10 = 24 bytes.
    const std::vector<uint8_t> want = {1, 0, 2, 0,                           // header
                                       1, 0, 0, 0,                           // player 1 is the computer
                                       1, 0, 1, 0, 2, 0,                     // in progress, computer's turn, player
                                       3, 0, 0, 0, 5, 0, 0xFD, 0xFF, 17, 0}; // the history
    EXPECT_EQ(bytes, want);

    // Read back into a fresh board of a one-player game.
    board.reset();
    // Emptied so that the moves checked below can come from the bytes alone.
    history.moves.clear();
    calls.clear();
    MakeBoard();
    board->mPlayerCount = 1;
    TGameBytesReader reader(bytes, "board");
    board->LoadBoard(reader);
    // The players are set up first, with the word taken from the bytes. The turn values that
    // follow must replace whatever that set-up put there.
    EXPECT_EQ(calls.front(), "players 1");
    EXPECT_EQ(board->mComputerSide, 1) << "the computer plays side 1 and moves first";
    EXPECT_EQ(board->mGameInProgress, 1);
    EXPECT_EQ(board->mComputersTurn, 1);
    EXPECT_EQ(board->mCurrentPlayer, 2);
    EXPECT_EQ(history.moves, (std::vector<int16_t>{5, -3, 17}));
    // Nothing may be left over: unread bytes would mean that loading and saving disagree about the
    // layout.
    EXPECT_EQ(reader.BytesLeft(), 0u);
}

TEST_F(BoardTest, WithoutPlayersTheFirstWordIsZero) {
    Install();
    MakeBoard();
    std::vector<uint8_t> bytes;
    TGameBytesWriter writer(bytes);
    board->SaveBoard(writer);
    // Guards the slice below, which would run past the end of a shorter vector.
    ASSERT_GE(bytes.size(), 8u);
    // Bytes 4 to 7 follow the header and say whether player 1 is the computer. With no players
    // there is no one to ask, and 0 is written.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 4, bytes.begin() + 8), (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST_F(BoardTest, ACurrentPlayerOtherThanOneOrTwoIsDamagedContent) {
    Install();
    MakeBoard();
    // One below the range, one above it, and the value that reads as -1 in a signed 16-bit number.
    for (uint16_t player : {0, 3, 0xFFFF}) {
        SCOPED_TRACE(player);
        // The player stands at bytes 12 and 13, low byte first, so 3 is stored as 3, 0. The rest
        // is well formed, with an empty history, which leaves the player as the one reason to
        // refuse.
        std::vector<uint8_t> bytes = {1, 0, 2, 0, 0, 0, 0, 0, 1, 0, 0, 0, uint8_t(player), uint8_t(player >> 8), 0, 0, 0, 0};
        // A valid value that differs from all three in the bytes, so an assignment made before the
        // check would be noticed.
        board->mCurrentPlayer = 1;
        TGameBytesReader reader(bytes, "board");
        EXPECT_EQ(framework_testing::ReadingError([&] { board->LoadBoard(reader); }), "refused value");
        EXPECT_EQ(board->mCurrentPlayer, 1) << "nothing taken from the damaged part";
    }
}

// ---- suspend, resume and the no-input timer ----------------------------------------------------

TEST_F(BoardTest, SuspendFlushesTheCVOMAndStopsTheFourListsResumeStartsThemAgain) {
    Install();
    MakeBoard();
    TTraces traces;
    // Gives the queue something to lose, so that its being empty afterwards proves the flush.
    vom->PostEvent(CVOMPlainEvent(kBAClickBoard, kEventClassGame));
    board->SuspendEverything();
    EXPECT_TRUE(ListsSuspended());
    EXPECT_TRUE(vom->Queue().IsEmpty()) << "flushed";
    EXPECT_EQ(traces.Count("CBoard::SuspendEverything():  Everything suspended."), 1);
    board->ResumeEverything();
    EXPECT_TRUE(ListsRunning());
    EXPECT_EQ(traces.Count("CBoard::ResumeEverything():  Everything resumed."), 1);
}

TEST_F(BoardTest, AfterThreeMinutesWithoutInputEverythingFreezesUntilTheNextInput) {
    Install();
    MakeBoard();
    TTraces traces;
    const char* expired = "CBoard::OnNoInputTimerExpired():  No user input; therefore, everything suspended.";
    // Three minutes are 180000 ms: this stops 100 ms short of them and the next step goes 100 ms
    // past.
    Step(179900);
    EXPECT_TRUE(ListsRunning());
    Step(200);
    EXPECT_TRUE(ListsSuspended());
    EXPECT_EQ(traces.Count(expired), 1);

    Step(600000); // ten more minutes: the timer's own list is suspended, so it stays silent
    EXPECT_EQ(traces.Count(expired), 1);
    EXPECT_TRUE(ListsSuspended());

    // The input has to do two things after a freeze, start the lists again and set the count back
    // to zero. The steps below repeat the same limits to check the second.
    board->OnUserInput();
    EXPECT_TRUE(ListsRunning());
    Step(179900);
    EXPECT_TRUE(ListsRunning()) << "the count started again at the input";
    Step(200);
    EXPECT_TRUE(ListsSuspended());
    EXPECT_EQ(traces.Count(expired), 2);
}

TEST_F(BoardTest, InputBeforeTheTimeoutOnlyRestartsTheCount) {
    Install();
    MakeBoard();
    Step(170000);
    board->OnUserInput();
    // 340 s have passed in all, more than the three minutes, but no single stretch without input
    // was longer than 170 s.
    Step(170000);
    EXPECT_TRUE(ListsRunning());
    board->SuspendEverything(); // a save prompt, not the timer
    board->OnUserInput();
    EXPECT_TRUE(ListsSuspended()) << "input resumes only what the timer froze";
    board->ResumeEverything();
}

// ---- leaving -----------------------------------------------------------------------------------

TEST_F(BoardTest, ALeaveDuringReactionsSwitchesOnlyAfterTheLastResponse) {
    Install();
    MakeBoard();
    // Two characters answer the leave one after the other, 1 s each.
    for (int32_t id : {1, 2}) {
        characters.push_back(std::make_unique<TReactingVIN>(id, &entities));
        characters.back()->Answer(kXMNoGameInProgress, 500 + id, id);
        characters.back()->Attach(vom.get(), anim, 0, 0, 0, 0, 0);
    }
    // The event posted below says that no game is in progress, so this answer must stay unused.
    characters[0]->Answer(kXMGameInProgress, 601); // not this game's state
    // The module's leave flow: the board announces its state, then its command is the main menu.
    EXPECT_EQ(board->mLeavePending, 0);
    board->PostGameStateEvent();
    board->mDeferredCommand = kBoardCommandMainMenu;
    EXPECT_EQ(board->mLeavePending, 1);
    EXPECT_EQ(board->IsLeavePending(), 1) << "what the characters read";
    EXPECT_EQ(Queued(), (std::vector<int32_t>{kXMNoGameInProgress}));

    // Long enough for the event to reach the characters and for the first answer to make the board
    // busy.
    Step(100);
    ASSERT_EQ(board->GetVOMState(), kVOMStateBusy);
    // 1600 ms in all: the first answer of 1 s is over and the second has begun. The command has to
    // wait through the change from one character to the other, when no idle report may slip in.
    Step(1500);
    EXPECT_EQ(characters[0]->completed, 1);
    EXPECT_EQ(characters[1]->completed, 0);
    EXPECT_TRUE(Posted().empty()) << "the second character is still answering";
    EXPECT_EQ(board->mDeferredCommand, kBoardCommandMainMenu);
    // At 3100 ms both answers are over. The idle report after the last one runs the stored command
    // and clears it.
    Step(1500);
    EXPECT_EQ(characters[1]->completed, 1);
    EXPECT_EQ(Posted(), (std::vector<std::string>{"MMOD"}));
    EXPECT_EQ(board->mDeferredCommand, kBoardCommandNone);
}

TEST_F(BoardTest, TheGameStateEventSaysWhetherAGameIsInProgress) {
    Install();
    MakeBoard();
    board->mGameInProgress = 1;
    board->PostGameStateEvent();
    board->mGameInProgress = 0;
    board->PostGameStateEvent();
    // Both events stay in the queue in the order of posting; the later one does not replace the
    // earlier.
    EXPECT_EQ(Queued(), (std::vector<int32_t>{kXMGameInProgress, kXMNoGameInProgress}));
    EXPECT_EQ(vom->Queue().At(0)->mClass, kEventClassGame);
}

// ---- globals and queued work -------------------------------------------------------------------

TEST_F(BoardTest, TheCurrentBoardIsClearedOnlyWhileItNamesTheBoardGoingAway) {
    Install();
    MakeBoard();
    EXPECT_EQ(CurrentBoard(), board.get());
    // The cast gives the address of the TBoardLink part, which need not be the address of the
    // board itself.
    EXPECT_EQ(CurrentBoardLink(), static_cast<TBoardLink*>(board.get()));
    // Keeps the first board alive while the second registers, so that two boards exist when the
    // older one is destroyed. Its destructor has to compare before it clears.
    auto older = std::move(board);
    MakeBoard(); // a second board replaces the registration
    older.reset();
    EXPECT_EQ(CurrentBoard(), board.get()) << "the older board must not clear the newer one";
    EXPECT_EQ(CurrentBoardLink(), static_cast<TBoardLink*>(board.get()));
    board.reset();
    EXPECT_EQ(CurrentBoard(), nullptr);
    EXPECT_EQ(CurrentBoardLink(), nullptr);
}

TEST_F(BoardTest, ABoardDeletedWithMessagesPendingCancelsThem) {
    Install();
    MakeBoard();
    board->PostBoardMessage(kBoardMessageCloseVideo);
    board->PostBoardMessage('CMH9');
    // A call that does not belong to the board: it makes the queue's count 3 while the board's own
    // stays at 2, and it must survive the board's deletion.
    TDeferredCall* other = new TDeferredCommand(nullptr, 1);
    other->Post();
    ASSERT_EQ(board->PendingMessageCount(), 2);
    ASSERT_EQ(gDeferredCalls.Count(), 3);
    board.reset();
    EXPECT_EQ(gDeferredCalls.Count(), 1) << "only the board's own messages leave the queue";
    RunDeferredCalls(); // would reach the deleted board if any were left
    EXPECT_TRUE(gDeferredCalls.IsEmpty());
}

TEST_F(BoardTest, MessagesThatRanNoLongerCountAsPending) {
    Install();
    MakeBoard();
    board->PostBoardMessage('XXXX');
    EXPECT_EQ(board->PendingMessageCount(), 1);
    RunDeferredCalls();
    EXPECT_EQ(board->PendingMessageCount(), 0);
    // A code the board does not know is answered with 0. Having run it still took it off the
    // pending count above.
    EXPECT_EQ(board->HandleBoardMessage('XXXX'), 0);
}

// ---- the end of a game and new options ---------------------------------------------------------

struct BoardEndGameCase {
    const char* name;
    int32_t playerCount;
    // 1 puts the computer on side 1 and the child on side 2; 0 is the other way round.
    int32_t playerOneIsComputer; // InitializePlayers' word
    uint16_t resultBits;
    // The winning side, or 0 for a draw.
    int32_t winner;
    const char* recorded; // the module's call, or "" for none
    // Goes by the winning side and not by who plays it, except when the child's win completes the
    // level.
    int32_t teacherCode;
};

TEST_F(BoardTest, EndGameRecordsOnePlayerResultsAndTellsTheTeacher) {
    // The first two rows differ in the earlier results alone. From 0 the win gives 0b001 and the
    // plain code for side 1; from 0b001 it gives 0b011, a second win in a row, and the code for a
    // completed level.
    const BoardEndGameCase cases[] = {
        {"child wins", 1, 0, 0, 1, "record result 1", kTeacherSide1Won},
        {"child's win completes the level", 1, 0, 0b001, 1, "record result 1", kTeacherLevelComplete},
        {"computer wins", 1, 0, 0, 2, "record result 0", kTeacherSide2Won},
        {"child on side 2 wins", 1, 1, 0, 2, "record result 1", kTeacherSide2Won},
        {"draw is a loss", 1, 0, 0, 0, "record result 0", kTeacherDraw},
        {"two players record nothing", 2, 0, 0, 2, "", kTeacherSide2Won},
    };
    Install();
    MakeBoard();
    for (const BoardEndGameCase& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        teacher->gameOverResults.clear();
        // A fresh record for each row, since the result written by the row before would otherwise
        // count towards completing the level.
        module->record = TLevelRecord{};
        module->record.resultBits = c.resultBits;
        board->mPlayerCount = c.playerCount;
        board->InitializePlayers(c.playerOneIsComputer);
        board->mCurrentPlayer = 2;
        board->EndGame(c.winner);
        // Both possible entries are checked in each row, so a wrong result is caught as well as a
        // missing one, and the row with two players must have neither.
        EXPECT_EQ(Has(calls, "record result 0"), std::string(c.recorded) == "record result 0");
        EXPECT_EQ(Has(calls, "record result 1"), std::string(c.recorded) == "record result 1");
        EXPECT_EQ(teacher->gameOverResults, std::vector<int32_t>{c.teacherCode});
        EXPECT_EQ(board->mGameInProgress, 0);
        // Player 2 had the turn when the game ended, so the turn passes to 1. This is the same for
        // a win, a loss or a draw.
        EXPECT_EQ(board->mCurrentPlayer, 1) << "the other player moves first next";
    }
}

TEST_F(BoardTest, NewOptionsClearTheGameAndTakeThePlayerCountFromTheRecord) {
    Install();
    MakeBoard();
    board->TakeNewOptions(TLevelRecord{1, 0, 1, 0, 0}); // first option 1, one player
    board->InitializePlayers(1);
    // Values from a game under way, which the change to two children has to clear.
    board->mCurrentPlayer = 2;
    board->mComputersTurn = 1;

    TLevelRecord twoChildren;
    twoChildren.level = 4;
    twoChildren.twoPlayer = 1;
    board->TakeNewOptions(twoChildren);
    EXPECT_EQ(board->LevelRecord(), twoChildren);
    // The first option of the record being replaced, so it has to be read before the new record is
    // stored.
    EXPECT_EQ(board->PreviousFirstOption(), 1);
    EXPECT_EQ(board->mGameInProgress, 0);
    EXPECT_EQ(board->mPlayerCount, 2);
    EXPECT_EQ(board->mTurnOpen, 0) << "two children: the computer's turn stays closed";
    // The second half of the change. It sets the players up for the new count, which takes away
    // the computer's side and gives the move to player 1.
    board->FinishNewOptions();
    EXPECT_EQ(board->mComputerSide, 0);
    EXPECT_EQ(board->mCurrentPlayer, 1);
    EXPECT_EQ(board->mComputersTurn, 0);

    board->TakeNewOptions(TLevelRecord{});
    // The record replaced this time is twoChildren, whose first option was left at 0.
    EXPECT_EQ(board->PreviousFirstOption(), 0);
    EXPECT_EQ(board->mPlayerCount, 1);
    EXPECT_EQ(board->mTurnOpen, 1);
}

} // namespace
