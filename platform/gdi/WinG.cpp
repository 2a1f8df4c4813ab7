// The WinG library over the drawing layer.

#include "platform/gdi/WinG.h"

#include "platform/gdi/Gdi.h"

#include <cctype>
#include <cstring>

namespace platform {

// The one library there is; its address is the module handle.
struct WinGModule {};

namespace {

struct WinGState {
    bool available = true;
    std::string missing;
    bool recommends = true;
    int orientation = -1;
    int loads = 0;
    WinGCallCounts calls;
};

WinGState& S() {
    static WinGState s;
    return s;
}

WinGModule gModule;

BOOL RecommendDIBFormat(BITMAPINFO* info) {
    ++S().calls.recommend;
    if (!info || !S().recommends)
        return FALSE;
    info->bmiHeader = BITMAPINFOHEADER{};
    info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info->bmiHeader.biWidth = 1;
    info->bmiHeader.biHeight = S().orientation < 0 ? -1 : 1;
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = 8;
    info->bmiHeader.biCompression = BI_RGB;
    return TRUE;
}

HDC CreateWinGDC() {
    ++S().calls.createDC;
    return CreateCompatibleDC(nullptr);
}

HBITMAP CreateWinGBitmap(HDC hdc, const BITMAPINFO* info, void** bits) {
    ++S().calls.createBitmap;
    return CreateDIBSection(hdc, info, DIB_RGB_COLORS, bits, nullptr, 0);
}

UINT SetWinGColorTable(HDC hdc, UINT start, UINT count, const RGBQUAD* colors) {
    ++S().calls.setColorTable;
    return SetDIBColorTable(hdc, start, count, colors);
}

BOOL WinGBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc) {
    ++S().calls.bitBlt;
    return BitBlt(dest, x, y, width, height, src, xSrc, ySrc, SRCCOPY);
}

BOOL WinGStretch(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int wSrc, int hSrc) {
    ++S().calls.stretchBlt;
    return StretchBlt(dest, x, y, width, height, src, xSrc, ySrc, wSrc, hSrc, SRCCOPY);
}

std::string Lower(const char* s) {
    std::string out;
    for (; s && *s; ++s)
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(*s)));
    return out;
}

} // namespace

WinGModule* LoadWinGModule(const char* name) {
    const std::string n = Lower(name);
    if (!S().available || (n != "wing32" && n != "wing32.dll"))
        return nullptr;
    ++S().loads;
    return &gModule;
}

void FreeWinGModule(WinGModule* module) {
    if (module == &gModule && S().loads > 0)
        --S().loads;
}

WinGProc WinGProcAddress(WinGModule* module, const char* name) {
    if (module != &gModule || S().loads == 0 || !name || S().missing == name)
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

void SetWinGAvailable(bool available) { S().available = available; }
void SetWinGMissingEntry(const std::string& name) { S().missing = name; }
void SetWinGRecommendation(bool recommends, int orientation) {
    S().recommends = recommends;
    S().orientation = orientation;
}

void ResetWinG() { S() = WinGState{}; }

const WinGCallCounts& WinGCalls() { return S().calls; }
int LoadedWinGModules() { return S().loads; }

} // namespace platform
