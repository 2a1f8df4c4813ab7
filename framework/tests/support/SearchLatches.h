#pragma once
// Holds for the computer players' searches on the worker, so that a test decides when a search
// runs and when it is stopped, whatever the machine's speed.
//
// TSearchLatch holds every job at its start (SearchWorker.h's gate) until the test opens it, or
// until the job's stop flag is raised; jobs that come once it is open pass at once. A job held
// for kPatienceMs goes on regardless, so a test whose cancel never raised the flag fails instead
// of hanging.
//
// TSearchStopProbe watches one search node by node (the search's node observer): at node `holdAt`
// it holds the search until the stop flag is raised, so that the test can cancel the search in the
// middle of its work by whatever path it tests, and then counts the nodes the search still enters.
//
// Both keep what they share with the worker alive for as long as a job may still use it, so
// either may go before the search it held. The test's thread calls the members; the worker only
// the gate and the observer.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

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

    static constexpr uint32_t kPatienceMs = 20000;

    // Lets a held job run, and every later one.
    void Open();
    // Waits until a job has come to the latch; false after `limitMs` of real time without one.
    bool WaitUntilHeld(uint32_t limitMs = 60000) const;
    // Jobs let go by their stop flag while the latch was shut.
    int32_t StoppedWhileHeld() const;

private:
    struct State;
    std::shared_ptr<State> mState;
    ScopedSearchJobGate mGate; // after mState, which the gate holds
};

class TSearchStopProbe {
public:
    // How long a held search waits for its stop flag before it goes on regardless (ms): the path
    // under test never raised the flag, and the nodes it goes on to enter fail the test.
    static constexpr uint32_t kPatienceMs = 20000;

    explicit TSearchStopProbe(int64_t holdAt);

    // The search's node observer, watching `stop` (which must outlive every search it observes).
    std::function<void()> Observer(const std::atomic<bool>& stop);
    // Waits until the search is held at its node; false after `limitMs` of real time without it.
    bool WaitUntilHeld(uint32_t limitMs = 60000) const;
    // Once the search has returned: whether the flag was raised while it was held, and the nodes
    // it entered after that (the held node itself not counted).
    bool StopSeen() const { return mState->stopSeen.load(); }
    int64_t NodesAfterStop() const { return mState->afterStop.load(); }

private:
    struct State {
        explicit State(int64_t hold) : holdAt(hold) {}
        void Enter(const std::atomic<bool>& stop);

        const int64_t holdAt;
        int64_t nodes = 0; // the searching thread's alone
        std::atomic<bool> holding{false};
        std::atomic<bool> released{false};
        std::atomic<bool> stopSeen{false};
        std::atomic<int64_t> afterStop{0};
    };
    std::shared_ptr<State> mState;
};

// The ways out of a screen whose computer player is still searching, which every game's tests run
// a level-10 search into: the bar's undo, a pause, leaving the screen, the program's end.
enum class TSearchWayOut { Undo, Pause, LeaveTheScreen, Quit };
inline constexpr TSearchWayOut kSearchWaysOut[] = {TSearchWayOut::Undo, TSearchWayOut::Pause, TSearchWayOut::LeaveTheScreen,
                                                   TSearchWayOut::Quit};
// The name of a way out, for a parameterised test's cases.
std::string SearchWayOutName(TSearchWayOut wayOut);

} // namespace framework_testing
