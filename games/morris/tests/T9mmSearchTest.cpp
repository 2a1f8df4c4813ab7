// The computer player's search: levels, mills made and blocked, wins, the spread, time and clicks.

#include "games/morris/T9mmSearch.h"
#include "games/morris/tests/support/MorrisBenchPositions.h"
#include "games/morris/tests/support/MorrisFixtures.h"

#include "engine/foundation/Random.h"
#include "platform/base/Clock.h"
#include "platform/testing/HeadlessSession.h"
#include "platform/user/Messages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>

using namespace morris_test;

namespace {

// Six men a side, sliding.
constexpr const char* kMiddleGame = "xo.x.o.x .x.oo.x. o..x.o..";

class T9mmSearchTest : public testing::Test {
protected:
    void SetUp() override {
        RandomSeedWith(12345);
        ResetUniformDeviate();
        mSearch.SetClickProbe([this] {
            ++mPolls;
            return mClickPending;
        });
    }

    // Searches `position` for its side to move at `level`.
    int Choose(const T9mmPosition& position, int32_t level, int32_t playerTwoMoves = 0) {
        mSearch.SetPosition(&position);
        mSearch.SetSide(position.GetSideToMove());
        mSearch.SetLevel(level);
        return mSearch.ChooseMove(playerTwoMoves);
    }

    // The kept root score of `move` in the last search.
    int32_t RootScoreOf(const T9mmMove& move) {
        for (const auto& root : mSearch.GetReport().roots)
            if (root.move == move)
                return root.score;
        ADD_FAILURE() << "no root record kept for " << move.from << "->" << move.to;
        return 0;
    }

    platform::ScopedVirtualClock mClock{1000};
    T9mmSearch mSearch;
    bool mClickPending = false;
    int mPolls = 0;
};

TEST_F(T9mmSearchTest, LevelSetsDepthAndTimeAndIsClamped) {
    struct Case {
        int32_t asked, level, depth, seconds;
    };
    const Case cases[] = {
        {1, 1, 3, 10},   {4, 4, 3, 10}, {5, 5, 4, 20},   {7, 7, 4, 20},   {8, 8, 5, 30},
        {10, 10, 5, 30}, {0, 1, 3, 10}, {-40, 1, 3, 10}, {11, 10, 5, 30}, {1000, 10, 5, 30},
    };
    for (const Case& c : cases) {
        mSearch.SetLevel(c.asked);
        EXPECT_EQ(mSearch.GetLevel(), c.level) << c.asked;
        EXPECT_EQ(mSearch.GetMaxDepth(), c.depth) << c.asked;
        EXPECT_EQ(mSearch.GetTimeLimit(), c.seconds) << c.asked;
    }
    T9mmSearch fresh;
    EXPECT_EQ(fresh.GetLevel(), 10);
    EXPECT_EQ(fresh.GetMaxDepth(), 5);
    EXPECT_EQ(fresh.GetTimeLimit(), 99);
    EXPECT_EQ(fresh.GetBestMove(), T9mmMove(28, 28, 1));
    EXPECT_EQ(fresh.ChooseMove(0), 0); // no position yet
}

// Second-iteration depth by level and by player 2's whole moves.
TEST_F(T9mmSearchTest, DepthTiersFollowTheStageOfTheGame) {
    const T9mmPosition position = MakePosition(kMiddleGame, k9mmPlayer2Move);
    struct Case {
        int32_t level, moves, depth;
    };
    const Case cases[] = {
        {1, 0, 2}, {4, 6, 2}, {4, 7, 3}, {5, 1, 2}, {5, 2, 3}, {7, 7, 4}, {8, 0, 3}, {8, 2, 4}, {10, 7, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " moves " << c.moves);
        ASSERT_EQ(Choose(position, c.level, c.moves), 1);
        EXPECT_EQ(mSearch.GetReport().deepestDepth, c.depth);
        EXPECT_FALSE(mSearch.GetReport().deeperIterationCut);
    }
}

struct FindCase {
    const char* name;
    const char* points;
    int32_t state;
    int32_t hand1, hand2;
    T9mmMove expected;
};

TEST_F(T9mmSearchTest, ClosesMillsBlocksMillsAndWinsAtLevelTen) {
    const FindCase cases[] = {
        // Player 2 places the third man of 8-9-10.
        {"close a mill by placing", "x...x... oo...... ..x.....", k9mmPlayer2Place, 5, 5, {25, 10, 0}},
        // Player 2 stops 0-1-2 of player 1.
        {"block a mill by placing", "xx...... ...o.... .....o..", k9mmPlayer2Place, 6, 7, {25, 2, 0}},
        // Player 1 slides 3 into 2 to close 0-1-2.
        {"close a mill by sliding", "xx.x.... o...o... o...o.o.", k9mmPlayer1Move, 0, 0, {3, 2, 0}},
        // Player 1 takes a man of 8-9-10 or the man on 11 that would slide into it.
        {"capture the mill maker", "xxx..x.. oo.o..x. ......o.", k9mmPlayer1Capture, 0, 0, {}},
        // Player 2's only slide that leaves player 1 without a move.
        {"win by blocking", "xoxox..o .....o.. ........", k9mmPlayer2Move, 0, 0, {13, 5, 0}},
    };
    for (const FindCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (uint32_t seed : {1u, 2u, 3u}) {
            RandomSeedWith(seed);
            const T9mmPosition position = MakePosition(c.points, c.state, c.hand1, c.hand2);
            ASSERT_EQ(Choose(position, 10, 0), 1);
            const T9mmMove chosen = mSearch.GetBestMove();
            EXPECT_EQ(position.CheckMove(chosen, 0), 1);
            T9mmPosition after(position);
            after.TryMove(chosen, 0);
            if (c.expected.phase == k9mmWholeMove) {
                EXPECT_EQ(chosen, c.expected) << chosen.from << "->" << chosen.to;
            } else {
                EXPECT_TRUE(chosen.from == 8 || chosen.from == 9 || chosen.from == 11) << chosen.from;
            }
            if (c.state == k9mmPlayer2Move) {
                EXPECT_EQ(after.GetState(), k9mmPlayer2Won);
            }
            EXPECT_EQ(mSearch.GetReport().chosenScore, mSearch.GetReport().roots.front().score);
        }
    }
}

// Worked root scores. Player 2 (o: 1, 3, 7, 13) against player 1 (x: 0, 2, 4), whose only slide
// is 4 to 5 until a man of player 2 leaves 1, 3 or 7. At depth 2 the root's ply factor is 2 and
// the reply's is depth 1 + 1 = 2:
// - 13 to 5 leaves player 1 blocked: the reply node answers +100000 x 2, the line's terms not
//   added (at depth 3 the blocked node is at depth 2, so +100000 x 3);
// - 13 to 14: four empty lines (+(1 + 2) each), then 4 to 5 with four empty lines (-(1 + 2) each): 0;
// - 13 to 21: four empty lines (+12), then 4 to 5: two empty lines (-3 each) and a dead two
//   through 13 and 21 (-(50 + 2)): -46.
TEST_F(T9mmSearchTest, RootScoresFollowTheLineEvaluation) {
    const T9mmPosition position = MakePosition("xoxox..o .....o.. ........", k9mmPlayer2Move);
    mSearch.SetRandomOrder(0);
    ASSERT_EQ(Choose(position, 1, 0), 1);
    EXPECT_EQ(mSearch.GetReport().deepestDepth, 2);
    EXPECT_EQ(mSearch.GetReport().roots.front().move, T9mmMove(13, 5, 0)); // level 1 may stray
    EXPECT_EQ(RootScoreOf(T9mmMove(13, 5, 0)), 200000);
    EXPECT_EQ(RootScoreOf(T9mmMove(13, 14, 0)), 0); // tried before 13 to 12, which ties and is dropped
    EXPECT_EQ(RootScoreOf(T9mmMove(13, 21, 0)), -46);

    ASSERT_EQ(Choose(position, 10, 0), 1);
    EXPECT_EQ(mSearch.GetReport().deepestDepth, 3);
    EXPECT_EQ(mSearch.GetBestMove(), T9mmMove(13, 5, 0));
    EXPECT_EQ(mSearch.GetReport().chosenScore, 300000);
}

// More worked root scores at depth 2 (ply factor 2 at the root and at the reply). Player 1 (x: 0,
// 2, 4) is boxed in by player 2's men on 1, 3 and 7 but for the slide 4 to 5, which is therefore
// its only reply; with 6, 13 and 21 empty that slide scores four empty lines, -(1 + 2) each: -12.
// - open two: 15 to 23 lines up with 7 on 7-15-23 (+(350 + 2)), and 16-22-23 is empty (+3 for
//   each of its two points): 358 - 12 = 346;
// - block: 9 to 17 fills the third point of player 1's 16-17-18 (+(800 + 2)), and player 1's men
//   there are boxed by 17, 19 and 23: 802 - 12 = 790.
TEST_F(T9mmSearchTest, RootScoresWeighOpenTwosAndBlockedMills) {
    struct Case {
        const char* name;
        const char* points;
        T9mmMove move;
        int32_t score;
    };
    const Case cases[] = {
        {"open two", "xoxox..o .......o ........", {15, 23, 0}, 346},
        {"block", "xoxox..o .o...... x.xo...o", {9, 17, 0}, 790},
    };
    mSearch.SetRandomOrder(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const T9mmPosition position = MakePosition(c.points, k9mmPlayer2Move);
        ASSERT_EQ(Choose(position, 1, 0), 1);
        ASSERT_EQ(mSearch.GetReport().deepestDepth, 2);
        EXPECT_EQ(RootScoreOf(c.move), c.score);
    }
}

TEST_F(T9mmSearchTest, ClosingAMillThatTakesTheSeventhManWins) {
    // Player 1 has three men; player 2 slides 5 into 4, closes 2-3-4 and the capture that
    // follows leaves player 1 two men.
    const T9mmPosition position = MakePosition("x.oo.o.x ....x... ........", k9mmPlayer2Move);
    ASSERT_EQ(Choose(position, 10, 8), 1);
    EXPECT_EQ(mSearch.GetBestMove(), T9mmMove(5, 4, 0));
    // The capture is searched at the root's depth 5 and ends the line: 100000 x 5.
    EXPECT_EQ(mSearch.GetReport().deepestDepth, 5);
    EXPECT_EQ(mSearch.GetReport().chosenScore, 5 * T9mmSearch::kWinScore);
}

TEST_F(T9mmSearchTest, SpreadVariesTheMoveAtLowLevelsAndLevelTenTakesTheBest) {
    const T9mmPosition position = MakePosition("x...o... .x.o.... ..x.o...", k9mmPlayer2Place, 6, 6);
    std::set<std::pair<int32_t, int32_t>> lowLevelMoves;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        RandomSeedWith(seed);
        ASSERT_EQ(Choose(position, 1, 0), 1);
        lowLevelMoves.insert({mSearch.GetBestMove().from, mSearch.GetBestMove().to});
        const auto& report = mSearch.GetReport();
        EXPECT_LE(report.chosenScore, report.roots.front().score);
        EXPECT_GE(report.chosenScore, report.roots.back().score);

        RandomSeedWith(seed);
        ASSERT_EQ(Choose(position, 10, 0), 1);
        EXPECT_EQ(mSearch.GetReport().chosenScore, mSearch.GetReport().roots.front().score);
    }
    EXPECT_GT(lowLevelMoves.size(), 2u);
}

// The spread choice aims at worst + RoundedGaussian(percentage of the level / 100, best - worst)
// and takes the kept score nearest to it; below a spread of 10 it takes the best without a draw.
// With few of player 2's moves made, levels 1-7 run the depth-2 iteration alone, so one draw
// decides; levels 8 and 9 choose after the depth-2 iteration too (drawing when its spread is 10 or
// more) and the deeper iteration's draw decides. Skipping a few uniform values first varies the aim.
TEST_F(T9mmSearchTest, SpreadAimsFromTheWorstScoreByTheLevelsPercentage) {
    std::vector<BenchPosition> positions(std::begin(kBenchPositions), std::end(kBenchPositions));
    positions.push_back({"x...o... .x.o.... ..x.o...", k9mmPlayer2Place, 6, 6});
    const int32_t percent[] = {60, 50, 43, 38, 33, 28, 23, 18, 8};
    int32_t aimed[10] = {};
    for (size_t p = 0; p < positions.size(); ++p) {
        const T9mmPosition position =
            MakePosition(positions[p].points, positions[p].state, positions[p].hand1, positions[p].hand2);
        for (int32_t level = 1; level <= 9; ++level) {
            for (int32_t skipped = 0; skipped < 12; ++skipped) {
                SCOPED_TRACE(testing::Message()
                             << "position " << p << ", level " << level << ", " << skipped << " uniform values skipped");
                const double deviation = percent[level - 1] / 100.0;
                // The depth-2 iteration on its own (level 1 runs nothing more), for its spread.
                RandomSeedWith(static_cast<uint32_t>(level));
                ASSERT_EQ(Choose(position, 1, 1), 1);
                const int32_t firstSpread = mSearch.GetReport().roots.front().score - mSearch.GetReport().roots.back().score;

                RandomSeedWith(static_cast<uint32_t>(level));
                ResetUniformDeviate();
                for (int32_t i = 0; i < skipped; ++i)
                    UniformDeviate();
                ASSERT_EQ(Choose(position, level, 1), 1);
                const auto& report = mSearch.GetReport();
                ASSERT_EQ(report.deepestDepth, level <= 7 ? 2 : 3);
                const int32_t best = report.roots.front().score;
                const int32_t worst = report.roots.back().score;

                int32_t expected = best;
                if (best - worst >= 10) {
                    ResetUniformDeviate();
                    for (int32_t i = 0; i < skipped; ++i)
                        UniformDeviate();
                    if (report.deepestDepth > 2 && firstSpread >= 10)
                        RoundedGaussian(deviation, 1); // the depth-2 choice: its draws do not depend on the scale
                    const int32_t target = worst + RoundedGaussian(deviation, best - worst);
                    for (const auto& root : report.roots)
                        if (std::abs(root.score - target) < std::abs(expected - target))
                            expected = root.score;
                    ++aimed[level];
                }
                EXPECT_EQ(report.chosenScore, expected);
            }
        }
    }
    for (int32_t level = 1; level <= 9; ++level)
        EXPECT_GE(aimed[level], 12) << "level " << level << ": too few choices made by the spread";
}

// An aim exactly halfway between two kept scores takes the better one. The test looks for the
// number of uniform values to skip that puts the aim there.
TEST_F(T9mmSearchTest, SpreadAimHalfwayBetweenTwoScoresTakesTheBetter) {
    const T9mmPosition position = MakePosition("x...o... .x.o.... ..x.o...", k9mmPlayer2Place, 6, 6);
    RandomSeedWith(7);
    ASSERT_EQ(Choose(position, 1, 1), 1);
    const std::vector<T9mmSearch::RootChoice> roots = mSearch.GetReport().roots;
    const int32_t best = roots.front().score;
    const int32_t worst = roots.back().score;
    ASSERT_GE(best - worst, 10);
    int32_t skipped = -1;
    int32_t better = 0;
    for (int32_t skip = 0; skip < 2000 && skipped < 0; ++skip) {
        ResetUniformDeviate();
        for (int32_t i = 0; i < skip; ++i)
            UniformDeviate();
        const int32_t target = worst + RoundedGaussian(0.6, best - worst);
        for (size_t i = 1; i < roots.size(); ++i)
            if (roots[i - 1].score - target == target - roots[i].score) {
                skipped = skip;
                better = roots[i - 1].score;
            }
    }
    ASSERT_GE(skipped, 0) << "no aim fell halfway between two scores";

    RandomSeedWith(7);
    ResetUniformDeviate();
    for (int32_t i = 0; i < skipped; ++i)
        UniformDeviate();
    ASSERT_EQ(Choose(position, 1, 1), 1);
    EXPECT_EQ(mSearch.GetReport().chosenScore, better) << skipped << " uniform values skipped";
}

// Men standing in a mill are offered as captures only while every man of the victim stands in one.
TEST_F(T9mmSearchTest, CapturesSpareMenInMillsWhileAnotherManStandsOutside) {
    struct Case {
        const char* name;
        const char* points;
        std::set<int32_t> victims;
    };
    const Case cases[] = {
        {"one man outside the mill", "xxx..... ooo..... ....o...", {20}},
        {"two men outside", "xxx..... ooo..... ..o.o...", {18, 20}},
        {"every man in a mill", "xxx..... ooo..... ........", {8, 9, 10}},
    };
    for (const Case& c : cases) {
        for (uint32_t seed : {1u, 2u, 3u, 4u}) {
            SCOPED_TRACE(testing::Message() << c.name << ", seed " << seed);
            RandomSeedWith(seed);
            const T9mmPosition position = MakePosition(c.points, k9mmPlayer1Capture);
            ASSERT_EQ(Choose(position, 1, 0), 1);
            for (const auto& root : mSearch.GetReport().roots) {
                EXPECT_EQ(c.victims.count(root.move.from), 1u) << "capture from " << root.move.from;
                EXPECT_EQ(root.move.to, k9mmLost2);
            }
            EXPECT_EQ(c.victims.count(mSearch.GetBestMove().from), 1u);
        }
    }
}

TEST_F(T9mmSearchTest, RootScoresAreDeduplicatedBestFirst) {
    const T9mmPosition position = MakePosition("x...o... .x.o.... ..x.o...", k9mmPlayer2Place, 6, 6);
    ASSERT_EQ(Choose(position, 3, 0), 1);
    const auto& roots = mSearch.GetReport().roots;
    ASSERT_GE(roots.size(), 2u);
    for (size_t i = 1; i < roots.size(); ++i)
        EXPECT_GT(roots[i - 1].score, roots[i].score);
    for (const auto& root : roots)
        EXPECT_EQ(position.CheckMove(root.move, 2), 1);
}

TEST_F(T9mmSearchTest, ClickDuringTheDeeperIterationGivesNoMove) {
    const T9mmPosition position = MakePosition("x...o... .x.o.... ..x.o...", k9mmPlayer2Place, 6, 6);
    mClickPending = true;
    EXPECT_EQ(Choose(position, 5, 2), 0);
    EXPECT_EQ(mSearch.IsMoveFound(), 0);
    EXPECT_EQ(mPolls, 1);
    EXPECT_TRUE(mSearch.GetReport().deeperIterationCut);

    // Without a deeper iteration nothing polls and the depth-2 move stands.
    mPolls = 0;
    EXPECT_EQ(Choose(position, 1, 0), 1);
    EXPECT_EQ(mPolls, 0);
    EXPECT_EQ(position.CheckMove(mSearch.GetBestMove(), 2), 1);
}

// A clock that moves one millisecond at every reading, so polls are spread over the search.
class TickingClock final : public platform::ClockSource {
public:
    uint32_t NowMs() override { return mNow++; }

private:
    uint32_t mNow = 5000;
};

TEST_F(T9mmSearchTest, PollsAtMostEvery100Milliseconds) {
    const T9mmPosition position = MakePosition(kMiddleGame, k9mmPlayer2Move);
    TickingClock ticking;
    platform::ScopedClockSource installed(&ticking);
    std::vector<uint32_t> pollTimes;
    mSearch.SetClickProbe([&pollTimes] {
        pollTimes.push_back(timeGetTime());
        return pollTimes.size() == 6; // the click comes at the sixth look
    });
    const int found = Choose(position, 8, 7);
    EXPECT_EQ(found, 0);
    ASSERT_EQ(pollTimes.size(), 6u);
    for (size_t i = 1; i < pollTimes.size(); ++i)
        EXPECT_GE(pollTimes[i] - pollTimes[i - 1], 100u);
}

TEST_F(T9mmSearchTest, RunningOutOfTimeKeepsTheDepthTwoMove) {
    const T9mmPosition position = MakePosition("x...o... .x.o.... ..x.o...", k9mmPlayer2Place, 6, 6);
    mSearch.SetClickProbe([this] {
        mClock.Advance(30001); // the first poll of the deeper iteration finds the deadline passed
        return false;
    });
    ASSERT_EQ(Choose(position, 10, 0), 1);
    EXPECT_TRUE(mSearch.GetReport().deeperIterationCut);
    EXPECT_EQ(mSearch.GetReport().deepestDepth, 2);
    EXPECT_EQ(mSearch.GetReport().chosenScore, mSearch.GetReport().roots.front().score);
    EXPECT_EQ(position.CheckMove(mSearch.GetBestMove(), 2), 1);
}

TEST_F(T9mmSearchTest, DeadlineAcrossTheClockWrapIsNotMissed) {
    const T9mmPosition position = MakePosition(kMiddleGame, k9mmPlayer2Move);
    RandomSeedWith(5);
    ASSERT_EQ(Choose(position, 8, 7), 1);
    const T9mmMove reference = mSearch.GetBestMove();
    const int64_t referenceNodes = mSearch.GetReport().nodes;

    mClock.Clock().Set(0xFFFFFFFFu - 2000u); // the deadline wraps past zero
    RandomSeedWith(5);
    ASSERT_EQ(Choose(position, 8, 7), 1);
    EXPECT_FALSE(mSearch.GetReport().deeperIterationCut);
    EXPECT_EQ(mSearch.GetReport().deepestDepth, 5);
    EXPECT_EQ(mSearch.GetBestMove(), reference);
    EXPECT_EQ(mSearch.GetReport().nodes, referenceNodes);
}

TEST_F(T9mmSearchTest, NoMoveWhenItIsNotThisSidesTurnOrTheGameIsOver) {
    const T9mmPosition position = MakePosition("x...o... .x.o....", k9mmPlayer2Place, 6, 6);
    mSearch.SetPosition(&position);
    mSearch.SetSide(1);
    EXPECT_EQ(mSearch.ChooseMove(0), 0);
    const T9mmPosition over = MakePosition("x...o... .x.o....", k9mmPlayer1Won);
    mSearch.SetPosition(&over);
    EXPECT_EQ(mSearch.ChooseMove(0), 0);
}

// Computer against computer to the end: every move the search chooses is legal for the rules.
TEST_F(T9mmSearchTest, WholeGamesOfChosenMovesAreLegal) {
    const uint32_t seed = 77;
    std::printf("seed %u\n", seed);
    RandomSeedWith(seed);
    for (int32_t flying : {0, 1}) {
        T9mmPosition position;
        position.Configure(T9mmRulesConfig(9, flying));
        T9mmSearch one;
        T9mmSearch two;
        one.SetPosition(&position);
        two.SetPosition(&position);
        one.SetSide(1);
        two.SetSide(2);
        one.SetLevel(2);
        two.SetLevel(7);
        one.SetClickProbe([] { return false; });
        two.SetClickProbe([] { return false; });
        int plies = 0;
        for (; plies < 300 && !position.IsGameOver(); ++plies) {
            const int32_t side = position.GetSideToMove();
            T9mmSearch& search = side == 1 ? one : two;
            ASSERT_EQ(search.ChooseMove(position.GetPlayerTwoMoves()), 1);
            int32_t code = -1;
            ASSERT_EQ(position.CheckMove(search.GetBestMove(), side, nullptr, &code), 1) << "ply " << plies << " code " << code;
            ASSERT_EQ(position.TryMove(search.GetBestMove(), side), 1);
        }
        std::printf("flying %d: %d plies, state %d\n", flying, plies, position.GetState());
    }
}

TEST_F(T9mmSearchTest, ClosingAMillCostsNoDepth) {
    // At depth 2 alone the capture after the mill is still searched: the root score holds the
    // capture weight at ply factor 2 on top of the line's other terms.
    const T9mmPosition position = MakePosition("x...x... oo...... ..x.....", k9mmPlayer2Place, 5, 5);
    ASSERT_EQ(Choose(position, 10, 0), 1);
    const T9mmSearch::Report& report = mSearch.GetReport();
    EXPECT_EQ(report.roots.front().move, T9mmMove(25, 10, 0));
    EXPECT_GE(report.roots.front().score, 2 * 2000);
    ASSERT_GE(report.chosenLine.size(), 2u);
    EXPECT_EQ(report.chosenLine[1].to, k9mmLost1); // the same side takes a man next
}

TEST_F(T9mmSearchTest, ChosenLineIsPlayableAndASmallPoolOnlyShortensIt) {
    const T9mmPosition position = MakePosition(kMiddleGame, k9mmPlayer2Move);
    RandomSeedWith(31);
    ASSERT_EQ(Choose(position, 10, 7), 1);
    const T9mmSearch::Report reference = mSearch.GetReport();
    ASSERT_GE(reference.chosenLine.size(), 3u);
    T9mmPosition replay(position);
    for (const T9mmMove& move : reference.chosenLine)
        EXPECT_EQ(replay.TryMove(move, 0), 1) << move.from << "->" << move.to;

    for (int32_t capacity : {0, 1, 3}) {
        SCOPED_TRACE(capacity);
        T9mmSearch small(capacity);
        small.SetClickProbe([] { return false; });
        small.SetPosition(&position);
        small.SetSide(2);
        small.SetLevel(10);
        RandomSeedWith(31);
        ASSERT_EQ(small.ChooseMove(7), 1);
        EXPECT_EQ(small.GetBestMove(), mSearch.GetBestMove());
        EXPECT_EQ(small.GetReport().nodes, reference.nodes);
        EXPECT_LE(small.GetReport().chosenLine.size(), reference.chosenLine.size());
        EXPECT_GE(small.GetReport().chosenLine.size(), 1u);
    }
}

// The bench set under a fixed seed: total nodes and a hash of the chosen moves. A change of
// either means the search or its move order changed; say why in the commit that updates them.
TEST_F(T9mmSearchTest, BenchSignature) {
    RandomSeedWith(2026);
    ResetUniformDeviate();
    int64_t nodes = 0;
    uint32_t hash = 2166136261u;
    for (int32_t level : {1, 5, 10}) {
        for (const BenchPosition& b : kBenchPositions) {
            const T9mmPosition position = MakePosition(b.points, b.state, b.hand1, b.hand2);
            ASSERT_EQ(Choose(position, level, kBenchPlayerTwoMoves), 1);
            nodes += mSearch.GetReport().nodes;
            for (int32_t v : {mSearch.GetBestMove().from, mSearch.GetBestMove().to})
                hash = (hash ^ static_cast<uint32_t>(v)) * 16777619u;
        }
    }
    std::printf("nodes %lld hash %08x\n", static_cast<long long>(nodes), hash);
    EXPECT_EQ(nodes, 27692);
    EXPECT_EQ(hash, 0x5541d236u);
}

TEST(T9mmLinePool, NeverPopsFromAnEmptyFreeList) {
    T9mmLinePool pool(3);
    EXPECT_EQ(pool.FreeCount(), 3);
    const int16_t a = pool.Pop();
    const int16_t b = pool.Pop();
    const int16_t c = pool.Pop();
    EXPECT_GE(a, 0);
    EXPECT_GE(b, 0);
    EXPECT_GE(c, 0);
    EXPECT_EQ(pool.Pop(), -1);
    EXPECT_EQ(pool.Pop(), -1);
    pool[a].next = b; // a line of two
    pool.FreeLine(a);
    EXPECT_EQ(pool.FreeCount(), 2);
    pool.FreeLine(-1);
    EXPECT_EQ(pool.FreeCount(), 2);
    pool.Reset();
    EXPECT_EQ(pool.FreeCount(), 3);
    T9mmLinePool none(0);
    EXPECT_EQ(none.Pop(), -1);
}

// The default probe reads the platform's message queue: a button press waiting there stops the
// deeper iteration (and stays queued for the board).
TEST(T9mmSearchDefaultProbe, PendingButtonPressStopsTheSearch) {
    platform::HeadlessSession session{1000};
    const T9mmPosition position = MakePosition(kMiddleGame, k9mmPlayer2Move);
    T9mmSearch search;
    search.SetPosition(&position);
    search.SetSide(2);
    search.SetLevel(5);
    EXPECT_EQ(search.ChooseMove(2), 1);
    PostMessage(nullptr, WM_LBUTTONDOWN, 0, 0);
    EXPECT_EQ(search.ChooseMove(2), 0);
    EXPECT_EQ(search.ChooseMove(2), 0); // still queued
}

} // namespace
