// The WinG library over the drawing layer.

#include "platform/gdi/WinG.h"

#include "platform/gdi/Gdi.h"

#include <cctype>
#include <cstring>

namespace platform {

// The one library there is; its address is the module handle.
struct WinGModule {};

namespace {

// The test settings and counters behind the module, in one object so that ResetWinG can restore
// them together.
struct WinGState {
    bool available = true;
    // Compared with the exact, case-sensitive entry name.
    std::string missing;
    bool recommends = true;
    int orientation = -1;
    int loads = 0;
    WinGCallCounts calls;
};

WinGState& WinGGlobals() {
    static WinGState s;
    return s;
}

WinGModule gWinGModule;

// Overwrites the whole header but leaves the colour table after it alone. The call is counted even
// when it answers FALSE. The width is only a placeholder of 1, and an orientation of 0 counts as
// bottom-up.
BOOL RecommendDIBFormat(BITMAPINFO* info) {
    ++WinGGlobals().calls.recommend;
    if (!info || !WinGGlobals().recommends)
        return FALSE;
    info->bmiHeader = BITMAPINFOHEADER{};
    info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info->bmiHeader.biWidth = 1;
    info->bmiHeader.biHeight = WinGGlobals().orientation < 0 ? -1 : 1;
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = 8;
    info->bmiHeader.biCompression = BI_RGB;
    return TRUE;
}

// This and the wrappers below count the call and hand it to the drawing layer. Their signatures
// must match the Proc types in the header, since the casts in WinGProcAddress hide any difference
// from the compiler.
HDC CreateWinGDC() {
    ++WinGGlobals().calls.createDC;
    return CreateCompatibleDC(nullptr);
}

HBITMAP CreateWinGBitmap(HDC hdc, const BITMAPINFO* info, void** bits) {
    ++WinGGlobals().calls.createBitmap;
    return CreateDIBSection(hdc, info, DIB_RGB_COLORS, bits, nullptr, 0);
}

UINT SetWinGColorTable(HDC hdc, UINT start, UINT count, const RGBQUAD* colors) {
    ++WinGGlobals().calls.setColorTable;
    return SetDIBColorTable(hdc, start, count, colors);
}

BOOL WinGBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc) {
    ++WinGGlobals().calls.bitBlt;
    return BitBlt(dest, x, y, width, height, src, xSrc, ySrc, SRCCOPY);
}

BOOL WinGStretch(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int wSrc, int hSrc) {
    ++WinGGlobals().calls.stretchBlt;
    return StretchBlt(dest, x, y, width, height, src, xSrc, ySrc, wSrc, hSrc, SRCCOPY);
}

// A null name becomes an empty string, which LoadWinGModule then refuses.
std::string WinGLower(const char* s) {
    std::string out;
    for (; s && *s; ++s)
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(*s)));
    return out;
}

} // namespace

WinGModule* LoadWinGModule(const char* name) {
    const std::string n = WinGLower(name);
    if (!WinGGlobals().available || (n != "wing32" && n != "wing32.dll"))
        return nullptr;
    ++WinGGlobals().loads;
    return &gWinGModule;
}

// Other pointers and surplus calls are ignored, so the count cannot fall below 0.
void FreeWinGModule(WinGModule* module) {
    if (module == &gWinGModule && WinGGlobals().loads > 0)
        --WinGGlobals().loads;
}

// Also null while no load is outstanding. Entry points fetched earlier are plain functions and can
// still be called after the last free. The answer must be cast back to its real type before a
// call, because calling it as WinGProc is undefined.
WinGProc WinGProcAddress(WinGModule* module, const char* name) {
    if (module != &gWinGModule || WinGGlobals().loads == 0 || !name || WinGGlobals().missing == name)
        return nullptr;
    const std::string n = name;
    if (n == "WinGRecommendDIBFormat")
        return reinterpret_cast<WinGProc>(&RecommendDIBFormat);
    if (n == "WinGCreateDC")
        return reinterpret_cast<WinGProc>(&CreateWinGDC);
    if (n == "WinGCreateBitmap")
        return reinterpret_cast<WinGProc>(&CreateWinGBitmap);
    if (n == "WinGSetDIBColorTable")
        return reinterpret_cast<WinGProc>(&SetWinGColorTable);
    if (n == "WinGBitBlt")
        return reinterpret_cast<WinGProc>(&WinGBlt);
    if (n == "WinGStretchBlt")
        return reinterpret_cast<WinGProc>(&WinGStretch);
    return nullptr;
}

void SetWinGAvailable(bool available) { WinGGlobals().available = available; }
void SetWinGMissingEntry(const std::string& name) { WinGGlobals().missing = name; }
void SetWinGRecommendation(bool recommends, int orientation) {
    WinGGlobals().recommends = recommends;
    WinGGlobals().orientation = orientation;
}

// Clears the counters and the load count as well as the settings, so a module loaded before the
// reset answers no names until it is loaded again.
void ResetWinG() { WinGGlobals() = WinGState{}; }

// The reference is to the live counters: it shows later calls and a reset, so copy it to compare
// before and after.
const WinGCallCounts& WinGCalls() { return WinGGlobals().calls; }
int LoadedWinGModules() { return WinGGlobals().loads; }

} // namespace platform
