// Rectangle regions and their combinations.

#include "platform/gdi/Gdi.h"

#include <gtest/gtest.h>

namespace {

// Builds pairs of overlapping and touching rectangles, runs the GDI region calls on them and
// checks the kind, bounding box and covered points that come back. Rgn owns its handle from
// construction to the end of its scope and converts to HRGN, so it passes straight into those
// calls. CombineRgn writes into a region that already exists, which is why out starts as an empty
// rectangle and is then overwritten.
struct Rgn {
    HRGN h;
    Rgn(int l, int t, int r, int b) : h(CreateRectRgn(l, t, r, b)) {}
    ~Rgn() { DeleteObject(h); }
    operator HRGN() const { return h; }
};

TEST(GdiRegionTest, CombinationsGiveTheExpectedAreaAndComplexity) {
    struct Case {
        int mode;
        int complexity;
        RECT box;
        int area;
    } cases[] = {
        {RGN_AND, SIMPLEREGION, {5, 5, 10, 10}, 25},   {RGN_OR, COMPLEXREGION, {0, 0, 15, 15}, 175},
        {RGN_XOR, COMPLEXREGION, {0, 0, 15, 15}, 150}, {RGN_DIFF, COMPLEXREGION, {0, 0, 10, 10}, 75},
        {RGN_COPY, SIMPLEREGION, {0, 0, 10, 10}, 100},
    };
    for (const Case& c : cases) {
        Rgn a(0, 0, 10, 10), b(5, 5, 15, 15), out(0, 0, 0, 0);
        EXPECT_EQ(CombineRgn(out, a, b, c.mode), c.complexity) << c.mode;
        RECT box;
        GetRgnBox(out, &box);
        EXPECT_EQ(box, c.box) << c.mode;
        int area = 0;
        // The scan runs from -1 to 15, one point beyond the union on each side, so points wrongly
        // included just outside also count. For RGN_XOR the two squares of 100 each lose their
        // shared 25, giving 150.
        for (int y = -1; y < 16; ++y)
            for (int x = -1; x < 16; ++x)
                area += PtInRegion(out, x, y);
        EXPECT_EQ(area, c.area) << c.mode;
    }
}

TEST(GdiRegionTest, EdgesTestsAndEmptyResults) {
    Rgn a(0, 0, 10, 10), b(10, 0, 20, 10), out(0, 0, 0, 0);
    EXPECT_TRUE(PtInRegion(a, 0, 0));
    EXPECT_FALSE(PtInRegion(a, 10, 5)) << "right edge excluded";
    // Its left edge is x = 10, the first column outside a.
    RECT touching{10, 0, 12, 2};
    EXPECT_FALSE(RectInRegion(a, &touching));
    EXPECT_EQ(CombineRgn(out, a, b, RGN_AND), NULLREGION);
    EXPECT_EQ(CombineRgn(out, a, b, RGN_OR), SIMPLEREGION) << "side by side rectangles join";
    Rgn whole(0, 0, 20, 10);
    EXPECT_TRUE(EqualRgn(out, whole));
    EXPECT_EQ(OffsetRgn(out, 5, 5), SIMPLEREGION);
    RECT box;
    GetRgnBox(out, &box);
    EXPECT_EQ(box, (RECT{5, 5, 25, 15}));
    EXPECT_EQ(CombineRgn(out, a, nullptr, RGN_AND), ERROR);
    EXPECT_TRUE(SetRectRgn(out, 3, 3, 1, 1)) << "corners in any order";
    GetRgnBox(out, &box);
    EXPECT_EQ(box, (RECT{1, 1, 3, 3}));
}

} // namespace
