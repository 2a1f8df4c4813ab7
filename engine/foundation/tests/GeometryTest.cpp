/*
 * Checks rectangle and point arithmetic on small integer values, mostly through tables whose rows
 * name the case they cover. The rectangle rows concentrate on edges, because a rectangle without
 * positive width and height counts as empty and each operation treats that case in its own way.
 */
#include "engine/foundation/Geometry.h"

#include <gtest/gtest.h>

#include <ostream>

// Lets GoogleTest print a rectangle's four edges in a failure message.
static std::ostream& operator<<(std::ostream& out, const TRect& r) {
    return out << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}

// The operation is called on a with b as its argument. The order matters: subtraction is not
// symmetric, and the union of two empty rectangles gives the argument.
struct RectCase {
    const char* name;
    TRect a;
    TRect b;
    TRect expected;
};

// An empty operand adds nothing, even if its coordinates lie outside the other. For the inverted
// row, taking plain minimums and maximums would give (1,0,2,10) instead of (1,1,2,2).
TEST(GeometryRect, UnionTable) {
    const RectCase cases[] = {
        {"empty with non-empty", {5, 5, 5, 9}, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"non-empty with empty", {1, 2, 3, 4}, {0, 0, 0, 0}, {1, 2, 3, 4}},
        {"two empties give the argument", {0, 0, 0, 0}, {7, 7, 3, 3}, {7, 7, 3, 3}},
        {"overlapping", {0, 0, 10, 10}, {5, -2, 20, 8}, {0, -2, 20, 10}},
        {"disjoint", {0, 0, 2, 2}, {8, 8, 9, 9}, {0, 0, 9, 9}},
        {"inverted counts as empty", {10, 0, 0, 10}, {1, 1, 2, 2}, {1, 1, 2, 2}},
    };
    for (const RectCase& c : cases)
        EXPECT_EQ(c.a.Union(c.b), c.expected) << c.name;
}

// Touching and separate rectangles give different results. With a shared edge, left and right are
// both 10 and the zero-width result keeps its position; with a gap, left 11 exceeds right 10 and
// the result is kEmptyRect.
TEST(GeometryRect, IntersectTable) {
    const RectCase cases[] = {
        {"overlap", {0, 0, 10, 10}, {5, 5, 15, 15}, {5, 5, 10, 10}},
        {"contained", {0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}},
        {"shared vertical edge keeps zero width", {0, 0, 10, 10}, {10, 2, 20, 8}, {10, 2, 10, 8}},
        {"shared horizontal edge keeps zero height", {0, 0, 10, 10}, {0, 10, 10, 20}, {0, 10, 10, 10}},
        {"horizontal gap", {0, 0, 10, 10}, {11, 0, 20, 10}, kEmptyRect},
        {"vertical gap", {0, 0, 10, 10}, {0, 12, 10, 20}, kEmptyRect},
    };
    for (const RectCase& c : cases)
        EXPECT_EQ(c.a.Intersect(c.b), c.expected) << c.name;
}

// The result is a single rectangle, so a corner overlap, which would leave an L shape, changes
// nothing. A band through the middle leaves two pieces, and the upper or left one is returned:
// cutting rows 3 to 6 keeps 0 to 3 and drops 6 to 10.
TEST(GeometryRect, SubtractTableWithFlushCutsKeepingTheUncoveredHalf) {
    const TRect r{0, 0, 10, 10};
    const RectCase cases[] = {
        {"covered entirely", r, {-1, -1, 11, 11}, kEmptyRect},
        {"covered exactly", r, {0, 0, 10, 10}, kEmptyRect},
        {"full width, lower half leaves upper half", r, {-5, 5, 15, 20}, {0, 0, 10, 5}},
        {"full width, upper half leaves lower half", r, {-5, -5, 15, 5}, {0, 5, 10, 10}},
        {"flush top half leaves bottom half", r, {0, 0, 10, 5}, {0, 5, 10, 10}},
        {"flush bottom half leaves top half", r, {0, 5, 10, 10}, {0, 0, 10, 5}},
        {"flush right half leaves left half", r, {5, 0, 10, 10}, {0, 0, 5, 10}},
        {"flush left half leaves right half", r, {0, 0, 5, 10}, {5, 0, 10, 10}},
        {"full height, right part", r, {7, -3, 30, 13}, {0, 0, 7, 10}},
        {"full height, left part", r, {-8, -3, 2, 13}, {2, 0, 10, 10}},
        {"band across the width keeps the part above it", r, {0, 3, 10, 6}, {0, 0, 10, 3}},
        {"band across the height keeps the part left of it", r, {3, 0, 6, 10}, {0, 0, 3, 10}},
        {"corner overlap leaves it unchanged", r, {5, 5, 15, 15}, r},
        {"full width but outside leaves it unchanged", r, {0, 20, 10, 30}, r},
        {"touching edge leaves it unchanged", r, {0, 10, 10, 30}, r},
        {"full height but outside leaves it unchanged", r, {-9, 0, 0, 10}, r},
    };
    for (const RectCase& c : cases)
        EXPECT_EQ(c.a.Subtract(c.b), c.expected) << c.name;
}

TEST(GeometryRect, OffsetSizeAndNormalize) {
    TRect r{1, 2, 11, 22};
    EXPECT_EQ(r.Offset({3, -2}), TRect(4, 0, 14, 20));
    EXPECT_EQ(r.Offset({3, -2}).OffsetBack({3, -2}), r);
    EXPECT_EQ(r.Size(), TExtent(10, 20));
    TRect inverted{10, 20, 0, 5};
    // Works in place and swaps the edges of each axis that is the wrong way round.
    inverted.Normalize();
    EXPECT_EQ(inverted, TRect(0, 5, 10, 20));
    EXPECT_TRUE(TRect(3, 3, 3, 9).IsEmpty());
    EXPECT_FALSE(TRect(3, 3, 4, 4).IsEmpty());
}

TEST(GeometryPoint, Arithmetic) {
    TPoint p{3, -4};
    EXPECT_EQ(p.Add({1, 1}), TPoint(4, -3));
    EXPECT_EQ(p.Subtract({1, 1}), TPoint(2, -5));
    EXPECT_EQ(p.Negate(), TPoint(-3, 4));
    EXPECT_EQ(TPoint::ScaleBy(-2, p), TPoint(-6, 8));
    EXPECT_EQ(p.ScaleBy(3), TPoint(9, -12));
    // Division truncates towards zero, so -7 / 2 gives -3, where rounding down would give -4.
    EXPECT_EQ(TPoint(-7, 7).DivideBy(2), TPoint(-3, 3));
    EXPECT_EQ(TPoint(0, 0).DistanceSquared({3, 4}), 25);
    // A difference of extents may be negative: 6 - 9 gives -3 and is not clamped to zero.
    EXPECT_EQ(TExtent(5, 6).Difference({2, 9}), TExtent(3, -3));
    TTrackPoint t{4, 5, 1};
    // The reset position is (-1, -1) and not the origin, which is itself a valid point.
    t.Reset();
    EXPECT_EQ(t.x, -1);
    EXPECT_EQ(t.y, -1);
    EXPECT_EQ(t.flag, 0u);
}
