#pragma once
// What the characters read of the open game: the current board (BoardLink.h: a game in progress,
// the board leaving its screen, the player to move, the teacher's state), the open game module's
// two-player option, and the move fields of a game's message. The board-game framework provides
// them: its board and its game module register themselves for their lifetimes, and the games'
// messages derive from the move-field views. Everything reads as "no game" while nothing is
// registered. Main thread only.

#include "entities/BoardLink.h"
#include "platform/base/Seam.h"

#include <cstdint>

class CVOMEvent;

// The open game module, as the characters read it.
class TCharacterModuleLink {
public:
    virtual ~TCharacterModuleLink() = default;
    // The two-player value of the module's options record (non-zero: two players).
    virtual int32_t TwoPlayerOption() const = 0;
};
TCharacterModuleLink* CurrentCharacterModule();
TCharacterModuleLink* SetCurrentCharacterModule(TCharacterModuleLink* module);
using ScopedCharacterModule = platform::ScopedSeam<&SetCurrentCharacterModule>;

// The teacher's state through the current board; kTeacherStateNoBoard without one.
int32_t CurrentTeacherState();
// The open module's two-player option is set (false without a module).
bool IsTwoPlayerGame();
// A board exists and its game is in progress.
bool IsGameInProgress();
// A board exists and is leaving its screen.
bool IsBoardLeaving();
// Two-player play: the two-player option is set and a game is in progress.
bool IsTwoPlayerPlay();
// The player to move on the current board; 1 without a board.
int32_t CurrentBoardPlayer();

// The move fields of a Nine Men's Morris message that the Face reads.
class T9mmMoveFields {
public:
    virtual int32_t MoveDestination() const = 0; // a board point
    virtual int32_t MovePhase() const = 0;       // 0: the move itself
protected:
    ~T9mmMoveFields() = default;
};
// The move fields of a Mancala message that the movers read.
class TMancalaMoveFields {
public:
    virtual int32_t MoveFromPit() const = 0;
    virtual int32_t MoveKind() const = 0; // 0 and 2: moves without a pit of their own
protected:
    ~TMancalaMoveFields() = default;
};
// The fields of the event's payload, or null when the event is missing, carries no payload or
// carries another game's message.
const T9mmMoveFields* NineMensMorrisMoveOf(const CVOMEvent* event);
const TMancalaMoveFields* MancalaMoveOf(const CVOMEvent* event);
