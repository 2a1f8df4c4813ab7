/*
 * Blocks the searching thread in short real-time sleeps until the test's thread or the search's
 * stop flag lets it go, and counts what happened meanwhile. The two sides meet only through
 * atomics in a shared state, which the gate and observer closures co-own. Every wait has a
 * deadline, so a flag that is never raised ends as a failed check.
 */
#include "framework/tests/support/SearchLatches.h"

#include "platform/testing/RealTime.h"

namespace framework_testing {

namespace {
// A stop flag is raised without a word to anyone: a waiter looks at it this often (ms).
constexpr uint32_t kFlagLookMs = 1;
} // namespace

struct TSearchLatch::State {
    std::atomic<bool> open{false};
    std::atomic<int32_t> arrived{0};
    std::atomic<int32_t> stoppedWhileHeld{0};

    // The arrival is counted before the wait, so WaitUntilHeld also answers true for a job that
    // went straight through an open latch.
    void Pass(const std::atomic<bool>& stop) {
        ++arrived;
        const uint64_t giveUp = platform::RealMs() + kPatienceMs;
        while (!open.load() && !stop.load() && platform::RealMs() < giveUp)
            platform::WaitRealMs(kFlagLookMs);
        // A job that merely ran out of patience finds neither flag set and is not counted.
        if (!open.load() && stop.load())
            ++stoppedWhileHeld;
    }
};

TSearchLatch::TSearchLatch()
        : mState(std::make_shared<State>()), mGate([state = mState](const std::atomic<bool>& stop) { state->Pass(stop); }) {}

TSearchLatch::~TSearchLatch() { Open(); }

void TSearchLatch::Open() { mState->open.store(true); }

bool TSearchLatch::WaitUntilHeld(uint32_t limitMs) const {
    const uint64_t giveUp = platform::RealMs() + limitMs;
    while (mState->arrived.load() == 0 && platform::RealMs() < giveUp)
        platform::WaitRealMs(kFlagLookMs);
    return mState->arrived.load() != 0;
}

int32_t TSearchLatch::StoppedWhileHeld() const { return mState->stoppedWhileHeld.load(); }

void TSearchStopProbe::State::Enter(const std::atomic<bool>& stop) {
    // Once released, nodes count here and no longer in `nodes`: with holdAt 3, the third node
    // holds and the fourth makes afterStop 1.
    if (released.load()) {
        ++afterStop;
        return;
    }
    if (++nodes != holdAt)
        return;
    holding.store(true);
    const uint64_t giveUp = platform::RealMs() + kPatienceMs;
    while (!stop.load() && platform::RealMs() < giveUp)
        platform::WaitRealMs(kFlagLookMs);
    // Read afresh after the wait, so a hold ended by the deadline alone records false.
    stopSeen.store(stop.load());
    released.store(true);
}

TSearchStopProbe::TSearchStopProbe(int64_t holdAt) : mState(std::make_shared<State>(holdAt)) {}

std::function<void()> TSearchStopProbe::Observer(const std::atomic<bool>& stop) {
    return [state = mState, flag = &stop] { state->Enter(*flag); };
}

bool TSearchStopProbe::WaitUntilHeld(uint32_t limitMs) const {
    const uint64_t giveUp = platform::RealMs() + limitMs;
    while (!mState->holding.load() && platform::RealMs() < giveUp)
        platform::WaitRealMs(kFlagLookMs);
    return mState->holding.load();
}

std::string SearchWayOutName(TSearchWayOut wayOut) {
    switch (wayOut) {
    case TSearchWayOut::Undo: return "Undo";
    case TSearchWayOut::Pause: return "Pause";
    case TSearchWayOut::LeaveTheScreen: return "LeaveTheScreen";
    case TSearchWayOut::Quit: return "Quit";
    }
    return "";
}

} // namespace framework_testing
