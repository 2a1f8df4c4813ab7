/*
 * Runs one game of stones on a board: TryMove tests an attempt with CheckMove, lets ApplyMove
 * change the board, then announces the outcome, legal or refused. ApplyMove looks for a win only
 * through the stone it has just placed, so it relies on the position having had no earlier five.
 * States 1 and 2 double as side numbers, which lets CheckMove compare a side with the state
 * directly. mBusy is raised for the length of a TryMove, so that a listener cannot play a second
 * move inside the first.
 */
#include "games/gomoku/GomokuPosition.h"

const char* GomokuSlotKindName(int32_t kind) {
    switch (kind) {
    case kGomokuSlotOffBoard: return "Nonsense Move";
    case kGomokuSlotOnBoard: return "Normal Move";
    case kGomokuSlotUnset: return "Empty Move";
    default: return "Unknown Move";
    }
}

const char* GomokuStateName(int32_t state) {
    switch (state) {
    case kGomokuSide1ToMove: return "Player 1 Move";
    case kGomokuSide2ToMove: return "Player 2 Move";
    case kGomokuGameOver: return "Game Over";
    default: return "No Game";
    }
}

int32_t TGomokuSlot::Set(int32_t x, int32_t y) {
    if (x >= 0 && x < kGomokuMaxLines && y >= 0 && y < kGomokuMaxLines) {
        mX = x;
        mY = y;
        mKind = kGomokuSlotOnBoard;
        return 1;
    }
    // A failed Set overwrites the old point too, so a reused slot cannot keep its last valid
    // coordinates. Set(19, 3) leaves (28, 28, 0), which is not equal to None(), whose kind is 2.
    mX = kGomokuNoSlot;
    mY = kGomokuNoSlot;
    mKind = kGomokuSlotOffBoard;
    return 0;
}

TGomokuPosition::TGomokuPosition() { Reset(); }

// The copy starts with an empty notifier of its own, so moves tried on it do not reach the
// listeners of the original.
TGomokuPosition::TGomokuPosition(const TGomokuPosition& other) { Assign(other); }

TGomokuPosition& TGomokuPosition::operator=(const TGomokuPosition& other) {
    Assign(other);
    return *this;
}

void TGomokuPosition::SetSize(int32_t n) { mSize = n >= kGomokuMinSize && n <= kGomokuMaxLines ? n : kGomokuDefaultSize; }

void TGomokuPosition::Reset() {
    mState = kGomokuSide1ToMove;
    // The whole 19 x 19 array is cleared, not just the lines in use, so no stone of a larger board
    // can turn up after a size change.
    for (auto& column : mCells)
        for (auto& cell : column)
            cell = 0;
    mWinner = 0;
    // Side 1 moves first and so needs the odd stone: size 5 gives 25 - 12 = 13 and 12, size 16
    // gives 128 each. The counts depend on mSize, so the size must be set before this runs.
    mStonesLeft1 = StartingStones(mSize, 1);
    mStonesLeft2 = StartingStones(mSize, 2);
}

void TGomokuPosition::Assign(const TGomokuPosition& other) {
    if (&other == this)
        return;
    mState = other.mState;
    mSize = other.mSize;
    mWinner = other.mWinner;
    mStonesLeft1 = other.mStonesLeft1;
    mStonesLeft2 = other.mStonesLeft2;
    for (int x = 0; x < kGomokuMaxLines; ++x)
        for (int y = 0; y < kGomokuMaxLines; ++y)
            mCells[x][y] = other.mCells[x][y];
    // A copy made during an announcement must not inherit the raised counter, as no guard would
    // ever lower it there and TryMove on the copy would refuse every move.
    mBusy = 0;
}

void TGomokuPosition::NewGame() {
    mBusy = 0;
    Reset();
    // Sent after the reset, so a listener that queries the position already sees the empty board
    // and side 1 to move.
    NotifyPositionEvent(kGomokuMsgNewGame, 0);
}

void TGomokuPosition::SetPosition(const TGomokuPosition& saved) {
    Assign(saved);
    NotifyPositionEvent(kGomokuMsgPositionReplaced, 0);
}

void TGomokuPosition::NotifyPositionEvent(int32_t classCode, int32_t player) {
    Broadcast(TGomokuGameMsg(mState, classCode, player, kGomokuResultOk, TGomokuSlot::None()));
}

void TGomokuPosition::Broadcast(const TGomokuGameMsg& message) { mNotifier.Broadcast(message); }

// Any side other than 1 counts as side 2 in both terms. On size 5 with 10 stones left, side 1 has
// played 13 - 10 = 3.
int32_t TGomokuPosition::StonesPlayed(int32_t side) const { return StartingStones(mSize, side) - StonesLeft(side); }

int32_t TGomokuPosition::CheckMove(const TGomokuSlot& slot, int32_t side, int32_t* classCode, int32_t* result) const {
    // The first test that matches decides the code, so an occupied slot tried after the end
    // reports 4, not 22. The board test must stay ahead of the cell lookup, which would otherwise
    // index with unchecked coordinates.
    int32_t code = kGomokuResultOk;
    const int32_t kind = slot.Kind();
    if (kind == kGomokuSlotOffBoard || kind == kGomokuSlotUnset)
        code = kGomokuResultOffBoard;
    else if (kind != kGomokuSlotOnBoard)
        code = kGomokuResultNoGame;
    else if (!IsOnBoard(slot.X(), slot.Y()))
        code = kGomokuResultOffBoard;
    else if (mState == kGomokuGameOver)
        code = kGomokuResultGameOver;
    else if (mState != kGomokuSide1ToMove && mState != kGomokuSide2ToMove)
        code = kGomokuResultNoGame;
    else if (side != 0 && side != mState)
        code = kGomokuResultWrongSide;
    else if (mCells[slot.X()][slot.Y()] != 0)
        code = kGomokuResultOccupied;

    if (result)
        *result = code;
    if (classCode)
        *classCode = code == kGomokuResultOk ? kGomokuMsgStonePlaced : kGomokuMsgRefused;
    return code == kGomokuResultOk ? 1 : 0;
}

int32_t TGomokuPosition::TryMove(const TGomokuSlot& slot, int32_t side, TGomokuGameMsg* message) {
    if (mBusy != 0)
        return 0;
    ++mBusy;
    // The counter must drop even when a listener throws, or the position would refuse every
    // later move in silence. A listener that starts a new game or installs a position clears it
    // meanwhile; it must not then go below zero, which would refuse every later move just the same.
    struct BusyGuard {
        int32_t& busy;
        ~BusyGuard() {
            if (busy > 0)
                --busy;
        }
    } guard{mBusy};
    // Starts as a refusal; CheckMove then overwrites class and result. The side goes in as the
    // caller gave it, so 0 is not turned into 1 or 2.
    TGomokuGameMsg attempt(mState, kGomokuMsgRefused, side, kGomokuResultOffBoard, slot);
    int32_t placed = 0;
    if (CheckMove(slot, side, &attempt.mClassCode, &attempt.mResultCode))
        placed = ApplyMove(slot);
    // Listeners get the state after the move: a stone of side 1 is announced with state 2, or with
    // 3 when it ended the game.
    attempt.mState = mState;
    Broadcast(attempt);
    // Filled from the local message, so it still describes this attempt if a listener has started
    // another game meanwhile.
    if (message)
        *message = attempt;
    return placed;
}

int32_t TGomokuPosition::ApplyMove(const TGomokuSlot& slot) {
    int32_t mark;
    int32_t next;
    int32_t* counter;
    if (mState == kGomokuSide1ToMove) {
        mark = 1;
        next = kGomokuSide2ToMove;
        counter = &mStonesLeft1;
    } else if (mState == kGomokuSide2ToMove) {
        mark = 2;
        next = kGomokuSide1ToMove;
        counter = &mStonesLeft2;
    } else {
        return 0;
    }
    // Callers are meant to check first, but a no-slot or off-board value must never index past
    // the cells, and an occupied cell must never be overwritten.
    if (slot.Kind() != kGomokuSlotOnBoard || !IsOnBoard(slot.X(), slot.Y()))
        return 0;
    const int32_t x = slot.X();
    const int32_t y = slot.Y();
    if (mCells[x][y] != 0)
        return 0;

    mCells[x][y] = static_cast<uint8_t>(mark);
    --*counter;
    // Needs the stone already in its cell, since CountRun takes the colour from there. The win is
    // tested before the full board, so a last stone that makes five wins instead of drawing.
    if (IsFiveAt(x, y)) {
        mWinner = mark;
        mState = kGomokuGameOver;
    } else if (mStonesLeft1 + mStonesLeft2 == 0) {
        mWinner = 0;
        mState = kGomokuGameOver;
    } else {
        mState = next;
    }
    return 1;
}

// Adds the runs on both sides of the stone along four axes. The stone itself is not counted, hence
// 4 and not 5: filling the gap in two stones, gap, two stones gives 2 + 2. The cell must hold a
// stone, because an empty one would match its empty neighbours.
int32_t TGomokuPosition::IsFiveAt(int32_t x, int32_t y) const {
    static constexpr int32_t kDirections[4][2] = {{0, 1}, {1, 0}, {1, 1}, {1, -1}};
    for (const auto& d : kDirections)
        if (CountRun(x, y, d[0], d[1]) + CountRun(x, y, -d[0], -d[1]) >= 4)
            return 1;
    return 0;
}

int32_t TGomokuPosition::CountRun(int32_t x, int32_t y, int32_t dx, int32_t dy) const {
    if (!IsOnBoard(x, y))
        return 0;
    const uint8_t colour = mCells[x][y];
    int32_t count = 0;
    // The bounds test comes first and guards the cell read. dx and dy must not both be 0, or the
    // loop would never leave its start.
    for (x += dx, y += dy; IsOnBoard(x, y) && mCells[x][y] == colour; x += dx, y += dy)
        ++count;
    return count;
}
