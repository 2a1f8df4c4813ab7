/*
 * Keeps the stone counts and turn state of a Mancala game and plays moves by its rules. An
 * accepted move only switches the state to distributing; the stones then travel in small steps,
 * each planned by NextStep and carried out by ApplyTransition, through a hand slot that holds
 * those in transit. StepOnce sends one step at a time through TryMove, which broadcasts it, while
 * instant mode runs them all silently in RunSowing. PassTurn ends a sowing by naming the next
 * player or the end of the game.
 */
#include "games/mancala/MancalaPosition.h"

namespace {

// Has to lie outside the range from kMancalaDistLift to kMancalaCaptureDrop, which NextStep takes
// to mean a sowing in progress.
constexpr int32_t kNoSowing = 6;

// Clears a flag when the scope ends, also when a listener throws.
class FlagReset {
public:
    explicit FlagReset(int32_t& flag) : mFlag(flag) {}
    ~FlagReset() { mFlag = 0; }
    FlagReset(const FlagReset&) = delete;
    FlagReset& operator=(const FlagReset&) = delete;

private:
    int32_t& mFlag;
};

int32_t OpponentOf(int32_t player) { return player == 1 ? 2 : 1; }

} // namespace

const char* MancalaStateName(int32_t state) {
    switch (state) {
    case kMancalaPlayer1ToMove: return "Player 1 Move";
    case kMancalaPlayer2ToMove: return "Player 2 Move";
    case kMancalaGameOver: return "Game Over";
    case kMancalaDistributing: return "Distributing";
    default: return "";
    }
}

class TMancalaPosition::QuietScope {
public:
    // A counter rather than a flag, so nested scopes stay quiet until the outermost one ends.
    explicit QuietScope(TMancalaPosition& position) : mPosition(position) { ++mPosition.mQuiet; }
    ~QuietScope() { --mPosition.mQuiet; }
    QuietScope(const QuietScope&) = delete;
    QuietScope& operator=(const QuietScope&) = delete;

private:
    TMancalaPosition& mPosition;
};

TMancalaPosition::TMancalaPosition() { Reset(); }

// The notifier base starts afresh, so the copy has none of the other position's listeners, and
// moves tried on it are not reported to them.
TMancalaPosition::TMancalaPosition(const TMancalaPosition& other) : TMancalaMsgNotifier() {
    Reset();
    QuietScope quiet(*this);
    Assign(other);
}

void TMancalaPosition::Reset() {
    mStepKind = kNoSowing;
    mState = kMancalaPlayer1ToMove;
    mInternalStep = 0;
    for (int32_t location = 0; location < kMancalaBoardLocations; ++location)
        mCounts[location] = static_cast<int8_t>(mStonesPerPit);
    mCounts[kMancalaStore1] = 0;
    mCounts[kMancalaStore2] = 0;
    mCounts[kMancalaHand] = 0;
    mCounts[kSentinel] = -1;
    mFresh = 1;
}

void TMancalaPosition::NewGame() {
    mBusy = 0;
    Reset();
    NotifyPositionEvent(kMancalaMsgNewGame, 0);
}

void TMancalaPosition::Assign(const TMancalaPosition& other) {
    if (&other == this)
        return;
    // The sower, cursor and step kind are not copied. A new copy taken in the middle of a sowing
    // therefore has no step to continue with, and StepOnce or RunSowing settles its turn.
    mState = other.mState;
    mStonesPerPit = other.mStonesPerPit;
    mInstant = other.mInstant;
    mFresh = other.mFresh;
    mCounts = other.mCounts;
    mBusy = 0;
    mInternalStep = 0;
    if (mQuiet == 0)
        NotifyPositionEvent(kMancalaMsgPositionReplaced, 0);
}

void TMancalaPosition::SetPosition(const TMancalaPosition& other) {
    {
        // Assign is silenced so that exactly one message goes out below, even when a position is
        // set to itself or an outer quiet scope is active.
        QuietScope quiet(*this);
        Assign(other);
    }
    NotifyPositionEvent(kMancalaMsgPositionReplaced, 0);
}

void TMancalaPosition::SetUp(const std::array<int32_t, kMancalaBoardLocations>& counts, int32_t state) {
    // Counts are narrowed to 8 bits, so each must fit in -128 to 127. No message is sent from
    // here.
    for (int32_t location = 0; location < kMancalaBoardLocations; ++location)
        mCounts[location] = static_cast<int8_t>(counts[location]);
    mCounts[kMancalaHand] = 0;
    mCounts[kSentinel] = -1;
    mState = state;
    EndSowing();
    mSower = 0;
    mInternalStep = 0;
}

bool TMancalaPosition::CheckMove(const TMancalaMove& move, int32_t player, int32_t& classCode, int32_t& resultCode) {
    classCode = kMancalaMsgRefused;
    resultCode = kMancalaLegal;

    // StepOnce raises this flag just before its TryMove. It is good for one check and skips the
    // tests below, which would refuse a step offered from outside.
    if (mInternalStep) {
        mInternalStep = 0;
        if (move.IsStep())
            classCode = move.kind;
        return true;
    }

    if (move.IsNoMove()) {
        resultCode = kMancalaNoMove;
        return false;
    }
    if (move.IsStep()) {
        resultCode = kMancalaStepOffered;
        return false;
    }

    if (mState == kMancalaGameOver) {
        resultCode = kMancalaGameIsOver;
        return false;
    }
    if (mState == kMancalaDistributing) {
        resultCode = kMancalaSowingUnderWay;
        return false;
    }
    if (mState != kMancalaPlayer1ToMove && mState != kMancalaPlayer2ToMove) {
        resultCode = kMancalaNobodyMoves;
        return false;
    }
    const int32_t toMove = mState;
    // Player 0 stands for whoever is to move.
    if (player == 0)
        player = toMove;
    if (player != toMove) {
        resultCode = kMancalaNotYourTurn;
        return false;
    }

    const int32_t ownStore = MancalaOwnStore(player);
    const int32_t opponentStore = MancalaOwnStore(OpponentOf(player));
    // The stores are tested before the general range and ownership, so a click on one gets its own
    // result code.
    if (move.from == ownStore) {
        resultCode = kMancalaOwnStore;
    } else if (move.from == opponentStore) {
        resultCode = kMancalaOpponentStore;
    } else if (move.from < 0 || move.from >= kMancalaBoardLocations) {
        resultCode = kMancalaOffBoard;
    } else if (MancalaOwner(move.from) != player) {
        resultCode = kMancalaNotOwnPit;
    } else if (mCounts[move.from] < 1) {
        resultCode = kMancalaEmptyPit;
    } else {
        classCode = kMancalaMsgMoveAccepted;
        return true;
    }
    return false;
}

bool TMancalaPosition::TryMove(const TMancalaMove& move, int32_t player, TMancalaGameMsg* out) {
    // mBusy stays set during the broadcast, so a listener that tries a move from inside its
    // notification is turned away without a message.
    if (mBusy) {
        // A step flagged by a nested StepOnce must not let the next outside test pass.
        mInternalStep = 0;
        return false;
    }
    mBusy = 1;
    FlagReset busyReset(mBusy);

    TMancalaGameMsg message(mState, kMancalaMsgRefused, player, kGameMsgNoMove, move);
    const bool legal = CheckMove(move, player, message.mClassCode, message.mResultCode);
    const bool applied = legal && ApplyTransition(move);
    // The message was built with the state before the move; listeners need the one after it.
    // Refusals are broadcast as well.
    message.mState = mState;
    Broadcast(message);
    if (out)
        *out = message;
    // Cleared after the broadcast, so listeners to the first move still find the position fresh.
    if (applied)
        mFresh = 0;
    return applied;
}

void TMancalaPosition::StepOnce() {
    if (mState != kMancalaDistributing || mBusy)
        return;
    if (mInstant) {
        RunSowing();
        TryMove(TMancalaMove::Empty(), mSower); // the refusal carries the new state
        return;
    }
    TMancalaMove step;
    // Planning already advances the cursor and step kind, so a planned step must be applied before
    // the next is planned.
    NextStep(step);
    if (!step.IsStep()) {
        // Nothing left to sow (a position copied in the middle of a sowing): settle the turn
        // instead of leaving the board stepping forever.
        EndSowing();
        PassTurn(mSower);
        TryMove(TMancalaMove::Empty(), mSower);
        return;
    }
    mInternalStep = 1;
    TryMove(step, mSower);
}

int32_t TMancalaPosition::GetWinner() const {
    if (mState != kMancalaGameOver)
        return 0;
    // Stones left in a row count for its owner. With 20 in store 1 and an empty row, against 23 in
    // store 2 and 5 in its row, player 2 wins 28 to 20. A result of 0 means a tie or a game still
    // running.
    int32_t total1 = 0;
    int32_t total2 = 0;
    for (int32_t location = 0; location <= kMancalaStore1; ++location)
        total1 += mCounts[location];
    for (int32_t location = kMancalaFirstPit2; location <= kMancalaStore2; ++location)
        total2 += mCounts[location];
    if (total1 > total2)
        return 1;
    if (total2 > total1)
        return 2;
    return 0;
}

void TMancalaPosition::NotifyPositionEvent(int32_t classCode, int32_t player) {
    Broadcast(TMancalaGameMsg(mState, classCode, player, kGameMsgNoMove, TMancalaMove::Empty()));
}

int32_t TMancalaPosition::SideToMove() const {
    return (mState == kMancalaPlayer1ToMove || mState == kMancalaPlayer2ToMove) ? mState : 0;
}

int32_t TMancalaPosition::Count(int32_t location) const {
    return (location >= 0 && location <= kMancalaHand) ? mCounts[location] : 0;
}

int32_t TMancalaPosition::RowTotal(int32_t player) const {
    const int32_t first = player == 1 ? kMancalaFirstPit1 : kMancalaFirstPit2;
    int32_t total = 0;
    for (int32_t pit = first; pit < first + 6; ++pit)
        total += mCounts[pit];
    return total;
}

// Any location outside the board and hand maps to the spare sentinel slot, so a bad index cannot
// write outside the array.
int32_t TMancalaPosition::Slot(int32_t location) { return (location >= 0 && location <= kMancalaHand) ? location : kSentinel; }

void TMancalaPosition::EndSowing() {
    mCursor = kMancalaNoLocation;
    mStepKind = kNoSowing;
}

void TMancalaPosition::NextStep(TMancalaMove& out) {
    out = TMancalaMove::Empty();
    const bool sowing = mStepKind >= kMancalaDistLift && mStepKind <= kMancalaCaptureDrop;
    if (!sowing || mCursor < 0 || mCursor >= kMancalaBoardLocations)
        return;

    switch (mStepKind) {
    case kMancalaDistLift:
        out.MakeStep(kMancalaDistLift, mCursor, mCounts[mCursor]);
        // The cursor moves on before the first drop, so sowing starts in the place after the
        // lifted pit.
        mCursor = MancalaNextLocation(mCursor);
        mStepKind = kMancalaDistDrop;
        break;

    case kMancalaDistDrop: {
        // The opponent's store is skipped.
        if ((mCursor == kMancalaStore1 && mSower != 1) || (mCursor == kMancalaStore2 && mSower == 1))
            mCursor = MancalaNextLocation(mCursor);
        out.MakeStep(kMancalaDistDrop, mCursor, 1);
        // The hand still includes the stone being dropped by this step, so a count above 1 means
        // more will follow.
        if (mCounts[kMancalaHand] > 1) {
            mCursor = MancalaNextLocation(mCursor);
            break;
        }
        // The last stone: it captures only in an empty pit of the sower's row facing stones.
        const bool landsEmpty = mCounts[mCursor] == 0;
        // The counts are those before this last drop, which is why an empty landing pit reads 0
        // here.
        const bool ownPit = MancalaOwner(mCursor) == mSower && mSower != 0;
        if (landsEmpty && ownPit && mCounts[MancalaOpposite(mCursor)] >= 1)
            mStepKind = kMancalaCaptureLift;
        else
            EndSowing();
        break;
    }

    case kMancalaCaptureLift:
        out.MakeStep(kMancalaCaptureLift, mCursor, mCounts[mCursor]);
        // The capture lifts twice. The first pass takes the stone that just landed and crosses to
        // the opposite pit; the second takes that pit's stones and heads for the sower's store.
        // With 5 stones opposite, the hand holds 1, then 6, and the final drop moves all 6.
        if (MancalaOwner(mCursor) == mSower) {
            mCursor = MancalaOpposite(mCursor);
        } else {
            mStepKind = kMancalaCaptureDrop;
            mCursor = MancalaOwnStore(mSower);
        }
        break;

    case kMancalaCaptureDrop:
        out.MakeStep(kMancalaCaptureDrop, mCursor, mCounts[kMancalaHand]);
        EndSowing();
        break;
    }
}

bool TMancalaPosition::ApplyTransition(const TMancalaMove& move) {
    if (mState == kMancalaPlayer1ToMove || mState == kMancalaPlayer2ToMove) {
        // Accepting a move changes no counts by itself: the lift is the first step of the sowing.
        // In instant mode the whole sowing is finished before this call returns.
        mSower = mState;
        mState = kMancalaDistributing;
        mStepKind = kMancalaDistLift;
        mCursor = move.IsNoMove() ? kMancalaNoLocation : move.from;
        if (mInstant)
            RunSowing();
        return true;
    }
    if (mState != kMancalaDistributing)
        return false;

    int32_t next = 0;
    // NextStep has already ended the sowing when it planned the last drop, which is how that drop
    // is recognised. `next` is the player treated as having just moved: if player 1 ends in the
    // own store it is 2, and PassTurn(2) gives player 1 another turn.
    if (move.kind == kMancalaDistDrop && mStepKind == kNoSowing)
        next = move.to == MancalaOwnStore(mSower) ? OpponentOf(mSower) : mSower;
    // The turn can pass before the counts change, because this drop goes from hand to store and
    // leaves both row totals as they are.
    if (move.kind == kMancalaCaptureDrop)
        PassTurn(mSower);

    const int32_t to = move.IsNoMove() ? kSentinel : Slot(move.to);
    const int32_t from = move.IsNoMove() ? kSentinel : Slot(move.from);
    mCounts[to] = static_cast<int8_t>(mCounts[to] + move.count);
    mCounts[from] = static_cast<int8_t>(mCounts[from] - move.count);

    // This waits for the counts, since the last stone may land in an otherwise empty row and keep
    // the game going.
    if (next != 0)
        PassTurn(next);
    return true;
}

void TMancalaPosition::PassTurn(int32_t mover) {
    // Either row being empty ends the game, whoever moved; the other row's stones stay where they
    // are for GetWinner to count.
    if (RowTotal(1) == 0 || RowTotal(2) == 0)
        mState = kMancalaGameOver;
    else
        mState = mover == 1 ? kMancalaPlayer2ToMove : kMancalaPlayer1ToMove;
}

void TMancalaPosition::RunSowing() {
    // PassTurn changes the state and so ends the loop, either within ApplyTransition after the
    // last step or below when no step can be planned.
    while (mState == kMancalaDistributing) {
        TMancalaMove step;
        NextStep(step);
        if (!step.IsStep()) {
            EndSowing();
            PassTurn(mSower);
            break;
        }
        ApplyTransition(step);
    }
}
