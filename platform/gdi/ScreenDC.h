#pragma once
// Device contexts over the screen, for the window system: it makes one for a window (GetDC,
// BeginPaint) from the window's place on the screen and the part of it that may be drawn.

#include "platform/gdi/Gdi.h"

#include <vector>

namespace platform::gdi {

// A set of disjoint, non-empty rectangles.
class Region {
public:
    Region() = default;
    explicit Region(const RECT& r);
    const std::vector<RECT>& Rects() const { return mRects; }
    bool Empty() const { return mRects.empty(); }
    RECT Box() const;
    int Complexity() const;
    bool Contains(int x, int y) const;
    bool Touches(const RECT& r) const;
    void Offset(int dx, int dy);
    Region And(const Region& other) const;
    Region Or(const Region& other) const;
    Region Diff(const Region& other) const;
    Region Xor(const Region& other) const;
    Region And(const RECT& r) const { return And(Region(r)); }
    bool SameArea(const Region& other) const;

private:
    void Merge();
    std::vector<RECT> mRects;
};

bool Intersect(RECT* out, const RECT& a, const RECT& b);

// A DC that draws into the screen: device (0, 0) is screenOrigin, drawing is limited to
// systemClip (device coordinates). window is what WindowFromDC answers (null: the whole screen).
HDC CreateScreenDC(HWND window, POINT screenOrigin, const Region& systemClip);
// True for a DC made by CreateScreenDC and not yet deleted.
bool IsScreenDC(HDC hdc);
// The window a screen DC was made for (null for other DCs and the whole screen).
HWND ScreenDCWindow(HDC hdc);

// Tells every top-level window that the system palette changed (wParam: the window whose
// realization changed it). The window system (platform/user) provides it; the drawing layer calls
// it when a realization changes the system palette.
void BroadcastPaletteChanged(HWND source);

} // namespace platform::gdi
