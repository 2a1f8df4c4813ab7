/*
 * Rates each intersection of a Gomoku position for both colours by the patterns one more stone
 * there would make. The constructor opens full lines for both colours, enters the stones through
 * PlaceStone and then runs ScoreAllCells; after a later PlaceStone the scores are stale until
 * ScoreAllCells runs again. For each empty cell, ScoreCell finds the lines with LineIndex,
 * LineFlags slides the pattern tables along them, and ScoreCounts turns the totals into a number.
 * The free masks keep only runs of five or more, so stretches too short to win drop out early.
 */
#include "games/gomoku/GomokuEvaluator.h"

#include <bit>

namespace {

// Shifting a 32-bit value by 32 is undefined in C++, so n of 32 or more is answered separately.
// LowBits(5) is 31.
constexpr uint32_t LowBits(int32_t n) { return n >= 32 ? ~0u : (1u << n) - 1u; }

// Counts of 0 and 1 add nothing; the table builders flag a five before they come here.
uint8_t FlagsForCount(int32_t stones) {
    switch (stones) {
    case 2: return kGomokuFlagTwo;
    case 3: return kGomokuFlagThree;
    case 4: return kGomokuFlagFour;
    default: return 0;
    }
}

// Patterns are written with the high bit on the left. 011100 gets the plain three here, and
// LineFlags finds it open one shift later, when it reads as 01110.
std::array<uint8_t, 64> BuildSixCellTable() {
    std::array<uint8_t, 64> table{};
    for (uint32_t i = 0; i < 64; ++i) {
        // A five may fill the low or the high five cells, so both are tested first; otherwise
        // 111110 would reach FlagsForCount with 5 and get no flag.
        if ((i & 31) == 31 || (i >> 1) == 31)
            table[i] = kGomokuFlagFive;
        else if (i == 30) // 011110: four with both ends empty
            table[i] = kGomokuFlagOpenFour;
        else if ((i & 31) == 14) // 01110 inside the window: a three with room on both sides
            table[i] = kGomokuFlagThree | kGomokuFlagOpenThree;
        else {
            // A stone at each end of six cannot share one five with both: count one of them.
            const int32_t count = std::popcount(i) - ((i & 1) && (i & 32) ? 1 : 0);
            // Five stones with a gap inside fill both ends, so 110111 counts as 5 - 1 = 4, and
            // 100111 as 3.
            table[i] = FlagsForCount(count);
        }
    }
    return table;
}

// LineFlags uses this table once per line, for the last five cells of the free run; a run of
// exactly five is judged by it alone.
std::array<uint8_t, 32> BuildFiveCellTable() {
    std::array<uint8_t, 32> table{};
    for (uint32_t j = 0; j < 32; ++j) {
        if (j == 31)
            table[j] = kGomokuFlagFive;
        else if (j == 14)
            table[j] = kGomokuFlagThree | kGomokuFlagOpenThree;
        else
            table[j] = FlagsForCount(std::popcount(j));
    }
    return table;
}

} // namespace

const std::array<uint8_t, 64>& TGomokuEvaluator::SixCellTable() {
    static const std::array<uint8_t, 64> table = BuildSixCellTable();
    return table;
}

const std::array<uint8_t, 32>& TGomokuEvaluator::FiveCellTable() {
    static const std::array<uint8_t, 32> table = BuildFiveCellTable();
    return table;
}

// A five through p reaches at most four cells either way. p = 2 gives bits 0 to 6 (0x7F) and p =
// 18 gives 14 to 18; a p too far off the line for any cell to remain gives 0.
uint32_t TGomokuEvaluator::NineCellWindow(int32_t p) {
    const int32_t lo = p - 4 < 0 ? 0 : p - 4;
    const int32_t hi = p + 4 > kGomokuMaxLines - 1 ? kGomokuMaxLines - 1 : p + 4;
    if (hi < lo)
        return 0;
    return LowBits(hi + 1) & ~LowBits(lo);
}

// Walks up from bit 0, skipping zeros and measuring runs of ones. 1110111110 keeps the five at
// bits 1 to 5 and loses the three at the top, giving 0000111110.
uint32_t TGomokuEvaluator::PruneToFives(uint32_t mask) {
    uint32_t kept = 0;
    int32_t bit = 0;
    // A run that ends at bit 31 moves bit to 32, and this test ends the loop before a shift by 32.
    while (bit < 32) {
        const uint32_t rest = mask >> bit;
        if (rest == 0)
            break;
        if ((rest & 1u) == 0) {
            bit += std::countr_zero(rest);
            continue;
        }
        const int32_t run = std::countr_one(rest);
        if (run >= 5)
            kept |= LowBits(run) << bit;
        bit += run;
    }
    return kept;
}

uint32_t TGomokuEvaluator::LineFlags(uint32_t freeMask, uint32_t stones, int32_t p) {
    // Nine cells cannot hold two separate fives, and a five within four cells of p must include p,
    // so a non-zero window is one run with p free inside it.
    uint32_t window = PruneToFives(freeMask & NineCellWindow(p));
    if (window == 0)
        return 0;
    // The trial stone exists only in this pattern. Stones outside the window are masked off
    // because they cannot share a five with p.
    uint32_t pattern = (stones | (1u << p)) & window;
    const int32_t shift = std::countr_zero(window);
    window >>= shift;
    pattern >>= shift;

    const auto& six = SixCellTable();
    const auto& five = FiveCellTable();
    uint32_t flags = 0;
    // Each pass judges six cells and drops the lowest. A run of seven takes two passes and leaves
    // 11111 for the five-cell table.
    while ((window & 63u) == 63u) {
        flags |= six[pattern & 63u];
        window >>= 1;
        pattern >>= 1;
    }
    flags |= five[pattern & 31u];

    // A line counts once, as its strongest threat.
    if (flags & kGomokuFlagFour)
        flags &= ~uint32_t(kGomokuFlagTwo | kGomokuFlagThree);
    else if (flags & kGomokuFlagThree)
        flags &= ~uint32_t(kGomokuFlagTwo);
    return flags;
}

// counts[f] is the number of lines whose flags had bit f set. The strongest cases are tested
// first, so one five outweighs whatever else the stone makes.
int32_t TGomokuEvaluator::ScoreCounts(const int32_t counts[6], const TGomokuWeights& weights) {
    const int32_t twos = counts[0], threes = counts[1], openThrees = counts[2], fours = counts[3], openFours = counts[4],
                  fives = counts[5];
    if (fives > 0)
        return kGomokuScoreFive;
    if (openFours > 0 || fours > 1)
        return kGomokuScoreOpenFour;
    if (openThrees + fours > 1)
        return kGomokuScoreDoubleThreat;
    // With the default weights four lines reach at most 20 + 3 * 10 = 50 here, below the fixed
    // scores; larger weights are not capped.
    return weights.two * twos + weights.three * threes + weights.four * fours;
}

TGomokuEvaluator::TGomokuEvaluator(const TGomokuPosition& position, const TGomokuWeights& weights)
        : mSize(position.Size()), mEmptyCount(position.Size() * position.Size()),
          mWeights(weights), mNeighbourhood{}, mColours{} {
    const int32_t n = mSize;
    for (auto& block : mColours) {
        for (int32_t i = 0; i < n; ++i) {
            block.free[kGomokuHorizontal][i] = LowBits(n);
            block.free[kGomokuVertical][i] = LowBits(n);
        }
        // Diagonals grow from five cells to n and shrink again: for n = 9, k runs from 0 to 8 with
        // lengths 5, 6, 7, 8, 9, 8, 7, 6, 5.
        for (int32_t k = 0; k <= 2 * n - 10; ++k) {
            const int32_t length = k <= n - 5 ? k + 5 : 2 * n - 5 - k;
            block.free[kGomokuDiagonalDown][k] = LowBits(length);
            block.free[kGomokuDiagonalUp][k] = LowBits(length);
        }
        for (auto& score : block.scores)
            score = 1;
    }
    for (int32_t x = 0; x < n; ++x)
        for (int32_t y = 0; y < n; ++y) {
            const int32_t colour = position.Cell(x, y);
            if (colour == 1 || colour == 2)
                PlaceStone(colour, 3 - colour, x, y);
        }
    ScoreAllCells();
}

// For n = 9, (2, 5) on the down diagonal gives index 5 - 2 + 4 = 7 and bit 2; (6, 5) on the up
// diagonal gives index 7 and bit 9 - 1 - 5 = 3. When the result is false, neither output is
// written. The point must lie on the board.
bool TGomokuEvaluator::LineIndex(int32_t family, int32_t x, int32_t y, int32_t* index, int32_t* bit) const {
    const int32_t n = mSize;
    int32_t i = 0, b = 0;
    switch (family) {
    case kGomokuHorizontal: i = y, b = x; break;
    case kGomokuVertical: i = x, b = y; break;
    case kGomokuDiagonalDown:
        i = y - x + n - 5;
        b = x < y ? x : y;
        break;
    case kGomokuDiagonalUp:
        i = x + y - 4;
        b = x + y <= n - 1 ? x : n - 1 - y;
        break;
    default: return false;
    }
    if (family >= kGomokuDiagonalDown && (i < 0 || i > 2 * n - 10))
        return false;
    *index = i;
    *bit = b;
    return true;
}

bool TGomokuEvaluator::IsFree(int32_t colour, int32_t family, int32_t x, int32_t y) const {
    int32_t index, bit;
    if (!LineIndex(family, x, y, &index, &bit))
        return false;
    return (Block(colour).free[family][index] >> bit) & 1u;
}

// Expects an empty intersection on the board, since the empty count drops by one per call.
void TGomokuEvaluator::PlaceStone(int32_t own, int32_t other, int32_t x, int32_t y) {
    --mEmptyCount;
    ColourBlock& mine = Block(own);
    ColourBlock& theirs = Block(other);
    for (int32_t family = 0; family < 4; ++family) {
        int32_t index, bit;
        if (!LineIndex(family, x, y, &index, &bit))
            continue;
        mine.stones[family][index] |= 1u << bit;
        // The stone splits the other colour's stretch, and pieces under five go at once: in a
        // nine-cell row a stone at bit 4 leaves two fours, so the mask becomes 0, while one at bit
        // 3 leaves bits 4 to 8.
        theirs.free[family][index] = PruneToFives(theirs.free[family][index] & ~(1u << bit));
    }
    mine.scores[kGomokuMaxLines * y + x] = 0;
    for (int32_t ny = y - 1; ny <= y + 1; ++ny) {
        if (ny < 0 || ny >= mSize)
            continue;
        for (int32_t nx = x - 1; nx <= x + 1; ++nx)
            if (nx >= 0 && nx < mSize)
                mNeighbourhood[ny] |= 1u << nx;
    }
}

int32_t TGomokuEvaluator::ScoreCell(int32_t colour, int32_t x, int32_t y) const {
    const ColourBlock& block = Block(colour);
    int32_t counts[6] = {};
    for (int32_t family = 0; family < 4; ++family) {
        int32_t index, bit;
        if (!LineIndex(family, x, y, &index, &bit))
            continue;
        const uint32_t flags = LineFlags(block.free[family][index], block.stones[family][index], bit);
        for (int32_t f = 0; f < 6; ++f)
            if (flags & (1u << f))
                ++counts[f];
    }
    const int32_t s = ScoreCounts(counts, mWeights);
    // A cell without a pattern scores 1 even beside a stone; the extra point goes to cells that
    // already make something, so a five beside a stone scores 98 + 1 = 99.
    if (s == 0)
        return 1;
    return InNeighbourhood(x, y) ? s + 1 : s;
}

void TGomokuEvaluator::ScoreAllCells() {
    // Stones are read back from the colours' lines, so a caller's PlaceStone counts as played.
    for (int32_t x = 0; x < mSize; ++x)
        for (int32_t y = 0; y < mSize; ++y) {
            // The rows tell where stones are because each cell has a row, while cells on short
            // diagonals have no line there.
            const bool occupied =
                ((mColours[0].stones[kGomokuHorizontal][y] | mColours[1].stones[kGomokuHorizontal][y]) >> x) & 1u;
            const int32_t cell = kGomokuMaxLines * y + x;
            if (occupied) {
                mColours[0].scores[cell] = 0;
                mColours[1].scores[cell] = 0;
                continue;
            }
            mColours[0].scores[cell] = ScoreCell(1, x, y);
            mColours[1].scores[cell] = ScoreCell(2, x, y);
        }
}
