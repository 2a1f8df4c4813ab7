// The WinG library: loading by name, entry points, and its bitmaps and blits.

#include "platform/gdi/WinG.h"

#include "platform/gdi/Gdi.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks a library module that is loaded by name, hands out function pointers by name, and creates
// bitmaps whose pixels the caller writes directly. Loads are counted, so each successful load
// needs its own free, and entry points can be looked up only while the module is loaded. Three
// settings imitate a machine that lacks the library, lacks one function, or recommends another
// bitmap format.
TEST(WinGTest, LoadsOnlyByItsNameAndWhileAvailable) {
    platform::WinGModule* m = platform::LoadWinGModule("WinG32");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(platform::LoadWinGModule("wing32.DLL"), m);
    // Both loads gave the same pointer, yet each one counts, so it takes two frees to get back to
    // 0.
    EXPECT_EQ(platform::LoadedWinGModules(), 2);
    EXPECT_EQ(platform::LoadWinGModule("DSound"), nullptr);
    platform::FreeWinGModule(m);
    platform::FreeWinGModule(m);
    EXPECT_EQ(platform::LoadedWinGModules(), 0);
    EXPECT_EQ(platform::WinGProcAddress(m, "WinGCreateDC"), nullptr) << "no entry points once freed";
    platform::SetWinGAvailable(false);
    EXPECT_EQ(platform::LoadWinGModule("WinG32"), nullptr);
}

TEST(WinGTest, EntryPointsByNameAndAMissingOne) {
    platform::WinGModule* m = platform::LoadWinGModule("WinG32");
    for (const char* name :
         {"WinGRecommendDIBFormat", "WinGCreateDC", "WinGCreateBitmap", "WinGSetDIBColorTable", "WinGBitBlt", "WinGStretchBlt"})
        EXPECT_NE(platform::WinGProcAddress(m, name), nullptr) << name;
    EXPECT_EQ(platform::WinGProcAddress(m, "WinGCreateHalftonePalette"), nullptr);
    // The setting acts on a module that is already loaded: the same name was found a moment ago.
    platform::SetWinGMissingEntry("WinGBitBlt");
    EXPECT_EQ(platform::WinGProcAddress(m, "WinGBitBlt"), nullptr);
    platform::FreeWinGModule(m);
}

TEST(WinGTest, RecommendationCreationAndBlit) {
    platform::WinGModule* m = platform::LoadWinGModule("WinG32");
    auto recommend = reinterpret_cast<WinGRecommendDIBFormatProc>(platform::WinGProcAddress(m, "WinGRecommendDIBFormat"));
    auto createDC = reinterpret_cast<WinGCreateDCProc>(platform::WinGProcAddress(m, "WinGCreateDC"));
    auto createBitmap = reinterpret_cast<WinGCreateBitmapProc>(platform::WinGProcAddress(m, "WinGCreateBitmap"));
    auto setTable = reinterpret_cast<WinGSetDIBColorTableProc>(platform::WinGProcAddress(m, "WinGSetDIBColorTable"));
    auto blt = reinterpret_cast<WinGBitBltProc>(platform::WinGProcAddress(m, "WinGBitBlt"));
    // BITMAPINFO declares room for a single color, so the block is sized by hand for the header
    // and 256 entries: 40 + 256 * 4 = 1064 bytes.
    std::vector<uint8_t> block(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    auto* info = reinterpret_cast<BITMAPINFO*>(block.data());
    ASSERT_TRUE(recommend(info));
    EXPECT_EQ(info->bmiHeader.biHeight, -1);
    EXPECT_EQ(info->bmiHeader.biBitCount, 8);
    // The second argument comes back as biHeight: 1 means bottom-up rows, while the default of -1
    // means top-down.
    platform::SetWinGRecommendation(true, 1);
    recommend(info);
    EXPECT_EQ(info->bmiHeader.biHeight, 1);
    platform::SetWinGRecommendation(false, 1);
    EXPECT_FALSE(recommend(info));

    info->bmiHeader.biSize = 40;
    info->bmiHeader.biWidth = 4;
    // A negative height puts the top row first in memory. Four 8-bit pixels fill a 4-byte row
    // exactly, so byte 1 is the second pixel of the top row.
    info->bmiHeader.biHeight = -2;
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = 8;
    for (int i = 0; i < 256; ++i)
        info->bmiColors[i] = RGBQUAD{static_cast<BYTE>(i), 0, 0, 0};
    HDC a = createDC();
    HDC b = createDC();
    void* pa = nullptr;
    void* pb = nullptr;
    HBITMAP ba = createBitmap(a, info, &pa);
    HBITMAP bb = createBitmap(b, info, &pb);
    ASSERT_NE(ba, nullptr);
    SelectObject(a, ba);
    SelectObject(b, bb);
    EXPECT_EQ(setTable(a, 0, 256, info->bmiColors), 256u);
    static_cast<uint8_t*>(pa)[1] = 42;
    // Both bitmaps were made with the same color table, so index 42 arrives as 42.
    EXPECT_TRUE(blt(b, 0, 0, 4, 2, a, 0, 0));
    EXPECT_EQ(static_cast<uint8_t*>(pb)[1], 42);
    EXPECT_EQ(platform::WinGCalls().bitBlt, 1);
    EXPECT_EQ(platform::WinGCalls().createBitmap, 2);
    // The DCs go first, because GDI does not delete a bitmap that is still selected into one.
    DeleteDC(a);
    DeleteDC(b);
    DeleteObject(ba);
    DeleteObject(bb);
    platform::FreeWinGModule(m);
}

} // namespace
