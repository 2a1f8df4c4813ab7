#pragma once
// The computer's Gomoku side at one of ten levels. It looks no move ahead: the evaluator scores
// every empty intersection for both colours, the intersections are sorted by the better of attack
// and defence, and the level weakens the choice by a chance of a near-random move, a chance of
// noticing its own win, and a band of near-best intersections it draws from. Free of UI: it takes
// a position and answers a slot; it never draws, waits or plays sound. Main thread only.

#include <cstdint>

#include "games/gomoku/GomokuEvaluator.h"
#include "games/gomoku/GomokuPosition.h"

// The player's own pseudo-random sequence: 15-bit draws from a 32-bit linear congruential state.
// One per player, so a seed alone fixes every choice that player makes.
class TGomokuRandom {
public:
    explicit TGomokuRandom(uint32_t seed = 1) : mState(seed) {}
    void Seed(uint32_t seed) { mState = seed; }
    int32_t Next() {
        mState = mState * 214013u + 2531011u;
        return static_cast<int32_t>((mState >> 16) & 0x7FFFu);
    }

private:
    uint32_t mState;
};

struct TGomokuLevelTraits {
    int32_t randomMoveChance; // percent
    int32_t winChoiceChance;  // percent
    int32_t tolerance;        // width of the band of near-best intersections
};

class TGomokuComputerPlayer {
public:
    // Level 10, no position, side 0, seeded from the clock's seconds.
    TGomokuComputerPlayer();

    // Clamped to 1..10.
    void SetLevel(int32_t level);
    int32_t Level() const { return mLevel; }
    static TGomokuLevelTraits TraitsOf(int32_t level); // level clamped as SetLevel does
    int32_t RandomMoveChance() const { return mRandomMoveChance; }
    int32_t WinChoiceChance() const { return mWinChoiceChance; }
    int32_t Tolerance() const { return mTolerance; }

    // The position is borrowed: it must outlive the player or be replaced first.
    void SetPosition(const TGomokuPosition* position) { mPosition = position; }
    void SetSide(int32_t side) { mSide = side; }
    int32_t Side() const { return mSide; }
    void SeedRandom(uint32_t seed) { mRandom.Seed(seed); }
    const TGomokuWeights& Weights() const { return mWeights; }

    bool IsActive() const { return (mSide == 1 || mSide == 2) && mPosition != nullptr; }
    bool IsMyTurn() const { return IsActive() && mPosition->SideToMove() == mSide; }
    // New game, replaced position and placed stone make a held move stale; a refusal does not.
    static bool IsPositionChange(const TGomokuGameMsg& message);

    // Chooses once per position: the held move is reused until ClearMoveReady (the driver calls
    // it on every position change). 1 with ChosenSlot set, or 0 when it is not this side's turn.
    int32_t GetMove();
    int32_t MoveReady() const { return mMoveReady; }
    void ClearMoveReady() { mMoveReady = 0; }
    const TGomokuSlot& ChosenSlot() const { return mChosenSlot; }

    // A fresh choice: near-random at the level's chance (never in the first three stones), else
    // the best-move selection.
    int32_t ChooseMove();
    int32_t ChooseBestMove();
    // A stone near another on a line where either colour could still make five.
    int32_t ChooseRandomMove();

private:
    int32_t OwnStonesPlayed() const { return mPosition->StonesPlayed(mSide); }

    const TGomokuPosition* mPosition = nullptr;
    int32_t mSide = 0;
    int32_t mMoveReady = 0;
    int32_t mLevel = 10;
    int32_t mRandomMoveChance = 0;
    int32_t mWinChoiceChance = 0;
    int32_t mTolerance = 0;
    TGomokuSlot mChosenSlot;
    TGomokuWeights mWeights;
    uint32_t mSeed = 0;
    TGomokuRandom mRandom;
};
