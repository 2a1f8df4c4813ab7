// Graphics ports: the bitmap port's fills, clipped transparent blits and text, and the GDI port
// drawing onto a window's DC.

#include "engine/foundation/GraphicsPort.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/foundation/Dib.h"
#include "engine/foundation/Picture.h"
#include "platform/base/Exceptions.h"
#include "platform/testing/HeadlessSession.h"
#include "platform/user/Window.h"
#include "platform/user/WindowDC.h"
#include "support/PaletteFixtures.h"

namespace {

using picture_fixtures::ScopedAppPalette;

// A 4 x 3 picture: 0 on the diagonal, 10 + index elsewhere.
std::unique_ptr<TPicture> SmallPicture() {
    // Row by row the values are 0 11 12 13, then 14 0 16 17, then 18 19 0 21, so each opaque pixel
    // is unique and a shifted source shows up as a wrong number. Pixels are written through
    // RowAddress, so the code relies neither on the order nor on the padding of the rows in
    // memory.
    auto picture = std::make_unique<TPicture>(MakePictureDib({4, 3}));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            picture->Dib()->RowAddress(y)[x] = x == y ? 0 : uint8_t(10 + y * 4 + x);
    return picture;
}

// Repeats the formula of SmallPicture so that expected values never come from the picture under
// test; the two must change together. It does no range check, so callers test for 0 to 3 and 0 to
// 2 first.
uint8_t SmallPixel(int x, int y) { return x == y ? 0 : uint8_t(10 + y * 4 + x); }

// Gives each test a 12 x 10 bitmap filled with 0xEE. The small picture's values stop at 21, so
// 0xEE in a pixel means that nothing was drawn there.
class BitmapPortTest : public ::testing::Test {
protected:
    void SetUp() override {
        mTarget = std::make_unique<TLayerBitmap>(TExtent{12, 10}, false);
        Clear();
    }
    // The 10 rows and 12 bytes repeat the extent used in SetUp and must follow it if it changes.
    // Tests that draw several times call this in between, otherwise pixels left from one case
    // would count against the next.
    void Clear() {
        for (int y = 0; y < 10; ++y)
            std::memset(mTarget->Dib()->RowAddress(y), 0xEE, 12);
    }
    uint8_t At(int x, int y) const { return mTarget->Dib()->RowAddress(y)[x]; }
    // Every pixel equals the small picture placed at `at` where inside `visible` and opaque.
    void ExpectPlaced(TPoint at, const TRect& visible) {
        // The whole bitmap is compared, not just the picture's area, so a stray write anywhere
        // fails too.
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 12; ++x) {
                // Turns bitmap coordinates back into picture coordinates. With `at` = (5, 4),
                // bitmap pixel (6, 5) is picture pixel (1, 1), which is 0 and therefore expected
                // to stay 0xEE.
                const int px = x - at.x, py = y - at.y;
                uint8_t want = 0xEE;
                // The range tests must come before SmallPixel, which would return a plausible
                // value even for a pixel outside the picture.
                if (px >= 0 && px < 4 && py >= 0 && py < 3 && visible.Contains({x, y}) && SmallPixel(px, py) != 0)
                    want = SmallPixel(px, py);
                ASSERT_EQ(At(x, y), want) << x << "," << y;
            }
    }
    // Declared before the bitmap, so the session is built first and destroyed last.
    platform::HeadlessSession mSession;
    std::unique_ptr<TLayerBitmap> mTarget;
};

TEST_F(BitmapPortTest, BlitLandsAtTheOriginOffset) {
    auto picture = SmallPicture();
    TBitmapPort port(mTarget.get());
    port.SetOrigin({5, 4});
    // The last argument is the mode: 1 skips source pixels of value 0, while 0 copies them. The
    // result is 1 when something could be drawn and 0 when the clip leaves nothing.
    EXPECT_EQ(port.Blit({0, 0}, *picture, {0, 0}, {4, 3}, nullptr, 1), 1);
    ExpectPlaced({5, 4}, {0, 0, 12, 10});
}

TEST_F(BitmapPortTest, BlitClipsToTheClipRectAndRegion) {
    auto picture = SmallPicture();
    struct Case {
        const char* name;
        bool region;
        TRect regionRect; // port coordinates
        bool rect;
        TRect clip;
        TRect visible; // bitmap coordinates
    };
    // In the third case the region {0, 0, 5, 10} and the rectangle {3, 0, 12, 3} meet in {3, 0, 5,
    // 3}. The picture at (2, 1) then shows only in columns 3 and 4 of rows 1 and 2, so bitmap
    // pixel (4, 2) holds source (2, 1), which is 16.
    const Case cases[] = {
        {"clip rect", false, {}, true, {3, 2, 5, 4}, {3, 2, 5, 4}},
        {"clip region", true, {0, 0, 4, 3}, false, {}, {0, 0, 4, 3}},
        {"both narrow each other", true, {0, 0, 5, 10}, true, {3, 0, 12, 3}, {3, 0, 5, 3}},
        {"nothing outside the bitmap", false, {}, true, {-5, -5, 20, 20}, {0, 0, 12, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        // A new port for each case starts without a clip region, so the region of one case cannot
        // narrow the next.
        TBitmapPort port(mTarget.get());
        if (c.region)
            port.SetClipRect(c.regionRect);
        port.Blit({2, 1}, *picture, {0, 0}, {4, 3}, c.rect ? &c.clip : nullptr, 1);
        ExpectPlaced({2, 1}, c.visible);
    }
    // Clipping moves the source with the destination even when the blit starts off the bitmap.
    Clear();
    TBitmapPort port(mTarget.get());
    // Bitmap pixel (0, 0) must show source (2, 1), which is 16. If only the destination were
    // clipped, the copy would start at source (0, 0) and the picture would appear shifted.
    port.Blit({-2, -1}, *picture, {0, 0}, {4, 3}, nullptr, 1);
    ExpectPlaced({-2, -1}, {0, 0, 12, 10});
}

TEST_F(BitmapPortTest, EmptyClipBoxDrawsNothing) {
    auto picture = SmallPicture();
    TBitmapPort port(mTarget.get());
    // Left equals right, so the rectangle has no width although it is 6 high.
    const TRect empty{3, 3, 3, 9};
    EXPECT_EQ(port.Blit({2, 1}, *picture, {0, 0}, {4, 3}, &empty, 1), 0);
    port.SetClipRect({0, 0, 2, 2});
    const TRect apart{6, 6, 9, 9};
    EXPECT_EQ(port.Blit({2, 1}, *picture, {0, 0}, {4, 3}, &apart, 1), 0); // region and rect do not meet
    // kEmptyRect contains no pixel, so this demands that the whole bitmap is still 0xEE after both
    // calls.
    ExpectPlaced({2, 1}, kEmptyRect);
}

TEST_F(BitmapPortTest, OpaqueModeCopiesZeroPixels) {
    auto picture = SmallPicture();
    TBitmapPort port(mTarget.get());
    // The source starts at (1, 0), so bitmap (x, y) receives picture pixel (x + 1, y). The copied
    // part is 3 wide, which leaves column 3 untouched.
    port.Blit({0, 0}, *picture, {1, 0}, {3, 3}, nullptr, 0);
    EXPECT_EQ(At(0, 1), 0); // source (1, 1) is 0 and copied
    EXPECT_EQ(At(0, 0), SmallPixel(1, 0));
    EXPECT_EQ(At(3, 0), 0xEE);
}

TEST_F(BitmapPortTest, FillUsesTheNearestPaletteIndexAndIgnoresTheClip) {
    ScopedAppPalette app;
    TBitmapPort port(mTarget.get());
    port.SetOrigin({1, 1});
    port.SetClipRect({0, 0, 1, 1});
    // The origin moves the rectangle to {-2, 3, 5, 21}, and the bitmap cuts it to columns 0 to 4
    // and rows 3 to 9. Had the clip been applied, at most one pixel could have changed.
    port.FillRect({-3, 2, 4, 20}, 0x00FFFFFF);
    const uint8_t white = uint8_t(app.palette.GetNearestPaletteIndex(RGB(255, 255, 255)));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x)
            ASSERT_EQ(At(x, y), (x < 5 && y >= 3) ? white : 0xEE) << x << "," << y;
    // Colours are 0x00RRGGBB: pure blue in the lowest byte.
    port.FillRect({0, 0, 1, 1}, 0x000000FF);
    // RGB() puts red in the lowest byte, the reverse of the port's colours. White reads the same
    // both ways, so only this blue fill would reveal swapped channels.
    EXPECT_EQ(At(1, 1), uint8_t(app.palette.GetNearestPaletteIndex(RGB(0, 0, 255))));
}

TEST_F(BitmapPortTest, ClipQueriesFollowTheRegionAndOrigin) {
    TBitmapPort port(mTarget.get());
    EXPECT_EQ(port.GetClipBox(), TRect(0, 0, 12, 10));
    EXPECT_TRUE(port.PtVisible({100, 100})) << "without a region everything is visible";
    port.IntersectClipRect({0, 0, 1, 1}); // no region yet: nothing to narrow
    EXPECT_FALSE(port.HasClipRegion());
    port.SetClipRect({0, 0, 4, 4});
    // Removing the top row of the 4 x 4 region leaves rows 1 to 3, hence the box {0, 1, 4, 4}.
    port.ExcludeClipRect({0, 0, 4, 1});
    EXPECT_EQ(port.GetClipBox(), TRect(0, 1, 4, 4));
    EXPECT_TRUE(port.PtVisible({0, 1}));
    EXPECT_FALSE(port.PtVisible({0, 0}));
    // One shared pixel, (3, 3), is enough to make a rectangle visible; the next rectangle starts
    // beyond the region's last column and row.
    EXPECT_TRUE(port.RectVisible({3, 3, 8, 8}));
    EXPECT_FALSE(port.RectVisible({5, 5, 8, 8}));
    // The region stays on the bitmap when the origin moves.
    port.SetOrigin({2, 2});
    // The box is reported relative to the origin: {0, 1, 4, 4} less (2, 2) gives {-2, -1, 2, 2}.
    // Moving the origin back restores the earlier numbers.
    EXPECT_EQ(port.GetClipBox(), TRect(-2, -1, 2, 2));
    port.OffsetOrigin({-2, -2});
    EXPECT_EQ(port.GetClipBox(), TRect(0, 1, 4, 4));
    CRgn empty;
    empty.CreateRectRgn(0, 0, 0, 0);
    // An empty region leaves the current one in place; it neither hides everything nor removes the
    // clip.
    port.SetClipRegion(&empty); // ignored
    EXPECT_EQ(port.GetClipBox(), TRect(0, 1, 4, 4));
    port.ClearClip();
    EXPECT_EQ(port.GetClipBox(), TRect(0, 0, 12, 10));
    EXPECT_TRUE(port.PtVisible({0, 0}));
}

TEST_F(BitmapPortTest, PictureBlitRedrawsThePictureUnderEveryRegionRectangle) {
    auto picture = SmallPicture();
    TRectListRegion dirty;
    dirty.UnionRect({0, 0, 2, 1});
    dirty.UnionRect({1, 9, 3, 10}); // below the picture: nothing to copy there
    // The rectangles do not touch and must stay separate, or the blit below would not be run once
    // for each of two rectangles.
    ASSERT_EQ(dirty.Count(), 2);
    TBitmapPort port(mTarget.get());
    TPictureBlit blit(port, *picture);
    // ForEachRect hands each rectangle to the blit object, which copies the part of the picture
    // under it. Only (0, 0) and (1, 0) change, to 0 and 11, since row 9 lies below the picture's 3
    // rows.
    dirty.ForEachRect(blit);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) {
            const bool under = x < 2 && y == 0;
            ASSERT_EQ(At(x, y), under ? SmallPixel(x, y) : 0xEE) << x << "," << y; // opaque: (0, 0) is 0
        }
}

// Pixels of the target that changed from the background, and their bounds.
TRect Painted(const TPicture& target, uint8_t background, int* count) {
    // The box starts empty and grows by one 1 x 1 rectangle per changed pixel, so it stays
    // kEmptyRect when nothing was painted. Pixels painted in the background value itself are not
    // noticed.
    TRect box = kEmptyRect;
    *count = 0;
    for (int y = 0; y < target.Height(); ++y)
        for (int x = 0; x < target.Width(); ++x)
            if (target.Dib()->RowAddress(y)[x] != background) {
                ++*count;
                box = box.Union({x, y, x + 1, y + 1});
            }
    return box;
}

TEST(BitmapPortTextTest, TextIntoAPlainBitmapIsPlottedInTheStyleColourInsideTheRectangle) {
    platform::HeadlessSession session;
    ScopedAppPalette app;
    TLayerBitmap target({120, 60}, false);
    for (int y = 0; y < 60; ++y)
        std::memset(target.Dib()->RowAddress(y), 0xEE, 120);
    TBitmapPort port(&target);
    port.SetOrigin({10, 5});
    TTextStyle style;
    style.height = 16;
    style.colour = 0x00FF0000; // red
    // With the origin at (10, 5) the text rectangle covers {10, 5, 90, 25} of the bitmap. The
    // result is a height, positive when text was drawn.
    const int32_t h = port.DrawText("Hello", {0, 0, 80, 20}, style, DT_LEFT);
    EXPECT_GT(h, 0);
    int count = 0;
    const TRect box = Painted(target, 0xEE, &count);
    // A loose lower bound, because the exact number of pixels depends on the font.
    EXPECT_GT(count, 20);
    // The union equals the rectangle only if the painted box lies wholly inside it.
    EXPECT_TRUE(box.Union({10, 5, 90, 25}) == TRect(10, 5, 90, 25)) << "text outside its rectangle";
    const uint8_t red = uint8_t(app.palette.GetNearestPaletteIndex(RGB(255, 0, 0)));
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x) {
            const uint8_t v = target.Dib()->RowAddress(y)[x];
            // Just two values are allowed, so glyph edges may not be blended into intermediate
            // colours.
            ASSERT_TRUE(v == 0xEE || v == red) << x << "," << y;
        }
    EXPECT_EQ(port.DrawText("", {0, 0, 80, 20}, style, 0), 0);
    EXPECT_EQ(port.DrawText(nullptr, {0, 0, 80, 20}, style, 0), 0);
}

TEST(BitmapPortTextTest, TextReachingPastTheBitmapIsClippedToIt) {
    platform::HeadlessSession session;
    ScopedAppPalette app;
    TLayerBitmap target({30, 12}, false);
    for (int y = 0; y < 12; ++y)
        std::memset(target.Dib()->RowAddress(y), 0xEE, 30);
    TBitmapPort port(&target);
    TTextStyle style;
    style.height = 24; // taller than the rectangle
    style.colour = 0;
    // The text starts 8 pixels left of the bitmap, its rectangle runs far past column 29, and the
    // 24 high glyphs exceed both the rectangle and the 12 rows.
    port.DrawText("WWWWWW", {-8, 2, 200, 14}, style, DT_LEFT);
    int count = 0;
    Painted(target, 0xEE, &count);
    EXPECT_GT(count, 0); // drawn, and (under the sanitizers) nothing written outside
}

TEST(BitmapPortTextTest, VerticallyCentredTextIsOneLineInTheMiddle) {
    platform::HeadlessSession session;
    ScopedAppPalette app;
    TLayerBitmap target({100, 100}, false);
    for (int y = 0; y < 100; ++y)
        std::memset(target.Dib()->RowAddress(y), 0xEE, 100);
    TBitmapPort port(&target);
    TTextStyle style;
    style.height = 14;
    port.DrawText("Ag\nBg", {0, 0, 100, 100}, style, DT_VCENTER | DT_CENTER);
    int count = 0;
    const TRect box = Painted(target, 0xEE, &count);
    ASSERT_GT(count, 0);
    // Two lines of height 14 would need about 28 rows, so a smaller box shows that the line break
    // did not start a second line.
    EXPECT_LT(box.Height(), 2 * 14) << "one line only";
    // The middle of the painted box may lie from 43 to 57. The slack is needed because ascenders
    // and descenders do not fill the line evenly.
    EXPECT_LT(std::abs((box.top + box.bottom) / 2 - 50), 8) << "centred";
}

TEST(BitmapPortTextTest, TextIntoADibSectionGoesThroughItsMemoryDC) {
    platform::HeadlessSession session;
    ScopedAppPalette app;
    ForgetDrawDibClass();
    TLayerBitmap target({60, 30}, true);
    // Stops the test if the bitmap is not a DIB section, since the text would then not take the
    // path meant to be tested.
    ASSERT_TRUE(target.Dib()->GetRuntimeClass()->IsDerivedFrom(&kClassCDibSection));
    for (int y = 0; y < 30; ++y)
        std::memset(target.Dib()->RowAddress(y), 0, 60);
    TBitmapPort port(&target);
    TTextStyle style;
    style.height = 14;
    style.colour = 0x00FFFFFF;
    EXPECT_GT(port.DrawText("Hi", {2, 2, 58, 28}, style, DT_LEFT), 0);
    int count = 0;
    Painted(target, 0, &count);
    EXPECT_GT(count, 0);
    ForgetDrawDibClass();
}

// --- The GDI port -----------------------------------------------------------------------------

TEST(GdiPortTest, BlitsOpaqueAndFillsThroughTheDC) {
    platform::HeadlessSession session;
    ScopedAppPalette app;
    CDC& dc = app.screen;
    TGdiPort port(&dc);
    ASSERT_TRUE(port.IsValid());
    port.FillRect({0, 0, 20, 20}, 0x00FFFFFF);
    // White is read back from the DC and not assumed, because a palette device may return a
    // slightly different colour.
    const COLORREF white = dc.GetPixel(5, 5);
    auto picture = SmallPicture();
    const TRect clip{0, 0, 1, 1};
    // Both arguments would matter if they were honoured: the clip lies entirely outside the
    // picture at (2, 2), and mode 1 would skip source pixel (0, 0), which is 0.
    port.Blit({2, 2}, *picture, {0, 0}, {4, 3}, &clip, 1); // clip and mode are not used here
    EXPECT_NE(dc.GetPixel(2, 2), white) << "a transparent pixel is drawn opaque on this port";
    EXPECT_NE(dc.GetPixel(3, 2), white);
    EXPECT_EQ(dc.GetPixel(7, 2), white);
    port.SetOrigin({3, 4});
    EXPECT_EQ(port.GetOrigin(), TPoint(3, 4));
    port.OffsetOrigin({1, 1});
    EXPECT_EQ(port.GetOrigin(), TPoint(4, 5));
    port.SetOrigin({0, 0});
    port.SetClipRect({0, 0, 10, 10});
    EXPECT_EQ(port.GetClipBox(), TRect(0, 0, 10, 10));
    // The right and bottom edges are exclusive, so (9, 9) is the last visible pixel until the clip
    // is cleared.
    EXPECT_TRUE(port.PtVisible({9, 9}));
    EXPECT_FALSE(port.PtVisible({10, 10}));
    port.ClearClip();
    EXPECT_TRUE(port.PtVisible({10, 10}));
}

TEST(GdiPortTest, DrawTextRestoresColourAndBackgroundMode) {
    platform::HeadlessSession session;
    ScopedAppPalette app;
    CDC& dc = app.screen;
    // This colour differs from the style's, so a text colour left behind by DrawText would be
    // noticed.
    dc.SetTextColor(RGB(1, 2, 3));
    dc.SetBkMode(OPAQUE);
    TGdiPort port(&dc);
    TTextStyle style;
    style.height = 12;
    style.colour = 0x00102030;
    EXPECT_GT(port.DrawText("x", {0, 0, 50, 20}, style, 0), 0);
    EXPECT_EQ(dc.GetTextColor(), RGB(1, 2, 3));
    EXPECT_EQ(dc.GetBkMode(), OPAQUE);
    // The port colour holds red 0x10, green 0x20 and blue 0x30 from high to low; as a COLORREF the
    // same colour is 0x00302010.
    EXPECT_EQ(PortColourToColorRef(0x00102030), RGB(0x10, 0x20, 0x30));
}

TEST(GdiPortTest, StartsAtTheDCsOriginAndIsHarmlessWithoutADC) {
    platform::HeadlessSession session;
    CDC dc;
    dc.Attach(GetDC(nullptr));
    dc.SetViewportOrg(7, 9);
    {
        TGdiPort port(&dc);
        // A port takes over the viewport origin already set on the DC and does not reset it to (0,
        // 0).
        EXPECT_EQ(port.GetOrigin(), TPoint(7, 9));
    }
    dc.SetViewportOrg(0, 0);
    // Detach takes the handle out of the wrapper so that ReleaseDC can pair with GetDC. The port
    // lives in an inner block, so it is gone before its DC is released.
    ReleaseDC(nullptr, dc.Detach());
    TGdiPort none(static_cast<CDC*>(nullptr));
    EXPECT_FALSE(none.IsValid());
    none.FillRect({0, 0, 1, 1}, 0); // harmless
}

} // namespace

// --- Layer bitmaps ----------------------------------------------------------------------------

TEST(LayerBitmapTest, DrawableBitmapsUseTheDrawingBackEndAndPlainOnesAPlainDib) {
    platform::HeadlessSession session;
    ScopedAppPalette app;
    ForgetDrawDibClass();
    // The second argument picks the storage: true gives a DIB section that GDI can draw on, false
    // a plain memory bitmap.
    TLayerBitmap drawable({16, 8}, true);
    TLayerBitmap plain({16, 8}, false);
    EXPECT_TRUE(drawable.IsDrawable());
    EXPECT_TRUE(drawable.Dib()->GetRuntimeClass()->IsDerivedFrom(&kClassCDibSection));
    EXPECT_FALSE(plain.Dib()->GetRuntimeClass()->IsDerivedFrom(&kClassCDibSection));
    // Eight bits per pixel means one byte per pixel, which the tests rely on when they fill rows
    // with memset and index them by x.
    EXPECT_EQ(plain.Dib()->Depth(), 8);
    EXPECT_TRUE(plain.Area() == TRect(0, 0, 16, 8));
    // A zero or negative extent throws during construction, for plain and drawable bitmaps alike.
    EXPECT_THROW(TLayerBitmap({0, 8}, false), CMemoryException);
    EXPECT_THROW(TLayerBitmap({16, -1}, true), CMemoryException);
    ForgetDrawDibClass();
}
