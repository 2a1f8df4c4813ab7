// The mill finder: each query kind on small positions, filters, walking, and the list helpers.

#include "games/morris/T9mmMillFinder.h"
#include "games/morris/tests/support/MorrisFixtures.h"

#include <gtest/gtest.h>

#include <vector>

using namespace morris_test;

namespace {

// Copies the list into a vector, which the test macros can compare with a literal and print when a
// check fails.
std::vector<int16_t> ToVector(const TPositionList& list) {
    std::vector<int16_t> v;
    for (int32_t i = 0; i < list.Count(); ++i)
        v.push_back(list[i]);
    return v;
}

using Points = std::vector<int16_t>;

// Every answer of a query: the points of each, in order.
std::vector<Points> Answers(const T9mmPosition& position, int32_t kind, int32_t player, int32_t filter = -1) {
    // A filter of -1 accepts every answer. The loop relies on the finder turning invalid after its
    // last answer and on an empty query being invalid from the start.
    std::vector<Points> answers;
    for (T9mmMillFinder f(position, kind, player, filter); f.IsValid(); f++)
        answers.push_back(ToVector(f.GetPoints()));
    return answers;
}

// A board and one query for player 1. The string gives points 0 to 7, 8 to 15 and 16 to 23 in
// three groups, with x for player 1 and o for player 2. The kinds 0 to 6 are open two, full mill,
// closable mill, locked mill, fork, reopenable mill and double mill.
struct KindCase {
    const char* name;
    const char* points;
    int32_t hand1;
    int32_t flying;
    int32_t kind;
    int32_t filter;
    std::vector<Points> expected;
};

TEST(T9mmMillFinder, AnswersEachKindOnFixtures) {
    // Some rows traced. In the slide row the man on 9 steps to the empty point 1 and completes
    // 0-1-2. The locked mill has its ways out 3, 7 and 9 taken by player 2, and a filter may name
    // such a neighbour as well as a mill point. The fork has men on 0, 1 and 7, so 2 and 6 each
    // close a mill and both mills share the man on 0. With men on 1, 2, 6 and 7 the two mills
    // would be closed by the same point 0, which is no fork.
    const KindCase cases[] = {
        {"open two at the start of a line", "xx...... ........ ........", 0, 0, 0, -1, {{0, 1, 2}}},
        {"open two at the end of a line", ".xx..... ........ ........", 0, 0, 0, -1, {{0, 1, 2}}},
        {"open two on a cross line", ".x...... .x...... ........", 0, 0, 0, -1, {{1, 9, 17}}},
        {"own, empty, own is no open two", "x.x..... ........ ........", 1, 0, 0, -1, {}},
        {"blocked pair is no open two", "xxo..... ........ ........", 0, 0, 0, -1, {}},
        {"full mills in table order", "xxx..... xxx..... ........", 0, 0, 1, -1, {{0, 1, 2}, {8, 9, 10}}},
        {"full mill with a filter", "xxx..... xxx..... ........", 0, 0, 1, 9, {{8, 9, 10}}},
        {"mill 6-7-0 lists its points along the line", "x.....xx ........ ........", 0, 0, 1, -1, {{6, 7, 0}}},
        {"closable with a man in hand", "x.x..... ........ ........", 1, 0, 2, -1, {{0, 1, 2}}},
        {"closable by a slide from outside", "x.x..... .x...... ........", 0, 0, 2, -1, {{0, 1, 2}}},
        {"not closable without a man to slide", "x.x..... ........ .......x", 0, 0, 2, -1, {}},
        {"closable by flying with three men", "x.x..... ........ .....x..", 0, 1, 2, -1, {{0, 1, 2}}},
        {"not closable by flying with two men", "x.x..... ........ ........", 0, 1, 2, -1, {}},
        {"locked mill", "xxxo...o .o...... ........", 0, 0, 3, -1, {{0, 1, 2}}},
        {"locked mill, filter on a neighbour", "xxxo...o .o...... ........", 0, 0, 3, 9, {{0, 1, 2}}},
        {"locked mill, filter elsewhere", "xxxo...o .o...... ........", 0, 0, 3, 20, {}},
        {"a mill with a way out is not locked", "xxxo.... .o...... ........", 0, 0, 3, -1, {}},
        {"no locked mill while flying", "xxxo...o .o...... ........", 0, 1, 3, -1, {}},
        {"fork of two closable mills sharing a man", "xx.....x ........ ........", 1, 0, 4, -1, {{0, 1, 2, 6, 7}}},
        {"fork with a filter in the second mill", "xx.....x ........ ........", 1, 0, 4, 6, {{0, 1, 2, 6, 7}}},
        {"fork with a filter outside", "xx.....x ........ ........", 1, 0, 4, 12, {}},
        {"closable mills meeting at an empty point are no fork", ".xx...xx ........ ........", 1, 0, 4, -1, {}},
        {"reopenable mill", "xxx..... ........ ........", 0, 0, 5, -1, {{0, 1, 2}}},
        {"a locked mill is not reopenable", "xxxo...o .o...... ........", 0, 0, 5, -1, {}},
        {"every full mill is reopenable while flying", "xxxo...o .o...... ........", 0, 1, 5, -1, {{0, 1, 2}}},
        {"double mill", "xxx..... ...x.... ...x....", 0, 0, 6, -1, {{11, 19, 0, 1, 2}}},
        {"double mill with a filter", "xxx..... ...x.... ...x....", 0, 0, 6, 19, {{11, 19, 0, 1, 2}}},
        {"double mill with a filter outside", "xxx..... ...x.... ...x....", 0, 0, 6, 5, {}},
        {"the other line must be empty but for two men", "xxx..... ...x.... ...o....", 0, 0, 6, -1, {}},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The state is the moving phase even in rows with a man in hand, so what differs between
        // such rows is the hand count itself.
        const T9mmPosition position = MakePosition(c.points, k9mmPlayer1Move, c.hand1, 0, 9, c.flying);
        EXPECT_EQ(Answers(position, c.kind, 1, c.filter), c.expected);
    }
}

// The man on 2 can step to 3, which closes 3-11-19 and opens 0-1-2, and can step back again. The
// points list the two waiting men 11 and 19 first and then the mill; the mover is given
// separately.
TEST(T9mmMillFinder, DoubleMillNamesTheManThatSwings) {
    const T9mmPosition position = MakePosition("xxx..... ...x.... ...x....", k9mmPlayer1Move);
    T9mmMillFinder finder(position, T9mmMillFinder::kDoubleMill, 1, -1);
    ASSERT_TRUE(finder.IsValid());
    EXPECT_EQ(ToVector(finder.GetMovers()), Points{2});
    EXPECT_EQ(finder.GetMill(), 0);
    // The post-increment returns a copy that still holds the old answer with its lists, while the
    // finder itself moves past its last answer and is left with empty lists.
    const T9mmMillFinder before = finder++;
    EXPECT_TRUE(before.IsValid());
    EXPECT_EQ(ToVector(before.GetMovers()), Points{2});
    EXPECT_FALSE(finder.IsValid());
    EXPECT_EQ(finder.GetMovers().Count(), 0);
}

// The player asked about need not be the one to move: player 2 is on turn here, yet the open two
// on 4 and 5 is found for player 1.
TEST(T9mmMillFinder, AnswersForEitherPlayer) {
    const T9mmPosition position = MakePosition("ooo.xx.. ........ ........", k9mmPlayer2Move);
    EXPECT_EQ(Answers(position, T9mmMillFinder::kFullMill, 2), (std::vector<Points>{{0, 1, 2}}));
    EXPECT_EQ(Answers(position, T9mmMillFinder::kFullMill, 1), std::vector<Points>{});
    EXPECT_EQ(Answers(position, T9mmMillFinder::kOpenTwo, 1), (std::vector<Points>{{4, 5, 6}}));
}

TEST(T9mmMillFinder, EmptyBoardAnswersNothing) {
    const T9mmPosition empty;
    for (int32_t kind = 0; kind <= 6; ++kind) {
        T9mmMillFinder finder(empty, kind, 1, -1);
        EXPECT_FALSE(finder.IsValid()) << kind;
        EXPECT_EQ(finder.GetPoints().Count(), 0);
    }
    // A finder made without a position is invalid too, so it can be tested before a query is
    // assigned.
    EXPECT_FALSE(T9mmMillFinder().IsValid());
}

TEST(T9mmMillFinder, UnknownKindEndsInvalidWithEmptyLists) {
    const T9mmPosition position = MakePosition("xxx..... xxx..... ........", k9mmPlayer1Move);
    // The values just below and just above the range 0 to 6, and one far outside it. Stepping such
    // a finder must leave it invalid.
    for (int32_t kind : {-1, 7, 100}) {
        T9mmMillFinder finder(position, kind, 1, -1);
        EXPECT_FALSE(finder.IsValid()) << kind;
        EXPECT_EQ(finder.GetPoints().Count(), 0);
        EXPECT_EQ(finder.GetMovers().Count(), 0);
        finder++;
        EXPECT_FALSE(finder.IsValid());
    }
}

TEST(T9mmMillFinder, SixteenPointBoardUsesItsOwnNeighboursAndHasNoCrossLines) {
    // Mill 8-9-10 on the middle ring with every outside neighbour taken; on 24 points the man on 9
    // could still step to 17, on 16 points there is no such point.
    const char* points = ".o...... xxxo...o";
    // Six men a side select the board with 16 points, nine the one with 24. The same string serves
    // both; on the larger board the last eight points are empty.
    const T9mmPosition small = MakePosition(points, k9mmPlayer1Move, 0, 0, 6);
    EXPECT_EQ(Answers(small, T9mmMillFinder::kLockedMill, 1), (std::vector<Points>{{8, 9, 10}}));
    // A full mill is either locked or reopenable, so the two queries must give opposite answers on
    // each board.
    EXPECT_EQ(Answers(small, T9mmMillFinder::kReopenableMill, 1), std::vector<Points>{});
    const T9mmPosition large = MakePosition(points, k9mmPlayer1Move, 0, 0, 9);
    EXPECT_EQ(Answers(large, T9mmMillFinder::kLockedMill, 1), std::vector<Points>{});
    EXPECT_EQ(Answers(large, T9mmMillFinder::kReopenableMill, 1), (std::vector<Points>{{8, 9, 10}}));
    // The cross lines run through the missing inner ring: men on 1 and 9 make no line there.
    const T9mmPosition cross = MakePosition("xx...... .x......", k9mmPlayer1Place, 3, 3, 6);
    EXPECT_EQ(Answers(cross, T9mmMillFinder::kOpenTwo, 1), (std::vector<Points>{{0, 1, 2}}));
    EXPECT_EQ(Answers(cross, T9mmMillFinder::kClosableMill, 1), (std::vector<Points>{{0, 1, 2}}));
    EXPECT_EQ(Answers(cross, T9mmMillFinder::kFork, 1), std::vector<Points>{});
    const T9mmPosition crossLarge = MakePosition("xx...... .x......", k9mmPlayer1Place, 3, 3, 9);
    EXPECT_EQ(Answers(crossLarge, T9mmMillFinder::kOpenTwo, 1), (std::vector<Points>{{0, 1, 2}, {1, 9, 17}}));
    EXPECT_EQ(Answers(crossLarge, T9mmMillFinder::kClosableMill, 1), (std::vector<Points>{{0, 1, 2}, {1, 9, 17}}));
    // On 24 points the man on 1 belongs to both 0-1-2 and 1-9-17, and the two mills are closed by
    // different points, 2 and 17. That makes a fork of five points.
    EXPECT_EQ(Answers(crossLarge, T9mmMillFinder::kFork, 1), (std::vector<Points>{{0, 1, 2, 9, 17}}));
    // The diagonals are never followed: the man on 0 could slide to 8 on that board.
    const T9mmPosition diagonal = MakePosition("xxxo...o .o...... ........", k9mmPlayer1Move, 0, 0, 12);
    EXPECT_EQ(Answers(diagonal, T9mmMillFinder::kLockedMill, 1), (std::vector<Points>{{0, 1, 2}}));
}

// Checks the two tables against each other: each mill listed for a point must contain it. Point 0,
// for example, lies in 0-1-2 and in 6-7-0.
TEST(T9mmMillFinder, TablesListEachPointInItsTwoMills) {
    for (int32_t p = 0; p < 24; ++p) {
        int found = 0;
        for (int16_t mill : T9mmMillFinder::MillsOfPoint(p)) {
            const auto& line = T9mmMillFinder::Mills()[mill];
            EXPECT_TRUE(line[0] == p || line[1] == p || line[2] == p) << p;
            ++found;
        }
        EXPECT_EQ(found, 2);
    }
    // The first number past the board gives -1 instead of a mill index, so a caller must check
    // before using the result as an index into Mills().
    EXPECT_EQ(T9mmMillFinder::MillsOfPoint(24)[0], -1);
}

TEST(T9mmMillFinder, PositionListHelpers) {
    TPositionList a;
    for (int16_t v : {5, 3, 9, 1})
        a.Add(v);
    TPositionList b;
    for (int16_t v : {1, 7, 9, 5})
        b.Add(v);
    // The first list is 5, 3, 9, 1 and the second 1, 7, 9, 5. The common values come out as the
    // second list has them, so swapping the arguments changes the order of the result.
    EXPECT_EQ(ToVector(PositionListIntersect(a, b)), (Points{1, 9, 5})); // in b's order
    EXPECT_EQ(PositionListIntersect(a, TPositionList()).Count(), 0);

    TPositionCursor found = PositionListFind(a, 9);
    EXPECT_EQ(found.Index(), 2);
    // A value that is not in the list gives index -1, and erasing with that cursor does nothing,
    // so find and erase can be chained without a check between them.
    EXPECT_EQ(PositionListFind(a, 4).Index(), -1);
    // Index 2 holds the 9. The values behind it move up and keep their order: 5, 3, 9, 1 becomes
    // 5, 3, 1.
    PositionListErase(a, found);
    EXPECT_EQ(ToVector(a), (Points{5, 3, 1}));
    PositionListErase(a, PositionListFind(a, 4)); // nothing to erase
    PositionListErase(a, TPositionCursor(0, &b)); // a cursor on another list
    EXPECT_EQ(ToVector(a), (Points{5, 3, 1}));
    // Erases the last element, where nothing is left to move up.
    PositionListErase(a, PositionListFind(a, 1));
    EXPECT_EQ(ToVector(a), (Points{5, 3}));
}

} // namespace
