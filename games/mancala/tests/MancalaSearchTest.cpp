#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "engine/foundation/Random.h"
#include "games/mancala/MancalaPosition.h"
#include "games/mancala/MancalaSearch.h"
#include "platform/base/Clock.h"
#include "platform/base/DebugPrint.h"
#include "support/MancalaTestSupport.h"

namespace {

using namespace mancala_test;

TSearchBoard BoardOf(const Counts& counts) {
    TSearchBoard board;
    for (int32_t i = 0; i < kMancalaBoardLocations; ++i)
        board.bytes[i] = static_cast<uint8_t>(counts[i]);
    return board;
}

Counts CountsOfBoard(const TSearchBoard& board) {
    Counts counts{};
    for (int32_t i = 0; i < kMancalaBoardLocations; ++i)
        counts[i] = board.bytes[i];
    return counts;
}

// A search over a set-up position that never sees a click unless told.
struct MancalaSearchFixture : testing::Test {
    platform::ScopedVirtualClock clock{1'000'000};
    TMancalaPosition position;
    bool click = false;
    int32_t clickPolls = 0;
    TMancalaSearch search{[this] {
        ++clickPolls;
        return click;
    }};

    void SetUpSearch(const Counts& counts, int32_t state, int32_t side, int32_t level) {
        position.SetUp(counts, state);
        search.SetPosition(&position);
        search.SetSide(side);
        search.SetLevel(level);
    }
    // The search alone, without the level's chance of a random move.
    int32_t SearchedPit() {
        search.StartClock();
        EXPECT_TRUE(search.Search());
        return search.Chosen().from;
    }
};

TEST(MancalaSowingTableTest, EntriesFollowTheSowingRule) {
    for (int32_t row = 0; row < 12; ++row) {
        const int32_t pit = row < 6 ? row : row + 1;
        const int32_t skipped = pit < 6 ? 13 : 6;
        SCOPED_TRACE(testing::Message() << "pit " << pit);
        const TSowingEntry& none = kSowingTable[row][0];
        for (int32_t i = 0; i < 14; ++i)
            EXPECT_EQ(none[i], 0);
        EXPECT_EQ(none[14], kSowingNoPit);
        EXPECT_EQ(none[15], kSowingNoPit);
        for (int32_t count = 1; count <= 13; ++count) {
            const TSowingEntry& entry = kSowingTable[row][count];
            int32_t sum = 0;
            for (int32_t i = 0; i < 14; ++i)
                sum += entry[i];
            EXPECT_EQ(sum, count);
            EXPECT_EQ(entry[skipped], 0);
        }
        const TSowingEntry& lap = kSowingTable[row][13];
        for (int32_t i = 0; i < 14; ++i)
            EXPECT_EQ(lap[i], i == skipped ? 0 : 1);
        EXPECT_EQ(lap[14], pit);
        EXPECT_EQ(lap[15], 12 - pit);
    }
    EXPECT_EQ(kSowingTable[2][4][14], 6); // pit 2, 4 stones: last in store 6
    EXPECT_EQ(kSowingTable[2][4][15], kSowingNoPit);
    EXPECT_EQ(kSowingTable[0][2][14], 2);
    EXPECT_EQ(kSowingTable[0][2][15], 10);
    EXPECT_EQ(kSowingTable[5][3][14], 8); // into the opponent's row: no facing pit
    EXPECT_EQ(kSowingTable[5][3][15], kSowingNoPit);
}

// The search's table sowing must agree with the rules on every pit of random positions, laps and
// captures included.
TEST(MancalaSowingTableTest, TableSowingMatchesTheRules) {
    const uint32_t seed = 4242;
    std::printf("seed %u\n", seed);
    std::mt19937 random(seed);
    for (int32_t trial = 0; trial < 400; ++trial) {
        Counts counts{};
        for (int32_t i = 0; i < 14; ++i) {
            const uint32_t roll = random() % 10;
            counts[i] = roll < 3 ? 0 : (roll < 9 ? static_cast<int32_t>(random() % 8) : static_cast<int32_t>(random() % 30));
        }
        for (int32_t side = 1; side <= 2; ++side) {
            for (int32_t pit = side == 1 ? 0 : 7; pit < (side == 1 ? 6 : 13); ++pit) {
                if (counts[pit] == 0)
                    continue;
                SCOPED_TRACE(testing::Message() << "trial " << trial << " pit " << pit);
                TMancalaPosition rules;
                rules.SetUp(counts, side);
                rules.SetInstant(true);
                ASSERT_TRUE(rules.TryMove(TMancalaMove::Pit(pit), side));
                TSearchBoard board = BoardOf(counts);
                const int32_t next = TMancalaSearch::Sow(board, pit, side);
                EXPECT_EQ(CountsOfBoard(board), CountsOf(rules));
                EXPECT_EQ(board.bytes[14], 0);
                EXPECT_EQ(board.bytes[15], 0);
                if (rules.State() != kMancalaGameOver) {
                    EXPECT_EQ(next, rules.State());
                }
            }
        }
    }
}

TEST(MancalaEvaluateTest, ScoresByStoresAndFinalTotals) {
    struct Case {
        const char* name;
        Counts counts;
        int32_t forSide, score;
    };
    // Three stones per pit: half is 18, the total 36.
    const Case cases[] = {
        {"own store above half", MakeCounts({1, 1, 1, 1, 1, 1, 19, 1, 1, 1, 1, 1, 1, 5}), 1, 19 + 1999},
        {"opponent above half", MakeCounts({1, 1, 1, 1, 1, 1, 5, 1, 1, 1, 1, 1, 1, 19}), 1, 5 - 999},
        {"own store exactly half", MakeCounts({1, 1, 1, 1, 1, 1, 18, 1, 1, 1, 1, 1, 1, 5}), 1, 13 + 1000},
        {"opponent exactly half", MakeCounts({1, 1, 1, 1, 1, 1, 5, 1, 1, 1, 1, 1, 1, 18}), 1, -100 - 13},
        {"player 2's view", MakeCounts({1, 1, 1, 1, 1, 1, 5, 1, 1, 1, 1, 1, 1, 18}), 2, 13 + 1000},
        {"even race", MakeCounts({1, 1, 1, 1, 1, 1, 10, 1, 1, 1, 1, 1, 1, 10}), 1, 1000 - 9 * 1000 / 16},
        {"just enough left", MakeCounts({1, 1, 1, 1, 1, 1, 10, 1, 1, 1, 1, 1, 1, 17}), 1, -9},
        {"empty stores", MakeCounts({3, 3, 3, 3, 3, 3, 0, 3, 3, 3, 3, 3, 3, 0}), 2, 1000 - 19 * 1000 / 36},
        {"won with a row empty", MakeCounts({0, 0, 0, 0, 0, 0, 20, 1, 1, 1, 1, 1, 1, 10}), 1, 10020},
        {"lost with a row empty", MakeCounts({0, 0, 0, 0, 0, 0, 20, 1, 1, 1, 1, 1, 1, 10}), 2, -10020},
        {"stones left count for their row", MakeCounts({0, 0, 0, 0, 0, 0, 10, 5, 5, 5, 0, 0, 0, 11}), 2, 10026},
        {"tie", MakeCounts({0, 0, 0, 0, 0, 0, 18, 1, 1, 1, 1, 1, 1, 12}), 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TMancalaSearch::Evaluate(BoardOf(c.counts), c.forSide, 3), c.score);
    }
}

TEST(MancalaSearchLevelTest, LevelTableAndClamping) {
    platform::ScopedVirtualClock clock(5000);
    TMancalaSearch search([] { return false; });
    EXPECT_EQ(search.Level(), 10);
    EXPECT_EQ(search.Seed(), 5u);
    struct Row {
        int32_t level, maxDepth, randomPercent, thinkSeconds, keepBonus;
    };
    const Row rows[] = {{1, 2, 60, 1, 100}, {2, 2, 55, 1, 100}, {3, 2, 50, 1, 100}, {4, 4, 45, 2, 95},
                        {5, 4, 40, 2, 90},  {6, 4, 35, 2, 90},  {7, 4, 30, 3, 90},  {8, 6, 25, 3, 80},
                        {9, 6, 15, 4, 80},  {10, 12, 0, 5, 75}, {0, 2, 60, 1, 100}, {11, 12, 0, 5, 75}};
    for (const Row& row : rows) {
        search.SetLevel(row.level);
        EXPECT_EQ(search.MaxDepth(), row.maxDepth) << row.level;
        EXPECT_EQ(search.RandomPercent(), row.randomPercent) << row.level;
        EXPECT_EQ(search.ThinkSeconds(), row.thinkSeconds) << row.level;
        EXPECT_EQ(search.KeepBonus(), row.keepBonus) << row.level;
    }
}

TEST(MancalaSearchLevelTest, ThinkTimeIsHalfToAllOfTheLevelsSeconds) {
    platform::ScopedVirtualClock clock(70'000);
    TMancalaSearch search([] { return false; });
    for (int32_t level : {1, 3, 10}) {
        search.SetLevel(level);
        const uint32_t full = static_cast<uint32_t>(search.ThinkSeconds()) * 1000;
        for (int32_t i = 0; i < 50; ++i) {
            search.StartClock();
            const uint32_t think = search.Deadline() - clock.Now();
            EXPECT_GE(think, full / 2);
            EXPECT_LT(think, full);
        }
    }
}

TEST_F(MancalaSearchFixture, OnlyMoveIsPlayedAtOnce) {
    SetUpSearch(MakeCounts({3, 3, 3, 3, 3, 3, 5, 0, 0, 4, 0, 0, 0, 5}), 2, 2, 10);
    ASSERT_TRUE(search.GetMove());
    EXPECT_EQ(search.Chosen(), TMancalaMove::Pit(9));
    EXPECT_EQ(search.NodeCount(), 0);
}

// Player 2 can capture the 10 stones of pit 4 by sowing pit 7 into the empty pit 8; no other move
// earns anything (no extra turn, no other capture), and waiting lets player 1 move the pile.
TEST_F(MancalaSearchFixture, TakesAWinningCaptureAtEveryDepth) {
    const Counts counts = MakeCounts({1, 1, 1, 1, 10, 1, 0, 1, 0, 5, 2, 3, 3, 7});
    for (int32_t level = 1; level <= 10; ++level) {
        SCOPED_TRACE(testing::Message() << "level " << level);
        SetUpSearch(counts, 2, 2, level);
        EXPECT_EQ(SearchedPit(), 7);
    }
    SteppingClock stepping(400'000, 1); // the whole move, think time and all
    SetUpSearch(counts, 2, 2, 10);
    ASSERT_TRUE(search.GetMove());
    EXPECT_EQ(search.Chosen().from, 7);
    EXPECT_FALSE(search.PlayedRandom());
}

// Player 1 threatens pit 10's nine stones from pit 0 (landing in the empty pit 2). Only sowing pit
// 10 itself saves them; every other move of player 2 hands them over.
TEST_F(MancalaSearchFixture, AvoidsGivingACapture) {
    const Counts counts = MakeCounts({2, 0, 0, 1, 1, 1, 10, 1, 1, 1, 9, 0, 0, 9});
    for (int32_t level = 1; level <= 10; ++level) {
        SCOPED_TRACE(testing::Message() << "level " << level);
        SetUpSearch(counts, 2, 2, level);
        EXPECT_EQ(SearchedPit(), 10);
    }
    SteppingClock stepping(400'000, 1);
    SetUpSearch(counts, 2, 2, 10);
    ASSERT_TRUE(search.GetMove());
    EXPECT_EQ(search.Chosen().from, 10);
}

// Four extra turns in a row (5, 4, 5, then 3 capturing pit 8's ten stones and emptying player 1's
// row) lie within the shallowest search: extra turns cost no depth.
TEST_F(MancalaSearchFixture, ExtraTurnChainsAreFollowedWithoutUsingDepth) {
    std::vector<std::string> traces;
    int32_t pit = 0;
    {
        platform::SetTraceEnabled(true);
        platform::ScopedTraceSink sink([&](platform::TraceChannel, const std::string& text) { traces.push_back(text); });
        SetUpSearch(MakeCounts({0, 0, 0, 1, 2, 1, 10, 1, 10, 1, 1, 1, 1, 7}), 1, 1, 1);
        pit = SearchedPit();
        platform::SetTraceEnabled(false);
    }

    EXPECT_EQ(pit, 5);
    EXPECT_EQ(search.DepthReached(), 2);
    bool sawWin = false;
    for (const std::string& text : traces) {
        int depth = 0, move = 0, score = 0;
        if (std::sscanf(text.c_str(), "[%d,%d=%d]", &depth, &move, &score) == 3 && depth == 2)
            sawWin = score > 10000;
    }
    EXPECT_TRUE(sawWin);
}

// Collects the search's iteration traces "[depth,root move=score]" while alive.
class IterationTraces {
public:
    IterationTraces()
            : mSink([this](platform::TraceChannel, const std::string& text) {
                  if (!text.empty() && text[0] == '[')
                      lines.push_back(text);
              }) {
        platform::SetTraceEnabled(true);
    }
    ~IterationTraces() { platform::SetTraceEnabled(false); }
    IterationTraces(const IterationTraces&) = delete; // the sink refers to this object
    IterationTraces& operator=(const IterationTraces&) = delete;

    std::vector<std::string> lines;

private:
    platform::ScopedTraceSink mSink; // after lines, which it fills
};

// Every line ends the game within the first iteration: 5, 4, 5 (three extra turns) empties
// player 1's row with 13 stones against 11 (score 10013), while 4 first ties. Deeper iterations
// therefore re-score the kept line at 10013 each time, and it survives with a bonus of the level's
// keep bonus times the iterations it has survived, not an accumulated sum.
TEST_F(MancalaSearchFixture, KeptLineIsRescoredAndItsBonusGrowsPerIteration) {
    const Counts counts = MakeCounts({0, 0, 0, 0, 2, 1, 10, 0, 0, 0, 0, 0, 1, 10});
    struct Case {
        int32_t level;
        std::vector<std::string> traces;
    };
    const Case cases[] = {
        {1, {"[2,5=10013]"}},
        {8, {"[2,5=10013]", "[4,5=10093]", "[6,5=10173]"}},
        {10, {"[2,5=10013]", "[4,5=10088]", "[6,5=10163]", "[8,5=10238]", "[10,5=10313]", "[12,5=10388]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        IterationTraces traces;
        SetUpSearch(counts, 1, 1, c.level);
        EXPECT_EQ(SearchedPit(), 5);
        EXPECT_EQ(traces.lines, c.traces);
    }
}

// The keep bonus holds a kept move against a deeper iteration's better score, except when that
// iteration proves the kept move lost while another move is not: the kept line's own re-scoring
// follows its old replies and misses the loss.
// - [0,0,8,1,1,0,13 | 0,0,0,9,17,10,13], six stones a pit, player 1 with pits 2, 3 and 4: pit 2
//   leads from depth 2 on. At depth 6 pit 3 scores 420 against pit 2's 407, and the bonus holds
//   pit 2. From depth 10 on pit 2 is a forced loss (-10053) while pits 3 and 4 score 286-305.
// - [2,1,0,1,3,1,6 | 2,1,0,0,2,0,17], three stones a pit: at depth 12 every move of player 1
//   loses, the kept pit 5 too, and the bonus holds it as before.
TEST_F(MancalaSearchFixture, KeptMoveGivesWayOnlyWhenProvedLostWhileAnotherIsNot) {
    const Counts lostByPit2 = MakeCounts({0, 0, 8, 1, 1, 0, 13, 0, 0, 0, 9, 17, 10, 13});
    struct Case {
        const char* name;
        Counts counts;
        int32_t stonesPerPit;
        int32_t level;
        int32_t leafBudget;
        std::vector<std::string> traces;
        int32_t pit;
    };
    const Case cases[] = {
        {"depth 6: the bonus holds pit 2", lostByPit2, 6, 8, 0, {"[2,2=466]", "[4,2=580]", "[6,2=567]"}, 2},
        // Leaves enough for the depth-10 iteration, not for depth 12.
        {"depth 10: pit 2 proved lost gives way",
         lostByPit2,
         6,
         10,
         2'000'000,
         {"[2,2=466]", "[4,2=575]", "[6,2=557]", "[8,2=505]", "[10,3=305]"},
         3},
        {"every move lost: the bonus holds pit 5",
         MakeCounts({2, 1, 0, 1, 3, 1, 6, 2, 1, 0, 0, 2, 0, 17}),
         3,
         10,
         0,
         {"[2,5=-991]", "[4,5=-915]", "[6,5=-838]", "[8,5=-765]", "[10,5=-990]", "[12,5=-913]"},
         5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IterationTraces traces;
        position.SetStonesPerPit(c.stonesPerPit);
        SetUpSearch(c.counts, 1, 1, c.level);
        search.SetLeafBudget(c.leafBudget);
        RandomSeedWith(1);
        EXPECT_EQ(SearchedPit(), c.pit);
        EXPECT_EQ(traces.lines, c.traces);
    }
}

// Player 1's three moves (1, 2, 3) and player 2's replies (9, 10, 11) neither reach a store nor
// capture, so every root move scores the same at depth 2 and the shuffled order alone decides: the
// last entry of the shuffled list is tried first and is the one that raised alpha.
TEST_F(MancalaSearchFixture, EqualRootScoresAreDecidedByTheShuffledOrder) {
    const Counts counts = MakeCounts({0, 1, 1, 2, 0, 0, 10, 0, 0, 1, 1, 1, 0, 10});
    std::vector<int32_t> chosen;
    for (uint32_t seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        RandomSeedWith(seed);
        int32_t order[3] = {1, 2, 3};
        for (int32_t i = 0, m = 3; m > 1; --m, ++i) {
            int32_t r = 0;
            while (r == 0)
                r = RandomBelow(m);
            std::swap(order[i], order[i + r]);
        }
        SetUpSearch(counts, 1, 1, 1);
        search.StartClock();
        RandomSeedWith(seed); // the think time's draw is not part of the shuffle
        ASSERT_TRUE(search.Search());
        EXPECT_EQ(search.Chosen().from, order[2]);
        chosen.push_back(search.Chosen().from);
    }
    // The shuffle moves every entry, so the highest pit never stays last; the other two both occur.
    EXPECT_NE(std::count(chosen.begin(), chosen.end(), 1), 0);
    EXPECT_NE(std::count(chosen.begin(), chosen.end(), 2), 0);
    EXPECT_EQ(std::count(chosen.begin(), chosen.end(), 3), 0);
}

TEST_F(MancalaSearchFixture, ClickStopsALaterIterationAndLeavesNoMove) {
    position.NewGame();
    SetUpSearch(CountsOf(position), 1, 1, 10);
    click = true;
    EXPECT_FALSE(search.GetMove());
    EXPECT_TRUE(search.WasAborted());
    EXPECT_FALSE(search.IsMoveReady());
    EXPECT_GT(search.NodeCount(), 1); // the first iteration ran to its end
    EXPECT_EQ(clickPolls, 1);         // the clock stood still: one poll only

    // Without the click the same search deepens to the level's depth (6 at level 8).
    click = false;
    search.SetLevel(8);
    search.StartClock();
    ASSERT_TRUE(search.Search());
    EXPECT_FALSE(search.WasAborted());
    EXPECT_EQ(search.DepthReached(), 6);
    const int32_t pit = search.Chosen().from;
    EXPECT_TRUE(pit >= 0 && pit < 6);

    // One iteration only at level 1: the click is never looked at.
    search.SetLevel(1);
    click = true;
    clickPolls = 0;
    EXPECT_TRUE(search.GetMove());
    EXPECT_EQ(clickPolls, 0);
}

TEST_F(MancalaSearchFixture, ClickIsPolledAtMostEvery100ms) {
    SteppingClock stepping(50'000, 1);
    position.NewGame();
    SetUpSearch(CountsOf(position), 1, 1, 10);
    search.StartClock();
    const uint32_t thinkMs = search.Deadline() - 50'000;
    search.Search();
    EXPECT_GE(clickPolls, 2);
    EXPECT_LE(clickPolls, static_cast<int32_t>(thinkMs / 100) + 2);
}

TEST_F(MancalaSearchFixture, DeadlineEndsTheDeepeningButKeepsTheFirstIteration) {
    SteppingClock stepping(90'000, 1); // every clock reading is a millisecond
    position.NewGame();
    SetUpSearch(CountsOf(position), 1, 1, 10);
    ASSERT_TRUE(search.GetMove());
    EXPECT_GE(search.DepthReached(), 2);
    EXPECT_LT(search.DepthReached(), 12);
    EXPECT_TRUE(search.IsTimeUp());
    EXPECT_FALSE(search.WasAborted());

    search.ClearMoveReady();
    search.SetLeafBudget(5);
    search.StartClock();
    ASSERT_TRUE(search.Search());
    EXPECT_EQ(search.DepthReached(), 2); // the budget only counts from the second iteration on
}

TEST_F(MancalaSearchFixture, RandomShareFollowsTheLevel) {
    SteppingClock stepping(300'000, 1); // keeps each level 10 search to a few thousand nodes
    position.NewGame();
    for (int32_t level : {1, 10}) {
        SetUpSearch(CountsOf(position), 1, 1, level);
        int32_t random = 0;
        for (int32_t i = 0; i < 200; ++i) {
            search.ClearMoveReady();
            ASSERT_TRUE(search.GetMove());
            int32_t classCode = 0;
            int32_t code = 0;
            EXPECT_TRUE(position.CheckMove(search.Chosen(), 1, classCode, code));
            if (search.PlayedRandom())
                ++random;
        }
        if (level == 10)
            EXPECT_EQ(random, 0);
        else
            EXPECT_NEAR(random, 120, 30);
    }
}

TEST_F(MancalaSearchFixture, FailedSearchFallsBackToALegalPit) {
    // Player 1's row is empty but the state (set up by hand) says player 2 moves: the search finds
    // no line, and a legal pit is played instead of thinking again on every tick.
    SetUpSearch(MakeCounts({0, 0, 0, 0, 0, 0, 20, 0, 3, 0, 2, 0, 0, 11}), 2, 2, 10);
    ASSERT_TRUE(search.GetMove());
    EXPECT_TRUE(search.PlayedRandom());
    EXPECT_TRUE(search.Chosen().from == 8 || search.Chosen().from == 10);

    // No legal pit at all: the random pick gives up instead of drawing forever.
    SetUpSearch(MakeCounts({3, 3, 0, 0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 10}), 2, 2, 1);
    search.ClearMoveReady();
    EXPECT_FALSE(search.GetMove());
    EXPECT_FALSE(search.PickRandomMove());

    // Not the computer's turn.
    SetUpSearch(MakeCounts({3, 3, 3, 3, 3, 3, 0, 3, 3, 3, 3, 3, 3, 0}), 1, 2, 1);
    EXPECT_FALSE(search.PickRandomMove());
}

TEST_F(MancalaSearchFixture, MessagesThatInvalidateAReadyMove) {
    position.NewGame();
    SetUpSearch(CountsOf(position), 1, 1, 3);
    for (int32_t classCode : {3, 4, 5, 6, 7, 8, 9, 10}) {
        SCOPED_TRACE(classCode);
        ASSERT_TRUE(search.GetMove());
        const TMancalaGameMsg message(1, classCode, 1, 0, TMancalaMove::Pit(2));
        search.TakeMessage(message);
        const bool invalidates = classCode >= 4 && classCode <= 6;
        EXPECT_EQ(TMancalaSearch::MessageInvalidatesMove(message), invalidates);
        EXPECT_EQ(search.IsMoveReady(), !invalidates);
        EXPECT_EQ(search.LastMessage().mClassCode, classCode);
    }
}

TEST(MancalaSearchLineTest, FullLineKeepsItsRootMove) {
    TSearchLine line;
    for (int32_t i = 0; i < 150; ++i)
        line.Append(i % 13);
    EXPECT_EQ(line.count, TSearchLine::kMaxMoves);
    EXPECT_EQ(line.RootMove(), 149 % 13);
    EXPECT_EQ(line.moves[0], 50 % 13);
}

TEST(MancalaSearchPoolTest, LastSearchFreesThePooledLines) {
    platform::ScopedVirtualClock clock(1000);
    const int32_t before = TMancalaSearch::LiveInstances();
    {
        TMancalaPosition position;
        TMancalaSearch first([] { return false; });
        TMancalaSearch second([] { return false; });
        EXPECT_EQ(TMancalaSearch::LiveInstances(), before + 2);
        first.SetPosition(&position);
        first.SetSide(1);
        first.SetLevel(5);
        first.StartClock();
        ASSERT_TRUE(first.Search());
        EXPECT_GT(TMancalaSearch::PooledLines(), 0);
    }
    EXPECT_EQ(TMancalaSearch::LiveInstances(), before);
    if (before == 0) {
        EXPECT_EQ(TMancalaSearch::PooledLines(), 0);
    }
}

// Computer against computer, stepped as the board steps moves, with the driver's message flow.
TEST(MancalaSearchGameTest, GamesBetweenLevelsEndWithEveryStone) {
    SteppingClock clock(200'000, 1);
    struct Pairing {
        int32_t level1, level2;
    };
    const Pairing pairings[] = {{1, 10}, {10, 4}, {5, 8}, {2, 9}, {7, 3}};
    for (int32_t stones = 3; stones <= 7; ++stones) {
        const Pairing& pairing = pairings[stones - 3];
        SCOPED_TRACE(testing::Message() << stones << " stones, levels " << pairing.level1 << " v " << pairing.level2);
        TMancalaPosition position;
        TMancalaSearch players[2] = {TMancalaSearch([] { return false; }), TMancalaSearch([] { return false; })};
        for (int32_t side = 1; side <= 2; ++side) {
            players[side - 1].SetSide(side);
            players[side - 1].SetPosition(&position);
            players[side - 1].SetLevel(side == 1 ? pairing.level1 : pairing.level2);
        }
        RecordingListener forward;
        forward.hook = [&](const TMancalaGameMsg& message) {
            for (TMancalaSearch& player : players)
                player.TakeMessage(message);
        };
        position.Add(&forward);
        position.SetStonesPerPit(stones);
        position.NewGame();
        int32_t moves = 0;
        while (position.State() != kMancalaGameOver && moves < 400) {
            TMancalaSearch& player = players[position.SideToMove() - 1];
            ASSERT_TRUE(player.GetMove());
            ASSERT_TRUE(PlayMove(position, player.Chosen().from, player.Side()));
            EXPECT_FALSE(player.IsMoveReady());
            ASSERT_EQ(Total(position), 12 * stones);
            ++moves;
        }
        EXPECT_EQ(position.State(), kMancalaGameOver);
        EXPECT_EQ(Total(position), 12 * stones);
        EXPECT_TRUE(position.RowTotal(1) == 0 || position.RowTotal(2) == 0);
    }
}

struct Signature {
    int64_t nodes = 0;
    uint32_t hash = 2166136261u;
};

Signature RunSignature() {
    SteppingClock clock(1'000'000, 1); // a millisecond per clock reading: level 10 stops by its deadline
    Signature signature;
    std::vector<TMancalaPosition> positions = OpeningPositions();
    for (int32_t level : {1, 5, 10}) {
        for (TMancalaPosition& position : positions) {
            TMancalaSearch search([] { return false; });
            RandomSeedWith(12345);
            search.SetPosition(&position);
            search.SetSide(position.SideToMove());
            search.SetLevel(level);
            EXPECT_TRUE(search.GetMove());
            signature.nodes += search.NodeCount();
            signature.hash = (signature.hash ^ static_cast<uint32_t>(search.Chosen().from)) * 16777619u;
        }
    }
    return signature;
}

TEST(MancalaSearchSignatureTest, SameSeedSameMovesAndNodes) {
    const Signature first = RunSignature();
    const Signature second = RunSignature();
    EXPECT_EQ(first.nodes, second.nodes);
    EXPECT_EQ(first.hash, second.hash);
    std::printf("signature: %lld nodes, moves hash %08x\n", static_cast<long long>(first.nodes), first.hash);
    // Changes only when the search itself changes; say why in the commit that updates it.
    EXPECT_EQ(first.nodes, 38360);
    EXPECT_EQ(first.hash, 0x88059453u);
}

} // namespace
