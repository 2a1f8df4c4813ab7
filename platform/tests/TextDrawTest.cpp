// Text drawn with the TrueType fonts into 8-bit and monochrome bitmaps.

#include "platform/gdi/Display.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Screen.h"
#include "platform/machine/SystemInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

namespace {

// Each test draws into a fresh 200 by 60 bitmap of 8 bits a pixel, filled with the value 7, and
// reads the pixels directly through mBits.
class TextDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Counted before anything is created, so that TearDown can tell whether a test or the
        // fixture left a GDI object alive.
        mObjects = platform::LiveGdiObjectCount();
        mDC = CreateCompatibleDC(nullptr);
        // BITMAPINFO itself has room for one colour only, so the block is sized for the header and
        // all 256 entries. The vector zeroes it, which leaves the header fields not set below at
        // 0.
        std::vector<uint8_t> block(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
        auto* info = reinterpret_cast<BITMAPINFO*>(block.data());
        info->bmiHeader.biSize = 40;
        info->bmiHeader.biWidth = kW;
        // A negative height makes the bitmap top-down, so row y starts at mBits + y * kW. This
        // also relies on kW being a multiple of 4, since DIB rows are padded to 4 bytes.
        info->bmiHeader.biHeight = -kH;
        info->bmiHeader.biPlanes = 1;
        info->bmiHeader.biBitCount = 8;
        for (int i = 0; i < 256; ++i) // a grey ramp: the nearest index of grey g is g
            info->bmiColors[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
        void* bits = nullptr;
        mBitmap = CreateDIBSection(mDC, info, DIB_RGB_COLORS, &bits, nullptr, 0);
        mBits = static_cast<uint8_t*>(bits);
        SelectObject(mDC, mBitmap);
        // InkBox treats 7 as untouched, so no test may draw in a colour that maps to index 7.
        std::memset(mBits, 7, kW * kH);
        LOGFONT lf;
        // Negative asks for the height of the characters; a positive value would ask for the
        // height of the whole cell.
        lf.lfHeight = -20;
        lf.lfWeight = FW_NORMAL;
        std::strcpy(lf.lfFaceName, "Arial");
        mFont = CreateFontIndirect(&lf);
        ASSERT_NE(mFont, nullptr) << "Liberation Sans missing from " << platform::FontDirectory();
        SelectObject(mDC, mFont);
    }
    void TearDown() override {
        // The DC goes first, so that the bitmap and font are no longer selected anywhere when they
        // are deleted.
        DeleteDC(mDC);
        DeleteObject(mBitmap);
        DeleteObject(mFont);
        EXPECT_EQ(platform::LiveGdiObjectCount(), mObjects);
    }
    // The box around every pixel that differs from the background value 7.
    RECT InkBox(std::set<int>* values = nullptr) const {
        // Starts inside out, so the first differing pixel sets all four sides. One pixel at (12,
        // 15) gives {12, 15, 13, 16}: right and bottom are exclusive. With no ink the box comes
        // back as {200, 60, -1, -1}.
        RECT box{kW, kH, -1, -1};
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (mBits[y * kW + x] != 7) {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    box.right = std::max<LONG>(box.right, x + 1);
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                    if (values)
                        values->insert(mBits[y * kW + x]);
                }
        return box;
    }

    static constexpr int kW = 200;
    static constexpr int kH = 60;
    HDC mDC = nullptr;
    HBITMAP mBitmap = nullptr;
    HFONT mFont = nullptr;
    uint8_t* mBits = nullptr;
    int mObjects = 0;
};

TEST_F(TextDrawTest, TransparentTextUsesTheNearestIndexOnlyInsideItsRectangle) {
    SetBkMode(mDC, TRANSPARENT);
    // No palette entry matches exactly. The squared distance to grey 200 is 1 + 1 + 0 = 2, while
    // 199 and 201 are each at 5.
    SetTextColor(mDC, RGB(201, 199, 200)); // nearest grey: 200
    RECT r{10, 10, 40, 50};
    const int h = DrawText(mDC, "WWWWWWWWWW", -1, &r, DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_GT(h, 18);
    EXPECT_LT(h, 30);
    std::set<int> values;
    RECT ink = InkBox(&values);
    EXPECT_EQ(values, (std::set<int>{200})) << "no antialiasing: one index only";
    EXPECT_GE(ink.left, 10);
    EXPECT_GE(ink.top, 10);
    EXPECT_LE(ink.right, 40) << "clipped to the rectangle";
    EXPECT_LE(ink.bottom, 50);
    // Together with the upper bound above, this pins the edge to 40. Text that was merely too
    // short would pass the bound but fail here.
    EXPECT_EQ(ink.right, 40) << "the long line reaches the clip edge";
}

TEST_F(TextDrawTest, NoClipLetsTheTextRunPastItsRectangle) {
    SetBkMode(mDC, TRANSPARENT);
    SetTextColor(mDC, RGB(255, 255, 255));
    RECT r{10, 10, 40, 50};
    DrawText(mDC, "WWWWWWWWWW", -1, &r, DT_SINGLELINE | DT_NOCLIP);
    // The rectangle ends at 40, so ink beyond 100 can only come from text that was not clipped.
    EXPECT_GT(InkBox().right, 100);
}

TEST_F(TextDrawTest, OpaqueModeFillsTheTextCellWithTheBackgroundColour) {
    SetBkMode(mDC, OPAQUE);
    SetBkColor(mDC, RGB(50, 50, 50));
    SetTextColor(mDC, RGB(250, 250, 250));
    RECT r{0, 0, kW, kH};
    DrawText(mDC, "Hi", -1, &r, DT_SINGLELINE);
    std::set<int> values;
    InkBox(&values);
    // InkBox leaves out 7, so the set holds just the cell fill and the glyphs. Any blended edge
    // pixel would add a third value.
    EXPECT_EQ(values, (std::set<int>{50, 250}));
    EXPECT_EQ(mBits[0], 50) << "the cell's top-left is background";
}

TEST_F(TextDrawTest, CalcRectMeasuresWithoutDrawing) {
    RECT one{0, 0, 0, 0};
    const int h = DrawText(mDC, "Hello", -1, &one, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(one.bottom, h);
    EXPECT_GT(one.right, 30);
    RECT two{0, 0, 0, 0};
    // Without DT_SINGLELINE the newline breaks the text: the height doubles, and the width is that
    // of the widest line, here the same for both.
    EXPECT_EQ(DrawText(mDC, "Hello\nHello", -1, &two, DT_CALCRECT), 2 * h);
    EXPECT_EQ(two.right, one.right);
    RECT tabs{0, 0, 0, 0};
    DrawText(mDC, "a\tb", -1, &tabs, DT_CALCRECT | DT_EXPANDTABS);
    RECT plain{0, 0, 0, 0};
    DrawText(mDC, "ab", -1, &plain, DT_CALCRECT);
    EXPECT_GT(tabs.right, plain.right + 20) << "a tab expands to the next stop";
    SIZE size;
    ASSERT_TRUE(GetTextExtentPoint32(mDC, "Hello", 5, &size));
    EXPECT_EQ(size.cx, one.right);
    EXPECT_EQ(size.cy, h);
    // Checks all 12000 pixels after the measuring calls above, so a single one that drew would
    // show.
    EXPECT_EQ(std::count(mBits, mBits + kW * kH, 7), kW * kH) << "nothing drawn";
}

TEST_F(TextDrawTest, CentringAndVerticalCentring) {
    SetBkMode(mDC, TRANSPARENT);
    SetTextColor(mDC, RGB(255, 255, 255));
    RECT r{0, 0, kW, kH};
    const int result = DrawText(mDC, "Mid", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    RECT ink = InkBox();
    // Both are margins: ink.right is exclusive, so kW - ink.right counts the empty columns on the
    // right.
    const int left = ink.left, right = kW - ink.right;
    EXPECT_LE(std::abs(left - right), 3) << left << " vs " << right;
    const int top = ink.top, bottom = kH - ink.bottom;
    // The tolerance is wider than for the columns because the whole text cell is centred, not the
    // ink, and "Mid" has nothing below the baseline.
    EXPECT_LE(std::abs(top - bottom), 8) << top << " vs " << bottom;
    EXPECT_GE(result, ink.bottom) << "the offset to the bottom of the text";
    EXPECT_LE(result, kH);
}

TEST_F(TextDrawTest, PrefixCharactersUnderlineUnlessTurnedOff) {
    RECT a{0, 0, 0, 0}, b{0, 0, 0, 0};
    DrawText(mDC, "&File", -1, &a, DT_CALCRECT | DT_SINGLELINE);
    DrawText(mDC, "File", -1, &b, DT_CALCRECT | DT_SINGLELINE);
    // Compares widths only; the underline itself is not looked at. The DT_NOPREFIX case below
    // shows the ampersand does take up width when it is kept as text.
    EXPECT_EQ(a.right, b.right) << "the ampersand is not shown";
    RECT c{0, 0, 0, 0};
    DrawText(mDC, "&File", -1, &c, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_GT(c.right, b.right);
}

TEST_F(TextDrawTest, WordBreakWrapsAtSpaces) {
    RECT r{0, 0, 60, 0};
    const int one = DrawText(mDC, "a", -1, &r, DT_CALCRECT);
    // DT_CALCRECT has rewritten r to fit "a". Without the reset, that narrow width would become
    // the wrapping width of the next call.
    r = RECT{0, 0, 60, 0};
    // One "word" fits in 60 pixels but two with a space do not, so each takes its own line.
    EXPECT_EQ(DrawText(mDC, "word word word", -1, &r, DT_CALCRECT | DT_WORDBREAK), 3 * one);
    EXPECT_LE(r.right, 60);
}

TEST_F(TextDrawTest, MonochromeTargetTakesWhiteTextAsSetBits) {
    HDC mono = CreateCompatibleDC(nullptr);
    HBITMAP bm = CreateBitmap(64, 24, 1, 1, nullptr);
    SelectObject(mono, bm);
    SelectObject(mono, mFont);
    // White on black makes text pixels 1 and background pixels 0, so the set bits counted below
    // are text alone.
    SetTextColor(mono, RGB(255, 255, 255));
    SetBkColor(mono, RGB(0, 0, 0));
    RECT r{0, 0, 64, 24};
    EXPECT_GT(DrawText(mono, "Ok", -1, &r, DT_SINGLELINE | DT_NOPREFIX), 0);
    // 64 pixels at one bit each are 8 bytes a row, for 24 rows.
    std::vector<uint8_t> raw(8 * 24);
    GetBitmapBits(bm, static_cast<LONG>(raw.size()), raw.data());
    int set = 0;
    for (uint8_t v : raw)
        set += __builtin_popcount(v);
    EXPECT_GT(set, 20);
    // The DC is deleted before the bitmap selected into it. mFont is left for TearDown.
    DeleteDC(mono);
    DeleteObject(bm);
}

TEST_F(TextDrawTest, FontsResolveFacesAndFailCleanly) {
    LOGFONT lf;
    lf.lfHeight = 24; // a cell height
    lf.lfWeight = FW_BOLD;
    std::strcpy(lf.lfFaceName, "Times New Roman");
    HFONT serif = CreateFontIndirect(&lf);
    ASSERT_NE(serif, nullptr);
    HGDIOBJ old = SelectObject(mDC, serif);
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(mDC, &tm));
    EXPECT_NEAR(tm.tmHeight, 24, 1);
    EXPECT_EQ(tm.tmWeight, FW_BOLD);
    // The fixture's font is put back first, since a font should not be deleted while a DC still
    // has it selected.
    SelectObject(mDC, old);
    DeleteObject(serif);
    // The font directory is shared by the whole process. It is saved here and restored at the end,
    // or later tests would find no fonts.
    const std::string directory = platform::FontDirectory();
    platform::SetFontDirectory("/nonexistent-fonts");
    std::strcpy(lf.lfFaceName, "Courier New");
    EXPECT_EQ(CreateFontIndirect(&lf), nullptr);
    platform::SetFontDirectory(directory);
}

} // namespace
