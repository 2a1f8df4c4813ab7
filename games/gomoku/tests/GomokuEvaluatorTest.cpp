// The opponent's scorer: its pattern tables, line masks, one line's pattern flags, and the scores
// it gives intersections of small positions.

#include <gtest/gtest.h>

#include <random>
#include <utility>

#include "games/gomoku/GomokuEvaluator.h"
#include "games/gomoku/tests/support/GomokuFixtures.h"

namespace gomoku_evaluator_test {

namespace {

std::vector<std::string> Board(int size, std::initializer_list<std::tuple<int, int, char>> stones) {
    std::vector<std::string> rows(size, std::string(size, '.'));
    for (auto [x, y, c] : stones)
        rows[y][x] = c;
    return rows;
}

TEST(GomokuEvaluatorTables, SixAndFiveCellTablesHoldTheKnownValues) {
    const uint8_t six[64] = {0, 0, 0, 1, 0, 1, 1, 2, 0, 1, 1, 2, 1, 2, 6, 8, 0, 1, 1, 2, 1, 2, 2, 8, 1, 2, 2, 8, 2, 8, 16, 32,
                             0, 0, 1, 1, 1, 1, 2, 2, 1, 1, 2, 2, 2, 2, 6, 8, 1, 1, 2, 2, 2, 2, 8, 8, 2, 2, 8, 8, 8, 8, 32, 32};
    const uint8_t five[32] = {0, 0, 0, 1, 0, 1, 1, 2, 0, 1, 1, 2, 1, 2, 6, 8, 0, 1, 1, 2, 1, 2, 2, 8, 1, 2, 2, 8, 2, 8, 8, 32};
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(TGomokuEvaluator::SixCellTable()[i], six[i]) << i;
    for (int j = 0; j < 32; ++j)
        EXPECT_EQ(TGomokuEvaluator::FiveCellTable()[j], five[j]) << j;
}

TEST(GomokuEvaluatorTables, PruningKeepsOnlyRunsOfFiveOrMore) {
    struct Case {
        uint32_t mask, kept;
    } cases[] = {
        {0b11111, 0b11111},
        {0b1111, 0},
        {0b11110, 0},
        {0b1111011111, 0b11111},
        {0b111110111111, 0b111110111111},
        {0b1111101111, 0b1111100000},
        {0b111111u << 13, 0b111111u << 13},
        {0b1010101010101, 0},
        {0x7FFFF, 0x7FFFF},
        {0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TGomokuEvaluator::PruneToFives(c.mask), c.kept) << c.mask;
}

TEST(GomokuEvaluatorTables, NineCellWindowsAreClippedToTheLargestLine) {
    EXPECT_EQ(TGomokuEvaluator::NineCellWindow(0), 0b11111u);
    EXPECT_EQ(TGomokuEvaluator::NineCellWindow(2), 0b1111111u);
    EXPECT_EQ(TGomokuEvaluator::NineCellWindow(10), 0x1FFu << 6);
    EXPECT_EQ(TGomokuEvaluator::NineCellWindow(18), 0x1Fu << 14);
}

TEST(GomokuEvaluatorLines, DiagonalsHaveIndicesOnlyWhenFiveLong) {
    TGomokuEvaluator eval(TFixturePosition::Empty(15));
    struct Case {
        int family, x, y;
        bool indexed;
        int index, bit;
    } cases[] = {
        {kGomokuHorizontal, 3, 9, true, 9, 3},    {kGomokuVertical, 3, 9, true, 3, 9},
        {kGomokuDiagonalDown, 0, 0, true, 10, 0}, {kGomokuDiagonalDown, 10, 0, true, 0, 0},
        {kGomokuDiagonalDown, 14, 4, true, 0, 4}, {kGomokuDiagonalDown, 11, 0, false, 0, 0},
        {kGomokuDiagonalDown, 2, 7, true, 15, 2}, {kGomokuDiagonalDown, 0, 14, false, 0, 0},
        {kGomokuDiagonalUp, 0, 4, true, 0, 0},    {kGomokuDiagonalUp, 4, 0, true, 0, 4},
        {kGomokuDiagonalUp, 0, 3, false, 0, 0},   {kGomokuDiagonalUp, 14, 10, true, 20, 4},
        {kGomokuDiagonalUp, 10, 14, true, 20, 0}, {kGomokuDiagonalUp, 14, 11, false, 0, 0},
        {kGomokuDiagonalUp, 7, 7, true, 10, 7},   {kGomokuDiagonalUp, 9, 7, true, 12, 7},
    };
    for (const Case& c : cases) {
        int index = -1, bit = -1;
        EXPECT_EQ(eval.LineIndex(c.family, c.x, c.y, &index, &bit), c.indexed) << c.family << " (" << c.x << ", " << c.y << ")";
        if (c.indexed) {
            EXPECT_EQ(index, c.index) << c.family << " (" << c.x << ", " << c.y << ")";
            EXPECT_EQ(bit, c.bit) << c.family << " (" << c.x << ", " << c.y << ")";
        }
    }
    // Free stretches start as the whole line: 5, 6, ..., 15, ..., 6, 5 cells.
    for (int k = 0; k <= 20; ++k) {
        const int length = k <= 10 ? k + 5 : 25 - k;
        EXPECT_EQ(eval.FreeMask(1, kGomokuDiagonalDown, k), (1u << length) - 1) << k;
        EXPECT_EQ(eval.FreeMask(2, kGomokuDiagonalUp, k), (1u << length) - 1) << k;
    }
    EXPECT_EQ(eval.FreeMask(1, kGomokuDiagonalDown, 21), 0u);
    EXPECT_EQ(eval.FreeMask(1, kGomokuHorizontal, 14), 0x7FFFu);
    EXPECT_EQ(eval.FreeMask(1, kGomokuHorizontal, 15), 0u);
    EXPECT_EQ(eval.EmptyCount(), 225);
}

TEST(GomokuEvaluatorLines, PatternFlagsOfOneLine) {
    const uint32_t all = 0x7FFF; // a 15-cell line with no opposing stone
    struct Case {
        const char* name;
        uint32_t free, stones;
        int p;
        uint32_t flags;
    } cases[] = {
        {"lone stone", all, 0, 7, 0},
        {"two", all, 1u << 6, 7, kGomokuFlagTwo},
        {"split two", all, 1u << 5, 7, kGomokuFlagTwo},
        {"open three", all, 0b11u << 5, 7, kGomokuFlagThree | kGomokuFlagOpenThree},
        {"split three", all, 0b101u << 4, 7, kGomokuFlagThree}, // only a solid three is open
        {"open four", all, 0b111u << 4, 7, kGomokuFlagFour | kGomokuFlagOpenFour},
        {"five", all, 0b1111u << 3, 7, kGomokuFlagFive | kGomokuFlagFour},
        {"four blocked on one side", all & ~0b111u, 0b111u << 3, 6, kGomokuFlagFour},
        {"three blocked on one side", all & ~0b111u, 0b11u << 3, 5, kGomokuFlagThree},
        {"split four", all, 0b111u << 4, 8, kGomokuFlagFour},
        {"four made by filling a gap", all, 0b1011u << 4, 6, kGomokuFlagFour | kGomokuFlagOpenFour},
        {"three at the edge", all, 0b11u, 2, kGomokuFlagThree},
        {"no room for five", 0, 0b11u << 5, 7, 0},
        {"cut short by the other colour", 0x7FFFu & ~(1u << 8), 0b11u << 5, 7, kGomokuFlagThree},
        {"stretch of four", 0x7FFFu & ~(1u << 9) & ~(1u << 4), 0b11u << 5, 7, 0},
    };
    for (const Case& c : cases) {
        const uint32_t free = TGomokuEvaluator::PruneToFives(c.free);
        EXPECT_EQ(TGomokuEvaluator::LineFlags(free, c.stones, c.p), c.flags) << c.name;
    }
}

TEST(GomokuEvaluatorLines, ScoresCombineTheFourLines) {
    const TGomokuWeights weights;
    struct Case {
        int32_t counts[6]; // twos, threes, open threes, fours, open fours, fives
        int32_t score;
    } cases[] = {
        {{0, 0, 0, 0, 0, 0}, 0},  {{1, 0, 0, 0, 0, 0}, 5},  {{2, 1, 0, 0, 0, 0}, 20}, {{0, 1, 1, 0, 0, 0}, 10},
        {{0, 2, 2, 0, 0, 0}, 70}, {{0, 1, 1, 1, 0, 0}, 70}, {{0, 0, 0, 1, 0, 0}, 20}, {{1, 1, 0, 1, 0, 0}, 35},
        {{0, 0, 0, 2, 0, 0}, 80}, {{0, 0, 0, 1, 1, 0}, 80}, {{0, 0, 0, 1, 0, 1}, 98}, {{3, 3, 3, 3, 3, 1}, 98},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TGomokuEvaluator::ScoreCounts(c.counts, weights), c.score)
            << c.counts[0] << c.counts[1] << c.counts[2] << c.counts[3] << c.counts[4] << c.counts[5];
    const int32_t two[6] = {1, 0, 0, 0, 0, 0};
    EXPECT_EQ(TGomokuEvaluator::ScoreCounts(two, TGomokuWeights{40, 20, 7}), 7);
}

TEST(GomokuEvaluatorScores, EmptyBoardAndOneStone) {
    TGomokuEvaluator empty(TFixturePosition::Empty(9));
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y) {
            EXPECT_EQ(empty.Score(1, x, y), 1);
            EXPECT_EQ(empty.Score(2, x, y), 1);
            EXPECT_FALSE(empty.InNeighbourhood(x, y));
        }

    TGomokuEvaluator eval(TFixturePosition(Board(15, {{7, 7, 'X'}}), 2));
    EXPECT_EQ(eval.EmptyCount(), 224);
    EXPECT_EQ(eval.Score(1, 7, 7), 0);
    EXPECT_EQ(eval.Score(2, 7, 7), 0);
    EXPECT_EQ(eval.Score(1, 8, 7), 6);  // a two, next to the stone
    EXPECT_EQ(eval.Score(1, 8, 8), 6);  // the same on the diagonal
    EXPECT_EQ(eval.Score(1, 6, 8), 6);  // and on the other diagonal
    EXPECT_EQ(eval.Score(1, 9, 7), 5);  // a split two, out of the neighbourhood
    EXPECT_EQ(eval.Score(1, 11, 7), 5); // still inside the five-cell window
    EXPECT_EQ(eval.Score(1, 12, 7), 1); // too far to share a five
    EXPECT_EQ(eval.Score(1, 9, 8), 1);  // on no line with the stone
    EXPECT_EQ(eval.Score(2, 8, 7), 1);  // nothing for the other colour
    EXPECT_TRUE(eval.InNeighbourhood(6, 6));
    EXPECT_FALSE(eval.InNeighbourhood(9, 7));
}

TEST(GomokuEvaluatorScores, ThreatsAndBlocks) {
    // X has an open three in row 7 (5..7), a second two in column 8 (8,5)-(8,6); O has a four in
    // row 2 blocked on the left by X.
    TFixturePosition position(Board(15, {{5, 7, 'X'},
                                         {6, 7, 'X'},
                                         {7, 7, 'X'},
                                         {8, 5, 'X'},
                                         {8, 6, 'X'},
                                         {0, 2, 'X'},
                                         {1, 2, 'O'},
                                         {2, 2, 'O'},
                                         {3, 2, 'O'},
                                         {4, 2, 'O'},
                                         {12, 12, 'O'},
                                         {13, 12, 'O'}}),
                              1);
    TGomokuEvaluator eval(position);
    EXPECT_EQ(eval.Score(1, 8, 7), 81); // open four in the row and a three in the column
    EXPECT_EQ(eval.Score(1, 4, 7), 81); // open four at the other end
    EXPECT_EQ(eval.Score(1, 9, 7), 26); // split four X X X . X and a diagonal two with (8, 6)
    EXPECT_EQ(eval.Score(1, 8, 4), 16); // open three in the column, split two with (5, 7)
    EXPECT_EQ(eval.Score(2, 5, 2), 99); // O completes five
    EXPECT_EQ(eval.Score(2, 8, 7), 1);  // O has no stone on those lines
    // The X at (0, 2) leaves O's row free only from column 1 on.
    EXPECT_EQ(eval.FreeMask(2, kGomokuHorizontal, 2), 0x7FFEu);
    EXPECT_EQ(eval.FreeMask(1, kGomokuHorizontal, 2), 0x7FE0u); // X is cut off by the four
    EXPECT_EQ(eval.StoneLine(2, kGomokuHorizontal, 2), 0b11110u);

    // Two open threes crossing at one intersection.
    TGomokuEvaluator cross(
        TFixturePosition(Board(15, {{6, 7, 'X'}, {7, 7, 'X'}, {8, 5, 'X'}, {8, 6, 'X'}, {0, 0, 'O'}, {14, 14, 'O'}}), 1));
    EXPECT_EQ(cross.Score(1, 8, 7), 71);
}

TEST(GomokuEvaluatorScores, PlaceStoneCutsTheOtherColoursStretches) {
    TGomokuEvaluator eval(TFixturePosition::Empty(9));
    EXPECT_EQ(eval.FreeMask(1, kGomokuHorizontal, 0), 0x1FFu);
    eval.PlaceStone(2, 1, 4, 0); // splits the row into two stretches of four
    EXPECT_EQ(eval.FreeMask(1, kGomokuHorizontal, 0), 0u);
    EXPECT_EQ(eval.FreeMask(2, kGomokuHorizontal, 0), 0x1FFu);
    EXPECT_EQ(eval.FreeMask(1, kGomokuVertical, 4), 0x1FEu);
    EXPECT_EQ(eval.EmptyCount(), 80);
    eval.ScoreAllCells();
    EXPECT_EQ(eval.Score(1, 4, 0), 0);
    EXPECT_EQ(eval.Score(2, 4, 0), 0);
    EXPECT_EQ(eval.Score(2, 5, 0), 6);
}

// Scores do not depend on how the board is turned or mirrored. The seed is printed; pass
// --gtest_random_seed=N to replay one.
TEST(GomokuEvaluatorScores, InvariantUnderTheBoardsSymmetries) {
    const int flagSeed = GTEST_FLAG_GET(random_seed);
    const uint32_t seed = flagSeed != 0 ? static_cast<uint32_t>(flagSeed) : 20261217u;
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    for (int trial = 0; trial < 40; ++trial) {
        const int n = 5 + static_cast<int>(rng() % 15);
        std::vector<std::string> rows(n, std::string(n, '.'));
        const int stones = static_cast<int>(rng() % (n * n / 3 + 1));
        for (int i = 0; i < stones; ++i)
            rows[rng() % n][rng() % n] = "XO"[rng() % 2];
        const TGomokuEvaluator eval(TFixturePosition(rows, 1));
        for (int symmetry = 1; symmetry < 8; ++symmetry) {
            auto map = [&](int x, int y) {
                if (symmetry & 1)
                    x = n - 1 - x;
                if (symmetry & 2)
                    y = n - 1 - y;
                if (symmetry & 4)
                    std::swap(x, y);
                return std::pair(x, y);
            };
            std::vector<std::string> turned(n, std::string(n, '.'));
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x) {
                    const auto [tx, ty] = map(x, y);
                    turned[ty][tx] = rows[y][x];
                }
            const TGomokuEvaluator other(TFixturePosition(turned, 1));
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x) {
                    const auto [tx, ty] = map(x, y);
                    for (int colour = 1; colour <= 2; ++colour)
                        ASSERT_EQ(eval.Score(colour, x, y), other.Score(colour, tx, ty))
                            << "trial " << trial << " symmetry " << symmetry << " colour " << colour << " at (" << x << ", " << y
                            << ")\n"
                            << DrawPosition(TFixturePosition(rows, 1));
                }
        }
    }
}

} // namespace

} // namespace gomoku_evaluator_test
