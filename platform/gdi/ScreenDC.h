#pragma once
// What the drawing layer offers the window layer above it: DCs that draw into the screen (from
// which platform/user makes the window DCs of GetDC and BeginPaint), and word of a realization
// that changed the system palette (which it passes on to its windows as WM_PALETTECHANGED).
// Main thread only.

#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/Region.h"

#include <functional>

namespace platform::gdi {

// A DC that draws into the screen: device (0, 0) is screenOrigin, drawing is limited to
// systemClip (device coordinates) inside the screen. window (null for the whole screen) is the
// source the palette hook hears of when a palette is realized in the DC.
HDC CreateScreenDC(HWND window, POINT screenOrigin, const Region& systemClip);
// Whether hdc is a live DC made by CreateScreenDC.
bool IsScreenDC(HDC hdc);

// Called after a realization changed the system palette, with the realizing DC's window (null
// for none). Returns the previous hook; an empty hook tells nobody.
using PaletteChangedHook = std::function<void(HWND source)>;
PaletteChangedHook SetPaletteChangedHook(PaletteChangedHook hook);

} // namespace platform::gdi
