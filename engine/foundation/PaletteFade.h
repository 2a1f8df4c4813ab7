#pragma once
// Palette fades: the animatable entries of the application palette (those between the system's
// static colours) are moved step by step towards target colours with AnimatePalette. A fade takes
// `duration` milliseconds of timeGetTime in total: the wait after each step is sized from the
// measured time of the first step. TRestoringPaletteFade fades to black when made and back when
// destroyed; the window drawing scope holds one around a screen switch.
// Main thread only; a fade blocks the thread for its whole duration.

#include <cstdint>

#include "platform/classlib/GdiClasses.h"

// Waits until ms milliseconds have passed since the call. With pump, queued messages are
// dispatched meanwhile and a WM_QUIT throws CUserException (left in the queue). Returns how many
// milliseconds later than asked it returned.
uint32_t WaitWithMessages(uint32_t ms, bool pump);

// Entries first .. first + n - 1 of out = from + (to - from) * percent / 100 (percent clamped to
// 0 .. 100), per colour; the flags of out are left alone.
void InterpolatePalette(int32_t first, int32_t n, const PALETTEENTRY* from, const PALETTEENTRY* to, PALETTEENTRY* out,
                        int32_t percent);

class TPaletteFade {
public:
    TPaletteFade(CPalette* palette, uint32_t duration, bool pump) : mPalette(palette), mDuration(duration), mPump(pump) {}
    TPaletteFade(const TPaletteFade&) = delete; // animates one palette object
    TPaletteFade& operator=(const TPaletteFade&) = delete;
    virtual ~TPaletteFade() = default;

    virtual void Interpolate(int32_t percent, int32_t first, int32_t n, const PALETTEENTRY* from, const PALETTEENTRY* to,
                             PALETTEENTRY* out) {
        InterpolatePalette(first, n, from, to, out, percent);
    }

    // Moves the palette's entries first .. first + count - 1, cut to the animatable ones, from their
    // current colours to target (indexed from `first`) in steps fromPercent .. toPercent. False,
    // changing nothing, unless dc is a palette device and the palette has 256 entries and the range
    // holds an animatable entry. A fade whose percents are equal is one step without waiting.
    bool Run(CDC* dc, const PALETTEENTRY* target, int32_t first, int32_t count, int32_t fromPercent, int32_t toPercent);

    CPalette* Palette() const { return mPalette; }
    uint32_t Duration() const { return mDuration; }
    int32_t Percent() const { return mPercent; }
    bool Compensate() const { return mCompensate; }
    void SetCompensate(bool compensate) { mCompensate = compensate; }

protected:
    CPalette* mPalette;
    uint32_t mDuration;
    bool mPump;
    int32_t mPercent = 100;
    bool mCompensate = true;
};

class TRestoringPaletteFade : public TPaletteFade {
public:
    // Saves the colours of entries first .. first + count - 1 (cut to the 256 entries) and fades
    // them to black. target, when given, holds the colours to come back to (indexed from first).
    TRestoringPaletteFade(CDC* dc, CPalette* palette, uint32_t duration, bool pump, const PALETTEENTRY* target, int32_t first,
                          int32_t count);
    // Fades back to the restore colours; after a refused fade-out they are put back at once.
    ~TRestoringPaletteFade() override;

    CDC* DC() const { return mDC; }
    const PALETTEENTRY* RestoreColours() const { return mRestore; }
    int32_t First() const { return mFirst; }
    int32_t Count() const { return mCount; }

private:
    friend void RgbQuadsToPaletteEntries(TRestoringPaletteFade& fade, const RGBQUAD* quads, int32_t n);
    CDC* mDC;
    PALETTEENTRY mRestore[256];
    int32_t mFirst;
    int32_t mCount;
};

// The first n (at most 256) restore colours become the quads' colours, flags PC_RESERVED.
void RgbQuadsToPaletteEntries(TRestoringPaletteFade& fade, const RGBQUAD* quads, int32_t n);
