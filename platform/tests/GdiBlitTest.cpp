// Bitmaps, blits, fills and clipping, checked pixel by pixel in memory.

#include "platform/gdi/Display.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Screen.h"
#include "platform/machine/SystemInfo.h"
#include "platform/user/Window.h"
#include "platform/user/WindowDC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// A BITMAPINFO with room for 256 table entries.
struct Info {
    // The vector starts out zeroed, so header fields the constructor leaves alone are 0, which for
    // biCompression means BI_RGB. A test that needs more sets it through get().
    std::vector<uint8_t> block = std::vector<uint8_t>(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    BITMAPINFO* get() { return reinterpret_cast<BITMAPINFO*>(block.data()); }
    // With DIB_PAL_COLORS the table after the header holds 16-bit palette indices instead of
    // RGBQUADs, in the same place.
    uint16_t* indices() { return reinterpret_cast<uint16_t*>(get()->bmiColors); }
    // A negative h goes straight into biHeight and marks the picture as top-down. The block
    // already exists here, because member initializers run before the constructor's body.
    Info(int w, int h, int bpp = 8) {
        BITMAPINFOHEADER& bh = get()->bmiHeader;
        bh.biSize = 40;
        bh.biWidth = w;
        bh.biHeight = h;
        bh.biPlanes = 1;
        bh.biBitCount = static_cast<WORD>(bpp);
    }
};

// Gives each test a realized palette of known colours and memory DCs whose pixels can be read as
// plain bytes. Section puts what it makes on two lists that TearDown empties; a test that makes
// its own DC or bitmap adds it there or deletes it itself.
class GdiBlitTest : public ::testing::Test {
protected:
    void SetUp() override {
        mObjects = platform::LiveGdiObjectCount();
        // The application palette: statics at the ends, distinct reserved colours between.
        std::vector<uint8_t> block(LogPaletteSize(256));
        auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
        lp->palNumEntries = 256;
        for (int i = 0; i < 256; ++i) {
            // Slots 0 to 9 and 246 to 255 take the 20 statics, the upper ones shifted by 236. In
            // between, entry i is (i, 255 - i, i / 2), so index 100 stands for RGB(100, 155, 50).
            lp->palPalEntry[i] = (i < 10 || i >= 246) ? platform::StaticColors()[static_cast<size_t>(i < 10 ? i : i - 236)]
                                                      : PALETTEENTRY{static_cast<BYTE>(i), static_cast<BYTE>(255 - i),
                                                                     static_cast<BYTE>(i / 2), PC_RESERVED};
            // The same colours are kept as RGBQUADs for colour tables. An RGBQUAD starts with blue
            // and a PALETTEENTRY with red, so the fields are named one by one.
            mColors[static_cast<size_t>(i)] =
                RGBQUAD{lp->palPalEntry[i].peBlue, lp->palPalEntry[i].peGreen, lp->palPalEntry[i].peRed, 0};
        }
        mPal = CreatePalette(lp);
        // Realizing once through a screen DC loads the colours into the system palette. They stay
        // there after the default palette is selected again and the DC released, so tests start
        // from a screen that already shows mPal's colours.
        HDC screen = GetDC(nullptr);
        SelectPalette(screen, mPal, FALSE);
        RealizePalette(screen);
        SelectPalette(screen, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
        ReleaseDC(nullptr, screen);
    }
    void TearDown() override {
        // The order matters: a bitmap that is still selected cannot be deleted, so the DCs go
        // first, then the bitmaps, then the palette. The counts are compared last.
        for (HDC dc : mDCs)
            DeleteDC(dc);
        for (HGDIOBJ o : mObjectsMade)
            EXPECT_TRUE(DeleteObject(o));
        EXPECT_TRUE(DeleteObject(mPal));
        EXPECT_EQ(platform::LiveGdiObjectCount(), mObjects) << "objects leaked";
        EXPECT_EQ(platform::LiveDCCount(), 0) << "DCs leaked";
    }

    // A memory DC with an 8-bit DIB section of w x h (negative h: top-down). usage RGB: the
    // application palette's colours; PAL: identity indices.
    HDC Section(int w, int h, UINT usage, uint8_t** bits, HBITMAP* bitmap = nullptr) {
        HDC dc = CreateCompatibleDC(nullptr);
        mDCs.push_back(dc);
        // The palette is selected before the section is made, because DIB_PAL_COLORS turns its
        // indices into colours through the palette of this DC.
        SelectPalette(dc, mPal, FALSE);
        Info info(w, h);
        for (int i = 0; i < 256; ++i) {
            if (usage == DIB_PAL_COLORS)
                info.indices()[i] = static_cast<uint16_t>(i);
            else
                info.get()->bmiColors[i] = mColors[static_cast<size_t>(i)];
        }
        void* p = nullptr;
        HBITMAP bm = CreateDIBSection(dc, info.get(), usage, &p, nullptr, 0);
        // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
        // function that returns a DC.
        EXPECT_NE(bm, nullptr);
        mObjectsMade.push_back(bm);
        SelectObject(dc, bm);
        *bits = static_cast<uint8_t*>(p);
        if (bitmap)
            *bitmap = bm;
        // The pixel memory belongs to the bitmap, so *bits stays valid until TearDown deletes it.
        // Callers free neither the DC nor the bitmap.
        return dc;
    }
    static uint8_t Pixel(const uint8_t* bits, int w, int h, int x, int y) {
        // Rows are padded to a multiple of 4 bytes: a width of 10 takes 12. In a bottom-up picture
        // of height 3, row y = 0 lies at stored row 2.
        const int stride = (w + 3) & ~3;
        return h < 0 ? bits[y * stride + x] : bits[(h - 1 - y) * stride + x];
    }
    static void Fill(uint8_t* bits, int w, int h, uint8_t v) {
        // Covers the padding bytes as well as the pixels; abs makes it work for a negative,
        // top-down height.
        std::memset(bits, v, static_cast<size_t>(((w + 3) & ~3) * std::abs(h)));
    }

    HPALETTE mPal = nullptr;
    RGBQUAD mColors[256];
    std::vector<HDC> mDCs;
    std::vector<HGDIOBJ> mObjectsMade;
    int mObjects = 0;
};

TEST_F(GdiBlitTest, DibSectionRowsFollowTheHeaderOrientation) {
    uint8_t* up;
    uint8_t* down;
    HDC a = Section(4, 3, DIB_RGB_COLORS, &up);
    HDC b = Section(4, -3, DIB_RGB_COLORS, &down);
    // RGB(20, 235, 10) is exactly entry 20, so the byte to look for is 20. In the bottom-up
    // section it lies at 2 * 4 + 1 = 9, in the top-down one at 1.
    SetPixel(a, 1, 0, RGB(20, 235, 10));
    SetPixel(b, 1, 0, RGB(20, 235, 10));
    EXPECT_EQ(up[2 * 4 + 1], 20) << "bottom-up: the top row is stored last";
    EXPECT_EQ(down[1], 20) << "top-down: the top row is stored first";
    BITMAP info;
    ASSERT_EQ(GetObject(GetCurrentObject(a, OBJ_BITMAP), sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 4);
    EXPECT_EQ(info.bmHeight, 3);
    EXPECT_EQ(info.bmBitsPixel, 8);
    // GetObject reports the very address that CreateDIBSection handed out, so either pointer
    // reaches the pixels.
    EXPECT_EQ(info.bmBits, up);
}

TEST_F(GdiBlitTest, DibSectionColourTablesInBothModes) {
    uint8_t* bits;
    HDC rgb = Section(4, 4, DIB_RGB_COLORS, &bits);
    // bits is overwritten here on purpose: this test looks at the colour tables and never at the
    // pixels.
    HDC pal = Section(4, 4, DIB_PAL_COLORS, &bits);
    RGBQUAD table[256];
    ASSERT_EQ(GetDIBColorTable(pal, 0, 256, table), 256u);
    EXPECT_EQ(table[100], mColors[100]) << "palette indices turn into the palette's colours";
    RGBQUAD red{0, 0, 255, 0};
    EXPECT_EQ(SetDIBColorTable(rgb, 12, 1, &red), 1u);
    ASSERT_EQ(GetDIBColorTable(rgb, 12, 1, table), 1u);
    EXPECT_EQ(table[0], red);
    // A start of 256 lies past the last entry of an 8-bit table, so nothing is set and the count
    // is 0.
    EXPECT_EQ(SetDIBColorTable(rgb, 256, 1, &red), 0u);
    Info bad(0, 4);
    // Starts as a non-null pointer so that the null found afterwards must have been written by the
    // failing call.
    void* p = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateDIBSection(rgb, bad.get(), DIB_RGB_COLORS, &p, nullptr, 0), nullptr);
    EXPECT_EQ(p, nullptr);
    // At 8 bits this would need 2^30 * 2^20 = 2^50 bytes. The size has to be refused, not cut down
    // to something that fits.
    Info huge(1 << 30, 1 << 20);
    EXPECT_EQ(CreateDIBSection(rgb, huge.get(), DIB_RGB_COLORS, &p, nullptr, 0), nullptr);
    // Palette indices without a DC have no palette to be looked up in, so the section is refused.
    Info palNoDc(4, 4);
    EXPECT_EQ(CreateDIBSection(nullptr, palNoDc.get(), DIB_PAL_COLORS, &p, nullptr, 0), nullptr);
}

// Indices pass straight through between matching tables, whatever the orientation.
// A row of INT32_MAX 8-bit pixels is wider than an int can count: refused, never wrapped.
TEST_F(GdiBlitTest, RowWidthsThatOverflowAreRefused) {
    uint8_t* bits;
    HDC dc = Section(4, 4, DIB_RGB_COLORS, &bits);
    // Rounding a row up to 4 bytes would compute INT32_MAX + 3, which no int can hold. The height
    // makes no difference, so one row, one top-down row and two rows are tried.
    for (int height : {1, -1, 2}) {
        Info wide(INT32_MAX, height);
        void* p = reinterpret_cast<void*>(1);
        EXPECT_EQ(CreateDIBSection(dc, wide.get(), DIB_RGB_COLORS, &p, nullptr, 0), nullptr) << height;
        EXPECT_EQ(p, nullptr);
        // Only 4 bytes stand behind this pointer. The call has to refuse the header before it
        // reads pixels by the stated width.
        uint8_t source[4] = {};
        EXPECT_EQ(StretchDIBits(dc, 0, 0, 1, 1, 0, 0, 1, 1, source, wide.get(), DIB_RGB_COLORS, SRCCOPY), GDI_ERROR) << height;
    }
    EXPECT_EQ(CreateBitmap(INT32_MAX, 1, 1, 8, nullptr), nullptr);
}

TEST_F(GdiBlitTest, BlitPassesIndicesThroughWhenTablesMatch) {
    // Both kinds of table end up with the same colours, once written directly and once looked up
    // through the palette, so the blit must treat them alike.
    for (UINT usage : {DIB_RGB_COLORS, DIB_PAL_COLORS}) {
        uint8_t* src;
        uint8_t* dst;
        HDC s = Section(16, 4, usage, &src);
        HDC d = Section(16, -4, DIB_RGB_COLORS, &dst);
        // The steps of 4 run from 0 to 252, so static and reserved indices are both covered.
        for (int i = 0; i < 16 * 4; ++i)
            src[i] = static_cast<uint8_t>(i * 4);
        ASSERT_TRUE(BitBlt(d, 0, 0, 16, 4, s, 0, 0, SRCCOPY));
        // The source is stored bottom-up and the target top-down. Pixel compares them by picture
        // position, since the raw bytes lie in a different row order.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(Pixel(dst, 16, -4, x, y), Pixel(src, 16, 4, x, y)) << usage << " " << x << "," << y;
    }
}

TEST_F(GdiBlitTest, BlitMapsToTheNearestIndexWhenTablesDiffer) {
    uint8_t* src;
    uint8_t* dst;
    HDC s = Section(2, 1, DIB_RGB_COLORS, &src);
    HDC d = Section(2, 1, DIB_RGB_COLORS, &dst);
    // Source index 50 now shows pure red; index 60 the colour of entry 70.
    RGBQUAD red{0, 0, 255, 0};
    // Only the source's table changes, so the two tables no longer match and each pixel must be
    // found by colour in the target's table. Index 50 becomes 249, where the static red is, and 60
    // becomes 70.
    SetDIBColorTable(s, 50, 1, &red);
    SetDIBColorTable(s, 60, 1, &mColors[70]);
    src[0] = 50;
    src[1] = 60;
    BitBlt(d, 0, 0, 2, 1, s, 0, 0, SRCCOPY);
    EXPECT_EQ(dst[0], 249) << "red is a static colour at 249";
    EXPECT_EQ(dst[1], 70);
}

TEST_F(GdiBlitTest, ScreenBlitGoesThroughTheSelectedPalette) {
    uint8_t* src;
    HDC s = Section(3, 1, DIB_RGB_COLORS, &src);
    src[0] = 100;
    src[1] = 200;
    src[2] = 255;
    HDC screen = GetDC(nullptr);
    // The default palette has only the static colours: reserved entries map to them.
    BitBlt(screen, 0, 0, 3, 1, s, 0, 0, SRCCOPY);
    const uint8_t mapped = platform::ScreenSurface().Get(0, 0);
    // Which static colour is nearest does not matter here, only that the result lies in one of the
    // two static blocks. White is itself static and stays at 255.
    EXPECT_TRUE(mapped < 10 || mapped >= 246) << int(mapped);
    EXPECT_EQ(platform::ScreenSurface().Get(2, 0), 255);
    // Once mPal is selected and realized, the section's colours and the DC's palette agree, so 100
    // and 200 reach the screen unchanged.
    SelectPalette(screen, mPal, FALSE);
    RealizePalette(screen);
    BitBlt(screen, 0, 0, 3, 1, s, 0, 0, SRCCOPY);
    EXPECT_EQ(platform::ScreenSurface().Get(0, 0), 100);
    EXPECT_EQ(platform::ScreenSurface().Get(1, 0), 200);
    // A fade to black does not change which indices a blit writes.
    std::vector<PALETTEENTRY> black(256, PALETTEENTRY{0, 0, 0, PC_RESERVED});
    // The palette is now black between the statics while the section keeps its colours. A search
    // among the shown colours could not find 150 again, so the result shows that the choice does
    // not depend on what is shown.
    AnimatePalette(mPal, 0, 256, black.data());
    src[0] = 150;
    BitBlt(screen, 0, 0, 3, 1, s, 0, 0, SRCCOPY);
    EXPECT_EQ(platform::ScreenSurface().Get(0, 0), 150);
    SelectPalette(screen, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    ReleaseDC(nullptr, screen);
}

// A 3 x 2 picture of 16, 24 or 32 bits: red, green, blue over white, black, yellow, given as the
// raw pixel values of its format (top row first).
struct DeepCase {
    const char* name;
    WORD bitCount;
    DWORD compression;
    // Red, green and blue, in that order; empty for BI_RGB, whose layout is fixed.
    std::vector<DWORD> masks;
    bool topDown;
    std::vector<uint32_t> values;
    // Lets GoogleTest print the case by its name instead of dumping its bytes.
    friend void PrintTo(const DeepCase& c, std::ostream* os) { *os << c.name; }
};

// The raw values of red, green, blue, white, black, yellow in each format.
const std::vector<uint32_t> k555 = {0x7C00, 0x03E0, 0x001F, 0x7FFF, 0, 0x7FE0};
// Five bits of red on top, six of green, five of blue. Yellow is red and green together: 0xF800 +
// 0x07E0 = 0xFFE0.
const std::vector<uint32_t> k565 = {0xF800, 0x07E0, 0x001F, 0xFFFF, 0, 0xFFE0};
const std::vector<uint32_t> k888 = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0, 0xFFFF00};
// The same colours as k888 with stray values in the unused top byte. 0xABFF0000 must still read as
// pure red.
const std::vector<uint32_t> k888TopByteSet = {0xABFF0000, 0x1200FF00, 0xFF0000FF, 0xFFFFFF, 0x01000000, 0xFFFF00};
// Here red sits in the lowest byte and blue in the third, so reading these values without the
// masks would swap the two.
const std::vector<uint32_t> kBlueFirst = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0, 0x00FFFF};

// Defined after the vectors above because objects of one source file are initialized in the order
// they are written, and these cases copy them.
const DeepCase kDeepCases[] = {
    {"SixteenBitsFiveFiveFive", 16, BI_RGB, {}, false, k555},
    {"SixteenBitsMasksFiveSixFive", 16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}, false, k565},
    {"TwentyFourBits", 24, BI_RGB, {}, false, k888},
    {"TwentyFourBitsTopDown", 24, BI_RGB, {}, true, k888},
    {"ThirtyTwoBitsIgnoringTheTopByte", 32, BI_RGB, {}, false, k888TopByteSet},
    {"ThirtyTwoBitsMasksBlueFirst", 32, BI_BITFIELDS, {0x0000FF, 0x00FF00, 0xFF0000}, false, kBlueFirst},
};

// The header, the masks in place of the colour table and the rows (bottom-up unless top-down).
struct DeepPicture {
    explicit DeepPicture(const DeepCase& c) : info(3, c.topDown ? -2 : 2, c.bitCount) {
        info.get()->bmiHeader.biCompression = c.compression;
        // With BI_BITFIELDS the three masks begin where a colour table would. For the other cases
        // the list is empty and nothing is copied.
        std::copy(c.masks.begin(), c.masks.end(), reinterpret_cast<DWORD*>(info.get()->bmiColors));
        // Rows are padded to 32 bits: three pixels of 16 bits give (48 + 31) / 32 * 4 = 8 bytes,
        // and three of 24 or 32 bits give 12.
        const size_t stride = (3u * c.bitCount + 31) / 32 * 4;
        bits.assign(2 * stride, 0);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                // The values are listed from the top row, so for a bottom-up picture row y goes to
                // stored row 1 - y.
                const size_t row = c.topDown ? static_cast<size_t>(y) : static_cast<size_t>(1 - y);
                const uint32_t v = c.values[static_cast<size_t>(3 * y + x)];
                // Each value is stored lowest byte first: 0x07E0 becomes E0 07.
                for (int b = 0; b < c.bitCount / 8; ++b)
                    bits[row * stride + static_cast<size_t>(x * c.bitCount / 8 + b)] = static_cast<uint8_t>(v >> (8 * b));
            }
    }
    Info info;
    std::vector<uint8_t> bits;
};

// GdiBlitTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in Test a second time.
class GdiDeepDibTest : public GdiBlitTest, public testing::WithParamInterface<DeepCase> {
protected:
    // A 3 x 2 top-down section whose first colours are black, red, green, blue, white, yellow.
    HDC Target(uint8_t** bits) {
        HDC dc = Section(3, -2, DIB_RGB_COLORS, bits);
        // RGBQUAD starts with blue, so {0, 0, 255, 0} is red. The six colours take indices 0 to 5,
        // which gives small and distinct expected values.
        const RGBQUAD table[6] = {{0, 0, 0, 0},   {0, 0, 255, 0},     {0, 255, 0, 0},
                                  {255, 0, 0, 0}, {255, 255, 255, 0}, {0, 255, 255, 0}};
        SetDIBColorTable(dc, 0, 6, table);
        // 9 marks pixels that a draw leaves alone; none of the expected colours has that index.
        Fill(*bits, 3, -2, 9);
        return dc;
    }
};

TEST_P(GdiDeepDibTest, EachPixelTakesTheIndexOfItsColour) {
    DeepPicture picture(GetParam());
    uint8_t* bits;
    HDC dc = Target(&bits);
    // The return value is the number of rows, 2.
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 3, 2, 0, 0, 3, 2, picture.bits.data(), picture.info.get(), DIB_RGB_COLORS, SRCCOPY), 2);
    // Rows are 4 bytes apart for 3 pixels, so bytes 3 and 7 are padding and are skipped. Red,
    // green, blue and white, black, yellow turn into 1, 2, 3 and 4, 0, 5.
    EXPECT_EQ(std::vector<uint8_t>({bits[0], bits[1], bits[2], bits[4], bits[5], bits[6]}),
              (std::vector<uint8_t>{1, 2, 3, 4, 0, 5}));
    // One pixel scaled up twice: the middle of the first stored row (black at the bottom, or
    // green at the top of a top-down picture).
    Fill(bits, 3, -2, 9);
    // The target is 2 x 2 in a picture 3 wide, so the third column must keep its 9.
    StretchDIBits(dc, 0, 0, 2, 2, 1, 0, 1, 1, picture.bits.data(), picture.info.get(), DIB_RGB_COLORS, SRCCOPY);
    const uint8_t v = GetParam().topDown ? 2 : 0;
    EXPECT_EQ(std::vector<uint8_t>({bits[0], bits[1], bits[2], bits[4], bits[5], bits[6]}),
              (std::vector<uint8_t>{v, v, 9, v, v, 9}));
}

// The generator's names become part of the test names, which is why the cases are named without
// spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Formats, GdiDeepDibTest, testing::ValuesIn(kDeepCases),
                         [](const testing::TestParamInfo<DeepCase>& info) { return std::string(info.param.name); });

// On the screen a deep pixel takes the palette's index of its colour; on a monochrome bitmap it is
// 1 exactly where it shows the background colour.
TEST_F(GdiBlitTest, DeepPixelsMatchTheScreensPaletteAndAMonochromeTargetsBackground) {
    DeepCase c{"", 24, BI_RGB, {}, false, {}};
    // RGB puts its first argument in the lowest byte. Passing blue first therefore gives the
    // 0xRRGGBB value that a 24-bit pixel stores with blue at the lowest address.
    for (int i : {100, 200, 30, 255, 60, 0})
        c.values.push_back(static_cast<uint32_t>(RGB(mColors[i].rgbBlue, mColors[i].rgbGreen, mColors[i].rgbRed)));
    DeepPicture picture(c);
    HDC screen = GetDC(nullptr);
    SelectPalette(screen, mPal, FALSE);
    RealizePalette(screen);
    ASSERT_EQ(StretchDIBits(screen, 0, 0, 3, 2, 0, 0, 3, 2, picture.bits.data(), picture.info.get(), DIB_RGB_COLORS, SRCCOPY), 2);
    EXPECT_EQ(platform::ScreenSurface().Get(0, 0), 100);
    EXPECT_EQ(platform::ScreenSurface().Get(1, 0), 200);
    // The fourth value starts the second row, so the static white shows up at (0, 1).
    EXPECT_EQ(platform::ScreenSurface().Get(0, 1), 255);
    SelectPalette(screen, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    ReleaseDC(nullptr, screen);

    HDC mono = CreateCompatibleDC(nullptr);
    mDCs.push_back(mono);
    HBITMAP bitmap = CreateBitmap(3, 2, 1, 1, nullptr);
    mObjectsMade.push_back(bitmap);
    SelectObject(mono, bitmap);
    // The background colour is that of entry 200, the second pixel of the top row. Just this pixel
    // becomes 1, which GetPixel reports as white; the others become 0 and read as black.
    SetBkColor(mono, RGB(mColors[200].rgbRed, mColors[200].rgbGreen, mColors[200].rgbBlue));
    StretchDIBits(mono, 0, 0, 3, 2, 0, 0, 3, 2, picture.bits.data(), picture.info.get(), DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(GetPixel(mono, 1, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(mono, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(mono, 2, 1), RGB(0, 0, 0));
}

// 3 x 2 run-length encoded pictures over the colours black, red, green, blue, white, yellow.
TEST_F(GdiBlitTest, RunLengthStreamsAreExpandedAndSkippedPixelsKeptAsTheyWere) {
    uint8_t* bits;
    HDC dc = Section(3, -2, DIB_RGB_COLORS, &bits);
    // In the first stream 0 3 4 0 5 0 is three literal pixels and a padding byte, 0 0 ends the
    // row, 1 1 draws one pixel of 1, 0 2 1 0 moves one to the right, 1 3 draws one of 3 and 0 1
    // ends. The top row is then 1, untouched, 3. In the last stream 0 2 2 1 moves two right and
    // one up, so its pixel lands at x = 2 of the top row.
    struct Stream {
        WORD bitCount;
        DWORD compression;
        std::vector<uint8_t> bytes;
        std::vector<uint8_t> expected; // top row first; 9 where the stream skips the pixel
    } streams[] = {
        // Bottom row a literal run; end of line; top row a run, a jump over one pixel, a run.
        {8, BI_RLE8, {0, 3, 4, 0, 5, 0, 0, 0, 1, 1, 0, 2, 1, 0, 1, 3, 0, 1}, {1, 9, 3, 4, 0, 5}},
        // The same at 4 bits: the high nibble first, a literal run of 3 padded to 2 bytes.
        {4, BI_RLE4, {0, 3, 0x40, 0x50, 0, 0, 2, 0x12, 1, 0x30, 0, 1}, {1, 2, 3, 4, 0, 5}},
        // A jump straight up from the bottom row's start, then the end mark: only one pixel.
        {8, BI_RLE8, {0, 2, 2, 1, 1, 3, 0, 1}, {9, 9, 3, 9, 9, 9}},
    };
    for (const Stream& stream : streams) {
        SCOPED_TRACE(testing::PrintToString(stream.bytes));
        Info info(3, 2, stream.bitCount);
        info.get()->bmiHeader.biCompression = stream.compression;
        // A compressed picture's size cannot be worked out from width and height, so the header
        // has to state it.
        info.get()->bmiHeader.biSizeImage = static_cast<DWORD>(stream.bytes.size());
        info.get()->bmiHeader.biClrUsed = 6;
        const RGBQUAD table[6] = {{0, 0, 0, 0},   {0, 0, 255, 0},     {0, 255, 0, 0},
                                  {255, 0, 0, 0}, {255, 255, 255, 0}, {0, 255, 255, 0}};
        std::memcpy(static_cast<void*>(info.get()->bmiColors), table, sizeof table);
        // The target gets the same table as the stream, so the indices written equal those in the
        // stream and can be compared directly.
        SetDIBColorTable(dc, 0, 6, table);
        Fill(bits, 3, -2, 9);
        // Both rows count in the result, even where the stream skips pixels.
        EXPECT_EQ(StretchDIBits(dc, 0, 0, 3, 2, 0, 0, 3, 2, stream.bytes.data(), info.get(), DIB_RGB_COLORS, SRCCOPY), 2);
        EXPECT_EQ(std::vector<uint8_t>({bits[0], bits[1], bits[2], bits[4], bits[5], bits[6]}), stream.expected);
    }
}

// Damaged streams and masks draw nothing; a stream is read no further than biSizeImage.
TEST_F(GdiBlitTest, DamagedStreamsAndMasksDrawNothing) {
    uint8_t* bits;
    HDC dc = Section(3, -2, DIB_RGB_COLORS, &bits);
    // A valid stream for two rows: one pixel, end of row, one pixel, end mark. The cases built on
    // it each fail for the one thing they change around it.
    const std::vector<uint8_t> sound = {1, 1, 0, 0, 1, 2, 0, 1};
    // A few cases worked out: 4 1 is a run of four in a row of three. Two row ends lead to a third
    // row that a picture of height 2 does not have. A size of 6 cuts the end mark off the 8-byte
    // stream. The mask 0xF00F has set bits at both ends with a gap between them, and 0x1F0000 lies
    // wholly above bit 15.
    struct Damaged {
        const char* name;
        WORD bitCount;
        DWORD compression;
        LONG height;
        std::vector<uint8_t> bytes;
        DWORD sizeImage; // 0: the bytes' size
        std::vector<DWORD> masks;
    } cases[] = {
        {"EndMarkPastBiSizeImage", 8, BI_RLE8, 2, sound, 6, {}},
        {"RunPastTheRowEnd", 8, BI_RLE8, 2, {4, 1, 0, 1}, 0, {}},
        {"LiteralRunPastTheTopRow", 8, BI_RLE8, 2, {0, 0, 0, 0, 0, 3, 1, 2, 3, 0, 0, 1}, 0, {}},
        {"NoEndMark", 8, BI_RLE8, 2, {1, 1, 0, 0}, 0, {}},
        {"TopDownStream", 8, BI_RLE8, -2, sound, 0, {}},
        {"RunLengthFourAtEightBits", 8, BI_RLE4, 2, sound, 0, {}},
        {"MasksAtTwentyFourBits", 24, BI_BITFIELDS, 2, std::vector<uint8_t>(24), 0, {0xFF0000, 0xFF00, 0xFF}},
        {"MaskWithAHole", 16, BI_BITFIELDS, 2, std::vector<uint8_t>(16), 0, {0xF00F, 0x07E0, 0x0010}},
        {"MaskPastSixteenBits", 16, BI_BITFIELDS, 2, std::vector<uint8_t>(16), 0, {0x1F0000, 0x07E0, 0x001F}},
    };
    for (const Damaged& c : cases) {
        SCOPED_TRACE(c.name);
        Info info(3, c.height, c.bitCount);
        info.get()->bmiHeader.biCompression = c.compression;
        info.get()->bmiHeader.biSizeImage = c.sizeImage ? c.sizeImage : static_cast<DWORD>(c.bytes.size());
        std::copy(c.masks.begin(), c.masks.end(), reinterpret_cast<DWORD*>(info.get()->bmiColors));
        Fill(bits, 3, -2, 9);
        EXPECT_EQ(StretchDIBits(dc, 0, 0, 3, 2, 0, 0, 3, 2, c.bytes.data(), info.get(), DIB_RGB_COLORS, SRCCOPY), GDI_ERROR);
        // All eight bytes, padding included, must still be 9. Some streams begin with valid
        // pixels, so a decoder that drew while it was still reading would leave traces here.
        EXPECT_EQ(std::vector<uint8_t>(bits, bits + 8), std::vector<uint8_t>(8, 9));
    }
}

// The palette takes a new screen's colours by animation, without a new realization; the
// section's table is given those colours; a fade to black and a repaint while dark follow.
TEST_F(GdiBlitTest, ARepaintWhileDarkKeepsIndicesAfterThePaletteWasAnimatedToNewColours) {
    std::vector<PALETTEENTRY> next(256), black(256, PALETTEENTRY{0, 0, 0, PC_RESERVED});
    // Starts from the palette's current entries, so the statics at both ends stay as they are and
    // only 10 to 245 are replaced. Entry 150, for one, becomes (105, 50, 150).
    GetPaletteEntries(mPal, 0, 256, next.data());
    RGBQUAD table[256];
    for (int i = 10; i < 246; ++i)
        next[static_cast<size_t>(i)] =
            PALETTEENTRY{static_cast<BYTE>(255 - i), static_cast<BYTE>(i / 3), static_cast<BYTE>(i), PC_RESERVED};
    for (int i = 0; i < 256; ++i) {
        const PALETTEENTRY& e = next[static_cast<size_t>(i)];
        table[i] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
    }
    struct Case {
        const char* name;
        bool paletteInDC;
    } cases[] = {{"palette selected in the section's DC", true}, {"only the foreground palette", false}};
    for (const Case& c : cases) {
        // Repeated in each round because the one before leaves the palette black, and the section
        // must be made while the new colours are in place.
        AnimatePalette(mPal, 0, 256, next.data());
        uint8_t* bits;
        HDC s = Section(16, 16, DIB_PAL_COLORS, &bits);
        if (!c.paletteInDC)
            SelectPalette(s, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
        // The table is set by hand, as the palette's colours changed by animation only. These are
        // the colours the later blit has to recognize.
        ASSERT_EQ(SetDIBColorTable(s, 0, 256, table), 256u);
        // Pixel (x, y) gets index y * 16 + x, so each of the 256 indices occurs once. The section
        // is bottom-up, which is why y is turned round.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                bits[(15 - y) * 16 + x] = static_cast<uint8_t>(y * 16 + x);
        // The fade comes before the blit. A match against the colours now shown would find black
        // for the middle entries, so correct indices must come from the colours the palette had
        // before.
        AnimatePalette(mPal, 0, 256, black.data());
        HDC screen = GetDC(nullptr);
        SelectPalette(screen, mPal, FALSE);
        platform::ScreenSurface().Fill(0);
        BitBlt(screen, 0, 0, 16, 16, s, 0, 0, SRCCOPY);
        // Wrong pixels are counted, so a failure gives one number with the case's name instead of
        // up to 256 messages.
        int wrong = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                wrong += platform::ScreenSurface().Get(x, y) != y * 16 + x;
        EXPECT_EQ(wrong, 0) << c.name;
        SelectPalette(screen, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
        ReleaseDC(nullptr, screen);
    }
    // A table that never held the palette's colours is still matched by colour.
    uint8_t* bits;
    HDC other = Section(1, 1, DIB_RGB_COLORS, &bits);
    // (77, 77, 77) is not a colour that entry 120 has had here, neither (120, 135, 60) nor (135,
    // 40, 120). Index 120 may therefore not pass straight through.
    RGBQUAD grey{77, 77, 77, 0};
    SetDIBColorTable(other, 120, 1, &grey);
    bits[0] = 120;
    HDC screen = GetDC(nullptr);
    SelectPalette(screen, mPal, FALSE);
    BitBlt(screen, 0, 0, 1, 1, other, 0, 0, SRCCOPY);
    EXPECT_NE(platform::ScreenSurface().Get(0, 0), 120);
    SelectPalette(screen, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    ReleaseDC(nullptr, screen);
}

TEST_F(GdiBlitTest, StretchDIBitsReadsBottomUpSourcesFromTheBottomAndPassesPaletteIndices) {
    const int w = 4, h = 4, stride = 4;
    std::vector<uint8_t> bits(stride * h);
    // Stored row 3 is the top one and holds 20 to 23; stored row 0 is the bottom one and holds 50
    // to 53. By picture position the value is thus 20 + 10 * y + x.
    for (int row = 0; row < h; ++row) // stored row 0 is the picture's bottom row
        for (int x = 0; x < w; ++x)
            bits[static_cast<size_t>(row * stride + x)] = static_cast<uint8_t>(20 + (h - 1 - row) * 10 + x);
    Info info(w, h);
    for (int i = 0; i < 256; ++i)
        info.indices()[i] = static_cast<uint16_t>(i);
    uint8_t* dst;
    HDC d = Section(4, -4, DIB_RGB_COLORS, &dst);
    Fill(dst, 4, -4, 0);
    // The whole picture.
    EXPECT_EQ(StretchDIBits(d, 0, 0, 4, 4, 0, 0, 4, 4, bits.data(), info.get(), DIB_PAL_COLORS, SRCCOPY), 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(dst[y * 4 + x], 20 + y * 10 + x);
    // ySrc 0 with two rows names the bottom two rows of the picture.
    Fill(dst, 4, -4, 0);
    // For a bottom-up source ySrc counts from the bottom, so two rows from 0 are picture rows 2
    // and 3: 20 + 2 * 10 = 40 comes first, then 50.
    StretchDIBits(d, 0, 0, 4, 2, 0, 0, 4, 2, bits.data(), info.get(), DIB_PAL_COLORS, SRCCOPY);
    EXPECT_EQ(dst[0], 40);
    EXPECT_EQ(dst[4], 50);
    // Scaled up twice: every source pixel becomes a 2x2 block.
    uint8_t* big;
    HDC b = Section(8, -8, DIB_RGB_COLORS, &big);
    StretchDIBits(b, 0, 0, 8, 8, 0, 0, 4, 4, bits.data(), info.get(), DIB_PAL_COLORS, SRCCOPY);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(big[y * 8 + x], 20 + (y / 2) * 10 + x / 2) << x << "," << y;
    // Without source bits the call reports GDI_ERROR.
    EXPECT_EQ(StretchDIBits(d, 0, 0, 4, 4, 0, 0, 4, 4, nullptr, info.get(), DIB_PAL_COLORS, SRCCOPY), GDI_ERROR);
}

TEST_F(GdiBlitTest, StretchBltShrinksAndMirrors) {
    uint8_t* src;
    uint8_t* dst;
    HDC s = Section(8, -2, DIB_RGB_COLORS, &src);
    HDC d = Section(4, -2, DIB_RGB_COLORS, &dst);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 8; ++x)
            src[y * 8 + x] = static_cast<uint8_t>(10 + y * 100 + x);
    // Halving the width keeps every second pixel and drops the one after it: 10 to 17 becomes 10,
    // 12, 14, 16. The values are indices, so averaging neighbours would give unrelated colours.
    StretchBlt(d, 0, 0, 4, 2, s, 0, 0, 8, 2, SRCCOPY);
    EXPECT_EQ((std::vector<uint8_t>(dst, dst + 4)), (std::vector<uint8_t>{10, 12, 14, 16}));
    // The target starts at x = 4 and runs left, so the source 10, 11, 12, 13 arrives as 13, 12,
    // 11, 10.
    StretchBlt(d, 4, 0, -4, 1, s, 0, 0, 4, 1, SRCCOPY); // negative width: mirrored into 0..3
    EXPECT_EQ((std::vector<uint8_t>(dst, dst + 4)), (std::vector<uint8_t>{13, 12, 11, 10}));
}

TEST_F(GdiBlitTest, CopiesWithinOneBitmapOverlapSafely) {
    uint8_t* bits;
    HDC d = Section(8, -4, DIB_RGB_COLORS, &bits);
    for (int i = 0; i < 32; ++i)
        bits[i] = static_cast<uint8_t>(20 + i);
    // The expected values come from this copy, because source and target are the same memory and
    // the blit overwrites its own input.
    std::vector<uint8_t> before(bits, bits + 32);
    // A plain copy from left to right would read pixels it had just written and smear the first
    // one across the row.
    BitBlt(d, 1, 0, 7, 4, d, 0, 0, SRCCOPY); // one pixel right
    for (int y = 0; y < 4; ++y)
        for (int x = 1; x < 8; ++x)
            ASSERT_EQ(bits[y * 8 + x], before[static_cast<size_t>(y * 8 + x - 1)]) << x << "," << y;
    // The original pixels go back so that the vertical copy is judged on its own. There the danger
    // is the row order: copying from the top down would repeat the first row.
    std::memcpy(bits, before.data(), 32);
    BitBlt(d, 0, 1, 8, 3, d, 0, 0, SRCCOPY); // one row down
    for (int y = 1; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(bits[y * 8 + x], before[static_cast<size_t>((y - 1) * 8 + x)]) << x << "," << y;
}

TEST(GdiMulDivTest, RoundsAndRefuses) {
    // Halves round away from zero: 5 / 2 gives 3 and -5 / 2 gives -3. The answer is -1 for a
    // divisor of 0 and for a result that does not fit, such as 2^30 * 4 / 2 = 2^31. In the last
    // case the product, 10^10, is beyond 32 bits but the result fits, so the product has to be
    // computed wider.
    struct Case {
        int a, b, c, expected;
    } cases[] = {{10, 1, 3, 3},  {10, 2, 3, 7},       {-10, 2, 3, -7}, {5, 1, 2, 3},
                 {-5, 1, 2, -3}, {1 << 30, 4, 2, -1}, {7, 3, 0, -1},   {100000, 100000, 100000, 100000}};
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

TEST_F(GdiBlitTest, FillsAndPatternOperations) {
    uint8_t* bits;
    HDC d = Section(8, -8, DIB_RGB_COLORS, &bits);
    Fill(bits, 8, -8, 0);
    HBRUSH brush = CreateSolidBrush(RGB(100, 155, 50)); // exactly entry 100
    // The right and bottom edges are not part of a rectangle, so this one covers x 2 to 4 and y 2
    // to 3.
    RECT r{2, 2, 5, 4};
    EXPECT_TRUE(FillRect(d, &r, brush));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(bits[y * 8 + x], (x >= 2 && x < 5 && y >= 2 && y < 4) ? 100 : 0) << x << "," << y;
    SelectObject(d, brush);
    PatBlt(d, 0, 0, 1, 1, PATCOPY);
    EXPECT_EQ(bits[0], 100);
    // The inversion works on the bits of the index, not on the colour: 100 becomes 255 - 100 =
    // 155.
    PatBlt(d, 0, 0, 1, 1, DSTINVERT);
    EXPECT_EQ(bits[0], 155);
    PatBlt(d, 1, 0, 1, 1, WHITENESS);
    EXPECT_EQ(bits[1], 255);
    PatBlt(d, 1, 0, 1, 1, BLACKNESS);
    EXPECT_EQ(bits[1], 0);
    // PatBlt has no source DC, so a raster operation that needs one is refused.
    EXPECT_FALSE(PatBlt(d, 0, 0, 1, 1, SRCCOPY)) << "a source operation needs a source";
    // Takes the brush out of the DC before it is deleted below.
    SelectObject(d, GetStockObject(WHITE_BRUSH));
    // A palette-index colour reaches the target through the DC's palette.
    HBRUSH indexed = CreateSolidBrush(PALETTEINDEX(123));
    RECT one{7, 7, 8, 8};
    FillRect(d, &one, indexed);
    // The rectangle is the last pixel of an 8 x 8 picture: 7 * 8 + 7 = 63.
    EXPECT_EQ(bits[63], 123);
    DeleteObject(indexed);
    DeleteObject(brush);
}

// The palette takes new colours by animation, without a new realization: a brush of one of
// them fills with its index; after a fade to black the same brush still picks that index.
TEST_F(GdiBlitTest, ScreenFillsFindColoursThePaletteTookByAnimation) {
    std::vector<PALETTEENTRY> next(256), black(256, PALETTEENTRY{0, 0, 0, PC_RESERVED});
    GetPaletteEntries(mPal, 0, 256, next.data());
    for (int i = 10; i < 246; ++i)
        next[static_cast<size_t>(i)] =
            PALETTEENTRY{static_cast<BYTE>(255 - i), static_cast<BYTE>(i / 3), static_cast<BYTE>(i), PC_RESERVED};
    // Animation changes the palette's own entries and the screen at once. No RealizePalette
    // follows in this test, so the fills below have to cope with colours that were never realized.
    AnimatePalette(mPal, 0, 256, next.data());
    HDC screen = GetDC(nullptr);
    SelectPalette(screen, mPal, FALSE);
    const PALETTEENTRY& e = next[150];
    // Entry 150 is now (105, 50, 150), and the fill must find it under that colour.
    HBRUSH brush = CreateSolidBrush(RGB(e.peRed, e.peGreen, e.peBlue));
    RECT r{0, 0, 2, 1};
    FillRect(screen, &r, brush);
    EXPECT_EQ(platform::ScreenSurface().Get(0, 0), 150);
    // Entry 100 had this colour when SetUp realized the palette, and it is now (155, 33, 100).
    // Both the realized and the animated colours therefore lead to an index.
    HBRUSH old = CreateSolidBrush(RGB(100, 155, 50)); // entry 100 as realized, no longer shown
    RECT second{2, 0, 3, 1};
    FillRect(screen, &second, old);
    EXPECT_EQ(platform::ScreenSurface().Get(2, 0), 100) << "the realized colours still count";
    AnimatePalette(mPal, 0, 256, black.data());
    // Clears the earlier result, so the 100 read next must come from the fill made after the fade.
    platform::ScreenSurface().Fill(0);
    FillRect(screen, &second, old);
    EXPECT_EQ(platform::ScreenSurface().Get(2, 0), 100) << "a fade changes no choice";
    DeleteObject(brush);
    DeleteObject(old);
    SelectPalette(screen, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    ReleaseDC(nullptr, screen);
}

TEST_F(GdiBlitTest, ClippingByRegionsAndViewportOrigin) {
    uint8_t* bits;
    HDC d = Section(10, -10, DIB_RGB_COLORS, &bits);
    Fill(bits, 10, -10, 0);
    HBRUSH brush = CreateSolidBrush(RGB(255, 255, 255));
    // Clip to two rectangles (device coordinates), then move the origin.
    HRGN a = CreateRectRgn(0, 0, 4, 4);
    HRGN b = CreateRectRgn(6, 6, 10, 10);
    // The target region is also one of the sources, so a ends up holding both rectangles. Being
    // two separate parts, it is reported as COMPLEXREGION.
    CombineRgn(a, a, b, RGN_OR);
    EXPECT_EQ(SelectClipRgn(d, a), COMPLEXREGION);
    // The regions can go at once: the DC's clipping below still works without them.
    DeleteObject(a);
    DeleteObject(b);
    // Moving the origin shifts logical coordinates only. The clip region was given in device
    // coordinates and stays where it is.
    SetViewportOrgEx(d, 2, 2, nullptr);
    RECT all{-2, -2, 8, 8}; // the whole bitmap in logical coordinates
    FillRect(d, &all, brush);
    // ExcludeClipRect takes logical coordinates, so this removes device pixel (2, 2). The fill
    // came first, so that pixel is still white in the loop below.
    ExcludeClipRect(d, 0, 0, 1, 1); // device (2, 2)
    RECT box;
    EXPECT_EQ(GetClipBox(d, &box), COMPLEXREGION);
    // The box spans both parts, device 0 to 10, and is given in logical coordinates, hence the
    // shift by -2.
    EXPECT_EQ(box, (RECT{-2, -2, 8, 8}));
    EXPECT_TRUE(PtVisible(d, -2, -2));
    EXPECT_FALSE(PtVisible(d, 0, 0));
    EXPECT_FALSE(PtVisible(d, 3, 3)); // device (5, 5): between the two parts
    // Device 4 to 6: the first part ends before 4 and the second begins at 6, so nothing of the
    // rectangle is visible.
    RECT between{2, 2, 4, 4};
    EXPECT_FALSE(RectVisible(d, &between));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool inside = (x < 4 && y < 4) || (x >= 6 && y >= 6);
            ASSERT_EQ(Pixel(bits, 10, -10, x, y), inside ? 255 : 0) << x << "," << y;
        }
    // Back to no clipping; the origin stays.
    Fill(bits, 10, -10, 0);
    SelectClipRgn(d, nullptr);
    // With no region left, the clip becomes logical (0, 0) to (2, 2). The kept origin moves it to
    // device 2 and 3, which makes four pixels starting at (2, 2).
    IntersectClipRect(d, 0, 0, 2, 2);
    FillRect(d, &all, brush);
    int painted = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            painted += Pixel(bits, 10, -10, x, y) == 255;
    EXPECT_EQ(painted, 4);
    EXPECT_EQ(Pixel(bits, 10, -10, 2, 2), 255);
    DeleteObject(brush);
}

TEST_F(GdiBlitTest, SaveAndRestoreBringBackClipOriginAndColours) {
    uint8_t* bits;
    HDC d = Section(4, 4, DIB_RGB_COLORS, &bits);
    // SaveDC returns the level it stored, counting from 1. That number can be handed to RestoreDC
    // later to undo everything since.
    const int level = SaveDC(d);
    EXPECT_EQ(level, 1);
    SetViewportOrgEx(d, 5, 6, nullptr);
    IntersectClipRect(d, 0, 0, 1, 1);
    SetTextColor(d, RGB(1, 2, 3));
    // The second save comes after the origin, clip and text colour were changed and before the
    // background mode is. Restoring it must therefore undo the mode alone.
    SaveDC(d);
    SetBkMode(d, TRANSPARENT);
    // -1 means the most recently saved state. The call two steps further names the level instead
    // and goes back to the first save.
    EXPECT_TRUE(RestoreDC(d, -1));
    EXPECT_EQ(GetBkMode(d), OPAQUE);
    EXPECT_EQ(GetTextColor(d), RGB(1, 2, 3));
    EXPECT_TRUE(RestoreDC(d, level));
    POINT org;
    GetViewportOrgEx(d, &org);
    EXPECT_EQ(org, (POINT{0, 0}));
    RECT box;
    EXPECT_EQ(GetClipBox(d, &box), SIMPLEREGION);
    // With the clip undone the box is the whole 4 x 4 bitmap again, measured from an origin back
    // at (0, 0).
    EXPECT_EQ(box, (RECT{0, 0, 4, 4}));
    EXPECT_FALSE(RestoreDC(d, 1)) << "nothing left to restore";
}

TEST_F(GdiBlitTest, MonochromeBitmapsConvertByBackgroundAndTextColours) {
    HDC mono = CreateCompatibleDC(nullptr);
    mDCs.push_back(mono);
    HBITMAP bm = CreateBitmap(16, 2, 1, 1, nullptr);
    mObjectsMade.push_back(bm);
    SelectObject(mono, bm);
    BITMAP info;
    GetObject(bm, sizeof info, &info);
    // 16 pixels at one bit each fill exactly two bytes per row.
    EXPECT_EQ(info.bmWidthBytes, 2);
    EXPECT_EQ(info.bmBitsPixel, 1);
    // Colour to mono: pixels of the background colour become 1.
    uint8_t* src;
    HDC s = Section(16, -2, DIB_RGB_COLORS, &src);
    Fill(src, 16, -2, 0);
    src[0] = 255;
    src[9] = 255;
    // The target's background colour decides which source pixels become 1, so it has to be set
    // before the blit.
    SetBkColor(mono, RGB(255, 255, 255));
    BitBlt(mono, 0, 0, 16, 2, s, 0, 0, SRCCOPY);
    uint8_t raw[4];
    ASSERT_EQ(GetBitmapBits(bm, 4, raw), 4);
    // The leftmost pixel is the highest bit of its byte: pixel 0 gives 0x80, and pixel 9, the
    // second of the next byte, gives 0x40. raw[2] starts the second row, which has no white pixel.
    EXPECT_EQ(raw[0], 0x80);
    EXPECT_EQ(raw[1], 0x40);
    EXPECT_EQ(raw[2], 0);
    // Mono to colour: 0 bits in the text colour, 1 bits in the background colour.
    uint8_t* dst;
    HDC d = Section(16, -2, DIB_RGB_COLORS, &dst);
    // In this direction the colours come from the colour DC that is drawn on. Pixels 0 and 9 are 1
    // bits and take the black background, and pixel 1 is a 0 bit and takes the text colour, index
    // 100.
    SetTextColor(d, RGB(100, 155, 50));
    SetBkColor(d, RGB(0, 0, 0));
    BitBlt(d, 0, 0, 16, 1, mono, 0, 0, SRCCOPY);
    EXPECT_EQ(dst[0], 0);
    EXPECT_EQ(dst[1], 100);
    EXPECT_EQ(dst[9], 0);
    // A bitmap compatible with a memory DC that holds the default monochrome bitmap is monochrome.
    HDC fresh = CreateCompatibleDC(nullptr);
    mDCs.push_back(fresh);
    HBITMAP compat = CreateCompatibleBitmap(fresh, 4, 4);
    GetObject(compat, sizeof info, &info);
    EXPECT_EQ(info.bmBitsPixel, 1);
    // Never selected into a DC, so it can be deleted here and does not have to go on the fixture's
    // list.
    DeleteObject(compat);
}

TEST_F(GdiBlitTest, ABitmapLivesInOneDCAtATimeAndIsNotDeletedWhileSelected) {
    uint8_t* bits;
    HBITMAP bm;
    HDC a = Section(4, 4, DIB_RGB_COLORS, &bits, &bm);
    HDC b = CreateCompatibleDC(nullptr);
    mDCs.push_back(b);
    // The refusal leaves both DCs as they were: bm stays in a, which is also why deleting it fails
    // next.
    EXPECT_EQ(SelectObject(b, bm), nullptr) << "already selected in another DC";
    EXPECT_FALSE(DeleteObject(bm));
    HBITMAP spare = CreateBitmap(1, 1, 1, 1, nullptr);
    mObjectsMade.push_back(spare);
    // Selecting another bitmap is what sets bm free, and the call returns it as the previous one.
    // After that b may take it, and a is refused in its turn.
    EXPECT_EQ(SelectObject(a, spare), bm);
    EXPECT_NE(SelectObject(b, bm), nullptr);
    EXPECT_EQ(GetCurrentObject(b, OBJ_BITMAP), bm);
    EXPECT_EQ(SelectObject(a, bm), nullptr);
}

TEST_F(GdiBlitTest, WindowDCDrawsIntoTheScreenInsideTheWindow) {
    WNDCLASS wc;
    wc.lpszClassName = "GdiBlitTestWindow";
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); };
    ASSERT_NE(RegisterClass(&wc), 0);
    // The window covers screen x 100 to 139 and y 50 to 79; the pixels checked lie on its corners
    // and just outside.
    HWND top = CreateWindow("GdiBlitTestWindow", "", WS_POPUP | WS_VISIBLE, 100, 50, 40, 30, nullptr, 0, nullptr);
    ASSERT_NE(top, nullptr);
    HDC dc = GetDC(top);
    HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
    // Far larger than the window on all sides, so the edges found on the screen come from the
    // clipping and not from the rectangle.
    RECT everything{-1000, -1000, 1000, 1000};
    FillRect(dc, &everything, brush);
    auto& screen = platform::ScreenSurface();
    EXPECT_EQ(screen.Get(100, 50), 249);
    EXPECT_EQ(screen.Get(139, 79), 249);
    EXPECT_EQ(screen.Get(140, 50), 0);
    EXPECT_EQ(screen.Get(99, 50), 0);
    EXPECT_EQ(screen.Get(100, 80), 0);
    RECT box;
    GetClipBox(dc, &box);
    EXPECT_EQ(box, (RECT{0, 0, 40, 30}));
    ReleaseDC(top, dc);
    // BeginPaint clips to what was invalidated.
    screen.Fill(0);
    // Drops what is still waiting to be painted from the window's creation, so the update region
    // holds just the part invalidated next.
    ValidateRect(top, nullptr);
    RECT part{5, 5, 10, 10};
    InvalidateRect(top, &part, FALSE);
    PAINTSTRUCT ps;
    HDC paint = BeginPaint(top, &ps);
    EXPECT_EQ(ps.rcPaint, part);
    FillRect(paint, &everything, brush);
    EndPaint(top, &ps);
    // The part starts at (5, 5) in the window, which is screen (105, 55). Its right edge at 10 is
    // not included, so 110 stays untouched.
    EXPECT_EQ(screen.Get(105, 55), 249);
    EXPECT_EQ(screen.Get(104, 55), 0);
    EXPECT_EQ(screen.Get(110, 55), 0);
    DeleteObject(brush);
    DestroyWindow(top);
}

TEST_F(GdiBlitTest, ChildWindowsDrawInsideTheirParentAndClipChildrenKeepsThemApart) {
    WNDCLASS wc;
    wc.lpszClassName = "GdiBlitTestPane";
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); };
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND frame =
        CreateWindow("GdiBlitTestPane", "", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 10, 10, 100, 100, nullptr, 0, nullptr);
    // Placed at (80, 20) in a frame at (10, 10), the child starts at screen (90, 30). It would
    // reach x = 139, but the frame ends at 109.
    HWND view = CreateWindow("GdiBlitTestPane", "", WS_CHILD | WS_VISIBLE, 80, 20, 50, 30, frame, 1, nullptr);
    ASSERT_NE(view, nullptr);
    auto& screen = platform::ScreenSurface();
    screen.Fill(0);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    RECT everything{-1000, -1000, 1000, 1000};
    HDC dc = GetDC(frame);
    // The frame has WS_CLIPCHILDREN, so this fill leaves the child's area at the 0 from the
    // clearing above, although the rectangle covers it.
    FillRect(dc, &everything, red);
    ReleaseDC(frame, dc);
    EXPECT_EQ(screen.Get(10, 10), 249);
    EXPECT_EQ(screen.Get(95, 35), 0) << "the child's area is left alone";
    dc = GetDC(view);
    FillRect(dc, &everything, blue);
    ReleaseDC(view, dc);
    // Pure blue is the static colour at 252. The child's last visible pixel is (109, 59), and
    // column 89 next to it keeps the frame's red.
    EXPECT_EQ(screen.Get(90, 30), 252);
    EXPECT_EQ(screen.Get(109, 59), 252);
    EXPECT_EQ(screen.Get(110, 30), 0) << "cut at the parent's right edge";
    EXPECT_EQ(screen.Get(89, 30), 249);
    DeleteObject(red);
    DeleteObject(blue);
    // Destroying the frame also destroys its child, so view needs no call of its own.
    DestroyWindow(frame);
}

} // namespace
