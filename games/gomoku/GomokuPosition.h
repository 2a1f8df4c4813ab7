#pragma once
// Gomoku rules: a square board of N x N lines (N 5..19), two sides placing stones in turn on empty
// intersections ("slots"), five or more in a row wins, a full board is a draw. The position is the
// one notifier of the game's moves: every attempt, new game and replaced position is announced to
// its listeners (board, teacher, advisor, history, computer-player driver) as a TGomokuGameMsg,
// synchronously, before the call that caused it returns. Nothing here draws or plays sound.
// Main thread only.

#include <cstdint>

#include "engine/foundation/Notifier.h"
#include "entities/GameMsg.h"

// The coordinate every "no slot" reads as, and the largest board the cell array holds.
inline constexpr int32_t kGomokuNoSlot = 28;
inline constexpr int32_t kGomokuMaxLines = 19;
inline constexpr int32_t kGomokuMinSize = 5;
inline constexpr int32_t kGomokuDefaultSize = 16;

// What a slot holds.
enum TGomokuSlotKind : int32_t {
    kGomokuSlotOffBoard = 0, // "Nonsense Move"
    kGomokuSlotOnBoard = 1,  // "Normal Move"
    kGomokuSlotUnset = 2,    // "Empty Move"
};

// The position's state; any other value means no game.
enum : int32_t {
    kGomokuSide1ToMove = 1,
    kGomokuSide2ToMove = 2,
    kGomokuGameOver = 3,
};

// Message classes; 4 and 5 are the classes shared by all games (entities/GameMsg.h).
enum : int32_t {
    kGomokuMsgRefused = 3,
    kGomokuMsgNewGame = kGameMsgNewGame,
    kGomokuMsgPositionReplaced = kGameMsgPositionReplaced,
    kGomokuMsgStonePlaced = 6,
};

// Why an attempt was refused (the result code of a class-3 message); 0 for everything else.
enum : int32_t {
    kGomokuResultOk = 0,
    kGomokuResultOffBoard = 1,  // kind 0 or 2, or a coordinate outside 0..N-1
    kGomokuResultWrongSide = 2, // the side given is not the side to move
    kGomokuResultNoGame = 3,    // no game, or a slot of an unknown kind
    kGomokuResultGameOver = 4,
    kGomokuResultOccupied = 22,
};

const char* GomokuSlotKindName(int32_t kind);
const char* GomokuStateName(int32_t state);

// One intersection. x and y read as 28 unless the slot is on the board (kind 1).
class TGomokuSlot {
public:
    TGomokuSlot() = default; // the no-slot value (28, 28, kind 2)
    // Stores the three fields as given, e.g. from a saved move record; no test is made.
    TGomokuSlot(int32_t x, int32_t y, int32_t kind) : mX(x), mY(y), mKind(kind) {}

    static TGomokuSlot None() { return TGomokuSlot(); }
    static TGomokuSlot At(int32_t x, int32_t y) {
        TGomokuSlot slot;
        slot.Set(x, y);
        return slot;
    }

    // Coordinates in 0..18 give an on-board slot and 1; anything else the off-board (28, 28, 0)
    // and 0. The board's size is not consulted: that is TGomokuPosition::CheckMove's test.
    int32_t Set(int32_t x, int32_t y);

    int32_t X() const { return mKind == kGomokuSlotOnBoard ? mX : kGomokuNoSlot; }
    int32_t Y() const { return mKind == kGomokuSlotOnBoard ? mY : kGomokuNoSlot; }
    int32_t Kind() const { return mKind; }
    // The fields as stored, for move records.
    int32_t RawX() const { return mX; }
    int32_t RawY() const { return mY; }

    bool operator==(const TGomokuSlot&) const = default;

private:
    int32_t mX = kGomokuNoSlot;
    int32_t mY = kGomokuNoSlot;
    int32_t mKind = kGomokuSlotUnset;
};

// The notification of every move attempt, new game and replaced position.
class TGomokuGameMsg : public TGameMsg {
public:
    TGomokuGameMsg() : TGameMsg(0, 0, 0, kGomokuResultOffBoard) {}
    TGomokuGameMsg(int32_t state, int32_t classCode, int32_t player, int32_t resultCode, const TGomokuSlot& slot)
            : TGameMsg(state, classCode, player, resultCode), mSlot(slot) {}

    // The attempted slot for classes 3 and 6; the no-slot value for classes 4 and 5.
    TGomokuSlot mSlot;
};

class TGomokuPosition {
public:
    using TMsgNotifier = TNotifierOf<TGomokuGameMsg>;

    TGomokuPosition(); // size 16, a fresh game in state 1
    virtual ~TGomokuPosition() = default;
    // Copies the game, never the listeners (see Assign).
    TGomokuPosition(const TGomokuPosition& other);
    TGomokuPosition& operator=(const TGomokuPosition& other);

    // 5..19 is taken as it is; anything else gives 16. The board is not cleared: follow with
    // NewGame.
    void SetSize(int32_t n);
    // State 1, empty board, no winner, full stone counts. Sends nothing.
    void Reset();
    // Copies state, size, winner, stone counts and cells; busy becomes 0. Listeners stay.
    void Assign(const TGomokuPosition& other);
    // Reset and one class-4 message.
    void NewGame();
    // Assign from a rebuilt position and one class-5 message (undo, redo, load).
    void SetPosition(const TGomokuPosition& saved);
    // Sends {state, class, result 0, player, no slot}.
    void NotifyPositionEvent(int32_t classCode, int32_t player);

    // 1 when the attempt is legal. Either out-pointer may be null; class becomes 6 when legal,
    // else 3 with the refusal code in result.
    int32_t CheckMove(const TGomokuSlot& slot, int32_t side, int32_t* classCode, int32_t* result) const;
    // Checks, places the stone when legal and announces the attempt either way; 1 when a stone was
    // placed. Side 0 means whoever is to move. A call from inside one of this position's
    // announcements returns 0 at once, without a message or a change. The message, when given,
    // receives a copy of what was announced.
    int32_t TryMove(const TGomokuSlot& slot, int32_t side, TGomokuGameMsg* message = nullptr);
    // Places a stone for the side to move, sends nothing. 0 without a change when there is no side
    // to move or the slot is off this board or occupied.
    virtual int32_t ApplyMove(const TGomokuSlot& slot);

    // 1 when the stone at (x, y) stands in a line of five or more of its colour.
    int32_t IsFiveAt(int32_t x, int32_t y) const;
    // Consecutive stones of the colour of (x, y) beyond (x, y) along (dx, dy), inside the board.
    int32_t CountRun(int32_t x, int32_t y, int32_t dx, int32_t dy) const;

    int32_t State() const { return mState; }
    int32_t Size() const { return mSize; }
    int32_t Winner() const { return mWinner; }
    // The stones each side still has; side 1 gets the extra one of an odd board.
    int32_t StonesLeft(int32_t side) const { return side == 1 ? mStonesLeft1 : mStonesLeft2; }
    // The stones a side has placed: its starting count minus its stones left.
    int32_t StonesPlayed(int32_t side) const;
    // The side to move: 1 or 2, else 0 (game over or no game).
    int32_t SideToMove() const { return mState == 1 || mState == 2 ? mState : 0; }
    bool IsOnBoard(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < mSize && y < mSize; }
    // 0 empty, 1 or 2 a stone; 0 outside the cell array.
    uint8_t Cell(int32_t x, int32_t y) const {
        return x >= 0 && y >= 0 && x < kGomokuMaxLines && y < kGomokuMaxLines ? mCells[x][y] : 0;
    }

    TMsgNotifier& Notifier() { return mNotifier; }

    static int32_t StartingStones(int32_t size, int32_t side) {
        return side == 1 ? size * size - size * size / 2 : size * size / 2;
    }

protected:
    void Broadcast(const TGomokuGameMsg& message);

    TMsgNotifier mNotifier;
    int32_t mState = kGomokuSide1ToMove;
    int32_t mSize = kGomokuDefaultSize;
    int32_t mBusy = 0;
    uint8_t mCells[kGomokuMaxLines][kGomokuMaxLines] = {}; // [x][y]
    int32_t mWinner = 0;
    int32_t mStonesLeft1 = 0;
    int32_t mStonesLeft2 = 0;
};
