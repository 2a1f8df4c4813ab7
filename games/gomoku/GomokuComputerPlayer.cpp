/*
 * Picks the computer's stone for the current position and leaves it in mChosenSlot. GetMove reuses
 * a held result and otherwise asks ChooseMove, which hands the turn to ChooseRandomMove or
 * ChooseBestMove. Both build a fresh evaluator from the position and return 0, with the slot
 * untouched, when they cannot move. A position and a side must be set first, and a held move must
 * be cleared when the position changes, or GetMove goes on answering the old slot. Shuffling,
 * chances and choices draw on one random sequence, so the order of the draws is part of the result
 * for a given seed.
 */
#include "games/gomoku/GomokuComputerPlayer.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "platform/base/Clock.h"

namespace {

// Indexed by level - 1, with columns in the order of TGomokuLevelTraits. Level 1 moves
// near-randomly on 40 draws in 100; level 10 never does, and its zero tolerance keeps only ties
// with the best entry.
constexpr TGomokuLevelTraits kLevels[10] = {
    {40, 20, 9}, {35, 15, 9}, {30, 12, 8}, {25, 10, 7}, {20, 9, 7}, {15, 8, 6}, {10, 6, 4}, {8, 4, 3}, {5, 2, 2}, {0, 0, 0},
};

// Counted draws before a random move takes any empty intersection.
constexpr int32_t kRandomMoveTries = 1500;
// Draws that may land on occupied intersections before the choice falls back to counting the
// empty ones; a nearly full board would otherwise keep drawing for a long time.
constexpr int32_t kRandomMoveDrawLimit = 100000;

// Only so many stones are placed before the opponent stops playing carelessly.
constexpr int32_t kOpeningStones = 3;

struct Candidate {
    int32_t x, y;
    int32_t own, hi, lo;
};

// Running out of memory becomes a null pointer, which the callers turn into "no move".
std::unique_ptr<TGomokuEvaluator> MakeEvaluator(const TGomokuPosition& position, const TGomokuWeights& weights) {
    try {
        return std::make_unique<TGomokuEvaluator>(position, weights);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

TGomokuComputerPlayer::TGomokuComputerPlayer() {
    SetLevel(10);
    mSeed = platform::TimeOfDaySeconds();
    mRandom.Seed(mSeed);
}

TGomokuLevelTraits TGomokuComputerPlayer::TraitsOf(int32_t level) { return kLevels[std::clamp(level, 1, 10) - 1]; }

void TGomokuComputerPlayer::SetLevel(int32_t level) {
    mLevel = std::clamp(level, 1, 10);
    const TGomokuLevelTraits traits = TraitsOf(mLevel);
    mRandomMoveChance = traits.randomMoveChance;
    mWinChoiceChance = traits.winChoiceChance;
    mTolerance = traits.tolerance;
}

bool TGomokuComputerPlayer::IsPositionChange(const TGomokuGameMsg& message) {
    return message.mClassCode == kGomokuMsgNewGame || message.mClassCode == kGomokuMsgPositionReplaced ||
           message.mClassCode == kGomokuMsgStonePlaced;
}

// A result of 0 is not held, so the next call tries again.
int32_t TGomokuComputerPlayer::GetMove() {
    if (!mMoveReady)
        mMoveReady = ChooseMove();
    return mMoveReady;
}

int32_t TGomokuComputerPlayer::ChooseMove() {
    // OwnStonesPlayed reads mPosition, so the null check inside IsActive has to come first.
    if (!IsActive())
        return 0;
    const int32_t chance = OwnStonesPlayed() < kOpeningStones ? 0 : mRandomMoveChance;
    // The draw gives 0 to 99: a chance of 40 is met by 0 to 39, a chance of 0 by none.
    if (mRandom.Next() % 100 < chance)
        return ChooseRandomMove();
    return ChooseBestMove();
}

int32_t TGomokuComputerPlayer::ChooseBestMove() {
    if (!IsActive())
        return 0;
    const auto evaluator = MakeEvaluator(*mPosition, mWeights);
    if (!evaluator)
        return 0;
    if (!IsMyTurn())
        return 0;

    const int32_t n = mPosition->Size();
    // IsActive has limited mSide to 1 or 2, so this gives 2 or 1.
    const int32_t other = 3 - mSide;
    std::vector<Candidate> entries;
    entries.reserve(static_cast<size_t>(n * n));
    for (int32_t x = 0; x < n; ++x)
        for (int32_t y = 0; y < n; ++y) {
            const int32_t own = evaluator->Score(mSide, x, y);
            // Taking one off prefers attack to an equal defence: an own score of 50 sorts before
            // an opponent's 50, which counts as 49.
            const int32_t opp = evaluator->Score(other, x, y) - 1;
            entries.push_back({x, y, own, std::max(own, opp), std::min(own, opp)});
        }

    // Shuffle so that equal keys are met in a different order each game.
    const int32_t count = n * n;
    for (int32_t k = 0; count - 1 - k > 1; ++k) {
        const int32_t m = count - 1 - k;
        const int32_t r = mRandom.Next() % m;
        if (r != 0)
            std::swap(entries[k], entries[k + r]);
    }
    // Ordered by hi, then lo, both falling. Stability matters: equal entries keep their shuffled
    // order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Candidate& a, const Candidate& b) { return a.hi != b.hi ? a.hi > b.hi : a.lo > b.lo; });

    int32_t empties = 0;
    while (empties < count && entries[empties].own != 0)
        ++empties;
    if (empties == 0)
        return 0;
    int32_t lastWin = 0;
    for (int32_t k = 1; k < empties; ++k)
        if (entries[k].own >= kGomokuScoreFive)
            lastWin = k;

    int32_t choices = empties;
    if (lastWin != 0 && mRandom.Next() % 100 < mWinChoiceChance)
        choices = lastWin;
    auto distance = [&](const Candidate& e) { return entries[0].hi != e.hi ? entries[0].hi - e.hi : entries[0].lo - e.lo; };
    // With tolerance 9 and a best hi of 100, a last entry with hi 91 stays and one with 90 is
    // dropped. Entry 0 is never dropped.
    while (choices > 1 && distance(entries[choices - 1]) > mTolerance)
        --choices;

    int32_t index = choices > 1 ? mRandom.Next() % choices : 0;
    // The computer's first three stones take the top entry at any level; only the shuffle among
    // ties varies them.
    if (OwnStonesPlayed() < kOpeningStones)
        index = 0;
    mChosenSlot.Set(entries[index].x, entries[index].y);
    return 1;
}

int32_t TGomokuComputerPlayer::ChooseRandomMove() {
    if (!IsActive())
        return 0;
    const auto evaluator = MakeEvaluator(*mPosition, mWeights);
    if (!evaluator)
        return 0;
    if (!IsMyTurn())
        return 0;
    // A full board has nothing to draw; the loop below would never end.
    if (evaluator->EmptyCount() <= 0)
        return 0;

    const int32_t n = mPosition->Size();
    auto onOpenLine = [&](int32_t x, int32_t y) {
        for (int32_t family = 0; family < 4; ++family)
            if (evaluator->IsFree(1, family, x, y) || evaluator->IsFree(2, family, x, y))
                return true;
        return false;
    };

    int32_t triesLeft = kRandomMoveTries;
    for (int32_t draws = 0;; ++draws) {
        if (draws >= kRandomMoveDrawLimit) {
            // Take an empty intersection by its rank among the empty ones instead.
            int32_t rank = mRandom.Next() % evaluator->EmptyCount();
            // The rank falls only on empty cells, so rank 2 takes the third empty one, scanning y
            // within x.
            for (int32_t x = 0; x < n; ++x)
                for (int32_t y = 0; y < n; ++y)
                    if (mPosition->Cell(x, y) == 0 && rank-- == 0) {
                        mChosenSlot.Set(x, y);
                        return 1;
                    }
            return 0; // the position's cells and counts disagree
        }
        const int32_t x = mRandom.Next() % n;
        const int32_t y = mRandom.Next() % n;
        if (mPosition->Cell(x, y) != 0)
            continue;
        // Only draws on empty cells use up tries; after 1500 unsuitable ones the next empty cell
        // is taken wherever it lies.
        if (triesLeft == 0) {
            mChosenSlot.Set(x, y);
            return 1;
        }
        --triesLeft;
        if (!evaluator->InNeighbourhood(x, y))
            continue;
        if (onOpenLine(x, y)) {
            mChosenSlot.Set(x, y);
            return 1;
        }
    }
}
