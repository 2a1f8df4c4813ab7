#include "framework/tests/support/SearchLatches.h"

#include "platform/testing/RealTime.h"

namespace framework_testing {

namespace {
// A stop flag is raised without a word to anyone: a waiter looks at it this often (ms).
constexpr uint32_t kFlagLookMs = 1;
} // namespace

struct TSearchLatch::State {
    std::atomic<bool> open{false};

    void Pass(const std::atomic<bool>& stop) const {
        while (!open.load() && !stop.load())
            platform::WaitRealMs(kFlagLookMs);
    }
};

TSearchLatch::TSearchLatch()
        : mState(std::make_shared<State>()), mGate([state = mState](const std::atomic<bool>& stop) { state->Pass(stop); }) {}

TSearchLatch::~TSearchLatch() { Open(); }

void TSearchLatch::Open() { mState->open.store(true); }

} // namespace framework_testing
