#pragma once
// The WinG library as a run-time component: the program loads it by name and looks its entry
// points up by name, as it would a DLL. Whether it can be loaded is a setting (tests make the
// load succeed or fail, or leave out an entry point); its bitmaps are DIB sections of the
// drawing layer and its blits are the layer's blits.
//
// Contract
// - LoadWinGModule("WinG32") (any case, with or without ".dll") gives a module while WinG is
//   available; any other name, or WinG unavailable, gives null. Modules are counted: each load
//   needs one FreeWinGModule.
// - WinGProcAddress answers the six entry points below by name (null for others and for the
//   entry a test has removed). Cast the answer to the matching Proc type.
// - WinGRecommendDIBFormat fills an 8-bit BI_RGB header whose biHeight is the recommended
//   orientation (-1 top-down, +1 bottom-up), or answers FALSE when a test says it recommends none.
// Main thread only.

#include "platform/gdi/GdiTypes.h"

#include <string>

using WinGRecommendDIBFormatProc = BOOL (*)(BITMAPINFO* info);
using WinGCreateDCProc = HDC (*)();
// info: an RGB colour table (DIB_RGB_COLORS); *bits receives the pixels.
using WinGCreateBitmapProc = HBITMAP (*)(HDC hdc, const BITMAPINFO* info, void** bits);
using WinGSetDIBColorTableProc = UINT (*)(HDC hdc, UINT start, UINT count, const RGBQUAD* colors);
using WinGBitBltProc = BOOL (*)(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc);
using WinGStretchBltProc = BOOL (*)(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int wSrc,
                                    int hSrc);

namespace platform {

struct WinGModule;
using WinGProc = void (*)();

WinGModule* LoadWinGModule(const char* name);
void FreeWinGModule(WinGModule* module);
WinGProc WinGProcAddress(WinGModule* module, const char* name);

// Test settings; ResetWinG restores the defaults (available, every entry, top-down recommended).
void SetWinGAvailable(bool available);
void SetWinGMissingEntry(const std::string& name); // empty: none missing
void SetWinGRecommendation(bool recommends, int orientation);
void ResetWinG();

// How often each entry point ran (tests check which back end drew).
struct WinGCallCounts {
    int recommend = 0;
    int createDC = 0;
    int createBitmap = 0;
    int setColorTable = 0;
    int bitBlt = 0;
    int stretchBlt = 0;
};
const WinGCallCounts& WinGCalls();
int LoadedWinGModules();

} // namespace platform
