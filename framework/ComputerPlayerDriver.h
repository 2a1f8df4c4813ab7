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
// Main thread only.

#include <cstdint>

#include "engine/stage/Task.h"

inline constexpr int32_t kComputerPlayerInterval = 50;
// The program's thinking cursor and the arrow.
inline constexpr int32_t kThinkingCursorId = 1081;
inline constexpr int32_t kArrowCursorId = 32512;

class TComputerPlayerDriver : public TListedTask {
public:
    // A 50 ms task, not suspended, owned by its list, in the world's player list; may-think 1, the
    // rest 0; becomes the current driver.
    TComputerPlayerDriver();
    // Leaves its list; clears the current driver when it names this one.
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
    // thinking cursor and the choice.
    void ChooseWhenSideToMove();
    // Step 4 up to the move: once the ready move's play time is reached, move-ready cleared, the
    // arrow cursor and PlayMove for the ready side; true when it was played. What may-think
    // becomes after the move is the caller's.
    bool PlayReadyMove();

    // Hooks RunProtocol calls.
    // Non-zero while the screen animates (the current board's BlocksRandomActions); 0 without one.
    virtual int32_t IsBlocked();
    // 1 while the search of the current thinking still runs.
    virtual int32_t IsSearchBusy() { return 0; }
    // The side to move (1 or 2; 0 for none).
    virtual int16_t SideToMove() = 0;
    // The delay in ms between choosing and playing a move (the start delay here).
    virtual int32_t MoveDelay() { return mStartDelay; }
    // Chooses the move for the side; true when one results (the game keeps it).
    virtual bool ChooseMove(int16_t side) = 0;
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
};

// The latest driver made that still exists, or null.
TComputerPlayerDriver* CurrentComputerPlayerDriver();
// Forgets the current driver (tests, with no driver alive).
void ResetComputerPlayerDriverGlobal();
