/*
 * Runs one job at a time on a worker thread and carries the random state there and back. Start
 * saves the main thread's state in mRandomState, the job draws from it and saves its own end state
 * over it, and Poll restores that after the join. No lock guards mRandomState, so the main thread
 * may touch it only before the thread starts or after the join.
 */
#include "framework/SearchWorker.h"
#include "platform/base/TestChannel.h"

#include "platform/base/Clock.h"

#include <utility>

namespace {

std::optional<bool> gWaits; // unset: wait only under a test's clock
SearchJobGate gJobGate;

bool PollWaits() { return gWaits.value_or(platform::GetClockSource() != nullptr); }

// Once the thread is joined, whichever way the join ends.
struct SayIdle {
    ~SayIdle() { platform::TestSay("worker idle"); }
};

} // namespace

TSearchWorker::~TSearchWorker() { Cancel(); }

void TSearchWorker::Start(Job job) {
    // Joining the old job first keeps it from missing its raised stop flag, which the next line
    // lowers, or from overwriting the newly saved random state.
    Cancel();
    mStop.store(false);
    mRandomState = SaveRandomState();
    mThread.Start([this, job = std::move(job), gate = gJobGate] {
        if (gate)
            gate(mStop);
        RestoreRandomState(mRandomState);
        job();
        mRandomState = SaveRandomState();
    });
}

bool TSearchWorker::Poll() {
    if (!IsBusy())
        return false;
    if (!PollWaits() && !mThread.IsFinished())
        return false;
    const SayIdle idle;
    mThread.Join();
    // Skipped when Join throws the job's exception, so the main thread's generators then stay as
    // they were.
    RestoreRandomState(mRandomState);
    return true;
}

void TSearchWorker::Cancel() {
    if (!IsBusy())
        return;
    mStop.store(true);
    const SayIdle idle;
    try {
        mThread.Join();
    } catch (...) {
        // A dropped job's failure is dropped with it.
    }
}

int32_t TSearchWorker::LiveThreads() { return platform::WorkerThread::LiveThreads(); }

ScopedSearchWorkerWaits::ScopedSearchWorkerWaits(bool waits) : mPrevious(std::exchange(gWaits, waits)) {}

ScopedSearchWorkerWaits::~ScopedSearchWorkerWaits() { gWaits = mPrevious; }

SearchJobGate SetSearchJobGate(SearchJobGate gate) { return std::exchange(gJobGate, std::move(gate)); }
