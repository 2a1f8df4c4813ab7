#include "engine/foundation/WindowDrawScope.h"

#include "engine/foundation/Picture.h"
#include "platform/user/Window.h"

TWindowDrawScope::TWindowDrawScope(TPortViewAdapter* adapter, uint32_t fadeTime) : mAdapter(adapter), mPort(adapter) {
    CDC* dc = mPort.DC();
    CPalette* palette = DrawPalette();
    if (palette && palette->GetSafeHandle() && mPort.IsValid() && (dc->GetDeviceCaps(RASTERCAPS) & RC_PALETTE))
        mFade = std::make_unique<TRestoringPaletteFade>(dc, palette, fadeTime, false, nullptr, 0, 256);
}

TWindowDrawScope::~TWindowDrawScope() {
    // The new screen is painted while the palette is still dark; without a fade it is painted all
    // the same.
    HWND window = mAdapter ? mAdapter->ViewWindow() : nullptr;
    if (window && IsWindow(window))
        UpdateWindow(window);
    mFade.reset();
}

void TWindowDrawScope::SetRestoreColours(const RGBQUAD* quads, int32_t n) {
    if (mFade)
        RgbQuadsToPaletteEntries(*mFade, quads, n);
}
