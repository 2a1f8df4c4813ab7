#pragma once
// The computer players' worker: one thread at a time that runs a search off the main thread, so
// that the message loop goes on drawing and answering while the computer thinks.
//
// The main thread starts a job that works only on what it was handed (a copy of the position, and
// the search object, which the main thread leaves alone until it has the job back) and asks on
// each tick whether the job has finished; the result is taken on the main thread, from the
// message loop's frame tick. Cancelling raises the stop flag that the job reads at every node and
// waits for the job to return, so nothing of it runs afterwards and no late result is taken.
//
// Random numbers: the job starts from a copy of the main thread's generators (Random.h) and the
// main thread continues from the job's final state when it takes a finished job, so the draws are
// exactly those of the same search run on the main thread. A cancelled job's draws are dropped.
//
// Under a test's clock (a clock source installed, Clock.h), a search must not see the clock move
// beneath it, so Poll waits for the job to finish; the job still runs on the worker thread.
// ScopedSearchWorkerWaits chooses either way for a scope.
//
// A test may hold each job at its start until it chooses to let it run (ScopedSearchJobGate), so
// that what a search finds does not hang on how fast the machine runs it.
//
// Main thread only, apart from the job itself and StopRequested.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

#include "engine/foundation/Random.h"
#include "platform/base/Seam.h"
#include "platform/base/WorkerThread.h"

class TSearchWorker {
public:
    using Job = std::function<void()>;

    TSearchWorker() = default;
    // Cancels a running job.
    ~TSearchWorker();
    TSearchWorker(const TSearchWorker&) = delete; // owns its thread
    TSearchWorker& operator=(const TSearchWorker&) = delete;

    // Starts `job` on a new worker thread. A job still held is cancelled first.
    void Start(Job job);
    // True from Start until the job is taken by Poll or dropped by Cancel.
    bool IsBusy() const { return mThread.IsStarted(); }
    // True once when the held job has finished: its thread is gone and the main thread's
    // generators continue from the job's. False while it runs, or when there is none. An
    // exception the job raised is raised here, on the main thread.
    bool Poll();
    // Raises the stop flag, waits for the job to return and drops it. Nothing without a job.
    void Cancel();
    // Read by the job (any thread): true once Cancel has been asked.
    bool StopRequested() const { return mStop.load(std::memory_order_relaxed); }
    const std::atomic<bool>& StopFlag() const { return mStop; }

    // Worker threads alive in the process (tests check that none is left behind).
    static int32_t LiveThreads();

private:
    platform::WorkerThread mThread;
    std::atomic<bool> mStop{false};
    TRandomState mRandomState; // the job's at its end; read by the main thread after the join
};

// Whether Poll waits for a running job: by default only while a test's clock is installed.
// Main thread only.
class ScopedSearchWorkerWaits {
public:
    explicit ScopedSearchWorkerWaits(bool waits);
    ~ScopedSearchWorkerWaits();
    ScopedSearchWorkerWaits(const ScopedSearchWorkerWaits&) = delete; // restores the previous choice
    ScopedSearchWorkerWaits& operator=(const ScopedSearchWorkerWaits&) = delete;

private:
    std::optional<bool> mPrevious;
};

// What every job does first, on the worker thread: a test waits there for a latch of its own. It is
// given the job's stop flag and must return soon once the flag is raised, since Cancel waits for
// the job. Start takes the gate installed at that moment, so a job keeps the gate it started with.
// Empty (the default): jobs run at once. Installed from the main thread.
using SearchJobGate = std::function<void(const std::atomic<bool>& stop)>;
SearchJobGate SetSearchJobGate(SearchJobGate gate);
using ScopedSearchJobGate = platform::ScopedSeam<&SetSearchJobGate>;
