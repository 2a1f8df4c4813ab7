#pragma once
// A scope around a screen switch: made, it darkens the application palette's animatable entries
// over the fade time; ended, it paints the view window while still dark and fades the colours
// back (to the saved ones, or to those given through SetRestoreColours). On a display without a
// palette, or before the application palette exists, it only repaints at its end.
// Main thread only; the fades block without pumping messages.

#include <cstdint>
#include <memory>

#include "engine/foundation/GraphicsPort.h"
#include "engine/foundation/PaletteFade.h"

class TWindowDrawScope {
public:
    TWindowDrawScope(TPortViewAdapter* adapter, uint32_t fadeTime);
    ~TWindowDrawScope();
    TWindowDrawScope(const TWindowDrawScope&) = delete; // holds the view's DC and a running fade
    TWindowDrawScope& operator=(const TWindowDrawScope&) = delete;

    // The colours to fade back to (a new screen's palette); ignored without a fade.
    void SetRestoreColours(const RGBQUAD* quads, int32_t n);

    TGdiPort& Port() { return mPort; }
    TRestoringPaletteFade* Fade() const { return mFade.get(); }

private:
    TPortViewAdapter* mAdapter;
    TGdiPort mPort;
    std::unique_ptr<TRestoringPaletteFade> mFade;
};
