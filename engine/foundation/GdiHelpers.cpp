/*
 * Fits rectangles to an aspect ratio, draws bitmaps through a temporary memory DC, and redraws
 * window trees. The resource functions share one installed loader, gBitmapLoader, and each call
 * receives a bitmap it must delete. Drawing follows one pattern: select the bitmap into the memory
 * DC, copy, then put the earlier objects back before the DC and bitmap go away.
 */
#include "engine/foundation/GdiHelpers.h"

#include "platform/user/Window.h"

#include <utility>

namespace {

TBitmapResourceLoader gBitmapLoader = nullptr;

// The % operator truncates toward zero, so -3 % 8 is -3; adding b gives 5. The divisor must be
// positive.
int32_t FloorMod(int32_t a, int32_t b) {
    const int32_t m = a % b;
    return m < 0 ? m + b : m;
}

} // namespace

TExtent FitRectToAspect(TRect& rect, int32_t numerator, int32_t denominator) {
    const int32_t w = rect.Width();
    const int32_t h = rect.Height();
    // Unusable input leaves rect unchanged and reports no change.
    if (numerator <= 0 || denominator <= 0 || w <= 0 || h <= 0)
        return kZeroExtent;
    const float wanted = float(numerator) / float(denominator);
    const float actual = float(w) / float(h);
    int32_t newWidth = w;
    int32_t newHeight = h;
    // Only the side that is too long shrinks. A 100 by 100 rectangle at 4:3 has 1.0 against 1.33,
    // so its height becomes 75, dh is -25, and the offset of 12 puts it at 12 to 87.
    if (actual < wanted)
        newHeight = MulDiv(w, denominator, numerator);
    else if (actual > wanted)
        newWidth = MulDiv(h, numerator, denominator);
    const int32_t dw = newWidth - w;
    const int32_t dh = newHeight - h;
    rect.right += dw;
    rect.bottom += dh;
    rect = rect.Offset({-(dw / 2), -(dh / 2)});
    return {dw, dh};
}

TBitmapResourceLoader SetBitmapResourceLoader(TBitmapResourceLoader loader) { return std::exchange(gBitmapLoader, loader); }

HBITMAP LoadBitmapResource(int32_t bitmapId) { return gBitmapLoader ? gBitmapLoader(bitmapId) : nullptr; }

bool TileBitmapResource(CDC& dc, const TRect& area, int32_t bitmapId, TPoint origin) {
    CBitmap bitmap;
    // Attach hands the loaded bitmap to this local object, whose destructor deletes it on each
    // return path.
    if (!gBitmapLoader || !bitmap.Attach(gBitmapLoader(bitmapId)))
        return false;
    CDC memory;
    if (!memory.CreateCompatibleDC(&dc))
        return false;
    HGDIOBJ previous = memory.SelectObject(&bitmap);
    if (!previous)
        return false;
    BITMAP info{};
    bitmap.GetBitmap(&info);
    const int32_t w = info.bmWidth;
    const int32_t h = info.bmHeight;
    const int saved = dc.SaveDC();
    // A zero width or height would divide by zero in FloorMod and keep the loops from advancing.
    if (saved && w > 0 && h > 0) {
        dc.IntersectClipRect(area.left, area.top, area.right, area.bottom);
        // Tiling starts at or up to one tile before the edge, and the clip hides the excess. With
        // left 10, origin.x -3 and w 8 it starts at 5, so column 5 of the bitmap lands on the
        // edge.
        const int32_t x0 = area.left - FloorMod(origin.x, w);
        for (int32_t y = area.top - FloorMod(origin.y, h); y < area.bottom; y += h)
            for (int32_t x = x0; x < area.right; x += w)
                dc.BitBlt(x, y, w, h, &memory, 0, 0, SRCCOPY);
    }
    if (saved)
        dc.RestoreDC(saved);
    // GDI will not delete a bitmap that is still selected into a DC, so it is deselected before
    // the locals are destroyed.
    memory.SelectObject(previous);
    return true;
}

bool BlitBitmap(CDC& dc, TPoint point, HBITMAP bitmap, DWORD rop, CPalette* palette) {
    if (!dc.GetSafeHdc() || !bitmap)
        return false;
    CDC memory;
    if (!memory.CreateCompatibleDC(&dc))
        return false;
    HGDIOBJ previous = memory.SelectObject(HGDIOBJ(bitmap));
    BITMAP info{};
    ::GetObject(bitmap, sizeof info, &info);
    // Stays null when no palette was selected, so the restore below is skipped.
    HPALETTE previousPalette = nullptr;
    if (palette && palette->GetSafeHandle()) {
        previousPalette = memory.SelectPalette(palette, FALSE);
        memory.RealizePalette();
    }
    const bool drawn = dc.BitBlt(point.x, point.y, info.bmWidth, info.bmHeight, &memory, 0, 0, rop);
    if (previousPalette)
        memory.SelectPalette(previousPalette, FALSE);
    memory.SelectObject(previous);
    return drawn;
}

bool DrawBitmapResource(CDC& dc, TPoint point, int32_t bitmapId, DWORD rop, CPalette* palette) {
    CBitmap bitmap;
    if (!gBitmapLoader || !bitmap.Attach(gBitmapLoader(bitmapId)))
        return false;
    // BlitBitmap does not take ownership; the local CBitmap keeps the handle alive until the
    // drawing is done.
    return BlitBitmap(dc, point, bitmap, rop, palette);
}

namespace {

void RedrawOne(HWND window, uint32_t flags, int32_t depth) {
    if (!(flags & kRedrawSkipSelf)) {
        if (flags & kRedrawInvalidate)
            InvalidateRect(window, nullptr, TRUE);
        // UpdateWindow paints only when there is an update region, so invalidation has to come
        // first.
        if (flags & kRedrawUpdate)
            UpdateWindow(window);
    }
    if (depth == -1 || depth >= 2) {
        // The skip applies to the starting window only; its children are redrawn.
        const uint32_t childFlags = flags & ~kRedrawSkipSelf;
        // Depth 1 stops at the window itself, 2 adds its children and 3 its grandchildren, while
        // -1 is passed on unchanged and reaches the whole subtree.
        const int32_t childDepth = depth == -1 ? -1 : depth - 1;
        for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            RedrawOne(child, childFlags, childDepth);
    }
}

} // namespace

void RedrawWindowSubtree(HWND window, uint32_t flags, int32_t depth) {
    if (!window || !IsWindow(window))
        return;
    RedrawOne(window, flags, depth);
}
