#pragma once
// The current board as the VINs see it: while it answers that idle actions are blocked, no VIN
// starts one. The board-game framework's board derives from this and registers itself for its
// lifetime. With no board registered, idle actions count as blocked.

#include "platform/base/Seam.h"

#include <cstdint>

// The teacher's states as the characters read them through the current board (0: no board).
enum : int32_t {
    kTeacherStateNoBoard = 0,
    kTeacherStateNoGame = 1,
    kTeacherStateStarting = 2,
    kTeacherStateFinished = 3,
    kTeacherStateChildTurn = 4,
    kTeacherStateOpponentTurn = 5,
    kTeacherStatePlayer1Turn = 6,
    kTeacherStatePlayer2Turn = 7,
};

class TBoardLink {
public:
    virtual ~TBoardLink() = default;
    // Nonzero while no idle action may start.
    virtual int32_t BlocksRandomActions() = 0;

    // What the characters read of the open game (CharacterGameState.h). A board that does not say
    // has no game running.
    virtual int32_t GameInProgressFlag() { return 0; }
    // Set once the board has announced its game state on leaving its screen.
    virtual int32_t IsLeavePending() { return 0; }
    // The player to move, 1 or 2.
    virtual int16_t CurrentPlayer() { return 1; }
    // The board's teacher's state (kTeacherState...).
    virtual int32_t TeacherState() { return kTeacherStateNoGame; }
};

// The current board, or null.
TBoardLink* CurrentBoardLink();
// Registers (or, with null, clears) the current board, not owned. Returns the previous one.
TBoardLink* SetCurrentBoardLink(TBoardLink* board);
using ScopedBoardLink = platform::ScopedSeam<&SetCurrentBoardLink>;
