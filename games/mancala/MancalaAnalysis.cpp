/*
 * Answers questions about a Mancala position by counting stones on copies of it. SowDistance gives
 * the steps between two locations, and FindPit compares them with each pit's stones for CanReach
 * and CanLandOn. SimulateSow plays one sowing on an array of counts; the two-move search and both
 * stall counters are built by repeating it. The iterators find their first move in the
 * constructor, so callers test IsValid before reading Current and go on with the postfix ++.
 */
#include "games/mancala/MancalaAnalysis.h"

#include <array>

namespace {

int32_t FirstPit(int32_t side) { return side == 2 ? kMancalaFirstPit2 : kMancalaFirstPit1; }
int32_t StoreOf(int32_t side) { return side == 2 ? kMancalaStore2 : kMancalaStore1; }
int32_t OpponentStoreOf(int32_t side) { return side == 2 ? kMancalaStore1 : kMancalaStore2; }
bool InRow(int32_t side, int32_t location) { return location >= FirstPit(side) && location < StoreOf(side); }

std::array<int32_t, kMancalaBoardLocations> CountsOf(const TMancalaPosition& position) {
    std::array<int32_t, kMancalaBoardLocations> counts{};
    for (int32_t location = 0; location < kMancalaBoardLocations; ++location)
        counts[size_t(location)] = position.Count(location);
    return counts;
}

// Safety net for the stall counters: a walk never needs more sowings than this.
constexpr int32_t kStallWalkLimit = 1000;

} // namespace

int16_t SowDistance(int32_t from, int32_t to) {
    if (to >= from)
        return int16_t(to - from);
    // A lap is 13 steps for either side, since the opponent's store is left out of the 14
    // locations. Side 1 jumps over 13 on the way round: pit 4 to pit 1 takes 1 - 4 + 13 = 10
    // stones.
    const bool sideOne = from >= kMancalaFirstPit1 && from <= kMancalaStore1;
    if (sideOne)
        return int16_t(to - from + 13);
    // Side 2 coming back into its own row has jumped over store 6, so one step is lost here too:
    // pit 10 to pit 8 takes 11 stones.
    if (to >= kMancalaFirstPit2 && to <= 12)
        return int16_t(to - from + 13);
    // Side 2 reaching pits 0-5 has not come to store 6 yet, so nothing is skipped: pit 10 to pit 2
    // takes 2 - 10 + 14 = 6 stones.
    return int16_t(to - from + 14);
}

int32_t SidePitTotal(const TMancalaPosition& position, int32_t side) {
    if (side != 1 && side != 2)
        return 0;
    return position.RowTotal(side);
}

namespace {

template <class Test>
bool FindPit(const TMancalaPosition& position, int32_t side, int32_t target, int32_t& pit, Test test) {
    const int32_t first = FirstPit(side);
    for (int32_t candidate = first; candidate < first + 6; ++candidate) {
        pit = candidate;
        const int32_t stones = position.Count(candidate);
        // With the target itself left out, the distance is at least 1, so a pit whose remainder is
        // 0 cannot match.
        if (candidate == target || stones <= 0)
            continue;
        if (test(stones % 13, SowDistance(candidate, target)))
            return true;
    }
    return false;
}

} // namespace

bool CanReach(const TMancalaPosition& position, int32_t side, int32_t target, int32_t& pit) {
    return FindPit(position, side, target, pit, [](int32_t stones, int32_t distance) { return stones >= distance; });
}

bool CanLandOn(const TMancalaPosition& position, int32_t side, int32_t target, int32_t& pit) {
    return FindPit(position, side, target, pit, [](int32_t stones, int32_t distance) { return stones == distance; });
}

TMancalaPosition SimulateSow(const TMancalaPosition& position, int32_t side, int32_t pit, bool noCapture) {
    TMancalaPosition result(position);
    if (pit < 0 || pit >= kMancalaBoardLocations)
        return result;
    auto counts = CountsOf(position);
    int32_t stones = counts[size_t(pit)];
    counts[size_t(pit)] = 0;
    // An empty pit skips the loop and keeps its count of 0, so the capture test below fails and
    // the counts stay as they were.
    int32_t location = pit;
    const int32_t skip = OpponentStoreOf(side);
    while (stones > 0) {
        location = MancalaNextLocation(location);
        if (location == skip)
            continue;
        ++counts[size_t(location)];
        --stones;
    }
    // A count of 1 means the last stone found the pit empty. That includes a pit of 13 stones,
    // whose last stone returns to the pit it left.
    if (!noCapture && InRow(side, location) && counts[size_t(location)] == 1) {
        const int32_t opposite = OppositePit(location);
        if (counts[size_t(opposite)] > 0) {
            // The capturing stone goes to the store with the facing ones, hence the + 1: four
            // facing stones add five. With nothing facing, the stone stays where it fell.
            counts[size_t(StoreOf(side))] += counts[size_t(opposite)] + 1;
            counts[size_t(opposite)] = 0;
            counts[size_t(location)] = 0;
        }
    }
    result.SetUp(counts, position.State());
    return result;
}

// The second move is looked up on the board the first one leaves, so extra turns opened by the
// first are found too. first and second are written on success alone.
bool FindTwoMoveCapture(const TMancalaPosition& position, int32_t side, int32_t& first, int32_t& second) {
    for (TStoreBonusIterator a(position, side); a.IsValid(); a++) {
        const TMancalaPosition afterA = SimulateSow(position, side, a.Current());
        for (TStoreBonusIterator b(afterA, side); b.IsValid(); b++) {
            const TMancalaPosition afterB = SimulateSow(afterA, side, b.Current());
            if (TCaptureMoveIterator(afterB, side).IsValid()) {
                first = a.Current();
                second = b.Current();
                return true;
            }
        }
    }
    return false;
}

// Sows the stone-holding pit nearest the store, without captures, and starts again from the store
// after each sowing. A result of 100 means a sowing would come round into the side's own row, or
// that the count reached this cap.
int16_t CountStallMovesPastStore(const TMancalaPosition& position, int32_t side) {
    TMancalaPosition copy(position);
    const int32_t store = StoreOf(side);
    const int32_t first = FirstPit(side);
    int32_t count = 0;
    int32_t pit = store - 1;
    for (int32_t walk = 0; count < 100 && walk < kStallWalkLimit; ++walk) {
        const int32_t stones = copy.Count(pit);
        if (stones == 0) {
            if (--pit < first)
                break;
            continue;
        }
        const int32_t distance = store - pit;
        // The store and the six opposing pits are as far as a sowing may go: from pit 5, 7 stones
        // end on pit 12, while 8 would reach pit 0.
        if (stones > distance + 6) {
            count = 100;
            break;
        }
        // Ending exactly in the store earns another turn and is not counted, unless it was the
        // row's last stone and leaves nothing to move.
        if (stones != distance || SidePitTotal(copy, side) == 1)
            ++count;
        copy = SimulateSow(copy, side, pit, true);
        pit = store - 1;
    }
    return int16_t(count);
}

// Sows the pit nearest the store whose stones do not pass it, captures included, until there is
// none. With no stones facing it, a lone stone in pit 3 counts 3: to pit 4, to pit 5, and into the
// store as the row's last stone.
int16_t CountStallMoves(const TMancalaPosition& position, int32_t side) {
    TMancalaPosition copy(position);
    const int32_t store = StoreOf(side);
    const int32_t first = FirstPit(side);
    int32_t count = 0;
    for (int32_t walk = 0; walk < kStallWalkLimit; ++walk) {
        int32_t chosen = -1;
        for (int32_t pit = store - 1; pit >= first; --pit) {
            const int32_t stones = copy.Count(pit);
            if (stones > 0 && stones <= store - pit) {
                chosen = pit;
                break;
            }
        }
        if (chosen < 0)
            break;
        if (copy.Count(chosen) != store - chosen || SidePitTotal(copy, side) == 1)
            ++count;
        copy = SimulateSow(copy, side, chosen, false);
    }
    return int16_t(count);
}

// ---- iterators ----------------------------------------------------------------------------------

TStoreBonusIterator::TStoreBonusIterator(const TMancalaPosition& position, int32_t side) : mPosition(position), mSide(side) {
    Advance();
}

void TStoreBonusIterator::Advance() {
    mValid = false;
    while (++mIndex <= 5) {
        const int32_t pit = mIndex + (mSide == 2 ? kMancalaFirstPit2 : 0);
        const int32_t stones = mPosition.Count(pit);
        // Each 13 stones make a full lap back to the start, so the remainder decides: 15 stones in
        // pit 4 leave 2 and end on store 6.
        if (stones > 0 && pit + stones % 13 == StoreOf(mSide)) {
            mPit = pit;
            mValid = true;
            return;
        }
    }
}

TStoreBonusIterator TStoreBonusIterator::operator++(int) {
    TStoreBonusIterator before(*this);
    Advance();
    return before;
}

TCaptureMoveIterator::TCaptureMoveIterator(const TMancalaPosition& position, int32_t side) : mPosition(position), mSide(side) {
    Advance();
}

void TCaptureMoveIterator::Advance() {
    mValid = false;
    while (++mIndex <= 5) {
        const int32_t pit = mIndex + (mSide == 2 ? kMancalaFirstPit2 : 0);
        const int32_t stones = mPosition.Count(pit);
        if (stones <= 0)
            continue;
        const int32_t end = pit + stones;
        bool hit = false;
        int32_t landing = kMancalaNoLocation;
        if (InRow(mSide, end)) {
            landing = end;
            hit = mPosition.Count(landing) == 0 && mPosition.Count(OppositePit(landing)) >= 1;
        } else if (stones <= 12 && end >= (mSide == 2 ? 20 : 13)) {
            // A sowing that comes round has just dropped a stone in each opposing pit, so the
            // facing pit needs no test. One store is skipped, so % 13 gives the landing: 8 stones
            // from pit 5 make 13, pit 0; from pit 12 they make 20, pit 7.
            landing = end % 13;
            hit = mPosition.Count(landing) == 0;
        }
        if (hit) {
            mPit = pit;
            mLanding = landing;
            mValid = true;
            return;
        }
    }
}

TCaptureMoveIterator TCaptureMoveIterator::operator++(int) {
    TCaptureMoveIterator before(*this);
    Advance();
    return before;
}

TMoveResultIterator::TMoveResultIterator(const TMancalaPosition& position) : mSource(position), mResult(position) { Advance(); }

void TMoveResultIterator::Advance() {
    mValid = false;
    const int32_t side = mSource.SideToMove();
    if (side == 0)
        return;
    while (++mIndex <= 5) {
        const int32_t pit = mIndex + (side == 2 ? kMancalaFirstPit2 : 0);
        if (mSource.Count(pit) <= 0)
            continue;
        // Each move starts again from the untouched source, so results do not build on one
        // another.
        mResult.Assign(mSource);
        mResult.SetInstant(true);
        mResult.TryMove(TMancalaMove::Pit(pit), side);
        mPit = pit;
        mValid = true;
        return;
    }
}

TMoveResultIterator TMoveResultIterator::operator++(int) {
    TMoveResultIterator before(*this);
    Advance();
    return before;
}
