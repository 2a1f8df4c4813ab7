// Line analysis: slot lists, runs with their blocked ends, cell codes and patterns, candidate
// slots, the run table's scanning order and cursors, and the runs touching a slot.

#include <gtest/gtest.h>

#include <tuple>

#include "games/gomoku/GomokuGlobals.h"
#include "games/gomoku/GomokuLineAnalysis.h"
#include "games/gomoku/tests/support/GomokuFixtures.h"

namespace gomoku_line_analysis_test {

namespace {

using RunShape = std::tuple<int, int, int, int, int>; // start x, start y, dx, dy, length

// A run is reduced to start, step and length, so comparing shapes also checks which end the run is
// stored from. The same stones read the other way give a different tuple.
RunShape Shape(const TGomokuRun& run) { return {run.Start().x, run.Start().y, run.Dx(), run.Dy(), run.Length()}; }

// The cursor is taken by value, so this copy can be run to its end, where Next() gives null. The
// table's cursors and TGomokuTouchingRuns both fit, since Next() is the one call needed. The
// shapes keep the order in which the cursor yields them, which the expectations rely on.
template <class Cursor>
std::vector<RunShape> Shapes(Cursor cursor) {
    std::vector<RunShape> shapes;
    while (const TGomokuRun* run = cursor.Next())
        shapes.push_back(Shape(*run));
    return shapes;
}

// The stored order is kept, so comparing with a literal vector checks the order of the slots as
// well as their presence.
std::vector<TGomokuPoint> Points(const TGomokuSlotList& list) { return std::vector<TGomokuPoint>(list.begin(), list.end()); }

// Stones are given as x, y and a letter, while the result is indexed row first: {4, 3, 'X'} lands
// in rows[3][4]. Coordinates are not checked here and must lie between 0 and size - 1.
std::vector<std::string> Board(int size, std::initializer_list<std::tuple<int, int, char>> stones) {
    std::vector<std::string> rows(size, std::string(size, '.'));
    for (auto [x, y, c] : stones)
        rows[y][x] = c;
    return rows;
}

TEST(GomokuSlotList, AddsEachSlotOnceUpToTwenty) {
    TGomokuSlotList list;
    // The 25 slots fill row 0 with i = 0 to 18 and go on in row 1: i = 19 is (0, 1), the twentieth
    // and last slot kept, and i = 20 is (1, 1).
    for (int i = 0; i < 25; ++i)
        list.AddUnique(i % 19, i / 19);
    EXPECT_EQ(list.Count(), 20);
    EXPECT_EQ(list.IndexOf(0, 1), 19);
    EXPECT_EQ(list.IndexOf(1, 1), -1); // the 21st slot was dropped
    // Adding a slot that is already listed to a full list changes neither the count nor the index
    // it was stored at.
    list.AddUnique(3, 0);
    EXPECT_EQ(list.Count(), 20);
    EXPECT_EQ(list.IndexOf(3, 0), 3);
    EXPECT_EQ(list.IndexOf(18, 0), 18);
    EXPECT_EQ(list.IndexOf(7, 7), -1);

    TGomokuSlotList small;
    small.AddUnique(5, 5);
    small.AddUnique(1, 0);
    small.AddUnique(5, 5);
    small.AddUnique(TGomokuSlot::At(0, 0));
    EXPECT_EQ(small.Count(), 3);
    TGomokuSlotList other;
    other.AddUnique(0, 0);
    other.AddUnique(9, 9);
    other.AddUnique(5, 5);
    // The result follows the order of the list the call is made on, not of the argument: small
    // holds (5, 5), (1, 0), (0, 0), so (5, 5) comes first here and (0, 0) comes first in the
    // reverse call.
    EXPECT_EQ(Points(small.Intersect(other)), (std::vector<TGomokuPoint>{{5, 5}, {0, 0}}));
    EXPECT_EQ(Points(other.Intersect(small)), (std::vector<TGomokuPoint>{{0, 0}, {5, 5}}));

    TGomokuSlotCursor cursor(small);
    EXPECT_EQ(cursor.Next(), 0);
    EXPECT_EQ(cursor.Next(), 1);
    EXPECT_EQ(cursor.Next(), 2);
    EXPECT_EQ(cursor.Next(), -1);
    // A finished cursor stays finished; a further call gives -1 again and does not wrap round to
    // index 0.
    EXPECT_EQ(cursor.Next(), -1);

    TGomokuSlotList copy;
    copy.Copy(small);
    EXPECT_EQ(copy, small);
    copy.Clear();
    EXPECT_EQ(copy.Count(), 0);
}

TEST(GomokuRunTable, ScansColumnsDiagonalsRowsAndAntiDiagonalsInOrder) {
    TFixturePosition position(Board(6, {{1, 1, 'X'}, {2, 1, 'X'}, {1, 2, 'X'}, {4, 4, 'O'}}));
    TGomokuRunTable table(position);
    // Each stone belongs to one run in each of the four directions, lone stones included, so the
    // nine lengths add up to 3 stones x 4 directions = 12. Diagonals are visited from the lower
    // left: the one through (1, 2) comes before those through (1, 1) and (2, 1).
    const std::vector<RunShape> colour1 = {
        {1, 1, 0, 1, 2}, {2, 1, 0, 1, 1}, {1, 2, 1, 1, 1},  {1, 1, 1, 1, 1},  {2, 1, 1, 1, 1},
        {1, 1, 1, 0, 2}, {1, 2, 1, 0, 1}, {1, 1, 1, -1, 1}, {1, 2, 1, -1, 2},
    };
    const std::vector<RunShape> colour2 = {{4, 4, 0, 1, 1}, {4, 4, 1, 1, 1}, {4, 4, 1, 0, 1}, {4, 4, 1, -1, 1}};
    EXPECT_EQ(Shapes(table.RunsOf(1)), colour1);
    EXPECT_EQ(Shapes(table.RunsOf(2)), colour2);
    EXPECT_EQ(Shapes(table.RunsOfLength(1, 2)), (std::vector<RunShape>{{1, 1, 0, 1, 2}, {1, 1, 1, 0, 2}, {1, 2, 1, -1, 2}}));
    // The slot may lie anywhere on the run: (2, 1) is the last stone of both runs found here.
    EXPECT_EQ(Shapes(table.RunsThrough(1, {2, 1}, 2)), (std::vector<RunShape>{{1, 1, 1, 0, 2}, {1, 2, 1, -1, 2}}));
    // The length is matched exactly. The row and the anti-diagonal through (2, 1) have two stones
    // and are left out when one is asked for.
    EXPECT_EQ(Shapes(table.RunsThrough(1, {2, 1}, 1)), (std::vector<RunShape>{{2, 1, 0, 1, 1}, {2, 1, 1, 1, 1}}));
    EXPECT_TRUE(Shapes(table.RunsThrough(2, {2, 1}, 1)).empty());

    // Refilling starts afresh.
    table.Fill(TFixturePosition::Empty(6));
    EXPECT_TRUE(table.Runs(1).empty());
    EXPECT_TRUE(table.Runs(2).empty());
}

TEST(GomokuRunTable, SixInARowIsOneRunOfFive) {
    TFixturePosition position(Board(9, {{0, 0, 'X'}, {1, 0, 'X'}, {2, 0, 'X'}, {3, 0, 'X'}, {4, 0, 'X'}, {5, 0, 'X'}}));
    TGomokuRunTable table(position);
    auto fives = table.RunsOfLength(1, 5);
    const TGomokuRun* run = fives.Next();
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(fives.Next(), nullptr);
    EXPECT_EQ(run->Start(), (TGomokuPoint{0, 0}));
    // The length stops at five, counted from the first stone, so the run ends at (4, 0) although
    // the stones go on to (5, 0).
    EXPECT_EQ(run->End(), (TGomokuPoint{4, 0}));
    EXPECT_EQ(run->Length(), 5);
    EXPECT_EQ(run->CellCode(1), '1'); // the sixth stone lies beyond the stored end
    EXPECT_EQ(run->CellCode(-1), '#');
    EXPECT_TRUE(run->CanMakeFive());
    EXPECT_TRUE(run->BlockedBefore());
    // The cell after the stored end holds the run's own colour, which does not count as a block.
    EXPECT_FALSE(run->BlockedAfter());
    EXPECT_EQ(Points(run->CandidateSlots(kGomokuRunStones)), (std::vector<TGomokuPoint>{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}));
    // Each of the six stones is a run of one in the three directions other than the row, which
    // makes 18. The row adds a single run: the sixth stone starts no second one.
    EXPECT_EQ(table.Runs(1).size(), 6u * 3 + 1);
}

TEST(GomokuRun, BlockedEndsAndRoomForFive) {
    struct Case {
        const char* name;
        std::string row; // row 0 of a 9-line board; the run is the X run starting at `start`
        int start, length;
        bool canMakeFive, blockedBefore, blockedAfter;
    } cases[] = {
        {"open three", "..XXX....", 2, 3, true, false, false},
        {"three blocked by a stone", "OXXX.....", 1, 3, true, true, false},
        {"three blocked by the edge", "XXX......", 0, 3, true, true, false},
        {"three blocked at its end", "....OXXXO", 5, 3, false, true, true},
        {"two squeezed with one gap", "OXX.O....", 1, 2, false, true, true},
        {"two with room only behind", "...XXO...", 3, 2, true, false, true},
        {"lone stone in the open", "....X....", 4, 1, true, false, false},
    };
    // In "two squeezed with one gap" the cell after the run is free, yet that end is expected to
    // be blocked: between the stones at 0 and 4 there are just cells 1 to 3, too few for a five.
    // In "two with room only behind" cells 0 to 4 give exactly five, so a five is still possible.
    for (const Case& c : cases) {
        std::vector<std::string> rows(9, std::string(9, '.'));
        rows[0] = c.row;
        TFixturePosition position(rows);
        // The run is built straight from start, step and length without a table, so the case must
        // name a start and length that match the stones in its row.
        TGomokuRun run(position, {c.start, 0}, 1, 0, c.length);
        EXPECT_EQ(run.CanMakeFive(), c.canMakeFive) << c.name;
        EXPECT_EQ(run.BlockedBefore(), c.blockedBefore) << c.name;
        EXPECT_EQ(run.BlockedAfter(), c.blockedAfter) << c.name;
        EXPECT_EQ(run.IsOpen(), !c.blockedBefore && !c.blockedAfter) << c.name;
    }
}

TEST(GomokuRun, PatternsStepsAndCandidateSlots) {
    // Row 4: . O . X X . . O .
    TFixturePosition position(Board(9, {{1, 4, 'O'}, {3, 4, 'X'}, {4, 4, 'X'}, {7, 4, 'O'}}));
    TGomokuRun run(position, {3, 4}, 1, 0, 2);
    EXPECT_EQ(run.OwnCode(), '1');
    EXPECT_EQ(run.Colour(), 1);
    EXPECT_EQ(run.End(), (TGomokuPoint{4, 4}));
    EXPECT_EQ(run.SlotAt(0), (TGomokuPoint{3, 4}));
    EXPECT_EQ(run.SlotAt(-2), (TGomokuPoint{1, 4}));
    // Positive steps count from the run's last stone and negative ones from its first: 3 steps
    // past (4, 4) is (7, 4), and -2 from (3, 4) is (1, 4).
    EXPECT_EQ(run.SlotAt(3), (TGomokuPoint{7, 4}));
    const std::string codes = {run.CellCode(-4), run.CellCode(-3), run.CellCode(-2), run.CellCode(-1), run.CellCode(0),
                               run.CellCode(1),  run.CellCode(2),  run.CellCode(3),  run.CellCode(4),  run.CellCode(5)};
    EXPECT_EQ(codes, "#-2-1--2-#");
    EXPECT_TRUE(run.ContainsSlot(TGomokuPoint{4, 4}));
    EXPECT_TRUE(run.ContainsSlot(TGomokuSlot::At(3, 4)));
    EXPECT_FALSE(run.ContainsSlot(TGomokuPoint{5, 4}));

    struct Case {
        const char *before, *after;
        bool matches;
    } patterns[] = {
        {"", "", true},     {"b-", "", true},   {"", "--b", true},   {"b-", "--b", true},   {"", "-b", false},
        {"-", "-", true},   {"2-", "", true},   {"-2-", "", true},   {"b", "", false},      {"", "--2", true},
        {"#-2-", "", true}, {"b-2-", "", true}, {"", "--b-b", true}, {"", "--b-b-", false},
    };
    // The before pattern ends at the cell next to the run and the after pattern starts there; an
    // empty pattern accepts anything. A "b" stands for an opposing stone or the edge: "b-2-"
    // matches because the cell four steps before the start is off the board. In "--b-b-" the last
    // "-" falls beyond the edge and fails.
    for (const Case& p : patterns)
        EXPECT_EQ(run.MatchesPattern(p.before, p.after), p.matches)
            << "before \"" << p.before << "\" after \"" << p.after << "\"";

    EXPECT_EQ(Points(run.CandidateSlots(kGomokuRunStones)), (std::vector<TGomokuPoint>{{3, 4}, {4, 4}}));
    EXPECT_TRUE(Points(run.CandidateSlots(kGomokuRunBlockers)).empty());
    // Both neighbours of the run are free, but just (5, 4) is listed. Behind (2, 4) stands the
    // stone at (1, 4), while (5, 4) has another free cell beyond it.
    EXPECT_EQ(Points(run.CandidateSlots(kGomokuRunExtensions)), (std::vector<TGomokuPoint>{{5, 4}}));
    // Free cells are collected outwards up to the first stone, those before the start first. (0,
    // 4) and (8, 4) are empty too but lie behind the opposing stones.
    EXPECT_EQ(Points(run.CandidateSlots(kGomokuRunFreeCells)), (std::vector<TGomokuPoint>{{2, 4}, {5, 4}, {6, 4}}));
    EXPECT_EQ(Points(run.CandidateSlots(kGomokuRunFreeCells, kGomokuBeforeStart)), (std::vector<TGomokuPoint>{{2, 4}}));
    EXPECT_EQ(Points(run.CandidateSlots(kGomokuRunFreeCells, kGomokuAfterEnd)), (std::vector<TGomokuPoint>{{5, 4}, {6, 4}}));

    // Blockers: an opposing stone is listed, the board's edge is not.
    TFixturePosition edged(Board(9, {{0, 0, 'X'}, {1, 0, 'X'}, {2, 0, 'X'}, {3, 0, 'O'}}));
    TGomokuRun blocked(edged, {0, 0}, 1, 0, 3);
    EXPECT_EQ(Points(blocked.CandidateSlots(kGomokuRunBlockers)), (std::vector<TGomokuPoint>{{3, 0}}));
    EXPECT_TRUE(Points(blocked.CandidateSlots(kGomokuRunExtensions)).empty());
    EXPECT_TRUE(Points(blocked.CandidateSlots(kGomokuRunFreeCells)).empty());
}

TEST(GomokuRun, TheChildsStonesReadOneWhicheverSideItPlays) {
    TFixturePosition position(Board(9, {{2, 2, 'X'}, {3, 2, 'O'}, {4, 2, 'O'}, {5, 2, 'X'}}));
    {
        // With no source installed the child is side 1, so a run of side 2 reads '2' and its
        // neighbours read '1'.
        TGomokuRun run(position, {3, 2}, 1, 0, 2);
        EXPECT_EQ(run.OwnCode(), '2');
        EXPECT_EQ(run.CellCode(-1), '1');
        EXPECT_TRUE(run.MatchesPattern("1", "1"));
    }
    {
        ScopedGomokuChildSideSource childPlaysTwo([] { return 2; });
        EXPECT_EQ(GomokuChildSide(), 2);
        TGomokuRun run(position, {3, 2}, 1, 0, 2);
        EXPECT_EQ(run.OwnCode(), '1');
        EXPECT_EQ(run.CellCode(-1), '2');
        EXPECT_EQ(run.CellCode(1), '2');
        EXPECT_TRUE(run.MatchesPattern("2", "2"));
        EXPECT_TRUE(run.MatchesPattern("b", "b"));
        // The codes swap with the child's side, but Colour() and the table's side argument keep
        // the number stored on the board.
        EXPECT_EQ(run.Colour(), 2);
        TGomokuRunTable table(position);
        auto twos = table.RunsOfLength(2, 2);
        ASSERT_NE(twos.Next(), nullptr);
    }
    EXPECT_EQ(GomokuChildSide(), 1);
}

TEST(GomokuRun, ResettingTheGlobalsForgetsTheChildSideSource) {
    // This source is installed without a scope object, so nothing but the reset below takes it
    // away again; left in place it would swap the codes in later tests.
    SetGomokuChildSideSource([] { return 2; });
    ASSERT_EQ(GomokuChildSide(), 2);
    ResetGomokuGlobals();
    EXPECT_EQ(GomokuChildSide(), 1);
}

TEST(GomokuTouchingRuns, RunsNextToAnEmptySlotAndThroughAFilledOne) {
    TFixturePosition position(Board(
        9,
        {{4, 3, 'X'}, {4, 5, 'X'}, {4, 6, 'X'}, {3, 5, 'X'}, {5, 4, 'X'}, {6, 4, 'X'}, {7, 4, 'X'}, {3, 3, 'X'}, {5, 5, 'O'}}));
    // Around an empty slot a line can give two runs, one on either side, both stored along the
    // same step. The column gives (4, 3) above, then the pair below, which starts at its far stone
    // (4, 6) and runs up to (4, 5).
    EXPECT_EQ(Shapes(TGomokuTouchingRuns(position, {4, 4}, 1)),
              (std::vector<RunShape>{{4, 3, 0, -1, 1}, {4, 6, 0, -1, 2}, {3, 5, 1, -1, 1}, {5, 4, 1, 0, 3}, {3, 3, -1, -1, 1}}));
    EXPECT_EQ(Shapes(TGomokuTouchingRuns(position, {4, 4}, 1, 3)), (std::vector<RunShape>{{5, 4, 1, 0, 3}}));
    EXPECT_EQ(Shapes(TGomokuTouchingRuns(position, {4, 4}, 2)), (std::vector<RunShape>{{5, 5, -1, -1, 1}}));

    // A stone on the slot joins the runs on both sides: one above, the new one and two below make
    // a column of four, and each line now yields a single run.
    position.Put(4, 4, 1);
    const std::vector<RunShape> through = {{4, 6, 0, -1, 4}, {3, 5, 1, -1, 2}, {4, 4, 1, 0, 4}, {4, 4, -1, -1, 2}};
    EXPECT_EQ(Shapes(TGomokuTouchingRuns(position, {4, 4}, 1)), through);
    TGomokuTouchingRuns fours(position, {4, 4}, 1, 4);
    const TGomokuRun* column = fours.Next();
    ASSERT_NE(column, nullptr);
    // The column runs upwards from (4, 6), so its end is the top stone. The row of four starting
    // at (4, 4) is the second and last match.
    EXPECT_EQ(column->End(), (TGomokuPoint{4, 3}));
    ASSERT_NE(fours.Next(), nullptr);
    EXPECT_EQ(fours.Next(), nullptr);
}

} // namespace

} // namespace gomoku_line_analysis_test
