#pragma once
// The multimedia timer: periodic or one-shot callbacks at a few milliseconds' period, on a thread
// of their own, as a sound mixer needs to keep its output fed.
//
// Contract
// - timeSetEvent gives a timer id (never 0), or 0 when no timer can be made. The callback gets
//   (id, 0, user, 0, 0). A periodic timer runs every `delay` ms until timeKillEvent; a one-shot
//   timer runs once and is then gone.
// - Two ways of running, chosen for the whole process:
//   * threads (the programs): each timer has its own thread; callbacks run there, never two of
//     one timer at once. timeKillEvent waits until a running callback of that timer has returned
//     (unless the callback kills its own timer), so after it returns the callback never runs again.
//   * manual (tests): nothing runs on its own; RunDueMultimediaTimers runs, on the caller's
//     thread, every timer whose time by timeGetTime (the test's virtual clock) has come, once per
//     period passed, in the order the timers were made.
// - The resolution and timeBeginPeriod/timeEndPeriod are accepted and counted; they change
//   nothing here.
// - Any thread may call these; callbacks must not take locks that a thread calling timeKillEvent
//   on their timer holds (the mixer's callback only tries its lock).

#include "platform/mmsystem/WaveOut.h"

struct TIMECAPS {
    UINT wPeriodMin = 0; // ms
    UINT wPeriodMax = 0;
};

using LPTIMECALLBACK = void (*)(UINT id, UINT message, DWORD_PTR user, DWORD_PTR param1, DWORD_PTR param2);

constexpr UINT TIME_ONESHOT = 0x0000;
constexpr UINT TIME_PERIODIC = 0x0001;

constexpr MMRESULT TIMERR_NOERROR = 0;
constexpr MMRESULT TIMERR_NOCANDO = 97;

// wPeriodMin 1 ms, wPeriodMax 1,000,000 ms; TIMERR_NOCANDO for a null record or a short size.
MMRESULT timeGetDevCaps(TIMECAPS* caps, UINT size);
// TIMERR_NOCANDO for a period of 0.
MMRESULT timeBeginPeriod(UINT period);
MMRESULT timeEndPeriod(UINT period);
// 0 for a delay of 0, no callback, or while a test refuses timers.
UINT timeSetEvent(UINT delay, UINT resolution, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags);
// MMSYSERR_INVALPARAM for an id that is not a live timer.
MMRESULT timeKillEvent(UINT id);

namespace platform {

enum class MultimediaTimerMode { Threads, Manual };
// Only while no timer lives.
void SetMultimediaTimerMode(MultimediaTimerMode mode);
MultimediaTimerMode GetMultimediaTimerMode();
// Manual mode: runs the due timers (see the contract); how many callbacks ran.
int RunDueMultimediaTimers();
// Makes timeSetEvent fail (a machine without a multimedia timer).
void SetMultimediaTimersRefused(bool refused);
int LiveMultimediaTimers();
// timeBeginPeriod calls not yet ended.
int OpenTimerPeriods();
// Kills every timer; manual mode, timers allowed, no periods open (tests).
void ResetMultimediaTimers();

} // namespace platform
