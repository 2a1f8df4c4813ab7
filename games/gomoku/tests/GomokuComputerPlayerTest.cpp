// The computer opponent: its level table, turn tests, the best-move selection (wins, blocks,
// tolerance bands, the opening), the near-random move, reproducibility under a seed, whole games
// between levels, and a signature of its choices on fixed positions.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>

#include "games/gomoku/GomokuComputerPlayer.h"
#include "games/gomoku/tests/support/GomokuFixtures.h"

namespace {

using Point = std::pair<int32_t, int32_t>;

Point Chosen(const TGomokuComputerPlayer& player) { return {player.ChosenSlot().X(), player.ChosenSlot().Y()}; }

std::vector<std::string> Board(int size, std::initializer_list<std::tuple<int, int, char>> stones) {
    std::vector<std::string> rows(size, std::string(size, '.'));
    for (auto [x, y, c] : stones)
        rows[y][x] = c;
    return rows;
}

TGomokuComputerPlayer MakePlayer(const TGomokuPosition& position, int32_t side, int32_t level, uint32_t seed) {
    TGomokuComputerPlayer player;
    player.SetPosition(&position);
    player.SetSide(side);
    player.SetLevel(level);
    player.SeedRandom(seed);
    return player;
}

TEST(GomokuComputerPlayer, LevelTableAndClamping) {
    const TGomokuLevelTraits expected[10] = {{40, 20, 9}, {35, 15, 9}, {30, 12, 8}, {25, 10, 7}, {20, 9, 7},
                                             {15, 8, 6},  {10, 6, 4},  {8, 4, 3},   {5, 2, 2},   {0, 0, 0}};
    TGomokuComputerPlayer player;
    EXPECT_EQ(player.Level(), 10);
    for (int level = -1; level <= 12; ++level) {
        player.SetLevel(level);
        const int row = std::clamp(level, 1, 10) - 1;
        EXPECT_EQ(player.Level(), row + 1);
        EXPECT_EQ(player.RandomMoveChance(), expected[row].randomMoveChance) << level;
        EXPECT_EQ(player.WinChoiceChance(), expected[row].winChoiceChance) << level;
        EXPECT_EQ(player.Tolerance(), expected[row].tolerance) << level;
    }
    EXPECT_EQ(player.Weights().four, 20);
    EXPECT_EQ(player.Weights().three, 10);
    EXPECT_EQ(player.Weights().two, 5);
    EXPECT_EQ(player.ChosenSlot(), TGomokuSlot::None());
}

TEST(GomokuComputerPlayer, TurnTestsAndStaleMoves) {
    TFixturePosition position(Board(9, {{4, 4, 'X'}}));
    TGomokuComputerPlayer player;
    EXPECT_FALSE(player.IsActive());
    EXPECT_EQ(player.GetMove(), 0);
    player.SetSide(2);
    EXPECT_FALSE(player.IsActive());
    player.SetPosition(&position);
    EXPECT_TRUE(player.IsActive());
    EXPECT_TRUE(player.IsMyTurn());
    player.SetSide(1);
    EXPECT_FALSE(player.IsMyTurn());
    EXPECT_EQ(player.ChooseBestMove(), 0);
    EXPECT_EQ(player.ChooseRandomMove(), 0);
    EXPECT_EQ(player.GetMove(), 0);
    player.SetSide(3);
    EXPECT_FALSE(player.IsActive());
    position.ForceState(kGomokuGameOver);
    player.SetSide(2);
    EXPECT_FALSE(player.IsMyTurn());

    const int32_t classes[] = {kGomokuMsgRefused, kGomokuMsgNewGame, kGomokuMsgPositionReplaced, kGomokuMsgStonePlaced};
    const bool changes[] = {false, true, true, true};
    for (int i = 0; i < 4; ++i) {
        TGomokuGameMsg message(1, classes[i], 0, 0, TGomokuSlot::None());
        EXPECT_EQ(TGomokuComputerPlayer::IsPositionChange(message), changes[i]) << classes[i];
    }
}

TEST(GomokuComputerPlayer, GetMoveHoldsItsChoiceUntilCleared) {
    TFixturePosition position(Board(9, {{4, 4, 'X'}, {3, 3, 'O'}, {5, 4, 'X'}}));
    auto player = MakePlayer(position, 2, 10, 7);
    ASSERT_EQ(player.GetMove(), 1);
    const Point first = Chosen(player);
    EXPECT_EQ(player.MoveReady(), 1);
    // The position changes behind the player's back: the held move is still answered.
    position.Put(first.first, first.second, 1);
    EXPECT_EQ(player.GetMove(), 1);
    EXPECT_EQ(Chosen(player), first);
    player.ClearMoveReady();
    ASSERT_EQ(player.GetMove(), 1);
    EXPECT_NE(Chosen(player), first);
}

// O (side 2, the computer) can win at (7, 10); X threatens five at (7, 3).
TFixturePosition WinOrBlock() {
    return TFixturePosition(Board(15, {{2, 10, 'X'},
                                       {3, 10, 'O'},
                                       {4, 10, 'O'},
                                       {5, 10, 'O'},
                                       {6, 10, 'O'},
                                       {2, 3, 'O'},
                                       {3, 3, 'X'},
                                       {4, 3, 'X'},
                                       {5, 3, 'X'},
                                       {6, 3, 'X'},
                                       {14, 14, 'X'}}),
                            2);
}

TEST(GomokuComputerPlayer, WithoutToleranceItAlwaysTakesItsFive) {
    const TFixturePosition position = WinOrBlock();
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        auto player = MakePlayer(position, 2, 10, seed);
        ASSERT_EQ(player.ChooseMove(), 1);
        EXPECT_EQ(Chosen(player), Point(7, 10)) << "seed " << seed;
    }
}

TEST(GomokuComputerPlayer, AtLevelOneTheToleranceBandMayBlockInstead) {
    const TFixturePosition position = WinOrBlock();
    std::map<Point, int> seen;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        auto player = MakePlayer(position, 2, 1, seed);
        ASSERT_EQ(player.ChooseBestMove(), 1);
        ++seen[Chosen(player)];
    }
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_GT(seen[Point(7, 10)], 0);
    EXPECT_GT(seen[Point(7, 3)], 0);
}

TEST(GomokuComputerPlayer, TheWinChoiceRollCutsTheListToTheFirstWin) {
    // O's open four wins at both ends; X's four could be blocked at (7, 3).
    const TFixturePosition position(Board(15, {{3, 10, 'O'},
                                               {4, 10, 'O'},
                                               {5, 10, 'O'},
                                               {6, 10, 'O'},
                                               {2, 3, 'O'},
                                               {3, 3, 'X'},
                                               {4, 3, 'X'},
                                               {5, 3, 'X'},
                                               {6, 3, 'X'},
                                               {14, 14, 'X'},
                                               {0, 14, 'X'}}),
                                    2);
    std::set<Point> seen;
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        auto player = MakePlayer(position, 2, 1, seed);
        ASSERT_EQ(player.ChooseBestMove(), 1);
        seen.insert(Chosen(player));
    }
    const std::set<Point> allowed = {{2, 10}, {7, 10}, {7, 3}};
    for (const Point& p : seen)
        EXPECT_TRUE(allowed.count(p)) << p.first << "," << p.second;
    EXPECT_GE(seen.size(), 2u);
}

// O's open four wins at (6, 4) and (1, 4). Both keys have the top score; X's stone below (6, 4)
// gives that end the better lower score, so it sorts first and (1, 4) is the last win, within the
// level-1 tolerance of the first. A successful win-choice roll cuts the list before the last win,
// leaving only (6, 4); otherwise the band holds both.
TEST(GomokuComputerPlayer, TheWinChoiceRollLeavesOnlyTheWinsBeforeTheLast) {
    const TFixturePosition position(Board(9, {{2, 4, 'O'}, {3, 4, 'O'}, {4, 4, 'O'}, {5, 4, 'O'}, {6, 5, 'X'}}), 2);
    const TGomokuEvaluator eval(position);
    ASSERT_GE(eval.Score(2, 6, 4), kGomokuScoreFive);
    ASSERT_GE(eval.Score(2, 1, 4), kGomokuScoreFive);
    ASSERT_GT(eval.Score(1, 6, 4), eval.Score(1, 1, 4));
    ASSERT_LE(eval.Score(1, 6, 4) - eval.Score(1, 1, 4), TGomokuComputerPlayer::TraitsOf(1).tolerance);

    // The roll is the draw after the shuffle's N x N - 2 draws.
    const int32_t winChance = TGomokuComputerPlayer::TraitsOf(1).winChoiceChance;
    int rolled = 0;
    std::set<Point> withoutRoll;
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        TGomokuRandom random(seed);
        for (int i = 0; i < 9 * 9 - 2; ++i)
            random.Next();
        const bool cut = random.Next() % 100 < winChance;
        auto player = MakePlayer(position, 2, 1, seed);
        ASSERT_EQ(player.ChooseBestMove(), 1);
        if (cut) {
            ++rolled;
            EXPECT_EQ(Chosen(player), Point(6, 4)) << "seed " << seed;
        } else {
            withoutRoll.insert(Chosen(player));
        }
    }
    EXPECT_GE(rolled, 10);
    EXPECT_EQ(withoutRoll, (std::set<Point>{{6, 4}, {1, 4}}));
}

// Seeds whose first draw falls under the level's share of near-random moves, found with the
// player's own generator.
std::vector<uint32_t> SeedsUnderTheRandomShare(int32_t level, size_t count) {
    const int32_t chance = TGomokuComputerPlayer::TraitsOf(level).randomMoveChance;
    std::vector<uint32_t> seeds;
    for (uint32_t seed = 1; seeds.size() < count && seed < 100000; ++seed) {
        TGomokuRandom random(seed);
        if (random.Next() % 100 < chance)
            seeds.push_back(seed);
    }
    EXPECT_EQ(seeds.size(), count) << "level " << level;
    return seeds;
}

// The generator's state after one draw from `seed`: a player seeded with it makes the choices
// that follow a first draw.
uint32_t StateAfterOneDraw(uint32_t seed) { return seed * 214013u + 2531011u; }

// Level 10 never plays at random; every other level blocks the four while it places its first
// three stones, even with a first draw that would otherwise give a near-random move.
TEST(GomokuComputerPlayer, NoRandomMoveAmongASidesFirstThreeStones) {
    // The computer has placed two stones; X threatens five at (7, 3).
    const TFixturePosition opening(
        Board(15, {{2, 3, 'O'}, {3, 3, 'X'}, {4, 3, 'X'}, {5, 3, 'X'}, {6, 3, 'X'}, {12, 12, 'O'}, {0, 14, 'X'}}), 2);
    // The same threat once the computer has placed three.
    const TFixturePosition later(
        Board(15, {{2, 3, 'O'}, {3, 3, 'X'}, {4, 3, 'X'}, {5, 3, 'X'}, {6, 3, 'X'}, {12, 12, 'O'}, {0, 14, 'X'}, {12, 0, 'O'}}),
        2);
    for (int level = 1; level <= 9; ++level)
        for (uint32_t seed : SeedsUnderTheRandomShare(level, 6)) {
            SCOPED_TRACE(::testing::Message() << "level " << level << " seed " << seed);
            auto player = MakePlayer(opening, 2, level, seed);
            ASSERT_EQ(player.ChooseMove(), 1);
            EXPECT_EQ(Chosen(player), Point(7, 3));

            // With its third stone down the same first draw gives the near-random move.
            auto past = MakePlayer(later, 2, level, seed);
            ASSERT_EQ(past.ChooseMove(), 1);
            auto random = MakePlayer(later, 2, level, StateAfterOneDraw(seed));
            ASSERT_EQ(random.ChooseRandomMove(), 1);
            EXPECT_EQ(Chosen(past), Chosen(random));
        }
}

TEST(GomokuComputerPlayer, MeetsAnOpenFourAtOneOfItsEndsAtLevelTen) {
    const TFixturePosition openFour(
        Board(15, {{3, 3, 'X'}, {4, 3, 'X'}, {5, 3, 'X'}, {6, 3, 'X'}, {12, 12, 'O'}, {11, 12, 'O'}, {12, 11, 'O'}}), 2);
    std::set<Point> seen;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        auto player = MakePlayer(openFour, 2, 10, seed);
        ASSERT_EQ(player.ChooseMove(), 1);
        seen.insert(Chosen(player));
    }
    EXPECT_EQ(seen, (std::set<Point>{{2, 3}, {7, 3}}));
}

TEST(GomokuComputerPlayer, OpeningStonesAndLevelTenTakeOnlyTheBestKey) {
    // Every neighbour of the lone X shares the best key; the shuffle picks among them.
    const TFixturePosition position(Board(15, {{7, 7, 'X'}}));
    std::set<Point> seen;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        auto player = MakePlayer(position, 2, 1, seed);
        ASSERT_EQ(player.ChooseMove(), 1);
        const Point p = Chosen(player);
        EXPECT_LE(std::abs(p.first - 7), 1);
        EXPECT_LE(std::abs(p.second - 7), 1);
        seen.insert(p);
    }
    EXPECT_GE(seen.size(), 3u);

    // Mid-game at level 10: the choice always has the best (hi, lo) key of the evaluator.
    const TFixturePosition mid(
        Board(15, {{7, 7, 'X'}, {8, 8, 'X'}, {6, 8, 'X'}, {9, 9, 'O'}, {7, 8, 'O'}, {8, 7, 'O'}, {5, 5, 'X'}}), 2);
    const TGomokuEvaluator eval(mid);
    auto key = [&](Point p) {
        const int own = eval.Score(2, p.first, p.second), opp = eval.Score(1, p.first, p.second) - 1;
        return std::pair(std::max(own, opp), std::min(own, opp));
    };
    std::pair<int, int> best{-1, -1};
    for (int x = 0; x < 15; ++x)
        for (int y = 0; y < 15; ++y)
            best = std::max(best, key({x, y}));
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        auto player = MakePlayer(mid, 2, 10, seed);
        ASSERT_EQ(player.ChooseMove(), 1);
        EXPECT_EQ(key(Chosen(player)), best) << "seed " << seed;
    }
    // At level 1 the best-move choice stays within the tolerance of the best key's larger score.
    std::set<Point> levelOne;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        auto player = MakePlayer(mid, 2, 1, seed);
        ASSERT_EQ(player.ChooseBestMove(), 1);
        EXPECT_LE(best.first - key(Chosen(player)).first, 9) << "seed " << seed;
        levelOne.insert(Chosen(player));
    }
    EXPECT_GT(levelOne.size(), 1u);
}

TEST(GomokuComputerPlayer, RandomMovesLandNearAStoneOnALineThatCanStillHoldFive) {
    const TFixturePosition position(Board(15, {{7, 7, 'X'}, {8, 8, 'O'}, {6, 8, 'X'}, {9, 9, 'O'}, {0, 0, 'X'}, {1, 0, 'O'}}), 1);
    const TGomokuEvaluator eval(position);
    for (uint32_t seed = 1; seed <= 50; ++seed) {
        auto player = MakePlayer(position, 1, 1, seed);
        ASSERT_EQ(player.ChooseRandomMove(), 1);
        const Point p = Chosen(player);
        EXPECT_EQ(position.Cell(p.first, p.second), 0);
        EXPECT_TRUE(eval.InNeighbourhood(p.first, p.second)) << p.first << "," << p.second;
        bool open = false;
        for (int family = 0; family < 4; ++family)
            open = open || eval.IsFree(1, family, p.first, p.second) || eval.IsFree(2, family, p.first, p.second);
        EXPECT_TRUE(open) << p.first << "," << p.second;
    }
}

TEST(GomokuComputerPlayer, RandomMoveEndsOnAFullOrDeadBoardInsteadOfDrawingForever) {
    // One empty slot that no line could ever complete: taken once the counted draws run out.
    TFixturePosition dead({"OOXOO", "OXOXO", "XO.OX", "OXOXO", "XOXOX"}, 1);
    auto player = MakePlayer(dead, 1, 1, 5);
    ASSERT_EQ(player.ChooseRandomMove(), 1);
    EXPECT_EQ(Chosen(player), Point(2, 2));
    EXPECT_EQ(player.ChooseBestMove(), 1);
    EXPECT_EQ(Chosen(player), Point(2, 2));

    // On the largest board a single dead slot is too rare a draw; the choice still ends there.
    std::vector<std::string> rows(19, std::string(19, '.'));
    for (int y = 0; y < 19; ++y)
        for (int x = 0; x < 19; ++x)
            rows[y][x] = (x / 2 + y) % 2 == 0 ? 'X' : 'O';
    rows[9][10] = '.';
    const TFixturePosition crowded(rows, 2);
    auto late = MakePlayer(crowded, 2, 1, 11);
    ASSERT_EQ(late.ChooseRandomMove(), 1);
    EXPECT_EQ(Chosen(late), Point(10, 9));

    // A full board whose state still names a side to move has nothing to choose.
    dead.Put(2, 2, 2);
    dead.ForceState(kGomokuSide1ToMove);
    auto stuck = MakePlayer(dead, 1, 1, 5);
    EXPECT_EQ(stuck.ChooseRandomMove(), 0);
    EXPECT_EQ(stuck.ChooseBestMove(), 0);
    EXPECT_EQ(stuck.ChooseMove(), 0);
}

// Plays a whole game between two levels; every choice must be accepted by the rules.
std::vector<Point> PlayGame(int32_t size, int32_t level1, int32_t level2, uint32_t seed, TGomokuPosition& position) {
    position.SetSize(size);
    position.NewGame();
    auto one = MakePlayer(position, 1, level1, seed);
    auto two = MakePlayer(position, 2, level2, seed * 7919u + 1u);
    std::vector<Point> moves;
    while (position.State() != kGomokuGameOver && moves.size() <= size_t(size * size)) {
        TGomokuComputerPlayer& mover = position.State() == 1 ? one : two;
        if (mover.GetMove() != 1) {
            ADD_FAILURE() << "no move for side " << mover.Side();
            break;
        }
        const TGomokuSlot slot = mover.ChosenSlot();
        TGomokuGameMsg message;
        if (position.TryMove(slot, mover.Side(), &message) != 1) {
            ADD_FAILURE() << "refused " << message.mResultCode << " at " << slot.X() << "," << slot.Y() << "\n"
                          << DrawPosition(position);
            break;
        }
        if (TGomokuComputerPlayer::IsPositionChange(message)) {
            one.ClearMoveReady();
            two.ClearMoveReady();
        }
        moves.push_back({slot.X(), slot.Y()});
    }
    return moves;
}

TEST(GomokuComputerPlayer, WholeGamesBetweenLevelsEndLegally) {
    struct Case {
        int32_t size, level1, level2;
        uint32_t seed;
    } cases[] = {{9, 1, 10, 1}, {9, 10, 1, 2}, {15, 5, 5, 3},  {15, 10, 10, 4},
                 {18, 3, 8, 5}, {5, 1, 1, 6},  {5, 10, 10, 7}, {12, 7, 2, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "size " << c.size << " levels " << c.level1 << "/" << c.level2 << " seed "
                                          << c.seed);
        TGomokuPosition position;
        const auto moves = PlayGame(c.size, c.level1, c.level2, c.seed, position);
        ASSERT_EQ(position.State(), kGomokuGameOver);
        const Point last = moves.back();
        if (position.Winner() != 0) {
            EXPECT_EQ(position.Cell(last.first, last.second), position.Winner());
            EXPECT_EQ(position.IsFiveAt(last.first, last.second), 1) << DrawPosition(position);
        } else {
            EXPECT_EQ(moves.size(), size_t(c.size * c.size));
        }
        std::set<Point> distinct(moves.begin(), moves.end());
        EXPECT_EQ(distinct.size(), moves.size());
    }
}

TEST(GomokuComputerPlayer, OneSeedGivesOneGame) {
    TGomokuPosition a, b, c;
    const auto first = PlayGame(15, 4, 6, 99, a);
    const auto second = PlayGame(15, 4, 6, 99, b);
    const auto other = PlayGame(15, 4, 6, 100, c);
    EXPECT_EQ(first, second);
    EXPECT_NE(first, other);
}

// The choices of every level on fixed positions under fixed seeds. A change of this value means a
// change of the opponent's play: say why in the commit.
TEST(GomokuComputerPlayer, BenchSignature) {
    uint64_t hash = 1469598103934665603ull;
    auto mix = [&](int32_t v) {
        hash ^= static_cast<uint32_t>(v);
        hash *= 1099511628211ull;
    };
    for (int32_t size : {15, 18}) {
        for (int32_t plies : {6, 20, 40}) {
            TGomokuPosition position;
            position.SetSize(size);
            position.NewGame();
            auto one = MakePlayer(position, 1, 6, 1000u + plies);
            auto two = MakePlayer(position, 2, 6, 2000u + plies);
            // Stops before a winning stone, so the position keeps its threat on the board.
            for (int i = 0; i < plies; ++i) {
                TGomokuComputerPlayer& mover = position.State() == 1 ? one : two;
                mover.ClearMoveReady();
                ASSERT_EQ(mover.GetMove(), 1);
                TGomokuPosition trial(position);
                ASSERT_EQ(trial.TryMove(mover.ChosenSlot(), 0), 1);
                if (trial.State() == kGomokuGameOver)
                    break;
                position.Assign(trial);
            }
            for (int32_t level = 1; level <= 10; ++level) {
                auto player = MakePlayer(position, position.SideToMove(), level, 4242u);
                ASSERT_EQ(player.ChooseMove(), 1);
                mix(player.ChosenSlot().X());
                mix(player.ChosenSlot().Y());
            }
        }
    }
    EXPECT_EQ(hash, 0x58d8500328c9d41full) << std::hex << hash;
}

} // namespace
