#pragma once
// The computer-player driver base: the 50 ms task that lets the computer play its side. Each
// game's driver implements Run and keeps to the protocol below, with the helpers the base gives.
// The latest driver made is the current driver (board undo drops its ready move); a driver
// clears the current-driver global when it goes while the global still names it.
//
// Protocol, every 50 ms (Run answers 1: the task stays):
// 1. Nothing while inactive, or while the current board blocks (the screen is animating).
// 2. While thinking: a busy search sets search-was-busy; otherwise thinking ends, may-think is set.
// 3. May-think and the side to move is one the computer plays: play time = now + the game's delay,
//    the thinking cursor (1081), the move is chosen; with a move: move-ready, ready side, thinking
//    and may-think cleared; without one the arrow cursor (32512) again.
// 4. A ready move whose play time has passed: move-ready cleared, the arrow cursor, the board
//    plays the move for the ready side; in a one-player game may-think is cleared (the board sets
//    it again on the child's move) unless the rules give the same side another move.
// RunProtocol carries these steps out through the game's hooks; a game may call it from Run.
//
// The choice of step 3 runs on the worker (SearchWorker.h) so that the screen keeps moving and
// answering meanwhile: BeginChoice hands the game's ChooseMove to the worker after PrepareChoice
// has given the search a copy of the position, and the ticks that follow take the outcome
// (FinishChoice) with the play time counted from the tick that began it. A game message, a
// deactivated side or the driver's end cancels a running choice (CancelChoice): it stops at once,
// its move is never taken, and the next tick may choose again.
// Main thread only, apart from ChooseMove and StopRequested on the worker.

#include <cstdint>

#include "engine/stage/Task.h"
#include "framework/SearchWorker.h"

inline constexpr int32_t kComputerPlayerInterval = 50;
// The program's thinking cursor and the arrow.
inline constexpr int32_t kThinkingCursorId = 1081;
inline constexpr int32_t kArrowCursorId = 32512;

class TComputerPlayerDriver : public TListedTask {
public:
    // A 50 ms task, not suspended, owned by its list, in the world's player list; may-think 1, the
    // rest 0; becomes the current driver.
    TComputerPlayerDriver();
    // Leaves its list; clears the current driver when it names this one. A game's destructor
    // must have cancelled a running choice (CancelChoice) before its own members go.
    ~TComputerPlayerDriver() override;

    int32_t Run() override = 0;

    // Activating a side: may-think 1, thinking 0, search-was-busy 0, the side's flag 1.
    // Deactivating: may-think, thinking, search-was-busy and the side's flag cleared.
    // A game's driver may add its own flags to clear.
    virtual void ActivateSide(int16_t side);
    virtual void DeactivateSide(int16_t side);
    // True when the computer plays the side (1 or 2).
    bool PlaysSide(int16_t side) const { return side == 1 ? mSide1 != 0 : side == 2 ? mSide2 != 0 : false; }

    // The steps above over the hooks below; always 1.
    int32_t RunProtocol();
    // A move was announced: search-was-busy cleared; with an adviser to hear the move first the
    // driver is thinking and the search waits for it, otherwise it may think at once and the arrow
    // cursor shows.
    void OnMoveAnnounced(bool adviserFirst);
    // The board's busy report: busy makes the driver inactive; idle active again, and a search the
    // adviser held back may start. Other codes change nothing.
    void OnBoardBusyReport(int32_t code);
    // Step 3 alone: with may-think set and a side the computer plays to move, the play time, the
    // thinking cursor and the choice; while a choice runs, only whether it has finished.
    void ChooseWhenSideToMove();

    // What became of a choice on the worker.
    enum class TChoice { Running, Move, NoMove };
    // Starts choosing for `side` on the worker (PrepareChoice first); under a test's clock the
    // choice has finished when it returns (see SearchWorker.h).
    TChoice BeginChoice(int16_t side);
    // Running while the worker still chooses; otherwise the outcome (EndChoice done, the move kept
    // by the game for Move). NoMove without a choice.
    TChoice FinishChoice();
    // Stops a running choice and drops it (EndChoice done); nothing without one.
    void CancelChoice();
    bool IsChoosing() const { return mWorker.IsBusy(); }
    int16_t ChoosingSide() const { return mChoosingSide; }
    // The side of the last choice that finished.
    int16_t ChosenSide() const { return mLastChoiceSide; }
    // Read by ChooseMove on the worker: the choice must stop (any thread).
    bool StopRequested() const { return mWorker.StopRequested(); }
    const std::atomic<bool>& StopFlag() const { return mWorker.StopFlag(); }
    // Step 4 up to the move: once the ready move's play time is reached, move-ready cleared, the
    // arrow cursor and PlayMove for the ready side; true when it was played. What may-think
    // becomes after the move is the caller's.
    bool PlayReadyMove();
    // Tells the test channel that the computer played for `side` and whose move comes next (the
    // same side: another move is to come). PlayReadyMove does; a game playing its move itself too.
    void ReportMovePlayed(int16_t side);

    // Hooks RunProtocol calls.
    // Non-zero while the screen animates (the current board's BlocksRandomActions); 0 without one.
    virtual int32_t IsBlocked();
    // 1 while the search of the current thinking still runs.
    virtual int32_t IsSearchBusy() { return 0; }
    // The side to move (1 or 2; 0 for none).
    virtual int16_t SideToMove() = 0;
    // The delay in ms between choosing and playing a move (the start delay here).
    virtual int32_t MoveDelay() { return mStartDelay; }
    // Main thread, before the worker starts: the game's search gets a copy of the position, so
    // that ChooseMove touches nothing the main thread changes meanwhile.
    virtual void PrepareChoice(int16_t /*side*/) {}
    // Chooses the move for the side; true when one results (the game keeps it). On the worker:
    // it uses only what PrepareChoice gave it and stops soon once StopRequested.
    virtual bool ChooseMove(int16_t side) = 0;
    // Main thread, once the choice has finished or was cancelled: the search is the main
    // thread's again (the live position back in place).
    virtual void EndChoice(int16_t /*side*/) {}
    // Plays the kept move for the side.
    virtual void PlayMove(int16_t side) = 0;
    // 1 when the game has one player (may-think is then cleared after the move).
    virtual int32_t IsOnePlayerGame() { return 1; }
    // 1 when the rules give the side that just moved another move (may-think is set again).
    virtual int32_t SideMovesAgain(int16_t /*side*/) { return 0; }

    int32_t mMayThink = 1;
    int32_t mThinking = 0;
    int32_t mActive = 0;
    int32_t mSearchWasBusy = 0;
    int32_t mSide1 = 0;
    int32_t mSide2 = 0;
    int32_t mMoveReady = 0;
    int32_t mReadySide = 0;
    uint32_t mPlayTime = 0;  // timeGetTime after which the ready move is played
    int32_t mStartDelay = 0; // ms, set per level by the game

private:
    TSearchWorker mWorker;
    int16_t mChoosingSide = 0;
    int16_t mLastChoiceSide = 0;
    bool mChoiceFound = false; // written by the worker, read after it has been joined
};

// The latest driver made that still exists, or null.
TComputerPlayerDriver* CurrentComputerPlayerDriver();
// Forgets the current driver (tests, with no driver alive).
void ResetComputerPlayerDriverGlobal();
