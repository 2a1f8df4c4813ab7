/*
 * Runs callbacks after a delay, once or repeatedly. timeSetEvent puts a shared record in gTimers
 * and, in threads mode, starts RunThread on it; in manual mode the record waits until
 * RunDueMultimediaTimers finds that its time has come. timeKillEvent takes the record out of the
 * map, tells its thread to stop and joins it. gTimersLock covers the map, the record's own lock
 * covers its stop flag and thread handle, and neither is held during a callback, so a callback may
 * itself set or kill timers.
 */
#include "platform/mmsystem/Timer.h"

#include "platform/base/Clock.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct TimerRecord {
    UINT id = 0;
    UINT delay = 0;
    LPTIMECALLBACK callback = nullptr;
    DWORD_PTR user = 0;
    bool periodic = false;
    uint32_t due = 0; // manual mode: timeGetTime of the next run
    // Threads mode.
    std::thread thread;
    std::mutex lock;
    std::condition_variable wake;
    bool stop = false; // guarded by lock
};

std::mutex gTimersLock; // guards gTimers, gNextTimerId
std::map<UINT, std::shared_ptr<TimerRecord>> gTimers;
UINT gNextTimerId = 1;
std::atomic<platform::MultimediaTimerMode> gMode{platform::MultimediaTimerMode::Threads};
std::atomic<bool> gRefused{false};
std::atomic<int> gPeriods{0};

void Forget(UINT id) {
    std::lock_guard<std::mutex> hold(gTimersLock);
    gTimers.erase(id);
}

// The thread shares ownership of the record, so a kill, which drops the map's reference, can't
// free it under a running callback.
void RunThread(std::shared_ptr<TimerRecord> timer) {
    using Clock = std::chrono::steady_clock;
    auto next = Clock::now() + std::chrono::milliseconds(timer->delay);
    for (;;) {
        {
            std::unique_lock<std::mutex> hold(timer->lock);
            // True means stop was set, false that the time came. The flag is tested before waiting
            // too, so a kill made before the wait begins isn't missed.
            if (timer->wake.wait_until(hold, next, [&] { return timer->stop; }))
                return;
        }
        timer->callback(timer->id, 0, timer->user, 0, 0);
        if (!timer->periodic) {
            Forget(timer->id);
            return;
        }
        // Counts from the planned time, so the callback's own duration doesn't stretch the period.
        // With a delay of 10 and a callback running from 10 to 35, next becomes 20, is already
        // past and moves to 35: one run follows at once and the one after is planned for 45.
        next += std::chrono::milliseconds(timer->delay);
        const auto now = Clock::now();
        if (next < now) // a slow callback: no burst to catch up
            next = now;
    }
}

} // namespace

MMRESULT timeGetDevCaps(TIMECAPS* caps, UINT size) {
    if (!caps || size < sizeof(TIMECAPS))
        return TIMERR_NOCANDO;
    caps->wPeriodMin = 1;
    caps->wPeriodMax = 1000000;
    return TIMERR_NOERROR;
}

MMRESULT timeBeginPeriod(UINT period) {
    if (period == 0)
        return TIMERR_NOCANDO;
    ++gPeriods;
    return TIMERR_NOERROR;
}

MMRESULT timeEndPeriod(UINT period) {
    if (period == 0)
        return TIMERR_NOCANDO;
    --gPeriods;
    return TIMERR_NOERROR;
}

UINT timeSetEvent(UINT delay, UINT /*resolution*/, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags) {
    if (delay == 0 || !callback || gRefused.load())
        return 0;
    auto timer = std::make_shared<TimerRecord>();
    timer->delay = delay;
    timer->callback = callback;
    timer->user = user;
    timer->periodic = (flags & TIME_PERIODIC) != 0;
    timer->due = timeGetTime() + delay;
    {
        std::lock_guard<std::mutex> hold(gTimersLock);
        timer->id = gNextTimerId++;
        // 0 tells callers that no timer was made, so the counter skips it on wrapping.
        if (gNextTimerId == 0)
            gNextTimerId = 1;
        gTimers[timer->id] = timer;
    }
    if (gMode.load() == platform::MultimediaTimerMode::Threads) {
        std::lock_guard<std::mutex> hold(timer->lock); // the thread handle is written before it is read
        timer->thread = std::thread(RunThread, timer);
    }
    return timer->id;
}

MMRESULT timeKillEvent(UINT id) {
    std::shared_ptr<TimerRecord> timer;
    {
        std::lock_guard<std::mutex> hold(gTimersLock);
        const auto it = gTimers.find(id);
        if (it == gTimers.end())
            return MMSYSERR_INVALPARAM;
        timer = it->second;
        // Erased before anything else, so a second kill of the same id fails above and just one
        // caller takes the thread handle.
        gTimers.erase(it);
    }
    std::thread thread;
    {
        std::lock_guard<std::mutex> hold(timer->lock);
        timer->stop = true;
        thread = std::move(timer->thread);
    }
    timer->wake.notify_all();
    // Joined with no lock held: the thread needs the record's lock to see stop, and its callback
    // may need gTimersLock. A manual timer has no thread to join.
    if (thread.joinable()) {
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach(); // the callback killed its own timer; the thread ends on its own
        else
            thread.join();
    }
    return TIMERR_NOERROR;
}

namespace platform {

// Existing timers don't change with the mode: a timer made with a thread keeps it, and manual runs
// would then call it as well.
void SetMultimediaTimerMode(MultimediaTimerMode mode) { gMode.store(mode); }
MultimediaTimerMode GetMultimediaTimerMode() { return gMode.load(); }

int RunDueMultimediaTimers() {
    if (gMode.load() != MultimediaTimerMode::Manual)
        return 0;
    // A copy, since callbacks may change the map. A timer set by a callback waits for the next
    // call.
    std::vector<std::shared_ptr<TimerRecord>> timers;
    {
        std::lock_guard<std::mutex> hold(gTimersLock);
        for (const auto& [id, timer] : gTimers)
            timers.push_back(timer);
    }
    int runs = 0;
    for (const auto& timer : timers) {
        for (;;) {
            {
                std::lock_guard<std::mutex> hold(gTimersLock);
                if (!gTimers.count(timer->id))
                    break; // killed by a callback meanwhile
            }
            if (!TimeReached(timeGetTime(), timer->due))
                break;
            // Moved on before the callback. With a delay of 10, due at 10 and the time at 35, the
            // timer runs three times and is next due at 40.
            timer->due += timer->delay;
            if (!timer->periodic)
                Forget(timer->id);
            timer->callback(timer->id, 0, timer->user, 0, 0);
            ++runs;
            if (!timer->periodic)
                break;
        }
    }
    return runs;
}

void SetMultimediaTimersRefused(bool refused) { gRefused.store(refused); }

int LiveMultimediaTimers() {
    std::lock_guard<std::mutex> hold(gTimersLock);
    return int(gTimers.size());
}

int OpenTimerPeriods() { return gPeriods.load(); }

void ResetMultimediaTimers() {
    // The ids are copied first because timeKillEvent takes gTimersLock itself and erases from the
    // map.
    std::vector<UINT> ids;
    {
        std::lock_guard<std::mutex> hold(gTimersLock);
        for (const auto& [id, timer] : gTimers)
            ids.push_back(id);
    }
    for (UINT id : ids)
        timeKillEvent(id);
    gMode.store(MultimediaTimerMode::Manual);
    gRefused.store(false);
    gPeriods.store(0);
}

} // namespace platform
