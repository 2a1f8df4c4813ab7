#pragma once
// Inside the drawing layer: the objects behind the handles, the device-context state and the
// pixel targets. Not for use outside platform/gdi (the window layer has ScreenDC.h and Region.h).

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Region.h"
#include "platform/gdi/ScreenDC.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform::gdi {

bool Intersect(RECT* out, const RECT& a, const RECT& b);

enum class Kind { Palette, Bitmap, Brush, Font, Region };

struct Object {
    explicit Object(Kind k) : kind(k) {}
    virtual ~Object() = default;
    Kind kind;
    bool stock = false;
};

struct PaletteObj : Object {
    PaletteObj() : Object(Kind::Palette) {}
    std::vector<PALETTEENTRY> entries;
    std::vector<PALETTEENTRY> realized; // colours as of the last realization
    std::array<uint8_t, 256> xlate{};   // logical index -> system index
    HPALETTE handle = nullptr;
};

struct BitmapObj : Object {
    BitmapObj() : Object(Kind::Bitmap) {}
    int width = 0;
    int height = 0;
    int bpp = 8;
    int stride = 0;
    bool bottomUp = false;
    bool dibSection = false;
    std::vector<uint8_t> store;
    // DIB sections: the colour table (RGB) and, while palIndexTable holds, the palette indices
    // it was made from.
    int tableSize = 0;
    std::array<RGBQUAD, 256> table{};
    bool palIndexTable = false;
    std::array<uint16_t, 256> palIndices{};
    // The palette whose colours the RGB table was given (null: none), and the entries where the
    // table then held that palette's colour at the same index: those pass through to that
    // palette's indices even while it is animated (a fade) to other colours.
    HPALETTE tablePalette = nullptr;
    std::array<bool, 256> tableMatches{};
    HDC selectedIn = nullptr;
};

struct BrushObj : Object {
    BrushObj() : Object(Kind::Brush) {}
    COLORREF color = 0;
    bool hollow = false;
};

struct FontFace; // Text.cpp
struct FontObj : Object {
    FontObj() : Object(Kind::Font) {}
    LOGFONT lf;
    std::shared_ptr<FontFace> face;
    int pixelSize = 0; // em size in pixels
};

struct RegionObj : Object {
    RegionObj() : Object(Kind::Region) {}
    Region region;
};

Object* Lookup(HGDIOBJ h, Kind kind);
template <class T>
T* As(HGDIOBJ h, Kind kind) {
    return static_cast<T*>(Lookup(h, kind));
}
HGDIOBJ AddObject(std::unique_ptr<Object> object);

struct DCState {
    HPALETTE palette = nullptr;
    bool paletteBackground = false;
    HBRUSH brush = nullptr;
    HFONT font = nullptr;
    HBITMAP bitmap = nullptr;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    int stretchMode = BLACKONWHITE;
    POINT viewportOrg;
    bool hasClip = false;
    Region clip; // device coordinates
};

enum class DCKind { Screen, Memory, Info, Printer };

struct PrinterState; // Printer.cpp

struct DC {
    DCKind kind = DCKind::Info;
    HWND window = nullptr;
    POINT screenOrigin; // screen DCs: where device (0, 0) lies on the screen
    Region systemClip;  // screen DCs: device coordinates that may be drawn
    DCState state;
    std::vector<DCState> saved;
    std::shared_ptr<PrinterState> printer; // printer DCs: the destination, the document and its page
};

DC* LookupDC(HDC hdc);

// Where a DC's pixels live. Row y starts at row0 + y * step.
struct Target {
    uint8_t* row0 = nullptr;
    ptrdiff_t step = 0;
    int width = 0;
    int height = 0;
    int bpp = 8;
    bool device = true; // pixels are system indices
    const BitmapObj* bitmap = nullptr;
    uint8_t Get(int x, int y) const;
    void Set(int x, int y, uint8_t v) const;
};
bool TargetOf(DC& dc, Target* out);
Target TargetOfBitmap(BitmapObj& bm);
// Device rectangles of dc that may be drawn inside r (device coordinates).
std::vector<RECT> VisibleParts(DC& dc, const RECT& r);
// The index a colour gets on dc's target.
uint8_t IndexForColor(DC& dc, const Target& t, COLORREF color);
// The plain RGB a COLORREF stands for in dc (palette indices resolved through its palette).
COLORREF ResolveColor(DC& dc, COLORREF color);
PaletteObj* SelectedPalette(DC& dc);

// Printer.cpp
HDC AddPrinterDC(std::unique_ptr<DC> dc);
// The page being printed, false outside StartPage / EndPage.
bool PrinterTargetOf(DC& dc, Target* out);
RECT PrinterBounds(const DC& dc);
int PrinterDeviceCaps(const DC& dc, int index);

// Display.cpp
// Palette device or true-colour device (SetDisplayPaletteMode).
bool DisplayHasPalette();
uint8_t NearestSystemIndex(const PALETTEENTRY& c);
uint8_t NearestIndex(const PALETTEENTRY* entries, int n, BYTE r, BYTE g, BYTE b);
void RealizeInto(PaletteObj& pal, bool foreground);
void ForgetPalette(PaletteObj& pal);
HPALETTE StockPalette();
// The palette last realized in the foreground (null when none).
HPALETTE ForegroundPalette();

// Text.cpp
HFONT StockFont();

} // namespace platform::gdi
