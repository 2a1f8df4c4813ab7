#pragma once
// The Mancala rule book: two rows of six pits and a store at each player's right-hand end, 3 to 7
// stones per pit at the start, sowing counter-clockwise into the own store but past the
// opponent's, an extra turn when the last stone falls into the own store, capture of the facing
// pit when it falls into an empty pit of the own row, and the end of the game as soon as either
// row is empty (the stones left in a row count for its owner).
//
// A move is played as a series of visible steps. TryMove of a player's move broadcasts class 6 and
// leaves the position in state 12 (distributing); each StepOnce then applies and broadcasts one
// step (lift 7, drop 8, capture lift 9, capture drop 10) until the step that ends the sowing sets
// state 1, 2 or 3. With the instant flag set a move is sown completely inside TryMove without step
// messages (replays and analysis copies).
//
// The position is the one notifier of the game's moves: every accepted or refused attempt, every
// step, new game and replaced position reaches all listeners before the call returns. A TryMove or
// StepOnce made by a listener during such a broadcast is refused silently (no message, no change).
// Main thread only. Nothing here throws on an illegal move: refusals are result codes.

#include <array>
#include <cstdint>

#include "engine/foundation/Notifier.h"
#include "games/mancala/MancalaGameMsg.h"
#include "games/mancala/MancalaMove.h"

using TMancalaMsgNotifier = TNotifierOf<TMancalaGameMsg>;
using TMancalaMsgListener = TListenerOf<TMancalaGameMsg>;

class TMancalaPosition : public TMancalaMsgNotifier {
public:
    static constexpr int32_t kCountSlots = 30;
    static constexpr int32_t kSentinel = kMancalaNoLocation; // receives the no-op arithmetic
    static constexpr int32_t kMinStonesPerPit = 3;
    static constexpr int32_t kMaxStonesPerPit = 7;

    // 3 stones per pit, state 1, no sowing under way (cursor 28, step kind 6, sower 0). No broadcast.
    TMancalaPosition();
    // Copies counts, state, stones per pit and the instant and fresh flags quietly; the copy has
    // its own, empty set of listeners and starts with no sowing under way.
    TMancalaPosition(const TMancalaPosition& other);
    // Assign: broadcasts class 5 to this position's listeners unless quiet.
    TMancalaPosition& operator=(const TMancalaPosition& other) {
        Assign(other);
        return *this;
    }

    // The start position without broadcast: every pit holds stonesPerPit, stores and hand 0,
    // state 1, fresh. The sowing cursor and the sower are left as they are.
    void Reset();
    // Reset, then class 4 to the listeners.
    void NewGame();
    // Takes state, stones per pit, the instant and fresh flags and the counts of `other` (not its
    // sowing fields: positions are copied and replaced only between moves), then broadcasts class 5
    // unless quiet.
    void Assign(const TMancalaPosition& other);
    // Assign without its broadcast, then one class 5 broadcast with result code 1 (the history's
    // replay uses it).
    void SetPosition(const TMancalaPosition& other);

    // The legality test, without broadcast. classCode becomes 6 (or the step's kind for the
    // position's own steps) when the move is accepted, else stays 3 with the refusal in resultCode.
    // A player of 0 stands for the side to move.
    bool CheckMove(const TMancalaMove& move, int32_t player, int32_t& classCode, int32_t& resultCode);
    // Test, apply, broadcast (refusals too, as class 3). `out`, when given, receives the message.
    // Returns whether the move was applied; false at once, without a message, when re-entered
    // from a listener.
    bool TryMove(const TMancalaMove& move, int32_t player, TMancalaGameMsg* out = nullptr);
    // In state 12: produces, applies and broadcasts the next sowing step. Nothing otherwise, and
    // nothing when called from a listener during a broadcast (the step is kept for the next call).
    // With the instant flag the rest of the sowing is done at once and the new state is reported
    // by the refusal of the empty move. A copy taken during a sowing (which has no sowing
    // registers) ends it the same way instead of stepping forever.
    void StepOnce();

    // 0 unless the game is over; then the side with more stones in its pits and store (0 for a draw).
    int32_t GetWinner() const;
    // The facing pit, 28 for none.
    static int32_t Opposite(int32_t location) { return MancalaOpposite(location); }
    // Broadcasts {current state, classCode, result code 1, player, the empty move}.
    void NotifyPositionEvent(int32_t classCode, int32_t player);

    // 1 in state 1, 2 in state 2, otherwise 0.
    int32_t SideToMove() const;
    int32_t State() const { return mState; }
    // Stones at a location 0-14 (14 is the hand); 0 for anything else.
    int32_t Count(int32_t location) const;
    // The 14 stone counts of the board, by location (read only).
    const int8_t* Counts() const { return mCounts.data(); }
    // Stones in one player's six pits (store excluded).
    int32_t RowTotal(int32_t player) const;

    int32_t StonesPerPit() const { return mStonesPerPit; }
    // The game module writes 3-7 before a new game; other values are kept as given.
    void SetStonesPerPit(int32_t stones) { mStonesPerPit = stones; }
    bool IsInstant() const { return mInstant != 0; }
    void SetInstant(bool instant) { mInstant = instant ? 1 : 0; }
    // Set by a reset, cleared by the first applied move or step.
    bool IsFresh() const { return mFresh != 0; }

    // Places stones and sets the state directly, without broadcast (editors of positions and
    // tests). Counts are 0-13; the hand is emptied and any sowing under way is dropped.
    void SetUp(const std::array<int32_t, kMancalaBoardLocations>& counts, int32_t state);

    // The sowing machine's registers, for inspection.
    int32_t StepKind() const { return mStepKind; }
    int32_t Cursor() const { return mCursor; }
    int32_t Sower() const { return mSower; }

private:
    // Raises `quiet` for the scope, so that Assign does not broadcast.
    class QuietScope;

    void NextStep(TMancalaMove& out);
    bool ApplyTransition(const TMancalaMove& move);
    void PassTurn(int32_t mover);
    void RunSowing();
    void EndSowing();
    // The location a step's arithmetic works on; anything outside 0-14 becomes the sentinel.
    static int32_t Slot(int32_t location);

    std::array<int8_t, kCountSlots> mCounts{};
    int32_t mStepKind = 6; // 7-10, or 6 when no sowing is under way
    int32_t mCursor = kMancalaNoLocation;
    int32_t mSower = 0;
    int32_t mInternalStep = 0; // the next CheckMove belongs to the position's own step
    int32_t mFresh = 0;
    int32_t mState = kMancalaPlayer1ToMove;
    int32_t mStonesPerPit = 3;
    int32_t mInstant = 0;
    int32_t mBusy = 0;  // re-entry guard of TryMove
    int32_t mQuiet = 0; // while non-zero, Assign does not broadcast
};
