// Timers of windows and of the thread; due timers become WM_TIMER when the queue is asked.

#include "platform/user/WindowSystemInternal.h"

#include "platform/base/Clock.h"
#include "platform/user/Backend.h"

#include <algorithm>

using namespace platform::user;

namespace platform::user {

// Null is not a wildcard here: it drops only the thread timers, which are stored with a null hwnd.
void KillTimersOf(HWND h) {
    auto& timers = S().timers;
    timers.erase(std::remove_if(timers.begin(), timers.end(), [h](const Timer& t) { return t.hwnd == h; }), timers.end());
}

// A null filter takes every timer, while a window filter never matches a thread timer.
bool TimerMatches(const Timer& t, HWND filter) { return !filter || (t.hwnd && InTree(filter, t.hwnd)); }

} // namespace platform::user

UINT_PTR SetTimer(HWND h, UINT_PTR id, UINT periodMs, TIMERPROC callback) {
    State& s = S();
    if (h && !IsWindow(h))
        return 0;
    // A thread timer ignores the id passed in and takes a fresh one, so the caller needs the
    // returned id for KillTimer(nullptr, id).
    if (!h)
        id = s.nextThreadTimer++;
    // A period of 0 becomes 1, so a new timer is never due at the moment it is set.
    UINT period = std::max<UINT>(periodMs, 1);
    uint32_t due = timeGetTime() + period;
    // Setting the same window and id again restarts that timer in place, keeping one entry per
    // pair.
    for (Timer& t : s.timers) {
        if (t.hwnd == h && t.id == id) {
            t.period = period;
            t.due = due;
            t.callback = callback;
            return id;
        }
    }
    s.timers.push_back(Timer{h, id, period, due, callback});
    return id;
}

BOOL KillTimer(HWND h, UINT_PTR id) {
    auto& timers = S().timers;
    auto it = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.hwnd == h && t.id == id; });
    if (it == timers.end())
        return FALSE;
    timers.erase(it);
    return TRUE;
}

namespace platform {

uint32_t TimeToNextTimer(HWND filter) {
    uint32_t now = timeGetTime();
    uint32_t best = platform::kWaitForever;
    for (const Timer& t : S().timers) {
        if (!TimerMatches(t, filter))
            continue;
        // The signed difference survives the wrap of the 32-bit clock: due 5 and now 0xFFFFFFFB
        // give 10. An overdue timer comes out negative and counts as 0.
        int32_t left = static_cast<int32_t>(t.due - now);
        uint32_t wait = left <= 0 ? 0 : static_cast<uint32_t>(left);
        best = std::min(best, wait);
    }
    return best;
}

} // namespace platform
