/*
 * Lists the moves of a Morris position by running cursors over its points and stopping wherever
 * the rule for that kind of move holds. A generator settles on one enumerator in its constructor,
 * and its post-increment drives Fetch, which runs the subclass's Advance and then stores
 * GetCurrent as the move. The concrete constructors call Fetch themselves, so the first move is
 * ready as soon as the object exists. The walker for one man's targets stands outside that family
 * but stops and resumes its cursors in the same way.
 */
#include "games/morris/T9mmMoveGenerator.h"

namespace {

// Expects 1 or 2; any value other than 1 gives 1.
int32_t OpponentOf(int32_t player) { return player == 1 ? 2 : 1; }

} // namespace

// Does not fetch: Advance is pure virtual here and the subclass cursors do not exist yet, so each
// concrete constructor has to do it.
T9mmMoveEnumerator::T9mmMoveEnumerator(const T9mmPosition& position, int32_t player) : mPosition(position), mPlayer(player) {}

// When the cursors run out mCurrent keeps its previous value, so the valid flag, not the move,
// tells a caller that the walk is over. Calling it again after that changes nothing, because the
// Advance loops all test mValid first.
void T9mmMoveEnumerator::Fetch() {
    Advance();
    if (mValid)
        mCurrent = GetCurrent();
}

// --- placing

T9mmPlaceEnumerator::T9mmPlaceEnumerator(const T9mmPosition& position, int32_t player) : T9mmMoveEnumerator(position, player) {
    Fetch();
}

std::unique_ptr<T9mmMoveEnumerator> T9mmPlaceEnumerator::Clone() const {
    return std::unique_ptr<T9mmMoveEnumerator>(new T9mmPlaceEnumerator(*this));
}

void T9mmPlaceEnumerator::Advance() {
    while (mValid) {
        // The cursor starts at -1, so the first point tested is 0. An occupied point falls through
        // both branches and the loop goes on.
        if (++mTarget > LastPoint())
            mValid = 0;
        else if (mPosition.GetLocation(mTarget) == 0)
            return;
    }
}

T9mmMove T9mmPlaceEnumerator::GetCurrent() const {
    return T9mmMove(mPlayer == 1 ? k9mmHand1 : k9mmHand2, mTarget, k9mmWholeMove);
}

// --- sliding

T9mmSlideEnumerator::T9mmSlideEnumerator(const T9mmPosition& position, int32_t player) : T9mmMoveEnumerator(position, player) {
    Fetch();
}

std::unique_ptr<T9mmMoveEnumerator> T9mmSlideEnumerator::Clone() const {
    return std::unique_ptr<T9mmMoveEnumerator>(new T9mmSlideEnumerator(*this));
}

// Each call resumes one direction past the last move found, so a man with two empty neighbours
// yields two moves in two calls.
void T9mmSlideEnumerator::Advance() {
    while (mValid) {
        // With the starting values -1 and 3, the first step makes the direction 4, which wraps to
        // 0 and brings the source to point 0.
        if (++mDirection > 3) {
            mDirection = 0;
            ++mSource;
        }
        // Must come before the lookups below, which would otherwise be asked for a point past the
        // last one.
        if (mSource > LastPoint()) {
            mValid = 0;
            return;
        }
        if (mPosition.GetLocation(mSource) != mPlayer)
            continue;
        // The missing-neighbour mark is ruled out first, so it never reaches GetLocation as a
        // point.
        const int32_t neighbour = mPosition.GetNeighbours(mSource)[mDirection];
        if (neighbour != k9mmNoLocation && mPosition.GetLocation(neighbour) == 0)
            return;
    }
}

T9mmMove T9mmSlideEnumerator::GetCurrent() const {
    return T9mmMove(mSource, mPosition.GetNeighbours(mSource)[mDirection], k9mmWholeMove);
}

// --- flying

T9mmFlyEnumerator::T9mmFlyEnumerator(const T9mmPosition& position, int32_t player)
        : T9mmMoveEnumerator(position, player), mTarget(static_cast<int16_t>(position.GetMaxPoint())) {
    Fetch();
}

std::unique_ptr<T9mmMoveEnumerator> T9mmFlyEnumerator::Clone() const {
    return std::unique_ptr<T9mmMoveEnumerator>(new T9mmFlyEnumerator(*this));
}

void T9mmFlyEnumerator::Advance() {
    while (mValid) {
        // The target starts at the last point, so the first step wraps at once: with a last point
        // of 23 it becomes 24, then 0, and the source goes from -1 to 0.
        if (++mTarget > LastPoint()) {
            mTarget = 0;
            ++mSource;
        }
        if (mSource > LastPoint()) {
            mValid = 0;
            return;
        }
        // Source and target can never be the same point here, since one must hold the player's man
        // and the other be empty.
        if (mPosition.GetLocation(mSource) == mPlayer && mPosition.GetLocation(mTarget) == 0)
            return;
    }
}

T9mmMove T9mmFlyEnumerator::GetCurrent() const { return T9mmMove(mSource, mTarget, k9mmWholeMove); }

// --- capturing

T9mmCaptureEnumerator::T9mmCaptureEnumerator(const T9mmPosition& position, int32_t player)
        : T9mmMoveEnumerator(position, player) {
    Fetch();
}

std::unique_ptr<T9mmMoveEnumerator> T9mmCaptureEnumerator::Clone() const {
    return std::unique_ptr<T9mmMoveEnumerator>(new T9mmCaptureEnumerator(*this));
}

void T9mmCaptureEnumerator::Advance() {
    const int32_t opponent = OpponentOf(mPlayer);
    while (mValid) {
        if (++mVictim > LastPoint()) {
            mValid = 0;
            return;
        }
        // A man in a mill is spared while the opponent has one outside. With three men in a mill
        // and a fourth apart only the fourth is listed; with just the mill left, all three are.
        if (mPosition.GetLocation(mVictim) == opponent && (!mPosition.IsInMill(mVictim) || mPosition.AllInMills(opponent)))
            return;
    }
}

T9mmMove T9mmCaptureEnumerator::GetCurrent() const {
    // The man goes to the pile of the side that lost it, so player 1 captures into k9mmLost2.
    return T9mmMove(mVictim, mPlayer == 1 ? k9mmLost2 : k9mmLost1, k9mmWholeMove);
}

// --- the generator

T9mmMoveGenerator::T9mmMoveGenerator(const T9mmPosition& position) {
    // A state without a case leaves mEnumerator null, which HasMove and operator++ both treat as
    // having no moves.
    switch (position.GetState()) {
    case k9mmPlayer1Move: mEnumerator = std::make_unique<T9mmSlideEnumerator>(position, 1); break;
    case k9mmPlayer2Move: mEnumerator = std::make_unique<T9mmSlideEnumerator>(position, 2); break;
    case k9mmPlayer1Place: mEnumerator = std::make_unique<T9mmPlaceEnumerator>(position, 1); break;
    case k9mmPlayer1Jump: mEnumerator = std::make_unique<T9mmFlyEnumerator>(position, 1); break;
    case k9mmPlayer1Capture: mEnumerator = std::make_unique<T9mmCaptureEnumerator>(position, 1); break;
    case k9mmPlayer2Place: mEnumerator = std::make_unique<T9mmPlaceEnumerator>(position, 2); break;
    case k9mmPlayer2Jump: mEnumerator = std::make_unique<T9mmFlyEnumerator>(position, 2); break;
    case k9mmPlayer2Capture: mEnumerator = std::make_unique<T9mmCaptureEnumerator>(position, 2); break;
    default: break;
    }
}

T9mmMoveGenerator::T9mmMoveGenerator(const T9mmPosition& position, int32_t player, bool capturing) {
    // The order decides the outcome: a player with men in hand gets placements whatever MayFly
    // would answer.
    if (capturing)
        mEnumerator = std::make_unique<T9mmCaptureEnumerator>(position, player);
    else if (position.GetHand(player) > 0)
        mEnumerator = std::make_unique<T9mmPlaceEnumerator>(position, player);
    else if (position.MayFly(player))
        mEnumerator = std::make_unique<T9mmFlyEnumerator>(position, player);
    else
        mEnumerator = std::make_unique<T9mmSlideEnumerator>(position, player);
}

// The clone carries the cursors and the move already fetched, so both generators go on from the
// same place independently.
T9mmMoveGenerator::T9mmMoveGenerator(const T9mmMoveGenerator& other)
        : mEnumerator(other.mEnumerator ? other.mEnumerator->Clone() : nullptr) {}

T9mmMoveGenerator& T9mmMoveGenerator::operator=(const T9mmMoveGenerator& other) {
    if (&other != this)
        mEnumerator = other.mEnumerator ? other.mEnumerator->Clone() : nullptr;
    return *this;
}

// The returned copy clones the enumerator with its position, so each step pays for a clone even
// when the result is dropped.
T9mmMoveGenerator T9mmMoveGenerator::operator++(int) {
    T9mmMoveGenerator old(*this);
    if (mEnumerator)
        mEnumerator->Fetch();
    return old;
}

// --- one man's targets

T9mmManTargetEnumerator::T9mmManTargetEnumerator(const T9mmPosition& position, int32_t point)
        : mPosition(position), mOwner(static_cast<int16_t>(position.GetLocation(point))), mPoint(point) {
    if (point < 0 || point > position.GetMaxPoint())
        mOwner = 0;
    Advance();
}

T9mmManTargetEnumerator T9mmManTargetEnumerator::operator++(int) {
    T9mmManTargetEnumerator old(*this);
    Advance();
    return old;
}

// In flight mTarget is itself the cursor; otherwise mDirection is the cursor and mTarget only
// holds the result. Either way mTarget means nothing once mValid is 0.
void T9mmManTargetEnumerator::Advance() {
    // An empty point has no owner, so the walk ends before MayFly is asked about a player that
    // does not exist.
    if (mOwner != 1 && mOwner != 2) {
        mValid = 0;
        return;
    }
    if (mPosition.MayFly(mOwner)) {
        while (mValid) {
            if (++mTarget > mPosition.GetMaxPoint())
                mValid = 0;
            else if (mPosition.GetLocation(mTarget) == 0)
                return;
        }
        return;
    }
    const T9mmNeighbourRow row = mPosition.GetNeighbours(mPoint);
    while (mValid) {
        if (++mDirection > 3) {
            mValid = 0;
            return;
        }
        const int32_t n = row[mDirection];
        if (n != k9mmNoLocation && mPosition.GetLocation(n) == 0) {
            mTarget = static_cast<int16_t>(n);
            return;
        }
    }
}
