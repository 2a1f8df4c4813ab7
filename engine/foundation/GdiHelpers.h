#pragma once
// Small drawing and window helpers of the frame, the splash window and the program shell.
// Bitmap resources of the application come from an installable loader (the application registers
// its own); without one, the resource helpers draw nothing and return false.
// Main thread only.

#include <cstdint>

#include "engine/foundation/Geometry.h"
#include "platform/base/Seam.h"
#include "platform/classlib/GdiClasses.h"

// Shrinks rect in place to the aspect numerator : denominator, centred in its old place; returns
// the width and height changes (0 or negative).
TExtent FitRectToAspect(TRect& rect, int32_t numerator, int32_t denominator);

// A new bitmap for the application's bitmap resource id (caller deletes it), or null. Installed
// by the engine application (EngineHost.h); returns the previous loader.
using TBitmapResourceLoader = HBITMAP (*)(int32_t id);
TBitmapResourceLoader SetBitmapResourceLoader(TBitmapResourceLoader loader);
using ScopedBitmapResourceLoader = platform::ScopedSeam<&SetBitmapResourceLoader>;
// The installed loader's bitmap for the id (the caller deletes it), or null.
HBITMAP LoadBitmapResource(int32_t bitmapId);

// Fills area with copies of the bitmap resource, tiles aligned to origin (a floor modulo, so a
// negative origin aligns like a positive one). False when the bitmap or a memory DC is missing.
bool TileBitmapResource(CDC& dc, const TRect& area, int32_t bitmapId, TPoint origin);
// Draws the bitmap resource once with its top-left at point.
bool DrawBitmapResource(CDC& dc, TPoint point, int32_t bitmapId, DWORD rop, CPalette* palette);
// Draws a loaded bitmap once with its top-left at point; the palette (may be null) is realized in
// the memory DC first.
bool BlitBitmap(CDC& dc, TPoint point, HBITMAP bitmap, DWORD rop, CPalette* palette);

inline constexpr uint32_t kRedrawInvalidate = 0x1;
inline constexpr uint32_t kRedrawUpdate = 0x2;
inline constexpr uint32_t kRedrawActiveView = 0x100;
inline constexpr uint32_t kRedrawSkipSelf = 0x200;
// Invalidates (flag 1, with erasing) and/or updates (flag 2) the window and, for depth -1 or at
// least 2, its descendants in Z order with depth - 1. Null or a window that is gone: nothing.
// (The stage's RedrawWindowTree finds the main window and its view for callers that name none.)
void RedrawWindowSubtree(HWND window, uint32_t flags, int32_t depth);
