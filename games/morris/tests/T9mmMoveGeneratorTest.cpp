// Move generation: exactly the legal moves, in the enumerators' order.

#include "games/morris/T9mmMoveGenerator.h"
#include "games/morris/tests/support/MorrisFixtures.h"

#include "engine/foundation/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <utility>
#include <vector>

using namespace morris_test;

namespace {

// The generator is taken by value, so walking it to the end leaves the caller's own one where it
// stood. The clone test relies on this when it lists the same copy twice.
std::vector<T9mmMove> AllMoves(T9mmMoveGenerator gen) {
    std::vector<T9mmMove> moves;
    for (; gen.HasMove(); gen++)
        moves.push_back(gen.GetMove());
    return moves;
}

// Walks the targets of a single man. A point without a man or outside the board gives an empty
// vector.
std::vector<int32_t> AllTargets(const T9mmPosition& position, int32_t point) {
    std::vector<int32_t> targets;
    for (T9mmManTargetEnumerator e(position, point); e.IsValid(); e++)
        targets.push_back(e.GetTarget());
    return targets;
}

// Every generated move is accepted, and every whole move the rules accept (over all pairs of
// locations, and a margin outside them) is generated exactly once.
void CheckGeneratorAgainstRules(const T9mmPosition& position) {
    const std::vector<T9mmMove> generated = AllMoves(T9mmMoveGenerator(position));
    // Keyed by source and target only, as the generated moves are whole moves. An insert that
    // reports false means the same move was listed twice.
    std::set<std::pair<int32_t, int32_t>> seen;
    for (const T9mmMove& move : generated) {
        int32_t code = -1;
        EXPECT_EQ(position.CheckMove(move, position.GetSideToMove(), nullptr, &code), 1)
            << move.from << "->" << move.to << " code " << code;
        EXPECT_TRUE(seen.insert({move.from, move.to}).second) << "listed twice: " << move.from << "->" << move.to;
    }
    // The real locations run from 0 to 27: 24 points, two hands and two piles of lost men. With
    // the margin that makes 33 times 33 pairs for each position.
    for (int32_t from = -2; from <= 30; ++from)
        for (int32_t to = -2; to <= 30; ++to)
            if (position.CheckMove(T9mmMove(from, to, k9mmWholeMove), 0)) {
                EXPECT_TRUE(seen.count({from, to}))
                    << "accepted but not generated: " << from << "->" << to << " in state " << position.GetState();
            }
}

TEST(T9mmMoveGenerator, ListsExactlyTheMovesTheRulesAccept) {
    // A fixed seed makes a failing game repeatable; it is printed so that it stands in the log
    // next to the failure.
    const uint32_t seed = 4711;
    std::printf("seed %u\n", seed);
    RandomSeedWith(seed);
    int positions = 0;
    // The five sizes cover the board with 16 points (5 and 6 men), the one with 24 points (9) and
    // the one with diagonals (12). With and without flying and two games each, that is 20 games.
    for (int32_t men : {5, 6, 9, 11, 12}) {
        for (int32_t flying : {0, 1}) {
            for (int game = 0; game < 2; ++game) {
                SCOPED_TRACE(testing::Message() << "men " << men << " flying " << flying << " game " << game);
                T9mmPosition position;
                position.Configure(T9mmRulesConfig(men, flying));
                // Random play may shuffle men about for a long time, so each game stops after 120
                // moves even when nobody has won.
                for (int ply = 0; ply < 120 && !position.IsGameOver(); ++ply) {
                    CheckGeneratorAgainstRules(position);
                    ++positions;
                    const std::vector<T9mmMove> moves = AllMoves(T9mmMoveGenerator(position));
                    // A game that is not over must offer a move. The check also has to come before
                    // RandomBelow, which would otherwise be asked for a number below zero moves.
                    ASSERT_FALSE(moves.empty());
                    position.TryMove(moves[static_cast<size_t>(RandomBelow(static_cast<int32_t>(moves.size())))], 0);
                }
                CheckGeneratorAgainstRules(position); // the final position too
            }
        }
    }
    // Guards against the loops ending early: with too few positions visited the test would pass
    // without having checked much.
    EXPECT_GT(positions, 400);
}

// 24 is player 1's hand, so the list runs from a placement on point 0 to one on point 23. With
// five men a side the board has 16 points and as many placements.
TEST(T9mmMoveGenerator, FreshGamePlacesOnEveryPointInOrder) {
    const std::vector<T9mmMove> moves = AllMoves(T9mmMoveGenerator(T9mmPosition()));
    ASSERT_EQ(moves.size(), 24u);
    EXPECT_EQ(moves.front(), T9mmMove(24, 0, 0));
    EXPECT_EQ(moves.back(), T9mmMove(24, 23, 0));

    T9mmPosition small;
    small.Configure(T9mmRulesConfig(5, 0));
    EXPECT_EQ(AllMoves(T9mmMoveGenerator(small)).size(), 16u);
}

TEST(T9mmMoveGenerator, StatesWithoutAMoverGiveNoMove) {
    for (int32_t state : std::initializer_list<int32_t>{k9mmNilGameState, k9mmUnusedState, k9mmPlayer1Won, k9mmPlayer2Won, 42}) {
        T9mmMoveGenerator gen(MakePosition("x.o.o...", state));
        EXPECT_FALSE(gen.HasMove()) << state;
        // Without a move GetMove() returns this filler, whose locations lie just past the last
        // real one, 27. Callers have to ask HasMove() first.
        EXPECT_EQ(gen.GetMove(), T9mmMove(28, 28, 1));
        gen++; // stepping an empty generator is harmless
        EXPECT_FALSE(gen.HasMove());
    }
}

TEST(T9mmMoveGenerator, SlidesComeBySourceThenNeighbourRow) {
    const T9mmPosition position = MakePosition("x.o..... x...o... ........", k9mmPlayer1Move);
    // Player 1 has men on 0 and 8. The moves of the man on 0 come first, and for each man the
    // neighbours follow in the order of the table: 1 and 7, then 9 and 15.
    const std::vector<T9mmMove> expected = {{0, 1, 0}, {0, 7, 0}, {8, 9, 0}, {8, 15, 0}};
    EXPECT_EQ(AllMoves(T9mmMoveGenerator(position)), expected);

    const T9mmPosition boxed = MakePosition("xo.....o o....... ........", k9mmPlayer1Move);
    EXPECT_FALSE(T9mmMoveGenerator(boxed).HasMove());
    // On the board with diagonals the same man can slide inwards.
    EXPECT_EQ(AllMoves(T9mmMoveGenerator(MakePosition("xo.....o ........ ........", k9mmPlayer1Move, 0, 0, 12))),
              std::vector<T9mmMove>{T9mmMove(0, 8, 0)});
}

TEST(T9mmMoveGenerator, FlightsAndCapturesFollowTheRules) {
    const T9mmPosition flying = MakePosition("xo.....o x...x... ........", k9mmPlayer1Jump, 0, 0, 9, 1);
    const std::vector<T9mmMove> flights = AllMoves(T9mmMoveGenerator(flying));
    // Three men may each go to any of the 19 points left free by the five men on the board, 57
    // flights in all. The first goes from 0 to 2 because point 1 is taken.
    EXPECT_EQ(flights.size(), 3u * 19u);
    EXPECT_EQ(flights.front(), T9mmMove(0, 2, 0));
    EXPECT_EQ(flights.back(), T9mmMove(12, 23, 0));

    // Men in mills are listed only when every man of the victim stands in one.
    const T9mmPosition mixed = MakePosition("ooo.x... o.......", k9mmPlayer1Capture);
    // The mill on 0, 1 and 2 protects its men as long as the man on 8 stands outside one, so he is
    // the only choice. Player 2's lost men go to location 27, player 1's to 26.
    EXPECT_EQ(AllMoves(T9mmMoveGenerator(mixed)), std::vector<T9mmMove>{T9mmMove(8, 27, 0)});
    const T9mmPosition allInMills = MakePosition("ooo.x...", k9mmPlayer1Capture);
    EXPECT_EQ(AllMoves(T9mmMoveGenerator(allInMills)), (std::vector<T9mmMove>{{0, 27, 0}, {1, 27, 0}, {2, 27, 0}}));
    const T9mmPosition byTwo = MakePosition("xxx.x... o...o...", k9mmPlayer2Capture);
    EXPECT_EQ(AllMoves(T9mmMoveGenerator(byTwo)), std::vector<T9mmMove>{T9mmMove(4, 26, 0)});
}

TEST(T9mmMoveGenerator, PlayerFormListsTheOtherSidesMoves) {
    // Player 1 is to move; the coach asks what player 2 could do.
    const T9mmPosition position = MakePosition("x.o..... x....... ........", k9mmPlayer1Move, 0, 2);
    // The last argument chooses between ordinary moves (false) and captures (true). Player 2 still
    // has two men in hand, so the ordinary moves are placements on the 21 free points, starting
    // with point 1 because 0 is taken.
    const std::vector<T9mmMove> places = AllMoves(T9mmMoveGenerator(position, 2, false));
    EXPECT_EQ(places.size(), 21u);
    EXPECT_EQ(places.front(), T9mmMove(25, 1, 0));
    EXPECT_EQ(AllMoves(T9mmMoveGenerator(position, 2, true)), (std::vector<T9mmMove>{{0, 26, 0}, {8, 26, 0}}));
    EXPECT_EQ(AllMoves(T9mmMoveGenerator(position, 1, false)),
              (std::vector<T9mmMove>{{0, 1, 0}, {0, 7, 0}, {8, 9, 0}, {8, 15, 0}}));
    const T9mmPosition flyer = MakePosition("x.o..... x....... ........", k9mmPlayer2Move, 0, 0, 9, 1);
    // The form works the other way round as well: player 2 is to move, and each of player 1's two
    // men can fly to 21 free points.
    EXPECT_EQ(AllMoves(T9mmMoveGenerator(flyer, 1, false)).size(), 2u * 21u);
}

TEST(T9mmMoveGenerator, CloneTakenMidWalkContinuesFromTheSameMove) {
    T9mmMoveGenerator gen(MakePosition("x.o..... x...o... ........", k9mmPlayer1Move));
    gen++;
    // Copied after one step, so the copy starts at the second move. It and the assigned generator
    // must keep that place while the original is stepped on below.
    T9mmMoveGenerator copy(gen);
    T9mmMoveGenerator assigned(T9mmPosition{});
    assigned = gen;
    const T9mmMove before = gen++.GetMove(); // post-increment hands back the generator as it stood
    EXPECT_EQ(before, T9mmMove(0, 7, 0));
    EXPECT_EQ(gen.GetMove(), T9mmMove(8, 9, 0));
    EXPECT_EQ(AllMoves(copy), (std::vector<T9mmMove>{{0, 7, 0}, {8, 9, 0}, {8, 15, 0}}));
    EXPECT_EQ(AllMoves(assigned), AllMoves(copy));
}

TEST(T9mmMoveGenerator, ManTargetsAreNeighboursOrEveryEmptyPointWhenFlying) {
    const T9mmPosition position = MakePosition("x.o..... x...o... ........", k9mmPlayer1Move);
    EXPECT_EQ(AllTargets(position, 8), (std::vector<int32_t>{9, 15}));
    // Point 2 holds a man of player 2 although player 1 is to move: the targets depend on who
    // stands on the point, not on whose turn it is.
    EXPECT_EQ(AllTargets(position, 2), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(AllTargets(position, 5), std::vector<int32_t>{}); // nobody there
    EXPECT_EQ(AllTargets(position, 99), std::vector<int32_t>{});

    const T9mmPosition flying = MakePosition("x.o..... x...o... ........", k9mmPlayer1Move, 0, 0, 9, 1);
    const std::vector<int32_t> anywhere = AllTargets(flying, 0);
    // Four men stand on the board, so 20 of the 24 points are free. They must come in rising
    // order.
    EXPECT_EQ(anywhere.size(), 20u);
    EXPECT_TRUE(std::is_sorted(anywhere.begin(), anywhere.end()));

    const T9mmPosition small = MakePosition(".x...... .x......", k9mmPlayer1Move, 0, 0, 6);
    // Point 1 is taken, and on 16 points there is no 17 further in, so the man on 9 can only move
    // along his own ring.
    EXPECT_EQ(AllTargets(small, 9), (std::vector<int32_t>{8, 10}));
}

} // namespace
