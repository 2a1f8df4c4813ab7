#pragma once
// A hold for the computer players' searches on the worker, so that a test decides when a search
// runs, whatever the machine's speed.
//
// TSearchLatch holds every job at its start (SearchWorker.h's gate) until the test opens it, or
// until the job's stop flag is raised; jobs that come once it is open pass at once. It keeps what
// it shares with the worker alive for as long as a job may still use it, so it may go before the
// job it held. The test's thread calls the members; the worker only the gate.

#include <atomic>
#include <memory>

#include "framework/SearchWorker.h"

namespace framework_testing {

class TSearchLatch {
public:
    // Installed for its lifetime; closed.
    TSearchLatch();
    // Opens itself: a job still held goes on.
    ~TSearchLatch();
    TSearchLatch(const TSearchLatch&) = delete; // installed once
    TSearchLatch& operator=(const TSearchLatch&) = delete;

    // Lets a held job run, and every later one.
    void Open();

private:
    struct State;
    std::shared_ptr<State> mState;
    ScopedSearchJobGate mGate; // after mState, which the gate holds
};

} // namespace framework_testing
