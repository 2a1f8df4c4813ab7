#pragma once
// The advisor's tools: pit arithmetic, whether some pit reaches or lands on a target, a sowing on
// the counts alone, iterators over a side's extra-turn moves, capturing moves and legal moves with
// their results, a two-move capture search and two counters of moves that keep the stones near the
// store. All work on copies of positions and never broadcast.
//
// Side 1 owns pits 0-5 and store 6, side 2 pits 7-12 and store 13.

#include <cstdint>

#include "games/mancala/MancalaPosition.h"

// The stones pit `from` must sow for its last stone to land on `to`, sowing 0-13 in a circle and
// skipping the sower's opponent's store. A store as `from` counts as a pit of its owner's side.
int16_t SowDistance(int32_t from, int32_t to);
inline int32_t OppositePit(int32_t pit) { return 12 - pit; }
// Pits 0-5 for side 1, 7-12 for side 2, 0 for any other side.
int32_t SidePitTotal(const TMancalaPosition& position, int32_t side);
// Some pit of the side other than `target`, holding stones, has (stones mod 13) >= the distance
// to the target; `pit` is left on the pit examined last.
bool CanReach(const TMancalaPosition& position, int32_t side, int32_t target, int32_t& pit);
// The same with (stones mod 13) equal to the distance: a sowing ends exactly on the target.
bool CanLandOn(const TMancalaPosition& position, int32_t side, int32_t target, int32_t& pit);
// A copy in which `pit` has been sown for `side`; the last stone in an empty pit of the own row
// captures the facing stones unless noCapture. Only the counts change.
TMancalaPosition SimulateSow(const TMancalaPosition& position, int32_t side, int32_t pit, bool noCapture = false);
// The first pair of extra-turn moves (in pit order) after which the side has a capturing move.
bool FindTwoMoveCapture(const TMancalaPosition& position, int32_t side, int32_t& first, int32_t& second);
int16_t CountStallMovesPastStore(const TMancalaPosition& position, int32_t side);
int16_t CountStallMoves(const TMancalaPosition& position, int32_t side);

// The side's pits whose last stone ends in its store, in pit order.
class TStoreBonusIterator {
public:
    TStoreBonusIterator() = default;
    TStoreBonusIterator(const TMancalaPosition& position, int32_t side);
    bool IsValid() const { return mValid; }
    int32_t Current() const { return mPit; }
    TStoreBonusIterator operator++(int);

private:
    void Advance();
    TMancalaPosition mPosition;
    int32_t mSide = 0;
    bool mValid = false;
    int32_t mIndex = -1;
    int32_t mPit = kMancalaNoLocation;
};

// The side's capturing moves (see SowDistance for the order of sowing), in pit order, with the pit
// their last stone lands on.
class TCaptureMoveIterator {
public:
    TCaptureMoveIterator() = default;
    TCaptureMoveIterator(const TMancalaPosition& position, int32_t side);
    bool IsValid() const { return mValid; }
    int32_t Current() const { return mPit; }
    int32_t Landing() const { return mLanding; }
    TCaptureMoveIterator operator++(int);

private:
    void Advance();
    TMancalaPosition mPosition;
    int32_t mSide = 0;
    bool mValid = false;
    int32_t mIndex = -1;
    int32_t mPit = kMancalaNoLocation;
    int32_t mLanding = kMancalaNoLocation;
};

// Every legal move of the side to move, with the position after the whole move.
class TMoveResultIterator {
public:
    TMoveResultIterator() = default;
    explicit TMoveResultIterator(const TMancalaPosition& position);
    bool IsValid() const { return mValid; }
    int32_t Current() const { return mPit; }
    TMancalaPosition Result() const { return mResult; }
    TMoveResultIterator operator++(int);

private:
    void Advance();
    TMancalaPosition mSource;
    TMancalaPosition mResult;
    bool mValid = false;
    int32_t mIndex = -1;
    int32_t mPit = kMancalaNoLocation;
};
