// Bitmap headers, colour tables and the application palette's construction.

#include "engine/foundation/ColorTable.h"

#include "engine/foundation/Dib.h"
#include "platform/gdi/Display.h"
#include "platform/gdi/Screen.h"
#include "platform/machine/SystemInfo.h"
#include "platform/user/WindowDC.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Memory for a bitmap header and its colour table: ten 32-bit words are the 40 header bytes, and
// 256 more hold the colours. Using words keeps the block aligned for BITMAPINFO. The table can be
// viewed as 4-byte colours or as 16-bit palette indices, both over the same bytes.
struct InfoBlock {
    std::vector<uint32_t> words = std::vector<uint32_t>(10 + 256);
    BITMAPINFO* get() { return reinterpret_cast<BITMAPINFO*>(words.data()); }
    uint16_t* indices() { return reinterpret_cast<uint16_t*>(get()->bmiColors); }
    explicit InfoBlock(int depth = 8) { InitDibHeader(get(), TExtent(4, 4), depth); }
};

class ColorTableTest : public ::testing::Test {
protected:
    // RGBQUAD stores blue first, so entry 100 is blue 50, green 155, red 100. Red equals the
    // index, which makes all 256 colours different and lets a nearest-colour search find one exact
    // match.
    void SetUp() override {
        for (int i = 0; i < 256; ++i)
            mQuads[i] = RGBQUAD{static_cast<BYTE>(i / 2), static_cast<BYTE>(255 - i), static_cast<BYTE>(i), 0};
    }
    RGBQUAD mQuads[256];
};

TEST_F(ColorTableTest, HeaderAndColourCounts) {
    InfoBlock b;
    InitDibHeader(b.get(), TExtent(10, -5), 8);
    const BITMAPINFOHEADER& h = b.get()->bmiHeader;
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, 10);
    EXPECT_EQ(h.biHeight, -5);
    EXPECT_EQ(h.biPlanes, 1);
    EXPECT_EQ(h.biBitCount, 8);
    EXPECT_EQ(h.biSizeImage, 60u) << "12-byte rows, 5 of them";
    EXPECT_EQ(h.biCompression, BI_RGB);
    InitDibHeader(b.get(), TExtent(3, 2), 1);
    // Three 1-bit pixels fit in one byte, which is padded to a 4-byte row; two rows make 8.
    EXPECT_EQ(b.get()->bmiHeader.biSizeImage, 8u);
    // Depths above 8 store colours in the pixels themselves and so have no table.
    const int depths[][2] = {{1, 2}, {4, 16}, {8, 256}, {16, 0}, {24, 0}, {0, 0}};
    for (auto [depth, count] : depths)
        EXPECT_EQ(ColorCountForDepth(depth), count) << depth;
    // The header is still 1 bit deep, which alone would give 2 colours; a nonzero biClrUsed takes
    // precedence.
    b.get()->bmiHeader.biClrUsed = 16;
    EXPECT_EQ(ColorCount(b.get()), 16);
}

TEST_F(ColorTableTest, DefaultTables) {
    InfoBlock one(1);
    ASSERT_TRUE(FillDefaultColorTable(one.get(), false));
    EXPECT_EQ(one.get()->bmiColors[0], (RGBQUAD{0, 0, 0, 0}));
    EXPECT_EQ(one.get()->bmiColors[1], (RGBQUAD{255, 255, 255, 0}));
    InfoBlock four(4);
    ASSERT_TRUE(FillDefaultColorTable(four.get(), false));
    EXPECT_EQ(four.get()->bmiColors[1], (RGBQUAD{0, 0, 128, 0})) << "dark red with red and blue exchanged";
    EXPECT_EQ(four.get()->bmiColors[9], (RGBQUAD{240, 202, 166, 0}));
    InfoBlock eight;
    // A marker value that shows whether the refused call wrote anything.
    eight.get()->bmiColors[5] = RGBQUAD{1, 2, 3, 4};
    EXPECT_FALSE(FillDefaultColorTable(eight.get(), false));
    EXPECT_EQ(eight.get()->bmiColors[5], (RGBQUAD{1, 2, 3, 4})) << "left alone";
    // With the flag set, an 8-bit table is filled with 16-bit indices, each equal to its own
    // position.
    ASSERT_TRUE(FillDefaultColorTable(eight.get(), true));
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(eight.indices()[i], i);
    InfoBlock deep(24);
    EXPECT_FALSE(FillDefaultColorTable(deep.get(), true));
}

TEST_F(ColorTableTest, MakePaletteKeepsStaticEndsAndReservesTheMiddle) {
    CPalette pal;
    ASSERT_TRUE(MakePaletteFromColors(mQuads, 256, &pal, nullptr));
    PALETTEENTRY e[256];
    ASSERT_EQ(pal.GetPaletteEntries(0, 256, e), 256u);
    for (int i = 0; i < 256; ++i) {
        // The first and last ten entries belong to the system's static colours and ignore the
        // caller's table. The 236 between them carry PC_RESERVED, without which AnimatePalette
        // could not change them later.
        if (i < 10 || i >= 246) {
            EXPECT_EQ(e[i], platform::SystemPalette()[static_cast<size_t>(i)]) << i;
            EXPECT_EQ(e[i].peFlags, 0) << i;
        } else {
            EXPECT_EQ(e[i], (PALETTEENTRY{mQuads[i].rgbRed, mQuads[i].rgbGreen, mQuads[i].rgbBlue, PC_RESERVED})) << i;
        }
    }
    // Sixteen colours: black reserved entries from 16 on.
    CPalette small;
    ASSERT_TRUE(MakePaletteFromColors(mQuads, 16, &small, nullptr));
    small.GetPaletteEntries(0, 256, e);
    // PALETTEENTRY stores red first, so the blue 7, green 240, red 15 of quad 15 appears here in
    // the opposite order.
    EXPECT_EQ(e[15], (PALETTEENTRY{15, 240, 7, PC_RESERVED}));
    EXPECT_EQ(e[16], (PALETTEENTRY{0, 0, 0, PC_RESERVED}));
    EXPECT_EQ(e[245], (PALETTEENTRY{0, 0, 0, PC_RESERVED}));
    EXPECT_FALSE(MakePaletteFromColors(mQuads, 256, nullptr, nullptr));
}

TEST_F(ColorTableTest, MakePaletteAnimatesAnExistingPalette) {
    CPalette pal;
    MakePaletteFromColors(mQuads, 256, &pal, nullptr);
    HPALETTE handle = pal;
    // The palette already exists, so its entries are changed in place and the handle stays valid
    // for any DC that has it selected. No colours are given, so the middle turns black while the
    // static ends keep their values.
    ASSERT_TRUE(MakePaletteFromColors(nullptr, 0, &pal, nullptr));
    EXPECT_EQ(HPALETTE(pal), handle) << "the same palette, animated";
    PALETTEENTRY e[256];
    pal.GetPaletteEntries(0, 256, e);
    EXPECT_EQ(e[100], (PALETTEENTRY{0, 0, 0, PC_RESERVED}));
    EXPECT_EQ(e[255], (PALETTEENTRY{255, 255, 255, 0}));
}

TEST_F(ColorTableTest, NoStaticUseOverwritesOnlyBlackAndWhite) {
    CDC screen;
    screen.Attach(GetDC(nullptr));
    // In this mode the system keeps just two static colours, so entries 1 to 9 and 246 to 254 are
    // free for the program.
    SetSystemPaletteUse(screen, SYSPAL_NOSTATIC);
    PALETTEENTRY e[256];
    for (int i = 0; i < 256; ++i)
        e[i] = PALETTEENTRY{7, 7, 7, PC_RESERVED};
    ASSERT_TRUE(FillStaticColors(e, 256, &screen));
    EXPECT_EQ(e[0], (PALETTEENTRY{0, 0, 0, 0}));
    EXPECT_EQ(e[255], (PALETTEENTRY{255, 255, 255, 0}));
    EXPECT_EQ(e[1], (PALETTEENTRY{7, 7, 7, PC_RESERVED}));
    EXPECT_EQ(e[254], (PALETTEENTRY{7, 7, 7, PC_RESERVED}));
    // The mode belongs to the display and not to this DC, so it is put back while the DC is still
    // attached.
    SetSystemPaletteUse(screen, SYSPAL_STATIC);
    // Detach gives up the handle first, because CDC's destructor would otherwise delete a DC that
    // came from GetDC and has to be released instead.
    ReleaseDC(nullptr, screen.Detach());
    EXPECT_FALSE(FillStaticColors(e, 255, nullptr)) << "the count must be the device palette's size";
}

TEST_F(ColorTableTest, WithoutAPaletteDeviceTheStockColoursServe) {
    platform::SetDisplayPaletteMode(false);
    PALETTEENTRY e[256] = {};
    ASSERT_TRUE(FillStaticColors(e, 256, nullptr));
    // The same colour as entry 9 of the 4-bit default table, there written blue first as 240, 202,
    // 166.
    EXPECT_EQ(e[9], (PALETTEENTRY{166, 202, 240, 0}));
    EXPECT_EQ(e[246], (PALETTEENTRY{255, 251, 240, 0}));
    EXPECT_EQ(e[255], (PALETTEENTRY{255, 255, 255, 0}));
}

TEST_F(ColorTableTest, CopyAndConvertTables) {
    CPalette pal;
    MakePaletteFromColors(mQuads, 256, &pal, nullptr);
    InfoBlock b;
    ASSERT_TRUE(CopyPaletteToColorTable(b.get(), &pal));
    // Entry 100 lies in the reserved middle, where the palette holds the caller's colour and not a
    // static one.
    EXPECT_EQ(b.get()->bmiColors[100], mQuads[100]);
    // To nearest indices and back: the palette's own colours.
    ASSERT_TRUE(ConvertColorTable(b.get(), true, &pal, false));
    // The search finds an exact match, so the index equals the position and converting back
    // restores the colour.
    EXPECT_EQ(b.indices()[100], 100);
    ASSERT_TRUE(ConvertColorTable(b.get(), false, &pal, false));
    EXPECT_EQ(b.get()->bmiColors[100], mQuads[100]);
    // Identity indices, then direct back to colours.
    ASSERT_TRUE(ConvertColorTable(b.get(), true, &pal, true));
    EXPECT_EQ(b.indices()[200], 200);
    ASSERT_TRUE(ConvertColorTable(b.get(), false, &pal, true));
    EXPECT_EQ(b.get()->bmiColors[200], mQuads[200]);
    InfoBlock sixteen(4);
    // A 4-bit table has 16 entries and cannot take the palette's 256, so both calls refuse it.
    EXPECT_FALSE(CopyPaletteToColorTable(sixteen.get(), &pal));
    EXPECT_FALSE(ColorTableToRgb(sixteen.get(), &pal, true));
    CPalette none;
    EXPECT_FALSE(CopyPaletteToColorTable(b.get(), &none));
}

// Each 4-byte colour overlaps 16-bit indices that a forward pass has not read yet.
TEST_F(ColorTableTest, ColorTableToRgbInPlaceReadsEveryIndexBeforeOverwriting) {
    CPalette pal;
    MakePaletteFromColors(mQuads, 256, &pal, nullptr);
    PALETTEENTRY e[256];
    pal.GetPaletteEntries(0, 256, e);
    InfoBlock b;
    // Reversed indices make a lost one visible, as position and value differ everywhere.
    for (int i = 0; i < 256; ++i)
        b.indices()[i] = static_cast<uint16_t>(255 - i);
    // Colour 1 fills bytes 4 to 7, where indices 2 and 3 are stored. Writing from the front would
    // destroy them before their turn, so the conversion has to read them first.
    ASSERT_TRUE(ColorTableToRgb(b.get(), &pal, false));
    for (int i = 0; i < 256; ++i) {
        // The expected colour is read from the palette and not from mQuads, because the ten
        // entries at each end hold static colours.
        const PALETTEENTRY& want = e[255 - i];
        ASSERT_EQ(b.get()->bmiColors[i], (RGBQUAD{want.peBlue, want.peGreen, want.peRed, 0})) << i;
    }
}

TEST_F(ColorTableTest, EnsurePaletteFromHeaderBuildsOnlyAMissingPalette) {
    TDibHeader header;
    // 40 header bytes and 256 colours of 4 bytes.
    header.Allocate(40 + 1024);
    InitDibHeader(header.Info(), TExtent(2, 2), 8);
    for (int i = 0; i < 256; ++i)
        header.Info()->bmiColors[i] = mQuads[i];
    CPalette pal;
    ASSERT_TRUE(EnsurePaletteFromHeader(&header, &pal));
    ASSERT_NE(pal.GetSafeHandle(), nullptr);
    EXPECT_EQ(pal.GetNearestPaletteIndex(RGB(mQuads[77].rgbRed, mQuads[77].rgbGreen, mQuads[77].rgbBlue)), 77u);
    HPALETTE before = pal;
    // A different header colour must not reach a palette that already exists; the unchanged handle
    // below shows it was not rebuilt.
    header.Info()->bmiColors[77] = RGBQUAD{1, 1, 1, 0};
    EXPECT_TRUE(EnsurePaletteFromHeader(&header, &pal));
    EXPECT_EQ(HPALETTE(pal), before);
    EXPECT_TRUE(EnsurePaletteFromHeader(&header, nullptr));
}

} // namespace
