#pragma once
// A headless session with an application palette in place: 256 colours whose animatable middle
// entries are a ramp, realized on the screen and published as the drawing palette.

#include <memory>

#include "engine/foundation/ColorTable.h"
#include "engine/foundation/Picture.h"
#include "platform/testing/HeadlessSession.h"
#include "platform/user/WindowDC.h"

namespace picture_fixtures {

class ScopedAppPalette {
public:
    ScopedAppPalette() {
        for (int i = 0; i < 256; ++i)
            quads[i] = RGBQUAD{BYTE(255 - i), BYTE(i / 2), BYTE(i), 0};
        quads[200] = RGBQUAD{255, 255, 250, 0}; // near white, so that white has a clear nearest index
        MakePaletteFromColors(quads, 256, &palette, nullptr);
        screen.Attach(GetDC(nullptr));
        screen.SelectPalette(&palette, FALSE);
        screen.RealizePalette();
    }
    ~ScopedAppPalette() {
        screen.SelectPalette(static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
        ReleaseDC(nullptr, screen.Detach());
    }
    ScopedAppPalette(const ScopedAppPalette&) = delete;
    ScopedAppPalette& operator=(const ScopedAppPalette&) = delete;

    PALETTEENTRY Entry(int i) const {
        PALETTEENTRY e{};
        palette.GetPaletteEntries(UINT(i), 1, &e);
        return e;
    }

    RGBQUAD quads[256];
    CPalette palette;
    CDC screen;

private:
    ScopedDrawPalette mPublished{&palette};
};

} // namespace picture_fixtures
