#pragma once
// Drawing calls over the emulated palette display (Display.h): device contexts, palettes,
// bitmaps, blits, regions, brushes and text.
//
// Contract
// - Main thread only. A null or stale handle is answered with 0 / FALSE / null / GDI_ERROR and
//   changes nothing.
// - Coordinates are logical: device = logical + viewport origin (no other mapping mode exists).
//   Clip regions are kept in device coordinates, as SelectClipRgn receives them.
// - Targets: a window DC draws into the screen surface inside the window's rectangle; a memory
//   DC draws into its selected bitmap (a 1x1 monochrome bitmap until one is selected); an
//   information DC answers questions and draws nothing.
// - Pixels of the screen and of device-dependent bitmaps are system-palette indices; pixels of a
//   DIB section are indices of its own colour table. A colour reaches an 8-bit target as the index
//   GetNearestPaletteIndex gives in the DC's selected palette (translated through that palette's
//   realization) or, for a DIB section, the nearest entry of its table. Between 8-bit bitmaps a
//   blit passes an index through unchanged wherever the source colour at that index is the
//   destination's colour at the same index, and maps it to the nearest colour otherwise; a DIB
//   section made with DIB_PAL_COLORS (until given RGB colours) and StretchDIBits with
//   DIB_PAL_COLORS pass their palette indices straight through the destination's palette.
//   Solid brushes are not dithered: they fill with the nearest index.
// - Monochrome: a colour source bit is 1 where it equals the destination DC's background colour;
//   a monochrome source paints 0 bits in the text colour and 1 bits in the background colour.
// - Raster operations work on the indices (as on a palette device).
// - Palette animation changes what is shown, not how colours are matched: a colour takes an
//   entry that shows exactly that colour now, else the nearest of the colours the palette was
//   realized with, and a blit passes an index through when either matches, so a fade does not
//   change which indices are written; and a DIB section's RGB table entry that held the colour
//   of the same index of the palette it was given for (SetDIBColorTable with that palette
//   selected in the DC, or realized in the foreground) keeps passing that index through to it.

#include "platform/gdi/GdiTypes.h"

#include <string>

// --- Device contexts -------------------------------------------------------------------------
// CreateDC / CreateIC know the driver "DISPLAY" only (other names: null).
HDC CreateDC(const char* driver, const char* device, const char* output, const void* initData);
HDC CreateIC(const char* driver, const char* device, const char* output, const void* initData);
// A memory DC compatible with the display (hdc may be null).
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);
// Window DCs (GetDC, BeginPaint) come from the window layer: platform/user/WindowDC.h.

int GetDeviceCaps(HDC hdc, int index);
int SaveDC(HDC hdc);
// level > 0: back to that saved state; level < 0: that many states back.
BOOL RestoreDC(HDC hdc, int level);
// Selects a brush, bitmap (memory DCs only; a bitmap is in one DC at most), font or region (as
// the clip region, returning the region complexity cast to a handle). Returns the previous object.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC hdc, UINT type);
inline constexpr UINT OBJ_BRUSH = 2;
inline constexpr UINT OBJ_PAL = 5;
inline constexpr UINT OBJ_FONT = 6;
inline constexpr UINT OBJ_BITMAP = 7;
inline constexpr UINT OBJ_REGION = 8;

BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* previous);
BOOL GetViewportOrgEx(HDC hdc, POINT* out);
BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, POINT* previous);
BOOL DPtoLP(HDC hdc, POINT* points, int count);

COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
int SetStretchBltMode(HDC hdc, int mode);
// Display devices answer no escape (0), NEXTBAND included: there are no bands to print.
int Escape(HDC hdc, int code, int inSize, const void* in, void* out);
// Drawing is synchronous here; kept for callers that flush before touching DIB bits.
BOOL GdiFlush();

// --- Objects ---------------------------------------------------------------------------------
// Stock objects and brushes, fonts and bitmaps selected in a DC are not deleted; a palette is,
// and the DCs that held it fall back to the default palette.
BOOL DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int which);
// BITMAP for bitmaps, a WORD entry count for palettes, LOGFONT for fonts. Returns bytes written.
int GetObject(HGDIOBJ object, int size, void* out);

// --- Palettes --------------------------------------------------------------------------------
UINT GetSystemPaletteUse(HDC hdc);
// Switches between SYSPAL_STATIC and SYSPAL_NOSTATIC; returns the previous use, or SYSPAL_ERROR
// on a device without a palette.
UINT SetSystemPaletteUse(HDC hdc, UINT use);
UINT GetSystemPaletteEntries(HDC hdc, UINT start, UINT count, PALETTEENTRY* out);
HPALETTE CreatePalette(const LOGPALETTE* logPalette); // 1 to 256 entries
UINT GetPaletteEntries(HPALETTE pal, UINT start, UINT count, PALETTEENTRY* out);
UINT SetPaletteEntries(HPALETTE pal, UINT start, UINT count, const PALETTEENTRY* entries);
// Replaces only the entries that carry PC_RESERVED; when the palette is realized in the
// foreground, the system palette and the hardware palette change at once.
BOOL AnimatePalette(HPALETTE pal, UINT start, UINT count, const PALETTEENTRY* entries);
// The nearest entry by squared RGB distance, lowest index on ties; PALETTEINDEX(i) gives i.
UINT GetNearestPaletteIndex(HPALETTE pal, COLORREF color);
HPALETTE SelectPalette(HDC hdc, HPALETTE pal, BOOL forceBackground);
// Foreground in a window DC: the palette's entries outside the static ranges take the system
// slots of the same index (an identity mapping), the rest map to the nearest system colours.
// Background, or in a memory DC: every entry maps to the nearest system colour. Returns the
// number of system entries that changed; when any did, every top-level window is sent
// WM_PALETTECHANGED with the realizing DC's window in wParam (by the window layer, through
// SetPaletteChangedHook of ScreenDC.h).
UINT RealizePalette(HDC hdc);

// --- Bitmaps ---------------------------------------------------------------------------------
// 1 or 8 bits per pixel, one plane; bits (rows top-down, even width in bytes) may be null.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
// 8 bits, or monochrome when hdc's selected bitmap is monochrome.
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
// 1, 4 or 8 bits, BI_RGB. With DIB_PAL_COLORS the table's indices refer to the palette selected
// in hdc. *bits receives the pixel memory, owned by the bitmap.
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, void* section, DWORD offset);
// The program's bitmap resource (an 8-bit .bmp, Resources.h) as a new DIB section with the file's
// colour table; null when the program has no such bitmap or its file is damaged. The instance is
// accepted and not used.
HBITMAP LoadBitmap(void* instance, UINT bitmapId);
// The same by name, compared without regard to case; "#123" names the bitmap of id 123.
HBITMAP LoadBitmap(void* instance, const char* name);
// The colour table of the DIB section selected in hdc (RGB). Returns the entries set.
UINT SetDIBColorTable(HDC hdc, UINT start, UINT count, const RGBQUAD* colors);
UINT GetDIBColorTable(HDC hdc, UINT start, UINT count, RGBQUAD* colors);
// Rows top-down with GetObject's bmWidthBytes; returns bytes copied.
LONG GetBitmapBits(HBITMAP bitmap, LONG count, void* out);

// --- Blits and fills -------------------------------------------------------------------------
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop);
// Nearest-pixel scaling; negative sizes mirror.
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int wSrc, int hSrc, DWORD rop);
// ySrc counts from the bottom row of a bottom-up DIB, as the bitmap format stores rows. Returns
// the number of scan lines drawn, or GDI_ERROR.
// Depths: 1, 4 and 8 bits with a colour table (BI_RGB); 16 and 32 bits (BI_RGB: 5-5-5 and 8-8-8;
// BI_BITFIELDS: the red, green and blue masks in place of the colour table), 24 bits (BI_RGB);
// 4 and 8 bits run-length encoded (BI_RLE4, BI_RLE8: bottom-up only, biSizeImage bytes of
// stream). A pixel of 16 to 32 bits takes the index a colour-table entry of its colour would
// (platform/gdi/DibBits.h reads it): the nearest colour, on a monochrome target 1 where it is the
// background colour. Pixels that a compressed stream skips are left as they were.
// Masks that are not one run of bits, or a stream that is damaged or longer than biSizeImage
// (DibBits.h says what it checks), draw nothing and answer GDI_ERROR.
int StretchDIBits(HDC dest, int x, int y, int width, int height, int xSrc, int ySrc, int wSrc, int hSrc, const void* bits,
                  const BITMAPINFO* info, UINT usage, DWORD rop);
BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop);
HBRUSH CreateSolidBrush(COLORREF color);
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
// The colour at a point (of the system palette, or the DIB section's table); CLR_INVALID outside.
COLORREF GetPixel(HDC hdc, int x, int y);

// --- Regions and clipping --------------------------------------------------------------------
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom);
// dest = a op b (b unused for RGN_COPY). Returns the result's complexity or ERROR.
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode);
int GetRgnBox(HRGN rgn, RECT* out);
int OffsetRgn(HRGN rgn, int dx, int dy);
BOOL PtInRegion(HRGN rgn, int x, int y);
BOOL RectInRegion(HRGN rgn, const RECT* rect);
BOOL EqualRgn(HRGN a, HRGN b);
// A copy of the region (device coordinates) becomes the clip region; null removes it.
int SelectClipRgn(HDC hdc, HRGN rgn);
// Logical coordinates; without a clip region they act on the whole target.
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
// The bounding box of what can be drawn, in logical coordinates.
int GetClipBox(HDC hdc, RECT* out);
BOOL PtVisible(HDC hdc, int x, int y);
BOOL RectVisible(HDC hdc, const RECT* rect);

// --- Text ------------------------------------------------------------------------------------
// Fonts come from the TrueType files of platform::FontDirectory(): the face names "Arial",
// "Helvetica" and sans-serif families take Liberation Sans, "Times New Roman" and roman families
// Liberation Serif, "Courier New" and fixed pitch Liberation Mono. Weight 600 and up is bold.
// Glyphs are drawn without antialiasing. Null when the file cannot be read.
HFONT CreateFontIndirect(const LOGFONT* logFont);
// Draws (or with DT_CALCRECT measures) text in the rectangle with the flags listed in GdiTypes.h.
// Returns the text's height, or with DT_VCENTER / DT_BOTTOM the offset from the rectangle's top
// to the bottom of the text; 0 on failure.
int DrawText(HDC hdc, const char* text, int length, RECT* rect, UINT format);
BOOL GetTextExtentPoint32(HDC hdc, const char* text, int length, SIZE* out);
BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* out);

// number * numerator / denominator with a 64-bit intermediate, rounded half away from zero;
// -1 when the denominator is 0 or the result does not fit in 32 bits.
int MulDiv(int number, int numerator, int denominator);

namespace platform {
// The folder of the TrueType files (default: Debian's Liberation fonts).
void SetFontDirectory(const std::string& hostPath);
const std::string& FontDirectory();
// Counts of live objects and DCs, for tests that check for leaks.
int LiveGdiObjectCount();
int LiveDCCount();
} // namespace platform
