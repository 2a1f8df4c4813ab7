#pragma once
// The one screen: a 640x480 8-bit surface and the hardware palette it is shown through. The
// drawing layer draws into the surface and realizes palettes into the hardware palette; a present
// request shows the surface through the palette as it stands at that moment (SDL: in the window;
// headless: counted, and saved as a BMP per frame when TSQ_SAVE_FRAMES names a folder). Because
// colour is applied only when presenting, a palette change shows on the next present without any
// redraw.
//
// Main thread only. The surface and palette live for the whole run; references stay valid.

#include "platform/gdi/Surface.h"

#include <cstdint>

namespace platform {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;

Surface8& ScreenSurface();
Palette256& HardwarePalette();

// Saves what a present would show: the surface and the hardware palette, as an 8-bit BMP.
void SaveScreenBmp(const std::string& hostPath);
// Black surface, black palette (test fixtures).
void ResetScreen();

} // namespace platform
