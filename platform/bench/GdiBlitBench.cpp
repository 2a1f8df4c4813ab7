// Costs of the display's common operations on a full 640x480 screen.

#include "platform/gdi/Display.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Screen.h"
#include "platform/user/WindowDC.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// What the benchmarks draw with: a screen DC and a memory DC sharing one 256-colour palette, and
// an 8-bit section selected into the memory DC as the source. It is built before the timed loop,
// so its cost is not measured.
struct Scene {
    HPALETTE palette = nullptr;
    HDC screen = nullptr;
    HDC memory = nullptr;
    HBITMAP section = nullptr;
    uint8_t* bits = nullptr;

    explicit Scene(bool identityTable) {
        platform::ResetDisplay();
        std::vector<uint8_t> lpBlock(LogPaletteSize(256));
        auto* lp = reinterpret_cast<LOGPALETTE*>(lpBlock.data());
        lp->palNumEntries = 256;
        // Red rises while green falls, so all 256 colours differ: entry 30 is red 30, green 225,
        // blue 10.
        for (int i = 0; i < 256; ++i)
            lp->palPalEntry[i] =
                PALETTEENTRY{static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i / 3), PC_RESERVED};
        palette = CreatePalette(lp);
        screen = GetDC(nullptr);
        SelectPalette(screen, palette, FALSE);
        RealizePalette(screen);
        memory = CreateCompatibleDC(screen);
        SelectPalette(memory, palette, FALSE);
        // The colour table follows the header directly, so the block has room for 256 RGBQUADs.
        std::vector<uint8_t> block(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
        auto* info = reinterpret_cast<BITMAPINFO*>(block.data());
        info->bmiHeader.biSize = 40;
        info->bmiHeader.biWidth = platform::kScreenWidth;
        info->bmiHeader.biHeight = platform::kScreenHeight;
        info->bmiHeader.biPlanes = 1;
        info->bmiHeader.biBitCount = 8;
        // With identityTable, entry i equals palette entry i. Without it, blue is one higher:
        // entry 30 has blue 11 instead of 10. Blue is at most 85, so the addition never wraps.
        for (int i = 0; i < 256; ++i) {
            const PALETTEENTRY& e = lp->palPalEntry[i];
            // A table off by one colour forces every index through the nearest-colour map.
            info->bmiColors[i] = identityTable ? RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0}
                                               : RGBQUAD{static_cast<BYTE>(e.peBlue + 1), e.peGreen, e.peRed, 0};
        }
        void* p = nullptr;
        section = CreateDIBSection(memory, info, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<uint8_t*>(p);
        // The cast keeps the product modulo 256 (pixel 37 gives 259, stored as 3). As 7 is odd,
        // any 256 pixels in a row use every index once.
        for (int i = 0; i < platform::kScreenWidth * platform::kScreenHeight; ++i)
            bits[i] = static_cast<uint8_t>(i * 7);
        SelectObject(memory, section);
    }
    ~Scene() {
        // The memory DC goes first, because a bitmap still selected into a DC cannot be deleted.
        // For the same reason the screen gets the default palette back before the scene's palette
        // is deleted.
        DeleteDC(memory);
        DeleteObject(section);
        SelectPalette(screen, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
        ReleaseDC(nullptr, screen);
        DeleteObject(palette);
    }
};

void BM_BlitFullScreenPassThrough(benchmark::State& state) {
    Scene scene(true);
    for (auto _ : state)
        BitBlt(scene.screen, 0, 0, 640, 480, scene.memory, 0, 0, SRCCOPY);
    benchmark::DoNotOptimize(platform::ScreenSurface().Get(1, 1));
}
BENCHMARK(BM_BlitFullScreenPassThrough);

void BM_BlitFullScreenMapped(benchmark::State& state) {
    Scene scene(false);
    for (auto _ : state)
        BitBlt(scene.screen, 0, 0, 640, 480, scene.memory, 0, 0, SRCCOPY);
    benchmark::DoNotOptimize(platform::ScreenSurface().Get(1, 1));
}
BENCHMARK(BM_BlitFullScreenMapped);

// Doubles both axes: a 320x240 quarter of the section fills the screen, each source pixel covering
// 2x2.
void BM_StretchHalfToFullScreen(benchmark::State& state) {
    Scene scene(true);
    for (auto _ : state)
        StretchBlt(scene.screen, 0, 0, 640, 480, scene.memory, 0, 0, 320, 240, SRCCOPY);
}
BENCHMARK(BM_StretchHalfToFullScreen);

void BM_FillFullScreen(benchmark::State& state) {
    Scene scene(true);
    // This colour is not in the palette: green 200 belongs to entry 55, whose red is 55, not 30.
    HBRUSH brush = CreateSolidBrush(RGB(30, 200, 10));
    RECT all{0, 0, 640, 480};
    for (auto _ : state)
        FillRect(scene.screen, &all, brush);
    DeleteObject(brush);
}
BENCHMARK(BM_FillFullScreen);

void BM_DrawTextLine(benchmark::State& state) {
    Scene scene(true);
    LOGFONT lf;
    // A negative height asks for a character height of 16, not a cell height.
    lf.lfHeight = -16;
    std::strcpy(lf.lfFaceName, "Arial");
    HFONT font = CreateFontIndirect(&lf);
    SelectObject(scene.memory, font);
    SetBkMode(scene.memory, TRANSPARENT);
    for (auto _ : state) {
        RECT r{10, 10, 630, 40};
        DrawText(scene.memory, "Your turn: move a piece to an empty point.", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    // The font must be out of the DC before it is deleted, and this runs before the scene deletes
    // that DC.
    SelectObject(scene.memory, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}
BENCHMARK(BM_DrawTextLine);

} // namespace
