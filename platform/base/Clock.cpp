#include "platform/base/Clock.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

namespace platform {
namespace {

// Milliseconds since the machine started (the monotonic clock's epoch), as the system tick count
// is: readings differ from one run to the next, so seeds taken from the clock at start-up vary.
class MonotonicClock final : public ClockSource {
public:
    uint32_t NowMs() override {
        using namespace std::chrono;
        auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
        return static_cast<uint32_t>(ms);
    }
};

MonotonicClock& RealClock() {
    static MonotonicClock clock;
    return clock;
}

std::atomic<ClockSource*> gClockSource{nullptr};

} // namespace

ClockSource* SetClockSource(ClockSource* source) { return gClockSource.exchange(source); }

uint32_t TimeOfDaySeconds() {
    if (ClockSource* source = gClockSource.load())
        return source->NowMs() / 1000u;
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
}
ClockSource* GetClockSource() { return gClockSource.load(); }

} // namespace platform

uint32_t timeGetTime() {
    platform::ClockSource* source = platform::GetClockSource();
    return source ? source->NowMs() : platform::RealClock().NowMs();
}

uint32_t GetTickCount() { return timeGetTime(); }

void Sleep(uint32_t ms) {
    if (auto* virtualClock = dynamic_cast<platform::VirtualClock*>(platform::GetClockSource())) {
        virtualClock->Advance(ms);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
