// Regions: the one-rectangle region and the rectangle list with its distance-rule merging,
// compaction and collapse into a bounding rectangle past 16 rectangles.

#include "engine/foundation/Region.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/testing/HeadlessSession.h"
#include "platform/user/Window.h"

namespace {

// Copies the held rectangles in index order, so a comparison checks both content and order. A
// region emptied by SetEmpty yields one empty rectangle here, not an empty vector, so test for
// emptiness with IsEmpty.
std::vector<TRect> Rects(const TRectListRegion& region) {
    std::vector<TRect> out;
    for (int32_t i = 0; i < region.Count(); ++i)
        out.push_back(region.At(i));
    return out;
}

// Keeps a copy of each rectangle it is called with, so the calls can be counted and compared after
// the walk has ended.
class Collector : public TRectCallback {
public:
    void Call(const TRect& rect) override { rects.push_back(rect); }
    std::vector<TRect> rects;
};

TEST(RectListRegionTest, NewAndEmptiedRegionsAreEmpty) {
    TRectListRegion region;
    EXPECT_TRUE(region.IsEmpty());
    // Ten rows high but zero columns wide, which is enough to count as empty and leave the region
    // as it was.
    region.UnionRect({0, 0, 0, 10});
    EXPECT_TRUE(region.IsEmpty());
    region.UnionRect({1, 2, 3, 4});
    EXPECT_EQ(Rects(region), (std::vector<TRect>{{1, 2, 3, 4}}));
    region.SetEmpty();
    EXPECT_TRUE(region.IsEmpty());
    // Emptiness is held as a single empty rectangle, so Count stays at 1 and cannot be used to
    // detect it.
    EXPECT_EQ(region.Count(), 1);
    EXPECT_EQ(region.Bounds(), kEmptyRect);
}

// Each case adds rectangles in order to an empty region and lists what it holds afterwards.
TEST(RectListRegionTest, MergeRuleTable) {
    struct Case {
        const char* name;
        std::vector<TRect> added;
        std::vector<TRect> held;
    };
    // Two rectangles merge into their bounding rectangle when the gap is at most 32 across and at
    // most 4 down, and both limits must hold. From a right edge of 10, a left edge of 42 leaves 32
    // and merges, while 43 leaves 33 and stays. From a bottom edge of 10, a top of 14 merges and
    // 15 stays. The diagonal case has gaps of 20 and 3, so it passes both.
    const Case cases[] = {
        {"same rows 30 apart merge", {{0, 0, 10, 10}, {40, 0, 50, 10}}, {{0, 0, 50, 10}}},
        {"same rows 32 apart merge", {{0, 0, 10, 10}, {42, 0, 50, 10}}, {{0, 0, 50, 10}}},
        {"same rows 33 apart stay", {{0, 0, 10, 10}, {43, 0, 50, 10}}, {{0, 0, 10, 10}, {43, 0, 50, 10}}},
        {"same rows 40 apart stay", {{0, 0, 10, 10}, {50, 0, 60, 10}}, {{0, 0, 10, 10}, {50, 0, 60, 10}}},
        {"same columns 4 rows apart merge", {{0, 0, 10, 10}, {0, 14, 10, 20}}, {{0, 0, 10, 20}}},
        {"same columns 5 rows apart stay", {{0, 0, 10, 10}, {0, 15, 10, 20}}, {{0, 0, 10, 10}, {0, 15, 10, 20}}},
        {"touching edges merge", {{0, 0, 10, 10}, {10, 10, 20, 20}}, {{0, 0, 20, 20}}},
        {"diagonal gap within both limits", {{0, 0, 10, 10}, {30, 13, 40, 20}}, {{0, 0, 40, 20}}},
        {"new one merges into the first that accepts it",
         {{0, 0, 10, 10}, {100, 0, 110, 10}, {105, 5, 120, 12}},
         {{0, 0, 10, 10}, {100, 0, 120, 12}}},
        {"compaction repeats until nothing merges",
         // The last grows the second, which then takes in the third in the first pass; only
         // their union lies close enough to the first, which the second pass merges.
         {{0, 0, 10, 10}, {100, 12, 110, 20}, {20, 21, 55, 30}, {50, 12, 100, 20}},
         {{0, 0, 110, 30}}},
        {"empty additions change nothing", {{0, 0, 10, 10}, {5, 5, 5, 50}}, {{0, 0, 10, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRectListRegion region;
        for (const TRect& r : c.added)
            region.UnionRect(r);
        EXPECT_EQ(Rects(region), c.held);
    }
}

TEST(RectListRegionTest, SeventeenthFarRectangleCollapsesToTheBounds) {
    TRectListRegion region;
    // Neighbours lie 90 apart across and 90 apart down, well past both merge limits, so all 16
    // stay separate. The seventeenth then forces the collapse, and the result spans from the first
    // rectangle's corner at 0, 0 to the new one's at 5010, 5010.
    for (int i = 0; i < 16; ++i)
        region.UnionRect({i * 100, (i % 2) * 100, i * 100 + 10, (i % 2) * 100 + 10});
    EXPECT_EQ(region.Count(), 16);
    region.UnionRect({5000, 5000, 5010, 5010});
    EXPECT_EQ(Rects(region), (std::vector<TRect>{{0, 0, 5010, 5010}}));
}

TEST(RectListRegionTest, IntersectionsTable) {
    TRectListRegion region;
    region.UnionRect({0, 0, 10, 10});
    region.UnionRect({100, 0, 110, 10});

    // Works on a copy, as does the second case, so that both intersections start from the same two
    // rectangles.
    TRectListRegion outside = region;
    outside.IntersectRect({200, 200, 210, 210});
    EXPECT_TRUE(outside.IsEmpty());
    EXPECT_EQ(outside.Count(), 1);
    EXPECT_EQ(outside.At(0), kEmptyRect);

    TRectListRegion part = region;
    // Each held rectangle is clipped on its own: columns 5 to 105 cut the first to 5 to 10 and the
    // second to 100 to 105, and both lose their rows above 5.
    part.IntersectRect({5, 5, 105, 20});
    EXPECT_EQ(Rects(part), (std::vector<TRect>{{5, 5, 10, 10}, {100, 5, 105, 10}}));
}

TEST(RectListRegionTest, IntersectingWithAnEmptyRectangleEmptiesTheRegion) {
    TRectListRegion region;
    region.UnionRect({0, 0, 10, 10});
    region.IntersectRect({3, 3, 3, 8});
    EXPECT_TRUE(region.IsEmpty());
    TRectRegion one({0, 0, 10, 10});
    one.IntersectRect({3, 3, 3, 8});
    EXPECT_TRUE(one.IsEmpty());
}

TEST(RectListRegionTest, SubtractCutsEachHeldRectangle) {
    TRectListRegion region;
    region.UnionRect({0, 0, 10, 10});
    region.UnionRect({100, 0, 110, 10});
    // Subtracting an empty rectangle must leave both entries alone.
    region.SubtractRect({0, 0, 0, 0});
    EXPECT_EQ(region.Count(), 2);
    region.SubtractRect({-5, 5, 200, 20}); // spans both widths: keeps the top halves
    EXPECT_EQ(Rects(region), (std::vector<TRect>{{0, 0, 10, 5}, {100, 0, 110, 5}}));
    // Columns 95 to 120 contain 100 to 110 completely, so that entry leaves the list instead of
    // staying as an empty one; the first ends at column 10 and is not reached.
    region.SubtractRect({95, -5, 120, 20}); // covers the second
    EXPECT_EQ(Rects(region), (std::vector<TRect>{{0, 0, 10, 5}}));
}

TEST(RectListRegionTest, HitTestsUseHalfOpenContainmentAndTouchingIntersection) {
    TRectListRegion region;
    region.UnionRect({0, 0, 10, 10});
    region.UnionRect({100, 0, 110, 10});
    EXPECT_TRUE(region.Intersects({10, 0, 20, 10})); // shares an edge
    EXPECT_FALSE(region.Intersects({20, 0, 30, 10}));
    EXPECT_FALSE(region.Intersects({5, 5, 5, 9})); // empty
    EXPECT_TRUE(region.Contains({0, 0}));
    EXPECT_TRUE(region.Contains({109, 9}));
    // Left and top edges belong to a rectangle, right and bottom edges do not: column 109 is
    // inside 100 to 110, but column 10 is outside 0 to 10.
    EXPECT_FALSE(region.Contains({10, 5}));
    EXPECT_FALSE(region.Contains({105, 10}));
    EXPECT_EQ(region.Bounds(), TRect(0, 0, 110, 10));
    TRectListRegion empty;
    EXPECT_FALSE(empty.Intersects({0, 0, 5, 5}));
}

TEST(RectListRegionTest, OffsetMovesEveryRectangle) {
    TRectListRegion region;
    region.UnionRect({0, 0, 10, 10});
    region.UnionRect({100, 0, 110, 10});
    region.Offset({3, -2});
    EXPECT_EQ(Rects(region), (std::vector<TRect>{{3, -2, 13, 8}, {103, -2, 113, 8}}));
}

TEST(RegionTest, UnionRegionDispatchesByReceiver) {
    TRectListRegion list;
    list.UnionRect({0, 0, 10, 10});
    list.UnionRect({100, 0, 110, 10});
    TRectRegion one({50, 50, 60, 60});

    // A one-rectangle receiver can only take the list's bounds, so it also covers the gap between
    // columns 10 and 100. A list receiver keeps the rectangles apart, and the one at 50, 50 is 40
    // away from both others in each direction, so it becomes a third entry.
    TRectRegion intoOne;
    intoOne.UnionRegion(list);
    EXPECT_EQ(intoOne.Bounds(), TRect(0, 0, 110, 10));

    TRectListRegion intoList;
    intoList.UnionRegion(list);
    intoList.UnionRegion(one);
    EXPECT_EQ(Rects(intoList), (std::vector<TRect>{{0, 0, 10, 10}, {100, 0, 110, 10}, {50, 50, 60, 60}}));

    // Receiver and argument are the same object, so the union must neither duplicate entries nor
    // be upset by reading what it changes.
    list.UnionRegion(list); // with itself: unchanged
    EXPECT_EQ(list.Count(), 2);
}

TEST(RegionTest, RectRegionOperationsTable) {
    TRectRegion r;
    EXPECT_TRUE(r.IsEmpty());
    r.SetRect({0, 0, 10, 10});
    EXPECT_TRUE(r.Intersects({10, 10, 20, 20})); // touching counts
    EXPECT_FALSE(r.Contains({10, 0}));
    // The result is the bounding rectangle, so it includes columns 10 to 20, which neither
    // rectangle covers.
    r.UnionRect({20, 0, 30, 5});
    EXPECT_EQ(r.Bounds(), TRect(0, 0, 30, 10));
    // The cut spans the full width and ends at row 4, so what remains is still one rectangle, rows
    // 4 to 10.
    r.SubtractRect({-1, -1, 31, 4});
    EXPECT_EQ(r.Bounds(), TRect(0, 4, 30, 10));
    r.IntersectRect({5, 0, 8, 100});
    EXPECT_EQ(r.Bounds(), TRect(5, 4, 8, 10));
    r.Offset({1, 1});
    EXPECT_EQ(r.Bounds(), TRect(6, 5, 9, 11));
    Collector c;
    TRectRegion empty;
    empty.ForEachRect(c); // called also when empty
    EXPECT_EQ(c.rects.size(), 1u);
}

TEST(RegionTest, CallbacksSeeOnlyNonEmptyListRectangles) {
    TRectListRegion list;
    list.UnionRect({0, 0, 10, 10});
    list.UnionRect({100, 0, 110, 10});
    Collector c;
    list.ForEachRect(c);
    EXPECT_EQ(c.rects, (std::vector<TRect>{{0, 0, 10, 10}, {100, 0, 110, 10}}));
    // Unlike the one-rectangle region, an empty list makes no call at all, although it may hold an
    // empty rectangle.
    TRectListRegion empty;
    Collector none;
    empty.ForEachRect(none);
    EXPECT_TRUE(none.rects.empty());
}

TEST(RegionTest, InvalidateWindowReachesOnlyALiveWindow) {
    // Declared first, so it is destroyed after everything else in the test.
    platform::HeadlessSession session;
    struct {
        HWND window = nullptr;
    } host;
    TRectRegion r({1, 1, 5, 5});
    r.InvalidateWindow(host.window); // no window: nothing happens

    WNDCLASS wc{};
    wc.lpszClassName = "RegionTestView";
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); };
    ASSERT_NE(RegisterClass(&wc), 0);
    host.window = CreateWindow("RegionTestView", "view", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, 0, nullptr);
    ASSERT_NE(host.window, nullptr);
    // Lets the new window paint, which clears its pending update area. The check below confirms
    // that nothing is left, so the area found later comes from InvalidateWindow alone.
    UpdateWindow(host.window);
    RECT box{};
    EXPECT_FALSE(GetUpdateRect(host.window, &box, FALSE));
    TRectListRegion list;
    list.UnionRect({0, 0, 10, 10});
    list.UnionRect({100, 0, 110, 10});
    list.InvalidateWindow(host.window);
    ASSERT_TRUE(GetUpdateRect(host.window, &box, FALSE));
    // GetUpdateRect gives the bounds of the whole update area: 0 comes from the first rectangle
    // and 110 from the second, so both reached the window.
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 110);
    DestroyWindow(host.window);
    // The variable still holds the old, non-null handle, so this covers a destroyed window, where
    // the first call covered a null one.
    r.InvalidateWindow(host.window); // the window is gone: nothing happens, nothing fails
}

} // namespace
