#pragma once
// The computer opponent's scorer. It scores every empty intersection for both colours at once by
// looking at the four lines through it as 32-bit masks (bit i = the i-th intersection along the
// line): where each colour could still make five ("free" stretches), which stones it has, and
// what patterns one more stone there would make, found with shifts and two small tables instead
// of cell-by-cell scans. Built afresh from a position for every choice.

#include <array>
#include <cstdint>

#include "games/gomoku/GomokuPosition.h"

// What each pattern is worth to the choosing player.
struct TGomokuWeights {
    int32_t four = 20;
    int32_t three = 10;
    int32_t two = 5;
};

// Pattern flags found in a window.
enum : uint32_t {
    kGomokuFlagTwo = 1,
    kGomokuFlagThree = 2,
    kGomokuFlagOpenThree = 4,
    kGomokuFlagFour = 8,
    kGomokuFlagOpenFour = 16,
    kGomokuFlagFive = 32,
};

// The four line families through an intersection.
enum TGomokuLineFamily : int32_t {
    kGomokuHorizontal = 0,   // index y, bit x
    kGomokuVertical = 1,     // index x, bit y
    kGomokuDiagonalDown = 2, // constant y - x: index y - x + N - 5, bit min(x, y)
    kGomokuDiagonalUp = 3,   // constant x + y: index x + y - 4, bit x (or N - 1 - y past the middle)
};

// Scores of the best and worst kinds of pattern; every empty intersection scores at least 1.
inline constexpr int32_t kGomokuScoreFive = 98;
inline constexpr int32_t kGomokuScoreOpenFour = 80;
inline constexpr int32_t kGomokuScoreDoubleThreat = 70;

class TGomokuEvaluator {
public:
    static constexpr int32_t kLinesPerFamily = 29; // 2N - 9 diagonals of five or more at N = 19

    // Scores every intersection of the position for both colours.
    explicit TGomokuEvaluator(const TGomokuPosition& position, const TGomokuWeights& weights = {});

    // Enters a stone of colour `own` (1 or 2) at (x, y): its lines, the neighbourhood, and the
    // other colour's free stretches through it.
    void PlaceStone(int32_t own, int32_t other, int32_t x, int32_t y);
    // Recomputes the score of every intersection for both colours.
    void ScoreAllCells();

    // The index and bit of the line of a family through (x, y); false for a diagonal shorter than
    // five, which has no index.
    bool LineIndex(int32_t family, int32_t x, int32_t y, int32_t* index, int32_t* bit) const;
    bool DiagonalIndex(int32_t family, int32_t x, int32_t y, int32_t* index, int32_t* bit) const {
        return LineIndex(family, x, y, index, bit);
    }

    // The score of playing (x, y) for a colour: 0 occupied, else 1..99.
    int32_t Score(int32_t colour, int32_t x, int32_t y) const { return Block(colour).scores[kGomokuMaxLines * y + x]; }
    // (x, y) is a stone or touches one.
    bool InNeighbourhood(int32_t x, int32_t y) const { return (mNeighbourhood[y] >> x) & 1u; }
    // The colour could still make five through (x, y) along the line of this family.
    bool IsFree(int32_t colour, int32_t family, int32_t x, int32_t y) const;
    uint32_t FreeMask(int32_t colour, int32_t family, int32_t index) const { return Block(colour).free[family][index]; }
    uint32_t StoneLine(int32_t colour, int32_t family, int32_t index) const { return Block(colour).stones[family][index]; }
    int32_t EmptyCount() const { return mEmptyCount; }
    int32_t Size() const { return mSize; }

    // The pattern tables: a window of six free intersections by its 6-bit stone pattern, and one
    // of five by its 5-bit pattern (bit 0 first).
    static const std::array<uint8_t, 64>& SixCellTable();
    static const std::array<uint8_t, 32>& FiveCellTable();
    // Bits max(0, p - 4) .. min(18, p + 4).
    static uint32_t NineCellWindow(int32_t p);
    // Keeps only the maximal runs of at least five consecutive set bits.
    static uint32_t PruneToFives(uint32_t mask);
    // The pattern flags one line adds when the colour plays bit p: `freeMask` is the colour's free
    // stretches on the line, `stones` its stones there.
    static uint32_t LineFlags(uint32_t freeMask, uint32_t stones, int32_t p);
    // Combines the flag counts of the four lines into a score (before the neighbourhood bonus).
    static int32_t ScoreCounts(const int32_t counts[6], const TGomokuWeights& weights);

private:
    struct ColourBlock {
        uint32_t stones[4][kLinesPerFamily];
        uint32_t free[4][kLinesPerFamily];
        int32_t scores[kGomokuMaxLines * kGomokuMaxLines];
    };
    const ColourBlock& Block(int32_t colour) const { return mColours[colour == 2 ? 1 : 0]; }
    ColourBlock& Block(int32_t colour) { return mColours[colour == 2 ? 1 : 0]; }
    int32_t ScoreCell(int32_t colour, int32_t x, int32_t y) const;

    int32_t mSize;
    int32_t mEmptyCount;
    TGomokuWeights mWeights;
    uint32_t mNeighbourhood[kGomokuMaxLines];
    ColourBlock mColours[2];
};
