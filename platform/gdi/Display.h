#pragma once
// The emulated display device: a 256-colour palette device over the screen of Screen.h.
//
// Contract
// - The screen and every device-dependent bitmap hold indices of the system palette; colour is
//   applied only when the backend presents the screen through the hardware palette
//   (platform::HardwarePalette), which is the system palette's colours. Realizing a palette in
//   the foreground and animating it write the hardware palette at once, so the next present shows
//   the new colours without any redraw.
// - In palette mode (the default) the device answers RASTERCAPS with RC_PALETTE, SIZEPALETTE 256,
//   NUMRESERVED 20, BITSPIXEL 8: the system palette's first and last ten entries are the static
//   colours, which a foreground palette cannot change unless the system palette use is
//   SYSPAL_NOSTATIC (then only entries 0 and 255 stay black and white).
// - In no-palette mode (chosen by tests, so that callers' true-colour branches run) the device
//   answers without RC_PALETTE, BITSPIXEL 24, SIZEPALETTE 0 and NUMRESERVED 0. Pixels stay indices
//   underneath: colours are matched to the realized palette as before.
// Main thread only.

#include "platform/gdi/GdiTypes.h"

#include <array>

namespace platform {

// The 20 static colours: entries 0-9 and 246-255 of the system palette.
const std::array<PALETTEENTRY, 20>& StaticColors();

// Palette device (true) or true-colour device (false): the display's bits per pixel of
// SystemInfo.h (8, or 24). Changing it resets the display.
void SetDisplayPaletteMode(bool paletteDevice);

// A fresh display: static colours in the system palette, the middle entries black, no
// foreground palette, SYSPAL_STATIC, palette mode as set. Test fixtures call it.
void ResetDisplay();

// The system palette as it stands (what the hardware palette shows).
const std::array<PALETTEENTRY, 256>& SystemPalette();

} // namespace platform
