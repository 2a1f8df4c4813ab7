// Picture and palette resources: the run-length code, the 'IMG ', 'PCX ' and 'PAL ' headers in
// both byte orders, whole and clipped drawing, the writers, and damaged or mutated resources.

#include "engine/foundation/PictureSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/foundation/Picture.h"
#include "engine/foundation/PictureWriter.h"
#include "engine/foundation/RefPtr.h"
#include "platform/base/Exceptions.h"
#include "support/PictureFixtures.h"

namespace {

using picture_fixtures::BytesLibrary;
using picture_fixtures::PatternPixels;
using picture_fixtures::ScopedPictureLibrary;

// Stores the low 16 bits of v at b[at] and b[at + 1], high byte first when be is set. The casts
// keep eight bits each, so a negative value goes in as two's complement: -7 becomes FF F9
// big-endian. Both bytes must already exist, as the vector is not grown.
void Put16(std::vector<uint8_t>& b, size_t at, int v, bool be) {
    b[at] = uint8_t(be ? v >> 8 : v);
    b[at + 1] = uint8_t(be ? v : v >> 8);
}

// An 'IMG ' header by hand, followed by the given codes.
std::vector<uint8_t> HandImg(int width, int height, int bytesPerRow, std::vector<uint8_t> codes, bool be, int blockLength = 36,
                             int bits = 8) {
    // The block length stored at byte 10 counts from byte 32, so the default of 36 puts the first
    // code at byte 68.
    const size_t codesAt = size_t(32 + blockLength);
    // Zero filling gives the fields not written below, such as the origin at bytes 40 and 42, the
    // value 0 until a test sets them.
    std::vector<uint8_t> b(codesAt + codes.size(), 0);
    Put16(b, 10, blockLength, be);
    Put16(b, 36, height, be);
    Put16(b, 38, width, be);
    b[44] = uint8_t(bits);
    Put16(b, 46, bytesPerRow, be);
    std::copy(codes.begin(), codes.end(), b.begin() + std::ptrdiff_t(codesAt));
    return b;
}

// Goes row by row through RowAddress, which makes the fill independent of the row order in memory.
// One byte is written per pixel, so the picture must be 8 bits deep; padding at the row ends stays
// as it was.
void FillAll(TPicture& picture, uint8_t value) {
    for (int y = 0; y < picture.Height(); ++y)
        std::memset(picture.Dib()->RowAddress(y), value, size_t(picture.Width()));
}

// A picture of exactly the source's size with every pixel 0xEE, then the source drawn at (0, 0).
std::unique_ptr<TPicture> DecodeWhole(TPictureSource& source) {
    // The 0xEE background makes every pixel the source leaves alone recognisable, and tests of
    // pictures that must not draw compare against it.
    auto picture = std::make_unique<TPicture>(MakePictureDib(source.Size()));
    FillAll(*picture, 0xEE);
    source.DrawAt(*picture, kZeroPoint);
    return picture;
}

// Collects the rows from the top down, Width() bytes each. Row padding is left out, which lets the
// result be compared with a tightly packed array of width times height bytes.
std::vector<uint8_t> Pixels(const TPicture& picture) {
    std::vector<uint8_t> out;
    for (int y = 0; y < picture.Height(); ++y)
        out.insert(out.end(), picture.Dib()->RowAddress(y), picture.Dib()->RowAddress(y) + picture.Width());
    return out;
}

class PictureSourceTest : public ::testing::Test {
protected:
    // The test framework builds a new fixture for each test, so resource numbers can be reused
    // between tests. Tests that need little-endian resources or an empty library open a further
    // scope of their own.
    ScopedPictureLibrary mScope{true};
    BytesLibrary& Lib() { return mScope.Library(); }
};

// A byte with its two top bits set is a count in its low six bits, and the byte after it is the
// value; other bytes stand for themselves. A literal 0xC7 therefore has to be written as a run of
// one.
TEST_F(PictureSourceTest, RunCodeDecodesSinglesAndRunsPerRow) {
    // Row 0: C3 05 02 -> 05 05 05 02; row 1: 0xC1 0xC7 is one literal 0xC7 byte, then a run of 3.
    Lib().Put(kImgType, 1, HandImg(4, 2, 4, {0xC3, 0x05, 0x02, 0xC1, 0xC7, 0xC3, 0x09}, true));
    const auto source = TRefPtr<TPictureSource>::Adopt(FindPictureSource(1));
    auto picture = DecodeWhole(*source);
    EXPECT_EQ(Pixels(*picture), (std::vector<uint8_t>{5, 5, 5, 2, 0xC7, 9, 9, 9}));
}

TEST_F(PictureSourceTest, ImgHeaderFieldsInBothByteOrders) {
    for (bool be : {true, false}) {
        SCOPED_TRACE(be ? "big-endian" : "little-endian");
        ScopedPictureLibrary scope(be);
        // Three pixels in a row of four bytes: the last code is padding, which the decoder has to
        // consume without drawing it.
        auto bytes = HandImg(3, 1, 4, {0x01, 0x02, 0x03, 0x00}, be);
        // A negative origin shows that the field is sign-extended after the bytes are put in
        // order; read as unsigned, FF F9 would give 65529.
        Put16(bytes, 40, -7, be); // origin x, signed
        Put16(bytes, 42, 12, be);
        // These four bytes are the same in both rounds, unlike the fields written with Put16, so
        // the value read from them must change with the byte order of the library.
        bytes[48] = 0x11, bytes[49] = 0x22, bytes[50] = 0x33, bytes[51] = 0x44;
        ASSERT_EQ(bytes.size(), 68u + 4u); // header length 36 puts the first code at 68
        EXPECT_EQ(bytes[68], 0x01);
        scope.Library().Put(kImgType, 2, bytes);
        const auto source = TRefPtr<TPictureSource>::Adopt(FindPictureSource(2));
        // The cast checks that the resource type selected the IMG reader, and gives access to
        // ExtraWord, which is called on that class here.
        auto* img = dynamic_cast<TImgPictureSource*>(source.Get());
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(source->Size(), TExtent(3, 1));
        EXPECT_EQ(source->Origin(), TPoint(-7, 12));
        EXPECT_EQ(source->BitsPerPixel(), 8); // byte 44 is never swapped
        EXPECT_EQ(img->ExtraWord(), be ? 0x11223344u : 0x44332211u);
        EXPECT_EQ(img->Decoder()->DataOffset(), 68u);
        EXPECT_EQ(Pixels(*DecodeWhole(*source)), (std::vector<uint8_t>{1, 2, 3}));
    }
}

TEST_F(PictureSourceTest, PcxHeaderGivesSizeAndOrigin) {
    // The PCX fields are written low byte first although the fixture's library is big-endian: the
    // byte order of the library must not affect this format.
    std::vector<uint8_t> bytes(128, 0);
    bytes[3] = 8;
    bytes[4] = 10; // xmin
    bytes[6] = 3;  // ymin
    // Both limits are inclusive: the width is 19 - 10 + 1 = 10 and the height 3 - 3 + 1 = 1.
    // Taking the plain difference would give a height of 0.
    bytes[8] = 19; // xmax
    bytes[10] = 3; // ymax
    // One plane of ten bytes per line makes a decoded row of ten bytes, which the single run 0xCA
    // (0xC0 plus 10) fills exactly.
    bytes[65] = 1;
    bytes[66] = 10;
    bytes.insert(bytes.end(), {0xCA, 0x42});
    Lib().Put(kPcxType, 3, bytes);
    const auto source = TRefPtr<TPictureSource>::Adopt(FindPictureSource(3));
    ASSERT_NE(dynamic_cast<TPcxPictureSource*>(source.Get()), nullptr);
    EXPECT_EQ(source->Size(), TExtent(10, 1));
    EXPECT_EQ(source->Origin(), TPoint(10, 3));
    EXPECT_EQ(Pixels(*DecodeWhole(*source)), std::vector<uint8_t>(10, 0x42));
}

TEST_F(PictureSourceTest, WritersRoundTripThroughTheReaders) {
    const int w = 37, h = 11;
    const auto pixels = PatternPixels(w, h);
    struct Case {
        const char* name;
        uint32_t type;
        std::vector<uint8_t> bytes;
        bool bigEndian;
    };
    TImgWriteOptions little;
    little.bigEndian = false;
    TImgWriteOptions padded;
    // 40 bytes for 37 pixels leaves three padding bytes in each row. The reader must step over
    // them and still report a width of 37, or each later row would be shifted.
    padded.bytesPerRow = 40;
    padded.origin = {4, -2};
    // The last member is the byte order the library is opened with, and it has to agree with the
    // order the writer used for an IMG header.
    const Case cases[] = {
        {"img big-endian", kImgType, WriteImg(pixels.data(), w, h), true},
        {"img little-endian", kImgType, WriteImg(pixels.data(), w, h, little), false},
        {"img padded rows", kImgType, WriteImg(pixels.data(), w, h, padded), true},
        {"pcx", kPcxType, WritePcx(pixels.data(), w, h, {2, 3}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A library per case lets all of them use number 9 without a resource of another type from
        // an earlier case being found instead.
        ScopedPictureLibrary scope(c.bigEndian);
        scope.Library().Put(c.type, 9, c.bytes);
        const auto source = TRefPtr<TPictureSource>::Adopt(FindPictureSource(9));
        EXPECT_EQ(source->Size(), TExtent(w, h));
        EXPECT_EQ(Pixels(*DecodeWhole(*source)), pixels);
    }
}

TEST_F(PictureSourceTest, EncoderKeepsRunsWithinSixtyThreeAndEscapesHighBytes) {
    // 129 sevens exceed the six-bit count, so they split into 63, 63 and 3: 0xFF, 0xFF and 0xC3,
    // each followed by 7. The final 0xC5 has both top bits set and would read as a run of five if
    // it stood alone, hence the 0xC1 before it.
    std::vector<uint8_t> row(130, 7);
    row[129] = 0xC5;
    const auto coded = EncodeRleRow(row.data(), int32_t(row.size()));
    EXPECT_EQ(coded, (std::vector<uint8_t>{0xFF, 7, 0xFF, 7, 0xC3, 7, 0xC1, 0xC5}));
}

TEST_F(PictureSourceTest, DrawAtIntoLargerBottomUpBitmapPlacesTopRowBelowOffset) {
    const auto pixels = PatternPixels(6, 4);
    Lib().Put(kImgType, 4, WriteImg(pixels.data(), 6, 4));
    const auto source = TRefPtr<TPictureSource>::Adopt(FindPictureSource(4));
    TPicture target(MakePictureDib({20, 12}));
    // The test is about bottom-up storage, so it stops here if the bitmap has its rows the other
    // way round.
    ASSERT_TRUE(target.Dib()->IsBottomUp());
    FillAll(target, 0xEE);
    source->DrawAt(target, {5, 5});
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool inside = x >= 5 && x < 11 && y >= 5 && y < 9;
            // RowAddress counts rows from the top, so subtracting the offset gives the source
            // pixel: target (6, 7) is source column 1, row 2, at index 2 * 6 + 1 = 13.
            const uint8_t want = inside ? pixels[size_t((y - 5) * 6 + (x - 5))] : 0xEE;
            ASSERT_EQ(target.Dib()->RowAddress(y)[x], want) << x << "," << y;
        }
    // Drawing at an offset goes through the row index. Together with the opposite check in the
    // next test, this shows which of the two paths was taken, which the pixels alone could not
    // tell.
    EXPECT_TRUE(static_cast<TDecodedPictureSource*>(source.Get())->Decoder()->HasRowIndex());
}

TEST_F(PictureSourceTest, WholePictureAtOriginTakesTheStraightPath) {
    const auto pixels = PatternPixels(8, 3);
    Lib().Put(kImgType, 5, WriteImg(pixels.data(), 8, 3));
    const auto source = TRefPtr<TPictureSource>::Adopt(FindPictureSource(5));
    EXPECT_EQ(Pixels(*DecodeWhole(*source)), pixels);
    // A picture that fits its target exactly at (0, 0) is decoded from start to end, so no row
    // index is built. Building one here would give the same pixels but mean an additional pass
    // over the codes.
    EXPECT_FALSE(static_cast<TDecodedPictureSource*>(source.Get())->Decoder()->HasRowIndex());
}

// Property: drawing any sub-rectangle gives exactly the pixels of the whole picture there, and
// writes nothing else.
TEST_F(PictureSourceTest, ClippedDrawMatchesWholeDecodeForEverySubRectangle) {
    const int w = 9, h = 5;
    const auto pixels = PatternPixels(w, h);
    Lib().Put(kImgType, 6, WriteImg(pixels.data(), w, h));
    const auto source = TRefPtr<TPictureSource>::Adopt(FindPictureSource(6));
    // The larger target leaves a border around the shifted picture: two columns on each side, one
    // row above and three below. Writes outside the destination rectangle show up there.
    TPicture target(MakePictureDib({w + 4, h + 4}));
    for (int top = 0; top < h; ++top)
        for (int bottom = top + 1; bottom <= h; ++bottom)
            for (int left = 0; left < w; ++left)
                for (int right = left + 1; right <= w; ++right) {
                    // Needed for each of the 45 * 15 = 675 rectangles, as pixels from the previous
                    // one would otherwise hide a missing write.
                    FillAll(target, 0xEE);
                    const TRect s{left, top, right, bottom};
                    const TRect d = s.Offset({2, 1});
                    source->DrawRect(target, s, d);
                    for (int y = 0; y < h + 4; ++y)
                        for (int x = 0; x < w + 4; ++x) {
                            const bool inside = d.Contains({x, y});
                            // The destination is the source rectangle moved by (2, 1), so undoing
                            // that shift gives the source pixel whatever rectangle is being drawn.
                            const uint8_t want = inside ? pixels[size_t((y - 1) * w + (x - 2))] : 0xEE;
                            ASSERT_EQ(target.Dib()->RowAddress(y)[x], want)
                                << "rect " << left << "," << top << "," << right << "," << bottom << " at " << x << "," << y;
                        }
                }
}

TEST_F(PictureSourceTest, DestinationPastTheBitmapCutsTheSourceAlike) {
    const int w = 6, h = 4;
    const auto pixels = PatternPixels(w, h);
    Lib().Put(kImgType, 7, WriteImg(pixels.data(), w, h));
    const auto source = TRefPtr<TPictureSource>::Adopt(FindPictureSource(7));
    // The 6 x 4 picture meets a 5 x 4 bitmap. At (-3, -2) its columns 3 to 5 and rows 2 to 3 land
    // in the top left corner; at (4, 2) only column 0 of rows 0 and 1 is visible. The last two
    // positions lie wholly outside and must leave the bitmap unchanged without an exception.
    for (const TPoint at : {TPoint{-3, -2}, TPoint{4, 2}, TPoint{-10, 0}, TPoint{2, 5}}) {
        SCOPED_TRACE(std::to_string(at.x) + "," + std::to_string(at.y));
        TPicture target(MakePictureDib({5, 4}));
        FillAll(target, 0xEE);
        source->DrawAt(target, at);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x) {
                const int sx = x - at.x, sy = y - at.y;
                const bool inside = sx >= 0 && sx < w && sy >= 0 && sy < h;
                ASSERT_EQ(target.Dib()->RowAddress(y)[x], inside ? pixels[size_t(sy * w + sx)] : 0xEE) << x << "," << y;
            }
    }
}

TEST_F(PictureSourceTest, PictureOfOtherDepthDrawsNothing) {
    // Only the depth of 4 sets this resource apart from a drawable one. It must still be found and
    // report its size, and drawing must return quietly with the background intact.
    Lib().Put(kImgType, 8, HandImg(2, 1, 2, {0x05, 0x06}, true, 36, 4));
    const auto source = TRefPtr<TPictureSource>::Adopt(FindPictureSource(8));
    EXPECT_EQ(Pixels(*DecodeWhole(*source)), (std::vector<uint8_t>{0xEE, 0xEE}));
}

TEST_F(PictureSourceTest, PlanarPcxOfFourBitsKeepsItsSizeAndDrawsNothing) {
    // 1 bit x 4 planes, 16 pixels: 2 bytes per line and plane, 8 bytes per row, fewer than pixels.
    std::vector<uint8_t> bytes(128, 0);
    bytes[3] = 1;
    bytes[8] = 15; // xmax
    bytes[65] = 4;
    bytes[66] = 2;
    // One run of eight fills the whole row, so the data is complete and the depth is the reason
    // why nothing is drawn.
    bytes.insert(bytes.end(), {0xC8, 0x55});
    Lib().Put(kPcxType, 12, bytes);
    const auto source = TRefPtr<TPictureSource>::Adopt(FindPictureSource(12));
    EXPECT_EQ(source->Size(), TExtent(16, 1));
    EXPECT_EQ(source->BitsPerPixel(), 4);
    EXPECT_EQ(Pixels(*DecodeWhole(*source)), std::vector<uint8_t>(16, 0xEE));
    // Building a picture straight from the resource number must succeed as well, as the size in
    // the header is usable even where the pixels are not.
    TPicture picture{12};
    EXPECT_EQ(picture.Width(), 16);
}

TEST_F(PictureSourceTest, RunPastRowEndIsCutAtTheRowEnd) {
    // Row 0 holds a run of 6 in a 4-byte row; row 1 must still start at the next code.
    Lib().Put(kImgType, 10, HandImg(4, 2, 4, {0xC6, 0x07, 0x01, 0x02, 0x03, 0x04}, true));
    const auto source = TRefPtr<TPictureSource>::Adopt(FindPictureSource(10));
    EXPECT_EQ(Pixels(*DecodeWhole(*source)), (std::vector<uint8_t>{7, 7, 7, 7, 1, 2, 3, 4}));
    TPicture target(MakePictureDib({4, 2}));
    FillAll(target, 0xEE);
    // Columns 1 and 2 of both rows are asked for. Row 0 gives 7 7 from the middle of the cut run
    // and row 1 gives 2 3, which holds only if the index places row 1 at the third code byte.
    source->DrawRect(target, {1, 0, 3, 2}, {0, 0, 2, 2}); // through the row index
    EXPECT_EQ(Pixels(target), (std::vector<uint8_t>{7, 7, 0xEE, 0xEE, 2, 3, 0xEE, 0xEE}));
}

// Runs of 32 to 63 pixels, the usual runs of flat areas, use the sixth bit of the count. Whole
// rows are decoded by the straight path; rectangles whose edges fall inside such runs by the
// clipped path through the row index.
TEST_F(PictureSourceTest, LongRunsDecodeWholeAndClipped) {
    const int w = 70, h = 3;
    // 0xE0 is 0xC0 plus 32. A five-bit mask would turn it into a run of 0 and 0xFF into one of 31.
    // Each row of codes adds up to exactly 70 pixels.
    const std::vector<uint8_t> codes = {
        0xE0, 0x11, 0xE1, 0x12, 0x01, 0x02, 0x03, 0x04, 0x05, // 32, 33, five singles
        0xFF, 0x21, 0xC7, 0x22,                               // 63, 7
        0x31, 0x32, 0x33, 0xFF, 0x34, 0xC4, 0x35,             // three singles, 63, 4
    };
    std::vector<uint8_t> pixels;
    // The expected pixels are built from counts written out by hand, which keeps them independent
    // of the decoder and of the encoder.
    auto run = [&pixels](int count, uint8_t value) { pixels.insert(pixels.end(), size_t(count), value); };
    run(32, 0x11), run(33, 0x12);
    pixels.insert(pixels.end(), {0x01, 0x02, 0x03, 0x04, 0x05});
    run(63, 0x21), run(7, 0x22);
    pixels.insert(pixels.end(), {0x31, 0x32, 0x33});
    run(63, 0x34), run(4, 0x35);
    // Catches a slip in the hand-made rows before indexing: three rows of 70 must give 210 pixels.
    ASSERT_EQ(pixels.size(), size_t(w * h));

    Lib().Put(kImgType, 13, HandImg(w, h, w, codes, true));
    std::unique_ptr<TPictureSource> source(FindPictureSource(13));
    EXPECT_EQ(Pixels(*DecodeWhole(*source)), pixels);

    const TRect rects[] = {
        {10, 0, 50, 3}, // from inside the 32-run to inside the 33-run and the 63-runs
        {31, 0, 34, 3}, // across the end of the first run
        {60, 0, 70, 3}, // the tails of the 63-runs
        {0, 1, 63, 3},  // rows 1 and 2 only, ending on the last pixel of a 63-run
        {40, 2, 69, 3}, // the last row, entered inside a 63-run
    };
    TPicture target(MakePictureDib({w + 4, h + 2}));
    for (const TRect& s : rects) {
        SCOPED_TRACE(testing::Message() << "rect " << s.left << "," << s.top << "," << s.right << "," << s.bottom);
        FillAll(target, 0xEE);
        const TRect d = s.Offset({3, 1});
        source->DrawRect(target, s, d);
        for (int y = 0; y < h + 2; ++y)
            for (int x = 0; x < w + 4; ++x) {
                const uint8_t want = d.Contains({x, y}) ? pixels[size_t((y - 1) * w + (x - 3))] : 0xEE;
                ASSERT_EQ(target.Dib()->RowAddress(y)[x], want) << x << "," << y;
            }
    }
}

TEST_F(PictureSourceTest, DamagedHeadersAreRejectedWithTheResourceException) {
    auto pastEnd = HandImg(2, 1, 2, {1, 2}, true);
    // A block length of 200 puts the first code at byte 232, while the resource has only 70 bytes.
    Put16(pastEnd, 10, 200, true); // pixel data would start past the resource
    struct Case {
        const char* name;
        uint32_t type;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> pcxZero(128, 0);
    // The two bytes read as a signed -1, and with xmin at 0 the inclusive width is -1 - 0 + 1 = 0.
    // An unsigned reading would make it 65536 instead.
    pcxZero[8] = 0xFF, pcxZero[9] = 0xFF; // xmax -1: width 0
    pcxZero[65] = 1;
    const Case cases[] = {
        {"img cut short", kImgType, std::vector<uint8_t>(40, 0)},
        {"img data start past the end", kImgType, pastEnd},
        {"img width 0", kImgType, HandImg(0, 1, 2, {1, 2}, true)},
        {"img negative height", kImgType, HandImg(2, -1, 2, {1, 2}, true)},
        {"img bytes per row 0", kImgType, HandImg(2, 1, 0, {1, 2}, true)},
        {"img bytes per row below width", kImgType, HandImg(4, 1, 3, {1, 2, 3}, true)},
        {"pcx cut short", kPcxType, std::vector<uint8_t>(100, 0)},
        {"pcx width 0", kPcxType, pcxZero},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedPictureLibrary fresh(true); // one picture per library: types must not shadow each other
        fresh.Library().Put(c.type, 20, c.bytes);
        // The header is checked when the source is created, so the exception must come before any
        // drawing, and also when a picture is built directly from the number.
        EXPECT_THROW(static_cast<void>(TRefPtr<TPictureSource>::Adopt(FindPictureSource(20))), CResourceException);
        EXPECT_THROW(TPicture{20}, CResourceException);
    }
}

TEST_F(PictureSourceTest, PixelDataEndingInsideARowThrowsWhileDrawing) {
    // Row 0 is complete as a run of four. Row 1 gets the single 2 and then 0xC5, a count whose
    // value byte is absent.
    Lib().Put(kImgType, 11, HandImg(4, 2, 4, {0xC4, 0x01, 0x02, 0xC5}, true));
    // This must not throw: the header is sound, and the damage shows only when the codes are
    // decoded.
    const auto source = TRefPtr<TPictureSource>::Adopt(FindPictureSource(11));
    TPicture target(MakePictureDib({4, 2}));
    EXPECT_THROW(source->DrawAt(target, kZeroPoint), CResourceException);
    // The same source is used again after the failure, now for a part of row 1 alone. The clipped
    // path has to notice the end of the data as well.
    EXPECT_THROW(source->DrawRect(target, {1, 1, 3, 2}, {0, 0, 2, 1}), CResourceException);
}

TEST_F(PictureSourceTest, MissingPictureThrowsTheResourceException) {
    EXPECT_THROW(FindPictureSource(999), CResourceException);
    EXPECT_THROW(TPicture{999}, CResourceException);
}

// The decoders under random damage: every input either draws or throws CResourceException, and
// (under the sanitizers) never touches memory outside the resource or the bitmap.
TEST_F(PictureSourceTest, MutatedResourcesDrawOrThrowTheResourceException) {
    const auto pixels = PatternPixels(13, 7);
    const std::vector<std::pair<uint32_t, std::vector<uint8_t>>> seeds = {
        {kImgType, WriteImg(pixels.data(), 13, 7)},
        {kPcxType, WritePcx(pixels.data(), 13, 7)},
    };
    // A fixed seed makes a failing round repeatable. The generator's raw numbers are reduced with
    // %, as the standard distributions may give different values in different libraries.
    const uint32_t seed = 20261217;
    std::mt19937 random(seed);
    int drawn = 0, rejected = 0;
    for (int round = 0; round < 600; ++round) {
        const auto& [type, original] = seeds[size_t(round % 2)];
        std::vector<uint8_t> bytes = original;
        const int edits = 1 + int(random() % 6);
        for (int e = 0; e < edits; ++e) {
            switch (random() % 4) {
            case 0: bytes[random() % bytes.size()] = uint8_t(random()); break;
            case 1:
                bytes.resize(random() % (bytes.size() + 1));
                // Later edits take random numbers modulo the size, so an empty vector would mean a
                // division by zero. One byte is therefore kept.
                if (bytes.empty())
                    bytes.push_back(0);
                break;
            // Flips one bit within the first 70 bytes, so that header fields are hit far more
            // often than by edits spread over the whole resource. The minimum covers a resource
            // already cut shorter.
            case 2: bytes[random() % std::min<size_t>(bytes.size(), 70)] ^= uint8_t(1u << (random() % 8)); break;
            // Inserts a byte from 0xC0 to 0xFF, which is a run count where codes are expected, and
            // moves all that follows by one position.
            default: bytes.insert(bytes.begin() + long(random() % bytes.size()), uint8_t(0xC0 | (random() % 64))); break;
            }
        }
        ScopedPictureLibrary scope(true);
        scope.Library().Put(type, 1, bytes);
        try {
            const auto source = TRefPtr<TPictureSource>::Adopt(FindPictureSource(1));
            TPicture target(MakePictureDib({15, 9}));
            // The undamaged 13 x 7 picture would leave a border one pixel wide here. The second
            // draw takes a part of it, so both calls go through clipping.
            source->DrawAt(target, {1, 1});
            source->DrawRect(target, {2, 1, 9, 5}, {0, 0, 7, 4});
            ++drawn;
        } catch (const CResourceException&) {
            ++rejected;
        } catch (const CUserException&) {
            // Both kinds of exception count as a rejection; one of another type leaves the loop
            // and fails the test.
            ++rejected; // a bitmap of an impossible size
        }
    }
    // Without these two checks the test would also pass if every input were refused, or if no edit
    // ever did damage.
    EXPECT_GT(drawn, 0) << "seed " << seed;
    EXPECT_GT(rejected, 0) << "seed " << seed;
}

// --- Palettes ---------------------------------------------------------------------------------

TEST_F(PictureSourceTest, PaletteKindsGiveColoursInTheirOrder) {
    struct Case {
        int16_t kind;
        std::vector<uint8_t> entry;
        RGBQUAD want;
    };
    // RGBQUAD lists blue, green, red. Kinds 1 and 2 store red first and kinds 3 and 4 blue first,
    // so a leading 0xFF ends up in different members. Kinds 2 and 4 have four bytes per entry, and
    // the 0x99 must not reach a colour.
    const Case cases[] = {
        {1, {0xFF, 0x00, 0x00}, {0x00, 0x00, 0xFF, 0}},
        {2, {0xFF, 0x10, 0x00, 0x99}, {0x00, 0x10, 0xFF, 0}},
        {3, {0xFF, 0x00, 0x00}, {0xFF, 0x00, 0x00, 0}},
        {4, {0xFF, 0x20, 0x01, 0x99}, {0xFF, 0x20, 0x01, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The entries follow an 18-byte header with the count at byte 4 and the kind at byte 6.
        std::vector<uint8_t> bytes(18, 0);
        Put16(bytes, 4, 1, true);
        Put16(bytes, 6, c.kind, true);
        bytes.insert(bytes.end(), c.entry.begin(), c.entry.end());
        Lib().Put(kPalType, 30 + c.kind, bytes);
        TPaletteRecord record{};
        LoadPalette(record, 30 + c.kind);
        EXPECT_EQ(record.count, 1);
        EXPECT_EQ(record.entries[0].rgbRed, c.want.rgbRed);
        EXPECT_EQ(record.entries[0].rgbGreen, c.want.rgbGreen);
        EXPECT_EQ(record.entries[0].rgbBlue, c.want.rgbBlue);
    }
}

TEST_F(PictureSourceTest, SixteenColourPaletteChangesOnlySixteenEntries) {
    for (bool be : {true, false}) {
        ScopedPictureLibrary scope(be);
        RGBQUAD colours[16];
        for (int i = 0; i < 16; ++i)
            colours[i] = RGBQUAD{BYTE(i), BYTE(2 * i), BYTE(3 * i), 0};
        scope.Library().Put(kPalType, 6000, WritePal(colours, 16, 1, be));
        TPaletteRecord record;
        // Fills the record as a full palette would have left it. Loading 16 colours must lower the
        // count to 16 yet keep entries 16 to 255, whose old value 7 is checked at both ends.
        for (RGBQUAD& q : record.entries)
            q = RGBQUAD{7, 7, 7, 7};
        record.count = 256;
        LoadPalette(record, 6000);
        EXPECT_EQ(record.count, 16);
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(record.entries[i].rgbBlue, i);
            EXPECT_EQ(record.entries[i].rgbRed, 3 * i);
        }
        EXPECT_EQ(record.entries[16].rgbBlue, 7);
        EXPECT_EQ(record.entries[255].rgbRed, 7);
    }
}

TEST_F(PictureSourceTest, DamagedPalettesAreRejected) {
    // All 300 entries are present, so the count itself has to be the reason for the refusal, not a
    // lack of data.
    std::vector<uint8_t> tooMany(18 + 3 * 300, 0);
    Put16(tooMany, 4, 300, true);
    Put16(tooMany, 6, 1, true);
    // Ten entries of three bytes need 30 bytes after the header, but only six follow.
    std::vector<uint8_t> short_(18 + 3 * 2, 0);
    Put16(short_, 4, 10, true);
    Put16(short_, 6, 1, true);
    Lib().Put(kPalType, 1, tooMany);
    Lib().Put(kPalType, 2, short_);
    Lib().Put(kPalType, 3, std::vector<uint8_t>(10, 0));
    TPaletteRecord record{};
    EXPECT_THROW(LoadPalette(record, 1), CResourceException);
    EXPECT_THROW(LoadPalette(record, 2), CResourceException);
    EXPECT_THROW(LoadPalette(record, 3), CResourceException);
    EXPECT_THROW(LoadPalette(record, 4), CResourceException); // absent
}

TEST_F(PictureSourceTest, PaletteOfUnknownKindConvertsNoEntries) {
    // The 0xAB filler would appear as a colour if the entry were converted under any of the four
    // known layouts.
    std::vector<uint8_t> bytes(18 + 3, 0xAB);
    Put16(bytes, 4, 1, true);
    Put16(bytes, 6, 9, true);
    Lib().Put(kPalType, 5, bytes);
    TPaletteRecord record{};
    LoadPalette(record, 5);
    // An unknown kind is no error: the count is still taken over, while the entry keeps the zero
    // it had before.
    EXPECT_EQ(record.count, 1);
    EXPECT_EQ(record.entries[0].rgbRed, 0);
    // A palette source without data is permitted and counts as empty.
    TPaletteSource none(nullptr);
    EXPECT_EQ(none.Count(), 0);
}

} // namespace
