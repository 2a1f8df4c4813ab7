// Pixel operations: opaque and transparent copies between top-down and bottom-up DIBs and
// within one DIB, clipping of both sides, fills and monochrome plotting.

#include "engine/foundation/PixelOps.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/foundation/Dib.h"
#include "platform/testing/HeadlessSession.h"

namespace {

// An 8-bit DIB of the size, bottom-up unless topDown.
std::unique_ptr<CDib> MakeDib(int w, int h, bool topDown = false) {
    auto dib = std::make_unique<CDib>();
    // A negative height asks for rows stored from the top down, as in a Windows bitmap header; a
    // positive one gives bottom-up rows.
    dib->InitFromSize({w, topDown ? -h : h}, 8, kDibIdentity, nullptr);
    return dib;
}

// The function receives y counted from the top, since RowAddress hides the storage order. Bitmaps
// of both orientations therefore get the same visible picture.
void Fill(CDibBits& dib, uint8_t (*f)(int, int)) {
    for (int y = 0; y < dib.Height(); ++y)
        for (int x = 0; x < dib.Width(); ++x)
            dib.RowAddress(y)[x] = f(x, y);
}

// Every third diagonal is 0, which puts holes into each row for the transparent mode. The other
// values differ from pixel to pixel in the sizes used with it, so a shifted row or column is
// noticed: (1, 1) gives 18 and (2, 2) gives 35.
uint8_t Source(int x, int y) { return (x + y) % 3 == 0 ? 0 : uint8_t(16 * y + x + 1); }
uint8_t Background(int, int) { return 0xEE; }

uint8_t At(const CDibBits& dib, int x, int y) { return dib.RowAddress(y)[x]; }

TEST(PixelOpsTest, ClipCopyRectMovesTheSourceWithTheDestination) {
    struct Case {
        TPoint source, destination;
        TExtent size;
        TPoint wantSource, wantDestination;
        TExtent wantSize;
    };
    // In the second case the destination starts at (-2, -1), so both points move by (2, 1) and the
    // size shrinks from 5 x 5 to 3 x 4. In the last one it starts two columns past the right edge
    // and the width becomes 10 - 12 = -2. A result of zero or less thus means there is nothing to
    // copy.
    const TRect bounds{0, 0, 10, 8};
    const Case cases[] = {
        {{0, 0}, {2, 3}, {4, 4}, {0, 0}, {2, 3}, {4, 4}},
        {{1, 1}, {-2, -1}, {5, 5}, {3, 2}, {0, 0}, {3, 4}},
        {{0, 0}, {8, 6}, {5, 5}, {0, 0}, {8, 6}, {2, 2}},
        {{0, 0}, {12, 0}, {5, 5}, {0, 0}, {12, 0}, {-2, 5}},
    };
    for (const Case& c : cases) {
        // The points and the size are changed in place, so the case data is copied first.
        TPoint s = c.source, d = c.destination;
        TExtent size = c.size;
        ClipCopyRect(s, d, size, bounds);
        EXPECT_EQ(s, c.wantSource);
        EXPECT_EQ(d, c.wantDestination);
        EXPECT_EQ(size, c.wantSize);
    }
}

TEST(PixelOpsTest, CopiesBetweenOrientationsKeepThePictureUpright) {
    for (bool sourceTopDown : {false, true})
        for (bool destinationTopDown : {false, true})
            for (int mode : {kCopyOpaque, kCopyTransparent}) {
                SCOPED_TRACE(testing::Message() << sourceTopDown << destinationTopDown << mode);
                auto source = MakeDib(7, 5, sourceTopDown);
                auto destination = MakeDib(12, 9, destinationTopDown);
                Fill(*source, Source);
                Fill(*destination, Background);
                CopyBits(*source, {1, 1}, {5, 3}, *destination, {4, 2}, mode);
                for (int y = 0; y < 9; ++y)
                    for (int x = 0; x < 12; ++x) {
                        uint8_t want = 0xEE;
                        if (x >= 4 && x < 9 && y >= 2 && y < 5) {
                            // The copy takes (1, 1) to (4, 2), so a destination pixel comes from
                            // three columns to the left and one row up.
                            const uint8_t s = Source(x - 3, y - 1);
                            want = (mode == kCopyTransparent && s == 0) ? 0xEE : s;
                        }
                        ASSERT_EQ(At(*destination, x, y), want) << x << "," << y;
                    }
            }
}

TEST(PixelOpsTest, TransparentCopyHandlesRowEndsWithoutTrailingZeroAndLongZeroRuns) {
    auto source = MakeDib(21, 1);
    auto destination = MakeDib(21, 1);
    // Eleven zeros, two opaque pixels, seven zeros and a last opaque pixel. As the row ends
    // without a zero, a search for the next transparent pixel has to stop at the width and not run
    // on into the padding.
    const uint8_t row[21] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 6, 0, 0, 0, 0, 0, 0, 0, 9};
    std::memcpy(source->RowAddress(0), row, 21);
    Fill(*destination, Background);
    CopyBits(*source, {0, 0}, {21, 1}, *destination, {0, 0}, kCopyTransparent);
    for (int x = 0; x < 21; ++x)
        EXPECT_EQ(At(*destination, x, 0), row[x] ? row[x] : 0xEE) << x;
}

// Wide rows go through the block path: blocks wholly transparent, wholly opaque and mixed, and
// the tail past the last whole block, checked against a pixel-by-pixel reference.
TEST(PixelOpsTest, WideTransparentCopiesMatchThePixelRule) {
    // The widths lie around the block size of 32: one less, exact and one more, then two whole
    // blocks, three with a tail of 4, and eight with a tail of 1.
    for (int width : {31, 32, 33, 64, 100, 257}) {
        SCOPED_TRACE(width);
        auto source = MakeDib(width, 3);
        auto destination = MakeDib(width + 3, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < width; ++x) {
                const int block = x / 32;
                // The value lies between 1 and 250, so zeros come only from the block rules below.
                uint8_t v = uint8_t(1 + (x * 7 + y) % 250);
                if (block % 3 == 0)
                    v = 0; // a transparent block
                else if (block % 3 == 2 && (x + y) % 5 == 0)
                    v = 0; // a mixed block
                source->RowAddress(y)[x] = v;
            }
        Fill(*destination, Background);
        // Starting at column 2 shifts the blocks against the start of the destination row. Two
        // columns on the left and one on the right must keep the background.
        CopyBits(*source, {0, 0}, {width, 3}, *destination, {2, 0}, kCopyTransparent);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < width + 3; ++x) {
                const int sx = x - 2;
                const uint8_t s = (sx >= 0 && sx < width) ? source->RowAddress(y)[sx] : 0;
                ASSERT_EQ(At(*destination, x, y), s ? s : 0xEE) << x << "," << y;
            }
    }
}

TEST(PixelOpsTest, CopiesPartlyOutsideEitherBitmapCopyOnlyTheInsidePart) {
    struct Case {
        TPoint from, to;
        TExtent size;
    };
    const Case cases[] = {
        {{0, 0}, {-3, -2}, {7, 5}}, // destination above-left
        {{2, 1}, {9, 6}, {7, 5}},   // destination below-right
        {{-2, -1}, {3, 3}, {6, 4}}, // source above-left of the source
        {{4, 3}, {0, 0}, {9, 9}},   // source past the source's end
        {{0, 0}, {40, 40}, {3, 3}}, // wholly outside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y);
        auto source = MakeDib(7, 5);
        auto destination = MakeDib(11, 8);
        Fill(*source, Source);
        Fill(*destination, Background);
        CopyBits(*source, c.from, c.size, *destination, c.to, kCopyOpaque);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 11; ++x) {
                // Maps a destination pixel back to the source. In the third case (5, 4) gives 5 -
                // 3 - 2 = 0 and 4 - 3 - 1 = 0, the first pixel that exists in the source.
                const int sx = x - c.to.x + c.from.x, sy = y - c.to.y + c.from.y;
                const bool inRect = x >= c.to.x && x < c.to.x + c.size.x && y >= c.to.y && y < c.to.y + c.size.y;
                const bool inSource = sx >= 0 && sx < 7 && sy >= 0 && sy < 5;
                ASSERT_EQ(At(*destination, x, y), inRect && inSource ? Source(sx, sy) : 0xEE) << x << "," << y;
            }
    }
}

// Copies within one bitmap in every direction, both modes, must equal a copy through a
// separate snapshot of the source.
TEST(PixelOpsTest, OverlappingCopiesWithinOneBitmapDoNotSmear) {
    // Every shift is smaller than the 5 x 4 rectangle, so source and destination overlap. The
    // signs cover both directions along each axis, as copying in the wrong order would read pixels
    // that were already overwritten. With (2, 3) the lower rows also run past the bitmap and are
    // clipped.
    const TPoint shifts[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {2, 3}, {-3, -2}, {1, -1}};
    for (bool topDown : {false, true})
        for (int mode : {kCopyOpaque, kCopyTransparent})
            for (const TPoint shift : shifts) {
                SCOPED_TRACE(testing::Message() << topDown << " mode " << mode << " shift " << shift.x << "," << shift.y);
                auto dib = MakeDib(10, 8, topDown);
                auto snapshot = MakeDib(10, 8, topDown);
                Fill(*dib, Source);
                Fill(*snapshot, Source);
                auto expected = MakeDib(10, 8, topDown);
                Fill(*expected, Source);
                const TPoint from{3, 3};
                // Source and destination are separate bitmaps here, so nothing can be overwritten
                // before it is read, and the result serves as the reference.
                CopyBits(*snapshot, from, {5, 4}, *expected, from.Add(shift), mode);
                CopyBits(*dib, from, {5, 4}, *dib, from.Add(shift), mode);
                for (int y = 0; y < 8; ++y)
                    for (int x = 0; x < 10; ++x)
                        ASSERT_EQ(At(*dib, x, y), At(*expected, x, y)) << x << "," << y;
            }
}

TEST(PixelOpsTest, FillBitsFillsOnlyTheInsidePart) {
    auto dib = MakeDib(6, 4);
    Fill(*dib, Background);
    // Columns -2 to 2 and rows 2 to 11 are requested; inside the 6 x 4 bitmap that leaves columns
    // 0 to 2 of rows 2 and 3.
    FillBits(*dib, -2, 2, 5, 10, 7);
    FillBits(*dib, 0, 0, 0, 3, 9);  // nothing
    FillBits(*dib, 10, 0, 3, 3, 9); // outside
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(At(*dib, x, y), (x < 3 && y >= 2) ? 7 : 0xEE) << x << "," << y;
}

TEST(PixelOpsTest, MonoBitmapPlotsSetBitsClippedToBothBitmaps) {
    // Declared before the bitmap, so it is destroyed after it.
    platform::HeadlessSession session;
    // 10 x 3 mono bitmap, rows padded to 16 bits: row 0 all set, row 1 bits 0 and 9, row 2 none.
    const uint8_t bits[] = {0xFF, 0xC0, 0x80, 0x40, 0x00, 0x00};
    CBitmap mono;
    ASSERT_TRUE(mono.CreateBitmap(10, 3, 1, 1, bits));
    auto dib = MakeDib(8, 4);
    Fill(*dib, Background);
    // Starting at x = -1 cuts off mono column 0, and column 9 would fall on x = 8, just past the
    // right edge. Row 0 therefore fills the whole width with 5, while both set bits of row 1 are
    // clipped away. Asking for six rows must not read past the three that exist.
    ASSERT_TRUE(PlotMonoBitmap(mono, dib->RowAddress(0), RowStep(*dib), dib->Width(), dib->Height(), -1, 1, 5, 10,
                               6 /* taller than the bitmap */));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            const int column = x + 1, row = y - 1;
            bool set = false;
            if (row == 0)
                set = column < 10;
            if (row == 1)
                set = column == 0 || column == 9;
            EXPECT_EQ(At(*dib, x, y), set ? 5 : 0xEE) << x << "," << y;
        }
}

} // namespace
