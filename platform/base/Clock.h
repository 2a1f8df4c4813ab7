#pragma once
// The system clock as the programs see it: milliseconds in 32 bits that wrap after ~49.7 days.
// Callers compare times by the signed difference, never by `<`, so a wrap between two readings is
// harmless. Any thread may read the clock (the computer players' worker does); sources are
// installed and virtual clocks moved by the main thread.

#include "platform/base/Seam.h"

#include <atomic>
#include <cstdint>

// Milliseconds since the clock's origin, wrapping at 2^32.
uint32_t timeGetTime();
// The same clock under its other name; both read the one source.
uint32_t GetTickCount();
// Waits ms milliseconds on the calling thread. With a virtual clock installed, the clock moves on
// by ms instead and nothing waits, so tests never sleep.
void Sleep(uint32_t ms);

namespace platform {

// Where the clock's readings come from. The SDL backend uses the monotonic system clock; tests
// install a VirtualClock so that time moves only when they say so.
class ClockSource {
public:
    virtual ~ClockSource() = default;
    virtual uint32_t NowMs() = 0;
};

// A clock that stands still until the test advances it; it can start anywhere, e.g. just before
// the 32-bit wrap. Listeners (timers, tasks driven by the headless backend) are told after each
// advance.
class VirtualClock final : public ClockSource {
public:
    explicit VirtualClock(uint32_t startMs = 0) : mNow(startMs) {}
    uint32_t NowMs() override { return mNow.load(std::memory_order_relaxed); }
    void Set(uint32_t nowMs) { mNow.store(nowMs, std::memory_order_relaxed); }
    void Advance(uint32_t deltaMs) { mNow.fetch_add(deltaMs, std::memory_order_relaxed); } // wraps modulo 2^32
private:
    std::atomic<uint32_t> mNow;
};

// Installs the source every reading of timeGetTime uses and returns the previous one; null
// restores the real monotonic clock. The caller keeps ownership and must uninstall before
// destroying it (ScopedClockSource and ScopedVirtualClock do both).
ClockSource* SetClockSource(ClockSource* source);
ClockSource* GetClockSource();
using ScopedClockSource = ScopedSeam<&SetClockSource>;

// Installs a virtual clock of its own for the lifetime of a scope (a test fixture) and restores
// the previous source.
class ScopedVirtualClock {
public:
    explicit ScopedVirtualClock(uint32_t startMs = 0) : mClock(startMs), mInstalled(&mClock) {}
    ScopedVirtualClock(const ScopedVirtualClock&) = delete; // the installed pointer refers to mClock
    ScopedVirtualClock& operator=(const ScopedVirtualClock&) = delete;
    VirtualClock& Clock() { return mClock; }
    void Advance(uint32_t deltaMs) { mClock.Advance(deltaMs); }
    uint32_t Now() { return mClock.NowMs(); }

private:
    VirtualClock mClock;
    ScopedClockSource mInstalled; // after mClock: uninstalled before the clock goes
};

// The time of day in whole seconds (since 1970, truncated to 32 bits), for seeding random
// generators so that play differs from one run to the next. While a test has installed a clock
// source, it is that clock's reading in seconds instead, so seeded runs stay reproducible.
uint32_t TimeOfDaySeconds();

// True when `later` is at or after `earlier`, across a wrap (signed difference).
inline bool TimeReached(uint32_t now, uint32_t due) { return static_cast<int32_t>(now - due) >= 0; }

} // namespace platform
