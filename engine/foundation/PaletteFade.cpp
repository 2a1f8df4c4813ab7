/*
 * Fades a range of palette entries by blending and animating them one percent at a time. Run takes
 * a snapshot of the current colours, blends it with the target for each percent and paces the
 * steps with WaitWithMessages. The restoring fade goes to black in its constructor and, if that
 * was accepted, back in its destructor, so the borrowed DC and palette must outlive it. A quit
 * message seen while pumping leaves Run as an exception between two steps.
 */
#include "engine/foundation/PaletteFade.h"

#include <algorithm>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/Exceptions.h"
#include "platform/user/Backend.h"
#include "platform/user/Messages.h"

uint32_t WaitWithMessages(uint32_t ms, bool pump) {
    const uint32_t due = timeGetTime() + ms;
    for (;;) {
        const uint32_t now = timeGetTime();
        if (platform::TimeReached(now, due))
            return now - due;
        if (pump) {
            MSG msg{};
            // Looking without removing comes first so that a WM_QUIT is still in the queue when
            // the exception leaves.
            if (PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
                if (msg.message == WM_QUIT)
                    throw CUserException("quit during a fade");
                if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
                    TranslateMessage(&msg);
                    DispatchMessage(&msg);
                }
                // The clock is read again after each message, so a steady stream of them cannot
                // keep the wait going once it is due.
                continue;
            }
        }
        // The backend's wait moves a test's virtual clock; the real one sleeps.
        if (platform::HasBackend())
            platform::CurrentBackend().WaitEvents(due - now);
    }
}

void InterpolatePalette(int32_t first, int32_t n, const PALETTEENTRY* from, const PALETTEENTRY* to, PALETTEENTRY* out,
                        int32_t percent) {
    percent = std::clamp(percent, 0, 100);
    for (int32_t i = first; i < first + n; ++i) {
        // The differences are signed ints and MulDiv rounds to the nearest: 200 to 0 at 25 percent
        // gives 200 - 50 = 150, and 0 to 255 at 50 percent gives 128.
        out[i].peRed = BYTE(from[i].peRed + MulDiv(to[i].peRed - from[i].peRed, percent, 100));
        out[i].peGreen = BYTE(from[i].peGreen + MulDiv(to[i].peGreen - from[i].peGreen, percent, 100));
        out[i].peBlue = BYTE(from[i].peBlue + MulDiv(to[i].peBlue - from[i].peBlue, percent, 100));
    }
}

bool TPaletteFade::Run(CDC* dc, const PALETTEENTRY* target, int32_t first, int32_t count, int32_t fromPercent,
                       int32_t toPercent) {
    if (!dc || !dc->GetSafeHdc() || !(dc->GetDeviceCaps(RASTERCAPS) & RC_PALETTE) || !target)
        return false;
    if (!mPalette || !mPalette->GetSafeHandle() || mPalette->GetEntryCount() != 256)
        return false;
    // Half of the reserved static colours sit at each end of the palette. With 20 reserved, a
    // request for 0 .. 255 is cut to 10 .. 245, so n is 236.
    const int32_t half = dc->GetDeviceCaps(NUMRESERVED) / 2;
    const int32_t start = std::max(first, half);
    const int32_t end = std::max(0, std::min(first + count, 256 - half));
    const int32_t n = end - start;
    if (n <= 0)
        return false;

    std::vector<PALETTEENTRY> from(static_cast<size_t>(n));
    mPalette->GetPaletteEntries(UINT(start), UINT(n), from.data());
    // Starting as a copy gives work the palette's own flags, which the blend leaves alone.
    std::vector<PALETTEENTRY> work = from;
    // target is indexed from first, but from and work are indexed from start, so the entries cut
    // off at the front are skipped here.
    const PALETTEENTRY* to = target + (start - first);

    const uint32_t t0 = timeGetTime();
    const uint32_t steps = uint32_t(std::max(1, std::abs(toPercent - fromPercent)));
    uint32_t wait = 0;
    uint32_t debt = 0;
    for (int32_t p = fromPercent; p <= toPercent; ++p) {
        // Each step blends from the untouched snapshot, so rounding does not add up over the
        // steps.
        Interpolate(p, 0, n, from.data(), to, work.data());
        mPalette->AnimatePalette(UINT(start), UINT(n), work.data());
        if (fromPercent == toPercent)
            break; // one step: nothing to spread over the duration
        if (p == fromPercent) {
            uint32_t elapsed = timeGetTime() - t0;
            // A first step too quick for the timer reads 0, which would make the division below
            // divide by zero.
            if (elapsed <= 1)
                elapsed = 1;
            wait = mDuration / (steps * elapsed);
        }
        if (!mCompensate) {
            WaitWithMessages(wait, mPump);
        } else if (debt < wait) {
            // debt is how late the last wait ended. With wait 10 and debt 3 only 7 ms are waited;
            // with debt 25 two steps go without waiting (15, then 5 left) and the third waits 5.
            debt = WaitWithMessages(wait - debt, mPump);
        } else {
            debt -= wait;
        }
    }
    return true;
}

TRestoringPaletteFade::TRestoringPaletteFade(CDC* dc, CPalette* palette, uint32_t duration, bool pump, const PALETTEENTRY* target,
                                             int32_t first, int32_t count)
        : TPaletteFade(palette, duration, pump), mDC(dc) {
    // The saved range never reaches past the palette's 256 entries.
    mFirst = std::clamp(first, 0, 256);
    // Entries cut off at either end leave the count: first 250 with count 20 keeps 6 entries.
    mCount = std::clamp(count - (mFirst - first), 0, 256 - mFirst);
    for (PALETTEENTRY& e : mRestore)
        e = PALETTEENTRY{0, 0, 0, PC_RESERVED};
    if (!target && palette && palette->GetSafeHandle() && mCount > 0)
        palette->GetPaletteEntries(UINT(mFirst), UINT(mCount), mRestore);

    PALETTEENTRY black[256];
    for (PALETTEENTRY& e : black)
        e = PALETTEENTRY{0, 0, 0, PC_RESERVED};
    // A null mDC marks a refused fade, and the destructor then sets the colours in one go.
    if (!Run(mDC, black, mFirst, mCount, 0, mPercent))
        mDC = nullptr;
    else if (target)
        std::copy(target, target + mCount, mRestore);
}

TRestoringPaletteFade::~TRestoringPaletteFade() {
    // An exception leaving a destructor would end the program, so the quit thrown by the pump has
    // to be caught here.
    try {
        if (mDC)
            Run(mDC, mRestore, mFirst, mCount, 0, mPercent);
        else if (mPalette && mPalette->GetSafeHandle() && mCount > 0)
            mPalette->AnimatePalette(UINT(mFirst), UINT(mCount), mRestore);
    } catch (const CException&) {
        // A quit seen while fading back in: put the colours back at once; the quit stays queued.
        if (mPalette && mPalette->GetSafeHandle() && mCount > 0)
            mPalette->AnimatePalette(UINT(mFirst), UINT(mCount), mRestore);
    }
}

// quads[0] belongs to the fade's first entry, not to palette entry 0. The colours show when the
// fade is destroyed, and restore colours from n on keep their values.
void RgbQuadsToPaletteEntries(TRestoringPaletteFade& fade, const RGBQUAD* quads, int32_t n) {
    n = std::clamp(n, 0, 256);
    for (int32_t i = 0; i < n; ++i)
        fade.mRestore[i] = PALETTEENTRY{quads[i].rgbRed, quads[i].rgbGreen, quads[i].rgbBlue, PC_RESERVED};
}
