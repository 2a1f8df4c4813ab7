// Hit shapes on rectangles and on opaque picture pixels; cell strips cutting a picture into cells.

#include "engine/foundation/HitShape.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/foundation/CellStrip.h"
#include "engine/foundation/GraphicsPort.h"
#include "engine/foundation/Picture.h"
#include "engine/foundation/PictureWriter.h"
#include "platform/base/Exceptions.h"
#include "support/PictureFixtures.h"

namespace {

using picture_fixtures::ScopedPictureLibrary;

// The left and top edges belong to the shape, the right and bottom ones do not: x = 29 hits and x
// = 30 misses. MoveTo places the top-left corner and keeps the size, so the 20 x 20 shape ends up
// as {0, 0, 20, 20}.
TEST(HitShapeTest, RectangleShapeIsHalfOpenAndMoves) {
    TRectHitShape shape({10, 20, 30, 40});
    EXPECT_TRUE(shape.Contains(10, 20));
    EXPECT_TRUE(shape.Contains(29, 39));
    EXPECT_FALSE(shape.Contains(30, 25));
    EXPECT_FALSE(shape.Contains(15, 40));
    shape.MoveTo({0, 0});
    EXPECT_EQ(shape.Bounds(), TRect(0, 0, 20, 20));
    EXPECT_EQ(shape.Origin(), TPoint(0, 0));
    EXPECT_TRUE(shape.Contains(0, 0));
    EXPECT_FALSE(shape.Contains(20, 5));
}

// 3 x 2: a 0 at (1, 0).
std::vector<uint8_t> ShapePixels() { return {5, 0, 6, 7, 8, 9}; }

TEST(HitShapeTest, PictureShapeHitsOnlyOpaquePixelsAtItsPlace) {
    ScopedPictureLibrary scope;
    const auto pixels = ShapePixels();
    // The picture must be in the library before the shape is built, because the constructor looks
    // up the id and throws when it is missing, as for 41 below.
    scope.Library().Put(kImgType, 40, WriteImg(pixels.data(), 3, 2));
    TPictureHitShape shape(40);
    struct Case {
        TPoint p;
        bool hit;
    };
    // Apart from the 0 at (1, 0), the misses are points just outside the 3 x 2 picture, which must
    // be refused before any pixel is read.
    const Case atOrigin[] = {{{0, 0}, true}, {{1, 0}, false}, {{2, 1}, true}, {{3, 0}, false}, {{0, 2}, false}, {{-1, 0}, false}};
    for (const Case& c : atOrigin)
        EXPECT_EQ(shape.Contains(c.p.x, c.p.y), c.hit) << c.p.x << "," << c.p.y;
    shape.MoveTo({100, 50});
    EXPECT_EQ(shape.Bounds(), TRect(100, 50, 103, 52));
    EXPECT_TRUE(shape.Contains(100, 50));
    // After the move, (101, 50) maps back to picture pixel (1, 0), the transparent one.
    EXPECT_FALSE(shape.Contains(101, 50));
    EXPECT_FALSE(shape.Contains(0, 0));
    // A shape without a picture hits nothing.
    TPictureHitShape empty;
    EXPECT_FALSE(empty.Contains(0, 0));
    EXPECT_THROW(TPictureHitShape{41}, CResourceException);
}

// Counts its deletions through the destructor of a picture subclass.
class CountedPicture : public TPicture {
public:
    CountedPicture(int* deletions, TExtent size) : TPicture(MakePictureDib(size)), mDeletions(deletions) {}
    // The counter belongs to the test and must outlive the picture, since it is written during
    // destruction.
    ~CountedPicture() override { ++*mDeletions; }

private:
    int* mDeletions;
};

TEST(CellStripTest, CellsDivideTheWidthAndNegativeOrPastTheEndIndicesGiveCellZero) {
    int deletions = 0;
    // 301 / 3 gives cells 100 wide, and the odd last column belongs to no cell. The final argument
    // hands the picture to the strip, which deletes it in Clear.
    TCellStrip strip(3, new CountedPicture(&deletions, {301, 20}), true);
    EXPECT_EQ(strip.CellSize(), TExtent(100, 20));
    EXPECT_EQ(strip.CellOrigin(2), TPoint(200, 0));
    // Valid indices are 0 to 2, so 3 is the first one past the end.
    for (int32_t i : {3, 7, -1, -100})
        EXPECT_EQ(strip.CellOrigin(i), TPoint(0, 0)) << i;
    EXPECT_EQ(strip.CellRect(1), TRect(100, 0, 200, 20));
    EXPECT_EQ(strip.FirstCellRect(), TRect(0, 0, 100, 20));
    strip.Clear();
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(strip.CellSize(), TExtent(0, 0));
    // With no cells there is nothing to divide the width by, and the cell size is (0, 0) even
    // though a picture is set.
    strip.Set(0, new CountedPicture(&deletions, {10, 10}), true);
    EXPECT_EQ(strip.CellSize(), TExtent(0, 0));
    EXPECT_EQ(strip.CellOrigin(0), TPoint(0, 0));
}

TEST(CellStripTest, UnownedPictureOutlivesTheStrip) {
    int deletions = 0;
    auto picture = std::make_unique<CountedPicture>(&deletions, TExtent{30, 10});
    {
        TCellStrip strip(3, picture.get(), false);
        EXPECT_EQ(strip.CellSize(), TExtent(10, 10));
    }
    // The strip was built with ownership off, so its destruction leaves the picture alive and only
    // the reset below deletes it.
    EXPECT_EQ(deletions, 0);
    picture.reset();
    EXPECT_EQ(deletions, 1);
}

TEST(CellStripTest, DrawCellPutsTheCellTopLeftAtThePointWithTransparency) {
    ScopedPictureLibrary scope;
    // Three 2 x 2 cells: cell i holds 10 * (i + 1) + pixel, with a 0 at its top-left.
    std::vector<uint8_t> pixels(6 * 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x)
            pixels[size_t(y * 6 + x)] = (x % 2 == 0 && y == 0) ? 0 : uint8_t(10 * (x / 2 + 1) + y * 2 + x % 2);
    scope.Library().Put(kImgType, 50, WriteImg(pixels.data(), 6, 2));
    TCellStrip strip(3, 50);
    TLayerBitmap target({5, 4}, false);
    for (int y = 0; y < 4; ++y)
        std::memset(target.Dib()->RowAddress(y), 0xEE, 5);
    TBitmapPort port(&target);
    // Cell 1 is columns 2 and 3 of the picture: 0 and 21 above 22 and 23. Drawn at (2, 1) in
    // transparent mode, the 0 leaves the background at (2, 1) as it was.
    strip.DrawCell(1, port, {2, 1}, nullptr, 1);
    const uint8_t want[4][5] = {
        {0xEE, 0xEE, 0xEE, 0xEE, 0xEE}, {0xEE, 0xEE, 0xEE, 21, 0xEE}, {0xEE, 0xEE, 22, 23, 0xEE}, {0xEE, 0xEE, 0xEE, 0xEE, 0xEE}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(target.Dib()->RowAddress(y)[x], want[y][x]) << x << "," << y;
    EXPECT_THROW(TCellStrip(3, 51), CResourceException);
}

} // namespace
