// The advisor's tools: the sowing distance table, the counts-only sowing against the rules for
// every pit and every count up to all the stones of a game, the three iterators, the two-move
// capture search and the two stall counters.

#include <gtest/gtest.h>

#include <vector>

#include "games/mancala/MancalaAnalysis.h"
#include "support/MancalaTestSupport.h"

namespace {

using mancala_test::At;
using mancala_test::Counts;
using mancala_test::CountsOf;
using mancala_test::MakeCounts;

TEST(MancalaAnalysis, SowDistance) {
    struct Case {
        int32_t from, to, expected;
    };
    const Case cases[] = {
        {5, 0, 8},  {12, 7, 8}, {8, 0, 6},    {0, 5, 5},  {2, 6, 4},    {0, 12, 12},
        {9, 13, 4}, {12, 2, 4}, {3, 3, 0},    {4, 1, 10}, {11, 10, 12}, {6, 0, 7}, // from the store of side 1: a pit of side 1
        {13, 0, 1}, {13, 7, 7}, {13, 12, 12},                                      // from the store of side 2: a pit of side 2
    };
    for (const Case& c : cases)
        EXPECT_EQ(SowDistance(c.from, c.to), c.expected) << c.from << " -> " << c.to;
    EXPECT_EQ(OppositePit(0), 12);
    EXPECT_EQ(OppositePit(9), 3);
}

TEST(MancalaAnalysis, SimulateSowMatchesTheRulesForEveryPitAndCount) {
    // Some pits empty, so last stones land both in empty and in filled pits on either side.
    const Counts base = MakeCounts({0, 2, 1, 0, 3, 1, 5, 1, 0, 2, 0, 1, 3, 4});
    for (int32_t side : {1, 2}) {
        const int32_t first = side == 1 ? 0 : 7;
        for (int32_t pit = first; pit < first + 6; ++pit) {
            for (int32_t stones = 0; stones <= 84; ++stones) {
                Counts counts = base;
                counts[size_t(pit)] = stones;
                const TMancalaPosition start = At(counts, side);
                const TMancalaPosition simulated = SimulateSow(start, side, pit);
                if (stones == 0) {
                    EXPECT_EQ(CountsOf(simulated), counts);
                    continue;
                }
                TMancalaPosition rules = At(counts, side);
                ASSERT_TRUE(mancala_test::PlayMove(rules, pit, side));
                ASSERT_EQ(CountsOf(simulated), CountsOf(rules)) << "side " << side << " pit " << pit << " stones " << stones;
                EXPECT_EQ(simulated.State(), side); // only the counts change
            }
        }
    }
}

TEST(MancalaAnalysis, SimulateSowWithoutCaptureAndFacingAnEmptyPit) {
    // Pit 1 (1 stone) lands in empty pit 2; pit 10 facing it holds 4.
    const TMancalaPosition start = At(MakeCounts({0, 1, 0, 1, 1, 1, 0, 1, 1, 1, 4, 1, 1, 0}));
    EXPECT_EQ(SimulateSow(start, 1, 1, true).Count(2), 1);
    EXPECT_EQ(SimulateSow(start, 1, 1, false).Count(6), 5);
    const TMancalaPosition facingEmpty = At(MakeCounts({0, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 0}));
    EXPECT_EQ(SimulateSow(facingEmpty, 1, 1).Count(2), 1);
    EXPECT_EQ(SimulateSow(facingEmpty, 1, 1).Count(6), 0);
}

TEST(MancalaAnalysis, ReachAndLandCountStonesModuloThirteen) {
    // Pit 0 holds 15 (counts as 2), pit 3 holds 1.
    const TMancalaPosition position = At(MakeCounts({15, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1, 0}));
    int32_t pit = -1;
    EXPECT_TRUE(CanReach(position, 1, 2, pit));
    EXPECT_EQ(pit, 0);
    EXPECT_TRUE(CanLandOn(position, 1, 2, pit));
    EXPECT_FALSE(CanReach(position, 1, 5, pit)); // 0 needs 5, 3 needs 2
    EXPECT_EQ(pit, 5);                           // the last pit examined
    EXPECT_TRUE(CanReach(position, 1, 4, pit));
    EXPECT_EQ(pit, 3);
    EXPECT_FALSE(CanLandOn(position, 1, 1, pit)); // 0 would need 1, it has 2
    EXPECT_EQ(SidePitTotal(position, 1), 16);
    EXPECT_EQ(SidePitTotal(position, 2), 6);
    EXPECT_EQ(SidePitTotal(position, 0), 0);
}

TEST(MancalaAnalysis, Iterators) {
    // Side 1: pit 5 has 1 and pit 2 has 4 (extra turns); pit 0 has 13, which is none (13 mod 13 is
    // 0).
    const TMancalaPosition position = At(MakeCounts({13, 2, 4, 0, 0, 1, 0, 1, 2, 3, 0, 5, 1, 0}));
    std::vector<int32_t> bonus;
    for (TStoreBonusIterator it(position, 1); it.IsValid(); it++)
        bonus.push_back(it.Current());
    EXPECT_EQ(bonus, (std::vector<int32_t>{2, 5}));

    // Captures of side 1: pit 1 (2) lands on empty 3 facing 9 (3 stones); pit 0 (13) is past 12.
    std::vector<std::pair<int32_t, int32_t>> captures;
    for (TCaptureMoveIterator it(position, 1); it.IsValid(); it++)
        captures.push_back({it.Current(), it.Landing()});
    EXPECT_EQ(captures, (std::vector<std::pair<int32_t, int32_t>>{{1, 3}}));

    // Side 2: pit 8 (2) lands on empty pit 10 facing pit 2; pit 9 (3) lands on pit 12, which holds
    // a stone; pit 11 (5) ends in the opponent's row (11 + 5 < 20).
    std::vector<std::pair<int32_t, int32_t>> captures2;
    for (TCaptureMoveIterator it(position, 2); it.IsValid(); it++)
        captures2.push_back({it.Current(), it.Landing()});
    EXPECT_EQ(captures2, (std::vector<std::pair<int32_t, int32_t>>{{8, 10}}));
    // Pit 8 (2) lands on empty pit 10 facing pit 2 (4): a capture.
    const TMancalaPosition two = At(MakeCounts({1, 1, 4, 1, 1, 1, 0, 0, 2, 0, 0, 1, 1, 0}), 2);
    TCaptureMoveIterator it2(two, 2);
    ASSERT_TRUE(it2.IsValid());
    EXPECT_EQ(it2.Current(), 8);
    EXPECT_EQ(it2.Landing(), 10);

    // Every legal move of the side to move, with the whole move sown.
    std::vector<int32_t> moves;
    for (TMoveResultIterator it(two); it.IsValid(); it++) {
        moves.push_back(it.Current());
        TMancalaPosition rules = two;
        ASSERT_TRUE(mancala_test::PlayMove(rules, it.Current(), 2));
        EXPECT_EQ(CountsOf(it.Result()), CountsOf(rules));
    }
    EXPECT_EQ(moves, (std::vector<int32_t>{8, 11, 12}));
}

TEST(MancalaAnalysis, TwoMoveCapture) {
    // Pit 3 (3) ends in the store but leaves no second extra turn; pit 4 (2) does, and then pit 3
    // (3) ends in the store, after which pit 0 (1) lands on empty 1 facing pit 11: the first pair
    // in pit order is (4, 3).
    const TMancalaPosition position = At(MakeCounts({1, 0, 3, 3, 2, 1, 0, 1, 1, 1, 1, 1, 1, 0}));
    int32_t first = -1;
    int32_t second = -1;
    EXPECT_TRUE(FindTwoMoveCapture(position, 1, first, second));
    EXPECT_EQ(first, 4);
    EXPECT_EQ(second, 3);
    // No extra-turn move: nothing.
    const TMancalaPosition none = At(MakeCounts({1, 0, 1, 1, 1, 0, 0, 1, 1, 1, 1, 1, 1, 0}));
    EXPECT_FALSE(FindTwoMoveCapture(none, 1, first, second));
}

TEST(MancalaAnalysis, StallCounters) {
    // Side 1 with single stones in pits 3-5. Past the store, without captures: 5 ends in the store
    // with stones left (no count), 4 moves on (1), 5 again (no count), 3 (2), 4 (3), and the last
    // stone into the store counts (4).
    const TMancalaPosition near = At(MakeCounts({0, 0, 0, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 0}));
    EXPECT_EQ(CountStallMovesPastStore(near, 1), 4);
    // With captures: 5 into the store (no count), 4 into empty 5 captures pit 7 (1), 3 into empty 4
    // captures pit 8 (2), and the row is empty.
    EXPECT_EQ(CountStallMoves(near, 1), 2);
    // A pit that would sow past the whole opposite row: 100.
    const TMancalaPosition far = At(MakeCounts({0, 0, 0, 0, 0, 9, 0, 1, 1, 1, 1, 1, 1, 0}));
    EXPECT_EQ(CountStallMovesPastStore(far, 1), 100);
    // Nothing to move: 0.
    const TMancalaPosition empty = At(MakeCounts({0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 0}));
    EXPECT_EQ(CountStallMovesPastStore(empty, 1), 0);
    EXPECT_EQ(CountStallMoves(empty, 1), 0);
}

} // namespace
